#include "Tessaly/Connections/MailAPIClient.h"

#include "System/Foundation/Text.h"
#include "Tessaly/Connections/IMAPAccount.h"
#include "Tessaly/Connections/MailText.h"

#include <QCoro/QCoroNetworkReply>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QUrlQuery>
#include <algorithm>
#include <memory>

namespace {

constexpr int kAPITimeoutMs = 20000;
constexpr int kAPISnippetLimit = 300;

QJsonObject jsonObject(const QByteArray& body) {
    const QJsonDocument document = QJsonDocument::fromJson(body);
    return document.isObject() ? document.object() : QJsonObject();
}

QString textOf(const QJsonValue& value) { return value.isString() ? value.toString() : QString(); }

QString replaceEntities(QString text) {
    text.replace(QStringLiteral("&#39;"), QStringLiteral("'"));
    text.replace(QStringLiteral("&quot;"), QStringLiteral("\""));
    text.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    text.replace(QStringLiteral("&lt;"), QStringLiteral("<"));
    text.replace(QStringLiteral("&gt;"), QStringLiteral(">"));
    text.replace(QStringLiteral("&nbsp;"), QStringLiteral(" "));
    return text;
}

// An ISO 8601 date and time with a zone, without fractional seconds.
std::optional<QDateTime> isoDate(const QString& text) {
    static const QRegularExpression form(
        QStringLiteral("^\\d{4}-\\d{2}-\\d{2}T\\d{2}:\\d{2}:\\d{2}(Z|[+-]\\d{2}:?\\d{2})$"));
    if (!form.match(text).hasMatch()) return std::nullopt;
    const QDateTime date = QDateTime::fromString(text, Qt::ISODate);
    if (!date.isValid()) return std::nullopt;
    return date.toUTC();
}

QUrl serviceURL(const QUrl& host, const QString& encodedPathAndQuery) {
    return QUrl(host.toString(QUrl::FullyEncoded | QUrl::StripTrailingSlash) + encodedPathAndQuery, QUrl::StrictMode);
}

QByteArray queryValue(const QString& value) { return QUrl::toPercentEncoding(value); }

QCoro::Task<std::optional<EmailMessage>> fetchGmailMessage(QNetworkAccessManager* network, QUrl url, QString token) {
    try {
        const QByteArray body = co_await authorizedGET(network, url, token);
        co_return parseGmailMessage(body);
    } catch (const std::exception&) {
        co_return std::nullopt;
    }
}

QCoro::Task<std::optional<QString>> readAddress(QNetworkAccessManager* network, QUrl url, QString token,
                                                QStringList keys) {
    try {
        const QByteArray body = co_await authorizedGET(network, url, token);
        const QJsonObject object = jsonObject(body);
        for (const QString& key : keys)
            if (object.value(key).isString()) co_return object.value(key).toString();
    } catch (const std::exception&) {}
    co_return std::nullopt;
}

QCoro::Task<MailAPIInbox> fetchGmailInbox(QNetworkAccessManager* network, QString token, MailAPIHosts hosts) {
    const QUrl list = serviceURL(hosts.gmailAPI, QStringLiteral("/gmail/v1/users/me/messages?maxResults=40&q=") +
                                                     QString::fromLatin1(queryValue("in:inbox newer_than:21d")));
    const QByteArray listBody = co_await authorizedGET(network, list, token);

    // Every metadata request starts at once; their answers are gathered afterwards.
    std::vector<QCoro::Task<std::optional<EmailMessage>>> reads;
    for (const QString& id : gmailMessageIDs(listBody)) {
        const QUrl url = serviceURL(hosts.gmailAPI, QStringLiteral("/gmail/v1/users/me/messages/") +
                                                        QString::fromLatin1(QUrl::toPercentEncoding(id)) +
                                                        QStringLiteral("?format=metadata&metadataHeaders=From&"
                                                                       "metadataHeaders=Subject&metadataHeaders=Date"));
        if (url.isValid()) reads.push_back(fetchGmailMessage(network, url, token));
    }
    MailAPIInbox inbox;
    for (auto& read : reads)
        if (std::optional<EmailMessage> message = co_await read) inbox.messages << *message;
    std::stable_sort(inbox.messages.begin(), inbox.messages.end(),
                     [](const EmailMessage& a, const EmailMessage& b) { return a.date > b.date; });

    const QUrl profile = serviceURL(hosts.gmailAPI, QStringLiteral("/gmail/v1/users/me/profile"));
    const QStringList keys{QStringLiteral("emailAddress")};
    inbox.address = co_await readAddress(network, profile, token, keys);
    co_return inbox;
}

QCoro::Task<MailAPIInbox> fetchGraphInbox(QNetworkAccessManager* network, QString token, MailAPIHosts hosts) {
    const QUrl list = serviceURL(
        hosts.graph,
        QStringLiteral("/v1.0/me/mailFolders/inbox/messages?%24top=40&%24orderby=") +
            QString::fromLatin1(queryValue("receivedDateTime desc")) + QStringLiteral("&%24select=") +
            QString::fromLatin1(
                queryValue("id,subject,from,receivedDateTime,bodyPreview,isRead,importance,flag,categories,webLink")));
    const QByteArray listBody = co_await authorizedGET(network, list, token);
    MailAPIInbox inbox;
    inbox.messages = graphMessages(listBody);
    const QUrl me = serviceURL(hosts.graph, QStringLiteral("/v1.0/me"));
    const QStringList keys{QStringLiteral("mail"), QStringLiteral("userPrincipalName")};
    inbox.address = co_await readAddress(network, me, token, keys);
    co_return inbox;
}

}  // namespace

