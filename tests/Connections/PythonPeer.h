#pragma once
// A test peer written in Python (/usr/bin/python3): started with a script from the test
// data and its arguments, it prints the port it listens on, on 127.0.0.1, then serves
// until it is stopped.
#include "tests/Support/TestSupport.h"

#include <QProcess>
#include <QStringList>
#include <memory>

namespace imap_test {

class PythonPeer {
public:
    // Starts the script; false when it did not report a port.
    bool start(const QString& script, const QStringList& arguments) {
        m_process = std::make_unique<QProcess>();
        m_process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process->start(ts::test::systemPython(), QStringList{script} + arguments);
        if (m_process->waitForReadyRead(15000)) m_port = m_process->readLine().trimmed().toInt();
        return m_port != 0;
    }
    int port() const { return m_port; }
    ~PythonPeer() {
        if (!m_process) return;
        m_process->terminate();
        if (!m_process->waitForFinished(3000)) m_process->kill();
        m_process->waitForFinished(1000);
    }

private:
    std::unique_ptr<QProcess> m_process;
    int m_port = 0;
};

}  // namespace imap_test
