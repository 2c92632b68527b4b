/*
 * Plain value types that hold the stored data, with little logic of their own. Each enumeration
 * has an EnumTable that ties its enumerators to texts, and each record is followed by a
 * TS_JSON_FIELDS list that names the members to code. Enumerations, tables and field lists
 * therefore have to change together with the structs. Member initialisers give a new record its
 * own id and creation time, while dates without one start as null QDateTime values for the creator
 * to fill in.
 */
#pragma once
// Life admin's records: bills, paid subscriptions, product warranties and important
// dates, with their enumerations. Each record is coded as a JSON object whose keys are
// the field names (System/Foundation/Json.h); reading is strict: a missing key, a wrong
// type or an unknown raw value fails the whole stored list.
#include "System/Foundation/Json.h"
#include "System/Foundation/RawEnum.h"

#include <QDateTime>
#include <QString>
#include <QUuid>
#include <optional>

enum class BillFrequency { weekly, biweekly, monthly, quarterly, semiannually, annually, oneTime };
// A new category needs a table entry below and a branch in LifeAdminDisplay::billCategory(), or
// its rows have no symbol or colour.
enum class BillCategory { rent, utility, insurance, phone, loan, tax, medical, education, other };
enum class SubscriptionCycle { weekly, monthly, quarterly, annually, lifetime };
// A new category needs a table entry with a symbol; its colour falls back to gray until
// subscriptionCategoryColor() names one.
enum class SubscriptionCategory {
    productivity,
    entertainment,
    news,
    fitness,
    cloud,
    software,
    education,
    music,
    food,
    other
};
// The status is stored, not worked out from the subscription's dates. Only `active` gets the green
// badge in a row.
enum class SubscriptionStatus { active, trial, paused, cancelled, expired };
enum class WarrantyType { manufacturer, extended, applecare, retailer, insurance, other };
// LifeAdminDisplay::dateCategory() holds the symbols and colours for these, so a new value needs a
// branch there too.
enum class DateCategory { personal, professional, renewal, expiry, anniversary, birthday, deadline, other };

// Both texts are the same in each entry, but they serve different ends: lists are stored by raw
// value. Changing a raw text makes lists saved with the old one fail to read, while a changed
// display text only alters the screens.
template <>
struct ts::EnumTable<BillFrequency> {
    using E = BillFrequency;
    static constexpr std::array cases{
        EnumCase<E>{E::weekly, "Weekly", "Weekly"},
        EnumCase<E>{E::biweekly, "Bi-weekly", "Bi-weekly"},
        EnumCase<E>{E::monthly, "Monthly", "Monthly"},
        EnumCase<E>{E::quarterly, "Quarterly", "Quarterly"},
        EnumCase<E>{E::semiannually, "Semi-annually", "Semi-annually"},
        EnumCase<E>{E::annually, "Annually", "Annually"},
        EnumCase<E>{E::oneTime, "One-time", "One-time"},
    };
};

template <>
struct ts::EnumTable<BillCategory> {
    using E = BillCategory;
    // These entries carry no symbol, unlike those of SubscriptionCategory; a bill's icon comes
    // from LifeAdminDisplay::billCategory().
    static constexpr std::array cases{
        EnumCase<E>{E::rent, "Rent/Mortgage", "Rent/Mortgage"},
        EnumCase<E>{E::utility, "Utility", "Utility"},
        EnumCase<E>{E::insurance, "Insurance", "Insurance"},
        EnumCase<E>{E::phone, "Phone/Internet", "Phone/Internet"},
        EnumCase<E>{E::loan, "Loan/Credit", "Loan/Credit"},
        EnumCase<E>{E::tax, "Tax", "Tax"},
        EnumCase<E>{E::medical, "Medical", "Medical"},
        EnumCase<E>{E::education, "Education", "Education"},
        EnumCase<E>{E::other, "Other", "Other"},
    };
};

