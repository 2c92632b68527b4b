/*
 * Keeps each calendar as a folder of .ics files below one root folder, and reads and writes events
 * and to-dos in them through libical. Event calls work on a cache of parsed files guarded by a
 * mutex; rescan brings it up to date with the disk before the cache is consulted. To-do calls
 * leave that cache alone: they read the list's folder afresh and refuse the list if one file is
 * damaged. Saving an event serializes an edited clone of its calendar, while saving an existing
 * to-do patches the changed lines into the original bytes. Folder changes restart a short timer,
 * which then emits changed.
 */
#include "System/Calendar/CalendarStore.h"

#include "System/Calendar/IcsReading.h"
#include "System/Calendar/IcsText.h"

#include "System/Foundation/Calendar.h"
#include "System/Foundation/Json.h"
#include "System/Paths/Paths.h"
#include "System/Preferences/Preferences.h"

#include <libical/ical.h>
#include <memory>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>
#include <QThread>
#include <algorithm>

namespace ts::calendar {

namespace {

// Passed to each SeriesOccurrences as its limit. A rule may have no end, and the search for a
// to-do's next occurrence has no closing date of its own to stop at.
constexpr int kMaxOccurrencesPerSeries = 100000;
const char* const kProductId = "-//Tessaly//Calendar 1.0//EN";

// One preference per entity type. A different prefix or raw value would orphan the stored
// decisions, which would then read as notDetermined.
QString authorizationKey(EntityType type) { return QStringLiteral("calendar.authorization.") + rawValue(type); }

// Takes at most 4096 bytes and trims them, so a final line break does not become part of a title
// or color. A missing file and an empty one both give an empty text.
QString readMetadata(const QString& folder, const char* name) {
    QFile f(folder + u'/' + QString::fromLatin1(name));
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(f.read(4096)).trimmed();
}

// The folder's "source" file; the device's own source when there is none or it does not read.
CalendarSource readSource(const QString& folder) {
    QFile f(folder + QStringLiteral("/source"));
    if (!f.open(QIODevice::ReadOnly)) return CalendarSource::device();
    const QJsonObject object = QJsonDocument::fromJson(f.read(4096)).object();
    const QString title = object.value(QStringLiteral("title")).toString().trimmed();
    // The title decides whether the file counts. Malformed JSON gives an empty object, so it ends
    // here as well.
    if (title.isEmpty()) return CalendarSource::device();
    const QString type = object.value(QStringLiteral("type")).toString();
    // A source with a title but an unknown or absent type keeps its title and becomes
    // SourceType::other.
    return CalendarSource{title, ts::enumFromRaw<SourceType>(type).value_or(SourceType::other)};
}

// Whole seconds since the epoch: milliseconds are lost here. The 0 makes it a time and not a day.
icaltimetype utcTime(const QDateTime& date) {
    return icaltime_from_timet_with_zone(static_cast<time_t>(date.toSecsSinceEpoch()), 0,
                                         icaltimezone_get_utc_timezone());
}

icaltimetype dateOnly(QDate date) {
    // Starting from the null date leaves the time fields at zero and no zone set. With is_date the
    // value is a calendar day, not midnight in some zone.
    icaltimetype t = icaltime_null_date();
    t.year = date.year();
    t.month = date.month();
    t.day = date.day();
    t.is_date = 1;
    return t;
}

// Absence becomes an empty text here, which suits UID and SUMMARY. Use optionalText where absent
// and empty have to stay apart.
QString text(const char* value) { return value ? QString::fromUtf8(value) : QString(); }

// The property's value as the text it stands for: the typed getters unescape TEXT
// (commas, semicolons, backslashes, new lines), and icalproperty_new_... escapes it again.
std::optional<QString> optionalText(icalcomponent* c, icalproperty_kind kind, const char* (*get)(const icalproperty*)) {
    icalproperty* p = icalcomponent_get_first_property(c, kind);
    if (!p) return std::nullopt;
    const char* v = get(p);
    if (!v) return std::nullopt;
    return QString::fromUtf8(v);
}

void removeAll(icalcomponent* c, icalproperty_kind kind) {
    // Asks for the first property again each round, because removal disturbs libical's cursor.
    // Removing only detaches the property, so it has to be freed as well.
    while (icalproperty* p = icalcomponent_get_first_property(c, kind)) {
        icalcomponent_remove_property(c, p);
        icalproperty_free(p);
    }
}

// An empty text is kept as an empty value: it reads back as empty, not as absent.
void setOptionalText(icalcomponent* c, icalproperty_kind kind, const std::optional<QString>& value,
                     icalproperty* (*make)(const char*)) {
    // The old values go first, so one property remains at most; without a value the property ends
    // up absent.
    removeAll(c, kind);
    if (value) icalcomponent_add_property(c, make(cleanText(*value).toUtf8().constData()));
}

bool isRecurring(icalcomponent* vevent) {
    // RDATE alone is enough, since a series may consist of listed dates without a rule.
    return icalcomponent_get_first_property(vevent, ICAL_RRULE_PROPERTY) ||
           icalcomponent_get_first_property(vevent, ICAL_RDATE_PROPERTY);
}

bool isOverride(icalcomponent* vevent) {
    // An override is a VEVENT that replaces one occurrence and shares its UID with the master.
    // Searches by UID therefore have to skip overrides to find the series itself.
    return icalcomponent_get_first_property(vevent, ICAL_RECURRENCEID_PROPERTY) != nullptr;
}

// The event's length; without DTEND or DURATION a day for dates, none for times.
Length lengthOrDefault(icalcomponent* vevent, icaltimetype start) {
    return lengthOf(vevent, start).value_or(start.is_date ? Length{1, 0} : Length{});
}

bool overlaps(const QDateTime& start, const QDateTime& end, const QDateTime& from, const QDateTime& to) {
    // The window includes `from` and excludes `to`. An event without length needs its own test, as
    // the general one would drop it at the window's start. For 10:00 to 11:00, an event from 9:00
    // to 10:00 is out, one at exactly 10:00 is in, and one at exactly 11:00 is out.
    if (start == end) return start >= from && start < to;
    return start < to && end > from;
}

// Serves single events, masters and overrides alike. For a master the dates are those of DTSTART;
// events() copies the result and puts in each occurrence's own dates. The occurrenceDate is left
// to the caller.
Event eventFrom(icalcomponent* vevent, const QString& calendarId) {
    Event e;
    e.identifier = text(icalcomponent_get_uid(vevent));
    e.calendarIdentifier = calendarId;
    e.title = text(icalcomponent_get_summary(vevent));
    e.location = optionalText(vevent, ICAL_LOCATION_PROPERTY, icalproperty_get_location);
    e.notes = optionalText(vevent, ICAL_DESCRIPTION_PROPERTY, icalproperty_get_description);
    if (auto url = optionalText(vevent, ICAL_URL_PROPERTY, icalproperty_get_url)) {
        QUrl u(*url);
        if (u.isValid()) e.url = u;
    }
    if (icalproperty* transp = icalcomponent_get_first_property(vevent, ICAL_TRANSP_PROPERTY)) {
        const icalproperty_transp value = icalproperty_get_transp(transp);
        // Only the two transparent values mean free. A missing TRANSP or an opaque one leaves the
        // default that Event starts with.
        if (value == ICAL_TRANSP_TRANSPARENT || value == ICAL_TRANSP_TRANSPARENTNOCONFLICT)
            e.availability = Availability::free;
    }
    const icaltimetype start = startOf(vevent);
    e.isAllDay = start.is_date;
    e.startDate = toDateTime(start);
    // Uses the same endFor and default length that events() applies to later occurrences, so a
    // master and its occurrences agree on how long they last.
    e.endDate = endFor(start, e.startDate, lengthOrDefault(vevent, start));
    e.hasRecurrenceRules = isRecurring(vevent);
    return e;
}

bool isSafeFileStem(const QString& name) {
    // A UID becomes a file name only when it begins with an ASCII letter or digit and holds no
    // slash. For "a/b" or ".x" itemPath uses a hash instead.
    static const QRegularExpression safe(QStringLiteral("^[A-Za-z0-9][A-Za-z0-9._@-]{0,199}$"));
    return safe.match(name).hasMatch();
}

}  // namespace

// One parsed .ics file.
struct CalendarStore::Item {
    QString path;
    QString calendarId;
    qint64 size = -1;
    QDateTime modified;
    // Owned and freed by the destructor. Null when the file did not parse as a calendar; the item
    // still stays in the cache, so the file is not parsed again until its size or time changes.
    icalcomponent* root = nullptr;  // a VCALENDAR

