#pragma once
// The records of quick capture: the kind of item a sentence describes, the state of a
// history entry, the reading of one sentence (memory only) and one history entry
// (stored as JSON under "quick_capture_entries").
#include "System/Foundation/Json.h"
#include "System/Foundation/RawEnum.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <optional>

// The raw values are the stored form and the words an AI reply is matched against.
enum class CaptureType { task, reminder, note, meeting, email, expense, habit };
enum class CaptureStatus { pending, executed, dismissed };

// Display text: the kind's label; symbol: the kind's symbol.
template <>
struct ts::EnumTable<CaptureType> {
    using E = CaptureType;
    static constexpr std::array cases{
        EnumCase<E>{E::task, "task", "Task", "checkmark.circle.fill"},
        EnumCase<E>{E::reminder, "reminder", "Reminder", "bell.fill"},
        EnumCase<E>{E::note, "note", "Note", "note.text"},
        EnumCase<E>{E::meeting, "meeting", "Meeting", "person.2.fill"},
        EnumCase<E>{E::email, "email", "Email", "envelope.fill"},
        EnumCase<E>{E::expense, "expense", "Expense", "dollarsign.circle.fill"},
        EnumCase<E>{E::habit, "habit", "Habit", "arrow.triangle.2.circlepath"},
    };
};

template <>
struct ts::EnumTable<CaptureStatus> {
    using E = CaptureStatus;
    static constexpr std::array cases{
        EnumCase<E>{E::pending, "Pending", "Pending", "clock"},
        EnumCase<E>{E::executed, "Executed", "Executed", "checkmark.circle.fill"},
        EnumCase<E>{E::dismissed, "Dismissed", "Dismissed", "clock"},
    };
};

namespace capture {
// The design colour name of a kind ("blue", "orange", ...).
QString colorName(CaptureType type);
// The label a history entry names the created item by ("Email Draft" for an e-mail).
QString createdLabel(CaptureType type);
}  // namespace capture

// What the AI read from one sentence; every field can be changed.
struct ParsedCapture {
    QUuid id = QUuid::createUuid();
    QString rawText;  // as the caller passed it
    CaptureType type = CaptureType::task;
    QString title;
    std::optional<QDateTime> date;
    QString priority = QStringLiteral("medium");   // lower case, any word
    QString category = QStringLiteral("general");  // lower case, any word
    std::optional<QString> details;
    QStringList people;
};

struct CaptureEntry {
    QUuid id = QUuid::createUuid();
    QString rawText;
    CaptureStatus status = CaptureStatus::pending;
    std::optional<QString> createdType;  // the label of the item made for it
    QDateTime timestamp;
};
TS_JSON_FIELDS(CaptureEntry, id, rawText, status, createdType, timestamp)

// The item that executing a reading made: its kind and its id in the owning store.
struct CapturedItem {
    CaptureType type = CaptureType::task;
    QUuid id;
};
