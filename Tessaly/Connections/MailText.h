#pragma once
// Mail text decoding: header fields, RFC 2047 encoded words, quoted-printable, character
// sets and a one-line plain-text snippet of a message body. Pure functions; what cannot
// be decoded is passed on unchanged.
#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QString>
#include <optional>

// Header fields by lower-cased name; folded lines joined with one space, the later of
// two fields of one name kept.
QHash<QString, QString> parseHeaderFields(const QByteArray& header);
// An IMAP INTERNALDATE text ("5-Dec-2026 09:30:00 +0100") in UTC, or none.
std::optional<QDateTime> parseInternalDate(const QString& text);
// A header value with its RFC 2047 encoded words decoded.
QString decodeEncodedWords(const QString& value);
// Quoted-printable text to bytes; soft line breaks removed, bad escapes kept.
QByteArray decodeQuotedPrintable(const QString& text);
// Bytes in a character set: Windows-1252 for the Latin-1 family, else UTF-8 with
// Windows-1252 as the fallback.
std::optional<QString> decodeText(const QByteArray& bytes, const QString& charset);
// The visible text of a body (its plain part when multipart), on one line, at most
// `limit` characters.
QString bodySnippet(const QByteArray& body, int limit);

// The six HTML entities mail previews carry, replaced in a fixed order ("&amp;" before
// "&lt;", so "&amp;lt;" ends as "<").
QString replaceMailEntities(QString text);

// A From field (encoded words decoded) split into display name and address.
struct Mailbox {
    QString name;
    QString address;
    bool operator==(const Mailbox&) const = default;
};
Mailbox splitMailbox(const QString& from);
