#pragma once
// The travel store over the secretary fixture's protected store (Berlin, en_US) and its
// clock, with the AI engine on a fake Groq server that replies in English unmasked, and
// a profile the test sets. The on-device model is unavailable, so a failed request ends
// at the provider.
#include "System/LanguageModel/FakeLanguageModel.h"
#include "Tessaly/AI/CorvaneTSHost.h"
#include "Tessaly/Travel/TravelAgent.h"
#include "tests/AI/FakeEngine.h"
#include "tests/Secretary/SecretaryFixture.h"

namespace travel_fixture {

inline QDateTime berlinTime(int year, int month, int day, int hour = 0, int minute = 0) {
    return QDateTime(QDate(year, month, day), QTime(hour, minute), secretary_fixture::berlin()).toUTC();
}

inline Trip makeTrip(const QString& destination, const QDateTime& start, const QDateTime& end) {
    Trip t;
    t.destination = destination;
    t.startDate = start;
    t.endDate = end;
    return t;
}

struct TravelFixture : secretary_fixture::SecretaryFixture, FakeEngine {
    UserProfile profile;
    ts::ScopedFakeLanguageModel onDevice;

    void SetUp() override {
        SecretaryFixture::SetUp();
        onDevice->availabilityValue =
            ts::LanguageModelAvailability::unavailable(ts::LanguageModelAvailability::Reason::deviceNotEligible);
        start();
        prefs.set(QString::fromLatin1(CorvaneTSHost::kReplyLanguageKey), QStringLiteral("en"));
        prefs.set(QString::fromLatin1(CorvaneRedactor::kMaskKey), false);
    }
    std::unique_ptr<TravelAgent> makeAgent(bool background = false) {
        return std::make_unique<TravelAgent>(TravelAgent::Services{&store, llm.get(), [this] { return clock.toUTC(); },
                                                                   [this] { return profile; }, background});
    }
};

}  // namespace travel_fixture
