#include "Tessaly/Connections/MailAPIClient.h"

#include "System/Foundation/Text.h"
#include "Tessaly/Connections/IMAPAccount.h"
#include "Tessaly/Connections/MailText.h"

#include <QJsonDocument>
#include <QRegularExpression>

namespace {

constexpr int kAPISnippetLimit = 300;
constexpr double kLastMillis = 253402300800000.0;

QString textOf(const QJsonValue& value) { return value.isString() ? value.toString() : QString(); }

// A list answer's object; an answer that is not a JSON object was not read.
QJsonObject listAnswer(const QByteArray& body) {
    const QJsonDocument document = QJsonDocument::fromJson(body);
    if (!document.isObject()) throw ConnectionError::badResponse();
    return document.object();
}

std::optional<QDateTime> isoDate(const QString& text) {
    static const QRegularExpression form(
        QStringLiteral("^\\d{4}-\\d{2}-\\d{2}T\\d{2}:\\d{2}:\\d{2}(Z|[+-]\\d{2}:?\\d{2})$"));
    if (!form.match(text).hasMatch()) return std::nullopt;
    const QDateTime date = QDateTime::fromString(text, Qt::ISODate);
    if (!date.isValid()) return std::nullopt;
    return date.toUTC();
}

}  // namespace

QStringList gmailMessageIDs(const QByteArray& body) {
    const QJsonValue messages = listAnswer(body).value("messages");
    // An empty inbox's list has no "messages".
    if (!messages.isUndefined() && !messages.isArray()) throw ConnectionError::badResponse();
    QStringList ids;
    for (const QJsonValue& item : messages.toArray())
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
    const Mailbox from = splitMailbox(decodeEncodedWords(gmailHeader(QStringLiteral("From"), headers)));

    QStringList labels;
    for (const QJsonValue& label : object.value("labelIds").toArray())
        if (label.isString()) labels << label.toString();

    EmailMessage message;
    message.id = object.value("id").toString();
    message.provider = MailProvider::gmail;
    message.fromName = from.name;
    message.fromAddress = from.address;
    message.subject = decodeEncodedWords(gmailHeader(QStringLiteral("Subject"), headers));
    message.snippet = ts::decodeHTMLEntities(ts::graphemePrefix(textOf(object.value("snippet")), kAPISnippetLimit));
    const std::optional<double> millis = ts::parseDouble(textOf(object.value("internalDate")));
    // Dates past the year 9999 are no dates.
    message.date = millis && *millis > 0 && *millis < kLastMillis
                       ? QDateTime::fromMSecsSinceEpoch(qint64(*millis), Qt::UTC)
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
    const QJsonValue value = listAnswer(body).value("value");
    if (!value.isArray()) throw ConnectionError::badResponse();
    QList<EmailMessage> messages;
    for (const QJsonValue& item : value.toArray())
        if (std::optional<EmailMessage> message = parseGraphMessage(item.toObject())) messages << *message;
    return messages;
}

std::optional<OAuthToken> decodeStoredToken(const QString& text) { return ts::json::decode<OAuthToken>(text.toUtf8()); }
