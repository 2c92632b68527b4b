/*
 * Keeps four lists of records in memory, writes a list back whole after it is edited, and derives
 * reminders, totals, date windows and AI prompts from them. Adding, removing, paying and updating
 * go through change(), which edits the list, emits the signals and then saves. While a background
 * read is out, the edit is handed to m_load instead, and writeKeptChanges announces and saves once
 * the read is back. Loaded values enter through publish. The queries work on copies, so sorting a
 * result does not alter the stored order, and both prompts are built from those same queries.
 */
#include "Tessaly/Life/LifeAdminAgent.h"

#include "System/Foundation/Calendar.h"
#include "System/Foundation/Formatters.h"
#include "Tessaly/Design/UserProfile.h"
#include "Tessaly/Platform/NotificationSubmitter.h"
#include "Tessaly/Platform/StoredValue.h"

#include <QPointer>
#include <algorithm>
#include <cmath>

using ts::Calendar;
using ts::notifications::CalendarTrigger;
using ts::notifications::NotificationRequest;

namespace {

// Copies the elements that pass, in list order, so a caller that does not sort afterwards still
// returns the stored order.
template <typename T>
QList<T> filtered(const QList<T>& list, auto&& keep) {
    QList<T> out;
    for (const T& e : list)
        if (keep(e)) out.append(e);
    return out;
}

// The list is taken by value, so the caller's list keeps its order. The sort is stable: records
// with equal dates stay in stored order, where the add operations put the newest first.
template <typename T>
QList<T> sortedBy(QList<T> list, auto&& date) {
    std::stable_sort(list.begin(), list.end(), [&](const T& a, const T& b) { return date(a) < date(b); });
    return list;
}

QString money(double amount) { return ts::Formatters::currency(amount); }

// now ≤ date ≤ now + days, the end by the calendar (now itself when it cannot be formed).
bool withinDays(const QDateTime& date, const QDateTime& now, int days) {
    QDateTime end = Calendar::addDays(now, days);
    if (!end.isValid()) end = now;
    // The time of day counts at both ends. With now at 10 March 15:00 and 14 days, the window ends
    // on 24 March at 15:00: a date at 18:00 that day is outside, and so is one at 09:00 on 10
    // March.
    return now <= date && date <= end;
}

// One moment in two forms: the calendar fields handed to the notification, and the instant used to
// tell whether that moment has passed. Both come from the same components in reminderTiming, so a
// change to one must be made to the other.
struct ReminderTiming {
    CalendarTrigger trigger;
    QDateTime fires;  // the instant the trigger matches
};

// The trigger of a reminder `leadDays` before `reference`, at the start of the moment's
// hour (or day, without the hour).
ReminderTiming reminderTiming(const QDateTime& reference, int leadDays, bool withHour) {
    QDateTime moment = Calendar::addDays(reference, -leadDays);
    // Without a usable earlier day the reminder falls on the reference itself.
    if (!moment.isValid()) moment = reference;
    const ts::DateComponents c = Calendar::components(moment);
    ReminderTiming timing;
    timing.trigger.year = c.year;
    timing.trigger.month = c.month;
    timing.trigger.day = c.day;
    if (withHour) timing.trigger.hour = c.hour;
    // The trigger has no minute, so the instant is taken at minute 0. For a reference of 20 May
    // 14:30 and 3 lead days, this is 17 May 14:00 with the hour and 17 May 00:00 without it.
    timing.fires = Calendar::dateAt(QDate(c.year, c.month, c.day), withHour ? c.hour : 0, 0);
    return timing;
}

// Shared by the three kinds of reminder, which differ in identifier, texts, lead days and whether
// the hour is kept. It only builds the request and posts nothing.
NotificationRequest reminderRequest(QString identifier, QString title, QString body, const QDateTime& reference,
                                    int leadDays, bool withHour, const QDateTime& now) {
    NotificationRequest request;
    request.identifier = std::move(identifier);
    request.content.title = std::move(title);
    request.content.body = std::move(body);
    request.content.sound = ts::notifications::kDefaultSound;
    // For a bill due 20 May 14:30 with 3 lead days: on 16 May the request gets the trigger for 17
    // May 14:00; on 18 May it gets none and goes out at once; on 21 May the due date itself is
    // over, so the past trigger is kept and no immediate notice results.
    const ReminderTiming timing = reminderTiming(reference, leadDays, withHour);
    // A moment already passed would never fire: while the date is still ahead, at once.
    if (!(timing.fires <= now && reference > now)) request.trigger = timing.trigger;
    return request;
}

}  // namespace

