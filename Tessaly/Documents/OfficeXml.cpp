#include "OfficeXml.h"

#include <QRegularExpression>
#include <QXmlStreamReader>

namespace office {
namespace {

const QString kWordNs = QStringLiteral("http://schemas.openxmlformats.org/wordprocessingml/2006/main");
const QString kCompatibilityNs = QStringLiteral("http://schemas.openxmlformats.org/markup-compatibility/2006");
const QString kTextNs = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:text:1.0");
const QString kOfficeNs = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:office:1.0");

bool validCodePoint(qint64 code) { return code > 0 && code <= 0x10FFFF && !(code >= 0xD800 && code <= 0xDFFF); }

// Paragraphs that may nest (a text box inside a paragraph): each open paragraph
// collects its own text, and a closed one is kept when something is left after trimming.
class ParagraphStack {
public:
    void open() { m_open.append(QString()); }
    bool isOpen() const { return !m_open.isEmpty(); }
    void append(QStringView text) {
        if (!m_open.isEmpty()) m_open.last().append(text);
    }
    void close() {
        if (m_open.isEmpty()) return;
        const QString text = m_open.takeLast().trimmed();
        if (!text.isEmpty()) m_done.append(text);
    }
    QStringList finish() {
        while (!m_open.isEmpty()) close();
        return m_done;
    }

private:
    QStringList m_open;
    QStringList m_done;
};

}  // namespace

QString decodeEntities(QStringView text) {
    if (!text.contains(u'&')) return text.toString();
    QString out;
    out.reserve(text.size());
    qsizetype i = 0;
    while (i < text.size()) {
        const QChar c = text[i];
        if (c != u'&') {
            out.append(c);
            ++i;
            continue;
        }
        const qsizetype semicolon = text.indexOf(u';', i + 1);
        if (semicolon < 0 || semicolon - i > 12) {
            out.append(c);
            ++i;
            continue;
        }
        const QStringView name = text.sliced(i + 1, semicolon - i - 1);
        QString replacement;
        if (name == u"amp")
            replacement = QStringLiteral("&");
        else if (name == u"lt")
            replacement = QStringLiteral("<");
        else if (name == u"gt")
            replacement = QStringLiteral(">");
        else if (name == u"quot")
            replacement = QStringLiteral("\"");
        else if (name == u"apos")
            replacement = QStringLiteral("'");
        else if (name.size() > 1 && name[0] == u'#') {
            const bool hex = name[1] == u'x' || name[1] == u'X';
            const QStringView digits = name.sliced(hex ? 2 : 1);
            bool ok = !digits.isEmpty();
            for (const QChar d : digits)
                ok = ok && (hex ? d.isDigit() || QStringLiteral("abcdefABCDEF").contains(d) : (d >= u'0' && d <= u'9'));
            const qint64 code = ok ? digits.toLongLong(&ok, hex ? 16 : 10) : 0;
            if (ok && validCodePoint(code)) {
                const char32_t point = char32_t(code);
                replacement = QString::fromUcs4(&point, 1);
            }
        }
        if (replacement.isNull()) {
            out.append(c);
            ++i;
            continue;
        }
        out.append(replacement);
        i = semicolon + 1;
    }
    return out;
}

std::optional<QString> dublinCoreValue(const QString& part, QStringView element) {
    const QString name = QRegularExpression::escape(element.toString());
    const QRegularExpression pattern(QStringLiteral("<dc:%1>([^<]*)</dc:%1>").arg(name));
    const QRegularExpressionMatch match = pattern.match(part);
    if (!match.hasMatch()) return std::nullopt;
    return decodeEntities(match.capturedView(1));
}

QStringList extractWordParagraphs(const QString& body) {
    QXmlStreamReader xml(body);
    ParagraphStack paragraphs;
    int textDepth = 0;  // inside w:t
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            const QStringView name = xml.name();
            if (xml.namespaceUri() == kCompatibilityNs && name == u"Fallback") {
                xml.skipCurrentElement();
                continue;
            }
            if (xml.namespaceUri() != kWordNs) continue;
            if (name == u"p")
                paragraphs.open();
            else if (name == u"t")
                ++textDepth;
            else if (name == u"tab" && xml.attributes().isEmpty())
                paragraphs.append(u"\t");
            else if (name == u"br" || name == u"cr")
                paragraphs.append(u"\n");
        } else if (token == QXmlStreamReader::EndElement) {
            if (xml.namespaceUri() != kWordNs) continue;
            if (xml.name() == u"p")
                paragraphs.close();
            else if (xml.name() == u"t")
                textDepth = std::max(0, textDepth - 1);
        } else if (token == QXmlStreamReader::Characters && textDepth > 0) {
            paragraphs.append(xml.text());
        }
    }
    return paragraphs.finish();
}

