#include "Tessaly/AI/CorvaneRedactor.h"

#include "System/Preferences/Preferences.h"

#include <QHash>
#include <QStringBuilder>
#include <algorithm>
#include <array>
#include <unicode/uchar.h>

namespace {

constexpr char16_t kOpen = 0x27E6;   // ⟦
constexpr char16_t kClose = 0x27E7;  // ⟧

// The issuers' published key shapes, then JSON Web Tokens.
const char16_t* const kSecret =
    u"\\b(?:"
    u"sk-(?:proj-|ant-)?[A-Za-z0-9_\\-]{16,}"
    u"|AIza[A-Za-z0-9_\\-]{30,}"
    u"|gh[pousr]_[A-Za-z0-9]{30,}"
    u"|xox[baprs]-[A-Za-z0-9\\-]{10,}"
    u"|gsk_[A-Za-z0-9]{20,}"
    u"|hf_[A-Za-z0-9]{20,}"
    u"|xai-[A-Za-z0-9]{20,}"
    u"|eyJ[A-Za-z0-9_\\-]{10,}\\.[A-Za-z0-9_\\-]{10,}\\.[A-Za-z0-9_\\-]{10,}"
    u")";
const char16_t* const kEmail = u"\\b[A-Z0-9._%+\\-]+@[A-Z0-9.\\-]+\\.[A-Z]{2,}\\b";
const char16_t* const kIban = u"\\b[A-Z]{2}\\d{2}(?:[ ]?[A-Z0-9]{4}){3,7}(?:[ ]?[A-Z0-9]{1,3})?\\b";
const char16_t* const kCard = u"\\b(?:\\d[ \\-]?){12,18}\\d\\b";
const char16_t* const kId = u"\\b\\d{3}-\\d{2}-\\d{4}\\b";
const char16_t* const kPhone = u"(?<![\\w])\\+?\\(?\\d[\\d\\s().\\-]{7,}\\d(?![\\w])";

std::shared_ptr<const icu::RegexPattern> compile(const char16_t* pattern) {
    UErrorCode status = U_ZERO_ERROR;
    UParseError parseError;
    std::shared_ptr<const icu::RegexPattern> compiled(
        icu::RegexPattern::compile(icu::UnicodeString(pattern), UREGEX_CASE_INSENSITIVE, parseError, status));
    // A rule that does not compile is a programming error.
    if (U_FAILURE(status) || !compiled) qFatal("masking rule does not compile: %s", u_errorName(status));
    return compiled;
}

bool always(const QString&) { return true; }

// A matcher for the pattern, made once per thread and reused; it keeps the pattern alive.
icu::RegexMatcher* matcherFor(const std::shared_ptr<const icu::RegexPattern>& pattern) {
    thread_local std::vector<std::pair<std::shared_ptr<const icu::RegexPattern>, std::unique_ptr<icu::RegexMatcher>>>
        made;
    for (const auto& [known, matcher] : made)
        if (known == pattern) return matcher.get();
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::RegexMatcher> matcher(pattern->matcher(status));
    if (U_FAILURE(status) || !matcher) return nullptr;
    matcher->useTransparentBounds(true);
    return made.emplace_back(pattern, std::move(matcher)).second.get();
}

// A character an e-mail-shaped match can hold besides its '@' (non-ASCII for the letters'
// case variants).
bool inAddressRun(char16_t c) {
    return c >= 0x80 || (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'.' ||
           c == u'_' || c == u'%' || c == u'+' || c == u'-';
}

bool isAsciiWord(char16_t c) {
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_';
}
bool isAsciiLetter(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }

// The e-mail pattern's search of a region of ASCII text whose neighbours are ASCII too, as
// the pattern's matcher goes with transparent bounds: each start in order, the local part
// up to the '@', then the longest domain that leaves a dot and two or more letters ending
// at a word boundary.
void findAsciiEmails(const QString& text, qsizetype from, qsizetype to,
                     std::vector<std::pair<qsizetype, qsizetype>>& out) {
    const char16_t* t = reinterpret_cast<const char16_t*>(text.utf16());
    const qsizetype size = text.size();
    auto boundary = [&](qsizetype i) { return (i < size && isAsciiWord(t[i])) != (i > 0 && isAsciiWord(t[i - 1])); };
    auto local = [](char16_t c) { return isAsciiWord(c) || c == u'.' || c == u'%' || c == u'+' || c == u'-'; };
    auto domain = [](char16_t c) { return isAsciiWord(c) ? c != u'_' : c == u'.' || c == u'-'; };
    for (qsizetype p = from; p < to; ++p) {
        if (!local(t[p]) || !boundary(p)) continue;
        qsizetype at = p;
        while (at < to && local(t[at])) ++at;
        if (at == to || t[at] != u'@') continue;
        qsizetype domainEnd = at + 1;
        while (domainEnd < to && domain(t[domainEnd])) ++domainEnd;
        qsizetype end = -1;
        for (qsizetype dot = domainEnd - 1; dot >= at + 2 && end < 0; --dot) {
            if (t[dot] != u'.') continue;
            qsizetype letters = dot + 1;
            while (letters < to && isAsciiLetter(t[letters])) ++letters;
            for (qsizetype e = letters; e >= dot + 3; --e)
                if (boundary(e)) {
                    end = e;
                    break;
                }
        }
        if (end < 0) continue;
        out.emplace_back(p, end - p);
        p = end - 1;
    }
}

// The decimal digits of the text (any script's digits), in order.
std::vector<int> digits(const QString& text) {
    std::vector<int> out;
    for (const char32_t c : text.toUcs4())
        if (u_isdigit(static_cast<UChar32>(c))) out.push_back(u_charDigitValue(static_cast<UChar32>(c)));
    return out;
}

// How many decimal digits (any script's, as \\d matches) the text holds, counted up to `count`.
int digitCount(const QString& text, int count) {
    int found = 0;
    const char16_t* p = reinterpret_cast<const char16_t*>(text.utf16());
    const char16_t* const end = p + text.size();
    while (p < end && found < count) {
        const char16_t c = *p++;
        if (c < 0x80) {
            found += c >= u'0' && c <= u'9';
            continue;
        }
        UChar32 code = c;
        if (QChar::isHighSurrogate(c) && p < end && QChar::isLowSurrogate(*p)) code = QChar::surrogateToUcs4(c, *p++);
        if (u_isdigit(code)) ++found;
    }
    return found;
}

// The longest run of characters a key shape can hold: ASCII letters, digits, '_', '-',
// '.', and (for the letters' case variants) any non-ASCII.
int longestKeyRun(const QString& text) {
    static constexpr auto keyish = [] {
        std::array<bool, 128> table{};
        for (char16_t c = 0; c < 128; ++c)
            table[c] = (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_' ||
                       c == u'-' || c == u'.';
        return table;
    }();
    int run = 0, longest = 0;
    const char16_t* p = reinterpret_cast<const char16_t*>(text.utf16());
    for (const char16_t* const end = p + text.size(); p < end; ++p) {
        if (*p >= 0x80 || keyish[*p]) {
            ++run;
        } else {
            longest = std::max(longest, run);
            run = 0;
        }
    }
    return std::max(longest, run);
}

}  // namespace

const std::vector<CorvaneRedactor::Rule>& CorvaneRedactor::rules() {
    static const std::vector<Rule> built{
        // The shortest key shape (xox?-, ten more) is 15 characters.
        {QStringLiteral("SECRET"), compile(kSecret), always, 0, 0, 15},
        {QStringLiteral("EMAIL"), compile(kEmail), always, 0, u'@', 0, u'@', findAsciiEmails},
        {QStringLiteral("IBAN"), compile(kIban), always, 2},
        {QStringLiteral("CARD"), compile(kCard), passesLuhn, 13},
        {QStringLiteral("ID"), compile(kId), always, 9, u'-'},
        {QStringLiteral("PHONE"), compile(kPhone), isPhoneNumber, 9},
    };
    return built;
}

CorvaneRedactor::Masked CorvaneRedactor::mask(const QString& input, const Mapping& given) {
    Masked result{input, given};
    const std::vector<Rule>& all = rules();
    // Made when the first match is found: most texts hold none.
    bool started = false;
    std::vector<int> counters;
    auto start = [&] {
        started = true;
        counters.assign(all.size(), 0);
        for (const auto& [token, detail] : given) {
            const QStringList pieces = token.mid(1).split(u'_', Qt::SkipEmptyParts);
            if (pieces.isEmpty()) continue;
            for (size_t r = 0; r < all.size(); ++r)
                if (all[r].label == pieces.first()) counters[r] += 1;
        }
    };
    // The token of a detail already in the mapping: the mapping is searched while it is
    // short, a table by detail is made once it grows.
    std::optional<QHash<QString, QString>> reverse;
    auto tokenOf = [&](const QString& matched) -> QString {
        if (!reverse) {
            if (result.mapping.size() <= 8) {
                for (const auto& [token, detail] : std::as_const(result.mapping))
                    if (detail == matched) return token;
                return {};
            }
            reverse.emplace();
            for (const auto& [token, detail] : std::as_const(result.mapping))
                if (!reverse->contains(detail)) reverse->insert(detail, token);
        }
        return reverse->value(matched);
    };
    // What the rules need of the text, counted once while the text stays as it is.
    int digitsFound = -1, keyRun = -1;
    int mostDigits = 0;
    for (const Rule& rule : all) mostDigits = std::max(mostDigits, rule.minDigits);
    for (size_t r = 0; r < all.size(); ++r) {
        const Rule& rule = all[r];
        if (rule.needs && !result.text.contains(QChar(rule.needs))) continue;
        if (rule.minDigits > 0) {
            if (digitsFound < 0) digitsFound = digitCount(result.text, mostDigits);
            if (digitsFound < rule.minDigits) continue;
        }
        if (rule.minKeyRun > 0) {
            if (keyRun < 0) keyRun = longestKeyRun(result.text);
            if (keyRun < rule.minKeyRun) continue;
        }
        const auto found = find(rule, result.text);
        for (auto m = found.rbegin(); m != found.rend(); ++m) {
            const QString matched = result.text.mid(m->first, m->second);
            if (matched.startsWith(QChar(kOpen))) continue;  // an existing token
            if (!rule.validate(matched)) continue;
            if (!started) start();
            QString token = tokenOf(matched);
            if (token.isEmpty()) {
                const int number = ++counters[r];
                token = QChar(kOpen) % rule.label % u'_' % QString::number(number) % QChar(kClose);
                result.mapping.append({token, matched});
                if (reverse) reverse->insert(matched, token);
            }
            result.text.replace(m->first, m->second, token);
            digitsFound = keyRun = -1;
        }
    }
    return result;
}

std::vector<std::pair<qsizetype, qsizetype>> CorvaneRedactor::find(const Rule& rule, const QString& text) {
    std::vector<std::pair<qsizetype, qsizetype>> out;
    // Set to read the text in place when first needed: the matcher only holds the text
    // during this call.
    icu::RegexMatcher* matcher = nullptr;
    UErrorCode status = U_ZERO_ERROR;
    auto useMatcher = [&] {
        if (matcher) return true;
        matcher = matcherFor(rule.regex);
        if (!matcher) return false;
        matcher->reset(
            icu::UnicodeString(false, reinterpret_cast<const UChar*>(text.utf16()), static_cast<int32_t>(text.size())));
        return true;
    };
    auto collect = [&] {
        while (matcher->find(status) && U_SUCCESS(status)) {
            const int32_t start = matcher->start(status);
            const int32_t end = matcher->end(status);
            if (U_FAILURE(status)) return;
            out.emplace_back(start, end - start);
        }
    };
    if (!rule.around) {
        if (!useMatcher()) return out;
        collect();
    } else {
        // A match lies in the run around its one anchor, and runs are searched in order
        // from the end of the last match, as one search of the whole text goes.
        qsizetype from = 0;
        for (qsizetype at = text.indexOf(QChar(rule.around)); at >= 0 && U_SUCCESS(status);
             at = text.indexOf(QChar(rule.around), at + 1)) {
            qsizetype runStart = at, runEnd = at + 1;
            bool ascii = true;
            while (runStart > 0 && inAddressRun(text[runStart - 1].unicode()))
                ascii = text[--runStart].unicode() < 0x80 && ascii;
            while (runEnd < text.size() && inAddressRun(text[runEnd].unicode()))
                ascii = text[runEnd++].unicode() < 0x80 && ascii;
            const qsizetype start = std::max(runStart, from);
            if (start >= runEnd) continue;
            const size_t before = out.size();
            // An ASCII run's neighbours are ASCII too (anything else would extend the run).
            if (ascii && rule.asciiSearch) {
                rule.asciiSearch(text, start, runEnd, out);
            } else {
                if (!useMatcher()) return out;
                matcher->region(start, runEnd, status);
                collect();
            }
            if (out.size() > before) from = out.back().first + out.back().second;
        }
    }
    if (matcher) {
        static const icu::UnicodeString none;
        matcher->reset(none);
    }
    return out;
}

QString CorvaneRedactor::unmask(const QString& text, const Mapping& mapping) {
    QString out = text;
    if (mapping.size() == 1) return out.replace(mapping.front().first, mapping.front().second);
    Mapping longestFirst = mapping;
    std::stable_sort(longestFirst.begin(), longestFirst.end(),
                     [](const auto& a, const auto& b) { return a.first.size() > b.first.size(); });
    for (const auto& [token, detail] : std::as_const(longestFirst)) out.replace(token, detail);
    return out;
}

bool CorvaneRedactor::passesLuhn(const QString& match) {
    const std::vector<int> d = digits(match);
    if (d.size() < 13 || d.size() > 19) return false;
    int sum = 0;
    bool doubleIt = false;
    for (auto it = d.rbegin(); it != d.rend(); ++it) {
        int v = *it;
        if (doubleIt) {
            v *= 2;
            if (v > 9) v -= 9;
        }
        sum += v;
        doubleIt = !doubleIt;
    }
    return sum % 10 == 0;
}

bool CorvaneRedactor::isPhoneNumber(const QString& match) {
    const size_t n = digits(match).size();
    return n >= 9 && n <= 15;
}

bool CorvaneRedactor::isMaskingEnabled() { return isMaskingEnabled(ts::Preferences::standard()); }

bool CorvaneRedactor::isMaskingEnabled(const ts::Preferences& preferences) {
    static const QString key = QString::fromLatin1(kMaskKey);
    return preferences.boolValue(key, true);
}

std::optional<bool> CorvaneRedactor::cloudConsent() { return cloudConsent(ts::Preferences::standard()); }

std::optional<bool> CorvaneRedactor::cloudConsent(const ts::Preferences& preferences) {
    static const QString key = QString::fromLatin1(kConsentKey);
    return preferences.boolValue(key);
}
