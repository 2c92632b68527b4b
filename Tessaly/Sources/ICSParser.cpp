#include "Tessaly/Sources/ICSParser.h"

#include "System/Calendar/IcsReading.h"
#include "System/Calendar/IcsText.h"
#include "System/Foundation/Text.h"

#include <QRegularExpression>
#include <QSet>
#include <QStringDecoder>
#include <QUuid>
#include <algorithm>
#include <memory>
#include <queue>
#include <vector>

namespace ICSParser {
namespace {

using namespace ts::calendar;

// Steps of one series' rules (a rule that started long ago with a COUNT is walked from
// its start), and of all series of a file: past that the file is refused.
constexpr qint64 maxStepsPerSeries = 100000;
constexpr qint64 maxStepsPerFile = 1000000;

struct ComponentFree {
    void operator()(icalcomponent* c) const { icalcomponent_free(c); }
};
using Root = std::unique_ptr<icalcomponent, ComponentFree>;

// Folded lines joined as bytes (CR LF or LF, then a space or a tab), so that a fold
// inside a multi-byte character does not break it; then UTF-8, or Latin-1 turned into
// UTF-8 when the bytes are not UTF-8. A byte-order mark is dropped.
QByteArray unfoldedUtf8(const QByteArray& bytes) {
    QByteArray out;
    out.reserve(bytes.size());
    const qsizetype n = bytes.size();
    qsizetype i = bytes.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    for (; i < n; ++i) {
        const char c = bytes[i];
        if (c == '\r' && i + 2 < n && bytes[i + 1] == '\n' && (bytes[i + 2] == ' ' || bytes[i + 2] == '\t')) {
            i += 2;
            continue;
        }
        if (c == '\n' && i + 1 < n && (bytes[i + 1] == ' ' || bytes[i + 1] == '\t')) {
            ++i;
            continue;
        }
        out.append(c);
    }
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    (void)utf8.decode(out);
    if (utf8.hasError()) return QString::fromLatin1(out).toUtf8();
    return out;
}

// The parts of a file that are read: the text of each VTIMEZONE and each VEVENT directly
// inside a VCALENDAR (byte ranges, BEGIN to END lines). None when the file holds no
// VCALENDAR or ends inside a component (a file cut short). A component closed by the END
// of one that holds it is dropped.
struct Parts {
    struct Range {
        qsizetype begin = 0, end = 0;
    };
    std::vector<Range> zones, events;
};

std::optional<Parts> partsOf(const QByteArray& text) {
    Parts parts;
    struct Open {
        QByteArray name;
        qsizetype begin;
    };
    std::vector<Open> open;
    bool sawCalendar = false;
    const auto componentName = [](QByteArrayView line, qsizetype prefix) {
        return line.sliced(prefix).trimmed().toByteArray().toUpper();
    };
    qsizetype lineStart = 0;
    while (lineStart < text.size()) {
        qsizetype lineEnd = text.indexOf('\n', lineStart);
        if (lineEnd < 0) lineEnd = text.size();
        QByteArrayView line(text.constData() + lineStart, lineEnd - lineStart);
        const qsizetype next = lineEnd + 1;
        if (line.size() >= 6 && line.first(6).compare("BEGIN:", Qt::CaseInsensitive) == 0) {
            open.push_back(Open{componentName(line, 6), lineStart});
            if (open.size() == 1 && open.back().name == "VCALENDAR") sawCalendar = true;
        } else if (line.size() >= 4 && line.first(4).compare("END:", Qt::CaseInsensitive) == 0) {
            const QByteArray name = componentName(line, 4);
            auto it = std::find_if(open.rbegin(), open.rend(), [&](const Open& o) { return o.name == name; });
            if (it != open.rend()) {
                const std::size_t depth = open.size() - 1 - (it - open.rbegin());
                // Closed by its own END, directly inside a VCALENDAR.
                if (depth == open.size() - 1 && depth == 1 && open[0].name == "VCALENDAR") {
                    const Parts::Range range{open.back().begin, std::min(next, text.size())};
                    if (name == "VEVENT") parts.events.push_back(range);
                    if (name == "VTIMEZONE") parts.zones.push_back(range);
                }
                open.resize(depth);
            }
        }
        lineStart = next;
    }
    if (!sawCalendar || !open.empty()) return std::nullopt;
    return parts;
}

// One component parsed from its text; none when libical reads no component of that kind.
Root parsed(const QByteArray& text, Parts::Range range, icalcomponent_kind kind) {
    const QByteArray part = text.mid(range.begin, range.end - range.begin);
    Root c(icalparser_parse_string(part.constData()));
    if (c && icalcomponent_isa(c.get()) != kind) c.reset();
    return c;
}

bool mentionsRecurrenceID(QByteArrayView part) {
    for (qsizetype at = 0; (at = part.indexOf('-', at)) >= 0; ++at)
        if (at >= 10 && at + 3 <= part.size() &&
            part.sliced(at - 10, 13).compare("RECURRENCE-ID", Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

struct Block {
    QString uid;
    QString summary;
    icaltimetype start;
    QDateTime startInstant;
    Length length;
    bool allDay = false;
    std::optional<QString> location;
    std::optional<QString> notes;
    std::optional<QUrl> url;
    std::optional<qint64> recurrenceID;  // the original start (ms) this event replaces
};

std::optional<QString> textOf(icalcomponent* c, icalproperty_kind kind) {
    icalproperty* p = icalcomponent_get_first_property(c, kind);
    if (!p) return std::nullopt;
    const char* value = icalvalue_get_text(icalproperty_get_value(p));
    return QString::fromUtf8(value ? value : "");
}

std::optional<Block> blockOf(icalcomponent* vevent, const QTimeZone& zone) {
    Block b;
    b.start = startOf(vevent);
    if (icaltime_is_null_time(b.start)) return std::nullopt;
    b.startInstant = toDateTime(b.start, zone);
    if (!b.startInstant.isValid()) return std::nullopt;
    b.allDay = b.start.is_date;
    const char* uid = icalcomponent_get_uid(vevent);
    b.uid = uid && *uid ? QString::fromUtf8(uid) : QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    b.summary = textOf(vevent, ICAL_SUMMARY_PROPERTY).value_or(QStringLiteral("Event"));
    if (const auto location = textOf(vevent, ICAL_LOCATION_PROPERTY)) b.location = nonBlank(*location);
    if (const auto notes = textOf(vevent, ICAL_DESCRIPTION_PROPERTY))
        b.notes = nonBlank(ts::graphemePrefix(*notes, 500));
    if (icalproperty* p = icalcomponent_get_first_property(vevent, ICAL_URL_PROPERTY)) {
        const char* raw = icalproperty_get_url(p);
        const QString value = QString::fromUtf8(raw ? raw : "");
        const QUrl url(value, QUrl::StrictMode);
        if (url.isValid() && !value.isEmpty()) b.url = url;
    }
    // Without DTEND or DURATION: a day, or an hour.
    b.length = lengthOf(vevent, b.start, zone).value_or(b.allDay ? Length{1, 0} : Length{0, 3600});
    if (icalproperty* p = icalcomponent_get_first_property(vevent, ICAL_RECURRENCEID_PROPERTY)) {
        const QDateTime original = toDateTime(withZone(icalproperty_get_recurrenceid(p), p, vevent), zone);
        if (original.isValid()) b.recurrenceID = original.toMSecsSinceEpoch();
    }
    return b;
}

// An occurrence taken, ordered by start, then by the order made (file order of events,
// then occurrence order).
struct Taken {
    qint64 start = 0;
    qint64 order = 0;
    std::size_t block = 0;
    QDateTime startInstant;
    QDateTime end;
    bool operator<(const Taken& o) const { return start != o.start ? start < o.start : order < o.order; }
};

}  // namespace

std::optional<QString> nonBlank(const QString& text) {
    if (text.trimmed().isEmpty()) return std::nullopt;
    return text;
}

DateValue date(const QString& value, const QHash<QString, QString>& params, const QTimeZone& zone) {
    static const QRegularExpression day(QStringLiteral(R"(\A\d{8}\z)"));
    static const QRegularExpression dateTime(QStringLiteral(R"(\A\d{8}T\d{6}Z?\z)"));
    const bool allDay =
        params.value(QStringLiteral("VALUE")).compare(u"DATE", Qt::CaseInsensitive) == 0 || value.size() == 8;
    if (!(allDay ? day : dateTime).match(value).hasMatch()) return {std::nullopt, allDay};
    icaltimetype t = icaltime_from_string(value.toLatin1().constData());
    if (icaltime_is_null_time(t) || !icaltime_is_valid_time(t)) return {std::nullopt, allDay};
    if (!allDay && !icaltime_is_utc(t)) {
        QString name = params.value(QStringLiteral("TZID"));
        while (name.startsWith(u'"')) name.remove(0, 1);
        while (name.endsWith(u'"')) name.chop(1);
        if (icaltimezone* named = zoneNamed(name.toUtf8().constData())) t.zone = named;
    }
    const QDateTime instant = toDateTime(t, zone);
    if (!instant.isValid()) return {std::nullopt, allDay};
    return {instant, allDay};
}

std::optional<QList<Event>> read(const QByteArray& bytes, const QDateTime& windowStart, const QDateTime& windowEnd,
                                 const QTimeZone& zone, int limit) {
    const QByteArray text = unfoldedUtf8(bytes);
    const std::optional<Parts> parts = partsOf(text);
    if (!parts) return std::nullopt;
    // Each event is parsed on its own beside the file's zones, read, expanded and freed:
    // the file is never held as one tree.
    Root calendar(icalcomponent_new(ICAL_VCALENDAR_COMPONENT));
    for (const Parts::Range& range : parts->zones)
        if (Root zone = parsed(text, range, ICAL_VTIMEZONE_COMPONENT))
            icalcomponent_add_component(calendar.get(), zone.release());
    // Reads the event of `range` in the calendar and calls `use` with it.
    const auto withEvent = [&](Parts::Range range, const auto& use) {
        Root event = parsed(text, range, ICAL_VEVENT_COMPONENT);
        if (!event) return;
        icalcomponent_add_component(calendar.get(), event.get());
        restoreTexts(calendar.get(), text.mid(range.begin, range.end - range.begin));
        use(event.get());
        icalcomponent_remove_component(calendar.get(), event.get());
    };

    // Occurrences that a RECURRENCE-ID event moves or changes, by UID.
    QHash<QString, QSet<qint64>> overridden;
    for (const Parts::Range& range : parts->events) {
        if (!mentionsRecurrenceID(QByteArrayView(text).sliced(range.begin, range.end - range.begin))) continue;
        withEvent(range, [&](icalcomponent* vevent) {
            if (const auto b = blockOf(vevent, zone); b && b->recurrenceID) overridden[b->uid].insert(*b->recurrenceID);
        });
    }

    // The earliest `limit` occurrences in the window, the latest of them on top.
    std::priority_queue<Taken> kept;
    const auto full = [&] { return std::ssize(kept) >= std::max(limit, 0); };
    qint64 order = 0;
    qint64 stepsLeft = maxStepsPerFile;
    bool exhausted = false;
    std::vector<Block> blocks;
    for (const Parts::Range& range : parts->events) {
        withEvent(range, [&](icalcomponent* vevent) {
            std::optional<Block> read = blockOf(vevent, zone);
            if (!read || exhausted) return;
            const std::size_t index = blocks.size();
            blocks.push_back(std::move(*read));
            const Block& b = blocks.back();
            // Occurrences that end before the window starts are not needed.
            const qint64 reach = b.allDay ? qint64(b.length.days) * 86400 : b.length.seconds;
            const QDateTime skipBefore = windowStart.addSecs(-reach);
            const QSet<qint64> skipped = b.recurrenceID ? QSet<qint64>() : overridden.value(b.uid);
            // An event that replaces one occurrence stands for itself, without its rules.
            std::optional<SeriesOccurrences> series;
            if (!b.recurrenceID)
                series.emplace(vevent, b.start, skipBefore, zone, std::min(maxStepsPerSeries, stepsLeft));
            bool single = !series;
            for (;;) {
                std::optional<SeriesOccurrences::Occurrence> occurrence;
                if (series) {
                    occurrence = series->next();
                } else if (single) {
                    occurrence = SeriesOccurrences::Occurrence{b.start, b.startInstant};
                    single = false;
                }
                if (!occurrence || occurrence->start > windowEnd) break;
                const QDateTime end = endFor(occurrence->time, occurrence->start, b.length, zone);
                if (!(end > windowStart)) continue;
                const qint64 at = occurrence->start.toMSecsSinceEpoch();
                if (skipped.contains(at)) continue;
                const Taken taken{at, order++, index, occurrence->start, end};
                // Later occurrences of this series come after the latest kept.
                if (full() && (kept.empty() || !(taken < kept.top()))) break;
                kept.push(taken);
                if (std::ssize(kept) > limit) kept.pop();
            }
            if (series) {
                stepsLeft -= series->steps();
                exhausted = stepsLeft <= 0;
            }
        });
        if (exhausted) return std::nullopt;
    }
    if (!parts->events.empty() && blocks.empty()) return std::nullopt;

    std::vector<Taken> taken;
    taken.reserve(kept.size());
    while (!kept.empty()) {
        taken.push_back(kept.top());
        kept.pop();
    }
    std::reverse(taken.begin(), taken.end());
    QList<Event> events;
    events.reserve(std::ssize(taken));
    for (const Taken& t : taken) {
        const Block& b = blocks[t.block];
        events.append(Event{b.uid + u'|' + QString::number(t.startInstant.toSecsSinceEpoch()), b.summary,
                            t.startInstant, t.end, b.allDay, b.location, b.notes, b.url});
    }
    return events;
}

QList<Event> parse(const QString& text, const QDateTime& windowStart, const QDateTime& windowEnd, const QTimeZone& zone,
                   int limit) {
    return read(text.toUtf8(), windowStart, windowEnd, zone, limit).value_or(QList<Event>());
}

}  // namespace ICSParser
