#pragma once
// The secretary's records: tasks, reminders, meetings, quick notes, e-mail drafts,
// contacts, voice memos, the daily briefing, expenses and budgets, with their
// enumerations. Each record is coded as a JSON object whose keys are the field names
// (System/Foundation/Json.h); reading is strict.
#include "System/Foundation/Calendar.h"
#include "System/Foundation/Json.h"
#include "System/Foundation/RawEnum.h"
#include "Tessaly/Documents/ExpenseCategory.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QUuid>
#include <optional>

enum class TaskPriority { low, medium, high, urgent };
enum class TaskCategory { general, work, personal, meeting, followUp, deadline, call, email };
// Weekdays: Monday to Friday.
enum class RepeatInterval { none, daily, weekdays, weekly, monthly, yearly };
enum class MeetingStatus { scheduled, inProgress, completed, cancelled, rescheduled };
enum class NoteCategory { general, meeting, idea, todo, reference, personal };
enum class EmailTone { professional, friendly, formal, casual, urgent, apologetic, thankful, followUp };
enum class DraftStatus { draft, ready, sent };

// ---- enumeration tables: raw value (stored and shown), display text, symbol ----------

template <>
struct ts::EnumTable<TaskPriority> {
    using E = TaskPriority;
    static constexpr std::array cases{
        EnumCase<E, int>{E::low, 0, "Low", "arrow.down"},
        EnumCase<E, int>{E::medium, 1, "Medium", "minus"},
        EnumCase<E, int>{E::high, 2, "High", "arrow.up"},
        EnumCase<E, int>{E::urgent, 3, "Urgent", "exclamationmark.2"},
    };
};

template <>
struct ts::EnumTable<TaskCategory> {
    using E = TaskCategory;
    static constexpr std::array cases{
        EnumCase<E>{E::general, "General", "General", "checklist"},
        EnumCase<E>{E::work, "Work", "Work", "briefcase"},
        EnumCase<E>{E::personal, "Personal", "Personal", "person"},
        EnumCase<E>{E::meeting, "Meeting", "Meeting", "person.3"},
        EnumCase<E>{E::followUp, "Follow Up", "Follow Up", "arrow.turn.up.right"},
        EnumCase<E>{E::deadline, "Deadline", "Deadline", "clock.badge.exclamationmark"},
        EnumCase<E>{E::call, "Call", "Call", "phone"},
        EnumCase<E>{E::email, "Email", "Email", "envelope"},
    };
};

template <>
struct ts::EnumTable<RepeatInterval> {
    using E = RepeatInterval;
    static constexpr std::array cases{
        EnumCase<E>{E::none, "None", "None"},
        EnumCase<E>{E::daily, "Daily", "Daily"},
        EnumCase<E>{E::weekdays, "Weekdays", "Weekdays"},
        EnumCase<E>{E::weekly, "Weekly", "Weekly"},
        EnumCase<E>{E::monthly, "Monthly", "Monthly"},
        EnumCase<E>{E::yearly, "Yearly", "Yearly"},
    };
};

template <>
struct ts::EnumTable<MeetingStatus> {
    using E = MeetingStatus;
    static constexpr std::array cases{
        EnumCase<E>{E::scheduled, "Scheduled", "Scheduled"},
        EnumCase<E>{E::inProgress, "In Progress", "In Progress"},
        EnumCase<E>{E::completed, "Completed", "Completed"},
        EnumCase<E>{E::cancelled, "Cancelled", "Cancelled"},
        EnumCase<E>{E::rescheduled, "Rescheduled", "Rescheduled"},
    };
};

template <>
struct ts::EnumTable<NoteCategory> {
    using E = NoteCategory;
    static constexpr std::array cases{
        EnumCase<E>{E::general, "General", "General", "note.text"},
        EnumCase<E>{E::meeting, "Meeting", "Meeting", "person.3"},
        EnumCase<E>{E::idea, "Idea", "Idea", "lightbulb"},
        EnumCase<E>{E::todo, "To-Do", "To-Do", "checklist"},
        EnumCase<E>{E::reference, "Reference", "Reference", "bookmark"},
        EnumCase<E>{E::personal, "Personal", "Personal", "person"},
    };
};

template <>
struct ts::EnumTable<EmailTone> {
    using E = EmailTone;
    static constexpr std::array cases{
        EnumCase<E>{E::professional, "Professional", "Professional"},
        EnumCase<E>{E::friendly, "Friendly", "Friendly"},
        EnumCase<E>{E::formal, "Formal", "Formal"},
        EnumCase<E>{E::casual, "Casual", "Casual"},
        EnumCase<E>{E::urgent, "Urgent", "Urgent"},
        EnumCase<E>{E::apologetic, "Apologetic", "Apologetic"},
        EnumCase<E>{E::thankful, "Thankful", "Thankful"},
        EnumCase<E>{E::followUp, "Follow Up", "Follow Up"},
    };
};

// DraftStatus offers no list of all cases to pickers; the table exists for coding only.
template <>
struct ts::EnumTable<DraftStatus> {
    using E = DraftStatus;
    static constexpr std::array cases{
        EnumCase<E>{E::draft, "Draft", "Draft"},
        EnumCase<E>{E::ready, "Ready to Send", "Ready to Send"},
        EnumCase<E>{E::sent, "Sent", "Sent"},
    };
};

