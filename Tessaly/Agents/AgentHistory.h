#pragma once
// The agent history: past agent results, newest first, at most 100, kept as one JSON
// array in the protected store under "agent_history". Results are added by the screens
// that run agents; the history screens delete entries or clear the whole list.
#include "Tessaly/Agents/AgentRecords.h"

#include <QAbstractListModel>
#include <QObject>

class SecureStore;

class AgentHistory : public QObject {
    Q_OBJECT
public:
    inline static const QString storageKey = QStringLiteral("agent_history");
    static constexpr int maxEntries = 100;

    static AgentHistory& shared();
    // Reads the stored list; without a store the history lives in memory only.
    explicit AgentHistory(SecureStore* store, QObject* parent = nullptr);

    const QList<AgentHistoryEntry>& history() const { return m_history; }

    // Records the result at the front, keeps the newest 100 and saves.
    void add(const AgentResult& result);
    // Removes every entry with the id and saves (also when none was there).
    void deleteEntry(const QUuid& id);
    // Empties the history and saves.
    void clearAll();

    void save();
    // Stored bytes that cannot be read leave the history empty; they are kept aside under
    // "agent_history.unreadable" so the next save cannot lose them.
    void load();

Q_SIGNALS:
    void changed();

private:
    SecureStore* m_store;
    QList<AgentHistoryEntry> m_history;
};

// The history as a list: one row per entry, newest first.
class AgentHistoryListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { TitleRole = Qt::UserRole + 1, TimestampRole, TimestampTextRole, AgentRole, IdRole };
    explicit AgentHistoryListModel(AgentHistory& history, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    AgentHistoryEntry entry(int row) const { return m_rows.value(row); }
    // Resolves the rows to their entries as shown, then deletes each one.
    void deleteRows(const QList<int>& rows);

    // The abbreviated date followed by the short time.
    static QString timestampText(const QDateTime& timestamp);

private:
    void reload();
    AgentHistory& m_history;
    QList<AgentHistoryEntry> m_rows;
};
