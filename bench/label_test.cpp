// Whether a recognised page reads like a pharmacy label, on a page of 18,000 characters
// (a long letter in short lines with a label at its end): the first test on a thread, which compiles the
// reader's patterns (as every test did while each pattern was compiled at its use), and
// the tests after it, which find them compiled. The capture screen tests each page once,
// when its text is recognised, and no more while the user types in its fields.
#include "System/Foundation/Calendar.h"
#include "Tessaly/Organizer/PrescriptionParser.h"

#include <QElapsedTimer>
#include <QStringList>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Recognised text comes in short lines, as printed: about 450 of them here.
QString page() {
    QStringList lines;
    const QStringList letter{
        QStringLiteral("Thank you for your letter of 3 March"),
        QStringLiteral("about the changes to your plan. We have"),
        QStringLiteral("updated the record and the new terms"),
        QStringLiteral("start next month; call us on"),
        QStringLiteral("(555) 123-4567 with any questions."),
        QStringLiteral("Item 4411 Desk lamp     1    24.99"),
    };
    qsizetype size = 0;
    for (int i = 0; size < 17500; ++i) {
        lines << letter[i % letter.size()];
        size += lines.last().size() + 1;
    }
    lines << QStringLiteral("GREENLEAF PHARMACY (555) 123-4567") << QStringLiteral("RX# 6012345 DATE: 3/4/2025")
          << QStringLiteral("LISINOPRIL 10 MG TABLET") << QStringLiteral("TAKE ONE TABLET BY MOUTH TWICE DAILY")
          << QStringLiteral("QTY: 60 REFILLS: 2");
    return lines.join(u'\n');
}

double millis(const QString& text, bool* label) {
    QElapsedTimer clock;
    clock.start();
    *label = PrescriptionParser::looksLikeLabel(text);
    return double(clock.nsecsElapsed()) / 1e6;
}

}  // namespace

int main() {
    ts::Calendar::setDefaultLocale(QStringLiteral("en_US"));
    const QString text = page();
    double first = 0;
    std::vector<double> later;
    bool label = false;
    // A thread of its own, so that the first test there finds nothing compiled.
    QThread* thread = QThread::create([&] {
        first = millis(text, &label);
        for (int i = 0; i < 50; ++i) later.push_back(millis(text, &label));
    });
    thread->start();
    thread->wait();
    delete thread;
    std::sort(later.begin(), later.end());
    const double median = later[later.size() / 2];
    std::printf("%-52s %10s %12s %8s\n", "label test, 18,000-character page", "figure ms", "baseline ms", "ratio");
    std::printf("%-52s %10.2f %12.2f %8.3f\n", "patterns kept / compiled at the test (first test)", median, first,
                median / std::max(first, 0.001));
    std::printf("page reads like a label: %s (%lld characters)\n", label ? "yes" : "no",
                static_cast<long long>(text.size()));
    return label ? 0 : 1;
}
