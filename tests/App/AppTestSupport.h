#pragma once
#include "tests/Support/TestSupport.h"

#include "System/SingleInstance/SingleInstance.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>

namespace apptest {

// Lets queued main-thread tasks run.
inline void settle() {
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// The built tessaly program (the test program's target depends on it).
inline QString tessalyProgram() {
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../../tessaly"));
}

inline QString pendingFile() { return QDir(ts::test::homeFolder()).filePath(QStringLiteral("bg/pending.json")); }

// The environment of the built program in a test: offscreen, with the given keychain
// ("memory", or "file" to share the data key with the test and later starts).
inline QProcessEnvironment programEnvironment(const QString& keychain) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TESSALY_KEYCHAIN"), keychain);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    return env;
}

// How a program ended: its exit code (-1 when it crashed or was stopped) and its output.
struct ProcessRun {
    int code = -1;
    QString out;
    QString err;
};

// Runs a program to its end while this process keeps answering (at most 20 s).
inline ProcessRun runToEnd(const QString& program, const QStringList& arguments, const QProcessEnvironment& env = {}) {
    QProcess process;
    if (!env.isEmpty()) process.setProcessEnvironment(env);
    process.start(program, arguments);
    ts::test::waitUntil([&] { return process.state() == QProcess::NotRunning; }, 20000);
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished(2000);
        return {};
    }
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardOutput()), QString::fromUtf8(process.readAllStandardError())};
}

// Starts the built program as the running instance and waits until it takes hand-overs.
inline bool startRunningProgram(QProcess& running, const QString& keychain) {
    running.setProcessEnvironment(programEnvironment(keychain));
    running.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    running.start(tessalyProgram(), {});
    const ts::SingleInstance probe;
    return running.waitForStarted() && ts::test::waitUntil([&] { return probe.forward({}); }, 20000);
}

}  // namespace apptest
