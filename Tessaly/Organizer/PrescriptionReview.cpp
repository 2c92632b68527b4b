/*
 * Turns the text of a pharmacy label into an editable form, then into a stored medication with
 * optional renewal reminders. The loading step runs once: it parses the label into a draft and
 * copies that into the form's own fields, and an on-device model may later fill in what the
 * patterns missed. Edits go to the fields while the draft keeps what the label said; the two are
 * combined afresh whenever a refill plan, a note or the saved record needs them. Each edit ends in
 * a change signal, so a view can read its texts again. Saving works once per form and stores the
 * medication before its reminders.
 */
#include "Tessaly/Organizer/PrescriptionReview.h"

#include "System/Foundation/Calendar.h"
#include "System/Foundation/Formatters.h"
#include "System/LanguageModel/LanguageModel.h"
#include "System/Preferences/Preferences.h"
#include "Tessaly/Organizer/MedicationStore.h"
#include "Tessaly/Organizer/PrescriptionAIResult.h"
#include "Tessaly/Organizer/RenewalStore.h"
#include "Tessaly/Platform/NotificationSubmitter.h"

#include <QPointer>
#include <QTimer>
#include <algorithm>
#include <cmath>

using ts::Calendar;

namespace {

// The one date style shared by the expiry and refill switch labels.
QString shortDate(const QDateTime& date) { return ts::Formatters::date(date, ts::DateStyle::Abbreviated); }

// A stepper's optional count: up from none to 1, down from 1 to none.
std::optional<int> stepped(std::optional<int> value, int by) {
    // Only the sign of `by` counts, so a step of 5 up from 3 still gives 4. Going down, 2 gives 1,
    // while 1, 0 or no value all give none, so a step never produces a zero count.
    if (by > 0) return value.value_or(0) + 1;
    if (value && *value >= 2) return *value - 1;
    return std::nullopt;
}

// Spaces and tabs off both ends; line breaks stay.
QString trimmedOfSpacesAndTabs(const QString& text) {
    qsizetype first = 0, last = text.size();
    // Both loops stop when the ends meet, so a text made only of blanks comes out empty rather
    // than running past its bounds.
    const auto blank = [](QChar c) { return c == u' ' || c == u'\t'; };
    while (first < last && blank(text.at(first))) ++first;
    while (last > first && blank(text.at(last - 1))) --last;
    return text.mid(first, last - first);
}

}  // namespace

// A null store or preferences pointer falls back to the shared one, so the other methods use these
// members without testing them.
PrescriptionReview::PrescriptionReview(QString text, MedicationStore* meds, RenewalStore* renewals,
                                       ts::Preferences* preferences, Clock clock, QObject* parent)
    : QObject(parent),
      m_text(std::move(text)),
      m_meds(meds ? meds : &MedicationStore::shared()),
      m_renewals(renewals ? renewals : &RenewalStore::shared()),
      m_preferences(preferences ? preferences : &ts::Preferences::standard()),
      m_clock(std::move(clock)) {}

// Read from the preferences on each call, not kept in the form, so a changed hour shows at the
// next spread or label. Without a stored value the day runs from 8 to 22.
int PrescriptionReview::wakeHour() const { return int(m_preferences->integerValue(wakeHourKey, 8)); }
int PrescriptionReview::bedHour() const { return int(m_preferences->integerValue(bedHourKey, 22)); }

QList<DoseTime> PrescriptionReview::spread(const PrescriptionDraft& draft) const {
    return PrescriptionParser::doseTimes(draft, wakeHour(), 0, bedHour(), 0);
}

