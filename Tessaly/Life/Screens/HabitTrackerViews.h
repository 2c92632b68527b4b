#pragma once
// The habit screens: the habit hub (today's progress, today's habits with their check
// buttons, the streak lines, AI suggestions), the add-habit form, the habit detail page
// with its statistics, coaching and delete, the statistic pill, and the row delegate the
// hub and the Today segment draw habits with.
#include "Tessaly/Design/Screens/DesignWidgets.h"
#include "Tessaly/Life/HabitRecords.h"

#include <QDialog>
#include <QPointer>
#include <QWidget>
#include <functional>

class HabitStreaksModel;
class HabitTracker;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListView;
class QPushButton;
class QTimeEdit;
class QToolButton;
class TodayHabitsModel;
namespace life_ui {
class AIRequestLine;
class FitListView;
class ScoreRing;
}  // namespace life_ui

// A figure with a symbol over a caption; pills in a row share it evenly.
class StatPill : public QWidget {
    Q_OBJECT
public:
    StatPill(const QString& icon, const QString& value, const QString& label, const QColor& color,
             QWidget* parent = nullptr);
    void setValue(const QString& value);
    QString value() const;
    QString label() const;

private:
    QLabel* m_value;
    QLabel* m_label;
};

// A habit's row: the check button (a green filled check when done today, an open circle
// in the habit's colour otherwise), the name (struck through when done) over the goal on
// one line, and the habit's symbol.
class HabitRowDelegate : public ts::design::PaintedRowDelegate {
public:
    static constexpr int rowHeight = 52;
    using PaintedRowDelegate::PaintedRowDelegate;
    // Where the check button lies within a row's rectangle.
    static QRect checkRect(const QRect& row);

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

// A list of today's habits: Space or the check button toggles today's completion, Return
// or a click elsewhere on a row calls `open`, Delete removes the selected habit.
life_ui::FitListView* makeTodayHabitsList(HabitTracker& tracker, TodayHabitsModel* model,
                                          std::function<void(const Habit&)> open, QWidget* parent = nullptr);

// The form that adds one habit at the front of the tracker's list.
class AddHabitView : public QDialog {
    Q_OBJECT
public:
    static const QStringList icons;
    static const QStringList colors;

    explicit AddHabitView(HabitTracker& tracker, QWidget* parent = nullptr);

    QLineEdit* nameField() const { return m_name; }
    QLineEdit* goalField() const { return m_goal; }
    QComboBox* categoryPicker() const { return m_category; }
    QComboBox* frequencyPicker() const { return m_frequency; }
    // Sunday first, as the calendar numbers weekdays (1 = Sunday).
    QCheckBox* dayBox(int weekday) const { return m_days.at(weekday - 1); }
    QWidget* daysRow() const { return m_daysRow; }
    QToolButton* iconButton(const QString& icon) const;
    QToolButton* colorButton(const QString& color) const;
    QCheckBox* reminderSwitch() const { return m_reminder; }
    QTimeEdit* reminderTimeEdit() const { return m_time; }
    QPushButton* saveButton() const { return m_save; }
    QPushButton* cancelButton() const { return m_cancel; }

    // The habit Save would add now.
    Habit habit() const;
    // Whether Save can run: a name (blanks count), and a day for a custom habit.
    bool canSave() const;
    void save();

private:
    void refresh();
    HabitTracker& m_tracker;
    QDateTime m_opened;
    QString m_icon = QStringLiteral("checkmark.circle");
    QString m_color = QStringLiteral("blue");
    QLineEdit* m_name;
    QLineEdit* m_goal;
    QComboBox* m_category;
    QComboBox* m_frequency;
    QWidget* m_daysRow;
    QList<QCheckBox*> m_days;
    QLabel* m_daysHint;
    QList<QToolButton*> m_iconButtons;
    QList<QToolButton*> m_colorButtons;
    QCheckBox* m_reminder;
    QWidget* m_timeRow;
    QTimeEdit* m_time;
    QPushButton* m_save;
    QPushButton* m_cancel;
};

// One habit's page: streaks and the 30-day rate, AI coaching, and delete.
class HabitDetailView : public QDialog {
    Q_OBJECT
public:
    HabitDetailView(HabitTracker& tracker, const Habit& habit, QWidget* parent = nullptr);

    const Habit& habit() const { return m_habit; }
    StatPill* currentPill() const { return m_current; }
    StatPill* bestPill() const { return m_best; }
    StatPill* ratePill() const { return m_rate; }
    QPushButton* coachingButton() const;
    life_ui::AIRequestLine* coaching() const { return m_coaching; }
    QPushButton* deleteButton() const { return m_delete; }

private:
    void refresh();
    HabitTracker& m_tracker;
    Habit m_habit;
    StatPill* m_current;
    StatPill* m_best;
    StatPill* m_rate;
    life_ui::AIRequestLine* m_coaching;
    QPushButton* m_delete;
};

// The habit hub.
class HabitTrackerHubView : public QWidget {
    Q_OBJECT
public:
    explicit HabitTrackerHubView(QWidget* parent = nullptr);  // the shared tracker
    explicit HabitTrackerHubView(HabitTracker& tracker, QWidget* parent = nullptr);

    QLabel* progressLine() const { return m_progressLine; }
    life_ui::ScoreRing* progressRing() const { return m_ring; }
    StatPill* streakPill() const { return m_streak; }
    StatPill* activePill() const { return m_active; }
    QWidget* todayCard() const { return m_todayCard; }
    QWidget* streaksCard() const { return m_streaksCard; }
    QWidget* emptyState() const { return m_empty; }
    QListView* todayList() const;
    QListView* streaksList() const;
    TodayHabitsModel* todayModel() const { return m_todayModel; }
    HabitStreaksModel* streaksModel() const { return m_streaksModel; }
    QPushButton* addButton() const { return m_add; }
    life_ui::AIRequestLine* suggestions() const { return m_suggestions; }

    void showAddHabit();
    void showDetail(const Habit& habit);
    // The add form or detail page while it is open.
    AddHabitView* addHabitSheet() const { return m_addSheet; }
    HabitDetailView* detailSheet() const { return m_detailSheet; }

private:
    void refresh();
    HabitTracker& m_tracker;
    TodayHabitsModel* m_todayModel;
    HabitStreaksModel* m_streaksModel;
    QLabel* m_progressLine;
    life_ui::ScoreRing* m_ring;
    StatPill* m_streak;
    StatPill* m_active;
    QWidget* m_todayCard;
    life_ui::FitListView* m_todayList;
    QWidget* m_streaksCard;
    life_ui::FitListView* m_streaksList;
    QWidget* m_empty;
    QPushButton* m_add;
    life_ui::AIRequestLine* m_suggestions;
    QPointer<AddHabitView> m_addSheet;
    QPointer<HabitDetailView> m_detailSheet;
};
