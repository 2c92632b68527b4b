#include "Tessaly/App/Screens/FirstPaint.h"

#include "Tessaly/ChiefOfStaff/CommandCenter.h"
#include "Tessaly/ChiefOfStaff/Screens/CommandCenterSection.h"
#include "Tessaly/Life/AppRouter.h"
#include "Tessaly/Secretary/Screens/SecretaryDashboardView.h"
#include "Tessaly/Secretary/SecretaryManager.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusReply>
#include <QElapsedTimer>
#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <utility>

namespace ts::app {

namespace {

// Calls `started` once, as the watched widget's first paint begins.
class PaintWatcher : public QObject {
public:
    PaintWatcher(QWidget* widget, std::function<void()> started) : QObject(widget), m_started(std::move(started)) {
        widget->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && m_started) {
            watched->removeEventFilter(this);
            std::exchange(m_started, nullptr)();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_started;
};

// Calls `painted` once, after the paint pass from which the Today dashboard in the window
// (built after the window's first frame) shows its content with each card on screen
// painted since it was built (a card scrolled out of view is not awaited), and its command
// centre shows the day's brief, painted, rather than the line it shows before one.
class ContentWatcher : public QObject {
public:
    ContentWatcher(QWidget* window, std::function<void()> painted)
        : QObject(window), m_window(window), m_painted(std::move(painted)) {
        QCoreApplication::instance()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Paint || !watched->isWidgetType()) return QObject::eventFilter(watched, event);
        if (!m_dashboard) {
            m_dashboard = m_window->findChild<SecretaryDashboardView*>();
            if (m_dashboard)
                connect(m_dashboard, &SecretaryDashboardView::cardsBuilt, this, &ContentWatcher::checkLater);
        }
        if (!m_dashboard) return QObject::eventFilter(watched, event);
        if (!m_centre) m_centre = m_window->findChild<CommandCenterSection*>();
        if (m_centre && watched == m_centre->briefLabel()) {
            m_paintedBrief = m_centre->briefLabel()->text();
            checkLater();
        }
        const QList<QWidget*> cards = m_dashboard->cards();
        for (QWidget* widget = static_cast<QWidget*>(watched); widget; widget = widget->parentWidget())
            if (cards.contains(widget)) {
                widget->setProperty(kCardPainted, true);
                checkLater();
                break;
            }
        return QObject::eventFilter(watched, event);
    }

    bool event(QEvent* event) override {
        if (event->type() != checkType()) return QObject::event(event);
        m_checkQueued = false;
        check();
        return true;
    }

private:
    static constexpr const char* kCardPainted = "ts.cardPainted";

    static QEvent::Type checkType() {
        static const auto type = QEvent::Type(QEvent::registerEventType());
        return type;
    }
    // After the pass, whose other widgets paint in it too, and before the work queued
    // meanwhile (cards built below the view), which changes nothing on screen.
    void checkLater() {
        if (m_checkQueued) return;
        m_checkQueued = true;
        QCoreApplication::postEvent(this, new QEvent(checkType()), Qt::HighEventPriority);
    }
    void check() {
        if (!m_painted || !m_dashboard || !m_dashboard->isVisible() || !m_dashboard->showsContent()) return;
        for (QWidget* card : m_dashboard->cards())
            if (!card->visibleRegion().isEmpty() && !card->property(kCardPainted).toBool()) return;
        if (!commandCentreShowsBrief(*m_window) || (m_centre && m_centre->briefLabel()->text() != m_paintedBrief))
            return;
        QCoreApplication::instance()->removeEventFilter(this);
        std::exchange(m_painted, nullptr)();
    }

