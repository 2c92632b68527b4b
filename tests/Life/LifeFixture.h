#pragma once
// Shared setup of the life tests: a fixed zone and locale, dates in that zone, and
// a protected store on the test's folder.
#include "System/Foundation/Calendar.h"
#include "tests/Design/StoreFixture.h"

#include <QTimeZone>

namespace life_test {

inline QTimeZone berlin() { return QTimeZone("Europe/Berlin"); }

// Berlin wall-clock time.
inline QDateTime at(int y, int m, int d, int h = 12, int min = 0) {
    return ts::Calendar::dateAt(QDate(y, m, d), h, min, 0, berlin());
}
inline QDateTime day(int y, int m, int d) { return at(y, m, d, 0, 0); }

// Berlin and en_US for the test's lifetime.
struct ZoneScope {
    ZoneScope() {
        ts::Calendar::setDefaultTimeZone(berlin());
        ts::Calendar::setDefaultLocale(QStringLiteral("en_US"));
    }
    ~ZoneScope() {
        ts::Calendar::setDefaultTimeZone(QTimeZone());
        ts::Calendar::setDefaultLocale(QString());
    }
};

}  // namespace life_test
