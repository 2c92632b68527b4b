// Synchronising the mail of a Gmail and an Outlook account through their REST readers,
// against a stand-in server on 127.0.0.1 that this program starts on a thread of its own
// (the list, 40 messages' metadata and the profile of each account): the longest time
// the UI thread's event loop could not answer meanwhile, beside the goal of one frame
// (16 ms), with the synchronisation's whole time; three synchronisations each,
//   1. with no other data in the hub, and
//   2. after a social data download of 100,000 posts and 20,000 messages was imported
//      (the insights a synchronisation rebuilds read those activities too), and
//   3. beside that download, an IMAP account added (its first fetch; the IMAP reader is
//      scripted here, so what is watched is the hub's own work), and
//   4. beside it, the calendar read that a screen's refresh starts with a synchronisation.
//
//   bench_mail_sync [--runs N]
#include "bench/ConnectionsBench.h"
#include "bench/EventLoopProbe.h"
#include "bench/SmartImportRun.h"

#include "Tessaly/Connections/MailAPIClient.h"

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QSemaphore>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <QUrl>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

constexpr int kMessages = 40;

QByteArray json(const QJsonObject& object) { return QJsonDocument(object).toJson(QJsonDocument::Compact); }

// The answer to one GET, as the services give it; a 404 for any other path.
QByteArray answerFor(const QByteArray& target, qint64 nowMillis) {
    const QByteArray path = target.left(target.indexOf('?'));
    const QString preview = QStringLiteral(
        "Hi, the minutes from Tuesday are attached. Could you look over the budget figures before Friday and "
        "tell me whether the second quarter's numbers still hold? I have also asked Sam to book the room.");
    if (path == "/gmail/v1/users/me/messages") {
        QJsonArray ids;
        for (int i = 0; i < kMessages; ++i) ids.append(QJsonObject{{"id", QStringLiteral("g%1").arg(i)}});
        return json({{"messages", ids}, {"resultSizeEstimate", kMessages}});
    }
    if (path.startsWith("/gmail/v1/users/me/messages/")) {
        const int i = path.mid(path.lastIndexOf('g') + 1).toInt();
        const QJsonArray headers{
            QJsonObject{{"name", "From"},
                        {"value", QStringLiteral("=?UTF-8?Q?Ren=C3=A9e_Park?= <renee%1@example.test>").arg(i % 7)}},
            QJsonObject{{"name", "Subject"}, {"value", QStringLiteral("Budget review, week %1").arg(i)}},
            QJsonObject{{"name", "Date"}, {"value", "Wed, 16 Dec 2026 09:00:00 +0000"}}};
        return json({{"id", QStringLiteral("g%1").arg(i)},
                     {"labelIds", QJsonArray{"INBOX", i % 3 ? "UNREAD" : "IMPORTANT"}},
                     {"snippet", preview},
                     {"internalDate", QString::number(nowMillis - qint64(i) * 3600000)},
                     {"payload", QJsonObject{{"headers", headers}}}});
    }
    if (path == "/gmail/v1/users/me/profile") return json({{"emailAddress", "me@example.test"}});
    if (path == "/v1.0/me/mailFolders/inbox/messages") {
        QJsonArray value;
        for (int i = 0; i < kMessages; ++i) {
            const QDateTime received = QDateTime::fromMSecsSinceEpoch(nowMillis - qint64(i) * 3600000, Qt::UTC);
            value.append(QJsonObject{
                {"id", QStringLiteral("o%1").arg(i)},
                {"subject", QStringLiteral("Planning, item %1").arg(i)},
                {"from", QJsonObject{{"emailAddress",
                                      QJsonObject{{"name", "Sam Ortiz"},
                                                  {"address", QStringLiteral("sam%1@example.test").arg(i % 5)}}}}},
                {"receivedDateTime", received.toString(Qt::ISODate)},
                {"bodyPreview", preview},
                {"isRead", i % 2 == 0},
                {"importance", i % 9 ? "normal" : "high"},
                {"flag", QJsonObject{{"flagStatus", "notFlagged"}}},
                {"categories", QJsonArray{"Work"}},
                {"webLink", QStringLiteral("https://outlook.example.test/%1").arg(i)}});
        }
        return json({{"value", value}});
    }
    if (path == "/v1.0/me") return json({{"mail", "me@example.test"}});
    return {};
}

// An HTTP/1.1 server on 127.0.0.1 answering the readers' GETs, on its own thread so that
// serving them is not counted against the UI thread.
class StandInServer : public QThread {
public:
    explicit StandInServer(qint64 nowMillis) : m_now(nowMillis) {}
    ~StandInServer() override {
        quit();
        wait();
    }
    // The port, once listening; 0 when it could not listen.
    quint16 begin() {
        start();
        m_ready.acquire();
        return m_port;
    }

protected:
    void run() override {
        QTcpServer server;
        if (server.listen(QHostAddress::LocalHost)) m_port = server.serverPort();
        QObject::connect(&server, &QTcpServer::newConnection, &server, [&server, this] {
            while (QTcpSocket* socket = server.nextPendingConnection()) {
                QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket, this] { serve(socket); });
            }
        });
        m_ready.release();
        if (m_port) exec();
    }

private:
    void serve(QTcpSocket* socket) {
        QByteArray& pending = m_buffers[socket];
        pending += socket->readAll();
        for (qsizetype end; (end = pending.indexOf("\r\n\r\n")) >= 0; pending.remove(0, end + 4)) {
            const QList<QByteArray> line = pending.left(pending.indexOf("\r\n")).split(' ');
            const QByteArray body = line.size() >= 2 ? answerFor(line[1], m_now) : QByteArray();
            const QByteArray status = body.isEmpty() ? "404 Not Found" : "200 OK";
            socket->write("HTTP/1.1 " + status + "\r\nContent-Type: application/json\r\nContent-Length: " +
                          QByteArray::number(body.size()) + "\r\n\r\n" + body);
        }
    }

    qint64 m_now;
    quint16 m_port = 0;
    QSemaphore m_ready;
    QHash<QTcpSocket*, QByteArray> m_buffers;
};

