/*
 * Pins the exact text of the chore roster and the scoring of household effort. The roster test
 * builds chores with the local helper and compares the whole string, so order, wording, line
 * breaks and due dates are checked together. The points test places completions on the edges of a
 * 30-day window and checks both the totals and the row order. Each call is given its own moment,
 * so results don't depend on the real date.
 */
#include "Tessaly/Organizer/HouseholdTexts.h"

#include "tests/Organizer/OrganizerFixture.h"

namespace household_texts_tests {

using organizer_fixture::local;

// Points default to 1, so the roster cases, which don't show points, can leave them out.
Chore chore(QString title, ChoreFrequency frequency, QStringList assignees, std::optional<QDateTime> lastDone,
            int points = 1) {
    Chore c;
    c.title = std::move(title);
    c.frequency = frequency;
    c.assignees = std::move(assignees);
    c.lastDone = std::move(lastDone);
    c.points = points;
    return c;
}

struct HouseholdTextsTest : organizer_fixture::OrganizerFixture {};

TEST_F(HouseholdTextsTest, TheRosterListsChoresByTitleWithWhoseTurnAndWhenDue) {
    const QDateTime now = local(2024, 5, 6, 10);  // a Monday
    // Given out of order on purpose. "Bins" comes before "Vacuum" and "bins" last, because titles
    // compare by case, capitals first.
    const QList<Chore> chores{
        chore("Vacuum", ChoreFrequency::monthly, {"Jo"}, local(2024, 5, 6, 8)),
        chore("bins", ChoreFrequency::daily, {}, local(2024, 5, 5, 21)),
        chore("Bins", ChoreFrequency::biweekly, {"A", "B"}, std::nullopt),
    };
    // Vacuum was done on 6 May, and monthly adds 30 days, giving 5 June. The daily chore was done
    // only 13 hours earlier, yet a new day makes it due.
    EXPECT_EQ(choreRosterText(chores, now), QStringLiteral("Household chores — week of May 6, 2024\n"
                                                           "☐ Bins — A · every 2 weeks · due now\n"
                                                           "☐ Vacuum — Jo · monthly · next Wed, Jun 5\n"
                                                           "☐ bins — anyone · daily · due now"));
    // With no chores the heading stands alone, without a trailing line break.
    EXPECT_EQ(choreRosterText({}, now), QStringLiteral("Household chores — week of May 6, 2024"));
}

TEST_F(HouseholdTextsTest, EffortPointsCountTheWindowToTheSecondAtTheChoresCurrentPoints) {
    const QDateTime now = local(2024, 5, 31, 12);
    // The window opens at 12:00 on 1 May, and that very second still counts.
    const QDateTime start = now.addSecs(-30 * 86400);
    Chore bins = chore("Bins", ChoreFrequency::weekly, {}, std::nullopt, 3);
    bins.history = {{"B", start.addSecs(-1)}, {"B", start}, {"Ex", now}, {"A", now.addSecs(-60)}};
    Chore dishes = chore("Dishes", ChoreFrequency::daily, {}, std::nullopt, 2);
    dishes.history = {{"A", now}, {"C", now}};
    using Row = std::pair<QString, int>;
    // A earns 3 for bins and 2 for dishes. B's entry one second before the window is dropped,
    // leaving 3. Ex isn't in the given names but still gets a row, D gets a zero row, and the
    // repeated A gets one row. Equal totals go by name.
    EXPECT_EQ(effortPoints({bins, dishes}, {"C", "A", "B", "D", "A"}, 30, now),
              (QList<Row>{{"A", 5}, {"B", 3}, {"Ex", 3}, {"C", 2}, {"D", 0}}));
    EXPECT_EQ(effortPoints({}, {"B", "A"}, 30, now), (QList<Row>{{"A", 0}, {"B", 0}}));
}

}  // namespace household_texts_tests
