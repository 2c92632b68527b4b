#include "Tessaly/App/Screens/FirstPaint.h"

#include "Tessaly/App/Screens/ContentView.h"
#include "Tessaly/Design/Screens/DesignWidgets.h"
#include "Tessaly/Secretary/SecretaryManager.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QFontDatabase>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include <fontconfig/fontconfig.h>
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

}  // namespace

FontconfigSetUp::FontconfigSetUp()
    : m_thread([ready = m_ready] {
          FcInit();
          ready->count_down();
      }) {}

void FontconfigSetUp::finish() {
    if (m_thread.joinable()) m_thread.join();
    if (m_handedOver) return;
    m_handedOver = true;
    FcFini();
}

FontWorker startFontWorker(FontconfigSetUp* fontconfig) {
    std::jthread fontconfigSetUp;
    std::shared_ptr<std::latch> listed;
    if (fontconfig && !fontconfig->m_handedOver) {
        fontconfigSetUp = std::move(fontconfig->m_thread);
        fontconfig->m_handedOver = true;
        fontconfig->m_listedByWorker = true;
        listed = fontconfig->m_listed;
    }
    FontWorker worker(QThread::create([setUp = std::move(fontconfigSetUp), listed]() mutable {
                          if (setUp.joinable()) setUp.join();
                          QFontDatabase::families();
                          if (listed) listed->count_down();
                          ts::design::loadSymbolFont();
                          ts::design::prepareSymbols(ContentView::openingSymbols());
                      }),
                      [](QThread* thread) {
                          thread->wait();
                          delete thread;
                      });
    worker->setObjectName(QStringLiteral("font database"));
    worker->start();
    return worker;
}

bool exitAfterFirstPaintRequested() { return qEnvironmentVariableIsSet("TESSALY_EXIT_AFTER_FIRST_PAINT"); }

void exitAfterFirstPaint(QWidget& window) {
    new PaintWatcher(&window, [] {
        // The children paint in the same pass: quit once it is over. The process ends
        // there, without the usual shutdown: that would wait for writes that need the
        // data key, which a keyring still asking the user never gives (the mode measures
        // and tests the first paint, nothing after).
        QTimer::singleShot(0, QCoreApplication::instance(), [] {
            std::fputs("first paint\n", stdout);
            std::fflush(stdout);
            std::fflush(stderr);
            std::_Exit(0);
        });
    });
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
        probe->onTime = gap <= 4 ? probe->onTime + 1 : 0;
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
}

}  // namespace ts::app
