/*
 * Assembles the texts for the model by plain concatenation, keeping no state and sending nothing.
 * The system texts fix the role and the reply format, while the request texts carry the user's
 * words and data, with an empty optional part left out together with its heading. The formats
 * asked for here (ACTION and SUGGEST lines, [n] citations, JSON objects) must match what the code
 * reading the replies expects.
 */
#include "Tessaly/Assistant/AssistantPrompts.h"

#include "System/Foundation/Formatters.h"
#include "Tessaly/Assistant/AssistantRecords.h"

namespace assistant::prompts {

QString chatSystem(const AssistantSkill& skill, const QString& memoryBlock, const QDateTime& now) {
    QString text = QStringLiteral(
        "You are the assistant of Tessaly, a private personal organiser for one person. "
        "Answer from the user's own data when it helps; never invent facts, figures, dates or items. "
        "Be brief and practical. Use markdown: short paragraphs, lists, and tables when comparing things.\n\n"
        "Creating items: only when the user explicitly asks you to create a task or a reminder, end your answer "
        "with one line per item:\n"
        "ACTION: {\"kind\":\"reminder\",\"title\":\"Call the bank\",\"daysFromNow\":1,\"priority\":\"medium\"}\n"
        "kind is \"task\" or \"reminder\", daysFromNow is 0 for today, priority is low, medium or high. "
        "When an item would help but the user did not ask for one, write a SUGGEST: line with the same JSON "
        "instead. Write at most three SUGGEST lines and nothing after these lines.\n\n"
        "Today is ");
    text += ts::Formatters::dateTime(now, ts::DateStyle::Complete, ts::TimeStyle::Short) + u'.';
    // The default skill has no instructions, so a chat with it gets no skill section at all.
    if (!skill.instructions.isEmpty())
        text += QStringLiteral("\n\nSkill — ") + skill.title + QStringLiteral(": ") + skill.instructions;
    // Added as it is, without a heading, so the caller must put any introduction into the block
    // itself.
    if (!memoryBlock.isEmpty()) text += QStringLiteral("\n\n") + memoryBlock;
    return text;
}

QString chatPrompt(const ChatTurn& turn) {
    QString text;
    if (!turn.context.isEmpty()) text += QStringLiteral("MY DATA\n") + turn.context + QStringLiteral("\n\n");
    // The name decides, not the text: a named document with empty text still gets its heading, and
    // text without a name is dropped.
    if (turn.attachmentName)
        text += QStringLiteral("ATTACHED DOCUMENT “") + *turn.attachmentName + QStringLiteral("”\n") +
                turn.attachmentText + QStringLiteral("\n\n");
    if (!turn.history.isEmpty())
        text += QStringLiteral("CONVERSATION SO FAR\n") + turn.history + QStringLiteral("\n\n");
    // The one part that is always present. With nothing else set, "Buy milk" gives just "MY
    // MESSAGE", a line break and "Buy milk".
    text += QStringLiteral("MY MESSAGE\n") + turn.question;
    return text;
}

QString researchSystem() {
    return QStringLiteral(
        "You are a careful research assistant. Use only the provided sources and cite them as [n], "
        "n being the source's number. Never invent facts.");
}

// The context must already number its sources, because nothing is numbered here and the answer is
// told to cite them as [n].
QString researchPrompt(const QString& question, const QString& context) {
    return QStringLiteral("Question: ") + question + QStringLiteral("\n\n") + context +
           QStringLiteral("\n\nAnswer the question using only these sources and cite them as [n].");
}

QString planSystem() {
    return QStringLiteral(
        "You plan concrete next steps from the user's goal and data. Reply with one JSON object only: "
        "{\"title\":string,\"goal\":string,\"confidence\":0-100,\"evidence\":[string],"
        "\"phases\":[{\"name\":string,\"steps\":[{\"title\":string,\"tab\":\"Today|Assistant|Career|Work|Life\","
        "\"dueOffsetDays\":int,\"createTask\":bool,\"createReminder\":bool,\"addToCalendar\":bool,"
        "\"estimatedMinutes\":int}]}]}. Use two to four phases of one to four steps each.");
}

QString planRequest(const QString& goal, const QString& context, const std::optional<QDateTime>& deadline) {
    // A goal that is empty or only blanks becomes "Plan my week"; otherwise the trimmed goal is
    // used.
    QString text =
        QStringLiteral("GOAL: ") + (goal.trimmed().isEmpty() ? QStringLiteral("Plan my week") : goal.trimmed());
    if (deadline) text += QStringLiteral("\nDEADLINE: ") + ts::Formatters::date(*deadline, ts::DateStyle::Abbreviated);
    if (!context.isEmpty()) text += QStringLiteral("\n\nMY DATA\n") + context;
    return text;
}

// "improved" is requested even when nothing needs changing, so a reply that keeps to the format
// holds a complete answer whatever its score.
QString judgeSystem() {
    return QStringLiteral(
        "You review an assistant's answer for correctness, completeness and safety. Reply with one JSON object "
        "only: {\"score\":0-100,\"issues\":[string],\"improved\":string,\"confidence\":0-100}. \"improved\" is the "
        "full corrected answer, or the original when it needs no change.");
}

QString judgeRequest(const QString& request, const QString& draft, const QString& criteria) {
    QString text = QStringLiteral("REQUEST\n") + request + QStringLiteral("\n\nANSWER UNDER REVIEW\n") + draft;
    if (!criteria.isEmpty()) text += QStringLiteral("\n\nCRITERIA\n") + criteria;
    return text;
}

// The sentences take 84 characters and the two line breaks bring it to the 86 stated in the
// header, so any rewording must update that number.
QString structuredLead() {
    return QStringLiteral("Return ONLY valid JSON matching the requested structure. Do not use markdown fences.\n\n");
}

}  // namespace assistant::prompts
