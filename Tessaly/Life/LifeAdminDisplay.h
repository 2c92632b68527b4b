#pragma once
// What the life-admin screens show of its records: the hub's four sections, one row's
// texts, symbol and colours per record, the lists of rows as one item model, the money
// texts (the locale's currency) and the reading of a typed amount. Colours are design names ("green").
#include "Tessaly/Life/LifeAdminRecords.h"

#include <QAbstractListModel>
#include <QDateTime>
#include <optional>

enum class LifeAdminSection { bills, subscriptions, warranties, dates };

template <>
struct ts::EnumTable<LifeAdminSection> {
    using E = LifeAdminSection;
    static constexpr std::array cases{
        EnumCase<E>{E::bills, "Bills", "Bills", "dollarsign.circle.fill"},
        EnumCase<E>{E::subscriptions, "Subscriptions", "Subscriptions", "arrow.clockwise.circle.fill"},
        EnumCase<E>{E::warranties, "Warranties", "Warranties", "shield.fill"},
        EnumCase<E>{E::dates, "Dates", "Dates", "calendar.circle.fill"},
    };
};

namespace LifeAdminDisplay {

struct Look {
    QString symbol;
    QString color;
};
Look billCategory(BillCategory category);
Look dateCategory(DateCategory category);

// The amount in the locale's currency ("$1,234.50" in en_US, "1.234,50 €" in de_DE).
QString money(double amount);
// A typed amount: C-locale digits with a point, an optional sign and exponent, nothing
// around it, a finite value; nothing otherwise.
std::optional<double> readAmount(const QString& text);
// "Add Bill", "Add Subscription", "Add Warranty", "Add Date".
QString addTitle(LifeAdminSection section);

// One row of a list.
struct Row {
    QUuid id;
    QString symbol;
    QString color;
    QString title;
    QString subtitle;
    QString subtitleColor = QStringLiteral("secondary");
    QString trailing;  // the amount, or a warranty's or date's count
    QString trailingColor = QStringLiteral("primary");
    QString badge;  // under the amount: a status or "Auto-pay"
    QString badgeColor = QStringLiteral("secondary");
    bool canPay = false;
};
Row billRow(const Bill& bill, bool overdue);
Row subscriptionRow(const Subscription& subscription);
Row warrantyRow(const Warranty& warranty, const QDateTime& now);
Row dateRow(const ImportantDate& date, const QDateTime& now);
// Calendar days from now to the date (negative when past), whatever the times of day.
int daysUntil(const QDateTime& date, const QDateTime& now);

}  // namespace LifeAdminDisplay

// The rows of one block of the hub.
class LifeAdminRowsModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role {
        IdRole = Qt::UserRole + 1,
        SymbolRole,
        ColorRole,
        SubtitleRole,
        SubtitleColorRole,
        TrailingRole,
        TrailingColorRole,
        BadgeRole,
        BadgeColorRole,
        CanPayRole
    };
    explicit LifeAdminRowsModel(QObject* parent = nullptr);
    void setRows(QList<LifeAdminDisplay::Row> rows);
    const LifeAdminDisplay::Row& row(int index) const { return m_rows.at(index); }
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    QList<LifeAdminDisplay::Row> m_rows;
};
