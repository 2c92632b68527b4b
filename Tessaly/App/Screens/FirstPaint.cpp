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

namespace ts::app {

namespace {

class FirstPaintWatcher : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // The children paint in the same pass: quit once it is over.
        if (event->type() == QEvent::Paint && !m_seen) {
            m_seen = true;
            // The process ends here, without the usual shutdown: that would wait for
            // writes that need the data key, which a keyring still asking the user
            // never gives (the mode measures and tests the first paint, nothing after).
            QTimer::singleShot(0, QCoreApplication::instance(), [] {
                std::fputs("first paint\n", stdout);
                std::fflush(stdout);
                std::fflush(stderr);
                std::_Exit(0);
            });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    bool m_seen = false;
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
    if (fontconfig && !fontconfig->m_handedOver) {
        fontconfigSetUp = std::move(fontconfig->m_thread);
        fontconfig->m_handedOver = true;
    }
    FontWorker worker(QThread::create([setUp = std::move(fontconfigSetUp)]() mutable {
                          if (setUp.joinable()) setUp.join();
                          QFontDatabase::families();
                          ts::design::loadSymbolFont();
                          ts::design::prepareSymbols(ContentView::sidebarSymbols());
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

void exitAfterFirstPaint(QWidget& window) { window.installEventFilter(new FirstPaintWatcher(&window)); }

bool exitAfterListsLoadedRequested() { return qEnvironmentVariableIsSet("TESSALY_EXIT_AFTER_LISTS_LOADED"); }

void exitAfterListsLoaded(SecretaryManager& secretary) {
    // A timer asking to run every 2 ms: the longest gap between its runs is the longest
    // time the event loop could not answer. The read counts as over at the first run
    // after the lists were published, so the work their arrival starts on this thread
    // (models, the hub's refresh) is inside both figures.
    auto* probe = new QTimer(&secretary);
    auto clock = std::make_shared<QElapsedTimer>();
    auto longest = std::make_shared<qint64>(0);
    auto arrived = std::make_shared<bool>(!secretary.isLoading());
    clock->start();
    probe->setInterval(2);
    QObject::connect(probe, &QTimer::timeout, probe, [probe, clock, longest, arrived] {
        *longest = std::max(*longest, clock->restart());
        if (!*arrived) return;
        probe->stop();
        std::printf("lists loaded, longest stall %lld ms\n", static_cast<long long>(*longest));
        std::fflush(stdout);
        QCoreApplication::exit(0);
    });
    probe->start();
    QObject::connect(&secretary, &SecretaryManager::loadingChanged, probe, [&secretary, arrived] {
        if (!secretary.isLoading()) *arrived = true;
    });
}

}  // namespace ts::app
