/*
 * Checks the medication store from marking doses to saving and scheduling. Each change to a
 * medication or log goes through the store's memory into one JSON value in the secure store, and
 * the reminders in the notification centre are rebuilt from the medications. Most tests pass the
 * store in directly and read both ends back through the fixture. The last one uses the shared
 * store instead, where the first read runs on a worker and early changes have to wait for it.
 * Other cases cover damaged values, restored values and a store that doesn't persist.
 */
#include "Tessaly/Organizer/MedicationStore.h"

#include "Tessaly/Platform/StoredValue.h"
#include "tests/Organizer/MedicationFixture.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <gtest/gtest.h>

using organizer_test::at;
using ts::notifications::NotificationRequest;

namespace medication_store_tests {

using organizer_test::medication;

// Repeats at the time, on the weekday when one is given.
ts::notifications::CalendarTrigger daily(int hour, int minute, std::optional<int> weekday = std::nullopt) {
    // Compared as a whole with the trigger of a real reminder, so a date field set there but not
    // here would make them differ.
    ts::notifications::CalendarTrigger trigger;
    trigger.weekday = weekday;
    trigger.hour = hour;
    trigger.minute = minute;
    trigger.repeats = true;
    return trigger;
}

struct MedicationStoreTest : organizer_test::OrganizerFixture {
    // The preference lives in the process-wide settings and would otherwise leak into the next
    // test. This override replaces the base TearDown, so it has to call it.
    void TearDown() override {
        ts::Preferences::standard().remove(MedicationStore::showNamesKey);
        OrganizerFixture::TearDown();
    }
    // Reads the saved value afresh, past the store's memory. Empty means either that nothing was
    // saved or that the value can't be decoded.
    std::optional<MedicationStorage> stored() {
        const auto bytes = store.data(MedicationStore::key);
        if (!bytes) return std::nullopt;
        return ts::json::decode<MedicationStorage>(*bytes);
    }
    // Looks a request up by identifier and returns a copy, or nothing, so a test can also check
    // that a reminder is absent.
    std::optional<NotificationRequest> pending(const QString& id) const {
        for (const NotificationRequest& r : center->pendingNotificationRequests())
            if (r.identifier == id) return r;
        return std::nullopt;
    }
};

}  // namespace medication_store_tests

using namespace medication_store_tests;

// Each row: what was logged for the dose before, what is done now, the logs after and the supply after
// (starting from 10).
TEST_F(MedicationStoreTest, MarkingKeepsOneLogPerDoseAndTheSupplyInStepWithTheLogs) {
    // Supply and logs move together: a dose uses one unit as long as its log says taken. For
    // taken, skipped, taken, the supply goes 10, 9, 10, 9 with a single log throughout. Undo
    // removes the log and gives the unit back only if it had been taken.
    enum class Act { taken, skipped, undo };
    const struct {
        const char* what;
        QList<Act> acts;
        int supplyAfter;
        std::optional<bool> lastSkipped;  // the one log left; none when no log is left
    } cases[] = {
        {"taken", {Act::taken}, 9, false},
        {"taken twice counts once", {Act::taken, Act::taken}, 9, false},
        {"skipped, then taken", {Act::skipped, Act::taken}, 9, false},
        {"taken, then skipped gives the dose back", {Act::taken, Act::skipped}, 10, true},
        {"skipped only", {Act::skipped}, 10, true},
        {"taken, then undone", {Act::taken, Act::undo}, 10, std::nullopt},
        {"skipped, then undone", {Act::skipped, Act::undo}, 10, std::nullopt},
        {"taken, skipped, taken", {Act::taken, Act::skipped, Act::taken}, 9, false},
        {"taken, skipped, undone", {Act::taken, Act::skipped, Act::undo}, 10, std::nullopt},
    };
    for (const auto& c : cases) {
        // The secure store is shared by all rows, so the value is cleared before the next store is
        // built. Otherwise that store would load the medications and logs of the previous row.
        store.setData(std::nullopt, MedicationStore::key);
        MedicationStore meds(true, &store);
        const Medication m = medication("Metformin", {{8, 0}}, {}, 10);
        meds.upsert(m);
        const QDateTime dose = at(2025, 3, 3, 8);
        for (Act act : c.acts) {
            if (act == Act::taken) meds.markTaken(m.id, dose, at(2025, 3, 3, 8, 5));
            if (act == Act::skipped) meds.markSkipped(m.id, dose);
            if (act == Act::undo) meds.undo(m.id, dose);
        }
        EXPECT_EQ(meds.meds().first().supply, c.supplyAfter) << c.what;
        ASSERT_EQ(meds.logs().size(), c.lastSkipped ? 1 : 0) << c.what;
        if (c.lastSkipped) {
            EXPECT_EQ(meds.logs().first().skipped, *c.lastSkipped) << c.what;
            // A log has a time taken exactly when it isn't skipped, so switching a dose to skipped
            // must also clear the time.
            EXPECT_EQ(meds.logs().first().takenAt.has_value(), !*c.lastSkipped) << c.what;
        }
        // Read after the last action, so memory and the saved value must agree without a separate
        // save call.
        EXPECT_EQ(stored()->meds, meds.meds()) << c.what;
        EXPECT_EQ(stored()->logs, meds.logs()) << c.what;
    }
}