// ---- creation, lists ------------------------------------------------------------------

LifeAdminAgent& LifeAdminAgent::shared() {
    // Created on the first call and never deleted, so its destructor does not run during the
    // program's exit, when other static objects may already be gone.
    static LifeAdminAgent* agent = new LifeAdminAgent(SecureStore::shared(), {}, {}, {}, nullptr, true);
    return *agent;
}

LifeAdminAgent::LifeAdminAgent(SecureStore& store, Clock clock, Ask ask, Headline headline, QObject* parent,
                               bool inBackground)
    : QObject(parent),
      m_store(store),
      m_clock(std::move(clock)),
      m_ask(std::move(ask)),
      m_headline(std::move(headline)),
      m_inBackground(inBackground) {
    // m_ask and m_headline are later called without a test, so they must be filled here. m_clock
    // may stay empty because now() checks it.
    if (!m_ask) m_ask = life::sharedEngineAsk();
    if (!m_headline) m_headline = [] { return ProfileManager::shared().profile().headline; };
    loadAll();
    // The closure is handed to the store and may be called after this agent is destroyed; the
    // QPointer is null by then and the call does nothing.
    m_store.registerReloader([self = QPointer<LifeAdminAgent>(this)] {
        if (self) self->loadAll();
    });
}

QDateTime LifeAdminAgent::now() const { return m_clock ? m_clock() : QDateTime::currentDateTimeUtc(); }

// Generates the four list setters. They bypass change(), so a list set this way is not held back
// during a read and is not written to the store.
#define TS_LIFE_ADMIN_SETTER(Setter, Member, Type, Signal) \
    void LifeAdminAgent::Setter(QList<Type> value) {       \
        Member = std::move(value);                         \
        Q_EMIT Signal();                                   \
        Q_EMIT changed();                                  \
    }
TS_LIFE_ADMIN_SETTER(setBills, m_bills, Bill, billsChanged)
TS_LIFE_ADMIN_SETTER(setSubscriptions, m_subscriptions, Subscription, subscriptionsChanged)
TS_LIFE_ADMIN_SETTER(setWarranties, m_warranties, Warranty, warrantiesChanged)
TS_LIFE_ADMIN_SETTER(setImportantDates, m_importantDates, ImportantDate, importantDatesChanged)
#undef TS_LIFE_ADMIN_SETTER

// ---- persistence ------------------------------------------------------------------------

void LifeAdminAgent::loadAll() {
    // The read may run on a worker thread, so it captures only the store's address and touches no
    // member of the agent. Its results travel back in Stored and are assigned in publish.
    SecureStore* store = &m_store;
    auto read = [store] {
        return Stored{loadStoredValue<QList<Bill>>(billsKey, *store),
                      loadStoredValue<QList<Subscription>>(subsKey, *store),
                      loadStoredValue<QList<Warranty>>(warrantiesKey, *store),
                      loadStoredValue<QList<ImportantDate>>(datesKey, *store)};
    };
    m_load.read(
        this, m_inBackground, read, [](LifeAdminAgent& self, Stored stored) { self.publish(std::move(stored)); },
        [](LifeAdminAgent& self, bool changedMeanwhile) {
            // Without a change in the meantime the lists hold just what was read, and writing them
            // back would add nothing.
            if (changedMeanwhile) self.writeKeptChanges();
        });
}

// An empty optional means that nothing usable was read for that key: its list keeps its present
// content and its own signal is not sent.
void LifeAdminAgent::publish(Stored stored) {
    if (stored.bills) m_bills = std::move(*stored.bills);
    if (stored.subscriptions) m_subscriptions = std::move(*stored.subscriptions);
    if (stored.warranties) m_warranties = std::move(*stored.warranties);
    if (stored.dates) m_importantDates = std::move(*stored.dates);
    // Signals start only after all four lists are assigned, so a slot on billsChanged that also
    // reads the subscriptions or warranties finds the loaded values and not a mix of old and new.
    if (stored.bills) Q_EMIT billsChanged();
    if (stored.subscriptions) Q_EMIT subscriptionsChanged();
    if (stored.warranties) Q_EMIT warrantiesChanged();
    if (stored.dates) Q_EMIT importantDatesChanged();
    // Sent even when no list was replaced.
    Q_EMIT changed();
}

