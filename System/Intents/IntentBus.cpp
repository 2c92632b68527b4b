/*
 * Offers a registry of intents on D-Bus. Both export methods register the object before claiming
 * the service name, so a client that sees the name finds the object behind it. Perform then checks
 * who is calling, turns the arguments into text and starts a coroutine that replies when the
 * registry has finished.
 */
#include "System/Intents/IntentBus.h"

#include "System/Foundation/WorkerPool.h"

#include <QCoro/QCoroFuture>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>
#include <unistd.h>

namespace ts::intents {

namespace {

// The connection, message and values are taken by value because the coroutine can outlive the
// Perform call that started it. The registry is only referenced, so it must live until its perform
// has finished.
QCoro::Task<> performAndReply(Registry& registry, QDBusConnection connection, QDBusMessage call, QString name,
                              QHash<QString, QString> values) {
    const Result result = co_await registry.perform(std::move(name), std::move(values));
    connection.send(result.ok() ? call.createReply(result.text)
                                : call.createErrorReply(IntentBus::errorName(result.status), result.text));
}

}  // namespace

IntentBus::IntentBus(Registry& registry, QObject* parent) : QObject(parent), m_registry(registry) {}

namespace {

QString objectTaken() { return QStringLiteral("the intents object is taken on the session bus"); }
QString nameTaken(const QString& name) { return QStringLiteral("the bus name %1 is taken").arg(name); }

}  // namespace

bool IntentBus::exportOn(QDBusConnection connection, const QString& serviceName, QString* error) {
    if (!connection.isConnected()) {
        if (error) *error = QStringLiteral("no session bus");
        return false;
    }
    if (!connection.registerObject(QString::fromLatin1(kBusObjectPath), this, QDBusConnection::ExportScriptableSlots)) {
        if (error) *error = objectTaken();
        return false;
    }
    if (!connection.registerService(serviceName)) {
        // Undone so that a failed export leaves no object behind and the path can be registered
        // again.
        connection.unregisterObject(QString::fromLatin1(kBusObjectPath));
        if (error) *error = nameTaken(serviceName);
        return false;
    }
    return true;
}

// Gives an empty string on success, else the reason for the failure. The object may be destroyed
// during either wait, so after each one it is reached only through the guarded pointer.
QCoro::Task<QString> IntentBus::exportInBackground(std::function<QDBusConnection()> connect, QString serviceName) {
    const QPointer<IntentBus> self(this);
    QFuture<QDBusConnection> connecting = QtConcurrent::run(&ts::workerPool(), std::move(connect));
    QDBusConnection connection = co_await connecting;
    if (!connection.isConnected()) co_return QStringLiteral("no session bus");
    if (!self) co_return QStringLiteral("the intents object is gone");
    // Registering is bookkeeping of this process: no call to the bus.
    if (!connection.registerObject(QString::fromLatin1(kBusObjectPath), self.data(),
                                   QDBusConnection::ExportScriptableSlots))
        co_return objectTaken();
    // Claiming the name is a call to the bus daemon.
    QFuture<bool> claiming = QtConcurrent::run(
        &ts::workerPool(), [connection, serviceName]() mutable { return connection.registerService(serviceName); });
    const bool claimed = co_await claiming;
    if (claimed) co_return QString();
    if (self) connection.unregisterObject(QString::fromLatin1(kBusObjectPath));
    co_return nameTaken(serviceName);
}

QString IntentBus::errorName(Result::Status status) {
    const QString base = QString::fromLatin1(kBusInterface) + QStringLiteral(".Error.");
    switch (status) {
    case Result::Status::invalid: return base + QStringLiteral("InvalidArguments");
    case Result::Status::refused: return base + QStringLiteral("Refused");
    case Result::Status::done:
    case Result::Status::failed: break;
    }
    return base + QStringLiteral("Failed");
}

QString IntentBus::Perform(const QString& name, const QVariantMap& arguments) {
    const QDBusMessage call = message();
    QDBusConnection bus = connection();
    // Waits for the bus daemon to name the user behind the caller's connection. A failed lookup is
    // refused just like another user's process.
    const auto uid = bus.interface()->serviceUid(call.service());
    if (!uid.isValid() || uid.value() != ::getuid()) {
        sendErrorReply(QDBusError::AccessDenied, QStringLiteral("intents are taken only from this user's processes"));
        return {};
    }
    QHash<QString, QString> values;
    for (auto it = arguments.cbegin(); it != arguments.cend(); ++it) {
        const QVariant& value = it.value();
        // Text passes unchanged and a whole number becomes decimal text, so 42 arrives as "42".
        // Bool and Double are refused although Qt could convert them: true would turn into 1, and
        // 2.7 would lose its fraction. One refused argument ends the call before anything is
        // performed.
        if (value.typeId() == QMetaType::QString) {
            values.insert(it.key(), value.toString());
        } else if (value.canConvert<qlonglong>() && value.typeId() != QMetaType::Bool &&
                   value.typeId() != QMetaType::Double) {
            values.insert(it.key(), QString::number(value.toLongLong()));
        } else {
            sendErrorReply(errorName(Result::Status::invalid),
                           QStringLiteral("%1 must be given as text or a whole number").arg(it.key().left(40)));
            return {};
        }
    }
    // Keeps QtDBus from sending the empty string returned below as the answer. performAndReply
    // answers from its copy of the message, possibly before this method returns.
    setDelayedReply(true);
    performAndReply(m_registry, bus, call, name, std::move(values));
    return {};
}

QString IntentBus::List() { return m_registry.listing(); }

}  // namespace ts::intents

#include "moc_IntentBus.cpp"
