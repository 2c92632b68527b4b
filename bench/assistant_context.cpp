// The UI thread's share of one assistant turn: choosing the areas a question draws on and
// building their private-data context, then the prompt and the system text, over 10,000
// tasks, 2,000 reminders, 500 meetings, 2,000 expenses and a year of life data (365 days
// of wellness, 50 habits with a year of completions, 200 bills, the hub's attention
// items), for a table of everyday questions. Beside it, a plain pass over the same lists
// (reading every record once). Rounds alternate; medians. Goal: at most 5 ms per turn,
// and the request within the engine's budget for the on-device model's context.
#include "System/FileProtection/FileProtection.h"
#include "System/Keychain/Keychain.h"
#include "System/Preferences/Preferences.h"
#include "Tessaly/AI/TSAppleIntelligence.h"
#include "Tessaly/Assistant/AssistantContext.h"
#include "Tessaly/Assistant/AssistantPrompts.h"
#include "Tessaly/Assistant/AssistantRecords.h"
#include "Tessaly/Life/DailyRitualStore.h"
#include "Tessaly/Life/LifeGoalStore.h"
#include "Tessaly/Life/TessalyIntelligenceHub.h"
#include "Tessaly/Platform/SecureStore.h"
#include "Tessaly/Secretary/ExpenseTracker.h"
#include "Tessaly/Secretary/SecretaryManager.h"
#include "bench/LifeBenchData.h"
#include "bench/SampleRecords.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <random>

namespace {

// Takes a copy, so sorting leaves the caller's rounds in order. The vector must not be empty; with
// an even count the upper of the two middle values is returned.
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QTemporaryDir home;
    // Set before the stores are built, so code that looks up the data folder from here on finds
    // the temporary one. `home` is declared ahead of the stores and so is destroyed after them.
    qputenv("TESSALY_HOME", QFile::encodeName(home.path()));
    ts::Preferences preferences(home.filePath(QStringLiteral("preferences.json")));
    ts::Keychain keychain(std::make_shared<ts::MemoryKeychainBackend>());
    ts::FileProtection protection(keychain, QStringLiteral("bench.dataprotection"));
    SecureStore store(home.filePath(QStringLiteral("SecureData")), preferences, protection, [](auto, auto) {});
    // Read once and captured by value in the clocks below, so time stands still for the whole run
    // and all rounds see the same day.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    SecretaryManager secretary(store, [now] { return now; });
    ExpenseTracker expenses(store, [now] { return now; });

    // A fixed seed repeats the same draws on each run. The generator is shared by everything
    // below, so one draw added or moved changes all the data made after it.
    std::mt19937 random(3);
    secretary.setTasks(bench::sampleTasks(10000, now, random));
    secretary.setReminders(bench::sampleReminders(2000, now, random));
    QList<Meeting> meetings;
    for (int i = 0; i < 500; ++i) {
        Meeting m;
        m.id = QUuid::createUuid();
        m.title = QStringLiteral("Meeting %1").arg(i);
        // Spreads the starts from 30 days back to just under 30 days ahead: a draw of 0 gives
        // -2,592,000 seconds. The cast comes before the subtraction because the generator's result
        // is unsigned and would wrap instead of going negative.
        m.startTime = now.addSecs(qint64(random() % (60 * 86400)) - 30 * 86400);
        m.duration = 1800;
        m.createdAt = now;
        meetings.append(m);
    }
    secretary.setMeetings(meetings);
    QList<Expense> spent;
    for (int i = 0; i < 2000; ++i) {
        Expense e;
        e.id = QUuid::createUuid();
        e.title = QStringLiteral("Expense %1").arg(i);
        // Whole cents turned into an amount from 0.00 to 199.99: a draw of 12345 gives 123.45.
        e.amount = double(random() % 20000) / 100;
        // Cast before the minus sign for the same reason: negating an unsigned draw would wrap.
        e.date = now.addSecs(-qint64(random() % (365 * 86400)));
        spent.append(e);
    }
    expenses.setExpenses(spent);

