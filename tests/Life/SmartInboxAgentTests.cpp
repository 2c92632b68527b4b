/*
 * Checks SmartInboxAgent on lists written straight into the fixture's store as JSON. The agent
 * reads its two keys, inbox and follow-ups, when constructed, so each test stores its data first
 * and builds the agent afterwards. The tests cover the counting and filtering queries, what
 * happens to a list that cannot be decoded, and completing a follow-up with its effects on the
 * saved files and the pending notification.
 */
#include "Tessaly/Life/SmartInboxAgent.h"

#include "tests/Secretary/SecretaryFixture.h"

namespace smart_inbox_tests {

InboxItem item(QString subject, bool read, InboxStatus status, std::optional<InboxCategory> category = std::nullopt) {
    InboxItem i;
    i.subject = std::move(subject);
    i.isRead = read;
    i.status = status;
    i.aiCategory = category;
    return i;
}

FollowUp followUp(QString subject, QDateTime due, bool completed = false) {
    FollowUp f;
    f.subject = std::move(subject);
    f.dueDate = std::move(due);
    f.isCompleted = completed;
    return f;
}

// Works for inbox items and follow-ups alike, since both have a subject. Comparing subjects checks
// selection and order together.
QStringList subjects(const auto& list) {
    QStringList out;
    for (const auto& e : list) out << e.subject;
    return out;
}

using SmartInboxTest = secretary_fixture::SecretaryFixture;

}  // namespace smart_inbox_tests
using namespace smart_inbox_tests;

TEST_F(SmartInboxTest, QueriesOverStoredLists) {
    InboxItem snoozed = item("snoozed", false, InboxStatus::snoozed, InboxCategory::actionRequired);
    // The snooze ran out a day ago, but the item still has the snoozed status and must stay out of
    // both inbox queries.
    snoozed.snoozedUntil = clock.addDays(-1);
    const QList<InboxItem> items{item("unread", false, InboxStatus::active, InboxCategory::actionRequired),
                                 item("read", true, InboxStatus::active, InboxCategory::actionRequired),
                                 snoozed,
                                 item("archived", false, InboxStatus::archived, InboxCategory::actionRequired),
                                 item("fyi", false, InboxStatus::active, InboxCategory::fyi),
                                 item("none", true, InboxStatus::active)};
    // Overdue means strictly before the clock: one second ago counts, the exact moment does not,
    // and a completed one does not however old it is.
    const QList<FollowUp> followUps{followUp("second ago", clock.addSecs(-1)), followUp("now", clock),
                                    followUp("later", clock.addDays(1)), followUp("done", clock.addDays(-3), true)};
    store.setData(ts::json::encode(items).value(), SmartInboxAgent::inboxKey);
    store.setData(ts::json::encode(followUps).value(), SmartInboxAgent::followUpsKey);
    SmartInboxAgent agent(store, clockFunction());
    // The two are unread and fyi. The archived and snoozed items are unread as well but not
    // active.
    EXPECT_EQ(agent.unreadCount(), 2);
    // Being read does not take an active item off this list; only status and category decide.
    EXPECT_EQ(subjects(agent.actionRequiredItems()), (QStringList{"unread", "read"}));
    EXPECT_EQ(subjects(agent.overdueFollowUps()), QStringList{"second ago"});
}

