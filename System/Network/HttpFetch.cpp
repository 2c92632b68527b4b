#include "System/Network/HttpFetch.h"

#include <QNetworkAccessManager>
#include <QPointer>
#include <QTimer>
#include <coroutine>
#include <memory>

namespace ts::network {

// Named, not anonymous: the coroutine's frame holds these types.
namespace http_fetch {

using End = FetchResult::End;

// What one exchange shares between the reply's signals, the timer, the cancellation and
// the waiting coroutine. The signals only record and abort; the coroutine goes on from a
// zero timer once the exchange has settled.
struct Exchange {
    FetchLimits limits;
    QPointer<QNetworkReply> reply;
    QTimer* deadline = nullptr;  // a child of the reply
    QByteArray body;
    bool tooLarge = false, overdue = false, cancelled = false;
    bool settled = false;
    std::coroutine_handle<> waiter;
    FetchResult result;

    // Takes what has arrived, up to one byte past the limit.
    void take() {
        if (tooLarge || settled || !reply || !reply->isOpen()) return;
        body += reply->read(limits.maxBytes + 1 - body.size());
        if (body.size() <= limits.maxBytes) return;
        tooLarge = true;
        reply->abort();
    }

    void abort() {
        if (reply && !settled) reply->abort();
    }

    // The reply finished: its answer is read here, while it is sure to exist.
    void finish() {
        if (settled || !reply) return;
        take();
        if (deadline) deadline->stop();
        result.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        result.error = reply->error();
        result.errorText = reply->errorString();
        result.url = reply->url();
        bool announced = false;
        const qint64 length = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&announced);
        if (announced) result.announcedLength = length;
        // Qt's own silence limit ends a transfer as an abort.
        const bool stopped =
            result.error == QNetworkReply::OperationCanceledError || result.error == QNetworkReply::TimeoutError;
        if (tooLarge)
            result.end = End::tooLarge;
        else if (overdue || (stopped && !cancelled))
            result.end = End::timedOut;
        else if (result.status > 0)
            result.end = End::answered;
        else
            result.end = End::failed;
        if (result.end == End::answered)
            result.body = std::move(body);
        else if (result.end == End::tooLarge && limits.keepPrefix)
            result.body = body.left(limits.maxBytes);
        settle();
    }

    // The reply went before it finished (with its manager).
    void lose() {
        if (settled) return;
        result.end = End::closed;
        result.errorText = QStringLiteral("The connection was closed.");
        settle();
    }

    void settle() {
        settled = true;
        body.clear();
        // Not from inside the signal that settled it.
        QTimer::singleShot(0, [waiter = waiter] {
            if (waiter) waiter.resume();
        });
    }
};

struct Settled {
    std::shared_ptr<Exchange> exchange;
    bool await_ready() const noexcept { return exchange->settled; }
    void await_suspend(std::coroutine_handle<> waiter) { exchange->waiter = waiter; }
    void await_resume() const noexcept {}
};

QNetworkReply* send(QNetworkAccessManager& manager, const QNetworkRequest& request, const QByteArray& verb,
                    const QByteArray& body) {
    if (verb == "GET" && body.isEmpty()) return manager.get(request);
    if (verb == "POST") return manager.post(request, body);
    return manager.sendCustomRequest(request, verb, body);
}

}  // namespace http_fetch

QCoro::Task<FetchResult> fetch(QNetworkRequest request, FetchLimits limits, CancellationToken cancel,
                               QNetworkAccessManager* manager, QByteArray verb, QByteArray body) {
    using namespace http_fetch;
    cancel.check();
    QNetworkAccessManager* own = nullptr;
    if (!manager) {
        own = new QNetworkAccessManager;
        own->setCache(nullptr);
        manager = own;
    }
    if (limits.silenceMs > 0) request.setTransferTimeout(limits.silenceMs);
    // HTTP/1.1 only: Qt's HTTP/2 takes in an answer without regard to the reply's read
    // buffer (205 MB of an endless one by the time 1 MB was read), HTTP/1.1 stops reading.
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);

    auto exchange = std::make_shared<Exchange>();
    exchange->limits = limits;
    QNetworkReply* reply = send(*manager, request, verb, body);
    exchange->reply = reply;
    // Without a bound the transfer thread would take in the whole body ahead of the reads. A
    // request with a body starts on the next turn, and only takes the bound given after that.
    reply->setReadBufferSize(readAheadBytes);
    QMetaObject::invokeMethod(
        reply, [reply] { reply->setReadBufferSize(readAheadBytes); }, Qt::QueuedConnection);
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [exchange] { exchange->take(); });
    QObject::connect(reply, &QNetworkReply::finished, reply, [exchange] { exchange->finish(); });
    QObject::connect(reply, &QObject::destroyed, [exchange] { exchange->lose(); });
    exchange->deadline = new QTimer(reply);
    exchange->deadline->setSingleShot(true);
    QObject::connect(exchange->deadline, &QTimer::timeout, reply, [exchange] {
        exchange->overdue = true;
        exchange->abort();
    });
    exchange->deadline->start(limits.deadlineMs);
    const int handler = cancel.onCancel([exchange] {
        exchange->cancelled = true;
        exchange->abort();
    });

    // A named awaiter: g++ 12 may destroy a temporary of the co_await expression twice.
    Settled settled{exchange};
    co_await settled;

    cancel.removeHandler(handler);
    if (QNetworkReply* done = exchange->reply) {
        QObject::disconnect(done, nullptr, nullptr, nullptr);
        done->deleteLater();
    }
    if (own) own->deleteLater();
    if (exchange->cancelled) throw CancelledError();
    co_return std::move(exchange->result);
}

}  // namespace ts::network
