// The Inbox Insights screen over a hub whose mail file is seeded.
#include "Tessaly/Connections/Screens/AddEmailAccountSheet.h"
#include "Tessaly/Connections/Screens/InboxInsightsView.h"
#include "tests/ConnectionsScreens/InsightsFixture.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace insights_test;
using Category = EmailTriage::Category;

namespace inbox_tests {

// An unread question from a named sender, dated two hours before now. Triage puts it among the
// mails that need a reply.
EmailMessage question(const QString& id, const QDateTime& now) {
    return mail(id, QStringLiteral("Ann Lee"), QStringLiteral("ann@example.test"),
                QStringLiteral("Can you review the draft?"), now.addSecs(-7200));
}
// A promotion that is already read and has no sender name. It adds to the noise share but not to
// the unread count, and its row has to fall back on the address.
EmailMessage promo(const QString& id, const QDateTime& now) {
    return mail(id, QString(), QStringLiteral("newsletter@shop.example.test"), QStringLiteral("Weekly deals"),
                now.addSecs(-3600), false);
}

struct InboxScreen {
    // Declared before the view, which works on this fixture's hub and task list, so the fixture is
    // destroyed after it.
    Fixture f;
    std::unique_ptr<InboxInsightsView> view;
    QList<QUrl> opened;

    // Seeds the hub first, then builds the view on it. The clock is replaced so that due dates can
    // be compared exactly, and links are recorded instead of opened.
    explicit InboxScreen(const QList<EmailMessage>& messages) {
        ConnectionsHub& hub = f.hubWith(messages);
        view = std::make_unique<InboxInsightsView>(hub, &f.secretary);
        view->setClock([this] { return f.now; });
        view->setLinkOpener([this](const QUrl& url) { opened << url; });
        view->resize(560, 900);
        view->show();
    }
    QString counter(const QString& label) const { return view->counter(label)->text(); }
    // isVisibleTo() asks whether the widget would show if the view were shown. That makes the
    // answer independent of the window's own state.
    bool shown(QWidget* w) const { return w->isVisibleTo(view.get()); }
    // Walks the same list of sections that the screen defines, so a new section is covered without
    // a change here.
    bool anySection() const {
        for (const auto& s : inbox_insights::classSections())
            if (shown(view->section(s.category))) return true;
        return false;
    }
    // An index past the end is invalid and yields empty data, so callers check the row count or
    // the id where it matters.
    QModelIndex row(Category category, int r) const { return view->sectionList(category)->model()->index(r, 0); }
};

}  // namespace inbox_tests

using namespace inbox_tests;

TEST(InboxInsights, AnEmptyDigestShowsZerosAndTheEmptyState) {
    InboxScreen s({});
    EXPECT_EQ(s.counter("Unread"), "0");
    EXPECT_EQ(s.counter("Need reply"), "0");
    EXPECT_EQ(s.counter("Deadlines"), "0");
    // The share is taken over zero messages here and must still come out as a number.
    EXPECT_EQ(s.counter("Noise"), "0%");
    EXPECT_FALSE(s.anySection());
    EXPECT_FALSE(s.shown(s.view->suggestionsSection()));
    EXPECT_TRUE(s.shown(s.view->emptyState()));
    // Without an account there is nothing to refresh: the empty state offers one.
    auto* add = s.view->findChild<QPushButton*>(QStringLiteral("addEmailAccountButton"));
    ASSERT_TRUE(add);
    EXPECT_TRUE(s.shown(add));
    EXPECT_FALSE(s.shown(s.view->findChild<QLabel*>(QStringLiteral("emptyText"))));
    ts::test::saveScreenshot(*s.view, QStringLiteral("inbox-insights-empty"));
    // Goes through the real button. The sheet is then found as a child of the view, which is how
    // the test gets hold of it to dismiss it.
    add->click();
    auto* sheet = s.view->findChild<AddEmailAccountSheet*>();
    ASSERT_TRUE(sheet);
    EXPECT_TRUE(sheet->isVisible());
    sheet->reject();
}

