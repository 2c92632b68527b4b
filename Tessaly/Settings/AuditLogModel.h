#pragma once
// The entries of the security audit log, in the order the manager holds them, as a
// list model: the action, the date text (short date, time with seconds) and the detail.
#include <QAbstractListModel>

class TSSecurityManager;

class AuditLogModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { actionRole = Qt::UserRole + 1, dateTextRole, detailRole, dateRole };

    explicit AuditLogModel(TSSecurityManager& manager, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    static QString dateText(const QDateTime& date);

private:
    TSSecurityManager& m_manager;
    int m_count = 0;
};