struct SecretaryTask {
    QUuid id;
    QString title;
    std::optional<QString> description;
    std::optional<QDateTime> dueDate;
    TaskPriority priority = TaskPriority::medium;
    TaskCategory category = TaskCategory::general;
    bool isCompleted = false;
    std::optional<QDateTime> completedAt;
    QStringList tags;
    QStringList attachments;
    QDateTime createdAt;
};
TS_JSON_FIELDS(SecretaryTask, id, title, description, dueDate, priority, category, isCompleted, completedAt, tags,
               attachments, createdAt)

// The one definition of a task due today and of an overdue task, which every count of
// them uses. Bounds are ts::timeOrderKey values: the day is [start, end), done tasks
// included; overdue is open and due strictly before now.
namespace task_due {
inline bool within(const SecretaryTask& task, qint64 start, qint64 end) {
    if (!task.dueDate) return false;
    const qint64 due = ts::timeOrderKey(*task.dueDate);
    return due >= start && due < end;
}
inline bool overdue(const SecretaryTask& task, qint64 now) {
    return task.dueDate && !task.isCompleted && ts::timeOrderKey(*task.dueDate) < now;
}
}  // namespace task_due

struct SecretaryReminder {
    QUuid id;
    QString title;
    std::optional<QString> notes;
    QDateTime reminderDate;
    RepeatInterval repeatInterval = RepeatInterval::none;
    bool isCompleted = false;
    QDateTime createdAt;
};
TS_JSON_FIELDS(SecretaryReminder, id, title, notes, reminderDate, repeatInterval, isCompleted, createdAt)

struct Meeting {
    QUuid id;
    QString title;
    QDateTime startTime;
    double duration = 3600;  // seconds
    std::optional<QString> location;
    bool isVirtual = false;
    std::optional<QString> meetingLink;
    QStringList attendees;
    std::optional<QString> agenda;
    std::optional<QString> notes;
    MeetingStatus status = MeetingStatus::scheduled;
    QDateTime createdAt;
};
TS_JSON_FIELDS(Meeting, id, title, startTime, duration, location, isVirtual, meetingLink, attendees, agenda, notes,
               status, createdAt)

struct QuickNote {
    QUuid id;
    QString title;
    QString content;
    NoteCategory category = NoteCategory::general;
    bool isPinned = false;
    QStringList tags;
    QDateTime createdAt;
    QDateTime updatedAt;
};
TS_JSON_FIELDS(QuickNote, id, title, content, category, isPinned, tags, createdAt, updatedAt)

struct EmailDraft {
    QUuid id;
    QStringList to;
    QStringList cc;
    QStringList bcc;
    QString subject;
    QString body;
    EmailTone tone = EmailTone::professional;
    DraftStatus status = DraftStatus::draft;
    QDateTime createdAt;
    QDateTime updatedAt;
};
TS_JSON_FIELDS(EmailDraft, id, to, cc, bcc, subject, body, tone, status, createdAt, updatedAt)

struct SecretaryContact {
    QUuid id;
    QString name;
    std::optional<QString> email;
    std::optional<QString> phone;
    std::optional<QString> company;
    std::optional<QString> role;
    std::optional<QString> notes;
    bool isFavorite = false;
    QStringList tags;
    QDateTime createdAt;
};
TS_JSON_FIELDS(SecretaryContact, id, name, email, phone, company, role, notes, isFavorite, tags, createdAt)

struct VoiceMemo {
    QUuid id;
    QString title;
    double duration = 0;  // seconds
    std::optional<QUrl> fileURL;
    std::optional<QString> transcription;
    bool isTranscribed = false;
    QDateTime createdAt;
};
TS_JSON_FIELDS(VoiceMemo, id, title, duration, fileURL, transcription, isTranscribed, createdAt)

// The day's summary; held in memory only.
struct DailyBriefing {
    QUuid id;
    QDateTime date;
    QString greeting;
    QStringList highlights;
    int tasksCount = 0;
    int meetingsCount = 0;
    int remindersCount = 0;
    int overdueCount = 0;
};

struct Expense {
    QUuid id;
    QString title;
    double amount = 0;
    ExpenseCategory category = ExpenseCategory::other;
    QDateTime date;
    std::optional<QString> notes;
    std::optional<QUrl> receiptURL;
    bool isReimbursable = false;
};
TS_JSON_FIELDS(Expense, id, title, amount, category, date, notes, receiptURL, isReimbursable)

struct Budget {
    QUuid id;
    ExpenseCategory category = ExpenseCategory::other;
    double monthlyLimit = 0;
    double alertThreshold = 0;
};
TS_JSON_FIELDS(Budget, id, category, monthlyLimit, alertThreshold)

// True when every number of the record is finite. Records with a NaN or infinite
// amount or duration cannot be written as JSON, so the places that make records
// refuse them (see ExpenseTracker::addExpense, SecretaryManager::addMeeting).
template <typename R>
bool hasOnlyFiniteNumbers(const R& record) {
    bool finite = true;
    tsVisitFields(const_cast<R&>(record), [&](const char*, const auto& field) {
        using F = std::remove_cvref_t<decltype(field)>;
        if constexpr (std::is_floating_point_v<F>) finite = finite && std::isfinite(field);
    });
    return finite;
}

// The named colours of the UI toolkit that the screens map to the design's palette
// ("gray", "blue", "orange", "red", "green", "purple", "teal", "indigo", "pink",
// "secondary" for the secondary text colour).
QString colorName(TaskPriority priority);
QString colorName(TaskCategory category);
QString colorName(ExpenseCategory category);

// TaskPriority's display name ("Low" ... "Urgent"); the other enumerations show their raw value.
inline QString displayName(TaskPriority priority) { return ts::displayText(priority); }
