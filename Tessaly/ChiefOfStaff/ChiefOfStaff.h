#pragma once
// The chief of staff's store: the proposals waiting for approval, the facts the user
// asked it to remember and the ids of handled proposals, kept together under
// "chief_of_staff" in the protected store; and, recomputed at every refresh from one
// staff context, the agents' proposals, the morning brief, today's plan and the burnout
// assessment. An approved or dismissed proposal's id is held back for 14 days.
#include "System/Foundation/Calendar.h"
#include "System/Foundation/Json.h"
#include "System/Notifications/NotificationTypes.h"
#include "Tessaly/Agents/PersonalCRM.h"
#include "Tessaly/ChiefOfStaff/BurnoutAssessment.h"
#include "Tessaly/ChiefOfStaff/DayPlanner.h"
#include "Tessaly/ChiefOfStaff/Proposal.h"
#include "Tessaly/ChiefOfStaff/StaffContext.h"
#include "Tessaly/Connections/MoneySummary.h"
#include "Tessaly/Platform/BackgroundLoad.h"
#include "Tessaly/Platform/SecureStore.h"

#include <QDateTime>
#include <QMap>
#include <QObject>
#include <QSet>
#include <chrono>
#include <functional>
#include <optional>

class CalendarManager;
struct Subscription;
class CareerManager;
class ConnectionsHub;
class SecureStore;
class SecretaryManager;
class TessalyIntelligenceHub;
namespace ts {
class BackgroundTask;
class BackgroundTaskScheduler;
class Preferences;
}  // namespace ts

struct MemoryFact {
    enum class Kind { preference, person, goal, other };
    QUuid id = QUuid::createUuid();
    QString text;
    Kind kind = Kind::other;
    QDateTime createdAt = QDateTime::currentDateTimeUtc();
    bool operator==(const MemoryFact&) const = default;
};
TS_JSON_FIELDS(MemoryFact, id, text, kind, createdAt)

template <>
struct ts::EnumTable<MemoryFact::Kind> {
    using E = MemoryFact::Kind;
    static constexpr std::array cases{
        EnumCase<E>{E::preference, "Preference", "Preference"},
        EnumCase<E>{E::person, "Person", "Person"},
        EnumCase<E>{E::goal, "Goal", "Goal"},
        EnumCase<E>{E::other, "Note", "Note"},
    };
};

// What carrying out an approved action did: the line a screen shows, and whether the
// action was carried out (screens show failures apart).
struct ApprovalOutcome {
    bool succeeded = true;
    QString message;
    bool operator==(const ApprovalOutcome&) const = default;
};

// One line of the assistant's blocks each.
QString planBlockLine(const PlanBlock& block);
QString personLine(const PersonCard& person);
QString lastContactPhrase(const std::optional<QDateTime>& lastContact);
QString dueLine(const MoneySummary::Due& due);

class ChiefOfStaff : public QObject {
    Q_OBJECT
public:
    using Clock = std::function<QDateTime()>;

    inline static const QString storeKey = QStringLiteral("chief_of_staff");
    static constexpr int kMaximumFactLength = 300;
    static constexpr int kMaximumFacts = 200;
    static constexpr qint64 kHandledLifetimeSeconds = 1'209'600;

    // The saved state.
    struct Saved {
        QList<Proposal> proposals;
        QList<MemoryFact> memory;
        QMap<QString, QDateTime> handled;
    };

    // What the staff context reads of areas that keep no store of their own yet. The
    // application sets them; an unset entry gives nothing.
    struct Sources {
        // The inbox digest's triaged messages, in digest order.
        std::function<QList<EmailTriage>()> emailTriage;
        // The calendar digest's coming days (counted only with calendar access).
        std::function<QList<CalendarDayLoad>()> calendarDays;
        // The social digest's late nights of the last 14 days; nothing while no social
        // data is imported.
        std::function<std::optional<int>()> lateNights14;
        // The personal CRM's contacts, for the people directory.
        std::function<QList<CRMContact>()> crmContacts;
        // The connected mail accounts' messages, for the people directory.
        std::function<QList<EmailMessage>()> messages;
        // The alerts the household and connected-source stores derive at a moment.
        std::function<QList<ConnectedSignal>(const QDateTime& now)> connectedSignals;
        // The open work of tasks, projects and inbox follow-ups, for today's plan: at
        // least the first planItems items that plansToday() keeps, in the unified order.
        // Reads the stores at `now` and gives the job that builds the items from what it
        // read, on any thread.
        std::function<std::function<QList<WorkItem>()>(const QDateTime& now)> workItems;
        // The money overview of expenses, bills, subscriptions and budgets.
        std::function<MoneySummary(const QDateTime& now)> moneySummary;
    };

    // The stores the context reads; an unset one is the shared instance.
    struct Stores {
        SecretaryManager* secretary = nullptr;
        TessalyIntelligenceHub* hub = nullptr;
        CareerManager* career = nullptr;
        ConnectionsHub* connections = nullptr;
        ts::Preferences* preferences = nullptr;
        CalendarManager* calendar = nullptr;
    };

