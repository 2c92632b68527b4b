/*
 * Gives each secretary test its own preferences, in-memory keychain, file protection and store,
 * built in that order because each later one is handed an earlier one. SetUp then replaces
 * process-wide state: the calendar defaults, the shared notification centre and the log sink.
 * TearDown takes these back before the members are destroyed, so nothing global points into a
 * finished test. Derived fixtures add their managers as members, which are built before SetUp
 * runs.
 */
#pragma once
// A protected store in memory-keyed files, a notification centre and a clock that the
// test sets, for the secretary's stores. The zone is Berlin and the locale en_US.
#include "System/FileProtection/FileProtection.h"
#include "System/Foundation/Calendar.h"
#include "System/Keychain/Keychain.h"
#include "System/Notifications/NotificationCenter.h"
#include "System/Preferences/Preferences.h"
#include "Tessaly/Platform/SecureStore.h"
#include "Tessaly/Platform/TSAppLogger.h"
#include "Tessaly/Secretary/SecretaryManager.h"
#include "Tessaly/Secretary/SecretaryStorage.h"
#include "tests/Support/TestSupport.h"

#include <QDir>
#include <memory>
#include <gtest/gtest.h>

namespace secretary_fixture {

inline QTimeZone berlin() { return QTimeZone("Europe/Berlin"); }

struct SecretaryFixture : testing::Test {
    QDateTime clock = QDateTime(QDate(2024, 5, 6), QTime(10, 0), berlin());
    // The returned function reads the member at each call, so a test that assigns a new clock also
    // moves the time of objects built earlier. It holds a pointer to the fixture and must not
    // outlive it.
    std::function<QDateTime()> clockFunction() {
        return [this] { return clock; };
    }
    // A Berlin time in May 2024, returned as UTC: at(6, 10, 0) is 8:00 UTC, the same instant as
    // the initial clock.
    QDateTime at(int day, int hour, int minute, int second = 0, int msec = 0) const {
        return QDateTime(QDate(2024, 5, day), QTime(hour, minute, second, msec), berlin()).toUTC();
    }

    ts::Preferences preferences{QDir(ts::test::homeFolder()).filePath(QStringLiteral("config/preferences.json"))};
    std::shared_ptr<ts::MemoryKeychainBackend> backend = std::make_shared<ts::MemoryKeychainBackend>();
    ts::Keychain keychain{backend};
    ts::FileProtection protection{keychain, QStringLiteral("app.test.dataprotection")};
    // Flushes never run by themselves: what the stores write is read back from the cache.
    SecureStore store{QDir(ts::test::homeFolder()).filePath(QStringLiteral("data/SecureData")), preferences, protection,
                      [](auto, auto) {}};
    std::unique_ptr<ts::notifications::NotificationCenter> center;
    // Collects the lines of every level in order, so tests can check both their number and their
    // position.
    QStringList logLines;

    void SetUp() override {
        ts::Calendar::setDefaultTimeZone(berlin());
        ts::Calendar::setDefaultLocale(QStringLiteral("en_US"));
        // Built here and not as a plain member, so that it comes after the time zone and locale
        // are set. The bus address has no socket behind it, which keeps the tests away from the
        // desktop's own notifications.
        center = std::make_unique<ts::notifications::NotificationCenter>(ts::notifications::NotificationCenter::Options{
            ts::notifications::NotificationCenter::defaultFolder(), nullptr, [this] { return clock; },
            QStringLiteral("unix:path=/nonexistent"), &protection});
        // The shared pointer does not own the centre; the unique_ptr does.
        ts::notifications::NotificationCenter::setSharedForTesting(center.get());
        ts::Preferences::standard().set(QStringLiteral("notifications.authorizationStatus"),
                                        QStringLiteral("authorized"));
        TSAppLogger::setSinkForTesting([this](TSAppLogger::Level, const QString& line) { logLines << line; });
    }
    void TearDown() override {
        // The sink captures the fixture, so a line logged after its end would write into a
        // destroyed list.
        TSAppLogger::setSinkForTesting({});
        ts::notifications::NotificationCenter::setSharedForTesting(nullptr);
        ts::Calendar::setDefaultTimeZone(QTimeZone());
        ts::Calendar::setDefaultLocale(QString());
    }

    // A missing key and an empty value look the same here: both give an empty array.
    QByteArray stored(const QString& key) { return store.data(key).value_or(QByteArray()); }
    // The task list as stored: its file (either encoding) with its journal replayed.
    std::optional<QList<SecretaryTask>> storedTasks() {
        return secretary::loadJournaledList<SecretaryTask>(SecretaryManager::tasksKey, store);
    }
};

}  // namespace secretary_fixture
