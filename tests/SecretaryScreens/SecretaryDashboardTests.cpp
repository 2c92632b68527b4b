/*
 * Tests the dashboard's model without any widgets, with sources the test controls and an engine
 * that records what it is asked. An appearance runs the day's briefing, then the calendar, then
 * the sources, and last the AI request, which is skipped when the cached text still fits the data
 * and the day. The tests move the fixture's clock and edit the context to see which changes cause
 * a new request. Further tests pin the rules for suggested tasks, for chores that are due, and for
 * the text and key the cache depends on.
 */
#include "Tessaly/Assistant/DayContext.h"
#include "Tessaly/Assistant/TodayAIFeatures.h"
#include "Tessaly/Design/DisplaySettingsManager.h"
#include "Tessaly/Design/Screens/DesignWidgets.h"
#include "Tessaly/Design/UserProfile.h"
#include "Tessaly/Life/AppRouter.h"
#include "Tessaly/Secretary/CalendarManager.h"
#include "Tessaly/Secretary/Screens/EmailComposerView.h"
#include "Tessaly/Secretary/Screens/SecretaryDashboardModel.h"
#include "Tessaly/Secretary/Screens/SecretaryDashboardView.h"
#include "Tessaly/Secretary/Screens/SecretaryRows.h"
#include "Tessaly/Secretary/SecretaryManager.h"
#include "tests/Secretary/RecordingEngine.h"
#include "tests/Secretary/SecretaryFixture.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace secretary_dashboard_tests {

using secretary_fixture::RecordingEngine;
using secretary_fixture::SecretaryFixture;
using namespace ts::calendar;

// Sources whose refresh is logged and whose attention items a test sets.
struct FakeSources : DashboardSources {
    // Points at the fixture's list and is not owned. While it is null, refreshes go unlogged.
    QStringList* log = nullptr;
    // Called in the middle of the refresh, which lets a test look at what the model already holds
    // at that step.
    std::function<void()> onRefresh;
    QList<DashboardAttentionItem> items;
    QString context = QStringLiteral("Nothing urgent across work, career, or life.");
    std::optional<int> score;
    QList<ChoreDueInfo> choreList;
    void refreshIfStale() override {
        if (log) *log << QStringLiteral("hub");
        if (onRefresh) onRefresh();
    }
    QList<DashboardAttentionItem> attentionItems() const override { return items; }
    QString assistantContext() const override { return context; }
    std::optional<int> lifeScore() const override { return score; }
    QList<ChoreDueInfo> chores() const override { return choreList; }
};

// A model needs useCalendar() first, because model() dereferences the calendar manager that it
// creates. The calendar store is declared before that manager and so outlives it.
struct DashboardTest : SecretaryFixture {
    SecretaryManager secretary{store, clockFunction()};
    CalendarStore calendarStore{ts::test::homeFolder() + QStringLiteral("/vdir"), preferences};
    std::unique_ptr<CalendarManager> calendar;
    FakeSources sources;
    RecordingEngine engine;
    QStringList log;
    int prompts = 0;

    void SetUp() override {
        SecretaryFixture::SetUp();
        // The briefing cache is shared by the whole process, so a text left by an earlier test
        // could otherwise answer this one without a request.
        briefingCache().reset();
        sources.log = &log;
        // Grants access and counts the calls, so a test can show that an appearance never asked.
        calendarStore.setAccessPrompt([this](EntityType) -> QCoro::Task<bool> {
            ++prompts;
            co_return true;
        });
    }
    // Sets the status before building the manager, so that the manager meets it from its start.
    // Calling it again replaces the manager, so models made with the old one must be gone by then.
    void useCalendar(AuthorizationStatus status) {
        calendarStore.setAuthorizationStatus(EntityType::event, status);
        calendar = std::make_unique<CalendarManager>(calendarStore);
    }
    // Stores a half-hour event. A failed assertion leaves only this helper, not the test that
    // called it.
    void addEvent(const QString& title, const QDateTime& start) {
        auto cal = calendarStore.createCalendar(QStringLiteral("Work"));
        ASSERT_TRUE(cal);
        Event e;
        e.calendarIdentifier = cal->identifier;
        e.title = title;
        e.startDate = start;
        e.endDate = start.addSecs(1800);
        ASSERT_TRUE(calendarStore.saveEvent(e));
    }
    // The day context: the first line carries the clock, the rest the data.
    QString dayData = QStringLiteral("OVERDUE TASKS:\n- none");
    std::unique_ptr<SecretaryDashboardModel> model() {
        auto m = std::make_unique<SecretaryDashboardModel>(secretary, *calendar, sources);
        // Stands in for the real day context and reads the clock and dayData at each call, so a
        // test can change either between two appearances of the same model.
        m->setDayContext([this]() -> QCoro::Task<QString> {
            co_return QStringLiteral("DATE: ") + clock.toString(Qt::ISODateWithMs) + QStringLiteral("\n\n") + dayData;
        });
        return m;
    }
};

