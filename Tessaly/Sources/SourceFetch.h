#pragma once
// The default download of a source: one HTTPS GET on a fresh network manager (no stored
// cookies or cache), a time-out for silence and a deadline for the whole transfer, the
// application's User-Agent, redirects only to https. Reading stops as soon as the body
// passes the byte limit. A transfer that ends in an error (a cut connection, a body short
// of its announced length, a compressed body Qt refuses to unpack) fails: no part of a
// body is ever returned. Failures are SourceResolver::ResolveError with a message that
// never names the address (private calendar links carry tokens).
#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QList>
#include <QSslCertificate>
#include <QUrl>

inline const QString sourceTooLargeMessage = QStringLiteral("The source is too large to load.");
QString sourceStatusMessage(int status);  // "The source answered with an error (404)."

inline const QString sourceTimeoutMessage = QStringLiteral("The source took too long to answer.");
inline const QString sourceIncompleteMessage = QStringLiteral("The source's answer couldn't be read in full.");

struct SourceFetchDeadlines {
    int silenceMs = 30000;    // no byte for this long
    int transferMs = 120000;  // the whole transfer, from the request to the last byte
};

// `extraTrusted`: certificates trusted besides the system's (tests).
QCoro::Task<QByteArray> sourceFetch(QUrl address, qint64 maxBytes, QList<QSslCertificate> extraTrusted = {},
                                    SourceFetchDeadlines deadlines = {});