// Fills the fields from the label on the first call only; a second call would overwrite the user's
// edits, so it returns at once.
void PrescriptionReview::load() {
    if (m_loaded) return;
    m_loaded = true;
    m_draft = PrescriptionParser::parse(m_text);
    const PrescriptionDraft& d = m_draft;
    name = d.name.value;
    strength = d.strength.value;
    units = d.unitsPerDose.value;
    asNeeded = d.asNeeded;
    withFood = d.withFood;
    days = d.durationDays.value;
    quantity = d.quantity.value;
    person = d.patient;
    // Days named on the label win. A plain weekly label names none, so today's weekday is chosen:
    // opened on a Tuesday, the form starts with Tuesday ticked.
    if (!d.weekdays.isEmpty())
        weekdays = d.weekdays;
    else if (d.weekly)
        weekdays = {Calendar::weekday(now())};
    // An every-other-day label also switches on day picking, but with no day ticked. canSave()
    // then refuses until the user picks some.
    someDays = !weekdays.isEmpty() || d.alternateDays;
    times = spread(d);
    // A single missing item among name, frequency, units, quantity, duration and strength is
    // enough to ask the model. For the frequency, "as needed", a daily count or an hourly interval
    // each count as an answer.
    const bool complete = d.name.found() && (d.asNeeded || d.timesPerDay.value || d.everyHours) &&
                          d.unitsPerDose.found() && d.quantity.value && d.durationDays.value && d.strength.found();
    // Where the device has no model of its own (this computer), the check never starts.
    if (!complete && ts::SystemLanguageModel::defaultModel().isAvailable()) {
        m_checkingAI = true;
        // Started from the event loop, so load() finishes and sends its signal first. Passing
        // `this` as context drops the call if the form is destroyed before then.
        QTimer::singleShot(0, this, [this] { doubleCheckOnDevice(); });
    }
    Q_EMIT changed();
}

// Asks the model about the same label and fills only gaps. The form stays usable during the wait,
// so fields are compared with their present values afterwards. Every path that finds the form
// still alive clears the checking flag and signals.
QCoro::Task<void> PrescriptionReview::doubleCheckOnDevice() {
    // The form may be closed while the model works. After the wait nothing of the object may be
    // touched until this pointer has been tested; the label is copied into a local for the same
    // reason.
    QPointer<PrescriptionReview> self(this);
    const QString label = m_text;
    const std::optional<PrescriptionAIResult> result = co_await PrescriptionParser::readOnDevice(label);
    if (!self) co_return;
    if (!result) {
        m_checkingAI = false;
        Q_EMIT changed();
        co_return;
    }
    const PrescriptionDraft before = m_draft;
    auto [merged, filled] = PrescriptionParser::merge(*result, before, label);
    if (filled.isEmpty()) {
        m_checkingAI = false;
        Q_EMIT changed();
        co_return;
    }
    m_draft = merged;
    m_aiFilled = filled;
    // What the user typed during the wait stays, because only a field that is still empty is
    // filled. Units have no empty state, so 1.0 stands for untouched, and only if the label gave
    // no units. "As needed" can be turned on here but not off.
    if (name.isEmpty()) name = merged.name.value;
    if (strength.isEmpty()) strength = merged.strength.value;
    if (!before.unitsPerDose.found() && units == 1.0) units = merged.unitsPerDose.value;
    if (!asNeeded) asNeeded = merged.asNeeded;
    if (!days) days = merged.durationDays.value;
    if (!quantity) quantity = merged.quantity.value;
    // A frequency read from the label keeps its times. Without one, the list is laid out again
    // from the merged draft.
    if (!before.timesPerDay.value && !before.everyHours) times = spread(merged);
    m_checkingAI = false;
    Q_EMIT changed();
}

// ---- actions ------------------------------------------------------------------------------------

void PrescriptionReview::addTime() {
    // With no valid time entered, noon is added. A time already in the list is ignored without a
    // signal.
    const DoseTime time{newTime.isValid() ? newTime.hour() : 12, newTime.isValid() ? newTime.minute() : 0};
    if (times.contains(time)) return;
    times.append(time);
    std::sort(times.begin(), times.end());
    Q_EMIT changed();
}

void PrescriptionReview::removeTimes(const QList<int>& rows) {
    QList<int> sorted = rows;
    // Removes from the highest row down so that earlier removals don't shift later ones. For rows
    // 0 and 2 of three, taking 0 first would leave row 2 out of range and its time in place.
    std::sort(sorted.begin(), sorted.end(), std::greater<>());
    for (const int row : sorted)
        if (row >= 0 && row < times.size()) times.removeAt(row);
    Q_EMIT changed();
}