TEST_F(MedicationStoreTest, SupplyEdgesAndTheSameDoseWithinAMinute) {
    MedicationStore meds(true, &store);
    // A supply of 0 is tracked but used up, while the next medication has no supply at all. The
    // two must not be confused.
    const Medication empty = medication("Empty", {{8, 0}}, {}, 0);
    const Medication untracked = medication("Untracked", {{8, 0}});
    meds.upsert(empty);
    meds.upsert(untracked);
    const QDateTime dose = at(2025, 3, 3, 8);
    meds.markTaken(empty.id, dose, dose);
    meds.markTaken(untracked.id, dose, dose);
    meds.undo(untracked.id, dose);
    // Taking a dose from an empty supply is logged, but the count stops at 0 and doesn't go
    // negative.
    EXPECT_EQ(meds.meds()[0].supply, 0);
    // Neither taking nor undoing may turn an untracked supply into a number.
    EXPECT_FALSE(meds.meds()[1].supply);

    // 59 s apart: the same dose; 60 s apart: another one.
    meds.markTaken(empty.id, dose.addSecs(59), dose);
    // The second mark replaced the first log. The untracked medication's log is already gone
    // through undo, so one remains.
    EXPECT_EQ(meds.logs().size(), 1);
    meds.markSkipped(empty.id, dose.addSecs(-60));
    EXPECT_EQ(meds.logs().size(), 2);

    // An unknown id changes the logs only.
    const QUuid stranger = QUuid::createUuid();
    meds.markTaken(stranger, dose, dose);
    EXPECT_EQ(meds.logs().size(), 3);
    EXPECT_EQ(meds.meds().size(), 2);
}

TEST_F(MedicationStoreTest, LogsAreCappedNewestFirstOnceTheyGrowPastTheCap) {
    MedicationStore meds(true, &store);
    const QUuid id = QUuid::createUuid();
    QList<DoseLog> logs;
    const QDateTime base = at(2024, 1, 1, 8);
    // Built oldest first, the reverse of the order trimming produces, so sorting when it isn't
    // needed would show.
    for (int i = 0; i < MedicationStore::maxLogs; ++i)
        logs.append(DoseLog{id, base.addSecs(qint64(i) * 3600), std::nullopt, true});
    meds.setLogs(logs);
    meds.trimLogs();
    EXPECT_EQ(meds.logs(), logs);  // at the cap: nothing changes, order included

    // One log over the cap triggers sorting and cutting. The added dose is the oldest, so it is
    // the one dropped, and the original first entry ends up last.
    meds.markSkipped(id, base.addSecs(-3600));  // older than all of them
    ASSERT_EQ(meds.logs().size(), MedicationStore::maxLogs);
    EXPECT_EQ(meds.logs().first().scheduled, logs.last().scheduled);
    EXPECT_EQ(meds.logs().last().scheduled, base);
    EXPECT_TRUE(std::is_sorted(meds.logs().begin(), meds.logs().end(),
                               [](const DoseLog& a, const DoseLog& b) { return a.scheduled > b.scheduled; }));
}

