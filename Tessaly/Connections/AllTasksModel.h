#pragma once
// What the All Tasks screen shows and does, without widgets: the unified list over the
// secretary's tasks, the projects, the inbox follow-ups and recent meeting records, its
// source filter and search, and the actions that complete an item in the store that owns
// it or handle a meeting action item (added to the tasks or dismissed, then remembered
// under "unified.handledMeetingItems").
//
// The handled list keeps the 500 identifiers handled most recently, one per line in
// handling order, so an item just dismissed never drops out of it.
#include "Tessaly/Connections/UnifiedTasks.h"
#include "Tessaly/Secretary/SecretaryRecords.h"

#include <QAbstractListModel>
#include <QObject>
#include <functional>
#include <optional>

class SecretaryManager;
class SmartInboxAgent;
namespace ts {
class Preferences;
}

class AllTasksModel : public QObject {
    Q_OBJECT
public:
    struct Stores {
        SecretaryManager* secretary = nullptr;
        SmartInboxAgent* inbox = nullptr;
        workspace::Readers readers;
        ts::Preferences* preferences = nullptr;
        std::function<QDateTime()> clock;  // the system clock when empty
        std::function<void()> haptic;      // the light tap after a completion; none here
        // The list is made on the worker pool (the application's: ten thousand tasks take
        // longer than a frame to gather and sort); in place, before refresh() returns, when
        // false.
        bool onWorker = false;
    };
    inline static const QString handledKey = QStringLiteral("unified.handledMeetingItems");
    static constexpr int handledLimit = 500;

    explicit AllTasksModel(Stores stores, QObject* parent = nullptr);
    // The application's stores.
    static Stores sharedStores();
    const Stores& stores() const { return m_stores; }

    QDateTime now() const;
    const std::optional<WorkItemSource>& filter() const { return m_filter; }
    void setFilter(std::optional<WorkItemSource> filter);
    const QString& search() const { return m_search; }
    void setSearch(const QString& search);

    QSet<QString> handledIDs() const;
    QStringList handledList() const;
    // Every open item, before the filter and the search.
    const QList<WorkItem>& allItems() const { return m_all; }
    int count(std::optional<WorkItemSource> source) const;
    // The picker's option texts: "All (N)", then "Tasks (N)", "Projects (N)", ...
    QStringList pickerOptions() const;
    QList<WorkItem> shownItems() const;
    QList<UnifiedTasks::Section> sections() const;
    bool matches(const WorkItem& item) const;

    // Completes the item in its store (nothing for a meeting item or an identifier that
    // does not parse); the haptic tap is given either way.
    void complete(const WorkItem& item);
    // A medium-priority work task from the action item, then the item is handled; the
    // task added, none without a secretary.
    std::optional<SecretaryTask> addMeetingItemToTasks(const WorkItem& item);
    void dismissMeetingItem(const WorkItem& item);
    void markHandled(const QString& id);

    // Builds the list again from the stores.
    void refresh();
    // Whether the first list is still being made on the worker pool.
    bool isLoading() const { return m_stores.onWorker && !m_made; }

Q_SIGNALS:
    void changed();

private:
    Stores m_stores;
    std::optional<WorkItemSource> m_filter;
    QString m_search;
    QList<WorkItem> m_all;
    quint64 m_generation = 0;  // of the last refresh asked for
    bool m_made = false;       // a list made on the worker pool has been shown
};

// The screen's rows: a header row per section, then its items.
class AllTasksListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role {
        IsHeaderRole = Qt::UserRole + 1,
        IdRole,
        ContextRole,
        SourceRole,    // int of WorkItemSource
        PriorityRole,  // 0 … 3
        DueRole,       // QDateTime or invalid
        DueTextRole,   // relative to now ("tomorrow", "yesterday"), empty without a date
        OverdueRole,   // due before now
    };
    explicit AllTasksListModel(AllTasksModel& model, QObject* parent = nullptr);
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // The item of a row, none for a header.
    std::optional<WorkItem> item(int row) const;

private:
    void rebuild();
    struct Row {
        QString header;
        std::optional<WorkItem> item;
    };
    AllTasksModel& m_model;
    QList<Row> m_rows;
    QDateTime m_now;
};
