#pragma once
// The coach screens: the Plan segment, the weekly review, the goals list with its editor,
// a goal's page, life insights and the autopilot switches.
#include "Tessaly/Assistant/TodayAIFeatures.h"
#include "Tessaly/Life/AIGoalPlan.h"
#include "Tessaly/Life/LifeCoach.h"
#include "Tessaly/Life/Screens/LifeScreenContext.h"
#include "Tessaly/Life/Screens/LifeScreenParts.h"

#include <QAbstractListModel>
#include <QDialog>
#include <QHash>
#include <QPointer>
#include <QSet>
#include <QWidget>
#include <functional>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QListView;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class FeatureRowLabel;

// The goals in store order for a list: title, on-track mark, progress and the caption.
class LifeGoalListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { IdRole = Qt::UserRole + 1, OnTrackRole, ProgressRole, CaptionRole };
    LifeGoalListModel(LifeGoalStore& store, std::function<QDateTime()> clock, QObject* parent = nullptr);
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    LifeGoalStore& m_store;
    std::function<QDateTime()> m_clock;
};

// The Plan segment of the life hub.
class LifePlanList : public life_ui::ListPage {
    Q_OBJECT
public:
    explicit LifePlanList(LifeScreenContext context, QWidget* parent = nullptr);
    QPushButton* checkInButton() const { return m_checkIn; }
    FeatureRowLabel* checkInLabel() const { return m_checkInLabel; }
    // One per shown goal, nearest target date first.
    QList<QPushButton*> goalRows() const { return m_goalRows; }
    QPushButton* goalsLink() const { return m_goalsLink; }
    FeatureRowLabel* journalLabel() const { return m_journalLabel; }
    void showGoalCheckIn();

Q_SIGNALS:
    void openGoalsRequested();
    void openWeeklyReviewRequested();
    void openJournalRequested();
    void openInsightsRequested();

private:
    void rebuild();
    QPushButton* entry(const QString& name, const QString& symbol, const QString& title, const QString& subtitle,
                       const QColor& color, FeatureRowLabel** label = nullptr);
    LifeScreenContext m_context;
    QWidget* m_body;
    QPushButton* m_checkIn = nullptr;
    FeatureRowLabel* m_checkInLabel = nullptr;
    QList<QPushButton*> m_goalRows;
    QPushButton* m_goalsLink = nullptr;
    FeatureRowLabel* m_journalLabel = nullptr;
    QPointer<QDialog> m_sheet;
};

// The AI weekly review: start, working, or the review with Save, Copy and Delete.
class LifeWeeklyReviewView : public QWidget {
    Q_OBJECT
public:
    using Generate = std::function<QCoro::Task<AIWeeklyReview>()>;
    // `generate` unset: the week's text through the shared AI engine.
    explicit LifeWeeklyReviewView(LifeScreenContext context, Generate generate = {}, QWidget* parent = nullptr);
    QPushButton* createButton() const { return m_create; }
    QLabel* descriptionLabel() const { return m_description; }
    QWidget* loadingState() const { return m_loading; }
    QWidget* reviewState() const { return m_review; }
    QStackedWidget* states() const { return m_states; }
    bool isLoading() const { return m_isLoading; }
    const std::optional<AIWeeklyReview>& review() const { return m_result; }
    void createReview();
    static const QString systemText;

private:
    QCoro::Task<> generate();
    void showState();
    void fillReview();
    LifeScreenContext m_context;
    Generate m_generate;
    std::optional<AIWeeklyReview> m_result;
    bool m_isLoading = false;
    std::optional<QString> m_error;
    QStackedWidget* m_states;
    QWidget* m_start;
    QLabel* m_description;
    QPushButton* m_create;
    QWidget* m_loading;
    life_ui::ListPage* m_review;
};

// The week in plain text for the weekly review.
QString weeklyContextText(const LifeScreenContext& context);

// A new goal's form: title, area, why and target date; Save upserts it.
class GoalEditor : public QDialog {
    Q_OBJECT
public:
    GoalEditor(LifeGoal goal, LifeGoalStore& store, const QDateTime& now, QWidget* parent = nullptr);
    QLineEdit* titleField() const { return m_title; }
    QComboBox* areaPicker() const { return m_area; }
    QPlainTextEdit* whyField() const { return m_why; }
    QDateEdit* datePicker() const { return m_date; }
    QPushButton* saveButton() const { return m_save; }
    QPushButton* cancelButton() const { return m_cancel; }
    LifeGoal goal() const;

private:
    void save();
    LifeGoal m_goal;
    LifeGoalStore& m_store;
    QLineEdit* m_title;
    QComboBox* m_area;
    QPlainTextEdit* m_why;
    QDateEdit* m_date;
    QPushButton* m_save;
    QPushButton* m_cancel;
};

// The goals list: rows open a goal, Add starts one in the editor, Delete removes with Undo.
class LifeGoalsView : public QWidget {
    Q_OBJECT
public:
    explicit LifeGoalsView(LifeScreenContext context, QWidget* parent = nullptr);
    QListView* list() const { return m_list; }
    LifeGoalListModel* model() const { return m_model; }
    life_ui::EmptyState* emptyState() const { return m_empty; }
    QPushButton* addButton() const { return m_add; }
    GoalEditor* editor() const { return m_editor; }
    // Opens the editor on a blank goal.
    GoalEditor* addGoal();
    void deleteRows(const QList<int>& rows);

Q_SIGNALS:
    void openGoalRequested(const QUuid& id);

private:
    void sync();
    LifeScreenContext m_context;
    LifeGoalListModel* m_model;
    QListView* m_list;
    life_ui::EmptyState* m_empty;
    QPushButton* m_add;
    QPointer<GoalEditor> m_editor;
};

