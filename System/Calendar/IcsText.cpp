/*
 * Reads the raw lines of a calendar file a second time and writes each event's texts into
 * libical's parse of it. restoreTexts gets one set of texts per VEVENT from eventTexts, pairs the
 * sets with the parsed events by position, and replaces or adds the properties. The order of
 * kTexts fixes the slots of Texts, so both sides must use the same index.
 */
#include "System/Calendar/IcsText.h"

#include "System/Foundation/Text.h"

#include <QList>
#include <array>
#include <optional>

namespace ts::calendar {

QString cleanText(const QString& text) { return ts::cleanOutsideTextAsWritten(text); }

namespace {

struct TextProperty {
    const char* name;
    icalproperty_kind kind;
};
constexpr std::array kTexts{TextProperty{"SUMMARY", ICAL_SUMMARY_PROPERTY},
                            TextProperty{"LOCATION", ICAL_LOCATION_PROPERTY},
                            TextProperty{"DESCRIPTION", ICAL_DESCRIPTION_PROPERTY}};

// RFC 5545 TEXT: "\n" or "\N" is a new line; "\\", "\;" and "\," stand for themselves.
QString unescaped(const QByteArray& raw) {
    QByteArray out;
    out.reserve(raw.size());
    for (qsizetype i = 0; i < raw.size(); ++i) {
        // A backslash at the very end has nothing to escape and is kept.
        if (raw[i] != '\\' || i + 1 == raw.size()) {
            out.append(raw[i]);
            continue;
        }
        // Taking both characters at once keeps an escaped backslash followed by "n" from turning
        // into a new line.
        const char next = raw[++i];
        out.append(next == 'n' || next == 'N' ? '\n' : next);
    }
    return QString::fromUtf8(out);
}

// The value of a content line: what follows the first colon outside a quoted parameter.
std::optional<QByteArray> valueOf(const QByteArray& line) {
    bool quoted = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        // In DESCRIPTION;ALTREP="cid:1":Text the colon inside the quotes is passed over and the
        // value is "Text".
        if (line[i] == '"') quoted = !quoted;
        if (line[i] == ':' && !quoted) return line.mid(i + 1);
    }
    return std::nullopt;
}

using Texts = std::array<std::optional<QString>, kTexts.size()>;

// The texts of each event of the file, in file order.
QList<Texts> eventTexts(const QByteArray& bytes) {
    QByteArray unfolded = bytes;
    unfolded.replace("\r\n", "\n");
    // Joins folded lines while the text is still bytes, as a fold may split a UTF-8 character. The
    // line ends are unified first, so a fold is one new line plus a space or tab.
    unfolded.replace("\n ", "").replace("\n\t", "");
    QList<Texts> events;
    QList<QByteArray> open;  // the components being read, innermost last
    for (const QByteArray& line : unfolded.split('\n')) {
        const QByteArray name = contentLineName(line);
        const std::optional<QByteArray> value = valueOf(line);
        if (!value) continue;
        if (name == "BEGIN") {
            open.append(value->trimmed().toUpper());
            if (open.last() == "VEVENT") events.append(Texts{});
        } else if (name == "END") {
            if (!open.isEmpty()) open.removeLast();
        } else if (!open.isEmpty() && open.last() == "VEVENT" && !events.isEmpty()) {
            // An alarm inside the event has a DESCRIPTION of its own; it is not taken, as VALARM
            // is then the innermost component. The first line of a name wins, matching the first
            // property that restoreTexts looks up.
            for (std::size_t k = 0; k < kTexts.size(); ++k)
                if (name == kTexts[k].name && !events.last()[k]) events.last()[k] = unescaped(*value);
        }
    }
    return events;
}

}  // namespace

QByteArray contentLineName(const QByteArray& line) {
    qsizetype end = 0;
    while (end < line.size() && line[end] != ':' && line[end] != ';') ++end;
    return line.left(end).trimmed().toUpper();
}

void restoreTexts(icalcomponent* root, const QByteArray& bytes) {
    if (!root) return;
    const QList<Texts> texts = eventTexts(bytes);
    QList<icalcomponent*> parsed;
    for (icalcomponent* c = icalcomponent_get_first_component(root, ICAL_VEVENT_COMPONENT); c;
         c = icalcomponent_get_next_component(root, ICAL_VEVENT_COMPONENT))
        parsed.append(c);
    // Pairing goes by position alone, so with 3 events in the text and 2 in the parse a text could
    // land in the wrong event.
    if (parsed.size() != texts.size()) return;
    for (qsizetype e = 0; e < parsed.size(); ++e) {
        for (std::size_t k = 0; k < kTexts.size(); ++k) {
            const std::optional<QString>& exact = texts[e][k];
            // No line in the file leaves the parse alone. A line with an empty value is different:
            // it holds an empty string, and its property is made below if the parser dropped it.
            if (!exact) continue;
            const QByteArray utf8 = exact->toUtf8();
            icalproperty* p = icalcomponent_get_first_property(parsed[e], kTexts[k].kind);
            if (!p) {
                p = icalproperty_new(kTexts[k].kind);
                icalcomponent_add_property(parsed[e], p);
            }
            // libical copies the string, so utf8 may end with this round; the property takes over
            // the new value and frees its old one.
            icalproperty_set_value(p, icalvalue_new_text(utf8.constData()));
        }
    }
}

}  // namespace ts::calendar
