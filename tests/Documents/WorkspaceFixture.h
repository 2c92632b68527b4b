#pragma once
// A protected store on files of the test's home that counts the files it writes, for the
// workspace stores.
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

    WorkspaceFixture() {
        store.setBeforeFileWriteForTesting([this](const QString&) { ++m_writes; });
    }
    ~WorkspaceFixture() override { store.setBeforeFileWriteForTesting({}); }

    // Every value written counts, once the writer has written what was handed to it (changes
    // handed over together may write once: wait between them to count each).
    int saves() {
        store.waitForWrites();
        return m_writes;
    }
    std::optional<QByteArray> stored(const QString& key) { return store.data(key); }

private:
    int m_writes = 0;
};

}  // namespace workspace_fixture