QCoro::Task<QByteArray> authorizedGET(QNetworkAccessManager* network, QUrl url, QString accessToken) {
    QNetworkRequest request(url);
    request.setTransferTimeout(kAPITimeoutMs);
    request.setRawHeader("Authorization", "Bearer " + accessToken.toUtf8());
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply*)> reply(network->get(request),
                                                                   [](QNetworkReply* r) { r->deleteLater(); });
    co_await reply.get();
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid()) {
        if (reply->error() == QNetworkReply::NoError) throw ConnectionError::http(0);
        throw ts::UserFacingError(reply->errorString());
    }
    if (status.toInt() != 200) throw ConnectionError::http(status.toInt());
    co_return reply->readAll();
}

QCoro::Task<MailAPIInbox> fetchAPIInbox(MailProvider provider, OAuthToken token, QNetworkAccessManager* network,
                                        MailAPIHosts hosts) {
    if (provider == MailProvider::imap) throw ConnectionError::notConnected();
    const QString access = token.accessToken;
    if (provider == MailProvider::gmail) co_return co_await fetchGmailInbox(network, access, hosts);
    co_return co_await fetchGraphInbox(network, access, hosts);
}

QStringList gmailMessageIDs(const QByteArray& body) {
    QStringList ids;
    for (const QJsonValue& item : jsonObject(body).value("messages").toArray())
        if (item.toObject().value("id").isString()) ids << item.toObject().value("id").toString();
    return ids;
}

QString gmailHeader(const QString& name, const QJsonArray& headers) {
    for (const QJsonValue& header : headers) {
        const QJsonObject object = header.toObject();
        if (textOf(object.value("name")).compare(name, Qt::CaseInsensitive) == 0) return textOf(object.value("value"));
    }
    return {};
}

EmailMessage parseGmailMessage(const QByteArray& body) {
    const QJsonDocument document = QJsonDocument::fromJson(body);
    if (!document.isObject() || !document.object().value("id").isString()) throw ConnectionError::badResponse();
    const QJsonObject object = document.object();
    const QJsonArray headers = object.value("payload").toObject().value("headers").toArray();
    const Mailbox from = splitMailbox(gmailHeader(QStringLiteral("From"), headers));

    QStringList labels;
    for (const QJsonValue& label : object.value("labelIds").toArray())
        if (label.isString()) labels << label.toString();

    EmailMessage message;
    message.id = object.value("id").toString();
    message.provider = MailProvider::gmail;
    message.fromName = from.name;
    message.fromAddress = from.address;
    message.subject = gmailHeader(QStringLiteral("Subject"), headers);
    message.snippet = replaceEntities(ts::graphemePrefix(textOf(object.value("snippet")), kAPISnippetLimit));
    const std::optional<double> millis = ts::parseDouble(textOf(object.value("internalDate")));
    message.date = millis && *millis > 0 ? QDateTime::fromMSecsSinceEpoch(qint64(*millis), Qt::UTC)
                                         : QDateTime::currentDateTimeUtc();
    message.isUnread = labels.contains(QStringLiteral("UNREAD"));
    message.isImportant = labels.contains(QStringLiteral("IMPORTANT"));
    message.labels = labels;
    message.webLink = QStringLiteral("https://") + QLatin1String(imap_settings::gmailWebHost) +
                      QStringLiteral("/mail/u/0/#all/") + message.id;
    return message;
}

std::optional<EmailMessage> parseGraphMessage(const QJsonObject& object) {
    if (!object.value("id").isString()) return std::nullopt;
    const QJsonObject sender = object.value("from").toObject().value("emailAddress").toObject();
    EmailMessage message;
    message.id = object.value("id").toString();
    message.provider = MailProvider::outlook;
    message.fromName = textOf(sender.value("name"));
    message.fromAddress = textOf(sender.value("address"));
    message.subject = textOf(object.value("subject"));
    message.snippet = ts::graphemePrefix(textOf(object.value("bodyPreview")), kAPISnippetLimit);
    message.date = isoDate(textOf(object.value("receivedDateTime"))).value_or(QDateTime::currentDateTimeUtc());
    message.isUnread = object.value("isRead").isBool() && !object.value("isRead").toBool();
    message.isImportant = textOf(object.value("flag").toObject().value("flagStatus")) == u"flagged" ||
                          textOf(object.value("importance")) == u"high";
    for (const QJsonValue& category : object.value("categories").toArray())
        if (category.isString()) message.labels << category.toString();
    if (object.value("webLink").isString()) message.webLink = object.value("webLink").toString();
    return message;
}

QList<EmailMessage> graphMessages(const QByteArray& body) {
    QList<EmailMessage> messages;
    for (const QJsonValue& item : jsonObject(body).value("value").toArray())
        if (std::optional<EmailMessage> message = parseGraphMessage(item.toObject())) messages << *message;
    return messages;
}

std::optional<OAuthToken> decodeStoredToken(const QString& text) { return ts::json::decode<OAuthToken>(text.toUtf8()); }