// Makes up for what change() skips when an edit is kept: the saving and the signals. No record is
// held of which list was edited, so all four are written and announced.
void LifeAdminAgent::writeKeptChanges() {
    saveBills();
    saveSubscriptions();
    saveWarranties();
    saveImportantDates();
    // The changes made while the read was out are applied over it now.
    Q_EMIT billsChanged();
    Q_EMIT subscriptionsChanged();
    Q_EMIT warrantiesChanged();
    Q_EMIT importantDatesChanged();
    Q_EMIT changed();
}

// The apply function can run long after this call has returned, so callers must capture their
// records by value; a captured reference to a parameter would dangle by then.
void LifeAdminAgent::change(const std::function<void()>& apply, void (LifeAdminAgent::*save)(),
                            void (LifeAdminAgent::*announce)()) {
    // True means that m_load took the edit. Announcing or saving now would concern a list that
    // does not yet hold the stored records.
    if (m_load.keep(apply)) return;
    apply();
    // Slots run before the save, so they see the edited list while the store still has the earlier
    // one.
    Q_EMIT(this->*announce)();
    Q_EMIT changed();
    (this->*save)();
}

// While a read is out, m_bills lacks the stored bills, and writing it would replace them with the
// shorter list. The other three save methods hold back for the same reason.
void LifeAdminAgent::saveBills() {
    if (!m_load.isLoading()) saveStoredValue(m_bills, billsKey, m_store);
}
void LifeAdminAgent::saveSubscriptions() {
    if (!m_load.isLoading()) saveStoredValue(m_subscriptions, subsKey, m_store);
}
void LifeAdminAgent::saveWarranties() {
    if (!m_load.isLoading()) saveStoredValue(m_warranties, warrantiesKey, m_store);
}
void LifeAdminAgent::saveImportantDates() {
    if (!m_load.isLoading()) saveStoredValue(m_importantDates, datesKey, m_store);
}

// ---- changes ---------------------------------------------------------------------------

std::optional<QString> LifeAdminAgent::amountError(double amount) {
    // Tested before the sign because a comparison of NaN with 0 is false, so NaN would pass the
    // second test. Zero is accepted.
    if (!std::isfinite(amount)) return QStringLiteral("The amount must be a number.");
    if (amount < 0) return QStringLiteral("The amount can't be negative.");
    return std::nullopt;
}

std::optional<QString> LifeAdminAgent::addBill(const Bill& bill) {
    if (auto error = amountError(bill.amount)) return error;
    change([this, bill] { m_bills.prepend(bill); }, &LifeAdminAgent::saveBills, &LifeAdminAgent::billsChanged);
    // Needs only the bill and not the list, so it also runs when the edit was kept during a read.
    // The kept function holds just the prepend, so applying it later does not schedule a second
    // time.
    scheduleBillReminder(bill);
    return std::nullopt;
}

std::optional<QString> LifeAdminAgent::addSubscription(const Subscription& subscription) {
    if (auto error = amountError(subscription.amount)) return error;
    change([this, subscription] { m_subscriptions.prepend(subscription); }, &LifeAdminAgent::saveSubscriptions,
           &LifeAdminAgent::subscriptionsChanged);
    return std::nullopt;
}

void LifeAdminAgent::removeSubscription(const QUuid& id) {
    // The whole call is kept and not just the edit, so that the id is looked up once the stored
    // list is there. Looked up earlier, it could miss and the removal would be lost.
    if (m_load.keep([=, this] { removeSubscription(id); })) return;
    const auto matches = [id](const Subscription& s) { return s.id == id; };
    // Checked here because change() announces and saves whatever its function did, even if it
    // removed nothing.
    if (std::none_of(m_subscriptions.begin(), m_subscriptions.end(), matches)) return;
    change([this, matches] { m_subscriptions.removeIf(matches); }, &LifeAdminAgent::saveSubscriptions,
           &LifeAdminAgent::subscriptionsChanged);
}

void LifeAdminAgent::addWarranty(const Warranty& warranty) {
    change([this, warranty] { m_warranties.prepend(warranty); }, &LifeAdminAgent::saveWarranties,
           &LifeAdminAgent::warrantiesChanged);
    if (warranty.expiryDate) scheduleWarrantyReminder(warranty, *warranty.expiryDate);
}

