/*
 * Gathers tasks, project tasks, follow-ups and meeting items into one list and serves it as flat
 * rows. A change reported by a store, or to the handled preference, leads to refresh(), which
 * makes the list again and emits changed(). Filter and search never alter that list: they are
 * applied whenever shownItems() or sections() is asked, so their setters only emit changed().
 * complete() writes to the owning store alone and leaves the refresh to that store's notification.
 * The list model rebuilds its rows on each changed().
 */
#include "Tessaly/Connections/AllTasksModel.h"

#include "System/Foundation/Formatters.h"
#include "System/Foundation/Json.h"
#include "System/Foundation/WorkerPool.h"
#include "System/Preferences/Preferences.h"
#include "Tessaly/Life/SmartInboxAgent.h"
#include "Tessaly/Meetings/MeetingRecords.h"
#include "Tessaly/Secretary/SecretaryManager.h"

#include <QPointer>
#include <algorithm>

// Each store pointer may be null; its source then stays empty and its actions do nothing.
AllTasksModel::AllTasksModel(Stores stores, QObject* parent) : QObject(parent), m_stores(std::move(stores)) {
    const auto update = [this] { refresh(); };
    if (m_stores.secretary) connect(m_stores.secretary, &SecretaryManager::tasksChanged, this, update);
    if (m_stores.inbox) connect(m_stores.inbox, &SmartInboxAgent::followUpsChanged, this, update);
    if (m_stores.preferences)
        connect(m_stores.preferences, &ts::Preferences::changed, this, [this](const QString& key) {
            if (key == handledKey) refresh();
        });
    if (m_stores.readers.onChange) {
        // onChange takes a plain callback with no receiver object, so destroying the model does
        // not disconnect it as it does the connections above. The QPointer turns a late call into
        // a no-op.
        QPointer<AllTasksModel> self(this);
        m_stores.readers.onChange([self] {
            if (self) self->refresh();
        });
    }
    // With onWorker the list is still empty when the constructor returns; it arrives with the
    // first changed().
    refresh();
}

AllTasksModel::Stores AllTasksModel::sharedStores() {
    Stores stores;
    stores.secretary = &SecretaryManager::shared();
    stores.inbox = &SmartInboxAgent::shared();
    stores.readers = workspace::Readers::shared();
    stores.preferences = &ts::Preferences::standard();
    stores.onWorker = true;
    return stores;
}

QDateTime AllTasksModel::now() const { return m_stores.clock ? m_stores.clock() : QDateTime::currentDateTimeUtc(); }

void AllTasksModel::setFilter(std::optional<WorkItemSource> filter) {
    // An unchanged value emits nothing, which spares the views a full reset.
    if (m_filter == filter) return;
    m_filter = filter;
    Q_EMIT changed();
}

void AllTasksModel::setSearch(const QString& search) {
    if (m_search == search) return;
    m_search = search;
    Q_EMIT changed();
}

QStringList AllTasksModel::handledList() const {
    if (!m_stores.preferences) return {};
    // Skipping empty parts matters for an unset preference: empty text would otherwise split into
    // one empty identifier.
    return m_stores.preferences->stringValue(handledKey, QString()).split(u'\n', Qt::SkipEmptyParts);
}

QSet<QString> AllTasksModel::handledIDs() const {
    const QStringList list = handledList();
    return QSet<QString>(list.begin(), list.end());
}

// Everything the job needs, the handled set and the time included, is read here on the calling
// thread and captured by value, so the job itself never reaches into a store.
void AllTasksModel::refresh() {
    // The stores' lists are shared with the worker, not copied.
    auto make = [tasks = m_stores.secretary ? m_stores.secretary->tasks() : QList<SecretaryTask>(),
                 followUps = m_stores.inbox ? m_stores.inbox->followUps() : QList<FollowUp>(),
                 projects = m_stores.readers.projects ? m_stores.readers.projects() : QList<workspace::Project>(),
                 records = m_stores.readers.meetingRecords ? m_stores.readers.meetingRecords() : QList<MeetingRecord>(),
                 handled = handledIDs(),
                 now = now()] { return UnifiedTasks::items(tasks, projects, followUps, records, handled, now); };
    if (!m_stores.onWorker) {
        m_all = make();
        Q_EMIT changed();
        return;
    }
    // Only the last refresh asked for is shown.
    const quint64 generation = ++m_generation;
    // With refreshes 1 and 2 in flight, m_generation is 2. Whether result 1 arrives before or
    // after result 2, its number differs and it is dropped, so an older list cannot replace a
    // newer one.
    ts::readOnWorker(this, std::move(make), [generation](AllTasksModel& self, QList<WorkItem> items) {
        if (generation != self.m_generation) return;
        self.m_all = std::move(items);
        // Set before the signal, so that a listener asking isLoading() during changed() already
        // hears false.
        self.m_made = true;
        Q_EMIT self.changed();
    });
}

