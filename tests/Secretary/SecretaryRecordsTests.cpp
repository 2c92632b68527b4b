/*
 * Checks how the secretary records travel to and from JSON, and which texts and numbers their
 * enumerations use. The task test starts from one valid object, applies a change per case, decodes
 * the result, and encodes what was accepted to see the form in which it is stored. The later tests
 * go the other way: they fill a record in code, encode it and look at the members by name.
 * Reminders are also sent through their second, binary list form, and numbers that JSON cannot
 * hold must stop the encoding.
 */
#include "Tessaly/Secretary/SecretaryRecords.h"
#include "Tessaly/Secretary/SecretaryStorage.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>

namespace secretary_records_tests {

using namespace ts;

// Kept in upper case because that is the form ids are written in: the lower-case case passes only
// if reading and writing bring the id back to exactly this text.
const QString kId = QStringLiteral("0F8FAD5B-D9CB-469F-A165-70867728950E");

// A task that reads without error and leaves out the optional description, dueDate and
// completedAt. Each case changes one thing in it, so a refusal can be blamed on that change. Dates
// are seconds from the start of 2001 in UTC, as the due date cases show.
QJsonObject taskObject() {
    return QJsonObject{
        {QStringLiteral("id"), kId},
        {QStringLiteral("title"), QStringLiteral("File taxes")},
        {QStringLiteral("priority"), 2},
        {QStringLiteral("category"), QStringLiteral("Work")},
        {QStringLiteral("isCompleted"), false},
        {QStringLiteral("tags"), QJsonArray{QStringLiteral("home")}},
        {QStringLiteral("attachments"), QJsonArray{}},
        {QStringLiteral("createdAt"), 0},
    };
}

// Goes through compact JSON bytes instead of handing over the object, so the decoder parses text
// as it would from a store. An empty result means the record was refused.
template <typename T>
std::optional<T> read(const QJsonObject& o) {
    return json::decode<T>(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

// Encodes a record of whatever type and parses the bytes again, so tests can look at members by
// name. If encoding fails, the expectation reports it and an empty object comes back, which makes
// the following lookups fail without reading a missing value.
QJsonObject written(const auto& record) {
    auto bytes = json::encode(record);
    EXPECT_TRUE(bytes);
    return bytes ? QJsonDocument::fromJson(*bytes).object() : QJsonObject();
}

// One change to the valid task, and whether the result may still be read. The check is optional
// and runs only on a task that was read, so refused cases leave it out.
struct TaskCase {
    const char* name;
    std::function<void(QJsonObject&)> change;
    bool readable;
    std::function<void(const SecretaryTask&)> check = {};
};

TEST(SecretaryRecords, TaskReadingFollowsTheStrictRules) {
    // Declared before the table because several cases capture it by reference and use it when the
    // loop calls them.
    const QString due = QStringLiteral("dueDate");
    const TaskCase cases[] = {
        {"optionals missing", [](QJsonObject&) {}, true,
         [](const SecretaryTask& t) {
             // Each optional counts as true when it holds a value, so this one expectation fails
             // if any of the three is filled.
             EXPECT_FALSE(t.description || t.dueDate || t.completedAt);
             EXPECT_EQ(t.priority, TaskPriority::high);
             EXPECT_EQ(t.category, TaskCategory::work);
         }},
        {"optionals null",
         [](QJsonObject& o) {
             // A null must read just like a missing member for these three, while a null title is
             // refused further down.
             for (const char* k : {"description", "dueDate", "completedAt"})
                 o.insert(QLatin1String(k), QJsonValue::Null);
         },
         true, [](const SecretaryTask& t) { EXPECT_FALSE(t.description || t.dueDate || t.completedAt); }},
        {"tags missing", [](QJsonObject& o) { o.remove(QStringLiteral("tags")); }, false},
        {"attachments missing", [](QJsonObject& o) { o.remove(QStringLiteral("attachments")); }, false},
        {"title null", [](QJsonObject& o) { o.insert(QStringLiteral("title"), QJsonValue::Null); }, false},
        {"priority 0", [](QJsonObject& o) { o.insert(QStringLiteral("priority"), 0); }, true,
         [](const SecretaryTask& t) { EXPECT_EQ(t.priority, TaskPriority::low); }},
        {"priority 3", [](QJsonObject& o) { o.insert(QStringLiteral("priority"), 3); }, true,
         [](const SecretaryTask& t) { EXPECT_EQ(t.priority, TaskPriority::urgent); }},
        {"priority 4", [](QJsonObject& o) { o.insert(QStringLiteral("priority"), 4); }, false},
        {"priority -1", [](QJsonObject& o) { o.insert(QStringLiteral("priority"), -1); }, false},
        {"priority 1.5", [](QJsonObject& o) { o.insert(QStringLiteral("priority"), 1.5); }, false},
        {"priority text", [](QJsonObject& o) { o.insert(QStringLiteral("priority"), QStringLiteral("High")); }, false},
        {"category Follow Up",
         [](QJsonObject& o) { o.insert(QStringLiteral("category"), QStringLiteral("Follow Up")); }, true,
         [](const SecretaryTask& t) { EXPECT_EQ(t.category, TaskCategory::followUp); }},
        {"category lower case", [](QJsonObject& o) { o.insert(QStringLiteral("category"), QStringLiteral("general")); },
         false},
        {"lower-case id", [](QJsonObject& o) { o.insert(QStringLiteral("id"), kId.toLower()); }, true,
         [](const SecretaryTask& t) { EXPECT_EQ(json::uuidText(t.id), kId); }},
        {"id not a UUID", [](QJsonObject& o) { o.insert(QStringLiteral("id"), QStringLiteral("42")); }, false},
        {"due 0", [&](QJsonObject& o) { o.insert(due, 0); }, true,
         [](const SecretaryTask& t) { EXPECT_EQ(*t.dueDate, QDateTime(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC)); }},
        {"due 86400", [&](QJsonObject& o) { o.insert(due, 86400); }, true,
         [](const SecretaryTask& t) { EXPECT_EQ(*t.dueDate, QDateTime(QDate(2001, 1, 2), QTime(0, 0), Qt::UTC)); }},
        {"due negative with fraction", [&](QJsonObject& o) { o.insert(due, -1.25); }, true,
         [](const SecretaryTask& t) {
             // Counting back 1.25 seconds from 2001-01-01 00:00:00 gives 23:59:58.750 on the day
             // before, so the sign and the milliseconds both have to survive.
             EXPECT_EQ(*t.dueDate, QDateTime(QDate(2000, 12, 31), QTime(23, 59, 58, 750), Qt::UTC));
         }},
        {"due as text", [&](QJsonObject& o) { o.insert(due, QStringLiteral("2024-01-01")); }, false},
        {"unknown member", [](QJsonObject& o) { o.insert(QStringLiteral("colour"), QStringLiteral("red")); }, true},
        {"not an object", [](QJsonObject& o) { o = QJsonObject(); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QJsonObject o = taskObject();
        // The last case replaces the whole object with an empty one, so it is refused for lacking
        // every required member.
        c.change(o);
        const auto task = read<SecretaryTask>(o);
        // A mismatch ends the whole test here, so the cases after it are not run; the trace names
        // the one that failed.
        ASSERT_EQ(task.has_value(), c.readable);
        if (!task) continue;
        if (c.check) c.check(*task);
        // What was read is written back in the one form: no null, no unknown member, upper-case id.
        const QJsonObject back = written(*task);
        EXPECT_EQ(back.value(QStringLiteral("id")).toString(), kId);
        for (auto it = back.begin(); it != back.end(); ++it) EXPECT_FALSE(it->isNull()) << it.key().toStdString();
        EXPECT_FALSE(back.contains(QStringLiteral("colour")));
        // An unset due date must be left out of the output altogether, not written as null or
        // zero.
        EXPECT_EQ(back.contains(due), task->dueDate.has_value());
    }
}

TEST(SecretaryRecords, EveryRecordWritesItsFieldsUnderTheirNames) {
    Meeting m;
    m.id = QUuid::createUuid();
    m.title = QStringLiteral("Planning");
    m.startTime = QDateTime(QDate(2001, 1, 1), QTime(1, 0), Qt::UTC);
    m.status = MeetingStatus::inProgress;
    m.createdAt = m.startTime;
    const QJsonObject meeting = written(m);
    // The duration was never set, so 3600 is the record's default of one hour. The start time
    // below is 3600 for another reason: 01:00 on the first day of 2001 is that many seconds after
    // the zero point.
    EXPECT_EQ(meeting.value(QStringLiteral("duration")).toDouble(), 3600);
    EXPECT_EQ(meeting.value(QStringLiteral("startTime")).toDouble(), 3600);
    EXPECT_EQ(meeting.value(QStringLiteral("status")).toString(), QStringLiteral("In Progress"));
    EXPECT_EQ(meeting.value(QStringLiteral("isVirtual")), QJsonValue(false));
    EXPECT_EQ(meeting.value(QStringLiteral("attendees")), QJsonValue(QJsonArray{}));
    EXPECT_FALSE(meeting.contains(QStringLiteral("location")));
    // Unset optionals such as the location add no key, so writing a null, or a new member that is
    // always present, would change this count.
    EXPECT_EQ(meeting.keys().size(), 8);

    EmailDraft d;
    d.id = QUuid::createUuid();
    d.status = DraftStatus::ready;
    d.tone = EmailTone::followUp;
    d.createdAt = d.updatedAt = QDateTime::currentDateTimeUtc();
    const QJsonObject draft = written(d);
    EXPECT_EQ(draft.value(QStringLiteral("status")).toString(), QStringLiteral("Ready to Send"));
    EXPECT_EQ(draft.value(QStringLiteral("tone")).toString(), QStringLiteral("Follow Up"));
    // Reads the draft's own output again, which shows that the reader accepts the same display
    // text the writer stores.
    auto draftBack = read<EmailDraft>(draft);
    ASSERT_TRUE(draftBack);
    EXPECT_EQ(draftBack->status, DraftStatus::ready);

    QuickNote n;
    n.id = QUuid::createUuid();
    n.category = NoteCategory::todo;
    n.createdAt = n.updatedAt = QDateTime::currentDateTimeUtc();
    QJsonObject note = written(n);
    EXPECT_EQ(note.value(QStringLiteral("category")).toString(), QStringLiteral("To-Do"));
    // The stored text has to match to the letter: without its hyphen the category is unknown and
    // the whole note is refused, with no fallback to a default.
    note.insert(QStringLiteral("category"), QStringLiteral("ToDo"));
    EXPECT_FALSE(read<QuickNote>(note));

    // A repeat is stored as its display text, in both forms of the reminder list.
    for (const auto& [repeat, text] :
         {std::pair(RepeatInterval::weekly, "Weekly"), std::pair(RepeatInterval::weekdays, "Weekdays")}) {
        SecretaryReminder r;
        r.id = QUuid::createUuid();
        r.repeatInterval = repeat;
        r.reminderDate = r.createdAt = QDateTime::currentDateTimeUtc();
        EXPECT_EQ(written(r).value(QStringLiteral("repeatInterval")).toString(), QString::fromLatin1(text));
        EXPECT_EQ(displayText(repeat), QString::fromLatin1(text));
        EXPECT_EQ(read<SecretaryReminder>(written(r))->repeatInterval, repeat);
        const auto encoded = secretary::encodeReminderList({r});
        ASSERT_TRUE(encoded);
        QByteArray name;  // UTF-16, big-endian
        // For plain ASCII the high byte is zero, so "We" becomes 00 57 00 65. The bytes are then
        // searched for in the encoded list without parsing it.
        for (const char* c = text; *c; ++c) name.append('\0').append(*c);
        EXPECT_TRUE(encoded->contains(name));
        const auto decoded = secretary::decodeReminderList(*encoded);
        ASSERT_TRUE(decoded);
        EXPECT_EQ(decoded->at(0).repeatInterval, repeat);
    }

    Expense e;
    e.id = QUuid::createUuid();
    e.amount = 12.5;
    e.date = QDateTime::currentDateTimeUtc();
    e.receiptURL = QUrl(QStringLiteral("file:///home/me/receipt.pdf"));
    const QJsonObject expense = written(e);
    EXPECT_EQ(expense.value(QStringLiteral("receiptURL")).toString(), QStringLiteral("file:///home/me/receipt.pdf"));
    // The category was never set, so this is the default.
    EXPECT_EQ(expense.value(QStringLiteral("category")).toString(), QStringLiteral("Other"));
}

// JSON has no notation for NaN or the infinities, so such a record must fail to encode instead of
// being stored as something else.
TEST(SecretaryRecords, NonFiniteNumbersCannotBeWritten) {
    for (double bad : {std::nan(""), double(INFINITY), -double(INFINITY)}) {
        Expense e;
        e.id = QUuid::createUuid();
        e.amount = bad;
        e.date = QDateTime::currentDateTimeUtc();
        EXPECT_FALSE(hasOnlyFiniteNumbers(e));
        // Wrapped in a list on purpose: the check has to reach the records inside a container too.
        EXPECT_FALSE(json::encode(QList<Expense>{e}));
        Meeting m;
        m.duration = bad;
        EXPECT_FALSE(hasOnlyFiniteNumbers(m));
    }
    Budget b;
    b.alertThreshold = 0.8;
    // The finite budget passes first, so the refusal below can only come from the limit.
    EXPECT_TRUE(hasOnlyFiniteNumbers(b));
    b.monthlyLimit = INFINITY;
    EXPECT_FALSE(hasOnlyFiniteNumbers(b));
}

TEST(SecretaryRecords, EnumerationsKeepTheirRawValuesAndPresentation) {
    EXPECT_EQ(enumFromRaw<ExpenseCategory>(u"Travel"), ExpenseCategory::travel);
    EXPECT_FALSE(enumFromRaw<ExpenseCategory>(u"travel"));
    EXPECT_FALSE(enumFromRaw<ExpenseCategory>(u"Food"));
    // The extra parentheses keep the macro from splitting the braced list at its commas. The order
    // matters as well: the cases run from low to urgent, in the order of their numbers.
    EXPECT_EQ(allCases<TaskPriority>(),
              (std::vector{TaskPriority::low, TaskPriority::medium, TaskPriority::high, TaskPriority::urgent}));
    EXPECT_EQ(rawValue(TaskPriority::urgent), 3);
    // The highest priority is 3, so 4 is the first number past the range and gives no value
    // instead of being clamped.
    EXPECT_FALSE(enumFromRaw<TaskPriority>(4));
    EXPECT_EQ(displayName(TaskPriority::medium), QStringLiteral("Medium"));
    EXPECT_EQ(symbolName(TaskPriority::urgent), QStringLiteral("exclamationmark.2"));
    EXPECT_EQ(colorName(TaskPriority::high), QStringLiteral("orange"));
    EXPECT_EQ(colorName(TaskCategory::email), QStringLiteral("indigo"));
    EXPECT_EQ(symbolName(TaskCategory::deadline), QStringLiteral("clock.badge.exclamationmark"));
    EXPECT_EQ(symbolName(NoteCategory::idea), QStringLiteral("lightbulb"));
    EXPECT_EQ(colorName(ExpenseCategory::other), QStringLiteral("secondary"));
    EXPECT_EQ(symbolName(ExpenseCategory::meals), QStringLiteral("fork.knife"));
    EXPECT_EQ(rawValue(MeetingStatus::rescheduled), QStringLiteral("Rescheduled"));
}

}  // namespace secretary_records_tests