TEST(InboxInsights, AnAccountWithoutRecentMailIsAskedToRefresh) {
    Fixture f;
    // An account but no messages: this is what separates the hint to refresh from the offer to add
    // an account.
    ConnectionsHub& hub = f.hubWith({}, {{QStringLiteral("gmail"), QStringLiteral("me@gmail.com")}});
    InboxInsightsView view(hub, &f.secretary);
    view.show();
    auto* text = view.findChild<QLabel*>(QStringLiteral("emptyText"));
    EXPECT_TRUE(text->isVisibleTo(&view));
    EXPECT_EQ(text->text(), QStringLiteral("Refresh (F5) to sync your inbox."));
    EXPECT_FALSE(view.findChild<QPushButton*>(QStringLiteral("addEmailAccountButton"))->isVisibleTo(&view));
}

TEST(InboxInsights, FyiMailShowsCountersWithoutSectionsOrEmptyState) {
    // A plain greeting falls in no listed class. The empty state depends on there being no mail at
    // all, not on there being no sections, so a mailbox like this shows counters alone.
    InboxScreen s({mail("m1", "Bo", "bo@example.test", "Hello there", fixedNow().addSecs(-600))});
    EXPECT_EQ(s.counter("Unread"), "1");
    EXPECT_FALSE(s.anySection());
    EXPECT_FALSE(s.shown(s.view->emptyState()));
}

TEST(InboxInsights, SectionsAreCutToFifteenAndNoiseToFive) {
    QList<EmailMessage> messages;
    for (int i = 0; i < 20; ++i) messages << question(QStringLiteral("q%1").arg(i), fixedNow());
    for (int i = 0; i < 20; ++i) messages << promo(QStringLiteral("n%1").arg(i), fixedNow());
    InboxScreen s(messages);
    // Checks the model's own consistency and aborts on a violation, so a broken row count or index
    // cannot pass unnoticed.
    QAbstractItemModelTester tester(s.view->sectionList(Category::needsReply)->model(),
                                    QAbstractItemModelTester::FailureReportingMode::Fatal);
    EXPECT_EQ(s.view->sectionList(Category::needsReply)->model()->rowCount(), 15);
    EXPECT_EQ(s.view->sectionList(Category::noise)->model()->rowCount(), 5);
    EXPECT_EQ(s.counter("Need reply"), "20");  // the counter counts the whole class
    // The twenty questions are unread and the twenty promotions are read, so the unread count is
    // 20 of 40, and the noise share is 20 of 40 as well.
    EXPECT_EQ(s.counter("Unread"), "20");
    EXPECT_EQ(s.counter("Noise"), "50%");
    EXPECT_TRUE(s.shown(s.view->section(Category::needsReply)));
    // A class without messages hides its whole section, heading included.
    EXPECT_FALSE(s.shown(s.view->section(Category::bill)));
    EXPECT_TRUE(s.shown(s.view->suggestionsSection()));
    // The first row keeps digest order; a promotion without a name shows its address.
    EXPECT_EQ(s.row(Category::noise, 0).data(InboxMessageModel::SenderRole).toString(), "newsletter@shop.example.test");
    EXPECT_EQ(s.row(Category::needsReply, 0).data(InboxMessageModel::SenderRole).toString(), "Ann Lee");
    EXPECT_FALSE(s.row(Category::noise, 0).data(InboxMessageModel::HasTaskRole).toBool());
}

