/*
 * Holds the one libical handle the program shares and turns a failed opening into a message
 * callers can show.
 */
#include "System/Calendar/IcalLibrary.h"

#include <QtGlobal>
#include <mutex>

namespace ts::calendar {

ts::LazyLibrary& icalLibrary() {
    static ts::LazyLibrary library(TS_SONAME_ICAL);
    return library;
}

QString icalUnavailable() {
    if (icalLibrary().available()) return {};
    const QString why = QStringLiteral("Calendar files cannot be read: %1").arg(icalLibrary().error());
    static std::once_flag logged;
    // The first failure alone is logged; later ones still return their text.
    std::call_once(logged, [&] { qWarning("%s", qPrintable(why)); });
    return why;
}

}  // namespace ts::calendar