    Item() = default;
    // A copy would free the same tree twice. Items are shared through shared_ptr instead, which
    // lets saveEvent keep its holder after the cache has dropped it.
    Item(const Item&) = delete;
    Item& operator=(const Item&) = delete;
    ~Item() {
        if (root) icalcomponent_free(root);
    }

    // Walks with the cursor that libical keeps inside the component, so `f` must not start another
    // walk over the same root or add and remove components there. The shared cursor is also why
    // mere reading needs m_itemsMutex. A return from `f` goes on to the next event; it does not
    // end the walk.
    template <typename F>
    void forEachEvent(F&& f) const {
        if (!root) return;
        for (icalcomponent* c = icalcomponent_get_first_component(root, ICAL_VEVENT_COMPONENT); c;
             c = icalcomponent_get_next_component(root, ICAL_VEVENT_COMPONENT))
            f(c);
    }
};

CalendarStore& CalendarStore::shared() {
    // Made on the first call and never deleted, so the reference stays valid while other statics
    // are destroyed at exit. The thread of that first call becomes the one the store, its timer
    // and its watcher belong to.
    static CalendarStore* store =
        new CalendarStore(paths::dataFolder() + QStringLiteral("/Calendars"), Preferences::standard());
    return *store;
}

CalendarStore::CalendarStore(QString folder, Preferences& preferences, QObject* parent)
    : QObject(parent), m_folder(std::move(folder)), m_preferences(preferences) {
    // The folder has to exist before watchFolders runs, because a path that does not exist cannot
    // be watched.
    paths::ensurePrivateFolder(m_folder);
    // Starting a running timer begins its interval again, so a burst of file changes gives one
    // changed signal, 100 ms after the last of them.
    m_changeTimer.setSingleShot(true);
    m_changeTimer.setInterval(100);
    connect(&m_changeTimer, &QTimer::timeout, this, &CalendarStore::changed);
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this, [this] {
        // The change may be a new calendar folder, which needs a watch of its own before files in
        // it can be noticed.
        watchFolders();
        m_changeTimer.start();
    });
    connect(&m_watcher, &QFileSystemWatcher::fileChanged, this, [this] { m_changeTimer.start(); });
    watchFolders();
}

CalendarStore::~CalendarStore() = default;

AuthorizationStatus CalendarStore::authorizationStatus(EntityType type) const {
    const auto raw = m_preferences.stringValue(authorizationKey(type));
    // No stored value and one that is not recognized both count as undecided, so the user can be
    // asked again.
    if (!raw) return AuthorizationStatus::notDetermined;
    return enumFromRawOr(*raw, AuthorizationStatus::notDetermined);
}

void CalendarStore::setAuthorizationStatus(EntityType type, AuthorizationStatus status) {
    // An absent key also reads as notDetermined, so comparing the status alone would swallow a
    // first explicit write of that value. Storing what is already stored writes nothing and emits
    // nothing.
    if (authorizationStatus(type) == status && m_preferences.contains(authorizationKey(type))) return;
    m_preferences.set(authorizationKey(type), rawValue(status));
    Q_EMIT authorizationChanged(type);
}

void CalendarStore::setAccessPrompt(std::function<QCoro::Task<bool>(EntityType)> prompt) {
    // An empty function removes the prompt. After that requestFullAccess answers false for an
    // undecided type without asking.
    if (!prompt) {
        m_prompt = {};
        return;
    }
    // Adapts a yes-or-no prompt to AccessPrompt, whose empty answer means that the question was
    // dismissed. This wrapper always gives an answer.
    m_prompt = [prompt = std::move(prompt)](EntityType type) -> QCoro::Task<std::optional<bool>> {
        const auto ask = prompt;  // in the frame: the closure may go while the question is open
        const bool answer = co_await ask(type);
        co_return answer;
    };
}

QCoro::Task<bool> CalendarStore::requestFullAccess(EntityType type) {
    const AuthorizationStatus status = authorizationStatus(type);
    if (status == AuthorizationStatus::fullAccess) co_return true;
    // Only an undecided type leads to a question; an earlier refusal stands and is not asked about
    // again.
    if (status != AuthorizationStatus::notDetermined || !m_prompt) co_return false;
    // Copied because setAccessPrompt may replace m_prompt while this coroutine waits for the
    // answer.
    AccessPrompt prompt = m_prompt;
    const std::optional<bool> answer = co_await prompt(type);
    if (!answer) co_return authorizationStatus(type) == AuthorizationStatus::fullAccess;  // dismissed: undecided
    // The answer may have been given elsewhere meanwhile; the first decision stands.
    if (authorizationStatus(type) == AuthorizationStatus::notDetermined)
        setAuthorizationStatus(type, *answer ? AuthorizationStatus::fullAccess : AuthorizationStatus::denied);
    // Reads the stored status instead of the answer. If access was denied elsewhere while this
    // question was open, a yes given here still returns false.
    co_return authorizationStatus(type) == AuthorizationStatus::fullAccess;
}

// Reads the disk on each call and touches neither the cache nor its mutex, so watchFolders and
// rescan can both build on it. The allows flags are not worked out here; calendars() does that.
QList<CalendarInfo> CalendarStore::folders() const {
    QList<CalendarInfo> result;
    const QDir root(m_folder);
    for (const QFileInfo& info : root.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        if (info.isSymLink()) continue;
        CalendarInfo c;
        c.identifier = info.fileName();
        c.title = readMetadata(info.filePath(), "displayname");
        if (c.title.isEmpty()) c.title = c.identifier;
        c.color = readMetadata(info.filePath(), "color");
        c.source = readSource(info.filePath());
        result.append(c);
    }
    // The entries arrive in order of folder name, and the stable sort keeps that order between
    // calendars with equal titles.
    std::stable_sort(result.begin(), result.end(), [](const CalendarInfo& a, const CalendarInfo& b) {
        return a.title.localeAwareCompare(b.title) < 0;
    });
    return result;
}

QList<CalendarInfo> CalendarStore::calendars(std::optional<EntityType> type) const {
    // Held over the rescan and the loop, because the lookups below move libical's cursor in the
    // shared trees.
    QMutexLocker lock(&m_itemsMutex);
    rescan();
    QHash<QString, std::pair<bool, bool>> kinds;  // folder -> (events, to-dos)
    for (const auto& item : std::as_const(m_items)) {
        // A file that did not parse says nothing about what its calendar holds.
        if (!item->root) continue;
        auto& [events, todos] = kinds[item->calendarId];
        events = events || icalcomponent_get_first_component(item->root, ICAL_VEVENT_COMPONENT);
        todos = todos || icalcomponent_get_first_component(item->root, ICAL_VTODO_COMPONENT);
    }
    QList<CalendarInfo> result;
    for (CalendarInfo c : folders()) {
        // A folder without items may become either.
        const auto [events, todos] = kinds.value(c.identifier, {false, false});
        // A folder is closed to one kind only when it holds just the other. With events only,
        // allowsEvents is true and allowsReminders is false; with both kinds, or with neither,
        // both flags are true.
        c.allowsEvents = events || !todos;
        c.allowsReminders = todos || !events;
        // Without a type neither comparison holds, so the list comes back unfiltered.
        if (type == EntityType::event && !c.allowsEvents) continue;
        if (type == EntityType::reminder && !c.allowsReminders) continue;
        result.append(c);
    }
    return result;
}

std::optional<CalendarInfo> CalendarStore::calendar(const QString& identifier) const {
    // The identifier is the folder's name. The lookup goes through calendars() so that the result
    // carries its allows flags, at the price of a rescan.
    for (const CalendarInfo& c : calendars())
        if (c.identifier == identifier) return c;
    return std::nullopt;
}

QList<CalendarSource> CalendarStore::sources() const {
    QList<CalendarSource> result;
    // Sources follow the title order of the calendars that use them. One that no folder uses is
    // not listed, not even the device's own.
    for (const CalendarInfo& c : folders())
        if (!result.contains(c.source)) result.append(c.source);
    return result;
}

CalendarSource CalendarSource::device() { return {QStringLiteral("This computer"), SourceType::local}; }

