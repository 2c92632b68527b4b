/*
 * Turns a provider-neutral request spec into an HTTP request ready to send, and does the same for
 * requests that list a provider's models. makeProviderRequest settles the URL and the key first,
 * then adds the headers and takes the body from requestBodyBytes. The body's shape follows from
 * bodyFamily, and the effort value from resolvedEffort, which drops it for models that don't take
 * one. Chat bodies of the OpenAI form have two writers, a direct one and a generic JSON one, whose
 * results must stay equal. An unusable address, model name or account ends in a thrown
 * CorvaneAIRequestError, so callers must be ready to catch it. The only state kept between calls
 * is the last parsed URL of the thread.
 */
#include "Tessaly/AI/CorvaneRequestBuilder.h"
#include "System/Foundation/JsonString.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <charconv>
#include <cstring>
#include <string_view>

// Header names match in any letter case, as in HTTP. An existing entry keeps its place and the
// spelling of its name and only takes the new value, so setting "content-type" after
// "Content-Type" leaves one header, not two.
void CorvaneProviderRequest::setHeader(const QByteArray& name, const QByteArray& value) {
    for (auto& h : headers) {
        if (h.first.compare(name, Qt::CaseInsensitive) == 0) {
            h.second = value;
            return;
        }
    }
    headers.append({name, value});
}

std::optional<QByteArray> CorvaneProviderRequest::header(const QByteArray& name) const {
    for (const auto& h : headers)
        if (h.first.compare(name, Qt::CaseInsensitive) == 0) return h.second;
    return std::nullopt;
}

// A QNetworkRequest carries neither the method nor the body, so the sender must pass those from
// this object itself.
QNetworkRequest CorvaneProviderRequest::toNetworkRequest() const {
    QNetworkRequest request(url);
    for (const auto& h : headers) request.setRawHeader(h.first, h.second);
    // Qt counts in milliseconds, so 150 seconds become 150000. The limit is on time without any
    // bytes moving, not on the whole transfer, so a long answer that keeps streaming isn't cut
    // off.
    request.setTransferTimeout(timeoutSeconds * 1000);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::PreferNetwork);
    return request;
}