void LifeAdminAgent::addImportantDate(const ImportantDate& date) {
    change([this, date] { m_importantDates.prepend(date); }, &LifeAdminAgent::saveImportantDates,
           &LifeAdminAgent::importantDatesChanged);
    scheduleDateReminder(date);
}

bool LifeAdminAgent::dueDateMovesWhenPaid(const Bill& bill) {
    // Both conditions are needed: a bill marked recurring but with the frequency oneTime has no
    // next date to move to.
    return bill.isRecurring && bill.frequency != BillFrequency::oneTime;
}

std::optional<QDateTime> LifeAdminAgent::nextDueDate(const Bill& bill) {
    // Counts from the due date and not from the day of payment: a monthly bill due 5 March and
    // paid on 9 March is next due 5 April. With the clamp, 31 January moves to 28 February, or to
    // the 29th in a leap year.
    switch (bill.frequency) {
    case BillFrequency::weekly: return Calendar::addDays(bill.dueDate, 7);
    case BillFrequency::biweekly: return Calendar::addDays(bill.dueDate, 14);
    case BillFrequency::monthly: return Calendar::addMonths(bill.dueDate, 1);
    case BillFrequency::quarterly: return Calendar::addMonths(bill.dueDate, 3);
    case BillFrequency::semiannually: return Calendar::addMonths(bill.dueDate, 6);
    case BillFrequency::annually: return Calendar::addYears(bill.dueDate, 1);
    case BillFrequency::oneTime: return std::nullopt;
    }
    // Reached only by a value that is none of the enumerators.
    return std::nullopt;
}

void LifeAdminAgent::markBillPaid(const QUuid& id) {
    // Kept whole during a read, since the copy below must be made from the stored bill, with its
    // payment count and due date.
    if (m_load.keep([=, this] { markBillPaid(id); })) return;
    const auto it = std::find_if(m_bills.cbegin(), m_bills.cend(), [&](const Bill& b) { return b.id == id; });
    if (it == m_bills.cend()) return;
    // The edit is made on a copy, and the list changes only inside change(), together with its
    // signals and the save.
    Bill paid = *it;
    paid.lastPaidDate = now();
    paid.paidCount += 1;
    // Moves one period for each payment, however late it comes. A weekly bill due 1 March and paid
    // on 20 March goes to 8 March, so it still counts as overdue until the missed weeks are paid
    // as well. If no valid next date can be formed, the old one stays.
    if (paid.isRecurring)
        if (const auto next = nextDueDate(paid); next && next->isValid()) paid.dueDate = *next;
    change([this, paid] { replaceBill(paid); }, &LifeAdminAgent::saveBills, &LifeAdminAgent::billsChanged);
    // Uses the moved due date, under the same identifier as the earlier reminder, since that is
    // made from the bill's id.
    scheduleBillReminder(paid);
}

void LifeAdminAgent::updateBill(const Bill& bill) {
    if (m_load.keep([=, this] { updateBill(bill); })) return;
    // Stops before change() and the scheduling, so an unknown bill causes no signal, no write and
    // no reminder for something that is not listed.
    if (std::none_of(m_bills.cbegin(), m_bills.cend(), [&](const Bill& b) { return b.id == bill.id; })) return;
    change([this, bill] { replaceBill(bill); }, &LifeAdminAgent::saveBills, &LifeAdminAgent::billsChanged);
    scheduleBillReminder(bill);
}

// Searches by id when it runs and not when the edit was requested, because the list may have been
// replaced by a load in between.
void LifeAdminAgent::replaceBill(const Bill& bill) {
    const auto it = std::find_if(m_bills.begin(), m_bills.end(), [&](const Bill& b) { return b.id == bill.id; });
    if (it != m_bills.end()) *it = bill;
}

bool LifeAdminAgent::isOverdue(const Bill& bill, const QDateTime& now) {
    // Take a due date of 1 March, a last payment on 25 February and now at 2 March. A weekly
    // recurring bill is overdue, since that payment would already have moved its date; a one-time
    // bill is not, as it has been paid.
    return bill_payment::isOverdue(bill.dueDate, dueDateMovesWhenPaid(bill), bill.lastPaidDate, now);
}

bool LifeAdminAgent::isSettled(const Bill& bill) {
    return bill_payment::isSettled(dueDateMovesWhenPaid(bill), bill.lastPaidDate);
}

