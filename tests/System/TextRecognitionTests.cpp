// Pages drawn by ImageMagick are read the right way up: an upright label in a monospace
// font, on which the orientation model guesses "upside down", stays upright; a page that
// is turned is turned back. The tesseract program reads the upright pages the same.
#include "System/TextRecognition/TextRecognizer.h"
#include "tests/Support/TestSupport.h"

#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

const QString kLabel = QStringLiteral(
    "CVS PHARMACY #4521  (617) 555-0142\n"
    "1200 MAIN ST, SPRINGFIELD MA 01103\n"
    "RX# 7023418        DATE: 3/4/2025\n"
    "SARAH JONES\n"
    "AMOXICILLIN 500 MG CAPSULE\n"
    "TAKE 1 CAPSULE BY MOUTH THREE TIMES\n"
    "DAILY UNTIL ALL TAKEN\n"
    "QTY: 30       REFILLS: 0\n"
    "DR. ROBERT CHEN\n"
    "DISCARD AFTER: 3/4/2026");

bool run(const QString& program, const QStringList& arguments, QByteArray* out = nullptr) {
    if (QStandardPaths::findExecutable(program).isEmpty()) return false;
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(120000) || process.exitCode() != 0) return false;
    if (out) *out = process.readAllStandardOutput();
    return true;
}

// The words of a text, for comparing readings.
QStringList words(const QString& text) { return text.simplified().split(u' ', Qt::SkipEmptyParts); }

// How many of the label's words a reading has, in any order.
int wordsFound(const QString& reading) {
    const QStringList read = words(reading);
    int found = 0;
    for (const QString& word : words(kLabel)) found += read.contains(word);
    return found;
}

}  // namespace

TEST(TextRecognition, PagesAreReadTheRightWayUp) {
    QTemporaryDir folder;
    const struct {
        const char* what;
        const char* font;
        int pointSize;
        int turn;
    } cases[] = {
        // The orientation model takes both upright pages for upside-down ones.
        {"upright, monospace", "DejaVu-Sans-Mono", 22, 0},       {"upright, sans", "DejaVu-Sans", 22, 0},
        {"upside down, monospace", "DejaVu-Sans-Mono", 22, 180}, {"upside down, serif", "DejaVu-Serif", 22, 180},
        {"sideways", "Nimbus-Mono-PS-Regular", 24, 90},
    };
    const int all = int(words(kLabel).size());
    for (const auto& c : cases) {
        const QString path = folder.filePath(QString::fromLatin1(c.what) + QStringLiteral(".png"));
        if (!run(QStringLiteral("convert"),
                 {QStringLiteral("-font"), QString::fromLatin1(c.font), QStringLiteral("-pointsize"),
                  QString::number(c.pointSize), QStringLiteral("-background"), QStringLiteral("white"),
                  QStringLiteral("-fill"), QStringLiteral("black"), QStringLiteral("label:") + kLabel,
                  QStringLiteral("-bordercolor"), QStringLiteral("white"), QStringLiteral("-border"),
                  QStringLiteral("40"), QStringLiteral("-rotate"), QString::number(c.turn), path}))
            TS_PEER_MISSING("ImageMagick's convert (imagemagick)");
        QString error;
        const std::optional<QStringList> lines = ts::recognizeTextLines(QImage(path), &error);
        ASSERT_TRUE(lines) << error.toStdString();
        const QString reading = lines->join(u'\n');
        EXPECT_GE(wordsFound(reading), all - 2) << c.what << ":\n" << reading.toStdString();
        if (c.turn != 0) continue;
        // The tesseract program reads the upright page as well.
        QByteArray peer;
        if (!run(QStringLiteral("tesseract"), {path, QStringLiteral("stdout")}, &peer))
            TS_PEER_MISSING("the tesseract program (tesseract-ocr)");
        EXPECT_GE(wordsFound(QString::fromUtf8(peer)), all - 2) << c.what << " by tesseract:\n" << peer.toStdString();
    }
}
