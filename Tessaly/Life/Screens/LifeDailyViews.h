#pragma once
// The Today segment and the views it is made of: the daily check-in card, today's habits
// with the starter chips, the water row, the suggested next actions and the coming-up
// items (item models drawn by delegates), the burnout card, the week's dots, the journal
// screen and the weekly goal check-in.
#include "Tessaly/Life/HabitRecords.h"
#include "Tessaly/Life/LifeTodayModels.h"
#include "Tessaly/Life/Screens/LifeScreenContext.h"
#include "Tessaly/Life/Screens/LifeScreenParts.h"
#include "Tessaly/Secretary/SecretaryRecords.h"

#include <QDialog>
#include <QPointer>
#include <QWidget>

class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QListView;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class TodayHabitsModel;

// The morning check-in or evening reflection.
class DailyCheckInCard : public QWidget {
    Q_OBJECT
public:
    DailyCheckInCard(DailyRitualStore& journal, HealthWellnessAgent& wellness, std::function<QDateTime()> clock,
                     QWidget* parent = nullptr);
    DailyCheckIn& checkIn() { return m_checkIn; }
    QPushButton* phaseButton(DailyCheckIn::Phase phase) const;
    QPushButton* moodButton(MoodLevel mood) const;
    QPushButton* energyButton(WellnessEnergyLevel energy) const;
    QDoubleSpinBox* sleepStepper() const { return m_sleep; }
    QComboBox* qualityPicker() const { return m_quality; }
    QLabel* sleepSummary() const { return m_sleepSummary; }
    QPlainTextEdit* intentionField() const { return m_intention; }
    QPlainTextEdit* gratitudeField() const { return m_gratitude; }
    QPlainTextEdit* reflectionField() const { return m_reflection; }
    QPushButton* saveButton() const { return m_save; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void refresh();
    void fillFields();
    DailyRitualStore& m_journal;
    HealthWellnessAgent& m_wellness;
    DailyCheckIn m_checkIn;
    QList<QPushButton*> m_phases;
    QList<QPushButton*> m_moods;
    QList<QPushButton*> m_energies;
    QWidget* m_sleepInputs;
    QLabel* m_sleepLabel;
    QDoubleSpinBox* m_sleep;
    QComboBox* m_quality;
    QLabel* m_sleepSummary;
    QPlainTextEdit* m_intention;
    QPlainTextEdit* m_gratitude;
    QPlainTextEdit* m_reflection;
    QPushButton* m_save;
    bool m_filling = false;
};

// Chips of texts in a grid of columns at least 140 wide; a chip calls `onTap` with its text.
class FlowChips : public QWidget {
    Q_OBJECT
public:
    FlowChips(const QStringList& items, std::function<void(const QString&)> onTap, QWidget* parent = nullptr);
    QPushButton* chip(const QString& text) const;
    int columns() const { return m_columns; }
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void relayout();
    QList<QPushButton*> m_chips;
    int m_columns = 0;
};

// Today's habits: their progress and rows, a note when none is due, or starter chips
// while there is no habit; Add Habit and the way to all habits.
class TodayHabitsCard : public QWidget {
    Q_OBJECT
public:
    // The six starter habits, in chip order.
    static const QList<Habit>& starterHabits();

