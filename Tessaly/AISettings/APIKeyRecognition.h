#pragma once
// Finding AI-provider API keys in free text (pasted, or recognised in a picture) and
// telling which provider each belongs to. Lengths count user-perceived characters;
// "letters and digits" are every character of the categories L, M and N.
//
// A token, or a stretch of text, gives at most one key: the first row of the table that
// takes it. Later rows pass over what an earlier row took, so one secret is never offered
// under a second provider.
#include "Tessaly/AI/CorvaneProvider.h"

#include <QList>
#include <QString>
#include <QUuid>
#include <optional>

struct APIKeyPattern {
    QString prefix;
    CorvaneProvider provider;
    qint64 minLength;
    qint64 maxLength;
    QString extraChars;  // allowed besides letters and digits

    // Whether every scalar of the character (a grapheme) is allowed.
    bool allows(QStringView character) const;
    // The eight rows, in the order they are tried.
    static const QList<APIKeyPattern>& patterns();
};

namespace APIKeyValidator {
struct ValidationResult {
    bool isValid = false;
    std::optional<QString> message;
    bool operator==(const ValidationResult&) const = default;
};
ValidationResult validate(const QString& key, CorvaneProvider provider);
}  // namespace APIKeyValidator

struct DetectedAPIKey {
    QUuid id;
    QString rawKey;
    CorvaneProvider provider;
    APIKeyValidator::ValidationResult validation;
};

QList<DetectedAPIKey> extractAPIKeys(const QString& text);

// The key for showing: its first 6 characters, min(n - 10, 20) bullets, its last 4.
QString maskedAPIKey(const QString& key);
// The text with every key found in it shown masked.
QString maskAPIKeys(const QString& text, const QList<DetectedAPIKey>& keys);
