/*
 * Keeps the proposals, remembered facts and handled ids in one saved record, and rebuilds the
 * proposals, brief, plan and burnout score at each refresh. A refresh has three steps: the stores
 * are read on the calling thread, a self-contained job computes the result there or on a worker,
 * and publishRefresh puts it in place and saves. Changes made while the saved record is still
 * being read are held by m_load and replayed on what arrives. Two generation counters let late
 * worker results be dropped, one for whole refreshes and one for meeting recounts.
 */
#include "Tessaly/ChiefOfStaff/ChiefOfStaff.h"

#include "System/Foundation/Calendar.h"
#include "System/Foundation/Text.h"
#include "System/Foundation/WorkerPool.h"
#include "System/Preferences/Preferences.h"
#include "Tessaly/Agents/PersonalCRM.h"
#include "Tessaly/Career/CareerManager.h"
#include "Tessaly/ChiefOfStaff/DayPlannerSettings.h"
#include "Tessaly/ChiefOfStaff/StaffAgents.h"
#include "Tessaly/Connections/ConnectionsHub.h"
#include "Tessaly/Life/TessalyIntelligenceHub.h"
#include "Tessaly/Platform/StoredValue.h"
#include "Tessaly/Secretary/CalendarManager.h"
#include "Tessaly/Secretary/SecretaryManager.h"

#include <QPointer>
#include <QTimer>
#include <algorithm>

namespace {
// Read once by each instance in its constructor, so it has to be set before shared() is first
// called to affect that instance.
bool backgroundLoad = false;
}  // namespace

void ChiefOfStaff::setLoadInBackground(bool inBackground) { backgroundLoad = inBackground; }

ChiefOfStaff& ChiefOfStaff::shared() {
    // Held by a pointer that is never deleted, so no destructor runs at exit while other static
    // objects are going away.
    static ChiefOfStaff* instance = new ChiefOfStaff(SecureStore::shared());
    return *instance;
}

ChiefOfStaff::ChiefOfStaff(SecureStore& store, Clock clock, QObject* parent)
    : QObject(parent), m_store(store), m_clock(std::move(clock)) {
    // The load mode is also copied into the reloader below, so a later setLoadInBackground does
    // not alter how this instance reloads. The QPointer turns a reload into a no-op once the
    // instance is gone.
    read(backgroundLoad);
    m_store.registerReloader([guard = QPointer<ChiefOfStaff>(this), background = backgroundLoad] {
        if (guard) guard->read(background);
    });
}

void ChiefOfStaff::load() { read(false); }

// Hands m_load three steps: fetch the record, install it, finish. The fetch may run on a worker,
// so it captures only the store's address and not this object.
void ChiefOfStaff::read(bool inBackground) {
    // Compared again after the read is started, so the signal goes out only if the state really
    // changed. An immediate read begins and ends in the same state and emits nothing here; the end
    // of a background read is announced by the finishing step.
    const bool wasLoading = isLoading();
    m_load.read(
        this, inBackground, [store = &m_store] { return loadStoredValue<Saved>(storeKey, *store); },
        [](ChiefOfStaff& self, std::optional<Saved> saved) {
            // With nothing stored, the lists in memory stay as they are.
            if (!saved) return;
            self.m_proposals = std::move(saved->proposals);
            self.m_memory = std::move(saved->memory);
            self.m_handled = std::move(saved->handled);
            // The installed proposals may differ in number from those the brief last counted, so
            // its closing sentence is renewed before the signals go out.
            self.renewBriefCount();
            Q_EMIT self.memoryChanged();
            Q_EMIT self.proposalsChanged();
        },
        [inBackground](ChiefOfStaff& self, bool changedMeanwhile) {
            // save() does nothing while loading, so changes held during the read reach the store
            // only through this call.
            if (changedMeanwhile) self.save();
            if (inBackground) Q_EMIT self.loadingChanged();
        });
    if (isLoading() != wasLoading) Q_EMIT loadingChanged();
}

bool ChiefOfStaff::knowsFact(const QString& text) const {
    return std::any_of(m_memory.cbegin(), m_memory.cend(),
                       [&](const MemoryFact& fact) { return fact.text.compare(text, Qt::CaseInsensitive) == 0; });
}

