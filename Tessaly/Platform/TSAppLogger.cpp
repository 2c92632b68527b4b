/*
 * Turns a message, its level and its category into one "[category] message" line and sends it to a
 * single destination. The three log methods differ only in the level they pass to write(). That
 * first asks the Qt logging category whether the level is enabled, then uses the test sink if one
 * is set, then the systemd journal if it is built in and running, and otherwise standard error.
 */
#include "Tessaly/Platform/TSAppLogger.h"

#include "System/Foundation/BundleIdentifier.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QMutex>
#include <cstdio>
#include <syslog.h>

#ifdef TESSALY_HAVE_SYSTEMD
#include <systemd/sd-journal.h>
#endif

Q_LOGGING_CATEGORY(lcTessaly, "Tessaly", QtInfoMsg)

namespace {

QMutex sinkMutex;
TSAppLogger::Sink& testSink() {
    static TSAppLogger::Sink sink;
    return sink;
}

bool journalRunning() {
#ifdef TESSALY_HAVE_SYSTEMD
    // Looked up once per process, so a journal that appears later is not picked up.
    static const bool running = QFileInfo::exists(QStringLiteral("/run/systemd/journal/socket"));
    return running;
#else
    return false;
#endif
}

}  // namespace

TSAppLogger& TSAppLogger::shared() {
    static TSAppLogger instance;  // thread-safe one-time initialisation
    return instance;
}

QString TSAppLogger::subsystem() {
    const QString name = QCoreApplication::organizationDomain();
    // Without an organization domain set, the default bundle identifier is used.
    return name.isEmpty() ? QString::fromLatin1(ts::kDefaultBundleIdentifier) : name;
}

void TSAppLogger::setSinkForTesting(Sink sink) {
    QMutexLocker lock(&sinkMutex);
    testSink() = std::move(sink);
}

void TSAppLogger::logError(const QString& message, Category category) { write(Level::error, message, category); }
void TSAppLogger::logWarning(const QString& message, Category category) { write(Level::warning, message, category); }
void TSAppLogger::logInfo(const QString& message, Category category) { write(Level::info, message, category); }

int TSAppLogger::journalPriority(Level level) {
    switch (level) {
    case Level::info: return LOG_INFO;
    case Level::warning: return LOG_WARNING;
    case Level::error: return LOG_ERR;
    }
    return LOG_ERR;
}

void TSAppLogger::write(Level level, const QString& message, Category category) {
    const bool enabled = level == Level::info      ? lcTessaly().isInfoEnabled()
                         : level == Level::warning ? lcTessaly().isWarningEnabled()
                                                   : lcTessaly().isCriticalEnabled();
    if (!enabled) return;
    // The message is an argument, never a format: percent signs are written as they are.
    const QString line = QStringLiteral("[%1] %2").arg(ts::rawValue(category), message);
    {
        // The sink runs while this mutex is held, so it must not log or replace itself: QMutex is
        // not recursive by default and the nested call would deadlock.
        QMutexLocker lock(&sinkMutex);
        if (testSink()) {
            testSink()(level, line);
            return;
        }
    }
    const QByteArray utf8 = line.toUtf8();
#ifdef TESSALY_HAVE_SYSTEMD
    if (journalRunning()) {
        const QByteArray id = subsystem().toUtf8();
        // The closing nullptr ends the variable argument list and must stay last.
        sd_journal_send("MESSAGE=%s", utf8.constData(), "PRIORITY=%d", journalPriority(level),
                        "SYSLOG_IDENTIFIER=tessaly", "TESSALY_SUBSYSTEM=%s", id.constData(), nullptr);
        return;
    }
#endif
    std::fprintf(stderr, "%s\n", utf8.constData());
}