// ---- queries ---------------------------------------------------------------------------

QList<Bill> LifeAdminAgent::overdueBills() const {
    // The clock is read once, so that all bills are measured against the same instant.
    const QDateTime at = now();
    return sortedBy(filtered(m_bills, [&](const Bill& b) { return isOverdue(b, at); }),
                    [](const Bill& b) { return b.dueDate; });
}

QList<Bill> LifeAdminAgent::upcomingBills() const {
    // Does not overlap with overdueBills: a bill due exactly now belongs here, and one due a
    // minute ago can only be in the overdue list.
    const QDateTime at = now();
    return sortedBy(filtered(m_bills, [&](const Bill& b) { return withinDays(b.dueDate, at, upcomingBillDays); }),
                    [](const Bill& b) { return b.dueDate; });
}

QList<Subscription> LifeAdminAgent::activeSubscriptions() const {
    return filtered(m_subscriptions, [](const Subscription& s) { return s.status == SubscriptionStatus::active; });
}

QList<Warranty> LifeAdminAgent::expiringWarranties() const {
    const QDateTime at = now();
    return sortedBy(filtered(m_warranties,
                             [&](const Warranty& w) {
                                 // The test for an expiry date protects the dereference beside it
                                 // and also the one in the sort key, which sees only warranties
                                 // that passed this filter.
                                 return w.expiryDate && withinDays(*w.expiryDate, at, expiringWarrantyDays);
                             }),
                    [](const Warranty& w) { return *w.expiryDate; });
}

QList<ImportantDate> LifeAdminAgent::upcomingDates() const {
    const QDateTime at = now();
    return sortedBy(
        filtered(m_importantDates, [&](const ImportantDate& d) { return withinDays(d.date, at, upcomingDateDays); }),
        [](const ImportantDate& d) { return d.date; });
}

// The one rule for a monthly equivalent: a year's worth spread over twelve months.
double LifeAdminAgent::monthlyAmount(double amount, BillFrequency frequency) {
    // 10 a week is 520 a year and about 43.33 a month; 10 every two weeks is 260 a year and about
    // 21.67 a month. Four weeks to the month would give only 40.
    switch (frequency) {
    case BillFrequency::weekly: return amount * 52.0 / 12.0;
    case BillFrequency::biweekly: return amount * 26.0 / 12.0;
    case BillFrequency::monthly: return amount;
    case BillFrequency::quarterly: return amount / 3;
    case BillFrequency::semiannually: return amount / 6;
    case BillFrequency::annually: return amount / 12;
    // A single payment is not a running cost and adds nothing to a monthly total.
    case BillFrequency::oneTime: return 0;
    }
    return 0;
}

double LifeAdminAgent::monthlyAmount(double amount, SubscriptionCycle cycle) {
    // The factors must stay equal to those of the bill version, because the snapshot adds the two
    // totals together. A lifetime purchase has no running cost.
    switch (cycle) {
    case SubscriptionCycle::weekly: return amount * 52.0 / 12.0;
    case SubscriptionCycle::monthly: return amount;
    case SubscriptionCycle::quarterly: return amount / 3;
    case SubscriptionCycle::annually: return amount / 12;
    case SubscriptionCycle::lifetime: return 0;
    }
    return 0;
}

double LifeAdminAgent::monthlyBillsTotal() const {
    // The isRecurring flag decides first: a bill with a monthly frequency but without the flag is
    // left out. Whether a bill has been paid plays no part.
    double total = 0;
    for (const Bill& b : m_bills)
        if (b.isRecurring) total += monthlyAmount(b.amount, b.frequency);
    return total;
}

double LifeAdminAgent::monthlySubscriptionsTotal() const {
    double total = 0;
    // Takes its list from activeSubscriptions, so the total covers the same records that
    // auditPrompt lists.
    for (const Subscription& s : activeSubscriptions()) total += monthlyAmount(s.amount, s.billingCycle);
    return total;
}

// ---- due reminders ---------------------------------------------------------------------

