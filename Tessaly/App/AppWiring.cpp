#include "Tessaly/App/AppWiring.h"
#include "System/Lifecycle/TerminationSignals.h"
#include "Tessaly/Platform/QuitWait.h"
#include <QPointer>

#include "Tessaly/AI/CorvaneAIClient.h"
#include "Tessaly/Documents/BudgetTrackerViews.h"
#include "Tessaly/Documents/DocumentDraftManager.h"
#include "Tessaly/Documents/ProjectTrackerViews.h"
#include "Tessaly/Documents/TSFileManager.h"
#include "Tessaly/Documents/WorkDocumentStore.h"
#include "Tessaly/Platform/LibraryFolders.h"

#include "System/BackgroundTasks/BackgroundTaskScheduler.h"
#include "System/FileProtection/FileProtection.h"
#include "System/Foundation/WorkerPool.h"
#include "System/Keychain/Keychain.h"
#include "System/Keychain/KeychainActivity.h"
#include "System/Notifications/NotificationCenter.h"
#include "System/Preferences/Preferences.h"
#include "System/Widgets/WidgetCenter.h"
#include "Tessaly/AI/CorvaneAISettings.h"
#include "Tessaly/AI/CorvaneModelCatalog.h"
#include "Tessaly/AI/CorvaneTSHost.h"
#include "Tessaly/AI/KeychainManager.h"
#include "Tessaly/AISettings/LocalLLMDiscovery.h"
#include "Tessaly/Agents/PersonalCRM.h"
#include "Tessaly/Agents/WorkflowEngine.h"
#include "Tessaly/App/AppDelegate.h"
#include "Tessaly/App/AppHooks.h"
#include "Tessaly/App/HubDashboardSources.h"
#include "Tessaly/Assistant/WebResearch.h"
#include "Tessaly/Capture/QuickCaptureService.h"
#include "Tessaly/Capture/VoiceCommandManager.h"
#include "Tessaly/Career/CareerAction.h"
#include "Tessaly/Career/CareerCoachStore.h"
#include "Tessaly/Career/CareerJobsService.h"
#include "Tessaly/Career/CareerManager.h"
#include "Tessaly/Career/CareerStoreReads.h"
#include "Tessaly/Career/ContractAnalyzer.h"
#include "Tessaly/ChiefOfStaff/ChiefOfStaff.h"
#include "Tessaly/ChiefOfStaff/SpotlightIndexer.h"
#include "Tessaly/ChiefOfStaff/SurfaceServices.h"
#include "Tessaly/Connections/ConnectionsHub.h"
#include "Tessaly/Connections/MoneySummary.h"
#include "Tessaly/Connections/UnifiedTasks.h"
#include "Tessaly/Design/UserProfile.h"
#include "Tessaly/Documents/SmartImportModel.h"
#include "Tessaly/Documents/WorkSignal.h"
#include "Tessaly/Documents/WorkSnapshot.h"
#include "Tessaly/Life/HabitTracker.h"
#include "Tessaly/Life/HealthDataService.h"
#include "Tessaly/Life/HealthWellnessAgent.h"
#include "Tessaly/Life/LifeAdminAgent.h"
#include "Tessaly/Life/LifeAutopilot.h"
#include "Tessaly/Life/LifeSources.h"
#include "Tessaly/Life/LifeStoreReaders.h"
#include "Tessaly/Life/SmartInboxAgent.h"
#include "Tessaly/Life/TessalyIntelligenceHub.h"
#include "Tessaly/Meetings/MeetingRecordStore.h"
#include "Tessaly/Meetings/MeetingRecords.h"
#include "Tessaly/Navigation/LinkScheme.h"
#include "Tessaly/Organizer/BudgetPlan.h"
#include "Tessaly/Organizer/ChoreStore.h"
#include "Tessaly/Organizer/ConnectedSignals.h"
#include "Tessaly/Organizer/DontForget.h"
#include "Tessaly/Organizer/ForgetfulDigest.h"
#include "Tessaly/Organizer/ListStore.h"
#include "Tessaly/Organizer/MedicationStore.h"
#include "Tessaly/Organizer/OrganizerShareLink.h"
#include "Tessaly/Organizer/RenewalStore.h"
#include "Tessaly/Organizer/SourceRefreshSteps.h"
#include "Tessaly/Organizer/ThingStore.h"
#include "Tessaly/Organizer/WeekendStore.h"
#include "Tessaly/Platform/ConfidentialExport.h"
#include "Tessaly/Platform/DataEraser.h"
#include "Tessaly/Platform/DemoMode.h"
#include "Tessaly/Platform/NotificationSubmitter.h"
#include "Tessaly/Platform/SecureStore.h"
#include "Tessaly/Platform/SourceBackground.h"
#include "Tessaly/Platform/TSAnalytics.h"
#include "Tessaly/Platform/TSAppLockService.h"
#include "Tessaly/Platform/TSAppLogger.h"
#include "Tessaly/Platform/TSAppReviewManager.h"
#include "Tessaly/Platform/TSCrashReporter.h"
#include "Tessaly/Platform/TSMetricKitManager.h"
#include "Tessaly/Secretary/ExpenseTracker.h"
#include "Tessaly/Secretary/SecretaryManager.h"
#include "Tessaly/Sources/SourceHub.h"
#include "Tessaly/Sync/CorvaneSync.h"
#include "Tessaly/Sync/ReminderListSync.h"
#include "Tessaly/Sync/ReminderSyncService.h"
#include "Tessaly/Sync/ShareInboxCoordinator.h"
#include "Tessaly/Travel/TravelAgent.h"

