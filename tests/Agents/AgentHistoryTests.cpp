/*
 * Checks the agent history and the list model over it by comparing the entries in memory, the
 * model's rows and the raw JSON array in the store. A second history built on the same store plays
 * the part of a later launch. Models and their testers are created before the first add, so that
 * they see each change.
 */
#include "Tessaly/Agents/AgentHistory.h"
#include "tests/Secretary/SecretaryFixture.h"

#include <QAbstractItemModelTester>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

namespace agent_history_tests {

struct AgentHistoryTest : secretary_fixture::SecretaryFixture {
    // The number goes into title, content and timestamp, so entries can be told apart and a larger
    // n is later.
    AgentResult result(int n, AgentType type = AgentType::planner) {
        AgentResult r;
        r.agent = type;
        r.title = QStringLiteral("Result %1").arg(n);
        r.content = QStringLiteral("## Plan\n- step %1").arg(n);
        r.timestamp = at(6, 9, 0).addSecs(n);
        r.sections = agent_reply::parseResultSections(r.content);
        return r;
    }
    // An absent or malformed value parses to an empty array, so a size check fails cleanly in that
    // case.
    QJsonArray storedArray() { return QJsonDocument::fromJson(stored(AgentHistory::storageKey)).array(); }
};

}  // namespace agent_history_tests
using namespace agent_history_tests;

TEST_F(AgentHistoryTest, AddKeepsTheNewest100AndSavesWhatALaterLaunchReads) {
    AgentHistory history(&store);
    EXPECT_TRUE(history.history().isEmpty());
    AgentHistoryListModel model(history);
    // Aborts the run when the model breaks the item model rules, for example with a wrong insert
    // signal. Declared after the model, it is destroyed first.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    for (int n = 1; n <= 101; ++n) history.add(result(n));
    ASSERT_EQ(history.history().size(), 100);
    EXPECT_EQ(history.history().first().title, QStringLiteral("Result 101"));
    EXPECT_EQ(history.history().last().title, QStringLiteral("Result 2"));
    EXPECT_EQ(model.rowCount(), 100);
    EXPECT_EQ(model.data(model.index(0), AgentHistoryListModel::TitleRole).toString(), QStringLiteral("Result 101"));

    // One JSON array, newest first; each element exactly the five keys.
    const QJsonArray array = storedArray();
    ASSERT_EQ(array.size(), 100);
    const QJsonObject first = array[0].toObject();
    // QJsonObject returns its keys sorted, so the expected list is alphabetical and says nothing
    // of the order of writing.
    EXPECT_EQ(first.keys(), (QStringList{QStringLiteral("agentType"), QStringLiteral("content"), QStringLiteral("id"),
                                         QStringLiteral("timestamp"), QStringLiteral("title")}));
    EXPECT_EQ(first[QStringLiteral("agentType")].toString(), QStringLiteral("Daily Planner"));
    // QUuid prints lower case, while ids are stored in upper case without braces.
    EXPECT_EQ(first[QStringLiteral("id")].toString(), history.history()[0].id.toString(QUuid::WithoutBraces).toUpper());
    EXPECT_DOUBLE_EQ(first[QStringLiteral("timestamp")].toDouble(),
                     double(at(6, 9, 0).addSecs(101).toSecsSinceEpoch() - 978307200));

    AgentHistory reopened(&store);
    EXPECT_EQ(reopened.history(), history.history());
}

TEST_F(AgentHistoryTest, DeleteAndClear) {
    AgentHistory history(&store);
    AgentHistoryListModel model(history);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    const AgentResult a = result(1, AgentType::email), b = result(2), c = result(3, AgentType::linkedin);
    history.add(a);
    history.add(b);
    history.add(c);
    // Rows are resolved to entries before any is deleted.
    model.deleteRows({0, 2});
    // Newest first, the rows are c, b, a, so rows 0 and 2 are c and a. Had row 0 been removed
    // first, row 2 would no longer exist.
    ASSERT_EQ(history.history().size(), 1);
    EXPECT_EQ(history.history()[0].id, b.id);
    EXPECT_EQ(storedArray().size(), 1);

    // An id that is not there still rewrites the stored list.
    store.setData(QByteArray("[]"), AgentHistory::storageKey);
    // Memory still holds b while the store was just set to an empty array, so a stored size of 1
    // proves the write.
    history.deleteEntry(QUuid::createUuid());
    EXPECT_EQ(storedArray().size(), 1);

    history.clearAll();
    EXPECT_TRUE(history.history().isEmpty());
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_TRUE(AgentHistory(&store).history().isEmpty());
}

TEST_F(AgentHistoryTest, UnreadableStoredHistoryStartsEmptyAndIsKeptAside) {
    // This is well-formed JSON with all five keys, so a syntax check alone would let it through.
    const QByteArray bad = R"([{"id":"6F1C2D3E-0000-4000-8000-000000000001","agentType":"Travel Agent",)"
                           R"("title":"t","content":"c","timestamp":1}])";
    store.setData(bad, AgentHistory::storageKey);
    AgentHistory history(&store);
    EXPECT_TRUE(history.history().isEmpty());
    EXPECT_EQ(stored(AgentHistory::storageKey + QStringLiteral(".unreadable")), bad);
    // Saving a new entry replaces the value under the main key only; the bytes set aside must
    // survive it.
    history.add(result(1));
    EXPECT_EQ(storedArray().size(), 1);
    EXPECT_EQ(stored(AgentHistory::storageKey + QStringLiteral(".unreadable")), bad);
}
