// The hub, detail, add sheet and subscribed calendars, driven offscreen through their
// named controls over an in-memory store.
#include "Tessaly/Secretary/SecretaryManager.h"
#include "Tessaly/Sources/Screens/SourceScreens.h"
#include "tests/Sources/SourcesFixture.h"

#include <QApplication>
#include <QComboBox>
#include <QCoro/QCoroTask>
#include <QFile>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using namespace sources_test;
using namespace sources_ui;

namespace {

// Reads the first column as text. Booleans come out as "true" or "false" and a role without a
// value as an empty string, which is how the dot and badge checks below are written.
QStringList column(const QStandardItemModel* model, int role = Qt::DisplayRole) {
    QStringList out;
    for (int r = 0; r < model->rowCount(); ++r) out << model->index(r, 0).data(role).toString();
    return out;
}

QLabel* labelNamed(QWidget& w, const QString& name) { return w.findChild<QLabel*>(name); }

// Section headers are found by an object name made of the prefix and their text. A header that
// does not exist and one that is hidden both count as not visible.
bool visibleHeader(QWidget& w, const QString& text) {
    auto* label = w.findChild<QLabel*>(QStringLiteral("header:") + text);
    return label && label->isVisibleTo(&w);
}

// Runs the event loop until the condition holds or two seconds pass.
template <typename F>
bool waitUntil(F condition) {
    return QTest::qWaitFor(condition, 5000);
}

// A fetcher that fails the test if anything is fetched.
SourceHub::Fetcher refusingFetcher(int* calls) {
    return [calls](QUrl, qint64) -> QCoro::Task<QByteArray> {
        // Counted before the throw, because the hub may catch the error and keep it as the
        // source's error text. The tests notice a fetch through this number, not through the
        // exception.
        ++*calls;
        throw SourceResolver::ResolveError::invalid(QStringLiteral("no fetch expected"));
        // Never reached, but needed: a co_return in the body is what makes the lambda a coroutine,
        // so that the throw is stored in the Task instead of leaving the call directly.
        co_return QByteArray();
    };
}

}  // namespace

class SourceScreensTest : public StoreFixture {
protected:
    // This hub is made without saving. The test that checks saving builds its own, with true and
    // the store.
    SourceHub hub{false};
    int fetches = 0;
    // Installed before each test body runs, so a view may be created and shown at once without
    // reaching the network.
    void SetUp() override { hub.setFetcher(refusingFetcher(&fetches)); }
};

// ---- hub -------------------------------------------------------------------------------

TEST_F(SourceScreensTest, EmptyHubShowsIntroQuickLinksButtonFourSuggestionsAndFooter) {
    SourcesHubView view(hub);
    view.show();
    EXPECT_TRUE(view.findChild<QWidget*>("emptyState")->isVisible());
    EXPECT_FALSE(visibleHeader(view, "Connected"));
    EXPECT_TRUE(visibleHeader(view, "Quick Links"));
    // Quick Links keeps its header with no rows in it, since the add button and the footer belong
    // to that section. Connected has neither, and goes away when it is empty.
    EXPECT_EQ(view.quickLinksModel()->rowCount(), 0);
    EXPECT_TRUE(view.findChild<QPushButton*>("addQuickLinkButton")->isVisible());
    EXPECT_TRUE(labelNamed(view, "quickLinksFooter")->isVisible());
    EXPECT_EQ(column(view.suggestionsModel()),
              QStringList({"US public holidays", "Product safety recalls (US CPSC)", "Local news", "Google Calendar"}));
    EXPECT_TRUE(labelNamed(view, "privacyFooter")->text().startsWith("Refreshes go straight"));
}

TEST_F(SourceScreensTest, OnlyAppLinksListThemUnderQuickLinksWithoutEmptyStateOrConnected) {
    DataSource link = source(SourceKind::appLink, "Chat");
    link.input = "slack://open";
    hub.setSources({link});
    SourcesHubView view(hub);
    view.show();
    EXPECT_FALSE(view.findChild<QWidget*>("emptyState")->isVisible());
    EXPECT_FALSE(visibleHeader(view, "Connected"));
    EXPECT_EQ(column(view.quickLinksModel()), QStringList{"Chat"});
    EXPECT_EQ(column(view.quickLinksModel(), DetailRole), QStringList{"slack://open"});

    QList<QUrl> opened;
    // Takes the place of the desktop's own link handling, so a test can compare what would have
    // been opened and nothing starts on the machine.
    view.setLinkOpener([&](const QUrl& u) { opened << u; });
    view.openQuickLink(link.id);
    EXPECT_EQ(opened, QList<QUrl>{QUrl("slack://open")});
}

