/*
 * Turns the bytes of an RSS or Atom feed into entries, and the date texts of feeds into UTC times.
 * read() pulls tokens from a QXmlStreamReader and passes them to one FeedXMLDelegate, which
 * gathers an entry's texts by lower-case element name and builds the Entry when its element
 * closes. The delegate relies on properly nested start and end calls, since it keeps a stack of
 * base addresses and two depth counters. Entries completed before an XML error are kept. date()
 * tries three strict forms in turn and gives nothing when none fits.
 */
#include "Tessaly/Sources/FeedParser.h"

#include "System/Foundation/Text.h"

#include <QHash>
#include <QRegularExpression>
#include <QXmlStreamReader>

namespace FeedParser {
namespace {

// HTML's named entities, which feeds use without declaring them. Each is handed back as
// character references, so the replacement is never read as markup.
class HTMLEntities : public QXmlStreamEntityResolver {
public:
    QString resolveUndeclaredEntity(const QString& name) override {
        const QString reference = u'&' + name + u';';
        const QString decoded = ts::decodeHTMLEntities(reference);
        // Text that comes back unchanged was not a known entity; the null string tells the reader
        // there is no replacement.
        if (decoded == reference) return {};
        QString out;
        // Going by code point keeps a character beyond U+FFFF in one reference; two surrogate
        // references would not be legal XML. For example, "nbsp" becomes "&#160;".
        for (const char32_t c : decoded.toUcs4()) out += QStringLiteral("&#%1;").arg(quint32(c));
        return out;
    }
};

bool isEntryName(const QString& name) { return name == u"item" || name == u"entry"; }

// Elements whose children describe something other than the entry (an aggregated
// entry's original feed, its people).
bool isForeignBlock(const QString& name) { return name == u"source" || name == u"author" || name == u"contributor"; }

QString attribute(const QXmlStreamAttributes& attributes, QStringView name) {
    // Names are compared with their prefix, as "xml:base", which works because read() turns
    // namespace processing off.
    for (const QXmlStreamAttribute& a : attributes)
        if (a.qualifiedName() == name) return a.value().toString();
    return {};
}

// Tells a missing attribute from an empty one, which attribute() alone leaves alike: a link
// without rel counts as alternate, one with an empty rel does not.
bool hasAttribute(const QXmlStreamAttributes& attributes, QStringView name) {
    for (const QXmlStreamAttribute& a : attributes)
        if (a.qualifiedName() == name) return true;
    return false;
}

// A link's text resolved against the base; text that is no address stays as it is.
QString resolvedLink(const QString& text, const QUrl& base) {
    const QUrl url(text, QUrl::StrictMode);
    // Only a relative text with an absolute base is resolved. With a base path of "/blog/",
    // "posts/1" becomes "/blog/posts/1" on the base's host.
    if (!url.isValid() || !url.isRelative() || !base.isValid() || base.isRelative()) return text;
    return base.resolved(url).toString();
}

// The reader has already decoded the text, so a literal "<" must be escaped again before it joins
// rebuilt markup, or the later tag stripping would take it for a tag.
QString escapedMarkupText(QStringView text) {
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if (c == u'&')
            out += QStringLiteral("&amp;");
        else if (c == u'<')
            out += QStringLiteral("&lt;");
        else if (c == u'>')
            out += QStringLiteral("&gt;");
        else
            out += c;
    }
    return out;
}

// The event handler of one parse.
class FeedXMLDelegate {
public:
    explicit FeedXMLDelegate(const QUrl& address) { m_bases.append(address); }

    QList<Entry> entries;

