#pragma once
// The device calendar: calendars and reminder lists kept as a vdir under the data
// folder, one folder per calendar and one .ics file per event or to-do (the layout
// that vdirsyncer, khal and todoman share), so any of those tools can read and sync
// it. Folder metadata follows vdirsyncer: a "displayname" and a "color" file.
//
// The vdir is one local source. A folder that mirrors another account names it in a
// "source" file: one JSON object {"title": "...", "type": "caldav"} with a type of
// local, exchange, caldav, subscribed or birthdays (anything else reads as other).
//
// Access follows the platform's model: a status per kind of entity, kept as a
// preference because the grant is the user's choice; a request asks the user
// through the prompt that the application installs, once, while undecided.
#include "System/Foundation/RawEnum.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QFileSystemWatcher>
#include <QHash>
#include <QMutex>
#include <QObject>
#include <QTimer>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>

namespace ts {
class Preferences;
}

namespace ts::calendar {

enum class EntityType { event, reminder };
enum class AuthorizationStatus { notDetermined, restricted, denied, fullAccess, writeOnly };

enum class SourceType { local, exchange, calDAV, subscribed, birthdays, other };

// The account a calendar belongs to.
struct CalendarSource {
    QString title;
    SourceType type = SourceType::local;
    bool operator==(const CalendarSource&) const = default;
    // The source of folders that name none.
    static CalendarSource device();
};

struct CalendarInfo {
    QString identifier;  // the folder name inside the vdir
    QString title;       // "displayname", or the folder name
    QString color;       // "color" (for example "#3A87FF"), or empty
    // What the folder's items are: events, to-dos (a reminder list), or, while it
    // holds nothing, either.
    bool allowsEvents = true;
    bool allowsReminders = true;
    CalendarSource source = CalendarSource::device();
};

// Whether an event's time counts as taken (ICS TRANSP: OPAQUE, the default) or free
// (TRANSPARENT).
enum class Availability { busy, free };

struct Event {
    QString identifier;          // the UID; every occurrence of a series shares it
    QString calendarIdentifier;  // the folder it lives in
    QString title;
    QDateTime startDate;  // UTC
    QDateTime endDate;    // UTC; equal to startDate for an event without length
    bool isAllDay = false;
    Availability availability = Availability::busy;
    std::optional<QString> location;
    std::optional<QString> notes;
    std::optional<QUrl> url;
    bool hasRecurrenceRules = false;
    // For an occurrence of a repeating series: the start it has in the series.
    std::optional<QDateTime> occurrenceDate;
};

// A to-do of a reminder list: one VTODO, identified by its UID.
struct Todo {
    QString identifier;          // the UID; empty for a new to-do
    QString calendarIdentifier;  // the folder it lives in
    QString title;
    std::optional<QString> notes;
    // Read as the instant it stands for (UTC). Written to the minute in the form the
    // to-do's due had (a day, a time in its named zone, UTC); a new due in the user's zone
    // with its TZID and VTIMEZONE.
    std::optional<QDateTime> due;
    // DTSTART as the instant it stands for; read only (a completion that moves a repeating
    // to-do on gives the moved start back).
    std::optional<QDateTime> start;
    // A to-do that repeats (RRULE or RDATE) is not ended by a completion saved here: it
    // goes on to its next occurrence (see saveTodo) and is completed only after its last.
    bool completed = false;
    // Written as the to-do's one absolute alarm (it replaces the alarms it had); read as
    // the first absolute alarm.
    std::optional<QDateTime> alarm;
};

class CalendarStore : public QObject {
    Q_OBJECT
public:
    // The vdir "Calendars" in the data folder, with the standard preferences.
    static CalendarStore& shared();

    CalendarStore(QString folder, Preferences& preferences, QObject* parent = nullptr);
    ~CalendarStore() override;

    QString folder() const { return m_folder; }

    // Access. A status other than not determined is never changed by a request.
    AuthorizationStatus authorizationStatus(EntityType type) const;
    void setAuthorizationStatus(EntityType type, AuthorizationStatus status);
    // The question to the user: true allows, false refuses, nothing means the question
    // was dismissed (Escape, closed) and decides nothing.
    using AccessPrompt = std::function<QCoro::Task<std::optional<bool>>(EntityType)>;
    void setAccessPrompt(AccessPrompt prompt) { m_prompt = std::move(prompt); }
    // A prompt that always decides.
    void setAccessPrompt(std::function<QCoro::Task<bool>(EntityType)> prompt);
    // True when full access is held. While undecided, asks through the prompt and keeps
    // the answer (granted: full access, refused: denied); a dismissed question leaves it
    // undecided. Without a prompt the status stays undecided and the answer is false.
    // An error of the prompt is rethrown.
    QCoro::Task<bool> requestFullAccess(EntityType type);

