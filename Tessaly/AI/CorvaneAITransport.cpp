#include "Tessaly/AI/CorvaneAITransport.h"

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <coroutine>
#include <memory>

CorvaneTransportError::CorvaneTransportError(Kind kind, QString description)
    : m_kind(kind), m_description(std::move(description)), m_utf8(m_description.toUtf8()) {}

namespace corvane_transport {

// co_await on a reply that answers whether it finished. QCoro's own wait never resumes
// when the reply is deleted first (the transport, and its manager, went away), so each
// waiting coroutine frame was kept for ever; here the waiter resumes then too, on the next
// turn of the event loop so that no caller runs inside a destructor.
class ReplyFinished {
public:
    explicit ReplyFinished(QNetworkReply* reply) : m_reply(reply) {}
    bool await_ready() const noexcept { return !m_reply || m_reply->isFinished(); }
    void await_suspend(std::coroutine_handle<> waiter) {
        const auto state = m_state;
        state->waiter = waiter;
        state->onFinished = QObject::connect(m_reply, &QNetworkReply::finished, [state] {
            if (state->settle(true)) state->waiter.resume();
        });
        state->onDestroyed = QObject::connect(m_reply, &QObject::destroyed, [state] {
            if (state->settle(false))
                QMetaObject::invokeMethod(
                    QCoreApplication::instance(), [state] { state->waiter.resume(); }, Qt::QueuedConnection);
        });
    }
    bool await_resume() const noexcept { return m_state->settled ? m_state->finished : !m_reply.isNull(); }

private:
    struct State {
        std::coroutine_handle<> waiter;
        QMetaObject::Connection onFinished, onDestroyed;
        bool settled = false;
        bool finished = false;
        bool settle(bool done) {
            if (settled) return false;
            settled = true;
            finished = done;
            QObject::disconnect(onFinished);
            QObject::disconnect(onDestroyed);
            return true;
        }
    };
    QPointer<QNetworkReply> m_reply;
    std::shared_ptr<State> m_state = std::make_shared<State>();
};

}  // namespace corvane_transport

CorvaneNetworkTransport::CorvaneNetworkTransport(QNetworkAccessManager* manager) : m_manager(manager) {}

CorvaneNetworkTransport::~CorvaneNetworkTransport() = default;

QCoro::Task<CorvaneHTTPResponse> CorvaneNetworkTransport::send(CorvaneProviderRequest request,
                                                               ts::CancellationToken cancel) {
    cancel.check();
    QNetworkRequest req = request.toNetworkRequest();
    int timeoutMs = std::max(1, request.timeoutSeconds) * 1000;
    if (m_timeoutCapMs > 0) timeoutMs = std::min(timeoutMs, m_timeoutCapMs);
    // An idle timeout: the wait restarts whenever data moves.
    req.setTransferTimeout(timeoutMs);

    // Its own manager is made for the first request: a start that sends none makes none.
    if (!m_manager) {
        m_ownManager = std::make_unique<QNetworkAccessManager>();
        m_manager = m_ownManager.get();
    }
    QNetworkReply* raw = nullptr;
    if (request.method == "GET" && request.body.isEmpty())
        raw = m_manager->get(req);
    else if (request.method == "POST")
        raw = m_manager->post(req, request.body);  // no custom verb to carry
    else
        raw = m_manager->sendCustomRequest(req, request.method, request.body);
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply*)> reply(raw, [](QNetworkReply* r) { r->deleteLater(); });

    auto cancelled = std::make_shared<bool>(false);
    QPointer<QNetworkReply> guard(raw);
    const int handler = cancel.onCancel([cancelled, guard] {
        *cancelled = true;
        if (guard) guard->abort();
    });
    corvane_transport::ReplyFinished replyFinished(raw);
    const bool finished = co_await replyFinished;
    cancel.removeHandler(handler);
    if (!finished) {
        reply.release();  // already deleted with its manager
        throw CorvaneTransportError(CorvaneTransportError::Kind::connection,
                                    QStringLiteral("The connection was closed."));
    }

    if (*cancelled || cancel.isCancelled()) throw ts::CancelledError();

    const QVariant status = raw->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (status.isValid() && status.toInt() > 0) co_return CorvaneHTTPResponse{status.toInt(), raw->readAll()};

    const auto error = raw->error();
    // Nothing else aborts the reply: a cancelled operation here is the transfer timeout.
    if (error == QNetworkReply::OperationCanceledError || error == QNetworkReply::TimeoutError)
        throw CorvaneTransportError(CorvaneTransportError::Kind::timedOut, QStringLiteral("The request timed out."));
    throw CorvaneTransportError(CorvaneTransportError::Kind::connection, raw->errorString());
}
