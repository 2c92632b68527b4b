/*
 * Builds the dashboard's widgets over the real managers and checks what a user would see and
 * click. The view makes its cards in passes of the event loop, so the tests show it, wait until
 * the model has loaded and no card is pending, and then look widgets up by object name. Several
 * tests watch the passes themselves: their order, where the first build stops, which cards a
 * change replaces, and what is painted when. The rest follow clicks into the sheets, the email
 * composer and its assistant. View factories, the mail opener and the shared sources are static,
 * so tests that replace them put them back.
 */
#include "Tessaly/Assistant/DayContext.h"
#include "Tessaly/Assistant/TodayAIFeatures.h"
#include "Tessaly/Design/DisplaySettingsManager.h"
#include "Tessaly/Design/Screens/ShareDialog.h"
#include "Tessaly/Life/AppRouter.h"
#include "Tessaly/Secretary/CalendarManager.h"
#include "Tessaly/Secretary/ExpenseTracker.h"
#include "Tessaly/Secretary/Screens/EmailComposerView.h"
#include "Tessaly/Secretary/Screens/SecretaryDashboardModel.h"
#include "Tessaly/Secretary/Screens/SecretaryDashboardView.h"
#include "Tessaly/Secretary/Screens/SecretaryLists.h"
#include "Tessaly/Secretary/Screens/SecretaryRows.h"
#include "Tessaly/Secretary/SecretaryManager.h"
#include "tests/Secretary/RecordingEngine.h"
#include "tests/Secretary/SecretaryFixture.h"
#include "tests/Support/SecretaryRecordBuilders.h"

#include "System/Foundation/WorkerPool.h"
#include "Tessaly/AI/LLMError.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>
#include <array>

namespace secretary_dashboard_view_tests {

using secretary_fixture::RecordingEngine;
using secretary_fixture::SecretaryFixture;
using namespace ts::calendar;

// Gives a fixed life score and the items a test sets. The other figures come from the base class,
// whose chores and renewals both show as 0 in the tiles.
struct ItemSources : DashboardSources {
    QList<DashboardAttentionItem> items;
    QList<DashboardAttentionItem> attentionItems() const override { return items; }
    std::optional<int> lifeScore() const override { return 72; }
};

template <typename T>
QList<T*> visible(QWidget& root, const QString& name = {}) {
    // Asks whether each widget would be visible if the root were, so the answer does not depend on
    // the window being on screen. The result keeps the order in which Qt walks the children, which
    // tests that pick a row or button by index rely on.
    QList<T*> out;
    for (T* w : root.findChildren<T*>(name))
        if (w->isVisibleTo(&root)) out << w;
    return out;
}

// The managers, sources and router are members, so they outlive the views that tests create as
// locals from references to them.
struct DashboardViewTest : SecretaryFixture {
    SecretaryManager secretary{store, clockFunction()};
    ExpenseTracker tracker{store, clockFunction()};
    CalendarStore calendarStore{ts::test::homeFolder() + QStringLiteral("/vdir"), preferences};
    std::unique_ptr<CalendarManager> calendar;
    ItemSources sources;
    AppRouter router;
    RecordingEngine engine;