TEST_F(MedicationStoreTest, UpsertKeepsPlaceAndDeleteKeepsLogsAndRebuildsReminders) {
    MedicationStore meds(true, &store);
    // Counts the change signals from here to the end of the test.
    QSignalSpy changed(&meds, &MedicationStore::changed);
    Medication a = medication("A", {{8, 0}});
    const Medication b = medication("B", {{9, 0}});
    meds.upsert(a);
    meds.upsert(b);
    a.name = QStringLiteral("A2");
    meds.upsert(a);
    EXPECT_EQ(meds.meds()[0].name, QStringLiteral("A2"));
    EXPECT_EQ(meds.meds()[1].id, b.id);
    // Two slots, at 8:00 and 9:00, after three upserts. The repeated one replaced A and added no
    // reminder.
    EXPECT_EQ(pendingIdentifiers(), (QStringList{"tessaly.med.0.0", "tessaly.med.1.0"}));

    meds.markTaken(a.id, at(2025, 3, 3, 8), at(2025, 3, 3, 8));
    meds.deleteMedication(a.id);
    EXPECT_EQ(meds.meds().size(), 1);
    // The log of the deleted medication stays, so the history isn't lost with it.
    EXPECT_EQ(meds.logs().size(), 1);
    // Slots are numbered anew at each rebuild, so B moves from 1 to 0. An identifier belongs to a
    // position and not to a medication, and therefore the hour is checked as well.
    EXPECT_EQ(pendingIdentifiers(), (QStringList{"tessaly.med.0.0"}));
    EXPECT_EQ(pending(QStringLiteral("tessaly.med.0.0"))->trigger->hour, 9);
    // Three upserts, one mark and one deletion make five signals, one for each change.
    EXPECT_EQ(changed.count(), 5);
}