std::optional<CalendarInfo> CalendarStore::createCalendar(const QString& title) {
    // A fresh UUID names the folder, so titles may repeat and may hold characters that a path
    // cannot.
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    const QString path = m_folder + u'/' + id;
    if (!paths::ensurePrivateFolder(path)) return std::nullopt;
    if (!paths::writeFileAtomically(path + QStringLiteral("/displayname"), title.toUtf8())) return std::nullopt;
    watchFolders();
    // Read back from disk instead of being put together here. The folder has no items yet, so it
    // comes back open to both events and to-dos.
    return calendar(id);
}

// Takes the first calendar by title that can hold events. With none it creates one, so this call
// can write to disk.
std::optional<CalendarInfo> CalendarStore::defaultCalendarForNewEvents() {
    const auto all = calendars(EntityType::event);
    if (!all.isEmpty()) return all.first();
    return createCalendar(QStringLiteral("Calendar"));
}

void CalendarStore::watchFolders() {
    // The watcher belongs to the store's thread; a calendar made on a worker is watched there.
    if (QThread::currentThread() != thread()) {
        // Queued, so the worker does not wait; the same method then runs again on the store's
        // thread and passes the check above.
        QMetaObject::invokeMethod(
            this, [this] { watchFolders(); }, Qt::QueuedConnection);
        return;
    }
    QStringList wanted{m_folder};
    for (const CalendarInfo& c : folders()) wanted.append(m_folder + u'/' + c.identifier);
    const QStringList watched = m_watcher.directories();
    QStringList missing;
    for (const QString& path : wanted)
        if (!watched.contains(path)) missing.append(path);
    // The call is skipped when nothing is missing, because addPaths warns about an empty list.
    // Removed folders need no handling, as the watcher drops them by itself.
    if (!missing.isEmpty()) m_watcher.addPaths(missing);
}

void CalendarStore::rescan() const {
    // Callers such as events() already hold this mutex, so it has to be a recursive one.
    QMutexLocker lock(&m_itemsMutex);
    QSet<QString> seen;
    for (const CalendarInfo& c : folders()) {
        const QDir dir(m_folder + u'/' + c.identifier);
        for (const QFileInfo& info : dir.entryInfoList({QStringLiteral("*.ics")}, QDir::Files)) {
            if (info.isSymLink()) continue;
            const QString path = info.filePath();
            // Noted before the file is opened: a file that is there but cannot be read now keeps
            // its earlier item instead of vanishing from the cache.
            seen.insert(path);
            auto it = m_items.find(path);
            // Same size and same modification time count as unchanged, which spares the parsing.
            // Otherwise a new Item replaces the old one, so whoever still holds the old pointer
            // keeps a whole tree.
            if (it != m_items.end() && (*it)->size == info.size() && (*it)->modified == info.lastModified()) continue;
            QFile f(path);
            if (!f.open(QIODevice::ReadOnly)) continue;
            const QByteArray bytes = f.readAll();
            auto item = std::make_shared<Item>();
            item->path = path;
            item->calendarId = c.identifier;
            item->size = info.size();
            item->modified = info.lastModified();
            icalcomponent* parsed = icalparser_parse_string(bytes.constData());
            if (parsed && icalcomponent_isa(parsed) == ICAL_VCALENDAR_COMPONENT) {
                restoreTexts(parsed, bytes);
                item->root = parsed;
            } else if (parsed) {
                // A fragment that is no VCALENDAR, such as a bare VEVENT, is freed here and leaves
                // the item without a root.
                icalcomponent_free(parsed);
            }
            m_items.insert(path, item);
        }
    }
    // Drops the items whose files or whole folders are gone. erase returns the next position, so
    // the iterator advances only in the other branch.
    for (auto it = m_items.begin(); it != m_items.end();) {
        if (seen.contains(it.key()))
            ++it;
        else
            it = m_items.erase(it);
    }
}

QList<Event> CalendarStore::events(const QDateTime& from, const QDateTime& to,
                                   const QStringList& calendarIdentifiers) const {
    QList<Event> result;
    // An empty, reversed or invalid window gives no events. An empty list of calendars, in
    // contrast, means all of them.
    if (!from.isValid() || !to.isValid() || to <= from) return result;
    QMutexLocker lock(&m_itemsMutex);
    rescan();
    for (const auto& item : std::as_const(m_items)) {
        if (!calendarIdentifiers.isEmpty() && !calendarIdentifiers.contains(item->calendarId)) continue;
        // Occurrences replaced by an override in the same file, by UID and original start.
        QHash<QString, QSet<qint64>> overridden;
        // This pass has to finish before the masters are expanded, because an override may stand
        // after its master in the file.
        item->forEachEvent([&](icalcomponent* vevent) {
            if (!isOverride(vevent)) return;
            icalproperty* p = icalcomponent_get_first_property(vevent, ICAL_RECURRENCEID_PROPERTY);
            // RECURRENCE-ID may be in another zone than DTSTART. As an instant in milliseconds,
            // 08:00 UTC and 10:00 in a zone two hours ahead give the same key.
            const QDateTime original = toDateTime(withZone(icalproperty_get_recurrenceid(p), p, vevent));
            overridden[text(icalcomponent_get_uid(vevent))].insert(original.toMSecsSinceEpoch());
            Event e = eventFrom(vevent, item->calendarId);
            // The master carries the rule, so the flag is set by hand to show that the event
            // belongs to a series.
            e.hasRecurrenceRules = true;
            e.occurrenceDate = original;
            // Judged by the override's own times: an occurrence moved into the window is listed
            // even when its original start lies outside, and one moved out is not.
            if (overlaps(e.startDate, e.endDate, from, to)) result.append(e);
        });
        item->forEachEvent([&](icalcomponent* vevent) {
            if (isOverride(vevent)) return;
            const icaltimetype start = startOf(vevent);
            if (icaltime_is_null_time(start)) return;
            const Event master = eventFrom(vevent, item->calendarId);
            if (!master.hasRecurrenceRules) {
                // A single event needs no expansion and carries no occurrenceDate.
                if (overlaps(master.startDate, master.endDate, from, to)) result.append(master);
                return;
            }
            const Length length = lengthOrDefault(vevent, start);
            // Looked up by UID, since one file may hold several series and their overrides.
            const QSet<qint64> replaced = overridden.value(master.identifier);
            // Occurrences that end before `from` are not needed: a long length reaches back.
            const QDateTime skipBefore = from.addDays(-std::max<qint64>(length.days, length.seconds / 86400 + 1));
            // Starts early enough to catch an occurrence that began before `from` and still runs.
            // A length of 2 hours gives 7200 / 86400 + 1 = 1 day back, one of 25 hours gives 2
            // days, and an all-day length of 3 days gives 3.
            SeriesOccurrences series(vevent, start, skipBefore, {}, kMaxOccurrencesPerSeries);
            while (const auto occurrence = series.next()) {
                // Ends the expansion of a rule without an end. It relies on the occurrences coming
                // in ascending order.
                if (occurrence->start >= to) break;
                if (replaced.contains(occurrence->start.toMSecsSinceEpoch())) continue;
                const QDateTime e = endFor(occurrence->time, occurrence->start, length);
                // Reaching back by whole days also brings in occurrences that are already over at
                // `from`; they are dropped here.
                if (!overlaps(occurrence->start, e, from, to)) continue;
                // Each occurrence keeps the master's identifier, so occurrenceDate is what tells
                // it from the others of its series.
                Event occ = master;
                occ.startDate = occurrence->start;
                occ.endDate = e;
                occ.occurrenceDate = occurrence->start;
                result.append(occ);
            }
        });
    }
    // The events were gathered file by file, so they need ordering as a whole. Equal starts are
    // ordered by title.
    std::stable_sort(result.begin(), result.end(), [](const Event& a, const Event& b) {
        if (a.startDate != b.startDate) return a.startDate < b.startDate;
        return a.title < b.title;
    });
    return result;
}

std::optional<Event> CalendarStore::event(const QString& identifier) const {
    QMutexLocker lock(&m_itemsMutex);
    if (identifier.isEmpty()) return std::nullopt;
    rescan();
    const QByteArray uid = identifier.toUtf8();
    for (const auto& item : std::as_const(m_items)) {
        std::optional<Event> found;
        item->forEachEvent([&](icalcomponent* vevent) {
            // The walk cannot be stopped from inside, so later events are passed over once one is
            // found. For a series the result is the master with the dates of DTSTART, not one of
            // its overrides.
            if (found || isOverride(vevent)) return;
            const char* id = icalcomponent_get_uid(vevent);
            if (id && uid == id) found = eventFrom(vevent, item->calendarId);
        });
        if (found) return found;
    }
    return std::nullopt;
}

