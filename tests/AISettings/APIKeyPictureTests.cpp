// Keys in pictures: lines drawn with made-up keys are recognised by the text recogniser
// and the keys extracted; the tesseract program reads the same lines from the files.
#include "System/TextRecognition/TextRecognizer.h"
#include "Tessaly/AISettings/APIKeyRecognition.h"
#include "tests/Support/TestSupport.h"

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace api_key_picture_tests {

QImage drawLines(const QStringList& lines, const QString& family, int pixelSize) {
    QFont font(family);
    font.setPixelSize(pixelSize);
    const QFontMetrics metrics(font);
    int width = 0;
    for (const QString& line : lines) width = std::max(width, metrics.horizontalAdvance(line));
    QImage image(width + 80, metrics.lineSpacing() * int(lines.size()) + 80, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(Qt::black);
    for (int i = 0; i < lines.size(); ++i)
        painter.drawText(40, 40 + metrics.ascent() + i * metrics.lineSpacing(), lines[i]);
    return image;
}

std::optional<QStringList> tesseractLines(const QString& path) {
    if (QStandardPaths::findExecutable(QStringLiteral("tesseract")).isEmpty()) return std::nullopt;
    QProcess tesseract;
    tesseract.start(QStringLiteral("tesseract"),
                    {path, QStringLiteral("stdout"), QStringLiteral("-l"), QStringLiteral("eng")});
    if (!tesseract.waitForFinished(120000) || tesseract.exitCode() != 0) return std::nullopt;
    QStringList lines;
    for (const QString& line : QString::fromUtf8(tesseract.readAllStandardOutput()).split(u'\n'))
        if (const QString t = line.trimmed(); !t.isEmpty()) lines.append(t);
    return lines;
}

TEST(APIKeyPictures, DrawnKeysAreRecognisedAndExtracted) {
    // Made-up keys without the letters and digits that look alike (l, I, 1, O, 0).
    const QString groq = QStringLiteral("gsk_Xy7Kq2WdRf8NbTz3VcHm5JpGs9AeUa4YkBn6EwQr");
    const QString anthropicStart = QStringLiteral("sk-ant-api03-Fh7Kd9Wq2Tz");
    const QString anthropicEnd = QStringLiteral("X5cVb8NmRs3EgHj6YpUaQw4ZeTr7Kd");
    struct Case {
        const char* name;
        QStringList lines;
        QString family;
        int size;
        CorvaneProvider provider;
        QString key;
    };
    const QList<Case> cases{
        {"one line, mono",
         {QStringLiteral("GROQ_API_KEY=") + groq},
         QStringLiteral("DejaVu Sans Mono"),
         32,
         CorvaneProvider::groq,
         groq},
        {"split over two lines, sans",
         {QStringLiteral("Key: ") + anthropicStart, anthropicEnd},
         QStringLiteral("DejaVu Sans"),
         36,
         CorvaneProvider::anthropic,
         anthropicStart + anthropicEnd},
    };
    QTemporaryDir dir;
    for (const Case& c : cases) {
        const QImage image = drawLines(c.lines, c.family, c.size);
        QString error;
        const std::optional<QStringList> lines = ts::recognizeTextLines(image, &error);
        ASSERT_TRUE(lines.has_value()) << error.toStdString();
        const QList<DetectedAPIKey> keys = extractAPIKeys(lines->join(u' '));
        ASSERT_EQ(keys.size(), 1) << c.name << ": " << lines->join(u'|').toStdString();
        EXPECT_EQ(keys[0].provider, c.provider) << c.name << ": " << lines->join(u'|').toStdString();
        EXPECT_EQ(keys[0].rawKey.toStdString(), c.key.toStdString()) << c.name;

        const QString path = dir.filePath(QString::fromLatin1(c.name).replace(u' ', u'-') + QStringLiteral(".png"));
        ASSERT_TRUE(image.save(path));
        const auto peer = tesseractLines(path);
        if (!peer) TS_PEER_MISSING("tesseract (tesseract-ocr)");
        EXPECT_EQ(*peer, *lines) << c.name;
    }
}

}  // namespace api_key_picture_tests