NotificationRequest LifeAdminAgent::billReminderRequest(const Bill& bill, const QDateTime& now) {
    // The text names the due date itself, not the day of the reminder. The id in the identifier
    // keeps the reminders of different bills apart.
    return reminderRequest(QStringLiteral("bill_") + ts::json::uuidText(bill.id), QStringLiteral("Bill Due Soon"),
                           bill.name + QStringLiteral(": ") + money(bill.amount) + QStringLiteral(" due ") +
                               ts::Formatters::date(bill.dueDate, ts::DateStyle::Abbreviated),
                           bill.dueDate, billReminderLeadDays, true, now);
}

NotificationRequest LifeAdminAgent::warrantyReminderRequest(const Warranty& warranty, const QDateTime& expiryDate,
                                                            const QDateTime& now) {
    // Passes false for the hour, so the reminder belongs to a day: an expiry on 30 June gives a
    // trigger for 16 June without an hour. The expiry date is a separate argument because the
    // warranty's own is optional.
    return reminderRequest(QStringLiteral("warranty_") + ts::json::uuidText(warranty.id),
                           QStringLiteral("Warranty Expiring"),
                           warranty.productName + QStringLiteral(" warranty expires ") +
                               ts::Formatters::date(expiryDate, ts::DateStyle::Abbreviated),
                           expiryDate, warrantyReminderLeadDays, false, now);
}

NotificationRequest LifeAdminAgent::dateReminderRequest(const ImportantDate& date, const QDateTime& now) {
    // The lead time comes from the record. With 0 days and a date at 15:30, the trigger is 15:00
    // on the day itself. The notes, when there are any, replace the standard body text.
    return reminderRequest(QStringLiteral("date_") + ts::json::uuidText(date.id), date.title,
                           date.notes.isEmpty() ? QStringLiteral("Upcoming: ") + date.title : date.notes, date.date,
                           date.reminderDaysBefore, true, now);
}

void LifeAdminAgent::scheduleBillReminder(const Bill& bill) {
    scheduleNotification(billReminderRequest(bill, now()), true);
}

void LifeAdminAgent::scheduleWarrantyReminder(const Warranty& warranty, const QDateTime& expiryDate) {
    scheduleNotification(warrantyReminderRequest(warranty, expiryDate, now()), true);
}

void LifeAdminAgent::scheduleDateReminder(const ImportantDate& date) {
    scheduleNotification(dateReminderRequest(date, now()), true);
}

// ---- AI reviews ------------------------------------------------------------------------

const QString LifeAdminAgent::auditSystemText = QStringLiteral(
    "You are a personal finance advisor specializing in subscription optimization. Be specific with savings "
    "estimates. Don't recommend cancelling things without good reason.");
const QString LifeAdminAgent::snapshotSystemText = QStringLiteral(
    "You are a personal life admin assistant. Be practical and action-oriented. Highlight urgent items first.");

// Shows the price per billing cycle and not its monthly share, so the lines need not add up to the
// prompt's monthly total: 120 a year is listed as 120 but counts as 10.
QString LifeAdminAgent::describeSubscription(const Subscription& s) {
    return s.name + QStringLiteral(" \u2014 ") + money(s.amount) + QStringLiteral("/") + ts::rawValue(s.billingCycle) +
           QStringLiteral(" (") + ts::rawValue(s.category) + QStringLiteral(")");
}

QString LifeAdminAgent::auditPrompt() const {
    QStringList lines;
    for (const Subscription& s : activeSubscriptions()) lines.append(describeSubscription(s));
    // Kept unrounded for the annual figure: a single subscription of 10 a week gives 520 a year,
    // while twelve times a shown 43.33 would give 519.96.
    const double monthly = monthlySubscriptionsTotal();
    return QStringLiteral("Audit these subscriptions for a professional:\n\nACTIVE SUBSCRIPTIONS:\n") +
           (lines.isEmpty() ? QStringLiteral("None tracked") : lines.join(QLatin1Char('\n'))) +
           QStringLiteral("\n\nMONTHLY TOTAL: ") + money(monthly) + QStringLiteral("\nANNUAL TOTAL: ") +
           money(monthly * 12) +
           QStringLiteral(
               "\n\nProvide:\n1. Cost assessment \u2014 is this reasonable?\n2. Overlap detection \u2014 any redundant "
               "services?\n3. Savings opportunities \u2014 cheaper alternatives, unused services to cancel\n4. Missing "
               "essentials \u2014 important subscriptions they might need\n5. Optimization strategy \u2014 annual vs "
               "monthly savings, bundle opportunities");
}