    QWidget* m_window;
    QPointer<SecretaryDashboardView> m_dashboard;
    QPointer<CommandCenterSection> m_centre;
    QString m_paintedBrief;  // the command centre's first line at its last paint
    std::function<void()> m_painted;
    bool m_checkQueued = false;
};

// Writes `line` and ends the process at once, without the usual shutdown: that would wait
// for writes that need the data key, which a keyring still asking the user never gives
// (the modes measure and test the start, nothing after).
[[noreturn]] void writeAndExit(const char* line, int status = 0) {
    std::fputs(line, status == 0 ? stdout : stderr);
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(status);
}

}  // namespace

bool commandCentreShowsBrief(const QWidget& window) {
    for (const CommandCenterSection* centre : window.findChildren<CommandCenterSection*>())
        if (centre->isVisible() && centre->briefLabel()->text() == command_center::briefText(QString())) return false;
    return true;
}

GlobalMenu askWhetherGlobalMenuShows(const QDBusConnection& bus) {
    // Without a bus, Qt's own check finds no registrar.
    if (!bus.isConnected() || !bus.interface()) return GlobalMenu::absent;
    const QDBusReply<bool> registered =
        bus.interface()->isServiceRegistered(QStringLiteral("com.canonical.AppMenu.Registrar"));
    if (!registered.isValid()) return GlobalMenu::unknown;
    return registered.value() ? GlobalMenu::present : GlobalMenu::absent;
}

void placeMenuBars(GlobalMenu answer) {
    if (answer == GlobalMenu::absent) QCoreApplication::setAttribute(Qt::AA_DontUseNativeMenuBar);
}

bool exitAfterFirstPaintRequested() { return qEnvironmentVariableIsSet("TESSALY_EXIT_AFTER_FIRST_PAINT"); }

void exitAfterFirstPaint(QWidget& window) {
    new PaintWatcher(&window, [] {
        // The children paint in the same pass: quit once it is over.
        QTimer::singleShot(0, QCoreApplication::instance(), [] { writeAndExit("first paint\n"); });
    });
}

bool exitAfterTodayContentRequested() { return qEnvironmentVariableIsSet("TESSALY_EXIT_AFTER_TODAY_CONTENT"); }

void exitAfterTodayContent(QWidget& window) {
    new PaintWatcher(&window, [] {
        if (AppRouter::shared().section() != RootSection::today) writeAndExit("no Today screen\n", 1);
    });
    new ContentWatcher(&window, [] { writeAndExit("today's content\n"); });
}

bool exitAfterListsLoadedRequested() { return qEnvironmentVariableIsSet("TESSALY_EXIT_AFTER_LISTS_LOADED"); }

void exitAfterListsLoaded(SecretaryManager& secretary, QWidget& window) {
    // From the window's first paint, a timer asking to run every 2 ms: the longest gap
    // between its runs is the longest time the event loop could not answer while the
    // window was up. The read counts as over at the first run after the lists were
    // published; the stalls are watched on until the work their arrival started on this
    // thread (models, the hub's refresh, cards built a turn at a time, refreshes queued
    // behind it) is done: until the loop has answered on time for a while, or a second
    // has passed.
    struct Probe {
        QElapsedTimer clock, sinceArrival;
        qint64 longest = 0;
        int onTime = 0;
        bool arrived = false;
        bool reported = false;
        bool contentShown = true;
    };
    auto* timer = new QTimer(&secretary);
    auto probe = std::make_shared<Probe>();
    probe->arrived = !secretary.isLoading();
    timer->setInterval(2);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, probe] {
        const qint64 gap = probe->clock.restart();
        probe->longest = std::max(probe->longest, gap);
        if (!probe->arrived) return;
        if (!probe->reported) {
            probe->reported = true;
            probe->sinceArrival.start();
            std::printf("lists loaded\n");
            std::fflush(stdout);
            return;
        }
        probe->onTime = gap <= 4 && probe->contentShown ? probe->onTime + 1 : 0;
        if (probe->onTime < 25 && probe->sinceArrival.elapsed() < 1000) return;
        timer->stop();
        std::printf("longest stall %lld ms\n", static_cast<long long>(probe->longest));
        std::fflush(stdout);
        QCoreApplication::exit(0);
    });
    // Started by the window's first paint: what runs after that frame is counted from it.
    auto* start = new PaintWatcher(&window, [timer, probe] {
        probe->clock.start();
        timer->start();
    });
    QObject::connect(timer, &QObject::destroyed, start, &QObject::deleteLater);
    QObject::connect(&secretary, &SecretaryManager::loadingChanged, timer, [&secretary, probe] {
        if (!secretary.isLoading()) probe->arrived = true;
    });
    // The dashboard's cards are part of the work that follows the arrival.
    if (AppRouter::shared().section() == RootSection::today) {
        probe->contentShown = false;
        new ContentWatcher(&window, [probe] { probe->contentShown = true; });
    }
}

}  // namespace ts::app