TEST(InboxInsights, AddTaskMakesOneTaskPerVisitWithThePriorityOfTheClass) {
    const QDateTime now = fixedNow();
    const QList<EmailMessage> messages{
        question("reply", now),
        mail("deadline", "Ops", "ops@example.test", "Action required: renew your badge", now.addSecs(-60)),
        mail("career", "Rae", "rae@example.test", "Interview with Acme", now.addSecs(-120)),
    };
    InboxScreen s(messages);
    const QModelIndex reply = s.row(Category::needsReply, 0);
    // The buttons are painted by the delegate and are not widgets, so their place is computed from
    // the row's rectangle. The pair holds the add button first and the open button second.
    const auto [addRect, openRect] =
        InboxMessageDelegate::buttonRects(s.view->sectionList(Category::needsReply)->visualRect(reply), reply);
    ASSERT_FALSE(addRect.isEmpty());
    EXPECT_TRUE(openRect.isEmpty());  // no web link
    // Clicks at the computed spot, which tests the delegate's handling of the mouse. The other two
    // tasks are added by calling the view directly.
    clickAt(s.view->sectionList(Category::needsReply), addRect.center());
    EXPECT_TRUE(reply.data(InboxMessageModel::AddedRole).toBool());
    EXPECT_FALSE(s.view->addTask("reply"));  // "Added" cannot be pressed again
    ASSERT_TRUE(s.view->addTask("deadline"));
    ASSERT_TRUE(s.view->addTask("career"));

    const QList<SecretaryTask>& tasks = s.f.secretary.tasks();
    ASSERT_EQ(tasks.size(), 3);
    // The title is built from the sender's name and the subject. The priorities that follow depend
    // on the class: medium for a reply, high for a deadline and for career mail.
    EXPECT_EQ(tasks[0].title, "Reply to Ann Lee: Can you review the draft?");
    EXPECT_EQ(tasks[0].priority, TaskPriority::medium);
    EXPECT_EQ(tasks[0].dueDate, s.f.now);  // no due date found: due at the moment of pressing
    EXPECT_EQ(tasks[1].priority, TaskPriority::high);
    EXPECT_EQ(tasks[2].priority, TaskPriority::high);
    // Counts the tasks read back from storage, so adding one has to save it and not just change
    // the list in memory.
    EXPECT_EQ(s.f.savedTasks().size(), 3);

    // A new visit offers the task again.
    InboxInsightsView again(*s.f.hubs.hub, &s.f.secretary);
    EXPECT_FALSE(
        again.sectionList(Category::needsReply)->model()->index(0, 0).data(InboxMessageModel::AddedRole).toBool());
    EXPECT_TRUE(again.addTask("reply"));
}

TEST(InboxInsights, OpenIsOfferedOnlyForWebLinks) {
    const QDateTime now = fixedNow();
    struct Case {
        const char* link;
        bool opens;
    };
    const QList<Case> cases{{"https://mail.example.test/m/1", true},
                            {"http://mail.example.test/m/2", true},
                            {"message:%3C1234@example.test%3E", false},
                            {"javascript:alert(1)", false},
                            {"file:///etc/passwd", false},
                            {"not a link at all", false}};
    QList<EmailMessage> messages;
    for (int i = 0; i < cases.size(); ++i) {
        // Ids are numbered by case, so row i can be matched to case i. The six messages stay below
        // the section's limit of fifteen.
        EmailMessage m = question(QStringLiteral("m%1").arg(i), now);
        m.webLink = QString::fromUtf8(cases[i].link);
        messages << m;
    }
    InboxScreen s(messages);
    for (int i = 0; i < cases.size(); ++i) {
        const QString id = QStringLiteral("m%1").arg(i);
        const QModelIndex index = s.row(Category::needsReply, i);
        // Stops the test if the order differs, because the checks after it would otherwise compare
        // a message with another one's link.
        ASSERT_EQ(index.data(InboxMessageModel::IdRole).toString(), id);
        EXPECT_EQ(index.data(InboxMessageModel::CanOpenRole).toBool(), cases[i].opens) << cases[i].link;
        // The role decides whether the button is offered, and openMessage() applies the same rule
        // on its own. A refused link returns false and never reaches the opener, as the list of
        // opened links shows.
        EXPECT_EQ(s.view->openMessage(id), cases[i].opens) << cases[i].link;
    }
    EXPECT_EQ(s.opened, (QList<QUrl>{QUrl("https://mail.example.test/m/1"), QUrl("http://mail.example.test/m/2")}));

    // The button is where the delegate draws it.
    s.opened.clear();
    QListView* list = s.view->sectionList(Category::needsReply);
    const QModelIndex first = s.row(Category::needsReply, 0);
    const QRect open = InboxMessageDelegate::buttonRects(list->visualRect(first), first).second;
    ASSERT_FALSE(open.isEmpty());
    // Add and open share the row, so the test also makes sure that this click opens the link and
    // creates no task.
    clickAt(list, open.center());
    EXPECT_EQ(s.opened, QList<QUrl>{QUrl("https://mail.example.test/m/1")});
    EXPECT_TRUE(s.f.secretary.tasks().isEmpty());
}

