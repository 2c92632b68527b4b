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

inline QString pendingFile() { return QDir(ts::test::homeFolder()).filePath(QStringLiteral("bg/pending.json")); }

}  // namespace apptest
