#pragma once
// One running Tessaly per user. A second start hands its arguments (links, files, or
// nothing: "come forward") to the running instance over a local socket in the user's
// private runtime folder, and ends. A request (a JSON object, such as an intent call)
// is answered with a JSON object of the running instance's handler; requests are taken
// only from processes of this user. The folder must be the user's own and 0700; the
// instance that holds the lock file there is the running one.
#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QObject>
#include <QStringList>
#include <functional>
#include <memory>

class QLocalServer;
class QLocalSocket;

namespace ts {

class SingleInstance : public QObject {
    Q_OBJECT
public:
    enum class Role { primary, forwarded, failed };

    // The socket and lock live in `folder` (the runtime folder by default).
    explicit SingleInstance(QString folder = {}, QObject* parent = nullptr);
    ~SingleInstance() override;

    static constexpr qint64 kMaximumMessageBytes = 256 * 1024;
    // At most this many links or files in one hand-over; a running instance takes them
    // a few per turn of its event loop, so that the window and signals stay answered.
    static constexpr int kMaximumLinksPerHandOver = 100;
    static constexpr int kLinksPerTurn = 10;

    QString socketPath() const;
    // True when the folder exists (or was made), belongs to this user and is 0700
    // (a folder of this user with a wider mode is narrowed).
    bool folderIsPrivate(QString* error = nullptr) const;

    // True when the messages fit in one hand-over (kMaximumMessageBytes and
    // kMaximumLinksPerHandOver); why not, when not.
    static bool fitsHandOver(const QStringList& messages, QString* why = nullptr);
    // Hands the messages to the running instance; true when it confirmed them.
    bool forward(const QStringList& messages, int timeoutMSecs = 2000) const;
    // Takes the lock and listens; false when another instance holds the lock or the
    // folder is not private.
    bool becomePrimary(QString* error = nullptr);
    // forward(), or becomePrimary() when nothing answers; waits a little for an
    // instance that is still starting. Messages too large for a hand-over fail at once
    // when another instance is running, and say so.
    Role claim(const QStringList& messages, QString* error = nullptr);

    using RequestHandler = std::function<QCoro::Task<QJsonObject>(QJsonObject)>;
    // Answers requests of later starts; without a handler they are refused.
    void setRequestHandler(RequestHandler handler) { m_requestHandler = std::move(handler); }

    // Hands messages to messagesReceived a few per turn of the event loop: the messages
    // of a later start, and the first start's own. Beyond kMaximumLinksPerHandOver they
    // are dropped; an empty list comes once, to bring the window forward.
    void deliver(const QStringList& messages);

    enum class RequestOutcome { answered, noInstance, noAnswer };
    // Sends one request to the running instance and waits for its answer.
    RequestOutcome request(const QJsonObject& request, QJsonObject* answer, int timeoutMSecs = 30000) const;

    // Requests taken and not yet answered (their answer not yet written or their asker
    // not yet gone).
    int requestsInFlight() const { return m_requestsInFlight; }

Q_SIGNALS:
    // Arguments handed over by a later start (empty: bring the window forward), at most
    // kLinksPerTurn at a time.
    void messagesReceived(const QStringList& messages);
    // A request's answer has been written to its asker (or the asker left), and no other
    // request waits for its answer.
    void requestsAnswered();

private:
    void acceptConnection();
    void take(QLocalSocket* socket);
    void deliverNext();
    QCoro::Task<> answer(QLocalSocket* socket, QJsonObject request);
    void requestDone();

    QString m_folder;
    int m_lock = -1;  // the lock file, held with flock() while this is the running instance
    QLocalServer* m_server = nullptr;
    RequestHandler m_requestHandler;
    int m_requestsInFlight = 0;
    QList<QStringList> m_waiting;  // batches not yet delivered
    bool m_delivering = false;
};

}  // namespace ts
