/*
 * Checks that pictures of signs kept in a file come back only for the same signs, font, colour and
 * ratio, and only from an undamaged file. The fixture keeps the pictures and then alters the last
 * pixel row in the stored bytes, which lets a test tell a picture read from the file from one
 * drawn afresh. signPicture gives a picture in either case, so forgetSignPictures must clear
 * memory between steps. The last test stands apart and checks that the font fingerprint follows
 * the user's font configuration.
 */
#include "System/Paths/Paths.h"
#include "Tessaly/Design/Screens/KeptFiles.h"
#include "Tessaly/Design/Screens/SignPictures.h"

#include "tests/Support/TestSupport.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>
#include <functional>
#include <gtest/gtest.h>

namespace sign_pictures_tests {

using namespace ts::design;
using ts::test::readFileBytes;
using ts::test::writeFileBytes;

// The order matters: the last sign's picture ends the file, and that is the one SetUp alters.
const QStringList kSigns{QStringLiteral("⚠️"), QStringLiteral("✅")};
const QString kLast = kSigns.last();
constexpr double kRatio = 1;

QFont signFont() {
    QFont font = QApplication::font();
    font.setPixelSize(15);
    return font;
}

// An image without columns would count as white, so SetUp checks for a null picture before it
// relies on this.
bool lastRowIsWhite(const QImage& image) {
    for (int x = 0; x < image.width(); ++x)
        if (image.pixel(x, image.height() - 1) != 0xffffffff) return false;
    return true;
}

// A file kept for the signs whose last picture's last row is made opaque white: only a
// picture read from the file has that row.
class SignPictures : public ::testing::Test {
protected:
    void SetUp() override {
        forgetSignPictures();
        ASSERT_TRUE(m_dir.isValid());
        m_path = m_dir.filePath(QStringLiteral("signs/kept"));
        QString error;
        ASSERT_TRUE(keepSignPictures(m_path, kSigns, signFont(), Qt::black, kRatio, &error)) << qPrintable(error);
        m_drawn = signPicture(kLast, signFont(), Qt::black, kRatio);
        ASSERT_FALSE(m_drawn.isNull());
        // If the drawn picture already ended in a white row, the altered row would prove nothing.
        ASSERT_FALSE(lastRowIsWhite(m_drawn));
        m_file = readFileBytes(m_path);
        ASSERT_GT(m_file.size(), m_drawn.width() * 4);
        // A pixel takes four bytes, so for a picture 20 pixels wide the file's last 80 bytes
        // become 0xff. The replacement has the same length, which leaves the file's size and
        // offsets as they were.
        m_file.replace(m_file.size() - m_drawn.width() * 4, m_drawn.width() * 4,
                       QByteArray(m_drawn.width() * 4, '\xff'));
        ASSERT_TRUE(writeFileBytes(m_path, m_file));
        // The pictures made above must leave memory, or they could answer in place of the file.
        forgetSignPictures();
    }
    void TearDown() override { forgetSignPictures(); }

    bool restore(const QStringList& signs = kSigns) {
        return restoreSignPictures(m_path, signs, signFont(), Qt::black, kRatio);
    }
    QImage last() const { return signPicture(kLast, signFont(), Qt::black, kRatio); }

