/*
 * Turns bills, subscriptions, warranties and important dates into the uniform Row that a list
 * draws, and serves those rows to views through an item model. Each row builder copies the
 * record's id, picks symbol and colour by category or state, formats the texts and leaves
 * untouched fields at Row's defaults. Time enters only as arguments (`now`, or the ready-made
 * `overdue` flag), so rows are snapshots: they have to be rebuilt and passed to setRows() again
 * when a record or the day changes.
 */
#include "Tessaly/Life/LifeAdminDisplay.h"

#include "System/Foundation/Calendar.h"
#include "System/Foundation/Formatters.h"
#include "System/Foundation/Text.h"

#include <cstdio>

namespace LifeAdminDisplay {

Look billCategory(BillCategory category) {
    switch (category) {
    case BillCategory::rent: return {QStringLiteral("house.fill"), QStringLiteral("blue")};
    case BillCategory::utility: return {QStringLiteral("bolt.fill"), QStringLiteral("yellow")};
    case BillCategory::insurance: return {QStringLiteral("shield.fill"), QStringLiteral("green")};
    case BillCategory::phone: return {QStringLiteral("phone.fill"), QStringLiteral("purple")};
    case BillCategory::loan: return {QStringLiteral("creditcard.fill"), QStringLiteral("red")};
    case BillCategory::tax: return {QStringLiteral("building.columns.fill"), QStringLiteral("orange")};
    case BillCategory::medical: return {QStringLiteral("cross.case.fill"), QStringLiteral("pink")};
    case BillCategory::education: return {QStringLiteral("graduationcap.fill"), QStringLiteral("cyan")};
    case BillCategory::other: return {QStringLiteral("ellipsis.circle.fill"), QStringLiteral("gray")};
    }
    // Reached only by a value outside the enumerators, such as a bad cast. The switch has no
    // default, so a compiler that checks enum switches can point out a category added without a
    // look; at run time it would get an empty symbol and colour.
    return {};
}

Look dateCategory(DateCategory category) {
    switch (category) {
    case DateCategory::personal: return {QStringLiteral("person.fill"), QStringLiteral("blue")};
    case DateCategory::professional: return {QStringLiteral("briefcase.fill"), QStringLiteral("indigo")};
    case DateCategory::renewal: return {QStringLiteral("arrow.clockwise"), QStringLiteral("orange")};
    case DateCategory::expiry: return {QStringLiteral("clock.badge.exclamationmark"), QStringLiteral("red")};
    case DateCategory::anniversary: return {QStringLiteral("gift.fill"), QStringLiteral("pink")};
    case DateCategory::birthday: return {QStringLiteral("birthday.cake.fill"), QStringLiteral("purple")};
    case DateCategory::deadline: return {QStringLiteral("exclamationmark.triangle.fill"), QStringLiteral("red")};
    case DateCategory::other: return {QStringLiteral("calendar"), QStringLiteral("gray")};
    }
    return {};
}

QString money(double amount) { return ts::Formatters::money(amount); }

std::optional<double> readAmount(const QString& text) { return ts::parseDouble(text); }

QString addTitle(LifeAdminSection section) {
    switch (section) {
    case LifeAdminSection::bills: return QStringLiteral("Add Bill");
    case LifeAdminSection::subscriptions: return QStringLiteral("Add Subscription");
    case LifeAdminSection::warranties: return QStringLiteral("Add Warranty");
    case LifeAdminSection::dates: return QStringLiteral("Add Date");
    }
    return {};
}

// The arguments swap places: daysBetween() counts from its first date to its second, so passing
// `now` first makes future dates positive.
int daysUntil(const QDateTime& date, const QDateTime& now) { return ts::Calendar::daysBetween(now, date); }

// Whether the bill is overdue is the caller's decision; the due date is only formatted here, not
// compared with a clock.
Row billRow(const Bill& bill, bool overdue) {
    const Look look = billCategory(bill.category);
    Row r;
    r.id = bill.id;
    r.symbol = look.symbol;
    r.color = look.color;
    r.title = bill.name;
    r.subtitle = ts::Formatters::date(bill.dueDate, ts::DatePlace::row);
    // The frequency shows only for recurring bills, as in a date followed by " (Monthly)". A
    // one-off bill still holds a frequency, monthly by default, which would mislead if shown.
    if (bill.isRecurring) r.subtitle += QStringLiteral(" (") + ts::displayText(bill.frequency) + u')';
    if (overdue) r.subtitleColor = QStringLiteral("red");
    r.trailing = money(bill.amount);
    // The badge and the pay action exclude each other: an auto-pay bill keeps canPay false, and
    // any other bill has an empty badge.
    if (bill.autoPay) {
        r.badge = QStringLiteral("Auto-pay");
        r.badgeColor = QStringLiteral("green");
    } else {
        r.canPay = true;
    }
    return r;
}

Row subscriptionRow(const Subscription& s) {
    Row r;
    r.id = s.id;
    r.symbol = ts::symbolName(s.category);
    r.color = subscriptionCategoryColor(s.category);
    r.title = s.name;
    r.subtitle = ts::displayText(s.billingCycle);
    r.trailing = money(s.amount);
    r.badge = ts::displayText(s.status);
    // Trial, paused, cancelled and expired share the muted colour; the badge text alone tells them
    // apart.
    r.badgeColor = s.status == SubscriptionStatus::active ? QStringLiteral("green") : QStringLiteral("secondary");
    return r;
}

Row warrantyRow(const Warranty& w, const QDateTime& now) {
    Row r;
    r.id = w.id;
    // Compares exact moments, not days. Without an expiry date the warranty never counts as
    // expired and keeps the green shield.
    const bool expired = w.expiryDate && *w.expiryDate < now;
    r.symbol = expired ? QStringLiteral("shield.slash") : QStringLiteral("shield.fill");
    r.color = expired ? QStringLiteral("red") : QStringLiteral("green");
    r.title = w.productName;
    r.subtitle = ts::displayText(w.warrantyType);
    // Without an expiry date there is nothing to count, so the trailing text stays empty and the
    // accessible text leaves it out.
    if (w.expiryDate) {
        const int days = daysUntil(*w.expiryDate, now);
        r.trailing = days <= 0 ? QStringLiteral("Expired") : QString::number(days) + QStringLiteral("d left");
        // Bands of calendar days: 31 or more is green, 30 down to 1 orange, 0 or less red. With 12
        // days left the row reads "12d left" in orange.
        r.trailingColor = days <= 0    ? QStringLiteral("red")
                          : days <= 30 ? QStringLiteral("orange")
                                       : QStringLiteral("green");
    }
    return r;
}

Row dateRow(const ImportantDate& d, const QDateTime& now) {
    const Look look = dateCategory(d.category);
    Row r;
    r.id = d.id;
    r.symbol = look.symbol;
    r.color = look.color;
    r.title = d.title;
    r.subtitle = ts::Formatters::date(d.date, ts::DatePlace::row);
    const int days = daysUntil(d.date, now);
    // Only 0 and 1 have words. Other counts keep their sign, so 5 days ahead reads "5d" and 2 days
    // past reads "-2d".
    r.trailing = days == 0   ? QStringLiteral("Today")
                 : days == 1 ? QStringLiteral("Tomorrow")
                             : QString::number(days) + u'd';
    // The first test also catches negative counts, so past dates are red like those up to 3 days
    // ahead; 4 to 7 is orange and 8 or more muted.
    r.trailingColor = days <= 3   ? QStringLiteral("red")
                      : days <= 7 ? QStringLiteral("orange")
                                  : QStringLiteral("secondary");
    return r;
}

}  // namespace LifeAdminDisplay

