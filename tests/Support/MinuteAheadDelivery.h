#pragma once
// A reminder test against the desktop notification server: a notification centre on the
// server's bus, shared for the test's lifetime, whose clock stands three seconds before
// the next whole minute. deliverAtMinute() runs a delivery pass then (nothing may show)
// and one at the minute, and answers what the server was sent.
#include "System/Notifications/NotificationCenter.h"
#include "System/Preferences/Preferences.h"
#include "tests/Support/NotificationServer.h"

#include <optional>
#include <gtest/gtest.h>

namespace ts::test {

struct MinuteAheadDelivery {
    MinuteAheadDelivery(const NotificationServer& server, FileProtection& protection)
        : minute(nextMinute()),
          clock(minute.addSecs(-3)),
          center(notifications::NotificationCenter::Options{notifications::NotificationCenter::defaultFolder(), nullptr,
                                                            [this] { return clock; }, server.address(), &protection}),
          m_server(server) {
        notifications::NotificationCenter::setSharedForTesting(&center);
        Preferences::standard().set(QStringLiteral("notifications.authorizationStatus"), QStringLiteral("authorized"));
        QObject::connect(&center, &notifications::NotificationCenter::delivered,
                         [this](const QString& id) { delivered << id; });
    }
    ~MinuteAheadDelivery() { notifications::NotificationCenter::setSharedForTesting(nullptr); }

    // The calls the server got for the request `identifier` coming due at the minute;
    // nothing when it came early, was not delivered or did not reach the server.
    std::optional<QList<NotificationServer::NotifyCall>> deliverAtMinute(const QString& identifier) {
        const auto before = m_server.notifyCalls().size();
        center.deliverDueNotifications();
        if (!delivered.isEmpty()) return std::nullopt;
        clock = minute;
        center.deliverDueNotifications();
        if (!waitUntil([&] { return delivered.contains(identifier); })) return std::nullopt;
        if (!waitUntil([&] { return m_server.notifyCalls().size() > before; })) return std::nullopt;
        return m_server.notifyCalls().mid(before);
    }

    static QDateTime nextMinute() {
        const QDateTime now = QDateTime::currentDateTimeUtc();
        const QDateTime minute = now.addSecs(60 - now.time().second());
        return minute.addMSecs(-minute.time().msec());
    }

    QDateTime minute;
    QDateTime clock;
    notifications::NotificationCenter center;
    QStringList delivered;

private:
    const NotificationServer& m_server;
};

}  // namespace ts::test