// Each message of a seeded inbox is counted and listed under its kind.
TEST(InboxInsights, ASeededInboxListsEachMessageUnderItsKind) {
    const QDateTime now = fixedNow();
    QList<EmailMessage> messages{
        mail("r1", "Ann Lee", "ann@example.test", "Can you review the quarterly draft before our call?",
             now.addSecs(-7200), true, QStringLiteral("https://mail.example.test/r1")),
        mail("r2", "", "sam@example.test", "Following up on the lease renewal", now.addDays(-1), false),
        mail("d1", "Ops", "ops@example.test", "Action required: renew your building badge", now.addSecs(-300)),
        mail("b1", "City Power", "billing@power.example.test", "Your invoice is ready", now.addDays(-2), true,
             QStringLiteral("https://power.example.test/bill")),
        mail("c1", "Rae Kim", "rae@example.test", "Interview with Acme next week", now.addSecs(-9000)),
        mail("i1", "Team", "team@example.test", "Invitation: Planning sync", now.addSecs(-4000)),
        promo("n1", now),
        promo("n2", now),
        mail("f1", "Bo", "bo@example.test", "Photos from the weekend", now.addDays(-3), false),
    };
    InboxScreen s(messages);
    // One mail is marked as added before the picture is taken, so both states of the button appear
    // in it. The last checks confirm that its neighbour is unaffected.
    s.view->addTask("r1");
    // Tall enough to give the sections more room, and the events are processed so that the layout
    // is up to date when the picture is saved.
    s.view->resize(560, 1500);
    QCoreApplication::processEvents();
    ts::test::saveScreenshot(*s.view, QStringLiteral("inbox-insights"));
    // Unread are r1, d1, b1, c1 and i1. The other four are read, yet r2 still counts as needing a
    // reply: that class does not depend on the unread flag.
    EXPECT_EQ(s.counter("Unread"), "5");
    EXPECT_EQ(s.counter("Need reply"), "2");
    EXPECT_EQ(s.counter("Deadlines"), "1");
    // 2 of 9 is 22.2 percent, shown without decimals.
    EXPECT_EQ(s.counter("Noise"), "22%");  // two of nine
    // Reads the ids through the model, so the comparison covers both membership and order within a
    // section.
    const auto ids = [&](Category category) {
        QStringList out;
        for (int r = 0; r < s.view->sectionList(category)->model()->rowCount(); ++r)
            out << s.row(category, r).data(InboxMessageModel::IdRole).toString();
        return out;
    };
    EXPECT_EQ(ids(Category::needsReply), (QStringList{"r1", "r2"}));
    EXPECT_EQ(ids(Category::deadline), QStringList{"d1"});
    EXPECT_EQ(ids(Category::bill), QStringList{"b1"});
    EXPECT_EQ(ids(Category::career), QStringList{"c1"});
    EXPECT_EQ(ids(Category::meeting), QStringList{"i1"});
    EXPECT_EQ(ids(Category::noise), (QStringList{"n1", "n2"}));
    // The seeded mails cover each class that has a section. The ninth, f1, belongs to none and is
    // visible in the counters only.
    for (const auto& section : inbox_insights::classSections())
        EXPECT_TRUE(s.shown(s.view->section(section.category))) << section.title.toStdString();
    EXPECT_EQ(s.f.secretary.tasks().size(), 1);
    EXPECT_TRUE(s.row(Category::needsReply, 0).data(InboxMessageModel::AddedRole).toBool());
    EXPECT_FALSE(s.row(Category::needsReply, 1).data(InboxMessageModel::AddedRole).toBool());
}

