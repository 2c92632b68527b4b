/*
 * Drives the All Tasks and finance screens as a user would, with real managers on the fixture's
 * test store, and checks the rows, labels and saved state that result. The fixture creates the
 * managers on first use and hands the views raw pointers and callbacks, so a test seeds its
 * records, builds the stores and then opens a view. Clicks, key presses and picker signals go
 * through the view to the managers, and the tests read the outcome from both ends. Later tests
 * also close a screen or rebuild a manager, to show that changes last and can be undone without
 * the view.
 */
#include "Tessaly/Connections/Screens/AllTasksView.h"
#include "Tessaly/Connections/Screens/MoneyOverviewView.h"
#include "Tessaly/Design/DesignSystem.h"
#include "Tessaly/Design/Screens/WindowUndo.h"
#include "Tessaly/Life/LifeAdminAgent.h"
#include "Tessaly/Life/SmartInboxAgent.h"
#include "Tessaly/Meetings/MeetingRecords.h"
#include "Tessaly/Secretary/ExpenseTracker.h"
#include "Tessaly/Secretary/SecretaryManager.h"
#include "tests/Connections/WorkRecordBuilders.h"
#include "tests/Secretary/SecretaryFixture.h"
#include "tests/Support/SecretaryRecordBuilders.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QUndoStack>
#include <optional>
#include <unicode/locid.h>
#include <gtest/gtest.h>

namespace unified_screens_tests {

using secretary_fixture::berlin;
using unified_test::followUp;
using unified_test::meetingRecord;

// Owns everything a view points to, so views made in a test body are destroyed before the data
// they use.
struct UnifiedScreensTest : secretary_fixture::SecretaryFixture {
    // Stays empty until stores() is first called, so a test can write records to the store
    // beforehand. Resetting it makes the next stores() call build a new manager over the same
    // store, as after a restart.
    std::unique_ptr<SecretaryManager> secretary;
    std::unique_ptr<SmartInboxAgent> inbox;
    // The readers hand this list to the view on every call. Completing a project task does not
    // change it, so such a row stays visible in these tests.
    QList<workspace::Project> projects;
    QList<MeetingRecord> records;
    // Keeps the project, milestone and task id of each toggle request, in call order.
    QList<std::tuple<QUuid, QUuid, QUuid>> toggled;
    int taps = 0;

    // The clock is moved after the base set-up, which would otherwise put back its own time. At
    // 15:00, work due this morning is past its hour but not yet overdue by day.
    void SetUp() override {
        SecretaryFixture::SetUp();
        clock = QDateTime(QDate(2024, 5, 6), QTime(15, 0), berlin());
    }
    QDateTime local(int day, int hour) const {
        return QDateTime(QDate(2024, 5, day), QTime(hour, 0), berlin()).toUTC();
    }

    // Writes the follow-ups straight into the store in their saved form. The tests call this
    // before stores() creates the inbox agent, so the agent starts out with them.
    void seedFollowUps(const QList<FollowUp>& followUps) {
        store.setData(*ts::json::encode(followUps), SmartInboxAgent::followUpsKey);
    }
    // Can be called repeatedly: the managers are made once, and every call returns a fresh set of
    // handles to the same ones. Two views made from two calls therefore show the same data. The
    // lambdas capture the fixture, so the result must not outlive it.
    AllTasksModel::Stores stores() {
        if (!secretary) secretary = std::make_unique<SecretaryManager>(store, clockFunction());
        if (!inbox) inbox = std::make_unique<SmartInboxAgent>(store, clockFunction());
        AllTasksModel::Stores s;
        s.secretary = secretary.get();
        s.inbox = inbox.get();
        s.readers.projects = [this] { return projects; };
        s.readers.meetingRecords = [this] { return records; };
        s.readers.toggleProjectTask = [this](const QUuid& p, const QUuid& m, const QUuid& t) {
            toggled.append({p, m, t});
        };
        s.preferences = &preferences;
        s.clock = clockFunction();
        // Counts taps instead of giving feedback, so a test can tell whether an action was
        // acknowledged at all.
        s.haptic = [this] { ++taps; };
        return s;
    }
    // Rows of items (headers left out) as titles.
    static QStringList shownTitles(const AllTasksView& view) {
        QStringList out;
        for (int row = 0; row < view.rows().rowCount(); ++row)
            if (const auto item = view.rows().item(row)) out << item->title;
        return out;
    }
    // Gives the first row with this title, or -1, which tests also use to show that a row has
    // gone.
    static int rowOf(const AllTasksView& view, const QString& title) {
        for (int row = 0; row < view.rows().rowCount(); ++row)
            if (const auto item = view.rows().item(row); item && item->title == title) return row;
        return -1;
    }
    // Clicks a point of a row, as the user does.
    static void clickRow(AllTasksView& view, int row, QRect (*rect)(const QRect&)) {
        view.resize(700, 900);
        view.show();
        const QRect rowRect = view.list()->visualRect(view.rows().index(row));
        QTest::mouseClick(view.list()->viewport(), Qt::LeftButton, {}, rect(rowRect).center());
    }
};

}  // namespace unified_screens_tests
using namespace unified_screens_tests;

