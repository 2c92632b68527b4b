#pragma once
// The saved agent results: a list, newest first, with Delete on each entry and "Clear
// All", and the page of one saved result. The list opens the result page in its place.
#include "Tessaly/Agents/AgentRecords.h"

#include <QWidget>

class AgentHistory;
class AgentHistoryListModel;
class QLabel;
class QListView;
class QPushButton;
class QStackedWidget;

class AgentHistoryDetailView : public QWidget {
    Q_OBJECT
public:
    explicit AgentHistoryDetailView(AgentHistoryEntry entry, QWidget* parent = nullptr);
    const AgentHistoryEntry& entry() const { return m_entry; }

Q_SIGNALS:
    void backRequested();

private:
    AgentHistoryEntry m_entry;
};

class AgentHistoryListView : public QWidget {
    Q_OBJECT
public:
    // Over the shared history.
    explicit AgentHistoryListView(QWidget* parent = nullptr);
    explicit AgentHistoryListView(AgentHistory& history, QWidget* parent = nullptr);

    QListView* list() const { return m_list; }
    AgentHistoryListModel* model() const { return m_model; }
    QPushButton* clearAllButton() const { return m_clearAll; }
    QWidget* placeholder() const { return m_empty; }
    // The open result page, or nothing while the list shows.
    AgentHistoryDetailView* detail() const { return m_detail; }

    void open(int row);
    void deleteRows(const QList<int>& rows);
    void clearAll();

Q_SIGNALS:
    void backRequested();

private:
    void refresh();
    void closeDetail();

    AgentHistory& m_history;
    AgentHistoryListModel* m_model;
    QStackedWidget* m_pages;
    QListView* m_list;
    QWidget* m_empty;
    QPushButton* m_clearAll;
    AgentHistoryDetailView* m_detail = nullptr;
};
