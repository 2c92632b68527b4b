#pragma once
// The AI engine and its LLMClient over Groq on a fake provider server on 127.0.0.1, with
// a key in a memory keychain and cloud consent given; sent() reads back what a request
// carried.
#include "System/Keychain/Keychain.h"
#include "System/Preferences/Preferences.h"
#include "Tessaly/AI/CorvaneAIClient.h"
#include "Tessaly/AI/CorvaneAISettings.h"
#include "Tessaly/AI/CorvaneAIUsage.h"
#include "Tessaly/AI/CorvaneModelCatalog.h"
#include "Tessaly/AI/CorvaneRedactor.h"
#include "Tessaly/AI/LLMClient.h"
#include "Tessaly/AI/LLMSettingsManager.h"
#include "tests/AI/FakeProviderServer.h"

#include <QJsonArray>
#include <memory>

struct FakeEngine {
    ts::Preferences& prefs = ts::Preferences::standard();
    std::shared_ptr<ts::MemoryKeychainBackend> backend = std::make_shared<ts::MemoryKeychainBackend>();
    ts::Keychain keychain{backend};
    FakeProviderServer groq;
    CorvaneAISettings settings{prefs};
    CorvaneModelCatalog catalog{prefs, std::make_unique<CorvaneNetworkTransport>()};
    CorvaneAIUsage usage{prefs};
    CorvaneAIClient engine{settings, catalog, usage};
    std::unique_ptr<LLMSettingsManager> manager;
    std::unique_ptr<LLMClient> llm;

    // Sets the key and the endpoint; call from the test's SetUp (the preferences are the
    // test's own by then).
    void start() {
        CorvaneAIKeys keys = settings.keys();
        keys.keychain.keychain = &keychain;
        settings.setKeys(keys);
        settings.keys().setKey(QStringLiteral("k"), CorvaneProvider::groq);
        prefs.set(corvane::endpoints::apiBaseKey(CorvaneProvider::groq), groq.baseURL());
        prefs.set(QString::fromLatin1(CorvaneRedactor::kConsentKey), true);
        engine.setConditions([] { return CorvaneDeviceConditions{}; });
        engine.setRetryDelayForTesting(10);
        manager = std::make_unique<LLMSettingsManager>(settings, catalog, prefs);
        llm = std::make_unique<LLMClient>(engine, *manager);
    }

    // The system text and the user prompt of the n-th request the server received.
    std::pair<QString, QString> sent(qsizetype n = 0) const {
        const QJsonArray messages = groq.requests().at(n).json().value(QStringLiteral("messages")).toArray();
        QString system, user;
        for (const auto& m : messages) {
            const QJsonObject o = m.toObject();
            if (o.value(QStringLiteral("role")) == QStringLiteral("system"))
                system = o.value(QStringLiteral("content")).toString();
            if (o.value(QStringLiteral("role")) == QStringLiteral("user"))
                user = o.value(QStringLiteral("content")).toString();
        }
        return {system, user};
    }
};
