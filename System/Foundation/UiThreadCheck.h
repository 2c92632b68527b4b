#pragma once
// The check that a layer's blocking calls (the keyring, a shared file) never run on the
// UI thread: the main thread of an application with windows. A call made there is
// reported to the handler (the tests fail on it); without one, it is logged once per
// kind of call.
#include <QHash>
#include <QMutex>
#include <QSet>
#include <QString>
#include <functional>

namespace ts {

class UiThreadCheck {
public:
    using Handler = std::function<void(const QString& call)>;
    // `subject` opens each report ("keychain" gives "keychain read on the UI thread").
    explicit UiThreadCheck(QString subject) : m_subject(std::move(subject)) {}

    bool onUiThread() const;
    // Returns the handler it replaces.
    Handler setHandler(Handler handler);
    // Reports `call` when made on the UI thread: to the handler; else `warn` is given the
    // report once per kind of call (after stopping the program when `fatalVariable` names
    // an environment variable set to "fatal").
    void check(const char* call, const std::function<void(const QString&)>& warn, const char* fatalVariable = nullptr);

    // While one lives, the UI thread counts as a worker for this check.
    class Allowed {
    public:
        explicit Allowed(const UiThreadCheck& check);
        ~Allowed();
        Allowed(const Allowed&) = delete;
        Allowed& operator=(const Allowed&) = delete;

    private:
        const UiThreadCheck& m_check;
    };

private:
    const QString m_subject;
    QMutex m_mutex;
    Handler m_handler;
    QSet<QString> m_told;
};

}  // namespace ts
