#pragma once
// The Planner section: a mode picker over Tasks (the unified task list, given by the
// window), Matrix, Timebox and Progress, the Quick Add button and the profile button.
// The mode is the integer preference shared with the Finance section's modes.
#include "Tessaly/Secretary/SecretaryRecords.h"

#include <QList>
#include <QWidget>
#include <optional>

class QAbstractButton;
class QLabel;
class QStackedWidget;
class SecretaryManager;
namespace ts {
class Preferences;
}

// The week's progress as a bar chart: for each of the last seven days (today last), the
// share of the tasks due that day that are done, over its bar; the day under it. A day
// with nothing due shows a dash, never a figure.
class PlannerProgressChart : public QWidget {
    Q_OBJECT
public:
    struct Sample {
        QString label;                   // "Mon" … "Today"
        std::optional<double> fraction;  // none: nothing was due that day
    };
    // The seven days up to `now`'s, from the tasks' due dates and completions.
    static QList<Sample> week(const QList<SecretaryTask>& tasks, const QDateTime& now);
    // "62%": the fraction as a whole percent, cut (not rounded).
    static QString percentText(double fraction);

    explicit PlannerProgressChart(QWidget* parent = nullptr);
    void setSamples(QList<Sample> samples);
    const QList<Sample>& samples() const { return m_samples; }
    // Whether any day had something due.
    bool hasData() const;
    QSize sizeHint() const override { return {420, 114}; }
    QSize minimumSizeHint() const override { return {280, 114}; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QList<Sample> m_samples;
};

class OrganizerTasksRoot : public QWidget {
    Q_OBJECT
public:
    inline static const QString modeKey = QStringLiteral("corvane.subtab");
    static QStringList modeTitles();  // Tasks, Matrix, Timebox, Progress
    static QStringList chronotypes();

    // `tasks` is the Tasks mode's screen and `trailing` the button at the end of the top
    // bar (both owned from here on); the secretary is the application's unless given.
    OrganizerTasksRoot(ts::Preferences& preferences, QWidget* tasks, QWidget* trailing,
                       SecretaryManager* secretary = nullptr, QWidget* parent = nullptr);

    // The stored mode as stored: any number that is not 1, 2 or 3 shows Tasks.
    int mode() const;
    // Stores the mode and shows it.
    void showMode(int mode);
    QString chronotype() const;
    // Opens the quick add sheet (the toolbar button does the same).
    class QuickAddSheet* openQuickAdd();

private:
    void showStoredMode();
    QWidget* makeMatrix();
    QWidget* makeTimebox();
    QWidget* makeProgress();

    ts::Preferences& m_preferences;
    SecretaryManager* m_secretary;
    QLabel* m_title;
    QStackedWidget* m_stack;
    QList<QAbstractButton*> m_modeButtons;
    QList<QAbstractButton*> m_chronotypeButtons;
    bool m_matrixBuilt = false;
    bool m_progressBuilt = false;
};
