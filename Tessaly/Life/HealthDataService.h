#pragma once
// The application's reader of health data: the connection the user allows, and the last
// connection error. The imports themselves come with the health features; this is the
// connection state they and the onboarding share.
#include <QCoro/QCoroTask>
#include <QObject>
#include <optional>

namespace ts {
class Preferences;
namespace health {
class HealthStore;
}
}  // namespace ts

class HealthDataService : public QObject {
    Q_OBJECT
public:
    // Becomes true once a connection request has completed.
    inline static const QString enabledKey = QStringLiteral("health.appleHealthEnabled");

    static HealthDataService& shared();
    HealthDataService(ts::health::HealthStore& store, ts::Preferences& preferences, QObject* parent = nullptr);

    bool isHealthDataAvailable() const;
    bool isConnected() const;
    const std::optional<QString>& lastError() const { return m_lastError; }

    // Asks for read access. Without health data on this computer, or when the request
    // fails, the error text is kept in lastError() and the connection stays as it was.
    QCoro::Task<void> connect();

Q_SIGNALS:
    void changed();

private:
    void setLastError(std::optional<QString> error);

    ts::health::HealthStore& m_store;
    ts::Preferences& m_preferences;
    std::optional<QString> m_lastError;
};
