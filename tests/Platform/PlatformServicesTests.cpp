// Local analytics, demo answers, the review prompt rule, the network, memory and metrics
// monitors, and the security settings with the audit log.
#include "System/FileProtection/FileProtection.h"
#include "System/Keychain/Keychain.h"
#include "System/Metrics/MetricManager.h"
#include "System/Network/Reachability.h"
#include "System/Preferences/Preferences.h"
#include "Tessaly/Platform/DemoMode.h"
#include "Tessaly/Platform/SecureStore.h"
#include "Tessaly/Platform/TSAnalytics.h"
#include "Tessaly/Platform/TSAppLogger.h"
#include "Tessaly/Platform/TSAppReviewManager.h"
#include "Tessaly/Platform/TSMemoryMonitor.h"
#include "Tessaly/Platform/TSMetricKitManager.h"
#include "Tessaly/Platform/TSNetworkMonitor.h"
#include "Tessaly/Platform/TSSecurityManager.h"
#include "tests/Platform/LogCapture.h"
#include "tests/Support/TestSupport.h"

#include <QDir>
#include <QDirIterator>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkInformation>
#include <gtest/gtest.h>

namespace {

// Walks all subfolders and includes hidden files, so a file written anywhere below the folder
// changes the list.
QStringList filesUnder(const QString& folder) {
    QStringList files;
    for (QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories); it.hasNext();)
        files.append(it.next());
    return files;
}

// Each call uses a new file name, prefs-1.json, prefs-2.json and so on, so no test sees another's
// values. The object is never deleted, which keeps the reference valid for the whole run.
ts::Preferences& freshPreferences() {
    static int n = 0;
    return *new ts::Preferences(QDir(ts::test::homeFolder()).filePath(QStringLiteral("prefs-%1.json").arg(++n)));
}

}  // namespace

// ---- analytics ---------------------------------------------------------------------

TEST(TSAnalytics, KeepsTheNewest100AndLogsEachEventWithoutTouchingFiles) {
    // Taken before the first event, so that any file written by tracking or logging shows up as a
    // difference.
    const QStringList before = filesUnder(ts::test::homeFolder());
    LogCapture log;
    TSAnalytics analytics;
    for (int i = 0; i < 250; ++i)
        analytics.track(TSAnalytics::Event::taskCreated, {{QStringLiteral("n"), QString::number(i)}});
    // Of the events 0 to 249 the oldest 150 have been pushed out, so the queue runs from 150 to
    // 249.
    ASSERT_EQ(analytics.eventQueue().size(), 100);
    EXPECT_EQ(analytics.eventQueue().first().properties.value(QStringLiteral("n")), QStringLiteral("150"));
    EXPECT_EQ(analytics.eventQueue().last().properties.value(QStringLiteral("n")), QStringLiteral("249"));
    EXPECT_EQ(filesUnder(ts::test::homeFolder()), before);

    // Drops the lines of the 250 events above, so the comparison below covers just the next three.
    log.lines.clear();
    analytics.track(TSAnalytics::Event::appLaunched);
    analytics.track(TSAnalytics::Event::profileUpdated, {{QStringLiteral("source"), QStringLiteral("menu")}});
    analytics.track(TSAnalytics::Event::aiQueryMade,
                    {{QStringLiteral("a"), QStringLiteral("1")}, {QStringLiteral("b"), QStringLiteral("2")}});
    // An empty property list is written as "[:]"; otherwise keys and values are quoted and joined
    // with commas.
    EXPECT_EQ(log.lines, (QStringList{QStringLiteral("[general] Event: app_launched [:]"),
                                      QStringLiteral("[general] Event: profile_updated [\"source\": \"menu\"]"),
                                      QStringLiteral("[general] Event: ai_query_made [\"a\": \"1\", \"b\": \"2\"]")}));
    analytics.removeAll();
    EXPECT_TRUE(analytics.eventQueue().isEmpty());
}

