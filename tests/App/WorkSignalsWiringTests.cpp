// The work findings of a data folder reach the intelligence hub, and the work health line
// of the context the Today dashboard gives the assistant. Work items carry the work tab,
// which the attention list leaves out: an overdue bill gives the list its one item.
#include "System/Foundation/Json.h"
#include "Tessaly/App/AppHooks.h"
#include "Tessaly/App/AppWiring.h"
#include "Tessaly/Career/ContractAnalyzer.h"
#include "Tessaly/Documents/DocumentDraftManager.h"
#include "Tessaly/Documents/ProjectTrackerViews.h"
#include "Tessaly/Documents/WorkSignal.h"
#include "Tessaly/Life/LifeAdminAgent.h"
#include "Tessaly/Life/LifeAdminRecords.h"
#include "Tessaly/Life/LifeSources.h"
#include "Tessaly/Life/LifeStoreReaders.h"
#include "Tessaly/Life/TessalyIntelligenceHub.h"
#include "Tessaly/Platform/SecureStore.h"
#include "Tessaly/Secretary/DashboardSources.h"
#include "Tessaly/Secretary/SecretaryManager.h"
#include "tests/App/AppTestSupport.h"
#include "tests/Support/SecretaryRecordBuilders.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

TEST(WorkSignalsWiring, AnExpiringContractAndOverdueTasksLowerTheWorkHealthTheAssistantReads) {
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // Seconds since 2001-01-01, as the stored records keep dates.
    const auto stored = [](const QDateTime& date) {
        return double(QDateTime(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC).msecsTo(date)) / 1000.0;
    };
    QList<SecretaryTask> tasks;
    // Three open tasks due two days ago give the finding "3 overdue tasks" awaited below; a
    // different number of titles would change that text.
    for (const char* title : {"File taxes", "Send invoice", "Renew passport"})
        tasks.append(
            ts::test::makeTask(QString::fromLatin1(title), TaskPriority::low, TaskCategory::work, now.addDays(-2)));
    // The contract is written as plain JSON, so its keys and values must match what the contract
    // reader expects. It expires 10 days and one hour from now (867600 seconds): the spare hour
    // keeps the count of whole days at 10 while the test runs, where exactly 10 days would soon
    // drop to 9.
    const QJsonObject contract{{"id", QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper()},
                               {"name", "Office lease"},
                               {"contractType", "Lease/Rental"},
                               {"parties", QJsonArray{"Me", "Landlord"}},
                               {"text", "Lease text"},
                               {"status", "Active"},
                               {"dateAdded", stored(now.addDays(-300))},
                               {"expirationDate", stored(now.addSecs(10 * 86400 + 3600))},
                               {"notes", ""},
                               {"tags", QJsonArray{}}};
    SecureStore& store = SecureStore::shared();
    // The records are seeded before the reloaders run and before the hub is refreshed, so both the
    // stores already made and those made later read them.
    store.setData(ts::json::encode(tasks).value(), SecretaryManager::tasksKey);
    store.setData(QJsonDocument(QJsonArray{contract}).toJson(QJsonDocument::Compact), ContractAnalyzer::contractsKey);
    // The bill is three days overdue and is no work item. It is there to give the attention list
    // something to show.
    Bill bill;
    bill.name = QStringLiteral("Water bill");
    bill.amount = 40;
    bill.dueDate = now.addDays(-3);
    bill.createdAt = now.addDays(-40);
    store.setData(ts::json::encode(QList<Bill>{bill}).value(), LifeAdminAgent::billsKey);
    store.runReloaders();  // stores another test made already read the seeded data again

    AppHooks hooks;
    wireAppHooks(hooks);
    registerLifeStoreReaders(LifeReaders::shared());  // as the launch does
    hooks.run(step::refreshIntelligenceHub);
    TessalyIntelligenceHub& hub = TessalyIntelligenceHub::shared();
    const QString contractTitle = QStringLiteral("Office lease expires in 10 days");
    const QString tasksTitle = QStringLiteral("3 overdue tasks");
    // The stores read in the background: refresh until both findings are in.
    const bool found = ts::test::waitUntil([&] {
        // Each attempt asks for a new refresh, since one made before the stores have finished
        // reading would not contain the findings.
        hub.refresh(true);
        QStringList titles;
        for (const WorkSignal& s : hub.workSignals()) titles << s.title;
        return titles.contains(contractTitle) && titles.contains(tasksTitle);
    });
    ASSERT_TRUE(found);

    DashboardSources& today = DashboardSources::shared();
    // Waiting for the bill proves that the list is filled. Without it, the loop below would also
    // pass on an empty list and say nothing about work items being left out.
    ASSERT_TRUE(ts::test::waitUntil([&] {
        hub.refresh(true);
        for (const DashboardAttentionItem& item : today.attentionItems())
            if (item.title == QStringLiteral("1 overdue bill")) return true;
        return false;
    }));
    for (const DashboardAttentionItem& item : today.attentionItems()) EXPECT_NE(item.tab, TessalyTab::work);

    // The score is worked out from the same signals the hub holds, and that very number is then
    // sought in the assistant's text, so the two must agree and not merely both be low.
    const int health = workHealthScore(hub.workSignals());
    EXPECT_LE(health, 70);  // two urgent findings at least
    const QString context = today.assistantContext();
    // The leading line break requires the scores to start a line of their own, and "/100, " closes
    // the number, so a longer or shorter one cannot match.
    EXPECT_TRUE(context.contains(QStringLiteral("\nSCORES: work health %1/100, ").arg(health)))
        << context.toStdString();
}

