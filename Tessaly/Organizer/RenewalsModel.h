#pragma once
// The renewals register as the renewals screen lists it: a header row per urgency group
// ("Expired", "Due soon", "Coming up", "Later", "Renewed", empty groups left out), each
// followed by its renewals in expiry order, with the badge and colour of the day the
// model was last built. Rebuilt on every change of the store and by refresh().
#include "Tessaly/Organizer/RenewalItem.h"

#include <QAbstractListModel>
#include <QPointer>

class RenewalStore;

namespace renewals {

struct Group {
    QString title;
    QList<RenewalItem> items;
};
// The groups of the renewals in their order, the fixed group order, on the day of `now`.
QList<Group> groups(const QList<RenewalItem>& items, const QDateTime& now);
// "Done", "<n>d ago", "Today" or "<n>d".
QString badge(const RenewalItem& item, const QDateTime& now);
// A design colour name: "secondary" once renewed, else red, orange, yellow or green.
QString colorName(const RenewalItem& item, const QDateTime& now);
// The owner (when there is one) and "Expires <abbreviated date>", joined by " · ".
QString detailLine(const RenewalItem& item, const QString& locale = {});

// Lead days a kind starts with.
QList<int> defaultLeadDays(RenewalKind kind);
// "180 days · 90 days · 30 days before".
QString leadDayLine(QList<int> leadDays);
// The largest lead day, 30 without any.
int earliestReminder(const QList<int>& leadDays);
// The lead days below `days`, with `days` first, largest first.
QList<int> withEarliestReminder(const QList<int>& leadDays, int days);
// A passport expiring a year from now with its default reminders, not yet stored.
RenewalItem newRenewal(const QDateTime& now);

inline const QString introText = QStringLiteral(
    "Add passports, licences, insurance, vehicle registration, warranties and memberships. You'll get reminders "
    "well before each expires (passports from 6 months, since many countries require that validity).");

}  // namespace renewals

class RenewalsModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role {
        HeaderRole = Qt::UserRole + 1,  // bool: a group's title row
        IdRole,                         // QUuid
        DetailRole,
        BadgeRole,
        ColorRole,  // design colour name
        SymbolRole,
    };
    explicit RenewalsModel(RenewalStore& store, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QHash<int, QByteArray> roleNames() const override;

    // The renewal of a row, or none for a header.
    std::optional<RenewalItem> item(int row) const;
    // The row of a renewal, or -1.
    int rowOf(const QUuid& id) const;
    // Groups again on the store's present day.
    void refresh();

private:
    struct Row {
        QString header;
        std::optional<RenewalItem> item;
    };
    QPointer<RenewalStore> m_store;
    QList<Row> m_rows;
    QDateTime m_now;
};