void ChiefOfStaff::save(SecureStore::Change change) {
    // Nothing replaces the stored state before it is read: the changes made meanwhile are
    // made on what the read brings, and saved then.
    if (isLoading()) return;
    // Ids handled 14 days ago or earlier are dropped (1,209,600 s = 14 × 86,400 s). This is the
    // one place where they expire, which also keeps the map from growing without end.
    const QDateTime cutOff = now().addSecs(-kHandledLifetimeSeconds);
    m_handled.removeIf([&](const auto& entry) { return entry.value() <= cutOff; });
    // Encoded on the store's worker: a proposal may carry thousands of task ids.
    m_store.setEncodedData([saved = Saved{m_proposals, m_memory, m_handled}] { return ts::json::encode(saved); },
                           storeKey, change);
}

void ChiefOfStaff::addMemory(const QString& text, MemoryFact::Kind kind) {
    // While the state is read, the fact is added to what the read brings (and known there).
    if (m_load.keep([=, this] { addMemory(text, kind); })) return;
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) return;
    if (knowsFact(trimmed)) return;
    // Newest first is the order the rest relies on: the resize below drops facts from the old end,
    // and memoryPromptText takes its 15 from the front. The cut counts graphemes, so an accented
    // letter or emoji is not split.
    m_memory.prepend(MemoryFact{QUuid::createUuid(), ts::graphemePrefix(trimmed, kMaximumFactLength), kind, now()});
    if (m_memory.size() > kMaximumFacts) m_memory.resize(kMaximumFacts);
    Q_EMIT memoryChanged();
    save();
}

void ChiefOfStaff::removeMemory(const QUuid& id) {
    if (m_load.keep([=, this] { removeMemory(id); })) return;
    if (m_memory.removeIf([&](const MemoryFact& fact) { return fact.id == id; }) > 0) Q_EMIT memoryChanged();
}

// Matches the prefix on a lower-case copy but cuts the fact from the original, which keeps the
// user's capitals. "Remember that my sister is Ann!" loses 14 characters and the final mark and
// gives "My sister is Ann".
std::optional<QString> ChiefOfStaff::captureMemory(const QString& message) {
    const QString trimmed = message.trimmed();
    const QString lower = trimmed.toLower();
    // The first match wins, so a longer prefix must stand before the shorter one it begins with.
    // With "remember " ahead of "remember that ", the word "that" would become part of the fact.
    static const QStringList prefixes{QStringLiteral("please remember that "), QStringLiteral("please remember "),
                                      QStringLiteral("remember that "), QStringLiteral("remember: "),
                                      QStringLiteral("remember ")};
    for (const QString& prefix : prefixes) {
        if (!lower.startsWith(prefix)) continue;
        QString fact = trimmed.mid(prefix.size());
        const auto strip = [](QChar c) { return c == u' ' || c == u'.' || c == u'!'; };
        while (!fact.isEmpty() && strip(fact.front())) fact.remove(0, 1);
        while (!fact.isEmpty() && strip(fact.back())) fact.chop(1);
        // Fewer than three graphemes is no fact: "remember ok." leaves "ok" and returns nothing.
        if (ts::graphemeCount(fact) < 3) return std::nullopt;
        // The rest is taken from the length of the original first grapheme, because upper-casing
        // may change the length.
        const QString first = ts::graphemePrefix(fact, 1);
        return first.toUpper() + fact.mid(first.size());
    }
    return std::nullopt;
}

QString ChiefOfStaff::memoryPromptText() const {
    if (m_memory.isEmpty()) return {};
    QStringList lines{QStringLiteral("What the user has asked you to remember:")};
    for (const MemoryFact& fact : m_memory.mid(0, 15)) lines << QStringLiteral("- ") + fact.text;
    return lines.join(u'\n');
}