// A stored link nothing here can open (a Shortcut, which this computer has no host for)
// opens nothing and says why under the quick links.
TEST_F(SourceScreensTest, QuickLinkTheResolverRejectsOpensNothingAndSaysWhy) {
    DataSource broken = source(SourceKind::appLink, "Broken");
    broken.input = "not a link at all";
    DataSource shortcut = source(SourceKind::appLink, "Home Routine");
    shortcut.input = "shortcut:Home Routine";
    DataSource chat = source(SourceKind::appLink, "Chat");
    chat.input = "slack://open";
    // All three are stored without complaint. Whether a link can be opened is decided when it is
    // used, not when the sources are set.
    hub.setSources({broken, shortcut, chat});
    SourcesHubView view(hub);
    view.show();
    QList<QUrl> opened;
    view.setLinkOpener([&](const QUrl& u) { opened << u; });
    QLabel* message = labelNamed(view, "quickLinkMessage");
    EXPECT_FALSE(message->isVisible());
    view.openQuickLink(shortcut.id);
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_TRUE(message->isVisible());
    EXPECT_EQ(message->text(), "Home Routine: " + SourceResolver::shortcutsUnavailable);
    view.openQuickLink(broken.id);
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_TRUE(message->text().startsWith("Broken: "));
    // The good link comes last on purpose of the check: the message about the broken one is still
    // showing, and a successful opening has to hide it.
    view.openQuickLink(chat.id);
    EXPECT_EQ(opened, QList<QUrl>{QUrl("slack://open")});
    EXPECT_FALSE(message->isVisible());
}

TEST_F(SourceScreensTest, AddedPresetLeavesSuggestionsButACaseVariantKeepsItAndThenFailsAsDuplicate) {
    // Relies on the preset order: the third one is Local news, as the list in the first hub test
    // shows.
    const SourcePreset news = sourcePresets()[2];
    // The name differs from the preset's title, so it must be the equal input that takes the
    // preset out of the suggestions.
    DataSource exact = source(SourceKind::news, "News");
    exact.input = news.input;
    hub.setSources({exact});
    SourcesHubView view(hub);
    EXPECT_FALSE(column(view.suggestionsModel()).contains("Local news"));

    // The two comparisons differ. The suggestion list compares inputs exactly, so the upper-case
    // form leaves the preset on offer, while connecting ignores case and reports the same preset
    // as a duplicate.
    exact.input = news.input.toUpper();
    hub.setSources({exact});
    ASSERT_TRUE(column(view.suggestionsModel()).contains("Local news"));
    view.addSuggestion(news.id());
    AddSourceSheet* sheet = view.sheet();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->findChild<QPlainTextEdit*>("addressField")->toPlainText(), news.input);
    EXPECT_EQ(sheet->findChild<QLineEdit*>("nameField")->text(), "Local news");
    sheet->connectSource();
    ASSERT_TRUE(waitUntil([&] { return !sheet->isWorking(); }));
    EXPECT_EQ(sheet->error(), "You're already connected to this source.");
    EXPECT_EQ(hub.sources().size(), 1);
    // The duplicate is found before any request is made, so the refusing fetcher was not called.
    EXPECT_EQ(fetches, 0);
}

TEST_F(SourceScreensTest, StateLineFollowsItsPrecedence) {
    // Midday: two minutes before it are the same day.
    const QDateTime now = QDateTime(QDate::currentDate(), QTime(12, 0)).toUTC();
    DataSource s = source(SourceKind::feed, "Feed");
    struct Case {
        const char* what;
        bool syncing, enabled;
        std::optional<QString> error;
        std::optional<QDateTime> synced;
        QString line;
        bool red;
    };
    // Each case also sets conditions of lower rank to show which wins: the first is refreshing,
    // failed and paused at once and reads Refreshing… without red. In the last, 120 seconds back
    // gives 2 minutes, and the count is 2 because the read item counts along with the unread one.
    const QList<Case> cases{
        {"refreshing beats error and pause", true, false, "Boom", now, "Refreshing…", false},
        {"error beats pause", false, false, "Boom", now, "Boom", true},
        {"paused", false, false, {}, now, "Paused", false},
        {"never fetched", false, true, {}, {}, "Not refreshed yet", false},
        {"counts read and unread", false, true, {}, now.addSecs(-120), "2 items · updated 2 minutes ago", false},
    };
    // Items are tied to their source, and the same source object is reused in the loop with its id
    // unchanged, so these items fit all the cases.
    SourceItem read = item(s, "a");
    read.isRead = true;
    for (const Case& c : cases) {
        s.enabled = c.enabled;
        s.lastError = c.error;
        s.lastSynced = c.synced;
        hub.setSources({s});
        hub.setItems({read, item(s, "b")});
        // The set is replaced in each round, so the refreshing state of the first case does not
        // carry over into the next ones.
        hub.setSyncing(c.syncing ? QSet<QUuid>{s.id} : QSet<QUuid>{});
        EXPECT_EQ(sourceStateLine(hub, s, now), std::make_pair(c.line, c.red)) << c.what;
    }
}

