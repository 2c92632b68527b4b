/*
 * Checks the glance snapshot, which sums up the household in four rows, and the alert raised for
 * new source items. Glance tests fill the stores and compare rows by position: tasks, chores,
 * renewals, then the next appointment. Alert tests pass a list of items straight to recallAlert,
 * which looks up their sources in the hub and returns one alert at most.
 */
#include "Tessaly/Organizer/OrganizerGlance.h"
#include "Tessaly/Organizer/SourceItemAlert.h"

#include "tests/Organizer/DigestFixture.h"

namespace glance_and_alert_tests {

using digest_fixture::local;

struct GlanceTest : digest_fixture::DigestFixture {
    // Builds a new snapshot on every call, so values() and detail() reflect whatever was added or
    // replaced just before.
    GlanceSnapshot glance() { return makeGlanceSnapshot(now(), reads()); }
    QStringList values() {
        QStringList out;
        for (const auto& row : glance().rows) out << row.value;
        return out;
    }
    // value() gives a default row when the index is out of range, so a missing row shows up as a
    // failed comparison and not a crash.
    std::optional<QString> detail(int row) { return glance().rows.value(row).detail; }
};

TEST_F(GlanceTest, EmptyStoresGiveFourEmptyRows) {
    const GlanceSnapshot g = glance();
    EXPECT_EQ(g.title, QStringLiteral("Today"));
    EXPECT_EQ(g.deepLink, QStringLiteral("tessaly://today"));
    EXPECT_TRUE(g.showDetails);
    EXPECT_EQ(g.updatedAt, now());
    ASSERT_EQ(g.rows.size(), 4);
    // The counting rows show "0" when empty, while the last row has no count and shows a dash. No
    // row has a detail.
    const QList<GlanceSnapshot::Row> rows = {
        {QStringLiteral("checklist"), QStringLiteral("Tasks due"), QStringLiteral("0"), std::nullopt},
        {QStringLiteral("person.3.sequence"), QStringLiteral("Chores due"), QStringLiteral("0"), std::nullopt},
        {QStringLiteral("calendar.badge.exclamationmark"), QStringLiteral("Renewals"), QStringLiteral("0"),
         std::nullopt},
        {QStringLiteral("calendar"), QStringLiteral("Next"), QStringLiteral("—"), std::nullopt}};
    EXPECT_EQ(g.rows, rows);
}

TEST_F(GlanceTest, TasksChoresAndRenewalsDue) {
    addTask(QStringLiteral("Later today"), local(2024, 5, 6, 18));
    addTask(QStringLiteral("Yesterday"), local(2024, 5, 5, 9));
    addTask(QStringLiteral("Done"), local(2024, 5, 5, 9), true);
    addTask(QStringLiteral("Undated"), std::nullopt);
    addTask(QStringLiteral("Tomorrow morning"), local(2024, 5, 7, 7));
    // The day ends just before midnight, so a task due at 00:00 on the 7th isn't counted today. Of
    // the six tasks, the done, undated and later ones drop out and two remain.
    addTask(QStringLiteral("Midnight"), local(2024, 5, 7, 0));
    // Weekly chores fall due by calendar day. Done on 30 April, this one is due on 7 May and isn't
    // counted; "Bins", done on 29 April, is due today.
    addChore(QStringLiteral("Six days ago"), local(2024, 4, 30, 20));
    addChore(QStringLiteral("Bins"), local(2024, 4, 29, 8), ChoreFrequency::weekly,
             {QStringLiteral("Ana"), QStringLiteral("Sam")}, 1);
    addChore(QStringLiteral("Never done"), std::nullopt);
    addRenewal(QString(), local(2024, 5, 20), RenewalKind::license);
    addRenewal(QStringLiteral("Lease"), local(2024, 5, 25), RenewalKind::lease);
    EXPECT_EQ(values().mid(0, 3), (QStringList{QStringLiteral("2"), QStringLiteral("2"), QStringLiteral("2")}));
    // The task named was added first, although "Yesterday" was due earlier.
    EXPECT_EQ(detail(0), QStringLiteral("Later today"));
    EXPECT_EQ(detail(1), QStringLiteral("Bins · Sam"));
    // The licence expires five days before the lease, and having no name it shows its kind's
    // title.
    EXPECT_EQ(detail(2), QStringLiteral("Driver's licence"));

    // Starts the chores over. detail() calls reads() again and so picks up the new store; a chore
    // without assignees shows its title with no separator.
    chores = std::make_unique<ChoreStore>(nullptr);
    addChore(QStringLiteral("Alone"), std::nullopt);
    EXPECT_EQ(detail(1), QStringLiteral("Alone"));
}

TEST_F(GlanceTest, TheNextMeetingOrEvent) {
    addEvent(QStringLiteral("Started"), local(2024, 5, 6, 9));
    addEvent(QStringLiteral("Swim"), local(2024, 5, 6, 15));
    addMeeting(QStringLiteral("Earlier meeting"), local(2024, 5, 6, 8));
    addMeeting(QStringLiteral("Review"), local(2024, 5, 6, 15));
    // The entries at 08:00 and 09:00 lie before the clock's 10:00 and are passed over. At 15:00 a
    // meeting and an event tie, and the meeting is shown although the event was added first.
    EXPECT_EQ(glance().rows[3].value, shortTime(local(2024, 5, 6, 15)));
    EXPECT_EQ(detail(3), QStringLiteral("Review"));

    secretary->setMeetings({});
    hub->setItems({});
    addEvent(QStringLiteral("Concert"), local(2024, 5, 9, 20));
    // An entry on another day shows its weekday in place of the time; 9 May 2024 is a Thursday.
    EXPECT_EQ(glance().rows[3].value, QStringLiteral("Thu"));
    EXPECT_EQ(detail(3), QStringLiteral("Concert"));
}

struct AlertTest : digest_fixture::DigestFixture {
    DataSource feed, page, news;
    void SetUp() override {
        // Creates the hub that setSources is called on below. That call replaces the family
        // calendar with these three sources.
        DigestFixture::SetUp();
        feed.name = QStringLiteral("Feed");
        page.kind = SourceKind::webPage;
        page.name = QStringLiteral("Page");
        news.kind = SourceKind::news;
        news.name = QStringLiteral("News");
        hub->setSources({feed, page, news});
    }
    // Makes an item without adding it to the hub, because recallAlert receives the new items as an
    // argument.
    SourceItem item(const DataSource& source, const QString& title, const QString& summary = {}) {
        SourceItem i;
        i.id = QUuid::createUuid().toString();
        i.sourceID = source.id;
        i.title = title;
        i.summary = summary;
        return i;
    }
};

TEST_F(AlertTest, RecallsThenAPageThenHeadlines) {
    // Not given to the hub, so items that carry its id belong to a source that can't be looked up.
    DataSource removed;
    // A recall is found by its word in the title or summary, in either case and from any kind of
    // source, even a removed one; it wins over a page change listed before it. Next comes the
    // first item of a known web page, with its summary as the body even when empty. Two news
    // headlines are too few for an alert, while four give one. Counts cover all matches, so five
    // recalls say 5, but the body lists three titles.
    const struct {
        const char* name;
        QList<SourceItem> items;
        std::optional<SourceItemAlert> alert;
    } cases[] = {
        {"nothing new", {}, std::nullopt},
        {"one recall",
         {item(feed, QStringLiteral("Crib recall"))},
         SourceItemAlert{"1 new product recall", "Crib recall"}},
        {"five recalls, of removed sources too",
         {item(removed, QStringLiteral("R1 recall")), item(news, QStringLiteral("R2"), QStringLiteral("RECALLED")),
          item(feed, QStringLiteral("R3 recall")), item(feed, QStringLiteral("R4 recall")),
          item(feed, QStringLiteral("R5 recall"))},
         SourceItemAlert{"5 new product recalls", "R1 recall\nR2\nR3 recall"}},
        {"a recall beside a page change",
         {item(page, QStringLiteral("Prices"), QStringLiteral("New line")), item(feed, QStringLiteral("Toy recall"))},
         SourceItemAlert{"1 new product recall", "Toy recall"}},
        {"two pages",
         {item(removed, QStringLiteral("Gone page")), item(page, QStringLiteral("First"), QString()),
          item(page, QStringLiteral("Second"), QStringLiteral("More"))},
         SourceItemAlert{"First", ""}},
        {"two headlines", {item(news, QStringLiteral("H1")), item(news, QStringLiteral("H2"))}, std::nullopt},
        {"four headlines",
         {item(news, QStringLiteral("H1")), item(feed, QStringLiteral("Blog")), item(news, QStringLiteral("H2")),
          item(news, QStringLiteral("H3")), item(news, QStringLiteral("H4"))},
         SourceItemAlert{"4 new local headlines", "H1\nH2\nH3"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(recallAlert(c.items, *hub), c.alert);
    }
}

}  // namespace glance_and_alert_tests
