#pragma once
// The command history as a list model over the voice manager: one row per entry, newest
// first, reset whenever the history changes; and the texts the voice screens show.
#include "Tessaly/Capture/VoiceCommandRecords.h"

#include <QAbstractListModel>
#include <QPointer>

class VoiceCommandManager;

class VoiceCommandHistoryModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role {
        CommandRole = Qt::UserRole + 1,
        ResponseRole,
        SuccessRole,
        TimestampRole,
        SymbolRole,  // the intent's symbol; "mic.fill" for a name no intent has
        TimeTextRole,
    };
    explicit VoiceCommandHistoryModel(VoiceCommandManager& voice, QObject* parent = nullptr);
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    QPointer<VoiceCommandManager> m_voice;
};

namespace voice_screen {

// "Listening...", else "Speaking...", else "Processing...", else "Ready".
QString statusText(bool listening, bool speaking, bool processing);
enum class DotColor { green, blue, gray };
// Green while listening, else blue while speaking, else gray (processing shows no colour).
DotColor statusDot(bool listening, bool speaking);
// The symbol of a stored intent name.
QString intentSymbol(const QString& parsedIntent);
// max(4, sample × 60) points.
double barHeight(float sample);
// 1 + level × 0.3 while listening, else 1.
double haloScale(bool listening, float level);
// The text to send: the typed text trimmed of spaces and tabs; empty when nothing is left.
QString typedCommand(const QString& text);

struct Chip {
    QString symbol, label, colorName, command;
};
const QList<Chip>& quickCommands();

struct CommandHelp {
    QString pattern, description;
};
const QList<CommandHelp>& availableCommands();

// The settings sliders work on whole steps: speed 0.30 to 0.70 by 0.02 (15 to 35), pitch
// 0.80 to 1.30 by 0.05 (16 to 26).
inline constexpr double speedStep = 0.02;
inline constexpr double pitchStep = 0.05;
int sliderSteps(float value, double step);
float sliderValue(int steps, double step);

inline const QString testGreeting =
    QStringLiteral("Hello! I'm your Tessaly voice assistant. How can I help you today?");

}  // namespace voice_screen