TEST_F(SourceScreensTest, CalendarsAreNeverBadgedAndOtherKindsOnlyWithUnreadItems) {
    const DataSource calendar = source(SourceKind::calendar, "Cal");
    const DataSource feed = source(SourceKind::feed, "Feed");
    const DataSource quiet = source(SourceKind::feed, "Quiet");
    SourceItem seen = item(quiet, "seen");
    seen.isRead = true;
    hub.setSources({calendar, feed, quiet});
    // Gives the three results below: two unread calendar events make no badge, one unread feed
    // item makes "1", and a feed whose single item is read makes none.
    hub.setItems({item(calendar, "e1"), item(calendar, "e2"), item(feed, "x"), seen});
    SourcesHubView view(hub);
    EXPECT_EQ(column(view.connectedModel(), BadgeRole), QStringList({"", "1", ""}));
}

TEST_F(SourceScreensTest, RemovePauseAndResumeFromTheKeyboard) {
    DataSource a = source(SourceKind::feed, "A");
    a.lastSynced = QDateTime::currentDateTimeUtc();  // fresh: showing fetches nothing
    // A copy takes over the recent refresh time as well, but also the id, which is why a new one
    // is set next: rows and items are told apart by id.
    DataSource b = a;
    b.id = QUuid::createUuid();
    b.name = "B";
    hub.setSources({a, b});
    hub.setItems({item(a, "x")});
    SourcesHubView view(hub);
    view.show();
    // Key events go to the widget with the focus, and that needs an active window. The wait is an
    // ASSERT because without it the key presses below could go nowhere.
    QApplication::setActiveWindow(&view);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
    QListView* list = view.findChild<QListView*>("connectedList");
    list->setFocus();
    // The keys act on the current row, so one has to be chosen first.
    list->setCurrentIndex(view.connectedModel()->index(0, 0));

    QTest::keyClick(list, Qt::Key_P, Qt::ControlModifier);
    EXPECT_FALSE(hub.source(a.id)->enabled);
    EXPECT_EQ(column(view.connectedModel(), DetailRole).first(), "Paused");
    // The same key resumes the source. No row is chosen again in between, so the list has to keep
    // its current row through the update that follows the pause, and the Delete below depends on
    // that too.
    QTest::keyClick(list, Qt::Key_P, Qt::ControlModifier);
    EXPECT_TRUE(hub.source(a.id)->enabled);

    // Removal happens at once, without a question, and takes the source's items with it.
    QTest::keyClick(list, Qt::Key_Delete);
    EXPECT_FALSE(hub.source(a.id));
    EXPECT_TRUE(hub.items(a.id).isEmpty());
    EXPECT_EQ(column(view.connectedModel()), QStringList{"B"});
    EXPECT_EQ(fetches, 0);
}

// ---- detail ----------------------------------------------------------------------------

TEST_F(SourceScreensTest, CalendarDetailIsUpcomingSoonestFirstUndatedLastWithoutDots) {
    const DataSource cal = source(SourceKind::calendar, "School");
    hub.setSources({cal});
    // Handed over in neither the expected order nor its reverse, so the list has to sort them: day
    // 1, day 3, then the event without a date.
    hub.setItems({item(cal, "undated"), item(cal, "later", t0.addDays(3)), item(cal, "sooner", t0.addDays(1))});
    SourceDetailView view(hub, cal.id);
    EXPECT_EQ(labelNamed(view, "itemsHeader")->text(), "Upcoming");
    EXPECT_EQ(column(view.itemsModel()), QStringList({"sooner", "later", "undated"}));
    // These items are unread like those in the feed test that follows, where they do carry dots;
    // the calendar kind is what leaves them out.
    EXPECT_EQ(column(view.itemsModel(), DotRole), QStringList({"false", "false", "false"}));
}

