/*
 * Puts the same font questions to the program's FcConfigSubstitute and FcFontMatch and to those
 * looked up in the fontconfig library, and compares the answers. The two numbers of
 * fontMatchCounts tell whether the program's side answered from memory or had to go to fontconfig,
 * so the checks read them before and after a question. Later tests write the remembered answers to
 * a file, restore them from it, and feed the reader damaged copies. The remembered answers outlast
 * a single test, which is why the tests use pixel sizes of their own and the fixture forgets
 * everything before and after its work.
 */
#include "Tessaly/Design/Screens/DesignWidgets.h"
#include "Tessaly/Design/Screens/FontMatchCache.h"

#include "tests/Design/KeptFileCases.h"
#include "tests/Support/TestSupport.h"

#include <QDataStream>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QTemporaryDir>
#include <QtEndian>
#include <dlfcn.h>
#include <fontconfig/fontconfig.h>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <gtest/gtest.h>

namespace font_match_cache_tests {

using ts::design::fontMatchCounts;
using ts::design::forgetFontMatches;
using ts::design::keepFontMatches;
using ts::design::restoreFontMatches;
using ts::test::readFileBytes;
using ts::test::writeFileBytes;

// fontconfig's own functions, beside the program's, which stand in front of them.
template <typename Function>
Function fontconfig(const char* name) {
    // RTLD_NOLOAD gives a handle only if the library is already in the process, so the functions
    // found are those of the copy in use and not of a second one with its own configuration.
    // Looking up through this handle, and not through the global scope, is what gets past the
    // program's functions of the same name.
    void* library = dlopen("libfontconfig.so.1", RTLD_NOW | RTLD_NOLOAD);
    return library ? reinterpret_cast<Function>(dlsym(library, name)) : nullptr;
}
// Both are looked up during static initialisation and are null when the library or the name is not
// found. The first test asserts on them; ask() calls them unchecked.
const auto realSubstitute = fontconfig<FcBool (*)(FcConfig*, FcPattern*, FcMatchKind)>("FcConfigSubstitute");
const auto realMatch = fontconfig<FcPattern* (*)(FcConfig*, FcPattern*, FcResult*)>("FcFontMatch");

using Pattern = std::unique_ptr<FcPattern, decltype(&FcPatternDestroy)>;
Pattern parse(const char* name) { return {FcNameParse(reinterpret_cast<const FcChar8*>(name)), &FcPatternDestroy}; }
// Only for a pattern the caller has to destroy, as FcFontMatch returns one. A null pattern is
// fine: unique_ptr does not call its deleter on null.
Pattern own(FcPattern* pattern) { return {pattern, &FcPatternDestroy}; }

// The string fontconfig hands out belongs to the pattern, so it is copied to outlive the match. A
// null match and a match without a file both give an empty string.
std::string fileOf(const FcPattern* match) {
    FcChar8* file = nullptr;
    return match && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch
               ? std::string(reinterpret_cast<const char*>(file))
               : std::string();
}

// Substitution and match as Qt asks them, through the program's functions and through
// fontconfig's; also gives the match of the substituted pattern by fontconfig, which
// shows a binding gone wrong.
struct Answer {
    // The initialisers are needed: a unique_ptr whose deleter is a function pointer has no default
    // constructor, and the tests declare an empty Answer.
    Pattern substituted{nullptr, &FcPatternDestroy};
    Pattern match{nullptr, &FcPatternDestroy};
    FcResult result = FcResultNoMatch;
};
// Asks one question in two steps, a substitution and then a match. That is why a call through the
// program is expected to move the counts by 2, while a call with throughProgram false goes round
// the program's functions.
Answer ask(const char* name, bool throughProgram) {
    Answer answer;
    answer.substituted = parse(name);
    if (throughProgram)
        FcConfigSubstitute(nullptr, answer.substituted.get(), FcMatchPattern);
    else
        realSubstitute(nullptr, answer.substituted.get(), FcMatchPattern);
    // FcFontMatch expects a pattern that has been through both substitutions, in this order. This
    // step is the same on either path, so a difference can only come from the other two calls.
    FcDefaultSubstitute(answer.substituted.get());
    answer.match = own(throughProgram ? FcFontMatch(nullptr, answer.substituted.get(), &answer.result)
                                      : realMatch(nullptr, answer.substituted.get(), &answer.result));
    return answer;
}

// Each name is asked of fontconfig, then of the program for the first time, again on this thread
// and once more on a new one. All three answers of the program must equal fontconfig's.
TEST(FontMatchCache, AnswersFromMemoryAreFontconfigsOwnOnEveryThread) {
    ASSERT_NE(realSubstitute, nullptr);
    ASSERT_NE(realMatch, nullptr);
    ASSERT_NE(reinterpret_cast<void*>(realMatch), reinterpret_cast<void*>(&FcFontMatch))
        << "the program's FcFontMatch is not the one its calls reach";
    // As Qt sets up an engine, a family alias, a style and a pattern with a character set
    // (which is never remembered).
    const char* names[] = {"DejaVu Sans:pixelsize=13:file=/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf:index=0",
                           "Sans Serif:slant=0", "monospace:weight=200:pixelsize=11", "serif:slant=100",
                           "DejaVu Sans:charset=41-5a"};
    for (const char* name : names) {
        SCOPED_TRACE(name);
        const Answer fontconfigs = ask(name, false);
        const Answer first = ask(name, true);
        const auto before = fontMatchCounts();
        const Answer second = ask(name, true);
        const auto after = fontMatchCounts();
        Answer other;
        // Joined at once, so other is complete before it is read. The counts in after were taken
        // earlier, so this question does not enter the difference checked below.
        std::thread([&] { other = ask(name, true); }).join();
        const Answer& onAnotherThread = other;
        for (const Answer* answer : {&first, &second, &onAnotherThread}) {
            EXPECT_TRUE(FcPatternEqual(answer->substituted.get(), fontconfigs.substituted.get()));
            ASSERT_TRUE(answer->match);
            EXPECT_TRUE(FcPatternEqual(answer->match.get(), fontconfigs.match.get()));
            EXPECT_EQ(answer->result, fontconfigs.result);
            FcResult result = FcResultNoMatch;
            const Pattern rematched = own(realMatch(nullptr, answer->substituted.get(), &result));
            EXPECT_EQ(fileOf(rematched.get()), fileOf(fontconfigs.match.get()));
        }
        EXPECT_FALSE(fileOf(first.match.get()).empty());
        // A remembered name moves the count by 2, the substitution and the match. The one with a
        // charset moves neither count: it is not remembered, and it is not counted as answered
        // either.
        const bool remembered = std::string(name).find("charset") == std::string::npos;
        EXPECT_EQ(after.remembered - before.remembered, remembered ? 2 : 0);
        EXPECT_EQ(after.answered, before.answered);
    }
}

// Adding a font can change which font matches best, so answers from before it must not be used.
// The same question is remembered (2) before the addition and goes to fontconfig (2 answered, 0
// remembered) after it.
TEST(FontMatchCache, AnApplicationFontStartsOver) {
    const char* name = "DejaVu Serif:pixelsize=19";
    ask(name, true);
    auto before = fontMatchCounts();
    ask(name, true);
    EXPECT_EQ(fontMatchCounts().remembered - before.remembered, 2);
    ASSERT_TRUE(FcConfigAppFontAddFile(
        nullptr, reinterpret_cast<const FcChar8*>("/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf")));
    before = fontMatchCounts();
    const Answer answer = ask(name, true);
    EXPECT_EQ(fontMatchCounts().remembered, before.remembered);
    EXPECT_EQ(fontMatchCounts().answered - before.answered, 2);
    EXPECT_EQ(fileOf(answer.match.get()), fileOf(ask(name, false).match.get()));
}

// What a worker prepares, Qt's set-up of the engine on another thread finds.
TEST(FontMatchCache, PreparedFontsAreSetUpWithoutAskingFontconfig) {
    // Sizes no test has drawn yet, so that Qt makes new engines here.
    QFont regular = ts::design::textStyleFont(ts::design::TextStyle::body);
    regular.setPixelSize(41);
    QFont bold = ts::design::textStyleFont(ts::design::TextStyle::title, QFont::Bold);
    bold.setPixelSize(43);
    // Qt resolves the family's name once: let it do so first.
    QFont first = regular;
    // Size 40 differs from the two under test, so the family's name gets resolved without Qt
    // making the engines for 41 and 43 yet.
    first.setPixelSize(40);
    EXPECT_GT(QFontMetrics(first).height(), 0);
    std::thread([&] { ts::design::prepareFontMatches({regular, bold}); }).join();
    // Taken after the worker has finished, so that the questions it asked while preparing are left
    // out and only those of Qt's set-up count.
    const auto before = fontMatchCounts();
    EXPECT_GT(QFontMetrics(regular).height(), 0);
    EXPECT_GT(QFontMetrics(bold).height(), 0);
    const auto after = fontMatchCounts();
    EXPECT_EQ(after.answered, before.answered);
    // A lower bound: two fonts with two questions each make 4, and any further question answered
    // from memory passes too.
    EXPECT_GE(after.remembered - before.remembered, 4) << "two engines, each a substitution and a match";
}

// The same elements, each with the same values in the same order and the same bindings.
bool sameElements(const FcPattern* a, const FcPattern* b) {
    // With equal counts it is enough to find each element of a in b: a pattern holds an object
    // once, so b has no room for another one.
    if (FcPatternObjectCount(a) != FcPatternObjectCount(b)) return false;
    FcPatternIter it;
    FcPatternIterStart(a, &it);
    // The counts agree here, so an iterator with nothing to point at means both patterns are
    // empty. The loop below reads before it tests and needs a valid start.
    if (!FcPatternIterIsValid(a, &it)) return true;
    do {
        const char* object = FcPatternIterGetObject(a, &it);
        FcPatternIter other;
        if (!FcPatternFindIter(b, &other, object)) return false;
        const int count = FcPatternIterValueCount(a, &it);
        if (FcPatternIterValueCount(b, &other) != count) return false;
        for (int i = 0; i < count; ++i) {
            FcValue x, y;
            FcValueBinding xb = FcValueBindingStrong, yb = FcValueBindingStrong;
            // The bindings are compared beside the values because they weigh in a later match: a
            // pattern restored with the right values but a wrong binding could lead to another
            // font.
            if (FcPatternIterGetValue(a, &it, i, &x, &xb) != FcResultMatch ||
                FcPatternIterGetValue(b, &other, i, &y, &yb) != FcResultMatch || xb != yb || !FcValueEqual(x, y))
                return false;
        }
    } while (FcPatternIterNext(a, &it));
    return true;
}

// Sizes no other test asks for, so that each start here makes its answers anew.
const char* const kKeptNames[] = {
    "DejaVu Sans:pixelsize=27:file=/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf:index=0",
    "Sans Serif:slant=0:pixelsize=29", "monospace:weight=200:pixelsize=31", "serif:slant=100:pixelsize=33"};
const QByteArray kFingerprint = "fonts as they stand";

// Text with the NULs in it.
template <std::size_t N>
QByteArray text(const char (&bytes)[N]) {
    // Drops only the terminator the compiler adds: "a\0b" has N = 4 and gives 3 bytes. Built from
    // a plain pointer, the array would end at the first NUL.
    return QByteArray(bytes, N - 1);
}

// Answers kept by one start, in a file of its own.
class KeptFontMatches : public ::testing::Test {
protected:
    // Forgetting first keeps other tests' answers out of the file. Forgetting again at the end
    // leaves memory empty, so that in a test's body only a restore can bring the answers back. The
    // cache folder does not exist in the new directory, so keeping has to make it.
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        m_path = m_dir.filePath(QStringLiteral("cache/font-matches"));
        forgetFontMatches();
        for (const char* name : kKeptNames) ask(name, true);
        QString error;
        ASSERT_TRUE(keepFontMatches(m_path, kFingerprint, &error)) << qPrintable(error);
        m_file = readFileBytes(m_path);
        ASSERT_FALSE(m_file.isEmpty());
        forgetFontMatches();
    }
    void TearDown() override { forgetFontMatches(); }