    QTemporaryDir m_dir;
    QString m_path;
    QImage m_drawn;
    QByteArray m_file;
};

TEST_F(SignPictures, ARestoredPictureIsTheKeptOneAtItsRatio) {
    ASSERT_TRUE(restore());
    const QImage restored = last();
    EXPECT_TRUE(lastRowIsWhite(restored));
    EXPECT_EQ(restored.size(), m_drawn.size());
    EXPECT_EQ(restored.devicePixelRatio(), kRatio);
    // The rows above the changed one are the drawn picture's.
    EXPECT_EQ(restored.copy(0, 0, restored.width(), restored.height() - 1),
              m_drawn.copy(0, 0, m_drawn.width(), m_drawn.height() - 1));
    const QImage first = signPicture(kSigns.first(), signFont(), Qt::black, kRatio);
    bool inked = false;
    for (int y = 0; y < first.height() && !inked; ++y)
        for (int x = 0; x < first.width() && !inked; ++x) inked = qAlpha(first.pixel(x, y)) > 0;
    EXPECT_TRUE(inked);
}

TEST_F(SignPictures, OtherSignsFontsOrColoursRestoreNothing) {
    // One of these signs is in the file, but the list as a whole differs, and that is enough to
    // refuse it.
    const QStringList more{kLast, QStringLiteral("🔔")};
    EXPECT_FALSE(restore(more));
    EXPECT_FALSE(restoreSignPictures(m_path, kSigns, QFont(signFont().family(), 30), Qt::black, kRatio));
    EXPECT_FALSE(restoreSignPictures(m_path, kSigns, signFont(), Qt::red, kRatio));
    EXPECT_FALSE(restoreSignPictures(m_path, kSigns, signFont(), Qt::black, 2));
    // Nothing of a refused file stands in memory: the sign is drawn.
    EXPECT_FALSE(lastRowIsWhite(last()));
}

TEST_F(SignPictures, DamagedFilesRestoreNothing) {
    // The fingerprint's length is a big-endian number at offset 8 and its bytes start at 12. With
    // a length of 40 the number of pictures stands at 52.
    const int fingerprintLength = int(qFromBigEndian<quint32>(m_file.constData() + 8));
    const int count = 12 + fingerprintLength;  // where the number of pictures stands
    const auto changed = [this](int at, QByteArray bytes) {
        return QByteArray(m_file).replace(at, bytes.size(), bytes);
    };
    // The byte arrays with zeros in them are given their length, since a plain C string would end
    // at the first zero.
    const struct {
        const char* what;
        QByteArray bytes;
    } cases[] = {
        {"empty", {}},
        {"the magic alone", m_file.left(4)},
        {"cut in the fingerprint", m_file.left(14)},
        {"cut in the pictures", m_file.left(m_file.size() / 2)},
        {"one byte short", m_file.chopped(1)},
        {"one byte more", m_file + 'x'},
        {"another magic", changed(0, "XXXX")},
        {"another version", changed(4, QByteArray("\0\0\0\x09", 4))},
        {"another fingerprint", changed(12, "#")},
        {"a count beyond the bound", changed(count, QByteArray("\x7f\0\0\0", 4))},
        {"a picture's width beyond the bound",
         [&] {
             // The first picture's width follows its key: the count, the key's length and UTF-16.
             const int keyLength = int(qFromBigEndian<quint32>(m_file.constData() + count + 4));
             // The 8 skips the count and the key's length, four bytes each; the width written
             // there is 65536.
             return changed(count + 8 + keyLength, QByteArray("\0\x01\0\0", 4));
         }()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(writeFileBytes(m_path, c.bytes));
        EXPECT_FALSE(restore());
        EXPECT_FALSE(lastRowIsWhite(last()));
        // The check above may have drawn the sign, so memory is emptied before the next case.
        forgetSignPictures();
    }
    QFile::remove(m_path);
    EXPECT_FALSE(restore());
    // The whole file again: the same bytes restore.
    ASSERT_TRUE(writeFileBytes(m_path, m_file));
    EXPECT_TRUE(restore());
}

TEST(FontFingerprint, FollowsTheUsersFontConfiguration) {
    QTemporaryDir config;
    ASSERT_TRUE(config.isValid());
    const QByteArray saved = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
    const QByteArray before = fontFingerprint();
    EXPECT_EQ(fontFingerprint(), before);
    ASSERT_TRUE(QDir(config.path()).mkpath(QStringLiteral("fontconfig")));
    ASSERT_TRUE(writeFileBytes(config.filePath(QStringLiteral("fontconfig/fonts.conf")), "<fontconfig/>"));
    EXPECT_NE(fontFingerprint(), before);
    // A null value means the variable was not set before, so it is removed again and not left as
    // an empty one.
    if (saved.isNull())
        qunsetenv("XDG_CONFIG_HOME");
    else
        qputenv("XDG_CONFIG_HOME", saved);
}

}  // namespace sign_pictures_tests
