#pragma once
// The public profile and recent posts of a Bluesky or Mastodon handle, read without any
// sign-in: plain GET requests that carry nothing but the handle.
#include "Tessaly/Connections/MailAPIClient.h"
#include "Tessaly/Connections/SocialRecords.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QUrl>
#include <optional>

class QNetworkAccessManager;

// Settings of the public readers.
struct SocialPublicSettings {
    QUrl blueskyAPI{QStringLiteral("https://public.api.bsky.app")};
    // Named in the hint for a Mastodon handle without its server.
    QString exampleMastodonServer = QStringLiteral("mastodon.social");
};

namespace SocialPublicFetch {

inline const QString kAccountNotFound = QStringLiteral("Account not found. Check the handle.");

// The handle's profile and recent posts as "live" data. Throws ConnectionError
// (authFailed with the handle hint before any request for a Mastodon handle that is
// not user@server with a plain host name; setupNeeded for platforms without a public
// reader), ts::UserFacingError for a body that is not JSON or a failed transport.
QCoro::Task<SocialPlatformData> fetch(QString handle, SocialPlatform platform, QNetworkAccessManager* network,
                                      SocialPublicSettings settings = {});
// The body of a 200 answer within the limits of a service's answer (MailAPIClient.h); 400
// and 404 throw authFailed (account not found), other statuses ConnectionError::http, an
// address that does not parse badResponse, a failed transfer as sendGET.
QCoro::Task<QByteArray> get(QNetworkAccessManager* network, QString url,
                            ts::network::FetchLimits limits = kServiceAnswerLimits);

std::optional<SocialActivity> blueskyActivity(const QJsonObject& item);
std::optional<SocialActivity> mastodonActivity(const QJsonObject& status);

// The text the user typed, without blanks and "@" at either end.
QString trimmedHandle(const QString& typed);
// "host" or "host:port" as an ASCII host name, or nothing for anything else.
std::optional<QString> mastodonServer(const QString& server);

}  // namespace SocialPublicFetch
