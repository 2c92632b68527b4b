/*
 * Gives a test one set of stores in its own home folder, a hub reading them, and a clock that
 * stands still until the test moves `now`. `Fixture` wires the stores to that clock and to
 * `FakeEngine`, then `context()` passes pointers and callbacks to the same objects on to a screen.
 * A value the test changes in the fixture is therefore what the screen reads at its next call.
 * `UndoWindow` keeps the undo stack on the main window, so the stack outlives the screen whose
 * edits it holds.
 */
#pragma once
// The life screens' shared setup: the life stores and the intelligence hub on the test's
// folder, display settings, and the context the hub hands to its screens.
#include "Tessaly/Design/DisplaySettingsManager.h"
#include "Tessaly/Design/Screens/WindowUndo.h"
#include "Tessaly/Life/DailyRitualStore.h"
#include "Tessaly/Life/HabitTracker.h"
#include "Tessaly/Life/HealthWellnessAgent.h"
#include "Tessaly/Life/LifeAdminAgent.h"
#include "Tessaly/Life/LifeGoalStore.h"
#include "Tessaly/Life/LifeSources.h"
#include "Tessaly/Life/Screens/LifeScreenContext.h"
#include "Tessaly/Life/TessalyIntelligenceHub.h"
#include "Tessaly/Secretary/SecretaryManager.h"
#include "Tessaly/Settings/TSAccessibility.h"
#include "tests/Life/LifeFixture.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QCoro/QCoroTimer>
#include <QDir>
#include <QPointer>
#include <QTest>
#include <QUndoStack>
#include <QVBoxLayout>
#include <QWidget>
#include <chrono>
#include <gtest/gtest.h>

namespace life_screens_test {

inline QColor textColor(const QWidget* w) { return w->palette().color(QPalette::WindowText); }

// Tests open a second store on a path from here to read back what the fixture's store wrote, so
// both must build the name the same way.
inline QString dataPath(const QString& name) {
    return QDir(ts::test::homeFolder()).filePath(QStringLiteral("data/") + name);
}

// The AI engine the stores ask: answers `answer`, fails with `failure`, after `delay`.
struct FakeEngine {
    QString answer = QStringLiteral("**Plan:** drink water\n- walk");
    std::exception_ptr failure;
    std::chrono::milliseconds delay{0};
    int asks = 0;
    life::EngineAsk ask() {
        // The callable keeps a pointer to this engine, so the engine must stay in place while a
        // store can still ask. `answer`, `failure` and `delay` are read at each ask, so a test can
        // change them between asks.
        return [this](CorvaneAIClient::Request) -> QCoro::Task<CorvaneAIResponse> {
            ++asks;
            if (delay.count() > 0) {
                QCoro::Task<> wait = QCoro::sleepFor(delay);
                co_await std::move(wait);
            }
            // Thrown after the count and the delay, so a failing ask still adds one to `asks`.
            if (failure) std::rethrow_exception(failure);
            CorvaneAIResponse response;
            response.text = answer;
            co_return response;
        };
    }
};

// A main window with its undo stack, and one screen at a time in a window of its own beside
// it, as links open them.
struct UndoWindow {
    QWidget main;
    QUndoStack* stack = ts::design::makeUndoStack(&main);
    QPointer<QWidget> screen;

    template <typename Screen, typename... Args>
    Screen* open(Args&&... args) {
        screen = new QWidget(&main, Qt::Window);
        // Closing then deletes the window and the view inside it, which is what lets `screen` turn
        // null.
        screen->setAttribute(Qt::WA_DeleteOnClose);
        auto* layout = new QVBoxLayout(screen);
        auto* view = new Screen(std::forward<Args>(args)...);
        layout->addWidget(view);
        screen->resize(700, 900);
        screen->show();
        QApplication::setActiveWindow(screen);
        EXPECT_TRUE(QTest::qWaitForWindowExposed(screen));
        return view;
    }
    // Closes the screen's window; it is gone afterwards.
    void closeScreen() {
        if (screen) screen->close();
        // A close with WA_DeleteOnClose just posts the deletion. Delivering it here destroys the
        // window before the check, without waiting for the event loop.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(screen);
    }
    // What Edit › Undo says now.
    QString undoText() {
        QAction* action = stack->createUndoAction(&main);
        const QString text = action->text();
        // Each call to createUndoAction makes a new action owned by the main window, so it is
        // deleted here rather than left to pile up.
        delete action;
        return text;
    }
};

struct Fixture {
    life_test::ZoneScope zone;
    design_test::ProtectedStore s;
    // Members are built in the order they stand. `now` and `s` come before the stores that use
    // them, `readers` before `hub`, and `engine` before the stores that take `engine.ask()`;
    // moving one down would hand out an object not yet built.
    QDateTime now = life_test::at(2026, 3, 10, 9);
    LifeGoalStore goals{dataPath(QStringLiteral("Life/goals.json")), s.protection};
    DailyRitualStore journal{dataPath(QStringLiteral("Life/journal.json")), s.protection};
    LifeReaders readers;
    TessalyIntelligenceHub hub{goals, journal, readers, s.preferences, [this] { return now; }};
    TSAccessibility accessibility{s.preferences};
    DisplaySettingsManager display{s.preferences, accessibility};
    FakeEngine engine;
    HabitTracker habits{s.store, [this] { return now; }, engine.ask(), [] { return HabitTracker::Profile{}; }};
    HealthWellnessAgent wellness{s.store, s.preferences, [this] { return now; }, engine.ask()};
    LifeAdminAgent admin{s.store, [this] { return now; }, engine.ask(), [] { return QString(); }};
    SecretaryManager secretary{s.store};
    BurnoutAssessment burnout;
    int refreshRequests = 0;

    // The hub reads the test's stores.
    Fixture() {
        readers.setHabits(&habits.reading(), &habits);
        readers.setWellness(&wellness.reading(), &wellness);
        readers.setLifeAdmin(&admin.reading(), &admin);
    }

    LifeScreenContext context() {
        LifeScreenContext c;
        c.preferences = &s.preferences;
        c.hub = &hub;
        c.display = &display;
        c.habits = &habits;
        c.wellness = &wellness;
        c.journal = &journal;
        c.goals = &goals;
        c.lifeAdmin = &admin;
        c.secretary = &secretary;
        // The callbacks point back to the fixture, so the context and the screens built on it must
        // go before the fixture does.
        c.clock = [this] { return now; };
        c.burnout = [this] { return burnout; };
        c.refreshIfStale = [this] { ++refreshRequests; };
        return c;
    }
};

}  // namespace life_screens_test