TEST(TSAnalytics, RawValuesReadBackExactly) {
    EXPECT_EQ(ts::enumFromRaw<TSAnalytics::Event>(u"app_backgrounded"), TSAnalytics::Event::appBackgrounded);
    EXPECT_EQ(ts::enumFromRaw<TSAnalytics::Event>(u"counter_proposal_generated"),
              TSAnalytics::Event::counterProposalGenerated);
    // Raw values are matched with their case, so a different spelling gives no value.
    EXPECT_FALSE(ts::enumFromRaw<TSAnalytics::Event>(u"App_Launched"));
    // A new event changes this count, so the number has to be raised together with the enum.
    EXPECT_EQ(ts::allCases<TSAnalytics::Event>().size(), 27u);
}

// ---- demo answers --------------------------------------------------------------------

TEST(DemoMode, KeywordTable) {
    ts::Preferences& prefs = freshPreferences();
    DemoMode demo(prefs);
    EXPECT_FALSE(demo.response(QStringLiteral("write my resume")));  // off while the key is absent
    // The same object is used throughout, so the setting is read on each call and not just at
    // construction.
    prefs.set(QString::fromLatin1(DemoMode::enabledKey), false);
    EXPECT_FALSE(demo.response(QStringLiteral("write my resume")));
    prefs.set(QString::fromLatin1(DemoMode::enabledKey), true);

    // Keywords are looked for in prompt and context together, without regard to case and also
    // inside words. Where several answers would fit, the order of the rules decides: "Salary talk
    // before the interview" gets the interview answer.
    const struct {
        const char* prompt;
        std::optional<QString> context;
        // Points at the sample itself, so the whole answer is compared without repeating its text
        // here.
        const QString* answer;
    } cases[] = {
        {"Polish my resume", {}, &DemoMode::demoResume},
        {"I like cats", {}, &DemoMode::demoResume},  // "ats" inside a word
        {"Write a COVER LETTER", {}, &DemoMode::demoCoverLetter},
        {"Look at this", QStringLiteral("The user shares a contract."), &DemoMode::demoContractAnalysis},
        {"What are the risks?", {}, &DemoMode::demoContractAnalysis},
        {"How do I start?", {}, &DemoMode::demoInterviewPrep},  // "star" in "start"
        {"Salary talk before the interview", {}, &DemoMode::demoInterviewPrep},
        {"Help me negotiate my pay", {}, &DemoMode::demoSalaryNegotiation},
        {"Summarize this PDF", {}, &DemoMode::demoSummary},
        {"Proofread my note", {}, &DemoMode::demoRewrite},
        {"Formalize this email", {}, &DemoMode::demoRewrite},
        {"My daily plan", {}, &DemoMode::demoBriefing},
        {"Hello there", {}, &DemoMode::demoGeneral},
        {"cover", QStringLiteral("letter"), &DemoMode::demoGeneral},  // prompt and context join without a space
        {"cover ", QStringLiteral("letter"), &DemoMode::demoCoverLetter},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.prompt);
        const auto answer = demo.response(QString::fromUtf8(c.prompt), c.context);
        // Has to stop the test on a missing answer, because the next line dereferences it.
        ASSERT_TRUE(answer);
        EXPECT_EQ(*answer, *c.answer);
    }
    // Each sample must open with the marker, so that a reader can tell it from a real answer.
    for (const QString* sample :
         {&DemoMode::demoResume, &DemoMode::demoCoverLetter, &DemoMode::demoContractAnalysis,
          &DemoMode::demoInterviewPrep, &DemoMode::demoSalaryNegotiation, &DemoMode::demoSummary,
          &DemoMode::demoRewrite, &DemoMode::demoBriefing, &DemoMode::demoGeneral})
        EXPECT_TRUE(sample->startsWith(QStringLiteral("[Demo Mode]")));
}

// ---- review prompt ---------------------------------------------------------------------