    void SetUp() override {
        SecretaryFixture::SetUp();
        // The cached text outlives a test; left in place it could be shown here without the engine
        // being asked.
        briefingCache().reset();
        calendarStore.setAuthorizationStatus(EntityType::event, AuthorizationStatus::fullAccess);
        calendar = std::make_unique<CalendarManager>(calendarStore);
    }
    std::unique_ptr<SecretaryDashboardView> dashboard() {
        auto view = std::make_unique<SecretaryDashboardView>(secretary, *calendar, sources, router,
                                                             DisplaySettingsManager::shared());
        // Replaced before the view is shown, because the appearance gathers this context. The text
        // is fixed, so within one day the cache key stays the same.
        view->model().setDayContext([]() -> QCoro::Task<QString> { co_return QStringLiteral("DATE: now\nday"); });
        return view;
    }
    // One task and one reminder are enough for both the tasks card and the reminders card to
    // appear.
    void seedATaskAndAReminder() {
        secretary.addTask(ts::test::makeTask(QStringLiteral("Water the garden")));
        secretary.addReminder(ts::test::makeReminder(QStringLiteral("Call Mum"), clock.addDays(1)));
    }
    // The model has to finish loading first, since what it loads can ask for more cards. An
    // assertion that fails in here ends just this helper; the test goes on with the failure noted.
    void showAndSettle(SecretaryDashboardView& view) {
        view.show();
        ASSERT_TRUE(ts::test::waitUntil([&] { return !view.model().isLoading(); }));
        settle(view);
    }
    // Cards are built one a turn: every one is there once none waits.
    static void settle(SecretaryDashboardView& view) {
        // Gives a change made just before the call time to reach the view. Asked at once,
        // cardsPending() could still say no because the rebuild has not been requested yet.
        QTest::qWait(20);
        ASSERT_TRUE(ts::test::waitUntil([&] { return !view.cardsPending(); }));
        // Handles what the last card posted, such as layout work, before sizes and rows are looked
        // at.
        QApplication::processEvents();
    }
};

// The day as the user keeps it: today at 09:30 in Berlin (the rows word times against the real clock).
TEST_F(DashboardViewTest, ShowsTheSeededDayInItsCards) {
    const QDate today = QDateTime::currentDateTimeUtc().toTimeZone(secretary_fixture::berlin()).date();
    clock = QDateTime(today, QTime(9, 30), secretary_fixture::berlin());
    // Hides the fixture's function of the same name. The day number is taken relative to 6, so 6
    // is today, 5 is yesterday and 31 lies 25 days ahead.
    const auto at = [&](int dayOffset, int hour, int minute) {
        return QDateTime(today.addDays(dayOffset - 6), QTime(hour, minute), secretary_fixture::berlin()).toUTC();
    };
    const auto task = [&](const QString& title, TaskPriority priority, std::optional<QDateTime> due,
                          TaskCategory category) {
        SecretaryTask t;
        t.id = QUuid::createUuid();
        t.title = title;
        t.priority = priority;
        t.category = category;
        t.dueDate = due;
        t.createdAt = clock;
        secretary.addTask(t);
    };
    // Six open tasks, one more than the card has rows. This one was due yesterday and is the 1 in
    // the overdue tile.
    task(QStringLiteral("Send the quarterly report"), TaskPriority::urgent, at(5, 17, 0), TaskCategory::work);
    task(QStringLiteral("Book flights to Lisbon"), TaskPriority::high, at(6, 18, 0), TaskCategory::personal);
    task(QStringLiteral("Review Anna's pull request"), TaskPriority::high, at(7, 12, 0), TaskCategory::work);
    task(QStringLiteral("Call the insurance"), TaskPriority::medium, std::nullopt, TaskCategory::call);
    task(QStringLiteral("Renew gym membership"), TaskPriority::low, at(10, 9, 0), TaskCategory::personal);
    task(QStringLiteral("Sort the photo archive"), TaskPriority::low, std::nullopt, TaskCategory::general);
    // Four meetings are added while the card shows three. Only meetings held in person get a
    // location.
    const auto meeting = [&](const QString& title, int hour, bool isVirtual, int attendees) {
        Meeting m;
        m.id = QUuid::createUuid();
        m.title = title;
        m.startTime = at(6, hour, 0);
        m.isVirtual = isVirtual;
        if (!isVirtual) m.location = QStringLiteral("Room 4");
        for (int i = 0; i < attendees; ++i) m.attendees << QStringLiteral("person%1@example.org").arg(i);
        m.createdAt = clock;
        ASSERT_TRUE(secretary.addMeeting(m));
    };
    meeting(QStringLiteral("Design review"), 11, false, 4);
    meeting(QStringLiteral("1:1 with Sam"), 14, true, 1);
    meeting(QStringLiteral("Budget sync"), 16, true, 3);
    meeting(QStringLiteral("Team retro"), 17, false, 6);
    const auto reminder = [&](const QString& title, const QDateTime& when) {
        SecretaryReminder r;
        r.id = QUuid::createUuid();
        r.title = title;
        r.reminderDate = when;
        r.createdAt = clock;
        secretary.addReminder(r);
    };
    reminder(QStringLiteral("Pick up the dry cleaning"), at(6, 18, 30));
    reminder(QStringLiteral("Water the plants"), at(7, 8, 0));
    reminder(QStringLiteral("Mum's birthday"), at(9, 9, 0));
    // The fourth reminder by date, which the card's three rows leave out.
    reminder(QStringLiteral("Pay the rent"), at(31, 9, 0));
    Expense lunch;
    lunch.id = QUuid::createUuid();
    lunch.title = QStringLiteral("Client lunch");
    lunch.amount = 48.5;
    lunch.category = ExpenseCategory::meals;
    lunch.date = clock;
    ASSERT_TRUE(tracker.addExpense(lunch));
    auto cal = calendarStore.createCalendar(QStringLiteral("Home"));
    ASSERT_TRUE(cal);
    // The second event has no title and must still get its line. The first is at 08:00, before the
    // clock's 09:30, so events already past stay listed for the day.
    for (const auto& [title, hour] : {std::pair{QStringLiteral("Dentist"), 8}, std::pair{QString(), 19}}) {
        Event e;
        e.calendarIdentifier = cal->identifier;
        e.title = title;
        e.startDate = at(6, hour, 0);
        e.endDate = e.startDate.addSecs(1800);
        ASSERT_TRUE(calendarStore.saveEvent(e));
    }
    engine.answer = QStringLiteral(
        "The **quarterly report** is overdue since yesterday; send it before the 11:00 design review. Then book the "
        "Lisbon flights, due tonight.");

    auto view = dashboard();
    view->resize(900, 1000);
    showAndSettle(*view);

    EXPECT_EQ(view->model().aiBriefing(), engine.answer);
    auto ai = visible<QLabel>(*view, QStringLiteral("aiBriefing"));
    ASSERT_EQ(ai.size(), 1);
    // The engine's double asterisks arrive as bold markup in the label, while the model keeps the
    // answer unchanged.
    EXPECT_TRUE(ai[0]->text().contains(QStringLiteral("<b>quarterly report</b>")));
    // The sources hold no attention items, and then the card is left out instead of being shown
    // empty.
    EXPECT_EQ(visible<QWidget>(*view, QStringLiteral("attentionCard")).size(), 0);
    EXPECT_EQ(visible<QLabel>(*view, QStringLiteral("calendarEvent")).size(), 2);
    // The cards cut their lists short: three of four meetings, five of six tasks and three of four
    // reminders.
    EXPECT_EQ(visible<MeetingRowView>(*view).size(), 3);
    EXPECT_EQ(visible<TaskRowView>(*view).size(), 5);
    EXPECT_EQ(visible<ReminderRowView>(*view).size(), 3);
    EXPECT_EQ(visible<SecretaryActionButton>(*view).size(), 6);
    QStringList values;
    for (auto* card : view->findChildren<ts::design::TSStatCard*>())
        values << card->valueText() + u'/' + card->labelText();
    EXPECT_EQ(values, (QStringList{QStringLiteral("1/Overdue"), QStringLiteral("0/Chores Due"),
                                   QStringLiteral("0/Renewals"), QStringLiteral("72/Life Score")}));
    // The briefing's lines: each sign a drawn picture beside the rest of its line, which the
    // text label still names whole.
    const auto briefing = secretary.dailyBriefing();
    ASSERT_TRUE(briefing);
    const auto highlights = visible<QLabel>(*view, QStringLiteral("briefingHighlight"));
    QList<QPixmap> signs;
    QStringList lines;
    // Counts the lines that carry a sign; the underscore is there because the plain word is a
    // keyword.
    qsizetype signed_ = 0;
    for (auto* label : highlights) {
        const QString name = label->accessibleName();
        // A line with a sign shows its text without it and keeps the whole line as its accessible
        // name. A line without a sign has no such name, so its text is already complete.
        lines << (name.isEmpty() ? label->text() : name);
        if (name.isEmpty()) continue;
        ++signed_;
        // The sign is what stands before the first space, and the rest must equal the visible
        // text.
        EXPECT_TRUE(SecretaryManager::briefingSigns().contains(name.section(u' ', 0, 0)));
        EXPECT_EQ(name.section(u' ', 1), label->text());
        auto* line = dynamic_cast<BriefingLineLabel*>(label);
        ASSERT_NE(line, nullptr) << name.toStdString();
        signs << line->sign();
        // The text starts beside the sign, not over it.
        EXPECT_GE(line->contentsRect().left(), line->sign().deviceIndependentSize().width());
    }
    // Put back together, the lines must match the manager's highlights in wording and in order.
    EXPECT_EQ(lines, briefing->highlights);
    ASSERT_EQ(signed_, 4) << "the seeded day has an overdue task, meetings, a task and a reminder due";
    for (const QPixmap& sign : signs) {
        const QImage picture = sign.toImage();
        ASSERT_FALSE(picture.isNull());
        // A picture can exist and still be fully transparent, so at least one pixel must have some
        // opacity before the sign counts as drawn.
        bool drawn = false;
        for (int y = 0; y < picture.height() && !drawn; ++y)
            for (int x = 0; x < picture.width() && !drawn; ++x) drawn = qAlpha(picture.pixel(x, y)) > 0;
        EXPECT_TRUE(drawn);
    }
    ts::test::saveScreenshot(*view, QStringLiteral("today-dashboard"));
    ts::test::saveScreenshot(*view->findChild<QWidget*>(QStringLiteral("dashboardColumn")),
                             QStringLiteral("today-dashboard-column"));

    // Completing a task from its row brings the next one into the five.
    auto rows = visible<TaskRowView>(*view);
    // Aims at the middle of the check mark's own area, as a click elsewhere on the row need not
    // complete the task.
    QTest::mouseClick(rows[0], Qt::LeftButton, {}, secretary::taskCheckRect(rows[0]->rect()).center());
    settle(*view);
    // The rows are looked up again because completing a task rebuilds the card and the old
    // pointers may be gone. Of six tasks five remain open, so the one that did not fit before is
    // now last.
    rows = visible<TaskRowView>(*view);
    ASSERT_EQ(rows.size(), 5);
    EXPECT_EQ(rows.last()->task().title, QStringLiteral("Sort the photo archive"));

    // "See All" shows the full list over the column, with a way back.
    QPushButton* seeAll = nullptr;
    // The "See All" buttons share one object name, so the accessible name tells which list each
    // opens.
    for (auto* b : visible<QPushButton>(*view, QStringLiteral("seeAll")))
        if (b->accessibleName() == QStringLiteral("See All Today's Meetings")) seeAll = b;
    ASSERT_NE(seeAll, nullptr);
    seeAll->click();
    ASSERT_TRUE(qobject_cast<MeetingsListView*>(view->presented()));
    EXPECT_TRUE(view->presented()->isVisible());
    view->back();
    EXPECT_TRUE(visible<QWidget>(*view, QStringLiteral("briefingCard")).size() == 1);
}

// The cards of the column, top first, left out those on their way out.
QStringList columnCards(SecretaryDashboardView& view) {
    QStringList names;
    // Reads the layout and not the child list, because the layout has the cards in the order they
    // appear.
    QLayout* column = view.findChild<QWidget*>(QStringLiteral("dashboardColumn"))->layout();
    // Items without a widget, such as spacing, are skipped. The test for hidden cards looks at the
    // card's own flag, so it also works before the window has been shown.
    for (int i = 0; i < column->count(); ++i)
        if (QWidget* card = column->itemAt(i)->widget(); card && !card->isHidden()) names << card->objectName();
    return names;
}

// Plain stand-ins for the views of the top cards, while the test runs.
struct TopCardStandIns {
    static constexpr std::array names{"DontForgetCard", "CommandCenterSection"};
    // Registers factories that make empty widgets of known name and height, so the two top cards
    // need nothing that their real views would. The captured name points to a string literal and
    // stays valid for as long as the factory is kept.
    TopCardStandIns() {
        for (const char* name : names)
            SecretaryDashboardView::setViewFactory(QString::fromLatin1(name), [name](const Meeting*, auto) {
                auto* card = new QWidget;
                card->setObjectName(QString::fromLatin1(name));
                card->setMinimumHeight(40);
                return card;
            });
    }
    // The factories are static and would reach the tests that follow; an empty function takes each
    // one out again.
    ~TopCardStandIns() {
        for (const char* name : names) SecretaryDashboardView::setViewFactory(QString::fromLatin1(name), {});
    }
};

// Every card of a day with a task and a reminder (seedATaskAndAReminder), in order.
QStringList everyCard() {
    // There is no attention card in this list because the sources have no items, and no meetings
    // or calendar events because none were added.
    return {QStringLiteral("DontForgetCard"), QStringLiteral("CommandCenterSection"),
            QStringLiteral("briefingCard"),   QStringLiteral("statisticsStrip"),
            QStringLiteral("planMyDay"),      QStringLiteral("quickActions"),
            QStringLiteral("tasksCard"),      QStringLiteral("remindersCard")};
}

// One card a pass, top cards first, each pass two turns of the event loop after the last
// (the turn between is left to the paint); a change while the rest wait is built once, as
// it is then, and the cards it made stale go.
TEST_F(DashboardViewTest, CardsComeOneATurnInOrderAndAChangeMeanwhileLeavesNoStaleCard) {
    using ts::test::makeTask;
    secretary.addTask(makeTask(QStringLiteral("Water the garden")));
    secretary.addReminder(ts::test::makeReminder(QStringLiteral("Call Mum"), clock.addDays(1)));
    const TopCardStandIns tops;
    // Two rounds of posted events make one pass: the first is the turn left to the paint, the
    // second builds the next card.
    const auto pass = [] {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents();
    };

    auto view = dashboard();
    // The window is not shown in this test, so the cards come through the passes alone and not
    // through the build that happens at the first show.
    view->resize(800, 900);
    // The page's own build is a turn of its own: the cards follow it.
    EXPECT_TRUE(columnCards(*view).isEmpty());
    EXPECT_TRUE(view->cardsPending());
    QCoreApplication::sendPostedEvents();
    // Of the two turns in the first pass this is the idle one, so the column has to be empty
    // still.
    EXPECT_TRUE(columnCards(*view).isEmpty()) << "the turn after a pass builds nothing";
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(columnCards(*view), QStringList{QStringLiteral("DontForgetCard")});
    pass();
    EXPECT_EQ(columnCards(*view),
              (QStringList{QStringLiteral("DontForgetCard"), QStringLiteral("CommandCenterSection")}));
    EXPECT_TRUE(view->cards().isEmpty()) << "the top cards are not among the cards below them";
    EXPECT_FALSE(view->showsContent());
    pass();
    // Skips the two top cards, so the comparison is about those below them.
    EXPECT_EQ(columnCards(*view).mid(2), QStringList{QStringLiteral("briefingCard")});
    EXPECT_TRUE(view->cardsPending());
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(columnCards(*view).mid(2), QStringList{QStringLiteral("briefingCard")});
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(columnCards(*view).mid(2),
              (QStringList{QStringLiteral("briefingCard"), QStringLiteral("statisticsStrip")}));

    // Two days overdue, so it changes the tile strip, which is already built, as well as the tasks
    // card, which is still waiting.
    secretary.addTask(makeTask(QStringLiteral("File the tax return"), TaskPriority::medium, TaskCategory::general,
                               clock.addDays(-2)));
    settle(*view);
    // Replaced cards stay children of the view until their deferred deletion is delivered. Without
    // this the searches below would also count the widgets of the old cards.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(columnCards(*view), (QStringList{QStringLiteral("DontForgetCard"), QStringLiteral("CommandCenterSection"),
                                               QStringLiteral("briefingCard"), QStringLiteral("statisticsStrip"),
                                               QStringLiteral("planMyDay"), QStringLiteral("quickActions"),
                                               QStringLiteral("tasksCard"), QStringLiteral("remindersCard")}));
    // Four tiles mean one strip: a stale strip left behind would bring the number to eight.
    EXPECT_EQ(view->findChildren<ts::design::TSStatCard*>().size(), 4);
    auto* overdue = view->findChild<ts::design::TSStatCard*>(QStringLiteral("statOverdue"));
    ASSERT_NE(overdue, nullptr);
    EXPECT_EQ(overdue->valueText() + u'/' + overdue->labelText(), QStringLiteral("1/Overdue"));
    QStringList titles;
    // Searches all children and not just the visible ones, so a row in a hidden leftover card
    // would turn up as a duplicate title.
    for (auto* row : view->findChildren<TaskRowView*>()) titles << row->task().title;
    titles.sort();
    EXPECT_EQ(titles, (QStringList{QStringLiteral("File the tax return"), QStringLiteral("Water the garden")}));
    EXPECT_EQ(view->findChildren<ReminderRowView*>().size(), 1);
}

