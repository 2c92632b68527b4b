#pragma once
// One cancellation token shared by coroutines. Cancelling is sticky; awaiting a
// cancelled token (or calling check()) throws CancelledError, which is not a failure.
#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <exception>
#include <memory>

namespace ts {

class CancelledError : public std::exception {
public:
    const char* what() const noexcept override { return "cancelled"; }
};

class CancellationSource;

class CancellationToken {
public:
    CancellationToken() = default;  // never cancelled
    bool isCancelled() const { return m_state && m_state->cancelled; }
    void check() const {
        if (isCancelled()) throw CancelledError();
    }
    // Runs `handler` once when cancelled (at once if already cancelled). Returns an id for removal.
    int onCancel(std::function<void()> handler) const;
    void removeHandler(int id) const;

private:
    friend class CancellationSource;
    struct State {
        bool cancelled = false;
        int nextId = 1;
        std::vector<std::pair<int, std::function<void()>>> handlers;
    };
    std::shared_ptr<State> m_state;
};

class CancellationSource {
public:
    CancellationSource() { m_token.m_state = std::make_shared<CancellationToken::State>(); }
    CancellationToken token() const { return m_token; }
    void cancel();
    bool isCancelled() const { return m_token.isCancelled(); }

private:
    CancellationToken m_token;
};

// Waits `msecs` on the event loop; throws CancelledError when the token is cancelled first.
QCoro::Task<void> sleepFor(int msecs, CancellationToken token = {});

}  // namespace ts