TEST_F(SourceScreensTest, FeedDetailIsLatestNewestFirstByDateOrFirstSeen) {
    const DataSource feed = source(SourceKind::feed, "Blog");
    SourceItem undated = item(feed, "undated, seen in between");
    // An item without a date is placed by the time it was first seen. Day 2 falls between the
    // dated items of day 1 and day 3, so it lands in the middle instead of at an end.
    undated.firstSeen = t0.addDays(2);
    hub.setSources({feed});
    hub.setItems({item(feed, "old", t0.addDays(1)), undated, item(feed, "new", t0.addDays(3))});
    SourceDetailView view(hub, feed.id);
    EXPECT_EQ(labelNamed(view, "itemsHeader")->text(), "Latest");
    EXPECT_EQ(column(view.itemsModel()), QStringList({"new", "undated, seen in between", "old"}));
    EXPECT_EQ(column(view.itemsModel(), DotRole), QStringList({"true", "true", "true"}));
}

TEST_F(SourceScreensTest, OpeningAnItemMarksItReadAndOpensOnlyWebAndMailLinks) {
    const DataSource feed = source(SourceKind::feed, "Blog");
    struct Case {
        const char* link;
        bool opens;
    };
    const QList<Case> cases{{"", false},
                            {"https://example.com/a", true},
                            {"mailto:a@example.com", true},
                            {"javascript:alert(1)", false},
                            {"file:///etc/passwd", false}};
    QList<SourceItem> items;
    for (const Case& c : cases) {
        // The link text doubles as the item's title, and the empty case gets a word of its own, so
        // all five items can be told apart.
        SourceItem i = item(feed, QString::fromLatin1(c.link).isEmpty() ? "none" : c.link);
        // For the empty case the link stays unset, which covers an item that has no link at all.
        if (*c.link) i.link = QUrl(c.link);
        items << i;
    }
    hub.setSources({feed});
    hub.setItems(items);
    SourceDetailView view(hub, feed.id);
    for (int k = 0; k < cases.size(); ++k) {
        QList<QUrl> opened;
        // Replaced in each round because the list it captures belongs to that round alone.
        view.setLinkOpener([&](const QUrl& u) { opened << u; });
        view.openItem(items[k].id);
        // An item counts as read even when its link is refused or absent. The index works because
        // the hub returns the items in the order they were set.
        EXPECT_TRUE(hub.items(feed.id)[k].isRead) << cases[k].link;
        EXPECT_EQ(opened.size(), cases[k].opens ? 1 : 0) << cases[k].link;
    }
}

TEST_F(SourceScreensTest, RenamePromptStartsWithTheNameAndABlankNameKeepsIt) {
    const DataSource feed = source(SourceKind::feed, "Blog");
    hub.setSources({feed});
    SourceDetailView view(hub, feed.id);
    QInputDialog* prompt = view.rename();
    EXPECT_EQ(prompt->textValue(), "Blog");
    // Accepting a name of nothing but spaces changes nothing, so a source cannot lose its name
    // this way. Each call to rename() gives a new prompt, hence the second one below.
    prompt->setTextValue("   ");
    prompt->accept();
    EXPECT_EQ(hub.source(feed.id)->name, "Blog");
    prompt = view.rename();
    prompt->setTextValue("Diary");
    prompt->accept();
    EXPECT_EQ(view.title(), "Diary");
    // The open page shows the new name in both places without being built again.
    EXPECT_EQ(labelNamed(view, "title")->text(), "Diary");
}

TEST_F(SourceScreensTest, MarkAllReadWithNothingUnreadSavesNothing) {
    const DataSource feed = source(SourceKind::feed, "Blog");
    SourceItem read = item(feed, "read");
    read.isRead = true;
    SourceHub persisted(true, &store);
    persisted.setSources({feed});
    persisted.setItems({read});
    SourceDetailView view(persisted, feed.id);
    view.markAllRead();
    // Setting sources and items writes nothing by itself, so anything stored here could have come
    // only from markAllRead(). The second half repeats the call with one unread item to show that
    // it does save when something changes.
    EXPECT_FALSE(stored(SourceHub::key).has_value());
    persisted.setItems({item(feed, "unread")});
    view.markAllRead();
    EXPECT_TRUE(stored(SourceHub::key).has_value());
}

TEST_F(SourceScreensTest, SourceRemovedWhileOpenLeavesSourceTitleAndAnEmptyList) {
    const DataSource feed = source(SourceKind::feed, "Blog");
    hub.setSources({feed});
    hub.setItems({item(feed, "a")});
    SourcesHubView hubView(hub);
    // The page is opened through the hub view and stays in place when its source is removed from
    // the hub, so it has to cope with an id that no longer leads to anything.
    SourceDetailView* view = hubView.openSource(feed.id);
    hub.remove(feed.id);
    EXPECT_EQ(labelNamed(*view, "title")->text(), "Source");
    EXPECT_EQ(view->itemsModel()->rowCount(), 0);
    // Asked relative to the page, because the hub view is never shown here and plain isVisible()
    // would be false in any case.
    EXPECT_FALSE(labelNamed(*view, "itemsHeader")->isVisibleTo(view));
}

