#pragma once
// The checks behind the AI diagnostics card: whether the on-device model answers,
// which providers are connected, whether the machine is online, and a live test that
// asks the on-device model and then each connected provider (forced, no fail-over)
// for one word, writing one report line per test.
#include "Tessaly/AISettings/LLMSettingsComponents.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <functional>

class CorvaneAIClient;
class CorvaneNetwork;

class AIDiagnostics : public QObject {
    Q_OBJECT
public:
    static constexpr const char* kPrompt = "Reply with the single word OK.";
    static constexpr const char* kSystem = "You are a helpful assistant. Be brief.";

    AIDiagnostics(CorvaneAIClient& client, CorvaneNetwork& network, QObject* parent = nullptr);

    DiagnosticStatus appleStatus() const { return m_appleStatus; }
    DiagnosticStatus providerStatus() const { return m_providerStatus; }
    DiagnosticStatus networkStatus() const { return m_networkStatus; }
    bool isRunning() const { return m_isRunning; }
    const QString& lastResult() const { return m_lastResult; }

    // Detail texts of the three check rows, read afresh each time.
    QString onDeviceDetail() const;
    QString providersDetail() const;
    QString networkDetail() const;

    void refreshStatuses();
    QCoro::Task<void> runDiagnostics();

    // Replaces the on-device model for tests: answers the prompt or throws.
    using OnDeviceGenerator = std::function<QCoro::Task<QString>(QString prompt, QString system)>;
    void setOnDeviceForTesting(std::function<bool()> available, OnDeviceGenerator generate);

Q_SIGNALS:
    void changed();

private:
    bool onDeviceAvailable() const;

    CorvaneAIClient& m_client;
    CorvaneNetwork& m_network;
    std::function<bool()> m_available;
    OnDeviceGenerator m_generate;
    DiagnosticStatus m_appleStatus = DiagnosticStatus::unknown;
    DiagnosticStatus m_providerStatus = DiagnosticStatus::unknown;
    DiagnosticStatus m_networkStatus = DiagnosticStatus::unknown;
    bool m_isRunning = false;
    QString m_lastResult;
};