TEST_F(DashboardTest, AppearanceRunsBriefingCalendarHubThenAIAndNeverPrompts) {
    useCalendar(AuthorizationStatus::fullAccess);
    addEvent(QStringLiteral("Dentist"), at(6, 14, 0));
    addEvent(QStringLiteral("Tomorrow"), at(7, 9, 0));
    auto m = model();
    bool briefingBeforeHub = false;
    // Starts at -1 so that a refresh that never happened cannot be mistaken for a calendar without
    // events.
    qsizetype eventsAtHub = -1;
    sources.onRefresh = [&] {
        briefingBeforeHub = secretary.dailyBriefing().has_value();
        eventsAtHub = m->calendarEvents().size();
    };
    // Writes to the same list as the sources do, which turns the order of the two steps into
    // something the test can compare.
    engine.onAsk = [&] { log << QStringLiteral("ask"); };
    engine.answer = QStringLiteral("Focus on the **dentist**.\n");
    ts::test::run(m->runAppearance());

    EXPECT_EQ(log, (QStringList{QStringLiteral("hub"), QStringLiteral("ask")}));
    EXPECT_TRUE(briefingBeforeHub);
    EXPECT_EQ(eventsAtHub, 1) << "today's events only, fetched before the hub";
    EXPECT_EQ(prompts, 0);
    ASSERT_EQ(engine.requests.size(), 1);
    const CorvaneAIClient::Request& r = engine.requests[0];
    // The expected context in its order: the date line, the day's data, then the text of the
    // sources under its own heading.
    const QString context = QStringLiteral("DATE: ") + clock.toString(Qt::ISODateWithMs) + QStringLiteral("\n\n") +
                            dayData +
                            QStringLiteral(
                                "\n\nACROSS WORK, CAREER & LIFE:\nNothing urgent across work, "
                                "career, or life.");
    // Compared as UTF-8 bytes, so the en dash and each line feed count.
    EXPECT_EQ(r.prompt.toUtf8(),
              (QStringLiteral("Write a concise 2\u20133 sentence daily briefing. Lead with what "
                              "needs attention, then the next best action. Do not invent facts.\n\n") +
               context)
                  .toUtf8());
    EXPECT_EQ(r.system, QStringLiteral("You are Tessaly, a private executive chief of staff."));
    EXPECT_FALSE(r.writing);
    EXPECT_EQ(r.task, CorvaneAITask::standard);
    EXPECT_EQ(r.maxOutputTokens, 8192);
    // Nothing about the provider, model, temperature or effort is pinned by the request, and
    // failover stays allowed.
    EXPECT_TRUE(r.allowFailover && !r.provider && !r.model && !r.temperature && !r.effort && r.attachments.isEmpty());
    // The asterisks and the trailing line feed stay in the model; turning the marks into bold text
    // is left to the view.
    EXPECT_EQ(m->aiBriefing(), engine.answer) << "kept exactly as answered";
}

