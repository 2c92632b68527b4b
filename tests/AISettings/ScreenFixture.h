#pragma once
// The AI settings screens' fixture: the engine and the settings model over an
// in-memory keychain, with cloud consent given, online, and transports that reach only
// this machine.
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
#include "tests/AI/FakeProviderServer.h"
#include "tests/AI/LoopbackTransport.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDirIterator>
#include <QFile>

namespace ai_settings_view_tests {

// The engine and the settings model over an in-memory keychain; cloud consent given.
// Every request a test makes goes to a server on 127.0.0.1: the cloud providers'
// addresses point at a stand-in that turns keys away (a test sets its own server where it
// wants answers), and a request for another host is refused and fails the test.
struct Screen : testing::Test {
    FakeProviderServer cloud;
    ts::Preferences& prefs = ts::Preferences::standard();
    std::shared_ptr<ts::MemoryKeychainBackend> backend = std::make_shared<ts::MemoryKeychainBackend>();
    ts::Keychain keychain{backend};
    std::shared_ptr<QList<QUrl>> offMachine = std::make_shared<QList<QUrl>>();
    CorvaneAISettings core{prefs};
    CorvaneModelCatalog catalog{prefs, std::make_unique<LoopbackTransport>(offMachine)};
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
        cloud.setDefaultReply(FakeProviderServer::status(401, R"({"error":{"message":"Invalid API key"}})"));
        for (CorvaneProvider p : corvane::allProviders())
            if (!corvane::isLocal(p)) prefs.set(corvane::endpoints::apiBaseKey(p), cloud.baseURL());
        client.setTransport(std::make_shared<LoopbackTransport>(offMachine));
        client.setConditions([] { return CorvaneDeviceConditions{}; });  // online, whatever the machine says
        discovery.setTransportForTesting(std::make_unique<LoopbackTransport>(offMachine));
    }
    void TearDown() override {
        for (const QUrl& url : *offMachine) ADD_FAILURE() << "sent off this machine: " << url.toString().toStdString();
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

// How long a test waits for a connection to a local server and what follows it: every
// attempt of the probe at its full time, and a minute more. Only a limit: the waits end
// when their condition holds.
inline int connectionWaitMs() {
    double probe = 0;
    for (int attempt = 0, seconds = int(LocalLLMDiscovery::kCustomHostProbeTimeout);
         attempt <= LocalLLMDiscovery::kSlowAnswerRetries; ++attempt, seconds *= 2)
        probe += seconds;
    return int(probe + 60) * 1000;
}

// Picks a connection mode of the Setup tab's server card as a user does.
inline void chooseConnectionMode(QWidget& root, const QString& title) {
    auto* combo = root.findChild<QComboBox*>(QStringLiteral("connectionModeCombo"));
    ASSERT_TRUE(combo);
    const int index = combo->findText(title);
    ASSERT_GE(index, 0) << title.toStdString();
    combo->setCurrentIndex(index);
    Q_EMIT combo->activated(index);
}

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
