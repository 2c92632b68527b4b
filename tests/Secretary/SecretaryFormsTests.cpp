/*
 * Checks how the secretary's forms turn typed text into records, starting with the two text
 * parsers and going on to the drafts built on such text. A test fills a draft's fields, asks
 * canSave() where that gate matters, and compares the record that build() returns. The current
 * time is passed in as the fixed kNow, so expected dates can be written out exactly. Blank text, a
 * missing date and an unreadable amount are followed through to the record, because canSave() and
 * build() apply different rules.
 */
#include "Tessaly/Secretary/SecretaryForms.h"

#include <gtest/gtest.h>

namespace secretary_forms_tests {

const QDateTime kNow = QDateTime(QDate(2024, 5, 6), QTime(9, 15), Qt::UTC);

// Empty pieces are dropped before trimming, and the order shows in the result. "a,,b" loses its
// middle piece, while in "a, ,b" the middle piece is a single space, survives the drop and is then
// trimmed to an empty string that stays in the list.
TEST(SecretaryForms, CommaListsSplitDropEmptyPiecesAndTrimHorizontalSpace) {
    const struct {
        QString text;
        QStringList expected;
    } cases[] = {
        {QStringLiteral("work, home"), {QStringLiteral("work"), QStringLiteral("home")}},
        {QStringLiteral("a,,b"), {QStringLiteral("a"), QStringLiteral("b")}},
        {QStringLiteral("a, ,b"), {QStringLiteral("a"), QString(), QStringLiteral("b")}},
        {QStringLiteral(" x , y ,"), {QStringLiteral("x"), QStringLiteral("y")}},
        {QStringLiteral(",lead"), {QStringLiteral("lead")}},
        {QString(), {}},
        // Tabs and the no-break space are trimmed; line breaks are not.
        {QStringLiteral("\tone\u00A0,\ntwo"), {QStringLiteral("one"), QStringLiteral("\ntwo")}},
    };
    for (const auto& c : cases) EXPECT_EQ(secretary::splitCommaList(c.text), c.expected) << c.text.toStdString();
}

// The whole text must be one numeral: surrounding spaces, a currency sign or trailing letters give
// no value, and so does a decimal comma. Hexadecimal is read, so "0x10" gives 16. "1e400" is well
// formed but exceeds the largest double, about 1.8e308, and is refused like "inf" and "nan".
TEST(SecretaryForms, ExpenseAmountsConvertOnlyAsOneFiniteCLocaleNumeral) {
    const struct {
        const char* text;
        std::optional<double> expected;
    } cases[] = {
        {"12.50", 12.5}, {"12", 12.0}, {"-3", -3.0},  {"1e2", 100.0}, {"0x10", 16.0}, {".5", 0.5},
        {"12,50", {}},   {"$12", {}},  {" 12", {}},   {"12 ", {}},    {"", {}},       {"1e400", {}},
        {"inf", {}},     {"nan", {}},  {"12abc", {}}, {"١٢", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(secretary::parseExpenseAmount(QString::fromUtf8(c.text)), c.expected) << c.text;
}

TEST(SecretaryForms, TaskDraftBuildsTheTaskAsTyped) {
    TaskDraft draft = TaskDraft::starting(kNow);
    EXPECT_FALSE(draft.canSave());
    draft.title = QStringLiteral("   ");
    EXPECT_TRUE(draft.canSave());  // not trimmed for the test

    // Only a title: medium, general, open, nothing else.
    SecretaryTask plain = draft.build(kNow);
    EXPECT_EQ(plain.title, QStringLiteral("   "));
    EXPECT_EQ(plain.priority, TaskPriority::medium);
    EXPECT_EQ(plain.category, TaskCategory::general);
    EXPECT_FALSE(plain.isCompleted);
    EXPECT_FALSE(plain.description || plain.dueDate || plain.completedAt);
    EXPECT_TRUE(plain.tags.isEmpty() && plain.attachments.isEmpty());
    EXPECT_EQ(plain.createdAt, kNow);
    EXPECT_FALSE(plain.id.isNull());

    // A picked date without the toggle is not stored; a description of blanks is.
    draft.dueDate = kNow.addDays(2);
    draft.description = QStringLiteral("  ");
    draft.tags = QStringLiteral("work, home");
    SecretaryTask typed = draft.build(kNow);
    EXPECT_FALSE(typed.dueDate);
    EXPECT_EQ(typed.description, QStringLiteral("  "));
    EXPECT_EQ(typed.tags, (QStringList{QStringLiteral("work"), QStringLiteral("home")}));
    // The draft kept the date picked earlier while the toggle was off, so switching it on is
    // enough to store that date.
    draft.hasDueDate = true;
    EXPECT_EQ(draft.build(kNow).dueDate, kNow.addDays(2));
    // Each build() makes a new id, so building one draft twice yields two distinct tasks.
    EXPECT_NE(draft.build(kNow).id, typed.id);
}

TEST(SecretaryForms, MeetingDraftStoresPlaceOrLinkAndSeconds) {
    MeetingDraft draft = MeetingDraft::starting(kNow);
    EXPECT_EQ(draft.duration, 60);
    draft.title = QStringLiteral("Sync");
    draft.duration = 90;
    draft.location = QStringLiteral("Room 4");
    draft.meetingLink = QStringLiteral("https://meet.example/x");
    draft.attendeesText = QStringLiteral("a@x.org, b@x.org");

    // Place and link are both filled in; isVirtual alone decides which one reaches the record, and
    // the other is left unset.
    draft.isVirtual = true;
    Meeting online = draft.build(kNow);
    // The draft counts minutes and the record seconds: 90 * 60 = 5400.
    EXPECT_EQ(online.duration, 5400);
    EXPECT_EQ(online.meetingLink, QStringLiteral("https://meet.example/x"));
    EXPECT_FALSE(online.location);
    EXPECT_EQ(online.attendees, (QStringList{QStringLiteral("a@x.org"), QStringLiteral("b@x.org")}));
    EXPECT_EQ(online.status, MeetingStatus::scheduled);
    EXPECT_FALSE(online.agenda || online.notes);

    draft.isVirtual = false;
    Meeting inPlace = draft.build(kNow);
    EXPECT_EQ(inPlace.location, QStringLiteral("Room 4"));
    EXPECT_FALSE(inPlace.meetingLink);

    // An empty place becomes an unset value, not an empty string. The link is still in the draft
    // but stays out because the meeting is not virtual.
    draft.location.clear();
    draft.attendeesText = QStringLiteral("a@x.org,,");
    Meeting nowhere = draft.build(kNow);
    EXPECT_FALSE(nowhere.location || nowhere.meetingLink);
    EXPECT_EQ(nowhere.attendees, QStringList{QStringLiteral("a@x.org")});
}

TEST(SecretaryForms, ReminderNoteAndExpenseDrafts) {
    // One hour ahead, across midnight too.
    EXPECT_EQ(ReminderDraft::starting(kNow).reminderDate, QDateTime(QDate(2024, 5, 6), QTime(10, 15), Qt::UTC));
    const QDateTime late(QDate(2024, 5, 6), QTime(23, 30), Qt::UTC);
    EXPECT_EQ(ReminderDraft::starting(late).reminderDate, QDateTime(QDate(2024, 5, 7), QTime(0, 30), Qt::UTC));
    ReminderDraft reminder = ReminderDraft::starting(kNow);
    reminder.title = QStringLiteral("Call");
    reminder.repeatInterval = RepeatInterval::weekly;
    const SecretaryReminder r = reminder.build(kNow);
    EXPECT_FALSE(r.notes);
    EXPECT_EQ(r.repeatInterval, RepeatInterval::weekly);
    EXPECT_FALSE(r.isCompleted);

    NoteDraft note;
    note.title = QStringLiteral("Idea");
    EXPECT_FALSE(note.canSave());
    note.content = QStringLiteral("Body");
    EXPECT_TRUE(note.canSave());
    note.title.clear();
    EXPECT_FALSE(note.canSave());
    note.title = QStringLiteral("Idea");
    note.tags = QStringLiteral("ideas, , later");
    const QuickNote n = note.build(kNow);
    EXPECT_EQ(n.tags, (QStringList{QStringLiteral("ideas"), QString(), QStringLiteral("later")}));
    EXPECT_FALSE(n.isPinned);
    EXPECT_EQ(n.createdAt, n.updatedAt);

    ExpenseDraft expense = ExpenseDraft::starting(kNow);
    expense.title = QStringLiteral(" ");
    EXPECT_FALSE(expense.canSave());
    expense.amount = QStringLiteral("12,50");
    // canSave() asks only that the amount has text, not that it parses. "12,50" therefore passes
    // here and build() returns nothing, so a caller must check build()'s result even after
    // canSave() said yes.
    EXPECT_TRUE(expense.canSave());
    EXPECT_FALSE(expense.build());
    expense.amount = QStringLiteral("-3");
    expense.notes = QStringLiteral("  ");
    const auto e = expense.build();
    ASSERT_TRUE(e);
    EXPECT_EQ(e->title, QStringLiteral(" "));
    EXPECT_EQ(e->amount, -3);
    EXPECT_EQ(e->notes, QStringLiteral("  "));
    EXPECT_EQ(e->category, ExpenseCategory::other);
    EXPECT_EQ(e->date, kNow);
}

}  // namespace secretary_forms_tests