    static ChiefOfStaff& shared();
    explicit ChiefOfStaff(SecureStore& store, Clock clock = {}, QObject* parent = nullptr);
    // With true (the application's choice, before the first instance), the saved state is
    // read on a worker: facts added, proposals handled and a refresh published while it is
    // out wait for it and are made on what it brings, and saved then. Off, it is read at
    // once (tests). Either way a reload (a restore) replaces the state with the stored one;
    // only what changed after the reload began stays.
    static void setLoadInBackground(bool inBackground);
    bool isLoading() const { return m_load.isLoading(); }

    void setSources(Sources sources) { m_sources = std::move(sources); }
    void useStores(Stores stores) { m_stores = stores; }
    // The secretary that approved tasks and reminders go to (the shared one by default).
    void useSecretary(SecretaryManager& secretary) { m_stores.secretary = &secretary; }

    const QList<Proposal>& proposals() const { return m_proposals; }
    int proposalCount() const { return int(m_proposals.size()); }
    const QList<MemoryFact>& memory() const { return m_memory; }
    const QMap<QString, QDateTime>& handled() const { return m_handled; }
    std::optional<QDateTime> lastRefresh() const { return m_lastRefresh; }
    const QString& brief() const { return m_brief; }
    const DayPlan& todayPlan() const { return m_todayPlan; }
    const BurnoutAssessment& burnout() const { return m_burnout; }

    // Trims the text; adds it first unless it is empty or remembered already (ignoring
    // case), cut to 300 characters, keeping the 200 newest facts, and saves.
    void addMemory(const QString& text, MemoryFact::Kind kind);
    // Forgets the fact with this id; saving is left to the caller.
    void removeMemory(const QUuid& id);
    // The fact a chat message asks to remember ("please remember that …", "remember: …"),
    // or nothing. Stores nothing.
    static std::optional<QString> captureMemory(const QString& message);
    // "What the user has asked you to remember:" and the 15 newest facts; empty without facts.
    QString memoryPromptText() const;

    // The user's world at `now`, read from the stores as they stand: nothing is
    // refreshed, synchronised or asked of the calendar.
    StaffContext makeContext(const QDateTime& now) const;
    // The one-paragraph summary of the day, in fixed English.
    static QString morningBrief(const StaffContext& context, int meetingCount, int dueCount, int suggestionCount,
                                double meetingHours);
    // The brief's last sentence, " I have 3 suggestions for you."; empty for none.
    static QString suggestionSentence(int suggestionCount);
    // The eight agents' proposals for the context, in proposal order.
    static QList<Proposal> runAgents(const StaffContext& context);
    // Today's plan: today's meetings and, with full calendar access, the busy timed
    // events of the device calendar, and the open work due today or important.
    DayPlan makeTodayPlan(const StaffContext& context, const QDateTime& now) const;
    // The same in two steps: what the plan reads at `now`, here, and the job that makes
    // it with the life snapshot's sleep, on any thread.
    std::function<DayPlan(const LifeSnapshot&)> readTodayPlan(const QDateTime& now) const;
    // The end of today's plan: 24 hours after the start of `now`'s day.
    static QDateTime planDayEnd(const QDateTime& now);
    // The most work items today's plan takes.
    static constexpr qsizetype planItems = 12;
    // Whether today's plan takes open work: due before the day's end, or undated and of
    // high priority or more.
    static bool plansToday(const std::optional<QDateTime>& due, int priority, const QDateTime& dayEnd) {
        return due ? *due < dayEnd : priority >= 2;
    }
    // The same with the day's end as ts::timeOrderKey(dayEnd), for a loop over many tasks.
    static bool plansToday(const std::optional<QDateTime>& due, int priority, qint64 dayEndKey) {
        return due ? ts::timeOrderKey(*due) < dayEndKey : priority >= 2;
    }
    // Whether a freshly proposed proposal is shown: an active agent's, not handled.
    bool isPending(const Proposal& proposal) const;

    // Carries out the action: a secretary task or reminder, a time block in the device
    // calendar, new due dates, or a job application's new stage. Never throws.
    ApprovalOutcome apply(const ProposalAction& action);
    // Carries out the proposal's action, marks it handled, learns from it and saves. A
    // time block that could not be written stays waiting, unmarked.
    ApprovalOutcome approve(const Proposal& proposal);
    // Approves, in order, every waiting task and reminder proposal; the others stay.
    // Returns how many were carried out; the lines of those that failed go to `failures`.
    int approveAll(QStringList* failures = nullptr);
    // An approved time block teaches whether focus time is preferred in the morning or
    // the afternoon, once.
    void learn(const Proposal& proposal);
    // Copies today's upcoming focus blocks into the device calendar, skipping those
    // copied before.
    ApprovalOutcome addFocusBlocksToCalendar();

    // The morning routine: the next 07:30 after `now`, the request for it, and the
    // background run (the next request first, then a refresh and the brief notification).
    static QDateTime nextRoutineRun(const QDateTime& now);
    static void scheduleRoutineRefresh(ts::BackgroundTaskScheduler& scheduler, const QString& identifier,
                                       const QDateTime& now);
    void handleRoutineTask(ts::BackgroundTask* task, const std::function<void()>& scheduleNext);
    // "Your morning brief is ready" naming the waiting proposals of priority 2 or more;
    // nothing without one, or when "cos.morningNotification" holds a stored false.
    std::optional<ts::notifications::NotificationRequest> morningBriefNotification() const;
    void notifyMorningBrief();

