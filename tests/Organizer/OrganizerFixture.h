#pragma once
// The secretary fixture's protected store, notification centre and clock (Berlin,
// en_US), with local times for the household stores' tests.
#include "tests/Secretary/SecretaryFixture.h"

namespace organizer_fixture {

inline QDateTime local(int year, int month, int day, int hour = 0, int minute = 0, int second = 0) {
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second), secretary_fixture::berlin()).toUTC();
}

struct OrganizerFixture : secretary_fixture::SecretaryFixture {
    std::function<QDateTime()> clockUtc() {
        return [this] { return clock.toUTC(); };
    }
    QStringList pendingIdentifiers() {
        QStringList out;
        for (const auto& request : center->pendingNotificationRequests()) out << request.identifier;
        out.sort();
        return out;
    }
};

}  // namespace organizer_fixture
