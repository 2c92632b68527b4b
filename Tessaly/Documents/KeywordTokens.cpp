/*
 * Scans the lower-cased text once and cuts out a piece at each separator; a length test and the
 * stop-word set then decide whether it becomes a token.
 */
#include "Tessaly/Documents/KeywordTokens.h"

#include "System/Foundation/Text.h"

const QSet<QString>& keywordStopWords() {
    static const QSet<QString> words = [] {
        QSet<QString> set;
        for (const char* word :
             {"the",   "and",  "for",  "are",  "with",  "that",  "this", "from", "was",   "were", "will",
              "shall", "have", "has",  "had",  "not",   "but",   "you",  "your", "their", "its",  "any",
              "all",   "such", "may",  "can",  "which", "who",   "what", "when", "where", "how",  "into",
              "than",  "then", "them", "they", "been",  "being", "does", "did",  "our",   "out",  "about"})
            set.insert(QString::fromLatin1(word));
        return set;
    }();
    return words;
}

QStringList keywordTokens(const QString& text) {
    const QString lower = text.toLower();
    const QSet<QString>& stopWords = keywordStopWords();
    QStringList tokens;
    // Two separators in a row give an empty piece, which the length test drops. "don't" gives
    // "don", which is kept, and "t", which is too short.
    const auto keep = [&](qsizetype from, qsizetype to) {
        const QString piece = lower.mid(from, to - from);
        if (ts::graphemeCount(piece) >= 3 && !stopWords.contains(piece)) tokens << piece;
    };
    qsizetype start = 0;
    for (qsizetype i = 0; i < lower.size();) {
        char32_t c = lower[i].unicode();
        qsizetype width = 1;
        // A letter outside the basic plane takes two UTF-16 units and must be classified as one
        // code point, or its halves would split the word.
        if (lower[i].isHighSurrogate() && i + 1 < lower.size() && lower[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(lower[i], lower[i + 1]);
            width = 2;
        }
        if (!QChar::isLetterOrNumber(c) && !QChar::isMark(c)) {
            keep(start, i);
            start = i + width;
        }
        i += width;
    }
    // No separator follows the last piece, so it is kept here.
    keep(start, lower.size());
    return tokens;
}
