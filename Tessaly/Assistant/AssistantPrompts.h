#pragma once
// Every prompt and system text the assistant and its engines send, in one place.
#include <QDateTime>
#include <QString>
#include <optional>

struct AssistantSkill;

namespace assistant::prompts {

// The system text of a chat reply: role, rules for action and suggestion lines, the
// skill's instructions and what the user asked to be remembered.
QString chatSystem(const AssistantSkill& skill, const QString& memoryBlock, const QDateTime& now);

// The user prompt of a chat reply.
struct ChatTurn {
    QString question;
    QString context;  // private data
    QString history;  // earlier messages, oldest first
    std::optional<QString> attachmentName;
    QString attachmentText;
};
QString chatPrompt(const ChatTurn& turn);

// A web-research answer from numbered sources.
QString researchSystem();
QString researchPrompt(const QString& question, const QString& context);

QString planSystem();
QString planRequest(const QString& goal, const QString& context, const std::optional<QDateTime>& deadline);

QString judgeSystem();
QString judgeRequest(const QString& request, const QString& draft, const QString& criteria);

// The fixed lead of a structured (JSON) request, 86 characters.
QString structuredLead();

}  // namespace assistant::prompts