// The same identifier leads to the same path: the UID itself where isSafeFileStem accepts it,
// otherwise its SHA-256 as 64 hex digits.
QString CalendarStore::itemPath(const QString& calendarId, const QString& identifier) const {
    QString stem = identifier;
    if (!isSafeFileStem(stem))
        stem = QString::fromLatin1(QCryptographicHash::hash(identifier.toUtf8(), QCryptographicHash::Sha256).toHex());
    return m_folder + u'/' + calendarId + u'/' + stem + QStringLiteral(".ics");
}

// Finds the file that holds the event, picks the calendar, edits a clone and writes it. The lock
// is kept throughout, so the cache cannot change between the search and the write. On success the
// event carries the identifier and calendar it was saved under.
bool CalendarStore::saveEvent(Event& event, QString* error) {
    QMutexLocker lock(&m_itemsMutex);
    auto fail = [&](const QString& why) {
        if (error) *error = why;
        return false;
    };
    // Equal start and end are allowed: an event may have no length.
    if (!event.startDate.isValid() || !event.endDate.isValid() || event.endDate < event.startDate)
        return fail(QStringLiteral("The event's end is before its start."));
    rescan();

    // The file that holds the event now, if any.
    std::shared_ptr<Item> holder;
    if (!event.identifier.isEmpty()) {
        const QByteArray uid = event.identifier.toUtf8();
        for (const auto& item : std::as_const(m_items)) {
            bool has = false;
            item->forEachEvent([&](icalcomponent* vevent) {
                const char* id = icalcomponent_get_uid(vevent);
                // Only a master or single event counts as the holder. A file with nothing but
                // overrides of this UID does not.
                if (!isOverride(vevent) && id && uid == id) has = true;
            });
            if (has) {
                holder = item;
                break;
            }
        }
    }

    QString calendarId = event.calendarIdentifier;
    const std::optional<CalendarInfo> named = calendarId.isEmpty() ? std::nullopt : calendar(calendarId);
    // An unknown calendar, or one that holds only to-dos, does not make the save fail. An existing
    // event then stays in its calendar, and a new one goes to the default.
    if (!named || !named->allowsEvents) {
        if (holder) {
            calendarId = holder->calendarId;
        } else {
            auto fallback = defaultCalendarForNewEvents();
            if (!fallback) return fail(QStringLiteral("No calendar can take the event."));
            calendarId = fallback->identifier;
        }
    }
    // Set before the write, so a second try after a failure uses the same identifier.
    if (event.identifier.isEmpty()) event.identifier = json::uuidText(QUuid::createUuid());

    icalcomponent* root = nullptr;
    if (holder && holder->root) {
        // The clone keeps overrides, time zones and properties this code knows nothing about.
        // Editing it leaves the cached tree as it was if the write fails.
        root = icalcomponent_new_clone(holder->root);
    } else {
        root = icalcomponent_new(ICAL_VCALENDAR_COMPONENT);
        icalcomponent_add_property(root, icalproperty_new_version("2.0"));
        icalcomponent_add_property(root, icalproperty_new_prodid(kProductId));
    }
    icalcomponent* vevent = nullptr;
    const QByteArray uid = event.identifier.toUtf8();
    // Searched for anew because a pointer found in the holder's tree would not belong to the
    // clone.
    for (icalcomponent* c = icalcomponent_get_first_component(root, ICAL_VEVENT_COMPONENT); c && !vevent;
         c = icalcomponent_get_next_component(root, ICAL_VEVENT_COMPONENT)) {
        const char* id = icalcomponent_get_uid(c);
        if (!isOverride(c) && id && uid == id) vevent = c;
    }
    if (!vevent) {
        vevent = icalcomponent_new(ICAL_VEVENT_COMPONENT);
        icalcomponent_add_property(vevent, icalproperty_new_uid(uid.constData()));
        icalcomponent_add_component(root, vevent);
    }

    // Adding does not replace: without the removal a second DTSTAMP would stand beside the old
    // one. The properties below follow the same pattern.
    removeAll(vevent, ICAL_DTSTAMP_PROPERTY);
    icalcomponent_add_property(vevent, icalproperty_new_dtstamp(utcTime(QDateTime::currentDateTimeUtc())));
    removeAll(vevent, ICAL_SUMMARY_PROPERTY);
    icalcomponent_add_property(vevent, icalproperty_new_summary(cleanText(event.title).toUtf8().constData()));
    setOptionalText(vevent, ICAL_LOCATION_PROPERTY, event.location, icalproperty_new_location);
    setOptionalText(vevent, ICAL_DESCRIPTION_PROPERTY, event.notes, icalproperty_new_description);
    setOptionalText(vevent, ICAL_URL_PROPERTY,
                    event.url ? std::optional<QString>(event.url->toString(QUrl::FullyEncoded)) : std::nullopt,
                    icalproperty_new_url);
    // Free time is written; busy is the default, so an existing OPAQUE stays as it is.
    const bool wasFree = [&] {
        // True for the transparent values only. It keeps a busy event from losing an OPAQUE line
        // that says the same as the default.
        icalproperty* transp = icalcomponent_get_first_property(vevent, ICAL_TRANSP_PROPERTY);
        return transp && icalproperty_get_transp(transp) != ICAL_TRANSP_OPAQUE &&
               icalproperty_get_transp(transp) != ICAL_TRANSP_OPAQUENOCONFLICT;
    }();
    if (event.availability == Availability::free) {
        removeAll(vevent, ICAL_TRANSP_PROPERTY);
        icalcomponent_add_property(vevent, icalproperty_new_transp(ICAL_TRANSP_TRANSPARENT));
    } else if (wasFree) {
        removeAll(vevent, ICAL_TRANSP_PROPERTY);
    }
    // A repeating event keeps its stored times. events() hands out occurrences whose startDate is
    // not the series' DTSTART, and writing such a date back would move the whole series.
    if (!isRecurring(vevent)) {
        removeAll(vevent, ICAL_DTSTART_PROPERTY);
        removeAll(vevent, ICAL_DTEND_PROPERTY);
        removeAll(vevent, ICAL_DURATION_PROPERTY);
        if (event.isAllDay) {
            const QTimeZone zone = Calendar::defaultTimeZone();
            const QDate first = event.startDate.toTimeZone(zone).date();
            QDate end = event.endDate.toTimeZone(zone).date();
            // DTEND names the first day after the event, so an end within a day is moved to the
            // next one. From 3 May 00:00, an end at 3 May 23:59 gives 4 May, and one at 4 May
            // 00:00 stays 4 May. With both at 3 May 00:00 the next line makes it one day, ending 4
            // May.
            if (event.endDate != Calendar::startOfDay(event.endDate)) end = end.addDays(1);
            if (end <= first) end = first.addDays(1);
            icalcomponent_add_property(vevent, icalproperty_new_dtstart(dateOnly(first)));
            icalcomponent_add_property(vevent, icalproperty_new_dtend(dateOnly(end)));
        } else {
            // UTC needs no VTIMEZONE, and without later occurrences there is no wall clock to keep
            // across a clock change.
            icalcomponent_add_property(vevent, icalproperty_new_dtstart(utcTime(event.startDate)));
            icalcomponent_add_property(vevent, icalproperty_new_dtend(utcTime(event.endDate)));
        }
    }

    char* ics = icalcomponent_as_ical_string_r(root);
    const QByteArray bytes(ics ? ics : "");
    free(ics);
    icalcomponent_free(root);

    // Within its calendar an event stays in the file that holds it, whatever another program named
    // that file. In a new calendar the path comes from the identifier.
    const QString target =
        holder && holder->calendarId == calendarId ? holder->path : itemPath(calendarId, event.identifier);
    QString writeError;
    if (!paths::writeFileAtomically(target, bytes, &writeError))
        return fail(QStringLiteral("The event could not be saved: %1").arg(writeError));
    // Dropped so that the next rescan parses the new content even if size and time happen to match
    // the old entry.
    m_items.remove(target);
    // The old file goes only after the new one is written, so a failed move leaves the event where
    // it was. The whole file moves, with its overrides and whatever else it holds.
    if (holder && holder->path != target) {
        QFile::remove(holder->path);
        m_items.remove(holder->path);
    }
    event.calendarIdentifier = calendarId;
    return true;
}

// ---- to-dos ------------------------------------------------------------------------

