// The command-centre card and the approvals screen over a chief of staff of the test's
// own: what they show for a given state, and what their buttons do.
#include "System/Foundation/Calendar.h"
#include "Tessaly/ChiefOfStaff/CommandCenter.h"
#include "Tessaly/ChiefOfStaff/Screens/ApprovalsView.h"
#include "Tessaly/ChiefOfStaff/Screens/CommandCenterSection.h"
#include "Tessaly/ChiefOfStaff/Screens/StaffRows.h"
#include "Tessaly/ChiefOfStaff/SurfaceServices.h"
#include "tests/ChiefOfStaff/StaffFixture.h"
#include "tests/Support/SecretaryRecordBuilders.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace command_center_tests {

using staff_test::utc;
using A = ProposalAction;

namespace {

// Wraps one action in a proposal whose reason, creation values and default title are fixed, so the
// tests vary only the id, agent and action.
Proposal proposal(const QString& id, StaffAgentID agent, A::Value action, const QString& title = QStringLiteral("T")) {
    return Proposal{id, agent, title, QStringLiteral("Because it helps."), {std::move(action)}, 2, utc(2024, 5, 6, 8)};
}

// The id also makes the task's title: "a" becomes "Do a", the text that the result line later
// quotes.
Proposal task(const QString& id, StaffAgentID agent = StaffAgentID::tasks) {
    return proposal(id, agent, A::CreateTask{QStringLiteral("Do ") + id, {}, 1, {}}, QStringLiteral("Do ") + id);
}

// The index sets the id, the title and the start, at half-hour steps from 9:00 UTC: index 1 starts
// at 9:30. Blocks of the default 1,800,000 ms therefore touch without overlapping. The length is
// in milliseconds so that a case can fall just short of a full minute.
PlanBlock block(int index, PlanBlock::Kind kind, double energy = 0.5, qint64 lengthMSecs = 1800'000) {
    const QDateTime start = utc(2024, 5, 6, 9).addSecs(index * 1800);
    return PlanBlock{QStringLiteral("b%1").arg(index),
                     QStringLiteral("Block %1").arg(index),
                     start,
                     start.addMSecs(lengthMSecs),
                     kind,
                     energy,
                     std::nullopt};
}

}  // namespace

// Gives each test a chief of staff, a focus manager and a clock that the test moves by hand. The
// card and the focus manager read the clock through callbacks each time they need it, so setting
// f.clock changes "now" for both.
struct CardTest : ::testing::Test {
    staff_test::StaffFixture f;
    // Declared after f because its callback reads f.clock; members are destroyed in reverse order,
    // so the clock outlives the manager.
    FocusSessionManager focus{[this] { return f.clock; }};
    QStringList opened;

    // Time zone and locale are process-wide defaults, and the cards print times and texts from
    // them. The destructor resets both so that other tests don't inherit UTC and en_US.
    CardTest() {
        ts::Calendar::setDefaultTimeZone(QTimeZone::utc());
        ts::Calendar::setDefaultLocale(QStringLiteral("en_US"));
    }
    ~CardTest() override {
        ts::Calendar::setDefaultTimeZone(QTimeZone());
        ts::Calendar::setDefaultLocale(QString());
    }
    // A card that is not shown yet (showing it may refresh).
    std::unique_ptr<CommandCenterSection> card() {
        // The card receives plain pointers into the fixture, so it has to be destroyed before the
        // fixture is.
        return std::make_unique<CommandCenterSection>(CommandCenterSection::Services{
            &f.chief, &focus, &f.s.preferences, [this] { return f.clock; }, [this] { opened << "approvals"; }});
    }
    // Marks the chief of staff as refreshed now, so that showing a card keeps its state.
    void freshlyPlanned(DayPlan plan, const QString& brief = QStringLiteral("Your day is clear.")) {
        // The refresh has to come first, because it publishes a plan and brief of its own. In the
        // other order it would replace the ones that the test passed in.
        f.chief.refresh(f.clock);
        f.chief.setPlan(std::move(plan), brief);
    }
    // The approve and dismiss buttons are areas inside the row, not widgets, so the delegate is
    // asked where they lie and the click goes to the viewport, whose coordinates visualRect uses.
    // It works only on a list with a ProposalRowDelegate that is already laid out; any other
    // delegate would make the cast null.
    static void click(StaffRowList* list, int row, bool approve) {
        auto* delegate = qobject_cast<ProposalRowDelegate*>(list->itemDelegate());
        const QModelIndex index = list->model()->index(row, 0);
        const QRect rect = list->visualRect(index);
        const QRect button = approve ? delegate->approveRect(rect, index) : delegate->dismissRect(rect, index);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, button.center());
    }
};