// Gathers everything into one value, so the agents and the plan can work from it on another thread
// without going back to the stores.
StaffContext ChiefOfStaff::makeContext(const QDateTime& now) const {
    SecretaryManager& secretary = this->secretary();
    const TessalyIntelligenceHub& hub = m_stores.hub ? *m_stores.hub : TessalyIntelligenceHub::shared();
    const CareerManager& career = m_stores.career ? *m_stores.career : CareerManager::shared();
    const ConnectionsHub& connections = m_stores.connections ? *m_stores.connections : ConnectionsHub::shared();
    const ts::Preferences& preferences = m_stores.preferences ? *m_stores.preferences : ts::Preferences::standard();

    StaffContext context;
    context.now = now;
    // The source functions are optional; testing each before the call matters because calling an
    // empty std::function throws.
    if (m_sources.emailTriage) context.email = m_sources.emailTriage();
    if (m_sources.calendarDays) context.calendarDays = m_sources.calendarDays();
    context.careerActions = hub.careerActions();
    context.life = hub.lifeSnapshot();
    context.tasks = secretary.tasks();
    context.dueTodayTasks = secretary.todayTaskPositions();
    context.overdueTasks = secretary.overdueTaskPositions();
    const QList<EmailMessage> messages = m_sources.messages ? m_sources.messages() : QList<EmailMessage>();
    const QList<CRMContact> crm = m_sources.crmContacts ? m_sources.crmContacts() : QList<CRMContact>();
    context.people = PersonCard::buildDirectory(crm, career.networkingContacts(), secretary.contacts(), messages, now);
    context.workdayStartHour = DayPlannerSettings::startHour(preferences);
    context.meetings = secretary.meetings();
    context.applications = career.jobApplications();
    // Without calendar access the figure keeps its default, so an unread calendar is not reported
    // as a measured number of hours.
    if (connections.calendarAuthorized())
        context.meetingHoursWeek = CalendarDayLoad::meetingHours(context.calendarDays);
    if (m_sources.lateNights14) context.lateNights14 = m_sources.lateNights14();
    if (m_sources.connectedSignals) context.connected = m_sources.connectedSignals(now);
    return context;
}

QString ChiefOfStaff::morningBrief(const StaffContext& context, int meetingCount, int dueCount, int suggestionCount,
                                   double meetingHours) {
    const auto plural = [](int count, const char* many) { return count == 1 ? QString() : QString::fromLatin1(many); };
    QStringList parts;
    if (meetingCount >= 1)
        parts << QString::number(meetingCount) + QStringLiteral(" meeting") + plural(meetingCount, "s") +
                     QStringLiteral(" (") + QString::asprintf("%.1f", meetingHours) + QStringLiteral(" h)");
    if (dueCount >= 1)
        parts << QString::number(dueCount) + QStringLiteral(" task") + plural(dueCount, "s") + QStringLiteral(" due");
    const auto replies = std::count_if(context.email.begin(), context.email.end(), [](const EmailTriage& triage) {
        return triage.category == EmailTriage::Category::needsReply;
    });
    if (replies >= 1)
        parts << QString::number(replies) + QStringLiteral(" repl") +
                     (replies == 1 ? QStringLiteral("y") : QStringLiteral("ies")) + QStringLiteral(" waiting");
    QString brief = parts.isEmpty() ? QStringLiteral("Your day is clear.")
                                    : QStringLiteral("Today: ") + parts.join(QStringLiteral(", ")) + u'.';
    // Sleep is keyed by the start of the day, so the lookup must use the same key. The sentence
    // needs a shortfall of more than one hour: with a target of 8, 6.9 h adds it and 7.0 h does
    // not.
    const auto slept = context.life.sleepByDay.constFind(ts::Calendar::startOfDay(context.now));
    if (slept != context.life.sleepByDay.constEnd() && *slept < context.life.sleepTarget - 1)
        brief +=
            QString::asprintf(" You slept %.1f h, so put demanding work early and keep the afternoon light.", *slept);
    return brief + suggestionSentence(suggestionCount);
}

QString ChiefOfStaff::suggestionSentence(int suggestionCount) {
    if (suggestionCount < 1) return {};
    return QStringLiteral(" I have ") + QString::number(suggestionCount) + QStringLiteral(" suggestion") +
           (suggestionCount == 1 ? QString() : QStringLiteral("s")) + QStringLiteral(" for you.");
}

// Adds the sentence to the stored base instead of editing m_brief, so repeated calls never pile up
// sentences. Without a base, as before the first refresh or after setPlan, the brief is left
// alone.
void ChiefOfStaff::renewBriefCount() {
    if (m_briefBase) m_brief = *m_briefBase + suggestionSentence(proposalCount());
}

QList<Proposal> ChiefOfStaff::runAgents(const StaffContext& context) { return runStaffAgents(context); }

// The age of a handled id is not tested here: it holds its proposal back until save() drops it.
bool ChiefOfStaff::isPending(const Proposal& proposal) const {
    return isActiveStaffAgent(proposal.agent) && !m_handled.contains(proposal.id);
}