namespace corvane {

namespace {

using P = CorvaneProvider;

QString s(const char* text) { return QString::fromUtf8(text); }

// Blanks only (spaces and tabs), not line breaks.
QString trimBlanks(const QString& text) {
    qsizetype start = 0;
    qsizetype end = text.size();
    auto blank = [](QChar c) { return c == u' ' || c == u'\t'; };
    while (start < end && blank(text.at(start))) ++start;
    while (end > start && blank(text.at(end - 1))) --end;
    return text.mid(start, end - start);
}

// The base URL with every "/" removed from both ends.
QString trimSlashes(const QString& text) {
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && text.at(start) == u'/') ++start;
    while (end > start && text.at(end - 1) == u'/') --end;
    return text.mid(start, end - start);
}

// An absolute http(s) URL with a host, or nothing.
std::optional<QUrl> parseRequestURL(const QString& text) {
    // Requests go to the same few addresses: the last answer is kept (one per thread).
    thread_local std::optional<std::pair<QString, std::optional<QUrl>>> last;
    // A refused text is remembered too: the stored answer may itself be empty, and it is returned
    // without parsing again.
    if (last && last->first == text) return last->second;
    std::optional<QUrl> answer;
    const QUrl url(text, QUrl::StrictMode);
    const QString scheme = url.scheme();
    if (url.isValid() && !url.host().isEmpty() && (scheme == u"http" || scheme == u"https")) answer = url;
    last.emplace(text, answer);
    return answer;
}

// A missing system text and one of white space alone both come out empty. The body builders test
// for that and then leave the system entry out instead of sending an empty one.
QString systemText(const CorvaneRequestSpec& spec) { return spec.system.value_or(QString()).trimmed(); }

QJsonObject message(const QString& role, const QJsonValue& content) {
    return QJsonObject{{QStringLiteral("role"), role}, {QStringLiteral("content"), content}};
}

// [system when not empty, user] — the message list of the chat families.
QJsonArray chatMessages(const CorvaneRequestSpec& spec, const QJsonValue& userContent) {
    QJsonArray messages;
    const QString system = systemText(spec);
    if (!system.isEmpty()) messages.append(message(QStringLiteral("system"), system));
    messages.append(message(QStringLiteral("user"), userContent));
    return messages;
}

QString dataURL(const CorvaneAttachment& a) {
    return QStringLiteral("data:") + a.mimeType + QStringLiteral(";base64,") + a.base64Data;
}

// Without attachments the content stays a plain string. With them it becomes an array: one part
// per attachment in the spec's order, shaped by the given function, and the prompt last as a text
// part.
QJsonValue userContentWithParts(const CorvaneRequestSpec& spec, QJsonObject (*part)(const CorvaneAttachment&)) {
    if (spec.attachments.isEmpty()) return spec.prompt;
    QJsonArray parts;
    for (const auto& a : spec.attachments) parts.append(part(a));
    parts.append(QJsonObject{{QStringLiteral("type"), QStringLiteral("text")}, {QStringLiteral("text"), spec.prompt}});
    return parts;
}

// The system text is a top-level field here, not a message with a role as in the chat families.
// The token limit has a floor: a spec asking for 500 sends 1024, one asking for 4000 sends 4000.
QJsonObject anthropicBody(const CorvaneRequestSpec& spec, const std::optional<QString>& effort) {
    QJsonObject body{
        {QStringLiteral("model"), spec.model},
        {QStringLiteral("max_tokens"), qMax<qint64>(1024, spec.maxOutputTokens)},
        {QStringLiteral("messages"),
         QJsonArray{message(QStringLiteral("user"), userContentWithParts(spec, anthropicAttachmentBlock))}},
    };
    const QString system = systemText(spec);
    if (!system.isEmpty()) body.insert(QStringLiteral("system"), system);
    if (effort) body.insert(QStringLiteral("output_config"), QJsonObject{{QStringLiteral("effort"), *effort}});
    if (spec.stream) body.insert(QStringLiteral("stream"), true);
    return body;
}

// The spec's stream flag leaves no trace in this body, because providerEndpointURL expresses it
// through the method name in the URL. The model name is in the URL as well.
QJsonObject geminiBody(const CorvaneRequestSpec& spec, const std::optional<QString>& effort) {
    QJsonArray parts;
    for (const auto& a : spec.attachments)
        parts.append(QJsonObject{{QStringLiteral("inlineData"), QJsonObject{{QStringLiteral("mimeType"), a.mimeType},
                                                                            {QStringLiteral("data"), a.base64Data}}}});
    parts.append(QJsonObject{{QStringLiteral("text"), spec.prompt}});

    QJsonObject config{{QStringLiteral("maxOutputTokens"), spec.maxOutputTokens}};
    // Models of this prefix get a thinking level and never a temperature, even when the spec sets
    // one and no effort applies. For other Gemini models it is the other way round.
    if (spec.model.startsWith(u"gemini-3")) {
        if (effort)
            config.insert(QStringLiteral("thinkingConfig"), QJsonObject{{QStringLiteral("thinkingLevel"), *effort}});
    } else if (spec.temperature) {
        config.insert(QStringLiteral("temperature"), *spec.temperature);
    }

    QJsonObject body{
        {QStringLiteral("contents"),
         QJsonArray{QJsonObject{{QStringLiteral("role"), QStringLiteral("user")}, {QStringLiteral("parts"), parts}}}},
        {QStringLiteral("generationConfig"), config},
    };
    const QString system = systemText(spec);
    if (!system.isEmpty())
        body.insert(QStringLiteral("systemInstruction"),
                    QJsonObject{{QStringLiteral("parts"), QJsonArray{QJsonObject{{QStringLiteral("text"), system}}}}});
    return body;
}

// The messages go under "input" and the limit under "max_output_tokens", unlike in the chat form.
// "store" is sent as false explicitly, asking the service not to keep the response for later
// retrieval.
QJsonObject xaiBody(const CorvaneRequestSpec& spec, const std::optional<QString>& effort) {
    QJsonObject body{
        {QStringLiteral("model"), spec.model},
        {QStringLiteral("input"), chatMessages(spec, spec.prompt)},
        {QStringLiteral("store"), false},
        {QStringLiteral("max_output_tokens"), spec.maxOutputTokens},
    };
    if (effort) body.insert(QStringLiteral("reasoning"), QJsonObject{{QStringLiteral("effort"), *effort}});
    if (spec.stream) body.insert(QStringLiteral("stream"), true);
    return body;
}

// "stream" is written even when false, because Ollama streams its answer when the field is absent.
QJsonObject ollamaBody(const CorvaneRequestSpec& spec) {
    QJsonObject body{
        {QStringLiteral("model"), spec.model},
        {QStringLiteral("messages"), chatMessages(spec, spec.prompt)},
        {QStringLiteral("stream"), spec.stream},
    };
    if (spec.temperature)
        body.insert(QStringLiteral("options"), QJsonObject{{QStringLiteral("temperature"), *spec.temperature}});
    return body;
}

QJsonObject openAIChatBody(const CorvaneRequestSpec& spec, const std::optional<QString>& effort) {
    // The provider is checked along with the name: another provider serving a model called "o3"
    // still gets the ordinary "max_tokens" form.
    const bool reasoning = spec.provider == P::openAI && isOpenAIReasoningModel(spec.model);
    QJsonObject body{
        {QStringLiteral("model"), spec.model},
        {QStringLiteral("messages"), chatMessages(spec, userContentWithParts(spec, openAIAttachmentPart))},
    };
    // The completion limit of reasoning models also covers their hidden reasoning tokens, so a
    // small limit could be used up before any visible text. A spec asking for 2000 therefore sends
    // 16000. A change here must be repeated in writeOpenAIChatBody, which applies the same floor.
    if (reasoning)
        body.insert(QStringLiteral("max_completion_tokens"), qMax<qint64>(16000, spec.maxOutputTokens));
    else
        body.insert(QStringLiteral("max_tokens"), spec.maxOutputTokens);
    // OpenAI's reasoning models don't take a custom temperature, so it is dropped for them.
    if (spec.temperature && !reasoning) body.insert(QStringLiteral("temperature"), *spec.temperature);
    if (effort) body.insert(QStringLiteral("reasoning_effort"), *effort);
    if (spec.stream) body.insert(QStringLiteral("stream"), true);
    return body;
}

// The chat body without attachments, written directly in the compact QJsonDocument form
// of openAIChatBody (keys in order). False where that form is left to the generic writer.
bool writeOpenAIChatBody(QByteArray& out, const CorvaneRequestSpec& spec, const std::optional<QString>& effort) {
    // Attachments need nested parts and a temperature needs the generic writer's number format, so
    // both go to openAIChatBody. The test comes before any writing.
    if (!spec.attachments.isEmpty() || spec.temperature) return false;
    const bool reasoning = spec.provider == P::openAI && isOpenAIReasoningModel(spec.model);
    const QString system = systemText(spec);
    // Written through a pointer into room for the longest form (the fixed pieces and the
    // count take under 192 bytes), then cut to what was written.
    using ts::json::maxStringSize;
    out.resize(192 + maxStringSize(spec.model.size()) + maxStringSize(system.size()) +
               maxStringSize(spec.prompt.size()) + (effort ? maxStringSize(effort->size()) : 0));
    char* to = out.data();
    auto put = [&to](std::string_view bytes) {
        std::memcpy(to, bytes.data(), bytes.size());
        to += bytes.size();
    };
    // QJsonObject sorts its keys, so the pieces below must follow alphabetical order: the token
    // limit, "messages", "model", "reasoning_effort", "stream", and inside a message "content"
    // before "role". A new field has to be put in at its sorted place and counted in the reserved
    // room above.
    put(reasoning ? "{\"max_completion_tokens\":" : "{\"max_tokens\":");
    // A signed 64-bit number takes at most 20 characters, so 24 are enough and the error code
    // needs no check.
    to = std::to_chars(to, to + 24, reasoning ? qMax<qint64>(16000, spec.maxOutputTokens) : spec.maxOutputTokens).ptr;
    put(",\"messages\":[");
    if (!system.isEmpty()) {
        put("{\"content\":");
        // A null pointer means the string wasn't written. The function then gives up with the
        // buffer half filled, so the caller must discard it, as requestBodyBytes does.
        if (!(to = ts::json::writeString(to, system))) return false;
        put(",\"role\":\"system\"},");
    }
    put("{\"content\":");
    if (!(to = ts::json::writeString(to, spec.prompt))) return false;
    put(",\"role\":\"user\"}],\"model\":");
    if (!(to = ts::json::writeString(to, spec.model))) return false;
    if (effort) {
        put(",\"reasoning_effort\":");
        if (!(to = ts::json::writeString(to, *effort))) return false;
    }
    if (spec.stream) put(",\"stream\":true");
    put("}");
    out.truncate(to - out.constData());
    return true;
}

// Both pieces are still raw text: the account must pass pathSegment before it goes into a URL.
struct CloudflareAccountForm {
    QString account;
    QString token;
};

// "account:token" (split at the first colon, empty pieces dropped, blanks trimmed).
// A key that starts with "http" or holds no colon is no account form.
std::optional<CloudflareAccountForm> cloudflareAccountForm(const QString& key) {
    if (!key.contains(u':') || key.startsWith(u"http")) return std::nullopt;
    // Later colons belong to the token: "abc: x:y" gives the account "abc" and the token "x:y".
    const qsizetype colon = key.indexOf(u':');
    QStringList pieces;
    for (const QString& piece : {key.left(colon), key.mid(colon + 1)})
        if (!piece.isEmpty()) pieces.append(piece);
    // Reached for a key of ":" alone. The empty account is then refused by pathSegment, so the
    // caller throws invalidURL and doesn't fall back to the relay.
    if (pieces.isEmpty()) return CloudflareAccountForm{};
    return CloudflareAccountForm{trimBlanks(pieces.at(0)), pieces.size() > 1 ? trimBlanks(pieces.at(1)) : key};
}

}  // namespace