TEST_F(CardTest, ShowsTheFirstThreeSuggestionsAndTheFirstEightBlocks) {
    // The first numbers and the kinds are the input, and the three flags say which parts must be
    // visible. The two texts are compared only when their part shows, so cases that hide it leave
    // them empty.
    struct Case {
        const char* name;
        int proposals;
        QList<PlanBlock::Kind> kinds;  // of the plan's blocks
        int unscheduled;
        bool suggestions, plan, focusButton;
        QString link, unscheduledText;
    };
    using K = PlanBlock::Kind;
    // Nine meetings and then one focus block, ten in all. The focus block is past the eight rows
    // shown, yet the focus button must appear, so the button has to look at the whole plan.
    QList<K> tenMeetingsLastFocus(9, K::meeting);
    tenMeetingsLastFocus << K::focus;
    const QList<Case> cases{
        {"nothing", 0, {}, 0, false, false, false, {}, {}},
        {"five proposals",
         5,
         {K::meeting},
         1,
         true,
         true,
         false,
         QStringLiteral("All 5"),
         QStringLiteral("1 more task didn't fit today.")},
        {"ten blocks, the tenth focus", 1, tenMeetingsLastFocus, 2, true, true, true, QStringLiteral("All 1"),
         QStringLiteral("2 more tasks didn't fit today.")},
        {"no blocks hide note and count", 0, {}, 3, false, false, false, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QList<Proposal> proposals;
        for (int i = 0; i < c.proposals; ++i) proposals << task(QStringLiteral("p%1").arg(i));
        DayPlan plan;
        for (int i = 0; i < c.kinds.size(); ++i) plan.blocks << block(i, c.kinds[i]);
        for (int i = 0; i < c.unscheduled; ++i)
            plan.unscheduled << WorkItem{QStringLiteral("w%1").arg(i), {}, {}, {}, WorkItemSource::task, 1, false};
        // Every case gets a note, even those without blocks, so a hidden note label can only come
        // from the empty plan and not from a missing text.
        plan.note = QStringLiteral("You slept 5.0 h.");
        freshlyPlanned(plan);
        f.chief.setProposals(proposals);
        auto view = card();
        view->resize(480, 900);
        view->show();
        EXPECT_EQ(view->suggestionsPart()->isVisible(), c.suggestions);
        // The list stops at three rows while the link counts all suggestions: five proposals give
        // 3 rows and "All 5".
        EXPECT_EQ(view->proposalList()->model()->rowCount(), std::min(c.proposals, 3));
        if (c.suggestions) {
            EXPECT_EQ(view->allLink()->text(), c.link);
        }
        EXPECT_EQ(view->planPart()->isVisible(), c.plan);
        EXPECT_EQ(view->planList()->model()->rowCount(), std::min<int>(int(c.kinds.size()), 8));
        EXPECT_EQ(view->focusBlocksButton()->isVisible(), c.focusButton);
        // Tasks that didn't fit are mentioned only below a visible plan. The last case has 3 of
        // them but no blocks, so the label stays hidden.
        EXPECT_EQ(view->unscheduledLabel()->isVisible(), c.plan && c.unscheduled > 0);
        if (c.plan && c.unscheduled > 0) {
            EXPECT_EQ(view->unscheduledLabel()->text(), c.unscheduledText);
        }
        EXPECT_EQ(view->noteLabel()->isVisible(), c.plan);
        if (c.focusButton) {
            QTest::qWait(50);  // the layout settles before the picture
            ts::test::saveScreenshot(*view, QStringLiteral("command-center-plan"));
        }
    }
}

// A card made while the window is active, over a plan and suggestions (as a zoom or the
// day's rebuild makes it), opens no window of its own: the window keeps its activation and
// focus, and the lists show inside the card.
TEST_F(CardTest, ACardBuiltOverAPlanOpensNoWindowOfItsOwn) {
    DayPlan plan;
    for (int i = 0; i < 3; ++i) plan.blocks << block(i, PlanBlock::Kind::meeting);
    freshlyPlanned(plan);
    f.chief.setProposals({task(QStringLiteral("p0"))});
    QWidget host;
    auto* column = new QVBoxLayout(&host);
    auto* field = new QPushButton(QStringLiteral("Here"));
    column->addWidget(field);
    host.resize(480, 900);
    host.show();
    QApplication::setActiveWindow(&host);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&host));
    field->setFocus();
    // Hides the fixture's member of the same name. The card's approvals callback still writes to
    // the member, so only the filter below fills this list.
    QStringList opened;
    // Notes the object name of each top-level widget that gets a Show event anywhere in the
    // application. Returning false lets every event go on to its receiver, so watching doesn't
    // change what happens.
    struct Opened : QObject {
        QStringList* names;
        explicit Opened(QStringList* n) : names(n) {}
        bool eventFilter(QObject* o, QEvent* e) override {
            if (e->type() == QEvent::Show && o->isWidgetType() && static_cast<QWidget*>(o)->isWindow())
                *names << o->objectName();
            return false;
        }
    } spy(&opened);
    // Installed only after the host is shown and active, so that the host's own Show event isn't
    // counted.
    qApp->installEventFilter(&spy);
    auto view = card();
    column->addWidget(view.get());
    QApplication::processEvents();
    qApp->removeEventFilter(&spy);
    // A window without an object name still adds an empty string, so the comparison catches it
    // even though the printed message would be blank.
    EXPECT_EQ(opened, QStringList()) << opened.join(u' ').toStdString();
    EXPECT_EQ(QApplication::activeWindow(), &host);
    EXPECT_EQ(QApplication::focusWidget(), field);
    EXPECT_TRUE(view->planList()->isVisible());
    EXPECT_FALSE(view->planList()->isWindow());
    EXPECT_TRUE(view->proposalList()->isVisible());
    // Adding the card to the column made the host its parent, while the unique_ptr owns it too.
    // Detaching it leaves the pointer as the only owner.
    column->removeWidget(view.get());
    view->setParent(nullptr);
}

