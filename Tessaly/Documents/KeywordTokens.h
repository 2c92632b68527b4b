#pragma once
// Lower-case keyword tokens of a text, for overlap tests (a task against the user's goals,
// a job title against the search keywords).
#include <QSet>
#include <QString>
#include <QStringList>

// The 44 common English words that are never tokens.
const QSet<QString>& keywordStopWords();

// The text lower-cased and split at every character that is not a letter, mark or number
// (of any script); the pieces of three or more characters that are not stop words, in
// order, repeats kept.
QStringList keywordTokens(const QString& text);