// Providers not named here share the OpenAI chat form. A new provider with another body needs its
// own case, or it silently gets that one.
BodyFamily bodyFamily(CorvaneProvider provider) {
    switch (provider) {
    case P::anthropic: return BodyFamily::anthropicMessages;
    case P::googleGemini: return BodyFamily::geminiGenerateContent;
    case P::xai: return BodyFamily::xaiResponses;
    case P::ollamaLocal: return BodyFamily::ollamaChat;
    default: return BodyFamily::openAIChat;
    }
}

// Makes the text usable as exactly one path segment. Separators and the dot names are refused
// outright, since "." and ".." are resolved as path steps and would change the address.
std::optional<QString> pathSegment(const QString& text) {
    if (text.isEmpty() || text == u"." || text == u".." || text.contains(u'/') || text.contains(u'?') ||
        text.contains(u'#'))
        return std::nullopt;
    // The encoded form is pure ASCII, so Latin-1 loses nothing: "a b" becomes "a%20b", and a "%"
    // in the text becomes "%25" and isn't read as an escape.
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

QString providerEndpointURL(const CorvaneRequestSpec& spec, const std::optional<QString>& baseURL) {
    switch (spec.provider) {
    case P::googleGemini: {
        const auto model = pathSegment(spec.model);
        if (!model) throw CorvaneAIRequestError::invalidURL();
        // The method name is added after encoding, because pathSegment would turn its colon into
        // "%3A". When streaming, "alt=sse" asks for server-sent events.
        return endpointURL(P::googleGemini) + u'/' + *model +
               (spec.stream ? QStringLiteral(":streamGenerateContent?alt=sse") : QStringLiteral(":generateContent"));
    }
    case P::ollamaLocal:
    // The user's base address is trimmed before the endpoint is appended, so one typed with a
    // trailing slash doesn't lead to a double slash. A missing base counts as empty.
    case P::lmStudio: return trimSlashes(baseURL.value_or(QString())) + endpointURL(spec.provider);
    default: return endpointURL(spec.provider);
    }
}

// With an empty key no header is added at all, which also leaves out the Anthropic version header.
// Local servers can thus be called without a key.
void applyProviderAuth(CorvaneProviderRequest& request, CorvaneProvider provider, const QString& key) {
    if (key.isEmpty()) return;
    switch (provider) {
    case P::googleGemini: request.setHeader(QByteArrayLiteral("x-goog-api-key"), key.toUtf8()); break;
    case P::anthropic:
        request.setHeader(QByteArrayLiteral("x-api-key"), key.toUtf8());
        request.setHeader(QByteArrayLiteral("anthropic-version"), QByteArrayLiteral("2023-06-01"));
        break;
    default: request.setHeader(QByteArrayLiteral("Authorization"), "Bearer " + key.toUtf8()); break;
    }
}

// The steps run from what can fail to what can't: the address is settled and parsed before any
// header or body is made, so a bad spec throws without serializing the prompt.
CorvaneProviderRequest makeProviderRequest(const CorvaneRequestSpec& spec, const QString& key,
                                           const std::optional<QString>& baseURL) {
    QString urlText;
    QString authKey = key;
    const auto account = spec.provider == P::cloudflare ? cloudflareAccountForm(key) : std::nullopt;
    if (account) {
        // The account goes into the path as exactly one segment.
        const bool onlyColons = !account->account.isEmpty() && account->account.count(u':') == account->account.size();
        // An account of colons alone would pass pathSegment as "%3A", so it is refused separately.
        // The key "::" shows the case: its empty first piece is dropped and the account becomes
        // ":".
        const auto segment = onlyColons ? std::nullopt : pathSegment(account->account);
        if (!segment) throw CorvaneAIRequestError::invalidURL();
        urlText = endpoints::cloudflareAPIBaseURL() + QStringLiteral("/client/v4/accounts/") + *segment +
                  QStringLiteral("/ai/v1/chat/completions");
        // From here on only the token part is used as the bearer key. The account is already in
        // the path.
        authKey = account->token;
    } else {
        // Without its account a Cloudflare key only works through the hosted relay.
        if (spec.provider == P::cloudflare && endpoints::relayBaseURL().isEmpty())
            throw CorvaneAIRequestError::missingAccountID();
        urlText = providerEndpointURL(spec, baseURL);
    }
    const auto url = parseRequestURL(urlText);
    if (!url) throw CorvaneAIRequestError::invalidURL();

    CorvaneProviderRequest request;
    request.method = QByteArrayLiteral("POST");
    request.url = *url;
    request.setHeader(QByteArrayLiteral("Content-Type"), QByteArrayLiteral("application/json"));
    // Seconds: local servers run on the user's own hardware and may be slow to load a model, so
    // they get twice the time.
    request.timeoutSeconds = isLocal(spec.provider) ? 300 : 150;
    applyProviderAuth(request, spec.provider, authKey);
    if (spec.provider == P::openRouter) {
        const QString referer = endpoints::makerWebAddress();
        // The address is optional and an empty one sends no header, while the title header is set
        // in either case.
        if (!referer.isEmpty()) request.setHeader(QByteArrayLiteral("HTTP-Referer"), referer.toUtf8());
        request.setHeader(QByteArrayLiteral("X-Title"), spec.appName.toUtf8());
    } else if (spec.provider == P::cloudflare) {
        request.setHeader(QByteArrayLiteral("X-Corvane-App"), spec.appName.toUtf8());
    }
    request.body = requestBodyBytes(spec);
    return request;
}

bool isOpenAIReasoningModel(const QString& model) {
    const QString id = model.toLower();
    // Only the start of the lower-cased name counts: "GPT-5-mini" and "o3-mini" match, "gpt-4o"
    // doesn't. A name with a vendor prefix such as "openai/gpt-5" doesn't match either.
    for (const char* prefix : {"gpt-5", "gpt-6", "gpt-7", "o1", "o3", "o4"})
        if (id.startsWith(QLatin1String(prefix))) return true;
    return false;
}

// Decides whether an effort field may be sent at all, as services can reject a request with a
// parameter the model doesn't know. Apart from the OpenAI test, the names are compared with case.
bool supportsReasoningEffort(CorvaneProvider provider, const QString& model) {
    switch (provider) {
    case P::openAI: return isOpenAIReasoningModel(model);
    // Haiku models and the third generation are left out: "claude-3-7-sonnet" fails on "claude-3",
    // while "claude-opus-4-5" passes.
    case P::anthropic: return model.startsWith(u"claude-") && !model.contains(u"haiku") && !model.contains(u"claude-3");
    case P::googleGemini: return model.startsWith(u"gemini-3");
    case P::groq: return model.startsWith(u"openai/gpt-oss");
    case P::xai: return model.startsWith(u"grok-4");
    default: return false;
    }
}

// Nothing means the body builders leave the effort field out. That is the result both for a spec
// without an effort and for a model that doesn't support one.
std::optional<QString> resolvedEffort(const CorvaneRequestSpec& spec) {
    if (!spec.effort || !supportsReasoningEffort(spec.provider, spec.model)) return std::nullopt;
    // Only the top level differs by provider. The other levels go out under their raw names, and
    // max becomes the highest name given for the provider below, so an OpenAI model gets "high".
    if (*spec.effort != CorvaneEffort::max) return ts::rawValue(*spec.effort);
    switch (spec.provider) {
    case P::anthropic: return s("max");
    case P::xai: return s("xhigh");
    default: return s("high");
    }
}

QByteArray requestBodyBytes(const CorvaneRequestSpec& spec) {
    if (bodyFamily(spec.provider) == BodyFamily::openAIChat) {
        QByteArray body;
        // When the direct writer declines, its partial buffer is dropped and the body is built
        // afresh below, so both ways give one complete document.
        if (writeOpenAIChatBody(body, spec, resolvedEffort(spec))) return body;
    }
    return QJsonDocument(buildRequestBody(spec)).toJson(QJsonDocument::Compact);
}

QJsonObject buildRequestBody(const CorvaneRequestSpec& spec) {
    const auto effort = resolvedEffort(spec);
    switch (bodyFamily(spec.provider)) {
    case BodyFamily::anthropicMessages: return anthropicBody(spec, effort);
    case BodyFamily::geminiGenerateContent: return geminiBody(spec, effort);
    case BodyFamily::xaiResponses: return xaiBody(spec, effort);
    case BodyFamily::ollamaChat: return ollamaBody(spec);
    case BodyFamily::openAIChat: return openAIChatBody(spec, effort);
    }
    // Reached only by a family without a case above, which would then be sent as an empty object.
    return {};
}

// PDFs go as a named file, and everything else is treated as an image. Both carry the data inline
// as a data URL, so nothing has to be uploaded beforehand.
QJsonObject openAIAttachmentPart(const CorvaneAttachment& a) {
    if (a.mimeType == u"application/pdf")
        return QJsonObject{{QStringLiteral("type"), QStringLiteral("file")},
                           {QStringLiteral("file"), QJsonObject{{QStringLiteral("filename"), a.filename},
                                                                {QStringLiteral("file_data"), dataURL(a)}}}};
    return QJsonObject{{QStringLiteral("type"), QStringLiteral("image_url")},
                       {QStringLiteral("image_url"), QJsonObject{{QStringLiteral("url"), dataURL(a)}}}};
}

// The bare base64 data and its media type are separate fields here, unlike the data URL of the
// OpenAI form. Only the block's type tells a PDF from an image.
QJsonObject anthropicAttachmentBlock(const CorvaneAttachment& a) {
    return QJsonObject{
        {QStringLiteral("type"),
         a.mimeType == u"application/pdf" ? QStringLiteral("document") : QStringLiteral("image")},
        {QStringLiteral("source"), QJsonObject{{QStringLiteral("type"), QStringLiteral("base64")},
                                               {QStringLiteral("media_type"), a.mimeType},
                                               {QStringLiteral("data"), a.base64Data}}},
    };
}

CorvaneProviderRequest makeModelListRequest(CorvaneProvider provider, const QString& key,
                                            const std::optional<QString>& baseURL) {
    // The base address matters only for local providers and is ignored for the others.
    const QString urlText =
        isLocal(provider) ? trimSlashes(baseURL.value_or(QString())) + modelsURL(provider) : modelsURL(provider);
    const auto url = parseRequestURL(urlText);
    if (!url) throw CorvaneAIRequestError::invalidURL();
    CorvaneProviderRequest request;
    request.method = QByteArrayLiteral("GET");
    request.url = *url;
    // A model list is a short answer, so the limits are far below the 300 and 150 seconds of a
    // prompt, and an unreachable server shows up quickly.
    request.timeoutSeconds = isLocal(provider) ? 10 : 15;
    applyProviderAuth(request, provider, key);
    return request;
}

}  // namespace corvane
