// Fills the data folder of $TESSALY_HOME (run with TESSALY_KEYCHAIN=file, as scripts/capture
// is then) with a lived-in fortnight of life data for screen pictures: five habits with two
// weeks of completions, a week of water, moods, sleep and check-ins, bills, subscriptions,
// warranties and important dates, a week of journal entries and two goals. It marks the
// first-run introduction as done. The records are written by the application's own stores;
// the habits' ids are printed, one "habit ID NAME" line each.
#include "System/FileProtection/FileProtection.h"
#include "System/Foundation/Calendar.h"
#include "System/Preferences/Preferences.h"
#include "Tessaly/Life/DailyRitualStore.h"
#include "Tessaly/Life/HabitTracker.h"
#include "Tessaly/Life/HealthWellnessAgent.h"
#include "Tessaly/Life/LifeAdminAgent.h"
#include "Tessaly/Life/LifeGoalStore.h"
#include "Tessaly/Organizer/ChoreStore.h"
#include "Tessaly/Organizer/ListStore.h"
#include "Tessaly/Organizer/MedicationStore.h"
#include "Tessaly/Organizer/RenewalStore.h"
#include "Tessaly/Platform/SecureStore.h"

#include <QCoreApplication>
#include <cstdio>

namespace {

using ts::Calendar;

// The day is moved first and the time of day set afterwards, so the result does not depend on the
// hour at which the program runs. Negative days go back: daysFrom(now, -1, 20) is yesterday at
// 20:00.
QDateTime daysFrom(const QDateTime& now, int days, int hour, int minute = 0) {
    return Calendar::setTime(Calendar::addDays(now, days), hour, minute);
}

// Each habit and its completions are built together, tied by the habit's id, and handed to the
// tracker as two whole lists at the end.
void seedHabits(SecureStore& store, const QDateTime& now) {
    HabitTracker tracker(store);
    const struct {
        const char* name;
        const char* goal;
        HabitCategory category;
        const char* icon;
        const char* color;
        int every;  // done on days whose index divides by this
    } rows[] = {
        {"Morning walk", "20 minutes outside", HabitCategory::fitness, "figure.run", "green", 1},
        {"Read", "10 pages", HabitCategory::learning, "book.fill", "orange", 2},
        {"Drink water", "8 glasses", HabitCategory::health, "drop.fill", "cyan", 1},
        {"Meditate", "", HabitCategory::mindfulness, "brain.head.profile", "purple", 3},
        {"Plan tomorrow", "Top three for the morning", HabitCategory::productivity, "checkmark.circle", "blue", 1},
    };
    QList<Habit> habits;
    QList<HabitCompletion> completions;
    for (const auto& r : rows) {
        Habit h;
        h.name = QString::fromUtf8(r.name);
        h.goalDescription = QString::fromUtf8(r.goal);
        h.category = r.category;
        h.icon = QString::fromUtf8(r.icon);
        h.colorName = QString::fromUtf8(r.color);
        // Earlier than the oldest completion, which lies 14 days back, so no habit is done before
        // it was created.
        h.createdAt = Calendar::addDays(now, -20);
        // Appended before the loop over the days, whose start depends on the list's size: it is 1
        // only while the first habit is being filled.
        habits << h;
        // Two weeks back from yesterday; the first habit also today.
        for (int d = habits.size() == 1 ? 0 : 1; d <= 14; ++d) {
            // Habits done every day miss day 9, so their run is broken there: the first has 14
            // completions, from today on, and the other two have 13. A step of 2 gives days 2, 4
            // up to 14, and a step of 3 gives 3, 6, 9 and 12. The step is a divisor and must not
            // be 0.
            if (d % r.every != 0 || (r.every == 1 && d == 9)) continue;
            HabitCompletion c;
            c.habitId = h.id;
            // Completions are dated to the start of their day, not to the moment of seeding.
            c.date = Calendar::startOfDay(Calendar::addDays(now, -d));
            completions << c;
        }
    }
    // The ids go to the output, for links to a habit's page ("tessaly://life/habits/ID").
    for (const Habit& h : habits)
        std::printf("habit %s %s\n", qPrintable(ts::json::uuidText(h.id)), qPrintable(h.name));
    tracker.setHabits(habits);
    tracker.setCompletions(completions);
    tracker.saveHabits();
    tracker.saveCompletions();
}

void seedWellness(SecureStore& store, const QDateTime& now) {
    HealthWellnessAgent wellness(store, ts::Preferences::standard());
    QList<WaterLog> water;
    QList<SleepLog> sleep;
    QList<MoodEntry> moods;
    // This table and the one for sleep are indexed by days back from today, so both need an entry
    // for each of the seven days of the loop.
    const MoodLevel moodCycle[] = {MoodLevel::good, MoodLevel::great, MoodLevel::okay, MoodLevel::good,
                                   MoodLevel::low,  MoodLevel::good,  MoodLevel::great};
    const double sleepHours[] = {7.5, 6.0, 8.0, 7.0, 6.5, 8.5, 7.0};
    for (int d = 0; d < 7; ++d) {
        // Three glasses today and five to seven on earlier days: 5 + d % 3 gives 6 for yesterday,
        // 7 for the day before and 5 for the one before that. They are two hours apart from 08:00,
        // so a seventh falls at 20:00.
        for (int g = 0; g < (d == 0 ? 3 : 5 + d % 3); ++g) {
            WaterLog w;
            w.amount = 1;
            w.date = daysFrom(now, -d, 8 + 2 * g);
            // Keeps today's glasses out of the future: at 11:00 only those of 08:00 and 10:00 are
            // added.
            if (w.date <= now) water << w;
        }
        SleepLog s;
        s.wakeTime = daysFrom(now, -d, 7);
        // Bedtime follows from the wake time and the length, so the three fields agree: 7.5 hours
        // before 07:00 is 23:30 the evening before. The seven nights average about 7.2 hours.
        s.bedtime = s.wakeTime.addSecs(qint64(-sleepHours[d] * 3600));
        s.duration = sleepHours[d];
        s.quality = sleepHours[d] >= 7.5 ? SleepQuality::good : SleepQuality::fair;
        sleep << s;
        // Today gets no mood, which leaves it open to be logged; the other six days have theirs at
        // 20:00.
        if (d > 0) {
            MoodEntry m;
            m.mood = moodCycle[d];
            m.date = daysFrom(now, -d, 20);
            moods << m;
        }
    }
    wellness.setWaterLogs(water);
    wellness.saveWaterLogs();
    wellness.setSleepLogs(sleep);
    wellness.saveSleepLogs();
    wellness.setMoodEntries(moods);
    wellness.saveMoodEntries();
}

void seedLifeAdmin(SecureStore& store, const QDateTime& now) {
    LifeAdminAgent admin(store);
    // dueIn counts days from today and may be negative: the electricity bill, at -2, is already
    // overdue, while the others fall due in 5, 9 and 24 days.
    const auto bill = [&](const char* name, double amount, int dueIn, BillCategory category, bool recurring,
                          bool autoPay) {
        Bill b;
        b.name = QString::fromUtf8(name);
        b.amount = amount;
        b.dueDate = daysFrom(now, dueIn, 12);
        b.category = category;
        b.isRecurring = recurring;
        b.autoPay = autoPay;
        return b;
    };
    admin.setBills({bill("Electricity", 84.20, -2, BillCategory::utility, true, false),
                    bill("Rent", 1450, 5, BillCategory::rent, true, true),
                    bill("Phone & internet", 59.99, 9, BillCategory::phone, true, false),
                    bill("Car insurance", 312.50, 24, BillCategory::insurance, false, false)});
    admin.saveBills();
    const auto subscription = [&](const char* name, double amount, SubscriptionCategory category,
                                  SubscriptionStatus status) {
        Subscription s;
        s.name = QString::fromUtf8(name);
        s.amount = amount;
        s.category = category;
        s.status = status;
        s.nextBillingDate = daysFrom(now, 12, 9);
        // Only a trial has an end date. It comes in 4 days, ahead of the billing date that every
        // subscription gets in 12 days.
        if (status == SubscriptionStatus::trial) s.trialEndDate = daysFrom(now, 4, 9);
        return s;
    };
    admin.setSubscriptions(
        {subscription("Music", 10.99, SubscriptionCategory::music, SubscriptionStatus::active),
         subscription("Cloud storage", 2.99, SubscriptionCategory::cloud, SubscriptionStatus::active),
         subscription("News", 8, SubscriptionCategory::news, SubscriptionStatus::cancelled),
         subscription("Fitness app", 14.99, SubscriptionCategory::fitness, SubscriptionStatus::trial)});
    admin.saveSubscriptions();
    // All products were bought 300 days ago and differ in when their cover ends, so the list shows
    // one warranty that runs out in 10 days, one with 400 days left and one that ended 5 days ago.
    const auto warranty = [&](const char* name, const char* maker, int expiresIn, WarrantyType type) {
        Warranty w;
        w.productName = QString::fromUtf8(name);
        w.manufacturer = QString::fromUtf8(maker);
        w.purchaseDate = daysFrom(now, -300, 12);
        w.expiryDate = daysFrom(now, expiresIn, 18);
        w.warrantyType = type;
        return w;
    };
    admin.setWarranties({warranty("Laptop", "Northwind", 10, WarrantyType::manufacturer),
                         warranty("Washing machine", "Contoso", 400, WarrantyType::extended),
                         warranty("Headphones", "Fabrikam", -5, WarrantyType::retailer)});
    admin.saveWarranties();
    const auto date = [&](const char* title, int in, DateCategory category) {
        ImportantDate d;
        d.title = QString::fromUtf8(title);
        d.date = daysFrom(now, in, 10);
        d.category = category;
        return d;
    };
    admin.setImportantDates({date("Mum's birthday", 3, DateCategory::birthday),
                             date("Passport renewal", 6, DateCategory::renewal),
                             date("Tax return", 20, DateCategory::deadline)});
    admin.saveImportantDates();
}

void seedJournalAndGoals(ts::FileProtection& protection, const QDateTime& now) {
    DailyRitualStore journal(DailyRitualStore::defaultPath(), protection);
    const MoodLevel moods[] = {MoodLevel::good, MoodLevel::great, MoodLevel::okay, MoodLevel::good, MoodLevel::low};
    const char* intentions[] = {"Finish the quarterly report", "Call the bank", "Gym after work",
                                "Deep work before noon", "Early night"};
    // Starts at yesterday, so today's entry is still to be written. The index d - 1 runs from 0 to
    // 4, and both tables above must keep at least five entries.
    for (int d = 1; d <= 5; ++d) {
        const QDateTime morning = daysFrom(now, -d, 7, 30);
        journal.update(morning, [&](JournalEntry& e) {
            e.mood = moods[d - 1];
            e.intention = QString::fromUtf8(intentions[d - 1]);
            e.sleepHours = 7;
            e.morningAt = morning;
            // Odd days (1, 3 and 5 back) also get the evening half; days 2 and 4 stop after the
            // morning, so both kinds of entry can be seen.
            if (d % 2) {
                e.gratitude = QStringLiteral("A long walk in the sun");
                e.reflection = QStringLiteral("Got the important thing done first.");
                e.eveningAt = daysFrom(now, -d, 21);
            }
        });
    }
    LifeGoalStore goals(LifeGoalStore::defaultPath(), protection);
    LifeGoal run = LifeGoal::blank(Calendar::addDays(now, -40));
    run.title = QStringLiteral("Run a half marathon");
    run.area = LifeGoal::Area::health;
    // KeyResult is filled by position: an id, a label, two numbers and a unit. The numbers share a
    // type, so swapping them would still compile and only show up as wrong progress.
    run.keyResults = {KeyResult{QUuid::createUuid(), QStringLiteral("Weekly distance"), 18, 35, QStringLiteral("km")}};
    LifeGoal save = LifeGoal::blank(Calendar::addDays(now, -10));
    save.title = QStringLiteral("Emergency fund");
    save.area = LifeGoal::Area::money;
    save.keyResults = {KeyResult{QUuid::createUuid(), QStringLiteral("Saved"), 2400, 6000, QStringLiteral("$")}};
    goals.setGoals({run, save});
}

// Two medications (one nearly out), three chores (one long past due), a list and two
// renewals, for the areas grid.
void seedOrganizer(SecureStore& store, const QDateTime& now) {
    MedicationStore meds(true, &store);
    Medication vitamin;
    vitamin.name = QStringLiteral("Vitamin D");
    vitamin.times = {{8, 0}};
    // With one time a day a supply of 3 lasts three days, less than the 5 refill days set below,
    // which makes this the medication that is nearly out. The inhaler's 120 last 60 days at two a
    // day.
    vitamin.supply = 3;
    vitamin.refillDays = 5;
    vitamin.start = Calendar::addDays(now, -30);
    meds.upsert(vitamin, false);
    Medication inhaler;
    inhaler.name = QStringLiteral("Inhaler");
    inhaler.times = {{9, 0}, {21, 0}};
    inhaler.supply = 120;
    inhaler.start = Calendar::addDays(now, -30);
    meds.upsert(inhaler, false);

    ChoreStore chores(&store);
    const struct {
        const char* title;
        ChoreFrequency frequency;
        // Set against the frequency, this decides what is due: a weekly chore done 10 days ago is
        // 3 days late, the daily one was done today, and the monthly one at 12 days still has
        // time.
        int doneDaysAgo;
    } rows[] = {{"Take out recycling", ChoreFrequency::weekly, 10},
                {"Water the plants", ChoreFrequency::daily, 0},
                {"Clean the fridge", ChoreFrequency::monthly, 12}};
    for (const auto& row : rows) {
        Chore chore;
        chore.title = QString::fromUtf8(row.title);
        chore.frequency = row.frequency;
        chore.lastDone = daysFrom(now, -row.doneDaysAgo, 9);
        chores.update(chore);
    }

    ListStore lists(&store);
    OrganizerList groceries;
    groceries.name = QStringLiteral("Groceries");
    lists.upsert(groceries);

    RenewalStore renewals(&store);
    RenewalItem passport;
    passport.name = QStringLiteral("Passport");
    // Twenty days ahead, while the licence below has four years left, so the two renewals show a
    // near and a distant date.
    passport.expires = Calendar::addDays(now, 20);
    renewals.upsert(passport, false);
    RenewalItem licence;
    licence.name = QStringLiteral("Driving licence");
    licence.expires = Calendar::addYears(now, 4);
    renewals.upsert(licence, false);
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // True for an unset variable as well as an empty one. The check comes before any store is
    // opened, since the stores below write to their default places and nothing should be written
    // unless a folder was named.
    if (qEnvironmentVariableIsEmpty("TESSALY_HOME")) {
        std::fprintf(stderr, "seed_life_data: set TESSALY_HOME to the data folder to fill\n");
        return 2;
    }
    // Read once and passed to every step, so all records are placed relative to the same moment
    // even if seeding runs across midnight.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    ts::Preferences::standard().set(QStringLiteral("hasCompletedOnboarding"), true);
    ts::FileProtection& protection = ts::FileProtection::standard();
    // Shared by reference with the seeding steps that take a store, so it has to outlive them and
    // is flushed only after the last one.
    SecureStore store(SecureStore::defaultDirectory(), ts::Preferences::standard(), protection, [](auto, auto) {});
    seedHabits(store, now);
    seedWellness(store, now);
    seedLifeAdmin(store, now);
    seedJournalAndGoals(protection, now);
    seedOrganizer(store, now);
    // No event loop runs in this program, so a write left for later would have no chance to
    // happen: the store and the preferences are both flushed before main returns.
    store.flush();
    ts::Preferences::flushAll();
    return 0;
}
