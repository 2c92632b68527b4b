/*
 * Classifies step kinds, picks colours for statuses and workflows, and handles the {key}
 * placeholders in step prompts. One shared pattern decides what a placeholder is, so the keys
 * inputKeys collects are ones fillPlaceholders can replace. Keys the run supplies are left out of
 * those the user types.
 */
#include "Tessaly/Agents/WorkflowRecords.h"

#include "Tessaly/Design/DesignSystem.h"

#include <QRegularExpression>
#include <QSet>

// A kind added to the enum counts as not asking the AI until it is listed here, since the default
// branch takes it.
bool isAIStep(WorkflowStepType type) {
    switch (type) {
    case WorkflowStepType::aiGenerate:
    case WorkflowStepType::aiAnalyze:
    case WorkflowStepType::aiSummarize:
    case WorkflowStepType::aiTransform:
    case WorkflowStepType::translate:
    case WorkflowStepType::extractActions: return true;
    default: return false;
    }
}

QColor statusColor(ExecutionStatus status) {
    switch (status) {
    case ExecutionStatus::running: return ts::design::systemBlue();
    case ExecutionStatus::completed: return ts::design::systemGreen();
    case ExecutionStatus::failed: return ts::design::systemRed();
    case ExecutionStatus::cancelled: return ts::design::systemOrange();
    }
    return ts::design::systemBlue();
}

WorkflowStep WorkflowStep::make(QString name, StepType type, QString prompt, QString systemPrompt) {
    WorkflowStep step;
    step.name = std::move(name);
    step.type = type;
    step.prompt = std::move(prompt);
    step.systemPrompt = std::move(systemPrompt);
    return step;
}

QColor Workflow::displayColor() const {
    using namespace ts::design;
    // The table holds functions, not colours, so each call asks the design system afresh. The name
    // blue has no entry and takes the fallback below.
    static const QHash<QString, QColor (*)()> tints{
        {QStringLiteral("indigo"), systemIndigo}, {QStringLiteral("purple"), systemPurple},
        {QStringLiteral("green"), systemGreen},   {QStringLiteral("orange"), systemOrange},
        {QStringLiteral("red"), systemRed},       {QStringLiteral("cyan"), systemCyan},
        {QStringLiteral("teal"), systemTeal},     {QStringLiteral("pink"), systemPink},
    };
    const auto tint = tints.constFind(color);
    return tint == tints.cend() ? systemBlue() : (*tint)();
}

namespace workflow_text {
namespace {

const QRegularExpression& placeholderPattern() {
    // With Unicode properties, accented and non-Latin letters count as word characters. {job
    // title} and {job-title} do not match, because of the space and the hyphen.
    static const QRegularExpression pattern(QStringLiteral("\\{(\\w+)\\}"),
                                            QRegularExpression::UseUnicodePropertiesOption);
    return pattern;
}

}  // namespace

const QStringList& reservedKeys() {
    static const QStringList keys{
        QStringLiteral("user_name"),       QStringLiteral("user_headline"), QStringLiteral("date"),
        QStringLiteral("previous_output"), QStringLiteral("pending_tasks"), QStringLiteral("meetings"),
        QStringLiteral("overdue"),         QStringLiteral("work_signals"),  QStringLiteral("attention"),
    };
    return keys;
}

bool isAutomaticKey(const QString& key) {
    // The prefix alone decides: step_1 is automatic, and so is step_count, which the user is
    // therefore not asked for.
    return reservedKeys().contains(key) || key.startsWith(QStringLiteral("step_"));
}

QStringList inputKeys(const Workflow& workflow) {
    QSet<QString> names;
    for (const WorkflowStep& step : workflow.steps) {
        // The space stops a key from forming across the two texts: a prompt ending in {a and a
        // system prompt starting with b} give {a b}, which does not match.
        const QString text = step.prompt + u' ' + step.systemPrompt;
        for (auto it = placeholderPattern().globalMatch(text); it.hasNext();) {
            const QString name = it.next().captured(1);
            if (!isAutomaticKey(name)) names.insert(name);
        }
    }
    QStringList keys(names.cbegin(), names.cend());
    std::sort(keys.begin(), keys.end());
    return keys;
}

QString fillPlaceholders(const QString& text, const QHash<QString, QString>& values) {
    QString out;
    out.reserve(text.size());
    qsizetype from = 0;
    for (auto it = placeholderPattern().globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        const auto value = values.constFind(match.captured(1));
        // Leaving from unchanged copies the unknown placeholder along with the text after it. For
        // "Hi {name}, {x}!" with only name = Ann, from becomes 9 after {name}, {x} is passed over,
        // and the tail from 9 completes "Hi Ann, {x}!".
        if (value == values.cend()) continue;
        out += QStringView(text).mid(from, match.capturedStart() - from);
        out += *value;
        from = match.capturedEnd();
    }
    out += QStringView(text).mid(from);
    return out;
}

QString spacedKey(const QString& key) {
    QString spaced = key;
    return spaced.replace(u'_', u' ');
}

QString inputLabel(const QString& key) {
    // A doubled underscore gives an empty word, which the join turns back into two spaces. The
    // rest of each word is lowered, so API_key becomes "Api Key".
    QStringList words = spacedKey(key).split(u' ');
    for (QString& word : words)
        if (!word.isEmpty()) word = word.left(1).toUpper() + word.mid(1).toLower();
    return words.join(u' ');
}

}  // namespace workflow_text
