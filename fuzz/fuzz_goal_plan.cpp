// The goal plan's JSON answer (AI output) on arbitrary text: it is read or refused with
// an error the screen shows, and a plan that reads encodes and reads back the same.
#include "System/Foundation/Errors.h"
#include "Tessaly/Life/GoalPlanRecord.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString reply = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    try {
        const AIGoalPlan plan = parseGoalPlanJSON(reply);
        const auto encoded = ts::json::encode(plan);
        if (!encoded) std::abort();
        if (parseGoalPlanJSON(QString::fromUtf8(*encoded)) != plan) std::abort();
    } catch (const ts::UserFacingError&) {
        // refused with a message
    }
    return 0;
}