// Counts over the whole list, so the picker's numbers stay the same while a filter or search is
// active.
int AllTasksModel::count(std::optional<WorkItemSource> source) const {
    if (!source) return int(m_all.size());
    return int(std::count_if(m_all.begin(), m_all.end(), [&](const WorkItem& i) { return i.source == *source; }));
}

QStringList AllTasksModel::pickerOptions() const {
    QStringList options{QStringLiteral("All (%1)").arg(count(std::nullopt))};
    for (WorkItemSource source : ts::allCases<WorkItemSource>())
        options << QStringLiteral("%1 (%2)").arg(ts::displayText(source)).arg(count(source));
    return options;
}

bool AllTasksModel::matches(const WorkItem& item) const {
    if (m_filter && item.source != *m_filter) return false;
    if (m_search.isEmpty()) return true;
    return item.title.contains(m_search, Qt::CaseInsensitive) || item.context.contains(m_search, Qt::CaseInsensitive);
}

QList<WorkItem> AllTasksModel::shownItems() const {
    QList<WorkItem> shown;
    for (const WorkItem& item : m_all)
        if (matches(item)) shown.append(item);
    return shown;
}

// The time is read anew on each call, so items can be grouped differently later without a refresh.
QList<UnifiedTasks::Section> AllTasksModel::sections() const { return UnifiedTasks::sections(shownItems(), now()); }

// The identifier is split at colons: piece 0 is skipped, and the UUIDs follow from piece 1.
// value(n) gives an empty string past the end, so a short identifier fails to parse instead of
// reading out of range.
void AllTasksModel::complete(const WorkItem& item) {
    const QStringList pieces = item.id.split(u':', Qt::SkipEmptyParts);
    const auto uuid = [&](int n) { return ts::json::parseUuid(pieces.value(n)); };
    switch (item.source) {
    case WorkItemSource::task:
        if (const auto id = uuid(1); id && m_stores.secretary) {
            // The shown list may be older than the store, so an identifier the store no longer
            // holds is ignored. Follow-ups get the same check.
            const QList<SecretaryTask>& tasks = m_stores.secretary->tasks();
            if (std::any_of(tasks.begin(), tasks.end(), [&](const SecretaryTask& t) { return t.id == *id; }))
                m_stores.secretary->toggleTaskCompletion(*id);
        }
        break;
    case WorkItemSource::project:
        // A project item needs exactly four pieces, the last three of them UUIDs, passed on in the
        // order they stand.
        if (pieces.size() == 4 && uuid(1) && uuid(2) && uuid(3) && m_stores.readers.toggleProjectTask)
            m_stores.readers.toggleProjectTask(*uuid(1), *uuid(2), *uuid(3));
        break;
    case WorkItemSource::followUp:
        if (const auto id = uuid(1); id && m_stores.inbox) {
            const QList<FollowUp>& followUps = m_stores.inbox->followUps();
            if (std::any_of(followUps.begin(), followUps.end(), [&](const FollowUp& f) { return f.id == *id; }))
                m_stores.inbox->completeFollowUp(*id);
        }
        break;
    case WorkItemSource::meeting: break;
    }
    if (m_stores.haptic) m_stores.haptic();
}

