#include "System/Network/HttpFetch.h"

#include <QNetworkAccessManager>
#include <QPointer>
#include <QTimer>
#include <coroutine>
#include <memory>
#include <zlib.h>

namespace ts::network {

// Named, not anonymous: the coroutine's frame holds these types.
namespace http_fetch {

using End = FetchResult::End;

inline const QString damagedText = QStringLiteral("The compressed answer is damaged or cut short.");
inline const QString unknownCodingText = QStringLiteral("The answer is compressed in a way that can't be read.");

// A body sent compressed (gzip, or deflate with or without its zlib wrapper), unpacked
// here rather than by Qt, so that the limit counts what it unpacks to and an answer past
// it ends at once.
class Inflater {
public:
    enum class Coding { gzip, deflate };
    explicit Inflater(Coding coding) : m_coding(coding) {}
    ~Inflater() {
        if (m_started) inflateEnd(&m_stream);
    }
    Inflater(const Inflater&) = delete;
    Inflater& operator=(const Inflater&) = delete;

    bool ended() const { return m_ended; }

    // Unpacks `packed` onto `out` until `out` holds `limit` bytes; false when the stream
    // is damaged or goes on after its end.
    bool unpack(QByteArrayView packed, QByteArray& out, qint64 limit) {
        while (!packed.isEmpty() && out.size() < limit) {
            if (m_ended) {
                // gzip allows members one after another; a deflate stream ends once.
                if (m_coding != Coding::gzip || inflateReset(&m_stream) != Z_OK) return false;
                m_ended = false;
            }
            if (!m_started && !start(packed)) return false;
            m_stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.data()));
            m_stream.avail_in = uInt(std::min<qsizetype>(packed.size(), 1 << 20));
            const qsizetype offered = m_stream.avail_in;
            char buffer[64 * 1024];
            m_stream.next_out = reinterpret_cast<Bytef*>(buffer);
            m_stream.avail_out = uInt(std::min<qint64>(sizeof buffer, limit - out.size()));
            const qsizetype room = m_stream.avail_out;
            const int status = inflate(&m_stream, Z_NO_FLUSH);
            if (status != Z_OK && status != Z_STREAM_END && status != Z_BUF_ERROR) return false;
            out.append(buffer, room - m_stream.avail_out);
            packed = packed.sliced(offered - m_stream.avail_in);
            if (status == Z_STREAM_END) m_ended = true;
            if (status == Z_BUF_ERROR && room == m_stream.avail_out && offered == m_stream.avail_in) return false;
        }
        return true;
    }

private:
    bool start(QByteArrayView packed) {
        int windowBits = 15 + 16;  // gzip
        if (m_coding == Coding::deflate) {
            // Servers send deflate both as zlib streams and bare: the zlib header tells.
            if (packed.size() < 2) return false;
            const auto first = uchar(packed[0]), second = uchar(packed[1]);
            windowBits = (first & 0x0F) == 8 && (first * 256 + second) % 31 == 0 ? 15 : -15;
        }
        m_started = inflateInit2(&m_stream, windowBits) == Z_OK;
        return m_started;
    }

    Coding m_coding;
    z_stream m_stream{};
    bool m_started = false;
    bool m_ended = false;
};

// What one exchange shares between the reply's signals, the timer, the cancellation and
// the waiting coroutine. The signals only record and abort; the coroutine goes on from a
// zero timer once the exchange has settled.
struct Exchange {
    FetchLimits limits;
    QPointer<QNetworkReply> reply;
    QTimer* deadline = nullptr;  // a child of the reply
    QByteArray body;
    bool tooLarge = false, overdue = false, cancelled = false;
    // The body's coding, read from the answer's header at its first bytes.
    bool codingKnown = false;
    std::unique_ptr<Inflater> inflater;
    bool packedSeen = false;        // an answer without a body (HEAD, 204, 304) has nothing to unpack
    std::optional<QString> damage;  // why a compressed body could not be read
    bool settled = false;
    std::coroutine_handle<> waiter;
    FetchResult result;

    // Takes what has arrived, up to one byte past the limit (counted unpacked).
    void take() {
        if (tooLarge || damage || settled || !reply || !reply->isOpen()) return;
        if (!codingKnown) readCoding();
        if (damage) {
            reply->abort();
            return;
        }
        if (!inflater) {
            body += reply->read(limits.maxBytes + 1 - body.size());
        } else {
            while (body.size() <= limits.maxBytes && reply->bytesAvailable() > 0) {
                const QByteArray packed = reply->read(readAheadBytes);
                if (packed.isEmpty()) break;
                packedSeen = true;
                if (!inflater->unpack(packed, body, limits.maxBytes + 1)) {
                    damage = damagedText;
                    reply->abort();
                    return;
                }
            }
        }
        if (body.size() <= limits.maxBytes) return;
        tooLarge = true;
        reply->abort();
    }

    void readCoding() {
        if (reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isNull()) return;
        codingKnown = true;
        const QByteArray coding = reply->rawHeader("Content-Encoding").trimmed().toLower();
        if (coding == "gzip" || coding == "x-gzip")
            inflater = std::make_unique<Inflater>(Inflater::Coding::gzip);
        else if (coding == "deflate")
            inflater = std::make_unique<Inflater>(Inflater::Coding::deflate);
        else if (!coding.isEmpty() && coding != "identity")
            damage = unknownCodingText;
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
        // The length sent is the packed one: it says nothing of an unpacked body.
        if (announced && !inflater) result.announcedLength = length;
        if (!damage && !tooLarge && inflater && !inflater->ended() && packedSeen &&
            result.error == QNetworkReply::NoError)
            damage = damagedText;
        if (damage && !tooLarge) {
            result.error = QNetworkReply::ProtocolFailure;
            result.errorText = *damage;
        }
        // Qt's own silence limit ends a transfer as an abort.
        const bool stopped =
            result.error == QNetworkReply::OperationCanceledError || result.error == QNetworkReply::TimeoutError;
        if (tooLarge)
            result.end = End::tooLarge;
        else if (damage && result.status > 0)
            result.end = End::answered;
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
    // A request that names its codings is not unpacked by Qt, which takes in a whole
    // compressed read at once and, past its own check, stalls the reply to its deadline.
    if (!request.hasRawHeader("Accept-Encoding")) request.setRawHeader("Accept-Encoding", "gzip, deflate");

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
