// The social hub: what the statistics and platform rows show, the platform menus, the
// picker and handle prompt driving the hub, removal, and the suggestions it asks for.
#include "System/Foundation/Calendar.h"
#include "Tessaly/Connections/Screens/CalendarInsightsView.h"
#include "Tessaly/Connections/Screens/SocialHandleDialog.h"
#include "Tessaly/Connections/Screens/SocialHubView.h"
#include "Tessaly/Connections/Screens/SocialLinks.h"
#include "tests/Connections/HubFixture.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace social_hub_tests {

using hub_test::PublicScript;
using social_hub::StatRow;
using Kind = SocialActivity::Kind;

// A named zone keeps hours and day limits the same on every machine. In December it is one hour
// ahead of UTC, so the fixture's noon is 11:00 UTC.
QTimeZone berlin() { return QTimeZone("Europe/Berlin"); }

// Object names in menu order, without separators, so tests can compare a whole menu and do not
// depend on the visible texts.
QStringList actionNames(QMenu* menu) {
    QStringList names;
    for (QAction* action : menu->actions())
        if (!action->isSeparator()) names << action->objectName();
    return names;
}

// Gives null when the menu has no such entry. Callers use the result at once, so they ask only for
// entries the menu must have.
QAction* action(QMenu* menu, const QString& name) {
    for (QAction* a : menu->actions())
        if (a->objectName() == name) return a;
    return nullptr;
}

// Data as a handle fetch would leave it: posts one day apart going back from the update time, so
// the default of two gives one at `updated` and one a day earlier. The post count also goes into
// the profile.
SocialPlatformData live(const QString& handle, std::optional<int> followers, const QDateTime& updated, int posts = 2) {
    SocialPlatformData data;
    for (int i = 0; i < posts; ++i)
        data.activities << SocialActivity{SocialPlatform::bluesky, Kind::post,   updated.addDays(-i),
                                          QStringLiteral("post"),  std::nullopt, 3};
    data.profile = SocialProfile{handle, followers, 10, posts};
    data.source = QStringLiteral("live");
    data.updatedAt = updated;
    return data;
}

// Runs a real hub on a fixed clock with scripted answers in place of the network. A test prepares
// script, files or picks, calls view() once the hub is as it wants it, then acts through menus or
// dialogs and waits with waitIdle() before reading results. The view keeps a reference to the hub,
// so a test that needs a new hub calls f.make() before view().
class SocialHubTest : public testing::Test {
protected:
    // The zone and locale come before the hub so that nothing is worked out with the machine's
    // own. The scripted clients must be in the fixture before make() builds the hub from it.
    void SetUp() override {
        ts::Calendar::setDefaultTimeZone(berlin());
        ts::Calendar::setDefaultLocale(QStringLiteral("en_US"));
        f.clock = QDateTime(QDate(2026, 12, 1), QTime(12, 0), berlin()).toUTC();
        // A handle without a scripted answer fails with this status, which the handle test relies
        // on for its error text.
        script.missingStatus = 404;
        f.social = script.clients();
        f.make();
    }
    // The calendar defaults are static and would carry over into later tests of the same process,
    // so they are put back to empty values.
    void TearDown() override {
        ts::Calendar::setDefaultTimeZone(QTimeZone());
        ts::Calendar::setDefaultLocale(QString());
    }
    // Wires the view to the fixture: time comes from the clock, links are collected in `opened`,
    // and the picker answers with `picks` without showing a dialog. The caller owns the view;
    // `current` only points at it.
    std::unique_ptr<SocialHubView> view() {
        auto v = std::make_unique<SocialHubView>(*f.hub);
        v->setClock([this] { return f.clock; });
        v->setLinkOpener([this](const QUrl& url) { opened << url; });
        v->setFilePicker([this](QWidget*) {
            // Noted while the picker is being asked, because the view has dropped this value again
            // by the time the menu action returns.
            pickedWhileImporting = current->importing();
            return picks;
        });
        current = v.get();
        return v;
    }
    // Goes through `current`, so view() must have been called first and its view must still be
    // alive.
    QModelIndex row(SocialPlatform platform) const { return current->platformsModel()->indexOf(platform); }
    // Makes missing parent folders, so a name may hold a path such as "a/liked_posts.json". The
    // file is closed when `out` goes out of scope, so all bytes are written before the caller uses
    // the path.
    QString file(const QString& name, const QByteArray& bytes) {
        const QString path = files.filePath(name);
        QDir().mkpath(QFileInfo(path).path());
        QFile out(path);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes);
        return path;
    }
    // `count` liked posts, a day apart, going back from the clock.
    QString likes(const QString& name, int count, int firstDay = 1) {
        // The timestamps are whole seconds, 86400 to a day. With a count of 3 and a first day of 5
        // the likes lie 5, 6 and 7 days before the clock.
        QByteArray json = "[";
        for (int i = 0; i < count; ++i)
            json += (i ? "," : "") + QByteArray(R"({"timestamp":)") +
                    QByteArray::number(f.clock.toSecsSinceEpoch() - 86400 * (firstDay + i)) + '}';
        return file(name, json + ']');
    }
    // An ASSERT in a helper leaves only the helper: on a timeout the test is marked as failed, but
    // its next lines still run.
    void waitIdle() {
        ASSERT_TRUE(ts::test::waitUntil([this] { return !f.hub->isBusy(); }));
    }

    hub_test::HubFixture f;
    hub_test::PublicScript script;
    QTemporaryDir files;
    SocialHubView* current = nullptr;
    // No value stands for a cancelled picker, which differs from a list of files.
    std::optional<QStringList> picks;
    std::optional<SocialPlatform> pickedWhileImporting;
    QList<QUrl> opened;
};