    // Whether each name is answered from memory (true) or by fontconfig (false), checked
    // the same for all of them.
    static std::optional<bool> answeredFromMemory() {
        // Empty when the names disagree, or when one question was split, say the substitution
        // remembered (1) and the match answered (1). Then remembered and asked are both false and
        // so equal. An empty result equals neither true nor false, so it fails either expectation.
        // Asking also fills the memory: forget before the next check.
        std::optional<bool> fromMemory;
        for (const char* name : kKeptNames) {
            const auto before = fontMatchCounts();
            ask(name, true);
            const auto after = fontMatchCounts();
            const bool remembered = after.remembered - before.remembered == 2 && after.answered == before.answered;
            const bool asked = after.answered - before.answered == 2 && after.remembered == before.remembered;
            if (remembered == asked || (fromMemory && *fromMemory != remembered)) return std::nullopt;
            fromMemory = remembered;
        }
        return fromMemory;
    }

    QTemporaryDir m_dir;
    QString m_path;
    // The whole file as SetUp kept it. Damaged versions are made from these bytes, so a test may
    // overwrite or remove the file itself.
    QByteArray m_file;
};

TEST_F(KeptFontMatches, ComeBackAsFontconfigGivesThemAndAreNotAskedAgain) {
    ASSERT_TRUE(restoreFontMatches(m_path, kFingerprint));
    for (const char* name : kKeptNames) {
        SCOPED_TRACE(name);
        const Answer fontconfigs = ask(name, false);
        const auto before = fontMatchCounts();
        const Answer restored = ask(name, true);
        const auto after = fontMatchCounts();
        // Nothing went to fontconfig, though this is the first question since the memory was
        // emptied: both steps came from the file.
        EXPECT_EQ(after.answered, before.answered);
        EXPECT_EQ(after.remembered - before.remembered, 2);
        EXPECT_TRUE(sameElements(restored.substituted.get(), fontconfigs.substituted.get()));
        ASSERT_TRUE(restored.match);
        EXPECT_TRUE(sameElements(restored.match.get(), fontconfigs.match.get()));
        EXPECT_EQ(restored.result, fontconfigs.result);
        EXPECT_FALSE(fileOf(restored.match.get()).empty());
    }
    // Nothing was made since the restore: keeping writes nothing.
    ASSERT_TRUE(QFile::remove(m_path));
    // True says that nothing failed, not that a file was written. The file was removed first so
    // that a needless write would show.
    EXPECT_TRUE(keepFontMatches(m_path, kFingerprint));
    EXPECT_FALSE(QFileInfo::exists(m_path));
}