#include <QTimer>
#include <QUrl>
#include <mutex>

void configureAIEngine() {
    auto& discovery = LocalLLMDiscovery::shared();
    CorvaneTSHost::LocalServerSource servers;
    servers.baseURL = [&discovery](CorvaneProvider provider) {
        return provider == CorvaneProvider::lmStudio ? discovery.lmStudioBaseURL() : discovery.ollamaBaseURL();
    };
    servers.healthy = [&discovery](CorvaneProvider provider) { return discovery.isHealthy(provider); };
    corvane::configureAIHost(std::move(servers)).setDemoAnswers([](const QString& prompt, const QString& context) {
        return DemoMode::shared().response(prompt, context);
    });
    discovery.setKeyLookup([](CorvaneProvider provider) { return CorvaneAISettings::shared().keys().key(provider); });
    // A model the local server lacks is named with what the server has.
    CorvaneAIClient::shared().setInstalledModels(
        [&discovery](CorvaneProvider provider) -> std::optional<CorvaneAIClient::InstalledModels> {
            const std::optional<DiscoveredServer>& server = discovery.activeServer(provider);
            if (!server) return std::nullopt;
            CorvaneAIClient::InstalledModels installed;
            installed.server = server->endpoint ? QUrl(*server->endpoint).authority()
                                                : server->host + u':' + QString::number(server->port);
            for (const LocalModelInfo& model : server->models) installed.models.append(model.name);
            return installed;
        });
    readSecretsAtLaunch();
    // After the keyring refused, the user's "Try Again" asks for them once more.
    static bool retrying = false;
    if (!retrying) {
        retrying = true;
        QObject::connect(&ts::KeychainActivity::shared(), &ts::KeychainActivity::retryRequested,
                         [] { readSecretsAtLaunch(); });
    }
}

void readSecretsAtLaunch() {
    // The data key first (the stores wait on it); then the secrets the screens and
    // requests look up, so that they find them in memory.
    ts::FileProtection::standard().prepareKey();
    ts::KeychainThread::post([keys = CorvaneAISettings::shared().keys()] { keys.preload(); });
    KeychainManager& general = KeychainManager::shared();
    ts::KeychainThread::post([&general] {
        for (const QString& account :
             {kExportPasswordAccount, WebSearchSettings::apiKeyAccount, WebSearchSettings::newsKeyAccount})
            ts::Keychain::standard().cachedRead(general.service(), account);
    });
}

void wireBudgetReaders() {
    workspace::Readers& readers = workspace::Readers::shared();
    if (readers.budgetPlans) return;
    readers.budgetPlans = [] {
        QList<workspace::BudgetPlan> plans;
        for (const BudgetPlan& p : BudgetManager::shared().plans()) {
            workspace::BudgetPlan plan{p.month, p.year, p.totalBudget, {}};
            for (const BudgetItem& i : p.items) plan.items.append(workspace::BudgetItem{i.actualAmount});
            plans.append(plan);
        }
        return plans;
    };
}

