#include "Tessaly/Connections/SocialPublicFetch.h"

#include "System/Foundation/Text.h"
#include "Tessaly/Connections/ConnectionError.h"
#include "Tessaly/Connections/MailAPIClient.h"
#include "Tessaly/Connections/SocialImport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <limits>

namespace SocialPublicFetch {
namespace {

QString queryValue(const QString& value) { return QString::fromLatin1(QUrl::toPercentEncoding(value)); }

QJsonDocument parseJSON(const QByteArray& body) {
    QJsonParseError error;
    QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError) throw ts::UserFacingError(error.errorString());
    return document;
}

QJsonObject objectOrThrow(const QByteArray& body) {
    const QJsonDocument document = parseJSON(body);
    if (!document.isObject()) throw ConnectionError::badResponse();
    return document.object();
}

// A JSON number with a whole value, clamped to the record's range.
std::optional<int> count(const QJsonObject& object, const char* key) {
    if (!object.value(QLatin1String(key)).isDouble()) return std::nullopt;
    const std::optional<qint64> value = SocialImport::integer(QLatin1String(key), object);
    if (!value) return std::nullopt;
    return int(std::clamp<qint64>(*value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// The integer counts present under the keys, summed with saturation; 0 when none is.
int engagementSum(const QJsonObject& object, std::initializer_list<const char*> keys) {
    qint64 sum = 0;
    for (const char* key : keys) {
        const std::optional<qint64> value = SocialImport::integer(QLatin1String(key), object);
        if (!value || !object.value(QLatin1String(key)).isDouble()) continue;
        if (__builtin_add_overflow(sum, *value, &sum))
            sum = *value > 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
    }
    return int(std::clamp<qint64>(sum, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

QString serviceURL(const QUrl& base, const QString& encodedPathAndQuery) {
    return base.toString(QUrl::FullyEncoded | QUrl::StripTrailingSlash) + encodedPathAndQuery;
}

QCoro::Task<SocialPlatformData> fetchMastodon(QString handle, QNetworkAccessManager* network,
                                              SocialPublicSettings settings) {
    const QStringList pieces = handle.split(u'@', Qt::SkipEmptyParts);
    const std::optional<QString> server = pieces.size() == 2 ? mastodonServer(pieces[1]) : std::nullopt;
    if (!server)
        throw ConnectionError::authFailed(QStringLiteral("Use the full handle, like @name@") +
                                          settings.exampleMastodonServer);
    const QString lookupURL =
        QStringLiteral("https://") + *server + QStringLiteral("/api/v1/accounts/lookup?acct=") + queryValue(pieces[0]);
    const QByteArray lookupBody = co_await get(network, lookupURL);
    const QJsonObject account = objectOrThrow(lookupBody);
    if (!account.value(QLatin1String("id")).isString()) throw ConnectionError::badResponse();
    // The id comes from the server: one path segment, encoded.
    const QString statusesURL = QStringLiteral("https://") + *server + QStringLiteral("/api/v1/accounts/") +
                                queryValue(account.value(QLatin1String("id")).toString()) +
                                QStringLiteral("/statuses?limit=40");
    const QByteArray statusesBody = co_await get(network, statusesURL);
    const QJsonDocument statuses = parseJSON(statusesBody);
    if (!statuses.isArray()) throw ConnectionError::badResponse();
    SocialPlatformData data;
    data.source = QStringLiteral("live");
    for (const QJsonValue& status : statuses.array()) {
        if (!status.isObject()) throw ConnectionError::badResponse();
        if (std::optional<SocialActivity> activity = mastodonActivity(status.toObject())) data.activities << *activity;
    }
    data.profile = SocialProfile{u'@' + handle, count(account, "followers_count"), count(account, "following_count"),
                                 count(account, "statuses_count")};
    data.updatedAt = QDateTime::currentDateTimeUtc();
    co_return data;
}

QCoro::Task<SocialPlatformData> fetchBluesky(QString handle, QNetworkAccessManager* network,
                                             SocialPublicSettings settings) {
    const QString actor = queryValue(handle);
    const QString profileURL =
        serviceURL(settings.blueskyAPI, QStringLiteral("/xrpc/app.bsky.actor.getProfile?actor=") + actor);
    const QByteArray profileBody = co_await get(network, profileURL);
    const QJsonObject profile = objectOrThrow(profileBody);
    const QString feedURL = serviceURL(settings.blueskyAPI, QStringLiteral("/xrpc/app.bsky.feed.getAuthorFeed?actor=") +
                                                                actor + QStringLiteral("&limit=100"));
    const QByteArray feedBody = co_await get(network, feedURL);
    const QJsonObject feed = objectOrThrow(feedBody);
    SocialPlatformData data;
    data.source = QStringLiteral("live");
    for (const QJsonValue& item : feed.value(QLatin1String("feed")).toArray())
        if (std::optional<SocialActivity> activity = blueskyActivity(item.toObject())) data.activities << *activity;
    const QJsonValue shownHandle = profile.value(QLatin1String("handle"));
    data.profile =
        SocialProfile{shownHandle.isString() ? shownHandle.toString() : handle, count(profile, "followersCount"),
                      count(profile, "followsCount"), count(profile, "postsCount")};
    data.updatedAt = QDateTime::currentDateTimeUtc();
    co_return data;
}

}  // namespace

QString trimmedHandle(const QString& typed) {
    QString handle = ts::trimmedOfSpaces(typed);
    qsizetype from = 0;
    qsizetype to = handle.size();
    while (from < to && handle[from] == u'@') ++from;
    while (to > from && handle[to - 1] == u'@') --to;
    return handle.mid(from, to - from);
}

std::optional<QString> mastodonServer(const QString& server) {
    static const QRegularExpression hostPattern(QStringLiteral(
        R"(^[A-Za-z0-9](?:[A-Za-z0-9-]{0,61}[A-Za-z0-9])?(?:\.[A-Za-z0-9](?:[A-Za-z0-9-]{0,61}[A-Za-z0-9])?)*$)"));
    QString host = server;
    QString port;
    if (const qsizetype colon = server.lastIndexOf(u':'); colon >= 0) {
        host = server.left(colon);
        port = server.mid(colon + 1);
        static const QRegularExpression portPattern(QStringLiteral("^[0-9]{1,5}$"));
        if (!portPattern.match(port).hasMatch() || port.toInt() < 1 || port.toInt() > 65535) return std::nullopt;
    }
    const QString ace = QString::fromLatin1(QUrl::toAce(host));
    if (ace.isEmpty() || ace.size() > 253 || !hostPattern.match(ace).hasMatch()) return std::nullopt;
    return port.isEmpty() ? ace : ace + u':' + port;
}

QCoro::Task<QByteArray> get(QNetworkAccessManager* network, QString url, ts::network::FetchLimits limits) {
    const QUrl address(url, QUrl::StrictMode);
    if (!address.isValid() || address.host().isEmpty()) throw ConnectionError::badResponse();
    QNetworkRequest request(address);
    // Nothing but the handle leaves: no cookies, no stored sign-ins.
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::AuthenticationReuseAttribute, QNetworkRequest::Manual);
    QCoro::Task<HTTPAnswer> sending = sendGET(network, request, limits);
    const HTTPAnswer answer = co_await std::move(sending);
    if (answer.status == 400 || answer.status == 404) throw ConnectionError::authFailed(kAccountNotFound);
    if (answer.status != 200) throw ConnectionError::http(answer.status);
    co_return answer.body;
}

QCoro::Task<SocialPlatformData> fetch(QString handle, SocialPlatform platform, QNetworkAccessManager* network,
                                      SocialPublicSettings settings) {
    const QString trimmed = trimmedHandle(handle);
    if (platform == SocialPlatform::mastodon) {
        SocialPlatformData data = co_await fetchMastodon(trimmed, network, settings);
        co_return data;
    }
    if (platform == SocialPlatform::bluesky) {
        SocialPlatformData data = co_await fetchBluesky(trimmed, network, settings);
        co_return data;
    }
    throw ConnectionError::setupNeeded(displayName(platform));
}

std::optional<SocialActivity> blueskyActivity(const QJsonObject& item) {
    const QJsonValue post = item.value(QLatin1String("post"));
    const QJsonValue record = post.toObject().value(QLatin1String("record"));
    const QJsonValue created = record.toObject().value(QLatin1String("createdAt"));
    if (!post.isObject() || !record.isObject() || !created.isString()) return std::nullopt;
    const std::optional<QDateTime> date = SocialImport::parseDate(created.toString());
    if (!date) return std::nullopt;
    const QJsonObject fields = record.toObject();
    SocialActivity activity;
    activity.platform = SocialPlatform::bluesky;
    activity.kind = item.value(QLatin1String("reason")).isObject() ? SocialActivity::Kind::share
                    : fields.contains(QLatin1String("reply"))      ? SocialActivity::Kind::comment
                                                                   : SocialActivity::Kind::post;
    activity.date = *date;
    if (const QJsonValue text = fields.value(QLatin1String("text")); text.isString())
        activity.text = ts::graphemePrefix(text.toString(), SocialImport::kTextLength);
    activity.engagement = engagementSum(post.toObject(), {"likeCount", "replyCount", "repostCount"});
    return activity;
}

std::optional<SocialActivity> mastodonActivity(const QJsonObject& status) {
    const QJsonValue created = status.value(QLatin1String("created_at"));
    if (!created.isString()) return std::nullopt;
    const std::optional<QDateTime> date = SocialImport::parseDate(created.toString());
    if (!date) return std::nullopt;
    static const QRegularExpression tags(QStringLiteral("<[^>]+>"));
    QString text = status.value(QLatin1String("content")).toString();
    text.remove(tags);
    static const std::array<std::pair<const char*, const char*>, 6> entities{{
        {"&#39;", "'"},
        {"&quot;", "\""},
        {"&amp;", "&"},
        {"&lt;", "<"},
        {"&gt;", ">"},
        {"&nbsp;", " "},
    }};
    for (const auto& [entity, plain] : entities) text.replace(QLatin1String(entity), QLatin1String(plain));
    SocialActivity activity;
    activity.platform = SocialPlatform::mastodon;
    activity.kind = status.value(QLatin1String("reblog")).isObject()           ? SocialActivity::Kind::share
                    : status.value(QLatin1String("in_reply_to_id")).isString() ? SocialActivity::Kind::comment
                                                                               : SocialActivity::Kind::post;
    activity.date = *date;
    activity.text = ts::graphemePrefix(text, SocialImport::kTextLength);
    activity.engagement = engagementSum(status, {"favourites_count", "reblogs_count", "replies_count"});
    return activity;
}

}  // namespace SocialPublicFetch
