#pragma once
// Quick capture over the agents' test stores (the secretary's clock, Monday 6 May 2024,
// 10:00 in Berlin, en_US; Groq on a fake server replying in English without masking, so
// texts arrive as sent), with the habit tracker beside the expense tracker.
#include "Tessaly/Capture/QuickCaptureService.h"
#include "Tessaly/Life/HabitTracker.h"
#include "tests/Agents/AgentFixture.h"

namespace capture_fixture {

struct CaptureFixture : agent_fixture::AgentFixture {
    std::unique_ptr<HabitTracker> habits;
    std::unique_ptr<QuickCaptureService> service;

    void SetUp() override {
        AgentFixture::SetUp();
        habits = std::make_unique<HabitTracker>(store, clockFunction());
        service = makeService();
    }
    void TearDown() override {
        service.reset();
        AgentFixture::TearDown();
    }
    std::unique_ptr<QuickCaptureService> makeService() {
        return std::make_unique<QuickCaptureService>(QuickCaptureService::Services{
            llm.get(), secretary.get(), expenses.get(), habits.get(), &store, false, clockFunction()});
    }
    // Berlin wall-clock time on a day.
    static QDateTime local(int year, int month, int day, int hour = 0, int minute = 0) {
        return QDateTime(QDate(year, month, day), QTime(hour, minute), secretary_fixture::berlin()).toUTC();
    }
};

}  // namespace capture_fixture