    // The assistant's blocks: today's plan with the waiting suggestions, the people who
    // need attention, and the money overview.
    QString assistantContext() const;
    QString peopleContext() const;
    QString moneyContext() const;
    // Builds the context for `now`, lets the agents propose, keeps what is pending and
    // publishes the proposals, brief, plan and burnout assessment; stamps the refresh and
    // saves.
    void refresh(const QDateTime& now);
    // The same with the agents, the plan and the counts made on a worker from what was
    // read here; published a moment later unless another refresh came first.
    void refreshInBackground(const QDateTime& now);
    enum class RefreshOn { thisThread, worker };
    // Refreshes with the current moment unless the last refresh is younger than
    // `seconds`. A last refresh later than now (the clock was set back) counts as stale.
    void refreshIfStale(qint64 seconds, RefreshOn on = RefreshOn::thisThread);
    // Records the proposal's id as handled now and removes every proposal with that id.
    void markHandled(const Proposal& proposal);
    // Marks it handled and saves.
    void dismiss(const Proposal& proposal);
    // A refresh's save is derived: it holds only what the next refresh makes again.
    void save(SecureStore::Change change = SecureStore::Change::entered);
    void load();

    // Test helpers: replace the waiting proposals, or the plan and brief, as given.
    void setProposals(QList<Proposal> proposals);
    void setPlan(DayPlan plan, QString brief);

Q_SIGNALS:
    void memoryChanged();
    void refreshed();
    void proposalsChanged();
    // The brief's text changed without a refresh (today's meetings changed).
    void briefChanged();
    // A background read started or was published (isLoading() changed).
    void loadingChanged();

private:
    // The brief's suggestion sentence to the waiting proposals' count.
    void renewBriefCount();
    QDateTime now() const { return m_clock ? m_clock() : QDateTime::currentDateTimeUtc(); }
    SecretaryManager& secretary() const;
    CalendarManager& calendar() const;
    CareerManager& career() const;
    bool calendarAccess() const;
    bool saveCalendarEvent(const QString& title, const QDateTime& start, const QDateTime& end,
                           const QString& notes) const;
    // Today's meetings as the brief counts them.
    struct MeetingFigures {
        int count = 0;
        double hours = 0;
    };
    static MeetingFigures meetingFigures(const QList<Meeting>& today);
    // What a refresh makes of what it read: every agent's proposals, handled ones
    // included, and what the brief, the plan and the burnout assessment need.
    struct Made {
        StaffContext context;
        QList<Proposal> proposals;
        MeetingFigures meetings;
        quint64 meetingsRead = 0;  // m_meetingsGeneration when the meetings were read
        int dueToday = 0;
        DayPlan plan;
        BurnoutAssessment burnout;
    };
    // Reads the stores at `now`, here; the job makes the rest, on any thread.
    std::function<Made()> readForRefresh(const QDateTime& now) const;
    void publishRefresh(Made made, const QDateTime& now);
    // A refresh made on a worker is published only if no refresh started after it.
    quint64 m_refreshGeneration = 0;
    // A refresh made while the secretary or the career store is still reading its lists
    // saw them empty: refresh again once both are read.
    void refreshAgainWhenLoaded();
    // How long after the lists' arrival that refresh comes.
    static constexpr std::chrono::milliseconds kRefreshAfterArrival{30};
    // Reads the saved state at once or on a worker.
    void read(bool inBackground);
    // Today's meetings changed: the brief's meeting figure is counted again on a worker and
    // put in place, nothing else of the refresh made again.
    void watchMeetings();
    void recountMeetings();
    void renewBrief();
    QPointer<SecretaryManager> m_watchedSecretary;
    QMetaObject::Connection m_meetingsWatch;
    quint64 m_meetingsGeneration = 0;
    MeetingFigures m_meetings;
    // What the brief reads of the last refresh besides the meetings: the replies waiting,
    // last night's sleep and the tasks due.
    StaffContext m_briefContext;
    int m_briefDueToday = 0;
    // A fact of that text is kept already (case aside).
    bool knowsFact(const QString& text) const;

    SecureStore& m_store;
    Clock m_clock;
    Sources m_sources;
    Stores m_stores;
    QList<Proposal> m_proposals;
    QList<MemoryFact> m_memory;
    QMap<QString, QDateTime> m_handled;
    std::optional<QDateTime> m_lastRefresh;
    QString m_brief;
    // The refreshed brief without its suggestion sentence, which follows every approval.
    std::optional<QString> m_briefBase;
    DayPlan m_todayPlan;
    BurnoutAssessment m_burnout;
    QList<QMetaObject::Connection> m_loadWatch;
    BackgroundLoad m_load;
};
TS_JSON_FIELDS(ChiefOfStaff::Saved, proposals, memory, handled)
