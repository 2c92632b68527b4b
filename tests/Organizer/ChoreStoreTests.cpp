/*
 * Checks who does a household chore next, when it falls due and how chores and members are saved.
 * ChoreStore::markDone is a static step that returns a changed copy of a chore, and nothing is
 * stored until that copy is passed to update. The rotation tests work on plain values, while the
 * store tests write through a ChoreStore and then decode the fixture's store to see that disk and
 * memory agree.
 */
#include "Tessaly/Organizer/ChoreStore.h"

#include "tests/Organizer/OrganizerFixture.h"

namespace chore_tests {

using organizer_fixture::local;

// Leaves the frequency at its default, weekly, and the chore never done, so tests that need a due
// date set lastDone themselves.
Chore chore(QString title, QStringList assignees = {}, int rotationIndex = 0) {
    Chore c;
    c.title = std::move(title);
    c.assignees = std::move(assignees);
    c.rotationIndex = rotationIndex;
    return c;
}

// The next turn is counted from whoever did the chore, if that name is an assignee, and otherwise
// from the current index. With index 0, B finishing out of turn gives 2, whereas "b" is no
// assignee and moves the index to 1.
TEST(ChoreRotation, TheMemberAfterTheCompleterIsNext) {
    const QStringList abc{"A", "B", "C"};
    const struct {
        QStringList assignees;
        int index;
        std::optional<QString> who;
        QString completer;
        int nextIndex;
    } cases[] = {
        {abc, 0, QStringLiteral("B"), "B", 2},  // B did it out of turn: C is next
        {abc, 0, std::nullopt, "A", 1},         // nobody named: whose turn it was
        {abc, 2, QStringLiteral("Someone"), "Someone", 0},
        {abc, 2, QStringLiteral("Zed"), "Zed", 0},  // not an assignee: one on
        {abc, 0, QStringLiteral("b"), "b", 1},      // names compare case-sensitively
        {{}, 3, std::nullopt, "Someone", 3},        // nobody's turn: the index stays
        {{"A", "B"}, -1, std::nullopt, "B", 0},     // a damaged negative index reads modulo
    };
    const QDateTime at = local(2024, 5, 6, 10);
    for (const auto& c : cases) {
        const Chore before = chore(QStringLiteral("Bins"), c.assignees, c.index);
        const Chore done = ChoreStore::markDone(before, c.who, at);
        EXPECT_EQ(done.history, (QList<Chore::Completion>{{c.completer, at}})) << c.completer.toStdString();
        EXPECT_EQ(done.rotationIndex, c.nextIndex) << c.completer.toStdString();
        EXPECT_EQ(done.lastDone, at);
    }
}

// With 121 completions an hour apart, the one at the start is dropped, so the list begins one hour
// later and ends at hour 120.
TEST(ChoreRotation, TheHistoryKeepsTheNewest120) {
    Chore c = chore(QStringLiteral("Dishes"), {"A"});
    const QDateTime start = local(2024, 1, 1, 8);
    for (int i = 0; i < 121; ++i) c = ChoreStore::markDone(c, std::nullopt, start.addSecs(i * 3600));
    ASSERT_EQ(c.history.size(), 120);
    EXPECT_EQ(c.history.first().at, start.addSecs(3600));
    EXPECT_EQ(c.history.last().at, start.addSecs(120 * 3600));
}

// The index may lie outside the list on either side. With three names, 4 reads as 1, and -4 as 2,
// although the C++ remainder of -4 is -1. Without assignees there is no one to name.
TEST(ChoreRotation, CurrentAssigneeReadsTheIndexModuloTheCount) {
    EXPECT_EQ(chore("x", {"A", "B", "C"}, 4).currentAssignee(), QStringLiteral("B"));
    EXPECT_EQ(chore("x", {"A", "B", "C"}, -4).currentAssignee(), QStringLiteral("C"));
    EXPECT_FALSE(chore("x").currentAssignee());
}

struct ChoreStoreTest : organizer_fixture::OrganizerFixture {};

// Overdue days are differences between dates, not blocks of 24 hours, which a 23 or 25 hour day
// would upset. Done on 25 March at 23:50, the chore is due at midnight on 1 April, so 3 April at
// 00:30 is 2 days late.
TEST_F(ChoreStoreTest, DaysOverdueCountCalendarDaysAcrossDaylightSavingChanges) {
    // Weekly chores done on a Monday at 23:50, the week before a change of the clocks.
    const struct {
        QDateTime done, now;
        int overdue;
    } cases[] = {
        {local(2024, 3, 25, 23, 50), local(2024, 4, 1, 0, 0), 0},    // due day itself
        {local(2024, 3, 25, 23, 50), local(2024, 4, 3, 0, 30), 2},   // Wednesday after
        {local(2024, 3, 25, 23, 50), local(2024, 3, 31, 23, 0), 0},  // not yet due
        {local(2024, 10, 21, 23, 50), local(2024, 10, 30, 0, 5), 2},
        {local(2024, 10, 21, 23, 50), local(2024, 10, 28, 23, 59), 0},
    };
    for (const auto& c : cases) {
        Chore weekly = chore(QStringLiteral("Bins"));
        weekly.lastDone = c.done;
        EXPECT_EQ(weekly.nextDue(), ts::Calendar::startOfDay(ts::Calendar::addDays(c.done, 7)));
        EXPECT_EQ(weekly.daysOverdue(c.now), c.overdue) << c.now.toString(Qt::ISODate).toStdString();
        EXPECT_EQ(weekly.isDue(c.now), c.now >= *weekly.nextDue());
    }
    // A chore never done is due at once but has no due date to count from, so it is 0 days
    // overdue.
    EXPECT_EQ(chore(QStringLiteral("Never")).daysOverdue(local(2024, 4, 3)), 0);
    EXPECT_TRUE(chore(QStringLiteral("Never")).isDue(local(2024, 4, 3)));
    Chore monthly = chore(QStringLiteral("Filter"));
    monthly.frequency = ChoreFrequency::monthly;
    monthly.lastDone = local(2024, 1, 31, 12);
    EXPECT_EQ(monthly.nextDue(), local(2024, 3, 1));  // always 30 days
}

TEST_F(ChoreStoreTest, MembersAreTrimmedAndUniqueWithoutRegardToCase) {
    ChoreStore chores(&store);
    const Chore bins = chore(QStringLiteral("Bins"), {"mo", "Ex"});
    chores.update(bins);
    // The first spelling of a name wins, so "Mo" stays and "mo" and "MO" go. Spaces and tabs are
    // trimmed but a line break is not, which is why the last entry survives as a name.
    chores.setMembers({"  Mo ", "mo", "", "Jo", "MO", "\tAl\t", " \n"});
    EXPECT_EQ(chores.members(), (QStringList{"Mo", "Jo", "Al", "\n"}));
    EXPECT_EQ(chores.chores().first().assignees, (QStringList{"mo", "Ex"}));  // untouched
    const auto saved = ts::json::decode<ChoreStore::Storage>(stored(ChoreStore::key));
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->members, chores.members());
}

