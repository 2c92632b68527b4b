#pragma once
// The outgoing half of the provider wire layer: one route step (a request spec)
// becomes one HTTP request value for its provider. Five body families: Anthropic
// messages, Gemini generate-content, xAI responses, Ollama chat and OpenAI-compatible
// chat completions. Everything here is pure and may run on any thread.
#include "Tessaly/AI/CorvaneRequestSpec.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QNetworkRequest>
#include <QPair>
#include <QUrl>
#include <optional>

// An HTTP request as a value: what is sent, in order, and nothing else.
struct CorvaneProviderRequest {
    QByteArray method = QByteArrayLiteral("POST");
    QUrl url;
    QList<QPair<QByteArray, QByteArray>> headers;  // in the order they were set
    QByteArray body;                               // compact JSON; empty for GET
    int timeoutSeconds = 150;

    // Replaces a header of the same name (compared case-insensitively) or appends it.
    void setHeader(const QByteArray& name, const QByteArray& value);
    // The header's value, or nothing.
    std::optional<QByteArray> header(const QByteArray& name) const;

    QNetworkRequest toNetworkRequest() const;
};

namespace corvane {

// The body family a provider speaks.
enum class BodyFamily { anthropicMessages, geminiGenerateContent, xaiResponses, ollamaChat, openAIChat };
BodyFamily bodyFamily(CorvaneProvider provider);

// Builds the whole request. Throws CorvaneAIRequestError::invalidURL when the URL
// cannot be formed (no absolute http(s) URL, or a model id or Cloudflare account that
// is not one path segment). The base URL is read for the two local servers only.
CorvaneProviderRequest makeProviderRequest(const CorvaneRequestSpec& spec, const QString& key,
                                           const std::optional<QString>& baseURL = std::nullopt);

// The chat URL text for the request (without the Cloudflare account form). Throws
// CorvaneAIRequestError::invalidURL for a Gemini model id that is not one path segment.
QString providerEndpointURL(const CorvaneRequestSpec& spec, const std::optional<QString>& baseURL = std::nullopt);

// Adds the provider's authentication headers; nothing at all for an empty key.
void applyProviderAuth(CorvaneProviderRequest& request, CorvaneProvider provider, const QString& key);

QJsonObject buildRequestBody(const CorvaneRequestSpec& spec);
// The compact JSON of buildRequestBody (the chat body without attachments is written
// directly, the same bytes).
QByteArray requestBodyBytes(const CorvaneRequestSpec& spec);

bool supportsReasoningEffort(CorvaneProvider provider, const QString& model);
bool isOpenAIReasoningModel(const QString& model);
// The effort text sent for the request, or nothing when none is asked for or the model
// takes none.
std::optional<QString> resolvedEffort(const CorvaneRequestSpec& spec);

QJsonObject openAIAttachmentPart(const CorvaneAttachment& attachment);
QJsonObject anthropicAttachmentBlock(const CorvaneAttachment& attachment);

// The GET of a provider's model list (the local servers' list path is appended to the
// base URL): the catalogue's time-outs (10 s local, 15 s cloud) and auth headers.
// Throws CorvaneAIRequestError::invalidURL when the URL cannot be formed.
CorvaneProviderRequest makeModelListRequest(CorvaneProvider provider, const QString& key,
                                            const std::optional<QString>& baseURL = std::nullopt);

// Percent-encodes text as exactly one URL path segment; nothing for text that is
// empty, "." or "..", or holds "/", "?" or "#".
std::optional<QString> pathSegment(const QString& text);

}  // namespace corvane