// The hub's services and watched stores of the areas built so far; once.
namespace {

// The chief of staff's planning reads the CRM, the unified task list (without meeting
// records) and the money summary. Set on its first refresh, so its store is read no sooner.
void wireChiefOfStaffSources() {
    static bool wired = false;
    if (wired) return;
    wired = true;
    workspace::Readers::shared().meetingRecords = [] { return MeetingRecordStore::shared().records(); };
    wireBudgetReaders();
    ChiefOfStaff::Sources sources;
    sources.crmContacts = [] { return PersonalCRM::shared().contacts(); };
    sources.emailTriage = [] { return ConnectionsHub::shared().emailDigest().triaged; };
    sources.calendarDays = [] { return ConnectionsHub::shared().calendarDigest().days; };
    sources.messages = [] { return ConnectionsHub::shared().messages(); };
    sources.lateNights14 = []() -> std::optional<int> {
        const ConnectionsHub& connections = ConnectionsHub::shared();
        if (connections.social().isEmpty()) return std::nullopt;
        return connections.socialDigest().lateNights14;
    };
    sources.workItems = [](const QDateTime& now) {
        const workspace::Readers& readers = workspace::Readers::shared();
        // Only what today's plan can take is built and sorted, not every open task. The
        // day's end is compared as a number, computed once.
        const qint64 dayEnd = ts::timeOrderKey(ChiefOfStaff::planDayEnd(now));
        return [tasks = SecretaryManager::shared().tasks(),
                projects = readers.projects ? readers.projects() : QList<workspace::Project>(),
                followUps = SmartInboxAgent::shared().followUps(),
                records = readers.meetingRecords ? readers.meetingRecords() : QList<MeetingRecord>(), now, dayEnd] {
            return UnifiedTasks::items(
                tasks, projects, followUps, records, {}, now,
                [dayEnd](const std::optional<QDateTime>& due, int priority) {
                    return ChiefOfStaff::plansToday(due, priority, dayEnd);
                },
                ChiefOfStaff::planItems);
        };
    };
    sources.moneySummary = [](const QDateTime& now) {
        const workspace::Readers& readers = workspace::Readers::shared();
        return MoneySummary::make(ExpenseTracker::shared().expenses(), LifeAdminAgent::shared().bills(),
                                  LifeAdminAgent::shared().activeSubscriptions(), &MoneySummary::monthlyCost,
                                  readers.budgetPlans ? readers.budgetPlans() : QList<workspace::BudgetPlan>(), now);
    };
    sources.connectedSignals = [](const QDateTime& now) { return connectedSignals(now); };
    ChiefOfStaff::shared().setSources(std::move(sources));
}

QList<WorkSources::Task> workTasks(const QList<SecretaryTask>& all) {
    QList<WorkSources::Task> tasks;
    tasks.reserve(all.size());
    for (const SecretaryTask& t : all)
        tasks.emplaceBack(t.title, t.dueDate, int(t.priority), t.isCompleted, t.completedAt);
    return tasks;
}

// What the work snapshot reads. Budget plans have no store yet and give nothing.
void wireWorkSources() {
    using WS = WorkSources;
    static_assert(int(CRMContact::RelationshipType::investor) == int(WS::Relationship::investor) &&
                  int(CRMContact::RelationshipType::other) == int(WS::Relationship::other));
    static_assert(int(ProjectStatus::onHold) == int(WS::ProjectStatus::onHold) &&
                  int(ProjectStatus::cancelled) == int(WS::ProjectStatus::cancelled));
    WorkSources& sources = WorkSources::shared();
    sources.tasks = [] { return workTasks(SecretaryManager::shared().tasks()); };
    sources.expenses = [] {
        QList<WS::Expense> expenses;
        for (const Expense& e : ExpenseTracker::shared().expenses()) expenses.append({e.amount, e.date});
        return expenses;
    };
    sources.projects = [] {
        QList<WS::Project> projects;
        for (const Project& p : ProjectManager::shared().projects()) {
            QList<WS::Milestone> milestones;
            for (const Milestone& m : p.milestones) milestones.append({m.dueDate, m.isCompleted});
            projects.append({p.name, WS::ProjectStatus(int(p.status)), p.targetEndDate, std::move(milestones),
                             p.totalTaskCount(), p.completedTaskCount()});
        }
        return projects;
    };
    sources.currentMonthPlan = [](const QDateTime& now) -> std::optional<QList<WS::BudgetItem>> {
        const QDate day = now.toLocalTime().date();
        for (const BudgetPlan& plan : BudgetManager::shared().plans()) {
            if (plan.month != day.month() || plan.year != day.year()) continue;
            QList<WS::BudgetItem> items;
            for (const BudgetItem& i : plan.items) items.append({i.name, i.plannedAmount, i.actualAmount});
            return items;
        }
        return std::nullopt;
    };
    sources.activeDrafts = [] { return DocumentDraftManager::shared().activeDrafts(); };
    sources.contacts = [] {
        QList<WS::Contact> contacts;
        for (const CRMContact& c : PersonalCRM::shared().contacts())
            contacts.append({c.name, c.lastContactDate, c.followUpFrequencyDays, WS::Relationship(int(c.relationship)),
                             c.isFavorite});
        return contacts;
    };
    sources.contracts = [] {
        QList<WS::Contract> contracts;
        for (const Contract& c : ContractAnalyzer::shared().contracts())
            contracts.append(
                {c.name, c.expirationDate, c.analysis ? std::optional(c.analysis->fullAnalysis) : std::nullopt});
        return contracts;
    };
}

// The widgets' files are written off the UI thread, in order; before the first write goes
// what writes of them that a kill cut short left.
void writeWidgetFile(std::function<void()> work) {
    static std::once_flag cleared;
    std::call_once(cleared,
                   [] { ts::orderedWriter().start([] { ts::WidgetCenter::removeTemporariesOfCutWrites(); }); });
    ts::orderedWriter().start(std::move(work));
}

// The glance widget's file: compared, written and reloaded off the UI thread, in order,
// once over a burst of changes.
GlanceSnapshotWriter glanceWriter() {
    static const ts::CoalescedWrite write(writeWidgetFile);
    GlanceSnapshotWriter::Options options;
    options.runWrite = write;
    return GlanceSnapshotWriter(std::move(options));
}

}  // namespace

