/*
 * Presents the manager's command history as list rows and supplies the fixed texts, symbols and
 * sizes of the voice screens. The model keeps no copy of the history: rowCount and data read the
 * manager's list at each call, and a store change is passed on as a full model reset. The
 * voice_screen functions hold no state beyond two constant tables, so they can be called in any
 * order.
 */
#include "Tessaly/Capture/VoiceCommandHistoryModel.h"

#include "System/Foundation/Formatters.h"
#include "System/Foundation/Text.h"
#include "Tessaly/Capture/VoiceCommandManager.h"

#include <cmath>

VoiceCommandHistoryModel::VoiceCommandHistoryModel(VoiceCommandManager& voice, QObject* parent)
    : QAbstractListModel(parent), m_voice(&voice) {
    // A full reset makes a view read all rows again, which covers a new entry at the front,
    // entries cut at the limit and a cleared list alike. With this as context, the connection ends
    // with the model.
    connect(&voice, &OrganizerStore::changed, this, [this] {
        beginResetModel();
        endResetModel();
    });
}

int VoiceCommandHistoryModel::rowCount(const QModelIndex& parent) const {
    // A valid parent is a row, and the rows of a flat list have no children. m_voice is a
    // QPointer, so it turns null when the manager is destroyed and the model is then empty.
    if (parent.isValid() || !m_voice) return 0;
    return int(m_voice->commandHistory().size());
}

QVariant VoiceCommandHistoryModel::data(const QModelIndex& index, int role) const {
    // An index kept from before the history shrank gives an empty QVariant instead of reading past
    // the end.
    if (!m_voice || !index.isValid() || index.row() >= rowCount()) return {};
    const CommandHistoryEntry& entry = m_voice->commandHistory()[index.row()];
    switch (role) {
    case Qt::DisplayRole:
    case CommandRole: return entry.command;
    case ResponseRole: return entry.response;
    case SuccessRole: return entry.success;
    case TimestampRole: return entry.timestamp;
    case SymbolRole: return voice_screen::intentSymbol(entry.parsedIntent);
    case TimeTextRole:
        return ts::Formatters::dateTime(entry.timestamp, ts::Formatters::dateStyle(ts::DatePlace::row),
                                        ts::TimeStyle::Short);
    default: return {};
    }
}

QHash<int, QByteArray> VoiceCommandHistoryModel::roleNames() const {
    return {{CommandRole, "command"},     {ResponseRole, "response"}, {SuccessRole, "success"},
            {TimestampRole, "timestamp"}, {SymbolRole, "symbol"},     {TimeTextRole, "timeText"}};
}

namespace voice_screen {

QString statusText(bool listening, bool speaking, bool processing) {
    if (listening) return QStringLiteral("Listening...");
    if (speaking) return QStringLiteral("Speaking...");
    if (processing) return QStringLiteral("Processing...");
    return QStringLiteral("Ready");
}

DotColor statusDot(bool listening, bool speaking) {
    if (listening) return DotColor::green;
    if (speaking) return DotColor::blue;
    return DotColor::gray;
}

QString intentSymbol(const QString& parsedIntent) {
    // A stored name that matches no intent falls back to quickCapture, so such an entry still gets
    // a symbol.
    return ts::symbolName(ts::enumFromRaw<VoiceIntent>(parsedIntent).value_or(VoiceIntent::quickCapture));
}

// A sample of 0.5 gives 30 points. Anything under about 0.067 is held at 4, so a silent bar keeps
// some height.
double barHeight(float sample) { return std::max(4.0, double(sample) * 60.0); }

double haloScale(bool listening, float level) { return listening ? 1.0 + double(level) * 0.3 : 1.0; }

QString typedCommand(const QString& text) { return ts::trimmedOfSpaces(text); }

const QList<Chip>& quickCommands() {
    // Built at the first call and kept, so the returned reference stays valid. The fourth text of
    // a chip is the command, worded for the grammar; the second is only its label.
    static const QList<Chip> chips{
        {QStringLiteral("newspaper.fill"), QStringLiteral("Get Briefing"), QStringLiteral("blue"),
         QStringLiteral("give me my briefing")},
        {QStringLiteral("calendar"), QStringLiteral("My Schedule"), QStringLiteral("purple"),
         QStringLiteral("check my schedule")},
        {QStringLiteral("checklist"), QStringLiteral("My Tasks"), QStringLiteral("orange"),
         QStringLiteral("check my tasks")},
        {QStringLiteral("arrow.triangle.2.circlepath"), QStringLiteral("Habit Status"), QStringLiteral("green"),
         QStringLiteral("check my habits")},
        {QStringLiteral("drop.fill"), QStringLiteral("Log Water"), QStringLiteral("cyan"),
         QStringLiteral("log water 1 glass")},
        {QStringLiteral("heart.fill"), QStringLiteral("Wellness"), QStringLiteral("pink"),
         QStringLiteral("wellness check")},
        {QStringLiteral("tray.fill"), QStringLiteral("Check Inbox"), QStringLiteral("indigo"),
         QStringLiteral("check my inbox")},
    };
    return chips;
}

const QList<CommandHelp>& availableCommands() {
    static const QList<CommandHelp> rows{
        {QStringLiteral("Add task [description]"), QStringLiteral("Creates a task")},
        {QStringLiteral("Remind me [to do something]"), QStringLiteral("Sets a reminder")},
        {QStringLiteral("Schedule meeting [details]"), QStringLiteral("Creates a meeting")},
        {QStringLiteral("Take a note [content]"), QStringLiteral("Saves a note")},
        {QStringLiteral("Draft email [details]"), QStringLiteral("Creates an email draft")},
        {QStringLiteral("Get briefing / daily summary"), QStringLiteral("Full status update")},
        {QStringLiteral("Check my schedule / tasks"), QStringLiteral("Query your items")},
        {QStringLiteral("Log habit [name]"), QStringLiteral("Completes a habit")},
        {QStringLiteral("I feel [mood]"), QStringLiteral("Logs your mood")},
        {QStringLiteral("Log water"), QStringLiteral("Logs 1 glass of water")},
        {QStringLiteral("Wellness check"), QStringLiteral("Overall health status")},
        {QStringLiteral("Check bills / inbox / travel"), QStringLiteral("Query services")},
        {QStringLiteral("Repeat / say that again"), QStringLiteral("Repeats last response")},
        {QStringLiteral("Stop / quiet"), QStringLiteral("Stops speaking")},
    };
    return rows;
}

// Rounding is needed because the float is inexact: 0.70f / 0.02 comes to about 34.9999994, which a
// plain cast would cut to 34 instead of 35.
int sliderSteps(float value, double step) { return int(std::lround(double(value) / step)); }
float sliderValue(int steps, double step) { return float(steps * step); }

}  // namespace voice_screen
