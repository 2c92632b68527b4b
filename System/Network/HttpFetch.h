#pragma once
// One HTTP exchange awaited from a coroutine, bounded and torn down safely; every fetcher
// of outside content goes through it.
//
// - The whole exchange has a deadline, from the request to the last byte (a server that
//   trickles a byte now and then is stopped too), and may also end after a silence.
// - The body is counted as it arrives: the transfer reads no further ahead than a small
//   buffer (over HTTP/1.1, which is why HTTP/2 is not used), and the exchange is aborted as
//   soon as the body passes the byte limit.
// - The awaiting coroutine goes on at a later turn of the event loop, never inside a signal
//   of the reply, of its manager or of a timer, so whatever the caller does next (delete its
//   network manager, itself, a screen) happens outside them. The reply, and a manager made
//   for the exchange, are deleted later, never inside their own signals.
// - A caller's manager that goes away during the exchange ends it (End::closed).
// - A cancelled token aborts the exchange, and the await throws ts::CancelledError.
// Main thread (or any thread with an event loop that made the manager).
#include "System/Foundation/Cancellation.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QString>
#include <QUrl>
#include <optional>

class QNetworkAccessManager;

namespace ts::network {

struct FetchLimits {
    qint64 maxBytes = 1 << 20;  // body bytes (after unpacking); one more ends the exchange
    int deadlineMs = 20000;     // the whole exchange
    int silenceMs = 0;          // no byte for this long ends it too (0: only the deadline)
    // Past maxBytes: keep the first maxBytes bytes in the result (a page read for its
    // beginning) rather than none.
    bool keepPrefix = false;
};

struct FetchResult {
    enum class End {
        answered,  // the server answered and the transfer ended by itself (a cut body: see error)
        tooLarge,  // the body passed maxBytes
        timedOut,  // the deadline or the silence limit passed
        closed,    // the caller's manager went away first
        failed,    // no HTTP answer: the transport failed (see error)
    };
    End end = End::failed;
    int status = 0;  // the HTTP status; 0 without one
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    QString errorText;                      // Qt's own text, which may name the address
    QByteArray body;                        // the body of an answer (its prefix with keepPrefix); empty otherwise
    QUrl url;                               // the address answered, after redirects
    std::optional<qint64> announcedLength;  // the Content-Length sent (Qt drops it when it unpacks)

    // A 2xx answer whose body arrived whole.
    bool isWholeSuccess() const {
        return end == End::answered && status >= 200 && status <= 299 && error == QNetworkReply::NoError;
    }
};

// The bytes Qt may read ahead of the reads of the body.
inline constexpr qint64 readAheadBytes = 64 * 1024;

// Sends `verb` (GET, POST or another) with `body`. `manager`: the caller's, or none for a
// manager made for this exchange alone (no cache; its cookies and credentials go with it).
QCoro::Task<FetchResult> fetch(QNetworkRequest request, FetchLimits limits, CancellationToken cancel = {},
                               QNetworkAccessManager* manager = nullptr, QByteArray verb = QByteArrayLiteral("GET"),
                               QByteArray body = {});

}  // namespace ts::network
