#include "Tessaly/Design/Screens/FontMatchCache.h"

#include <QHash>
#include <QtGlobal>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <fontconfig/fontconfig.h>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace ts::design {

namespace {

using SubstituteFunction = FcBool (*)(FcConfig*, FcPattern*, FcMatchKind);
using MatchFunction = FcPattern* (*)(FcConfig*, FcPattern*, FcResult*);
using FiniFunction = void (*)();

// fontconfig's own definition, looked up in its library (the next object after this one
// need not be it).
template <typename Function>
Function fontconfigFunction(const char* name) {
    void* library = dlopen("libfontconfig.so.1", RTLD_NOW | RTLD_NOLOAD);
    auto* function = library ? reinterpret_cast<Function>(dlsym(library, name)) : nullptr;
    if (!function) qFatal("fontconfig's %s is not loaded", name);
    return function;
}

SubstituteFunction fontconfigSubstitute() {
    static const auto function = fontconfigFunction<SubstituteFunction>("FcConfigSubstitute");
    return function;
}

FiniFunction fontconfigFini() {
    static const auto function = fontconfigFunction<FiniFunction>("FcFini");
    return function;
}

MatchFunction fontconfigMatch() {
    static const auto function = fontconfigFunction<MatchFunction>("FcFontMatch");
    return function;
}

thread_local FontMatchCounts t_counts;

// The configuration and the number of fonts in its sets: what a call's answer depends on
// besides the pattern.
struct Generation {
    FcConfig* config = nullptr;
    int systemFonts = -1;
    int applicationFonts = -1;
    bool operator==(const Generation&) const = default;
};

Generation currentGeneration() {
    FcConfig* config = FcConfigGetCurrent();
    const auto count = [config](FcSetName set) {
        const FcFontSet* fonts = FcConfigGetFonts(config, set);
        return fonts ? fonts->nfont : -1;
    };
    return {config, count(FcSetSystem), count(FcSetApplication)};
}

template <typename Visit>
void forEachObject(const FcPattern* pattern, Visit visit) {
    FcPatternIter it;
    FcPatternIterStart(pattern, &it);
    if (!FcPatternIterIsValid(pattern, &it)) return;
    do {
        visit(it);
    } while (FcPatternIterNext(pattern, &it));
}

// The pattern's elements, values and bindings written out exactly; none for a pattern with
// values other than text, numbers and truth values or with a "same" binding (which the
// public interface cannot add back).
std::optional<std::string> keyOf(const FcPattern* pattern) {
    std::string key;
    key.reserve(4096);
    bool simple = true;
    forEachObject(pattern, [&](FcPatternIter& it) {
        if (!simple) return;
        key += FcPatternIterGetObject(pattern, &it);
        key += '=';
        const int count = FcPatternIterValueCount(pattern, &it);
        for (int i = 0; i < count && simple; ++i) {
            FcValue value;
            FcValueBinding binding = FcValueBindingStrong;
            if (FcPatternIterGetValue(pattern, &it, i, &value, &binding) != FcResultMatch ||
                binding == FcValueBindingSame) {
                simple = false;
                break;
            }
            key += binding == FcValueBindingWeak ? 'w' : 's';
            char number[40];
            switch (value.type) {
            case FcTypeString:
                key += 'S';
                key += reinterpret_cast<const char*>(value.u.s);
                key += '\0';
                break;
            case FcTypeInteger: key += 'I' + std::to_string(value.u.i); break;
            case FcTypeBool: key += 'B' + std::to_string(value.u.b); break;
            case FcTypeDouble:
                std::snprintf(number, sizeof number, "D%a", value.u.d);
                key += number;
                break;
            default: simple = false; break;
            }
            key += ';';
        }
        key += '\n';
    });
    if (!simple) return std::nullopt;
    return key;
}

// Gives `target` the elements of `source`, whose values `keyOf` accepts.
void replaceElements(FcPattern* target, const FcPattern* source) {
    std::vector<std::string> objects;
    forEachObject(target, [&](FcPatternIter& it) { objects.emplace_back(FcPatternIterGetObject(target, &it)); });
    for (const std::string& object : objects) FcPatternDel(target, object.c_str());
    forEachObject(source, [&](FcPatternIter& it) {
        const char* object = FcPatternIterGetObject(source, &it);
        const int count = FcPatternIterValueCount(source, &it);
        for (int i = 0; i < count; ++i) {
            FcValue value;
            FcValueBinding binding = FcValueBindingStrong;
            FcPatternIterGetValue(source, &it, i, &value, &binding);
            if (binding == FcValueBindingWeak)
                FcPatternAddWeak(target, object, value, FcTrue);
            else
                FcPatternAdd(target, object, value, FcTrue);
        }
    });
}

enum Table { substitutions, matches };

// What fontconfig answered, by the call's pattern, for one generation. Emptied as the
// program exits or fontconfig is finished (fontconfig's patterns hold their parts by
// offsets, which a leak check cannot follow, and may hold on to its caches), never
// destroyed: a call may still come after.
class Answers {
public:
    static Answers& shared() {
        static Answers* answers = [] {
            auto* made = new Answers;
            std::atexit([] { shared().close(); });
            return made;
        }();
        return *answers;
    }

