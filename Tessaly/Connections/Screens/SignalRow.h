#pragma once
// The row of one finding on the connections screens (symbol and title in the severity's
// colour, the detail, and an "Add task" button for its suggested task), the list that
// shows such rows, and the one operation by which these screens create a secretary task.
#include "Tessaly/Design/Screens/DesignWidgets.h"
#include "Tessaly/Documents/WorkSignal.h"

#include <QAbstractListModel>
#include <QDateTime>
#include <QListView>
#include <functional>
#include <optional>

class QHBoxLayout;
class QLabel;
class QStandardItemModel;
class QVBoxLayout;
class SecretaryManager;

// Appends one task to the secretary's list and saves it: the first 200 characters of
// `title`, due at `due` or now, priority high or medium, category general.
void addSecretaryTask(const QString& title, std::optional<QDateTime> due, bool highPriority,
                      SecretaryManager& secretary);
// The same on the application's secretary.
void addSecretaryTask(const QString& title, std::optional<QDateTime> due, bool highPriority);

// One finding as a row; `added` turns true once its suggested task was added.
struct SignalRow {
    WorkSignal signal;
    bool added = false;

    static QString symbol(WorkSignal::Severity severity);
    static QColor color(WorkSignal::Severity severity);
    // "Add task: <task>", "Added to Tasks", or empty without a suggested task.
    QString buttonText() const;
    QString buttonSymbol() const;
    bool canAdd() const { return signal.suggestedTask.has_value() && !added; }
    // Adds the suggested task (high priority for urgent findings, due now) once; false
    // when there is none or it was added already.
    bool add(SecretaryManager& secretary);
};

// The rows of a list of findings, identified by the finding's id: a row whose finding
// stays in the list keeps its added state.
class SignalRowModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role {
        DetailRole = Qt::UserRole + 1,
        SeverityRole,       // int of WorkSignal::Severity
        SuggestedTaskRole,  // text, or invalid
        AddedRole,          // bool
        ButtonTextRole,     // text, empty without a button
        IdRole,             // the finding's id
    };

    explicit SignalRowModel(SecretaryManager* secretary = nullptr, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    void setSignals(const QList<WorkSignal>& signals);
    const QList<SignalRow>& rows() const { return m_rows; }
    // Adds the row's suggested task; false when nothing was added.
    bool addTask(int row);

Q_SIGNALS:
    void taskAdded(const QString& title);

private:
    SecretaryManager& secretary() const;
    SecretaryManager* m_secretary;
    QList<SignalRow> m_rows;
};

// Paints a finding row; a click on its button adds the task.
class SignalRowDelegate : public ts::design::PaintedRowDelegate {
public:
    using PaintedRowDelegate::PaintedRowDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;
    // Where the button of a row drawn in `rect` sits (empty without a button).
    static QRect buttonRect(const QRect& rect, const QModelIndex& index, const QWidget* widget);
};

// A list of findings that is as tall as its rows (the screen scrolls), with the add
// action on Return, on a click of the row's button and in the context menu.
class SignalList : public QListView {
    Q_OBJECT
public:
    explicit SignalList(SecretaryManager* secretary = nullptr, QWidget* parent = nullptr);
    SignalRowModel* rowModel() const { return m_model; }
    void setSignals(const QList<WorkSignal>& signals);
    // Adds the suggested task of the row.
    bool addTask(int row);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void showMenu(const QPoint& pos);
    SignalRowModel* m_model;
};

namespace connections_ui {

// A list view that shows all of its rows at once; fitHeight() makes it as tall as them.
void prepareFullList(QListView* list, const QString& objectName);
// Runs `action` with the current row when Return or Enter is pressed in the list.
void onReturn(QListView* list, std::function<void(const QModelIndex&)> action);
void fitHeight(QListView* list);
// Shows or hides a section and has its parent lay it out again for its present rows.
void showSection(QWidget* section, bool shown);
// A section header: the symbol (when given) and the title.
QWidget* sectionHeader(const QString& title, const QString& symbol = {}, const QString& objectName = {});
// A secondary-colour caption under a section.
QLabel* footerLabel(const QString& text, const QString& objectName = {});
// Fills the screen with its title line (returned in *top) over a scrolled column it returns.
QVBoxLayout* screenColumn(QWidget* screen, const QString& title, QHBoxLayout** top);

}  // namespace connections_ui
