#include "System/Health/HealthStore.h"

namespace ts::health {

namespace {
HealthStore*& sharedOverride() {
    static HealthStore* store = nullptr;
    return store;
}
}  // namespace

HealthStore& HealthStore::shared() {
    static HealthStore fallback;
    return sharedOverride() ? *sharedOverride() : fallback;
}

void HealthStore::setSharedForTesting(HealthStore* store) { sharedOverride() = store; }

bool HealthStore::isHealthDataAvailable() const { return false; }

QCoro::Task<void> HealthStore::requestReadAuthorization() {
    throw ts::UserFacingError(QStringLiteral("Health data is not available on this computer."));
    co_return;
}

}  // namespace ts::health
