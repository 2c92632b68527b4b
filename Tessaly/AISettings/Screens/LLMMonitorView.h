#pragma once
// The AI usage monitor: a tab bar (Overview, Calendar, Providers, Failures) over a
// scrolling page built from the usage tracker's records, and a menu with the snapshot
// export, the time range and the clearing of every record. Nothing is cached: the page
// is rebuilt whenever the records, the tab or the time range change.
#include <QDateTime>
#include <QDialog>
#include <QWidget>
#include <functional>

class LLMUsageTracker;
class QAction;
class QActionGroup;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class QTabBar;
class QToolButton;
class QVBoxLayout;

// The sheet with the plain-text usage snapshot and a copy button.
class SnapshotPreviewView : public QDialog {
    Q_OBJECT
public:
    explicit SnapshotPreviewView(QString text, QWidget* parent = nullptr);
    const QString& text() const { return m_text; }
    bool copied() const { return m_copied; }
    QPushButton* copyButton() const { return m_copy; }
    // Copies through the protected clipboard; "Copied!" shows for 2 s after each press.
    void copy();

private:
    void setCopied(bool copied);

    QString m_text;
    bool m_copied = false;
    QPushButton* m_copy;
};

class LLMMonitorView : public QWidget {
    Q_OBJECT
public:
    explicit LLMMonitorView(LLMUsageTracker& tracker, QWidget* parent = nullptr);
    // The monitor over the shared tracker.
    explicit LLMMonitorView(QWidget* parent = nullptr);

    int tab() const { return m_tab; }
    void setTab(int tab);
    int timeRange() const { return m_timeRange; }
    void setTimeRange(int days);

    // The clock the calendar counts today by (tests); the system's by default.
    void setClockForTesting(std::function<QDateTime()> clock);

    void exportSnapshot();
    void clearAllData();
    SnapshotPreviewView* snapshotSheet() const { return m_snapshot; }
    QTabBar* tabBar() const { return m_tabs; }
    QToolButton* menuButton() const { return m_menuButton; }
    QWidget* page() const { return m_page; }

    // Opens the monitor in a window of its own over `parent`'s window.
    static LLMMonitorView* open(QWidget* parent);

private:
    void rebuild();
    QWidget* overviewTab();
    QWidget* calendarTab();
    QWidget* providersTab();
    QWidget* failuresTab();

    QDateTime now() const { return m_clock ? m_clock() : QDateTime::currentDateTime(); }

    LLMUsageTracker& m_tracker;
    std::function<QDateTime()> m_clock;
    int m_tab = 0;
    int m_timeRange = 30;
    QTabBar* m_tabs;
    QToolButton* m_menuButton;
    QActionGroup* m_ranges;
    QScrollArea* m_scroll;
    QWidget* m_page = nullptr;
    SnapshotPreviewView* m_snapshot = nullptr;
};