std::optional<SecretaryTask> AllTasksModel::addMeetingItemToTasks(const WorkItem& item) {
    std::optional<SecretaryTask> added;
    if (m_stores.secretary) {
        SecretaryTask task;
        task.id = QUuid::createUuid();
        task.title = item.title;
        task.description = QStringLiteral("From meeting: ") + item.context;
        task.dueDate = item.due;
        task.priority = TaskPriority::medium;
        task.category = TaskCategory::work;
        task.tags = {QStringLiteral("meeting")};
        task.createdAt = now();
        m_stores.secretary->addTask(task);
        added = task;
    }
    // Uses the meeting item's identifier, not the new task's: the handled list is about action
    // items.
    markHandled(item.id);
    return added;
}

void AllTasksModel::dismissMeetingItem(const WorkItem& item) { markHandled(item.id); }

void AllTasksModel::markHandled(const QString& id) {
    if (!m_stores.preferences) return;
    QStringList list = handledList();
    // Removing before appending moves a repeated identifier to the newest end and keeps the list
    // free of duplicates.
    list.removeAll(id);
    list.append(id);
    // Drops from the front, where the oldest are: a new identifier on a full list makes 501, and
    // mid(1) leaves the latest 500.
    if (list.size() > handledLimit) list = list.mid(list.size() - handledLimit);
    m_stores.preferences->set(handledKey, list.join(u'\n'));
    refresh();
}

// ---- rows ----------------------------------------------------------------------------

AllTasksListModel::AllTasksListModel(AllTasksModel& model, QObject* parent)
    : QAbstractListModel(parent), m_model(model) {
    // The model is held by reference and must outlive this object. The direct rebuild() below is
    // needed because the model may have emitted changed() before this connection existed.
    connect(&m_model, &AllTasksModel::changed, this, &AllTasksListModel::rebuild);
    rebuild();
}

void AllTasksListModel::rebuild() {
    beginResetModel();
    m_rows.clear();
    // One instant is kept for all rows, so the due text and the overdue flag agree with each other
    // until the next rebuild.
    m_now = m_model.now();
    for (const UnifiedTasks::Section& section : m_model.sections()) {
        m_rows.append({section.title, std::nullopt});
        for (const WorkItem& item : section.items) m_rows.append({QString(), item});
    }
    endResetModel();
}

int AllTasksListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(m_rows.size()); }

std::optional<WorkItem> AllTasksListModel::item(int row) const {
    // Any row number is accepted; one out of range gives none, just as a header does.
    return row >= 0 && row < m_rows.size() ? m_rows.at(row).item : std::nullopt;
}

Qt::ItemFlags AllTasksListModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    // Headers stay enabled but cannot be selected, so a selection holds only items.
    return m_rows.at(index.row()).item ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::ItemIsEnabled;
}

QVariant AllTasksListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_rows.size()) return {};
    const Row& row = m_rows.at(index.row());
    // Answered before the header check below, since this is the one custom role that headers
    // support too.
    if (role == IsHeaderRole) return !row.item.has_value();
    if (!row.item) return role == Qt::DisplayRole ? QVariant(row.header) : QVariant();
    const WorkItem& item = *row.item;
    switch (role) {
    case Qt::DisplayRole: return item.title;
    case Qt::AccessibleTextRole: return QString(item.title + QStringLiteral(", ") + item.context);
    case IdRole: return item.id;
    case ContextRole: return item.context;
    case SourceRole: return int(item.source);
    case PriorityRole: return item.priority;
    case DueRole: return item.due.value_or(QDateTime());
    case DueTextRole: return item.due ? ts::Formatters::relativeDate(*item.due, m_now) : QString();
    // Strictly before: an item due exactly at m_now is not overdue, nor is one without a date.
    case OverdueRole: return item.due && *item.due < m_now;
    default: return {};
    }
}

QHash<int, QByteArray> AllTasksListModel::roleNames() const {
    // Starts from the base names so that the standard roles keep theirs.
    QHash<int, QByteArray> names = QAbstractListModel::roleNames();
    names.insert(IsHeaderRole, "isHeader");
    names.insert(IdRole, "itemId");
    names.insert(ContextRole, "context");
    names.insert(SourceRole, "source");
    names.insert(PriorityRole, "priority");
    names.insert(DueRole, "due");
    names.insert(DueTextRole, "dueText");
    names.insert(OverdueRole, "overdue");
    return names;
}

#include "moc_AllTasksModel.cpp"