DayPlan ChiefOfStaff::makeTodayPlan(const StaffContext& context, const QDateTime& now) const {
    return readTodayPlan(now)(context.life);
}

// Everything that touches a store or a preference happens before the return. The returned job owns
// copies and does not use this object, which is what lets readForRefresh run it on a worker.
std::function<DayPlan(const LifeSnapshot&)> ChiefOfStaff::readTodayPlan(const QDateTime& now) const {
    const QDateTime dayStart = ts::Calendar::startOfDay(now);
    const QDateTime dayEnd = planDayEnd(now);
    QList<DayPlanner::Fixed> fixed;
    for (const Meeting& meeting : secretary().todayMeetings())
        fixed << DayPlanner::Fixed{meeting.title, meeting.startTime,
                                   meeting.startTime.addSecs(qint64(meeting.duration))};
    CalendarManager& calendar = m_stores.calendar ? *m_stores.calendar : CalendarManager::shared();
    // Without full access the plan's fixed blocks are the secretary's meetings alone.
    if (calendar.eventStore().authorizationStatus(ts::calendar::EntityType::event) ==
        ts::calendar::AuthorizationStatus::fullAccess) {
        for (const ts::calendar::Event& event : calendar.eventStore().events(dayStart, dayEnd)) {
            if (event.isAllDay || event.availability == ts::calendar::Availability::free) continue;
            const QString title = event.title.isEmpty() ? QStringLiteral("Busy") : event.title;
            // A meeting may be both in the secretary's list and in the device calendar. The same
            // title with starts less than 60 s apart counts as one block: 59 s apart is a
            // duplicate, 60 s is not. The "Busy" title is filled in first, so untitled events are
            // compared by it too.
            const bool known = std::any_of(fixed.begin(), fixed.end(), [&](const DayPlanner::Fixed& f) {
                return f.title == title && std::abs(f.start.secsTo(event.startDate)) < 60;
            });
            if (!known) fixed << DayPlanner::Fixed{title, event.startDate, event.endDate};
        }
    }
    // Called here because it reads the stores at this moment; the function it returns is run
    // later, inside the job.
    std::function<QList<WorkItem>()> work = m_sources.workItems ? m_sources.workItems(now) : nullptr;
    const ts::Preferences& preferences = m_stores.preferences ? *m_stores.preferences : ts::Preferences::standard();
    return [now, dayStart, dayEnd, fixed = std::move(fixed), work = std::move(work),
            startHour = DayPlannerSettings::startHour(preferences), endHour = DayPlannerSettings::endHour(preferences),
            chronotype = DayPlannerSettings::chronotype(preferences)](const LifeSnapshot& life) {
        QList<WorkItem> items;
        for (const WorkItem& item : work ? work() : QList<WorkItem>()) {
            // Counts accepted items, not those looked at, so work that is not for today does not
            // use up the 12 places. The source's order decides which items get in.
            if (items.size() == planItems) break;
            if (plansToday(item.due, item.priority, dayEnd)) items << item;
        }
        const auto slept = life.sleepByDay.constFind(dayStart);
        // A night without a record is passed as no value, which the planner can tell apart from
        // zero hours of sleep.
        const std::optional<double> sleepHours =
            slept != life.sleepByDay.constEnd() ? std::optional<double>(*slept) : std::nullopt;
        return DayPlanner::plan(now, now, fixed, items, startHour, endHour, sleepHours, life.sleepTarget, chronotype);
    };
}

