#include "tests/Support/TestSupport.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

namespace ts::test {

QString homeFolder() { return qEnvironmentVariable("TESSALY_HOME"); }

bool waitUntil(const std::function<bool()>& pred, int msecs) {
    QDeadlineTimer deadline(msecs);
    while (!pred()) {
        if (deadline.hasExpired()) return pred();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(1);
    }
    return true;
}

QString systemPython() { return QStringLiteral("/usr/bin/python3"); }

}  // namespace ts::test
