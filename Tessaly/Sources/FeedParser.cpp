#include "Tessaly/Sources/FeedParser.h"

#include "System/Foundation/Calendar.h"
#include "System/Foundation/Text.h"

#include <QHash>
#include <QRegularExpression>
#include <QXmlStreamReader>

namespace FeedParser {
namespace {

// HTML's named entities, which feeds use without declaring them. Each is handed back as
// a character reference, so the replacement is never read as markup.
class HTMLEntities : public QXmlStreamEntityResolver {
public:
    QString resolveUndeclaredEntity(const QString& name) override {
        static const QHash<QString, int> table{
            {"AElig", 198},   {"Aacute", 193},  {"Acirc", 194},   {"Agrave", 192},  {"Alpha", 913},
            {"Aring", 197},   {"Atilde", 195},  {"Auml", 196},    {"Beta", 914},    {"Ccedil", 199},
            {"Chi", 935},     {"Dagger", 8225}, {"Delta", 916},   {"ETH", 208},     {"Eacute", 201},
            {"Ecirc", 202},   {"Egrave", 200},  {"Epsilon", 917}, {"Eta", 919},     {"Euml", 203},
            {"Gamma", 915},   {"Iacute", 205},  {"Icirc", 206},   {"Igrave", 204},  {"Iota", 921},
            {"Iuml", 207},    {"Kappa", 922},   {"Lambda", 923},  {"Mu", 924},      {"Ntilde", 209},
            {"Nu", 925},      {"OElig", 338},   {"Oacute", 211},  {"Ocirc", 212},   {"Ograve", 210},
            {"Omega", 937},   {"Omicron", 927}, {"Oslash", 216},  {"Otilde", 213},  {"Ouml", 214},
            {"Phi", 934},     {"Pi", 928},      {"Prime", 8243},  {"Psi", 936},     {"Rho", 929},
            {"Scaron", 352},  {"Sigma", 931},   {"THORN", 222},   {"Tau", 932},     {"Theta", 920},
            {"Uacute", 218},  {"Ucirc", 219},   {"Ugrave", 217},  {"Upsilon", 933}, {"Uuml", 220},
            {"Xi", 926},      {"Yacute", 221},  {"Yuml", 376},    {"Zeta", 918},    {"aacute", 225},
            {"acirc", 226},   {"acute", 180},   {"aelig", 230},   {"agrave", 224},  {"alefsym", 8501},
            {"alpha", 945},   {"amp", 38},      {"and", 8743},    {"ang", 8736},    {"aring", 229},
            {"asymp", 8776},  {"atilde", 227},  {"auml", 228},    {"bdquo", 8222},  {"beta", 946},
            {"brvbar", 166},  {"bull", 8226},   {"cap", 8745},    {"ccedil", 231},  {"cedil", 184},
            {"cent", 162},    {"chi", 967},     {"circ", 710},    {"clubs", 9827},  {"cong", 8773},
            {"copy", 169},    {"crarr", 8629},  {"cup", 8746},    {"curren", 164},  {"dArr", 8659},
            {"dagger", 8224}, {"darr", 8595},   {"deg", 176},     {"delta", 948},   {"diams", 9830},
            {"divide", 247},  {"eacute", 233},  {"ecirc", 234},   {"egrave", 232},  {"empty", 8709},
            {"emsp", 8195},   {"ensp", 8194},   {"epsilon", 949}, {"equiv", 8801},  {"eta", 951},
            {"eth", 240},     {"euml", 235},    {"euro", 8364},   {"exist", 8707},  {"fnof", 402},
            {"forall", 8704}, {"frac12", 189},  {"frac14", 188},  {"frac34", 190},  {"frasl", 8260},
            {"gamma", 947},   {"ge", 8805},     {"gt", 62},       {"hArr", 8660},   {"harr", 8596},
            {"hearts", 9829}, {"hellip", 8230}, {"iacute", 237},  {"icirc", 238},   {"iexcl", 161},
            {"igrave", 236},  {"image", 8465},  {"infin", 8734},  {"int", 8747},    {"iota", 953},
            {"iquest", 191},  {"isin", 8712},   {"iuml", 239},    {"kappa", 954},   {"lArr", 8656},
            {"lambda", 955},  {"lang", 9001},   {"laquo", 171},   {"larr", 8592},   {"lceil", 8968},
            {"ldquo", 8220},  {"le", 8804},     {"lfloor", 8970}, {"lowast", 8727}, {"loz", 9674},
            {"lrm", 8206},    {"lsaquo", 8249}, {"lsquo", 8216},  {"lt", 60},       {"macr", 175},
            {"mdash", 8212},  {"micro", 181},   {"middot", 183},  {"minus", 8722},  {"mu", 956},
            {"nabla", 8711},  {"nbsp", 160},    {"ndash", 8211},  {"ne", 8800},     {"ni", 8715},
            {"not", 172},     {"notin", 8713},  {"nsub", 8836},   {"ntilde", 241},  {"nu", 957},
            {"oacute", 243},  {"ocirc", 244},   {"oelig", 339},   {"ograve", 242},  {"oline", 8254},
            {"omega", 969},   {"omicron", 959}, {"oplus", 8853},  {"or", 8744},     {"ordf", 170},
            {"ordm", 186},    {"oslash", 248},  {"otilde", 245},  {"otimes", 8855}, {"ouml", 246},
            {"para", 182},    {"part", 8706},   {"permil", 8240}, {"perp", 8869},   {"phi", 966},
            {"pi", 960},      {"piv", 982},     {"plusmn", 177},  {"pound", 163},   {"prime", 8242},
            {"prod", 8719},   {"prop", 8733},   {"psi", 968},     {"quot", 34},     {"rArr", 8658},
            {"radic", 8730},  {"rang", 9002},   {"raquo", 187},   {"rarr", 8594},   {"rceil", 8969},
            {"rdquo", 8221},  {"real", 8476},   {"reg", 174},     {"rfloor", 8971}, {"rho", 961},
            {"rlm", 8207},    {"rsaquo", 8250}, {"rsquo", 8217},  {"sbquo", 8218},  {"scaron", 353},
            {"sdot", 8901},   {"sect", 167},    {"shy", 173},     {"sigma", 963},   {"sigmaf", 962},
            {"sim", 8764},    {"spades", 9824}, {"sub", 8834},    {"sube", 8838},   {"sum", 8721},
            {"sup", 8835},    {"sup1", 185},    {"sup2", 178},    {"sup3", 179},    {"supe", 8839},
            {"szlig", 223},   {"tau", 964},     {"there4", 8756}, {"theta", 952},   {"thetasym", 977},
            {"thinsp", 8201}, {"thorn", 254},   {"tilde", 732},   {"times", 215},   {"trade", 8482},
            {"uArr", 8657},   {"uacute", 250},  {"uarr", 8593},   {"ucirc", 251},   {"ugrave", 249},
            {"uml", 168},     {"upsih", 978},   {"upsilon", 965}, {"uuml", 252},    {"weierp", 8472},
            {"xi", 958},      {"yacute", 253},  {"yen", 165},     {"yuml", 255},    {"zeta", 950},
            {"zwj", 8205},    {"zwnj", 8204},
        };
        const auto it = table.constFind(name);
        if (it == table.constEnd()) return {};
        return QStringLiteral("&#%1;").arg(*it);
    }
};

bool isEntryName(const QString& name) { return name == u"item" || name == u"entry"; }

// Elements whose children describe something other than the entry (an aggregated
// entry's original feed, its people).
bool isForeignBlock(const QString& name) { return name == u"source" || name == u"author" || name == u"contributor"; }

QString attribute(const QXmlStreamAttributes& attributes, QStringView name) {
    for (const QXmlStreamAttribute& a : attributes)
        if (a.qualifiedName() == name) return a.value().toString();
    return {};
}

bool hasAttribute(const QXmlStreamAttributes& attributes, QStringView name) {
    for (const QXmlStreamAttribute& a : attributes)
        if (a.qualifiedName() == name) return true;
    return false;
}

// A link's text resolved against the base; text that is no address stays as it is.
QString resolvedLink(const QString& text, const QUrl& base) {
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || !url.isRelative() || !base.isValid() || base.isRelative()) return text;
    return base.resolved(url).toString();
}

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
            base = base.isValid() && !base.isEmpty() ? base.resolved(declared) : declared;
        }
        m_bases.append(base);

        if (m_xhtmlDepth > 0) {
            // Markup inside an xhtml title or content is part of its text.
            ++m_xhtmlDepth;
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
            ++m_foreignDepth;
        } else if (m_inEntry && isForeignBlock(name)) {
            m_foreignDepth = 1;
        } else if (m_inEntry && name == u"link" && hasAttribute(attributes, u"href")) {
            // The alternate link (rel "alternate" or none) is the entry's; else the first.
            const QString href = attribute(attributes, u"href");
            const bool preferred = !hasAttribute(attributes, u"rel") || attribute(attributes, u"rel") == u"alternate";
            if (!m_atomLink || (preferred && !m_atomLinkPreferred)) {
                m_atomLink = href;
                m_atomLinkAddress = resolvedLink(href, base);
                m_atomLinkPreferred = preferred;
            }
        } else if (m_inEntry && attribute(attributes, u"type") == u"xhtml") {
            m_xhtmlDepth = 1;
            m_xhtml.clear();
        }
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
            m_text = m_xhtml;
        }
        if (m_foreignDepth > 0) {
            --m_foreignDepth;
            return;
        }
        if (isEntryName(name)) return finishEntry();
        const QString t = m_text.trimmed();
        if (t.isEmpty()) return;
        if (m_fields.contains(name) && name != u"content:encoded") return;
        m_fields.insert(name, t);
        if (name == u"link") m_linkElementText = resolvedLink(t, base);
    }