// ---- sheet ------------------------------------------------------------------------------

TEST_F(SourceScreensTest, ConnectNeedsTextOtherThanSpacesAndTabs) {
    AddSourceSheet sheet(hub, {}, {SourceKind::feed});
    auto* field = sheet.findChild<QPlainTextEdit*>("addressField");
    auto* connect = sheet.findChild<QPushButton*>("connectButton");
    // Spaces and tabs count as blank but a line break does not, so a lone "\n" enables the button.
    // For " x " the spaces around the text make no difference.
    for (const auto& [text, enabled] :
         QList<std::pair<QString, bool>>{{"", false}, {" \t ", false}, {"\n", true}, {" x ", true}}) {
        field->setPlainText(text);
        EXPECT_EQ(connect->isEnabled(), enabled) << text.toStdString();
    }
}

TEST_F(SourceScreensTest, NewsKindHasSearchHeaderAndPlaceholderOthersAddress) {
    // The draft asks for news, which is second in the list of kinds, so the picker has to start
    // there and not on its first entry.
    AddSourceSheet sheet(hub, {QUuid::createUuid(), SourceKind::news, "Name kept", "words kept"},
                         {SourceKind::feed, SourceKind::news});
    auto* picker = sheet.findChild<QComboBox*>("kindPicker");
    auto* field = sheet.findChild<QPlainTextEdit*>("addressField");
    EXPECT_EQ(labelNamed(sheet, "addressHeader")->text(), "Search");
    EXPECT_EQ(field->placeholderText(), "Company, topic or person");
    // Index 0 is the feed kind, following the order of the list given to the sheet. Changing the
    // index in code is enough here; the headers, hint and draft follow without an activated
    // signal.
    picker->setCurrentIndex(0);
    EXPECT_EQ(sheet.draft().kind, SourceKind::feed);
    EXPECT_EQ(labelNamed(sheet, "addressHeader")->text(), "Address");
    EXPECT_EQ(labelNamed(sheet, "kindHint")->text(), AddSourceSheet::hint(SourceKind::feed));
    // A change of kind alters the labels around the fields but keeps what was typed in them.
    EXPECT_EQ(field->toPlainText(), "words kept");
    EXPECT_EQ(sheet.findChild<QLineEdit*>("nameField")->text(), "Name kept");
}

TEST_F(SourceScreensTest, PickerOffersOnlyTheGivenKinds) {
    // The draft asks for a feed, which is not on offer. The sheet settles on the one kind it was
    // given and changes the draft to match, so what it would connect agrees with what it shows.
    AddSourceSheet sheet(hub, {QUuid::createUuid(), SourceKind::feed, {}, {}}, {SourceKind::calendar});
    auto* picker = sheet.findChild<QComboBox*>("kindPicker");
    ASSERT_EQ(picker->count(), 1);
    EXPECT_EQ(picker->itemText(0), sourceKindTitle(SourceKind::calendar));
    EXPECT_EQ(sheet.draft().kind, SourceKind::calendar);
}

TEST_F(SourceScreensTest, AppLinkClosesTheSheetWithoutAFetch) {
    AddSourceSheet sheet(hub, {QUuid::createUuid(), SourceKind::appLink, {}, "zoomus://"}, {SourceKind::appLink});
    sheet.show();
    sheet.connectSource();
    // Connecting finishes through the event loop even without a fetch, so the closing is awaited.
    ASSERT_TRUE(waitUntil([&] { return !sheet.isVisible(); }));
    EXPECT_EQ(sheet.result(), QDialog::Accepted);
    EXPECT_EQ(hub.sources().size(), 1);
    EXPECT_EQ(fetches, 0);
}