LifeAdminRowsModel::LifeAdminRowsModel(QObject* parent) : QAbstractListModel(parent) {}

void LifeAdminRowsModel::setRows(QList<LifeAdminDisplay::Row> rows) {
    // The swap must stay between the two reset calls: attached views then drop their old indexes
    // and read the whole list afresh. Selection and current item are lost with them.
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

// A flat list: rows have no children, so a valid parent reports 0.
int LifeAdminRowsModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(m_rows.size()); }

QVariant LifeAdminRowsModel::data(const QModelIndex& index, int role) const {
    // Refuses an invalid index, one past the last row and one with a parent, so at() below stays
    // in range.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) return {};
    const auto& r = m_rows.at(index.row());
    switch (role) {
    case Qt::DisplayRole: return r.title;
    case Qt::AccessibleTextRole: {
        // Title and subtitle always go in, while an empty trailing text or badge is skipped to
        // avoid stray commas. A subscription may read "Music, Monthly, $9.99, Active".
        QStringList parts{r.title, r.subtitle};
        for (const QString& p : {r.trailing, r.badge})
            if (!p.isEmpty()) parts << p;
        return parts.join(QStringLiteral(", "));
    }
    case IdRole: return r.id;
    case SymbolRole: return r.symbol;
    case ColorRole: return r.color;
    case SubtitleRole: return r.subtitle;
    case SubtitleColorRole: return r.subtitleColor;
    case TrailingRole: return r.trailing;
    case TrailingColorRole: return r.trailingColor;
    case BadgeRole: return r.badge;
    case BadgeColorRole: return r.badgeColor;
    case CanPayRole: return r.canPay;
    default: return {};
    }
}

#include "moc_LifeAdminDisplay.cpp"