    lifebench::LifeYear year(now, random);
    LifeGoalStore goals(home.filePath(QStringLiteral("Life/goals.json")), protection);
    DailyRitualStore journal(home.filePath(QStringLiteral("Life/journal.json")), protection);
    // The readers are handed addresses inside `year` and `goals`, which must therefore stay
    // declared before them and the hub.
    LifeReaders readers;
    readers.setHabits(&year.habits, &goals);
    readers.setWellness(&year.wellness, &goals);
    readers.setLifeAdmin(&year.admin, &goals);
    TessalyIntelligenceHub hub(
        goals, journal, readers, preferences, [now] { return now; }, [](auto, auto) {});
    // Done ahead of the rounds, so the cost of this refresh is in no turn's figure.
    hub.refresh(true);

    AssistantContextBuilder builder;
    registerSecretaryContextAreas(builder, secretary, expenses);
    registerLifeContextAreas(builder, hub, goals);

    const QStringList questions{
        QStringLiteral("What should I focus on today?"),
        QStringLiteral("When is my next meeting, and who is coming?"),
        QStringLiteral("Remind me to call the bank tomorrow"),
        QStringLiteral("How much did I spend on food this month?"),
        QStringLiteral("Am I on track with my goals and habits?"),
        QStringLiteral("What needs my attention this week?"),
    };
    const AssistantSkill& skill = AssistantSkill::defaultSkill();
    // Built once and shared by the turns; its length counts towards the size of each request.
    const QString system = assistant::prompts::chatSystem(skill, QString(), now);
    qint64 largest = 0;
    bool fits = true;
    // One turn: the question and skill select the areas, the builder writes their context, and the
    // prompt is made from both. The size checks run inside the timed part too.
    const auto turn = [&](const QString& question) {
        assistant::prompts::ChatTurn chat;
        chat.question = question;
        chat.context = builder.build(builder.areasFor(question, skill), now);
        const QString prompt = assistant::prompts::chatPrompt(chat);
        largest = std::max(largest, TSAppleIntelligence::estimatedTokens(prompt + system));
        // Once one request is too large, `fits` stays false and the short circuit skips the check
        // in later turns.
        fits = fits && TSAppleIntelligence::fits(prompt, system);
    };
    double total = 0;
    // Adds something from each record to `total`, so the reads cannot be optimised away. The
    // remainders keep the timestamps from swamping the sum.
    const auto plainPass = [&] {
        for (const SecretaryTask& t : secretary.tasks()) total += t.isCompleted + t.title.size();
        for (const SecretaryReminder& r : secretary.reminders()) total += r.reminderDate.toMSecsSinceEpoch() % 7;
        for (const Meeting& m : secretary.meetings()) total += m.startTime.toMSecsSinceEpoch() % 5;
        for (const Expense& e : expenses.expenses()) total += e.amount;
        total += year.plainPass();
    };
    const auto millis = [](auto&& work) {
        QElapsedTimer clock;
        clock.start();
        work();
        return double(clock.nsecsElapsed()) / 1e6;
    };

    // An odd number has a true middle: the median is the value at index 20 of 0 to 40.
    const int rounds = 41;
    std::vector<double> ours, base, ratios;
    for (int round = 0; round < rounds; ++round) {
        // Cycles through the six questions: over 41 rounds the first five are asked seven times
        // and the last one six times.
        const QString& question = questions.at(round % questions.size());
        double a = 0, b = 0;
        // The order swaps each round, so neither side always gains from the caches the other has
        // just warmed.
        if (round % 2 == 0) {
            a = millis([&] { turn(question); });
            b = millis(plainPass);
        } else {
            b = millis(plainPass);
            a = millis([&] { turn(question); });
        }
        ours.push_back(a);
        base.push_back(b);
        // Taken within a round, so a slow spell of the machine that hits both sides largely
        // cancels out. The median of these need not equal the ratio of the two medians.
        ratios.push_back(a / b);
    }
    std::printf("assistant turn's context on the UI thread, 10,000 tasks + 2,000 reminders + a year of life data\n");
    std::printf("  per turn (median of %d)        %7.2f ms   plain pass %7.2f ms   ratio %.2f (goal <= 5 ms)%s\n",
                rounds, median(ours), median(base), median(ratios), median(ours) <= 5 ? "" : "  OVER");
    std::printf("  largest request                %7lld tokens (estimated; the on-device context is %d): %s\n",
                static_cast<long long>(largest), TSAppleIntelligence::kFallbackContextSize,
                fits ? "within the budget" : "OVER the budget");
    // The exit code only reflects that the plain pass read data; a missed goal shows in the
    // printed text alone.
    return total > 0 ? 0 : 1;
}
