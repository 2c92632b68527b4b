/*
 * Carries a termination signal out of the handler, where little may be called, into the event loop
 * as a byte over a socket pair. The notifier's slot there starts the registered wait and ends the
 * loop. settleAfterQuit() then drains the thread pools and pending events.
 */
#include "System/Lifecycle/TerminationSignals.h"

#include "System/Foundation/WorkerPool.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSocketNotifier>
#include <QThreadPool>
#include <QTimer>
#include <algorithm>
#include <csignal>
#include <fcntl.h>
#include <memory>
#include <sys/socket.h>
#include <unistd.h>
#include <utility>

namespace ts {

namespace {

int g_pipe[2] = {-1, -1};  // the handler writes to [0], the event loop reads [1]
volatile sig_atomic_t g_quitting = 0;
constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};

// Only async-signal-safe calls here.
void onSignal(int signal) {
    // The flag is never cleared, so any later one of the three signals lands here. A signal is
    // blocked while its own handler runs, so the raised one takes effect on return.
    if (g_quitting) {
        ::signal(signal, SIG_DFL);
        ::raise(signal);
        return;
    }
    g_quitting = 1;
    const char byte = static_cast<char>(signal);
    // write() may change errno, which the interrupted code may be about to read.
    const int saved = errno;
    [[maybe_unused]] const ssize_t written = ::write(g_pipe[0], &byte, 1);
    errno = saved;
}

TerminationWait& terminationWait() {
    static TerminationWait wait;
    return wait;
}

std::function<int()>& terminationBound() {
    static std::function<int()> bound;
    return bound;
}

}  // namespace

void setTerminationWait(TerminationWait wait, std::function<int()> boundMs) {
    terminationWait() = std::move(wait);
    terminationBound() = std::move(boundMs);
}

void quitOnTerminationSignals() {
    auto* app = QCoreApplication::instance();
    // An open descriptor marks the handlers as installed, so a repeated call does nothing.
    if (!app || g_pipe[0] >= 0) return;
    // Non-blocking, so the handler can't hang in write() and the read loop below stops once the
    // socket is empty.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, g_pipe) != 0) return;
    auto* notifier = new QSocketNotifier(g_pipe[1], QSocketNotifier::Read, app);
    QObject::connect(notifier, &QSocketNotifier::activated, app, [app] {
        char byte = 0;
        while (::read(g_pipe[1], &byte, 1) > 0) {}
        // Not quit(): a window that refuses to close would cancel it.
        auto proceed = [done = std::make_shared<bool>(false)] {
            // The timer and the wait hold copies that share this flag; whichever comes second does
            // nothing.
            if (std::exchange(*done, true)) return;
            QCoreApplication::exit(0);
        };
        if (!terminationWait()) return proceed();
        // Asked for when the signal arrives. A missing or negative bound becomes 0, which ends the
        // loop on its next turn even if the wait is unfinished.
        const int bound = std::max(0, terminationBound() ? terminationBound()() : 0);
        QTimer::singleShot(bound, app, proceed);
        terminationWait()(proceed);
    });
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signal : kSignals) ::sigaction(signal, &action, nullptr);
}

void settleAfterQuit(int budgetMs) {
    QElapsedTimer clock;
    clock.start();
    QThreadPool::globalInstance()->waitForDone(budgetMs);
    // The pools share one budget: if the global pool took 200 of 300 ms, these two have 100 left
    // between them.
    for (QThreadPool* pool : {&workerPool(), &orderedWriter()})
        pool->waitForDone(int(std::max<qint64>(0, budgetMs - clock.elapsed())));
    // A resumed coroutine can post or start a timer of its own: a few rounds, within the budget.
    for (int round = 0; round < 8; ++round) {
        const qint64 left = budgetMs - clock.elapsed();
        if (left <= 0) break;
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, int(left));
    }
}

}  // namespace ts
