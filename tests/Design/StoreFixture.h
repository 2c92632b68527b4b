/*
 * Bundles a SecureStore with its own preferences, in-memory keychain and file protection, so that
 * a test gets them all from one object.
 */
#pragma once
// A protected store whose flushes never run by themselves, on the test's folder.
#include "System/FileProtection/FileProtection.h"
#include "System/Keychain/Keychain.h"
#include "System/Preferences/Preferences.h"
#include "Tessaly/Platform/SecureStore.h"
#include "tests/Support/TestSupport.h"

#include <QDir>
#include <memory>

namespace design_test {

struct ProtectedStore {
    explicit ProtectedStore(const QString& folder = QStringLiteral("data"))
        : store{QDir(ts::test::homeFolder()).filePath(folder + QStringLiteral("/SecureData")), preferences, protection,
                [](auto, auto) {}} {}
    ts::Preferences preferences{QDir(ts::test::homeFolder()).filePath(QStringLiteral("config/preferences.json"))};
    std::shared_ptr<ts::MemoryKeychainBackend> backend = std::make_shared<ts::MemoryKeychainBackend>();
    ts::Keychain keychain{backend};
    ts::FileProtection protection{keychain, QStringLiteral("app.test.dataprotection")};
    // Stays the last member: members are built in the order they are declared, and the store's
    // initializer uses the preferences and the protection.
    SecureStore store;
};

}  // namespace design_test