// One goal: progress, key results with steppers, milestones, and the AI plan.
class LifeGoalDetailView : public life_ui::ListPage {
    Q_OBJECT
public:
    LifeGoalDetailView(LifeScreenContext context, QUuid goalId, GoalPlanAsk ask = {}, QWidget* parent = nullptr);
    const QUuid& goalId() const { return m_goalId; }
    QPushButton* planButton() const { return m_planButton; }
    QProgressBar* summaryBar() const { return m_summary; }
    QPushButton* stepUp(const QUuid& keyResult) const { return m_up.value(keyResult); }
    QPushButton* stepDown(const QUuid& keyResult) const { return m_down.value(keyResult); }
    QLabel* stepperLabel(const QUuid& keyResult) const { return m_stepLabels.value(keyResult); }
    QPushButton* milestoneButton(const QString& milestone) const { return m_milestones.value(milestone); }
    QPushButton* actionButton(const QString& action) const { return m_actions.value(action); }
    QPushButton* habitButton(const QString& habit) const { return m_habits.value(habit); }
    QStringList sectionHeaders() const;
    bool isWorking() const { return m_isWorking; }
    const std::optional<QString>& error() const { return m_error; }
    void buildPlan();
    void step(const QUuid& keyResult, int direction);
    void addTask(const QString& action);
    void addHabit(const QString& habit);

Q_SIGNALS:
    void titleChanged(const QString& title);

private:
    QCoro::Task<> requestPlan();
    void rebuild();
    int goalIndex() const;
    LifeScreenContext m_context;
    QUuid m_goalId;
    GoalPlanAsk m_ask;
    std::optional<AIGoalPlan> m_plan;
    bool m_isWorking = false;
    std::optional<QString> m_error;
    QSet<QString> m_addedActions;
    QSet<QString> m_addedHabits;
    QWidget* m_body;
    QPushButton* m_planButton = nullptr;
    QProgressBar* m_summary = nullptr;
    QProgressBar* m_busy;
    QHash<QUuid, QPushButton*> m_up;
    QHash<QUuid, QPushButton*> m_down;
    QHash<QUuid, QLabel*> m_stepLabels;
    QHash<QString, QPushButton*> m_milestones;
    QHash<QString, QPushButton*> m_actions;
    QHash<QString, QPushButton*> m_habits;
};

// Life insights: the score card, what lifts the mood, the AI life plan and the signals.
class LifeInsightsView : public life_ui::ListPage {
    Q_OBJECT
public:
    // `request` unset: the application's life-plan request.
    explicit LifeInsightsView(LifeScreenContext context, LifeCoach::LifePlanRequest request = {},
                              QWidget* parent = nullptr);
    QPushButton* planButton() const { return m_planButton; }
    QPushButton* refreshButton() const { return m_refresh; }
    QPushButton* addButton(const QString& signalId, int occurrence = 0) const;
    QStringList sectionHeaders() const;
    QStringList moodRows() const;
    bool isWorking() const { return m_isWorking; }
    const std::optional<QString>& error() const { return m_error; }
    const std::optional<LifeCoach::LifePlan>& plan() const { return m_plan; }
    void getLifePlan();
    void addSuggestedTask(const WorkSignal& signal);

protected:
    void showEvent(QShowEvent* event) override;

private:
    QCoro::Task<> requestPlan(QList<WorkSignal> signals, QList<LifeCorrelation> correlations);
    void rebuild();
    LifeScreenContext m_context;
    LifeCoach::LifePlanRequest m_request;
    std::optional<LifeCoach::LifePlan> m_plan;
    bool m_isWorking = false;
    std::optional<QString> m_error;
    QSet<QString> m_added;
    QWidget* m_body;
    QPushButton* m_planButton = nullptr;
    QPushButton* m_refresh;
    QProgressBar* m_busy;
    QList<QPair<QString, QPushButton*>> m_addButtons;
};

// The autopilot's six switches, Update Autopilot, its status and what was scheduled.
class LifeAutopilotView : public life_ui::ListPage {
    Q_OBJECT
public:
    // `applier` unset: plans from a fresh life snapshot and schedules at the notification centre.
    explicit LifeAutopilotView(LifeScreenContext context, LifeCoach::AutopilotApplier* applier = nullptr,
                               QWidget* parent = nullptr);
    QCheckBox* toggle(const QString& key) const { return m_switches.value(key); }
    QPushButton* updateButton() const { return m_update; }
    QLabel* statusLabel() const { return m_status; }
    QListView* scheduledList() const { return m_list; }
    QWidget* scheduledSection() const { return m_section; }
    LifeCoach::AutopilotApplier* applier() const { return m_applier; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void showResult();
    LifeScreenContext m_context;
    LifeCoach::AutopilotApplier* m_applier;
    QHash<QString, QCheckBox*> m_switches;
    QPushButton* m_update;
    QLabel* m_status;
    QWidget* m_section;
    QListView* m_list;
    class QStandardItemModel* m_model;
};
