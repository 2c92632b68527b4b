/*
 * Keeps the handlers waiting on a shared cancellation state, runs them on cancel, and builds on
 * them a timer wait that cancellation cuts short.
 */
#include "System/Foundation/Cancellation.h"

#include <QCoro/QCoroSignal>
#include <QCoro/QCoroTimer>

namespace ts {

int CancellationToken::onCancel(std::function<void()> handler) const {
    if (!m_state) return 0;
    if (m_state->cancelled) {
        handler();
        return 0;
    }
    const int id = m_state->nextId++;
    m_state->handlers.emplace_back(id, std::move(handler));
    return id;
}

void CancellationToken::removeHandler(int id) const {
    if (!m_state || id == 0) return;
    std::erase_if(m_state->handlers, [id](const auto& h) { return h.first == id; });
}

void CancellationSource::cancel() {
    auto& state = *m_token.m_state;
    if (state.cancelled) return;
    state.cancelled = true;
    // The list is moved out after the flag is set, so a handler may add or remove handlers without
    // disturbing this loop; one added now runs at once.
    auto handlers = std::move(state.handlers);
    state.handlers.clear();
    for (auto& [id, handler] : handlers) handler();
}

QCoro::Task<void> sleepFor(int msecs, CancellationToken token) {
    token.check();
    QTimer timer;
    timer.setSingleShot(true);
    timer.setTimerType(Qt::PreciseTimer);  // a coarse timer may fire up to 5% early
    const int id = token.onCancel([&timer] {
        // Fire now: the waiting coroutine resumes and sees the cancellation.
        timer.start(0);
    });
    timer.start(msecs);
    co_await qCoro(&timer, &QTimer::timeout);
    // The handler refers to the local timer, so it must be gone before this coroutine ends.
    token.removeHandler(id);
    token.check();
}

}  // namespace ts
