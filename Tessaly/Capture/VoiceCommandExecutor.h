#pragma once
// What voice commands do: the executors that create or log something (through quick
// capture's AI reading where it applies, directly otherwise) and the eight answers that
// only report. None of them fails: a failure is a CommandResult with success false.
#include "Tessaly/Capture/VoiceCommandRecords.h"

#include <QCoro/QCoroTask>
#include <functional>

class SecretaryManager;
class QuickCaptureService;
class HabitTracker;
class HealthWellnessAgent;
class LifeAdminAgent;
class SmartInboxAgent;
class TravelAgent;

// Where the voice commands read and write; each unset entry is the application's own.
struct VoiceCommandSources {
    std::function<SecretaryManager&()> secretary;
    std::function<QuickCaptureService&()> capture;
    std::function<HabitTracker&()> habits;
    std::function<HealthWellnessAgent&()> wellness;
    std::function<LifeAdminAgent&()> lifeAdmin;
    std::function<SmartInboxAgent&()> smartInbox;
    // The connected inbox's unread count; none without a mail connection.
    std::function<std::optional<int>()> connectedUnread;
    std::function<TravelAgent&()> travel;
    std::function<QDateTime()> clock;

    VoiceCommandSources withDefaults() const;
};

namespace voice_executor {

inline constexpr qsizetype noteTitleLength = 60;
// Spoken or typed text handed to quick capture's reading is cleaned and kept to this many
// characters; every title made from it is cleaned and capped as text from outside is.
inline constexpr qsizetype readingCharacters = 1000;
inline constexpr double maximumGlasses = 50;

// The six intents read by quick capture's AI (add task, reminder, meeting, e-mail draft,
// expense, quick capture); the first four fall back to creating the item directly, and an
// expense does when its amount can be read (spelled-out numbers included).
bool readsWithAI(VoiceIntent intent);
QCoro::Task<CommandResult> aiReading(VoiceCommandSources sources, VoiceIntent intent, QString content);

CommandResult addNote(const VoiceCommandSources& sources, const QString& content);
CommandResult logHabit(const VoiceCommandSources& sources, const QString& content);
CommandResult logMood(const VoiceCommandSources& sources, const QString& content);
CommandResult logWater(const VoiceCommandSources& sources, const std::optional<QString>& amount);

// The answers that only report.
bool isStatusAnswer(VoiceIntent intent);
CommandResult statusAnswer(const VoiceCommandSources& sources, VoiceIntent intent);

extern const QString helpText;

}  // namespace voice_executor