// Does not use the class above, so it sets the locale itself and puts it back at the end.
TEST(SocialHubStatistics, RowsFollowTheDigest) {
    ts::Calendar::setDefaultLocale(QStringLiteral("en_US"));
    SocialDigest digest;
    EXPECT_FALSE(social_hub::showsStatistics(digest));
    digest.platforms = {SocialDigest::PlatformStat{SocialPlatform::x, 0, 3, 0, 0}};
    EXPECT_TRUE(social_hub::showsStatistics(digest));  // no recent actions, still a platform

    struct Change {
        int total, previous;
        std::optional<QString> text;
    } changes[] = {{25, 19, std::nullopt}, {25, 20, "+25%"}, {20, 20, "+0%"}, {30, 40, "-25%"}};
    // The change against the earlier period needs at least 20 actions there: 19 gives no text,
    // while 25 against 20 is 5/20, so "+25%", and 30 against 40 is -10/40, so "-25%".
    for (const Change& c : changes) {
        digest.total30 = c.total;
        digest.previous30 = c.previous;
        EXPECT_EQ(social_hub::statisticsRows(digest).first().tiles.first().detail, c.text) << c.previous;
    }

    // Starting from an empty digest also clears the earlier total of 40, so the tiles carry no
    // percentage in the lines compared below.
    digest = {};
    digest.total30 = 12;
    digest.created30 = 3;
    digest.consumed30 = 8;
    digest.lateNights14 = 2;
    digest.hourHistogram[9] = 4;
    digest.hourHistogram[21] = 4;  // the earlier hour wins
    digest.busiestWeekday = QStringLiteral("Tuesday");
    // Longer than the rows show on purpose: of seven interests six appear, of five people four,
    // and 3.14159 is shown as 3.1.
    digest.interests = {"a", "b", "c", "d", "e", "f", "g"};
    digest.topPeople = {"Ana", "Bo", "Cy", "Di", "Ed"};
    digest.averageEngagement = 3.14159;
    digest.platforms = {SocialDigest::PlatformStat{SocialPlatform::linkedin, 7, 2, 1, 5},
                        SocialDigest::PlatformStat{SocialPlatform::x, 5, 0, 2, 3}};
    SocialStatisticsModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    model.setRows(social_hub::statisticsRows(digest));
    QStringList lines;
    for (int i = 0; i < model.rowCount(); ++i) lines << model.index(i).data().toString();
    EXPECT_EQ(lines, (QStringList{"12 Actions, 3 Created, 8 Consumed, 2 Late nights of 14",
                                  "Most active around 9:00 · busiest on Tuesday", "Interests: a, b, c, d, e, f",
                                  "Talk most with: Ana, Bo, Cy, Di", "Average engagement 3.1 per post", "LinkedIn",
                                  "X (Twitter)"}));
    // Rows 0 to 4 are the tiles, hours, interests, people and engagement, so the platforms start
    // at row 5, in the digest's order.
    EXPECT_EQ(model.index(5).data(SocialStatisticsModel::TrailingRole).toString(), QStringLiteral("7 · 1 created"));
    EXPECT_EQ(model.index(6).data(SocialStatisticsModel::SymbolRole).toString(), QStringLiteral("xmark"));

    // Without a peak hour, interests, people or engagement only the tiles remain.
    digest.hourHistogram = QList<int>(24, 0);
    digest.interests.clear();
    digest.topPeople.clear();
    digest.averageEngagement.reset();
    digest.platforms.clear();
    // The weekday is still "Tuesday" here: with every hour at zero there is no peak, and the whole
    // activity line goes, weekday included.
    const QList<StatRow> rows = social_hub::statisticsRows(digest);
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows.first().kind, StatRow::Kind::tiles);
    ts::Calendar::setDefaultLocale(QString());
}