    // Every calendar folder of the vdir, sorted by title; with a type, only the folders
    // that take that kind of item.
    QList<CalendarInfo> calendars(std::optional<EntityType> type = std::nullopt) const;
    std::optional<CalendarInfo> calendar(const QString& identifier) const;
    // The sources of all calendar folders, each once, in the calendars' order.
    QList<CalendarSource> sources() const;
    // Makes a new calendar folder with the given title.
    std::optional<CalendarInfo> createCalendar(const QString& title);
    // The calendar new events go to when none is named: the first calendar that takes
    // events (never a to-do list), or a new one titled "Calendar" when there is none.
    std::optional<CalendarInfo> defaultCalendarForNewEvents();

    // Events of all calendars (or of the named ones) that overlap [from, to); repeating
    // events are expanded into their occurrences. Order: by start, then title.
    QList<Event> events(const QDateTime& from, const QDateTime& to, const QStringList& calendarIdentifiers = {}) const;
    std::optional<Event> event(const QString& identifier) const;

    // Creates the event (empty identifier: a new upper-case UUID is given to it; a named
    // calendar that does not take events counts as none named) or
    // updates the one with its identifier; properties the store does not model (alarms,
    // attendees, rules) are kept. The dates of a repeating series are left as they are.
    // The file is written atomically. False with a reason when it cannot be saved.
    bool saveEvent(Event& event, QString* error = nullptr);

    // ---- to-dos --------------------------------------------------------------------
    // A list's files are outside content: each is read up to maxTodoFileBytes and a list
    // up to maxTodoItems files.
    static constexpr qint64 maxTodoFileBytes = 1 << 20;
    static constexpr int maxTodoItems = 10000;
    // Every to-do of the list, completed ones included, in file-name order. Nothing, with
    // a reason, when the list cannot be read whole: no such folder, too many files, a file
    // too large, cut or damaged. Files holding no to-do are passed over.
    std::optional<QList<Todo>> todos(const QString& calendarIdentifier, QString* error = nullptr) const;
    // Creates the to-do in its list (empty identifier: a new upper-case UUID is given) or
    // updates the one with its identifier there, writing only the values that differ from
    // what it holds: other properties and parameters, the ones the store does not model
    // included, are kept as another program wrote them, and a to-do that holds these
    // values already is not written at all. Written atomically. False with a reason when
    // it cannot be saved.
    // Completing a to-do that repeats and has an occurrence after its current one moves
    // it there instead, as CalDAV to-do clients do: DTSTART (or, without one, DUE) to that
    // occurrence in its own form (a day stays a day, a time keeps its zone), DUE and
    // absolute alarms by as much, a COUNT one less; its rule and status stay. `todo` then
    // holds what was written: not completed, the new due and alarm.
    bool saveTodo(Todo& todo, QString* error = nullptr);
    // Removes the file that holds the to-do; false with a reason when there is none or it
    // cannot be removed.
    bool removeTodo(const QString& calendarIdentifier, const QString& identifier, QString* error = nullptr);

Q_SIGNALS:
    // The vdir changed on disk, by this store or by another program.
    void changed();
    void authorizationChanged(ts::calendar::EntityType type);

private:
    struct Item;
    QList<CalendarInfo> folders() const;  // without the kinds of items
    void rescan() const;
    void watchFolders();
    QString itemPath(const QString& calendarId, const QString& identifier) const;
    // The parsed files of a list that hold to-dos; nothing when the list cannot be read whole.
    struct TodoFile;
    std::optional<QList<TodoFile>> readTodoFiles(const QString& calendarId, QString* error) const;

    QString m_folder;
    Preferences& m_preferences;
    AccessPrompt m_prompt;
    QFileSystemWatcher m_watcher;
    QTimer m_changeTimer;
    // Parsed .ics files by path, reparsed when their size or modification time changes.
    // The readers (calendars, events) may run on a worker: the parsed files are used
    // under the lock.
    mutable QRecursiveMutex m_itemsMutex;
    mutable QHash<QString, std::shared_ptr<Item>> m_items;
};

}  // namespace ts::calendar

template <>
struct ts::EnumTable<ts::calendar::AuthorizationStatus> {
    using E = ts::calendar::AuthorizationStatus;
    static constexpr std::array cases{
        EnumCase<E>{E::notDetermined, "notDetermined"},
        EnumCase<E>{E::restricted, "restricted"},
        EnumCase<E>{E::denied, "denied"},
        EnumCase<E>{E::fullAccess, "fullAccess"},
        EnumCase<E>{E::writeOnly, "writeOnly"},
    };
};

template <>
struct ts::EnumTable<ts::calendar::SourceType> {
    using E = ts::calendar::SourceType;
    static constexpr std::array cases{
        EnumCase<E>{E::local, "local"},         EnumCase<E>{E::exchange, "exchange"},
        EnumCase<E>{E::calDAV, "caldav"},       EnumCase<E>{E::subscribed, "subscribed"},
        EnumCase<E>{E::birthdays, "birthdays"}, EnumCase<E>{E::other, "other"},
    };
};

template <>
struct ts::EnumTable<ts::calendar::EntityType> {
    using E = ts::calendar::EntityType;
    static constexpr std::array cases{EnumCase<E>{E::event, "events"}, EnumCase<E>{E::reminder, "reminders"}};
};
