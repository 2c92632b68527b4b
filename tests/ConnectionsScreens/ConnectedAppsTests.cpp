// Connected Apps over a hub with scripted mail clients: which provider rows show, the
// IMAP and calendar rows, the subtitles, the error row and the links of the rows.
#include "System/Foundation/Calendar.h"
#include "System/Health/HealthStore.h"
#include "System/Paths/Paths.h"
#include "Tessaly/Connections/Screens/AddEmailAccountSheet.h"
#include "Tessaly/Connections/Screens/ConnectedAppsView.h"
#include "Tessaly/Connections/Screens/ConnectionsLinks.h"
#include "Tessaly/Connections/Screens/HealthSection.h"
#include "Tessaly/Design/DisplaySettingsManager.h"
#include "Tessaly/Life/HealthDataService.h"
#include "Tessaly/Life/Screens/LifeHubViews.h"
#include "tests/ConnectionsScreens/ScreenHelpers.h"

#include <QAction>
#include <QApplication>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace hub_test;
using namespace connections_test;
using namespace connections_ui;

namespace {

// The screen over a fixture's hub, a health reader without data and its own display settings.
struct Screen {
    // The screen keeps a reference, so the fixture has to outlive it. The tests declare the
    // fixture first in the same scope and it is destroyed last.
    HubFixture& f;
    // The order of these members matters. The health service is constructed from the preferences
    // and the view is handed the address of the health service, so both must exist before their
    // user and go after it.
    ts::Preferences prefs{ts::test::homeFolder() + QStringLiteral("/screen-prefs.json")};
    HealthDataService health{ts::health::HealthStore::shared(), prefs};
    std::unique_ptr<LifeConnectionsView> view;
    QList<QUrl> opened;

