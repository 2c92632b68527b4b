#pragma once
// A model provider stand-in on 127.0.0.1: records every HTTP request and answers
// from a queue of scripted replies (status, body, delay, or no answer at all).
#include <QByteArray>
#include <QElapsedTimer>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>
#include <QTcpServer>
#include <optional>

class QTcpSocket;

class FakeProviderServer : public QObject {
    Q_OBJECT
public:
    struct Reply {
        int status = 200;
        QByteArray body;
        int delayMs = 0;
        bool hang = false;  // never answer (the client's timeout or cancellation ends it)
    };
    struct Request {
        QByteArray method;
        QByteArray path;
        QHash<QByteArray, QByteArray> headers;  // lower-case names
        QByteArray body;
        qint64 receivedMs = 0;  // since the server started
        QJsonObject json() const;
        // The chat request's last message (the prompt) and first one (the system text).
        QString lastMessage() const;
        QString firstMessage() const;
    };

    FakeProviderServer();
    ~FakeProviderServer() override;
    QString baseURL() const;

    void enqueue(Reply reply) { m_queue.append(std::move(reply)); }
    void setDefaultReply(Reply reply) { m_default = std::move(reply); }
    // Answers every request for this exact path with `reply`, before the queue.
    void setRoute(QByteArray path, Reply reply) { m_routes.insert(std::move(path), std::move(reply)); }
    const QList<Request>& requests() const { return m_requests; }

    // Reply bodies in the OpenAI-compatible chat form.
    static QByteArray chatReply(const QString& text, std::optional<std::pair<int, int>> usage = std::nullopt);
    static Reply ok(const QString& text) { return Reply{200, chatReply(text)}; }
    static Reply status(int code, QByteArray body = {}) { return Reply{code, std::move(body)}; }

private:
    void onReadyRead(QTcpSocket* socket);
    void respond(QTcpSocket* socket, const Reply& reply);

    QTcpServer m_server;
    QElapsedTimer m_clock;
    QHash<QTcpSocket*, QByteArray> m_buffers;
    QList<Reply> m_queue;
    QHash<QByteArray, Reply> m_routes;
    Reply m_default{500, QByteArray("{\"error\":\"no scripted reply\"}")};
    QList<Request> m_requests;
};
