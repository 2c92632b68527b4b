#include "Tessaly/Connections/MailAPIClient.h"

#include "System/Foundation/Text.h"
#include "Tessaly/Connections/IMAPAccount.h"
#include "Tessaly/Connections/MailText.h"

#include <QJsonDocument>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QUrlQuery>
#include <algorithm>
#include <memory>

namespace {

// An ISO 8601 date and time with a zone, without fractional seconds.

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
        const QJsonObject object = QJsonDocument::fromJson(body).object();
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

QCoro::Task<HTTPAnswer> sendGET(QNetworkAccessManager* network, QNetworkRequest request,
                                ts::network::FetchLimits limits) {
    using ts::network::FetchResult;
    QCoro::Task<FetchResult> exchange = ts::network::fetch(request, limits, {}, network);
    const FetchResult answer = co_await std::move(exchange);
    switch (answer.end) {
    case FetchResult::End::tooLarge: throw ts::UserFacingError(QStringLiteral("The service's answer is too large."));
    case FetchResult::End::timedOut: throw ts::UserFacingError(QStringLiteral("The service took too long to answer."));
    case FetchResult::End::closed:
    case FetchResult::End::failed:
        if (answer.error == QNetworkReply::NoError) throw ConnectionError::http(0);
        throw ts::UserFacingError(answer.errorText);
    case FetchResult::End::answered: break;
    }
    if (answer.status >= 200 && answer.status <= 299 && answer.error != QNetworkReply::NoError)
        throw ts::UserFacingError(QStringLiteral("The service's answer was cut off."));
    co_return HTTPAnswer{answer.status, answer.body};
}

QCoro::Task<QByteArray> authorizedGET(QNetworkAccessManager* network, QUrl url, QString accessToken,
                                      ts::network::FetchLimits limits) {
    QNetworkRequest request(url);
    request.setRawHeader("Authorization", "Bearer " + accessToken.toUtf8());
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    QCoro::Task<HTTPAnswer> sending = sendGET(network, request, limits);
    const HTTPAnswer answer = co_await std::move(sending);
    if (answer.status != 200) throw ConnectionError::http(answer.status);
    co_return answer.body;
}

QCoro::Task<MailAPIInbox> fetchAPIInbox(MailProvider provider, OAuthToken token, QNetworkAccessManager* network,
                                        MailAPIHosts hosts) {
    if (provider == MailProvider::imap) throw ConnectionError::notConnected();
    const QString access = token.accessToken;
    if (provider == MailProvider::gmail) co_return co_await fetchGmailInbox(network, access, hosts);
    co_return co_await fetchGraphInbox(network, access, hosts);
}