// A card is built anew when a record it shows changes, and kept when only records it does not
// show change (the tasks card shows the first five open tasks, the reminders card the next
// three reminders).
TEST_F(DashboardViewTest, ACardIsBuiltAnewWhenARecordItShowsChangesAndOnlyThen) {
    QList<SecretaryTask> tasks;
    // Seven tasks against five rows leave "Task 7" out of view, and four reminders against three
    // rows leave out the last by date.
    for (int i = 1; i <= 7; ++i) tasks.append(ts::test::makeTask(QStringLiteral("Task %1").arg(i)));
    for (const SecretaryTask& task : tasks) secretary.addTask(task);
    QList<SecretaryReminder> reminders;
    for (int i = 1; i <= 4; ++i)
        reminders.append(ts::test::makeReminder(QStringLiteral("Reminder %1").arg(i), clock.addDays(i)));
    for (const SecretaryReminder& reminder : reminders) secretary.addReminder(reminder);
    auto view = dashboard();
    view->resize(800, 1600);
    showAndSettle(*view);
    // Looks the card up by name at each call, because a rebuilt card is a different widget.
    const auto card = [&](const char* name) { return view->findChild<QWidget*>(QString::fromLatin1(name)); };
    const auto shownTitles = [&] {
        QStringList titles;
        for (auto* row : card("tasksCard")->findChildren<TaskRowView*>()) titles << row->task().title;
        return titles;
    };
    ASSERT_NE(card("tasksCard"), nullptr);
    ASSERT_EQ(shownTitles().size(), 5);
    ASSERT_FALSE(shownTitles().contains(QStringLiteral("Task 7")));

    // One edit, the card it concerns, and whether that card must be replaced by a new widget.
    struct Change {
        const char* what;
        std::function<void()> make;
        const char* card;
        bool rebuilt;
    };
    // Working copies: each edit changes the copy and hands it to the manager. The copies keep
    // earlier edits, so the shown task still has its new title when it gets notes, and the last
    // expectation can look for that title.
    SecretaryTask hidden = tasks[6], shown = tasks[0];
    SecretaryReminder hiddenReminder = reminders[3], shownReminder = reminders[0];
    const Change changes[] = {
        {"a task below the card's rows gets notes",
         [&] {
             hidden.description = QStringLiteral("Only in the list");
             secretary.updateTask(hidden);
         },
         "tasksCard", false},
        {"a shown task is renamed",
         [&] {
             shown.title = QStringLiteral("Task 1, renamed");
             secretary.updateTask(shown);
         },
         "tasksCard", true},
        {"a shown task gets notes",
         [&] {
             shown.description = QStringLiteral("Bring the forms");
             secretary.updateTask(shown);
         },
         "tasksCard", true},
        {"a reminder below the card's rows gets notes",
         [&] {
             hiddenReminder.notes = QStringLiteral("Only in the list");
             secretary.updateReminder(hiddenReminder);
         },
         "remindersCard", false},
        {"a shown reminder gets notes",
         [&] {
             shownReminder.notes = QStringLiteral("About Sunday");
             secretary.updateReminder(shownReminder);
         },
         "remindersCard", true},
    };
    for (const Change& change : changes) {
        // The guarded pointer turns null when the old card is deleted. A plain pointer could
        // compare equal to a new card that was given the same address, and a rebuild would then
        // look like no change.
        const QPointer<QWidget> before = card(change.card);
        ASSERT_FALSE(before.isNull()) << change.what;
        change.make();
        settle(*view);
        // Removes the replaced card for good, so the lookup that follows cannot find it in place
        // of the new one.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_NE(card(change.card), nullptr) << change.what;
        // Compares identity, not content: the same widget means the card was kept, another one
        // means it was built anew.
        EXPECT_EQ(card(change.card) != before.data(), change.rebuilt) << change.what;
    }
    EXPECT_TRUE(shownTitles().contains(QStringLiteral("Task 1, renamed")));
}