// Each kind keeps its picker entry at zero, so positions in the picker stay the same whatever the
// data.
TEST_F(UnifiedScreensTest, NothingOpenShowsZeroCountsAndTheEmptyState) {
    AllTasksView view(stores());
    EXPECT_EQ(view.model().pickerOptions(),
              (QStringList{"All (0)", "Tasks (0)", "Projects (0)", "Follow-ups (0)", "Meeting action items (0)"}));
    EXPECT_EQ(view.picker()->itemText(3), QStringLiteral("Follow-ups (0)"));
    EXPECT_TRUE(view.showsEmptyState());
}

TEST_F(UnifiedScreensTest, CountsStayThoseOfAllItemsWhileFilterAndSearchNarrowTheRows) {
    seedFollowUps({followUp(QStringLiteral("Ana"), QStringLiteral("Contract"), local(7, 9)),
                   followUp(QStringLiteral("Invoice Desk"), QStringLiteral("Call back"), local(8, 9))});
    // Called for its side effect: it creates the secretary that the next lines add tasks to.
    stores();
    secretary->addTask(
        ts::test::makeTask(QStringLiteral("Send invoice"), TaskPriority::high, TaskCategory::work, local(6, 9)));
    // The title has two blanks in a row, for the blank search further down.
    secretary->addTask(ts::test::makeTask(QStringLiteral("Two  spaces"), TaskPriority::low));
    records = {meetingRecord(QStringLiteral("Sync"), local(3, 10),
                             {{QStringLiteral("Draft plan"), {}, QStringLiteral("tomorrow")}})};
    AllTasksView view(stores());
    const QStringList counts{"All (5)", "Tasks (2)", "Projects (0)", "Follow-ups (2)", "Meeting action items (1)"};
    EXPECT_EQ(view.model().pickerOptions(), counts);

    view.picker()->setCurrentIndex(3);
    // Setting the index from code does not emit activated(), which QComboBox sends only for a
    // user's choice, so the test sends it by hand.
    Q_EMIT view.picker()->activated(3);
    EXPECT_EQ(shownTitles(view).size(), 2);
    view.picker()->setCurrentIndex(0);
    Q_EMIT view.picker()->activated(0);

    // Case is ignored. "Call back" matches through its context, the contact name "Invoice Desk".
    view.searchField()->setText(QStringLiteral("INVOICE"));
    EXPECT_EQ(shownTitles(view), (QStringList{"Send invoice", "Call back"}));  // title, then context
    // The search text is not trimmed: two blanks are looked for as they stand, and one title
    // contains them.
    view.searchField()->setText(QStringLiteral("  "));
    EXPECT_EQ(shownTitles(view), QStringList{"Two  spaces"});
    view.searchField()->setText(QStringLiteral("nothing like it"));
    EXPECT_TRUE(view.showsEmptyState());
    // The counts describe the whole list, so even a search without results leaves them at five
    // items.
    EXPECT_EQ(view.model().pickerOptions(), counts);
    for (int i = 0; i < counts.size(); ++i) EXPECT_EQ(view.picker()->itemText(i), counts.at(i));
}

// Made on the worker pool, the list is the one made in place; until it comes the screen
// shows no "Nothing open", and of two refreshes only the later one's list is shown.
TEST_F(UnifiedScreensTest, AListMadeOnAWorkerIsTheListMadeInPlace) {
    stores();
    secretary->addTask(
        ts::test::makeTask(QStringLiteral("Send invoice"), TaskPriority::high, TaskCategory::work, local(6, 9)));
    secretary->addTask(ts::test::makeTask(QStringLiteral("Water plants"), TaskPriority::low));
    AllTasksModel::Stores onWorker = stores();
    onWorker.onWorker = true;
    // Holds back the worker pool so that the loading state can be observed. The optional lets the
    // test release it at a chosen moment instead of at the end of the scope.
    std::optional<ts::test::WorkersHeld> held(std::in_place);
    AllTasksView view(onWorker);
    // The list has been requested but cannot be made yet. Showing the empty state now would
    // wrongly tell the user that nothing is open.
    EXPECT_TRUE(view.model().isLoading());
    EXPECT_FALSE(view.showsEmptyState());
    EXPECT_TRUE(shownTitles(view).isEmpty());
    // This change asks for a second list while the first is still waiting. The final rows must
    // include the new task, which shows that the older result did not win.
    secretary->addTask(ts::test::makeTask(QStringLiteral("Later one"), TaskPriority::low));
    held.reset();
    // Waits for the released work and its delivery; before this the view may still be loading.
    ts::test::drainWorkers();
    EXPECT_FALSE(view.model().isLoading());
    // Built without the worker flag, this view serves as the reference for content and order.
    AllTasksView again(stores());
    EXPECT_EQ(shownTitles(view), shownTitles(again));
    EXPECT_EQ(shownTitles(view).size(), 3);
}