    explicit TodayHabitsCard(HabitTracker& tracker, QWidget* parent = nullptr);
    QLabel* countLabel() const { return m_count; }
    QProgressBar* progressBar() const { return m_bar; }
    QListView* habitsList() const;
    QLabel* noneDueLabel() const { return m_noneDue; }
    FlowChips* starterChips() const { return m_chips; }
    QPushButton* addButton() const { return m_add; }
    QPushButton* allHabitsLink() const { return m_all; }
    void addStarter(const QString& name);

Q_SIGNALS:
    void openHabitsRequested();

private:
    void refresh();
    HabitTracker& m_tracker;
    TodayHabitsModel* m_model;
    QWidget* m_progress;
    QProgressBar* m_bar;
    QLabel* m_count;
    life_ui::FitListView* m_list;
    QLabel* m_noneDue;
    QWidget* m_starters;
    FlowChips* m_chips;
    QPushButton* m_add;
    QPushButton* m_all;
};

// Today's water against the goal, with a glass more or less.
class HydrationRow : public QWidget {
    Q_OBJECT
public:
    explicit HydrationRow(HealthWellnessAgent& wellness, QWidget* parent = nullptr);
    QLabel* label() const { return m_label; }
    QProgressBar* bar() const { return m_bar; }
    QPushButton* removeButton() const { return m_remove; }
    QPushButton* addButton() const { return m_add; }

private:
    void refresh();
    HealthWellnessAgent& m_wellness;
    QLabel* m_label;
    QProgressBar* m_bar;
    QPushButton* m_remove;
    QPushButton* m_add;
};

// The burnout-risk gauge, level, first three drivers and the suggestion.
class BurnoutCard : public QWidget {
    Q_OBJECT
public:
    explicit BurnoutCard(const BurnoutAssessment& assessment, QWidget* parent = nullptr);
    life_ui::ScoreRing* gauge() const { return m_gauge; }
    QLabel* levelLabel() const { return m_level; }
    QStringList driverTexts() const;
    QLabel* suggestionLabel() const { return m_suggestion; }

private:
    life_ui::ScoreRing* m_gauge;
    QLabel* m_level;
    QList<QLabel*> m_drivers;
    QLabel* m_suggestion;
};

// Seven dots for the last seven days, oldest first, filled on days with a check-in.
class WeekDots : public QWidget {
    Q_OBJECT
public:
    explicit WeekDots(QWidget* parent = nullptr);
    void setDays(const DaySet& days, const QDateTime& now);
    const LifeTodayText::WeekDots& dots() const { return m_dots; }
    QSize sizeHint() const override { return {280, 34}; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    LifeTodayText::WeekDots m_dots;
};

// The task an action adds: its suggestion cut to 200 characters, due now, high priority
// for an urgent action and medium otherwise.
SecretaryTask taskForAction(const WorkSignal& action, const QDateTime& now);

// The journal screen: streak, entry count and week dots, the searchable entries; Delete
// removes the selected entries.
class LifeJournalView : public QWidget {
    Q_OBJECT
public:
    LifeJournalView(DailyRitualStore& journal, std::function<QDateTime()> clock, QWidget* parent = nullptr);
    QLabel* streakLabel() const { return m_streak; }
    QLabel* countLabel() const { return m_count; }
    WeekDots* weekDots() const { return m_dots; }
    QLineEdit* searchField() const { return m_search; }
    QListView* list() const { return m_list; }
    JournalSearchModel* model() const { return m_filter; }
    life_ui::EmptyState* emptyState() const { return m_empty; }
    // Deletes the entries shown at these rows of the search result.
    void deleteRows(const QList<int>& rows);

private:
    void refresh();
    DailyRitualStore& m_journal;
    std::function<QDateTime()> m_clock;
    JournalListModel* m_source;
    JournalSearchModel* m_filter;
    QLabel* m_streak;
    QLabel* m_count;
    WeekDots* m_dots;
    QLineEdit* m_search;
    QListView* m_list;
    life_ui::EmptyState* m_empty;
};

// The weekly goal check-in.
class GoalCheckInSheet : public QDialog {
    Q_OBJECT
public:
    GoalCheckInSheet(LifeGoalStore& store, std::function<QDateTime()> clock, QWidget* parent = nullptr);
    GoalCheckIn& checkIn() { return m_checkIn; }
    // The "Now" field of a key result.
    QLineEdit* valueField(const QUuid& keyResult) const { return m_fields.value(keyResult); }
    QProgressBar* progressBar(const QUuid& keyResult) const { return m_bars.value(keyResult); }
    QPushButton* saveButton() const { return m_save; }
    QPushButton* cancelButton() const { return m_cancel; }
    life_ui::EmptyState* emptyState() const { return m_empty; }
    QStringList goalTitles() const;

private:
    void refresh();
    GoalCheckIn m_checkIn;
    std::function<QDateTime()> m_clock;
    QHash<QUuid, QLineEdit*> m_fields;
    QHash<QUuid, QProgressBar*> m_bars;
    QHash<QUuid, KeyResult> m_results;
    QStringList m_titles;
    life_ui::EmptyState* m_empty = nullptr;
    QLabel* m_hint;
    QPushButton* m_save;
    QPushButton* m_cancel;
};

// The Today segment.
class LifeTodayList : public life_ui::ListPage {
    Q_OBJECT
public:
    explicit LifeTodayList(LifeScreenContext context, QWidget* parent = nullptr);

