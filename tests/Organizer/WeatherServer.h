#pragma once
// The weather service's stand-in on 127.0.0.1: records the target of every request
// ("/v1/search?name=..."), and answers each path with the reply set for it (404 and an
// empty body otherwise).
#include <QHash>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>
#include <memory>

namespace weather_server {

class WeatherServer {
public:
    struct Reply {
        int status = 200;
        QByteArray body;
        qint64 announced = -1;  // the Content-Length sent, when not the body's (a cut answer)
    };

    WeatherServer() {
        m_server.listen(QHostAddress::LocalHost);
        QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                auto buffer = std::make_shared<QByteArray>();
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
                    buffer->append(socket->readAll());
                    if (!buffer->contains("\r\n\r\n")) return;
                    const QList<QByteArray> first = buffer->left(buffer->indexOf("\r\n")).split(' ');
                    const QByteArray target = first.value(1);
                    targets.append(QString::fromLatin1(target));
                    const Reply reply = replies.value(QUrl(QString::fromLatin1(target)).path(), Reply{404, {}});
                    socket->write("HTTP/1.1 " + QByteArray::number(reply.status) +
                                  " Status\r\nContent-Type: application/json\r\nConnection: close\r\nContent-Length: " +
                                  QByteArray::number(reply.announced >= 0 ? reply.announced : reply.body.size()) +
                                  "\r\n\r\n" + reply.body);
                    socket->disconnectFromHost();
                });
                QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }
    QUrl base() const { return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort())); }

    QHash<QString, Reply> replies;  // by path
    QStringList targets;

private:
    QTcpServer m_server;
};

// A base on which nothing listens: a port taken and given back at once.
inline QUrl closedBase() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    const quint16 port = probe.serverPort();
    probe.close();
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(port));
}

}  // namespace weather_server