TEST_F(UnifiedScreensTest, CompletingAnItemCompletesItInItsOwnStore) {
    const FollowUp call = followUp(QStringLiteral("Ana"), QStringLiteral("Call Ana"), local(7, 9));
    seedFollowUps({call});
    workspace::Project project;
    project.name = QStringLiteral("Portal");
    workspace::Milestone milestone;
    milestone.dueDate = local(9, 9);
    workspace::ProjectTask wire;
    wire.title = QStringLiteral("Wireframes");
    milestone.tasks = {wire};
    project.milestones = {milestone};
    projects = {project};
    // The secretary must exist before the task below can be added to it.
    stores();
    const SecretaryTask task =
        ts::test::makeTask(QStringLiteral("Pay rent"), TaskPriority::medium, TaskCategory::general, local(6, 9));
    secretary->addTask(task);
    AllTasksView view(stores());

    // The circle of a task row completes the task; the row leaves.
    clickRow(view, rowOf(view, QStringLiteral("Pay rent")), &AllTasksRowDelegate::completeRect);
    EXPECT_TRUE(secretary->tasks().first().isCompleted);
    EXPECT_EQ(rowOf(view, QStringLiteral("Pay rent")), -1);
    EXPECT_EQ(taps, 1);

    // Space completes the selected follow-up.
    view.list()->setCurrentIndex(view.rows().index(rowOf(view, QStringLiteral("Call Ana"))));
    QTest::keyClick(view.list(), Qt::Key_Space);
    EXPECT_TRUE(inbox->followUps().first().isCompleted);
    EXPECT_EQ(taps, 2);

    // A project task goes to its store by all three ids.
    view.trigger(rowOf(view, QStringLiteral("Wireframes")), AllTasksRowDelegate::Action::complete);
    ASSERT_EQ(toggled.size(), 1);
    EXPECT_EQ(toggled.first(), std::make_tuple(project.id, milestone.id, wire.id));

    // Identifiers that do not parse change nothing, yet the tap is given.
    const QString ids = ts::json::uuidText(project.id) + u':' + ts::json::uuidText(milestone.id);
    for (const WorkItem& bad :
         {WorkItem{QStringLiteral("project:") + ids, {}, {}, {}, WorkItemSource::project, 0, false},
          WorkItem{
              QStringLiteral("project:") + ids + QStringLiteral(":x:y"), {}, {}, {}, WorkItemSource::project, 0, false},
          WorkItem{QStringLiteral("task:not-a-uuid"), {}, {}, {}, WorkItemSource::task, 0, false},
          WorkItem{QStringLiteral("followup:") + ts::json::uuidText(QUuid::createUuid()),
                   {},
                   {},
                   {},
                   WorkItemSource::followUp,
                   0,
                   false}})
        view.model().complete(bad);
    EXPECT_EQ(toggled.size(), 1);
    EXPECT_EQ(taps, 7);
}

TEST_F(UnifiedScreensTest, MeetingItemsAreAddedToTasksOrDismissedAndStayHandled) {
    // The meeting was on 2 May at 14:00, so "tomorrow" becomes 3 May at 14:00 in the task made
    // from it.
    records = {meetingRecord(QStringLiteral("Board review"), local(2, 14),
                             {{QStringLiteral("Send deck"), QStringLiteral("Kim"), QStringLiteral("tomorrow")},
                              {QStringLiteral("Book venue"), {}, {}}})};
    {
        // The view lives in this inner block because it holds a raw pointer to the secretary,
        // which is replaced afterwards.
        AllTasksView view(stores());
        const int deck = rowOf(view, QStringLiteral("Send deck"));
        // A meeting row has no complete control: its circle does nothing.
        clickRow(view, deck, &AllTasksRowDelegate::completeRect);
        EXPECT_EQ(taps, 0);
        EXPECT_TRUE(secretary->tasks().isEmpty());

        // Adding does two things: it creates the task and marks the meeting item as handled.
        // Without the second step the same work would be listed twice.
        clickRow(view, deck, &AllTasksRowDelegate::addRect);
        ASSERT_EQ(secretary->tasks().size(), 1);
        const SecretaryTask& added = secretary->tasks().first();
        EXPECT_EQ(added.title, QStringLiteral("Send deck"));
        // The description is built from the item's context, so the meeting and the assignee are
        // not lost when the row turns into a task.
        EXPECT_EQ(added.description, QStringLiteral("From meeting: Board review · Kim"));
        EXPECT_EQ(added.dueDate, local(3, 14));
        // Medium matches the rank of 1 that meeting items have in the list.
        EXPECT_EQ(added.priority, TaskPriority::medium);
        EXPECT_EQ(added.category, TaskCategory::work);
        EXPECT_EQ(added.tags, QStringList{QStringLiteral("meeting")});
        // The meeting row left; the new task's row took its place.
        EXPECT_EQ(view.rows().item(rowOf(view, QStringLiteral("Send deck")))->source, WorkItemSource::task);
        EXPECT_EQ(view.model().count(WorkItemSource::meeting), 1);

        // Dismissing marks the item as handled too, but must leave the task list alone.
        clickRow(view, rowOf(view, QStringLiteral("Book venue")), &AllTasksRowDelegate::dismissRect);
        EXPECT_EQ(secretary->tasks().size(), 1);  // no task for a dismissal
        EXPECT_EQ(rowOf(view, QStringLiteral("Book venue")), -1);
    }
    // After a restart both stay handled; the added task is listed as a task.
    secretary.reset();
    AllTasksView again(stores());
    EXPECT_EQ(shownTitles(again), QStringList{"Send deck"});
    EXPECT_EQ(again.rows().item(rowOf(again, QStringLiteral("Send deck")))->source, WorkItemSource::task);
}