    // Has `read` read the answer to the pattern's call, if it is known for this generation.
    template <typename Read>
    bool use(Table table, const std::string& key, const Generation& generation, Read read) {
        const std::lock_guard lock(m_mutex);
        if (!(generation == m_generation)) {
            startOver(generation);
            return false;
        }
        const auto found = m_tables[table].find(key);
        if (found == m_tables[table].end()) return false;
        read(static_cast<const FcPattern*>(found->second.pattern), found->second.result);
        return true;
    }

    // Keeps `answer` (taking it over) unless the table is full or the generation moved on.
    void remember(Table table, std::string key, const Generation& generation, FcPattern* answer, FcResult result) {
        const std::lock_guard lock(m_mutex);
        if (!m_closed && generation == m_generation && m_tables[table].size() < kMostAnswers &&
            m_tables[table].emplace(std::move(key), Answer{answer, result}).second)
            return;
        if (answer) FcPatternDestroy(answer);
    }

    void close() {
        const std::lock_guard lock(m_mutex);
        startOver({});
        m_closed = true;
    }

private:
    static constexpr std::size_t kMostAnswers = 512;
    struct Answer {
        FcPattern* pattern;
        FcResult result;
    };

    void startOver(const Generation& generation) {
        for (auto& table : m_tables) {
            for (auto& [key, answer] : table)
                if (answer.pattern) FcPatternDestroy(answer.pattern);
            table.clear();
        }
        m_generation = generation;
    }

    std::mutex m_mutex;
    Generation m_generation;
    bool m_closed = false;
    std::unordered_map<std::string, Answer> m_tables[2];
};

// The file, face index and family name that fontconfig gives for the font's family,
// weight and slant.
struct Face {
    QByteArray family, file;
    int index = 0;
};

std::optional<Face> faceOf(const QFont& font) {
    FcPattern* pattern = FcPatternCreate();
    const QByteArray family = font.family().toUtf8();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.constData()));
    FcPatternAddDouble(pattern, FC_WEIGHT, FcWeightFromOpenTypeDouble(font.weight()));
    FcPatternAddInteger(pattern, FC_SLANT, font.italic() ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    std::optional<Face> face;
    if (FcPattern* match = FcFontMatch(nullptr, pattern, &result)) {
        FcChar8* name = nullptr;
        FcChar8* file = nullptr;
        int index = 0;
        if (FcPatternGetString(match, FC_FAMILY, 0, &name) == FcResultMatch &&
            FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch &&
            FcPatternGetInteger(match, FC_INDEX, 0, &index) == FcResultMatch)
            face = Face{QByteArray(reinterpret_cast<const char*>(name)),
                        QByteArray(reinterpret_cast<const char*>(file)), index};
        FcPatternDestroy(match);
    }
    FcPatternDestroy(pattern);
    return face;
}

}  // namespace

