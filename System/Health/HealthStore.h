#pragma once
// Health data of this computer: whether there is any, and read authorisation. Linux
// has no health store, so no health data is available and a request for access fails
// with "unavailable"; callers show their unavailable state.
#include "System/Foundation/Errors.h"

#include <QCoro/QCoroTask>
#include <QString>

namespace ts::health {

class HealthStore {
public:
    static HealthStore& shared();
    virtual ~HealthStore() = default;

    // Whether health data is available on this computer.
    virtual bool isHealthDataAvailable() const;
    // Asks for read access to health data. Throws when it cannot be asked for.
    virtual QCoro::Task<void> requestReadAuthorization();

    // Makes shared() answer `store` (tests); nullptr restores the default.
    static void setSharedForTesting(HealthStore* store);
};

}  // namespace ts::health