TEST_F(UnifiedScreensTest, TheHandledListKeepsThe500MostRecentlyHandled) {
    MeetingRecord meeting = meetingRecord(QStringLiteral("Sync"), local(5, 9), {{QStringLiteral("Oldest"), {}, {}}});
    records = {meeting};
    const QString oldest = QStringLiteral("meeting:") + ts::json::uuidText(meeting.id) + QStringLiteral(":0");
    // The oldest handled id sorts last, so keeping the greatest ids would keep it.
    QStringList handled{oldest};
    for (int n = 1; n < 500; ++n)
        handled << QStringLiteral("meeting:00000000-0000-0000-0000-%1:0").arg(n, 12, 10, QChar(u'0'));
    // Saved as one text with an id per line, before the view is made, so the view starts with a
    // full list.
    preferences.set(AllTasksModel::handledKey, handled.join(u'\n'));
    AllTasksView view(stores());
    // The meeting is recent, so its item is hidden only because its id is in the handled list.
    EXPECT_EQ(shownTitles(view), QStringList{});

    // The 501st entry pushes out the one at the front. What was second is now first, and the new
    // id stands at the end.
    view.model().markHandled(QStringLiteral("meeting:00000000-0000-0000-0000-000000000000:9"));
    const QStringList kept = view.model().handledList();
    ASSERT_EQ(kept.size(), 500);
    EXPECT_EQ(kept.first(), handled.at(1));
    EXPECT_EQ(kept.last(), QStringLiteral("meeting:00000000-0000-0000-0000-000000000000:9"));
    EXPECT_EQ(shownTitles(view), QStringList{"Oldest"});  // dropped, so shown again
}

TEST_F(UnifiedScreensTest, RowsShowPriorityAndPastDuesInTheirColours) {
    stores();
    // Due on 5 May at 09:00, a day before the clock's date, so the row is overdue and its date
    // reads "yesterday". The second task is due tomorrow and must not be marked.
    secretary->addTask(
        ts::test::makeTask(QStringLiteral("Late"), TaskPriority::urgent, TaskCategory::general, local(5, 9)));
    secretary->addTask(
        ts::test::makeTask(QStringLiteral("Soon"), TaskPriority::high, TaskCategory::general, local(7, 9)));
    AllTasksView view(stores());
    const QModelIndex late = view.rows().index(rowOf(view, QStringLiteral("Late")));
    EXPECT_TRUE(late.data(AllTasksListModel::OverdueRole).toBool());
    EXPECT_EQ(late.data(AllTasksListModel::DueTextRole).toString(), QStringLiteral("yesterday"));
    EXPECT_FALSE(view.rows().index(rowOf(view, QStringLiteral("Soon"))).data(AllTasksListModel::OverdueRole).toBool());
    // Only the two highest ranks have a colour of their own. For the others the function returns
    // no value, not some neutral colour.
    const std::pair<int, std::optional<QColor>> symbols[] = {
        {3, ts::design::systemRed()}, {2, ts::design::systemOrange()}, {1, std::nullopt}, {0, std::nullopt}};
    for (const auto& [priority, color] : symbols) EXPECT_EQ(AllTasksRowDelegate::priorityColor(priority), color);
    view.resize(720, 520);
    ts::test::saveScreenshot(view, QStringLiteral("AllTasksPriorities"));
}

// ---- finance -----------------------------------------------------------------------------

struct FinanceStores {
    // The test owns the trackers; the finance view gets plain pointers to them.
    std::unique_ptr<ExpenseTracker> expenses;
    std::unique_ptr<LifeAdminAgent> admin;
    QList<workspace::BudgetPlan> plans;
};

namespace {

// Returns a visible marker for a missing label, so a missing label and an empty one give different
// failures.
QString labelText(const QWidget& view, const QString& name) {
    const auto* label = view.findChild<QLabel*>(name);
    return label ? label->text() : QStringLiteral("<none>");
}

// A missing label gives an invalid colour, which differs from the colours the tests expect.
QColor labelColor(const QWidget& view, const QString& name) {
    const auto* label = view.findChild<QLabel*>(name);
    return label ? label->palette().color(QPalette::WindowText) : QColor();
}

// Automatic payment is not set, so a bill from an earlier day is listed as overdue.
Bill dueBill(const QString& name, double amount, const QDateTime& due) {
    Bill b;
    b.name = name;
    b.amount = amount;
    b.dueDate = due;
    return b;
}

Expense spend(double amount, const QDateTime& date) {
    Expense e;
    e.id = QUuid::createUuid();
    e.amount = amount;
    e.date = date;
    return e;
}

}  // namespace