// The sheet opens with the focus in the address: typed text lands there, Shift+Return
// breaks the line and Return connects.
TEST_F(SourceScreensTest, AddressFieldTakesTheFocusAndReturnConnects) {
    AddSourceSheet sheet(hub, {QUuid::createUuid(), SourceKind::appLink, {}, {}},
                         {SourceKind::feed, SourceKind::appLink});
    auto* field = sheet.findChild<QPlainTextEdit*>("addressField");
    sheet.show();
    sheet.activateWindow();
    ASSERT_TRUE(waitUntil([&] { return QApplication::focusWidget() == field; }));
    // Sent to whatever holds the focus, not to the field by name, so the text arrives only if the
    // sheet really opened with the focus there.
    QTest::keyClicks(QApplication::focusWidget(), "zoomus://");
    QTest::keyClick(field, Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(field->toPlainText(), "zoomus://\n");
    QTest::keyClick(field, Qt::Key_Backspace);
    QTest::keyClick(field, Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return !sheet.isVisible(); }));
    EXPECT_EQ(sheet.result(), QDialog::Accepted);
    ASSERT_EQ(hub.sources().size(), 1);
    EXPECT_EQ(fetches, 0);
}

// The first refresh failing at the stand-in server on 127.0.0.1 (every path is a 404).
TEST_F(SourceScreensTest, FirstRefreshFailureKeepsTheSheetOpenWithTheStoredSource) {
    QTemporaryDir folder;
    QFile routes(folder.filePath("routes.json"));
    ASSERT_TRUE(routes.open(QIODevice::WriteOnly));
    // The file has to be written and closed before the server starts, since the server is given
    // this folder. An empty set of routes leaves each path unknown.
    routes.write("{}");
    routes.close();
    QProcess server;
    // Errors go to the test's own output, which leaves standard output to carry just the line with
    // the port.
    server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    server.start(ts::test::systemPython(), {QStringLiteral(SOURCES_TEST_DATA "/source_server.py"), folder.path()});
    // The first output is the sign that the server is ready, and the port is read from it
    // afterwards. The long limit allows for a slow start of the interpreter.
    if (!server.waitForReadyRead(20000))
        TS_PEER_MISSING("the HTTPS stand-in (python3, python3-cryptography) did not start");
    const QString authority = "127.0.0.1:" + QString::fromLatin1(server.readLine().trimmed());
    // A separate hub, because the fixture's refuses all fetches and this test needs a real request
    // to fail.
    SourceHub live(false);
    // Read after the server has reported in: the test itself put nothing but the routes file into
    // the folder, so the certificate is there only once the server has run.
    live.setExtraTrustedCertificates(QSslCertificate::fromPath(folder.filePath("cert.pem")));

    AddSourceSheet sheet(live, {QUuid::createUuid(), SourceKind::feed, {}, "https://" + authority + "/feed.xml"},
                         {SourceKind::feed});
    sheet.show();
    sheet.connectSource();
    // Checked before the event loop runs again, so the sheet has to show that it is working as
    // soon as connectSource() returns.
    EXPECT_TRUE(sheet.findChild<QWidget*>("connectingIndicator")->isVisible());
    ASSERT_TRUE(waitUntil([&] { return !sheet.isWorking(); }));
    ASSERT_TRUE(sheet.error());
    EXPECT_TRUE(sheet.error()->startsWith("Connected, but the first refresh failed: ")) << sheet.error()->toStdString();
    EXPECT_TRUE(sheet.isVisible());
    // The source is added before its first refresh, so it remains when that refresh fails. The
    // sheet's message is a fixed opening followed by the error stored on the source.
    ASSERT_EQ(live.sources().size(), 1);
    EXPECT_EQ("Connected, but the first refresh failed: " + live.sources()[0].lastError.value_or("none"),
              *sheet.error());

    // Return in the address tries again in place of the failed source; Cancel then removes it.
    const QUuid failed = live.sources()[0].id;
    auto* field = sheet.findChild<QPlainTextEdit*>("addressField");
    QTest::keyClick(field, Qt::Key_Return);
    // Return starts a new attempt at once, even though the earlier one ended in an error.
    EXPECT_TRUE(sheet.isWorking());
    ASSERT_TRUE(waitUntil([&] { return !sheet.isWorking(); }));
    // The field allows line breaks, so this shows that a plain Return was taken as a command and
    // not also typed into the address.
    EXPECT_FALSE(field->toPlainText().contains(u'\n'));
    ASSERT_EQ(live.sources().size(), 1);
    // Still one source, but with a new id: the retry removed the failed one and added another,
    // instead of ending in the duplicate error.
    EXPECT_NE(live.sources()[0].id, failed);
    sheet.findChild<QPushButton*>("cancelButton")->click();
    EXPECT_FALSE(sheet.isVisible());
    EXPECT_TRUE(live.sources().isEmpty());
    server.terminate();
    server.waitForFinished(3000);
}

// ---- subscribed calendars ----------------------------------------------------------------

