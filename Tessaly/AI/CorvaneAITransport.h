#pragma once
// The engine's HTTP transport: sends one request and returns the status and body.
// Each request carries its own timeout (the longest quiet time while waiting for the
// server); a timeout and a user's cancellation end differently: a timeout throws
// CorvaneTransportError (timedOut), a cancellation aborts the reply and throws
// ts::CancelledError.
#include "System/Foundation/Cancellation.h"
#include "Tessaly/AI/CorvaneRequestBuilder.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>
#include <exception>
#include <memory>

class QNetworkAccessManager;

// What the server answered: any status (the caller decides what is a failure).
struct CorvaneHTTPResponse {
    int statusCode = 0;
    QByteArray body;
};

// The request never got an HTTP answer: it timed out, or the connection failed.
class CorvaneTransportError : public std::exception {
public:
    enum class Kind { timedOut, connection };

    CorvaneTransportError(Kind kind, QString description);
    Kind kind() const noexcept { return m_kind; }
    bool isTimeout() const noexcept { return m_kind == Kind::timedOut; }
    const QString& description() const noexcept { return m_description; }
    const char* what() const noexcept override { return m_utf8.constData(); }

private:
    Kind m_kind;
    QString m_description;
    QByteArray m_utf8;
};

class CorvaneAITransport {
public:
    virtual ~CorvaneAITransport() = default;
    virtual QCoro::Task<CorvaneHTTPResponse> send(CorvaneProviderRequest request, ts::CancellationToken cancel) = 0;
};

// What the network transport lets one exchange take.
struct CorvaneTransportLimits {
    qint64 maxBytes = 32 << 20;          // an answer's bytes, counted as they arrive
    int maxExchangeMs = 10 * 60 * 1000;  // the whole exchange at most, whatever the request's timeout
    // The request's timeout bounds the whole exchange too, not only the silence: for model
    // lists, probes and connection tests, which a trickling server must not hold.
    bool timeoutBoundsExchange = false;

    static CorvaneTransportLimits probes() { return {32 << 20, 10 * 60 * 1000, true}; }
};

// The transport over QNetworkAccessManager (main thread), through the shared fetch: its own
// manager, or a caller's `manager` (not owned; it must outlive the transport). A timeout or
// the whole exchange's limit throws timedOut; an answer past the byte limit, or cut off, a
// connection error.
class CorvaneNetworkTransport final : public CorvaneAITransport {
public:
    explicit CorvaneNetworkTransport(QNetworkAccessManager* manager = nullptr, CorvaneTransportLimits limits = {});
    ~CorvaneNetworkTransport() override;

    QCoro::Task<CorvaneHTTPResponse> send(CorvaneProviderRequest request, ts::CancellationToken cancel) override;

    // Caps every request's timeout and the whole exchange's limit (tests that wait for a
    // timeout); 0 means no cap.
    void setTimeoutCapForTesting(int msecs) { m_timeoutCapMs = msecs; }

private:
    std::unique_ptr<QNetworkAccessManager> m_ownManager;
    QNetworkAccessManager* m_manager;
    CorvaneTransportLimits m_limits;
    int m_timeoutCapMs = 0;
};
