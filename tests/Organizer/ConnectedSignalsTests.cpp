/*
 * Checks the short list of suggestions drawn from renewals, calendar events, chores, medications,
 * trips and recall notices. Tests fill the fixture's stores, then connectedSignals computes the
 * list afresh from those readings and the fixture's clock, with 6 May 2024 as today. The cases sit
 * at the edges of each rule's time window and cover its limit on entries. Many ids include the
 * value that raised the signal, such as an expiry or a supply, so a changed situation yields a new
 * id.
 */
#include "Tessaly/Organizer/ConnectedSignals.h"

#include "tests/Organizer/DigestFixture.h"

namespace connected_signals_tests {

using digest_fixture::local;

struct ConnectedSignalsTest : digest_fixture::DigestFixture {
    // Reads the clock and the stores at the moment of the call, so a test can change either and
    // call again to see the effect.
    QList<ConnectedSignal> signalsNow() { return connectedSignals(now(), reads()); }
    static QStringList titles(const QList<ConnectedSignal>& signals) {
        QStringList out;
        for (const ConnectedSignal& s : signals) out << s.title;
        return out;
    }
    // Doses start at 8:00 and follow four hours apart, so up to four a day stay within the day. An
    // empty weekday list stands for daily use, and a supply of nullopt means that the stock isn't
    // tracked.
    Medication med(const QString& name, int times, QList<int> weekdays, std::optional<int> supply, int refillDays = 7) {
        Medication m;
        m.name = name;
        for (int i = 0; i < times; ++i) m.times << DoseTime{8 + i * 4, 0};
        m.weekdays = std::move(weekdays);
        m.supply = supply;
        m.refillDays = refillDays;
        return m;
    }
    // Each trip gets its own id, because the list of international trips refers to trips by id.
    TripReading::Trip trip(const QString& destination, const QDateTime& start) {
        TripReading::Trip t;
        t.id = QUuid::createUuid();
        t.destination = destination;
        t.startDate = start;
        t.endDate = start.addDays(7);
        return t;
    }
};

TEST_F(ConnectedSignalsTest, EmptyStoresGiveNothing) { EXPECT_TRUE(signalsNow().isEmpty()); }

// Five renewals lie ahead, but only the first three by date come out. Priority drops between 7
// days left, which still gives 3, and 8 days left, which gives 2.
TEST_F(ConnectedSignalsTest, TheThreeEarliestRenewalsByDaysLeft) {
    // With no title given, the signal falls back to the kind's name, hence "Renew Passport". It
    // expires later today, which counts as 0 days left and not as expired.
    const RenewalItem today = addRenewal(QString(), local(2024, 5, 6, 18));
    addRenewal(QStringLiteral("Car insurance"), local(2024, 5, 13, 9), RenewalKind::insurance);
    addRenewal(QStringLiteral("Gym"), local(2024, 5, 14, 9), RenewalKind::membership);
    addRenewal(QStringLiteral("Lease"), local(2024, 5, 30, 9), RenewalKind::lease);
    addRenewal(QStringLiteral("Domain"), local(2024, 6, 1, 9), RenewalKind::domain);
    const QList<ConnectedSignal> out = signalsNow();
    ASSERT_EQ(out.size(), 3);
    EXPECT_EQ(titles(out), (QStringList{QStringLiteral("Renew Passport"), QStringLiteral("Renew Car insurance"),
                                        QStringLiteral("Renew Gym")}));
    EXPECT_EQ(out[0].rationale, QStringLiteral("Passport expires in 0 days (May 6, 2024)."));
    EXPECT_EQ(out[1].rationale, QStringLiteral("Insurance policy expires in 7 days (May 13, 2024)."));
    EXPECT_EQ((QList<int>{out[0].priority, out[1].priority, out[2].priority}), (QList<int>{3, 3, 2}));
    // The expiry time is part of the id, so entering a new expiry date makes a different signal
    // from the one shown before.
    EXPECT_EQ(out[0].id, QStringLiteral("renewal|") + ts::json::uuidText(today.id) + u'|' +
                             QString::number(today.expires.toSecsSinceEpoch()));
    EXPECT_EQ(out[0].due, now());
    EXPECT_EQ(out[0].tags, QStringList{QStringLiteral("renewal")});
}

// The title uses the item's own name and the rationale the name of its kind. From 2 May to 6 May
// is 4 days, and an expired item keeps the highest priority seen for renewals, 3.
TEST_F(ConnectedSignalsTest, AnExpiredRenewalNamesItsKind) {
    addRenewal(QStringLiteral("Blue card"), local(2024, 5, 2, 9), RenewalKind::visa);
    const QList<ConnectedSignal> out = signalsNow();
    ASSERT_EQ(out.size(), 1);
    EXPECT_EQ(out[0].title, QStringLiteral("Renew Blue card"));
    EXPECT_EQ(out[0].rationale, QStringLiteral("Visa or permit expired 4 days ago (May 2, 2024)."));
    EXPECT_EQ(out[0].priority, 3);
}

// Tomorrow's events are ordered by start and cut after three, so Fair at midnight leads although
// Dentist was added first, and Fourth is dropped. Today's event is left out.
TEST_F(ConnectedSignalsTest, TomorrowsEventsWithTheirSourceTimeAndPlace) {
    SourceItem dentist = addItem(calendar, QStringLiteral("Dentist"), local(2024, 5, 7, 18, 30));
    SourceItem fair = addItem(calendar, QStringLiteral("Fair"), local(2024, 5, 7, 0));
    addItem(calendar, QStringLiteral("Today"), local(2024, 5, 6, 18));
    addItem(calendar, QStringLiteral("Third"), local(2024, 5, 7, 20));
    addItem(calendar, QStringLiteral("Fourth"), local(2024, 5, 7, 21));
    // The hub is changed by editing a copy of its items and handing the whole list back. The
    // indexes follow the order of adding: 0 is Dentist and 1 is Fair.
    QList<SourceItem> items = hub->items();
    items[0].location = QStringLiteral("Town hall");
    items[1].allDay = true;
    items[1].location = QStringLiteral("Park");
    hub->setItems(items);

    QList<ConnectedSignal> out = signalsNow();
    ASSERT_EQ(out.size(), 3);
    EXPECT_EQ(titles(out), (QStringList{QStringLiteral("Tomorrow: Fair"), QStringLiteral("Tomorrow: Dentist"),
                                        QStringLiteral("Tomorrow: Third")}));
    // An all-day event has no meaningful start time, so its text names just the source and the
    // place.
    EXPECT_EQ(out[0].rationale, QStringLiteral("From Family calendar · Park."));
    EXPECT_EQ(out[1].rationale, QStringLiteral("From Family calendar at ") + shortTime(local(2024, 5, 7, 18, 30)) +
                                    QStringLiteral(" · Town hall."));
    EXPECT_EQ(out[1].id, QStringLiteral("event|") + dentist.id);
    // The reminder is set for 19:00 on the evening before the event.
    EXPECT_EQ(out[0].remindAt, local(2024, 5, 6, 19));
    EXPECT_EQ(out[0].due, std::nullopt);
    EXPECT_EQ(out[0].priority, 1);

    // At exactly 19:00 the reminder's moment has come, so the signal remains but carries no
    // reminder time.
    clock = QDateTime(QDate(2024, 5, 6), QTime(19, 0), secretary_fixture::berlin());
    out = signalsNow();
    ASSERT_FALSE(out.isEmpty());
    EXPECT_EQ(out[0].remindAt, std::nullopt);
    (void)fair;
}

// Weekly chores done on 28 April fell due on 5 May and are one day late, which isn't enough. Those
// done on 27 April are two days late and appear. A chore never done counts as 0 days overdue, so
// it stays out as well.
TEST_F(ConnectedSignalsTest, ChoresTwoOrMoreDaysOverdue) {
    addChore(QStringLiteral("Never done"), std::nullopt);
    addChore(QStringLiteral("One day late"), local(2024, 4, 28, 18));
    // The index 3 with two assignees reads as 1, so it is Sam's turn. Hoover has no assignees and
    // its title therefore gets no name.
    const Chore late = addChore(QStringLiteral("Bins"), local(2024, 4, 27, 8), ChoreFrequency::weekly,
                                {QStringLiteral("Ana"), QStringLiteral("Sam")}, 3);
    addChore(QStringLiteral("Hoover"), local(2024, 4, 27, 8));
    const QList<ConnectedSignal> out = signalsNow();
    EXPECT_EQ(titles(out), (QStringList{QStringLiteral("Bins (Sam's turn)"), QStringLiteral("Hoover")}));
    ASSERT_EQ(out.size(), 2);
    EXPECT_EQ(out[0].rationale, QStringLiteral("Weekly chore, 2 days overdue."));
    // The last completion is part of the id, so a chore that is done and then falls behind again
    // gives a new signal.
    EXPECT_EQ(out[0].id, QStringLiteral("chore|") + ts::json::uuidText(late.id) + u'|' +
                             QString::number(late.lastDone->toSecsSinceEpoch()));
    EXPECT_EQ(out[0].tags, QStringList{QStringLiteral("chores")});
}

// What counts is how many days the supply lasts, against a warning period of 7. Ten doses at two a
// day last 5 days and twenty last 10. On three days a week, 2 doses last about 4.7 days and 4
// about 9.3, so the weekdays must enter the daily rate.
TEST_F(ConnectedSignalsTest, MedicationsRunningOutWithinTheirWarningPeriod) {
    // One dose left would be urgent, so its absence from the result shows that inactive medication
    // is skipped. "No times" has one dose as well, but without dose times there is no rate to
    // divide by.
    Medication inactive = med(QStringLiteral("Inactive"), 2, {}, 1);
    inactive.active = false;
    meds->setMeds({med(QStringLiteral("Ten left"), 2, {}, 10), med(QStringLiteral("Twenty left"), 2, {}, 20),
                   med(QStringLiteral("Three days a week, 2"), 1, {2, 4, 6}, 2),
                   med(QStringLiteral("Three days a week, 4"), 1, {2, 4, 6}, 4), inactive,
                   med(QStringLiteral("Untracked"), 2, {}, std::nullopt), med(QStringLiteral("No times"), 0, {}, 1)});
    const QList<ConnectedSignal> out = signalsNow();
    EXPECT_EQ(titles(out),
              (QStringList{QStringLiteral("Refill Ten left"), QStringLiteral("Refill Three days a week, 2")}));
    ASSERT_EQ(out.size(), 2);
    // Five days of supply counted from 6 May give 11 May.
    EXPECT_EQ(out[0].rationale, QStringLiteral("10 doses left; runs out around May 11, 2024."));
    EXPECT_EQ(out[0].id, QStringLiteral("refill|") + ts::json::uuidText(meds->meds()[0].id) + QStringLiteral("|10"));
    EXPECT_EQ(out[0].priority, 2);
}

// Of four trips, Lisbon alone qualifies, 30 days ahead. Rome has already started, Tokyo is one day
// beyond the limit of 120, and Hamburg is near enough but not marked as international.
TEST_F(ConnectedSignalsTest, TripsWithinAHundredAndTwentyDaysAndACriticalStep) {
    const TripReading::Trip lisbon = trip(QStringLiteral("Lisbon"), local(2024, 6, 5, 9));
    const TripReading::Trip started = trip(QStringLiteral("Rome"), local(2024, 5, 5, 9));
    const TripReading::Trip far = trip(QStringLiteral("Tokyo"), local(2024, 9, 4, 11));  // 121 days
    const TripReading::Trip domestic = trip(QStringLiteral("Hamburg"), local(2024, 6, 1, 9));
    trips.tripList = {started, far, domestic, lisbon};
    // International trips are marked in the preferences as a comma-separated list of ids, not on
    // the trip itself. Far and started trips are listed too, so that their dates are what excludes
    // them.
    preferences.set(
        kInternationalTripsKey,
        QStringList{ts::json::uuidText(started.id), ts::json::uuidText(far.id), ts::json::uuidText(lisbon.id)}.join(
            u','));
    const QList<ConnectedSignal> out = signalsNow();
    ASSERT_EQ(out.size(), 1);
    EXPECT_EQ(out[0].title, QStringLiteral("Check passport validity (Lisbon)"));
    // No passport renewal exists in this test, so the step can't be checked against an expiry date
    // and asks for one.
    EXPECT_EQ(out[0].rationale, QStringLiteral("Add your passport in Renewals so this is checked automatically."));
    EXPECT_EQ(out[0].id,
              QStringLiteral("trip|") + ts::json::uuidText(lisbon.id) + QStringLiteral("|Check passport validity"));
    // Sixty days before the start is past: due today.
    EXPECT_EQ(out[0].due, ts::Calendar::startOfDay(now()));
    EXPECT_EQ(out[0].priority, 3);
    EXPECT_EQ(out[0].tags, QStringList{QStringLiteral("trip")});
}

// All matching notices share one signal, which names the newest and counts the rest in its text.
// The word is found in the title or the body and in any case, so "Crib RECALL" and the kettle
// notice make 2.
TEST_F(ConnectedSignalsTest, OneSignalForTheUnreadRecallsOfTheLastThreeDays) {
    DataSource feed;
    feed.name = QStringLiteral("Safety feed");
    hub->setSources({calendar, feed});
    SourceItem older = addItem(feed, QStringLiteral("Crib RECALL"), local(2024, 5, 5, 9));
    SourceItem newer =
        addItem(feed, QStringLiteral("Kettle"), local(2024, 5, 6, 9), QStringLiteral("A recall of kettles"));
    SourceItem read = addItem(feed, QStringLiteral("Read recall"), local(2024, 5, 6, 8));
    SourceItem old = addItem(feed, QStringLiteral("Old recall"), local(2024, 5, 6, 7));
    addItem(feed, QStringLiteral("Weather"), local(2024, 5, 6, 9, 30));
    QList<SourceItem> items = hub->items();
    items[2].isRead = true;
    // This is exactly three days in seconds, and it already falls outside the window. The item's
    // own date is this morning, so its age is judged by when it was first seen.
    items[3].firstSeen = now().addSecs(-259'200);
    hub->setItems(items);
    const QList<ConnectedSignal> out = signalsNow();
    ASSERT_EQ(out.size(), 1);
    EXPECT_EQ(out[0].title, QStringLiteral("Check this recall: Kettle"));
    EXPECT_EQ(out[0].rationale, QStringLiteral("2 new recall notices from your connected feeds."));
    EXPECT_EQ(out[0].id, QStringLiteral("recall|") + newer.id);
    EXPECT_EQ(out[0].tags, QStringList{QStringLiteral("safety")});
    (void)older, (void)read, (void)old;
}

// The stores are filled in the reverse of the expected order, so the result shows the fixed
// sequence of the rules and not the order of adding. Each signal here has a single tag, which lets
// the joined tags stand for the rules.
TEST_F(ConnectedSignalsTest, RulesKeepTheirOrder) {
    DataSource feed;
    hub->setSources({calendar, feed});
    addItem(feed, QStringLiteral("Recall"), local(2024, 5, 6, 9));
    meds->setMeds({med(QStringLiteral("Pills"), 1, {}, 1)});
    addChore(QStringLiteral("Bins"), local(2024, 4, 1));
    addEvent(QStringLiteral("Dentist"), local(2024, 5, 7, 9));
    addRenewal(QStringLiteral("Passport"), local(2024, 5, 10));
    QStringList tags;
    for (const ConnectedSignal& s : signalsNow()) tags << s.tags;
    EXPECT_EQ(tags, (QStringList{QStringLiteral("renewal"), QStringLiteral("calendar"), QStringLiteral("chores"),
                                 QStringLiteral("health"), QStringLiteral("safety")}));
}

}  // namespace connected_signals_tests