// Built before the window's first frame, the cards stop once they fill the view: those
// below come in the passes after it, one a pass, and meanwhile the column counts as showing
// the day. A change in those passes may change the cards in view: it waits for them.
TEST_F(DashboardViewTest, TheFirstBuildStopsAtTheViewsBottomAndTheCardsBelowFollow) {
    using ts::test::makeTask;
    seedATaskAndAReminder();
    const TopCardStandIns tops;
    const QStringList every = everyCard();

    auto tall = dashboard();
    // Tall enough that no card falls below the view, so the build has no reason to stop early.
    tall->resize(800, 4000);
    tall->show();
    // Read straight after the show, with no turn of the event loop in between, so these cards were
    // built by the show itself.
    EXPECT_EQ(columnCards(*tall), every) << "all fit: all are built at once";
    EXPECT_FALSE(tall->cardsPending());
    EXPECT_TRUE(tall->showsContent());
    tall.reset();

    for (const bool changed : {false, true}) {
        SCOPED_TRACE(changed ? "a change meanwhile" : "no change");
        auto view = dashboard();
        // Too low for all the cards, so some have to wait for later passes.
        view->resize(800, 360);
        view->show();
        const QStringList first = columnCards(*view);
        ASSERT_GE(first.size(), 3) << first.join(u',').toStdString();
        ASSERT_LT(first.size(), every.size()) << "the cards past the window's bottom wait";
        EXPECT_EQ(first, every.mid(0, first.size()));
        int filled = 0;
        const QScrollArea* scroll = view->findChild<QScrollArea*>();
        const int viewHeight = scroll->viewport()->height();
        // Takes the lowest edge among the cards below the top ones, in the column's coordinates.
        // It must reach the height of the scroll view's inside, or the first frame would have a
        // gap.
        for (QWidget* card : view->cards()) filled = std::max(filled, card->geometry().bottom());
        EXPECT_GE(filled, viewHeight) << "the view is filled";
        // Where each card comes by the sizes the cards ask for, as the build counts them: none
        // built starts below the view (the window's bottom lies further down, past the toolbar).
        const auto* column = static_cast<const QBoxLayout*>(scroll->widget()->layout());
        // Walks down the column adding each card's asked height and the spacing, and checks each
        // card's start before adding its own height. A card may therefore run past the bottom edge
        // but may not begin below it.
        int top = column->contentsMargins().top();
        for (int i = 0; i < column->count(); ++i) {
            const QWidget* card = column->itemAt(i)->widget();
            if (!card) continue;
            EXPECT_LT(top, viewHeight) << "built below the view: " << qPrintable(card->objectName());
            top += card->sizeHint().height() + column->spacing();
        }
        EXPECT_TRUE(view->cardsPending());
        EXPECT_TRUE(view->showsContent());
        if (changed) {
            secretary.addTask(makeTask(QStringLiteral("File the tax return")));
            // The change makes the cards in view out of date at once, so the column stops counting
            // as showing the day until they have been rebuilt.
            EXPECT_FALSE(view->showsContent());
        }
        settle(*view);
        EXPECT_EQ(columnCards(*view), every);
        EXPECT_TRUE(ts::test::waitUntil([&] { return view->showsContent(); }));
        // The seeded task and the one added meanwhile, each in one row.
        if (changed) EXPECT_EQ(view->findChildren<TaskRowView*>().size(), 2);
    }
}