TEST_F(MedicationStoreTest, RemindersCarryIdentifiersBodiesTheLinkAndTheSlotCap) {
    MedicationStore meds(true, &store);
    // A leftover from an earlier schedule, with a slot number that the new one doesn't use. It
    // must vanish, while the request without the store's prefix must stay.
    center->add(NotificationRequest{QStringLiteral("tessaly.med.7.3"), {}, daily(9, 0, 3)});
    center->add(NotificationRequest{QStringLiteral("habit_other"), {}, daily(9, 0)});
    Medication one = medication("Metformin", {{8, 0}});
    one.dose = QStringLiteral("500 mg");
    // Three slots come out of five medications: 8:00, 12:00 and 19:00. The 12:00 slot has two days
    // and so gets two requests, ending in 2 and 5, since a trigger holds a single weekday.
    meds.setMeds({one, medication("Vitamin D", {{12, 0}}, {5, 2}), medication("Iron", {{19, 0}}),
                  medication("Zinc", {{19, 0}}), medication("Fish oil", {{19, 0}})});
    meds.rescheduleReminders();
    EXPECT_EQ(pendingIdentifiers(),
              (QStringList{"habit_other", "tessaly.med.0.0", "tessaly.med.1.2", "tessaly.med.1.5", "tessaly.med.2.0"}));
    const NotificationRequest first = *pending(QStringLiteral("tessaly.med.0.0"));
    EXPECT_EQ(first.content.title, QString::fromUtf8("Medication · 8:00\u202FAM"));
    // By default the body names no medication, since a notification may be seen by others. A
    // shared slot gives just the number, as in the 19:00 one below.
    EXPECT_EQ(first.content.body, QStringLiteral("Time for your medication. Open Tessaly to mark taken."));
    EXPECT_EQ(first.content.userInfo.value(ts::notifications::kDeepLinkKey).toString(),
              QStringLiteral("tessaly://today"));
    EXPECT_EQ(first.content.sound, ts::notifications::kDefaultSound);
    EXPECT_EQ(first.trigger, daily(8, 0));
    const NotificationRequest monday = *pending(QStringLiteral("tessaly.med.1.2"));
    EXPECT_EQ(monday.trigger->weekday, 2);
    EXPECT_EQ(monday.trigger->hour, 12);
    EXPECT_EQ(pending(QStringLiteral("tessaly.med.2.0"))->content.body,
              QStringLiteral("Time for 3 medications. Open Tessaly to mark taken."));

    // The preference is read when reminders are built, so it takes effect only after a rebuild.
    // The names then follow the order of the medication list.
    ts::Preferences::standard().set(MedicationStore::showNamesKey, true);
    meds.rescheduleReminders();
    EXPECT_EQ(pending(QStringLiteral("tessaly.med.0.0"))->content.body, QStringLiteral("Metformin 500 mg"));
    EXPECT_EQ(pending(QStringLiteral("tessaly.med.2.0"))->content.body, QStringLiteral("Iron, Zinc, Fish oil"));

    // 31 slots: the 31st, the latest, gets none.
    QList<Medication> many;
    // Spreads the medications over half hours from 0:00 to 15:00, so no two share a slot. Index 29
    // falls at 14:30 and index 30 at 15:00.
    for (int i = 0; i < 31; ++i) many.append(medication(QStringLiteral("M%1").arg(i), {{i / 2, (i % 2) * 30}}));
    meds.setMeds(many);
    meds.rescheduleReminders();
    QStringList ids = pendingIdentifiers();
    // The foreign request stays pending and would otherwise count towards the 30.
    ids.removeAll(QStringLiteral("habit_other"));
    EXPECT_EQ(ids.size(), 30);
    EXPECT_FALSE(pending(QStringLiteral("tessaly.med.30.0")));
    EXPECT_EQ(pending(QStringLiteral("tessaly.med.29.0"))->trigger->hour, 14);
}

TEST_F(MedicationStoreTest, AStoreThatDoesNotPersistKeepsChangesInMemoryOnly) {
    // The first argument turns persistence off, which also turns off reminders, even though a
    // store is passed in.
    MedicationStore meds(false, &store);
    const Medication m = medication("Metformin", {{8, 0}}, {}, 3);
    meds.upsert(m);
    meds.markTaken(m.id, at(2025, 3, 3, 8), at(2025, 3, 3, 8));
    // Marking still works in memory: 3 becomes 2.
    EXPECT_EQ(meds.meds().first().supply, 2);
    EXPECT_FALSE(store.data(MedicationStore::key));
    EXPECT_TRUE(center->pendingNotificationRequests().isEmpty());
}

TEST_F(MedicationStoreTest, AnUnreadableValueIsKeptAsideAndTheStoreStartsEmpty) {
    // Valid JSON, but the medication has an id and no other required key, and the logs are
    // missing, so the value can't be decoded.
    const QByteArray damaged = QByteArrayLiteral(R"({"meds":[{"id":"6F9619FF-8B86-D011-B42D-00CF4FC964FF"}]})");
    store.setData(damaged, MedicationStore::key);
    MedicationStore meds(true, &store);
    EXPECT_TRUE(meds.meds().isEmpty());
    // The bytes are copied under a second key before anything can overwrite them, so the data can
    // still be recovered.
    EXPECT_EQ(store.data(MedicationStore::key + QStringLiteral(".unreadable")), damaged);
    EXPECT_EQ(store.data(MedicationStore::key), damaged);  // written over only by the next save

    meds.upsert(medication("New", {{8, 0}}));
    EXPECT_EQ(stored()->meds.size(), 1);
    // The first save replaces the main value only. The copy set aside must survive it.
    EXPECT_EQ(store.data(MedicationStore::key + QStringLiteral(".unreadable")), damaged);
}