FontMatchCounts fontMatchCounts() { return t_counts; }

void prepareFontMatches(const QList<QFont>& fonts) {
    QHash<QString, std::optional<Face>> faces;
    for (const QFont& font : fonts) {
        if (font.pixelSize() <= 0) continue;
        const QString faceKey =
            font.family() + u'\n' + QString::number(font.weight()) + u'\n' + QString::number(font.italic());
        auto found = faces.find(faceKey);
        if (found == faces.end()) found = faces.insert(faceKey, faceOf(font));
        if (!*found) continue;
        // The elements Qt's set-up of an engine asks with.
        FcPattern* pattern = FcPatternCreate();
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>((*found)->family.constData()));
        FcPatternAddString(pattern, FC_FILE, reinterpret_cast<const FcChar8*>((*found)->file.constData()));
        FcPatternAddInteger(pattern, FC_INDEX, (*found)->index);
        FcPatternAddDouble(pattern, FC_PIXEL_SIZE, font.pixelSize());
        FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
        FcDefaultSubstitute(pattern);
        FcResult result = FcResultNoMatch;
        if (FcPattern* match = FcFontMatch(nullptr, pattern, &result)) FcPatternDestroy(match);
        FcPatternDestroy(pattern);
    }
}

}  // namespace ts::design

// The definitions every caller in the program reaches instead of fontconfig's (FcFini
// below too). Only calls with the current configuration (null) are answered from memory;
// substitutions only of the pattern kind, which depend on the configuration's rules alone.
extern "C" FcBool FcConfigSubstitute(FcConfig* config, FcPattern* pattern, FcMatchKind kind) {
    using namespace ts::design;
    const SubstituteFunction substitute = fontconfigSubstitute();
    if (config || !pattern || kind != FcMatchPattern) return substitute(config, pattern, kind);
    std::optional<std::string> key = keyOf(pattern);
    if (!key) return substitute(config, pattern, kind);
    const Generation generation = currentGeneration();
    Answers& answers = Answers::shared();
    if (answers.use(Table::substitutions, *key, generation,
                    [pattern](const FcPattern* known, FcResult) { replaceElements(pattern, known); })) {
        ++t_counts.remembered;
        return FcTrue;
    }
    ++t_counts.answered;
    const FcBool done = substitute(config, pattern, kind);
    if (done && keyOf(pattern))
        answers.remember(Table::substitutions, std::move(*key), generation, FcPatternDuplicate(pattern), FcResultMatch);
    return done;
}

extern "C" FcPattern* FcFontMatch(FcConfig* config, FcPattern* pattern, FcResult* result) {
    using namespace ts::design;
    const MatchFunction match = fontconfigMatch();
    if (config || !pattern || !result) return match(config, pattern, result);
    std::optional<std::string> key = keyOf(pattern);
    if (!key) return match(config, pattern, result);
    const Generation generation = currentGeneration();
    Answers& answers = Answers::shared();
    FcPattern* known = nullptr;
    if (answers.use(Table::matches, *key, generation, [&](const FcPattern* answer, FcResult answered) {
            known = answer ? FcPatternDuplicate(answer) : nullptr;
            *result = answered;
        })) {
        ++t_counts.remembered;
        return known;
    }
    ++t_counts.answered;
    FcPattern* found = match(config, pattern, result);
    answers.remember(Table::matches, std::move(*key), generation, found ? FcPatternDuplicate(found) : nullptr, *result);
    return found;
}

// fontconfig's end, with what it answered given back first.
extern "C" void FcFini() {
    using namespace ts::design;
    Answers::shared().close();
    fontconfigFini()();
}