// Lists still being read when the window shows, but read by its first exposure, are in its
// first frame: every card in view is built at that exposure. Read after the first frame,
// every card in view is built at once, in the turn after their arrival.
TEST_F(DashboardViewTest, ListsReadBetweenTheShowAndTheFirstExposureAreInTheFirstFrame) {
    seedATaskAndAReminder();
    const TopCardStandIns tops;
    const QStringList every = everyCard();
    // Both settings are static and reach beyond this test, so they are undone after the loop.
    SecureStore::setSharedForTesting(&store);
    SecretaryManager::setLoadInBackground(true);
    for (const bool beforeFirstFrame : {true, false}) {
        SCOPED_TRACE(beforeFirstFrame ? "read before the first frame" : "read after it");
        // Holds the worker threads before the manager below is created, so its background reading
        // cannot finish until the test releases them. This is what makes the order of show, paint
        // and arrival certain.
        ts::test::WorkersHeld workers;
        // A second manager over the same store: it has to read the records that the fixture's
        // manager saved, which gives the test a list that is still loading.
        SecretaryManager reading(store, clockFunction());
        ASSERT_TRUE(reading.isLoading());
        SecretaryDashboardView view(reading, *calendar, sources, router, DisplaySettingsManager::shared());
        view.model().setDayContext([]() -> QCoro::Task<QString> { co_return QStringLiteral("DATE: now\nday"); });
        view.resize(800, 4000);
        struct FirstPaint : QObject {
            SecretaryDashboardView* view = nullptr;
            // In the column as the window's first frame is painted, and whether that frame
            // shows the day (what comes after it, the appearance, asks for passes of its own).
            std::optional<QStringList> cards;
            bool showedContent = false;
            // Notes the cards at the first paint the view receives and ignores later ones, since
            // the list is then filled. Returning false lets the paint go on as usual.
            bool eventFilter(QObject* watched, QEvent* event) override {
                if (watched == view && event->type() == QEvent::Paint && !cards) {
                    cards = columnCards(*view);
                    showedContent = view->showsContent();
                }
                return false;
            }
        } first;
        first.view = &view;
        view.installEventFilter(&first);
        // The first pass of cards built from the lists read.
        bool arrived = false;
        std::optional<QStringList> firstFromLists;
        // Stays true once the lists have been read, so later signals cannot take it back.
        QObject::connect(&reading, &SecretaryManager::loadingChanged, &view,
                         [&] { arrived = arrived || !reading.isLoading(); });
        // Keeps the first pass after the arrival. If the cards came one by one, this would hold
        // fewer than all of them.
        QObject::connect(&view, &SecretaryDashboardView::cardsBuilt, &view, [&] {
            if (arrived && !firstFromLists) firstFromLists = columnCards(view);
        });
        view.show();
        EXPECT_TRUE(columnCards(view).isEmpty()) << "nothing read at the show";
        // In the second round the first frame is awaited while the workers are still held, so it
        // is certain to be painted without lists.
        if (!beforeFirstFrame) ASSERT_TRUE(ts::test::waitUntil([&] { return first.cards.has_value(); }));
        // Read to the end, and handed over at the next turn of the event loop.
        workers.release();
        // Blocks without running the event loop: the reading is finished afterwards, but its
        // result has not been handed over. That is why the manager must still report that it is
        // loading.
        ASSERT_TRUE(ts::workerPool().waitForDone(30000));
        ASSERT_TRUE(reading.isLoading());
        ASSERT_TRUE(ts::test::waitUntil([&] { return first.cards.has_value(); }));
        if (beforeFirstFrame) {
            // Joined into one text so that a failure prints both orders in full.
            EXPECT_EQ(first.cards->join(u',').toStdString(), every.join(u',').toStdString());
            EXPECT_TRUE(first.showedContent);
        } else {
            // The frame came before the lists, so it must show no card instead of cards for an
            // empty day.
            EXPECT_TRUE(first.cards->isEmpty());
        }
        ASSERT_TRUE(ts::test::waitUntil([&] { return firstFromLists.has_value(); }));
        EXPECT_EQ(firstFromLists->join(u',').toStdString(), every.join(u',').toStdString());
        ASSERT_TRUE(ts::test::waitUntil([&] { return view.showsContent() && !view.cardsPending(); }));
        EXPECT_EQ(columnCards(view).join(u',').toStdString(), every.join(u',').toStdString());
        EXPECT_EQ(view.findChildren<TaskRowView*>().size(), 1);
        view.hide();
    }
    SecretaryManager::setLoadInBackground(false);
    SecureStore::setSharedForTesting(nullptr);
}

// A card that comes below the others paints by itself: the cards on screen above it are not
// painted again when the column grows past the window (the scroll bar, painted anew for the
// longer column, tells that the paint has come).
TEST_F(DashboardViewTest, ACardAddedBelowLeavesTheCardsAbovePaintedAsTheyWere) {
    // No reminder yet, so the reminders card is missing and can be added below the others later.
    secretary.addTask(ts::test::makeTask(QStringLiteral("Water the garden")));
    auto view = dashboard();
    // Low enough that the added card makes the column grow past the window and the scroll bar
    // change.
    view->resize(800, 500);
    showAndSettle(*view);
    ASSERT_EQ(view->findChild<QWidget*>(QStringLiteral("remindersCard")), nullptr);
    struct Painted : QObject {
        QStringList names;
        bool scrollBar = false;
        // Records the name of every widget that is painted and remembers whether a scroll bar was
        // among them; it never holds an event back.
        bool eventFilter(QObject* watched, QEvent* event) override {
            if (event->type() == QEvent::Paint) {
                names << watched->objectName();
                scrollBar = scrollBar || qobject_cast<QScrollBar*>(watched);
            }
            return false;
        }
    } painted;
    // Installed on the application to see the paints of all widgets, and only after the view has
    // settled, so the first frames are not recorded.
    qApp->installEventFilter(&painted);
    secretary.addReminder(ts::test::makeReminder(QStringLiteral("Call Mum"), clock.addDays(1)));
    settle(*view);
    ASSERT_NE(view->findChild<QWidget*>(QStringLiteral("remindersCard")), nullptr);
    // Without waiting for this paint the check below could pass simply because nothing had been
    // painted yet.
    ASSERT_TRUE(ts::test::waitUntil([&] { return painted.scrollBar; }));
    qApp->removeEventFilter(&painted);
    // (The briefing counts the reminders, so its card is built anew.)
    for (const QString& above : {QStringLiteral("statisticsStrip"), QStringLiteral("planMyDay")})
        EXPECT_FALSE(painted.names.contains(above)) << above.toStdString();
}

