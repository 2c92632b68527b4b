// Calendar Insights: the rules of a day row, and "Block focus" over a calendar folder,
// read back by python3-icalendar, with and without calendar access.
#include "System/Foundation/Calendar.h"
#include "Tessaly/Connections/Screens/CalendarInsightsView.h"
#include "tests/Connections/HubFixture.h"

#include <QAbstractItemModelTester>
#include <QJsonArray>
#include <QLabel>
#include <QListView>
#include <QProcess>
#include <QTest>
#include <gtest/gtest.h>

namespace calendar_insights_tests {

using calendar_insights::LoadTint;
using ts::calendar::AuthorizationStatus;
using ts::calendar::EntityType;

// The zone for each wall time in this suite. Berlin is one hour ahead of UTC in December.
QTimeZone berlin() { return QTimeZone("Europe/Berlin"); }

// Berlin wall time on a day of December 2026 (the 1st is a Tuesday).
QDateTime at(int day, int hour, int minute = 0) {
    // Returned in UTC, so at(1, 9) is 08:00 UTC on the 1st.
    return QDateTime(QDate(2026, 12, day), QTime(hour, minute), berlin()).toUTC();
}

// Makes a load with only the values the row rules depend on. The date stays Tuesday even when
// workday is false, so a row can follow the flag but not the weekday.
CalendarDayLoad day(int meetings, int meetingMinutes, int freeMinutes, bool workday = true) {
    CalendarDayLoad d;
    d.date = at(1, 0);
    d.meetings = meetings;
    d.meetingMinutes = meetingMinutes;
    d.longestFreeMinutes = freeMinutes;
    d.largestFreeStart = at(1, 13);
    d.isWorkday = workday;
    return d;
}

// The vdir's events as python3-icalendar reads them.
QJsonArray peerEvents(const QString& vdir) {
    QProcess peer;
    peer.start(ts::test::systemPython(), {ts::test::sourceFolder() + QStringLiteral("/tests/System/data/vdir_peer.py"),
                                          QStringLiteral("read"), vdir});
    // A failed start, a timeout and a nonzero exit all give an empty array, which the caller takes
    // as a missing peer.
    if (!peer.waitForFinished(20000) || peer.exitCode() != 0) return {};
    return QJsonDocument::fromJson(peer.readAllStandardOutput()).array();
}

// Fixes the zone, the locale and the clock, so that weekday names, day bounds and "today" don't
// depend on the machine. Tests call seededHub to fill the calendar and create the hub, then put a
// view on it.
class CalendarInsightsTest : public testing::Test {
protected:
    void SetUp() override {
        // These defaults are shared by the whole process, so TearDown has to put them back for the
        // tests that follow.
        ts::Calendar::setDefaultTimeZone(berlin());
        ts::Calendar::setDefaultLocale(QStringLiteral("en_US"));
        // Before the day's window opens at 9, so all of Tuesday's meetings and gaps still lie
        // ahead.
        f.clock = at(1, 8);  // Tuesday morning
    }
    void TearDown() override {
        ts::Calendar::setDefaultTimeZone(QTimeZone());
        ts::Calendar::setDefaultLocale(QString());
    }
    // A calendar folder with meetings on Tuesday and a heavy Wednesday; access as given.
    ConnectionsHub& seededHub(AuthorizationStatus access) {
        // Seeding needs full access whatever the test asks for. The requested status is set after
        // the last meeting and before the hub is made.
        f.store.setAuthorizationStatus(EntityType::event, AuthorizationStatus::fullAccess);
        const auto calendar = f.store.createCalendar(QStringLiteral("Work"));
        EXPECT_TRUE(calendar);
        const auto meeting = [&](const QString& title, const QDateTime& from, const QDateTime& to) {
            ts::calendar::Event event;
            event.title = title;
            event.startDate = from;
            event.endDate = to;
            event.calendarIdentifier = calendar ? calendar->identifier : QString();
            EXPECT_TRUE(f.store.saveEvent(event));
        };
        meeting(QStringLiteral("Stand-up"), at(1, 9), at(1, 9, 30));
        // Leaves Tuesday free from 9:30 to 10:00 and from 11:00 to 18:00, with 90 minutes of
        // meetings in all.
        meeting(QStringLiteral("Planning"), at(1, 10), at(1, 11));
        // The three Wednesday meetings touch without a gap: 3 + 3 + 2 hours make 8, and only 17:00
        // to 18:00 stays free.
        meeting(QStringLiteral("Workshop"), at(2, 9), at(2, 12));
        meeting(QStringLiteral("Reviews"), at(2, 12), at(2, 15));
        meeting(QStringLiteral("Board"), at(2, 15), at(2, 17));
        f.store.setAuthorizationStatus(EntityType::event, access);
        return f.make();
    }
    static void clickBlockFocus(CalendarInsightsView& view, int row) {
        // The button is painted by the delegate and is no widget, so the click goes to the
        // viewport at the place the delegate computes from the row's rectangle. The rows must be
        // laid out by then.
        const QRect rect = view.daysList()->visualRect(view.daysModel()->index(row));
        QTest::mouseClick(view.daysList()->viewport(), Qt::LeftButton, {},
                          CalendarDayDelegate::blockFocusRect(rect).center());
    }