TEST(TSAppReviewManager, FiveEventsAndSixtyDays) {
    ts::Preferences& prefs = freshPreferences();
    QDateTime now = QDateTime(QDate(2026, 3, 1), QTime(10, 0), Qt::UTC);
    int requests = 0;
    bool hasWindow = true;
    // The first function stands for showing the prompt. Without a window the && stops early, so it
    // returns false and counts nothing; with one it counts the request and returns true. Both
    // functions read local variables by reference, so the test changes the window and the date
    // between calls.
    TSAppReviewManager manager(
        prefs, [&] { return hasWindow && ++requests > 0; }, [&] { return now; });
    const QString counter = QString::fromLatin1(TSAppReviewManager::significantEventsKey);
    const QString last = QString::fromLatin1(TSAppReviewManager::lastReviewRequestKey);

    // Each step: days later, how many events, then the requests made so far and the counter.
    const struct {
        int daysLater;
        int events;
        int requests;
        qint64 counter;
        // Whether the step changes the store at all. True unless a row says otherwise.
        bool writes = true;
    } steps[] = {
        {0, 4, 0, 4},         // the first four never ask
        {0, 1, 1, 0},         // the fifth asks: no request before
        {1, 4, 1, 4},         // after a request, 1 to 4 do nothing
        {58, 1, 1, 5},        // day 59 after the request: the fifth does nothing
        {0, 3, 1, 5, false},  // nor do more: the counter stays at five and nothing is written
        {1, 1, 2, 0},         // day 60: the next event asks
    };
    // The steps build on each other: the date, the counter and the number of requests carry over
    // from row to row.
    for (const auto& step : steps) {
        now = now.addDays(step.daysLater);
        // The generation changes when the store is written, so comparing it before and after
        // reveals a write even if the counter ends at the same value.
        const quint64 generation = prefs.generation();
        for (int i = 0; i < step.events; ++i) manager.recordSignificantEvent();
        EXPECT_EQ(requests, step.requests) << step.daysLater;
        EXPECT_EQ(prefs.integerValue(counter, -1), step.counter) << step.daysLater;
        EXPECT_EQ(prefs.generation() != generation, step.writes) << step.daysLater;
    }
    // The last step made the request and the clock has not moved since, so the stored date equals
    // the present one.
    EXPECT_EQ(prefs.dateValue(last), now);

    // No window: the counter keeps counting and no date is stored; the next event tries again.
    prefs.remove(last);
    // One short of five, with the date of the last request removed, so the next event is bound to
    // try a request.
    prefs.set(counter, qint64(4));
    hasWindow = false;
    manager.recordSignificantEvent();
    EXPECT_EQ(prefs.integerValue(counter, -1), 5);
    EXPECT_FALSE(prefs.contains(last));
    hasWindow = true;
    // The counter is already at five, so this event tries again at once. The request succeeds,
    // becomes the third in all and sets the counter back to zero.
    manager.recordSignificantEvent();
    EXPECT_EQ(requests, 3);
    EXPECT_EQ(prefs.integerValue(counter, -1), 0);

    // A stored value that is no date counts as never asked.
    prefs.set(last, QStringLiteral("yesterday"));
    EXPECT_TRUE(manager.isEligibleForReviewRequest(5));
    EXPECT_FALSE(manager.isEligibleForReviewRequest(4));
}

TEST(TSAppReviewManager, WholeDaysCountOnlyOnceTheTimeOfDayIsReached) {
    const QDateTime from = QDateTime(QDate(2026, 1, 1), QTime(23, 0), Qt::UTC);
    // 7200 seconds short of 60 days ends at 21:00, two hours before the starting time of day, so
    // the last day is not complete.
    EXPECT_EQ(TSAppReviewManager::wholeDaysBetween(from, from.addDays(60).addSecs(-7200)), 59);
    EXPECT_EQ(TSAppReviewManager::wholeDaysBetween(from, from.addDays(60)), 60);
    // An earlier end gives a negative count and not zero.
    EXPECT_EQ(TSAppReviewManager::wholeDaysBetween(from, from.addDays(-2)), -2);
    // An invalid date gives no value at all, which is different from zero days.
    EXPECT_FALSE(TSAppReviewManager::wholeDaysBetween(QDateTime(), from));
}