// The first AI briefing's context is gathered once the cards show the day and the column
// has painted them; a later appearance does not wait for a paint.
TEST_F(DashboardViewTest, TheFirstAIBriefingWaitsUntilTheCardsShowTheDay) {
    secretary.addTask(ts::test::makeTask(QStringLiteral("Water the garden")));
    engine.answer = QStringLiteral("A calm day.");
    auto view = dashboard();
    view->resize(800, 900);
    // Only remembers that a paint reached the watched widget. It stays set from then on, so it
    // speaks for the first appearance alone.
    struct PaintSeen : QObject {
        bool seen = false;
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() == QEvent::Paint) seen = true;
            return false;
        }
    } column;
    view->findChild<QWidget*>(QStringLiteral("dashboardColumn"))->installEventFilter(&column);
    QList<std::pair<bool, bool>> asked;  // (content shown, column painted) at each gathering
    // Replaces the context set by dashboard() with one that notes the state of the view at the
    // moment it is called, which is when the AI step begins.
    view->model().setDayContext([&]() -> QCoro::Task<QString> {
        asked.append({view->showsContent(), column.seen});
        co_return QStringLiteral("DATE: now\nday");
    });
    showAndSettle(*view);
    // Exactly one gathering: asking early and again later would give two entries.
    ASSERT_EQ(asked.size(), 1);
    EXPECT_TRUE(asked[0].first) << "the cards show the day";
    EXPECT_TRUE(asked[0].second) << "and have been painted";
    EXPECT_EQ(view->model().aiBriefing(), engine.answer);

    view->hide();
    // Empties the cache so that the second appearance has to produce its text anew, as the first
    // one did.
    briefingCache().reset();
    showAndSettle(*view);
    EXPECT_EQ(asked.size(), 2) << "a later appearance is not held";
}

// Item 0 is urgent and the only one with a suggested action, item 1 belongs to the career tab, and
// the rest are plain life items, so each later check can be tied to one item.
TEST_F(DashboardViewTest, AttentionCardShowsFiveOfItsItemsAndAddsSuggestedTasks) {
    for (int i = 0; i < 8; ++i)
        sources.items << DashboardAttentionItem{
            QStringLiteral("life|Health|%1").arg(i),
            QStringLiteral("Item %1").arg(i),
            QStringLiteral("detail"),
            i == 1 ? TessalyTab::career : TessalyTab::life,
            i == 0 ? AttentionSeverity::urgent : AttentionSeverity::watch,
            i == 0 ? std::optional(QStringLiteral("Book a check-up")) : std::nullopt};
    auto view = dashboard();
    view->resize(800, 900);
    showAndSettle(*view);
    auto count = visible<QLabel>(*view, QStringLiteral("attentionCount"));
    ASSERT_EQ(count.size(), 1);
    // The label gives the number of all items, while the card has rows for five.
    EXPECT_EQ(count[0]->text(), QStringLiteral("8"));
    EXPECT_EQ(visible<QPushButton>(*view, QStringLiteral("attentionItem")).size(), 5);
    auto adds = visible<QToolButton>(*view, QStringLiteral("addAttentionTask"));
    // A row gets an add button only if its item suggests an action, which here is item 0.
    ASSERT_EQ(adds.size(), 1);
    EXPECT_EQ(adds[0]->accessibleName(), QStringLiteral("Add task: Book a check-up"));
    adds[0]->click();
    ASSERT_EQ(secretary.tasks().size(), 1);
    EXPECT_EQ(secretary.tasks()[0].priority, TaskPriority::high);
    settle(*view);
    // The button is searched for again because the card may have been rebuilt. It stays in place
    // but disabled, so the same suggestion cannot be added twice by clicking.
    adds = visible<QToolButton>(*view, QStringLiteral("addAttentionTask"));
    ASSERT_EQ(adds.size(), 1);
    EXPECT_FALSE(adds[0]->isEnabled());

    // A career item changes the selected tab only.
    visible<QPushButton>(*view, QStringLiteral("attentionItem"))[1]->click();
    // The row at index 1 is the career item. The section stays on today at first; it is the click
    // on the life score tile that moves it.
    EXPECT_EQ(router.selectedTab(), TessalyTab::career);
    EXPECT_EQ(router.section(), RootSection::today);
    QTest::mouseClick(view->findChild<QWidget*>(QStringLiteral("statLifeScore")), Qt::LeftButton);
    EXPECT_EQ(router.section(), RootSection::life);
    ts::test::saveScreenshot(*view->findChild<QWidget*>(QStringLiteral("dashboardColumn")),
                             QStringLiteral("today-dashboard-attention"));
}

TEST_F(DashboardViewTest, MenuAndTilesOpenTheirSheets) {
    auto view = dashboard();
    showAndSettle(*view);
    // Triggers the action itself, so no menu has to be opened.
    view->findChild<QAction*>(QStringLiteral("newMeeting"))->trigger();
    ASSERT_TRUE(view->presented());
    EXPECT_EQ(view->presented()->objectName(), QStringLiteral("AddMeetingView"));
    // Each sheet is closed before the next is opened, so presented() speaks for the step just
    // taken and not for an earlier sheet.
    view->presented()->close();
    view->findChild<QAction*>(QStringLiteral("draftEmail"))->trigger();
    EXPECT_TRUE(qobject_cast<EmailComposerView*>(view->presented()));
    view->presented()->close();
    view->findChild<QToolButton*>(QStringLiteral("quickCapture"))->click();
    EXPECT_EQ(view->presented()->objectName(), QStringLiteral("QuickCaptureView"));
    view->presented()->close();
    view->findChild<QToolButton*>(QStringLiteral("voiceAssistant"))->click();
    EXPECT_EQ(view->presented()->objectName(), QStringLiteral("VoiceCommandView"));
    view->presented()->close();
    view->findChild<QPushButton*>(QStringLiteral("planMyDay"))->click();
    EXPECT_EQ(view->presented()->objectName(), QStringLiteral("PlanMyDayView"));
    view->presented()->close();
    view->findChild<SecretaryActionButton*>(QStringLiteral("quickAction.Notes"))->click();
    EXPECT_EQ(view->presented()->objectName(), QStringLiteral("AddNoteView"));
    view->presented()->close();
}

