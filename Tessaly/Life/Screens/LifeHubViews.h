#pragma once
// The Life section: the life hub with its five segments (Today, Plan, Areas, Progress,
// Profile) over a stack of the screens opened from them, the segment picker that every
// segment shows first, the feature row label, the Profile and Progress segments, the Go
// menu's "Life" submenu and the "tessaly://life/…" links.
#include "Tessaly/Life/LifeAreas.h"
#include "Tessaly/Life/LifeHubSegment.h"
#include "Tessaly/Life/Screens/LifeScreenContext.h"
#include "Tessaly/Life/Screens/LifeScreenParts.h"

#include <QColor>
#include <QPointer>
#include <QUrl>
#include <QWidget>
#include <functional>

class AppRouter;
class DisplaySettingsManager;
class HabitTrackerHubView;
class LifeAdminHubView;
class LifeAutopilotView;
class LifeGoalDetailView;
class LifeGoalsView;
class LifeInsightsView;
class LifeJournalView;
class LifeWeeklyReviewView;
class WellnessHubView;
class QButtonGroup;
class QHBoxLayout;
class QLabel;
class QMenu;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;
class TessalyIntelligenceHub;
namespace ts {
class Preferences;
}
namespace ts::design {
class SymbolLabel;
}

// "Life section": one button per segment, bound to "life.segment"; every picker follows a
// change made anywhere. Left and Right move between the segments.
class LifeSegmentPicker : public QWidget {
    Q_OBJECT
public:
    explicit LifeSegmentPicker(ts::Preferences& preferences, QWidget* parent = nullptr);
    LifeHubSegment segment() const;
    QPushButton* button(LifeHubSegment segment) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void sync();
    ts::Preferences& m_preferences;
    QButtonGroup* m_group;
};

// An entry row's label: a symbol in a colour beside a title over a subtitle, scaled by
// the display settings as they change.
class FeatureRowLabel : public QWidget {
    Q_OBJECT
public:
    struct Metrics {
        double titleSize;     // 17 × font scale
        double subtitleSize;  // 12 × font scale
        double spacing;       // 2 × zoom
        double iconSize;      // 20 × icon scale
        double iconFrame;     // 30 × icon scale
        bool operator==(const Metrics&) const = default;
    };
    static Metrics metricsFor(double fontScale, double iconScale, double zoomLevel);

    FeatureRowLabel(const QString& icon, const QString& title, const QString& subtitle, const QColor& color,
                    DisplaySettingsManager& display, QWidget* parent = nullptr);
    Metrics metrics() const;
    QLabel* titleLabel() const { return m_title; }
    QLabel* subtitleLabel() const { return m_subtitle; }
    ts::design::SymbolLabel* iconLabel() const { return m_icon; }
    QVBoxLayout* textStack() const { return m_stack; }

private:
    void restyle();
    DisplaySettingsManager& m_display;
    ts::design::SymbolLabel* m_icon;
    QLabel* m_title;
    QLabel* m_subtitle;
    QVBoxLayout* m_stack;
};

// The Profile segment: the picker, the planner's chronotype and the button that opens
// the root window's settings.
class LifeProfileSettingsSubTabView : public life_ui::ListPage {
    Q_OBJECT
public:
    LifeProfileSettingsSubTabView(ts::Preferences& preferences, std::function<void()> openSettings,
                                  QWidget* parent = nullptr);
    QLabel* traitsCaption() const { return m_traits; }
    QPushButton* openSettingsButton() const { return m_open; }
    // "Chronotype: " and the stored planner chronotype (its default when unset).
    static QString traitsText(const ts::Preferences& preferences);

private:
    ts::Preferences& m_preferences;
    QLabel* m_traits;
    QPushButton* m_open;
};