    void startElement(const QString& elementName, const QXmlStreamAttributes& attributes) {
        const QString name = elementName.toLower();
        QUrl base = m_bases.last();
        if (hasAttribute(attributes, u"xml:base")) {
            const QUrl declared(attribute(attributes, u"xml:base"));
            // A declared base may itself be relative, so it is resolved against the enclosing one:
            // "b/" inside "/a/" gives "/a/b/". Without a usable enclosing base it stands alone.
            base = base.isValid() && !base.isEmpty() ? base.resolved(declared) : declared;
        }
        // Pushed for every element and before any early return, because endElement() pops one for
        // every element. Skipping it for some would shift the base of all that follow.
        m_bases.append(base);

        if (m_xhtmlDepth > 0) {
            // Markup inside an xhtml title or content is part of its text.
            ++m_xhtmlDepth;
            // Only the bare tag name is rebuilt: prefix and attributes are dropped, so "xhtml:b"
            // becomes "<b>".
            m_xhtml += u'<' + localName(name) + u'>';
            return;
        }
        if (isEntryName(name)) {
            m_inEntry = true;
            m_fields.clear();
            m_atomLink.reset();
            m_atomLinkPreferred = false;
            m_linkElementText.reset();
            m_foreignDepth = 0;
        } else if (m_inEntry && m_foreignDepth > 0) {
            // Every element nested in the foreign block counts, so its end is recognised only when
            // the block itself closes. Until then no title, id or link inside it can reach the
            // entry's fields.
            ++m_foreignDepth;
        } else if (m_inEntry && isForeignBlock(name)) {
            m_foreignDepth = 1;
        } else if (m_inEntry && name == u"link" && hasAttribute(attributes, u"href")) {
            // The alternate link (rel "alternate" or none) is the entry's; else the first.
            const QString href = attribute(attributes, u"href");
            const bool preferred = !hasAttribute(attributes, u"rel") || attribute(attributes, u"rel") == u"alternate";
            // The first link is taken whatever its rel, and a later alternate replaces it once.
            // With "enclosure", "alternate", "alternate" the second link wins.
            if (!m_atomLink || (preferred && !m_atomLinkPreferred)) {
                m_atomLink = href;
                m_atomLinkAddress = resolvedLink(href, base);
                m_atomLinkPreferred = preferred;
            }
        } else if (m_inEntry && attribute(attributes, u"type") == u"xhtml") {
            // Depth 1 stands for the element carrying the type; its children count from 2 and are
            // the ones written out as tags.
            m_xhtmlDepth = 1;
            m_xhtml.clear();
        }
        // Text belongs to the most recently opened element, so whitespace and text before this tag
        // do not leak into its field.
        m_text.clear();
    }

    void characters(QStringView text) {
        if (!m_inEntry) return;
        if (m_xhtmlDepth > 0)
            m_xhtml += escapedMarkupText(text);
        else
            m_text += text;
    }

    void endElement(const QString& elementName) {
        // The popped base is the closing element's own, including its xml:base, and is what a link
        // element's text is resolved against. The feed's address at the bottom is never removed.
        const QUrl base = m_bases.size() > 1 ? m_bases.takeLast() : m_bases.last();
        if (!m_inEntry) return;
        const QString name = elementName.toLower();
        if (m_xhtmlDepth > 1) {
            --m_xhtmlDepth;
            m_xhtml += QStringLiteral("</") + localName(name) + u'>';
            return;
        }
        if (m_xhtmlDepth == 1) {
            m_xhtmlDepth = 0;
            // The carrier element has closed, so its markup takes the place of plain text and is
            // stored below like any other field.
            m_text = m_xhtml;
        }
        if (m_foreignDepth > 0) {
            --m_foreignDepth;
            return;
        }
        if (isEntryName(name)) return finishEntry();
        const QString t = m_text.trimmed();
        // Empty elements are not stored, so they neither block a later element of the same name
        // nor stop field() from trying its next name.
        if (t.isEmpty()) return;
        // The first non-empty text of a name is kept, except that a later content:encoded replaces
        // an earlier one.
        if (m_fields.contains(name) && name != u"content:encoded") return;
        m_fields.insert(name, t);
        if (name == u"link") m_linkElementText = resolvedLink(t, base);
    }

private:
    static QString localName(const QString& name) { return name.section(u':', -1); }

    std::optional<QString> field(std::initializer_list<const char*> names) const {
        // Preference follows the order of the names given, not the order in the feed. Names must
        // be in lower case, as the fields are stored: pubDate is found as "pubdate".
        for (const char* n : names) {
            const auto it = m_fields.constFind(QString::fromLatin1(n));
            if (it != m_fields.constEnd()) return *it;
        }
        return std::nullopt;
    }

    void finishEntry() {
        m_inEntry = false;
        QString title = ts::cleanOutsideText(ts::stripHTMLToText(m_fields.value(QStringLiteral("title"))));
        // The identifier falls back on the link as written; the link itself is resolved.
        std::optional<QString> linkText = field({"link"});
        std::optional<QString> linkAddress = m_linkElementText;
        // The text of a link element goes before any href. Written and resolved forms are switched
        // together so that identifier and link come from the same element.
        if (!linkText) {
            linkText = m_atomLink;
            linkAddress = m_atomLinkAddress;
        }
        std::optional<QUrl> link;
        if (linkAddress && !linkAddress->isEmpty()) {
            const QUrl url(*linkAddress, QUrl::StrictMode);
            // An invalid address leaves the entry without a link, though its text can still serve
            // as the identifier.
            if (url.isValid()) link = url;
        }
        QString id;
        if (const auto guid = field({"guid", "id"}))
            id = *guid;
        else if (linkText)
            id = *linkText;
        else
            id = title;
        const QString summary = ts::cleanOutsideText(
            ts::stripHTMLToText(field({"description", "summary", "content", "content:encoded"}).value_or(QString())),
            400);
        std::optional<QDateTime> when;
        if (const auto dateText = field({"pubdate", "published", "updated", "dc:date"})) when = date(*dateText);
        if (title.isEmpty()) {
            // With neither title nor link there is nothing to show or open, so the entry is
            // dropped. With a link alone the host becomes the title.
            if (!link) return;
            title = link->host().isEmpty() ? QStringLiteral("Untitled") : link->host();
        }
        entries.append(Entry{id, title, link, when, summary});
    }

