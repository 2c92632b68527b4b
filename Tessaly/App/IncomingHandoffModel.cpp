/*
 * Serves a hand-off, held by value and left unchanged after construction, to a view as a flat list
 * with one row per item. The hand-off's kind sets both the sheet's title and whether a row's date
 * carries a time.
 */
#include "Tessaly/App/IncomingHandoffModel.h"

#include "System/Foundation/Formatters.h"

IncomingHandoffModel::IncomingHandoffModel(IncomingHandoff handoff, QObject* parent)
    : QAbstractListModel(parent), m_handoff(std::move(handoff)) {}

QString IncomingHandoffModel::title() const {
    if (m_handoff.kind == IncomingHandoff::Kind::reminder) return QStringLiteral("Add Reminder");
    const auto count = m_handoff.items.size();
    return QStringLiteral("Add %1 Task%2").arg(count).arg(count == 1 ? QString() : QStringLiteral("s"));
}

QString IncomingHandoffModel::header() const {
    return m_handoff.source ? QStringLiteral("From ") + *m_handoff.source : QStringLiteral("From another app");
}

int IncomingHandoffModel::rowCount(const QModelIndex& parent) const {
    // A valid parent is itself a row, and rows have no children, so it gets 0.
    return parent.isValid() ? 0 : int(m_handoff.items.size());
}

QVariant IncomingHandoffModel::data(const QModelIndex& index, int role) const {
    // An invalid index, a child index or a row past the end gets an empty QVariant, which keeps
    // at() below in range.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) return {};
    const auto& item = m_handoff.items.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
    case TitleRole: return item.title;
    case DateTextRole: {
        const auto date = IncomingHandoff::dueDate(item.due);
        // An empty string rather than an invalid QVariant, so a view that expects text still gets
        // text.
        if (!date) return QString();
        return m_handoff.kind == IncomingHandoff::Kind::reminder
                   ? ts::Formatters::dateTime(*date, ts::DateStyle::Abbreviated, ts::TimeStyle::Short)
                   : ts::Formatters::date(*date, ts::DateStyle::Abbreviated);
    }
    default: return {};
    }
}

QHash<int, QByteArray> IncomingHandoffModel::roleNames() const {
    return {{TitleRole, "title"}, {DateTextRole, "dateText"}};
}

#include "moc_IncomingHandoffModel.cpp"