// Sections without content are hidden rather than shown empty, while the platform list is complete
// from the start because it is where data gets connected.
TEST_F(SocialHubTest, EmptyHubShowsOnlyThePlatforms) {
    auto v = view();
    v->resize(560, 900);
    v->show();
    EXPECT_TRUE(v->errorSection()->isHidden());
    EXPECT_TRUE(v->statisticsSection()->isHidden());
    EXPECT_TRUE(v->suggestionsSection()->isHidden());
    EXPECT_TRUE(v->busyOverlay()->isHidden());
    QAbstractItemModelTester tester(v->platformsModel(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    ASSERT_EQ(v->platformsModel()->rowCount(), 9);
    for (SocialPlatform platform : ts::allCases<SocialPlatform>()) {
        // Without data the detail line tells how to get some, the same text the handle prompt
        // shows as its message.
        EXPECT_EQ(row(platform).data(SocialPlatformsModel::DetailRole).toString(), downloadHelp(platform));
        EXPECT_FALSE(row(platform).data(SocialPlatformsModel::HasDataRole).toBool());
    }
    EXPECT_EQ(row(SocialPlatform::instagram).data().toString(), QStringLiteral("Instagram"));
    EXPECT_EQ(row(SocialPlatform::mastodon).data().toString(), QStringLiteral("Mastodon"));
}

TEST_F(SocialHubTest, MenusOfferHandlesOrDownloadsAndRemovalOnlyWithData) {
    auto v = view();
    for (SocialPlatform platform : ts::allCases<SocialPlatform>()) {
        // platformMenu hands the menu over to the caller, who must delete it.
        const std::unique_ptr<QMenu> menu(v->platformMenu(platform));
        if (linksByHandle(platform)) {
            EXPECT_EQ(actionNames(menu.get()), QStringList{"connectHandle"});
            EXPECT_EQ(action(menu.get(), "connectHandle")->text(), QStringLiteral("Connect with Handle"));
        } else {
            EXPECT_EQ(actionNames(menu.get()), (QStringList{"importDataDownload", "requestMyData"}));
        }
    }
    // Set after the view was made: a menu is built on each request from what the hub holds at that
    // moment. X has a handle in its data here and still gets no handle entry, since the platform
    // decides this and not the data.
    f.hub->setSocial({{SocialPlatform::bluesky, live("me.bsky.social", 5, f.clock)},
                      {SocialPlatform::x, live("me", std::nullopt, f.clock)}});
    const std::unique_ptr<QMenu> bluesky(v->platformMenu(SocialPlatform::bluesky));
    EXPECT_EQ(actionNames(bluesky.get()), (QStringList{"connectHandle", "removeData"}));
    // The text changes once a handle is stored, but the object name stays "connectHandle", so
    // lookups by name work in both states.
    EXPECT_EQ(action(bluesky.get(), "connectHandle")->text(), QStringLiteral("Change Handle"));
    const std::unique_ptr<QMenu> x(v->platformMenu(SocialPlatform::x));
    EXPECT_EQ(actionNames(x.get()), (QStringList{"importDataDownload", "requestMyData", "removeData"}));

    // "Request My Data" opens the platform's page on HTTPS; hosts are settings.
    action(x.get(), "requestMyData")->trigger();
    SocialHubView::Settings settings;
    // Only the host and port are replaced; HTTPS and the path stay. The TikTok menu is requested
    // after setSettings so that it works with the new host.
    settings.pages.tiktok = QStringLiteral("127.0.0.1:8443");
    v->setSettings(settings);
    const std::unique_ptr<QMenu> tiktok(v->platformMenu(SocialPlatform::tiktok));
    action(tiktok.get(), "requestMyData")->trigger();
    ASSERT_EQ(opened.size(), 2);
    EXPECT_EQ(opened[0], QUrl("https://x.com/settings/download_your_data"));
    EXPECT_EQ(opened[1],
              QUrl("https://127.0.0.1:8443/en/account-and-privacy/personalized-ads-and-data/requesting-your-data"));
    EXPECT_FALSE(social_hub::dataRequestPage(SocialPlatform::mastodon));
}

TEST_F(SocialHubTest, RowsTellSyncedOrImportedAndFollowers) {
    // Takes only the activities from the helper and leaves profile and source unset, as for a file
    // import. The row then starts with the count, without a handle, and says "imported" instead of
    // "synced".
    SocialPlatformData imported;
    imported.activities = live("x", std::nullopt, f.clock, 3).activities;
    imported.updatedAt = f.clock.addDays(-1);
    // 7200 seconds before the clock reads as "2 hours ago", and one day before it as "yesterday".
    // An unknown follower count leaves the text empty and is not shown as zero.
    f.hub->setSocial({{SocialPlatform::bluesky, live("me.bsky.social", 1200, f.clock.addSecs(-7200))},
                      {SocialPlatform::mastodon, live("@me@example.social", std::nullopt, f.clock.addSecs(-7200))},
                      {SocialPlatform::instagram, imported}});
    auto v = view();
    EXPECT_EQ(row(SocialPlatform::bluesky).data(SocialPlatformsModel::DetailRole).toString(),
              QStringLiteral("me.bsky.social · 2 activities · synced 2 hours ago"));
    EXPECT_EQ(row(SocialPlatform::bluesky).data(SocialPlatformsModel::FollowersRole).toString(),
              QStringLiteral("1200 followers"));
    EXPECT_EQ(row(SocialPlatform::mastodon).data(SocialPlatformsModel::FollowersRole).toString(), QString());
    EXPECT_EQ(row(SocialPlatform::instagram).data(SocialPlatformsModel::DetailRole).toString(),
              QStringLiteral("3 activities · imported yesterday"));
    EXPECT_TRUE(row(SocialPlatform::instagram).data(SocialPlatformsModel::HasDataRole).toBool());
    EXPECT_FALSE(row(SocialPlatform::x).data(SocialPlatformsModel::HasDataRole).toBool());
}

TEST_F(SocialHubTest, PickedFilesGoToTheHubInOneImport) {
    auto v = view();
    v->resize(560, 900);
    v->show();
    // The days do not overlap: the files cover days 1 to 2, 5 to 7 and 10 to 13 before the clock.
    // No like repeats another, and the total must be 2 + 3 + 4 = 9.
    picks = QStringList{likes("a/liked_posts.json", 2), likes("b/liked_posts.json", 3, 5),
                        likes("c/liked_posts.json", 4, 10)};
    // The files may be read before the import's first wait (a worker can be that quick):
    // the overlay is seen as the hub turns busy, after the view has heard of it.
    bool overlayWhileBusy = false;
    // Qt calls slots in the order they were connected. This one is connected after the view was
    // built, so the view has already updated its overlay when it runs.
    QObject::connect(f.hub.get(), &ConnectionsHub::changed, v.get(), [&] {
        if (f.hub->isBusy() && !v->busyOverlay()->isHidden() && !overlayWhileBusy) {
            // Set before the screenshot, so a further change signal during it cannot take a second
            // one.
            overlayWhileBusy = true;
            ts::test::saveScreenshot(*v, QStringLiteral("social-hub-analysing"));
        }
    });
    std::unique_ptr<QMenu> menu(v->platformMenu(SocialPlatform::instagram));
    action(menu.get(), "importDataDownload")->trigger();
    // The value seen by the picker is the platform whose menu was used; it is cleared once the
    // picker has answered, even if the hub is still reading.
    EXPECT_EQ(pickedWhileImporting, SocialPlatform::instagram);
    EXPECT_FALSE(v->importing());
    EXPECT_TRUE(overlayWhileBusy);  // "Analysing…" while the hub reads
    waitIdle();
    EXPECT_TRUE(v->busyOverlay()->isHidden());
    // One call: the activities of all three files are the platform's data.
    EXPECT_EQ(f.hub->social().value(SocialPlatform::instagram).activities.size(), 9);
    EXPECT_EQ(row(SocialPlatform::instagram).data(SocialPlatformsModel::DetailRole).toString(),
              QStringLiteral("9 activities · imported now"));
    EXPECT_FALSE(v->statisticsSection()->isHidden());

    // Cancelling the picker changes nothing.
    picks.reset();
    menu.reset(v->platformMenu(SocialPlatform::x));
    action(menu.get(), "importDataDownload")->trigger();
    EXPECT_FALSE(f.hub->isBusy());
    EXPECT_FALSE(f.hub->social().contains(SocialPlatform::x));

    // A failed import shows the hub's message at the top; the old data stays.
    picks = QStringList{file("notes.txt", "nothing dated here")};
    // The text file holds no dated entry, so the import finds nothing it can use and must fail
    // without touching the nine activities from before.
    menu.reset(v->platformMenu(SocialPlatform::instagram));
    action(menu.get(), "importDataDownload")->trigger();
    waitIdle();
    EXPECT_FALSE(v->errorSection()->isHidden());
    EXPECT_EQ(v->errorLabel()->text(), ConnectionError::unsupportedArchive().message());
    EXPECT_EQ(f.hub->social().value(SocialPlatform::instagram).activities.size(), 9);
}

// Follows the prompt through its three outcomes: Return with a handle, Escape, and the button with
// an empty field. The hub's recorded calls show what was passed on.
TEST_F(SocialHubTest, HandlePromptLinksTheHandleAsTyped) {
    auto v = view();
    v->resize(560, 900);
    v->show();
    QTimer gate;
    gate.setInterval(30);
    gate.start();
    // The gate keeps the fetch from ending at once, so that the busy state and the overlay can be
    // checked between Return and waitIdle().
    script.gate = &gate;
    // The key has the leading space too: if the handle were trimmed on its way, no answer would
    // match and the link would fail with 404.
    script.answers[" me.bsky.social"] = live("me.bsky.social", 42, f.clock);

    // The prompt does not block: the call returns with it open, and linking() names the platform
    // until it closes. Each later use asks for a new prompt.
    SocialHandleDialog* prompt = v->connectWithHandle(SocialPlatform::bluesky);
    ASSERT_TRUE(prompt);
    EXPECT_EQ(v->linking(), SocialPlatform::bluesky);
    EXPECT_EQ(prompt->windowTitle(), QStringLiteral("Connect Bluesky"));
    EXPECT_EQ(prompt->findChild<QLabel*>("message")->text(), downloadHelp(SocialPlatform::bluesky));
    EXPECT_EQ(prompt->field()->text(), QString());
    EXPECT_EQ(prompt->field()->placeholderText(), QStringLiteral("you.bsky.social"));
    QTest::keyClicks(prompt->field(), " me.bsky.social");
    ts::test::saveScreenshot(*prompt, QStringLiteral("social-handle-prompt"));
    QTest::keyClick(prompt->field(), Qt::Key_Return);  // the default button
    EXPECT_FALSE(v->linking());
    EXPECT_TRUE(f.hub->isBusy());
    EXPECT_FALSE(v->busyOverlay()->isHidden());
    waitIdle();
    EXPECT_EQ(script.calls, QStringList{" me.bsky.social"});  // neither trimmed nor checked
    // The handle in the row comes from the fetched profile and not from the typed text, so the
    // leading space is gone.
    EXPECT_EQ(row(SocialPlatform::bluesky).data(SocialPlatformsModel::DetailRole).toString(),
              QStringLiteral("me.bsky.social · 2 activities · synced now"));
    EXPECT_EQ(row(SocialPlatform::bluesky).data(SocialPlatformsModel::FollowersRole).toString(), "42 followers");

    // "Change Handle" starts from the stored handle; Escape closes without a call.
    prompt = v->connectWithHandle(SocialPlatform::bluesky);
    EXPECT_EQ(prompt->field()->text(), QStringLiteral("me.bsky.social"));
    QTest::keyClick(prompt->field(), Qt::Key_Escape);
    EXPECT_FALSE(v->linking());
    EXPECT_EQ(script.calls.size(), 1);

    // An empty handle still goes to the hub, which reports the failure.
    prompt = v->connectWithHandle(SocialPlatform::mastodon);
    EXPECT_EQ(prompt->field()->placeholderText(), QStringLiteral("@you@mastodon.social"));
    prompt->connectButton()->click();
    waitIdle();
    // The empty handle is recorded as a call, so neither the prompt nor the hub stops it; the
    // error then comes from the script's 404.
    EXPECT_EQ(script.calls.last(), QString());
    EXPECT_EQ(v->errorLabel()->text(), ConnectionError::http(404).message());
    EXPECT_FALSE(v->errorSection()->isHidden());
}

// The stored data is two days old with 3 followers and the scripted answer has 30, so the last
// check passes only if the refresh replaced it.
TEST_F(SocialHubTest, RefreshFetchesLinkedHandlesAndWaitsForThem) {
    f.hub->setSocial({{SocialPlatform::mastodon, live("@me@example.social", 3, f.clock.addDays(-2))}});
    script.answers["@me@example.social"] = live("@me@example.social", 30, f.clock);
    QTimer gate;
    gate.setInterval(30);
    gate.start();
    script.gate = &gate;
    auto v = view();
    v->show();
    v->activateWindow();
    // F5 reaches the view as a key event, so its window has to be active first.
    ASSERT_TRUE(QTest::qWaitForWindowActive(v.get()));
    QTest::keyClick(v.get(), Qt::Key_F5);
    EXPECT_TRUE(v->isRefreshing());
    EXPECT_FALSE(v->refreshButton()->isEnabled());
    EXPECT_TRUE(v->busyOverlay()->isHidden());  // the refresh shows its own indicator, not "Analysing…"
    ASSERT_TRUE(ts::test::waitUntil([&] { return !v->isRefreshing(); }));
    EXPECT_TRUE(v->refreshButton()->isEnabled());
    // Exactly one call: only the platform with a stored handle is fetched, not the other eight.
    EXPECT_EQ(script.calls, QStringList{"@me@example.social"});
    EXPECT_EQ(row(SocialPlatform::mastodon).data(SocialPlatformsModel::FollowersRole).toString(), "30 followers");
}

TEST_F(SocialHubTest, TheRowCircleOpensThePlatformMenu) {
    f.hub->setSocial({{SocialPlatform::bluesky, live("me.bsky.social", 5, f.clock)}});
    auto v = view();
    v->resize(560, 900);
    v->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(v.get()));
    QStringList shown;
    // Must be started before the click: the click does not return while the menu is open, and this
    // timer fires in the menu's own event loop to read and close it. If no menu opens, `shown`
    // stays empty and the check fails.
    QTimer::singleShot(50, [&] {
        if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            shown = actionNames(menu);
            menu->close();
        }
    });
    const QRect rect = v->platformsList()->visualRect(row(SocialPlatform::bluesky));
    QTest::mouseClick(v->platformsList()->viewport(), Qt::LeftButton, {},
                      SocialPlatformDelegate::menuRect(rect).center());
    EXPECT_EQ(shown, (QStringList{"connectHandle", "removeData"}));
}