void PrescriptionReview::toggleWeekday(int weekday) {
    if (weekdays.contains(weekday)) {
        weekdays.removeAll(weekday);
    } else {
        weekdays.append(weekday);
        // Kept in number order, whatever order the days are ticked in.
        std::sort(weekdays.begin(), weekdays.end());
    }
    Q_EMIT changed();
}

// Lays the times out again from the draft, not from the present list, so times added or removed by
// hand are lost.
void PrescriptionReview::respreadTimes() {
    times = spread(m_draft);
    Q_EMIT changed();
}

void PrescriptionReview::stepWakeHour(int by) {
    // Moves one hour at a time between 4 and 11. The times are spread again afterwards, since they
    // start from this hour.
    const int hour = by > 0 ? std::min(wakeHour() + 1, 11) : std::max(wakeHour() - 1, 4);
    m_preferences->set(wakeHourKey, qint64(hour));
    respreadTimes();
}

void PrescriptionReview::stepUnits(int by) {
    // Half-unit steps held between 0.5 and 10: a step down from 0.5 stays at 0.5, so a dose can't
    // reach zero.
    units = std::clamp(units + (by > 0 ? 0.5 : -0.5), 0.5, 10.0);
    Q_EMIT changed();
}

void PrescriptionReview::stepDays(int by) {
    days = stepped(days, by);
    Q_EMIT changed();
}

void PrescriptionReview::stepQuantity(int by) {
    quantity = stepped(quantity, by);
    Q_EMIT changed();
}

// ---- what the form shows ------------------------------------------------------------------------

PrescriptionDraft PrescriptionReview::reviewedDraft() const {
    // Starts from the label's draft, so details the form doesn't edit, such as the prescription
    // number, carry through, and then lays the fields over it.
    PrescriptionDraft d = m_draft;
    const auto sourceOr = [](const std::optional<QString>& source) { return source.value_or(editedSource); };
    // A name keeps the source the label gave it, or is marked as edited if it had none. An empty
    // name gets no source.
    d.name = {name, name.isEmpty() ? std::nullopt : std::optional(sourceOr(m_draft.name.source))};
    d.strength.value = strength;
    d.unitsPerDose.value = units;
    if (!m_draft.unitsPerDose.source && units != 1.0) d.unitsPerDose.source = editedSource;
    d.asNeeded = asNeeded;
    d.withFood = withFood;
    // The weekday list now carries the choice of days, so the label's weekly and every-other-day
    // flags are cleared and can't contradict it.
    d.weekly = false;
    d.alternateDays = false;
    d.weekdays = someDays ? weekdays : QList<int>{};
    // The number of listed times becomes the daily count. With an empty list the label's own count
    // stays.
    if (!times.isEmpty()) d.timesPerDay = {int(times.size()), sourceOr(m_draft.timesPerDay.source)};
    d.durationDays.value = days;
    d.quantity.value = quantity;
    // A supply length stated on the label is kept. Otherwise it is worked out in whole days,
    // rounded down: 60 tablets at 2 doses a day of 1.5 each last 60 / 3 = 20 days. Without a
    // quantity or a daily rate it stays unknown.
    if (!d.daysSupply.found()) {
        const double perDay = d.dosesPerDay();
        d.daysSupply.value.reset();
        if (quantity && perDay > 0) {
            const double supply = std::floor(*quantity / (perDay * std::max(0.25, units)));
            // Converting a double outside the int range is undefined in C++, so such a result is
            // left out.
            if (std::isfinite(supply) && supply >= 0 && supply <= std::numeric_limits<int>::max())
                d.daysSupply.value = int(supply);
        }
    }
    return d;
}

QStringList PrescriptionReview::reviewNotes() const {
    QStringList notes = reviewedDraft().notes();
    if (someDays && weekdays.isEmpty()) notes << pickDaysNote;
    return notes;
}

PrescriptionParser::RefillPlan PrescriptionReview::refillPlan() const {
    return PrescriptionParser::refillPlan(reviewedDraft(), now());
}

// The refill section needs a scheduled medicine and at least one date to show. The switch is
// stricter: it needs a reminder date and a course that the supply doesn't already cover.
bool PrescriptionReview::showsRefill() const {
    if (asNeeded) return false;
    const auto plan = refillPlan();
    return plan.runOut || plan.remindOn;
}

