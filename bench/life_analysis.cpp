// The life analysis over a year of daily data (365 mood entries, 365 sleep logs, a water
// average, 50 habits with a year of completions, 200 bills): the snapshot, the pillar
// scores, the mood correlations and the life signals together, per run, beside a plain
// pass over the same arrays (summing every value once). Prints both and the ratio.
#include "System/Foundation/Calendar.h"
#include "Tessaly/Life/LifeAnalyzer.h"
#include "Tessaly/Life/LifeSignals.h"
#include "Tessaly/Life/LifeSnapshot.h"
#include "bench/LifeBenchData.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QDateTime now(QDate(2026, 3, 10), QTime(12, 0), Qt::UTC);
    std::mt19937 random(11);
    lifebench::LifeYear year(now, random);

    LifeInputs inputs;
    inputs.habits = &year.habits;
    inputs.wellness = &year.wellness;
    inputs.lifeAdmin = &year.admin;
    inputs.clock = now;

    int sink = 0;
    const int iterations = 200;
    const double analysis = lifebench::microsPerCall(iterations, [&] {
        const LifeSnapshot snapshot = makeLifeSnapshot(now, inputs);
        const QList<WorkSignal> signals = lifeSignals(snapshot);
        sink += LifeAnalyzer::totalScore(LifeAnalyzer::pillarScores(snapshot, signals));
        sink += int(moodCorrelations(snapshot, 60, 3, 0.3).size());
    });
    double total = 0;
    const double plain = lifebench::microsPerCall(iterations, [&] { total += year.plainPass(); });

    std::printf("life analysis (snapshot, pillars, correlations, signals) over a year: %.1f us per run\n", analysis);
    std::printf("plain pass over the same arrays:                                  %.1f us per run\n", plain);
    std::printf("ratio: %.1f  (goal: well under 5000 us)\n", analysis / plain);
    return sink >= 0 && total > 0 ? 0 : 1;
}
