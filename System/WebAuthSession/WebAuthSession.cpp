#include "System/WebAuthSession/WebAuthSession.h"

#include <QDesktopServices>
#include <QTcpSocket>

namespace ts {

namespace {

constexpr qsizetype kMaxRequestHead = 16 * 1024;

QByteArray httpAnswer(int status, const QByteArray& reason, const QByteArray& body) {
    return "HTTP/1.1 " + QByteArray::number(status) + ' ' + reason +
           "\r\nContent-Type: text/html; charset=utf-8\r\nConnection: close\r\nContent-Length: " +
           QByteArray::number(body.size()) + "\r\n\r\n" + body;
}

}  // namespace

WebAuthSession::WebAuthSession(BrowserOpener opener, QObject* parent) : QObject(parent), m_opener(std::move(opener)) {
    if (!m_opener) m_opener = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
    connect(&m_server, &QTcpServer::pendingConnectionAvailable, this, [this] {
        while (QTcpSocket* socket = m_server.nextPendingConnection()) serve(socket);
    });
}

WebAuthSession::~WebAuthSession() { m_server.close(); }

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
            if (socket->bytesAvailable() > kMaxRequestHead) socket->abort();
            return;
        }
        const QList<QByteArray> parts = socket->readLine(kMaxRequestHead).trimmed().split(' ');
        const QUrl target = parts.size() == 3 && parts[0] == "GET" ? QUrl(QString::fromLatin1(parts[1])) : QUrl();
        if (target.path() != QLatin1String(kRedirectPath) || m_result) {
            socket->write(httpAnswer(404, "Not Found", "Not found."));
            socket->disconnectFromHost();
            return;
        }
        socket->write(httpAnswer(200, "OK",
                                 "<!doctype html><title>Tessaly</title><p>You can close this window and return to "
                                 "Tessaly.</p>"));
        socket->disconnectFromHost();
        QUrl callback(redirectURI());
        callback.setQuery(target.query(QUrl::FullyEncoded), QUrl::StrictMode);
        finish({Result::Status::callback, callback, {}});
    });
}

void WebAuthSession::finish(Result result) {
    if (m_result) return;
    m_result = std::move(result);
    m_server.close();
    // Resumed from the event loop: the waiting sign-in may end this session.
    if (m_waiting)
        QMetaObject::invokeMethod(
            this, [waiting = std::exchange(m_waiting, {})] { waiting.resume(); }, Qt::QueuedConnection);
}

void WebAuthSession::cancel() { finish({Result::Status::cancelled, {}, {}}); }

QCoro::Task<WebAuthSession::Result> WebAuthSession::start(QUrl authorizeURL) {
    m_result.reset();
    if (!listen()) co_return Result{Result::Status::failed, {}, m_server.errorString()};
    if (!m_opener(authorizeURL)) {
        m_server.close();
        co_return Result{Result::Status::couldNotOpen, {}, {}};
    }
    co_await Outcome{*this};
    co_return *m_result;
}

}  // namespace ts

#include "moc_WebAuthSession.cpp"