TEST_F(SocialHubTest, RemoveDataActsAtOnce) {
    // Imported before the view exists, so the view must also pick up data the hub already had when
    // it was built.
    ts::test::run(f.hub->importSocial({likes("liked_posts.json", 4)}, SocialPlatform::x));
    auto v = view();
    EXPECT_FALSE(v->statisticsSection()->isHidden());
    const std::unique_ptr<QMenu> menu(v->platformMenu(SocialPlatform::x));
    // There is no question in between: the data, the row and the digest are checked directly after
    // the trigger, without waiting.
    action(menu.get(), "removeData")->trigger();
    EXPECT_FALSE(f.hub->social().contains(SocialPlatform::x));
    EXPECT_EQ(row(SocialPlatform::x).data(SocialPlatformsModel::DetailRole).toString(),
              downloadHelp(SocialPlatform::x));
    EXPECT_EQ(f.hub->socialDigest().total30, 0);
    EXPECT_TRUE(v->statisticsSection()->isHidden());
    // Saved: a hub opened on the same folder has nothing of it.
    ConnectionsHub reopened(ConnectionsHub::Setup{f.calendar, f.secrets, f.protection, f.directory(), f.clients(),
                                                  [this] { return f.clock; }});
    EXPECT_TRUE(reopened.social().isEmpty());
}

