#include "Tessaly/Design/Screens/DesignWidgets.h"
#include "Tessaly/Design/Screens/FontMatchCache.h"

#include <QFontMetrics>
#include <dlfcn.h>
#include <fontconfig/fontconfig.h>
#include <memory>
#include <string>
#include <thread>
#include <gtest/gtest.h>

namespace font_match_cache_tests {

using ts::design::fontMatchCounts;

// fontconfig's own functions, beside the program's, which stand in front of them.
template <typename Function>
Function fontconfig(const char* name) {
    void* library = dlopen("libfontconfig.so.1", RTLD_NOW | RTLD_NOLOAD);
    return library ? reinterpret_cast<Function>(dlsym(library, name)) : nullptr;
}
const auto realSubstitute = fontconfig<FcBool (*)(FcConfig*, FcPattern*, FcMatchKind)>("FcConfigSubstitute");
const auto realMatch = fontconfig<FcPattern* (*)(FcConfig*, FcPattern*, FcResult*)>("FcFontMatch");

using Pattern = std::unique_ptr<FcPattern, decltype(&FcPatternDestroy)>;
Pattern parse(const char* name) { return {FcNameParse(reinterpret_cast<const FcChar8*>(name)), &FcPatternDestroy}; }
Pattern own(FcPattern* pattern) { return {pattern, &FcPatternDestroy}; }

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
    Pattern substituted{nullptr, &FcPatternDestroy};
    Pattern match{nullptr, &FcPatternDestroy};
    FcResult result = FcResultNoMatch;
};
Answer ask(const char* name, bool throughProgram) {
    Answer answer;
    answer.substituted = parse(name);
    if (throughProgram)
        FcConfigSubstitute(nullptr, answer.substituted.get(), FcMatchPattern);
    else
        realSubstitute(nullptr, answer.substituted.get(), FcMatchPattern);
    FcDefaultSubstitute(answer.substituted.get());
    answer.match = own(throughProgram ? FcFontMatch(nullptr, answer.substituted.get(), &answer.result)
                                      : realMatch(nullptr, answer.substituted.get(), &answer.result));
    return answer;
}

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
        const bool remembered = std::string(name).find("charset") == std::string::npos;
        EXPECT_EQ(after.remembered - before.remembered, remembered ? 2 : 0);
        EXPECT_EQ(after.answered, before.answered);
    }
}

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
    first.setPixelSize(40);
    EXPECT_GT(QFontMetrics(first).height(), 0);
    std::thread([&] { ts::design::prepareFontMatches({regular, bold}); }).join();
    const auto before = fontMatchCounts();
    EXPECT_GT(QFontMetrics(regular).height(), 0);
    EXPECT_GT(QFontMetrics(bold).height(), 0);
    const auto after = fontMatchCounts();
    EXPECT_EQ(after.answered, before.answered);
    EXPECT_GE(after.remembered - before.remembered, 4) << "two engines, each a substitution and a match";
}

}  // namespace font_match_cache_tests
