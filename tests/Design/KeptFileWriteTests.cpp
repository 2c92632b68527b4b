#include "Tessaly/Design/Screens/FontMatchCache.h"
#include "Tessaly/Design/Screens/SignPictures.h"
#include "tests/Support/TestSupport.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <fontconfig/fontconfig.h>
#include <functional>
#include <gtest/gtest.h>

namespace kept_file_write_test {

namespace {

struct Keeper {
    const char* name;
    // One keeping of the file at `path`.
    std::function<bool(const QString& path)> keep;
};

// fontconfig's answer for a size no other test asks for, so that there is one to keep.
void askFontconfig() {
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>("Sans Serif:pixelsize=41"));
    ASSERT_TRUE(pattern);
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    if (FcPattern* match = FcFontMatch(nullptr, pattern, &result)) FcPatternDestroy(match);
    FcPatternDestroy(pattern);
}

}  // namespace

// A start killed while keeping a file leaves a temporary beside it; the next keeping clears
// those of its own file, and nothing else of the folder.
TEST(KeptFileWrite, TheNextKeepingClearsItsFilesTemporaries) {
    const std::vector<Keeper> keepers{
        {"font answers",
         [](const QString& path) {
             ts::design::forgetFontMatches();
             askFontconfig();
             const bool kept = ts::design::keepFontMatches(path, "fonts as they stand");
             ts::design::forgetFontMatches();
             return kept;
         }},
        {"sign pictures",
         [](const QString& path) {
             QFont font = QApplication::font();
             font.setPixelSize(15);
             return ts::design::keepSignPictures(path, {QStringLiteral("✅")}, font, Qt::black, 1);
         }},
    };
    for (const Keeper& k : keepers) {
        SCOPED_TRACE(k.name);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const QString name = QStringLiteral("kept");
        const QStringList stale{name + QStringLiteral(".tmp-Ab3dE9"), name + QStringLiteral(".tmp-000000")};
        const QStringList others{
            QStringLiteral("other.tmp-Ab3dE9"),     // another file's
            name + QStringLiteral(".tmp-Ab3dE9x"),  // not a temporary's name
        };
        for (const QString& file : stale + others)
            ASSERT_TRUE(ts::test::writeFileBytes(dir.filePath(file), "left by a killed start"));
        ASSERT_TRUE(k.keep(dir.filePath(name)));
        QStringList expected = others + QStringList{name};
        expected.sort();
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name), expected);
        EXPECT_FALSE(ts::test::readFileBytes(dir.filePath(name)).isEmpty());
    }
}

}  // namespace kept_file_write_test
