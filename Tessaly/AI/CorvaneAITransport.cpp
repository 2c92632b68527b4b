#include "Tessaly/AI/CorvaneAITransport.h"

#include <QCoro/QCoroNetworkReply>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>

CorvaneTransportError::CorvaneTransportError(Kind kind, QString description)
    : m_kind(kind), m_description(std::move(description)), m_utf8(m_description.toUtf8()) {}

CorvaneNetworkTransport::CorvaneNetworkTransport() : m_manager(std::make_unique<QNetworkAccessManager>()) {}

CorvaneNetworkTransport::~CorvaneNetworkTransport() = default;

QCoro::Task<CorvaneHTTPResponse> CorvaneNetworkTransport::send(CorvaneProviderRequest request,
                                                              ts::CancellationToken cancel) {
    cancel.check();
    QNetworkRequest req = request.toNetworkRequest();
    int timeoutMs = std::max(1, request.timeoutSeconds) * 1000;
    if (m_timeoutCapMs > 0) timeoutMs = std::min(timeoutMs, m_timeoutCapMs);
    // An idle timeout: the wait restarts whenever data moves.
    req.setTransferTimeout(timeoutMs);

    QNetworkReply* raw = request.body.isEmpty() && request.method == "GET"
                             ? m_manager->get(req)
                             : m_manager->sendCustomRequest(req, request.method, request.body);
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply*)> reply(raw, [](QNetworkReply* r) { r->deleteLater(); });

    auto cancelled = std::make_shared<bool>(false);
    QPointer<QNetworkReply> guard(raw);
    const int handler = cancel.onCancel([cancelled, guard] {
        *cancelled = true;
        if (guard) guard->abort();
    });
    co_await raw;
    cancel.removeHandler(handler);

    if (*cancelled || cancel.isCancelled()) throw ts::CancelledError();

    const QVariant status = raw->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (status.isValid() && status.toInt() > 0) co_return CorvaneHTTPResponse{status.toInt(), raw->readAll()};

    const auto error = raw->error();
    // Nothing else aborts the reply: a cancelled operation here is the transfer timeout.
    if (error == QNetworkReply::OperationCanceledError || error == QNetworkReply::TimeoutError)
        throw CorvaneTransportError(CorvaneTransportError::Kind::timedOut, QStringLiteral("The request timed out."));
    throw CorvaneTransportError(CorvaneTransportError::Kind::connection, raw->errorString());
}
