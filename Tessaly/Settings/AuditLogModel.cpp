/*
 * Presents the manager's audit log as a read-only list: entries are read from the manager at each
 * call, and only the number of rows is kept here. Every change signal resets the model, which
 * makes attached views ask for everything again.
 */
#include "Tessaly/Settings/AuditLogModel.h"

#include "System/Foundation/Formatters.h"
#include "Tessaly/Platform/TSSecurityManager.h"

AuditLogModel::AuditLogModel(TSSecurityManager& manager, QObject* parent)
    : QAbstractListModel(parent), m_manager(manager), m_count(int(manager.auditLog().size())) {
    // The manager says only that something changed: the whole list is read again.
    connect(&manager, &TSSecurityManager::changed, this, [this] {
        beginResetModel();
        m_count = int(m_manager.auditLog().size());
        endResetModel();
    });
}

int AuditLogModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : m_count; }

QString AuditLogModel::dateText(const QDateTime& date) {
    return ts::Formatters::dateTime(date, ts::DateStyle::Short, ts::TimeStyle::Standard);
}

QVariant AuditLogModel::data(const QModelIndex& index, int role) const {
    const auto& log = m_manager.auditLog();
    // The log can change before the reset that follows it, so a row has to lie inside both the
    // kept count and the log itself. With a count of 5 and a log cut to 3, row 4 gives an empty
    // value instead of reading past the end.
    if (!index.isValid() || index.row() >= m_count || index.row() >= log.size()) return {};
    const TSSecurityManager::AuditEntry& entry = log.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case actionRole: return entry.action;
    case dateTextRole: return dateText(entry.date);
    case detailRole: return entry.detail;
    case dateRole: return entry.date;
    case Qt::AccessibleTextRole:
        return QStringLiteral("%1, %2, %3").arg(entry.action, dateText(entry.date), entry.detail);
    default: return {};
    }
}

QHash<int, QByteArray> AuditLogModel::roleNames() const {
    return {{actionRole, "action"}, {dateTextRole, "dateText"}, {detailRole, "detail"}, {dateRole, "date"}};
}

#include "moc_AuditLogModel.cpp"