TEST_F(SocialHubTest, SuggestionsNeverAssumeAJobSearch) {
    // The hub itself knows of a recent job application; the screen asks as if none.
    f.readers.applicationDates = [this] { return QList<QDateTime>{f.clock.addDays(-3)}; };
    // SetUp has already built a hub without this reader, so the hub is built again to take it in.
    f.make();
    SocialPlatformData linkedin;
    // One post a day at 11:00 Berlin time, from today back to 29 days ago, so all 30 lie within
    // the last 30 days and none of them is a new connection.
    for (int i = 0; i < 30; ++i)
        linkedin.activities << SocialActivity{
            SocialPlatform::linkedin, Kind::post,   f.clock.addDays(-i).addSecs(-3600),
            QStringLiteral("update"), std::nullopt, std::nullopt};
    for (int night = 1; night <= 5; ++night)  // late nights make a finding of their own
        linkedin.activities << SocialActivity{SocialPlatform::linkedin,
                                              Kind::like,
                                              QDateTime(f.clock.date().addDays(-night), QTime(23, 30), berlin()),
                                              std::nullopt,
                                              std::nullopt,
                                              std::nullopt};
    f.hub->setSocial({{SocialPlatform::linkedin, linkedin}});
    f.hub->saveSocial();
    const auto titles = [](const QList<WorkSignal>& signals) {
        QStringList out;
        for (const WorkSignal& s : signals) out << s.title;
        return out;
    };
    // Shows first that this data does lead to the finding when a job application is known;
    // otherwise its absence from the screen would prove nothing.
    ASSERT_TRUE(titles(f.hub->signals()).contains("No new LinkedIn connections in 30 days"));
    auto v = view();
    EXPECT_FALSE(titles(v->shownSuggestions()).contains("No new LinkedIn connections in 30 days"));
    EXPECT_EQ(v->shownSuggestions(), f.hub->socialDigest().suggestions(false, true));
    EXPECT_FALSE(v->shownSuggestions().isEmpty());
    EXPECT_FALSE(v->suggestionsSection()->isHidden());
}

