#pragma once
// The items of a hand-off as the confirmation sheet lists them: the title and, when the
// item's date text gives a date, that date (with the time for a reminder).
#include "Tessaly/Navigation/IncomingHandoff.h"

#include <QAbstractListModel>

class IncomingHandoffModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { TitleRole = Qt::UserRole + 1, DateTextRole };

    explicit IncomingHandoffModel(IncomingHandoff handoff, QObject* parent = nullptr);

    // "Add Reminder", "Add 1 Task", "Add 3 Tasks".
    QString title() const;
    // "From " and the sender, or "From another app".
    QString header() const;
    static QString footer() { return QStringLiteral("Nothing is added until you confirm."); }
    const IncomingHandoff& handoff() const { return m_handoff; }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    IncomingHandoff m_handoff;
};
