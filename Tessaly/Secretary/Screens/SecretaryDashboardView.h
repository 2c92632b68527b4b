#pragma once
// The Today dashboard: one scrolling column of cards that gathers the day (the
// "Don't forget" and command-centre cards, the daily briefing with its AI summary,
// statistics, what needs attention, "Plan My Day", quick actions, today's device
// calendar events, meetings, pending tasks and upcoming reminders), with a toolbar for
// the voice assistant, quick capture, the profile and a menu of new records. Each time it
// is shown it runs the model's appearance; lists pushed from it ("See All", capture)
// show over the column with a way back.
#include "Tessaly/Secretary/SecretaryRecords.h"

#include <QPointer>
#include <QWidget>
#include <functional>

class AppRouter;
class CalendarManager;
class DashboardSources;
class DisplaySettingsManager;
class QDialog;
class QHBoxLayout;
class QLabel;
class QScrollArea;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;
class SecretaryDashboardModel;
class SecretaryManager;

class SecretaryDashboardView : public QWidget {
    Q_OBJECT
public:
    explicit SecretaryDashboardView(QWidget* parent = nullptr);
    SecretaryDashboardView(SecretaryManager& secretary, CalendarManager& calendar, DashboardSources& sources,
                           AppRouter& router, DisplaySettingsManager& display, QWidget* parent = nullptr);
    ~SecretaryDashboardView() override;

    SecretaryDashboardModel& model() const { return *m_model; }
    // Whether cards wait for a later turn of the event loop to be built (anew).
    bool cardsPending() const { return m_rebuildPending; }
    // Whether the column shows what the stores hold: the secretary's lists are in, the
    // day's briefing is made, and every card in view is built for them (the AI summary and
    // the top cards fill in as their data comes; cards below the view's bottom, left by
    // the build before the window's first frame, come in the passes after it).
    bool showsContent() const;
    // The column's cards below the top ones, top first.
    QList<QWidget*> cards() const;
    // A widget at the trailing end of the toolbar, before the add menu (the profile button).
    void addTrailingToolbarWidget(QWidget* widget);

    // Views of other areas that the dashboard embeds or opens, by their names:
    // "DontForgetCard" and "CommandCenterSection" (cards at the top), "PlanMyDayView",
    // "MeetingPrepView" and "MeetingRecordingView" (given the meeting), "QuickCaptureView",
    // "VoiceCommandView" (sheets) and "CaptureView" (shown over the column). A dialog
    // opens as a sheet; `finish` closes what was opened. Without a factory a card is left
    // out and a sheet says that its screen is on its way.
    using ViewFactory = std::function<QWidget*(const Meeting* meeting, std::function<void()> finish)>;
    static void setViewFactory(const QString& name, ViewFactory factory);

    // The sheet or pushed screen opened last, while it is open.
    QWidget* presented() const { return m_presented.data(); }
    // Shows a screen over the column with a back button; back() returns to the column.
    void push(QWidget* screen, const QString& title);
    void back();

    // Actions of the toolbar, the quick actions and the cards.
    void showAddTask();
    void showAddMeeting();
    void showAddReminder();
    void showAddNote();
    void showEmailComposer();
    void showPlanMyDay();
    void showQuickCapture();
    void showVoiceAssistant();
    void showCapture();
    void prepare(const Meeting& meeting);
    void record(const Meeting& meeting);
    // The Life area (the "Life Score" card).
    void openLife();

Q_SIGNALS:
    // A pass of the cards' build is over; cardsPending() tells whether another follows.
    void cardsBuilt();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildToolbar(QVBoxLayout* page);
    void scheduleRebuild();
    // Builds the first card whose content changed, keeps the others as they are, and
    // leaves the next changed card to the next turn.
    void rebuild();
    // Every card at once, from the lists in memory.
    void buildAllNow();
    bool buildsFirstCardsAtOnce() const;
    QWidget* card(const QString& name, int spacing, QVBoxLayout** body);
    QWidget* briefingCard();
    QWidget* statisticsStrip();
    QWidget* attentionCard();
    QWidget* quickActions();
    QWidget* calendarCard();
    QWidget* meetingsCard();
    QWidget* tasksCard();
    QWidget* remindersCard();
    QHBoxLayout* cardHeader(const QString& title, std::function<void()> seeAll);
    // The widgets whose first paint after the cards show the day releases the AI briefing.
    QList<QWidget*> watchedForPaint() const;
    bool watchesPaint(QObject* watched) const;
    void unwatchPaint();
    void present(QDialog* sheet);
    void presentNamed(const QString& name, const QString& title, const Meeting* meeting = nullptr);

    SecretaryManager& m_secretary;
    CalendarManager& m_calendar;
    DashboardSources& m_sources;
    AppRouter& m_router;
    DisplaySettingsManager& m_display;
    SecretaryDashboardModel* m_model;
    QStackedWidget* m_stack;
    QScrollArea* m_scroll;
    QVBoxLayout* m_column;
    QList<QWidget*> m_topCards;
    QStringList m_topCardsToBuild;  // the top cards' views, by name, not built yet
    // The cards below the top ones, each with what it shows: one whose content is the
    // same at a rebuild stays in place, untouched.
    struct Card {
        QString name;
        QByteArray content;
        QPointer<QWidget> widget;
    };
    QList<Card> m_cards;
    int m_displayGeneration = 0;
    QHBoxLayout* m_trailing;
    QLabel* m_pushedTitle = nullptr;
    QWidget* m_pushedPage = nullptr;
    QPointer<QWidget> m_presented;
    bool m_rebuildPending = false;
    bool m_builtBelowFold = false;     // the last pass built a card below the view's bottom
    bool m_aiBriefingHeld = true;      // until the cards first show the day
    bool m_paintPending = false;       // what the cards changed on screen is not painted yet
    bool m_paintAwaited = false;       // the AI briefing waits for that paint
    bool m_buildAll = false;           // this pass builds every card in view, not one
    bool m_builtFromLists = false;     // a pass has run with the lists read
    bool m_belowViewPending = false;   // the pending pass is for cards below the view only
    bool m_appearanceStarted = false;  // the first appearance has made its briefing
};
