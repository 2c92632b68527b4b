#pragma once
// The weekend planner: the forecast for the user's city, the two filters, what is already
// on the calendar, and suggestions per day and part of the day to plan as a reminder,
// mark done, shuffle and share. It keeps nothing itself: the weekend store holds the
// city, the filters, the forecast and the done marks; the secretary the reminders.
#include "Tessaly/Organizer/WeekendPlanner.h"

#include <QPointer>
#include <QSet>
#include <QWidget>
#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListView;
class QPushButton;
class QStandardItemModel;
class QVBoxLayout;
class WeekendStore;
struct Chore;

class WeekendPlannerView : public QWidget {
    Q_OBJECT
public:
    // What the screen reads besides the weekend store; empty functions read the shared
    // stores (budget plan, expenses and bills, chores, subscribed calendars, secretary).
    struct Sources {
        std::function<MonthlyBudget()> budget;
        std::function<QList<BudgetPlannerEngine::Spend>(const QDateTime& now)> spending;
        std::function<double(const QDateTime& now)> billsDue;
        std::function<QList<Chore>()> chores;
        std::function<QList<SourceItem>(const QDateTime& now)> upcomingEvents;  // 8 days from now
        std::function<void(const QWidget* from, const SecretaryReminder& reminder)> addReminder;
        std::function<QDateTime()> clock;
    };

    explicit WeekendPlannerView(QWidget* parent = nullptr);  // the shared stores
    WeekendPlannerView(WeekendStore& store, Sources sources, QWidget* parent = nullptr);

    QList<WeekendEngine::Pick> picks() const;
    QString shareText() const;
    bool isBudgetTight() const;
    int seed() const { return m_seed; }

    // The city look-up with the field's text as typed; it finishes even when the screen
    // has closed.
    void lookUpCity();
    void plan(const WeekendEngine::Pick& pick);
    void markDone(const WeekendEngine::Pick& pick);
    void shuffle();
    void share();

public Q_SLOTS:
    void refresh();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QDateTime now() const;
    QList<QDateTime> weekendDays() const;

    QPointer<WeekendStore> m_store;
    Sources m_sources;
    int m_seed = 0;
    QSet<QString> m_added;
    bool m_refreshedForecast = false;
    QLineEdit* m_city;
    QPushButton* m_set;
    QLabel* m_error;
    QVBoxLayout* m_weatherRows;
    QCheckBox* m_kids;
    QCheckBox* m_free;
    QLabel* m_tight;
    QWidget* m_calendar;
    QStandardItemModel* m_calendarModel;
    QListView* m_calendarList;
    QVBoxLayout* m_ideaRows;
};
