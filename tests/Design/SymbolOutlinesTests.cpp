/*
 * Checks that symbol outlines kept in a file come back and draw the same, that they are not
 * written again without need, and that a damaged or foreign file leaves nothing in memory. The
 * fixture prepares the symbols, records their names and a drawing, keeps the outlines and then
 * forgets them, so a test starts with a good file and empty memory. The outlines are shared by the
 * whole process, so forgetSymbolOutlines has to run between steps that must not see each other's.
 */
#include "Tessaly/Design/Screens/DesignWidgets.h"

#include "tests/Design/KeptFileCases.h"
#include "tests/Support/TestSupport.h"

#include <QDataStream>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>

namespace symbol_outlines_tests {

using ts::design::forgetSymbolOutlines;
using ts::design::keepSymbolOutlines;
using ts::design::outlinedSymbols;
using ts::design::restoreSymbolOutlines;
using ts::test::readFileBytes;
using ts::test::writeFileBytes;

const QStringList kSymbols{QStringLiteral("checklist"), QStringLiteral("calendar.badge.plus"),
                           QStringLiteral("sun.max.fill"), QStringLiteral("trash")};
const QByteArray kFingerprint = "fonts as they stand";

// The symbols drawn at a few sizes, side by side.
QImage drawn() {
    // One column for each of the four symbols and one row for each of three sizes, 14, 31 and 48,
    // in cells of 64 pixels. A fifth symbol would fall outside the image unless the width grows
    // too.
    QImage image(4 * 64, 3 * 64, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    for (int i = 0; i < kSymbols.size(); ++i)
        for (int row = 0; row < 3; ++row)
            ts::design::drawSymbol(painter, QRectF(64 * i, 64 * row, 64, 64), kSymbols[i], 14 + 17 * row,
                                   QColor(20, 90, 200));
    return image;
}

// The names are compared as sorted lists, so no test depends on the order in which outlinedSymbols
// gives them.
QStringList sorted(QStringList list) {
    list.sort();
    return list;
}

// Outlines taken for the symbols and kept in a file of their own.
class KeptSymbolOutlines : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        m_path = m_dir.filePath(QStringLiteral("cache/symbol-outlines"));
        // Outlines left from elsewhere in the process would upset the count below and end up in
        // the kept file.
        forgetSymbolOutlines();
        ts::design::prepareSymbols(kSymbols);
        m_taken = sorted(outlinedSymbols());
        ASSERT_EQ(m_taken.size(), kSymbols.size());
        m_drawn = drawn();
        QString error;
        ASSERT_TRUE(keepSymbolOutlines(m_path, kFingerprint, &error)) << qPrintable(error);
        m_file = readFileBytes(m_path);
        ASSERT_FALSE(m_file.isEmpty());
        forgetSymbolOutlines();
    }
    void TearDown() override { forgetSymbolOutlines(); }

    QTemporaryDir m_dir;
    QString m_path;
    QStringList m_taken;
    QImage m_drawn;
    QByteArray m_file;
};

TEST_F(KeptSymbolOutlines, ComeBackAsTheyWereTakenAndAreNotKeptAgain) {
    ASSERT_TRUE(restoreSymbolOutlines(m_path, kFingerprint));
    EXPECT_EQ(sorted(outlinedSymbols()), m_taken);
    // Drawn from the file, not taken again from the font: nothing new to keep after.
    EXPECT_EQ(drawn(), m_drawn);
    EXPECT_EQ(sorted(outlinedSymbols()), m_taken);
    // With the file gone, a write would show: keeping must report success and still leave no file,
    // as nothing was taken since the restore.
    ASSERT_TRUE(QFile::remove(m_path));
    EXPECT_TRUE(keepSymbolOutlines(m_path, kFingerprint));
    EXPECT_FALSE(QFileInfo::exists(m_path));
    // An outline taken since is kept, with the restored ones.
    ts::design::prepareSymbols({QStringLiteral("bell")});
    ASSERT_TRUE(keepSymbolOutlines(m_path, kFingerprint));
    forgetSymbolOutlines();
    ASSERT_TRUE(restoreSymbolOutlines(m_path, kFingerprint));
    // The four restored outlines and the new one make five, so the second write did not drop the
    // restored ones.
    EXPECT_EQ(outlinedSymbols().size(), m_taken.size() + 1);
}

TEST_F(KeptSymbolOutlines, DamagedOrOtherFilesRestoreNothing) {
    // Offsets follow from one another: with the count at 40 and a name of 18 bytes, the name's
    // length stands at 44, the path's block at 66 and its first element at 74.
    const int count = ts::test::keptHeaderEnd(m_file);  // where the count of outlines stands
    const int firstName = count + 4;
    const int nameLength = int(qFromBigEndian<quint32>(m_file.constData() + firstName));
    const int firstPath = firstName + 4 + nameLength;  // its block's length, then its count of elements
    const auto changed = [this](int at, const QByteArray& bytes) { return ts::test::withBytesAt(m_file, at, bytes); };
    const auto plus = [this](int at, int by) { return ts::test::withNumberAdded(m_file, at, by); };
    // The first path's first element, its type and then its point.
    const int firstElement = firstPath + 8;
    // These are the bytes of a double that is not a number, in the file's big-endian order.
    const QByteArray notANumber = [] {
        QByteArray bytes(8, '\0');
        qToBigEndian<quint64>(0x7ff8000000000000ull, bytes.data());
        return bytes;
    }();
    const std::vector<ts::test::KeptFileCase> cases = ts::test::damagedKeptFiles(
        m_file, kFingerprint,
        {
            {"one outline more than the file holds", plus(count, 1)},
            {"more outlines than are kept", changed(count, QByteArray("\0\x01\0\0", 4))},
            {"a path with another count of elements", plus(firstPath + 4, 1)},
            {"a path element of no type", changed(firstElement, QByteArray("\0\0\0\x07", 4))},
            {"a path point that is no number", changed(firstElement + 4, notANumber)},
        });
    // Guards the offsets worked out above: were they wrong, the cases would damage other bytes and
    // could be refused for another reason than the one they name.
    ASSERT_TRUE(m_taken.contains(QString::fromUtf8(m_file.mid(firstName + 4, nameLength))))
        << "the first outline's name is not where the cases change it";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(writeFileBytes(m_path, c.bytes));
        EXPECT_FALSE(restoreSymbolOutlines(m_path, c.fingerprint));
        // Nothing of a refused file stands in memory.
        EXPECT_TRUE(outlinedSymbols().isEmpty());
        forgetSymbolOutlines();
    }
    // The checks can tell: the file as kept restores.
    ASSERT_TRUE(writeFileBytes(m_path, m_file));
    EXPECT_TRUE(restoreSymbolOutlines(m_path, kFingerprint));
    forgetSymbolOutlines();
    ASSERT_TRUE(QFile::remove(m_path));
    EXPECT_FALSE(restoreSymbolOutlines(m_path, kFingerprint));
}

}  // namespace symbol_outlines_tests
