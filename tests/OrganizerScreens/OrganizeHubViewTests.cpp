// The Organize hub with counts, links and the digest switch given by the test.
#include "System/Preferences/Preferences.h"
#include "Tessaly/Organizer/RenewalStore.h"
#include "Tessaly/Organizer/Screens/OrganizeHubView.h"
#include "Tessaly/Sources/SourceHub.h"
#include "tests/Support/TestSupport.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>

namespace organize_hub_tests {

// Pins the hub's count sentences, then checks that the hub shows them and that its controls reach
// their hooks. The wording is tested first on its own; the later tests look for the same sentences
// in the hub's labels. One test builds the hooks from a renewal store and a source hub, so a store
// change has to travel through to a label. The other passes lambdas over local variables, which
// lets it set a count by hand and record what the hub calls. Both use a preferences object of
// their own, and the stores and variables are declared before the hub that reads them.
TEST(OrganizeHubText, CountsTakeTheirSingularOnlyAtOne) {
    // A count of zero gives no "0 need attention": the row falls back to a sentence saying what
    // the section is for.
    EXPECT_EQ(organize_hub::attentionText(0),
              QStringLiteral("Passports, licences, insurance, warranties and more, with early reminders"));
    EXPECT_EQ(organize_hub::attentionText(1), QStringLiteral("1 needs attention soon"));
    EXPECT_EQ(organize_hub::attentionText(2), QStringLiteral("2 need attention soon"));
    EXPECT_EQ(organize_hub::eventsText(0), QStringLiteral("School, team, holiday and collection calendars by link"));
    EXPECT_EQ(organize_hub::eventsText(1), QStringLiteral("1 event in the next 2 weeks"));
    EXPECT_EQ(organize_hub::eventsText(15), QStringLiteral("15 events in the next 2 weeks"));
}

// The two counts over a renewals register and subscribed calendars.
TEST(OrganizeHub, CountsFollowTheRenewalsAndTheCalendars) {
    // One fixed instant feeds both the store and the hub's hooks, so the day offsets below mean
    // the same on whatever date the test runs.
    const QDateTime now = QDateTime(QDate(2024, 5, 6), QTime(10, 0), Qt::UTC);
    RenewalStore renewals(nullptr, false, [now] { return now; });
    SourceHub sources(false);
    DataSource calendar;
    calendar.kind = SourceKind::calendar;
    calendar.name = QStringLiteral("School");
    sources.setSources({calendar});
    ts::Preferences preferences(QDir(ts::test::homeFolder()).filePath(QStringLiteral("hub.json")));
    OrganizeHubView hub(OrganizeHubView::storeHooks(renewals, sources, [now] { return now; }), preferences);
    // Walks the labels again on each call, so it reads the current text, and compares whole
    // strings, so a longer sentence holding the words does not count.
    const auto shows = [&](const QString& text) {
        for (QLabel* label : hub.findChildren<QLabel*>())
            if (label->text() == text) return true;
        return false;
    };
    EXPECT_TRUE(shows(organize_hub::attentionText(0)));
    EXPECT_TRUE(shows(organize_hub::eventsText(0)));
    // Stores a renewal with a 30-day lead and returns it, so the caller can later upsert a changed
    // copy. Nothing here refreshes the hub: its labels have to follow the store by themselves.
    const auto renewal = [&](int days) {
        RenewalItem r;
        r.expires = now.addDays(days);
        r.leadDays = {30};
        renewals.upsert(r, false);
        return r;
    };
    const RenewalItem first = renewal(5);
    EXPECT_TRUE(shows(QStringLiteral("1 needs attention soon")));
    renewal(10);
    // 200 days lies outside the 30-day lead, so three stored renewals still give a count of 2.
    renewal(200);
    EXPECT_TRUE(shows(QStringLiteral("2 need attention soon")));
    RenewalItem done = first;
    // The copy replaces the stored renewal instead of adding one. Once renewed, the 5-day item
    // stops counting and just the 10-day one is left.
    done.renewed = true;
    renewals.upsert(done, false);
    EXPECT_TRUE(shows(QStringLiteral("1 needs attention soon")));

    const auto event = [&](int days) {
        SourceItem item;
        // The id comes from the day offset, so events in one list need different offsets to stay
        // distinct.
        item.id = QString::number(days);
        item.sourceID = calendar.id;
        item.title = QStringLiteral("Match");
        item.date = now.addDays(days);
        return item;
    };
    // The window is 14 days: day 1 is counted, day 15 is not.
    sources.setItems({event(1), event(15)});
    EXPECT_TRUE(shows(QStringLiteral("1 event in the next 2 weeks")));
    // The new list replaces the old one, or the day 1 event would make it 3. An event at this very
    // instant, day 0, is inside the window.
    sources.setItems({event(0), event(3), event(15)});
    EXPECT_TRUE(shows(QStringLiteral("2 events in the next 2 weeks")));
}

TEST(OrganizeHub, SectionsRowsAndTheDigestSwitch) {
    ts::Preferences preferences(QDir(ts::test::homeFolder()).filePath(QStringLiteral("hub.json")));
    int attention = 1, schedules = 0, asks = 0;
    QStringList opened;
    // The hooks are matched by position: attention count, event count, one left empty, schedule,
    // ask for permission, open a link. The lambdas capture by reference, so changing a variable
    // changes what the hub reads next.
    OrganizeHubView hub({[&] { return attention; },
                         [] { return 0; },
                         {},
                         [&] { ++schedules; },
                         [&] { ++asks; },
                         [&](const QString& link) {
                             opened << link;
                             // Answers false for the travel link to play a link that could not be
                             // opened. The click is recorded before that, and the rows after it
                             // must still work.
                             return !link.endsWith(u"travel");
                         }},
                        preferences);
    hub.show();
    EXPECT_EQ(hub.sectionTitles(),
              (QStringList{"Money", "Deadlines", "Never forget", "Health, money & time off", "Home", "Connections"}));
    QStringList subtitles;
    for (QLabel* label : hub.findChildren<QLabel*>())
        if (label->text().contains(u"attention") || label->text().contains(u"calendars by link"))
            subtitles << label->text();
    EXPECT_TRUE(subtitles.contains(QStringLiteral("1 needs attention soon")));
    // Changing the variable signals nothing, so the hub needs an explicit refresh() to read the
    // hook again.
    attention = 0;
    hub.refresh();
    const auto shows = [&](const QString& text) {
        for (QLabel* label : hub.findChildren<QLabel*>())
            if (label->text() == text) return true;
        return false;
    };
    EXPECT_TRUE(shows(organize_hub::attentionText(0)));
    // The old sentence must be gone too, which shows the label was rewritten and not joined by a
    // second one.
    EXPECT_FALSE(shows(QStringLiteral("1 needs attention soon")));

    // Never set: on. Off stores false and reschedules; on again asks for permission.
    auto* digest = hub.findChild<QCheckBox*>(QStringLiteral("digestSwitch"));
    // Stops here if the switch is missing, since the next line would use a null pointer.
    ASSERT_TRUE(digest);
    EXPECT_TRUE(digest->isChecked());
    digest->click();
    // Comparing with an optional tells a stored false from a key that was never written.
    EXPECT_EQ(preferences.boolValue(organize_hub::digestKey), std::optional<bool>(false));
    EXPECT_EQ(schedules, 1);
    EXPECT_EQ(asks, 0);
    digest->click();
    EXPECT_EQ(preferences.boolValue(organize_hub::digestKey), std::optional<bool>(true));
    EXPECT_EQ(schedules, 2);
    EXPECT_EQ(asks, 1);

    // The order matters: the clicks are compared below as one list. Row names and links differ in
    // places, as with "trips", which opens travel.
    const QStringList rows{"recurringCharges", "renewals", "calendars", "things", "medications", "budget", "trips",
                           "weekend",          "chores",   "lists",     "sources"};
    for (const QString& row : rows) {
        auto* button = hub.findChild<QAbstractButton*>(QStringLiteral("row:") + row);
        ASSERT_TRUE(button) << row.toStdString();
        QTest::mouseClick(button, Qt::LeftButton);
    }
    EXPECT_EQ(opened,
              (QStringList{"tessaly://recurring-charges", "tessaly://renewals", "tessaly://subscribed-calendars",
                           "tessaly://things", "tessaly://medications", "tessaly://budget-planner", "tessaly://travel",
                           "tessaly://weekend-planner", "tessaly://chores", "tessaly://lists", "tessaly://sources"}));
    // Return opens a focused row too.
    auto* budget = hub.findChild<QAbstractButton*>(QStringLiteral("row:budget"));
    budget->setFocus();
    QTest::keyClick(budget, Qt::Key_Return);
    EXPECT_EQ(opened.last(), QStringLiteral("tessaly://budget-planner"));
    // Eleven clicks and one Return make 12, so the key opened the link once and not twice.
    EXPECT_EQ(opened.size(), rows.size() + 1);
    hub.resize(480, 900);
    ts::test::saveScreenshot(hub, QStringLiteral("organize-hub"));
}

}  // namespace organize_hub_tests
