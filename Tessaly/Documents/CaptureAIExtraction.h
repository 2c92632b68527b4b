#pragma once
// The AI reading of a captured page: one request for the page's kind and fields as a
// JSON object, merged over the on-device reading, which is also the answer whenever the
// AI is unavailable or its reply cannot be read.
#include "Tessaly/Documents/CaptureExtraction.h"

#include <QCoro/QCoroTask>
#include <optional>

class LLMClient;

// The request's texts; only the first 12,000 characters of the page text are sent.
QString captureExtractionPrompt(const QString& text, std::optional<CaptureKind> picked);
QString captureExtractionSystemText();

// Never fails. Every fallback is the on-device reading with the picked kind applied;
// a request that fails or a reply that does not read logs one warning.
QCoro::Task<CaptureExtraction> extractWithAI(LLMClient& llm, QString text, std::optional<CaptureKind> picked);
