/*
 * Keeps the list of past agent results in memory and mirrors it to the protected store, with a Qt
 * list model on top for the screens. Each change edits the list, emits changed and then writes the
 * whole list back, so directly connected listeners see the new state before it is stored. The
 * model shows its own copy of the entries and replaces it through a full reset whenever changed
 * arrives.
 */
#include "Tessaly/Agents/AgentHistory.h"

#include "System/Foundation/Formatters.h"
#include "Tessaly/Platform/StoredValue.h"

AgentHistory& AgentHistory::shared() {
    static auto* instance = new AgentHistory(&SecureStore::shared());
    return *instance;
}

AgentHistory::AgentHistory(SecureStore* store, QObject* parent) : QObject(parent), m_store(store) { load(); }

void AgentHistory::load() {
    if (!m_store) return;
    // A missing value gives an empty list, which also replaces whatever was in memory before.
    m_history = loadStoredValue<QList<AgentHistoryEntry>>(storageKey, *m_store).value_or(QList<AgentHistoryEntry>{});
    Q_EMIT changed();
}

void AgentHistory::save() {
    if (!m_store) return;
    saveStoredValue(m_history, storageKey, *m_store);
}

void AgentHistory::add(const AgentResult& result) {
    m_history.prepend(AgentHistoryEntry{result.id, result.agent, result.title, result.content, result.timestamp});
    // The newest entry sits at the front, so cutting the tail drops the oldest: a 101st result
    // pushes out the last one.
    if (m_history.size() > maxEntries) m_history.resize(maxEntries);
    Q_EMIT changed();
    save();
}

void AgentHistory::deleteEntry(const QUuid& id) {
    m_history.removeIf([&](const AgentHistoryEntry& e) { return e.id == id; });
    Q_EMIT changed();
    save();
}

void AgentHistory::clearAll() {
    m_history.clear();
    Q_EMIT changed();
    save();
}

// ---- list model -------------------------------------------------------------------------------

AgentHistoryListModel::AgentHistoryListModel(AgentHistory& history, QObject* parent)
    : QAbstractListModel(parent), m_history(history), m_rows(history.history()) {
    connect(&m_history, &AgentHistory::changed, this, &AgentHistoryListModel::reload);
}

void AgentHistoryListModel::reload() {
    // The copy may only be swapped between begin and end, because views drop their indexes and
    // selection there.
    beginResetModel();
    m_rows = m_history.history();
    endResetModel();
}

int AgentHistoryListModel::rowCount(const QModelIndex& parent) const {
    // The list is flat, so a row has no children; only the invalid root index reports rows.
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant AgentHistoryListModel::data(const QModelIndex& index, int role) const {
    // Rejects invalid indexes, those of another model and rows past the end, which keeps the
    // lookup below in range.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) return {};
    const AgentHistoryEntry& e = m_rows[index.row()];
    switch (role) {
    case Qt::DisplayRole:
    case TitleRole: return e.title;
    case Qt::ToolTipRole: return e.title;
    case TimestampRole: return e.timestamp;
    case TimestampTextRole: return timestampText(e.timestamp);
    case AgentRole: return int(e.agentType);
    case IdRole: return e.id;
    default: return {};
    }
}

QHash<int, QByteArray> AgentHistoryListModel::roleNames() const {
    return {{TitleRole, "title"},
            {TimestampRole, "timestamp"},
            {TimestampTextRole, "timestampText"},
            {AgentRole, "agent"},
            {IdRole, "id"}};
}

void AgentHistoryListModel::deleteRows(const QList<int>& rows) {
    // Ids are gathered before anything is deleted, because each deletion emits changed and reload
    // then shifts the rows. With A, B, C and rows 0 and 2, removing A first would leave row 2
    // pointing past the end.
    QList<QUuid> ids;
    for (int row : rows)
        if (row >= 0 && row < m_rows.size()) ids << m_rows[row].id;
    for (const QUuid& id : ids) m_history.deleteEntry(id);
}

QString AgentHistoryListModel::timestampText(const QDateTime& timestamp) {
    return ts::Formatters::dateTime(timestamp, ts::DateStyle::Abbreviated, ts::TimeStyle::Short);
}

#include "moc_AgentHistory.cpp"
