#pragma once
// The intents on the user's session bus: the running instance owns the application's
// bus name and answers Perform(name, arguments) and List() on the object below. Calls
// from processes of another user are refused.
#include "System/Intents/Intents.h"

#include <QCoro/QCoroTask>
#include <QDBusConnection>
#include <QDBusContext>
#include <QObject>
#include <QVariantMap>
#include <functional>

namespace ts::intents {

inline constexpr const char* kBusObjectPath = "/app/tessaly/Tessaly/Intents";
inline constexpr const char* kBusInterface = "app.tessaly.Tessaly.Intents";

class IntentBus : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "app.tessaly.Tessaly.Intents")
public:
    explicit IntentBus(Registry& registry, QObject* parent = nullptr);

    // Registers the object and takes the service name on the connection; false (and
    // why) when either is refused.
    bool exportOn(QDBusConnection connection, const QString& serviceName, QString* error = nullptr);
    // The same without waiting on the bus on this thread: `connect` (which waits for the
    // bus daemon) and the name's claim run on a worker; the object is registered here.
    // Yields why it was refused, or an empty text once exported.
    QCoro::Task<QString> exportInBackground(std::function<QDBusConnection()> connect, QString serviceName);

    // Error names of refused calls.
    static QString errorName(Result::Status status);

public Q_SLOTS:
    // The intent's dialog text; a D-Bus error for a malformed, refused or failed call.
    Q_SCRIPTABLE QString Perform(const QString& name, const QVariantMap& arguments);
    Q_SCRIPTABLE QString List();

private:
    Registry& m_registry;
};

}  // namespace ts::intents