TEST_F(MedicationStoreTest, ARestoredValueIsReadAtOnceAndItsRemindersReplaceTheOldOnes) {
    MedicationStore meds(true, &store);
    meds.upsert(medication("Before", {{8, 0}}, {2, 4}));
    // Two weekdays give two identifiers, neither of which the restored schedule uses, so a
    // leftover would be noticed.
    EXPECT_EQ(pendingIdentifiers(), (QStringList{"tessaly.med.0.2", "tessaly.med.0.4"}));

    // A restore writes the value and runs the reloaders.
    const Medication restored = medication("Restored", {{21, 15}});
    store.setData(ts::json::encode(MedicationStorage{{restored}, {}}).value(), MedicationStore::key);
    // The store reads at construction, and writing the value behind its back changes nothing until
    // the reloaders run.
    store.runReloaders();
    ASSERT_EQ(meds.meds().size(), 1);
    EXPECT_EQ(meds.meds().first().name, QStringLiteral("Restored"));
    EXPECT_EQ(pendingIdentifiers(), (QStringList{"tessaly.med.0.0"}));
    EXPECT_EQ(pending(QStringLiteral("tessaly.med.0.0"))->trigger->hour, 21);

    // A reload that reads nothing leaves both the lists and the reminders.
    store.setData(QByteArrayLiteral("not json"), MedicationStore::key);
    store.runReloaders();
    EXPECT_EQ(meds.meds().first().name, QStringLiteral("Restored"));
    EXPECT_EQ(pendingIdentifiers(), (QStringList{"tessaly.med.0.0"}));
}

TEST_F(MedicationStoreTest, TheApplicationsStoreReadsOnAWorkerAndThenRebuildsTheReminders) {
    // Has to be set before the stores below are built, as they are given no store of their own.
    SecureStore::setSharedForTesting(&store);
    const Medication stored = medication("Stored", {{7, 30}});
    store.setData(ts::json::encode(MedicationStorage{{stored}, {}}).value(), MedicationStore::key);
    {
        MedicationStore meds(true);
        EXPECT_TRUE(meds.meds().isEmpty());  // not read yet
        // Waiting lets the worker's result arrive. The reminders must be in place as soon as the
        // medications are visible, as the check below doesn't wait again.
        ASSERT_TRUE(ts::test::waitUntil([&] { return !meds.meds().isEmpty(); }));
        EXPECT_EQ(meds.meds().first().id, stored.id);
        EXPECT_EQ(pendingIdentifiers(), (QStringList{"tessaly.med.0.0"}));
    }
    {
        // A change before the read lands waits for it and is made on what is stored; nothing
        // is written before the read is back.
        const QByteArray before = *store.data(MedicationStore::key);
        MedicationStore meds(true);
        // Made while the stored value is still being read. Saving it straight away would overwrite
        // the stored medication with a list holding just the new one.
        meds.upsert(medication("Added", {{9, 0}}));
        EXPECT_EQ(*store.data(MedicationStore::key), before);
        ASSERT_TRUE(ts::test::waitUntil([&] { return !meds.isLoading(); }));
        // The stored medication and the added one are both there, in memory and in the saved
        // value, and each has its reminder slot.
        EXPECT_EQ(meds.meds().size(), 2);
        EXPECT_EQ(ts::json::decode<MedicationStorage>(*store.data(MedicationStore::key))->meds.size(), 2);
        EXPECT_EQ(pendingIdentifiers(), (QStringList{"tessaly.med.0.0", "tessaly.med.1.0"}));
    }
    // The shared pointer refers to a member of this fixture, so it is cleared before the fixture
    // is destroyed.
    SecureStore::setSharedForTesting(nullptr);
}