struct FinanceScreenTest : UnifiedScreensTest {
    FinanceStores finance;
    // The locale is fixed so that the expected "$" amounts do not depend on the machine. The base
    // set-up comes first, because the trackers take its store and clock.
    void SetUp() override {
        UnifiedScreensTest::SetUp();
        ts::Calendar::setDefaultLocale(QStringLiteral("en_US"));
        finance.expenses = std::make_unique<ExpenseTracker>(store, clockFunction());
        finance.admin = std::make_unique<LifeAdminAgent>(store, clockFunction());
    }
    MoneyOverviewView::Stores financeStores() {
        MoneyOverviewView::Stores s;
        s.expenses = finance.expenses.get();
        s.admin = finance.admin.get();
        // Read anew through the callback, so plans set after set-up still reach a view made later.
        s.readers.budgetPlans = [this] { return finance.plans; };
        s.preferences = &preferences;
        s.clock = clockFunction();
        // The pages behind the links are plain labels here: the tests need something to open and
        // come back from, not the real pages.
        s.makeExpenses = [] { return new QLabel(QStringLiteral("expenses")); };
        s.makeBillsAndSubscriptions = [] { return new QLabel(QStringLiteral("bills")); };
        return s;
    }
};

TEST_F(FinanceScreenTest, WithoutRecordsTheOverviewShowsZeroTilesLinksAndManageOnly) {
    MoneyOverviewView view(financeStores());
    // The tiles show a zero amount rather than being left out, in contrast to the parts checked
    // next.
    for (const char* tile : {"tile.spent.value", "tile.due.value", "tile.subscriptions.value"})
        EXPECT_EQ(labelText(view, QString::fromLatin1(tile)), QStringLiteral("$0.00")) << tile;
    // findChild() also finds hidden widgets, so a null result means that these parts were not
    // built at all.
    for (const char* absent : {"tile.spent.change", "budgetBar", "reimbursableLine", "comingUp", "byCategory",
                               "flexCalculator", "efficiency"})
        EXPECT_EQ(view.findChild<QWidget*>(QString::fromLatin1(absent)), nullptr) << absent;
    ASSERT_NE(view.findChild<QWidget*>(QStringLiteral("linksSection")), nullptr);
    EXPECT_TRUE(view.findChild<QPushButton*>(QStringLiteral("link.budgetPlanner"))->isEnabled());
    auto* expenses = view.findChild<QPushButton*>(QStringLiteral("link.expenses"));
    ASSERT_TRUE(expenses && expenses->isEnabled());
    expenses->click();
    EXPECT_FALSE(view.showsOverview());
    // The back button is looked up inside the pushed page, so a button with the same name
    // elsewhere cannot be hit by mistake.
    view.findChild<QWidget*>(QStringLiteral("financePushed"))->findChild<QPushButton*>(QStringLiteral("back"))->click();
    EXPECT_TRUE(view.showsOverview());
}

// The overview's money is one style, whatever the system's language setting: under the C
// locale "Spent this month" reads "$1,321.45" (not "$ 1321.45"), and a whole amount keeps
// its cents beside one that has them.
TEST_F(FinanceScreenTest, MoneyReadsOneWayEvenUnderTheCLocale) {
    // ICU's default locale belongs to the whole process, so it is remembered here and put back at
    // the end.
    const icu::Locale system = icu::Locale::getDefault();
    UErrorCode status = U_ZERO_ERROR;
    icu::Locale::setDefault(icu::Locale("en_US_POSIX"), status);
    // Replaces the en_US choice made in the set-up, which would otherwise hide the effect of the
    // system locale.
    ts::Calendar::setDefaultLocale(QString());
    finance.expenses->setExpenses({spend(1321.45, local(2, 9))});
    finance.admin->setBills(
        {dueBill(QStringLiteral("Water"), 84.2, local(12, 9)), dueBill(QStringLiteral("Power"), 84, local(14, 9))});
    Subscription streaming;
    // No billing cycle is set, and the expected tile shows the full 39 as the monthly cost.
    streaming.name = QStringLiteral("Streamly");
    streaming.amount = 39;
    finance.admin->setSubscriptions({streaming});
    {
        MoneyOverviewView view(financeStores());
        EXPECT_EQ(labelText(view, QStringLiteral("tile.spent.value")), QStringLiteral("$1,321.45"));
        // 84.20 + 84.00, so the sum must show two decimals as well.
        EXPECT_EQ(labelText(view, QStringLiteral("tile.due.value")), QStringLiteral("$168.20"));
        EXPECT_EQ(labelText(view, QStringLiteral("tile.subscriptions.value")), QStringLiteral("$39.00"));
        QStringList dues;
        // The amounts in the due rows have no object name, while the tile values do. The filter
        // therefore keeps the tiles out of the comparison.
        for (const QLabel* label : view.findChildren<QLabel*>())
            if (label->text().startsWith(u'$') && label->objectName().isEmpty()) dues << label->text();
        EXPECT_TRUE(dues.contains(QStringLiteral("$84.20")) && dues.contains(QStringLiteral("$84.00")))
            << dues.join(u' ').toStdString();
        view.resize(700, 900);
        view.show();
        QCoreApplication::processEvents();
        ts::test::saveScreenshot(view, QStringLiteral("finance-overview-money"));
    }
    // Reached even when a check above fails, because EXPECT does not leave the test. Otherwise
    // later tests would format numbers in the POSIX locale.
    icu::Locale::setDefault(system, status);
}