    bool m_inEntry = false;
    QHash<QString, QString> m_fields;
    std::optional<QString> m_atomLink;  // as written
    QString m_atomLinkAddress;          // resolved
    bool m_atomLinkPreferred = false;
    std::optional<QString> m_linkElementText;  // the first link element's text, resolved
    QString m_text;
    QList<QUrl> m_bases;     // xml:base of every open element, the feed's address first
    int m_foreignDepth = 0;  // > 0 inside an entry's source, author or contributor
    int m_xhtmlDepth = 0;    // > 0 inside an xhtml title or content
    QString m_xhtml;         // its markup so far
};

// ---- dates ------------------------------------------------------------------------

// Seconds east of UTC of a "+hhmm"/"-hhmm" or "+hh:mm" text.
std::optional<int> numericOffset(const QString& sign, const QString& hours, const QString& minutes) {
    const int h = hours.toInt();
    const int m = minutes.toInt();
    // Out-of-range offsets are refused rather than wrapped. "+0530" gives (5 * 60 + 30) * 60 =
    // 19800 seconds, and "-0530" the same below zero.
    if (h > 23 || m > 59) return std::nullopt;
    const int seconds = (h * 60 + m) * 60;
    return sign == u"-" ? -seconds : seconds;
}

const QHash<QString, int>& zoneAbbreviations() {
    static const QHash<QString, int> zones{
        {QStringLiteral("GMT"), 0},         {QStringLiteral("UT"), 0},          {QStringLiteral("UTC"), 0},
        {QStringLiteral("Z"), 0},           {QStringLiteral("EST"), -5 * 3600}, {QStringLiteral("EDT"), -4 * 3600},
        {QStringLiteral("CST"), -6 * 3600}, {QStringLiteral("CDT"), -5 * 3600}, {QStringLiteral("MST"), -7 * 3600},
        {QStringLiteral("MDT"), -6 * 3600}, {QStringLiteral("PST"), -8 * 3600}, {QStringLiteral("PDT"), -7 * 3600},
    };
    return zones;
}

std::optional<int> monthNumber(const QString& name) {
    static const QStringList months{"jan", "feb", "mar", "apr", "may", "jun", "jul", "aug", "sep", "oct", "nov", "dec"};
    const int i = static_cast<int>(months.indexOf(name.toLower()));
    return i < 0 ? std::nullopt : std::optional<int>(i + 1);
}

std::optional<QDateTime> fixedOffsetDate(QDate day, QTime time, int offsetSeconds) {
    if (!day.isValid() || !time.isValid()) return std::nullopt;
    // The clock time is read in the given offset and then converted, so the day can change: 23:30
    // on 1 March at -05:00 is 04:30 UTC on 2 March.
    return QDateTime(day, time, Qt::OffsetFromUTC, offsetSeconds).toUTC();
}

// The two numbers are capture groups of the caller's pattern: the sign, whose digits must be in
// the very next group, and the zone name. Taking two digits from each end reads "0530" and "05:30"
// alike. An unknown name gives nothing instead of being taken as UTC.
std::optional<int> zoneOffset(const QRegularExpressionMatch& m, int sign, int name) {
    if (m.hasCaptured(sign)) {
        const QString digits = m.captured(sign + 1);
        return numericOffset(m.captured(sign), digits.left(2), digits.right(2));
    }
    const auto it = zoneAbbreviations().constFind(m.captured(name).toUpper());
    if (it == zoneAbbreviations().constEnd()) return std::nullopt;
    return *it;
}

// The internet date-time form and its relatives: "T" or a space, seconds and fraction
// optional, zone required ("Z", "+hh:mm" or "+hhmm").
std::optional<QDateTime> internetDate(const QString& t) {
    static const QRegularExpression pattern(
        QStringLiteral(
            R"(\A(\d{4})-(\d{2})-(\d{2})[T ](\d{2}):(\d{2})(?::(\d{2})(\.\d+)?)? ?(?:(Z)|([+-])(\d{2}:?\d{2}))\z)"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = pattern.match(t);
    if (!m.hasMatch()) return std::nullopt;
    int msec = 0;
    // The fraction includes its point, so ".25" gives 250. ".9996" rounds to 1000 and is capped at
    // 999 further down, which keeps it within its second.
    if (m.hasCaptured(7)) msec = qRound(m.captured(7).toDouble() * 1000);
    std::optional<int> offset = 0;
    if (!m.hasCaptured(8)) offset = zoneOffset(m, 9, 8);
    if (!offset) return std::nullopt;
    const QDate day(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    // Missing seconds capture as empty text, which converts to 0.
    const QTime time(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt());
    auto result = fixedOffsetDate(day, time, *offset);
    if (result) *result = result->addMSecs(std::min(msec, 999));
    return result;
}

bool isWeekday(const QString& word) {
    static const QStringList days{"monday", "tuesday", "wednesday", "thursday", "friday", "saturday", "sunday"};
    const QString lower = word.toLower();
    for (const QString& day : days)
        if (lower == day.left(3) || lower == day) return true;
    return false;
}

// RFC 822 and its common relatives: weekday and seconds optional, a two- or four-digit
// year, a numeric zone (with or without colon) or a zone name.
std::optional<QDateTime> rfc822Date(const QString& t) {
    static const QRegularExpression pattern(
        QStringLiteral(R"(\A(?:([A-Za-z]+), *)?(\d{1,2}) ([A-Za-z]{3,9}) (\d{2}|\d{4}) (\d{1,2}):(\d{2})(?::(\d{2}))? )"
                       R"((?:([+-])(\d{2}:?\d{2})|([A-Za-z]{1,4}))\z)"));
    const QRegularExpressionMatch m = pattern.match(t);
    if (!m.hasMatch()) return std::nullopt;
    if (m.hasCaptured(1) && !isWeekday(m.captured(1))) return std::nullopt;
    const QString monthName = m.captured(3);
    // Three letters decide the month, so "Sep", "Sept" and "September" all give 9.
    const auto month = monthNumber(monthName.left(3));
    if (!month) return std::nullopt;
    const auto offset = zoneOffset(m, 8, 10);
    if (!offset) return std::nullopt;
    int year = m.captured(4).toInt();
    // Two-digit years pivot at 50: "49" is 2049 and "50" is 1950. A four-digit year is taken as
    // written.
    if (m.captured(4).size() == 2) year += year < 50 ? 2000 : 1900;
    const QDate day(year, *month, m.captured(2).toInt());
    const QTime time(m.captured(5).toInt(), m.captured(6).toInt(), m.hasCaptured(7) ? m.captured(7).toInt() : 0);
    return fixedOffsetDate(day, time, *offset);
}

// A bare "yyyy-MM-dd": that day, from midnight UTC (as feed readers read a date without
// a time), never the evening before.
std::optional<QDateTime> dayOnlyDate(const QString& t) {
    static const QRegularExpression dayOnly(QStringLiteral(R"(\A(\d{4})-(\d{2})-(\d{2})\z)"));
    const QRegularExpressionMatch m = dayOnly.match(t);
    if (!m.hasMatch()) return std::nullopt;
    const QDate day(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    if (!day.isValid()) return std::nullopt;
    return QDateTime(day, QTime(0, 0), Qt::UTC);
}

}  // namespace

Result read(const QByteArray& body, const QUrl& address) {
    FeedXMLDelegate delegate(address);
    HTMLEntities entities;
    QXmlStreamReader reader(body);
    // Prefixes stay part of the names, so "content:encoded" and "dc:date" match as written, and a
    // feed that uses a prefix without declaring it still reads.
    reader.setNamespaceProcessing(false);
    reader.setEntityResolver(&entities);
    // Junk after the root element has closed (a server's trailing markup) costs nothing.
    int depth = 0;
    bool rootClosed = false;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement:
            ++depth;
            delegate.startElement(reader.qualifiedName().toString(), reader.attributes());
            break;
        case QXmlStreamReader::Characters: delegate.characters(reader.text()); break;
        case QXmlStreamReader::EntityReference:
            // Declared by a DTD that is never loaded: kept as written.
            delegate.characters(QString(u'&' + reader.name().toString() + u';'));
            break;
        case QXmlStreamReader::EndElement:
            // The depth returns to zero only at the root's own end tag; an error met after that no
            // longer counts against the feed.
            if (--depth == 0) rootClosed = true;
            delegate.endElement(reader.qualifiedName().toString());
            break;
        default: break;
        }
    }
    // The flag is false only when reading failed before the root closed, as with a body cut short;
    // the entries finished by then are returned all the same.
    return Result{std::move(delegate.entries), !reader.hasError() || rootClosed};
}

QList<Entry> parse(const QByteArray& body, const QUrl& address) { return read(body, address).entries; }

std::optional<QDateTime> date(const QString& text) {
    const QString t = text.trimmed();
    // Each pattern must match the whole trimmed text, so no form accepts part of another. A date
    // with a time but no zone fits none of them and gives nothing.
    if (auto d = internetDate(t)) return d;
    if (auto d = rfc822Date(t)) return d;
    return dayOnlyDate(t);
}

}  // namespace FeedParser