// The Progress segment: the life score on a ring with its automaticity heading, the fixed
// 66-day curve, and the research behind it with a way into the habits.
class LifeProgressScienceView : public life_ui::ListPage {
    Q_OBJECT
public:
    LifeProgressScienceView(TessalyIntelligenceHub& hub, ts::Preferences& preferences, QWidget* parent = nullptr);
    life_ui::ScoreRing* ring() const { return m_ring; }
    QLabel* heading() const { return m_heading; }
    QPushButton* habitsLink() const { return m_habits; }
    QWidget* chart() const { return m_chart; }
    // Shows a life score (the hub's, on every refresh); none while nothing is logged.
    void showScore(std::optional<int> score);
    // The chart's columns, "D1 12%", as drawn.
    QStringList chartColumns() const;

Q_SIGNALS:
    void openHabitsRequested();

private:
    TessalyIntelligenceHub& m_hub;
    life_ui::ScoreRing* m_ring;
    QLabel* m_heading;
    QWidget* m_chart;
    QPushButton* m_habits;
};

// The root of the Life section.
class LifeHubView : public QWidget {
    Q_OBJECT
public:
    using Segment = LifeHubSegment;

    explicit LifeHubView(QWidget* parent = nullptr);  // the shared instances
    explicit LifeHubView(LifeScreenContext context, QWidget* parent = nullptr);

    const LifeScreenContext& context() const { return m_context; }
    Segment segment() const { return m_segment; }
    // The shown segment's content (its first child is the picker).
    QWidget* segmentContent() const { return m_content; }
    // A widget at the trailing end of the title bar (the profile button).
    void addTrailingToolbarWidget(QWidget* widget);

    // Screens opened from the segments show over them, each with a way back.
    void push(QWidget* screen, const QString& title);
    void back();
    // The screen on top of the segments, or none.
    QWidget* topScreen() const;
    // The hub that shows `widget`, or none.
    static LifeHubView* enclosing(const QWidget* widget);

    // A path of a "tessaly://life/…" link: a segment's name in lower case ("progress")
    // or a screen: "habits", "habits/new" (the add form), "habits/ID" (a habit's page),
    // "wellness", "wellness/mood", "wellness/sleep", "wellness/checkin" (its logs),
    // "journal", "goal-checkin" (over Today), "admin", "admin/SECTION", "admin/SECTION/new",
    // "goals", "goals/new" (the editor), "goals/ID" (a goal's page), "review" (the weekly
    // review), "insights", "autopilot".
    // False, and nothing changes, for a path it does not know.
    bool openPath(const QStringList& path);
    static bool isKnownPath(const QStringList& path);
    // The habits hub, over the segments.
    HabitTrackerHubView* openHabits();
    // The wellness hub, over the segments.
    WellnessHubView* openWellness();
    LifeJournalView* openJournal();
    LifeAdminHubView* openLifeAdmin();
    LifeGoalsView* openGoals();
    // Over whatever is open (the goals list).
    LifeGoalDetailView* openGoal(const QUuid& id);
    LifeWeeklyReviewView* openWeeklyReview();
    LifeInsightsView* openInsights();
    LifeAutopilotView* openAutopilot();
    // An area of the areas grid over the segments: the life screens here, the others from
    // the context's areaScreen, an empty state naming the area when that gives none.
    QWidget* openArea(LifeArea area);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void showSegment();
    QWidget* makeSegment(Segment segment);

    LifeScreenContext m_context;
    Segment m_segment = Segment::today;
    QStackedWidget* m_stack;
    QVBoxLayout* m_rootColumn;
    QHBoxLayout* m_trailing;
    QPointer<QWidget> m_content;
    QList<QWidget*> m_pushed;
};

// The Go menu's "Life" submenu: one item per segment (Ctrl+Alt+1…5) that shows the Life
// section on that segment; the current segment is checked.
QMenu* makeLifeSegmentMenu(ts::Preferences& preferences, std::function<void()> showLife, QWidget* parent);

// "tessaly://life/PATH": shows the Life section, then the segment or screen PATH names.
// False for other links, and for a bare "tessaly://life" (the area link).
bool openLifeLink(const QUrl& url, AppRouter& router, QWidget* root);
