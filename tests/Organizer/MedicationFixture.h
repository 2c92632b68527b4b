#pragma once
// Shared setup of the medication tests: Berlin and en_US (the life tests' zone scope), a
// protected store whose flushes never run by themselves and a notification centre of
// the test's own that may notify.
#include "System/Notifications/NotificationCenter.h"
#include "System/Preferences/Preferences.h"
#include "Tessaly/Organizer/MedicationRecords.h"
#include "tests/Life/LifeFixture.h"

#include <memory>
#include <optional>
#include <gtest/gtest.h>

namespace organizer_test {

using life_test::at;
using life_test::berlin;
using life_test::ZoneScope;

// A medication started on 1 January 2025.
inline Medication medication(QString name, QList<DoseTime> times, QList<int> weekdays = {},
                             std::optional<int> supply = std::nullopt) {
    Medication m;
    m.name = std::move(name);
    m.times = std::move(times);
    m.weekdays = std::move(weekdays);
    m.supply = supply;
    m.start = at(2025, 1, 1, 9);
    return m;
}

struct OrganizerFixture : testing::Test {
    design_test::ProtectedStore protectedStore;
    SecureStore& store = protectedStore.store;
    QDateTime clock = at(2025, 3, 3, 7, 0);
    std::optional<ZoneScope> zone;
    std::unique_ptr<ts::notifications::NotificationCenter> center;

    void SetUp() override {
        zone.emplace();
        center = std::make_unique<ts::notifications::NotificationCenter>(ts::notifications::NotificationCenter::Options{
            ts::notifications::NotificationCenter::defaultFolder(), nullptr, [this] { return clock; },
            QStringLiteral("unix:path=/nonexistent"), &protectedStore.protection});
        ts::notifications::NotificationCenter::setSharedForTesting(center.get());
        ts::Preferences::standard().set(QStringLiteral("notifications.authorizationStatus"),
                                        QStringLiteral("authorized"));
    }
    void TearDown() override {
        ts::notifications::NotificationCenter::setSharedForTesting(nullptr);
        zone.reset();
    }

    QStringList pendingIdentifiers() const {
        QStringList ids;
        for (const auto& request : center->pendingNotificationRequests()) ids << request.identifier;
        ids.sort();
        return ids;
    }
};

}  // namespace organizer_test
