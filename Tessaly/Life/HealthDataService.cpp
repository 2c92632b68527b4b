#include "Tessaly/Life/HealthDataService.h"

#include "System/Foundation/Errors.h"
#include "System/Health/HealthStore.h"
#include "System/Preferences/Preferences.h"

#include <QPointer>

HealthDataService& HealthDataService::shared() {
    static HealthDataService* service =
        new HealthDataService(ts::health::HealthStore::shared(), ts::Preferences::standard());
    return *service;
}

HealthDataService::HealthDataService(ts::health::HealthStore& store, ts::Preferences& preferences, QObject* parent)
    : QObject(parent), m_store(store), m_preferences(preferences) {}

bool HealthDataService::isHealthDataAvailable() const { return m_store.isHealthDataAvailable(); }

bool HealthDataService::isConnected() const { return m_preferences.boolValue(enabledKey, false); }

void HealthDataService::setLastError(std::optional<QString> error) {
    m_lastError = std::move(error);
    Q_EMIT changed();
}

QCoro::Task<void> HealthDataService::connect() {
    if (!m_store.isHealthDataAvailable()) {
        setLastError(QStringLiteral("Health data isn't available on this computer."));
        co_return;
    }
    QPointer<HealthDataService> self(this);
    std::optional<QString> failure;
    try {
        co_await m_store.requestReadAuthorization();
    } catch (const std::exception& error) {
        const auto* facing = dynamic_cast<const ts::UserFacingError*>(&error);
        failure = QStringLiteral("Couldn't connect to health data: ") +
                  (facing ? facing->message() : QString::fromUtf8(error.what()));
    }
    if (!self) co_return;
    if (failure) {
        self->setLastError(failure);
        co_return;
    }
    self->m_preferences.set(enabledKey, true);
    self->setLastError(std::nullopt);
}