template <>
struct ts::EnumTable<SubscriptionCycle> {
    using E = SubscriptionCycle;
    static constexpr std::array cases{
        EnumCase<E>{E::weekly, "Weekly", "Weekly"},          EnumCase<E>{E::monthly, "Monthly", "Monthly"},
        EnumCase<E>{E::quarterly, "Quarterly", "Quarterly"}, EnumCase<E>{E::annually, "Annually", "Annually"},
        EnumCase<E>{E::lifetime, "Lifetime", "Lifetime"},
    };
};

// The symbol of each category is its icon; its colour is subscriptionCategoryColor().
template <>
struct ts::EnumTable<SubscriptionCategory> {
    using E = SubscriptionCategory;
    // The last text is the symbol that subscriptionRow() fetches through ts::symbolName(), so an
    // icon is changed here and not in the display code.
    static constexpr std::array cases{
        EnumCase<E>{E::productivity, "Productivity", "Productivity", "gear"},
        EnumCase<E>{E::entertainment, "Entertainment", "Entertainment", "tv.fill"},
        EnumCase<E>{E::news, "News/Media", "News/Media", "newspaper.fill"},
        EnumCase<E>{E::fitness, "Fitness", "Fitness", "figure.run"},
        EnumCase<E>{E::cloud, "Cloud Storage", "Cloud Storage", "cloud.fill"},
        EnumCase<E>{E::software, "Software", "Software", "app.fill"},
        EnumCase<E>{E::education, "Education", "Education", "book.fill"},
        EnumCase<E>{E::music, "Music", "Music", "music.note"},
        EnumCase<E>{E::food, "Food/Delivery", "Food/Delivery", "fork.knife"},
        EnumCase<E>{E::other, "Other", "Other", "ellipsis.circle"},
    };
};

template <>
struct ts::EnumTable<SubscriptionStatus> {
    using E = SubscriptionStatus;
    // These texts appear as the badge of a subscription's row.
    static constexpr std::array cases{
        EnumCase<E>{E::active, "Active", "Active"},    EnumCase<E>{E::trial, "Trial", "Trial"},
        EnumCase<E>{E::paused, "Paused", "Paused"},    EnumCase<E>{E::cancelled, "Cancelled", "Cancelled"},
        EnumCase<E>{E::expired, "Expired", "Expired"},
    };
};

template <>
struct ts::EnumTable<WarrantyType> {
    using E = WarrantyType;
    // These texts appear as the subtitle of a warranty's row.
    static constexpr std::array cases{
        EnumCase<E>{E::manufacturer, "Manufacturer", "Manufacturer"}, EnumCase<E>{E::extended, "Extended", "Extended"},
        EnumCase<E>{E::applecare, "AppleCare", "AppleCare"},          EnumCase<E>{E::retailer, "Retailer", "Retailer"},
        EnumCase<E>{E::insurance, "Insurance", "Insurance"},          EnumCase<E>{E::other, "Other", "Other"},
    };
};

template <>
struct ts::EnumTable<DateCategory> {
    using E = DateCategory;
    static constexpr std::array cases{
        EnumCase<E>{E::personal, "Personal", "Personal"},
        EnumCase<E>{E::professional, "Professional", "Professional"},
        EnumCase<E>{E::renewal, "Renewal", "Renewal"},
        EnumCase<E>{E::expiry, "Expiry", "Expiry"},
        EnumCase<E>{E::anniversary, "Anniversary", "Anniversary"},
        EnumCase<E>{E::birthday, "Birthday", "Birthday"},
        EnumCase<E>{E::deadline, "Deadline", "Deadline"},
        EnumCase<E>{E::other, "Other", "Other"},
    };
};

// The named colour of a subscription category ("blue", "purple", ...).
QString subscriptionCategoryColor(SubscriptionCategory category);