private:
    static QString localName(const QString& name) { return name.section(u':', -1); }

    std::optional<QString> field(std::initializer_list<const char*> names) const {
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
        if (!linkText) {
            linkText = m_atomLink;
            linkAddress = m_atomLinkAddress;
        }
        std::optional<QUrl> link;
        if (linkAddress && !linkAddress->isEmpty()) {
            const QUrl url(*linkAddress, QUrl::StrictMode);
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
    return QDateTime(day, time, Qt::OffsetFromUTC, offsetSeconds).toUTC();
}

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
    if (m.hasCaptured(7)) msec = qRound(m.captured(7).toDouble() * 1000);
    std::optional<int> offset = 0;
    if (!m.hasCaptured(8)) offset = zoneOffset(m, 9, 8);
    if (!offset) return std::nullopt;
    const QDate day(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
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
    const auto month = monthNumber(monthName.left(3));
    if (!month) return std::nullopt;
    const auto offset = zoneOffset(m, 8, 10);
    if (!offset) return std::nullopt;
    int year = m.captured(4).toInt();
    if (m.captured(4).size() == 2) year += year < 50 ? 2000 : 1900;
    const QDate day(year, *month, m.captured(2).toInt());
    const QTime time(m.captured(5).toInt(), m.captured(6).toInt(), m.hasCaptured(7) ? m.captured(7).toInt() : 0);
    return fixedOffsetDate(day, time, *offset);
}

// A bare "yyyy-MM-dd": midnight in the device's zone.
std::optional<QDateTime> dayOnlyDate(const QString& t) {
    static const QRegularExpression dayOnly(QStringLiteral(R"(\A(\d{4})-(\d{2})-(\d{2})\z)"));
    const QRegularExpressionMatch m = dayOnly.match(t);
    if (!m.hasMatch()) return std::nullopt;
    const QDate day(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    if (!day.isValid()) return std::nullopt;
    return ts::Calendar::dateAt(day, 0, 0);
}

}  // namespace

Result read(const QByteArray& body, const QUrl& address) {
    FeedXMLDelegate delegate(address);
    HTMLEntities entities;
    QXmlStreamReader reader(body);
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
            if (--depth == 0) rootClosed = true;
            delegate.endElement(reader.qualifiedName().toString());
            break;
        default: break;
        }
    }
    return Result{std::move(delegate.entries), !reader.hasError() || rootClosed};
}

QList<Entry> parse(const QByteArray& body, const QUrl& address) { return read(body, address).entries; }

std::optional<QDateTime> date(const QString& text) {
    const QString t = text.trimmed();
    if (auto d = internetDate(t)) return d;
    if (auto d = rfc822Date(t)) return d;
    return dayOnlyDate(t);
}

}  // namespace FeedParser
