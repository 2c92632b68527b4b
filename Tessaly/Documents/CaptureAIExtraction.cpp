/*
 * Turns the text of a captured page into a CaptureExtraction with the help of a language model.
 * The on-device extraction runs first and serves twice: as the result when the model gives nothing
 * usable, and as the base its decoded answer is merged with. A kind the user picked overrides both
 * sources.
 */
#include "Tessaly/Documents/CaptureAIExtraction.h"

#include "System/Foundation/Text.h"
#include "Tessaly/AI/LLMClient.h"
#include "Tessaly/Platform/TSAppLogger.h"

namespace {

// Bounds the page text in the prompt only; the on-device extraction works on the full text.
constexpr qsizetype kPromptCharacters = 12000;

// Built from the enum's table, so a new kind appears in the prompt without an edit here.
QString kindNames() {
    QStringList names;
    for (const auto& c : ts::EnumTable<CaptureKind>::cases) names << QString::fromUtf8(c.raw);
    return names.join(QStringLiteral(", "));
}

// The fallback keeps the kind the user picked, whatever made it necessary.
CaptureExtraction fallback(const CaptureExtraction& base, std::optional<CaptureKind> picked, bool warn) {
    if (warn)
        TSAppLogger::shared().logWarning(
            QStringLiteral("Capture AI extraction unavailable; using on-device extraction"), TSAppLogger::Category::ai);
    CaptureExtraction result = base;
    if (picked) result.kind = *picked;
    return result;
}

}  // namespace

QString captureExtractionPrompt(const QString& text, std::optional<CaptureKind> picked) {
    QString prompt = QStringLiteral("Classify this captured page as one of: ") + kindNames() + u'.';
    if (picked) prompt += QStringLiteral(" The user says it is a ") + ts::rawValue(*picked) + u'.';
    prompt += QStringLiteral(
        "\nReturn ONLY a JSON object with keys: kind, title, summary, amount (number or null), merchant, "
        "expenseCategory (one of Travel, Meals, Supplies, Software, Equipment, Entertainment, Other), name, "
        "jobTitle, company, email, phone, website, tasks (array of short action sentences with any deadline "
        "included, e.g. \"Pay invoice by 12 Oct\"). Use empty strings for unknown values. Never invent data that "
        "isn't on the page.");
    // Cuts between whole graphemes, so an emoji or accented letter made of several code units is
    // not split at the limit.
    prompt += QStringLiteral("\n\nPAGE TEXT:\n") + ts::graphemePrefix(text, kPromptCharacters);
    return prompt;
}

QString captureExtractionSystemText() {
    return QStringLiteral("You are Tessaly's private intake assistant. You output strict JSON only.");
}

QCoro::Task<CaptureExtraction> extractWithAI(LLMClient& llm, QString text, std::optional<CaptureKind> picked) {
    // Computed before the request so that each failure path below already has a result to return.
    const CaptureExtraction base = extractOnDevice(text);
    const QString prompt = captureExtractionPrompt(text, picked);
    const QString system = captureExtractionSystemText();
    QString reply;
    try {
        QCoro::Task<QString> request = llm.complete(prompt, system, false);
        reply = co_await std::move(request);
    } catch (...) {
        co_return fallback(base, picked, true);
    }
    const qsizetype open = reply.indexOf(u'{');
    const qsizetype close = reply.lastIndexOf(u'}');
    // A reply without a brace pair falls back without a warning, while a failed request or
    // undecodable JSON logs one.
    if (open < 0 || close < 0 || close < open) co_return fallback(base, picked, false);
    const std::optional<CaptureExtraction> read =
        CaptureExtraction::fromJson(reply.mid(open, close - open + 1).toUtf8());
    if (!read) co_return fallback(base, picked, true);
    CaptureExtraction merged = read->merged(base);
    // Set last, because the merged result may carry the kind the model chose.
    if (picked) merged.kind = *picked;
    co_return merged;
}
