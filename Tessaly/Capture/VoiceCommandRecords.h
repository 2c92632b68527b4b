#pragma once
// The records of voice commands: the 21 intents of the keyword grammar (their raw values
// are what the history keeps), the assistant's modes, the outcome of one command (memory
// only) and one entry of the command history (stored as JSON under "voice_command_history").
#include "System/Foundation/Json.h"
#include "System/Foundation/RawEnum.h"

#include <QDateTime>
#include <QHash>
#include <QString>
#include <QUuid>
#include <optional>

enum class VoiceIntent {
    addTask,
    addReminder,
    addMeeting,
    addNote,
    draftEmail,
    addExpense,
    getBriefing,
    checkSchedule,
    checkTasks,
    checkHabits,
    checkBills,
    checkTravel,
    checkInbox,
    logHabit,
    logMood,
    logWater,
    wellnessCheck,
    quickCapture,
    repeatLast,
    stopSpeaking,
    help,
};

// Raw value: the case name; symbol: the intent's symbol.
template <>
struct ts::EnumTable<VoiceIntent> {
    using E = VoiceIntent;
    static constexpr std::array cases{
        EnumCase<E>{E::addTask, "addTask", "Add Task", "checkmark.circle.fill"},
        EnumCase<E>{E::addReminder, "addReminder", "Add Reminder", "bell.fill"},
        EnumCase<E>{E::addMeeting, "addMeeting", "Add Meeting", "calendar.badge.plus"},
        EnumCase<E>{E::addNote, "addNote", "Add Note", "note.text"},
        EnumCase<E>{E::draftEmail, "draftEmail", "Draft Email", "envelope.fill"},
        EnumCase<E>{E::addExpense, "addExpense", "Add Expense", "dollarsign.circle.fill"},
        EnumCase<E>{E::getBriefing, "getBriefing", "Briefing", "newspaper.fill"},
        EnumCase<E>{E::checkSchedule, "checkSchedule", "Schedule", "calendar"},
        EnumCase<E>{E::checkTasks, "checkTasks", "Tasks", "checklist"},
        EnumCase<E>{E::checkHabits, "checkHabits", "Habits", "arrow.triangle.2.circlepath"},
        EnumCase<E>{E::checkBills, "checkBills", "Bills", "creditcard.fill"},
        EnumCase<E>{E::checkTravel, "checkTravel", "Travel", "airplane"},
        EnumCase<E>{E::checkInbox, "checkInbox", "Inbox", "tray.fill"},
        EnumCase<E>{E::logHabit, "logHabit", "Log Habit", "checkmark.seal.fill"},
        EnumCase<E>{E::logMood, "logMood", "Log Mood", "face.smiling"},
        EnumCase<E>{E::logWater, "logWater", "Log Water", "drop.fill"},
        EnumCase<E>{E::wellnessCheck, "wellnessCheck", "Wellness", "heart.fill"},
        EnumCase<E>{E::quickCapture, "quickCapture", "Quick Capture", "mic.fill"},
        EnumCase<E>{E::repeatLast, "repeatLast", "Repeat", "arrow.counterclockwise"},
        EnumCase<E>{E::stopSpeaking, "stopSpeaking", "Stop", "speaker.slash.fill"},
        EnumCase<E>{E::help, "help", "Help", "questionmark.circle.fill"},
    };
};

enum class VoiceMode { command, dictation, conversation };

template <>
struct ts::EnumTable<VoiceMode> {
    using E = VoiceMode;
    static constexpr std::array cases{
        EnumCase<E>{E::command, "Command", "Command", "mic.fill"},
        EnumCase<E>{E::dictation, "Dictation", "Dictation", "text.bubble"},
        EnumCase<E>{E::conversation, "Conversation", "Conversation", "bubble.left.and.bubble.right"},
    };
};

// What every command answers: shown and kept in the history, and read aloud when spoken.
struct CommandResult {
    bool success = false;
    QString message;
    std::optional<QString> spokenResponse;  // none: nothing is said
    QHash<QString, QString> data;

    static CommandResult said(bool success, QString message, QString spoken) {
        return CommandResult{success, std::move(message), std::move(spoken), {}};
    }
    // The same text shown and said.
    static CommandResult said(bool success, const QString& text) { return said(success, text, text); }
};

struct CommandHistoryEntry {
    QUuid id = QUuid::createUuid();
    QString command;       // as handed to processCommand
    QString parsedIntent;  // a VoiceIntent's raw value
    QString response;      // the result's message
    bool success = false;
    QDateTime timestamp;
};
TS_JSON_FIELDS(CommandHistoryEntry, id, command, parsedIntent, response, success, timestamp)
