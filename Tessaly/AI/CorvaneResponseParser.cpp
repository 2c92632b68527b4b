#include "Tessaly/AI/CorvaneResponseParser.h"

#include "Tessaly/AI/CorvaneRequestBuilder.h"
#include "Tessaly/AI/CorvaneWireJson.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace corvane {

namespace {

using wire::decodeObject;
using wire::objectsIn;

QString anthropicText(const QJsonObject& reply) {
    QStringList texts;
    for (const QJsonObject& block : objectsIn(reply.value(QStringLiteral("content")))) {
        const QJsonValue type = block.value(QStringLiteral("type"));
        if (type.isUndefined() || type.toString() == u"text")
            texts.append(wire::stringIn(block, QLatin1String("text")));
    }
    return texts.join(u'\n');
}

QString xaiText(const QJsonObject& reply) {
    const QJsonValue direct = reply.value(QStringLiteral("output_text"));
    if (direct.isString()) return direct.toString();
    QString text;
    for (const QJsonObject& item : objectsIn(reply.value(QStringLiteral("output")))) {
        if (item.value(QStringLiteral("type")).toString() != u"message") continue;
        for (const QJsonObject& part : objectsIn(item.value(QStringLiteral("content"))))
            if (part.value(QStringLiteral("type")).toString() == u"output_text")
                text += wire::stringIn(part, QLatin1String("text"));
    }
    return text;
}

QString openAIText(const QJsonObject& reply) {
    const auto choices = objectsIn(reply.value(QStringLiteral("choices")));
    if (choices.isEmpty()) return {};
    const QJsonValue content =
        choices.first().value(QStringLiteral("message")).toObject().value(QStringLiteral("content"));
    if (content.isString()) return content.toString();
    QString text;
    for (const QJsonObject& part : objectsIn(content)) text += wire::stringIn(part, QLatin1String("text"));
    return text;
}

QString rawText(const QJsonObject& reply, CorvaneProvider provider) {
    switch (bodyFamily(provider)) {
    case BodyFamily::anthropicMessages: return anthropicText(reply);
    case BodyFamily::geminiGenerateContent: return geminiReplyText(reply).value_or(QString());
    case BodyFamily::xaiResponses: return xaiText(reply);
    case BodyFamily::ollamaChat:
        return wire::stringIn(reply.value(QStringLiteral("message")).toObject(), QLatin1String("content"));
    case BodyFamily::openAIChat: return openAIText(reply);
    }
    return {};
}

std::optional<QString> stopReason(const QJsonObject& reply) {
    const QJsonValue top = reply.value(QStringLiteral("stop_reason"));
    if (top.isString()) return top.toString();
    const auto choices = objectsIn(reply.value(QStringLiteral("choices")));
    if (choices.isEmpty()) return std::nullopt;
    const QJsonValue finish = choices.first().value(QStringLiteral("finish_reason"));
    if (finish.isString()) return finish.toString();
    return std::nullopt;
}

// A count that is missing or not an integer reads 0.
qint64 tokenCount(const QJsonObject& o, const char* key) {
    const QJsonValue v = o.value(QLatin1String(key));
    if (!v.isDouble()) return 0;
    const double d = v.toDouble();
    const qint64 i = v.toInteger();
    return static_cast<double>(i) == d ? i : 0;
}

}  // namespace

QString replyBudgetMessage() {
    return QStringLiteral("The model used its whole reply budget on reasoning \u2014 raise Max Output Tokens");
}

QString removeThinkBlocks(QString text) {
    const QString open = QStringLiteral("<think>");
    const QString close = QStringLiteral("</think>");
    for (;;) {
        const qsizetype start = text.indexOf(open);
        if (start < 0) break;
        const qsizetype end = text.indexOf(close, start + open.size());
        if (end < 0) break;
        text.remove(start, end + close.size() - start);
    }
    return text;
}

namespace {

QString replyText(const QJsonObject& reply, CorvaneProvider provider) {
    if (const auto error = providerErrorMessage(reply)) throw CorvaneAIRequestError::providerError(*error);

    const QString text = removeThinkBlocks(rawText(reply, provider)).trimmed();
    if (!text.isEmpty()) return text;

    const auto reason = stopReason(reply);
    if (reason && (*reason == u"max_tokens" || *reason == u"length"))
        throw CorvaneAIRequestError::providerError(replyBudgetMessage());
    throw CorvaneAIRequestError::unreadable();
}

std::optional<CorvaneTokenUsage> tokenUsage(const QJsonObject& object, CorvaneProvider provider) {
    const QJsonObject* const reply = &object;
    auto fromContainer = [&](const char* container, const char* input,
                             const char* output) -> std::optional<CorvaneTokenUsage> {
        const QJsonValue c = reply->value(QLatin1String(container));
        if (!c.isObject()) return std::nullopt;
        return CorvaneTokenUsage{tokenCount(c.toObject(), input), tokenCount(c.toObject(), output)};
    };

    switch (bodyFamily(provider)) {
    case BodyFamily::anthropicMessages:
    case BodyFamily::xaiResponses: return fromContainer("usage", "input_tokens", "output_tokens");
    case BodyFamily::geminiGenerateContent:
        return fromContainer("usageMetadata", "promptTokenCount", "candidatesTokenCount");
    case BodyFamily::ollamaChat:
        return CorvaneTokenUsage{tokenCount(*reply, "prompt_eval_count"), tokenCount(*reply, "eval_count")};
    case BodyFamily::openAIChat: return fromContainer("usage", "prompt_tokens", "completion_tokens");
    }
    return std::nullopt;
}

}  // namespace

QString parseReplyText(const QByteArray& body, CorvaneProvider provider) {
    const auto reply = decodeObject(body);
    if (!reply) throw CorvaneAIRequestError::unreadable();
    return replyText(*reply, provider);
}

std::optional<CorvaneTokenUsage> parseTokenUsage(const QByteArray& body, CorvaneProvider provider) {
    const auto reply = decodeObject(body);
    if (!reply) return std::nullopt;
    return tokenUsage(*reply, provider);
}

ParsedReply parseReply(const QByteArray& body, CorvaneProvider provider) {
    const auto reply = decodeObject(body);
    if (!reply) throw CorvaneAIRequestError::unreadable();
    return ParsedReply{replyText(*reply, provider), tokenUsage(*reply, provider)};
}

std::optional<QString> providerErrorMessage(const QJsonObject& reply) {
    const QJsonValue error = reply.value(QStringLiteral("error"));
    if (error.isString()) return error.toString();
    if (!error.isObject()) return std::nullopt;
    const QJsonObject o = error.toObject();
    const QJsonValue message = o.value(QStringLiteral("message"));
    if (message.isString()) return message.toString();
    // No message: the whole object as compact JSON (keys and values).
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

std::optional<QString> geminiReplyText(const QJsonObject& reply) {
    const auto candidates = objectsIn(reply.value(QStringLiteral("candidates")));
    if (candidates.isEmpty()) return std::nullopt;
    const QJsonObject content = candidates.first().value(QStringLiteral("content")).toObject();
    QString text;
    for (const QJsonObject& part : objectsIn(content.value(QStringLiteral("parts")))) {
        const QJsonValue thought = part.value(QStringLiteral("thought"));
        if (thought.isBool() && thought.toBool()) continue;
        text += wire::stringIn(part, QLatin1String("text"));
    }
    if (text.isEmpty()) return std::nullopt;
    return text;
}

}  // namespace corvane