TEST_F(SmartInboxTest, StrictReadingKeepsUndecodableBytesAside) {
    // Optional keys may be absent; a missing required key fails the whole list.
    QJsonObject minimal = ts::json::toJsonValue(item("a", false, InboxStatus::active)).value().toObject();
    EXPECT_FALSE(minimal.contains("aiCategory"));
    // An optional key may also be present with a null value, which reads like an absent one.
    minimal.insert("threadId", QJsonValue::Null);
    store.setData(QJsonDocument(QJsonArray{minimal}).toJson(), SmartInboxAgent::inboxKey);
    QJsonObject noReason = ts::json::toJsonValue(followUp("b", clock)).value().toObject();
    noReason.remove("reason");
    // The bytes are kept in a variable because the copy set aside must match them exactly, not
    // just decode to the same JSON.
    const QByteArray damaged = QJsonDocument(QJsonArray{noReason}).toJson(QJsonDocument::Compact);
    store.setData(damaged, SmartInboxAgent::followUpsKey);

    SmartInboxAgent agent(store, clockFunction());
    // Each list is read by itself: the damaged follow-ups do not stop the inbox from loading.
    EXPECT_EQ(agent.inboxItems().size(), 1);
    EXPECT_TRUE(agent.followUps().isEmpty());
    EXPECT_EQ(stored(SmartInboxAgent::followUpsKey + QStringLiteral(".unreadable")), damaged);

    QJsonObject noLabels = minimal;
    noLabels.remove("labels");
    store.setData(QJsonDocument(QJsonArray{noLabels}).toJson(), SmartInboxAgent::inboxKey);
    // A failed reload leaves the list already in memory in place, where the failed first read
    // above gave an empty one.
    agent.load();
    EXPECT_EQ(agent.inboxItems().size(), 1);  // unchanged
    EXPECT_TRUE(store.data(SmartInboxAgent::inboxKey + QStringLiteral(".unreadable")));
}

TEST_F(SmartInboxTest, CompletingSavesKeepsItemsAcrossARestartAndWithdrawsTheNotification) {
    const FollowUp call = followUp("call", clock.addDays(-1));
    // Shares its id with call, to show that completing by id changes only the first match.
    const FollowUp twin = [&] {
        FollowUp f = followUp("twin", clock.addDays(-1));
        f.id = call.id;
        return f;
    }();
    const QList<InboxItem> items{item("kept", false, InboxStatus::active)};
    const QByteArray itemBytes = ts::json::encode(items).value();
    store.setData(itemBytes, SmartInboxAgent::inboxKey);
    store.setData(ts::json::encode(QList<FollowUp>{call, twin}).value(), SmartInboxAgent::followUpsKey);

    ts::notifications::NotificationRequest request;
    // The agent finds the notification by the follow-up's id as text, so the identifier must be
    // built the same way here.
    request.identifier = ts::json::uuidText(call.id);
    ts::notifications::CalendarTrigger trigger;
    trigger.hour = 9;
    // A repeating trigger stays pending until it is removed, so an empty list later means the
    // agent withdrew it.
    trigger.repeats = true;
    request.trigger = trigger;
    ASSERT_TRUE(center->add(request));

    {
        SmartInboxAgent agent(store, clockFunction());
        agent.completeFollowUp(call.id);
        // The clock moves between the two calls so that the saved completion time shows which call
        // set it.
        clock = clock.addSecs(30);
        agent.completeFollowUp(call.id);  // again: completed at the second call
        EXPECT_TRUE(center->pendingNotificationRequests().isEmpty());
        agent.completeFollowUp(QUuid::createUuid());  // unknown: nothing saved
    }
    // Writes out anything still waiting, so that the second store on this folder sees the
    // completed state.
    store.flush();

    // A new protected store on the same folder reads the files back.
    SecureStore reopened{store.directory(), preferences, protection, [](auto, auto) {}};
    SmartInboxAgent restarted(reopened, clockFunction());
    ASSERT_EQ(restarted.followUps().size(), 2);
    EXPECT_TRUE(restarted.followUps()[0].isCompleted);
    EXPECT_EQ(restarted.followUps()[0].completedAt, clock);
    EXPECT_FALSE(restarted.followUps()[1].isCompleted);  // a later one with the same id
    EXPECT_EQ(subjects(restarted.inboxItems()), QStringList{"kept"});
    // Byte equality shows that completing a follow-up left the inbox file alone.
    EXPECT_EQ(reopened.data(SmartInboxAgent::inboxKey), itemBytes);  // the items are never written
}