TEST_F(DashboardTest, ACacheHitSendsNoRequestUntilTheDataOrTheDayChanges) {
    useCalendar(AuthorizationStatus::denied);
    engine.answer = QStringLiteral("first");
    auto m = model();
    ts::test::run(m->runAppearance());
    ASSERT_EQ(engine.requests.size(), 1);

    // Later the same day: another clock line, same data.
    clock = clock.addSecs(3 * 3600);
    // A changed answer makes a needless request visible in the text too, not just in the count.
    engine.answer = QStringLiteral("second");
    // A second model holds no text of its own, so "first" can only come from the shared cache.
    auto again = model();
    ts::test::run(again->runAppearance());
    EXPECT_EQ(engine.requests.size(), 1);
    EXPECT_EQ(again->aiBriefing(), QStringLiteral("first"));

    // A deleted text comes back from the cache on the next appearance, without a request.
    again->deleteAIBriefing();
    // Deleting clears this model's text and leaves the cache alone, which is why the next
    // appearance can bring it back.
    EXPECT_FALSE(again->aiBriefing());
    ts::test::run(again->runAppearance());
    EXPECT_EQ(engine.requests.size(), 1);
    EXPECT_EQ(again->aiBriefing(), QStringLiteral("first"));

    // Changed attention items, then a new day, each send a request.
    sources.context = QStringLiteral("Pay the rent");
    // The text of the sources is part of what the cache compares, though the day context did not
    // change.
    ts::test::run(again->runAppearance());
    EXPECT_EQ(engine.requests.size(), 2);
    EXPECT_EQ(again->aiBriefing(), QStringLiteral("second"));
    clock = clock.addDays(1);
    ts::test::run(again->runAppearance());
    EXPECT_EQ(engine.requests.size(), 3);

    // A failing engine leaves the text and the cache as they were, silently.
    dayData = QStringLiteral("OVERDUE TASKS:\n- [High] Taxes");
    // The data was changed just before this, since otherwise the cache would answer and the
    // failing engine would never be reached. The request count of 4 confirms that it was asked.
    engine.error = std::make_exception_ptr(std::runtime_error("no route"));
    ts::test::run(again->runAppearance());
    EXPECT_EQ(engine.requests.size(), 4);
    EXPECT_EQ(again->aiBriefing(), QStringLiteral("second"));
    ASSERT_TRUE(briefingCache());
    EXPECT_EQ(briefingCache()->text, QStringLiteral("second"));
}

TEST_F(DashboardTest, WithoutFullAccessTheCalendarIsNeitherAskedNorRead) {
    // With an event in the store, an empty list below means the calendar was not read, not that it
    // had nothing to show.
    addEvent(QStringLiteral("Dentist"), at(6, 14, 0));
    for (AuthorizationStatus status : {AuthorizationStatus::notDetermined, AuthorizationStatus::denied,
                                       AuthorizationStatus::restricted, AuthorizationStatus::writeOnly}) {
        useCalendar(status);
        auto m = model();
        ts::test::run(m->runAppearance());
        EXPECT_TRUE(m->calendarEvents().isEmpty());
        // An unchanged status is the second sign that nobody asked. Write-only access counts as no
        // access here, because events could not be read with it.
        EXPECT_EQ(calendarStore.authorizationStatus(EntityType::event), status);
    }
    EXPECT_EQ(prompts, 0);
}

// An urgent item becomes a high priority task with a due date, and a watched one a medium task
// without. The life tab gives a personal task and the today tab a work task.
TEST_F(DashboardTest, SuggestedTasksAndDueChoresFollowTheirRules) {
    useCalendar(AuthorizationStatus::denied);
    auto m = model();
    struct Case {
        TessalyTab tab;
        AttentionSeverity severity;
        TaskPriority priority;
        TaskCategory category;
        bool due;
    };
    const QList<Case> cases{
        {TessalyTab::life, AttentionSeverity::urgent, TaskPriority::high, TaskCategory::personal, true},
        {TessalyTab::life, AttentionSeverity::watch, TaskPriority::medium, TaskCategory::personal, false},
        {TessalyTab::today, AttentionSeverity::watch, TaskPriority::medium, TaskCategory::work, false},
    };
    for (const Case& c : cases) {
        DashboardAttentionItem item{QUuid::createUuid().toString(),
                                    QStringLiteral("Sleep"),
                                    QStringLiteral("Short nights"),
                                    c.tab,
                                    c.severity,
                                    QStringLiteral("Go to bed by 11")};
        m->addSuggestedTask(item);
        // New tasks go to the end of the list, so the last one is the one just added. Its title is
        // the suggested action and its description the item's detail; the item's own title is not
        // used.
        const SecretaryTask& t = secretary.tasks().last();
        EXPECT_EQ(t.title, QStringLiteral("Go to bed by 11"));
        EXPECT_EQ(t.description, QStringLiteral("Short nights"));
        EXPECT_EQ(t.priority, c.priority);
        EXPECT_EQ(t.category, c.category);
        EXPECT_EQ(t.dueDate.has_value(), c.due);
        // The model remembers the item by its id, so the view can tell that its suggestion has
        // been taken.
        EXPECT_TRUE(m->addedAttention().contains(item.id));
    }

    using F = ChoreDueInfo::Frequency;
    const QDateTime now = at(6, 10, 0);
    const auto daysAgo = [&](int days, int hour) { return at(6, hour, 0).addDays(-days); };
    EXPECT_EQ(dueChoreCount({{F::weekly, std::nullopt}}, now), 1);
    // Counts calendar days, not elapsed time: from 23:00 seven days ago to 10:00 today is under
    // seven full days, yet the chore is due. Six days back is not, however early the hour.
    EXPECT_EQ(dueChoreCount({{F::weekly, daysAgo(7, 23)}}, now), 1);
    EXPECT_EQ(dueChoreCount({{F::weekly, daysAgo(6, 1)}}, now), 0);
    // The daily chore from late yesterday is due and the biweekly one, at 13 of 14 days, is not,
    // so the count is 1.
    EXPECT_EQ(dueChoreCount({{F::daily, daysAgo(1, 23)}, {F::biweekly, daysAgo(13, 0)}}, now), 1);
    // A month is counted as 30 days: 30 days ago is due, 29 is not.
    EXPECT_EQ(dueChoreCount({{F::monthly, at(6, 0, 0).addDays(-30)}, {F::monthly, at(6, 0, 0).addDays(-29)}}, now), 1);
}

