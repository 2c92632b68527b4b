#pragma once
// Reads RSS 2.0, RSS 1.0 and Atom documents in one tolerant pass: any element named
// "item" or "entry" opens an entry and a fixed set of child names fills it. Element
// names keep their prefixes (namespace processing is off) and match in any case;
// external entities are never loaded. Malformed input yields the entries finished
// before the first error. Pure and synchronous; any thread.
#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QUrl>
#include <optional>

namespace FeedParser {

struct Entry {
    QString id;     // guid, id, the link text, the title
    QString title;  // plain text, never empty
    std::optional<QUrl> link;
    std::optional<QDateTime> date;
    QString summary;  // plain text on one line, at most 400 characters
    bool operator==(const Entry&) const = default;
};

// The entries of the raw response body in document order; never fails.
QList<Entry> parse(const QByteArray& body);

// A feed date: internet date-time (with or without fraction), the RFC 822 forms, the
// ISO form with a "+hhmm" zone, or a bare day (midnight in the device's zone).
std::optional<QDateTime> date(const QString& text);

}  // namespace FeedParser
