#pragma once
// A browser sign-in for a desktop app (RFC 8252, loopback redirect): opens the
// authorization address in the user's browser and waits on 127.0.0.1, on a port of the
// system's choosing, for the one redirect to "/oauth2redirect"; answers the browser with
// a short page and closes the listener.
#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTcpServer>
#include <QUrl>
#include <coroutine>
#include <functional>
#include <memory>

namespace ts {

class WebAuthSession : public QObject {
    Q_OBJECT
public:
    // Opens an address in the browser; false when none could.
    using BrowserOpener = std::function<bool(const QUrl&)>;

    struct Result {
        enum class Status { callback, cancelled, couldNotOpen, failed };
        Status status = Status::failed;
        QUrl callback;  // the redirect with its query, for `callback`
        QString message;
    };

    static constexpr const char* kRedirectPath = "/oauth2redirect";
    // What the app shows while the browser is open.
    static constexpr const char* kWaitingText = "Finish signing in in your browser";

    // Without an opener, the desktop's default browser.
    explicit WebAuthSession(BrowserOpener opener = {}, QObject* parent = nullptr);
    ~WebAuthSession() override;

    // Binds the loopback listener; false when it cannot.
    bool listen();
    // "http://127.0.0.1:<port>/oauth2redirect" once listening.
    QString redirectURI() const;
    // Opens the address and waits for the redirect, a cancel, or a failure to open.
    QCoro::Task<Result> start(QUrl authorizeURL);
    // Ends a waiting sign-in as cancelled.
    void cancel();
    bool isListening() const { return m_server.isListening(); }

private:
    // Suspends until the session has a result.
    struct Outcome {
        WebAuthSession& session;
        bool await_ready() const noexcept { return session.m_result.has_value(); }
        void await_suspend(std::coroutine_handle<> h) noexcept { session.m_waiting = h; }
        void await_resume() const noexcept {}
    };
    void serve(class QTcpSocket* socket);
    void finish(Result result);

    BrowserOpener m_opener;
    QTcpServer m_server;
    std::optional<Result> m_result;
    std::coroutine_handle<> m_waiting;
};

}  // namespace ts