class CalendarFeedsTest : public SourceScreensTest {
protected:
    SecretaryManager secretary{store};
    // Counted from the present moment, since the screen lists upcoming events; a fixed date would
    // one day lie in the past.
    QDateTime soon = QDateTime::currentDateTimeUtc().addDays(2);
};

TEST_F(CalendarFeedsTest, NoneOrNoUpcomingEventsLeaveOnlyTheCalendarsSection) {
    CalendarFeedsView view(hub, &secretary);
    view.show();
    EXPECT_EQ(view.calendarsModel()->rowCount(), 0);
    EXPECT_TRUE(view.findChild<QPushButton*>("subscribeButton")->isVisible());
    EXPECT_FALSE(view.eventsSection()->isVisible());

    const DataSource cal = source(SourceKind::calendar, "Team");
    // The screen is already open when these are set, so its lists have to follow the hub. The feed
    // shows that other kinds are left out of the calendar list.
    hub.setSources({cal, source(SourceKind::feed, "Not a calendar")});
    hub.setItems({item(cal, "past", QDateTime::currentDateTimeUtc().addDays(-10))});
    EXPECT_EQ(column(view.calendarsModel()), QStringList{"Team"});
    EXPECT_FALSE(view.eventsSection()->isVisible());
}

TEST_F(CalendarFeedsTest, PausedCalendarKeepsItsRowButHidesItsEvents) {
    const DataSource on = source(SourceKind::calendar, "On");
    // The third argument false makes this calendar a paused one. It keeps its place in the list,
    // where it can be resumed, while its event disappears.
    const DataSource off = source(SourceKind::calendar, "Off", false);
    hub.setSources({on, off});
    hub.setItems({item(on, "shown", soon), item(off, "hidden", soon)});
    CalendarFeedsView view(hub, &secretary);
    EXPECT_EQ(column(view.calendarsModel()), QStringList({"On", "Off"}));
    EXPECT_EQ(column(view.eventsModel()), QStringList{"shown"});
}

TEST_F(CalendarFeedsTest, AddTaskMakesATaskFromTheEventAndDisablesTheButton) {
    const DataSource cal = source(SourceKind::calendar, "Team");
    SourceItem match = item(cal, "Match", soon);
    match.location = "Field 3";
    const SourceItem noPlace = item(cal, "Training", soon.addDays(1));
    hub.setSources({cal});
    hub.setItems({match, noPlace});
    CalendarFeedsView view(hub, &secretary);
    QPushButton* button = view.addTaskButton(match.id);
    ASSERT_TRUE(button);
    EXPECT_EQ(button->text(), "Add Task");
    button->click();
    EXPECT_EQ(button->text(), "Added");
    // Disabled once the task exists, so a second click cannot add the same event again.
    EXPECT_FALSE(button->isEnabled());
    view.addTaskButton(noPlace.id)->click();
    ASSERT_EQ(secretary.tasks().size(), 2);
    EXPECT_EQ(secretary.tasks()[0].title, "Match");
    EXPECT_EQ(secretary.tasks()[0].description, "Field 3");
    EXPECT_EQ(secretary.tasks()[0].dueDate, soon);
    // An event without a place gives a task with no description at all, which is not the same as
    // an empty one.
    EXPECT_EQ(secretary.tasks()[1].description, std::nullopt);

    CalendarFeedsView again(hub, &secretary);  // a new screen forgets what it added
    EXPECT_EQ(again.addTaskButton(match.id)->text(), "Add Task");
}

TEST_F(CalendarFeedsTest, RemovingACalendarDropsItsEventsAndTheSheetOffersOnlyCalendars) {
    const DataSource cal = source(SourceKind::calendar, "Team");
    hub.setSources({cal});
    hub.setItems({item(cal, "Match", soon)});
    CalendarFeedsView view(hub, &secretary);
    view.show();
    QApplication::setActiveWindow(&view);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
    QListView* list = view.findChild<QListView*>("calendarsList");
    list->setFocus();
    // Delete acts on the current row, so the row is chosen once the window is active and the list
    // has the focus.
    list->setCurrentIndex(view.calendarsModel()->index(0, 0));
    QTest::keyClick(list, Qt::Key_Delete);
    EXPECT_EQ(view.calendarsModel()->rowCount(), 0);
    EXPECT_EQ(view.eventsModel()->rowCount(), 0);
    // The events section hides itself when the last event goes, not only when the screen is built
    // without any.
    EXPECT_FALSE(view.eventsSection()->isVisible());

    AddSourceSheet* sheet = view.subscribe();
    EXPECT_EQ(sheet->findChild<QComboBox*>("kindPicker")->count(), 1);
    EXPECT_EQ(sheet->draft().kind, SourceKind::calendar);
}

