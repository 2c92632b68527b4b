#pragma once
#include "tests/Support/TestSupport.h"

#include <QCoreApplication>
#include <QDir>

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

}  // namespace apptest
