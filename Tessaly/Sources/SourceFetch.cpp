/*
 * Downloads one source over HTTPS and turns each way the transfer can fail into a ResolveError
 * with a fixed text. The request is set up without cookies or cache, the transfer is awaited, and
 * the answer then passes a row of checks before its body is returned. The order of the checks
 * decides which message the user sees.
 */
#include "Tessaly/Sources/SourceFetch.h"

#include "System/Network/HttpFetch.h"
#include "Tessaly/Platform/CorvaneWebsite.h"
#include "Tessaly/Sources/SourceResolver.h"

#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslConfiguration>

namespace {

// What went wrong, without the address Qt's own texts carry.
QString transportMessage(QNetworkReply::NetworkError error) {
    switch (error) {
    case QNetworkReply::TimeoutError:
    // Qt reports a transfer it aborted on a time-out as a cancelled operation, hence the shared
    // message.
    case QNetworkReply::OperationCanceledError: return sourceTimeoutMessage;
    case QNetworkReply::HostNotFoundError: return QStringLiteral("The source's server couldn't be found.");
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::RemoteHostClosedError: return QStringLiteral("The source's server refused the connection.");
    case QNetworkReply::SslHandshakeFailedError:
        return QStringLiteral("A secure connection to the source couldn't be made.");
    // An https address that redirects to http ends here, because of the redirect policy set in
    // sourceFetch().
    case QNetworkReply::InsecureRedirectError:
    case QNetworkReply::ProtocolUnknownError: return SourceResolver::ResolveError::insecure().message();
    case QNetworkReply::TooManyRedirectsError: return QStringLiteral("The source redirected too many times.");
    default: return QStringLiteral("The source couldn't be reached.");
    }
}

QByteArray userAgent() { return QByteArrayLiteral("Tessaly/1.0 (+") + corvane::websiteURL().toString().toUtf8() + ')'; }

}  // namespace

QString sourceStatusMessage(int status) {
    return QStringLiteral("The source answered with an error (%1).").arg(status);
}

// The arguments are taken by value so that the coroutine owns them while it is suspended.
QCoro::Task<QByteArray> sourceFetch(QUrl address, qint64 maxBytes, QList<QSslCertificate> extraTrusted,
                                    SourceFetchDeadlines deadlines) {
    using Error = SourceResolver::ResolveError;
    using ts::network::FetchResult;
    // Checked before anything is sent. As this is a coroutine, the error reaches the caller when
    // the task is awaited.
    if (address.scheme().toLower() != u"https") throw Error::insecure();
    QNetworkRequest request(address);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    // Manual means that cookies are neither sent nor stored.
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    request.setRawHeader("User-Agent", userAgent());
    if (!extraTrusted.isEmpty()) {
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        // Adds to the system's certificates in a copy of the default configuration, so other
        // connections are unaffected.
        tls.addCaCertificates(extraTrusted);
        request.setSslConfiguration(tls);
    }
    // A fresh manager of the fetch's own: no stored cookies or cache.
    QCoro::Task<FetchResult> exchange =
        ts::network::fetch(request, {maxBytes, deadlines.transferMs, deadlines.silenceMs});
    const FetchResult answer = co_await std::move(exchange);
    // How the transfer ended comes before the status: a body over maxBytes fails even if the
    // server answered 200.
    if (answer.end == FetchResult::End::tooLarge) throw Error::invalid(sourceTooLargeMessage);
    if (answer.end == FetchResult::End::timedOut) throw Error::invalid(sourceTimeoutMessage);
    if (answer.end == FetchResult::End::closed)
        throw Error::invalid(transportMessage(QNetworkReply::UnknownNetworkError));
    // Checks the address that answered in the end, which differs from the requested one after a
    // redirect.
    if (answer.url.scheme().toLower() != u"https") throw Error::insecure();
    // Status 0 means that no HTTP answer came, so the transport error is all there is to report.
    // For a 404 Qt sets an error as well, but the status message below is the one shown.
    if (answer.status == 0 && answer.error != QNetworkReply::NoError)
        throw Error::invalid(transportMessage(answer.error));
    if (answer.status < 200 || answer.status > 299) throw Error::invalid(sourceStatusMessage(answer.status));
    // A success status with an error is a body that did not arrive whole (the connection
    // closed early, a compressed body Qt refused to unpack).
    if (answer.error != QNetworkReply::NoError) throw Error::invalid(sourceIncompleteMessage);
    // Qt drops the announced length when it unpacks a compressed body.
    if (answer.announcedLength && answer.body.size() != *answer.announcedLength)
        throw Error::invalid(sourceIncompleteMessage);
    // Reached only by a 2xx answer without an error and, where a length was announced, with
    // exactly that many bytes. An empty body can pass too.
    co_return answer.body;
}