    // Dereferences the fixture's hub, so make() has to run before a Screen is built. Links are
    // recorded in opened instead of being handed to the desktop.
    explicit Screen(HubFixture& fixture) : f(fixture) {
        view =
            std::make_unique<LifeConnectionsView>(*f.hub, LifeConnectionsView::Services{&f.calendar, &health, nullptr});
        view->setLinkOpener([this](const QUrl& url) { opened << url; });
        view->resize(560, 1100);
        settle();
    }
    // Deferred deletes are delivered explicitly because processEvents() does not deliver them
    // outside a running event loop. Without that step a row released with deleteLater() would
    // still be found by findChildren() and counted as present.
    static void settle() {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
    // Describes a row as "name|subtitle|controls", so one comparison covers the text and which
    // control the row carries. The controls part is "connect", "menu", both run together or empty,
    // which also catches a row that has the wrong one.
    QStringList providerRows() const {
        QStringList rows;
        // findChildren() returns hidden widgets too, so a row counts here when it exists, not when
        // it is visible. mid(12) below drops the twelve characters of "providerRow:", leaving
        // "gmail" from "providerRow:gmail".
        for (QWidget* row : view->findChildren<QWidget*>())
            if (row->objectName().startsWith(QStringLiteral("providerRow:")))
                rows << row->objectName().mid(12) + u'|' +
                            row->findChild<QLabel*>(QStringLiteral("providerSubtitle"))->text() + u'|' +
                            (row->findChild<QPushButton*>(QStringLiteral("connectProvider")) ? "connect" : "") +
                            (row->findChild<QToolButton*>(QStringLiteral("providerMenu")) ? "menu" : "");
        return rows;
    }
    // Returns null for an unknown name. Callers use the result unchecked, so a renamed object name
    // crashes the test instead of failing an expectation.
    QWidget* child(const QString& name) const { return view->findChild<QWidget*>(name); }
    // Works for rows built around a FeatureRowLabel. Neither lookup is checked for null.
    QString subtitle(const QString& row) const {
        return view->findChild<QWidget*>(row)->findChild<FeatureRowLabel*>()->subtitleLabel()->text();
    }
    // Joins title and subtitle in model order, so comparisons with this list also fix the order of
    // the rows.
    QStringList rows(QStandardItemModel* model) const {
        QStringList out;
        for (int r = 0; r < model->rowCount(); ++r)
            out << model->item(r)->text() + u'|' + model->item(r)->data(SubtitleRole).toString();
        return out;
    }
};

// An unread IMAP mail from one fixed sender. Subject and snippet are left to the caller because
// the triage counts in the tests below follow from them, and the account id ties the mail to the
// account that fetched it.
EmailMessage mail(const QString& id, const QString& subject, const QString& snippet, const QDateTime& date,
                  const QString& accountID) {
    EmailMessage m = message(id, MailProvider::imap, date, accountID);
    m.subject = subject;
    m.snippet = snippet;
    m.fromAddress = QStringLiteral("bob@example.test");
    m.fromName = QStringLiteral("Bob");
    m.isUnread = true;
    return m;
}

}  // namespace

TEST(ConnectedApps, ProviderRowsFollowClientIdsAndConnections) {
    {  // No client ids, nothing connected: no provider rows and no inbox row.
        // Each block has its own fixture and screen, so connections made in one cannot leak into
        // the next.
        HubFixture f;
        f.make(withClientIDs(f, std::nullopt, std::nullopt));
        Screen s(f);
        EXPECT_EQ(s.providerRows(), QStringList{});
        EXPECT_TRUE(s.child("inboxInsightsRow")->isHidden());
        EXPECT_FALSE(s.child("addEmailButton")->isHidden());
    }
    {  // Outlook's id only: one row to connect.
        HubFixture f;
        f.make(withClientIDs(f, std::nullopt, QStringLiteral("outlook-id")));
        Screen s(f);
        // The exact match proves three things: Gmail, which has no client id, gets no row, an
        // unconnected provider shows its description as subtitle, and it has a connect button but
        // no menu.
        EXPECT_EQ(s.providerRows(), QStringList{"outlook|Outlook.com, Hotmail & Microsoft 365|connect"});
        // Connect signs in through the hub; the row then carries the label and its menu.
        f.script.authorize = [&] { return f.token(3600); };
        // The inbox is empty, yet fetching it still counts as a sync: the row is expected to end
        // up with a sync time.
        f.script.api[MailProvider::outlook] = [] { return MailAPIInbox{}; };
        s.view->findChild<QPushButton*>(QStringLiteral("connectProvider"))->click();
        // Connecting also syncs: the row says so once that is over.
        ASSERT_TRUE(ts::test::waitUntil(
            [&] { return f.hub->mailAccounts().contains(MailProvider::outlook) && !f.hub->isBusy(); }));
        // The wait ends on the hub's state. The widgets may still have pending events, so they are
        // settled before the rows are read.
        s.settle();
        const QStringList rows = s.providerRows();
        // An assertion, not an expectation, because rows[0] below is out of range on an empty
        // list.
        ASSERT_EQ(rows.size(), 1);
        // Compares the start and the end and leaves out the middle, whose wording depends on how
        // long ago the sync was.
        EXPECT_TRUE(rows[0].startsWith("outlook|Outlook · synced ")) << rows[0].toStdString();
        EXPECT_TRUE(rows[0].endsWith("|menu"));
    }
    {  // Gmail connected, then its id withdrawn: the row and its menu stay until Disconnect.
        HubFixture f;
        f.make();
        f.connectGmail();
        // Has to come after connectGmail(), so that the screen is built with a connection but
        // without a client id. The connection alone must be enough for a row.
        f.script.clientID = std::nullopt;
        Screen s(f);
        const QStringList rows = s.providerRows();
        ASSERT_EQ(rows.size(), 1);
        EXPECT_TRUE(rows[0].startsWith("gmail|Gmail · synced ")) << rows[0].toStdString();
        EXPECT_TRUE(rows[0].endsWith("|menu"));
        EXPECT_FALSE(s.child("inboxInsightsRow")->isHidden());
        auto* disconnect = s.view->findChild<QAction*>(QStringLiteral("disconnect"));
        ASSERT_TRUE(disconnect);
        // With the connection gone and no client id, nothing is left to justify the row. It
        // disappears instead of turning back into a connect row, and the inbox row goes with the
        // last account.
        disconnect->trigger();
        s.settle();
        EXPECT_EQ(s.providerRows(), QStringList{});
        EXPECT_FALSE(f.hub->mailAccounts().contains(MailProvider::gmail));
        EXPECT_TRUE(s.child("inboxInsightsRow")->isHidden());
    }
}

TEST(ConnectedApps, IMAPRowsAndTheInboxCounts) {
    HubFixture f;
    f.make(withClientIDs(f, std::nullopt, std::nullopt));
    const QDateTime now = f.clock;
    // Scripts the mailbox before the account is added, because adding it already fetches: the rows
    // and counts below appear without a separate sync call.
    f.script.imap["me@fastmail.com"] = [now](const IMAPAccount& a, const QString&) {
        return QList<EmailMessage>{
            mail("1", "Lunch", "free on Friday?", now.addSecs(-60), a.id),
            mail("2", "Report", "Please send it", now.addSecs(-120), a.id),
            mail("3", "Urgent contract", "", now.addSecs(-180), a.id),
        };
    };
    ASSERT_TRUE(ts::test::run(f.hub->addIMAPAccount("me@fastmail.com", "pw", IMAPPreset::fastmail, {}, 993)));
    // A Gmail address added with an app password is an IMAP account. It belongs in the IMAP list
    // and needs no Google client id, which this fixture lacks.
    ASSERT_TRUE(f.addIMAP(QStringLiteral("her@gmail.com"), QStringLiteral("pw"), IMAPPreset::gmail));
    Screen s(f);
    const QStringList rows = s.rows(s.view->imapModel());
    ASSERT_EQ(rows.size(), 2);
    EXPECT_TRUE(rows[0].startsWith("me@fastmail.com|Fastmail · synced ")) << rows[0].toStdString();
    EXPECT_TRUE(rows[1].startsWith("her@gmail.com|Gmail · synced "));
    // The row colour follows the preset of the account: blue for Fastmail, red for Gmail.
    EXPECT_EQ(s.view->imapModel()->item(0)->data(ColorRole).value<QColor>(), ts::design::systemBlue());
    EXPECT_EQ(s.view->imapModel()->item(1)->data(ColorRole).value<QColor>(), ts::design::systemRed());
    EXPECT_FALSE(s.child("inboxInsightsRow")->isHidden());
    // Traced from the scripted mails: "free on Friday?" and "Please send it" are the two that need
    // a reply, "Urgent contract" is the deadline, and none is a bill.
    EXPECT_EQ(s.subtitle("inboxInsightsRow"), "2 need a reply · 1 deadlines · 0 bills");

    // Delete on the focused row disconnects that account, and only it.
    s.view->show();
    // A widget has keyboard focus only inside the active window, so the window is activated before
    // the list is focused and the focus is asserted.
    QApplication::setActiveWindow(s.view.get());
    s.view->imapList()->setFocus();
    ASSERT_TRUE(s.view->imapList()->hasFocus());
    s.view->imapList()->setCurrentIndex(s.view->imapModel()->index(1, 0));
    s.view->findChild<QAction*>(QStringLiteral("disconnectAction"))->trigger();
    s.settle();
    ASSERT_EQ(f.hub->imapAccounts().size(), 1);
    EXPECT_EQ(f.hub->imapAccounts()[0].email, "me@fastmail.com");
    EXPECT_EQ(s.view->imapModel()->rowCount(), 1);

    // The row's menu disconnects its own account.
    std::unique_ptr<QMenu> menu(s.view->makeIMAPMenu(f.hub->imapAccounts()[0].id));
    // makeIMAPMenu() returns a raw pointer, and the test takes ownership of it so that the menu is
    // freed at the end of the scope.
    ASSERT_TRUE(menu);
    EXPECT_EQ(menu->accessibleName(), "Options for me@fastmail.com");
    // An id that matches no account gives a null menu, so a caller has to check the result before
    // showing it.
    EXPECT_FALSE(s.view->makeIMAPMenu(QStringLiteral("gone")));
    menu->findChild<QAction*>(QStringLiteral("disconnect"))->trigger();
    s.settle();
    EXPECT_TRUE(f.hub->imapAccounts().isEmpty());
    EXPECT_EQ(s.view->imapModel()->rowCount(), 0);
    // The inbox row depends on having a mail account. It hides again once the last one is
    // disconnected.
    EXPECT_TRUE(s.child("inboxInsightsRow")->isHidden());
}

// The service refused the stored sign-in: the row says so and offers a new sign-in, which
// brings the row back to its synced state.
TEST(ConnectedApps, ARefusedSignInAsksToSignInAgain) {
    HubFixture f;
    f.make(withClientIDs(f, QStringLiteral("google-id"), std::nullopt));
    f.connectGmail();
    // Moves the hub's clock two hours on so that the stored token is due for a refresh. The
    // refresh is scripted to throw, which is how the hub learns that the sign-in is no longer
    // accepted.
    f.clock = f.clock.addSecs(7200);
    f.script.refresh = [](const OAuthToken&) -> OAuthToken { throw ConnectionError::signInExpired(); };
    // The outcome of the sync is not asserted here, since it is meant to fail. The row text below
    // is the evidence. The screen is built afterwards and must pick the state up from the hub.
    ts::test::run(f.hub->syncMail());
    Screen s(f);
    // The reason takes the place of the sync time, and the menu stays, so the account can still be
    // disconnected while it is refused.
    EXPECT_EQ(s.providerRows(), QStringList{"gmail|Gmail · The sign-in expired or was revoked. Sign in again.|menu"});
    auto* again = s.view->findChild<QPushButton*>(QStringLiteral("signInAgain"));
    ASSERT_TRUE(again);
    EXPECT_EQ(again->text(), QStringLiteral("Sign in again"));

    f.script.authorize = [&] { return f.token(3600); };
    // Forgets the calls made so far, so that the list checked below holds just what the click
    // causes: one fetch for Gmail.
    f.script.calls.clear();
    again->click();
    // Waits for both conditions, because the sign-in is cleared as one step and the sync that
    // follows keeps the hub busy for longer.
    ASSERT_TRUE(ts::test::waitUntil([&] { return f.hub->signInNeeded().isEmpty() && !f.hub->isBusy(); }));
    s.settle();
    EXPECT_EQ(f.script.calls, QStringList{"gmail"});
    const QStringList rows = s.providerRows();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_TRUE(rows[0].startsWith("gmail|Gmail · synced ")) << rows[0].toStdString();
    EXPECT_FALSE(s.view->findChild<QPushButton*>(QStringLiteral("signInAgain")));
}

// A failed sync leaves the account row's sync time as it was.
TEST(ConnectedApps, AFailedSyncIsNotShownAsSynced) {
    HubFixture f;
    // Starts from the real time because the screen is given no clock in this test. Only the hub's
    // clock is moved, three days back for the first sync and then to the present for the second.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    f.clock = now.addDays(-3);
    f.make();
    ASSERT_TRUE(f.addIMAP(QStringLiteral("me@fastmail.com")));
    f.clock = now;
    // With no scripted mailbox left the next sync fails. The first sync, made when the account was
    // added, has already stored its time.
    f.script.imap.clear();
    ts::test::run(f.hub->syncMail());
    // Guards the test itself: had the sync not failed, an unchanged time would prove nothing.
    ASSERT_TRUE(f.hub->lastError());
    Screen s(f);
    const QString label = f.hub->imapAccounts()[0].providerLabel();
    // Builds the expected text with syncSuffix() itself, so the wording can change freely. What is
    // fixed is the time: three days ago, not the moment of the failed attempt.
    EXPECT_EQ(s.rows(s.view->imapModel()), QStringList{"me@fastmail.com|" + label + syncSuffix(now.addDays(-3), now)});
}

TEST(ConnectedApps, SyncSuffixOnlyWithASync) {
    const QDateTime now(QDate(2026, 12, 16), QTime(12, 0), Qt::UTC);
    // An account that has not synced yet gets no suffix at all, so its subtitle is the label
    // alone.
    EXPECT_EQ(syncSuffix(std::nullopt, now), QString());
    EXPECT_TRUE(syncSuffix(now.addSecs(-7200), now).startsWith(" · synced "));
    // Two hours and one day must read differently. The exact phrases are left open on purpose of
    // the comparison, which checks inequality only.
    EXPECT_NE(syncSuffix(now.addSecs(-7200), now), syncSuffix(now.addDays(-1), now));
}

// The default time zone is shared by the whole process. The fixture sets UTC so that days and
// weeks do not depend on the machine, and hands back a default-constructed zone afterwards so that
// the setting does not reach other tests.
class ConnectedAppsCalendar : public testing::Test {
protected:
    void SetUp() override { ts::Calendar::setDefaultTimeZone(QTimeZone::utc()); }
    void TearDown() override { ts::Calendar::setDefaultTimeZone(QTimeZone()); }
};

TEST_F(ConnectedAppsCalendar, StatesAndRows) {
    HubFixture f;
    const QString vdir = f.store.folder();
    // Lays out a calendar as the store reads it: a folder with a displayname file and, for an
    // account's calendar, a source file with JSON. A null source means no such file, which makes
    // the calendar a local one. The folder is created first because the files are written inside
    // it.
    const auto folder = [&](const char* id, const char* title, const char* source) {
        QDir().mkpath(vdir + u'/' + id);
        ts::paths::writeFileAtomically(vdir + u'/' + id + QStringLiteral("/displayname"), title);
        if (source) ts::paths::writeFileAtomically(vdir + u'/' + id + QStringLiteral("/source"), source);
    };
    folder("home", "Home", nullptr);
    // A Wednesday morning: late in the day no 90-minute block is left, whatever the calendar holds.
    f.clock = QDateTime(QDate(2026, 12, 16), QTime(9, 0), Qt::UTC);
    // The refusal is in place before the hub is made, so the first request for access runs into
    // it.
    f.store.setAuthorizationStatus(ts::calendar::EntityType::event, ts::calendar::AuthorizationStatus::denied);
    f.make();
    Screen s(f);
    s.view->allowCalendarAccess();  // refused
    s.settle();
    // The two access widgets are alternatives: exactly one is visible in each state checked here,
    // and the checks further down expect the reverse.
    EXPECT_FALSE(s.child("noCalendarAccess")->isHidden());
    EXPECT_TRUE(s.child("calendarAccess")->isHidden());

    // Granting access in the store is not enough for this test to see rows. The request is
    // repeated on the view, which starts the read that the wait below is for.
    f.store.setAuthorizationStatus(ts::calendar::EntityType::event, ts::calendar::AuthorizationStatus::fullAccess);
    s.view->allowCalendarAccess();
    // The hub reads the calendar on a worker.
    ASSERT_TRUE(ts::test::waitUntil([&] { return s.view->calendarModel()->rowCount() > 0; }));
    s.settle();
    EXPECT_TRUE(f.hub->calendarAuthorized());
    EXPECT_TRUE(s.child("noCalendarAccess")->isHidden());
    EXPECT_FALSE(s.child("calendarAccess")->isHidden());
    EXPECT_EQ(s.rows(s.view->calendarModel()), QStringList{"This computer|On this device · 1 calendar"});
    EXPECT_FALSE(s.child("googleCalendarHint")->isHidden());
    // The calendar has no events, so the meeting minutes are zero, and the remaining day is free
    // enough that it does not count as lacking focus time.
    EXPECT_EQ(s.subtitle("calendarInsightsRow"), "0.0 h of meetings this week · 0 days without focus time");
    QUrl folderOpened;
    // Replaces the opener so that the click records the folder instead of opening a file manager.
    s.view->setFolderOpener([&](const QUrl& url) { folderOpened = url; });
    static_cast<QPushButton*>(s.child("addGoogleCalendarButton"))->click();
    EXPECT_EQ(folderOpened, QUrl::fromLocalFile(vdir));

    // A Google account present: no hint.
    folder("google", "Personal", R"({"title": "me@gmail.com", "type": "caldav"})");
    // The new folder was written directly to disk, so the digest is loaded again explicitly before
    // the rows are compared.
    ts::test::run(f.hub->loadCalendarDigest());
    s.settle();
    EXPECT_EQ(s.view->calendarModel()->rowCount(), 2);
    EXPECT_TRUE(s.child("googleCalendarHint")->isHidden());
    const QList<QStandardItem*> google = s.view->calendarModel()->findItems("me@gmail.com");
    ASSERT_EQ(google.size(), 1);
    EXPECT_EQ(google[0]->data(SymbolRole).toString(), "g.circle.fill");
    EXPECT_EQ(google[0]->data(SubtitleRole).toString(), "Google · 1 calendar");
}

TEST(ConnectedApps, Subtitles) {
    // The singular belongs to one calendar alone. Zero takes the plural just as three does.
    struct {
        int calendars;
        const char* text;
    } counts[] = {{0, "Google · 0 calendars"}, {1, "Google · 1 calendar"}, {3, "Google · 3 calendars"}};
    for (const auto& c : counts) EXPECT_EQ(calendarRowSubtitle({"me", "Google", c.calendars, true}), c.text);

    CalendarDigest digest;
    // Three workdays, 14 to 16 December, with 150 meeting minutes each: 450 minutes make 7.5
    // hours. The longest free stretch is 60 minutes, too short for a 90-minute block, so all three
    // days lack focus time.
    for (int day = 0; day < 3; ++day) {
        CalendarDayLoad load;
        load.date = QDateTime(QDate(2026, 12, 14 + day), QTime(0, 0), Qt::UTC);
        load.isWorkday = true;
        load.meetingMinutes = 150;
        load.longestFreeMinutes = 60;
        digest.days << load;
    }
    EXPECT_EQ(calendarSubtitle(digest), "7.5 h of meetings this week · 3 days without focus time");

    SocialDigest social;
    social.total30 = 57;
    // With no platform connected the subtitle lists what could be connected, and the total of 57
    // actions is ignored.
    EXPECT_EQ(socialSubtitle({}, social), "Instagram, X, LinkedIn, TikTok, YouTube, Bluesky & more");
    // The entries hold empty data. They still count as connected, because the number comes from
    // the map's size, while the 57 comes from the digest.
    QMap<SocialPlatform, SocialPlatformData> two{{SocialPlatform::x, {}}, {SocialPlatform::linkedin, {}}};
    EXPECT_EQ(socialSubtitle(two, social), "2 connected · 57 actions in 30 days");
}

TEST(ConnectedApps, ErrorRowComesFirstAndRowsOpenTheirLinks) {
    HubFixture f;
    f.make();
    Screen s(f);
    EXPECT_TRUE(s.child("errorRow")->isHidden());
    // The address has no at sign and is refused as incomplete. The screen already exists at this
    // point, so the error row has to appear in response to the hub's change.
    ts::test::run(f.hub->addIMAPAccount("no-at-sign", "pw", IMAPPreset::other, {}, 993));
    EXPECT_FALSE(s.child("errorRow")->isHidden());
    EXPECT_EQ(s.view->findChild<QLabel*>("errorRowText")->text(), ConnectionsHub::kIncompleteIMAPText);
    auto* body = s.view->findChild<QScrollArea*>()->widget();
    // Position is checked in the layout, not on screen, so the test does not depend on the window
    // being shown.
    EXPECT_EQ(body->layout()->itemAt(0)->widget(), s.child("errorRow"));

    EXPECT_EQ(s.subtitle("socialRow"), "Instagram, X, LinkedIn, TikTok, YouTube, Bluesky & more");
    // The order of the names is the order of the expected links. click() also works on a hidden
    // button, which matters for the inbox row: without a mail account it is hidden.
    for (const char* row : {"socialRow", "holisticRow", "calendarInsightsRow", "inboxInsightsRow"})
        static_cast<QPushButton*>(s.child(row))->click();
    EXPECT_EQ(s.opened,
              (QList<QUrl>{QUrl("tessaly://connected-apps/social"), QUrl("tessaly://connected-apps/whole-picture"),
                           QUrl("tessaly://connected-apps/calendar"), QUrl("tessaly://connected-apps/inbox")}));

    // Ctrl+N's action opens the sheet once.
    AddEmailAccountSheet* sheet = s.view->addEmailAccount();
    // A second request returns the sheet that is already open, so pressing the shortcut repeatedly
    // does not stack dialogs.
    EXPECT_EQ(s.view->addEmailAccount(), sheet);
    EXPECT_TRUE(sheet->isModal());
    sheet->reject();
}

TEST(ConnectedApps, LinksOpenTheScreenAndTheSheet) {
    // The link opener puts its windows under this widget. That lets the test find them by name and
    // lets them go with the root.
    QWidget root;
    // Three refusals, each with a different part wrong: the scheme, the host, and a path that
    // names no screen. A false result tells the caller that the link was not handled.
    EXPECT_FALSE(openConnectionsLink(QUrl("https://connected-apps/"), &root));
    EXPECT_FALSE(openConnectionsLink(QUrl("tessaly://sources"), &root));
    EXPECT_FALSE(openConnectionsLink(QUrl("tessaly://connected-apps/unknown"), &root));
    ASSERT_TRUE(openConnectionsLink(QUrl("tessaly://connected-apps"), &root));
    auto* window = root.findChild<QWidget*>(QStringLiteral("window:Connected Apps"));
    ASSERT_TRUE(window);
    auto* view = window->findChild<LifeConnectionsView*>();
    ASSERT_TRUE(view);
    EXPECT_FALSE(view->sheet());
    ASSERT_TRUE(openConnectionsLink(QUrl("tessaly://connected-apps/add-email"), &root));
    // The second link reuses the window already open: there is still one view, and the sheet
    // appears on that same view.
    EXPECT_EQ(root.findChildren<LifeConnectionsView*>().size(), 1);
    ASSERT_TRUE(view->sheet());
    // Dismisses the modal sheet before closing the window that it belongs to.
    view->sheet()->reject();
    window->close();
}

// Every kind of connection at once: each has its row.
TEST_F(ConnectedAppsCalendar, EveryKindOfConnectionHasItsRow) {
    HubFixture f;
    const QString vdir = f.store.folder();
    for (const auto& [id, title, source] :
         {std::tuple{"home", "Home", ""},
          std::tuple{"google", "Personal", R"({"title": "me@gmail.com", "type": "caldav"})"},
          std::tuple{"work", "Work", R"({"title": "me@corp.example", "type": "exchange"})"}}) {
        QDir().mkpath(vdir + u'/' + id);
        ts::paths::writeFileAtomically(vdir + u'/' + id + QStringLiteral("/displayname"), title);
        // Looks at the first character of source, so unlike the lambda in the test above, this
        // loop must not be given a null pointer.
        if (*source) ts::paths::writeFileAtomically(vdir + u'/' + id + QStringLiteral("/source"), source);
    }
    f.store.setAuthorizationStatus(ts::calendar::EntityType::event, ts::calendar::AuthorizationStatus::fullAccess);
    f.make();
    f.connectGmail();
    const QDateTime now = f.clock;
    f.script.imap["me@fastmail.com"] = [now](const IMAPAccount& a, const QString&) {
        return QList<EmailMessage>{mail("1", "Lunch", "free on Friday?", now.addSecs(-60), a.id),
                                   mail("3", "Urgent contract", "", now.addSecs(-180), a.id)};
    };
    ASSERT_TRUE(ts::test::run(f.hub->addIMAPAccount("me@fastmail.com", "pw", IMAPPreset::fastmail, {}, 993)));
    ts::test::run(f.hub->loadCalendarDigest());
    // Comes after the successful steps, so that its error is what the hub holds when the screen is
    // built.
    ts::test::run(f.hub->addIMAPAccount("broken", "pw", IMAPPreset::other, {}, 993));  // the error row
    // Built last on purpose of coverage: the screen has to show accounts, calendars and an error
    // that all existed before it, with no change signal to prompt it.
    Screen s(f);
    s.view->show();
    s.settle();
    // Gmail is connected and carries the menu, Outlook merely has a client id and offers to
    // connect. The sync is recent enough to read "now".
    EXPECT_EQ(s.providerRows(),
              (QStringList{"gmail|Gmail · synced now|menu", "outlook|Outlook.com, Hotmail & Microsoft 365|connect"}));
    EXPECT_EQ(s.rows(s.view->imapModel()), QStringList{"me@fastmail.com|Fastmail · synced now"});
    // The rows do not follow the order in which the folders were made: the local calendar is
    // first, then the Exchange account, although the Google folder was written before it.
    EXPECT_EQ(s.rows(s.view->calendarModel()),
              (QStringList{"This computer|On this device · 1 calendar",
                           "me@corp.example|Exchange / Outlook · 1 calendar", "me@gmail.com|Google · 1 calendar"}));
    // One question and one urgent subject. The wording does not change for a count of one.
    EXPECT_EQ(s.subtitle("inboxInsightsRow"), "1 need a reply · 1 deadlines · 0 bills");
    // The account that could not be added: its reason at the top.
    ASSERT_TRUE(f.hub->lastError());
    EXPECT_FALSE(s.child("errorRow")->isHidden());
    EXPECT_EQ(s.view->findChild<QLabel*>(QStringLiteral("errorRowText"))->text(), *f.hub->lastError());
    ts::test::saveScreenshot(*s.view, QStringLiteral("connected-apps"));
}