TEST_F(DashboardViewTest, MeetingRowsOpenThePreparationSheetForThatMeeting) {
    ASSERT_TRUE(secretary.addMeeting(ts::test::makeMeeting(QStringLiteral("Budget sync"), at(6, 16, 0))));
    QStringList prepared;
    // Takes the place of the real sheet and notes which meeting it was opened for, with "none" for
    // a null meeting. The function refers to a local list, so it has to be removed before the test
    // ends.
    SecretaryDashboardView::setViewFactory(QStringLiteral("MeetingPrepView"),
                                           [&](const Meeting* meeting, std::function<void()>) -> QWidget* {
                                               prepared << (meeting ? meeting->title : QStringLiteral("none"));
                                               auto* sheet = new QDialog;
                                               sheet->setObjectName(QStringLiteral("MeetingPrepView"));
                                               return sheet;
                                           });
    auto view = dashboard();
    showAndSettle(*view);
    // Gives null for an empty list instead of reading out of range, and the next assertion then
    // reports the missing row.
    auto* row = visible<MeetingRowView>(*view).value(0);
    ASSERT_TRUE(row);
    auto* prepare = row->findChild<QAction*>(QStringLiteral("prepareMeetingAction"));
    ASSERT_TRUE(prepare);
    EXPECT_EQ(prepare->text(), QStringLiteral("Prepare…"));
    // With this policy Qt builds the context menu from the row's own actions, so "Prepare…" is
    // what a right click offers.
    EXPECT_EQ(row->contextMenuPolicy(), Qt::ActionsContextMenu);
    prepare->trigger();
    ASSERT_TRUE(view->presented());
    EXPECT_EQ(view->presented()->objectName(), QStringLiteral("MeetingPrepView"));
    view->presented()->close();
    view->findChild<QPushButton*>(QStringLiteral("prepareMeeting"))->click();
    // Two entries: one from the row's action and one from the prepare button, both for the same
    // meeting.
    EXPECT_EQ(prepared, (QStringList{QStringLiteral("Budget sync"), QStringLiteral("Budget sync")}));
    view->presented()->close();
    // Removes the static factory, which would otherwise keep a reference to the list of this
    // finished test.
    SecretaryDashboardView::setViewFactory(QStringLiteral("MeetingPrepView"), {});
}

// ---- composer and assistant -----------------------------------------------------------------

struct ComposerTest : DashboardViewTest {
    TSFileManager files{store};
    QList<QByteArray> opened;
    // The answer the replaced opener gives: true stands for a mail program that took the link,
    // false for none.
    bool mailProgram = true;
    void SetUp() override {
        DashboardViewTest::SetUp();
        // Keeps the encoded link instead of starting a program. The opener is static and captures
        // this fixture, so TearDown takes it out again before the fixture is destroyed.
        EmailComposerView::setMailOpener([this](const QUrl& url) {
            opened << url.toEncoded();
            return mailProgram;
        });
    }
    void TearDown() override {
        EmailComposerView::setMailOpener({});
        DashboardViewTest::TearDown();
    }
};

TEST_F(ComposerTest, SavesDraftsNewestFirstAndSendsTheLinkOrShares) {
    const QString folder = TSFileManager::ensureImportedFolder();
    QFile file(QDir(folder).filePath(QStringLiteral("A1_agenda.pdf")));
    // The file must exist on disk, since its path is expected among the shared files.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("%PDF");
    file.close();
    ManagedDocument doc;
    doc.id = QUuid::createUuid();
    doc.name = QStringLiteral("Agenda");
    doc.fileExtension = QStringLiteral("pdf");
    doc.fileSize = 1200000;
    doc.relativePath = QStringLiteral("A1_agenda.pdf");
    // A second document whose path leads out of the imported folder. It can be picked and attached
    // like any other, but it must not be among the shared files.
    ManagedDocument escape = doc;
    escape.id = QUuid::createUuid();
    escape.name = QStringLiteral("Outside");
    escape.relativePath = QStringLiteral("../../config/preferences.json");
    files.setDocuments({doc, escape});

    // Two composers one after the other, so the order of the saved drafts can be checked at the
    // end.
    for (const QString& subject : {QStringLiteral("First"), QStringLiteral("Second")}) {
        EmailComposerView composer(secretary, files);
        composer.show();
        auto* save = composer.saveButton();
        auto* send = composer.findChild<QPushButton*>(QStringLiteral("sendViaMail"));
        // With nothing filled in, saving is disabled and sending is not even shown.
        EXPECT_FALSE(save->isEnabled());
        EXPECT_FALSE(send->isVisibleTo(&composer));
        composer.findChild<QLineEdit*>(QStringLiteral("to"))
            ->setText(QStringLiteral("ann@example.org, bo@example.org"));
        composer.findChild<QLineEdit*>(QStringLiteral("subject"))->setText(subject);
        composer.findChild<QPlainTextEdit*>(QStringLiteral("body"))->setPlainText(QStringLiteral("Hi & bye\n"));
        EXPECT_TRUE(save->isEnabled());
        EXPECT_TRUE(send->isVisibleTo(&composer));

        composer.showDocumentPicker();
        ASSERT_TRUE(composer.documentPicker());
        EXPECT_EQ(composer.documentPicker()->list()->count(), 2);
        // The size is worked out in decimal units: 1200000 bytes divided by 1000000 gives 1.2,
        // where binary units would give 1.1.
        EXPECT_EQ(DocumentPickerForEmail::detailText(doc), QStringLiteral(".pdf \u2022 1.2 MB"));
        // Sends the list's click signal directly. The first document is picked twice and the
        // second once, and two attachments remain, so picking a document again does not attach it
        // twice.
        composer.documentPicker()->list()->itemClicked(composer.documentPicker()->list()->item(0));
        composer.showDocumentPicker();
        composer.documentPicker()->list()->itemClicked(composer.documentPicker()->list()->item(0));
        composer.showDocumentPicker();
        composer.documentPicker()->list()->itemClicked(composer.documentPicker()->list()->item(1));
        EXPECT_EQ(composer.state().attachedDocs.size(), 2);

        mailProgram = true;
        send->click();
        ASSERT_FALSE(opened.isEmpty());
        // The ampersand in the body has to become %26, or it would start a new field of the link.
        // A space becomes %20 and the line feed %0A, while the comma between the addresses stays.
        EXPECT_EQ(opened.last(), QByteArrayLiteral("mailto:ann@example.org,%20bo@example.org?subject=") +
                                     subject.toUtf8() + QByteArrayLiteral("&body=Hi%20%26%20bye%0A"));
        // A link that was accepted must not open the share sheet as well.
        EXPECT_FALSE(composer.shareSheet());
        mailProgram = false;
        send->click();
        auto* share = qobject_cast<ts::design::ShareDialog*>(composer.shareSheet());
        ASSERT_TRUE(share);
        EXPECT_EQ(share->content().text, QStringLiteral("Hi & bye\n"));
        // One path for two attached documents: the one leading out of the folder is left out, and
        // the other is given as a full path.
        EXPECT_EQ(share->content().files, QStringList{QDir(folder).filePath(QStringLiteral("A1_agenda.pdf"))});
        share->close();
        // Neither sending nor sharing saves a draft: until the save button is pressed, the newest
        // draft cannot have this subject.
        EXPECT_TRUE(secretary.emailDrafts().isEmpty() || secretary.emailDrafts()[0].subject != subject);
        if (subject == QStringLiteral("First")) {
            ts::test::saveScreenshot(composer, QStringLiteral("email-composer"));
        }
        save->click();
        EXPECT_EQ(composer.result(), QDialog::Accepted);
    }
    ASSERT_EQ(secretary.emailDrafts().size(), 2);
    // The draft saved last comes first. The single line of addresses is split at the comma and the
    // space after it is dropped.
    EXPECT_EQ(secretary.emailDrafts()[0].subject, QStringLiteral("Second"));
    EXPECT_EQ(secretary.emailDrafts()[1].subject, QStringLiteral("First"));
    EXPECT_EQ(secretary.emailDrafts()[0].to,
              (QStringList{QStringLiteral("ann@example.org"), QStringLiteral("bo@example.org")}));
}

