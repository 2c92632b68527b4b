#pragma once
// The state of the secretary's add sheets, apart from their widgets: each draft starts
// from the sheet's initial values, tells whether Save is enabled and builds the record
// that Save stores. The sheets hold a draft and hand the built record to the store.
#include "Tessaly/Secretary/SecretaryRecords.h"

#include <optional>

namespace secretary {

// A comma-separated field as a list: split at commas, empty pieces dropped, each piece
// trimmed of horizontal white space (tab and the space separators; line breaks stay).
// A piece of blanks only stays as an empty string.
QStringList splitCommaList(const QString& text);

// An amount typed as one C-locale floating-point numeral (optional sign, digits with an
// optional point and fraction, optional exponent, or the hexadecimal form), nothing
// before or after it. Nothing for any other text and for results that are not finite.
std::optional<double> parseExpenseAmount(const QString& text);

}  // namespace secretary

struct TaskDraft {
    QString title;
    QString description;
    QDateTime dueDate;  // the moment the sheet opened, until chosen
    bool hasDueDate = false;
    TaskPriority priority = TaskPriority::medium;
    TaskCategory category = TaskCategory::general;
    QString tags;

    static TaskDraft starting(const QDateTime& now);
    bool canSave() const { return !title.isEmpty(); }
    SecretaryTask build(const QDateTime& now) const;
};

struct MeetingDraft {
    static constexpr int minimumMinutes = 15;
    static constexpr int maximumMinutes = 180;
    static constexpr int stepMinutes = 15;

    QString title;
    QDateTime startTime;
    double duration = 60;  // minutes
    bool isVirtual = false;
    QString location;
    QString meetingLink;
    QString attendeesText;
    QString notes;
    // An agenda written for the meeting; nothing fills it yet, and an empty one is not stored.
    QString generatedAgenda;

    static MeetingDraft starting(const QDateTime& now);
    bool canSave() const { return !title.isEmpty(); }
    Meeting build(const QDateTime& now) const;
};

struct ReminderDraft {
    QString title;
    QString notes;
    QDateTime reminderDate;  // one hour after the sheet opened
    RepeatInterval repeatInterval = RepeatInterval::none;

    static ReminderDraft starting(const QDateTime& now);
    bool canSave() const { return !title.isEmpty(); }
    SecretaryReminder build(const QDateTime& now) const;
};

struct NoteDraft {
    QString title;
    QString content;
    NoteCategory category = NoteCategory::general;
    QString tags;

    bool canSave() const { return !title.isEmpty() && !content.isEmpty(); }
    QuickNote build(const QDateTime& now) const;
};

struct ExpenseDraft {
    QString title;
    QString amount;  // as typed
    ExpenseCategory category = ExpenseCategory::other;
    QDateTime date;
    QString notes;
    bool isReimbursable = false;

    static ExpenseDraft starting(const QDateTime& now);
    bool canSave() const { return !title.isEmpty() && !amount.isEmpty(); }
    // Nothing when the amount does not convert: Save then leaves the sheet as it is.
    std::optional<Expense> build() const;
};