void wireIntelligenceHub() {
    static bool wired = false;
    if (wired) return;
    wired = true;
    TessalyIntelligenceHub& hub = TessalyIntelligenceHub::shared();
    TessalyIntelligenceHub::Services services;
    // On a turn of its own, as the search index below, with the agents and the plan made
    // on a worker: a refresh is not one long wait.
    services.refreshChiefOfStaff = [] {
        QTimer::singleShot(0, [] {
            wireChiefOfStaffSources();
            ChiefOfStaff::shared().refreshIfStale(15, ChiefOfStaff::RefreshOn::worker);
        });
    };
    wireWorkSources();
    // The lists are taken here as shared copies; the tasks' conversion and the rules' run
    // over them (tens of milliseconds for a hundred thousand tasks) go to a worker.
    services.workSignalsOnWorker = [] {
        const QDateTime now = QDateTime::currentDateTimeUtc();
        WorkSources held =
            WorkSources::shared().readNow(now, [all = SecretaryManager::shared().tasks()] { return workTasks(all); });
        return std::function<QList<WorkSignal>()>(
            [held = std::move(held), now] { return workSignals(makeWorkSnapshot(held, now)); });
    };
    // On the next turn of the event loop: the index's items are gathered on the UI thread,
    // and a refresh need not gather them in the same turn as every signal.
    services.refreshSearchIndex = [] {
        QTimer::singleShot(0, [] { SpotlightIndexer::shared().refreshSpotlightIndex(false); });
    };
    services.connectionSignals = [] { return ConnectionsHub::shared().signals(); };
    services.careerAnalytics = [](const QDateTime& now) {
        return CareerAnalytics::compute(careerApplications(), CareerCoachStore::shared().weeklyGoal(), now);
    };
    services.careerActions = [](const CareerAnalytics& analytics, const QDateTime& now) {
        return CareerAction::nextActions(careerApplications(), careerInterviews(), CareerCoachStore::shared().offers(),
                                         analytics, JobAlertService::shared().totalNewCount(), now);
    };
    services.writeGlanceSnapshot = [](const QDateTime& now) {
        writeGlanceSnapshot(now, OrganizerReads::shared(), glanceWriter());
    };
    // The widget's file is written and synced off the UI thread, once over a burst.
    services.runWrite = ts::CoalescedWrite(writeWidgetFile);
    hub.setServices(std::move(services));
    ConnectionsHub& connections = ConnectionsHub::shared();
    ConnectionsHub::Readers readers;
    readers.applicationDates = [] {
        QList<QDateTime> dates;
        for (const JobApplication& application : careerApplications()) dates << application.dateApplied;
        return dates;
    };
    readers.ownNames = [] { return QStringList{ProfileManager::shared().fullName()}; };
    readers.appMeetings = [] { return meetingEvents(SecretaryManager::shared().meetings()); };
    connections.setReaders(std::move(readers));
    QObject::connect(&SecretaryManager::shared(), &SecretaryManager::meetingsChanged, &connections,
                     [&connections] { connections.loadCalendarDigest(); });
    QObject::connect(&connections, &ConnectionsHub::signalsChanged, &hub,
                     &TessalyIntelligenceHub::connectionSignalsChanged);
    // The Today dashboard reads the hub from here on.
    DashboardSources::setShared(new HubDashboardSources(hub));
    SecretaryManager& secretary = SecretaryManager::shared();
    for (const char* signal : {SIGNAL(tasksChanged()), SIGNAL(remindersChanged()), SIGNAL(meetingsChanged()),
                               SIGNAL(notesChanged()), SIGNAL(emailDraftsChanged()), SIGNAL(contactsChanged())})
        hub.watch(&secretary, signal);
    hub.watch(&ExpenseTracker::shared(), SIGNAL(changed()));
    hub.watch(&CareerManager::shared(), SIGNAL(changed()));
    hub.watch(&CareerCoachStore::shared(), SIGNAL(changed()));
    hub.watch(&JobAlertService::shared(), SIGNAL(changed()));
    hub.watch(&PersonalCRM::shared(), SIGNAL(changed()));
    hub.watch(&ContractAnalyzer::shared(), SIGNAL(contractsChanged()));
    hub.watch(&ContractAnalyzer::shared(), SIGNAL(signaturesChanged()));
    hub.watch(&ProjectManager::shared(), SIGNAL(changed()));
    // The lock empties the search index at once; the privacy switch empties or rebuilds it.
    QObject::connect(&TSAppLockService::shared(), &TSAppLockService::changed, [] {
        if (!SpotlightIndexer::shared().isSpotlightIndexingAllowed()) SpotlightIndexer::shared().removeSpotlightIndex();
    });
    QObject::connect(&ts::Preferences::standard(), &ts::Preferences::changed, [](const QString& key) {
        if (key != SpotlightIndexer::privacyKey) return;
        SpotlightIndexer& indexer = SpotlightIndexer::shared();
        if (indexer.isSpotlightIndexingAllowed())
            indexer.refreshSpotlightIndex(true);
        else
            indexer.removeSpotlightIndex();
    });
}

