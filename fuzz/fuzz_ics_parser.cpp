// The calendar reader on arbitrary text over a fixed window. It must end quickly on any
// rule, and every event must overlap the window, in start order, with a UID and an end.
#include "Tessaly/Sources/ICSParser.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QDateTime from(QDate(2024, 3, 20), QTime(0, 0), Qt::UTC);
    const QDateTime to = from.addDays(180);
    const QList<ICSParser::Event> events = ICSParser::parse(text, from, to, QTimeZone("Europe/Berlin"));
    for (qsizetype i = 0; i < events.size(); ++i) {
        const ICSParser::Event& e = events[i];
        if (!e.start.isValid() || !e.end || !e.uid.contains(u'|')) std::abort();
        if (!(*e.end > from) || e.start > to) std::abort();
        if (i > 0 && events[i - 1].start > e.start) std::abort();
    }
    return 0;
}
