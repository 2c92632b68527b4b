/*
 * Declares the widgets through which a BudgetManager's plans and an ExpenseTracker's expenses are
 * shown and edited. Screens that work on a store take it from their creator by reference or
 * pointer, so the store must outlive them. Plans and items, by contrast, are held by value: a
 * screen's copy does not follow a later change in the manager by itself and has to be read again.
 * The hub sits on top, with its pages in stacked widgets and guarded pointers to the screen or
 * sheet it has open.
 */
#pragma once
// The work budget screens: the hub with its four segments (this month's plan, all plans,
// this month's spending, reports), the new-plan and add-item sheets, the plan screen
// with its items, the item editor, the report sheet and the AI budget estimator.
#include "Tessaly/Documents/BudgetTrackerViews.h"
#include "Tessaly/Secretary/SecretaryRecords.h"

#include <QDialog>
#include <QPointer>
#include <QWidget>
#include <functional>

class ExpenseTracker;
class QAbstractItemDelegate;
class QComboBox;
class QLabel;
class QLineEdit;
class QListView;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QTabBar;

// Thin bar of value against total (empty for a total not above 0).
class BudgetProgressBar : public QWidget {
    Q_OBJECT
public:
    explicit BudgetProgressBar(QWidget* parent = nullptr);
    void set(double value, double total, const QColor& color);
    double fraction() const { return m_fraction; }
    QColor color() const { return m_color; }
    // Only a preference: a layout may give the bar another width or height, so painting has to go
    // by the actual size.
    QSize sizeHint() const override { return {200, 8}; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    double m_fraction = 0;
    QColor m_color;
};

// The newest expenses by date (equal dates keep the tracker's order), at most `limit`.
class RecentExpensesModel : public QAbstractListModel {
    Q_OBJECT
public:
    RecentExpensesModel(ExpenseTracker& tracker, qsizetype limit, QObject* parent = nullptr);
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    void refresh();
    // Held by reference, so the tracker must live longer than the model.
    ExpenseTracker& m_tracker;
    qsizetype m_limit;
    // The model's own copies: a change in the tracker does not show here until the rows are filled
    // again.
    QList<Expense> m_rows;
};

class NewBudgetPlanView : public QDialog {
    Q_OBJECT
public:
    explicit NewBudgetPlanView(BudgetManager& manager, QWidget* parent = nullptr);
    int month() const { return m_month; }
    int year() const { return m_year; }
    // Stores the plan and closes; unreadable total text does nothing.
    void create();

private:
    void refresh();
    BudgetManager& m_manager;
    int m_month;
    int m_year;
    QLineEdit* m_name;
    QLineEdit* m_total;
    QComboBox* m_years;
    QPushButton* m_create;
};

class AddBudgetItemView : public QDialog {
    Q_OBJECT
public:
    // The plan is named by its id, so the sheet carries no copy of it that could go stale. The
    // callable is kept in m_onDone, so whatever it captures must stay valid as long as the sheet
    // does.
    AddBudgetItemView(BudgetManager& manager, QUuid planId, std::function<void()> onDone, QWidget* parent = nullptr);
    void add();

private:
    BudgetManager& m_manager;
    QUuid m_planId;
    std::function<void()> m_onDone;
    QLineEdit* m_name;
    QLineEdit* m_amount;
    QComboBox* m_category;
    QPushButton* m_add;
};

class EditBudgetItemView : public QWidget {
    Q_OBJECT
public:
    // The item comes by value and is kept as m_item, so changing that copy changes nothing in the
    // manager until it is written back under planId.
    EditBudgetItemView(BudgetManager& manager, QUuid planId, BudgetItem item, QWidget* parent = nullptr);
    const BudgetItem& item() const { return m_item; }
    void save();

Q_SIGNALS:
    // Unlike the sheets, the editor is a plain widget and inherits no finished signal from
    // QDialog, so it declares one for its host.
    void finished();

private:
    void refresh();
    BudgetManager& m_manager;
    QUuid m_planId;
    BudgetItem m_item;
    QLineEdit* m_planned;
    QLineEdit* m_actual;
    QLabel* m_variance;
};

class BudgetPlanDetailView : public QWidget {
    Q_OBJECT
public:
    // `push` shows the item editor over the screen (its back returns here).
    BudgetPlanDetailView(BudgetManager& manager, BudgetPlan plan, std::function<void(QWidget*, QString)> push,
                         QWidget* parent = nullptr);
    const BudgetPlan& plan() const { return m_plan; }
    void reloadPlan();
    // Rows are positions, not ids, so they mean something only against the list they were read
    // from: once row 1 is gone, what was row 3 is row 2.
    void deleteItems(QList<int> rows);
    void showAdd();
    QListView* items() const { return m_items; }

protected:
    // Qt sends this each time the hidden screen is shown again, not just once after construction.
    void showEvent(QShowEvent* event) override;
    // Runs before the watched object gets the event; answering true keeps the event from it.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refresh();
    BudgetManager& m_manager;
    BudgetPlan m_plan;
    std::function<void(QWidget*, QString)> m_push;
    BudgetItemListModel* m_model;
    QLabel* m_budget;
    QLabel* m_spent;
    QLabel* m_header;
    QListView* m_items;
};

// Holds finished text rather than a plan, so an open preview keeps the report as it was made.
class ReportPreviewView : public QDialog {
    Q_OBJECT
public:
    explicit ReportPreviewView(QString reportText, QWidget* parent = nullptr);
    const QString& reportText() const { return m_text; }

private:
    QString m_text;
};

class AIBudgetEstimatorView : public QWidget {
    Q_OBJECT
public:
    explicit AIBudgetEstimatorView(LLMClient& llm, QWidget* parent = nullptr);
    // Dereferences without a check, and m_estimator has no initializer, so the constructor must
    // have set it.
    BudgetEstimator& estimator() const { return *m_estimator; }
    void estimate();

private:
    void refresh();
    BudgetEstimator* m_estimator;
    QPlainTextEdit* m_description;
    QPushButton* m_estimate;
    QLabel* m_result;
};

class BudgetTrackerHubView : public QWidget {
    Q_OBJECT
public:
    // The pointers start null, so whoever fills the struct by hand must set those the hub will
    // use.
    struct Services {
        BudgetManager* manager = nullptr;
        ExpenseTracker* expenses = nullptr;
        LLMClient* llm = nullptr;
        // The secretary's expense row; a plain row when empty.
        std::function<QAbstractItemDelegate*(QObject* parent)> expenseRow;
        static Services application();
    };
    static constexpr qsizetype overviewItemCount = 8;
    static constexpr qsizetype recentExpenseCount = 15;