TEST_F(ComposerTest, AssistantShowsAFailureApartAndUsesOnlyAGeneratedText) {
    EmailComposerView composer(secretary, files);
    composer.show();
    auto* body = composer.findChild<QPlainTextEdit*>(QStringLiteral("body"));
    body->setPlainText(QStringLiteral("my own words"));
    // Uses the enumeration's number as the index, so the list has to offer the tones in the order
    // they are declared.
    composer.findChild<QComboBox*>(QStringLiteral("tone"))->setCurrentIndex(int(EmailTone::apologetic));
    composer.showAIAssist();
    AIEmailAssistView* sheet = composer.assistSheet();
    ASSERT_TRUE(sheet);
    auto* button = sheet->saveButton();
    EXPECT_EQ(button->text(), QStringLiteral("Generate"));
    // There is nothing to generate from until the context field has text.
    EXPECT_FALSE(button->isEnabled());
    sheet->findChild<QPlainTextEdit*>(QStringLiteral("context"))->setPlainText(QStringLiteral("late delivery"));
    ASSERT_TRUE(button->isEnabled());

    // The first attempt fails. The message must go into its own label, because a failure put into
    // the preview could be taken over as the email's text.
    engine.error = std::make_exception_ptr(LLMError::notConfigured());
    button->click();
    ASSERT_TRUE(ts::test::waitUntil([&] { return !sheet->state().isGenerating; }));
    auto* error = sheet->findChild<QLabel*>(QStringLiteral("generateError"));
    EXPECT_TRUE(error->isVisibleTo(sheet));
    EXPECT_TRUE(error->text().startsWith(QStringLiteral("Failed to generate: ")));
    EXPECT_FALSE(sheet->findChild<QLabel*>(QStringLiteral("preview"))->isVisibleTo(sheet));
    // After a failure the button goes back to generating and stays enabled, so the user can try
    // again.
    EXPECT_EQ(button->text(), QStringLiteral("Generate"));
    EXPECT_TRUE(button->isEnabled());
    EXPECT_EQ(body->toPlainText(), QStringLiteral("my own words"));

    engine.error = nullptr;
    engine.answer = QStringLiteral("Dear Ann,\n\nSorry for the delay.");
    button->click();
    button->click();  // a second press while it runs starts nothing
    ASSERT_TRUE(ts::test::waitUntil([&] { return !sheet->state().isGenerating; }));
    // One request from the failed attempt and one from the two presses, so the second press sent
    // nothing.
    EXPECT_EQ(engine.requests.size(), 2);
    // The tone chosen in the composer has to reach the prompt written by the assistant's sheet.
    EXPECT_TRUE(engine.requests.last().prompt.contains(QStringLiteral("Tone: Apologetic")));
    EXPECT_FALSE(error->isVisibleTo(sheet));
    // The same button now has another job: its next press puts the text into the composer,
    // replacing the user's own words, which had been left alone until then.
    EXPECT_EQ(button->text(), QStringLiteral("Use This"));
    ts::test::saveScreenshot(*sheet, QStringLiteral("ai-email-assistant"));
    button->click();
    EXPECT_EQ(body->toPlainText(), engine.answer);
}

// The tiles read the stores that hold their figures from the moment Today shows, even when
// the application installs its sources after the dashboard was built (as it does after the
// window's first frame); a life score with nothing logged is a dash, never a number.
TEST_F(DashboardViewTest, TheTilesReadTheSourcesInstalledAfterTheDashboardAndShowNoScoreForNothing) {
    // Its score can be set and starts empty. The two default chores have no date and count as due,
    // which gives the 2 in the tile.
    struct Household : DashboardSources {
        std::optional<int> score;
        QList<ChoreDueInfo> chores() const override { return {ChoreDueInfo{}, ChoreDueInfo{}}; }
        int renewalsNeedingAttention() const override { return 1; }
        std::optional<int> lifeScore() const override { return score; }
    } household;
    // Built with the shared sources instead of the fixture's, at a time when the test has not
    // installed any of its own.
    auto view = std::make_unique<SecretaryDashboardView>(secretary, *calendar, DashboardSources::shared(), router,
                                                         DisplaySettingsManager::shared());
    view->model().setDayContext([]() -> QCoro::Task<QString> { co_return QStringLiteral("DATE: now\nday"); });
    showAndSettle(*view);
    // Finds the tile anew at each call, because the strip may have been rebuilt, and gives an
    // empty text if it is missing.
    const auto tile = [&](const char* name) {
        auto* card = view->findChild<ts::design::TSStatCard*>(QString::fromLatin1(name));
        return card ? card->valueText() : QString();
    };
    EXPECT_EQ(tile("statLifeScore"), QStringLiteral("—"));
    // Installed after the dashboard was built. The view has to notice the exchange by itself, as
    // nothing else tells it here.
    DashboardSources::setShared(&household);
    settle(*view);
    EXPECT_EQ(tile("statChores"), QStringLiteral("2"));
    EXPECT_EQ(tile("statRenewals"), QStringLiteral("1"));
    // Still a dash: these sources have chores and renewals but no score, and a missing score must
    // not turn into 0.
    EXPECT_EQ(tile("statLifeScore"), QStringLiteral("—"));
    household.score = 64;
    // Setting the field alone tells nobody; this signal is what makes the view read the figures
    // again.
    Q_EMIT household.changed();
    settle(*view);
    EXPECT_EQ(tile("statLifeScore"), QStringLiteral("64"));
    // The shared pointer would otherwise refer to a local object that is about to be destroyed.
    DashboardSources::setShared(nullptr);
}

}  // namespace secretary_dashboard_view_tests