TEST(InboxInsights, F5FetchesTheMailAndTheListFollows) {
    Fixture f;
    f.hubs.make();
    ASSERT_TRUE(f.hubs.addIMAP(QStringLiteral("me@fastmail.com")));
    InboxInsightsView view(*f.hubs.hub, &f.secretary);
    view.resize(560, 900);
    view.show();
    QApplication::setActiveWindow(&view);
    // A shortcut reaches a window only while it is active, so the test waits for that before
    // pressing F5.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
    view.sectionList(Category::noise)->setFocus();
    // The baseline: the account was added without a mail that needs a reply, so the section must
    // come from the refresh.
    EXPECT_FALSE(view.section(Category::needsReply)->isVisibleTo(&view));

    QTimer gate;  // the fetch waits until the test lets it go on
    gate.setSingleShot(true);
    f.hubs.script.gate = &gate;
    // Cleared after the account was added, so the first entry to appear means that the refresh has
    // reached the mail client.
    f.hubs.script.calls.clear();
    f.hubs.script.imap["me@fastmail.com"] = [&](const IMAPAccount& account, const QString&) {
        EmailMessage m = question(QStringLiteral("fresh"), f.hubs.clock);
        // question() does not know the account. Provider and account id are filled in so that the
        // mail belongs to the account being fetched.
        m.provider = MailProvider::imap;
        m.accountID = account.id;
        return QList<EmailMessage>{m};
    };
    QTest::keyClick(&view, Qt::Key_F5);
    // Checked right after the key press while the gate holds the fetch, so the busy state is
    // certain to be observable. The disabled button keeps a second refresh from being started
    // there.
    EXPECT_TRUE(view.isRefreshing());
    EXPECT_FALSE(view.findChild<QToolButton*>(QStringLiteral("refreshButton"))->isEnabled());
    ASSERT_TRUE(ts::test::waitUntil([&] { return !f.hubs.script.calls.isEmpty(); }, 5000));
    // Started once the fetch is known to be under way. A single-shot timer fired earlier could be
    // over before the fetch began to wait on it.
    gate.start(0);
    ASSERT_TRUE(ts::test::waitUntil([&] { return !view.isRefreshing(); }, 5000));
    // A failed refresh also ends the busy state, so the absence of an error is checked before the
    // new row is.
    EXPECT_FALSE(f.hubs.hub->lastError()) << f.hubs.hub->lastError().value_or(QString()).toStdString();
    EXPECT_TRUE(view.section(Category::needsReply)->isVisibleTo(&view));
    EXPECT_EQ(view.sectionList(Category::needsReply)->model()->index(0, 0).data(InboxMessageModel::IdRole).toString(),
              QStringLiteral("fresh"));
}

TEST(InsightLinks, OnlyTheInboxAndWholePicturePathsAreTheirs) {
    // The path must match as a whole and in case: no segments, another screen's name, an extra
    // segment, a capital letter and a trailing empty segment are each refused. The parent may be
    // null here because no window is opened for them.
    for (const QStringList& path : {QStringList{}, QStringList{"calendar"}, QStringList{"inbox", "extra"},
                                    QStringList{"Inbox"}, QStringList{"whole-picture", ""}})
        EXPECT_FALSE(openInsightScreenLink(path, nullptr)) << path.join(u'/').toStdString();
}