TEST_F(FinanceScreenTest, TilesChangeLinesBudgetBarAndDueKinds) {
    struct Case {
        double thisMonth;
        const char* change;
        QColor color;
        const char* tint;
    };
    const QColor secondary = ts::design::secondaryLabel(QWidget().palette());
    // The change is measured against the 1000 spent in April, the tint against the budget of 1000.
    // The two rules differ: at 1100 the bar is already red while the line, up only 10%, keeps its
    // normal colour.
    const Case cases[] = {{1100, "▲ 10% vs last month", secondary, "red"},
                          {1200, "▲ 20% vs last month", ts::design::systemOrange(), "red"},
                          {800, "▼ 20% vs last month", secondary, "green"}};
    // The plan has no items, so the bar's actual amount comes from the month's expenses alone.
    workspace::BudgetPlan plan;
    plan.month = 5;
    plan.year = 2024;
    plan.totalBudget = 1000;
    finance.plans = {plan};
    Bill late;
    late.name = QStringLiteral("Power");
    late.amount = 400;
    late.dueDate = local(5, 9);
    // A copy of the overdue bill; only the name, the amount and the later date differ.
    Bill rent = late;
    rent.name = QStringLiteral("Rent");
    rent.amount = 2000;
    rent.dueDate = local(20, 9);
    finance.admin->setBills({late, rent});
    for (const Case& c : cases) {
        // One month before 2 May is 2 April, inside the month that the change line compares with.
        finance.expenses->setExpenses({spend(1000, local(2, 9).addMonths(-1)), spend(c.thisMonth, local(2, 9))});
        MoneyOverviewView view(financeStores());
        EXPECT_EQ(labelText(view, QStringLiteral("tile.spent.change")), QString::fromUtf8(c.change));
        EXPECT_EQ(labelColor(view, QStringLiteral("tile.spent.change")), c.color) << c.change;
        // Overdue and coming bills count together, 400 + 2000.
        EXPECT_EQ(labelText(view, QStringLiteral("tile.due.value")), QStringLiteral("$2,400.00"));
        auto* bar = view.findChild<QProgressBar*>(QStringLiteral("budgetProgress"));
        ASSERT_NE(bar, nullptr);
        EXPECT_EQ(bar->property("tint").toString(), QString::fromLatin1(c.tint)) << c.change;
        // The bar stops at 1000, so 1100 and 1200 look equally full and the tint has to tell that
        // they are over.
        EXPECT_EQ(bar->value(), std::min(int(c.thisMonth), 1000));
        // Row 0 is the overdue bill and row 1 the rent; only the overdue one is set in red.
        EXPECT_EQ(labelColor(view, QStringLiteral("due.0.kind")), ts::design::systemRed());
        EXPECT_TRUE(labelText(view, QStringLiteral("due.0.kind")).startsWith(QStringLiteral("Overdue bill · ")));
        EXPECT_EQ(labelColor(view, QStringLiteral("due.1.kind")), secondary);
    }
}

TEST_F(FinanceScreenTest, TheSegmentIsThePreferenceSharedWithThePlanner) {
    // This screen has buttons for 0 to 2 only. A stored 3 belongs to none of them, so no button is
    // checked and no segment's content appears.
    preferences.set(MoneyOverviewView::modeKey, qint64(3));  // the Planner's Progress mode
    MoneyOverviewView view(financeStores());
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(view.findChild<QPushButton*>(QStringLiteral("mode.%1").arg(i))->isChecked());
    EXPECT_EQ(view.findChild<QWidget*>(QStringLiteral("flexCalculator")), nullptr);
    view.findChild<QPushButton*>(QStringLiteral("mode.0"))->click();
    // The click writes to the shared preference, which is how the other screen would learn of it.
    EXPECT_EQ(preferences.integerValue(MoneyOverviewView::modeKey), 0);

    // A change made elsewhere (the Planner) moves the segment.
    preferences.set(MoneyOverviewView::modeKey, qint64(1));
    EXPECT_TRUE(view.findChild<QPushButton*>(QStringLiteral("mode.1"))->isChecked());
    // Without a budget plan there is no amount to share out, so a dash appears instead of zero.
    EXPECT_EQ(labelText(view, QStringLiteral("safeToSpend")), QStringLiteral("—"));
    EXPECT_EQ(labelText(view, QStringLiteral("fixedMonthlyBills")), QStringLiteral("$0.00"));
    preferences.set(MoneyOverviewView::modeKey, qint64(2));
    // Without plans a separate empty message takes the place of the chart.
    EXPECT_NE(view.findChild<QWidget*>(QStringLiteral("efficiencyEmpty")), nullptr);
    EXPECT_EQ(view.findChild<EfficiencyChart*>(), nullptr);
}