void wireAppHooks(AppHooks& hooks) {
    ts::Keychain::setWarningSink([](const QString& message) { TSAppLogger::shared().logWarning(message); });
    // Shared list and chore links: the root view keeps the share until it is confirmed.
    ts::app::setSharedLinkParser(&OrganizerShareLink::importRequest);

    DataEraser::shared().addStep(QStringLiteral("notifications"), [] {
        // Written before the eraser goes on to the folders (it runs on its caller's thread).
        auto& center = ts::notifications::NotificationCenter::shared();
        center.removeAllNotifications();
        center.waitForFile();
    });
    hooks.set(step::eraseAllData, [] { eraseAllData(false); });
    hooks.set(step::migrateDocumentLibrary, [] { migrateDocumentLibrary(); });
    hooks.setFileImporter(step::importDocument, [](QString path) -> QCoro::Task<bool> {
        QCoro::Task<std::optional<WorkDocument>> importing =
            WorkDocumentStore::shared().importDocumentInBackground(std::move(path));
        const std::optional<WorkDocument> document = co_await std::move(importing);
        co_return document.has_value();
    });
    hooks.set(step::configureAIHost, [] {
        configureAIEngine();
        // The secretary's lists load now, so their reminders and reload closure are in place.
        // A completed task counts towards the review prompt.
        QObject::connect(&SecretaryManager::shared(), &SecretaryManager::significantEvent,
                         [] { TSAppReviewManager().recordSignificantEvent(); });
        // So does a habit marked done. The life stores load and serve the life analysis.
        QObject::connect(&HabitTracker::shared(), &HabitTracker::significantEvent,
                         [] { TSAppReviewManager().recordSignificantEvent(); });
        registerLifeStoreReaders(LifeReaders::shared());
        // The trips read on a worker; the life snapshot reads them once they are in.
        LifeReaders::shared().setTrips(&TravelAgent::shared().reading(), &TravelAgent::shared());
        // The Don't Forget card lists the subscribed calendars' events beside the meetings.
        DontForget::setEventsProvider([](const QDateTime& from, const QDateTime& to) {
            QList<std::pair<QString, QDateTime>> events;
            const int days = std::max(1, int((from.secsTo(to) + 86399) / 86400));
            for (const SourceItem& item : SourceHub::shared().upcomingEvents(days, from))
                if (item.date) events.append({item.title, *item.date});
            return events;
        });
        // The meeting store loads too: recordings cut short by a crash come back as records.
        MeetingRecordStore::shared();
        // The household stores and the renewals start reading, and their reload closures
        // are in place; the renewals' reminders wait in the notification centre.
        ChoreStore::shared();
        ListStore::shared();
        ThingStore::shared();
        RenewalStore::shared();
        // The medications are read on a worker; once read, their dose reminders are rebuilt.
        MedicationStore::shared();
        // The budget plan and the weekend planner's record read on a worker too.
        BudgetPlanStore::shared();
        WeekendStore::shared();
        // The quick capture history reads on a worker; its reload closure is in place.
        QuickCaptureService::shared();
        // So does the voice command history; the speech settings are read.
        VoiceCommandManager::shared();
        // The workspace stores read on workers; their reload closures are in place.
        TSFileManager::shared();
        ProjectManager::shared();
        DocumentDraftManager::shared();
        // The workflows and their run history read on a worker; the catalogue follows.
        WorkflowEngine::shared();
    });
    hooks.set(step::refreshConnections, [] { ConnectionsHub::shared().refreshIfStale(); });
    hooks.set(step::syncHealth, [] { HealthDataService::shared().sync(false); });
    hooks.set(step::installUncaughtExceptionHandler, [] {
        TSCrashReporter::shared();
        TSCrashReporter::installUncaughtExceptionHandler();
    });
    hooks.set(step::loadCrashLogs, [] { TSCrashReporter::shared().load(); });
    hooks.set(step::saveCrashLogs, [] { TSCrashReporter::shared().save(); });
    hooks.set(step::startMetrics, [] { TSMetricKitManager::shared(); });
    hooks.set(step::trackAppLaunched, [] { TSAnalytics::shared().track(TSAnalytics::Event::appLaunched); });
    hooks.set(step::trackAppBackgrounded, [] { TSAnalytics::shared().track(TSAnalytics::Event::appBackgrounded); });
    hooks.set(step::clearAnalyticsQueue, [] { TSAnalytics::shared().removeAll(); });
    hooks.set(step::refreshCatalogs,
              [] { CorvaneModelCatalog::shared().refreshAll(false, &CorvaneAISettings::shared()); });
    hooks.set(step::refreshIntelligenceHub, [] {
        wireIntelligenceHub();
        TessalyIntelligenceHub::shared().refreshIfStale();
    });
    hooks.set(step::recordLastActive, [] { TSAppLockService::shared().recordLastActive(); });
    hooks.set(step::checkAutoLock, [] { TSAppLockService::shared().checkAutoLock(); });
    hooks.set(step::registerPrivateNotificationCategory, [] { registerPrivateNotificationCategory(); });
    hooks.set(step::cleanExportsFolder, [] {
        cleanExportsFolder();
        SmartImportModel::removeLeftoverCopies();
    });
    hooks.set(step::refreshShareInbox, [] { ShareInboxCoordinator::shared().refresh(); });
    // The cloud sync engine: inert until a container folder is set, with no store registered.
    CorvaneSyncEngine::shared();
    // The sync pass is installed before the reminders list can show its switch.
    hooks.set(step::syncReminders, [] {
        ReminderListSync::shared();
        ReminderSyncService::shared().syncIfEnabled();
    });
    hooks.setFileHandler(step::addFileToShareInbox, [](const QString& path) {
        QString error;
        if (!shareFileIntoInbox(path, ShareInboxCoordinator::defaultAppGroup(), &error))
            TSAppLogger::shared().logWarning(
                QStringLiteral("Could not add %1 to the shared items: %2").arg(path, error));
    });
    hooks.set(step::rescheduleAutopilot, [] { LifeAutopilot::reschedule(); });
    hooks.set(step::scheduleJobAlerts, [] { JobAlertService::scheduleJobAlerts(); });
    // The morning routine: requested for the next 07:30 whenever the window leaves the
    // foreground, and again by each run before it refreshes.
    const auto scheduleRoutine = [] {
        ChiefOfStaff::scheduleRoutineRefresh(ts::BackgroundTaskScheduler::shared(), AppDelegate::routinesIdentifier(),
                                             QDateTime::currentDateTimeUtc());
    };
    hooks.set(step::scheduleRoutineRefresh, scheduleRoutine);
    hooks.setTaskHandler(step::handleRoutineTask, [scheduleRoutine](ts::BackgroundTask* task) {
        ChiefOfStaff::shared().handleRoutineTask(task, scheduleRoutine);
    });
    hooks.setTaskHandler(step::handleJobAlertTask, JobAlertService::handleJobAlertTaskShared);
    // The source refresh: requested for three hours ahead on leaving the foreground and
    // by every run; the digests are re-planned then too.
    const auto scheduleSources = [] {
        SourceBackground::scheduleRefresh(ts::BackgroundTaskScheduler::shared(), AppDelegate::sourcesIdentifier(),
                                          QDateTime::currentDateTimeUtc());
    };
    hooks.set(step::scheduleSourceRefresh, scheduleSources);
    hooks.setTaskHandler(step::handleSourceRefreshTask, [scheduleSources](ts::BackgroundTask* task) {
        SourceBackground::handleRefreshTask(
            task, scheduleSources,
            sourceRefreshSteps(OrganizerReads::shared(), SourceHub::shared(), ListStore::shared(), glanceWriter()),
            SourceBackground::alertIdentifier(AppDelegate::sourcesIdentifier()));
    });
    hooks.set(step::scheduleDigest, [] { ForgetfulDigest::schedule(QDateTime::currentDateTimeUtc()); });
    hooks.set(step::installWidgetIntentHandler, [] {
        widgetIntentServices().refreshHub = [] {
            wireIntelligenceHub();
            TessalyIntelligenceHub::shared().refresh(true);
        };
        widgetIntentServices().written = [] { return SecureStore::shared().written(); };
        widgetIntentServices().logWater = [](int glasses) { HealthWellnessAgent::shared().logWater(glasses); };
        widgetIntentServices().activeHabits = [] {
            QList<QUuid> ids;
            for (const auto& habit : HabitTracker::shared().activeHabits()) ids.append(habit.id);
            return ids;
        };
        widgetIntentServices().isHabitCompleted = [](const QUuid& habit, const QDateTime& day) {
            return HabitTracker::shared().isCompleted(habit, day);
        };
        widgetIntentServices().toggleHabitCompletion = [](const QUuid& habit, const QDateTime& day) {
            HabitTracker::shared().toggleCompletion(habit, day);
        };
        setWidgetIntentHandler(handleWidgetIntentAction);
    });
}

void waitForKeyringOnTermination(QObject* owner) {
    auto* wait = new QuitWait(SecureStore::shared(), ts::FileProtection::standard(), owner);
    ts::setTerminationWait(
        [wait = QPointer<QuitWait>(wait)](std::function<void()> proceed) {
            if (!wait) return proceed();
            if (const int waiting = wait->waitingChanges(); waiting > 0)
                TSAppLogger::shared().logInfo(QStringLiteral("Quitting: %1 change(s) wait for the keyring: %2")
                                                  .arg(waiting)
                                                  .arg(SecureStore::shared().unsavedKeys().join(u", ")));
            wait->whenSaved(std::move(proceed));
        },
        [] { return QuitWait::signalWaitMs(ts::Preferences::standard()); });
}