QDateTime ChiefOfStaff::planDayEnd(const QDateTime& now) { return ts::Calendar::startOfDay(now).addSecs(86'400); }

// Must run at the start of every refresh, since it both sets the watch and ends it. A non-empty
// m_loadWatch is the sign that a follow-up refresh is still owed.
void ChiefOfStaff::refreshAgainWhenLoaded() {
    SecretaryManager& secretary = this->secretary();
    CareerManager& career = this->career();
    if (!secretary.isLoading() && !career.isLoading()) {
        // The lists are in and this refresh reads them: one still queued is not made.
        for (const QMetaObject::Connection& c : std::as_const(m_loadWatch)) disconnect(c);
        m_loadWatch.clear();
        return;
    }
    // Several refreshes may happen while the lists load; one pair of connections serves them all.
    if (!m_loadWatch.isEmpty()) return;
    // A short while after the lists are in, not in the event that delivers them nor in
    // the chain of events the arrival posts at once (the screens' rebuilds a card a turn,
    // the window's paint): a posted event would run inside that chain, and the timers of
    // the event loop (input and animation with them) wait until it is over. The refresh,
    // with nothing loading, ends the watch.
    const auto due = [this] {
        return !m_loadWatch.isEmpty() && !this->secretary().isLoading() && !this->career().isLoading();
    };
    // The condition is tested on arrival and again when the timer fires. Both signals may start a
    // timer, but the first refresh clears the watch, so the second timer finds nothing due.
    const auto again = [this, due] {
        if (!due()) return;
        QTimer::singleShot(kRefreshAfterArrival, this, [this, due] {
            if (due()) refreshInBackground(this->now());
        });
    };
    m_loadWatch << connect(&secretary, &SecretaryManager::loadingChanged, this, again, Qt::QueuedConnection)
                << connect(&career, &CareerManager::loaded, this, again, Qt::QueuedConnection);
}

// Durations are in seconds: meetings of 1,800 and 5,400 s give a count of 2 and 7,200 / 3,600 =
// 2.0 hours. It uses no members, so workers may call it.
ChiefOfStaff::MeetingFigures ChiefOfStaff::meetingFigures(const QList<Meeting>& today) {
    double seconds = 0;
    for (const Meeting& meeting : today) seconds += meeting.duration;
    return {int(today.size()), seconds / 3600};
}

// The captures are all filled on the calling thread, including the meetings generation, which
// records which state of the meetings this count belongs to. The job itself calls only static
// functions and its own copies.
std::function<ChiefOfStaff::Made()> ChiefOfStaff::readForRefresh(const QDateTime& now) const {
    QList<Meeting> today = secretary().todayMeetings();
    return [context = makeContext(now), today = std::move(today), plan = readTodayPlan(now), now,
            meetingsRead = m_meetingsGeneration] {
        Made made;
        made.proposals = runAgents(context);
        made.meetings = meetingFigures(today);
        made.meetingsRead = meetingsRead;
        made.dueToday = int(dueTodayTaskPositions(context).size());
        made.plan = plan(context.life);
        made.burnout = BurnoutAssessment::assess(context.life, context.meetingHoursWeek, context.lateNights14, now);
        made.context = context;
        return made;
    };
}

void ChiefOfStaff::publishRefresh(Made made, const QDateTime& now) {
    // Published over the state read, which it stands over.
    if (m_load.keep([=, this] { publishRefresh(made, now); })) return;
    // Handled meanwhile or not, a proposal is judged as it is published.
    QList<Proposal> pending;
    // The test comes at publication, not in the job, because the user may have dismissed a
    // proposal while the worker was busy.
    for (const Proposal& proposal : std::as_const(made.proposals))
        if (isPending(proposal)) pending << proposal;
    m_proposals = std::move(pending);
    // Meetings that changed after this refresh read them are counted by their own recount.
    if (made.meetingsRead == m_meetingsGeneration) m_meetings = made.meetings;
    // Keeps just the fields morningBrief reads, so a later meeting change can rewrite the brief
    // without holding on to the whole context and its task list.
    m_briefContext = StaffContext{};
    m_briefContext.now = made.context.now;
    m_briefContext.email = made.context.email;
    m_briefContext.life.sleepByDay = made.context.life.sleepByDay;
    m_briefContext.life.sleepTarget = made.context.life.sleepTarget;
    m_briefDueToday = made.dueToday;
    // Has to follow the assignments above: it reads the meeting figures, the brief context, the
    // due count and the number of proposals.
    renewBrief();
    Q_EMIT proposalsChanged();
    m_todayPlan = std::move(made.plan);
    m_burnout = std::move(made.burnout);
    m_lastRefresh = now;
    // Sent once the plan, the burnout assessment and the refresh time are in place, so listeners
    // read one finished refresh.
    Q_EMIT refreshed();
    save(SecureStore::Change::derived);
}

void ChiefOfStaff::renewBrief() {
    m_briefBase = morningBrief(m_briefContext, m_meetings.count, m_briefDueToday, 0, m_meetings.hours);
    renewBriefCount();
}

void ChiefOfStaff::watchMeetings() {
    SecretaryManager* current = &secretary();
    // Runs at each refresh and reconnects only if useStores or useSecretary has chosen another
    // secretary. The QPointer becomes null when the watched one is destroyed, so a new object at
    // the same address is not mistaken for it.
    if (m_watchedSecretary == current && m_meetingsWatch) return;
    disconnect(m_meetingsWatch);
    m_watchedSecretary = current;
    m_meetingsWatch = connect(current, &SecretaryManager::meetingsChanged, this, &ChiefOfStaff::recountMeetings);
}

void ChiefOfStaff::recountMeetings() {
    // A refresh in flight read the meetings before this change; its count gives way.
    const quint64 generation = ++m_meetingsGeneration;
    ts::readOnWorker(
        this, [today = secretary().todayMeetings()] { return meetingFigures(today); },
        [generation](ChiefOfStaff& self, MeetingFigures figures) {
            // Of two quick changes only the later count is used: the first carries generation 1,
            // finds 2 and is dropped, whichever worker ends first.
            if (generation != self.m_meetingsGeneration) return;
            self.m_meetings = figures;
            if (!self.m_briefBase) return;  // no refresh yet: the first one counts them
            const QString before = self.m_brief;
            self.renewBrief();
            // A meeting change that leaves the text the same, such as a new title, makes no
            // signal.
            if (self.m_brief != before) Q_EMIT self.briefChanged();
        });
}

void ChiefOfStaff::refresh(const QDateTime& now) {
    refreshAgainWhenLoaded();
    watchMeetings();
    // Raising the counter also cancels a background refresh still under way, whose older result
    // would otherwise replace this one when it arrives.
    ++m_refreshGeneration;
    publishRefresh(readForRefresh(now)(), now);
}

void ChiefOfStaff::refreshInBackground(const QDateTime& now) {
    refreshAgainWhenLoaded();
    watchMeetings();
    const quint64 generation = ++m_refreshGeneration;
    ts::readOnWorker(this, readForRefresh(now), [generation, now](ChiefOfStaff& self, Made made) {
        // Runs back on this object; a result is published only if no refresh of either kind has
        // begun since.
        if (generation == self.m_refreshGeneration) self.publishRefresh(std::move(made), now);
    });
}

void ChiefOfStaff::refreshIfStale(qint64 seconds, RefreshOn on) {
    const QDateTime current = now();
    // The first test forces a refresh when there was none, the second when the clock was set back.
    // The limit is exclusive: with 300 s, a refresh 299,999 ms old is kept and one 300,000 ms old
    // is renewed.
    if (m_lastRefresh && *m_lastRefresh <= current && m_lastRefresh->msecsTo(current) < seconds * 1000) return;
    on == RefreshOn::worker ? refreshInBackground(current) : refresh(current);
}

// Does not save; the caller does, so that it can join this with other changes in one write.
void ChiefOfStaff::markHandled(const Proposal& proposal) {
    if (m_load.keep([=, this] { markHandled(proposal); })) return;
    // Handling the same id again overwrites the time and starts its 14 days anew.
    m_handled.insert(proposal.id, now());
    const QString id = proposal.id;  // the proposal may be one of those removed
    if (m_proposals.removeIf([&](const Proposal& p) { return p.id == id; }) > 0) {
        // The brief is renewed before the signal, so a listener sees a sentence that agrees with
        // the shorter list.
        renewBriefCount();
        Q_EMIT proposalsChanged();
    }
}

// While the saved state is being read both calls put off their work: the mark is held for replay
// and save() returns at once, leaving the write to the end of the read.
void ChiefOfStaff::dismiss(const Proposal& proposal) {
    markHandled(proposal);
    save();
}

// Takes the list as it is, without the isPending test that a refresh applies.
void ChiefOfStaff::setProposals(QList<Proposal> proposals) {
    m_proposals = std::move(proposals);
    renewBriefCount();
    Q_EMIT proposalsChanged();
}

void ChiefOfStaff::setPlan(DayPlan plan, QString brief) {
    m_todayPlan = std::move(plan);
    m_brief = std::move(brief);
    // With no base, neither a changed proposal count nor a meeting recount rewrites the given
    // brief; the next refresh does.
    m_briefBase.reset();
    Q_EMIT refreshed();
}

// Looked up at each use and not stored, so a secretary set later takes effect at once.
SecretaryManager& ChiefOfStaff::secretary() const {
    return m_stores.secretary ? *m_stores.secretary : SecretaryManager::shared();
}

#include "moc_ChiefOfStaff.cpp"
