#pragma once
// The health data section of Connected Apps: unavailable, connected (a summary of what
// was read, with Sync Now and Stop Using in its menu) or not connected (a connect
// button), decided afresh from the service at every change, followed by its error line.
#include <QDateTime>
#include <QWidget>
#include <optional>

class HealthDataService;
class QLabel;
class QPushButton;
class QToolButton;

class AppleHealthSection : public QWidget {
    Q_OBJECT
public:
    enum class State { unavailable, connected, notConnected };

    explicit AppleHealthSection(HealthDataService& health, QWidget* parent = nullptr);

    State state() const { return m_state; }
    QLabel* summaryLabel() const { return m_summary; }
    QLabel* nightsLabel() const { return m_nights; }
    QLabel* errorLabel() const { return m_error; }
    QPushButton* connectButton() const { return m_connect; }
    QToolButton* menuButton() const { return m_menuButton; }

    void connectHealth();
    void syncNow();
    void stopUsing();

    // "8,432 steps/day · 95 workout min this week · synced 5 minutes ago", leaving out
    // the parts without a value.
    static QString summaryLine(std::optional<double> averageSteps, bool hasWorkouts, double workoutMinutes,
                               const std::optional<QDateTime>& lastSync, const QDateTime& now,
                               const QString& locale = {});
    // "Added 2 nights of sleep you hadn't logged."; empty below 1.
    static QString nightsLine(int nights);

private:
    void refresh();

    HealthDataService& m_health;
    State m_state = State::notConnected;
    QWidget* m_unavailable;
    QWidget* m_connectedRow;
    QLabel* m_summary;
    QLabel* m_nights;
    QLabel* m_error;
    QPushButton* m_connect;
    QToolButton* m_menuButton;
};