TEST_F(ChoreStoreTest, UpdateReplacesInPlaceOrAppendsAndDeleteRemovesEveryCopy) {
    ChoreStore chores(&store);
    Chore a = chore("A"), b = chore("B");
    chores.update(a);
    chores.update(b);
    // Changing the title leaves the chore's id alone, so update finds the old entry and replaces
    // it in its place instead of adding a third.
    a.title = QStringLiteral("A2");
    chores.update(a);
    ASSERT_EQ(chores.chores().size(), 2);
    EXPECT_EQ(chores.chores()[0].title, QStringLiteral("A2"));
    chores.update(ChoreStore::markDone(chores.chores()[1], QStringLiteral("Jo"), local(2024, 5, 6, 9)));
    EXPECT_EQ(chores.chores()[1].history.size(), 1);
    chores.deleteChore(a);
    EXPECT_EQ(chores.chores().size(), 1);
    const auto saved = ts::json::decode<ChoreStore::Storage>(stored(ChoreStore::key));
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->chores, chores.chores());
}

// Given no store, a ChoreStore accepts changes but reports that it doesn't persist. The fixture's
// store exists all the while, so its missing key shows that nothing is written there instead.
TEST_F(ChoreStoreTest, AStoreThatDoesNotPersistNeverTouchesTheProtectedStore) {
    ChoreStore chores(nullptr);
    chores.update(chore("A"));
    chores.setMembers({"Mo"});
    EXPECT_FALSE(chores.persists());
    EXPECT_FALSE(store.data(ChoreStore::key));
}

}  // namespace chore_tests