bool PrescriptionReview::showsRefillSwitch() const {
    const auto plan = refillPlan();
    return !plan.courseCovered && plan.remindOn;
}

bool PrescriptionReview::showsFromLabel() const {
    return !m_draft.rxNumber.isEmpty() || !m_draft.pharmacy.isEmpty() || !m_draft.prescriber.isEmpty() ||
           !m_draft.pharmacyPhone.isEmpty();
}

QString PrescriptionReview::statusText() const {
    if (m_checkingAI) return QStringLiteral("Double-checking with On-Device Intelligence on this computer…");
    if (m_aiFilled.isEmpty()) return {};
    return QStringLiteral("On-Device Intelligence filled in ") + m_aiFilled.join(QStringLiteral(", ")) +
           QStringLiteral(" from the label text. Please check them.");
}

QString PrescriptionReview::unitsLabel() const {
    return QStringLiteral("Each dose: ") + PrescriptionParser::doseText(reviewedDraft());
}

QString PrescriptionReview::medicineFooter() const {
    if (m_draft.directions.isEmpty()) return {};
    return QStringLiteral("Label says: “") + PrescriptionParser::capitalizedWords(m_draft.directions) +
           QStringLiteral("”");
}

QString PrescriptionReview::wakeLabel() const {
    return QStringLiteral("Wake-up %1:00 · bedtime %2:00").arg(wakeHour()).arg(bedHour());
}

QString PrescriptionReview::whenFooter() const {
    // Judged by the label's draft, so the hint stays the same when the user edits the times.
    if (m_draft.timesPerDay.found() || m_draft.everyHours)
        return QStringLiteral(
            "Times are spread across your day from the label's directions. Adjust them if your doctor said otherwise.");
    return QStringLiteral("Add the times you take it.");
}

QString PrescriptionReview::daysLabel() const {
    return days ? QStringLiteral("For %1 days").arg(*days) : QStringLiteral("No end date");
}

QString PrescriptionReview::quantityLabel() const {
    if (!quantity) return QStringLiteral("Quantity unknown");
    // Whole doses only: 20 tablets at 1.5 each show as 13. The lower bound of 0.5 keeps the
    // divisor above zero.
    const qint64 doses = qint64(std::floor(*quantity / std::max(0.5, units)));
    return QStringLiteral("Quantity: %1 (≈%2 doses)").arg(*quantity).arg(doses);
}

QString PrescriptionReview::lastsText() const {
    const auto supply = reviewedDraft().daysSupply.value;
    // A supply of less than one full day shows nothing rather than "about 0 days".
    if (!supply || *supply < 1) return {};
    return QStringLiteral("about %1 days").arg(*supply);
}

QString PrescriptionReview::refillsText() const {
    if (!m_draft.refills.value) return {};
    // An unknown count gives an empty text, while a label that states zero refills says "None".
    return *m_draft.refills.value == 0 ? QStringLiteral("None") : QString::number(*m_draft.refills.value);
}

QString PrescriptionReview::expiryLabel() const {
    if (!m_draft.discardAfter) return {};
    return QStringLiteral("Remind me before it expires (") + shortDate(*m_draft.discardAfter) + QStringLiteral(")");
}

QString PrescriptionReview::refillSwitchLabel() const {
    const auto plan = refillPlan();
    return plan.remindOn ? QStringLiteral("Remind me to refill on ") + shortDate(*plan.remindOn) : QString();
}

QString PrescriptionReview::addButtonText() const {
    return asNeeded ? QStringLiteral("Add Medication") : QStringLiteral("Create Reminders");
}

QString PrescriptionReview::trimmedName() const { return trimmedOfSpacesAndTabs(name); }

bool PrescriptionReview::canSave() const {
    // Needs a name that isn't blank, at least one time unless the medicine is taken as needed, and
    // at least one day when day picking is on. After a save it stays false.
    if (m_saved || trimmedName().isEmpty()) return false;
    if (!asNeeded && times.isEmpty()) return false;
    return !(someDays && weekdays.isEmpty());
}

