// The calendar reader on arbitrary bytes over a fixed window, as a subscription's fetched
// file reaches it. It must end quickly on any rule, and every event must overlap the
// window, in start order, with a UID and an end, never more than the limit asked for.
#include "Tessaly/Sources/ICSParser.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QDateTime from(QDate(2024, 3, 20), QTime(0, 0), Qt::UTC);
    const QDateTime to = from.addDays(180);
    constexpr int limit = 200;
    const std::optional<QList<ICSParser::Event>> read =
        ICSParser::read(bytes, from, to, QTimeZone("Europe/Berlin"), limit);
    if (!read) return 0;
    const QList<ICSParser::Event>& events = *read;
    if (events.size() > limit) std::abort();
    for (qsizetype i = 0; i < events.size(); ++i) {
        const ICSParser::Event& e = events[i];
        if (!e.start.isValid() || !e.end || !e.uid.contains(u'|')) std::abort();
        if (!(*e.end > from) || e.start > to) std::abort();
        if (i > 0 && events[i - 1].start > e.start) std::abort();
    }
    return 0;
}
