#pragma once
// A private session bus (dbus-daemon) with python3-dbusmock's notification daemon on it,
// for tests that check what reaches the desktop notification server. Start it once per
// suite; notifyCalls() lists every Notify call the server received since it started.
#include "tests/Support/TestSupport.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QProcess>
#include <QStringList>

namespace ts::test {

class NotificationServer {
public:
    struct NotifyCall {
        uint replaces = 0;
        QString summary;
        QString body;
        QStringList actions;
    };

    inline static const QString service = QStringLiteral("org.freedesktop.Notifications");
    inline static const QString path = QStringLiteral("/org/freedesktop/Notifications");

    explicit NotificationServer(QString connectionName) : m_connectionName(std::move(connectionName)) {}
    ~NotificationServer() { stop(); }

    // Starts the bus and the server; address() stays empty when the bus did not start.
    void start() {
        m_bus = new QProcess;
        m_bus->start(QStringLiteral("dbus-daemon"),
                     {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
        if (!m_bus->waitForStarted(5000) || !m_bus->waitForReadyRead(5000)) return;
        m_address = QString::fromUtf8(m_bus->readLine()).trimmed();

        m_server = new QProcess;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_address);
        m_server->setProcessEnvironment(env);
        m_server->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_server->start(systemPython(), {QStringLiteral("-m"), QStringLiteral("dbusmock"), QStringLiteral("--template"),
                                         QStringLiteral("notification_daemon")});
        m_server->waitForStarted(5000);
        waitUntil([this] { return isRunning(); }, 15000);
    }

    void stop() {
        for (QProcess* p : {m_server, m_bus}) {
            if (!p) continue;
            p->terminate();
            if (!p->waitForFinished(3000)) p->kill();
            p->waitForFinished(1000);
            delete p;
        }
        m_server = m_bus = nullptr;
        QDBusConnection::disconnectFromBus(m_connectionName);
    }

    const QString& address() const { return m_address; }
    QDBusConnection bus() const { return QDBusConnection::connectToBus(m_address, m_connectionName); }
    bool isRunning() const { return !m_address.isEmpty() && bus().interface()->isServiceRegistered(service).value(); }

    QList<NotifyCall> notifyCalls() const {
        QDBusMessage ask = QDBusMessage::createMethodCall(service, path, QStringLiteral("org.freedesktop.DBus.Mock"),
                                                          QStringLiteral("GetMethodCalls"));
        ask << QStringLiteral("Notify");
        const QDBusMessage reply = bus().call(ask);
        QList<NotifyCall> calls;
        if (reply.type() != QDBusMessage::ReplyMessage) return calls;
        const QDBusArgument arg = reply.arguments().value(0).value<QDBusArgument>();
        arg.beginArray();
        while (!arg.atEnd()) {
            arg.beginStructure();
            quint64 stamp = 0;
            arg >> stamp;
            QVariantList values;
            arg.beginArray();
            while (!arg.atEnd()) {
                QDBusVariant v;
                arg >> v;
                values.append(v.variant());
            }
            arg.endArray();
            arg.endStructure();
            NotifyCall call;
            call.replaces = values.value(1).toUInt();
            call.summary = values.value(3).toString();
            call.body = values.value(4).toString();
            const QVariant actions = values.value(5);
            if (actions.canConvert<QDBusArgument>())
                qvariant_cast<QDBusArgument>(actions) >> call.actions;
            else
                call.actions = actions.toStringList();
            calls.append(call);
        }
        arg.endArray();
        return calls;
    }

private:
    QString m_connectionName;
    QProcess* m_bus = nullptr;
    QProcess* m_server = nullptr;
    QString m_address;
};

}  // namespace ts::test
