/*
 * Runs a small HTTP server on the loopback interface that records requests and answers them with
 * prepared replies. Incoming bytes collect per socket until a whole request is there; it is then
 * parsed, stored, matched to a reply and answered after that reply's delay. Everything is driven
 * by Qt signals and timers, so an event loop must be running for requests to be served.
 */
#include "tests/AI/FakeProviderServer.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QTcpSocket>
#include <QTimer>

// A body that isn't a JSON object gives an empty object, not an error.
QJsonObject FakeProviderServer::Request::json() const { return QJsonDocument::fromJson(body).object(); }

QString FakeProviderServer::Request::lastMessage() const {
    return json()[QStringLiteral("messages")].toArray().last()[QStringLiteral("content")].toString();
}

QString FakeProviderServer::Request::firstMessage() const {
    return json()[QStringLiteral("messages")].toArray().first()[QStringLiteral("content")].toString();
}

FakeProviderServer::FakeProviderServer() {
    m_clock.start();
    // Port 0 lets the system pick a free port, so several servers can run side by side; baseURL()
    // reads the chosen one back.
    m_server.listen(QHostAddress::LocalHost, 0);
    connect(&m_server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket* socket = m_server.nextPendingConnection()) {
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
            connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
                // The buffer is keyed by the socket pointer, so its entry goes before the socket
                // is deleted; a later socket at the same address then starts empty.
                m_buffers.remove(socket);
                socket->deleteLater();
            });
        }
    });
}

FakeProviderServer::~FakeProviderServer() {
    // Sockets still open would report their disconnection into a half-destroyed server.
    for (QTcpSocket* socket : m_server.findChildren<QTcpSocket*>()) socket->disconnect(this);
}

QString FakeProviderServer::baseURL() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort()); }

QByteArray FakeProviderServer::chatReply(const QString& text, std::optional<std::pair<int, int>> usage) {
    QJsonObject reply{{QStringLiteral("choices"),
                       QJsonArray{QJsonObject{{QStringLiteral("message"),
                                               QJsonObject{{QStringLiteral("role"), QStringLiteral("assistant")},
                                                           {QStringLiteral("content"), text}}}}}}};
    if (usage)
        reply.insert(QStringLiteral("usage"), QJsonObject{{QStringLiteral("prompt_tokens"), usage->first},
                                                          {QStringLiteral("completion_tokens"), usage->second}});
    return QJsonDocument(reply).toJson(QJsonDocument::Compact);
}

void FakeProviderServer::onReadyRead(QTcpSocket* socket) {
    // A request may arrive in several pieces. Each call adds to the socket's buffer and returns
    // early until the blank line ending the headers has come.
    QByteArray& buffer = m_buffers[socket];
    buffer += socket->readAll();
    const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
    if (headerEnd < 0) return;

    Request request;
    const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
    const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
    request.method = first.value(0);
    request.path = first.value(1);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines[i].indexOf(':');
        if (colon > 0)
            request.headers.insert(lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed());
    }
    // Without a Content-Length header the body counts as empty. The 4 below is the length of the
    // blank-line separator: with headers ending at 100 and a length of 20, parsing waits for 124
    // bytes.
    const qsizetype length = request.headers.value("content-length", "0").toLongLong();
    if (buffer.size() < headerEnd + 4 + length) return;
    request.body = buffer.mid(headerEnd + 4, length);
    request.receivedMs = m_clock.elapsed();
    buffer.clear();
    m_requests.append(request);

    // A reply set for the path wins and stays in place for later requests. Otherwise the queue
    // gives up its first entry, and the default serves once the queue is empty.
    const Reply reply = m_routes.contains(request.path) ? m_routes.value(request.path)
                        : m_queue.isEmpty()             ? m_default
                                                        : m_queue.takeFirst();
    // The request has already been recorded, so a test can still inspect it while the client waits
    // on an open connection.
    if (reply.hang) return;
    // The client may hang up during the delay; the guard turns null when the socket is deleted,
    // and the reply is dropped.
    QPointer<QTcpSocket> guard(socket);
    QTimer::singleShot(reply.delayMs, this, [this, guard, reply] {
        if (guard) respond(guard, reply);
    });
}

void FakeProviderServer::respond(QTcpSocket* socket, const Reply& reply) {
    QByteArray out = "HTTP/1.1 " + QByteArray::number(reply.status) + " Status\r\n";
    out += "Content-Type: application/json\r\n";
    out += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n";
    out += "Connection: close\r\n\r\n";
    out += reply.body;
    socket->write(out);
    // Closing this way lets Qt send the pending bytes first, so the reply isn't cut off.
    socket->disconnectFromHost();
}

#include "moc_FakeProviderServer.cpp"
