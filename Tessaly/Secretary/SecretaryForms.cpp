/*
 * Turns the text and choices held in the add sheets' drafts into records for the store. The
 * starting functions seed the dates from the given moment, and the build functions give each
 * record a new id, store empty optional texts as absent and split comma lists. Only the expense
 * can fail to build, because its amount has to parse first.
 */
#include "Tessaly/Secretary/SecretaryForms.h"

#include <cerrno>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <locale.h>

namespace secretary {

namespace {

bool isHorizontalSpace(QChar c) { return c == u'\t' || c.category() == QChar::Separator_Space; }

QString trimmedHorizontally(QStringView piece) {
    qsizetype begin = 0, end = piece.size();
    while (begin < end && isHorizontalSpace(piece.at(begin))) ++begin;
    while (end > begin && isHorizontalSpace(piece.at(end - 1))) --end;
    return piece.mid(begin, end - begin).toString();
}

// Tests for no characters at all: a text of blanks is kept as typed.
std::optional<QString> nonEmpty(const QString& text) {
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

}  // namespace

QStringList splitCommaList(const QString& text) {
    QStringList out;
    // Empty pieces are dropped before trimming, so "a,, b, " gives "a", "b" and an empty string
    // from the last blank.
    for (const QStringView piece : QStringView(text).split(u',', Qt::SkipEmptyParts))
        out.append(trimmedHorizontally(piece));
    return out;
}

std::optional<double> parseExpenseAmount(const QString& text) {
    // Without this check an empty text would pass the end test below, as zero characters read of
    // zero, and give 0.
    if (text.isEmpty()) return std::nullopt;
    QByteArray bytes;
    bytes.reserve(text.size());
    for (const QChar c : text) {
        // Only printable ASCII can be part of a numeral; strtod skips leading white space,
        // which the numeral may not have.
        if (c.unicode() <= 0x20 || c.unicode() >= 0x7f) return std::nullopt;
        bytes.append(char(c.unicode()));
    }
    // Created once and kept for later calls. It fixes the decimal point whatever the process
    // locale is: "1.5" parses, while "1,5" stops at the comma and is refused.
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t(0));
    const char* begin = bytes.constData();
    char* end = nullptr;
    errno = 0;
    const double value = strtod_l(begin, &end, cLocale);
    // The numeral must use up the whole text, so "12abc" fails. The finite test refuses "nan",
    // "inf" and overflow such as "1e999".
    if (end != begin + bytes.size() || !std::isfinite(value)) return std::nullopt;
    return value;
}

}  // namespace secretary

using secretary::nonEmpty;

TaskDraft TaskDraft::starting(const QDateTime& now) {
    TaskDraft d;
    d.dueDate = now;
    return d;
}

SecretaryTask TaskDraft::build(const QDateTime& now) const {
    SecretaryTask t;
    t.id = QUuid::createUuid();
    t.title = title;
    t.description = nonEmpty(description);
    // The draft carries a date from the start, so the flag, not the date, decides whether the task
    // is due at all.
    if (hasDueDate) t.dueDate = dueDate;
    t.priority = priority;
    t.category = category;
    t.tags = secretary::splitCommaList(tags);
    t.createdAt = now;
    return t;
}

MeetingDraft MeetingDraft::starting(const QDateTime& now) {
    MeetingDraft d;
    d.startTime = now;
    return d;
}

Meeting MeetingDraft::build(const QDateTime& now) const {
    Meeting m;
    m.id = QUuid::createUuid();
    m.title = title;
    m.startTime = startTime;
    // Minutes become seconds: 90 is stored as 5400.
    m.duration = duration * 60;
    m.isVirtual = isVirtual;
    // Only the field matching the chosen kind is stored; text typed in the other one before
    // switching is left out.
    if (isVirtual)
        m.meetingLink = nonEmpty(meetingLink);
    else
        m.location = nonEmpty(location);
    m.attendees = secretary::splitCommaList(attendeesText);
    m.agenda = nonEmpty(generatedAgenda);
    m.notes = nonEmpty(notes);
    m.status = MeetingStatus::scheduled;
    m.createdAt = now;
    return m;
}

ReminderDraft ReminderDraft::starting(const QDateTime& now) {
    ReminderDraft d;
    d.reminderDate = now.addSecs(3600);
    return d;
}

SecretaryReminder ReminderDraft::build(const QDateTime& now) const {
    SecretaryReminder r;
    r.id = QUuid::createUuid();
    r.title = title;
    r.notes = nonEmpty(notes);
    r.reminderDate = reminderDate;
    r.repeatInterval = repeatInterval;
    r.createdAt = now;
    return r;
}

QuickNote NoteDraft::build(const QDateTime& now) const {
    QuickNote n;
    n.id = QUuid::createUuid();
    n.title = title;
    n.content = content;
    n.category = category;
    n.tags = secretary::splitCommaList(tags);
    n.createdAt = now;
    n.updatedAt = now;
    return n;
}

ExpenseDraft ExpenseDraft::starting(const QDateTime& now) {
    ExpenseDraft d;
    d.date = now;
    return d;
}

std::optional<Expense> ExpenseDraft::build() const {
    // Save is enabled by any non-empty amount, so a text such as "abc" gets this far and ends here
    // without a record.
    const auto value = secretary::parseExpenseAmount(amount);
    if (!value) return std::nullopt;
    Expense e;
    e.id = QUuid::createUuid();
    e.title = title;
    e.amount = *value;
    e.category = category;
    e.date = date;
    e.notes = nonEmpty(notes);
    e.isReimbursable = isReimbursable;
    return e;
}