    explicit BudgetTrackerHubView(Services services, QWidget* parent = nullptr);

    int tab() const;
    void setTab(int tab);
    void showNewPlan();
    void showReport(const BudgetPlan& plan);
    void openPlan(const BudgetPlan& plan);
    void openEstimator();
    // A screen over the hub with a back button; back() returns.
    void push(QWidget* screen, const QString& title);
    void back();
    // Null when no screen is held, and also once the held screen has been destroyed, since
    // QPointer clears itself.
    QWidget* pushed() const { return m_pushed.data(); }
    QDialog* sheet() const { return m_sheet.data(); }

private:
    void refresh();
    QWidget* buildOverview();
    QWidget* buildPlanning();
    QWidget* buildExpenses();
    QWidget* buildReports();
    QWidget* emptyState(const char* name, const QString& title);

    Services m_services;
    QTabBar* m_tabs = nullptr;
    QStackedWidget* m_pages = nullptr;
    QStackedWidget* m_stack = nullptr;
    QPointer<QWidget> m_pushedPage;
    QPointer<QWidget> m_pushed;
    // An entry turns null when its screen is destroyed but stays in the list, so the length can
    // exceed the number of live screens.
    QList<QPointer<QWidget>> m_pushedTrail;
    QPointer<QDialog> m_sheet;
    // overview
    QWidget* m_overviewEmpty = nullptr;
    QWidget* m_planCard = nullptr;
    QLabel* m_monthLabel = nullptr;
    QLabel* m_planName = nullptr;
    QLabel* m_total = nullptr;
    QLabel* m_plannedText = nullptr;
    BudgetProgressBar* m_plannedBar = nullptr;
    QLabel* m_spentText = nullptr;
    BudgetProgressBar* m_spentBar = nullptr;
    QLabel* m_remaining = nullptr;
    QLabel* m_itemCount = nullptr;
    BudgetItemListModel* m_overviewItems = nullptr;
    QListView* m_overviewList = nullptr;
    // planning, expenses, reports
    QWidget* m_planningEmpty = nullptr;
    BudgetPlanListModel* m_plans = nullptr;
    QListView* m_planList = nullptr;
    QLabel* m_monthTotal = nullptr;
    QListView* m_expenseList = nullptr;
    QListView* m_reportList = nullptr;
};
