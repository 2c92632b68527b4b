#include "Tessaly/Design/Screens/FontMatchCache.h"

#include "Tessaly/Design/Screens/KeptFiles.h"

#include <QDataStream>
#include <QHash>
#include <QtGlobal>
#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <fontconfig/fontconfig.h>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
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

// The value's place among the font's values of the element, if it has one.
std::optional<int> placeInFont(const FcPattern* font, const char* object, const FcValue& value) {
    FcValue candidate;
    for (int i = 0; font && FcPatternGet(font, object, i, &candidate) == FcResultMatch; ++i)
        if (FcValueEqual(candidate, value)) return i;
    return std::nullopt;
}

// The pattern's elements, values and bindings written out exactly; none for a pattern with
// a "same" binding (which the public interface cannot add back) or with values other than
// text, numbers and truth values, except those that the element of `font` has (a match's
// character set, say), which are written as their place there.
std::optional<std::string> keyOf(const FcPattern* pattern, const FcPattern* font = nullptr) {
    std::string key;
    key.reserve(4096);
    bool simple = true;
    forEachObject(pattern, [&](FcPatternIter& it) {
        if (!simple) return;
        const char* object = FcPatternIterGetObject(pattern, &it);
        key += object;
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
            case FcTypeDouble: {
                // Exact, and the same in every locale.
                const auto written = std::to_chars(number, number + sizeof number, value.u.d, std::chars_format::hex);
                key += 'D';
                key.append(number, written.ptr);
                break;
            }
            default:
                if (const std::optional<int> place = placeInFont(font, object, value))
                    key += 'F' + std::to_string(*place);
                else
                    simple = false;
                break;
            }
            key += ';';
        }
        key += '\n';
    });
    if (!simple) return std::nullopt;
    return key;
}

// Reads the text `keyOf` wrote (of `font`'s values, if it wrote any), giving `add` each
// element's name, binding and value in turn: false for text it cannot have written or when
// `add` refuses a value.
template <typename Add>
bool readKey(std::string_view key, const FcPattern* font, Add add) {
    const auto fail = [] { return false; };
    std::size_t at = 0;
    while (at < key.size()) {
        const std::size_t equals = key.find('=', at);
        if (equals == std::string_view::npos || equals == at || equals - at > 64) return fail();
        const std::string object(key.substr(at, equals - at));
        if (!std::all_of(object.begin(), object.end(), [](char c) { return std::isalnum(uchar(c)) || c == '_'; }))
            return fail();
        at = equals + 1;
        while (at < key.size() && key[at] != '\n') {
            if (key.size() - at < 3 || (key[at] != 'w' && key[at] != 's')) return fail();
            const bool weak = key[at] == 'w';
            const char type = key[at + 1];
            at += 2;
            FcValue value{};
            const char* const begin = key.data() + at;
            const char* const end = key.data() + key.size();
            std::from_chars_result read{begin, std::errc::invalid_argument};
            switch (type) {
            case 'S': {
                const std::size_t nul = key.find('\0', at);
                if (nul == std::string_view::npos) return fail();
                value.type = FcTypeString;
                value.u.s = reinterpret_cast<const FcChar8*>(begin);
                read = {key.data() + nul + 1, std::errc()};
                break;
            }
            case 'I':
                value.type = FcTypeInteger;
                read = std::from_chars(begin, end, value.u.i);
                break;
            case 'B':
                value.type = FcTypeBool;
                read = std::from_chars(begin, end, value.u.b);
                break;
            case 'D':
                value.type = FcTypeDouble;
                read = std::from_chars(begin, end, value.u.d, std::chars_format::hex);
                break;
            case 'F': {
                int place = -1;
                read = std::from_chars(begin, end, place);
                if (read.ec == std::errc() &&
                    (place < 0 || !font || FcPatternGet(font, object.c_str(), place, &value) != FcResultMatch))
                    return fail();
                break;
            }
            default: return fail();
            }
            if (read.ec != std::errc() || read.ptr == end || *read.ptr != ';') return fail();
            if (!add(object.c_str(), weak, value)) return fail();
            at = std::size_t(read.ptr - key.data()) + 1;
        }
        if (at >= key.size()) return fail();
        ++at;
    }
    return true;
}

