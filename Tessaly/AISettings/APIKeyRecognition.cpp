#include "Tessaly/AISettings/APIKeyRecognition.h"

#include "System/Foundation/Text.h"

#include <QRegularExpression>
#include <QTextBoundaryFinder>
#include <algorithm>
#include <set>

namespace {

using P = CorvaneProvider;

bool isLetterOrDigit(char32_t c) {
    switch (QChar::category(c)) {
    case QChar::Letter_Uppercase:
    case QChar::Letter_Lowercase:
    case QChar::Letter_Titlecase:
    case QChar::Letter_Modifier:
    case QChar::Letter_Other:
    case QChar::Mark_NonSpacing:
    case QChar::Mark_SpacingCombining:
    case QChar::Mark_Enclosing:
    case QChar::Number_DecimalDigit:
    case QChar::Number_Letter:
    case QChar::Number_Other: return true;
    default: return false;
    }
}

bool isSpaceOrBreak(char32_t c) {
    if (c == u'\t' || (c >= 0x0A && c <= 0x0D) || c == 0x85) return true;
    const auto cat = QChar::category(c);
    return cat == QChar::Separator_Space || cat == QChar::Separator_Line || cat == QChar::Separator_Paragraph;
}

bool isPunctuation(char32_t c) {
    switch (QChar::category(c)) {
    case QChar::Punctuation_Connector:
    case QChar::Punctuation_Dash:
    case QChar::Punctuation_Open:
    case QChar::Punctuation_Close:
    case QChar::Punctuation_InitialQuote:
    case QChar::Punctuation_FinalQuote:
    case QChar::Punctuation_Other: return true;
    default: return false;
    }
}

char32_t firstScalar(QStringView g) { return g.isEmpty() ? 0 : g.toUcs4().value(0); }

bool isSeparator(QStringView g) {
    const char32_t c = firstScalar(g);
    static const QString separators = QStringLiteral("\"'`{}[](),;=<>");
    return isSpaceOrBreak(c) || (c < 0x10000 && separators.contains(QChar(c)) && g.size() == 1);
}

// The text cut into user-perceived characters, with their offsets.
struct Graphemes {
    QString text;
    QList<qsizetype> starts;  // one per character, plus the text's end
    explicit Graphemes(QString t) : text(std::move(t)) {
        QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
        starts.append(0);
        while (finder.toNextBoundary() > 0) starts.append(finder.position());
        if (starts.last() != text.size()) starts.append(text.size());
        if (text.isEmpty()) starts = {0};
    }
    qsizetype count() const { return starts.size() - 1; }
    QStringView at(qsizetype i) const { return QStringView(text).mid(starts[i], starts[i + 1] - starts[i]); }
    QString span(qsizetype from, qsizetype to) const { return text.mid(starts[from], starts[to] - starts[from]); }
    // The character that holds the offset.
    qsizetype indexOf(qsizetype offset) const {
        return std::upper_bound(starts.begin(), starts.end(), offset) - starts.begin() - 1;
    }
};

struct Token {
    qsizetype from;  // characters, [from, to)
    qsizetype to;
};

}  // namespace

bool APIKeyPattern::allows(QStringView character) const {
    for (char32_t c : character.toUcs4())
        if (!isLetterOrDigit(c) && !(c < 0x10000 && extraChars.contains(QChar(c)))) return false;
    return !character.isEmpty();
}

const QList<APIKeyPattern>& APIKeyPattern::patterns() {
    static const QList<APIKeyPattern> rows{
        {QStringLiteral("sk-proj-"), P::openAI, 50, 300, QStringLiteral("-_")},
        {QStringLiteral("sk-ant-"), P::anthropic, 50, 200, QStringLiteral("-_")},
        {QStringLiteral("sk-or-"), P::openRouter, 40, 200, QStringLiteral("-_")},
        {QStringLiteral("gsk_"), P::groq, 40, 200, QStringLiteral("_")},
        {QStringLiteral("hf_"), P::huggingFace, 20, 200, QStringLiteral("_")},
        {QStringLiteral("sk-lm-"), P::lmStudio, 20, 200, QStringLiteral("-_:")},
        {QStringLiteral("oll-"), P::ollamaLocal, 20, 200, QStringLiteral("-_")},
        {QStringLiteral("sk-"), P::openAI, 40, 300, QStringLiteral("-_")},
    };
    return rows;
}