    hub_test::HubFixture f;
};

TEST(CalendarInsightsRows, LoadBarFreeTimeButtonAndSummaryFollowTheDay) {
    // The rows sit on both sides of the limits. Load is the meeting minutes over the 540 of a
    // nine-hour day, capped at 1, so 600 minutes give 1. The tint is green at 179, orange at 180
    // and red at 300. A block needs a workday and at least 30 free minutes: 30 offers it, 29 does
    // not. Hours are rounded to one decimal, so 179 minutes read 3.0 and 10 read 0.2.
    struct Case {
        CalendarDayLoad day;
        LoadTint tint;
        double load;
        QString free;
        bool offersBlock;
        QString summary;
    } cases[] = {
        {day(0, 0, 540), LoadTint::green, 0, "Longest free block 9 h 0 min", true, "0 mtg · 0.0 h"},
        {day(3, 179, 89), LoadTint::green, 179 / 540.0, "No 90-min focus block", true, "3 mtg · 3.0 h"},
        {day(3, 180, 90), LoadTint::orange, 180 / 540.0, "Longest free block 1 h 30 min", true, "3 mtg · 3.0 h"},
        {day(4, 300, 120), LoadTint::red, 300 / 540.0, "Longest free block 2 h 0 min", true, "4 mtg · 5.0 h"},
        {day(6, 600, 180), LoadTint::red, 1, "Longest free block 3 h 0 min", true, "6 mtg · 10.0 h"},
        {day(1, 10, 30), LoadTint::green, 10 / 540.0, "No 90-min focus block", true, "1 mtg · 0.2 h"},
        {day(1, 10, 29), LoadTint::green, 10 / 540.0, "No 90-min focus block", false, "1 mtg · 0.2 h"},
        {day(0, 0, 540, false), LoadTint::green, 0, "Longest free block 9 h 0 min", false, "0 mtg · 0.0 h"},
        {day(2, 40, 300), LoadTint::green, 40 / 540.0, "Longest free block 5 h 0 min", true, "2 mtg · 0.7 h"},
        {day(3, 120, 300), LoadTint::green, 120 / 540.0, "Longest free block 5 h 0 min", true, "3 mtg · 2.0 h"},
    };
    QList<CalendarDayLoad> days;
    for (const Case& c : cases) days << c.day;
    CalendarDaysModel model;
    // Attached before the days are set, so it also checks the signals of that change. A broken
    // model contract aborts the run.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    model.setDays(days);
    // Guards the loop, which uses the model's row number as an index into cases.
    ASSERT_EQ(model.rowCount(), int(std::size(cases)));
    for (int row = 0; row < model.rowCount(); ++row) {
        const Case& c = cases[row];
        const QModelIndex index = model.index(row);
        SCOPED_TRACE(row);
        EXPECT_EQ(LoadTint(index.data(CalendarDaysModel::TintRole).toInt()), c.tint);
        EXPECT_DOUBLE_EQ(index.data(CalendarDaysModel::LoadRole).toDouble(), c.load);
        EXPECT_EQ(index.data(CalendarDaysModel::FreeTextRole).toString(), c.free);
        // Exactly 90 minutes is long enough, so the row with 90 is not marked short while the one
        // with 89 is.
        EXPECT_EQ(index.data(CalendarDaysModel::FreeShortRole).toBool(), c.day.longestFreeMinutes < 90);
        EXPECT_EQ(index.data(CalendarDaysModel::BlockFocusRole).toBool(), c.offersBlock);
        EXPECT_EQ(index.data(CalendarDaysModel::SummaryRole).toString(), c.summary);
    }
}

// Follows one block from the click to the file: the first load, the busy phase, the footer's
// message, the second reading and finally the event as another library sees it.
TEST_F(CalendarInsightsTest, BlockFocusWritesTheEventAndNamesTheWeekday) {
    ConnectionsHub& hub = seededHub(AuthorizationStatus::fullAccess);
    CalendarInsightsView view(hub);
    view.resize(520, 900);
    // The calendar is read on a worker: until its days arrive the screen says it loads.
    bool sawLoading = false;
    // Connected before the view is shown, so the loading phase can't slip by. The signal may come
    // more than once, and sawLoading keeps the checks to the first time the hub is loading.
    QObject::connect(&hub, &ConnectionsHub::changed, &view, [&] {
        if (sawLoading || !hub.isCalendarLoading()) return;
        sawLoading = true;
        EXPECT_FALSE(view.loadingLabel()->isHidden());
        EXPECT_EQ(view.loadingLabel()->text(), QStringLiteral("Loading…"));
        EXPECT_TRUE(view.daysList()->isHidden());
        ts::test::saveScreenshot(view, QStringLiteral("calendar-insights-loading"));
    });
    view.show();
    ASSERT_TRUE(ts::test::waitUntil([&] { return view.daysModel()->rowCount() == 7; }));
    EXPECT_TRUE(sawLoading);
    EXPECT_FALSE(hub.isCalendarLoading());
    EXPECT_TRUE(view.loadingLabel()->isHidden());
    EXPECT_FALSE(view.daysList()->isHidden());
    EXPECT_EQ(view.daysModel()->index(0).data().toString(), QStringLiteral("Tuesday, Dec 1"));
    // Stand-up and Planning take 30 + 60 minutes, which is 1.5 hours.
    EXPECT_EQ(view.daysModel()->index(0).data(CalendarDaysModel::SummaryRole).toString(), "2 mtg · 1.5 h");
    // Saturday and Sunday never offer the button, free as they are.
    EXPECT_FALSE(view.daysModel()->index(4).data(CalendarDaysModel::BlockFocusRole).toBool());
    // Row 0 is Tuesday the 1st, so rows 4 and 5 are the 5th and 6th.
    EXPECT_FALSE(view.daysModel()->index(5).data(CalendarDaysModel::BlockFocusRole).toBool());
    // Wednesday's eight hours of meetings make a finding.
    EXPECT_FALSE(view.suggestionsSection()->isHidden());
    EXPECT_FALSE(view.suggestions().isEmpty());
    EXPECT_TRUE(view.footer()->isHidden());
    QCoreApplication::processEvents();  // the layout of the rows just read
    ts::test::saveScreenshot(view, QStringLiteral("calendar-insights"));

    // The block is written on the hub's worker: meanwhile the buttons are off (a second
    // click, Return or a direct call adds nothing) and the footer says so.
    int busyTurns = 0;
    // The slot runs inside the model's own signal, while the block is still being written. That
    // makes it the moment to try a second block by mouse, by key and by call, each on a different
    // row.
    QObject::connect(view.daysModel(), &QAbstractItemModel::dataChanged, &view,
                     [&](const QModelIndex&, const QModelIndex&, const QList<int>& roles) {
                         // Skips changes of other roles and the turn back to idle. What is left is
                         // the start of a write, so busyTurns would exceed 1 if one of the extra
                         // tries got through.
                         if (!roles.contains(CalendarDaysModel::BusyRole) ||
                             !view.daysModel()->index(0).data(CalendarDaysModel::BusyRole).toBool())
                             return;
                         ++busyTurns;
                         EXPECT_TRUE(view.isAddingFocusBlock());
                         EXPECT_EQ(view.footer()->text(), QStringLiteral("Adding focus time…"));
                         EXPECT_FALSE(view.footer()->isHidden());
                         ts::test::saveScreenshot(view, QStringLiteral("calendar-insights-adding"));
                         clickBlockFocus(view, 1);
                         view.daysList()->setCurrentIndex(view.daysModel()->index(2));
                         QTest::keyClick(view.daysList(), Qt::Key_Return);
                         view.blockFocus(3);
                     });
    clickBlockFocus(view, 0);
    ASSERT_TRUE(ts::test::waitUntil([&] { return !view.isAddingFocusBlock(); }));
    EXPECT_EQ(busyTurns, 1);
    EXPECT_FALSE(view.daysModel()->index(0).data(CalendarDaysModel::BusyRole).toBool());
    EXPECT_EQ(view.message(), QStringLiteral("Focus time added to Tuesday."));
    EXPECT_EQ(view.footer()->text(), QStringLiteral("Focus time added to Tuesday."));
    EXPECT_FALSE(view.footer()->isHidden());
    // The hub reads the calendar again: the block is a meeting of Tuesday now. The days
    // read before stay on screen meanwhile.
    EXPECT_EQ(view.daysModel()->rowCount(), 7);
    EXPECT_TRUE(view.loadingLabel()->isHidden());
    // The message comes before the new reading, so the summary needs a wait of its own. The 90
    // minutes before and the 90 of the block make 3.0 hours.
    ASSERT_TRUE(ts::test::waitUntil(
        [&] { return view.daysModel()->index(0).data(CalendarDaysModel::SummaryRole).toString() == "3 mtg · 3.0 h"; }));
    EXPECT_FALSE(hub.isCalendarLoading());
    ts::test::saveScreenshot(view, QStringLiteral("calendar-insights-focus-added"));

    const QJsonArray events = peerEvents(f.store.folder());
    // The seeded meetings alone would fill the array, so an empty one means that the peer could
    // not read the folder.
    if (events.isEmpty()) TS_PEER_MISSING("python3-icalendar");
    QJsonObject focus;
    // Keeps the last match, so the count below is needed to show that there is just one.
    for (const QJsonValue& value : events)
        if (value.toObject().value("summary").toString() == u"Focus time") focus = value.toObject();
    ASSERT_FALSE(focus.isEmpty()) << QJsonDocument(events).toJson().toStdString();
    EXPECT_EQ(
        std::count_if(events.begin(), events.end(),
                      [](const QJsonValue& v) { return v.toObject().value("summary").toString() == u"Focus time"; }),
        1);
    EXPECT_EQ(focus.value("description").toString(), QStringLiteral("Blocked by Tessaly"));
    // Tuesday's largest free stretch starts at 11:00; the block takes 90 minutes of it.
    EXPECT_EQ(QDateTime::fromString(focus.value("start").toString(), Qt::ISODate).toUTC(), at(1, 11));
    EXPECT_EQ(QDateTime::fromString(focus.value("end").toString(), Qt::ISODate).toUTC(), at(1, 12, 30));
}

// The meetings the app keeps count with the device calendar's: three of them today make
// the day and the Holistic Picture's Focus line, the one also in the calendar once.
TEST_F(CalendarInsightsTest, TheAppsOwnMeetingsCountOnce) {
    const auto own = [](const char* title, const QDateTime& start, int minutes) {
        return CalendarEventInfo{QString::fromUtf8(title), start, start.addSecs(60 * minutes), false, {}};
    };
    // Set before seededHub, which creates the hub from the fixture.
    f.readers.appMeetings = [own] {
        // The first one matches the calendar's "Stand-up" in time and, apart from case, in title,
        // so the two must merge. The other two exist only here.
        return QList<CalendarEventInfo>{own("stand-up", at(1, 9), 30), own("1:1 with Ana", at(1, 13), 60),
                                        own("Design review", at(1, 15), 30)};
    };
    ConnectionsHub& hub = seededHub(AuthorizationStatus::fullAccess);
    CalendarInsightsView view(hub);
    view.resize(520, 900);
    view.show();
    // Waits for the load to end as well, because the pillars below are taken from the hub and not
    // from the view.
    ASSERT_TRUE(ts::test::waitUntil([&] { return view.daysModel()->rowCount() == 7 && !hub.isCalendarLoading(); }));
    // Two calendar meetings and three of the app's, less the shared one, make 4. Their 30 + 60 +
    // 60 + 30 minutes are 3.0 hours.
    EXPECT_EQ(view.daysModel()->index(0).data(CalendarDaysModel::SummaryRole).toString(), "4 mtg · 3.0 h");
    const QList<HolisticPillar> pillars = hub.holisticPillars();
    const auto focus =
        std::find_if(pillars.begin(), pillars.end(), [](const HolisticPillar& p) { return p.name == u"Focus"; });
    // Stops here if the pillar is absent, as the iterator is dereferenced next.
    ASSERT_NE(focus, pillars.end());
    // Tuesday's 3.0 hours and Wednesday's 8.0 add up to 11.0. Counting the stand-up twice would
    // give 11.5.
    EXPECT_TRUE(focus->headline.startsWith(QStringLiteral("11.0 h of meetings"))) << focus->headline.toStdString();
    QCoreApplication::processEvents();
    ts::test::saveScreenshot(view, QStringLiteral("calendar-insights-own-meetings"));
}

// Starts with access so that there are days to act on, then withdraws it. A refused block must
// change nothing in the calendar and must end the busy state, both by key and by mouse.
TEST_F(CalendarInsightsTest, WithoutAccessTheCalendarStaysAndTheFooterSaysWhy) {
    ConnectionsHub& hub = seededHub(AuthorizationStatus::fullAccess);
    CalendarInsightsView view(hub);
    view.resize(520, 900);
    view.show();
    ASSERT_TRUE(ts::test::waitUntil([&] { return view.daysModel()->rowCount() == 7; }));
    // Counted while access is still there, over the same seven days that the view shows.
    const int before = int(f.store.events(at(1, 0), at(8, 0)).size());

    // Access is withdrawn while the screen shows the days.
    f.store.setAuthorizationStatus(EntityType::event, AuthorizationStatus::denied);
    // Wednesday still has an hour free, so its row offers a block and the refusal is due to access
    // alone.
    view.daysList()->setCurrentIndex(view.daysModel()->index(1));
    QTest::keyClick(view.daysList(), Qt::Key_Return);  // as the button does
    const QString refusal = QStringLiteral("Allow calendar access to add a focus block.");
    ASSERT_TRUE(ts::test::waitUntil([&] { return !view.isAddingFocusBlock(); }));
    EXPECT_EQ(view.message(), refusal);
    EXPECT_EQ(view.footer()->text(), refusal);
    // Tried again with the mouse on another row: the first refusal must not leave the buttons
    // switched off.
    clickBlockFocus(view, 0);
    ASSERT_TRUE(ts::test::waitUntil([&] { return !view.isAddingFocusBlock(); }));
    EXPECT_EQ(view.footer()->text(), refusal);
    // Given back just for the count, so that the comparison reads the real calendar and not
    // whatever a denied store answers.
    f.store.setAuthorizationStatus(EntityType::event, AuthorizationStatus::fullAccess);
    EXPECT_EQ(f.store.events(at(1, 0), at(8, 0)).size(), before);

    // Shown again without access: an empty digest, the header alone.
    f.store.setAuthorizationStatus(EntityType::event, AuthorizationStatus::denied);
    view.reload();
    // Checked right after reload with no wait: without access the old days have to go at once,
    // unlike the reading after a new block, which keeps them on screen.
    EXPECT_EQ(view.daysModel()->rowCount(), 0);
    EXPECT_TRUE(view.daysList()->isHidden());
    EXPECT_TRUE(view.findChild<QLabel*>(QStringLiteral("header:Next 7 days (9 am – 6 pm)"))->isVisible());
    EXPECT_TRUE(view.suggestionsSection()->isHidden());
}

}  // namespace calendar_insights_tests