// ---- saving -------------------------------------------------------------------------------------

std::optional<RenewalItem> PrescriptionReview::discardAfterItem(const Medication& medication) const {
    // Makes a reminder only if the switch is on and the discard date is still ahead. It warns 14
    // and 3 days before.
    if (!expiryReminder || !m_draft.discardAfter || !(*m_draft.discardAfter > now())) return std::nullopt;
    RenewalItem item;
    item.name = trimmedName() + QStringLiteral(" expires");
    item.kind = RenewalKind::other;
    item.expires = *m_draft.discardAfter;
    // Taken from the finished medication, not from the form's field, because an empty person there
    // has been replaced by the label's patient.
    item.owner = medication.person;
    item.reference = medication.prescription ? medication.prescription->rxNumber : QString();
    item.notes = QStringLiteral("Discard-after date from the pharmacy label.");
    item.leadDays = {14, 3};
    return item;
}

std::optional<RenewalItem> PrescriptionReview::refillItem(const Medication& medication) const {
    const auto plan = refillPlan();
    if (!refillReminder || asNeeded || plan.courseCovered || !plan.runOut || !plan.remindOn || !(*plan.runOut > now()))
        return std::nullopt;
    // The warning is stored as days before the run-out date, not as a date: a reminder on the 13th
    // for a supply ending on the 20th gives 7. A gap under two days becomes 1.
    int lead = Calendar::daysBetween(Calendar::startOfDay(*plan.remindOn), *plan.runOut);
    if (lead < 2) lead = 1;
    RenewalItem item;
    item.name = QStringLiteral("Refill ") + trimmedName();
    item.kind = RenewalKind::other;
    item.expires = *plan.runOut;
    item.owner = medication.person;
    item.reference = medication.prescription ? medication.prescription->rxNumber : QString();
    item.notes = plan.message;
    if (medication.prescription && !medication.prescription->pharmacyPhone.isEmpty())
        item.notes += QStringLiteral(" Pharmacy: ") + medication.prescription->pharmacyPhone + QStringLiteral(".");
    item.leadDays = {lead, 1};
    return item;
}

std::optional<QString> PrescriptionReview::saveMedication() {
    // One save per form: a second click before the host closes it would store twice.
    if (!canSave()) return std::nullopt;
    // Set before anything is stored, so a repeated call stops at the check above.
    m_saved = true;
    Medication medication = PrescriptionParser::medication(reviewedDraft(), times, person, now());
    medication.name = trimmedName();
    // The reminders below are built from this same medication, so they share its final name and
    // person.
    m_meds->upsert(medication, true);
    Saved stored{medication, {}};
    if (const auto item = discardAfterItem(medication)) {
        m_renewals->upsert(*item, true);
        stored.renewals << *item;
    }
    if (const auto item = refillItem(medication)) {
        m_renewals->upsert(*item, true);
        stored.renewals << *item;
    }
    m_lastSaved = stored;
    // The permission request starts from the event loop after this method returns. The lambda
    // captures nothing, so it still works if the form has been closed by then.
    QTimer::singleShot(0, [] { requestMedicationReminderPermission(); });

    QString summary;
    if (medication.isAsNeeded()) {
        summary = QStringLiteral("as needed");
    } else {
        QList<DoseTime> sorted = medication.times;
        // Sorts a copy for the summary, leaving the stored medication's order alone.
        std::sort(sorted.begin(), sorted.end());
        QStringList texts;
        for (const DoseTime& t : sorted) texts << doseTimeText(t.hour, t.minute);
        summary = texts.join(QStringLiteral(", "));
    }
    const QString line = medication.name + QStringLiteral(" — ") + summary;
    Q_EMIT changed();
    // Sent last, once the stores and the form's own state are up to date, so a listener sees the
    // finished result. The text is a local, so the return below doesn't depend on the form.
    Q_EMIT saved(line);
    return line;
}

QCoro::Task<void> requestMedicationReminderPermission() {
    // The answer isn't used: the medication is already stored whether or not the user allows
    // notifications.
    [[maybe_unused]] const bool allowed = co_await ensureNotificationPermission(true);
}