// ---- monitors ------------------------------------------------------------------------

TEST(TSNetworkMonitor, StartsConnectedAndUnknownAndFollowsReports) {
    TSNetworkMonitor monitor;
    // Before any report the monitor assumes a connection, so nothing is treated as offline just
    // because the system has not answered yet.
    EXPECT_TRUE(monitor.isConnected());
    EXPECT_EQ(monitor.connectionType(), TSNetworkMonitor::ConnectionType::unknown);

    using C = TSNetworkMonitor::ConnectionType;
    // The rows fix the order of preference as Wi-Fi, cellular, Ethernet. A path of no known type
    // still counts as connected.
    const struct {
        TSNetworkMonitor::Path path;
        bool connected;
        C type;
    } cases[] = {
        {{true, true, false, true}, true, C::wifi},  // Wi-Fi before Ethernet
        {{true, false, true, true}, true, C::cellular},
        {{true, false, false, true}, true, C::ethernet},
        {{false, false, false, false}, false, C::unknown},
        {{true, false, false, false}, true, C::unknown},  // loopback only
    };
    // One monitor takes all the reports in turn, so each row also checks that the values of the
    // row before are replaced, as when the lost connection clears "ethernet".
    for (const auto& c : cases) {
        monitor.pathDidUpdate(c.path);
        EXPECT_EQ(monitor.isConnected(), c.connected);
        EXPECT_EQ(monitor.connectionType(), c.type);
    }
    EXPECT_EQ(ts::rawValue(C::wifi), QStringLiteral("WiFi"));
}

// The system is read on a thread of its own: the monitor's creation waits on nothing.
TEST(TSNetworkMonitor, SharedMonitorFollowsTheSystemOrKeepsOnlineWithoutABackend) {
    TSNetworkMonitor& monitor = TSNetworkMonitor::shared();
    auto& system = ts::network::ReachabilityMonitor::shared();
    // Only after this wait is it settled whether the system offers a backend, and the checks below
    // depend on the answer.
    ASSERT_TRUE(ts::test::waitUntil([&] { return system.hasTried(); }));
    // A first report is handed to the monitor on this thread.
    if (system.current()) {
        ASSERT_TRUE(ts::test::waitUntil([&] { return monitor.hasSystemBackend(); }));
    }
    QNetworkInformation* info = QNetworkInformation::instance();
    // The order of the two conditions matters: instance() is null when no backend is loaded, and
    // the first condition keeps it from being dereferenced then.
    if (!monitor.hasSystemBackend() || info->reachability() == QNetworkInformation::Reachability::Unknown) {
        EXPECT_TRUE(monitor.isConnected());
        EXPECT_EQ(monitor.connectionType(), TSNetworkMonitor::ConnectionType::unknown);
    } else {
        // The result depends on the machine, so it is compared with Qt's own answer. Anything but
        // Disconnected counts as online, including a network that is only local.
        EXPECT_EQ(monitor.isConnected(), info->reachability() != QNetworkInformation::Reachability::Disconnected);
    }
}

TEST(TSMemoryMonitor, SamplesResidentSizeAndRaisesTheWarning) {
    // The second field is the number of resident pages: 256 pages of 4096 bytes are 1,048,576
    // bytes, which is 1 MB.
    EXPECT_DOUBLE_EQ(TSMemoryMonitor::residentMB("1000 256 10 1 0 100 0\n", 4096), 1.0);
    // Text that cannot be read gives zero and not an error.
    EXPECT_DOUBLE_EQ(TSMemoryMonitor::residentMB("garbage", 4096), 0.0);
    LogCapture log;
    TSMemoryMonitor monitor;
    // Reads the real size of this process, so only a lower limit can be checked.
    EXPECT_GT(monitor.memoryUsageMB(), 1.0);
    EXPECT_FALSE(monitor.isMemoryWarning());
    // Calls the handler directly, as a real shortage of memory cannot be arranged in a test.
    monitor.handleMemoryWarning();
    EXPECT_TRUE(monitor.isMemoryWarning());
    EXPECT_EQ(log.lines, QStringList{QStringLiteral("[performance] Memory warning received")});
}

