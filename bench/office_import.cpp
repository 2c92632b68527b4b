// Importing a long Word document (300 pages: 6,000 paragraphs with headings, and 30 tables)
// and a 300-slide presentation through the Smart Import screen as the user does it (the
// picked file copied, read, its text shown): for each, the longest time the UI thread's
// event loop could not answer meanwhile, beside the goal of one frame (16 ms). Each run is
// a new process.
//
//   bench_office_import [--runs N]
#include "tests/Documents/ZipBuilder.h"

#include "bench/SmartImportRun.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdio>
#include <cstring>

namespace {

constexpr int kPages = 300;
constexpr int kSlides = 300;

const QByteArray kSentence =
    "The orders shipped on time this quarter, the invoices were paid within thirty days and the "
    "warehouse in the north kept its stock counts within one percent of the books.";

QByteArray run(const QByteArray& text) { return "<w:r><w:t xml:space=\"preserve\">" + text + "</w:t></w:r>"; }

// Twenty paragraphs a page under a heading each, and a table of twenty rows every tenth page.
QByteArray wordDocument() {
    QByteArray body = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
                      R"(<w:document xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main"><w:body>)";
    body.reserve(qsizetype(kPages) * 20 * 300);
    for (int page = 0; page < kPages; ++page) {
        body += R"(<w:p><w:pPr><w:pStyle w:val="Heading1"/></w:pPr>)" + run("Section " + QByteArray::number(page + 1)) +
                "</w:p>";
        for (int p = 0; p < 20; ++p)
            body += "<w:p>" + run(kSentence) + run(" Note " + QByteArray::number(page * 20 + p) + ".") + "</w:p>";
        if (page % 10 != 9) continue;
        body += "<w:tbl>";
        for (int row = 0; row < 20; ++row) {
            body += "<w:tr>";
            for (int cell = 0; cell < 4; ++cell)
                body += "<w:tc><w:p>" + run("Cell " + QByteArray::number(row) + "." + QByteArray::number(cell)) +
                        "</w:p></w:tc>";
            body += "</w:tr>";
        }
        body += "</w:tbl>";
    }
    body += "</w:body></w:document>";
    return ziptest::build({{"[Content_Types].xml", "<Types/>"}, {"word/document.xml", body}});
}

// A title and five bullet points a slide.
QByteArray presentation() {
    QList<ziptest::Entry> entries{{"[Content_Types].xml", "<Types/>"}, {"ppt/presentation.xml", "<p:presentation/>"}};
    for (int slide = 1; slide <= kSlides; ++slide) {
        QByteArray xml = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
                         R"(<p:sld xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main" )"
                         R"(xmlns:p="http://schemas.openxmlformats.org/presentationml/2006/main"><p:cSld><p:spTree>)"
                         R"(<p:sp><p:txBody><a:p><a:r><a:t>Quarterly review, slide )" +
                         QByteArray::number(slide) + "</a:t></a:r></a:p></p:txBody></p:sp><p:sp><p:txBody>";
        for (int point = 0; point < 5; ++point) xml += "<a:p><a:r><a:t>" + kSentence + "</a:t></a:r></a:p>";
        xml += "</p:txBody></p:sp></p:spTree></p:cSld></p:sld>";
        entries.append({"ppt/slides/slide" + QByteArray::number(slide) + ".xml", xml});
    }
    return ziptest::build(entries);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--measure") == 0)
        return bench::measureImportedText(argc, argv, QString::fromLocal8Bit(argv[2]));
    const int runs = bench::runsArgument(argc, argv, 3);
    QTemporaryDir folder;
    const struct {
        const char* name;
        const char* title;
        QByteArray bytes;
    } documents[] = {{"report.docx", "Word document, 300 pages and 30 tables", wordDocument()},
                     {"review.pptx", "presentation, 300 slides", presentation()}};
    bool met = true;
    for (const auto& document : documents) {
        const QString path = folder.filePath(QString::fromLatin1(document.name));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(document.bytes) != document.bytes.size()) return 1;
        file.close();
        std::printf("%s import through the Smart Import screen: %.2f MB file\n", document.title,
                    double(QFileInfo(path).size()) / 1e6);
        const bool ran =
            bench::measureInChildren(argv[0], path, folder, runs, 6, [&](int number, const QList<QByteArray>& f) {
                const double gap = f[1].toDouble(), whole = f[3].toDouble();
                met = met && gap <= 16;
                std::printf(
                    "  run %d: longest UI-thread event %5.0f ms (goal <= 16 ms, ratio %.2f); import %7.1f ms, %s "
                    "characters\n",
                    number, gap, gap / 16.0, whole, f[5].constData());
            });
        if (!ran) return 1;
    }
    std::printf("  goal: %s\n", met ? "met" : "not met");
    return 0;
}
