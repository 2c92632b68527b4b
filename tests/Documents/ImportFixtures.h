#pragma once
// Files for the smart importer's tests: PDFs, a DOCX and an XLSX made once per test
// program by make_import_fixtures.py, and pictures of text drawn here.
#include "tests/Support/TestSupport.h"

#include <QDir>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <memory>
#include <string>

namespace importtest {

struct ImportFixtures {
    std::unique_ptr<QTemporaryDir> folder;
    std::string missing;  // why the files could not be made
    QString file(const QString& name) const { return folder->filePath(name); }
};

inline const ImportFixtures& importFixtures() {
    static ImportFixtures fixtures = [] {
        ImportFixtures f;
        f.folder = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/tessaly-import-XXXXXX"));
        if (QStandardPaths::findExecutable(QStringLiteral("gs")).isEmpty()) {
            f.missing = "gs (ghostscript)";
            return f;
        }
        QProcess script;
        script.start(ts::test::systemPython(),
                     {QStringLiteral(TESSALY_SOURCE_DIR "/tests/Documents/make_import_fixtures.py"), f.folder->path()});
        if (!script.waitForFinished(300000) || script.exitCode() != 0)
            f.missing = "import fixtures (ghostscript, python3-docx, python3-openpyxl): " +
                        script.readAllStandardError().right(2000).toStdString();
        return f;
    }();
    return fixtures;
}

// Black lines of text on white at 300 dots per inch, as a scanner gives them.
inline QImage textPicture(const QStringList& lines) {
    QImage image(1700, 160 + 110 * int(lines.size()), QImage::Format_RGB32);
    image.fill(Qt::white);
    image.setDotsPerMeterX(11811);
    image.setDotsPerMeterY(11811);
    QPainter painter(&image);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(64);
    painter.setFont(font);
    painter.setPen(Qt::black);
    for (int i = 0; i < lines.size(); ++i) painter.drawText(100, 150 + 110 * i, lines[i]);
    painter.end();
    return image;
}

// The non-blank lines the tesseract program reads from a picture file; nothing when it is missing.
inline std::optional<QStringList> tesseractLines(const QString& path) {
    if (QStandardPaths::findExecutable(QStringLiteral("tesseract")).isEmpty()) return std::nullopt;
    QProcess tesseract;
    tesseract.start(QStringLiteral("tesseract"),
                    {path, QStringLiteral("stdout"), QStringLiteral("-l"), QStringLiteral("eng")});
    if (!tesseract.waitForFinished(120000) || tesseract.exitCode() != 0) return std::nullopt;
    QStringList lines;
    for (const QString& line : QString::fromUtf8(tesseract.readAllStandardOutput()).split(u'\n'))
        if (const QString t = line.trimmed(); !t.isEmpty() && t != QStringLiteral("\f")) lines.append(t);
    return lines;
}

}  // namespace importtest