struct CalendarStore::TodoFile {
    QString path;
    std::shared_ptr<icalcomponent> root;  // a VCALENDAR holding at least one VTODO
    // Points into root and is valid only as long as that tree lives.
    icalcomponent* todo = nullptr;        // its first VTODO
    // editedFile patches these bytes, which is how lines that the edit does not touch keep their
    // exact form.
    QByteArray bytes;                     // the file as it was read
};

namespace {

// A file is whole when its last line ends the calendar: libical reads a cut file as far
// as it goes.
bool endsCalendar(const QByteArray& bytes) {
    // Blank lines after the end are allowed. A file that fails this test is reported as damaged by
    // readTodoFiles, so a cut file is not taken for a complete one.
    const QByteArray trimmed = bytes.trimmed();
    return trimmed.endsWith("END:VCALENDAR") || trimmed.endsWith("end:vcalendar");
}

// The instant to the minute: a to-do's due carries no seconds.
qint64 minuteOf(const QDateTime& date) {
    const qint64 secs = date.toSecsSinceEpoch();
    // Rounds down on both sides of 1970; plain division would round negative values toward zero.
    // 125 gives 120, -1 gives -((1 + 59) / 60 * 60) = -60, and -60 stays -60.
    return secs >= 0 ? secs / 60 * 60 : -((-secs + 59) / 60 * 60);
}

// The wall clock of an instant in a zone, to the minute, without the zone attached (the
// property's TZID names it).
icaltimetype wallClockIn(icaltimezone* zone, const QDateTime& date) {
    icaltimetype t = icaltime_from_timet_with_zone(static_cast<time_t>(minuteOf(date)), 0, zone);
    t.zone = nullptr;
    return t;
}

// The calendar's VTIMEZONE for the IANA zone `id`, added from libical's zone data (from a
// year before `from` on, under the plain IANA name) when the calendar has none. None
// when libical does not know the zone.
icaltimezone* calendarZone(icalcomponent* root, const QByteArray& id, const QDateTime& from, icalcomponent** added) {
    // A zone the calendar already defines is used as it is, and `added` stays untouched. It is set
    // only when a VTIMEZONE was really put in.
    if (icaltimezone* own = icalcomponent_get_timezone(root, id.constData())) return own;
    icaltimezone* builtin = zoneNamed(id.constData());
    icalcomponent* data = builtin ? icaltimezone_get_component(builtin) : nullptr;
    if (!data) return nullptr;
    // Cloned because the component belongs to libical's built-in zone, while the truncating and
    // renaming below are meant for this calendar alone.
    icalcomponent* vtimezone = icalcomponent_new_clone(data);
    // For a due date in May 2025 the zone data starts at 1 January 2024. Where the year cannot
    // form a valid date, 1970 is used.
    const QDate start(from.toUTC().date().year() - 1, 1, 1);
    icaltimezone_truncate_vtimezone(
        vtimezone, utcTime(QDateTime(start.isValid() ? start : QDate(1970, 1, 1), QTime(0, 0), Qt::UTC)),
        icaltime_null_time(), 1);
    // libical's own TZID has a prefix before the zone's name. It has to be replaced before the
    // component is added, because libical registers the zone under the TZID it finds then.
    removeAll(vtimezone, ICAL_TZID_PROPERTY);
    icalcomponent_add_property(vtimezone, icalproperty_new_tzid(id.constData()));
    icalcomponent_add_component(root, vtimezone);
    *added = vtimezone;
    // The zone returned belongs to `root` and must not be used after that is freed.
    return icalcomponent_get_timezone(root, id.constData());
}

// A DUE at `due` in the form the to-do's due had: a day stays a day when the new due
// begins a day here, a time in a named zone stays in that zone, one in UTC stays in UTC.
// A new due, or one that was floating, is written in the user's zone with its TZID (and
// a VTIMEZONE), or in UTC where that zone has no name libical knows.
icalproperty* dueProperty(icalcomponent* root, icalcomponent* vtodo, icalproperty* old, const QDateTime& due,
                          icalcomponent** addedZone) {
    // Returns a property that is not yet attached. It reads `old`, so the caller may remove the
    // old due only after this call.
    const QTimeZone user = Calendar::defaultTimeZone();
    const auto zoned = [](icaltimetype wall, const char* tzid) {
        icalproperty* p = icalproperty_new_due(wall);
        icalproperty_add_parameter(p, icalparameter_new_tzid(tzid));
        return p;
    };
    if (old) {
        const icaltimetype was = icalproperty_get_due(old);
        const QDateTime local = due.toTimeZone(user);
        // A day stays a day only for a new due at exactly midnight in the user's zone. A day
        // changed to 15:00 becomes a time.
        if (was.is_date && local.isValid() && Calendar::startOfDay(due, user) == due)
            return icalproperty_new_due(dateOnly(local.date()));
        icalparameter* tzid = icalproperty_get_first_parameter(old, ICAL_TZID_PARAMETER);
        if (icaltimezone* zone = tzid ? zoneOf(old, vtodo) : nullptr) {
            // Keeps the TZID's spelling from the file, so the new line still refers to the
            // VTIMEZONE that is there.
            const QByteArray name(icalparameter_get_tzid(tzid));
            return zoned(wallClockIn(zone, due), name.constData());
        }
        if (!was.is_date && icaltime_is_utc(was))
            return icalproperty_new_due(utcTime(QDateTime::fromSecsSinceEpoch(minuteOf(due), Qt::UTC)));
    }
    const QByteArray id = user.id();
    // Ids such as "UTC+02:00" are Qt's names for fixed offsets, not IANA zones, so these are
    // written as UTC below.
    if (id != "UTC" && !id.startsWith("UTC"))
        if (icaltimezone* zone = calendarZone(root, id, due, addedZone))
            return zoned(wallClockIn(zone, due), id.constData());
    return icalproperty_new_due(utcTime(QDateTime::fromSecsSinceEpoch(minuteOf(due), Qt::UTC)));
}

std::optional<QDateTime> firstAbsoluteAlarm(icalcomponent* vtodo) {
    for (icalcomponent* a = icalcomponent_get_first_component(vtodo, ICAL_VALARM_COMPONENT); a;
         a = icalcomponent_get_next_component(vtodo, ICAL_VALARM_COMPONENT)) {
        icalproperty* p = icalcomponent_get_first_property(a, ICAL_TRIGGER_PROPERTY);
        if (!p) continue;
        const icaltriggertype trigger = icalproperty_get_trigger(p);
        // A relative trigger, such as 15 minutes before the due, has a null time and is passed
        // over. A to-do with only such alarms reads as having none.
        if (!icaltime_is_null_time(trigger.time)) return toDateTime(trigger.time);
    }
    return std::nullopt;
}

Todo todoFrom(icalcomponent* vtodo, const QString& calendarId) {
    Todo t;
    t.identifier = text(icalcomponent_get_uid(vtodo));
    t.calendarIdentifier = calendarId;
    t.title = text(icalcomponent_get_summary(vtodo));
    t.notes = optionalText(vtodo, ICAL_DESCRIPTION_PROPERTY, icalproperty_get_description);
    if (icalproperty* p = icalcomponent_get_first_property(vtodo, ICAL_DUE_PROPERTY)) {
        const QDateTime due = toDateTime(withZone(icalproperty_get_due(p), p, vtodo));
        // A due that cannot be converted counts as absent; the start below is treated alike.
        if (due.isValid()) t.due = due;
    }
    if (icalproperty* p = icalcomponent_get_first_property(vtodo, ICAL_DTSTART_PROPERTY)) {
        const QDateTime start = toDateTime(withZone(icalproperty_get_dtstart(p), p, vtodo));
        if (start.isValid()) t.start = start;
    }
    const icalproperty* status = icalcomponent_get_first_property(vtodo, ICAL_STATUS_PROPERTY);
    // Either mark is enough, which is why fillTodo has to clear both when a to-do is opened again.
    t.completed = (status && icalproperty_get_status(status) == ICAL_STATUS_COMPLETED) ||
                  icalcomponent_get_first_property(vtodo, ICAL_COMPLETED_PROPERTY);
    t.alarm = firstAbsoluteAlarm(vtodo);
    return t;
}

void removeAllComponents(icalcomponent* c, icalcomponent_kind kind) {
    // Takes the first component again after each removal, as removing disturbs libical's cursor.
    // The detached component has to be freed here.
    while (icalcomponent* sub = icalcomponent_get_first_component(c, kind)) {
        icalcomponent_remove_component(c, sub);
        icalcomponent_free(sub);
    }
}

std::optional<qint64> minuteKey(const std::optional<QDateTime>& date) {
    // Absent and invalid dates compare as equal. Dates that differ only in their seconds do too,
    // so such a difference does not count as an edit of the due.
    if (!date || !date->isValid()) return std::nullopt;
    return minuteOf(*date);
}

std::optional<qint64> secondKey(const std::optional<QDateTime>& date) {
    if (!date || !date->isValid()) return std::nullopt;
    // Alarms are compared to the second, since they are written with their seconds.
    return date->toSecsSinceEpoch();
}

// What fillTodo changed: the names of the to-do's properties written anew, whether its
// alarms were, and a VTIMEZONE it added to the calendar.
struct TodoEdit {
    // editedFile drops the original lines with these names and writes the to-do's current ones. A
    // name listed here without a property in the to-do therefore deletes the line.
    QSet<QByteArray> properties;
    bool alarms = false;
    // Points into the edited tree, so it has to be used before that tree is freed.
    icalcomponent* addedZone = nullptr;
    // addedZone need not be asked about: a zone is added only for a new DUE, which is itself
    // listed.
    bool any() const { return !properties.isEmpty() || alarms; }
};

// A time's wall clock (its date at midnight for a day), without a zone.
QDateTime wallClockOf(icaltimetype t) {
    // UTC serves only as a neutral scale here. From 9:00 on one day to 9:00 on the next is 86400
    // seconds even when the clocks change in between.
    return QDateTime(QDate(t.year, t.month, t.day), t.is_date ? QTime(0, 0) : QTime(t.hour, t.minute, t.second),
                     Qt::UTC);
}

// `form` with the wall clock `wall`: a day stays a day, a UTC time stays UTC, a zoned or
// floating time is written as its wall clock (the property's TZID names the zone).
icaltimetype withWallClock(icaltimetype form, const QDateTime& wall) {
    // Copying `form` carries over is_date and the zone mark, which decide how the value is
    // written.
    icaltimetype t = form;
    t.year = wall.date().year();
    t.month = wall.date().month();
    t.day = wall.date().day();
    if (!t.is_date) {
        t.hour = wall.time().hour();
        t.minute = wall.time().minute();
        t.second = wall.time().second();
    }
    if (!icaltime_is_utc(form)) t.zone = nullptr;
    return t;
}

// The completion of a repeating to-do as CalDAV to-do clients make it: the series goes on
// at the occurrence after the current one. DTSTART (or DUE without one) moves there, DUE
// by as much wall-clock time in its own form, absolute alarms by as much as the due, a
// COUNT is one less. False, and nothing changed, when the to-do does not repeat or the
// current occurrence is its last.
bool moveToNextOccurrence(icalcomponent* vtodo, TodoEdit& edit) {
    if (!isRecurring(vtodo)) return false;
    icalproperty* startProperty = icalcomponent_get_first_property(vtodo, ICAL_DTSTART_PROPERTY);
    icalproperty* dueProperty = icalcomponent_get_first_property(vtodo, ICAL_DUE_PROPERTY);
    // The rule is counted from the start, or from the due when there is no start. Without either
    // there is nothing to repeat from.
    icalproperty* anchorProperty = startProperty ? startProperty : dueProperty;
    if (!anchorProperty) return false;
    const icaltimetype anchor =
        withZone(startProperty ? icalproperty_get_dtstart(anchorProperty) : icalproperty_get_due(anchorProperty),
                 anchorProperty, vtodo);
    const QDateTime current = toDateTime(anchor);
    if (!current.isValid()) return false;
    // The next occurrence that the rule itself makes: a start moved to an added date (RDATE)
    // would shift the rule's weekday or day of the month, so such a date is passed over
    // (it stays listed for the clients that show it). Without a rule, added dates go on.
    icalproperty* rule = icalcomponent_get_first_property(vtodo, ICAL_RRULE_PROPERTY);
    // A copy reduced to the rule gives its plain instances, with the excluded dates and without
    // the added ones. Compared with the full series it shows which occurrences the rule makes and
    // how many of its instances are passed. The unique_ptr frees it on each return.
    std::unique_ptr<icalcomponent, decltype(&icalcomponent_free)> ruleAlone(icalcomponent_new_clone(vtodo),
                                                                            icalcomponent_free);
    for (icalproperty_kind kind : {ICAL_RDATE_PROPERTY, ICAL_EXDATE_PROPERTY})
        while (icalproperty* p = icalcomponent_get_first_property(ruleAlone.get(), kind)) {
            icalcomponent_remove_property(ruleAlone.get(), p);
            icalproperty_free(p);
        }
    std::optional<SeriesOccurrences::Occurrence> next;
    int ruleInstancesBefore = 0;  // of the rule alone (excluded dates too) before the next occurrence
    {
        SeriesOccurrences series(vtodo, anchor, current, {}, kMaxOccurrencesPerSeries);
        SeriesOccurrences ruleSeries(ruleAlone.get(), anchor, current, {}, kMaxOccurrencesPerSeries);
        std::optional<SeriesOccurrences::Occurrence> instance = ruleSeries.next();
        // Walks both series in step. Take a weekly rule with COUNT=5, current 6 May and 13 May
        // excluded: the full series next gives 20 May, the rule alone gives 6, 13 and 20. Two
        // instances are passed, 20 May matches and becomes next, and the count falls to 3.
        while (const auto occurrence = series.next()) {
            if (occurrence->start <= current) continue;
            while (instance && instance->start < occurrence->start) {
                ++ruleInstancesBefore;
                instance = ruleSeries.next();
            }
            if (!rule || (instance && instance->start == occurrence->start)) {
                next = occurrence;
                break;
            }
        }
    }
    if (!next) return false;

    // The series' count less the instances passed (the one done, and those excluded on the
    // way); with none left there is no next one.
    if (rule && icalproperty_get_rrule(rule).count > 0) {
        // Only a count is relative to DTSTART. A rule that ends at a date or not at all has a
        // count of 0 and stays as it is.
        icalrecurrencetype recurrence = icalproperty_get_rrule(rule);
        // The last way out without a change: from here on the to-do itself is modified.
        if (recurrence.count <= ruleInstancesBefore) return false;
        recurrence.count -= ruleInstancesBefore;
        icalproperty_set_rrule(rule, recurrence);
        edit.properties << "RRULE";
    }

    // Measured on the wall clock, so a to-do at 9:00 stays at 9:00 when the clocks change before
    // the next occurrence.
    const qint64 shift = wallClockOf(anchor).secsTo(wallClockOf(next->time));
    // Read before the due is moved below; the alarms need the distance between the old and the new
    // one.
    const QDateTime oldDue =
        dueProperty ? toDateTime(withZone(icalproperty_get_due(dueProperty), dueProperty, vtodo)) : QDateTime();
    const auto shifted = [shift](icaltimetype t) {
        // A day can move only by whole days: a shift of 90000 seconds moves it by 86400.
        const QDateTime wall = wallClockOf(t).addSecs(t.is_date ? shift / 86400 * 86400 : shift);
        return withWallClock(t, wall);
    };
    if (startProperty) {
        icalproperty_set_dtstart(startProperty, withWallClock(anchor, wallClockOf(next->time)));
        edit.properties << "DTSTART";
    }
    if (dueProperty) {
        // A UTC due beside a zoned start moves as far as the start does in real time, so a
        // clock change between the two occurrences keeps their distance.
        const icaltimetype due = icalproperty_get_due(dueProperty);
        const bool absolute = startProperty && icaltime_is_utc(due) && !icaltime_is_utc(anchor) && !anchor.is_date;
        // Without a start the due is the anchor itself and goes straight to the next occurrence.
        // Otherwise it moves by as much as the start did, in real time or on the wall clock.
        icalproperty_set_due(dueProperty, !startProperty ? withWallClock(anchor, wallClockOf(next->time))
                                          : absolute     ? utcTime(oldDue.addSecs(current.secsTo(next->start)))
                                                         : shifted(due));
        edit.properties << "DUE";
    }
    // Absolute alarms keep their distance to the due (to the start without one).
    const QDateTime newDue =
        dueProperty ? toDateTime(withZone(icalproperty_get_due(dueProperty), dueProperty, vtodo)) : next->start;
    const qint64 moved = (dueProperty ? oldDue : current).secsTo(newDue);
    for (icalcomponent* a = icalcomponent_get_first_component(vtodo, ICAL_VALARM_COMPONENT); a;
         a = icalcomponent_get_next_component(vtodo, ICAL_VALARM_COMPONENT)) {
        icalproperty* p = icalcomponent_get_first_property(a, ICAL_TRIGGER_PROPERTY);
        if (!p) continue;
        icaltriggertype trigger = icalproperty_get_trigger(p);
        // A relative alarm follows its start or due by itself and needs no change.
        if (icaltime_is_null_time(trigger.time)) continue;
        trigger.time = utcTime(toDateTime(trigger.time).addSecs(moved));
        icalproperty_set_trigger(p, trigger);
        edit.alarms = true;
    }
    return true;
}

// Writes into the to-do what differs from what it holds, leaving every other property and
// parameter as it was (a new to-do takes everything).
TodoEdit fillTodo(icalcomponent* root, icalcomponent* vtodo, Todo& todo, bool isNew) {
    TodoEdit edit;
    // Completing a repeating to-do opens it again at its next occurrence. At the last one the move
    // returns false and it is completed like any other.
    if (!isNew && todo.completed && !todoFrom(vtodo, QString()).completed && moveToNextOccurrence(vtodo, edit)) {
        const Todo moved = todoFrom(vtodo, QString());
        // The caller's to-do takes over the moved values, so it shows what is stored. The
        // comparisons below then find no difference in them and leave the moved properties alone;
        // a due, start or alarm passed in with the completion is replaced.
        todo.completed = false;
        todo.due = moved.due;
        todo.start = moved.start;
        todo.alarm = moved.alarm;
    }
    // Read after the move above, so that it holds the values the rest is compared with.
    const Todo was = todoFrom(vtodo, QString());
    const icaltimetype now = utcTime(QDateTime::currentDateTimeUtc());
    // Compares the text in the form it is written in. Otherwise a text that cleanText alters would
    // look changed at every save.
    const auto cleaned = [](const std::optional<QString>& text) {
        return text ? std::optional(cleanText(*text)) : std::nullopt;
    };
    if (isNew || was.title != cleanText(todo.title)) {
        removeAll(vtodo, ICAL_SUMMARY_PROPERTY);
        icalcomponent_add_property(vtodo, icalproperty_new_summary(cleanText(todo.title).toUtf8().constData()));
        edit.properties << "SUMMARY";
    }
    if (isNew || was.notes != cleaned(todo.notes)) {
        setOptionalText(vtodo, ICAL_DESCRIPTION_PROPERTY, todo.notes, icalproperty_new_description);
        edit.properties << "DESCRIPTION";
    }
    if (isNew || was.completed != todo.completed) {
        const bool wasCompleted = icalcomponent_get_first_property(vtodo, ICAL_COMPLETED_PROPERTY) != nullptr;
        removeAll(vtodo, ICAL_STATUS_PROPERTY);
        icalcomponent_add_property(
            vtodo, icalproperty_new_status(todo.completed ? ICAL_STATUS_COMPLETED : ICAL_STATUS_NEEDSACTION));
        if (todo.completed) {
            if (!wasCompleted) icalcomponent_add_property(vtodo, icalproperty_new_completed(now));
        } else {
            removeAll(vtodo, ICAL_COMPLETED_PROPERTY);
            removeAll(vtodo, ICAL_PERCENTCOMPLETE_PROPERTY);
        }
        // All three names are listed even if one was only removed, so that editedFile also drops
        // its old line.
        edit.properties << "STATUS"
                        << "COMPLETED"
                        << "PERCENT-COMPLETE";
    }
    if (minuteKey(was.due) != minuteKey(todo.due)) {
        icalproperty* old = icalcomponent_get_first_property(vtodo, ICAL_DUE_PROPERTY);
        // Built before removeAll frees the old due, whose form it takes over. An invalid due
        // counts as none and leads to removal.
        icalproperty* due =
            todo.due && todo.due->isValid() ? dueProperty(root, vtodo, old, *todo.due, &edit.addedZone) : nullptr;
        removeAll(vtodo, ICAL_DUE_PROPERTY);
        if (due) {
            // A to-do with a start keeps it; one with a length has no due date of its own.
            removeAll(vtodo, ICAL_DURATION_PROPERTY);
            icalcomponent_add_property(vtodo, due);
            edit.properties << "DURATION";
        }
        edit.properties << "DUE";
    }
    if (secondKey(was.alarm) != secondKey(todo.alarm)) {
        // Once the absolute alarm differs, all alarms go, relative ones included. While it is the
        // same, none is touched.
        removeAllComponents(vtodo, ICAL_VALARM_COMPONENT);
        if (todo.alarm) {
            icalcomponent* alarm = icalcomponent_new(ICAL_VALARM_COMPONENT);
            icalcomponent_add_property(alarm, icalproperty_new_action(ICAL_ACTION_DISPLAY));
            icalcomponent_add_property(alarm, icalproperty_new_description(cleanText(todo.title).toUtf8().constData()));
            icaltriggertype trigger;
            trigger.time = utcTime(*todo.alarm);
            // A trigger is either an instant or a duration; the null duration marks this one as an
            // instant.
            trigger.duration = icaldurationtype_null_duration();
            icalproperty* p = icalproperty_new_trigger(trigger);
            // TRIGGER is a duration by default, so an instant has to name its type.
            icalproperty_add_parameter(p, icalparameter_new_value(ICAL_VALUE_DATETIME));
            icalcomponent_add_property(alarm, p);
            icalcomponent_add_component(vtodo, alarm);
        }
        edit.alarms = true;
    }
    // The stamps move only with a real change. Set each time, they would make every save an edit
    // and rewrite the file.
    if (edit.any()) {
        edit.properties << "DTSTAMP"
                        << "LAST-MODIFIED";
        removeAll(vtodo, ICAL_DTSTAMP_PROPERTY);
        icalcomponent_add_property(vtodo, icalproperty_new_dtstamp(now));
        removeAll(vtodo, ICAL_LASTMODIFIED_PROPERTY);
        icalcomponent_add_property(vtodo, icalproperty_new_lastmodified(now));
    }
    return edit;
}

// iCalendar text as logical lines, each with its folded continuation lines as they are.
QList<QByteArray> logicalLines(const QByteArray& bytes) {
    QList<QByteArray> out;
    for (qsizetype start = 0; start < bytes.size();) {
        qsizetype end = bytes.indexOf('\n', start);
        // Each line keeps its line break, so joining the result gives back the input byte for
        // byte. A last line without a break runs to the end.
        end = end < 0 ? bytes.size() : end + 1;
        const QByteArray line = bytes.mid(start, end - start);
        // A leading space or tab marks a folded continuation. At the very start there is no line
        // to continue, so such a line stands alone.
        if (!out.isEmpty() && (line.startsWith(' ') || line.startsWith('\t')))
            out.last() += line;
        else
            out.append(line);
        start = end;
    }
    return out;
}

// The component a BEGIN or END line names, upper-cased.
QByteArray componentOf(const QByteArray& line) { return line.mid(line.indexOf(':') + 1).trimmed().toUpper(); }

QByteArray serialized(char* text) {
    // Takes over the string: libical's _r functions return memory that the caller has to free,
    // which happens here after copying.
    const QByteArray out(text ? text : "");
    free(text);
    return out;
}

// The file as it was with only the edit applied to its first to-do: the properties written
// anew replace theirs (and the alarms theirs), a VTIMEZONE added goes before the to-do,
// and every other line stays byte for byte as another program wrote it.
QByteArray editedFile(const QByteArray& original, icalcomponent* vtodo, const TodoEdit& edit) {
    QByteArray replacement;
    for (icalproperty* p = icalcomponent_get_first_property(vtodo, ICAL_ANY_PROPERTY); p;
         p = icalcomponent_get_next_property(vtodo, ICAL_ANY_PROPERTY)) {
        const QByteArray line = serialized(icalproperty_as_ical_string_r(p));
        // Only properties named in the edit are taken. The rest come from the original lines, so
        // writing them here would double them.
        if (edit.properties.contains(contentLineName(line))) replacement += line;
    }
    if (edit.alarms)
        for (icalcomponent* a = icalcomponent_get_first_component(vtodo, ICAL_VALARM_COMPONENT); a;
             a = icalcomponent_get_next_component(vtodo, ICAL_VALARM_COMPONENT))
            replacement += serialized(icalcomponent_as_ical_string_r(a));
    QByteArray zone = edit.addedZone ? serialized(icalcomponent_as_ical_string_r(edit.addedZone)) : QByteArray();
    // libical ends lines with CR and LF. A file that uses bare line feeds throughout gets its new
    // lines in the same style.
    if (!original.contains("\r\n")) {
        replacement.replace("\r\n", "\n");
        zone.replace("\r\n", "\n");
    }

    QByteArray out;
    int depth = -1;  // inside the first to-do: 0, inside one of its components: more
    bool done = false, skipping = false;
    for (const QByteArray& line : logicalLines(original)) {
        const QByteArray name = contentLineName(line);
        if (depth < 0) {
            // Only the first to-do is edited, the same one that `vtodo` stands for; `done` lets
            // later ones pass unchanged.
            if (!done && name == "BEGIN" && componentOf(line) == "VTODO") {
                out += zone;
                depth = 0;
            }
            out += line;
            continue;
        }
        if (name == "BEGIN") {
            // Depth 1 is a component directly inside the to-do. Only alarms are left out there,
            // and only when the edit writes them anew.
            if (++depth == 1) skipping = edit.alarms && componentOf(line) == "VALARM";
        } else if (name == "END") {
            // END at depth 0 closes the to-do itself, so the new lines go in just before it, after
            // the components that are kept.
            if (depth == 0) {
                out += replacement;
                out += line;
                depth = -1;
                done = true;
                continue;
            }
            // Compares the depth before lowering it. The END of a skipped alarm is dropped with
            // it, while the END of something nested inside the alarm has depth 2 and leaves
            // skipping on.
            if (depth-- == 1 && skipping) {
                skipping = false;
                continue;
            }
        } else if (depth == 0 && edit.properties.contains(name)) {
            // Only at depth 0: the DESCRIPTION of an alarm stays when the to-do's own is replaced.
            continue;
        }
        if (!skipping) out += line;
    }
    return out;
}

}  // namespace