QStringList extractOpenDocumentParagraphs(const QString& body) {
    static const QRegularExpression whiteRun(QStringLiteral("[ \\t\\r\\n]+"));
    QXmlStreamReader xml(body);
    ParagraphStack paragraphs;
    QList<bool> inText;  // per open element: whether it is a text element, whose characters count
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            const QStringView name = xml.name();
            const QStringView ns = xml.namespaceUri();
            if ((ns == kOfficeNs && name == u"annotation") || (ns == kTextNs && name == u"tracked-changes")) {
                xml.skipCurrentElement();
                continue;
            }
            inText.append(ns == kTextNs);
            if (ns != kTextNs) continue;
            if (name == u"p" || name == u"h") {
                paragraphs.open();
            } else if (name == u"s") {
                bool ok = false;
                const int count = xml.attributes().value(kTextNs, QLatin1String("c")).toInt(&ok);
                paragraphs.append(QString(ok && count > 0 ? std::min(count, 1000) : 1, u' '));
            } else if (name == u"tab") {
                paragraphs.append(u"\t");
            } else if (name == u"line-break") {
                paragraphs.append(u"\n");
            }
        } else if (token == QXmlStreamReader::EndElement) {
            if (!inText.isEmpty()) inText.removeLast();
            if (xml.namespaceUri() == kTextNs && (xml.name() == u"p" || xml.name() == u"h")) paragraphs.close();
        } else if (token == QXmlStreamReader::Characters && !inText.isEmpty() && inText.last()) {
            // White space in a paragraph collapses to one space; text:s, text:tab and
            // text:line-break carry the rest.
            paragraphs.append(xml.text().toString().replace(whiteRun, QStringLiteral(" ")));
        }
    }
    return paragraphs.finish();
}

QStringList parseSharedStrings(const QString& part) {
    QXmlStreamReader xml(part);
    QStringList strings;
    std::optional<QString> item;  // the si being read
    int textDepth = 0;
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            if (xml.name() == u"si") {
                item = QString();
            } else if (xml.name() == u"rPh") {
                xml.skipCurrentElement();
            } else if (xml.name() == u"t" && item) {
                ++textDepth;
            }
        } else if (token == QXmlStreamReader::EndElement) {
            if (xml.name() == u"si" && item) {
                strings.append(*item);
                item.reset();
            } else if (xml.name() == u"t") {
                textDepth = std::max(0, textDepth - 1);
            }
        } else if (token == QXmlStreamReader::Characters && textDepth > 0 && item) {
            item->append(xml.text());
        }
    }
    return strings;
}

QList<QStringList> parseSheetRows(const QString& sheet, const QStringList& sharedStrings) {
    QXmlStreamReader xml(sheet);
    QList<QStringList> rows;
    std::optional<QStringList> row;
    QString cellType;
    std::optional<QString> value;  // the cell's <v>, or its inline string
    enum class In { other, value, inlineText } in = In::other;
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        const QStringView name = xml.name();
        if (token == QXmlStreamReader::StartElement) {
            if (name == u"row") {
                row = QStringList();
            } else if (name == u"c" && row) {
                cellType = xml.attributes().value(QLatin1String("t")).toString();
                value.reset();
            } else if (name == u"v" && row) {
                value = QString();
                in = In::value;
            } else if (name == u"rPh") {
                xml.skipCurrentElement();
            } else if (name == u"is" && row) {
                value = value.value_or(QString());
            } else if (name == u"t" && row && value && cellType == u"inlineStr") {
                in = In::inlineText;
            }
        } else if (token == QXmlStreamReader::EndElement) {
            if (name == u"v" || name == u"t") {
                in = In::other;
            } else if (name == u"c" && row) {
                if (value) {
                    QString text = *value;
                    if (cellType == u"s") {
                        bool ok = false;
                        const qint64 index = text.trimmed().toLongLong(&ok);
                        if (ok && index >= 0 && index < sharedStrings.size()) text = sharedStrings[qsizetype(index)];
                    }
                    row->append(text);
                }
                value.reset();
                cellType.clear();
            } else if (name == u"row" && row) {
                if (!row->isEmpty()) rows.append(*row);
                row.reset();
            }
        } else if (token == QXmlStreamReader::Characters && in != In::other && value) {
            value->append(xml.text());
        }
    }
    return rows;
}

QStringList extractSlideTexts(const QString& slide) {
    static const QRegularExpression pattern(QStringLiteral("<a:t>([^<]*)</a:t>"));
    QStringList texts;
    for (auto it = pattern.globalMatch(slide); it.hasNext();) {
        const QString text = decodeEntities(it.next().capturedView(1)).trimmed();
        if (!text.isEmpty()) texts.append(text);
    }
    return texts;
}

}  // namespace office
