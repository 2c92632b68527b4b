/*
 * Decides whether a call runs on the application's main thread and sends the report down a fixed
 * order: the handler, then the optional abort, then a warning given once per distinct text.
 * Allowances are counted per thread and per check, so they need no lock; the mutex guards the
 * handler and the texts already told.
 */
#include "System/Foundation/UiThreadCheck.h"

#include <QCoreApplication>
#include <QThread>
#include <utility>

namespace ts {

namespace {

// Per thread (only the UI thread is ever checked), per check.
thread_local QHash<const UiThreadCheck*, int> allowances;

}  // namespace

bool UiThreadCheck::onUiThread() const {
    const QCoreApplication* app = QCoreApplication::instance();
    return allowances.value(this) == 0 && app && app->inherits("QGuiApplication") &&
           QThread::currentThread() == app->thread();
}

UiThreadCheck::Handler UiThreadCheck::setHandler(Handler handler) {
    QMutexLocker lock(&m_mutex);
    return std::exchange(m_handler, std::move(handler));
}

void UiThreadCheck::check(const char* call, const std::function<void(const QString&)>& warn,
                          const char* fatalVariable) {
    if (!onUiThread()) return;
    const QString what = QStringLiteral("%1 %2 on the UI thread").arg(m_subject, QString::fromLatin1(call));
    Handler handler;
    {
        QMutexLocker lock(&m_mutex);
        handler = m_handler;
    }
    // Runs on the copy with m_mutex released, so a handler may itself call setHandler without
    // deadlocking on a mutex that is not recursive.
    if (handler) return handler(what);
    if (fatalVariable && qEnvironmentVariable(fatalVariable) == u"fatal") qFatal("%s", qUtf8Printable(what));
    {
        QMutexLocker lock(&m_mutex);
        if (m_told.contains(what)) return;
        m_told.insert(what);
    }
    warn(what);
}

UiThreadCheck::Allowed::Allowed(const UiThreadCheck& check) : m_check(check) { ++allowances[&m_check]; }

UiThreadCheck::Allowed::~Allowed() {
    if (--allowances[&m_check] == 0) allowances.remove(&m_check);
}

}  // namespace ts
