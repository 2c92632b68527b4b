#pragma once
// What the IMAP tests share: a certificate for 127.0.0.1 made by openssl once per test
// program, and a scripted IMAP server on 127.0.0.1 that speaks TLS with it.
#include "Tessaly/Connections/IMAPSession.h"
#include "tests/Connections/Printers.h"

#include <QByteArray>
#include <QList>
#include <QSslKey>
#include <QSslServer>
#include <QTcpServer>
#include <QTemporaryDir>
#include <functional>
#include <memory>

namespace imap_test {

struct TestCertificate {
    QTemporaryDir folder;
    QString certificatePath;
    QString keyPath;
    QSslCertificate certificate;
    QSslKey key;
    bool valid() const { return !certificate.isNull() && !key.isNull(); }
};
// Made on first use; invalid when openssl is missing.
const TestCertificate& testCertificate();

// Settings that trust the test certificate, with short limits for the slow cases.
IMAPSettings trustingSettings();

// Answers each line the client sends with what `answer` returns (nothing: stays
// silent). The client's lines are kept, CR LF removed.
class ScriptedIMAPServer : public QObject {
public:
    enum class Mode {
        tls,          // completes the handshake, then follows the script
        closeAtOnce,  // completes the handshake and closes
        noHandshake,  // accepts the connection and never speaks TLS
    };
    explicit ScriptedIMAPServer(Mode mode = Mode::tls);
    quint16 port() const;

    std::function<QByteArray(const QByteArray& line)> answer;
    // Sends every answer one byte at a time, each in its own TLS record, `byteInterval`
    // milliseconds apart.
    bool oneByteWrites = false;
    int byteInterval = 2;
    QList<QByteArray> received;
    int connections = 0;

private:
    void serve(QTcpSocket* socket);
    void sendSlowly(QTcpSocket* socket, QByteArray bytes);
    Mode m_mode;
    std::unique_ptr<QTcpServer> m_server;
};

}  // namespace imap_test