// ---- pictures ------------------------------------------------------------------------------

// Every screen over seeded sources refreshed a moment ago lists them, and showing them
// fetches nothing. Pictures of each, to look at.
TEST_F(CalendarFeedsTest, SeededSourcesAreListedOnEveryScreenWithoutAFetch) {
    const QDateTime now = QDateTime::currentDateTimeUtc();
    DataSource feed = source(SourceKind::feed, "Product recalls");
    feed.id = QUuid::fromString(QStringLiteral("5E1D0000-0000-4000-8000-000000000001"));
    feed.input = "https://example.com/recalls.xml";
    DataSource school = source(SourceKind::calendar, "School calendar");
    school.input = "https://example.com/school.ics";
    DataSource jobs = source(SourceKind::jobBoard, "Example careers", false);
    DataSource page = source(SourceKind::webPage, "Library opening hours");
    page.lastError = "The server answered 404.";
    DataSource link = source(SourceKind::appLink, "Team chat");
    link.input = "https://chat.example.com";
    // The paused source and the failed one get the recent time as well, so none of the five is due
    // for a refresh when the screens are shown.
    for (DataSource* s : {&feed, &school, &jobs, &page, &link}) s->lastSynced = now.addSecs(-600);
    SourceItem first = item(feed, "Space heaters recalled for fire hazard", now.addSecs(-3600));
    first.summary = "About 12,000 units sold nationwide; stop using them and contact the maker.";
    first.link = QUrl("https://example.com/r/1");
    SourceItem second = item(feed, "Children's chairs recalled", now.addDays(-1));
    second.isRead = true;
    SourceItem match = item(school, "Parents' evening", now.addDays(3));
    match.location = "Main hall";
    SourceItem holiday = item(school, "Half-term holiday", now.addDays(9));
    holiday.allDay = true;
    hub.setSources({feed, school, jobs, page, link});
    hub.setItems({first, second, match, holiday});

    SourcesHubView view(hub);
    view.resize(560, 760);
    view.show();
    // The paused source and the failed one stay in this list in their given order. The app link is
    // absent, since it has its place under the quick links.
    EXPECT_EQ(column(view.connectedModel()),
              QStringList({"Product recalls", "School calendar", "Example careers", "Library opening hours"}));
    EXPECT_EQ(column(view.quickLinksModel()), QStringList{"Team chat"});
    ts::test::saveScreenshot(view, "sources-hub");
    SourceDetailView* detail = view.openSource(feed.id);
    ASSERT_TRUE(detail);
    EXPECT_EQ(column(detail->itemsModel()),
              QStringList({"Space heaters recalled for fire hazard", "Children's chairs recalled"}));
    // The second item was marked read above, so the first alone has a dot. Being an hour old
    // against a day old also puts it first.
    EXPECT_EQ(column(detail->itemsModel(), DotRole), QStringList({"true", "false"}));
    ts::test::saveScreenshot(view, "sources-detail");
    view.back();
    AddSourceSheet* sheet = view.showAdd({QUuid::createUuid(), SourceKind::feed, {}, {}});
    EXPECT_EQ(sheet->draft().kind, SourceKind::feed);
    ts::test::saveScreenshot(*sheet, "sources-add");
    sheet->close();
    CalendarFeedsView calendars(hub, &secretary);
    calendars.resize(560, 560);
    calendars.show();
    EXPECT_EQ(column(calendars.calendarsModel()), QStringList{"School calendar"});
    // Both events belong to the school calendar and come soonest first: three days ahead, then
    // nine.
    EXPECT_EQ(column(calendars.eventsModel()), QStringList({"Parents' evening", "Half-term holiday"}));
    ts::test::saveScreenshot(calendars, "subscribed-calendars");
    // A whole pass of the sync that showing starts: a source it would fetch is fetched by then.
    QCoro::waitFor(hub.sync(false));
    EXPECT_EQ(fetches, 0);
}

TEST(SourceLinks, OtherLinksAreLeftAlone) {
    // Near misses, each wrong in one way: the right word as a web host, an id that cannot be read,
    // a path with a part too many, a path where none belongs, and a different host. False tells
    // the caller that the link was not handled here.
    for (const char* link : {"https://sources", "tessaly://sources/not-an-id", "tessaly://sources/a/b",
                             "tessaly://subscribed-calendars/x", "tessaly://life"})
        EXPECT_FALSE(openSourcesLink(QUrl(link), nullptr)) << link;
}