// The pattern `keyOf` wrote, or none for text it cannot have written.
FcPattern* patternOfKey(std::string_view key, const FcPattern* font = nullptr) {
    FcPattern* pattern = FcPatternCreate();
    const bool read = readKey(key, font, [pattern](const char* object, bool weak, const FcValue& value) {
        return weak ? FcPatternAddWeak(pattern, object, value, FcTrue) : FcPatternAdd(pattern, object, value, FcTrue);
    });
    if (read) return pattern;
    FcPatternDestroy(pattern);
    return nullptr;
}

// Whether `keyOf` can have written the text (of text, numbers and truth values alone).
bool isKeyText(std::string_view key) {
    return readKey(key, nullptr, [](const char*, bool, const FcValue&) { return true; });
}

// The bindings of the pattern's values, element after element: "w" weak, "s" strong and
// "=" the same as the value before (which no public call adds back).
std::string bindingsOf(const FcPattern* pattern) {
    std::string bindings;
    forEachObject(pattern, [&](FcPatternIter& it) {
        const int count = FcPatternIterValueCount(pattern, &it);
        for (int i = 0; i < count; ++i) {
            FcValue value;
            FcValueBinding binding = FcValueBindingStrong;
            FcPatternIterGetValue(pattern, &it, i, &value, &binding);
            bindings += binding == FcValueBindingWeak ? 'w' : binding == FcValueBindingStrong ? 's' : '=';
        }
    });
    return bindings;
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

// The current configuration's fonts by file and face, for many look-ups.
class FontsByFile {
public:
    FontsByFile() {
        for (const FcSetName set : {FcSetSystem, FcSetApplication}) {
            const FcFontSet* fonts = FcConfigGetFonts(nullptr, set);
            for (int i = 0; fonts && i < fonts->nfont; ++i) {
                FcChar8* name = nullptr;
                int face = 0;
                if (FcPatternGetString(fonts->fonts[i], FC_FILE, 0, &name) == FcResultMatch &&
                    FcPatternGetInteger(fonts->fonts[i], FC_INDEX, 0, &face) == FcResultMatch)
                    m_fonts.try_emplace(keyOf(reinterpret_cast<const char*>(name), face), fonts->fonts[i]);
            }
        }
    }
    const FcPattern* find(const std::string& file, int index) const {
        const auto found = m_fonts.find(keyOf(file.c_str(), index));
        return found == m_fonts.end() ? nullptr : found->second;
    }

private:
    static std::string keyOf(const char* file, int index) { return file + ('\0' + std::to_string(index)); }
    std::unordered_map<std::string, const FcPattern*> m_fonts;
};

enum Table { substitutions, matches };

constexpr std::size_t kMostAnswers = 512;

struct PatternDestroy {
    void operator()(FcPattern* pattern) const { FcPatternDestroy(pattern); }
};
using OwnedPattern = std::unique_ptr<FcPattern, PatternDestroy>;

// Answers as a file keeps them: the fonts' counts they were made with, each substitution's
// pattern in `keyOf`'s form, and each match by its font's file and face (none for no
// match) and its pattern in `keyOf`'s form of that font's values.
struct KeptAnswers {
    int systemFonts = -1, applicationFonts = -1;
    std::vector<std::pair<std::string, std::string>> substitutions;
    struct Match {
        std::string key;
        FcResult result = FcResultNoMatch;
        std::string file;
        int index = 0;
        std::string pattern;
        OwnedPattern answer;  // as remembered, to check the kept form against
    };
    std::vector<Match> matches;
};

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
            m_tables[table].emplace(key, Answer{answer, result}).second) {
            m_learned[table].insert(std::move(key));
            return;
        }
        if (answer) FcPatternDestroy(answer);
    }

    // Keeps an answer an earlier start kept (taking it over), for this generation.
    void adopt(Table table, std::string key, const Generation& generation, FcPattern* answer, FcResult result) {
        const std::lock_guard lock(m_mutex);
        if (!m_closed && !(generation == m_generation)) startOver(generation);
        // An answer made here already is the kept one: nothing to keep again.
        m_learned[table].erase(key);
        if (!m_closed && m_tables[table].size() < kMostAnswers &&
            m_tables[table].emplace(std::move(key), Answer{answer, result}).second)
            return;
        if (answer) FcPatternDestroy(answer);
    }

    // The generation's answers, written out, when fontconfig gave one since the last time.
    std::optional<KeptAnswers> takeLearned() {
        const std::lock_guard lock(m_mutex);
        if (m_closed || (m_learned[substitutions].empty() && m_learned[matches].empty())) return std::nullopt;
        for (auto& learned : m_learned) learned.clear();
        KeptAnswers kept;
        kept.systemFonts = m_generation.systemFonts;
        kept.applicationFonts = m_generation.applicationFonts;
        for (const auto& [key, answer] : m_tables[substitutions])
            if (std::optional<std::string> substituted = keyOf(answer.pattern))
                kept.substitutions.push_back({key, std::move(*substituted)});
        const FontsByFile fonts;
        for (const auto& [key, answer] : m_tables[matches]) {
            KeptAnswers::Match match{key, answer.result, {}, 0, {}, {}};
            FcChar8* file = nullptr;
            if (answer.pattern && (FcPatternGetString(answer.pattern, FC_FILE, 0, &file) != FcResultMatch ||
                                   FcPatternGetInteger(answer.pattern, FC_INDEX, 0, &match.index) != FcResultMatch))
                continue;
            if (file) match.file = reinterpret_cast<const char*>(file);
            if (answer.pattern) {
                std::optional<std::string> pattern = keyOf(answer.pattern, fonts.find(match.file, match.index));
                if (!pattern) continue;
                match.pattern = std::move(*pattern);
                match.answer.reset(FcPatternDuplicate(answer.pattern));
            }
            kept.matches.push_back(std::move(match));
        }
        return kept;
    }

    void forget() {
        const std::lock_guard lock(m_mutex);
        startOver(m_generation);
    }

    void close() {
        const std::lock_guard lock(m_mutex);
        startOver({});
        m_closed = true;
    }

