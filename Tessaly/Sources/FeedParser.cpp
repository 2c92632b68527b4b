#include "Tessaly/Sources/FeedParser.h"

#include "System/Foundation/Calendar.h"
#include "System/Foundation/Text.h"

#include <QHash>
#include <QRegularExpression>
#include <QXmlStreamReader>

namespace FeedParser {
namespace {

// The event handler of one parse.
class FeedXMLDelegate {
public:
    QList<Entry> entries;

    void startElement(const QString& elementName, const QXmlStreamAttributes& attributes) {
        const QString name = elementName.toLower();
        if (name == u"item" || name == u"entry") {
            m_inEntry = true;
            m_fields.clear();
            m_atomLink.reset();
        } else if (m_inEntry && name == u"link") {
            std::optional<QString> href, rel;
            for (const QXmlStreamAttribute& a : attributes) {
                if (a.qualifiedName() == u"href") href = a.value().toString();
                if (a.qualifiedName() == u"rel") rel = a.value().toString();
            }
            if (href && (!m_atomLink || rel == u"alternate")) m_atomLink = href;
        }
        m_text.clear();
    }

    void characters(QStringView text) {
        if (m_inEntry) m_text += text;
    }

    void endElement(const QString& elementName) {
        if (!m_inEntry) return;
        const QString name = elementName.toLower();
        if (name == u"item" || name == u"entry") return finishEntry();
        const QString t = m_text.trimmed();
        if (t.isEmpty()) return;
        if (m_fields.contains(name) && name != u"content:encoded") return;
        m_fields.insert(name, t);
    }

private:
    std::optional<QString> field(std::initializer_list<const char*> names) const {
        for (const char* n : names) {
            const auto it = m_fields.constFind(QString::fromLatin1(n));
            if (it != m_fields.constEnd()) return *it;
        }
        return std::nullopt;
    }

    void finishEntry() {
        m_inEntry = false;
        QString title = ts::stripHTMLToText(m_fields.value(QStringLiteral("title"))).trimmed();
        std::optional<QString> linkText = field({"link"});
        if (!linkText) linkText = m_atomLink;
        std::optional<QUrl> link;
        if (linkText && !linkText->isEmpty()) {
            const QUrl url(*linkText, QUrl::StrictMode);
            if (url.isValid()) link = url;
        }
        QString id;
        if (const auto guid = field({"guid", "id"}))
            id = *guid;
        else if (linkText)
            id = *linkText;
        else
            id = title;
        QString summary =
            ts::stripHTMLToText(field({"description", "summary", "content", "content:encoded"}).value_or(QString()));
        summary.replace(u'\n', u' ');
        summary = ts::graphemePrefix(summary, 400);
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
    std::optional<QString> m_atomLink;
    QString m_text;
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

// The internet date-time form: zone required, fraction optional.
std::optional<QDateTime> internetDate(const QString& t) {
    static const QRegularExpression pattern(
        QStringLiteral(R"(\A(\d{4})-(\d{2})-(\d{2})T(\d{2}):(\d{2}):(\d{2})(\.\d+)?(?:(Z)|([+-])(\d{2}):(\d{2}))\z)"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = pattern.match(t);
    if (!m.hasMatch()) return std::nullopt;
    int msec = 0;
    if (m.hasCaptured(7)) msec = qRound(m.captured(7).toDouble() * 1000);
    std::optional<int> offset = 0;
    if (!m.hasCaptured(8)) offset = numericOffset(m.captured(9), m.captured(10), m.captured(11));
    if (!offset) return std::nullopt;
    const QDate day(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    const QTime time(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt());
    auto result = fixedOffsetDate(day, time, *offset);
    if (result) *result = result->addMSecs(std::min(msec, 999));
    return result;
}

// "EEE, dd MMM yyyy HH:mm:ss Z|zzz", "dd MMM yyyy HH:mm:ss Z", "EEE, dd MMM yyyy HH:mm Z".
std::optional<QDateTime> rfc822Date(const QString& t) {
    static const QRegularExpression pattern(
        QStringLiteral(
            R"(\A(?:(Mon|Tue|Wed|Thu|Fri|Sat|Sun), )?(\d{1,2}) ([A-Za-z]{3}) (\d{4}) (\d{2}):(\d{2})(?::(\d{2}))? (?:([+-])(\d{2})(\d{2})|([A-Za-z]{1,4}))\z)"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = pattern.match(t);
    if (!m.hasMatch()) return std::nullopt;
    const bool weekday = m.hasCaptured(1);
    const bool seconds = m.hasCaptured(7);
    const bool numeric = m.hasCaptured(8);
    // The pattern list: a zone name needs weekday and seconds; without a weekday the
    // seconds are required, without seconds the weekday and a numeric zone are.
    if (!numeric && !(weekday && seconds)) return std::nullopt;
    if (!seconds && !(weekday && numeric)) return std::nullopt;
    const auto month = monthNumber(m.captured(3));
    if (!month) return std::nullopt;
    std::optional<int> offset;
    if (numeric)
        offset = numericOffset(m.captured(8), m.captured(9), m.captured(10));
    else if (const auto it = zoneAbbreviations().constFind(m.captured(11).toUpper());
             it != zoneAbbreviations().constEnd())
        offset = *it;
    if (!offset) return std::nullopt;
    const QDate day(m.captured(4).toInt(), *month, m.captured(2).toInt());
    const QTime time(m.captured(5).toInt(), m.captured(6).toInt(), seconds ? m.captured(7).toInt() : 0);
    return fixedOffsetDate(day, time, *offset);
}

// "yyyy-MM-dd'T'HH:mm:ssZ" with a "+hhmm" zone, and a bare "yyyy-MM-dd".
std::optional<QDateTime> isoFallbackDate(const QString& t) {
    static const QRegularExpression compact(
        QStringLiteral(R"(\A(\d{4})-(\d{2})-(\d{2})T(\d{2}):(\d{2}):(\d{2})([+-])(\d{2})(\d{2})\z)"));
    static const QRegularExpression dayOnly(QStringLiteral(R"(\A(\d{4})-(\d{2})-(\d{2})\z)"));
    if (const QRegularExpressionMatch m = compact.match(t); m.hasMatch()) {
        const auto offset = numericOffset(m.captured(7), m.captured(8), m.captured(9));
        if (!offset) return std::nullopt;
        return fixedOffsetDate(QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt()),
                               QTime(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt()), *offset);
    }
    if (const QRegularExpressionMatch m = dayOnly.match(t); m.hasMatch()) {
        const QDate day(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
        if (!day.isValid()) return std::nullopt;
        return ts::Calendar::dateAt(day, 0, 0);
    }
    return std::nullopt;
}

}  // namespace

QList<Entry> parse(const QByteArray& body) {
    FeedXMLDelegate delegate;
    QXmlStreamReader reader(body);
    reader.setNamespaceProcessing(false);
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement:
            delegate.startElement(reader.qualifiedName().toString(), reader.attributes());
            break;
        case QXmlStreamReader::Characters: delegate.characters(reader.text()); break;
        case QXmlStreamReader::EndElement: delegate.endElement(reader.qualifiedName().toString()); break;
        default: break;
        }
    }
    return delegate.entries;
}

std::optional<QDateTime> date(const QString& text) {
    const QString t = text.trimmed();
    if (auto d = internetDate(t)) return d;
    if (auto d = rfc822Date(t)) return d;
    return isoFallbackDate(t);
}

}  // namespace FeedParser