std::optional<QList<CalendarStore::TodoFile>> CalendarStore::readTodoFiles(const QString& calendarId,
                                                                           QString* error) const {
    // One bad file fails the whole list. If it were left out, saveTodo could take an existing
    // to-do for a new one.
    auto fail = [&](const QString& why) -> std::optional<QList<TodoFile>> {
        if (error) *error = why;
        return std::nullopt;
    };
    // The identifier is joined to the path, so a slash or a leading dot, as in "..", could lead to
    // a folder other than a calendar's.
    if (calendarId.isEmpty() || calendarId.contains(u'/') || calendarId.startsWith(u'.'))
        return fail(QStringLiteral("No such list."));
    const QDir dir(m_folder + u'/' + calendarId);
    const QFileInfo folderInfo(dir.path());
    if (!folderInfo.isDir() || folderInfo.isSymLink()) return fail(QStringLiteral("The list does not exist."));
    const QFileInfoList files = dir.entryInfoList({QStringLiteral("*.ics")}, QDir::Files, QDir::Name);
    if (files.size() > maxTodoItems)
        return fail(QStringLiteral("The list holds more than %1 items.").arg(maxTodoItems));
    QList<TodoFile> result;
    for (const QFileInfo& info : files) {
        if (info.isSymLink()) continue;
        if (info.size() > maxTodoFileBytes) return fail(QStringLiteral("%1 is too large.").arg(info.fileName()));
        QFile f(info.filePath());
        if (!f.open(QIODevice::ReadOnly)) return fail(QStringLiteral("%1 cannot be read.").arg(info.fileName()));
        // Asks for one byte more than allowed, which reveals a file that has grown past the limit
        // since its size was taken.
        const QByteArray bytes = f.read(maxTodoFileBytes + 1);
        if (bytes.size() > maxTodoFileBytes) return fail(QStringLiteral("%1 is too large.").arg(info.fileName()));
        icalcomponent* parsed = endsCalendar(bytes) ? icalparser_parse_string(bytes.constData()) : nullptr;
        if (!parsed || icalcomponent_isa(parsed) != ICAL_VCALENDAR_COMPONENT) {
            if (parsed) icalcomponent_free(parsed);
            return fail(QStringLiteral("%1 is damaged.").arg(info.fileName()));
        }
        std::shared_ptr<icalcomponent> root(parsed, icalcomponent_free);
        icalcomponent* vtodo = icalcomponent_get_first_component(parsed, ICAL_VTODO_COMPONENT);
        // A calendar file that holds only events is no error in a list and is passed over.
        if (!vtodo) continue;
        // saveTodo and removeTodo compare the UID without a null check and rely on this.
        if (!icalcomponent_get_uid(vtodo) || !*icalcomponent_get_uid(vtodo))
            return fail(QStringLiteral("%1 has a to-do without identifier.").arg(info.fileName()));
        result.append(TodoFile{info.filePath(), std::move(root), vtodo, bytes});
    }
    return result;
}

