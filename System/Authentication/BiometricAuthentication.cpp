/*
 * Keeps one replaceable authenticator for the process and falls back to a built-in one that
 * reports biometry as unavailable.
 */
#include "System/Authentication/BiometricAuthentication.h"

#include <QCoreApplication>
#include <QTimer>

namespace ts {

namespace {
std::shared_ptr<BiometricAuthenticator>& installed() {
    static std::shared_ptr<BiometricAuthenticator> authenticator;
    return authenticator;
}
}  // namespace

BiometricAuthenticator& BiometricAuthenticator::current() {
    static UnavailableBiometricAuthenticator platform;
    // The caller gets a plain reference, so it must not be kept across a call to
    // setCurrentForTesting(), which may destroy the object behind it.
    if (const auto& a = installed()) return *a;
    return platform;
}

void BiometricAuthenticator::setCurrentForTesting(std::shared_ptr<BiometricAuthenticator> authenticator) {
    installed() = std::move(authenticator);
}

void UnavailableBiometricAuthenticator::evaluate(const QString&, std::function<void(BiometricResult)> reply) {
    QTimer::singleShot(0, QCoreApplication::instance(), [reply = std::move(reply)] {
        reply({false, BiometricError::biometryNotAvailable});
    });
}

}  // namespace ts