TEST(WorkSignalsWiring, ProjectsAndDraftsReachTheHubAndAProjectChangeRefreshesIt) {
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // The task is not done yet, and its ID is kept because the toggle at the end addresses it by
    // project, milestone and task.
    ProjectTask task{QUuid::createUuid(), QStringLiteral("Pour concrete"), false, {}, {}, ProjectPriority::high, {}};
    Milestone foundation{QUuid::createUuid(), QStringLiteral("Foundation"), now.addDays(-5), false, {task}};
    Project site;
    site.id = QUuid::createUuid();
    site.name = QStringLiteral("Site");
    site.status = ProjectStatus::active;
    site.startDate = site.dateCreated = now.addDays(-60);
    // A target date of yesterday on an active project gives the deadline finding. Its only task is
    // open, so progress stands at 0% and one toggle takes it to 100%.
    site.targetEndDate = now.addDays(-1);
    site.milestones = {foundation};
    // The project is put into the store as a saved record, and the reloaders then make a
    // ProjectManager that already exists read it. The drafts below go through their manager
    // instead.
    SecureStore::shared().setData(ts::json::encode(QList<Project>{site}).value(), ProjectManager::key);
    SecureStore::shared().runReloaders();
    // The awaited title counts the drafts exactly, so any others in the shared manager would turn
    // "5 documents in progress" into another number.
    for (int i = 0; i < 5; ++i) {
        DocumentDraft draft;
        draft.title = QStringLiteral("Letter %1").arg(i);
        DocumentDraftManager::shared().addDraft(draft);
    }

    AppHooks hooks;
    wireAppHooks(hooks);
    registerLifeStoreReaders(LifeReaders::shared());
    hooks.run(step::refreshIntelligenceHub);
    TessalyIntelligenceHub& hub = TessalyIntelligenceHub::shared();
    // Gives nothing when no finding has the title. Compared with a text, that counts as unequal,
    // so a finding that has not arrived yet only prolongs the wait; used alone, as for the
    // documents, the result tests mere presence.
    const auto detailOf = [&](const QString& title) -> std::optional<QString> {
        for (const WorkSignal& s : hub.workSignals())
            if (s.title == title) return s.detail;
        return std::nullopt;
    };
    const QString late = QStringLiteral("Site is past its deadline");
    ASSERT_TRUE(ts::test::waitUntil([&] {
        hub.refresh(true);
        return detailOf(late) == QStringLiteral("0% complete.") && detailOf(QStringLiteral("5 documents in progress"));
    }));

    // The hub watches the projects: the toggle alone brings a refresh.
    ProjectManager::shared().toggleTask(site.id, foundation.id, task.id);
    // This wait does not call refresh, unlike the one above, so the new detail can come only from
    // the hub reacting to the change. The finding itself stays: the project is still active and
    // past its date, and only its progress has moved.
    EXPECT_TRUE(ts::test::waitUntil([&] { return detailOf(late) == QStringLiteral("100% complete."); }));
}
