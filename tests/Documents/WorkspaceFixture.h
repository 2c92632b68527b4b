#pragma once
// A protected store on files of the test's home whose flushes never run by themselves
// (what the stores write is read back from its cache), for the workspace stores.
#include "System/FileProtection/FileProtection.h"
#include "System/Keychain/Keychain.h"
#include "System/Preferences/Preferences.h"
#include "Tessaly/Platform/SecureStore.h"
#include "tests/Support/TestSupport.h"

#include <QDir>
#include <memory>
#include <gtest/gtest.h>

namespace workspace_fixture {

struct WorkspaceFixture : testing::Test {
    ts::Preferences preferences{QDir(ts::test::homeFolder()).filePath(QStringLiteral("config/preferences.json"))};
    std::shared_ptr<ts::MemoryKeychainBackend> backend = std::make_shared<ts::MemoryKeychainBackend>();
    ts::Keychain keychain{backend};
    ts::FileProtection protection{keychain, QStringLiteral("app.test.dataprotection")};
    SecureStore store{QDir(ts::test::homeFolder()).filePath(QStringLiteral("data/SecureData")), preferences, protection,
                      [](auto, auto) {}};

    // Every value handed to the store counts (flushes never run here).
    int saves() const { return store.unsavedChanges(); }
    std::optional<QByteArray> stored(const QString& key) { return store.data(key); }
};

}  // namespace workspace_fixture
