#pragma once
// The secretary's requests to the AI engine: the e-mail writer and the dashboard's
// daily briefing. Both go through one asking function, the shared engine's `ask`
// unless a test installs a fake that records the requests.
#include "System/Foundation/Cancellation.h"
#include "Tessaly/AI/CorvaneAIClient.h"
#include "Tessaly/Secretary/SecretaryRecords.h"

#include <QCoro/QCoroTask>
#include <functional>

namespace secretary {

using AskFunction = std::function<QCoro::Task<CorvaneAIResponse>(CorvaneAIClient::Request, ts::CancellationToken)>;

// The engine the secretary asks (the shared facade's engine by default).
AskFunction engineAsk();
// Replaces the engine's ask; an empty function restores the shared engine.
void setEngineAskForTesting(AskFunction ask);

// The e-mail writer's prompt before cleaning.
QString emailPrompt(const QString& context, EmailTone tone);
// The daily briefing's prompt before cleaning, and its system text.
QString briefingPrompt(const QString& context);
inline const QString briefingSystem = QStringLiteral("You are Tessaly, a private executive chief of staff.");

// The engine's answer to a cleaned prompt: an empty cleaned prompt throws
// LLMError::invalidResponse before sending, engine errors arrive bridged to LLMError,
// a cancellation stays ts::CancelledError.
QCoro::Task<QString> askText(QString prompt, std::optional<QString> system, bool writing,
                             ts::CancellationToken cancel = {});

}  // namespace secretary