// Seeded records fill All Tasks and each finance segment; pictures of them, to look at.
TEST_F(FinanceScreenTest, SeededRecordsFillAllTasksAndEachFinanceSegment) {
    // The second follow-up has no title, so its row shows the text made from the contact's name.
    seedFollowUps({followUp(QStringLiteral("Ana Ruiz"), QStringLiteral("Send the signed contract"), local(5, 9)),
                   followUp(QStringLiteral("Invoice Desk"), QString(), local(9, 9))});
    stores();
    secretary->addTask(ts::test::makeTask(QStringLiteral("Renew passport"), TaskPriority::urgent,
                                          TaskCategory::personal, local(6, 11)));
    secretary->addTask(ts::test::makeTask(QStringLiteral("Prepare quarterly report"), TaskPriority::high,
                                          TaskCategory::work, local(10, 17)));
    secretary->addTask(ts::test::makeTask(QStringLiteral("Read design notes"), TaskPriority::low));
    records = {
        meetingRecord(QStringLiteral("Board review"), local(3, 14),
                      {{QStringLiteral("Share the revised budget"), QStringLiteral("Kim"), QStringLiteral("next week")},
                       {QStringLiteral("Book the offsite venue"), {}, QStringLiteral("June 3")}})};
    AllTasksView tasks(stores());
    tasks.resize(760, 860);
    // No source given means the whole list: 2 follow-ups, 3 tasks and 2 meeting items.
    EXPECT_EQ(tasks.model().count(std::nullopt), 7);
    ts::test::saveScreenshot(tasks, QStringLiteral("AllTasks"));

    finance.admin->setBills(
        {dueBill(QStringLiteral("Rent"), 1450, local(31, 9)), dueBill(QStringLiteral("Electricity"), 86, local(4, 9))});
    Subscription cloud;
    cloud.name = QStringLiteral("Cloud storage");
    cloud.amount = 99;
    cloud.billingCycle = SubscriptionCycle::annually;
    cloud.nextBillingDate = local(20, 9);
    finance.admin->setSubscriptions({cloud});
    Expense lunch = spend(64.5, local(3, 13));
    lunch.category = ExpenseCategory::meals;
    lunch.isReimbursable = true;
    Expense train = spend(129, local(2, 8));
    train.category = ExpenseCategory::travel;
    // The 180 falls in April, so it feeds the comparison with last month and not the amount spent
    // in May.
    finance.expenses->setExpenses({lunch, train, spend(180, local(10, 9).addMonths(-1))});
    // Six plans, from May 2024 back to December 2023, fill the whole span of the efficiency chart.
    for (int back = 0; back < 6; ++back) {
        workspace::BudgetPlan plan;
        // Starting from the first of the month avoids a day that a shorter month lacks, and
        // addMonths() also carries the year: five months back is December 2023.
        const QDate month = QDate(2024, 5, 1).addMonths(-back);
        plan.month = month.month();
        plan.year = month.year();
        plan.totalBudget = 800;
        // May has spent 300; earlier months rise from 290 in April to 450 in December. Each stays
        // below the total of 800, so every bar has a height of its own.
        plan.items = {{back == 0 ? 300.0 : 250.0 + 40 * back}};
        finance.plans.append(plan);
    }
    MoneyOverviewView view(financeStores());
    view.resize(760, 1000);
    // Both lists are indexed by mode, so their order must match the order of the segments.
    const QStringList names{QStringLiteral("FinanceOverview"), QStringLiteral("FinanceFlexLeaks"),
                            QStringLiteral("FinanceProgress")};
    const QStringList parts{QStringLiteral("byCategory"), QStringLiteral("flexCalculator"),
                            QStringLiteral("efficiency")};
    EXPECT_EQ(labelText(view, QStringLiteral("tile.spent.value")),
              QStringLiteral("$193.50"));  // 64.50 + 129 this month
    for (int mode = 0; mode < 3; ++mode) {
        view.setFinanceMode(mode);
        QCoreApplication::processEvents();  // the scroll area takes the new content's size
        EXPECT_TRUE(view.findChild<QPushButton*>(QStringLiteral("mode.%1").arg(mode))->isChecked()) << mode;
        EXPECT_NE(view.findChild<QWidget*>(parts.at(mode)), nullptr) << mode;
        ts::test::saveScreenshot(view, names.at(mode));
    }
    ASSERT_NE(view.findChild<EfficiencyChart*>(), nullptr);
    // One entry per plan: all six months lie in the span and have a total above zero.
    EXPECT_EQ(view.findChild<EfficiencyChart*>()->series().size(), 6);
}

