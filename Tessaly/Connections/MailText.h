#pragma once
// Mail text decoding: header fields, RFC 2047 encoded words, quoted-printable, character
// sets and a one-line plain-text snippet of a message body, MIME read with GMime. Pure
// functions; what cannot be decoded is passed on unchanged, and a body that cannot be
// read gives no snippet.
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
// A header value with its RFC 2047 encoded words decoded (adjacent words joined before
// their bytes become text, so a character split between them survives).
QString decodeEncodedWords(const QString& value);
// Quoted-printable text to bytes; soft line breaks removed, bad escapes kept.
QByteArray decodeQuotedPrintable(const QString& text);
// Bytes in a character set: Windows-1252 for the Latin-1 family; UTF-8 (then
// Windows-1252) when the name is empty, UTF-8 or unknown; any other set by its name
// (Shift_JIS, ISO-2022-JP, GB2312, KOI8-R...), none when the bytes are not text in it.
std::optional<QString> decodeText(const QByteArray& bytes, const QString& charset);
// The snippet of a message from its header (at least its Content-Type and
// Content-Transfer-Encoding fields) and the start of its body: the first plain-text body
// of its MIME tree (else the first HTML one, its visible text), attachments skipped,
// decoded from its transfer encoding and character set, on one line, at most `limit`
// characters. Empty when the message has no such body or it does not decode.
QString messageSnippet(const QByteArray& header, const QByteArray& body, int limit);
// The snippet of a body whose header is unknown: a multipart boundary, quoted-printable
// escapes and HTML are recognised from the body itself.
QString bodySnippet(const QByteArray& body, int limit);

// A From field (encoded words decoded) split into display name and address; an address
// with a comment and no angle brackets ("jdoe@example.test (John Doe)") takes the comment
// as its name.
struct Mailbox {
    QString name;
    QString address;
    bool operator==(const Mailbox&) const = default;
};
Mailbox splitMailbox(const QString& from);
