#pragma once
// The AI settings screens' fixture: the engine and the settings model over an
// in-memory keychain, with cloud consent given.
#include "System/Keychain/Keychain.h"
#include "System/Preferences/Preferences.h"
#include "Tessaly/AI/CorvaneAIClient.h"
#include "Tessaly/AI/CorvaneAIKeys.h"
#include "Tessaly/AI/CorvaneAISettings.h"
#include "Tessaly/AI/CorvaneAITransport.h"
#include "Tessaly/AI/CorvaneAIUsage.h"
#include "Tessaly/AI/CorvaneModelCatalog.h"
#include "Tessaly/AI/CorvaneNetworkMonitor.h"
#include "Tessaly/AI/CorvaneRedactor.h"
#include "Tessaly/AI/LLMClient.h"
#include "Tessaly/AI/LLMSettingsManager.h"
#include "Tessaly/AISettings/LocalLLMDiscovery.h"
#include "Tessaly/AISettings/Screens/LLMSettingsView.h"

#include <gtest/gtest.h>

#include <QDirIterator>
#include <QFile>

namespace ai_settings_view_tests {

// The engine and the settings model over an in-memory keychain; cloud consent given.
struct Screen : testing::Test {
    ts::Preferences& prefs = ts::Preferences::standard();
    std::shared_ptr<ts::MemoryKeychainBackend> backend = std::make_shared<ts::MemoryKeychainBackend>();
    ts::Keychain keychain{backend};
    CorvaneAISettings core{prefs};
    CorvaneModelCatalog catalog{prefs, std::make_unique<CorvaneNetworkTransport>()};
    CorvaneAIUsage usage{prefs};
    CorvaneAIClient client{core, catalog, usage};
    LLMSettingsManager settings{core, catalog, prefs};
    LLMClient facade{client, settings};
    LocalLLMDiscovery discovery{prefs};
    CorvaneNetwork network{false};

    void SetUp() override {
        CorvaneAIKeys keys = core.keys();
        keys.keychain.keychain = &keychain;
        core.setKeys(keys);
        prefs.set(QString::fromLatin1(CorvaneRedactor::kConsentKey), true);
        client.setRetryDelayForTesting(10);
    }
    LLMSettingsView::Services services() { return {settings, client, facade, discovery, network}; }
    QList<CorvaneRoute> plan() {
        QList<CorvaneRoute> routes;
        for (const auto& step :
             client.planRoutes({}, std::nullopt, CorvaneAITask::standard, std::nullopt, std::nullopt, true))
            routes.append(step.route);
        return routes;
    }
};

// Every file under the test's data folder, read whole.
inline QByteArray allFiles() {
    QByteArray bytes;
    QDirIterator it(qEnvironmentVariable("TESSALY_HOME"), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        if (file.open(QIODevice::ReadOnly)) bytes += file.readAll();
    }
    return bytes;
}

}  // namespace ai_settings_view_tests
