// Fetched bytes become items by kind; watched pages are reduced to their meaningful
// lines, digested and compared.
#include "System/Foundation/Text.h"
#include "Tessaly/Sources/FeedParser.h"
#include "Tessaly/Sources/ICSParser.h"
#include "Tessaly/Sources/JobBoardParser.h"
#include "Tessaly/Sources/SourceHub.h"

#include <QCryptographicHash>
#include <QRegularExpression>
#include <QStringDecoder>

namespace {

// Applied to the text left after the markup is stripped, not to the fetched bytes.
constexpr qsizetype pageTextLimit = 40000;
constexpr int calendarEventLimit = 200;
// Seconds around the moment of parsing: one day back, and below 180 days ahead (180 × 86400).
constexpr qint64 calendarPast = 86400;
constexpr qint64 calendarAhead = 15552000;
constexpr qsizetype summaryLimit = 600;

// UTF-8, else ISO Latin-1.
QString decodedText(const QByteArray& bytes) {
    // Stateless makes a character cut off at the end count as an error, instead of being held back
    // for a next call.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError()) return text;
    // Latin-1 has a character for each byte, so this cannot fail: a lone byte E9, invalid as
    // UTF-8, becomes é.
    return QString::fromLatin1(bytes);
}

// The source's id is part of the item's id, so the same key in two sources gives two items. The
// first-seen time is provisional: merge() puts back the earlier one for an item it already knows.
SourceItem newItem(const DataSource& source, const QString& key, const QDateTime& now) {
    SourceItem item;
    item.id = sourceItemID(source.id, key);
    item.sourceID = source.id;
    item.firstSeen = now;
    return item;
}

// The address the feed was fetched from: the base of its relative links.
QUrl feedAddress(const DataSource& source, const SourceHosts& hosts) {
    // An input that does not resolve, or gives no address, leads to an empty base; the feed is
    // still parsed.
    try {
        return SourceResolver::resolve(source.input, source.kind, hosts).value_or(QUrl());
    } catch (...) {
        return {};
    }
}

SourceParseResult parseFeed(const QByteArray& bytes, const DataSource& source, const QDateTime& now,
                            const SourceHosts& hosts) {
    const FeedParser::Result read = FeedParser::read(bytes, feedAddress(source, hosts));
    const QList<FeedParser::Entry>& entries = read.entries;
    // Tested before completeness, so data without a single entry gets this message even when it
    // also breaks off.
    if (entries.isEmpty())
        throw SourceResolver::ResolveError::invalid(QStringLiteral("No feed entries were found at this address."));
    // A feed that breaks off is not taken in part.
    if (!read.complete)
        throw SourceResolver::ResolveError::invalid(
            QStringLiteral("The feed at this address is damaged or incomplete."));
    SourceParseResult result;
    for (const FeedParser::Entry& entry : entries) {
        // The entry's own id is the key, which lets merge() recognise the entry at the next fetch.
        SourceItem item = newItem(source, entry.id, now);
        item.title = entry.title;
        item.link = entry.link;
        item.date = entry.date;
        item.summary = entry.summary;
        result.items.append(std::move(item));
    }
    return result;
}

SourceParseResult parseCalendar(const QByteArray& bytes, const DataSource& source, const QDateTime& now) {
    // A plain search of the raw bytes, so that an ordinary web page gets its own message, apart
    // from a calendar that cannot be read.
    if (!bytes.contains("BEGIN:VCALENDAR"))
        throw SourceResolver::ResolveError::invalid(QStringLiteral("This address isn't a calendar (.ics) file."));
    // The reader decodes the bytes itself, after joining folded lines.
    const std::optional<QList<ICSParser::Event>> events =
        ICSParser::read(bytes, now.addSecs(-calendarPast), now.addSecs(calendarAhead), {}, calendarEventLimit);
    // Only a missing list is an error. An empty one passes and gives no items, as for a calendar
    // with no events in the window.
    if (!events)
        throw SourceResolver::ResolveError::invalid(QStringLiteral("This calendar (.ics) file could not be read."));
    SourceParseResult result;
    for (const ICSParser::Event& event : *events) {
        SourceItem item = newItem(source, event.uid, now);
        item.title = event.summary;
        item.link = event.url;
        item.date = event.start;
        item.endDate = event.end;
        item.allDay = event.allDay;
        item.location = event.location;
        item.summary = event.notes.value_or(QString());
        result.items.append(std::move(item));
    }
    return result;
}

SourceParseResult parseJobBoard(const QByteArray& bytes, const DataSource& source, const QDateTime& now,
                                const SourceHosts& hosts) {
    // The board is worked out from the input at each parse, and an error thrown here goes on to
    // the caller. Unlike in parseFeed, having no listings is not an error.
    const JobBoard board = SourceResolver::jobBoard(source.input, hosts);
    SourceParseResult result;
    for (const JobListing& listing : JobBoardParser::parse(bytes, board)) {
        SourceItem item = newItem(source, listing.id, now);
        item.title = listing.title;
        item.link = listing.url;
        item.date = listing.publishedAt;
        item.location = listing.location;
        item.summary = listing.snippet;
        // The whole listing goes along, so details without a field of their own in the item are
        // kept.
        item.job = listing;
        result.items.append(std::move(item));
    }
    return result;
}

SourceParseResult parseWatchedPage(const QByteArray& bytes, const DataSource& source,
                                   const std::optional<QString>& previousText, const QDateTime& now) {
    // Markup is stripped before the cut, so it does not use up the limit. Digest and stored text
    // both come from the cut text and stay comparable at the next fetch; a change beyond the limit
    // goes unnoticed.
    const QString pageText = ts::graphemePrefix(ts::stripHTMLToText(decodedText(bytes)), pageTextLimit);
    const QString digest = SourceHub::pageDigest(pageText);
    std::optional<QUrl> link;
    // An input that gives no web address costs the note its link and nothing else.
    try {
        link = SourceResolver::webAddress(source.input, false);
    } catch (const SourceResolver::ResolveError&) {}
    SourceParseResult result;
    // Set before the comparison below, so the caller receives the current digest and text even
    // when there is no note.
    result.pageHash = digest;
    result.pageText = pageText;
    // A missing earlier digest does not equal the new one, so a first fetch goes on to make a
    // note.
    if (source.pageHash == digest) return result;
    // With the digest as key, each state of the text has its own note, and fetching the same state
    // twice gives the same id.
    SourceItem note = newItem(source, digest, now);
    note.link = link;
    note.date = now;
    // The first fetch has nothing to compare with; its note starts out read, so it does not raise
    // the unread count.
    if (!source.pageHash) {
        note.title = QStringLiteral("Watching ") + source.name;
        note.summary = QStringLiteral("You'll see a note here when the page changes.");
        note.isRead = true;
    } else {
        // Without a stored text each meaningful line counts as new, and the first five are shown.
        const QStringList added = SourceHub::newLines(previousText.value_or(QString()), pageText, 5);
        note.title = source.name + QStringLiteral(" changed");
        // The digest can differ with no line added, when lines were removed or moved: A, B
        // becoming B, A changes the digest, yet both lines are known.
        note.summary = added.isEmpty() ? QStringLiteral("The page's text changed.")
                                       : QStringLiteral("New: ") + added.join(QStringLiteral(" \u00B7 "));
    }
    result.items.append(std::move(note));
    return result;
}

SourceParseResult parseKind(const QByteArray& bytes, const DataSource& source,
                            const std::optional<QString>& previousPageText, const QDateTime& now,
                            const SourceHosts& hosts) {
    // No default case, so a compiler can warn when a new kind is not handled; the return at the
    // end covers values outside the enumeration.
    switch (source.kind) {
    case SourceKind::feed:
    case SourceKind::news: return parseFeed(bytes, source, now, hosts);
    case SourceKind::calendar: return parseCalendar(bytes, source, now);
    case SourceKind::jobBoard: return parseJobBoard(bytes, source, now, hosts);
    case SourceKind::webPage: return parseWatchedPage(bytes, source, previousPageText, now);
    case SourceKind::appLink: return {};
    }
    return {};
}

// The item's texts from outside through the one cleaner; false for a title that is empty
// once cleaned, which is refused as an empty typed title is.
bool cleanTexts(SourceItem& item) {
    item.title = ts::cleanOutsideText(item.title);
    if (item.location) {
        item.location = ts::cleanOutsideText(*item.location);
        // A location with nothing left becomes absent, so a location that is present has text to
        // show.
        if (item.location->isEmpty()) item.location.reset();
    }
    // An empty summary is accepted; only the title decides whether the item stays.
    item.summary = ts::cleanOutsideTextAsWritten(item.summary, summaryLimit).trimmed();
    return !item.title.isEmpty();
}

}  // namespace