private:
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
        for (auto& learned : m_learned) learned.clear();
        m_generation = generation;
    }

    std::mutex m_mutex;
    Generation m_generation;
    bool m_closed = false;
    std::unordered_set<std::string> m_learned[2];  // the answers made since the last restore or keep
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

// fontconfig's answer to a match, as kept, given the font it chose.
OwnedPattern restoredMatch(const KeptAnswers::Match& match, const FcPattern* font) {
    return OwnedPattern(font ? patternOfKey(match.pattern, font) : nullptr);
}

// A kept file holds a few hundred answers at most, of a few kilobytes each.
constexpr qint64 kMostKeptBytes = 8 << 20;
constexpr quint32 kMostKeptBlock = 64 << 10;

bool readText(QDataStream& in, std::string& text) {
    QByteArray block;
    if (!readKeptBlock(in, block) || block.size() > kMostKeptBlock) return false;
    text = block.toStdString();
    return true;
}

std::optional<KeptAnswers> readKeptAnswers(const QString& path, const QByteArray& fingerprint) {
    const std::optional<QByteArray> bytes = readKeptFile(path, kMostKeptBytes);
    if (!bytes) return std::nullopt;
    QDataStream in(*bytes);
    in.setVersion(QDataStream::Qt_6_4);
    if (!readKeptHeader(in, kFontMatchesMagic, kFontMatchesVersion, fingerprint)) return std::nullopt;
    quint32 count = 0;
    KeptAnswers kept;
    in >> kept.systemFonts >> kept.applicationFonts >> count;
    if (in.status() != QDataStream::Ok || count > kMostAnswers) return std::nullopt;
    kept.substitutions.resize(count);
    for (auto& [key, substituted] : kept.substitutions)
        if (!readText(in, key) || !readText(in, substituted)) return std::nullopt;
    in >> count;
    if (in.status() != QDataStream::Ok || count > kMostAnswers) return std::nullopt;
    kept.matches.resize(count);
    for (KeptAnswers::Match& match : kept.matches) {
        qint32 result = 0;
        if (!readText(in, match.key)) return std::nullopt;
        in >> result;
        if (!readText(in, match.file)) return std::nullopt;
        in >> match.index;
        if (!readText(in, match.pattern)) return std::nullopt;
        if (in.status() != QDataStream::Ok || result < FcResultMatch || result > FcResultOutOfMemory)
            return std::nullopt;
        match.result = FcResult(result);
    }
    if (!in.atEnd()) return std::nullopt;
    return kept;
}

}  // namespace

