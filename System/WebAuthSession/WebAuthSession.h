#pragma once
// A browser sign-in for a desktop app (RFC 8252, loopback redirect): opens the
// authorization address in the user's browser and waits on 127.0.0.1, on a port of the
// system's choosing, for the redirect to "/oauth2redirect" that carries the request's
// `state`; other requests get an error page and the wait goes on, up to a time limit.
// The browser's redirect is answered once the caller knows the outcome (answerBrowser),
// with a page that says what happened.
#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTcpServer>
#include <QTimer>
#include <QUrl>
#include <coroutine>
#include <functional>
#include <memory>

class QTcpSocket;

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

    // What the page answering the redirect says.
    enum class Page { signedIn, cancelled, failed };

    static constexpr const char* kRedirectPath = "/oauth2redirect";
    // What the app shows while the browser is open.
    static constexpr const char* kWaitingText = "Finish signing in in your browser";
    // How long a sign-in waits for the browser.
    static constexpr int kTimeLimitMs = 10 * 60 * 1000;
    static constexpr const char* kTimedOutText = "The browser sign-in timed out.";

    // Without an opener, the desktop's default browser.
    explicit WebAuthSession(BrowserOpener opener = {}, QObject* parent = nullptr);
    // A redirect not answered yet gets a neutral page.
    ~WebAuthSession() override;

    // Binds the loopback listener; false when it cannot.
    bool listen();
    // "http://127.0.0.1:<port>/oauth2redirect" once listening.
    QString redirectURI() const;
    // Opens the address and waits for the redirect, a cancel, a failure to open or the
    // time limit. When the address carries a `state`, only a redirect with the same
    // `state` ends the wait.
    QCoro::Task<Result> start(QUrl authorizeURL);
    // Ends a waiting sign-in as cancelled.
    void cancel();
    bool isListening() const { return m_server.isListening(); }
    void setTimeLimit(int milliseconds) { m_timeLimit.setInterval(milliseconds); }
    // Answers the redirect that ended the wait; the detail is shown below the heading.
    void answerBrowser(Page kind, const QString& detail = {});

private:
    // Suspends until the session has a result.
    struct Outcome {
        WebAuthSession& session;
        bool await_ready() const noexcept { return session.m_result.has_value(); }
        void await_suspend(std::coroutine_handle<> h) noexcept { session.m_waiting = h; }
        void await_resume() const noexcept {}
    };
    void serve(QTcpSocket* socket);
    void finish(Result result);

    BrowserOpener m_opener;
    QTcpServer m_server;
    QTimer m_timeLimit;
    QString m_expectedState;
    QPointer<QTcpSocket> m_redirect;  // the browser's redirect, waiting for its page
    std::optional<Result> m_result;
    std::coroutine_handle<> m_waiting;
};

}  // namespace ts
