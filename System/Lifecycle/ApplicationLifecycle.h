#pragma once
// The application's lifecycle: active, inactive and background phases from Qt's
// application state and the visibility of the top-level windows (no visible window,
// or every one minimised, is the background); did-enter-background, will-terminate
// (the application is about to quit) and memory warnings, which tests can raise.
#include "System/Foundation/RawEnum.h"

#include <QObject>
#include <optional>

namespace ts {

enum class ScenePhase { active, inactive, background };

class ApplicationLifecycle : public QObject {
    Q_OBJECT
public:
    static ApplicationLifecycle& shared();
    explicit ApplicationLifecycle(QObject* parent = nullptr);

    ScenePhase phase() const { return m_phase; }

    // Reads the phase from the application and its windows again; announces a change.
    void update();
    // Test hooks.
    void setPhaseForTesting(ScenePhase phase) { setPhase(phase); }
    void raiseMemoryWarning() { Q_EMIT memoryWarning(); }
    void terminateForTesting() { Q_EMIT willTerminate(); }

    // The phase that a Qt application state and window visibility give.
    static ScenePhase phaseFor(Qt::ApplicationState state, bool anyWindowShown);

Q_SIGNALS:
    void phaseChanged(ts::ScenePhase phase);
    void didEnterBackground();
    void willEnterForeground();
    void willTerminate();
    void memoryWarning();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setPhase(ScenePhase phase);
    ScenePhase m_phase = ScenePhase::active;
    bool m_terminating = false;
    bool m_updateQueued = false;
};

}  // namespace ts

template <>
struct ts::EnumTable<ts::ScenePhase> {
    using P = ts::ScenePhase;
    static constexpr std::array cases{
        EnumCase<P>{P::active, "active"},
        EnumCase<P>{P::inactive, "inactive"},
        EnumCase<P>{P::background, "background"},
    };
};
