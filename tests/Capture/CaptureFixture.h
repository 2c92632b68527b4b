#pragma once
// Quick capture over the secretary's test stores (Monday 6 May 2024, 10:00 in Berlin,
// en_US), the expense and habit trackers, and the AI engine with Groq on a fake server
// that replies in English without masking, so texts arrive as sent.
#include "Tessaly/AI/CorvaneAIClient.h"
#include "Tessaly/AI/CorvaneAISettings.h"
#include "Tessaly/AI/CorvaneAIUsage.h"
#include "Tessaly/AI/CorvaneModelCatalog.h"
#include "Tessaly/AI/CorvaneRedactor.h"
#include "Tessaly/AI/CorvaneTSHost.h"
#include "Tessaly/AI/LLMClient.h"
#include "Tessaly/AI/LLMSettingsManager.h"
#include "Tessaly/Capture/QuickCaptureService.h"
#include "Tessaly/Life/HabitTracker.h"
#include "Tessaly/Secretary/ExpenseTracker.h"
#include "tests/AI/FakeProviderServer.h"
#include "tests/Secretary/SecretaryFixture.h"

#include <QJsonArray>
#include <ostream>

inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace capture_fixture {

struct CaptureFixture : secretary_fixture::SecretaryFixture {
    ts::Preferences& prefs = ts::Preferences::standard();
    FakeProviderServer groq;
    CorvaneAISettings settings{prefs};
    CorvaneModelCatalog catalog{prefs, std::make_unique<CorvaneNetworkTransport>()};
    CorvaneAIUsage usage{prefs};
    CorvaneAIClient ai{settings, catalog, usage};
    std::unique_ptr<LLMSettingsManager> manager;
    std::unique_ptr<LLMClient> llm;
    std::unique_ptr<SecretaryManager> secretary;
    std::unique_ptr<ExpenseTracker> expenses;
    std::unique_ptr<HabitTracker> habits;
    std::unique_ptr<QuickCaptureService> service;

    void SetUp() override {
        SecretaryFixture::SetUp();
        CorvaneAIKeys aiKeys = settings.keys();
        aiKeys.keychain.keychain = &keychain;
        settings.setKeys(aiKeys);
        settings.keys().setKey(QStringLiteral("k"), CorvaneProvider::groq);
        prefs.set(corvane::endpoints::apiBaseKey(CorvaneProvider::groq), groq.baseURL());
        prefs.set(QString::fromLatin1(CorvaneRedactor::kConsentKey), true);
        prefs.set(QString::fromLatin1(CorvaneTSHost::kReplyLanguageKey), QStringLiteral("en"));
        prefs.set(QString::fromLatin1(CorvaneRedactor::kMaskKey), false);
        ai.setConditions([] { return CorvaneDeviceConditions{}; });
        ai.setRetryDelayForTesting(10);
        manager = std::make_unique<LLMSettingsManager>(settings, catalog, prefs);
        llm = std::make_unique<LLMClient>(ai, *manager);
        secretary = std::make_unique<SecretaryManager>(store, clockFunction());
        expenses = std::make_unique<ExpenseTracker>(store, clockFunction());
        habits = std::make_unique<HabitTracker>(store, clockFunction());
        service = makeService();
    }
    void TearDown() override {
        service.reset();
        SecretaryFixture::TearDown();
    }
    std::unique_ptr<QuickCaptureService> makeService() {
        return std::make_unique<QuickCaptureService>(QuickCaptureService::Services{
            llm.get(), secretary.get(), expenses.get(), habits.get(), &store, false, clockFunction()});
    }
    // Berlin wall-clock time on a day.
    static QDateTime local(int year, int month, int day, int hour = 0, int minute = 0) {
        return QDateTime(QDate(year, month, day), QTime(hour, minute), secretary_fixture::berlin()).toUTC();
    }
    QString sentPrompt() const { return groq.requests().last().lastMessage(); }
    QString sentSystem() const { return groq.requests().last().firstMessage(); }
};

}  // namespace capture_fixture