    QLabel* streakLabel() const { return m_streak; }
    QLabel* habitsCountLabel() const { return m_habitsCount; }
    WeekDots* weekDots() const { return m_dots; }
    QLabel* focusLabel() const { return m_focus; }
    QPushButton* goalCheckInButton() const { return m_goalButton; }
    QListView* actionsList() const { return m_actionsList; }
    LifeActionsModel* actionsModel() const { return m_actions; }
    QLabel* actionsFooter() const { return m_actionsFooter; }
    QWidget* recoverySection() const { return m_recovery; }
    BurnoutCard* burnoutCard() const;
    QLabel* checkInHeader() const { return m_checkInHeader; }
    QWidget* checkInSummary() const { return m_summary; }
    DailyCheckInCard* checkInCard() const { return m_checkInCard; }
    QPushButton* editCheckInButton() const { return m_edit; }
    QLabel* checkInFooter() const { return m_checkInFooter; }
    TodayHabitsCard* habitsCard() const { return m_habitsCard; }
    HydrationRow* hydrationRow() const { return m_hydration; }
    QListView* comingUpList() const { return m_comingUpList; }
    ComingUpModel* comingUpModel() const { return m_comingUp; }
    QLabel* nothingComingUp() const { return m_nothingDue; }
    QPushButton* moreInLifeAdmin() const { return m_more; }
    GoalCheckInSheet* goalCheckInSheet() const { return m_goalSheet; }

    // The row buttons, as a click on them does.
    void addActionTask(int row);
    void setActionAside(int row);
    void markPaid(int row);
    void showGoalCheckIn();
    // A forced refresh of the figures, then of the connected sources (F5).
    void refreshNow();
    // Rebuilds from the hub's state of today and the preferences.
    void rebuild();

Q_SIGNALS:
    void openHabitsRequested();
    void openLifeAdminRequested();

private:
    void buildCheckIn();
    LifeScreenContext m_context;
    LifeActionsModel* m_actions;
    ComingUpModel* m_comingUp;
    QLabel* m_streak;
    QLabel* m_habitsCount;
    WeekDots* m_dots;
    QLabel* m_focus;
    ts::design::SymbolLabel* m_focusIcon;
    QPushButton* m_goalButton;
    life_ui::FitListView* m_actionsList;
    QLabel* m_actionsFooter;
    life_ui::ListSection* m_recovery;
    QPointer<BurnoutCard> m_burnout;
    QLabel* m_checkInHeader;
    life_ui::ListSection* m_checkInSection;
    QWidget* m_summary;
    QLabel* m_summaryTitle;
    QLabel* m_summaryMood;
    QLabel* m_summaryIntention;
    QLabel* m_summaryEvening;
    QPushButton* m_edit;
    QPointer<DailyCheckInCard> m_checkInCard;
    QLabel* m_checkInFooter;
    TodayHabitsCard* m_habitsCard;
    HydrationRow* m_hydration;
    life_ui::FitListView* m_comingUpList;
    QLabel* m_nothingDue;
    QPushButton* m_more;
    QPointer<GoalCheckInSheet> m_goalSheet;
    bool m_editing = false;
    std::optional<bool> m_done;
};
