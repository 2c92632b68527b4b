/*
 * Runs a browser sign-in whose answer comes back as an HTTP request to a port on this computer.
 * start() listens, hands the authorise URL to the opener and suspends; serve() checks each
 * request, and the first accepted redirect goes to finish(), which stores the result, stops the
 * timer and the server, and queues the resumption. The redirect's socket stays open in m_redirect
 * until answerBrowser() tells the browser how the sign-in ended, or the destructor sends a neutral
 * page. The redirect address holds the port, so listen() must have succeeded before redirectURI()
 * is used.
 */
#include "System/WebAuthSession/WebAuthSession.h"

#include <QDesktopServices>
#include <QTcpSocket>
#include <QUrlQuery>

namespace ts {

namespace {

constexpr qsizetype kMaxRequestHead = 16 * 1024;

// The body must already be encoded, as Content-Length counts its bytes: an "é" in UTF-8 counts as
// two.
QByteArray httpAnswer(int status, const QByteArray& reason, const QByteArray& body) {
    return "HTTP/1.1 " + QByteArray::number(status) + ' ' + reason +
           "\r\nContent-Type: text/html; charset=utf-8\r\nCache-Control: no-store\r\nConnection: close\r\n"
           "Content-Length: " +
           QByteArray::number(body.size()) + "\r\n\r\n" + body;
}

QByteArray page(const QString& heading, const QString& detail, bool closeHint = true) {
    QString html = QStringLiteral("<!doctype html><meta charset=\"utf-8\"><title>Tessaly</title><h1>") +
                   heading.toHtmlEscaped() + QStringLiteral("</h1>");
    if (!detail.isEmpty()) html += QStringLiteral("<p>") + detail.toHtmlEscaped() + QStringLiteral("</p>");
    if (closeHint) html += QStringLiteral("<p>You can close this window and return to Tessaly.</p>");
    return html.toUtf8();
}

// Answers once and closes; the rest of the request is not read.
void reply(QTcpSocket* socket, int status, const QByteArray& reason, const QByteArray& body) {
    QObject::disconnect(socket, &QTcpSocket::readyRead, socket, nullptr);
    socket->write(httpAnswer(status, reason, body));
    socket->disconnectFromHost();
}

// A repeated name gives its first value, so "state=a&state=b" yields "a"; a missing name gives
// nothing, which differs from an empty value.
std::optional<QString> firstItem(const QUrl& url, const QString& name) {
    for (const auto& [key, value] : QUrlQuery(url).queryItems(QUrl::FullyDecoded))
        if (key == name) return value;
    return std::nullopt;
}

}  // namespace

WebAuthSession::WebAuthSession(BrowserOpener opener, QObject* parent) : QObject(parent), m_opener(std::move(opener)) {
    if (!m_opener) m_opener = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
    connect(&m_server, &QTcpServer::pendingConnectionAvailable, this, [this] {
        while (QTcpSocket* socket = m_server.nextPendingConnection()) serve(socket);
    });
    m_timeLimit.setSingleShot(true);
    m_timeLimit.setInterval(kTimeLimitMs);
    connect(&m_timeLimit, &QTimer::timeout, this, [this] {
        finish({Result::Status::failed, {}, QString::fromLatin1(kTimedOutText)});
    });
}

WebAuthSession::~WebAuthSession() {
    if (m_redirect) {
        m_redirect->write(httpAnswer(200, "OK", page(QStringLiteral("Tessaly"), {})));
        // The socket is a child of this session and is deleted with it, so the page is pushed out
        // now instead of from the event loop.
        m_redirect->flush();
        m_redirect->disconnectFromHost();
    }
    m_server.close();
}

// Port 0 lets the system pick a free one. A repeated call keeps the port already open, so an
// address built from it stays valid.
bool WebAuthSession::listen() { return m_server.isListening() || m_server.listen(QHostAddress::LocalHost, 0); }

QString WebAuthSession::redirectURI() const {
    return QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort()) + QLatin1String(kRedirectPath);
}

void WebAuthSession::serve(QTcpSocket* socket) {
    socket->setParent(this);
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
        // The request line is all that matters; the head is capped.
        if (!socket->canReadLine()) {
            // Without a full line yet, the next readyRead tries again, until more than 16384 bytes
            // have piled up.
            if (socket->bytesAvailable() > kMaxRequestHead) socket->abort();
            return;
        }
        const QList<QByteArray> parts = socket->readLine(kMaxRequestHead).trimmed().split(' ');
        // "GET /x?code=1 HTTP/1.1" splits into three parts and gives "/x?code=1"; another method
        // or shape leaves an empty URL.
        const QUrl target = parts.size() == 3 && parts[0] == "GET" ? QUrl(QString::fromLatin1(parts[1])) : QUrl();
        if (target.path() != QLatin1String(kRedirectPath) || m_result) {
            reply(socket, 404, "Not Found", "Not found.");
            return;
        }
        // Any local program can reach this address: only the redirect of this sign-in ends it.
        if (!m_expectedState.isEmpty() && firstItem(target, QStringLiteral("state")) != m_expectedState) {
            reply(socket, 400, "Bad Request",
                  page(QStringLiteral("This isn't the sign-in Tessaly is waiting for"),
                       QStringLiteral("Start the sign-in again from Tessaly."), false));
            return;
        }
        // The remaining header lines would otherwise run this handler again on the socket being
        // kept.
        QObject::disconnect(socket, &QTcpSocket::readyRead, socket, nullptr);
        m_redirect = socket;
        QUrl callback(redirectURI());
        // The query is carried over still encoded, so an escape such as %26 isn't turned into a
        // separator.
        callback.setQuery(target.query(QUrl::FullyEncoded), QUrl::StrictMode);
        finish({Result::Status::callback, callback, {}});
    });
}

void WebAuthSession::answerBrowser(Page kind, const QString& detail) {
    if (!m_redirect) return;
    QTcpSocket* socket = std::exchange(m_redirect, nullptr);
    switch (kind) {
    case Page::signedIn: reply(socket, 200, "OK", page(QStringLiteral("You're signed in"), detail)); break;
    case Page::cancelled: reply(socket, 200, "OK", page(QStringLiteral("Sign-in cancelled"), detail)); break;
    case Page::failed: reply(socket, 200, "OK", page(QStringLiteral("Sign-in failed"), detail)); break;
    }
}

void WebAuthSession::finish(Result result) {
    // The first outcome stands: a cancel or timeout after the redirect changes nothing.
    if (m_result) return;
    m_result = std::move(result);
    m_timeLimit.stop();
    m_server.close();
    // Resumed from the event loop: the waiting sign-in may end this session.
    if (m_waiting)
        QMetaObject::invokeMethod(
            this, [waiting = std::exchange(m_waiting, {})] { waiting.resume(); }, Qt::QueuedConnection);
}

void WebAuthSession::cancel() { finish({Result::Status::cancelled, {}, {}}); }

QCoro::Task<WebAuthSession::Result> WebAuthSession::start(QUrl authorizeURL) {
    // finish() ignores every outcome while a result is set, so a second run has to clear the last
    // one.
    m_result.reset();
    m_expectedState = firstItem(authorizeURL, QStringLiteral("state")).value_or(QString());
    if (!listen()) co_return Result{Result::Status::failed, {}, m_server.errorString()};
    if (!m_opener(authorizeURL)) {
        m_server.close();
        co_return Result{Result::Status::couldNotOpen, {}, {}};
    }
    m_timeLimit.start();
    co_await Outcome{*this};
    co_return *m_result;
}

}  // namespace ts

#include "moc_WebAuthSession.cpp"
