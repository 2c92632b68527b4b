// Importing a 50,000-row × 10-column spreadsheet (about 3 MB of xlsx) through the Smart
// Import screen as the user does it (the picked file copied, read, its text shown): the
// longest time the UI thread's event loop could not answer meanwhile, beside the goal of
// one frame (16 ms), and the import's peak memory (the process's peak resident size
// beyond its size before the import) beside the goal of 20 times the file's size. Each
// run is a new process, so that one run's peak is not the last one's.
//
//   bench_xlsx_import [--runs N]
#include "tests/Documents/ZipBuilder.h"

#include "bench/SmartImportRun.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <sys/resource.h>
#include <unistd.h>

namespace {

constexpr int kRows = 50000;

QByteArray cellRef(int column, int row) { return QByteArray(1, char('A' + column)) + QByteArray::number(row); }

// A workbook of one sheet: a header row, then per row an id, a date, a name, a city, an
// amount, a quantity, a category, a status, a note and an address (text in shared strings).
QByteArray workbook() {
    const char* names[] = {"Ann Lee", "Bea Cruz", "Cy Obi", "Dee Marsh", "Eli Stone", "Fay Wong", "Gus Hale"};
    const char* cities[] = {"Lisbon", "Porto", "Braga", "Faro", "Coimbra", "Aveiro", "Evora", "Leiria", "Viseu"};
    const char* categories[] = {"Hardware", "Software", "Services", "Training", "Support", "Travel"};
    const char* statuses[] = {"Open", "Paid", "Overdue", "Cancelled"};
    QList<QByteArray> strings;
    auto shared = [&strings](const QByteArray& text) {
        strings.append(text);
        return QByteArray::number(strings.size() - 1);
    };
    const QByteArray header[] = {"Id",       "Date",     "Name",   "City", "Amount",
                                 "Quantity", "Category", "Status", "Note", "Address"};
    QByteArray sheet = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
                       R"(<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>)";
    sheet.reserve(qsizetype(kRows) * 560);
    sheet += R"(<row r="1">)";
    for (int c = 0; c < 10; ++c)
        sheet += R"(<c r=")" + cellRef(c, 1) + R"(" t="s"><v>)" + shared(header[c]) + "</v></c>";
    sheet += "</row>";
    // The repeated texts share one entry each, as spreadsheet programs write them.
    QList<QByteArray> nameIds, cityIds, categoryIds, statusIds;
    for (const char* n : names) nameIds << shared(n);
    for (const char* n : cities) cityIds << shared(n);
    for (const char* n : categories) categoryIds << shared(n);
    for (const char* n : statuses) statusIds << shared(n);
    for (int i = 0; i < kRows; ++i) {
        const int r = i + 2;
        const QByteArray row = QByteArray::number(r);
        auto number = [&](int c, const QByteArray& v, const char* style = nullptr) {
            sheet += R"(<c r=")" + cellRef(c, r) + '"' + (style ? QByteArray(R"( s=")") + style + '"' : QByteArray()) +
                     "><v>" + v + "</v></c>";
        };
        auto text = [&](int c, const QByteArray& id) {
            sheet += R"(<c r=")" + cellRef(c, r) + R"(" t="s"><v>)" + id + "</v></c>";
        };
        sheet += R"(<row r=")" + row + R"(">)";
        number(0, QByteArray::number(100000 + i));
        number(1, QByteArray::number(45000 + i % 1500), "1");
        text(2, nameIds[i % nameIds.size()]);
        text(3, cityIds[(i / 7) % cityIds.size()]);
        number(4, QByteArray::number((i * 37 % 100000) / 100.0, 'f', 2));
        number(5, QByteArray::number(1 + i % 40));
        text(6, categoryIds[(i / 3) % categoryIds.size()]);
        text(7, statusIds[(i / 11) % statusIds.size()]);
        text(8, shared("Invoice " + QByteArray::number(100000 + i) + " for the quarter's order"));
        text(9, shared(QByteArray::number(1 + i % 400) + " Rua Augusta, apt " + QByteArray::number(i % 97)));
        sheet += "</row>";
    }
    sheet += "</sheetData></worksheet>";
    QByteArray sst = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
                     R"(<sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" count=")" +
                     QByteArray::number(strings.size()) + R"(">)";
    for (const QByteArray& s : std::as_const(strings)) sst += "<si><t>" + s + "</t></si>";
    sst += "</sst>";
    const QByteArray styles =
        R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
        R"(<styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><cellXfs count="2">)"
        R"(<xf numFmtId="0"/><xf numFmtId="14" applyNumberFormat="1"/></cellXfs></styleSheet>)";
    const QByteArray book = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
                            R"(<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheets>)"
                            R"(<sheet name="Orders" sheetId="1"/></sheets></workbook>)";
    return ziptest::build({{"[Content_Types].xml", "<Types/>"},
                           {"xl/workbook.xml", book},
                           {"xl/styles.xml", styles},
                           {"xl/sharedStrings.xml", sst},
                           {"xl/worksheets/sheet1.xml", sheet}});
}

qint64 residentKiB() {
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly)) return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toLongLong() * (sysconf(_SC_PAGESIZE) / 1024) : 0;
}

qint64 peakKiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// One import in this process: prints "gap <ms> peak <KiB> whole <ms> rows <n>".
int measure(int argc, char** argv, const QString& path) {
    qint64 before = 0;
    return bench::runSmartImport(
        argc, argv, path, [&] { before = residentKiB(); },
        [&](const SmartDocumentImporter& importer, const bench::SmartImportRun& run) {
            qsizetype rows = 0;
            for (const TextTable& table : importer.extractedContent()->tables) rows += table.rowCount();
            std::printf("gap %lld peak %lld whole %.1f rows %lld\n", static_cast<long long>(run.longestEvent),
                        static_cast<long long>(peakKiB() - before), run.whole, static_cast<long long>(rows));
            return 0;
        });
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--measure") == 0)
        return measure(argc, argv, QString::fromLocal8Bit(argv[2]));
    const int runs = bench::runsArgument(argc, argv, 3);
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("orders.xlsx"));
    {
        const QByteArray bytes = workbook();
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) return 1;
    }
    const double fileMB = double(QFileInfo(path).size()) / 1e6;
    std::printf("xlsx import through the Smart Import screen: %d rows x 10 columns, %.2f MB file\n", kRows, fileMB);
    bool met = true;
    const bool ran = bench::measureInChildren(argv[0], path, folder, runs, 8, [&](int run, const QList<QByteArray>& f) {
        const double gap = f[1].toDouble(), peakMB = f[3].toDouble() * 1024 / 1e6, whole = f[5].toDouble();
        met = met && gap <= 16 && peakMB < 20 * fileMB;
        std::printf(
            "  run %d: longest UI-thread event %5.0f ms (goal <= 16 ms, ratio %.2f); peak %6.1f MB = %5.1fx the "
            "file (goal < 20x); import %7.1f ms, %s rows\n",
            run, gap, gap / 16.0, peakMB, peakMB / fileMB, whole, f[7].constData());
    });
    if (!ran) return 1;
    std::printf("  goals: %s\n", met ? "met" : "not met");
    return 0;
}
