/*
 * Turns one provider request into a call of the shared fetch and sorts the outcome into a returned
 * response or a thrown CorvaneTransportError. The constructor's limits and the request's own
 * timeout together decide how long the server may stay silent and how long the exchange may last.
 * HTTP error statuses are returned as responses, not thrown.
 */
#include "Tessaly/AI/CorvaneAITransport.h"

#include "System/Network/HttpFetch.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <algorithm>
#include <memory>

CorvaneTransportError::CorvaneTransportError(Kind kind, QString description)
    : m_kind(kind), m_description(std::move(description)), m_utf8(m_description.toUtf8()) {}

CorvaneNetworkTransport::CorvaneNetworkTransport(QNetworkAccessManager* manager, CorvaneTransportLimits limits)
    : m_manager(manager), m_limits(limits) {}

// Defined here, where QNetworkAccessManager is a complete type, as the unique_ptr needs for
// deleting it.
CorvaneNetworkTransport::~CorvaneNetworkTransport() = default;

QCoro::Task<CorvaneHTTPResponse> CorvaneNetworkTransport::send(CorvaneProviderRequest request,
                                                               ts::CancellationToken cancel) {
    using ts::network::FetchResult;
    using Kind = CorvaneTransportError::Kind;
    cancel.check();
    QNetworkRequest req = request.toNetworkRequest();
    // Zero or negative timeouts count as one second, so 0 gives 1000 ms.
    int timeoutMs = std::max(1, request.timeoutSeconds) * 1000;
    int exchangeMs = m_limits.timeoutBoundsExchange ? timeoutMs : m_limits.maxExchangeMs;
    if (m_timeoutCapMs > 0) {
        timeoutMs = std::min(timeoutMs, m_timeoutCapMs);
        if (m_limits.timeoutBoundsExchange) exchangeMs = timeoutMs;
    }
    // Its own manager is made for the first request: a start that sends none makes none.
    if (!m_manager) {
        m_ownManager = std::make_unique<QNetworkAccessManager>();
        m_manager = m_ownManager.get();
    }
    // The silence limit restarts whenever data moves; the exchange's limit does not.
    const ts::network::FetchLimits limits{m_limits.maxBytes, exchangeMs, timeoutMs};
    QCoro::Task<FetchResult> exchange =
        ts::network::fetch(req, limits, cancel, m_manager, request.method, request.body);
    const FetchResult answer = co_await std::move(exchange);
    switch (answer.end) {
    case FetchResult::End::timedOut:
        throw CorvaneTransportError(Kind::timedOut, QStringLiteral("The request timed out."));
    case FetchResult::End::tooLarge:
        throw CorvaneTransportError(Kind::connection, QStringLiteral("The answer was too large."));
    case FetchResult::End::closed:
        throw CorvaneTransportError(Kind::connection, QStringLiteral("The connection was closed."));
    case FetchResult::End::failed: throw CorvaneTransportError(Kind::connection, answer.errorText);
    case FetchResult::End::answered: break;
    }
    // Qt reports an error for HTTP statuses such as 404 as well, so only a 2xx status with an
    // error means the body is incomplete.
    if (answer.status >= 200 && answer.status <= 299 && answer.error != QNetworkReply::NoError)
        throw CorvaneTransportError(Kind::connection, QStringLiteral("The answer was cut off."));
    co_return CorvaneHTTPResponse{answer.status, answer.body};
}
