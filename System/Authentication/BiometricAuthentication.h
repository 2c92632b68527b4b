#pragma once
// Biometric unlock: whether it can be used, which kind the device has, and one
// evaluation with a reason text. Linux desktops offer none, so the standard
// authenticator answers "not available"; tests install a scripted one.
//
//   auto& auth = ts::BiometricAuthenticator::current();
//   if (auth.canEvaluate()) auth.evaluate(reason, [](ts::BiometricResult r) { ... });
#include "System/Foundation/RawEnum.h"

#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace ts {

enum class BiometryType { none, touchID, faceID, opticID };

// The evaluation's error codes, with the numbers callers compare against.
enum class BiometricError {
    authenticationFailed = -1,
    userCancel = -2,
    userFallback = -3,
    systemCancel = -4,
    biometryNotAvailable = -6,
    biometryNotEnrolled = -7,
    biometryLockout = -8,
};

struct BiometricResult {
    bool success = false;
    std::optional<BiometricError> error;  // set when it failed with an authentication error
};

class BiometricAuthenticator {
public:
    virtual ~BiometricAuthenticator() = default;
    virtual bool canEvaluate() const = 0;
    virtual BiometryType biometryType() const = 0;
    // The reply arrives later on the main thread, never inside this call.
    virtual void evaluate(const QString& reason, std::function<void(BiometricResult)> reply) = 0;

    // The authenticator in use: the platform's (none on Linux) unless a test set one.
    static BiometricAuthenticator& current();
    // Installs an authenticator (tests); nullptr restores the platform's.
    static void setCurrentForTesting(std::shared_ptr<BiometricAuthenticator> authenticator);
};

// The platform's answer on Linux: nothing can be evaluated.
class UnavailableBiometricAuthenticator : public BiometricAuthenticator {
public:
    bool canEvaluate() const override { return false; }
    BiometryType biometryType() const override { return BiometryType::none; }
    void evaluate(const QString& reason, std::function<void(BiometricResult)> reply) override;
};

}  // namespace ts

template <>
struct ts::EnumTable<ts::BiometryType> {
    using B = ts::BiometryType;
    // raw: the platform's number; display: the name; symbol: the design symbol.
    static constexpr std::array cases{
        EnumCase<B, int>{B::none, 0, "Biometrics", "lock.fill"},
        EnumCase<B, int>{B::touchID, 1, "Touch ID", "touchid"},
        EnumCase<B, int>{B::faceID, 2, "Face ID", "faceid"},
        EnumCase<B, int>{B::opticID, 4, "Optic ID", "opticid"},
    };
};