// What an imported download holds shows in the platform's row and the statistics.
TEST_F(SocialHubTest, AnImportedDownloadShowsItsActivitiesInterestsAndPeople) {
    // A small download: posts with words, messages with people, likes at all hours.
    const qint64 now = f.clock.toSecsSinceEpoch();
    QByteArray posts = "[";
    // Five titles used three times each: "hiking" is in four of them, so 12 posts, and
    // "photography" in three, so 9. "alps" and "coffee" tie at 6, which is why the check on the
    // interests stops after the second word.
    const char* words[] = {"hiking alps weekend", "hiking photography trip", "photography light hiking",
                           "coffee roasting photography", "alps coffee hiking"};
    // The posts lie two days apart, the last one 28 days and 3 hours back, so all 15 are within 30
    // days. The like counts run from 0 to 6 twice and then once more 0, which makes 42.
    for (int i = 0; i < 15; ++i)
        posts += (i ? "," : "") + QByteArray(R"({"timestamp":)") + QByteArray::number(now - 86400 * i * 2 - 3600 * 3) +
                 R"(,"title":")" + words[i % 5] + R"(","likeCount":)" + QByteArray::number(i % 7) + "}";
    file("download/your_instagram_activity/content/posts_1.json", posts + ']');
    QByteArray messages = R"({"messages":[)";
    // Ana Lima stands twice among the five names, so she gets 8 of the 20 messages and the others
    // 4 each. Only her place is certain, and only that is checked.
    const char* people[] = {"Ana Lima", "Bo Chen", "Cy Dutt", "Ana Lima", "Di Ek"};
    for (int i = 0; i < 20; ++i)
        messages += (i ? "," : "") + QByteArray(R"({"sender_name":")") + people[i % 5] + R"(","timestamp_ms":)" +
                    QByteArray::number((now - 86400 * i - 3600 * (i % 12)) * 1000) + R"(,"content":"hi"})";
    file("download/your_instagram_activity/messages/inbox/friends/message_1.json", messages + "]}");
    likes("download/your_instagram_activity/likes/liked_posts.json", 40);
    // One folder is picked instead of single files, so the import has to find the posts, messages
    // and likes in its subfolders: 15 + 20 + 40 = 75 activities.
    picks = QStringList{files.filePath("download")};

    auto v = view();
    v->resize(560, 1100);
    v->show();
    const std::unique_ptr<QMenu> menu(v->platformMenu(SocialPlatform::instagram));
    action(menu.get(), "importDataDownload")->trigger();
    waitIdle();
    // On a failed import the hub's last error is printed, as the missing platform alone would not
    // tell the cause.
    ASSERT_TRUE(f.hub->social().contains(SocialPlatform::instagram)) << f.hub->lastError().value_or("").toStdString();
    EXPECT_FALSE(v->statisticsSection()->isHidden());
    EXPECT_EQ(row(SocialPlatform::instagram).data(SocialPlatformsModel::DetailRole).toString(),
              QStringLiteral("75 activities · imported now"));
    QStringList lines;
    for (int i = 0; i < v->statisticsModel()->rowCount(); ++i)
        lines << v->statisticsModel()->index(i).data().toString();
    // Hiking is in twelve posts and photography in nine; Ana wrote eight of the messages;
    // 42 likes over 15 posts.
    EXPECT_EQ(lines.filter(QStringLiteral("Interests: hiking, photography, ")).size(), 1)
        << lines.join(u'|').toStdString();
    EXPECT_EQ(lines.filter(QStringLiteral("Talk most with: Ana Lima, ")).size(), 1);
    EXPECT_TRUE(lines.contains(QStringLiteral("Average engagement 2.8 per post")));
    EXPECT_EQ(lines.last(), QStringLiteral("Instagram"));
    QApplication::processEvents();
    ts::test::saveScreenshot(*v, QStringLiteral("social-hub"));
}

TEST(DataDownloadPicker, TakesSeveralFilesOrOneSelectedFolder) {
    QTemporaryDir dir;
    QDir().mkpath(dir.filePath("download/inner"));
    for (const char* name : {"likes.json", "posts.csv"}) {
        QFile out(dir.filePath(name));
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write("[]");
    }
    DataDownloadDialog folder;
    folder.setDirectory(dir.path());
    folder.selectFile(dir.filePath("download"));
    folder.accept();  // Import with the folder selected takes it instead of opening it
    EXPECT_EQ(folder.result(), QDialog::Accepted);
    EXPECT_EQ(folder.locations(), QStringList{dir.filePath("download")});

    DataDownloadDialog several;
    several.setDirectory(dir.path());
    // Quoted names separated by spaces are how Qt's file dialog takes several files in its name
    // field.
    several.selectFile(QStringLiteral("\"likes.json\" \"posts.csv\""));
    several.accept();
    EXPECT_EQ(several.result(), QDialog::Accepted);
    QStringList picked = several.locations();
    // Sorted because the order in which the dialog returns the files is not part of what is
    // tested.
    picked.sort();
    EXPECT_EQ(picked, (QStringList{dir.filePath("likes.json"), dir.filePath("posts.csv")}));
}

TEST(LifeDataLinks, CalendarAndSocialOpenTheirWindows) {
    QWidget main;
    main.show();
    // A link is taken only if it has exactly one part and that part names a known screen; an
    // unknown name, an extra part and an empty list are all refused.
    EXPECT_FALSE(openLifeDataScreenLink({"mail"}, &main));
    EXPECT_FALSE(openLifeDataScreenLink({"calendar", "extra"}, &main));
    EXPECT_FALSE(openLifeDataScreenLink({}, &main));
    ASSERT_TRUE(openLifeDataScreenLink({"calendar"}, &main));
    ASSERT_TRUE(openLifeDataScreenLink({"social"}, &main));
    ASSERT_TRUE(openLifeDataScreenLink({"social"}, &main));  // the same window again
    // The windows are found as children of `main`, which therefore also deletes them. The second
    // "social" link returned true as well, but made no second view.
    EXPECT_EQ(main.findChildren<CalendarInsightsView*>().size(), 1);
    EXPECT_EQ(main.findChildren<SocialHubView*>().size(), 1);
    EXPECT_EQ(main.findChild<SocialHubView*>()->window()->windowTitle(), QStringLiteral("Social & Digital Life"));
}

}  // namespace social_hub_tests
