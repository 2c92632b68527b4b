#pragma once
// The Gmail API and Microsoft Graph inbox clients: the newest inbox messages of a
// signed-in account and the account's own address, through authorised GET requests.
#include "System/Network/HttpFetch.h"
#include "Tessaly/Connections/ConnectionError.h"
#include "Tessaly/Connections/EmailMessage.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QUrl>
#include <optional>

class QNetworkAccessManager;
class QNetworkRequest;

// The services' hosts: settings.
struct MailAPIHosts {
    QUrl gmailAPI{QStringLiteral("https://gmail.googleapis.com")};
    QUrl graph{QStringLiteral("https://graph.microsoft.com")};
};

struct MailAPIInbox {
    QList<EmailMessage> messages;  // newest first
    std::optional<QString> address;
};

// An HTTP answer's status and body.
struct HTTPAnswer {
    int status = 0;
    QByteArray body;
};
// The bounds of one answer of a service: 8 MB, half a minute for the whole answer and
// 20 seconds of silence.
inline constexpr ts::network::FetchLimits kServiceAnswerLimits{8 << 20, 30000, 20000};

// Sends the GET and waits for its answer within the limits. An answer that is not HTTP
// throws ConnectionError::http(0); a failed, late, too large or cut transfer throws
// ts::UserFacingError.
QCoro::Task<HTTPAnswer> sendGET(QNetworkAccessManager* network, QNetworkRequest request,
                                ts::network::FetchLimits limits = kServiceAnswerLimits);

// A GET with the bearer token; the body of a 200 answer. Any other status throws
// ConnectionError::http (0 when the answer is not HTTP); a failed transfer throws as sendGET.
QCoro::Task<QByteArray> authorizedGET(QNetworkAccessManager* network, QUrl url, QString accessToken,
                                      ts::network::FetchLimits limits = kServiceAnswerLimits);
// The inbox of a Gmail or Outlook account. Throws ConnectionError (notConnected for IMAP)
// or the list request's error.
QCoro::Task<MailAPIInbox> fetchAPIInbox(MailProvider provider, OAuthToken token, QNetworkAccessManager* network,
                                        MailAPIHosts hosts = {});

// The ids of a Gmail message list, in order (none for an empty inbox). Throws
// ConnectionError::badResponse for an answer that does not read.
QStringList gmailMessageIDs(const QByteArray& body);
// One Gmail metadata answer. Throws ConnectionError::badResponse.
EmailMessage parseGmailMessage(const QByteArray& body);
// The value of the first header of that name (case ignored); empty when none.
QString gmailHeader(const QString& name, const QJsonArray& headers);
// The messages of a Graph list, in order. Throws ConnectionError::badResponse for an
// answer that does not read.
QList<EmailMessage> graphMessages(const QByteArray& body);
// One Graph message; none without an id.
std::optional<EmailMessage> parseGraphMessage(const QJsonObject& object);
// A token from its stored JSON text; none when it does not read.
std::optional<OAuthToken> decodeStoredToken(const QString& text);