struct Bill {
    // Each default-constructed record gets a new id, but a copy keeps the id of its source;
    // duplicating a bill as a separate one needs a fresh id.
    QUuid id = QUuid::createUuid();
    QString name;
    // A bare number with no currency stored. The locale's currency is put on when it is shown, so
    // the same 20 reads as dollars or euros by locale.
    double amount = 0;
    // Null until set, with no optional to signal it.
    QDateTime dueDate;
    BillFrequency frequency = BillFrequency::monthly;
    // Independent of `frequency`: while this is false, rows ignore the frequency, so the monthly
    // default does no harm on a one-off bill.
    bool isRecurring = false;
    BillCategory category = BillCategory::other;
    QString payee;
    QString accountNumber;
    // Takes away the row's pay action and shows the "Auto-pay" badge instead.
    bool autoPay = false;
    QString notes;
    std::optional<QDateTime> lastPaidDate;
    int paidCount = 0;
    // Taken in UTC at construction; reading a stored bill needs the key to be present, so the
    // original time is kept.
    QDateTime createdAt = QDateTime::currentDateTimeUtc();
};
// A member left out here is neither written nor read and is lost on the next save. Adding one has
// a cost too: lists stored before it lack the key, and a missing key fails the whole list.
TS_JSON_FIELDS(Bill, id, name, amount, dueDate, frequency, isRecurring, category, payee, accountNumber, autoPay, notes,
               lastPaidDate, paidCount, createdAt)

struct Subscription {
    QUuid id = QUuid::createUuid();
    QString name;
    double amount = 0;
    SubscriptionCycle billingCycle = SubscriptionCycle::monthly;
    SubscriptionCategory category = SubscriptionCategory::other;
    SubscriptionStatus status = SubscriptionStatus::active;
    // Starts as the moment of construction, unlike a bill's due date, which starts null.
    QDateTime startDate = QDateTime::currentDateTimeUtc();
    // This and the next two dates start absent, and the struct does not tie them to `status`:
    // setting cancelledDate leaves the status as it was.
    std::optional<QDateTime> nextBillingDate;
    std::optional<QDateTime> cancelledDate;
    std::optional<QDateTime> trialEndDate;
    QString notes;
    QString url;
    QDateTime createdAt = QDateTime::currentDateTimeUtc();
};
TS_JSON_FIELDS(Subscription, id, name, amount, billingCycle, category, status, startDate, nextBillingDate,
               cancelledDate, trialEndDate, notes, url, createdAt)

struct Warranty {
    QUuid id = QUuid::createUuid();
    QString productName;
    QString manufacturer;
    QDateTime purchaseDate;
    // Absent means no known end: daysRemaining() then gives nothing and the row shows no
    // countdown.
    std::optional<QDateTime> expiryDate;
    WarrantyType warrantyType = WarrantyType::manufacturer;
    QString serialNumber;
    QString receiptReference;
    QString notes;
    QString claimPhone;
    QString claimUrl;
    QDateTime createdAt = QDateTime::currentDateTimeUtc();

    // Whole days from `now` to the expiry moment: 0 in its last 24 hours, negative once
    // it has passed; none without an expiry date.
    std::optional<int> daysRemaining(const QDateTime& now = QDateTime::currentDateTimeUtc()) const;
};
TS_JSON_FIELDS(Warranty, id, productName, manufacturer, purchaseDate, expiryDate, warrantyType, serialNumber,
               receiptReference, notes, claimPhone, claimUrl, createdAt)

struct ImportantDate {
    QUuid id = QUuid::createUuid();
    QString title;
    // Null until set. The row counts calendar days to it, so its time of day does not affect the
    // countdown.
    QDateTime date;
    DateCategory category = DateCategory::other;
    bool isRecurring = false;  // carried only: nothing moves a date on by it
    QString notes;
    int reminderDaysBefore = 7;
    QDateTime createdAt = QDateTime::currentDateTimeUtc();
};
// Same rule as for the other records: struct and list change together, and a renamed field is a
// new key to stored data.
TS_JSON_FIELDS(ImportantDate, id, title, date, category, isRecurring, notes, reminderDaysBefore, createdAt)
