// Importing a 300-page text PDF through the Smart Import screen as the user does it (the
// picked file read page by page, its text shown): the longest time the UI thread's event
// loop could not answer meanwhile, beside the goal of one frame (16 ms). Each run is a new
// process.
//
//   bench_pdf_import [--runs N]

#include "bench/SmartImportRun.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

constexpr int kPages = 300;

// A PDF of text pages, as a word processor writes them: a heading and some forty lines each.
bool writeDocument(const QString& path) {
    QPdfWriter writer(path);
    writer.setResolution(72);
    QPainter painter(&writer);
    if (!painter.isActive()) return false;
    QFont font(QStringLiteral("DejaVu Sans"), 10);
    painter.setFont(font);
    for (int page = 0; page < kPages; ++page) {
        if (page > 0) writer.newPage();
        painter.drawText(QPointF(40, 40), QStringLiteral("Quarterly report, part %1").arg(page + 1));
        for (int line = 0; line < 40; ++line)
            painter.drawText(
                QPointF(40, 70 + line * 16),
                QStringLiteral("Line %1 of page %2: the orders shipped on time and the invoices were paid.")
                    .arg(line + 1)
                    .arg(page + 1));
    }
    return painter.end();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--measure") == 0)
        return bench::measureImportedText(argc, argv, QString::fromLocal8Bit(argv[2]));
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("report.pdf"));
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    if (QApplication app(argc, argv); !writeDocument(path)) return 1;
    const int runs = bench::runsArgument(argc, argv, 3);
    std::printf("PDF import through the Smart Import screen: %d text pages, %.2f MB file\n", kPages,
                double(QFileInfo(path).size()) / 1e6);
    bool met = true;
    const bool ran = bench::measureInChildren(argv[0], path, folder, runs, 6, [&](int run, const QList<QByteArray>& f) {
        const double gap = f[1].toDouble(), whole = f[3].toDouble();
        met = met && gap <= 16;
        std::printf(
            "  run %d: longest UI-thread event %5.0f ms (goal <= 16 ms, ratio %.2f); import %7.1f ms, %s "
            "characters\n",
            run, gap, gap / 16.0, whole, f[5].constData());
    });
    if (!ran) return 1;
    std::printf("  goal: %s\n", met ? "met" : "not met");
    return 0;
}