TEST_F(KeptFontMatches, DamagedOrOtherFilesRestoreNothing) {
    // The fingerprint has 19 bytes, so the opening ends at 12 + 19 = 31. The count of installed
    // fonts stands there, that of added fonts at 35 and the number of substitutions at 39.
    const int fonts = ts::test::keptHeaderEnd(m_file);  // where the counts of fonts stand
    const auto changed = [this](int at, const QByteArray& bytes) { return ts::test::withBytesAt(m_file, at, bytes); };
    const auto plus = [this](int at, int by) { return ts::test::withNumberAdded(m_file, at, by); };
    // A file of one answer, written as a start would write it: a substitution, or a match
    // of the font in `file` (face 0) to the pattern `matched`.
    const auto oneAnswer = [](const QByteArray& key, const QByteArray& substituted, const QByteArray& file,
                              const QByteArray& matched = {}) {
        QByteArray bytes;
        QDataStream out(&bytes, QIODevice::WriteOnly);
        // Fixes the encoding whatever Qt the test is built with, so that the bytes agree with the
        // layout the reader expects.
        out.setVersion(QDataStream::Qt_6_4);
        // The counts are read as they are now, since an earlier test may have added a font. With
        // wrong counts the file would be refused for them and not for the answer under test.
        const FcFontSet* system = FcConfigGetFonts(nullptr, FcSetSystem);
        const FcFontSet* application = FcConfigGetFonts(nullptr, FcSetApplication);
        out << ts::design::kFontMatchesMagic << ts::design::kFontMatchesVersion << kFingerprint
            << qint32(system ? system->nfont : -1) << qint32(application ? application->nfont : -1);
        // Two lists follow the counts, substitutions and then matches, each led by its length. An
        // empty file name picks a single substitution and no match, any other no substitution and
        // a single match.
        if (file.isEmpty())
            out << quint32(1) << key << substituted << quint32(0);
        else
            out << quint32(0) << quint32(1) << key << qint32(FcResultMatch) << file << qint32(0) << matched;
        return bytes;
    };
    // A string value ends in a NUL, so these patterns go through text(); as plain literals they
    // would be cut there.
    const QByteArray key = text("family=sSDejaVu Sans\0;\npixelsize=sD1.bp+4;\n");
    // A match's character set is the one of its font, by its place there.
    const QByteArray installed = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    const QByteArray matched = text("family=sSDejaVu Sans\0;\ncharset=sF0;\n");
    // The damage common to kept files comes first, then the cases of this format. The cases hold
    // their own bytes, so writing them over the file one after another does not affect those still
    // to come.
    const std::vector<ts::test::KeptFileCase> cases = ts::test::damagedKeptFiles(
        m_file, kFingerprint,
        {
            {"another count of installed fonts", plus(fonts, 1)},
            {"another count of added fonts", plus(fonts + 4, 1)},
            {"more answers than are kept", changed(fonts + 8, QByteArray("\0\x01\0\0", 4))},
            {"a match with a font no longer installed", oneAnswer(key, {}, "/usr/share/fonts/gone.ttf", matched)},
            {"a match with a value its font does not have", oneAnswer(key, {}, installed, text("charset=sF7;\n"))},
            {"a match with a font's value in its key", oneAnswer(matched, {}, installed, matched)},
            {"a substitution with a font's value", oneAnswer(key, "charset=sF0;\n", {})},
            {"a pattern no start writes", oneAnswer(key, text("family=sXDejaVu Sans\0;\n"), {})},
            {"a pattern cut short", oneAnswer(key, text("family=sSDejaVu Sans\0;"), {})},
            {"a number that is none", oneAnswer(key, "pixelsize=sDzz;\n", {})},
            {"an element's name that is none", oneAnswer(key, text("fam ily=sSDejaVu Sans\0;\n"), {})},
        });
    // The checks can tell: the whole file restores, and a file of one good answer does.
    ASSERT_TRUE(restoreFontMatches(m_path, kFingerprint));
    EXPECT_EQ(answeredFromMemory(), true);
    // Without this the answers of the whole file would still be in memory when the next file is
    // restored.
    forgetFontMatches();
    // Shows that oneAnswer writes what the reader accepts, here for a substitution and below for a
    // match. Otherwise the cases built with it could be refused for a fault of the helper.
    ASSERT_TRUE(writeFileBytes(m_path, oneAnswer(key, text("family=sSDejaVu Sans\0;\n"), {})));
    EXPECT_TRUE(restoreFontMatches(m_path, kFingerprint));
    forgetFontMatches();
    ASSERT_TRUE(writeFileBytes(m_path, oneAnswer(key, {}, installed, matched)));
    EXPECT_TRUE(restoreFontMatches(m_path, kFingerprint));
    forgetFontMatches();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(writeFileBytes(m_path, c.bytes));
        EXPECT_FALSE(restoreFontMatches(m_path, c.fingerprint));
        // Nothing of a refused file stands in memory.
        EXPECT_EQ(answeredFromMemory(), false);
        // The check above has just asked fontconfig, and those answers are now remembered. Left in
        // place, they would make the next round look as if a refused file had been restored.
        forgetFontMatches();
    }
    ASSERT_TRUE(QFile::remove(m_path));
    // A missing file restores nothing, like a damaged one.
    EXPECT_FALSE(restoreFontMatches(m_path, kFingerprint));
}

}  // namespace font_match_cache_tests
