/*
 * Maps step names to callables, kept in one table per signature, so callers need not know the
 * subsystem behind a step. Running a step logs it first, then either calls what is installed or
 * notes the step as unwired. Installing a step again replaces its earlier callable in that table.
 */
#include "Tessaly/App/AppHooks.h"

#include "System/BackgroundTasks/BackgroundTaskScheduler.h"

AppHooks& AppHooks::shared() {
    static AppHooks instance;
    return instance;
}

void AppHooks::set(const QString& step, std::function<void()> call) { m_calls.insert(step, std::move(call)); }

void AppHooks::setTaskHandler(const QString& step, std::function<void(ts::BackgroundTask*)> handler) {
    m_taskHandlers.insert(step, std::move(handler));
}

void AppHooks::run(const QString& step) {
    m_callLog.append(step);
    const auto it = m_calls.constFind(step);
    // An empty function counts as not installed; calling it would throw std::bad_function_call.
    if (it == m_calls.constEnd() || !*it) {
        m_unwired.append(step);
        return;
    }
    (*it)();
}

void AppHooks::runTask(const QString& step, ts::BackgroundTask* task) {
    m_callLog.append(step);
    const auto it = m_taskHandlers.constFind(step);
    if (it == m_taskHandlers.constEnd() || !*it) {
        m_unwired.append(step);
        // With no handler to end the task, it is ended here.
        task->setTaskCompleted(false);
        return;
    }
    (*it)(task);
}

void AppHooks::setFileHandler(const QString& step, std::function<void(const QString&)> handler) {
    m_fileHandlers.insert(step, std::move(handler));
}

void AppHooks::runWithFile(const QString& step, const QString& path) {
    m_callLog.append(step);
    const auto it = m_fileHandlers.constFind(step);
    if (it == m_fileHandlers.constEnd() || !*it) {
        m_unwired.append(step);
        return;
    }
    (*it)(path);
}

void AppHooks::setFileImporter(const QString& step, FileImporter importer) {
    m_fileImporters.insert(step, std::move(importer));
}

// Both strings come by value because the coroutine may outlive the caller's own.
QCoro::Task<bool> AppHooks::importFile(QString step, QString path) {
    m_callLog.append(step);
    const auto it = m_fileImporters.constFind(step);
    if (it == m_fileImporters.constEnd() || !*it) {
        m_unwired.append(step);
        co_return false;
    }
    // The copy keeps the importer and its captures alive while the import is suspended, even if
    // the step is replaced or reset meanwhile.
    const FileImporter importer = *it;
    QCoro::Task<bool> importing = importer(path);
    co_return co_await std::move(importing);
}
