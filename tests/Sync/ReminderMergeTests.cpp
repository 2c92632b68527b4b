/*
 * Checks the planning step of reminder sync: from the local reminders, the remote to-dos and the
 * links kept from an earlier sync, ReminderMerge::plan must answer with an exact list of
 * operations. The table test drives plan alone. The next test runs staleLinks, prune and refresh,
 * then feeds the refreshed links back into plan to see that a settled state yields no work. The
 * last two pin what lies underneath: how a fingerprint cuts its due time to seconds, and how links
 * are stored as JSON.
 */
#include "Tessaly/Sync/ReminderMerge.h"
#include "tests/Support/TestSupport.h"

#include <gtest/gtest.h>

namespace reminder_merge_tests {

using Op = ReminderMerge::Op;

const QUuid a = QUuid::fromString(QStringLiteral("{00000000-0000-0000-0000-00000000000A}"));
const QUuid b = QUuid::fromString(QStringLiteral("{00000000-0000-0000-0000-00000000000B}"));
const QDateTime nine = QDateTime(QDate(2024, 5, 6), QTime(9, 0), Qt::UTC);

// The default due time is 60000 seconds after the epoch, a whole minute, so a comparison by minute
// loses nothing. Passing std::nullopt means no due date at all, which is not the same as leaving
// the argument out.
ReminderFingerprint fp(const QString& title, std::optional<qint64> due = 1000 * 60, const QString& notes = {},
                       bool completed = false) {
    return {title, due, notes, completed};
}
// The parameters are not in the order of the aggregate: RemoteReminder has notes before the due
// date, so the braces below swap the two. Notes left out stay absent rather than empty.
RemoteReminder item(const QString& id, const QString& title, std::optional<QDateTime> due = nine,
                    std::optional<QString> notes = {}, bool completed = false) {
    return {id, title, notes, due, completed};
}

// One row of the table: the three inputs of plan and the operations it must return. Their order
// counts, since the lists are compared element by element.
struct PlanCase {
    const char* name;
    ReminderMerge::Local local;
    QList<RemoteReminder> remote;
    QList<ReminderLink> links;
    QList<Op> expected;
};

TEST(ReminderMerge, PlansEachCaseOfTheTable) {
    // Taken from a to-do rather than written by hand, so it has the same due time and notes as
    // milkItem and the two count as equal.
    const ReminderFingerprint milk = item(QString(), QStringLiteral("Milk")).fingerprint();
    const RemoteReminder milkItem = item(QStringLiteral("x"), QStringLiteral("Milk"));
    // States that a and x last agreed on milk. A side that differs from this fingerprint has
    // changed since then.
    const ReminderLink linked{a, QStringLiteral("x"), milk};
    // The to-do comes in by value, so each edit changes a copy and milkItem stays the unchanged
    // reference.
    auto with = [](RemoteReminder r, auto change) {
        change(r);
        return r;
    };
    const RemoteReminder editedItem = with(milkItem, [](RemoteReminder& r) { r.notes = QStringLiteral("2 l"); });
    const RemoteReminder doneItem = with(milkItem, [](RemoteReminder& r) { r.completed = true; });
    ReminderFingerprint renamed = milk;
    renamed.title = QStringLiteral("Oat milk");
    ReminderFingerprint done = milk;
    done.completed = true;
    ReminderFingerprint withSeconds = milk;
    *withSeconds.dueEpoch += 42;  // 09:00:42 against the to-do's 09:00

    // With a link, each side is held against the stored fingerprint: done differs from milk and
    // milkItem does not, so the change goes out as pushUpdate. If one side is missing, an
    // unchanged survivor is deleted too, while an edited one is created anew on the other side.
    // Without a link, equal entries pair one to one: a takes x, so b, though equal to a, is pushed
    // as new.
    const QList<PlanCase> cases{
        {"first sync, nothing agrees: local order, then store order",
         {{a, fp(QStringLiteral("A"))}, {b, fp(QStringLiteral("B"))}},
         {item(QStringLiteral("x"), QStringLiteral("X"))},
         {},
         {Op::pushNew(a), Op::pushNew(b), Op::pullNew(item(QStringLiteral("x"), QStringLiteral("X")))}},
        {"first sync, equal entries are linked, not doubled",
         {{a, milk}, {b, milk}},
         {item(QStringLiteral("y"), QStringLiteral("Bread")), milkItem},
         {},
         {Op::link(a, QStringLiteral("x")), Op::pushNew(b),
          Op::pullNew(item(QStringLiteral("y"), QStringLiteral("Bread")))}},
        {"three equal fingerprints: nothing", {{a, milk}}, {milkItem}, {linked}, {}},
        {"both sides edited: the to-do wins", {{a, renamed}}, {editedItem}, {linked}, {Op::pullUpdate(a, editedItem)}},
        {"only the local completion changed",
         {{a, done}},
         {milkItem},
         {linked},
         {Op::pushUpdate(a, QStringLiteral("x"))}},
        {"only the to-do's completion changed", {{a, milk}}, {doneItem}, {linked}, {Op::pullUpdate(a, doneItem)}},
        {"a date with seconds agrees with its to-do's minute", {{a, withSeconds}}, {milkItem}, {linked}, {}},
        {"to-do gone, reminder unchanged", {{a, milk}}, {}, {linked}, {Op::deleteLocal(a)}},
        {"to-do gone, reminder edited", {{a, renamed}}, {}, {linked}, {Op::pushNew(a)}},
        {"reminder gone, to-do unchanged", {}, {milkItem}, {linked}, {Op::deleteRemote(QStringLiteral("x"))}},
        {"reminder gone, to-do edited", {}, {editedItem}, {linked}, {Op::pullNew(editedItem)}},
        {"both gone", {}, {}, {linked}, {}},
        {"no notes and empty notes agree",
         {{a, fp(QStringLiteral("Milk"), milk.dueEpoch, QString())}},
         {with(milkItem, [](RemoteReminder& r) { r.notes = QString(); })},
         {linked},
         {}},
    };
    for (const PlanCase& c : cases) EXPECT_EQ(ReminderMerge::plan(c.local, c.remote, c.links), c.expected) << c.name;
}

TEST(ReminderMerge, LinksArePrunedAndRefreshedToWhatBothSidesHold) {
    // Neither a nor x is among the entries below, so this link has nothing left to join.
    const ReminderLink gone{a, QStringLiteral("x"), fp(QStringLiteral("A"))};
    const ReminderLink kept{b, QStringLiteral("y"), fp(QStringLiteral("B"))};
    const ReminderMerge::Local local{{b, fp(QStringLiteral("B"))}};
    const QList<RemoteReminder> remote{item(QStringLiteral("y"), QStringLiteral("B"))};
    EXPECT_EQ(ReminderMerge::staleLinks(local, remote, {gone, kept}), QList<ReminderLink>{gone});
    EXPECT_EQ(ReminderMerge::prune({gone, kept}, {gone}), QList<ReminderLink>{kept});

    // An item without a due date, its reminder dated here: the refreshed link holds both
    // sides, so nothing is pushed until the reminder changes.
    const QList<RemoteReminder> undated{item(QStringLiteral("y"), QStringLiteral("B"), std::nullopt)};
    // The two maps give what each side holds now, by local id and by to-do id. The link gone is in
    // neither and drops out, which leaves one. For y the due dates differ, 60000 here and none
    // there, and the link records both.
    const QList<ReminderLink> refreshed = ReminderMerge::refresh(
        {gone, kept}, {{b, fp(QStringLiteral("B"))}}, {{QStringLiteral("y"), fp(QStringLiteral("B"), std::nullopt)}});
    ASSERT_EQ(refreshed.size(), 1);
    EXPECT_FALSE(refreshed[0].fingerprint.dueEpoch.has_value());
    EXPECT_EQ(refreshed[0].localFingerprint, fp(QStringLiteral("B")));
    EXPECT_TRUE(ReminderMerge::plan(local, undated, refreshed).isEmpty());
    // The link remembers 60000 for the local side, so 120000 is a real change here and is pushed.
    EXPECT_EQ(ReminderMerge::plan({{b, fp(QStringLiteral("B"), 2000 * 60)}}, undated, refreshed),
              QList<Op>{Op::pushUpdate(b, QStringLiteral("y"))});
    // Nor by a link stored before links held the reminder's side.
    EXPECT_TRUE(ReminderMerge::plan(local, undated, {{b, QStringLiteral("y"), fp(QStringLiteral("B"), std::nullopt)}})
                    .isEmpty());
    // A change here that the to-do did not take (a failed write) is pushed again.
    const QList<ReminderLink> failed = ReminderMerge::refresh(
        refreshed, {{b, fp(QStringLiteral("B2"))}}, {{QStringLiteral("y"), fp(QStringLiteral("B"), std::nullopt)}});
    // The title is B2 here and still B in the to-do. Had refresh settled the local side on B2,
    // plan would see no change and the edit would not go out.
    EXPECT_EQ(ReminderMerge::plan({{b, fp(QStringLiteral("B2"))}}, undated, failed),
              QList<Op>{Op::pushUpdate(b, QStringLiteral("y"))});
}

TEST(ReminderMerge, WholeSecondsDropTheFractionTowardZero) {
    SecretaryReminder r;
    r.title = QStringLiteral("t");
    r.reminderDate = QDateTime::fromMSecsSinceEpoch(1900, Qt::UTC);
    EXPECT_EQ(ReminderFingerprint::of(r).dueEpoch, 1);
    // Before the epoch the direction of the cut shows: -1.9 seconds becomes -1, where rounding
    // down would give -2. At 1.9 seconds both ways give 1.
    r.reminderDate = QDateTime::fromMSecsSinceEpoch(-1900, Qt::UTC);
    EXPECT_EQ(ReminderFingerprint::of(r).dueEpoch, -1);
    EXPECT_EQ(ReminderFingerprint::of(r).notes, QString());
}

TEST(ReminderMerge, StoredLinksReadByNameAndNeedEveryRequiredMember) {
    const QList<ReminderLink> links{{a, QStringLiteral("x"), fp(QStringLiteral("A"), std::nullopt)}};
    const QByteArray bytes = ts::json::encode(links).value();
    EXPECT_FALSE(bytes.contains("dueEpoch"));  // left out when absent
    EXPECT_TRUE(bytes.contains("\"localID\":\"00000000-0000-0000-0000-00000000000A\""));
    EXPECT_EQ(ts::json::decode<QList<ReminderLink>>(bytes), links);

    // Another member order, an unknown member and an explicit null still decode to the same link,
    // so null and absent mean the same for dueEpoch.
    const QByteArray extra = R"([{"ekID":"x","extra":1,"localID":"00000000-0000-0000-0000-00000000000A",
        "fingerprint":{"title":"A","notes":"","completed":false,"dueEpoch":null}}])";
    EXPECT_EQ(ts::json::decode<QList<ReminderLink>>(extra), links);
    // Without notes the whole list is refused; the gap is not filled with an empty string.
    const QByteArray noNotes = R"([{"ekID":"x","localID":"00000000-0000-0000-0000-00000000000A",
        "fingerprint":{"title":"A","completed":false}}])";
    EXPECT_FALSE(ts::json::decode<QList<ReminderLink>>(noNotes).has_value());
}

}  // namespace reminder_merge_tests