SourceParseResult SourceHub::parse(const QByteArray& bytes, const DataSource& source,
                                   const std::optional<QString>& previousPageText, const QDateTime& now,
                                   const SourceHosts& hosts) {
    // Cleaning follows here, after the kinds have come together, so a parser added to parseKind is
    // covered as well.
    SourceParseResult result = parseKind(bytes, source, previousPageText, now, hosts);
    QList<SourceItem> kept;
    kept.reserve(result.items.size());
    // An item refused here is dropped without an error, and the page digest and text in the result
    // are not affected.
    for (SourceItem& item : result.items)
        if (cleanTexts(item)) kept.append(std::move(item));
    result.items = std::move(kept);
    return result;
}

QStringList SourceHub::meaningfulLines(const QString& text) {
    // Besides the usual line ends, this splits at vertical tabs, form feeds, next-line characters
    // and the Unicode line and paragraph separators.
    static const QRegularExpression breaks(QStringLiteral("\r\n|[\n\v\f\r\u0085\u2028\u2029]"));
    QStringList out;
    for (const QString& piece : text.split(breaks, Qt::SkipEmptyParts)) {
        QString line = piece;
        while (!line.isEmpty() && (line.front() == u' ' || line.front() == u'\t')) line.remove(0, 1);
        while (!line.isEmpty() && (line.back() == u' ' || line.back() == u'\t')) line.chop(1);
        // Counted after trimming, so indentation does not help a short line in: "Page updated" has
        // 12 characters and stays, "Last update" has 11 and is dropped.
        if (ts::graphemeCount(line) > 11) out.append(line);
    }
    return out;
}

// Built on the meaningful lines alone, so changes in indentation, blank lines or short lines such
// as a counter leave the digest as it was. The order of the lines does matter.
QString SourceHub::pageDigest(const QString& text) {
    const QByteArray digest =
        QCryptographicHash::hash(meaningfulLines(text).join(u'\n').toUtf8(), QCryptographicHash::Sha256);
    return QString::fromLatin1(digest.toHex());
}

QStringList SourceHub::newLines(const QString& oldText, const QString& newText, int limit) {
    const QStringList before = meaningfulLines(oldText);
    // Lines are compared whole: "Open positions: 4" becoming "Open positions: 5" makes the line
    // new.
    const QSet<QString> known(before.begin(), before.end());
    QStringList out;
    for (const QString& line : meaningfulLines(newText)) {
        // Tested before adding, so a limit of zero or less gives an empty list.
        if (out.size() >= limit) break;
        if (!known.contains(line)) out.append(line);
    }
    return out;
}