TEST_F(DashboardTest, BriefingKeyLeavesOutTheFirstLineAndChangesWithTheDay) {
    const QDateTime now = at(6, 10, 0);
    // The key covers the text after the first line feed together with the calendar day. Without
    // dropping the first line, the clock in it would make every appearance miss the cache.
    const qint64 key = briefingCacheKey(QStringLiteral("DATE: 10:00\nrest"), now);
    EXPECT_EQ(briefingCacheKey(QStringLiteral("DATE: 23:59\nrest"), at(6, 23, 59)), key);
    EXPECT_NE(briefingCacheKey(QStringLiteral("DATE: 10:00\nrest"), at(7, 10, 0)), key);
    EXPECT_NE(briefingCacheKey(QStringLiteral("DATE: 10:00\nrest!"), now), key);
    // Text without a line feed is all first line, so what remains is empty in both calls.
    EXPECT_EQ(briefingCacheKey(QStringLiteral("no line feed"), now), briefingCacheKey(QStringLiteral("x\n"), now));
    // Just one line is dropped: "\nthird" stays in the first call and "third" in the second, so
    // the blank line still counts.
    EXPECT_NE(briefingCacheKey(QStringLiteral("a\n\nthird"), now), briefingCacheKey(QStringLiteral("a\nthird"), now));

    // The day context: its blocks in order, and only the first line moves with the clock.
    SecretaryTask late;
    late.id = QUuid::createUuid();
    late.title = QStringLiteral("File taxes");
    late.priority = TaskPriority::high;
    // The day before the fixture's clock, which puts the task into the overdue block and leaves
    // the block for today with "none".
    late.dueDate = at(5, 9, 0);
    late.createdAt = clock;
    secretary.addTask(late);
    UserProfile profile;
    profile.firstName = QStringLiteral("Ada");
    profile.lastName = QStringLiteral("Lovelace");
    profile.headline = QStringLiteral("Engineer");
    const QString text = dayContextText(secretary, profile, clock, std::nullopt);
    const QStringList blocks = text.split(QStringLiteral("\n\n"));
    ASSERT_EQ(blocks.size(), 7);
    EXPECT_TRUE(blocks[0].startsWith(QStringLiteral("DATE: Monday, May 6, 2024")));
    EXPECT_EQ(blocks[1], QStringLiteral("USER: Ada Lovelace, Engineer"));
    EXPECT_TRUE(blocks[2].startsWith(QStringLiteral("OVERDUE TASKS:\n- [High] File taxes (due May 5, 2024")))
        << blocks[2].toStdString();
    EXPECT_EQ(blocks[3], QStringLiteral("TASKS DUE TODAY:\n- none"));
    EXPECT_EQ(blocks[5], QStringLiteral("ACTIVE JOB APPLICATIONS: 0"));
    const QString later = dayContextText(secretary, profile, clock.addSecs(600), std::nullopt);
    // Section 0 to 0 is the first line and section 1 onwards is the rest, the same split the cache
    // key makes.
    EXPECT_NE(later.section(u'\n', 0, 0), text.section(u'\n', 0, 0));
    EXPECT_EQ(later.section(u'\n', 1), text.section(u'\n', 1));
}

}  // namespace secretary_dashboard_tests
