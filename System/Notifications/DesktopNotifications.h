#pragma once
// Shows notifications through the desktop's notification server
// (org.freedesktop.Notifications on the session bus).
#include "System/Notifications/NotificationTypes.h"

#include <QDBusConnection>
#include <QHash>
#include <QObject>
#include <functional>
#include <thread>

namespace ts::notifications {

class DesktopNotifications : public QObject {
    Q_OBJECT
public:
    // An empty address means the session bus. The bus is opened, and the server's signals
    // subscribed to, on a thread of its own: both wait on the bus. Requests shown before
    // that is done wait for it.
    explicit DesktopNotifications(const QString& busAddress, QObject* parent = nullptr);
    ~DesktopNotifications() override;

    enum class Outcome {
        shown,
        serverMissing,  // no bus or no notification server: nothing was shown
        failed,         // the server answered with an error, or did not answer in time
    };
    // Shows the request; `done` runs on this thread once the server answered.
    void show(const NotificationRequest& request, std::function<void(Outcome)> done);
    // Closes what this process showed under these identifiers.
    void close(const QStringList& identifiers);
    void closeAll();

    // The text sent as the body: the subtitle on its own line above the body, escaped
    // when the server reads markup.
    static QString bodyText(const NotificationContent& content, bool serverReadsMarkup);

Q_SIGNALS:
    // The user chose the notification itself (its default action).
    void activated(const QString& identifier, const QUrl& deepLink);

private Q_SLOTS:
    void onActionInvoked(uint id, const QString& actionKey);
    void onNotificationClosed(uint id, uint reason);

private:
    void opened(const QDBusConnection& bus);
    void notify(const NotificationRequest& request, bool serverReadsMarkup, std::function<void(Outcome)> done);

    struct Shown {
        QString identifier;
        std::optional<QUrl> link;
    };
    struct Waiting {
        NotificationRequest request;
        std::function<void(Outcome)> done;
    };
    QString m_connectionName;
    bool m_ownConnection;  // a connection of this object's own, to the given address
    QDBusConnection m_bus;
    bool m_opened = false;
    QList<Waiting> m_waiting;  // shown before the bus was open
    std::thread m_opening;
    QHash<uint, Shown> m_shown;  // server id -> what this process showed
};

}  // namespace ts::notifications