FontMatchCounts fontMatchCounts() { return t_counts; }

void forgetFontMatches() { Answers::shared().forget(); }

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

bool restoreFontMatches(const QString& path, const QByteArray& fingerprint) {
    const std::optional<KeptAnswers> kept = readKeptAnswers(path, fingerprint);
    const Generation generation = currentGeneration();
    if (!kept || kept->systemFonts != generation.systemFonts || kept->applicationFonts != generation.applicationFonts)
        return false;
    // Every answer is made again before any is taken: a file that names a font no longer
    // there, or text no key could be, gives none.
    std::vector<std::pair<std::string, OwnedPattern>> substituted, matched;
    for (const auto& [key, pattern] : kept->substitutions) {
        substituted.emplace_back(key, OwnedPattern(patternOfKey(pattern)));
        if (!substituted.back().second || !isKeyText(key)) return false;
    }
    const FontsByFile fonts;
    for (const KeptAnswers::Match& match : kept->matches) {
        if (!isKeyText(match.key)) return false;
        if (match.file.empty()) {
            matched.emplace_back(match.key, nullptr);
            continue;
        }
        matched.emplace_back(match.key, restoredMatch(match, fonts.find(match.file, match.index)));
        if (!matched.back().second) return false;
    }
    Answers& answers = Answers::shared();
    for (auto& [key, pattern] : substituted)
        answers.adopt(Table::substitutions, key, generation, pattern.release(), FcResultMatch);
    for (std::size_t i = 0; i < matched.size(); ++i)
        answers.adopt(Table::matches, matched[i].first, generation, matched[i].second.release(),
                      kept->matches[i].result);
    return true;
}

bool keepFontMatches(const QString& path, const QByteArray& fingerprint, QString* error) {
    std::optional<KeptAnswers> kept = Answers::shared().takeLearned();
    if (!kept) return true;
    // Only what comes back as fontconfig gave it is kept.
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out.setVersion(QDataStream::Qt_6_4);
        out << kFontMatchesMagic << kFontMatchesVersion << fingerprint << qint32(kept->systemFonts)
            << qint32(kept->applicationFonts);
        std::vector<const std::pair<std::string, std::string>*> substitutions;
        for (const auto& entry : kept->substitutions) {
            const OwnedPattern back(patternOfKey(entry.second));
            const OwnedPattern asked(patternOfKey(entry.first));
            if (back && asked && keyOf(back.get()) == entry.second && keyOf(asked.get()) == entry.first)
                substitutions.push_back(&entry);
        }
        out << quint32(substitutions.size());
        for (const auto* entry : substitutions)
            out << QByteArray::fromStdString(entry->first) << QByteArray::fromStdString(entry->second);
        std::vector<const KeptAnswers::Match*> matches;
        const FontsByFile fonts;
        for (const KeptAnswers::Match& match : kept->matches) {
            const OwnedPattern asked(patternOfKey(match.key));
            if (!asked || keyOf(asked.get()) != match.key) continue;
            const OwnedPattern again =
                match.file.empty() ? nullptr : restoredMatch(match, fonts.find(match.file, match.index));
            if (match.file.empty() ? !match.answer
                                   : match.answer && again && FcPatternEqual(match.answer.get(), again.get()) &&
                                         bindingsOf(again.get()) == bindingsOf(match.answer.get()))
                matches.push_back(&match);
        }
        out << quint32(matches.size());
        for (const auto* match : matches)
            out << QByteArray::fromStdString(match->key) << qint32(match->result)
                << QByteArray::fromStdString(match->file) << qint32(match->index)
                << QByteArray::fromStdString(match->pattern);
    }
    return writeKeptFile(path, bytes, error);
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
