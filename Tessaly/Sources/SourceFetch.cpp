#include "Tessaly/Sources/SourceFetch.h"

#include "Tessaly/Platform/CorvaneWebsite.h"
#include "Tessaly/Sources/SourceResolver.h"

#include <QCoro/QCoroNetworkReply>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QSslConfiguration>
#include <QTimer>
#include <memory>

namespace {

// What went wrong, without the address Qt's own texts carry.
QString transportMessage(QNetworkReply::NetworkError error) {
    switch (error) {
    case QNetworkReply::TimeoutError:
    case QNetworkReply::OperationCanceledError: return sourceTimeoutMessage;
    case QNetworkReply::HostNotFoundError: return QStringLiteral("The source's server couldn't be found.");
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::RemoteHostClosedError: return QStringLiteral("The source's server refused the connection.");
    case QNetworkReply::SslHandshakeFailedError:
        return QStringLiteral("A secure connection to the source couldn't be made.");
    case QNetworkReply::InsecureRedirectError:
    case QNetworkReply::ProtocolUnknownError: return SourceResolver::ResolveError::insecure().message();
    case QNetworkReply::TooManyRedirectsError: return QStringLiteral("The source redirected too many times.");
    default: return QStringLiteral("The source couldn't be reached.");
    }
}

QByteArray userAgent() { return QByteArrayLiteral("Tessaly/1.0 (+") + corvane::websiteURL().toString().toUtf8() + ')'; }

}  // namespace

namespace source_fetch {

// Deletes later, never inside a signal of the object's own (a body that passes the limit
// is aborted from the reply's readyRead, a late one from the deadline's timeout, and the
// coroutine ends there).
struct DeleteLater {
    void operator()(QObject* object) const { object->deleteLater(); }
};

}  // namespace source_fetch

QString sourceStatusMessage(int status) {
    return QStringLiteral("The source answered with an error (%1).").arg(status);
}

QCoro::Task<QByteArray> sourceFetch(QUrl address, qint64 maxBytes, QList<QSslCertificate> extraTrusted,
                                    SourceFetchDeadlines deadlines) {
    using Error = SourceResolver::ResolveError;
    if (address.scheme().toLower() != u"https") throw Error::insecure();
    using source_fetch::DeleteLater;
    std::unique_ptr<QNetworkAccessManager, DeleteLater> manager(new QNetworkAccessManager);
    manager->setCache(nullptr);
    QNetworkRequest request(address);
    request.setTransferTimeout(deadlines.silenceMs);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    request.setRawHeader("User-Agent", userAgent());
    if (!extraTrusted.isEmpty()) {
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.addCaCertificates(extraTrusted);
        request.setSslConfiguration(tls);
    }
    QNetworkReply* raw = manager->get(request);
    std::unique_ptr<QNetworkReply, DeleteLater> reply(raw);
    auto body = std::make_shared<QByteArray>();
    auto tooLarge = std::make_shared<bool>(false);
    auto overdue = std::make_shared<bool>(false);
    QObject::connect(raw, &QNetworkReply::readyRead, raw, [raw, body, tooLarge, maxBytes] {
        if (*tooLarge) return;
        body->append(raw->readAll());
        if (body->size() > maxBytes) {
            *tooLarge = true;
            body->clear();
            raw->abort();
        }
    });
    // The whole transfer's deadline: a server that trickles a byte now and then is never
    // silent for long, and is stopped here.
    // (Deleted later too: the coroutine may end inside its timeout signal.)
    std::unique_ptr<QTimer, DeleteLater> deadline(new QTimer);
    deadline->setSingleShot(true);
    QObject::connect(deadline.get(), &QTimer::timeout, raw, [raw, overdue] {
        if (raw->isFinished()) return;
        *overdue = true;
        raw->abort();
    });
    deadline->start(deadlines.transferMs);
    co_await raw;
    deadline->stop();
    if (*tooLarge) throw Error::invalid(sourceTooLargeMessage);
    if (*overdue) throw Error::invalid(sourceTimeoutMessage);
    if (raw->url().scheme().toLower() != u"https") throw Error::insecure();
    const int status = raw->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status == 0 && raw->error() != QNetworkReply::NoError) throw Error::invalid(transportMessage(raw->error()));
    if (status < 200 || status > 299) throw Error::invalid(sourceStatusMessage(status));
    // A success status with an error is a body that did not arrive whole (the connection
    // closed early, the silence time-out, a compressed body Qt refused to unpack).
    if (raw->error() == QNetworkReply::TimeoutError || raw->error() == QNetworkReply::OperationCanceledError)
        throw Error::invalid(sourceTimeoutMessage);
    if (raw->error() != QNetworkReply::NoError) throw Error::invalid(sourceIncompleteMessage);
    body->append(raw->readAll());
    if (body->size() > maxBytes) throw Error::invalid(sourceTooLargeMessage);
    // Qt drops the announced length when it unpacks a compressed body.
    bool announced = false;
    const qint64 length = raw->header(QNetworkRequest::ContentLengthHeader).toLongLong(&announced);
    if (announced && body->size() != length) throw Error::invalid(sourceIncompleteMessage);
    co_return *body;
}