TEST(TSMetricKitManager, NoteOnlyWhenAReportArrives) {
    // Declared outside the block below because it has to outlive the subscriber.
    ts::metrics::MetricManager manager;
    // The system sends no reports here, so the test delivers them by hand.
    EXPECT_FALSE(ts::metrics::MetricManager::deliversReports());
    {
        TSMetricKitManager metrics(manager);
        EXPECT_TRUE(manager.isSubscribed(&metrics));
        EXPECT_FALSE(metrics.lastPayloadDate());
        const QDateTime before = QDateTime::currentDateTimeUtc();
        manager.deliverDiagnosticPayloads(0);  // an empty list still counts
        // The note is not made within the call itself, so the test has to wait for it.
        ASSERT_TRUE(ts::test::waitUntil([&] { return metrics.lastPayloadDate().has_value(); }));
        EXPECT_GE(*metrics.lastPayloadDate(), before);
    }
    // The subscriber was destroyed at the end of the block. If it were still registered, this call
    // would reach a dead object.
    manager.deliverMetricPayloads(1);  // released: no longer called
}

// ---- security settings and audit log ----------------------------------------------------

struct SecurityFixture {
    // A new store for each fixture, so the checks of default values start from nothing.
    ts::Preferences& prefs = freshPreferences();
    ts::Keychain keychain{std::make_shared<ts::MemoryKeychainBackend>()};
    ts::FileProtection protection{keychain, QStringLiteral("app.test.dataprotection")};
    // The members depend on each other in this order: the protection uses the keychain, and the
    // store uses the preferences and the protection. Moving one up would use another before it
    // exists.
    SecureStore store{QDir(ts::test::homeFolder()).filePath(QStringLiteral("secure")), prefs, protection};
};

TEST(TSSecurityManager, SettingsDefaultsAndWrites) {
    SecurityFixture f;
    using T = TSSecurityManager::SensitiveOpTimeout;
    {
        // This manager ends with the block, so the values checked afterwards come from the store
        // and not from its memory.
        TSSecurityManager manager(f.prefs, f.store);
        EXPECT_FALSE(manager.encryptExports());
        EXPECT_FALSE(manager.watermarkExports());
        EXPECT_FALSE(manager.auditLogEnabled());
        // With nothing stored, the export options and the audit log are off and the timeout is
        // five minutes.
        EXPECT_EQ(manager.sensitiveOperationTimeout(), T::fiveMinutes);
        EXPECT_TRUE(f.prefs.keys().isEmpty());  // reading writes nothing back
        EXPECT_LT(manager.lastBiometricAuthDate().date().year(), 2);

        manager.setWatermarkExports(true);
        manager.setEncryptExports(false);  // an unchanged value is written too
        manager.setSensitiveOperationTimeout(T::never);
    }
    EXPECT_EQ(f.prefs.boolValue(QString::fromLatin1(TSSecurityManager::watermarkExportsKey)), true);
    EXPECT_EQ(f.prefs.boolValue(QString::fromLatin1(TSSecurityManager::encryptExportsKey)), false);
    EXPECT_EQ(f.prefs.stringValue(QString::fromLatin1(TSSecurityManager::sensitiveOpTimeoutKey)),
              QStringLiteral("Never"));
    // A second manager on the same store must start with the values the first one wrote.
    TSSecurityManager again(f.prefs, f.store);
    EXPECT_TRUE(again.watermarkExports());
    EXPECT_EQ(again.sensitiveOperationTimeout(), T::never);

    // A stored text that is no raw value reads as five minutes and stays stored.
    f.prefs.set(QString::fromLatin1(TSSecurityManager::sensitiveOpTimeoutKey), QStringLiteral("2 Minutes"));
    TSSecurityManager odd(f.prefs, f.store);
    EXPECT_EQ(odd.sensitiveOperationTimeout(), T::fiveMinutes);
    // The fallback is used for reading only and is not written over the stored text.
    EXPECT_EQ(f.prefs.stringValue(QString::fromLatin1(TSSecurityManager::sensitiveOpTimeoutKey)),
              QStringLiteral("2 Minutes"));
}

