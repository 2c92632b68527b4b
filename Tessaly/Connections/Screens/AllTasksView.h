#pragma once
// "All Tasks": every open task, project task, follow-up and recent meeting action item in
// one searchable list, grouped by due date. A row's circle (or Space, or the context
// menu) completes the item in its own store; a meeting item is added to the tasks or
// dismissed; Edit › Undo takes any of them back. The window's Find (Ctrl+F) goes to the
// search field.
#include "Tessaly/Connections/AllTasksModel.h"
#include "Tessaly/Design/Screens/DesignWidgets.h"

#include <QWidget>

class QComboBox;
class QLineEdit;
class QListView;
class QStackedWidget;

class AllTasksRowDelegate : public ts::design::PaintedRowDelegate {
    Q_OBJECT
public:
    enum class Action { complete, addToTasks, dismiss };
    explicit AllTasksRowDelegate(QObject* parent = nullptr);
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;
    // Where a row's controls sit (tests click them).
    static QRect completeRect(const QRect& row);
    static QRect addRect(const QRect& row);
    static QRect dismissRect(const QRect& row);
    // The colour of the high-priority symbol: red at 3, orange at 2, none below.
    static std::optional<QColor> priorityColor(int priority);

Q_SIGNALS:
    void actionTriggered(int row, AllTasksRowDelegate::Action action);
};

class AllTasksView : public QWidget {
    Q_OBJECT
public:
    explicit AllTasksView(QWidget* parent = nullptr);  // the application's stores
    explicit AllTasksView(AllTasksModel::Stores stores, QWidget* parent = nullptr);

    AllTasksModel& model() const { return *m_model; }
    AllTasksListModel& rows() const { return *m_rows; }
    QListView* list() const { return m_list; }
    QLineEdit* searchField() const { return m_search; }
    QComboBox* picker() const { return m_picker; }
    bool showsEmptyState() const;
    // Runs an action on the item of a row (as its buttons and menu do).
    void trigger(int row, AllTasksRowDelegate::Action action);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refreshPicker();
    // The actions, each recorded on the window's undo stack.
    void complete(const WorkItem& item);
    void handleMeetingItem(const WorkItem& item, bool addToTasks);
    void showContextMenu(const QPoint& at);
    AllTasksModel* m_model;
    AllTasksListModel* m_rows;
    QLineEdit* m_search;
    QComboBox* m_picker;
    QListView* m_list;
    QStackedWidget* m_stack;
};
