/*
 * Gives each test a fresh set of stores and the helpers that fill them. SetUp builds the stores on
 * top of the base fixture, the add helpers write records into them, and reads() hands the code
 * under test plain pointers to the same objects, so it sees whatever a test has added. Times come
 * from the fixture's movable clock through now() and day(), which keeps expected dates independent
 * of the machine's own time.
 */
#pragma once
// In-memory household stores, a source hub and trips for the digests, the connected
// signals and the glance snapshot, on the organizer fixture's clock (Monday 6 May 2024,
// 10:00 in Berlin, en_US).
#include "System/Foundation/Formatters.h"
#include "Tessaly/Life/LifeSources.h"
#include "Tessaly/Organizer/ChoreStore.h"
#include "Tessaly/Organizer/ListStore.h"
#include "Tessaly/Organizer/MedicationStore.h"
#include "Tessaly/Organizer/OrganizerReads.h"
#include "Tessaly/Organizer/RenewalStore.h"
#include "Tessaly/Sources/SourceHub.h"
#include "tests/Organizer/OrganizerFixture.h"
#include "tests/Support/SecretaryRecordBuilders.h"

namespace digest_fixture {

using organizer_fixture::local;

struct DigestFixture : organizer_fixture::OrganizerFixture {
    std::unique_ptr<SecretaryManager> secretary;
    std::unique_ptr<SourceHub> hub;
    std::unique_ptr<ChoreStore> chores;
    std::unique_ptr<RenewalStore> renewals;
    std::unique_ptr<ListStore> lists;
    std::unique_ptr<MedicationStore> meds;
    InMemoryTrips trips;
    DataSource calendar;

    void SetUp() override {
        // Has to come first, since the lines below build on the base fixture's store and clock.
        OrganizerFixture::SetUp();
        secretary = std::make_unique<SecretaryManager>(store, clockUtc());
        secretary->setTasks({});
        secretary->setMeetings({});
        hub = std::make_unique<SourceHub>(false);
        chores = std::make_unique<ChoreStore>(nullptr);
        renewals = std::make_unique<RenewalStore>(nullptr, false, clockUtc());
        lists = std::make_unique<ListStore>(nullptr, false, clockUtc());
        meds = std::make_unique<MedicationStore>(false);
        calendar.kind = SourceKind::calendar;
        calendar.name = QStringLiteral("Family calendar");
        hub->setSources({calendar});
    }

    // The pointers are borrowed and taken at the time of the call. A test that replaces a store
    // must call this again, as a bundle made earlier would still point at the destroyed one.
    OrganizerReads reads() {
        return {secretary.get(), hub.get(),  chores.get(), renewals.get(),
                lists.get(),     meds.get(), &trips,       &preferences};
    }
    QDateTime now() const { return clock.toUTC(); }
    // Local time on the fixture's day plus `days`.
    QDateTime day(int days, int hour, int minute = 0) const {
        // Moves the date first and then sets the wall-clock time: with the clock at Monday 10:00,
        // day(1, 9) is Tuesday 09:00.
        return ts::Calendar::setTime(ts::Calendar::addDays(now(), days), hour, minute);
    }

    void addTask(const QString& title, std::optional<QDateTime> due, bool done = false) {
        // setTasks takes the whole list, so the present tasks are read and written back with the
        // new one added; passing the new task alone would drop the others.
        QList<SecretaryTask> tasks = secretary->tasks();
        tasks << ts::test::makeTask(title, TaskPriority::medium, TaskCategory::general, std::move(due), done);
        secretary->setTasks(tasks);
    }
    void addMeeting(const QString& title, const QDateTime& start) {
        QList<Meeting> meetings = secretary->meetings();
        meetings << ts::test::makeMeeting(title, start);
        secretary->setMeetings(meetings);
    }
    SourceItem addItem(const DataSource& source, const QString& title, std::optional<QDateTime> date = std::nullopt,
                       const QString& summary = {}) {
        SourceItem item;
        // The random part keeps two items of one source apart even when their titles match.
        item.id = sourceItemID(source.id, QUuid::createUuid().toString());
        item.sourceID = source.id;
        item.title = title;
        item.date = std::move(date);
        item.summary = summary;
        // One minute before the clock, which is 09:59 on the fixture's day.
        item.firstSeen = now().addSecs(-60);
        QList<SourceItem> items = hub->items();
        items << item;
        hub->setItems(items);
        return item;
    }
    void addEvent(const QString& title, const QDateTime& start) { addItem(calendar, title, start); }
    Chore addChore(const QString& title, std::optional<QDateTime> lastDone,
                   ChoreFrequency frequency = ChoreFrequency::weekly, QStringList assignees = {}, int rotation = 0) {
        Chore chore;
        chore.title = title;
        chore.lastDone = std::move(lastDone);
        chore.frequency = frequency;
        chore.assignees = std::move(assignees);
        // Picks whose turn it is among the assignees. It may run past the end: 3 with two names
        // means the second, as 3 mod 2 is 1.
        chore.rotationIndex = rotation;
        chores->update(chore);
        return chore;
    }
    RenewalItem addRenewal(const QString& name, const QDateTime& expires, RenewalKind kind = RenewalKind::passport) {
        RenewalItem item;
        // May be empty, in which case the digest and the glance show a title made from the kind.
        item.name = name;
        item.kind = kind;
        item.expires = expires;
        renewals->upsert(item, false);
        return item;
    }
    void addList(const QString& name, bool daily) {
        OrganizerList list;
        list.name = name;
        if (daily) list.resetsDaily = true;
        lists->upsert(list);
    }

    // Expected texts take their times from the formatter, so they don't have to spell out how the
    // locale writes them.
    static QString shortTime(const QDateTime& t) { return ts::Formatters::time(t, ts::TimeStyle::Short); }
};

}  // namespace digest_fixture
