#pragma once
// The default download of a source: one HTTPS GET on a fresh network manager (no stored
// cookies or cache), a 30-second time-out, the application's User-Agent, redirects only
// to https. Reading stops as soon as the body passes the byte limit. Failures are
// SourceResolver::ResolveError with a message that never names the address (private
// calendar links carry tokens).
#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QList>
#include <QSslCertificate>
#include <QUrl>

inline const QString sourceTooLargeMessage = QStringLiteral("The source is too large to load.");
QString sourceStatusMessage(int status);  // "The source answered with an error (404)."

// `extraTrusted`: certificates trusted besides the system's (tests).
QCoro::Task<QByteArray> sourceFetch(QUrl address, qint64 maxBytes, QList<QSslCertificate> extraTrusted = {});
