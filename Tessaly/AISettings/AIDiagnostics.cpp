#include "Tessaly/AISettings/AIDiagnostics.h"

#include "System/Foundation/Cancellation.h"
#include "Tessaly/AI/CorvaneAIClient.h"
#include "Tessaly/AI/CorvaneAISettings.h"
#include "Tessaly/AI/CorvaneNetworkMonitor.h"
#include "Tessaly/AI/LLMError.h"
#include "Tessaly/AI/TSAppleIntelligence.h"

#include <QElapsedTimer>
#include <QPointer>

AIDiagnostics::AIDiagnostics(CorvaneAIClient& client, CorvaneNetwork& network, QObject* parent)
    : QObject(parent), m_client(client), m_network(network) {}

void AIDiagnostics::setOnDeviceForTesting(std::function<bool()> available, OnDeviceGenerator generate) {
    m_available = std::move(available);
    m_generate = std::move(generate);
}

bool AIDiagnostics::onDeviceAvailable() const {
    return m_available ? m_available() : !TSAppleIntelligence::unavailableReason().has_value();
}

QString AIDiagnostics::onDeviceDetail() const {
    if (onDeviceAvailable()) return QStringLiteral("On-device model available");
    const auto reason = TSAppleIntelligence::unavailableReason();
    return reason && !reason->isEmpty() ? *reason : QStringLiteral("Not available");
}

QString AIDiagnostics::providersDetail() const {
    const auto providers = m_client.settings().connectedProviders();
    if (providers.empty()) return QStringLiteral("None connected — add a key in Providers");
    QStringList names;
    for (CorvaneProvider provider : providers) names.append(corvane::shortName(provider));
    return names.join(QStringLiteral(", "));
}

QString AIDiagnostics::networkDetail() const {
    return m_network.isOnline() ? QStringLiteral("Connected") : QStringLiteral("No connection");
}

void AIDiagnostics::refreshStatuses() {
    m_appleStatus = onDeviceAvailable() ? DiagnosticStatus::ok : DiagnosticStatus::warning;
    m_providerStatus =
        m_client.settings().connectedProviders().empty() ? DiagnosticStatus::failed : DiagnosticStatus::unknown;
    m_networkStatus = m_network.isOnline() ? DiagnosticStatus::ok : DiagnosticStatus::warning;
    Q_EMIT changed();
}

QCoro::Task<void> AIDiagnostics::runDiagnostics() {
    if (m_isRunning) co_return;
    QPointer<AIDiagnostics> self(this);
    m_isRunning = true;
    refreshStatuses();

    QString onDeviceLine;
    if (onDeviceAvailable()) {
        m_appleStatus = DiagnosticStatus::checking;
        Q_EMIT changed();
        try {
            const QString prompt = QString::fromLatin1(kPrompt);
            const QString system = QString::fromLatin1(kSystem);
            // One await per statement: g++ 12 destroys the result of an awaiting `?:` twice.
            QString answer;
            if (m_generate)
                answer = co_await m_generate(prompt, system);
            else
                answer = co_await TSAppleIntelligence::generate(prompt, system);
            if (!self) co_return;
            if (answer.trimmed().isEmpty()) {
                m_appleStatus = DiagnosticStatus::warning;
                onDeviceLine = QStringLiteral("On-Device Intelligence is available but returned an empty response.");
            } else {
                m_appleStatus = DiagnosticStatus::ok;
                onDeviceLine = QStringLiteral("On-Device Intelligence responded.");
            }
        } catch (const std::exception& error) {
            if (!self) co_return;
            m_appleStatus = DiagnosticStatus::failed;
            onDeviceLine = QStringLiteral("On-Device Intelligence test failed: ") + QString::fromUtf8(error.what());
        }
    }

    const std::vector<CorvaneProvider> providers = m_client.settings().connectedProviders();
    m_providerStatus = providers.empty() ? DiagnosticStatus::failed : DiagnosticStatus::checking;
    Q_EMIT changed();
    QStringList lines{onDeviceLine};
    int answered = 0;
    for (CorvaneProvider provider : providers) {
        const QString model = m_client.settings().storedModel(provider);
        CorvaneAIClient::Request request;
        request.prompt = QString::fromLatin1(kPrompt);
        request.system = QString::fromLatin1(kSystem);
        request.provider = provider;
        request.model = model;
        request.allowFailover = false;
        const QString head = corvane::shortName(provider) + QStringLiteral(" (") + model + u')';
        QElapsedTimer clock;
        clock.start();
        try {
            co_await m_client.ask(std::move(request));
            if (!self) co_return;
            ++answered;
            lines.append(QStringLiteral("✓ ") + head + QStringLiteral(" · ") + QString::number(clock.elapsed()) +
                         QStringLiteral(" ms"));
        } catch (...) {
            if (!self) co_return;
            lines.append(QStringLiteral("✗ ") + head + QStringLiteral(": ") +
                         LLMError::shortReason(LLMError::bridge(std::current_exception())));
        }
    }
    if (!providers.empty())
        m_providerStatus = answered == static_cast<int>(providers.size()) ? DiagnosticStatus::ok
                           : answered > 0                                 ? DiagnosticStatus::warning
                                                                          : DiagnosticStatus::failed;
    lines.removeAll(QString());
    m_lastResult = lines.join(u'\n');
    m_isRunning = false;
    Q_EMIT changed();
}

#include "moc_AIDiagnostics.cpp"
