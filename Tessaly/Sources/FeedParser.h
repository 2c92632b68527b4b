#pragma once
// Reads RSS 2.0, RSS 1.0 and Atom documents in one tolerant pass: any element named
// "item" or "entry" opens an entry and a fixed set of child names fills it. Element
// names keep their prefixes (namespace processing is off) and match in any case;
// external entities are never loaded, HTML's named entities are read as their
// characters. Links are resolved against xml:base and the feed's own address. Fields
// inside an entry's source and author are theirs, not the entry's. Malformed input
// yields the entries finished before the first error. Pure and synchronous; any thread.
#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QUrl>
#include <optional>

namespace FeedParser {

struct Entry {
    QString id;     // guid, id, the link text, the title
    QString title;  // plain text cleaned as a title from outside (ts::cleanOutsideText), never empty
    std::optional<QUrl> link;
    std::optional<QDateTime> date;
    QString summary;  // plain text on one line, cleaned, at most 400 characters
    bool operator==(const Entry&) const = default;
};

struct Result {
    QList<Entry> entries;  // in document order
    bool complete = true;  // false: the document broke off before its root element closed
};

// The entries of the raw response body; `address` is where it was fetched from (the
// base of relative links). Never fails.
Result read(const QByteArray& body, const QUrl& address = {});
// The entries alone.
QList<Entry> parse(const QByteArray& body, const QUrl& address = {});

// A feed date: internet date-time (seconds and fraction optional, "T" or a space, zone
// "Z", "+hh:mm" or "+hhmm"), RFC 822 (weekday and seconds optional, two- or four-digit
// year, numeric zone or a name such as GMT, Z or EST), or a bare day (its midnight UTC).
std::optional<QDateTime> date(const QString& text);

}  // namespace FeedParser