TEST(TSSecurityManager, AuditLogRoundTripsInItsStoredForm) {
    SecurityFixture f;
    const QString key = QString::fromLatin1(TSSecurityManager::auditLogKey);
    const QUuid id = QUuid::fromString(QStringLiteral("{6f2c1a52-0b7e-4d7e-9a51-3e1f0c2d4b10}"));
    // Written as another writer of the format would: key order and case of the id are free.
    const QByteArray stored = R"([{"detail":"Contract.pdf","action":"Exported","date":796000000.5,)"
                              R"("id":"6f2c1a52-0b7e-4d7e-9a51-3e1f0c2d4b10"}])";
    // Stored before the manager is created, because it has the log ready as soon as it is
    // constructed.
    f.store.setData(stored, key);
    {
        TSSecurityManager manager(f.prefs, f.store);
        ASSERT_EQ(manager.auditLog().size(), 1);
        const auto& entry = manager.auditLog().first();
        EXPECT_EQ(entry.id, id);
        EXPECT_EQ(entry.action, QStringLiteral("Exported"));
        EXPECT_EQ(entry.detail, QStringLiteral("Contract.pdf"));
        // The half second checks that fractions survive reading; the value .5 has an exact binary
        // form, so the comparison can be strict.
        EXPECT_EQ(entry.date, ts::json::fromReferenceSeconds(796000000.5));

        // Writes the log back unchanged, so the stored data now has the manager's own form and not
        // the one prepared above.
        manager.saveAuditLog();
        const QJsonArray written = QJsonDocument::fromJson(*f.store.data(key)).array();
        ASSERT_EQ(written.size(), 1);
        const QJsonObject object = written.first().toObject();
        // QJsonObject returns its keys sorted, so this checks which names are present and not
        // their order in the text.
        EXPECT_EQ(object.keys(), (QStringList{QStringLiteral("action"), QStringLiteral("date"),
                                              QStringLiteral("detail"), QStringLiteral("id")}));
        // The id was read in lower case and is written in upper case; both forms name the same
        // UUID.
        EXPECT_EQ(object.value(QStringLiteral("id")).toString(),
                  QStringLiteral("6F2C1A52-0B7E-4D7E-9A51-3E1F0C2D4B10"));
        EXPECT_DOUBLE_EQ(object.value(QStringLiteral("date")).toDouble(), 796000000.5);

        manager.clearAuditLog();
        EXPECT_TRUE(manager.auditLog().isEmpty());
        // Clearing leaves an empty array under the key and does not remove the key.
        EXPECT_EQ(QJsonDocument::fromJson(*f.store.data(key)).array(), QJsonArray());
        manager.clearAuditLog();  // an empty log still writes an empty array
        EXPECT_EQ(*f.store.data(key), QByteArray("[]"));
    }
}

TEST(TSSecurityManager, UnreadableAuditLogIsShownEmptyAndKeptUntilCleared) {
    SecurityFixture f;
    const QString key = QString::fromLatin1(TSSecurityManager::auditLogKey);
    f.store.setData(QByteArray("{not a list"), key);
    TSSecurityManager manager(f.prefs, f.store);
    EXPECT_TRUE(manager.auditLog().isEmpty());
    // Loading must not replace what it could not read: the bytes are still the original ones,
    // although the log appears empty.
    EXPECT_EQ(*f.store.data(key), QByteArray("{not a list"));
    // An explicit clear is what finally replaces the unreadable data.
    manager.clearAuditLog();
    EXPECT_EQ(*f.store.data(key), QByteArray("[]"));
}