std::optional<QList<Todo>> CalendarStore::todos(const QString& calendarIdentifier, QString* error) const {
    const auto files = readTodoFiles(calendarIdentifier, error);
    if (!files) return std::nullopt;
    QList<Todo> result;
    // One to-do per file: further VTODOs in the same file are not listed.
    for (const TodoFile& file : *files) result.append(todoFrom(file.todo, calendarIdentifier));
    return result;
}

bool CalendarStore::saveTodo(Todo& todo, QString* error) {
    auto fail = [&](const QString& why) {
        if (error) *error = why;
        return false;
    };
    QString readError;
    // Read anew for each save, so the edit is applied to what is on disk now. `holder` points into
    // this list, which has to outlive it.
    const auto files = readTodoFiles(todo.calendarIdentifier, &readError);
    if (!files) return fail(readError);
    if (todo.identifier.isEmpty()) todo.identifier = json::uuidText(QUuid::createUuid());
    const QByteArray uid = todo.identifier.toUtf8();
    const TodoFile* holder = nullptr;
    for (const TodoFile& file : *files)
        if (uid == icalcomponent_get_uid(file.todo)) holder = &file;

    icalcomponent* root = nullptr;
    icalcomponent* vtodo = nullptr;
    if (holder) {
        root = icalcomponent_new_clone(holder->root.get());
        vtodo = icalcomponent_get_first_component(root, ICAL_VTODO_COMPONENT);
    } else {
        root = icalcomponent_new(ICAL_VCALENDAR_COMPONENT);
        icalcomponent_add_property(root, icalproperty_new_version("2.0"));
        icalcomponent_add_property(root, icalproperty_new_prodid(kProductId));
        vtodo = icalcomponent_new(ICAL_VTODO_COMPONENT);
        icalcomponent_add_property(vtodo, icalproperty_new_uid(uid.constData()));
        icalcomponent_add_component(root, vtodo);
    }
    const TodoEdit edit = fillTodo(root, vtodo, todo, !holder);
    if (!edit.any()) {
        icalcomponent_free(root);
        return true;  // nothing differs: the file stays as it is
    }
    // An existing file is patched, and only a new one is written as libical serializes it. This
    // has to come before root is freed, since vtodo and the added zone live in it.
    const QByteArray bytes =
        holder ? editedFile(holder->bytes, vtodo, edit) : serialized(icalcomponent_as_ical_string_r(root));
    icalcomponent_free(root);

    // An existing to-do keeps its file name, even one that itemPath would not have chosen.
    const QString target = holder ? holder->path : itemPath(todo.calendarIdentifier, todo.identifier);
    QString writeError;
    if (!paths::writeFileAtomically(target, bytes, &writeError))
        return fail(QStringLiteral("The to-do could not be saved: %1").arg(writeError));
    return true;
}

bool CalendarStore::removeTodo(const QString& calendarIdentifier, const QString& identifier, QString* error) {
    QString readError;
    // Goes through the same strict reading, so a damaged file elsewhere in the list also stops a
    // removal.
    const auto files = readTodoFiles(calendarIdentifier, &readError);
    if (!files) {
        if (error) *error = readError;
        return false;
    }
    const QByteArray uid = identifier.toUtf8();
    for (const TodoFile& file : *files) {
        if (uid != icalcomponent_get_uid(file.todo)) continue;
        // Removes the whole file, with whatever else it holds beside the to-do.
        if (QFile::remove(file.path)) return true;
        if (error) *error = QStringLiteral("The to-do could not be removed.");
        return false;
    }
    if (error) *error = QStringLiteral("No such to-do.");
    return false;
}

}  // namespace ts::calendar

#include "moc_CalendarStore.cpp"