APIKeyValidator::ValidationResult APIKeyValidator::validate(const QString& key, CorvaneProvider provider) {
    const auto& rows = APIKeyPattern::patterns();
    const qsizetype n = ts::graphemeCount(key);
    auto check = [](bool ok, QString message) {
        return ok ? ValidationResult{true, std::nullopt} : ValidationResult{false, std::move(message)};
    };
    auto prefixed = [&](int row, qint64 min, const QString& name, const QString& noun) {
        return check(
            key.startsWith(rows[row].prefix) && n >= min,
            QStringLiteral("%1 %2 start with '%3' and are %4+ characters").arg(name, noun, rows[row].prefix).arg(min));
    };
    if (key.isEmpty()) return {false, QStringLiteral("Key is empty")};
    switch (provider) {
    case P::openAI: return prefixed(7, 40, QStringLiteral("OpenAI"), QStringLiteral("keys"));
    case P::anthropic: return prefixed(1, 50, QStringLiteral("Anthropic"), QStringLiteral("keys"));
    case P::groq: return prefixed(3, 40, QStringLiteral("Groq"), QStringLiteral("keys"));
    case P::openRouter: return prefixed(2, 40, QStringLiteral("OpenRouter"), QStringLiteral("keys"));
    case P::huggingFace: return prefixed(4, 20, QStringLiteral("HuggingFace"), QStringLiteral("tokens"));
    case P::ollamaLocal: return check(n >= 10, QStringLiteral("Ollama cloud keys should be 10+ characters"));
    case P::lmStudio: return check(n >= 10, QStringLiteral("LM Studio tokens should be 10+ characters"));
    default: return check(n >= 10, QStringLiteral("Key seems too short"));
    }
}

QList<DetectedAPIKey> extractAPIKeys(const QString& text) {
    QString flat = text;
    flat.replace(u'\n', u' ').replace(u'\r', u' ');
    const Graphemes g(flat);

    QList<Token> tokens;
    for (qsizetype i = 0; i < g.count();) {
        while (i < g.count() && isSeparator(g.at(i))) ++i;
        qsizetype j = i;
        while (j < g.count() && !isSeparator(g.at(j))) ++j;
        qsizetype from = i, to = j;
        while (from < to && isPunctuation(firstScalar(g.at(from)))) ++from;
        while (to > from && isPunctuation(firstScalar(g.at(to - 1)))) --to;
        if (to > from) tokens.append({from, to});
        i = j;
    }

    QList<DetectedAPIKey> found;
    std::set<P> providers;
    QList<Token> taken;  // the characters some row took
    auto isTaken = [&](qsizetype at) {
        return std::any_of(taken.cbegin(), taken.cend(), [&](const Token& t) { return at >= t.from && at < t.to; });
    };
    auto add = [&](const APIKeyPattern& row, const QString& key, Token range) {
        found.append({QUuid::createUuid(), key, row.provider, APIKeyValidator::validate(key, row.provider)});
        providers.insert(row.provider);
        taken.append(range);
    };

    for (const APIKeyPattern& row : APIKeyPattern::patterns()) {
        for (const Token& token : tokens) {
            if (providers.count(row.provider)) break;
            const qsizetype length = token.to - token.from;
            if (length < row.minLength || length > row.maxLength) continue;
            if (!g.span(token.from, token.to).startsWith(row.prefix) || isTaken(token.from)) continue;
            qsizetype end = token.to;
            while (end > token.from && !row.allows(g.at(end - 1))) --end;
            if (end - token.from < row.minLength) continue;
            add(row, g.span(token.from, end), token);
        }
    }

    for (const APIKeyPattern& row : APIKeyPattern::patterns()) {
        if (providers.count(row.provider)) continue;
        // The first occurrence of the prefix that no earlier row took.
        qsizetype start = -1;
        for (qsizetype offset = flat.indexOf(row.prefix); offset >= 0; offset = flat.indexOf(row.prefix, offset + 1)) {
            const qsizetype at = g.indexOf(offset);
            if (g.starts[at] == offset && !isTaken(at)) {
                start = at;
                break;
            }
        }
        if (start < 0) continue;
        qsizetype counted = 0;
        qsizetype end = start;
        for (qsizetype i = start; i < g.count() && counted < row.maxLength; ++i) {
            const QStringView c = g.at(i);
            if (c == u" " || c == u"\t") continue;
            if (!row.allows(c) || isTaken(i)) break;
            ++counted;
            end = i + 1;
        }
        if (counted < row.minLength) continue;
        QString key = g.span(start, end);
        key.remove(u' ').remove(u'\t');
        add(row, key, {start, end});
    }
    return found;
}

QString maskedAPIKey(const QString& key) {
    const qsizetype n = ts::graphemeCount(key);
    const qsizetype bullets = std::clamp<qsizetype>(n - 10, 0, 20);
    if (n <= 10) return QString(n, QChar(0x2022));
    return ts::graphemePrefix(key, 6) + QString(bullets, QChar(0x2022)) + ts::graphemeSuffix(key, 4);
}

QString maskAPIKeys(const QString& text, const QList<DetectedAPIKey>& keys) {
    QString masked = text;
    for (const DetectedAPIKey& key : keys) masked.replace(key.rawKey, maskedAPIKey(key.rawKey));
    // A key the second pass joined over spaces or lines: each piece of it, without the
    // punctuation around it, is masked where it stands.
    static const QRegularExpression spaces(QStringLiteral("\\s+"));
    for (QString piece : text.split(spaces, Qt::SkipEmptyParts)) {
        while (!piece.isEmpty() && isPunctuation(piece.front().unicode())) piece.remove(0, 1);
        while (!piece.isEmpty() && isPunctuation(piece.back().unicode())) piece.chop(1);
        if (piece.size() < 4) continue;
        for (const DetectedAPIKey& key : keys)
            if (key.rawKey.contains(piece)) masked.replace(piece, QString(piece.size(), QChar(0x2022)));
    }
    return masked;
}