QString LifeAdminAgent::snapshotPrompt() const {
    // Held in variables because each total is shown by itself and again in the sum. The bill
    // counts further down follow the queries, so upcoming bills include ones already paid.
    const double bills = monthlyBillsTotal();
    const double subs = monthlySubscriptionsTotal();
    return QStringLiteral("Generate a life admin financial snapshot:\n\nMONTHLY BILLS: ") + money(bills) +
           QStringLiteral("\nMONTHLY SUBSCRIPTIONS: ") + money(subs) + QStringLiteral("\nTOTAL MONTHLY FIXED COSTS: ") +
           money(bills + subs) + QStringLiteral("\nUPCOMING BILLS: ") + QString::number(upcomingBills().size()) +
           QStringLiteral("\nOVERDUE BILLS: ") + QString::number(overdueBills().size()) +
           QStringLiteral("\nEXPIRING WARRANTIES: ") + QString::number(expiringWarranties().size()) +
           QStringLiteral("\nUPCOMING IMPORTANT DATES: ") + QString::number(upcomingDates().size()) +
           QStringLiteral("\n\nROLE: ") + m_headline() +
           QStringLiteral(
               "\n\nProvide:\n1. Financial health summary\n2. Immediate actions needed (overdue items)\n3. "
               "This week's priorities\n4. Money-saving tips specific to their situation\n5. Upcoming "
               "deadlines to prepare for");
}

QCoro::Task<QString> LifeAdminAgent::auditSubscriptions() {
    // The prompt is built before the request starts, so later edits of the list do not reach it.
    // The agent passes itself as owner because m_requests is its member and must not be touched
    // after it is gone.
    return m_requests.ask(this, m_ask, auditPrompt(), auditSystemText);
}

QCoro::Task<QString> LifeAdminAgent::financialSnapshot() {
    return m_requests.ask(this, m_ask, snapshotPrompt(), snapshotSystemText);
}

// ---- the life analysis's view -------------------------------------------------------------------

QList<LifeAdminReading::Bill> LifeAdminAgent::Reading::bills() const {
    // Inside this class the plain name Bill means the type of LifeAdminReading, hence the leading
    // colons for the stored one. Values are filled in by position, so their order must match the
    // fields of the target type. The last value hands over the result of the payment rule, so a
    // reader need not know the frequency.
    QList<LifeAdminReading::Bill> out;
    for (const ::Bill& b : m_agent.bills())
        out.append({b.id, b.name, b.amount, b.dueDate, b.autoPay, b.lastPaidDate, dueDateMovesWhenPaid(b)});
    return out;
}

QList<LifeAdminReading::Subscription> LifeAdminAgent::Reading::activeSubscriptions() const {
    // Mapped name by name, so the two enumerations may differ in order or underlying values. A new
    // cycle needs a case here as well as in monthlyAmount.
    auto cycle = [](SubscriptionCycle c) {
        switch (c) {
        case SubscriptionCycle::weekly: return Cycle::weekly;
        case SubscriptionCycle::monthly: return Cycle::monthly;
        case SubscriptionCycle::quarterly: return Cycle::quarterly;
        case SubscriptionCycle::annually: return Cycle::annually;
        case SubscriptionCycle::lifetime: return Cycle::lifetime;
        }
        return Cycle::monthly;
    };
    QList<LifeAdminReading::Subscription> out;
    for (const ::Subscription& s : m_agent.activeSubscriptions())
        out.append({s.name, s.amount, cycle(s.billingCycle), s.nextBillingDate, s.trialEndDate});
    return out;
}

QList<LifeAdminReading::Warranty> LifeAdminAgent::Reading::warranties() const {
    QList<LifeAdminReading::Warranty> out;
    // Passes on the whole list in stored order, including warranties that have expired or have no
    // expiry date; the window of expiringWarranties is not applied.
    for (const ::Warranty& w : m_agent.warranties()) out.append({w.productName, w.expiryDate});
    return out;
}

QList<LifeAdminReading::ImportantDate> LifeAdminAgent::Reading::importantDates() const {
    QList<LifeAdminReading::ImportantDate> out;
    // Past dates are included too, and each carries its own lead days, so choosing what is near is
    // left to the reader.
    for (const ::ImportantDate& d : m_agent.importantDates()) out.append({d.title, d.date, d.reminderDaysBefore});
    return out;
}

#include "moc_LifeAdminAgent.cpp"
