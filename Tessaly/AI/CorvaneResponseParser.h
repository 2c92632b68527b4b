#pragma once
// The incoming half of the provider wire layer: the answer text and token counts of
// a status-200 reply, per body family. Pure; any thread.
#include "Tessaly/AI/CorvaneRequestSpec.h"

#include <QByteArray>
#include <QJsonObject>
#include <optional>

namespace corvane {

// The text carried by providerError when a reply is empty because the output limit
// was used up.
QString replyBudgetMessage();

// The answer text (never empty), think blocks removed and ends trimmed. Throws
// CorvaneAIRequestError::providerError (the provider's error, also at status 200, or
// the budget message) or CorvaneAIRequestError::unreadable.
QString parseReplyText(const QByteArray& body, CorvaneProvider provider);

// The token counts, or nothing when the reply has no usage container; never throws.
std::optional<CorvaneTokenUsage> parseTokenUsage(const QByteArray& body, CorvaneProvider provider);

// The answer text and token counts of one reply, read with one parse; throws as
// parseReplyText.
struct ParsedReply {
    QString text;
    std::optional<CorvaneTokenUsage> usage;
};
ParsedReply parseReply(const QByteArray& body, CorvaneProvider provider);
// parseReply of a chat-family reply in its usual shape, read without QJsonDocument;
// nullopt for anything else (parseReply then reads it with QJsonDocument).
std::optional<ParsedReply> quickChatReply(const QByteArray& body);

// The error text a reply object carries, or nothing.
std::optional<QString> providerErrorMessage(const QJsonObject& reply);

// The text of a Gemini reply without thought parts, or nothing when it holds none.
std::optional<QString> geminiReplyText(const QJsonObject& reply);

// Removes every closed "<think>…</think>" block; an unclosed one stays.
QString removeThinkBlocks(QString text);

}  // namespace corvane