// Each change the screen makes goes on its window's undo stack with its own words and is
// undone after the screen has closed: the task and follow-up open again, the project task
// flips back, and meeting items are no longer handled (the task made from one goes).
TEST_F(UnifiedScreensTest, CompletionsAndMeetingItemsAreUndoneAfterTheScreenCloses) {
    const FollowUp call = followUp(QStringLiteral("Ana"), QStringLiteral("Call Ana"), local(7, 9));
    seedFollowUps({call});
    // The milestone gets no due date here, and the project no name; the test needs only their ids.
    workspace::Project project;
    workspace::Milestone milestone;
    workspace::ProjectTask wire;
    wire.title = QStringLiteral("Wireframes");
    milestone.tasks = {wire};
    project.milestones = {milestone};
    projects = {project};
    records = {meetingRecord(QStringLiteral("Board review"), local(2, 14),
                             {{QStringLiteral("Send deck"), {}, {}}, {QStringLiteral("Book venue"), {}, {}}})};
    stores();
    const SecretaryTask rent =
        ts::test::makeTask(QStringLiteral("Pay rent"), TaskPriority::medium, TaskCategory::general, local(6, 9));
    secretary->addTask(rent);

    // The undo stack belongs to this main window and the screen is a second window below it. That
    // is why the stack can outlive the screen.
    QWidget main;
    QUndoStack* undo = ts::design::makeUndoStack(&main);
    // QPointer turns null when the window is destroyed, which lets the test prove below that the
    // screen is really gone.
    QPointer<QWidget> screen = new QWidget(&main, Qt::Window);
    screen->setAttribute(Qt::WA_DeleteOnClose);
    auto* view = new AllTasksView(stores(), screen);
    view->resize(700, 900);
    screen->resize(700, 900);
    screen->show();
    // The Space key further down needs an active window that is already on screen.
    QApplication::setActiveWindow(screen);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(screen));
    auto* list = screen->findChild<QListView*>(QStringLiteral("allTasksList"));
    ASSERT_EQ(list, view->list());
    // Reads the text that an Undo menu entry would show. The action has no parent, so the
    // unique_ptr has to delete it.
    const auto undoText = [&] {
        std::unique_ptr<QAction> action(undo->createUndoAction(nullptr));
        return action->text();
    };

    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      AllTasksRowDelegate::completeRect(
                          list->visualRect(view->rows().index(rowOf(*view, QStringLiteral("Pay rent")))))
                          .center());
    ASSERT_TRUE(secretary->tasks().first().isCompleted);
    EXPECT_EQ(undoText(), QStringLiteral("Undo Complete Task"));
    list->setFocus();
    list->setCurrentIndex(view->rows().index(rowOf(*view, QStringLiteral("Call Ana"))));
    QTest::keyClick(list, Qt::Key_Space);
    ASSERT_TRUE(inbox->followUps().first().isCompleted);
    EXPECT_EQ(undoText(), QStringLiteral("Undo Complete Follow-Up"));
    view->trigger(rowOf(*view, QStringLiteral("Wireframes")), AllTasksRowDelegate::Action::complete);
    EXPECT_EQ(undoText(), QStringLiteral("Undo Complete Project Task"));
    view->trigger(rowOf(*view, QStringLiteral("Send deck")), AllTasksRowDelegate::Action::addToTasks);
    EXPECT_EQ(undoText(), QStringLiteral("Undo Add to Tasks"));
    view->trigger(rowOf(*view, QStringLiteral("Book venue")), AllTasksRowDelegate::Action::dismiss);
    EXPECT_EQ(undoText(), QStringLiteral("Undo Dismiss Action Item"));
    // "Pay rent" and the task made from "Send deck"; the dismissal created none.
    ASSERT_EQ(secretary->tasks().size(), 2);
    ASSERT_EQ(undo->count(), 5);
    screen->close();
    // Closing only schedules the deletion. No event loop is running here, so the pending deletion
    // has to be carried out by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_FALSE(screen);

    // The newest change is undone first. The first step brings back the dismissed item, the second
    // removes the task made from "Send deck", leaving one task.
    undo->undo();
    undo->undo();
    EXPECT_EQ(secretary->tasks().size(), 1);
    undo->undo();
    ASSERT_EQ(toggled.size(), 2);
    // Undoing a project task sends the same three ids to the toggle once more, as a second flip
    // restores the first state.
    EXPECT_EQ(toggled.at(1), toggled.at(0));
    undo->undo();
    EXPECT_FALSE(inbox->followUps().first().isCompleted);
    // The completion time must be cleared together with the flag, or the reopened record would
    // still carry it.
    EXPECT_FALSE(inbox->followUps().first().completedAt);
    undo->undo();
    EXPECT_FALSE(secretary->tasks().first().isCompleted);
    EXPECT_FALSE(secretary->tasks().first().completedAt);

    // Stores read afterwards from what was saved list all five again.
    SecretaryManager savedTasks(store, clockFunction());
    SmartInboxAgent savedInbox(store, clockFunction());
    AllTasksModel::Stores saved = stores();
    saved.secretary = &savedTasks;
    saved.inbox = &savedInbox;
    AllTasksView again(saved);
    QStringList titles = shownTitles(again);
    // Sorted because the check is about which rows are back, not about their order.
    titles.sort();
    EXPECT_EQ(titles, (QStringList{"Book venue", "Call Ana", "Pay rent", "Send deck", "Wireframes"}));

    // Redo all: the task, follow-up and meeting rows leave again.
    while (undo->canRedo()) undo->redo();
    AllTasksView redone(stores());
    // The test's projects only count the toggles; "Send deck" is a task now.
    EXPECT_EQ(shownTitles(redone), (QStringList{"Wireframes", "Send deck"}));
    EXPECT_EQ(redone.rows().item(rowOf(redone, QStringLiteral("Send deck")))->source, WorkItemSource::task);
    // One toggle each from completing, undoing and redoing the project task.
    EXPECT_EQ(toggled.size(), 3);
}