TEST_F(CardTest, BlockRowsShowMinutesAndEnergy) {
    struct Case {
        PlanBlock block;
        QString detail;
        QColor bar;
    };
    // Pins the edges of the row text. A focus block counts as high energy at 0.7 but not at 0.69,
    // and other kinds ignore the value even at 0.9. Minutes are cut and not rounded: 59,900 ms is
    // 0 min.
    const QList<Case> cases{
        {block(0, PlanBlock::Kind::focus, 0.7), QStringLiteral("30 min \u00B7 high energy"), ts::design::systemGreen()},
        {block(0, PlanBlock::Kind::focus, 0.69), QStringLiteral("30 min"), ts::design::systemBlue()},
        {block(0, PlanBlock::Kind::breakTime, 0.9), QStringLiteral("30 min"), ts::design::systemOrange()},
        {block(0, PlanBlock::Kind::buffer, 0.9), QStringLiteral("30 min"), ts::design::systemGray()},
        {block(0, PlanBlock::Kind::meeting, 0.9), QStringLiteral("30 min"), ts::design::systemPurple()},
        {block(0, PlanBlock::Kind::meeting, 0.5, 59'900), QStringLiteral("0 min"), ts::design::systemPurple()},
    };
    for (const Case& c : cases) {
        freshlyPlanned(DayPlan{{c.block}, {}, {}});
        PlanBlockListModel model(f.chief);
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
        const QModelIndex index = model.index(0);
        EXPECT_EQ(index.data(PlanBlockListModel::DetailRole).toString(), c.detail);
        EXPECT_EQ(PlanBlockRowDelegate::barColor(index), c.bar) << c.detail;
        // Only focus blocks can be started from their row, so only they carry a description of
        // that action for assistive technology.
        EXPECT_EQ(index.data(Qt::AccessibleDescriptionRole).toString(),
                  c.block.kind == PlanBlock::Kind::focus ? QStringLiteral("Start focus on Block 0") : QString());
    }

    // The start button starts a focus session of the block's minutes.
    freshlyPlanned(
        DayPlan{{block(0, PlanBlock::Kind::meeting), block(1, PlanBlock::Kind::focus, 0.8, 2700'000)}, {}, {}});
    auto view = card();
    view->resize(480, 900);
    view->show();
    StaffRowList* list = view->planList();
    const QRect row = list->visualRect(list->model()->index(1, 0));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, PlanBlockRowDelegate::startRect(row).center());
    ASSERT_TRUE(focus.current());
    EXPECT_EQ(focus.current()->title, QStringLiteral("Block 1"));
    // The session runs for the block's length from the current clock, not from its planned start:
    // 2,700,000 ms is 45 minutes.
    EXPECT_EQ(focus.current()->endsAt, f.clock.addSecs(45 * 60));
}

// The refresh is made on a worker: the card shows the brief once it is published.
TEST_F(CardTest, ShowingTheCardRefreshesAStalePlan) {
    QSignalSpy refreshes(&f.chief, &ChiefOfStaff::refreshed);
    QString shownFirst;
    // Makes and shows a new card, then reads the brief twice: right after showing, before the
    // worker's result can be published, and again once the workers are drained. The passes are
    // repeated so that work queued by earlier work can finish too.
    const auto show = [&] {
        auto view = card();
        view->show();
        shownFirst = view->briefLabel()->text();
        for (int i = 0; i < 3; ++i) ts::test::drainWorkers();
        return view->briefLabel()->text();
    };
    EXPECT_EQ(show(), QStringLiteral("Your day is clear."));  // never refreshed: refreshes
    EXPECT_EQ(shownFirst, QStringLiteral("Getting your day ready\u2026"));
    EXPECT_EQ(refreshes.count(), 1);
    const QDateTime planned = f.clock;
    // A plan exactly 300 seconds old still counts as fresh, and at 301 seconds showing a card
    // refreshes it again.
    f.clock = planned.addSecs(300);
    show();
    EXPECT_EQ(refreshes.count(), 1);
    f.clock = planned.addSecs(301);
    show();
    EXPECT_EQ(refreshes.count(), 2);

    // An empty brief brings the waiting text back. This card is never shown, so its label must
    // already be filled when it is built.
    f.chief.setPlan({}, QString());
    EXPECT_EQ(card()->briefLabel()->text(), QStringLiteral("Getting your day ready\u2026"));
}

// In a column taller than its cards (the dashboard's, which ends in a stretch), the card
// keeps the height its content needs: it took the column's spare height, and gave it up
// as each card below came, moving every card under it again.
TEST_F(CardTest, InATallColumnTheCardTakesOnlyTheHeightItNeeds) {
    freshlyPlanned({});
    QWidget column;
    auto* layout = new QVBoxLayout(&column);
    // The column becomes the card's parent and deletes it, so the unique_ptr gives it up. The
    // column is a local and goes before the fixture that the card points into.
    auto* view = card().release();
    layout->addWidget(view);
    layout->addStretch();
    column.resize(600, 1400);
    column.show();
    QApplication::processEvents();
    // Wrapped text makes the needed height depend on the width, so heightForWidth is asked when
    // the card supports it. The fixed limit of 300 below also catches a card whose own idea of its
    // height has grown towards the 1400 of the column.
    const int needed = view->hasHeightForWidth() ? view->heightForWidth(view->width()) : view->sizeHint().height();
    EXPECT_EQ(view->height(), needed);
    EXPECT_LT(view->height(), 300);
}

TEST_F(CardTest, ApprovalsShowTheirLineAndNotNowKeepsIt) {
    freshlyPlanned({});
    f.chief.setProposals({proposal(QStringLiteral("block"), StaffAgentID::calendar,
                                   A::BlockTime{QStringLiteral("Focus"), utc(2024, 5, 6, 14), 30}),
                          task(QStringLiteral("a")), task(QStringLiteral("b"))});
    auto view = card();
    view->resize(480, 900);
    view->show();
    click(view->proposalList(), 0, true);  // no calendar access: a warning, and it waits
    EXPECT_TRUE(view->resultLine()->isVisible());
    EXPECT_TRUE(view->resultLine()->isFailure());
    EXPECT_EQ(f.chief.proposalCount(), 3);
    // The failed calendar block keeps row 0, so "a" is at row 1. Once it is approved and gone, "b"
    // moves up to row 1, which is why the next click uses the same number.
    click(view->proposalList(), 1, true);
    EXPECT_FALSE(view->resultLine()->isFailure());
    EXPECT_EQ(view->resultLine()->text(), QStringLiteral("Added task \u201CDo a\u201D."));
    EXPECT_EQ(f.secretary.tasks().size(), 1);
    click(view->proposalList(), 1, false);  // "Not now" on b
    EXPECT_EQ(f.chief.proposalCount(), 1);
    EXPECT_TRUE(f.chief.handled().contains(QStringLiteral("b")));
    EXPECT_EQ(view->resultLine()->text(), QStringLiteral("Added task \u201CDo a\u201D."));
    QTest::qWait(50);
    ts::test::saveScreenshot(*view, QStringLiteral("command-center-card"));
}

// Each approval's line shows where its row was, and the brief's count follows it, down
// to the last suggestion.
TEST_F(CardTest, AnApprovalShowsWhereItsRowWasAndTheBriefCountsWhatIsLeft) {
    // The meeting and the due task give the refresh something to plan, so the brief is a real one
    // that the suggestion count is added to, and the plan part is visible for the position checks.
    Meeting standup = ts::test::makeMeeting(QStringLiteral("Standup"), f.clock.addSecs(3600));
    standup.duration = 1800;
    f.secretary.setMeetings({standup});
    f.secretary.setTasks(
        {ts::test::makeTask(QStringLiteral("Due"), TaskPriority::high, TaskCategory::work, f.clock.addSecs(7200))});
    f.chief.refresh(f.clock);
    ASSERT_FALSE(f.chief.todayPlan().blocks.isEmpty());
    // Replaces whatever the refresh suggested by itself, so the counts start from exactly two.
    f.chief.setProposals({task(QStringLiteral("a")), task(QStringLiteral("b"))});
    auto view = card();
    view->resize(480, 900);
    view->show();
    auto* all = view->findChild<QPushButton*>(QStringLiteral("allApprovals"));
    auto* suggestions = view->findChild<QWidget*>(QStringLiteral("suggestions"));
    EXPECT_TRUE(view->briefLabel()->text().endsWith(QStringLiteral(" I have 2 suggestions for you.")))
        << view->briefLabel()->text().toStdString();
    EXPECT_EQ(all->text(), QStringLiteral("All 2"));
    click(view->proposalList(), 0, true);
    EXPECT_EQ(view->resultLine()->text(), QStringLiteral("Added task \u201CDo a\u201D."));
    // One suggestion left needs the singular, and with none left the sentence disappears
    // altogether.
    EXPECT_TRUE(view->briefLabel()->text().endsWith(QStringLiteral(" I have 1 suggestion for you.")))
        << view->briefLabel()->text().toStdString();
    EXPECT_EQ(all->text(), QStringLiteral("All 1"));
    // The result line has only just appeared, so a layout pass must run before its geometry means
    // anything.
    QApplication::processEvents();
    // Both rectangles have to be in the same parent's coordinates for this gap to be meaningful.
    // QRect::bottom() is the top plus the height minus 1, so widgets that touch give 1, not 0.
    const int below = view->resultLine()->geometry().top() - suggestions->geometry().bottom();
    EXPECT_GE(below, 0);
    EXPECT_LE(below, 24) << "the line sits right under the suggestions";
    auto* plan = view->findChild<QWidget*>(QStringLiteral("plan"));
    ASSERT_TRUE(plan->isVisible());
    EXPECT_LT(view->resultLine()->geometry().bottom(), plan->geometry().top()) << "above today's plan";
    ts::test::saveScreenshot(*view, QStringLiteral("command-center-approved"));

    // "b" has moved up to row 0. Approving it empties the list, but its result line must stay
    // visible without any suggestions above it.
    click(view->proposalList(), 0, true);
    EXPECT_EQ(f.chief.proposalCount(), 0);
    EXPECT_FALSE(view->briefLabel()->text().contains(QStringLiteral("suggestion")))
        << view->briefLabel()->text().toStdString();
    EXPECT_EQ(view->resultLine()->text(), QStringLiteral("Added task \u201CDo b\u201D."));
    EXPECT_TRUE(view->resultLine()->isVisible());
}

TEST_F(CardTest, ApprovalsScreenGroupsByAgentAndApprovesTasksAndRemindersAtOnce) {
    ApprovalsView view(f.chief, {}, [this] { return f.clock; });
    view.resize(560, 800);
    view.show();
    EXPECT_TRUE(view.emptyState()->isVisible());
    EXPECT_FALSE(view.approveAllSection()->isVisible());

    f.chief.setProposals({task(QStringLiteral("t1")), task(QStringLiteral("i1"), StaffAgentID::inbox)});
    // The view follows the chief of staff without being told to reload. Sections keep a fixed
    // agent order: the tasks proposal was given first, yet inbox is listed first.
    EXPECT_EQ(view.shownSections(), (QList<StaffAgentID>{StaffAgentID::inbox, StaffAgentID::tasks}));
    EXPECT_FALSE(view.emptyState()->isVisible());

    const Proposal block = proposal(QStringLiteral("block"), StaffAgentID::calendar,
                                    A::BlockTime{QStringLiteral("Focus"), utc(2024, 5, 6, 14), 30});
    f.chief.setProposals({block});
    EXPECT_FALSE(view.approveAllSection()->isVisible());  // only a calendar change waits

    // Four of the five can be approved together, whichever agent made them: tasks a, b and c and
    // the reminder r. The calendar block must be left for a decision of its own.
    f.chief.setProposals({task(QStringLiteral("a")), block, task(QStringLiteral("b"), StaffAgentID::money),
                          proposal(QStringLiteral("r"), StaffAgentID::health,
                                   A::CreateReminder{QStringLiteral("Walk"), utc(2024, 5, 6, 12)}),
                          task(QStringLiteral("c"), StaffAgentID::people)});
    QTest::qWait(50);
    ts::test::saveScreenshot(view, QStringLiteral("approvals"));
    view.approveAllButton()->click();
    EXPECT_EQ(view.message()->text(), QStringLiteral("Added 4 items."));
    EXPECT_EQ(f.chief.proposals(), QList<Proposal>{block});
    EXPECT_EQ(view.shownSections(), QList<StaffAgentID>{StaffAgentID::calendar});

    // "Not now" on the calendar's last suggestion: its section goes, the line stays.
    click(view.rows(StaffAgentID::calendar), 0, false);
    EXPECT_TRUE(view.shownSections().isEmpty());
    EXPECT_TRUE(view.emptyState()->isVisible());
    EXPECT_EQ(view.message()->text(), QStringLiteral("Added 4 items."));
    EXPECT_TRUE(view.message()->isVisible());

    // Refresh has the chief of staff look again.
    QSignalSpy refreshes(&f.chief, &ChiefOfStaff::refreshed);
    view.refreshAction()->trigger();
    // The signal has arrived by the time trigger() returns, so no workers are drained here, unlike
    // when a card is shown.
    EXPECT_EQ(refreshes.count(), 1);
}

}  // namespace command_center_tests