using Figures = bench::RunFigures;

// False when the hub does not hold `messages` messages or has an error.
bool report(const char* title, const Figures& figures, const ConnectionsHub& hub, qsizetype messages) {
    std::printf("%s (%lld messages kept)\n", title, static_cast<long long>(hub.messages().size()));
    for (size_t run = 0; run < figures.gaps.size(); ++run)
        std::printf("  run %zu: longest UI-thread event %5lld ms  (goal <= 16 ms, ratio %.2f), whole %8.1f ms\n",
                    run + 1, static_cast<long long>(figures.gaps[run]), double(figures.gaps[run]) / 16.0,
                    figures.wholes[run]);
    const qint64 worst = *std::max_element(figures.gaps.begin(), figures.gaps.end());
    std::printf("  worst longest event: %lld ms, goal <= 16 ms: %s\n", static_cast<long long>(worst),
                worst <= 16 ? "met" : "not met");
    return hub.messages().size() == messages && !hub.lastError();
}

}  // namespace

int main(int argc, char** argv) {
    QTemporaryDir folder;
    qputenv("TESSALY_HOME", QFile::encodeName(folder.filePath(QStringLiteral("home"))));
    QCoreApplication app(argc, argv);
    const int runs = bench::runsArgument(argc, argv, 3);
    const QDateTime now(QDate(2026, 12, 16), QTime(12, 0), QTimeZone::utc());
    StandInServer server(now.toMSecsSinceEpoch());
    const quint16 port = server.begin();
    if (!port) return 1;

    MailAPIHosts hosts;
    hosts.gmailAPI = hosts.graph = QUrl(QStringLiteral("http://127.0.0.1:%1").arg(port));
    QNetworkAccessManager network;
    ConnectionsHub::MailClients clients;
    clients.fetchAPIInbox = [&network, hosts](MailProvider provider, OAuthToken token) {
        return fetchAPIInbox(provider, std::move(token), &network, hosts);
    };
    clients.fetchIMAPInbox = [now](IMAPAccount account, QString, int limit,
                                   QDateTime) -> QCoro::Task<QList<EmailMessage>> {
        QList<EmailMessage> messages;
        for (int i = 0; i < limit; ++i) {
            EmailMessage message;
            message.id = QStringLiteral("i%1").arg(i);
            message.provider = MailProvider::imap;
            message.accountID = account.id;
            message.fromName = QStringLiteral("Kim Ames");
            message.fromAddress = QStringLiteral("kim%1@example.test").arg(i % 4);
            message.subject = QStringLiteral("Invoice %1").arg(1000 + i);
            message.snippet = QStringLiteral("Please find the invoice for this month attached.");
            message.date = now.addSecs(-1800 * i);
            messages << message;
        }
        co_return messages;
    };
    clients.clientID = [](MailProvider) { return std::optional<QString>(QStringLiteral("bench-client")); };
    clients.authorize = [now](OAuthConfig) -> QCoro::Task<OAuthToken> {
        co_return OAuthToken{QStringLiteral("bench-access"), QStringLiteral("bench-refresh"), now.addDays(30)};
    };
    QDir().mkpath(folder.filePath(QStringLiteral("home")));
    bench::Hub hub(folder.filePath(QStringLiteral("home")), now, clients);
    // Signing in synchronises once; the figures are the synchronisations after it.
    QCoro::waitFor(hub.hub.connectProvider(MailProvider::gmail));
    QCoro::waitFor(hub.hub.connectProvider(MailProvider::outlook));

    const std::function<QCoro::Task<void>()> sync = [&hub] { return hub.hub.syncMail(); };
    bool ok = report("mail synchronisation of a Gmail and an Outlook account", bench::watchRuns(runs, sync), hub.hub,
                     2 * kMessages);

    const QString download = folder.filePath(QStringLiteral("download"));
    if (!bench::writeDownload(download, 100000, 20000, now)) return 1;
    QCoro::waitFor(hub.hub.importSocial({download}, SocialPlatform::facebook));
    ok = report("the same after a social download of 100000 posts and 20000 messages", bench::watchRuns(runs, sync),
                hub.hub, 2 * kMessages) &&
         ok;

    // The first fetch of an IMAP account, whose reading runs on a worker of its own.
    const std::function<QCoro::Task<void>()> addAccount = [&hub]() -> QCoro::Task<void> {
        QCoro::Task<bool> adding = hub.hub.addIMAPAccount(
            QStringLiteral("me@fastmail.example"), QStringLiteral("secret"), IMAPPreset::fastmail, std::nullopt, 993);
        co_await std::move(adding);
    };
    ok = report("an IMAP account added beside the same download", bench::watchRuns(runs, addAccount), hub.hub,
                3 * kMessages) &&
         ok;
    // The calendar read that a screen's refresh starts beside the synchronisation.
    hub.store.setAuthorizationStatus(ts::calendar::EntityType::event, ts::calendar::AuthorizationStatus::fullAccess);
    const std::function<QCoro::Task<void>()> calendar = [&hub] { return hub.hub.loadCalendarDigest(); };
    ok = report("the calendar read beside the same download", bench::watchRuns(runs, calendar), hub.hub,
                3 * kMessages) &&
         ok;
    if (!ok) std::fprintf(stderr, "the synchronisation failed: %s\n", qPrintable(hub.hub.lastError().value_or("")));
    return ok ? 0 : 1;
}
