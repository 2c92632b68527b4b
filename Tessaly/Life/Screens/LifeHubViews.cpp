/*
 * Builds the Life screen: a root page that shows one of five segments, with further screens pushed
 * over it. The chosen segment lives in the preferences: the picker, the Life menu and links write
 * it there, and the hub rebuilds its content when the preference's change signal arrives. Links
 * turn into a path of words that openPath() walks, opening a screen and then its detail. A link
 * that comes before a hub exists waits in a shared pending path, which the hub's show event takes.
 * Screens opened by path or by a segment's signals go through the same open methods, which hand
 * them to push().
 */
#include "Tessaly/Life/Screens/LifeHubViews.h"

#include "System/Preferences/Preferences.h"
#include "Tessaly/ChiefOfStaff/DayPlannerSettings.h"
#include "Tessaly/Design/DesignSystem.h"
#include "Tessaly/Design/DisplaySettingsManager.h"
#include "Tessaly/Design/Screens/DesignWidgets.h"
#include "Tessaly/Design/Screens/DisplayScaler.h"
#include "Tessaly/Design/Screens/PushedScreens.h"
#include "Tessaly/Life/AppRouter.h"
#include "Tessaly/Life/HabitTracker.h"
#include "Tessaly/Life/LifeAnalyzer.h"
#include "Tessaly/Life/LifeGoalStore.h"
#include "Tessaly/Life/Screens/HabitTrackerViews.h"
#include "Tessaly/Life/Screens/LifeAdminViews.h"
#include "Tessaly/Life/Screens/LifeAreasGrid.h"
#include "Tessaly/Life/Screens/LifeCoachViews.h"
#include "Tessaly/Life/Screens/LifeDailyViews.h"
#include "Tessaly/Life/Screens/WellnessViews.h"
#include "Tessaly/Life/TessalyIntelligenceHub.h"
#include "Tessaly/Navigation/ScreenLinks.h"

#include <QActionGroup>
#include <QApplication>
#include <QButtonGroup>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <cmath>

using namespace ts::design;
using namespace life_ui;

namespace {

// Rounds to whole pixels, halves away from zero, and raises negative results to 0, since layout
// spacings and widths take ints: 37.5 gives 38 and -3.2 gives 0.
int px(double v) { return std::max(0, int(std::lround(v))); }

// A screen path waiting for the hub that a link asked for (the hub is built once its
// section shows).
QStringList& pendingPath() {
    // One path for the whole process, written by openLifeLink() and emptied by
    // LifeHubView::showEvent(). It holds a single link, so a second one arriving before the hub
    // shows replaces the first.
    static QStringList path;
    return path;
}

// The 66-day curve: per column the percentage, a rounded bar (purple to indigo) of the
// column's height and its label.
class CurveChart : public QWidget {
public:
    void setBars(QList<LifeHub::CurveBar> bars) {
        m_bars = std::move(bars);
        update();
    }
    const QList<LifeHub::CurveBar>& bars() const { return m_bars; }
    CurveChart() {
        setObjectName(QStringLiteral("automaticityChart"));
        setMinimumHeight(118);
        setAccessibleName(QStringLiteral("66-day habit automaticity trajectory"));
    }
    QSize sizeHint() const override { return {420, 118}; }

protected:
    // Splits the width into equal columns with 10 between them. At a width of 420 with five bars a
    // column is (420 - 40) / 5 = 76 wide, so the second starts at x = 86.
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const auto& bars = m_bars;
        const QFont small = designFont(10, QFont::DemiBold);
        const QFont label = designFont(10);
        const double textHeight = QFontMetricsF(small).height();
        const double spacing = 10, inset = 4;
        const double columnWidth = (width() - spacing * (bars.size() - 1)) / double(bars.size());
        // The y on which the bars stand. It leaves room beneath for the 4-pixel gap, one line of
        // label text and the inset. Bar heights are used as pixels and are not scaled to the
        // widget, so a taller widget adds space above the bars.
        const double bottom = height() - inset - textHeight - 4;
        for (qsizetype i = 0; i < bars.size(); ++i) {
            const auto& bar = bars.at(i);
            const double x = i * (columnWidth + spacing);
            // The bar takes the middle 70% of its column, while both texts use the full column
            // width: in a 76-wide column the bar is 53.2 wide and its percentage may spread over
            // all 76.
            const QRectF barRect(x + columnWidth * 0.15, bottom - bar.height(), columnWidth * 0.7, bar.height());
            QLinearGradient fill(barRect.topLeft(), barRect.bottomLeft());
            fill.setColorAt(0, systemPurple());
            fill.setColorAt(1, systemIndigo());
            QPainterPath path;
            path.addRoundedRect(barRect, 6, 6);
            p.fillPath(path, fill);
            p.setFont(small);
            p.setPen(readableText(systemPurple(), palette()));
            p.drawText(QRectF(x, barRect.top() - 4 - textHeight, columnWidth, textHeight), Qt::AlignCenter,
                       bar.percentText());
            p.setFont(label);
            p.setPen(secondaryLabel(palette()));
            p.drawText(QRectF(x, bottom + 4, columnWidth, textHeight), Qt::AlignCenter, bar.label);
        }
    }

private:
    // Gives the chart bars to draw before the first setBars() call.
    QList<LifeHub::CurveBar> m_bars = LifeHub::automaticityCurve();
};

}  // namespace

// ---- LifeSegmentPicker -------------------------------------------------------------------

LifeSegmentPicker::LifeSegmentPicker(ts::Preferences& preferences, QWidget* parent)
    : QWidget(parent), m_preferences(preferences), m_group(new QButtonGroup(this)) {
    setObjectName(QStringLiteral("lifeSegmentPicker"));
    setAccessibleName(QStringLiteral("Life section"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // The enum value serves as the button's group id, which lets segment() and button() convert
    // between the two with plain casts.
    for (LifeHubSegment segment : ts::allCases<LifeHubSegment>()) {
        auto* button = new QPushButton(ts::displayText(segment));
        button->setObjectName(QStringLiteral("segment.") + ts::displayText(segment));
        button->setCheckable(true);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // The arrow keys are pressed on the focused button, not on the picker, so eventFilter()
        // has to watch each button.
        button->installEventFilter(this);
        m_group->addButton(button, int(segment));
        row->addWidget(button);
    }
    // idClicked reports clicks by the user, not setChecked(), so sync() can check a button without
    // writing the preference again. The click just stores the choice; the hub reacts to the
    // preference.
    connect(m_group, &QButtonGroup::idClicked, this,
            [this](int id) { LifeHub::storeSegment(m_preferences, static_cast<LifeHubSegment>(id)); });
    // Keeps this picker right when the segment is changed elsewhere, such as from the menu or a
    // link.
    connect(&preferences, &ts::Preferences::changed, this, [this](const QString& key) {
        if (key == LifeHub::segmentKey) sync();
    });
    sync();
}

// Relies on a checked button, as checkedId() is -1 without one. The constructor's sync() checks
// the first, and the exclusive group then keeps one checked.
LifeHubSegment LifeSegmentPicker::segment() const { return static_cast<LifeHubSegment>(m_group->checkedId()); }

// The cast holds because the constructor puts nothing but QPushButtons into the group. The result
// is null for a value that has no button.
QPushButton* LifeSegmentPicker::button(LifeHubSegment segment) const {
    return static_cast<QPushButton*>(m_group->button(int(segment)));
}

void LifeSegmentPicker::sync() { button(LifeHub::storedSegment(m_preferences))->setChecked(true); }

bool LifeSegmentPicker::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Left || key == Qt::Key_Right) {
            const auto segments = ts::allCases<LifeHubSegment>();
            const int count = int(segments.size());
            // Stops at the ends instead of wrapping: with five segments, Left on index 0 stays at
            // 0 and Right on index 4 stays at 4. The enum value is used as an index into
            // allCases(), so the two orders must agree.
            const int next = std::clamp(int(segment()) + (key == Qt::Key_Left ? -1 : 1), 0, count - 1);
            // Storing can make the hub replace the content this picker sits in. The hub deletes
            // that content with deleteLater(), so the picker and its buttons still exist for the
            // lines below.
            LifeHub::storeSegment(m_preferences, segments[size_t(next)]);
            // The hub may have replaced this picker; a surviving one keeps the focus.
            if (QPushButton* b = button(segments[size_t(next)])) b->setFocus();
            // Consumes the key, at the ends too, so the button's own arrow handling does not move
            // the focus a second time.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// ---- FeatureRowLabel -----------------------------------------------------------------------

FeatureRowLabel::Metrics FeatureRowLabel::metricsFor(double fontScale, double iconScale, double zoomLevel) {
    return {17 * fontScale, 12 * fontScale, 2 * zoomLevel, 20 * iconScale, 30 * iconScale};
}

FeatureRowLabel::FeatureRowLabel(const QString& icon, const QString& title, const QString& subtitle,
                                 const QColor& color, DisplaySettingsManager& display, QWidget* parent)
    : QWidget(parent), m_display(display) {
    setObjectName(QStringLiteral("featureRowLabel"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    m_icon = new SymbolLabel(icon);
    m_icon->setColor(color);
    row->addWidget(m_icon);
    m_stack = new QVBoxLayout;
    m_title = new QLabel(title);
    m_title->setObjectName(QStringLiteral("featureTitle"));
    // Without this QLabel guesses the format, and a title that looks like HTML would be rendered
    // as markup.
    m_title->setTextFormat(Qt::PlainText);
    setTextColor(m_title, primaryLabel(palette()));
    m_subtitle = new QLabel(subtitle);
    m_subtitle->setObjectName(QStringLiteral("featureSubtitle"));
    m_subtitle->setTextFormat(Qt::PlainText);
    m_subtitle->setWordWrap(true);
    setTextColor(m_subtitle, secondaryLabel(palette()));
    m_stack->addWidget(m_title);
    m_stack->addWidget(m_subtitle);
    row->addLayout(m_stack, 1);
    setAccessibleName(title);
    // Sizes and fonts are set in restyle() alone: once at the end of construction and again on
    // each change of the display settings. The colours are set here and stay as they are on such a
    // change.
    connect(&display, &DisplaySettingsManager::changed, this, &FeatureRowLabel::restyle);
    restyle();
}

FeatureRowLabel::Metrics FeatureRowLabel::metrics() const {
    return metricsFor(m_display.fontScale(), m_display.iconScale(), m_display.zoomLevel());
}

// Reads the scales afresh each time, so nothing is cached between changes. The icon frame and the
// spacing go through px() because their setters take whole pixels; an icon scale of 1.25 makes the
// frame 37.5, set as 38.
void FeatureRowLabel::restyle() {
    const Metrics m = metrics();
    m_icon->setPointSize(m.iconSize);
    m_icon->setFixedWidth(px(m.iconFrame));
    m_title->setFont(designFont(m.titleSize, QFont::Normal, m_display.fontDesign()));
    m_subtitle->setFont(designFont(m.subtitleSize, QFont::Normal, m_display.fontDesign()));
    m_stack->setSpacing(px(m.spacing));
}

// ---- Profile segment ---------------------------------------------------------------------

LifeProfileSettingsSubTabView::LifeProfileSettingsSubTabView(ts::Preferences& preferences,
                                                             std::function<void()> openSettings, QWidget* parent)
    : ListPage(parent), m_preferences(preferences) {
    setObjectName(QStringLiteral("LifeProfileSettingsSubTabView"));
    add(new LifeSegmentPicker(preferences));
    ListSection* section = addSection(QStringLiteral("Profile, App Settings, LLM & Support"));
    m_traits = secondaryText(traitsText(preferences), TextStyle::caption);
    m_traits->setObjectName(QStringLiteral("profileTraits"));
    section->addRow(m_traits);
    // A single ampersand in a button's text marks a shortcut letter, and this label contains one
    // that should be read, hence literalText().
    m_open = new QPushButton(symbolIcon(QStringLiteral("person.crop.circle.badge.gearshape"), brandPrimary(), 18),
                             literalText(QStringLiteral("Open Full Profile, App Settings, LLM Providers & Support")));
    m_open->setObjectName(QStringLiteral("openFullProfile"));
    // Must come before the connect below, which moves openSettings away; tested afterwards it
    // could read as empty and leave the button disabled.
    m_open->setEnabled(bool(openSettings));
    connect(m_open, &QPushButton::clicked, this, [openSettings = std::move(openSettings)] {
        if (openSettings) openSettings();
    });
    section->addRow(m_open);
    // Other preference keys are ignored, since the traits line depends on the chronotype alone.
    connect(&preferences, &ts::Preferences::changed, this, [this](const QString& key) {
        if (key == DayPlannerSettings::chronotypeKey) m_traits->setText(traitsText(m_preferences));
    });
}

// Static, so the constructor and the change handler build the line in the same way. The default
// chronotype is the fallback for a stored text that names none.
QString LifeProfileSettingsSubTabView::traitsText(const ts::Preferences& preferences) {
    const auto chronotype = ts::enumFromRawOr(preferences.stringValue(DayPlannerSettings::chronotypeKey, {}),
                                              DayPlannerSettings::kDefaultChronotype);
    return QStringLiteral("Chronotype: ") + ts::displayText(chronotype);
}

// ---- Progress segment --------------------------------------------------------------------

LifeProgressScienceView::LifeProgressScienceView(TessalyIntelligenceHub& hub, ts::Preferences& preferences,
                                                 QWidget* parent)
    : ListPage(parent), m_hub(hub) {
    setObjectName(QStringLiteral("LifeProgressScienceView"));
    add(new LifeSegmentPicker(preferences));

    ListSection* snapshot = addSection(QStringLiteral("Progress Snapshot"));
    auto* row = new QWidget;
    auto* rowLayout = new QHBoxLayout(row);
    rowLayout->setContentsMargins(0, 4, 0, 4);
    rowLayout->setSpacing(16);
    m_ring = new ScoreRing(60, 7);
    m_ring->setObjectName(QStringLiteral("progressRing"));
    QColor track = systemPurple();
    track.setAlphaF(0.18f);
    m_ring->setTrackColor(track);
    m_ring->setArcColor(systemPurple());
    m_ring->setNumberStyle(textStyleFont(TextStyle::headline, QFont::Bold), systemPurple());
    rowLayout->addWidget(m_ring);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    texts->addWidget(
        textLabel(QStringLiteral("66-DAY HABIT AUTOMATICITY"), TextStyle::caption2, QFont::Bold, systemPurple()));
    m_heading = textLabel({}, TextStyle::headline);
    m_heading->setObjectName(QStringLiteral("automaticityHeading"));
    texts->addWidget(m_heading);
    texts->addWidget(secondaryText(QStringLiteral("Composite 4-Pillar Life & Habit Index"), TextStyle::caption));
    rowLayout->addLayout(texts, 1);
    snapshot->addRow(row);

    ListSection* trajectory = addSection(QStringLiteral("66-Day Habit Automaticity Trajectory (%)"));
    // CurveChart is local to this file, so later uses cast m_chart back to it. Those casts depend
    // on m_chart holding nothing but this object.
    m_chart = new CurveChart;
    trajectory->addRow(m_chart);

    ListSection* evidence = addSection(QStringLiteral("🔬 Evidence-Based · Lally et al. 2010 · Gollwitzer 1999"));
    evidence->addRow(textLabel(QStringLiteral("What Your Progress Means"), TextStyle::subheadline, QFont::Bold));
    auto* paragraph = secondaryText(
        QStringLiteral("Lally, van Jaarsveld, Potts & Wardle (2010, Eur. J. Social Psych.) tracked habit "
                       "automaticity across 96 participants and found an asymptotic 66-day curve: missing a single "
                       "day has negligible impact (<2%), whereas missing 2+ consecutive days degrades automaticity. "
                       "Pairing each habit with an 'If–Then' cue (Gollwitzer, 1999) increases follow-through by "
                       "d = 0.65."),
        TextStyle::caption);
    paragraph->setObjectName(QStringLiteral("evidenceText"));
    evidence->addRow(paragraph);
    m_habits = new QPushButton(symbolIcon(QStringLiteral("sparkles"), brandPrimary(), 18),
                               literalText(QStringLiteral("Open Habits & Set If–Then Trigger")));
    m_habits->setObjectName(QStringLiteral("openHabits"));
    m_habits->setFont(textStyleFont(TextStyle::subheadline, QFont::DemiBold));
    m_habits->setFlat(true);
    connect(m_habits, &QPushButton::clicked, this, &LifeProgressScienceView::openHabitsRequested);
    // The stretch keeps the button at its natural width on the left; added as a plain row it could
    // be drawn across the whole section.
    auto* linkRow = new QHBoxLayout;
    linkRow->setContentsMargins(0, 0, 0, 0);
    linkRow->addWidget(m_habits);
    linkRow->addStretch();
    evidence->rows()->addLayout(linkRow);

    // Score and curve both come from the hub's current state, so they describe the same moment. It
    // runs on each refreshed signal, and once directly below so that the page has content before
    // the next signal.
    const auto refresh = [this] {
        showScore(LifeAnalyzer::lifeScore(m_hub.lifeSnapshot(), m_hub.lifeSignals()));
        static_cast<CurveChart*>(m_chart)->setBars(
            LifeHub::automaticityCurve(LifeHub::habitsNow(m_hub.lifeSnapshot())));
    };
    connect(&hub, &TessalyIntelligenceHub::refreshed, this, refresh);
    refresh();
}

// No score and a score of 0 both leave the ring at 0. The dash and the "Nothing logged yet" texts
// tell them apart, so the two cases must keep separate wording.
void LifeProgressScienceView::showScore(std::optional<int> score) {
    m_ring->setValue(score.value_or(0));
    if (!score) {
        m_ring->setText(QStringLiteral("—"));
        m_ring->setAccessibleName(QStringLiteral("Life score: nothing logged yet"));
        m_heading->setText(QStringLiteral("Nothing logged yet"));
        return;
    }
    // The number, the spoken name and the heading are read back from the ring rather than from the
    // argument, so they agree with the arc that is drawn.
    m_ring->setText(QString::number(m_ring->value()));
    m_ring->setAccessibleName(QStringLiteral("Life score %1 out of 100").arg(m_ring->value()));
    m_heading->setText(LifeHub::automaticityHeading(m_ring->value()));
}

// The chart is painted and has no labels to query; this gives its columns as text, each a label, a
// space and the percentage.
QStringList LifeProgressScienceView::chartColumns() const {
    QStringList columns;
    for (const auto& bar : static_cast<CurveChart*>(m_chart)->bars()) columns << bar.label + u' ' + bar.percentText();
    return columns;
}

// ---- LifeHubView -------------------------------------------------------------------------

LifeHubView::LifeHubView(QWidget* parent) : LifeHubView(LifeScreenContext::shared(), parent) {}

LifeHubView::LifeHubView(LifeScreenContext context, QWidget* parent) : QWidget(parent), m_context(std::move(context)) {
    setObjectName(QStringLiteral("LifeHubView"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_stack = new QStackedWidget;
    outer->addWidget(m_stack);

    auto* root = new QWidget;
    root->setObjectName(QStringLiteral("lifeRoot"));
    m_rootColumn = new QVBoxLayout(root);
    m_rootColumn->setContentsMargins(0, 0, 0, 0);
    m_rootColumn->setSpacing(0);
    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(20, 12, 16, 4);
    auto* title = textLabel(QStringLiteral("Life"), TextStyle::title, QFont::Bold);
    title->setObjectName(QStringLiteral("lifeTitle"));
    bar->addWidget(title);
    bar->addStretch();
    m_trailing = new QHBoxLayout;
    bar->addLayout(m_trailing);
    m_rootColumn->addLayout(bar);
    // The root page goes into the stack first. Segments are swapped inside it, while other screens
    // are pushed over it.
    m_stack->addWidget(root);

    // Comparing with m_segment skips the rebuild when the same segment is stored again, which
    // would throw away the page's state, such as its scroll position, for nothing.
    connect(m_context.preferences, &ts::Preferences::changed, this, [this](const QString& key) {
        if (key == LifeHub::segmentKey && LifeHub::storedSegment(*m_context.preferences) != m_segment) showSegment();
    });
    // Coming back to the application while the hub shows asks for fresh figures.
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive && isVisible()) m_context.refreshHubIfStale();
    });
    showSegment();
}

// Replaces the segment page with a newly built one, so what the old page kept in its widgets is
// lost. It reads the segment from the preferences, which is why callers store a segment instead of
// passing one.
void LifeHubView::showSegment() {
    m_segment = LifeHub::storedSegment(*m_context.preferences);
    // Read before the old content is hidden, because hiding a focused widget moves the focus away.
    // Despite its name, pickerHadFocus is true for focus on any widget inside the old content.
    QPointer<QWidget> focus = QApplication::focusWidget();
    const bool pickerHadFocus = focus && m_content && m_content->isAncestorOf(focus);
    if (m_content) {
        // This can run inside a key or click handler of the old page's picker, so the page is not
        // deleted at once. Hiding it takes it out of the layout's space until the event loop
        // deletes it.
        m_content->hide();
        m_content->deleteLater();
    }
    m_content = makeSegment(m_segment);
    m_rootColumn->addWidget(m_content, 1);
    // Keyboard users keep their place in the picker when the content is rebuilt.
    if (pickerHadFocus)
        if (auto* picker = m_content->findChild<LifeSegmentPicker*>()) picker->button(m_segment)->setFocus();
}

// Returns a page without a parent; showSegment() adds it to the root column, which takes it over.
// The connections use the hub as context, so they end with either the page or the hub.
QWidget* LifeHubView::makeSegment(Segment segment) {
    ts::Preferences& preferences = *m_context.preferences;
    switch (segment) {
    case Segment::today: {
        auto* today = new LifeTodayList(m_context);
        connect(today, &LifeTodayList::openHabitsRequested, this, [this] { openHabits(); });
        connect(today, &LifeTodayList::openLifeAdminRequested, this, [this] { openLifeAdmin(); });
        return today;
    }
    case Segment::plan: {
        auto* plan = new LifePlanList(m_context);
        connect(plan, &LifePlanList::openGoalsRequested, this, [this] { openGoals(); });
        connect(plan, &LifePlanList::openWeeklyReviewRequested, this, [this] { openWeeklyReview(); });
        connect(plan, &LifePlanList::openJournalRequested, this, [this] { openJournal(); });
        connect(plan, &LifePlanList::openInsightsRequested, this, [this] { openInsights(); });
        return plan;
    }
    case Segment::areas: {
        auto* grid = new LifeAreasGrid(m_context);
        connect(grid, &LifeAreasGrid::openAreaRequested, this, [this](LifeArea area) { openArea(area); });
        return grid;
    }
    case Segment::progress: {
        auto* view = new LifeProgressScienceView(*m_context.hub, preferences);
        connect(view, &LifeProgressScienceView::openHabitsRequested, this, [this] { openHabits(); });
        return view;
    }
    case Segment::profile: return new LifeProfileSettingsSubTabView(preferences, m_context.openSettings);
    }
    // Reached for a value that no case handles. The empty widget spares showSegment() a null
    // content.
    return new QWidget;
}

// The bar belongs to the root page, so these widgets are covered while a pushed screen shows.
void LifeHubView::addTrailingToolbarWidget(QWidget* widget) { m_trailing->addWidget(widget); }

// The common way in for pushed screens. m_stack and m_pushed are changed together here and in
// back(); the loops that clear the screens run until m_pushed is empty, so each back() has to
// shorten it.
void LifeHubView::push(QWidget* screen, const QString& title) {
    QPushButton* back = ts::design::pushScreenPage(m_stack, m_pushed, screen, title, QStringLiteral("Life"));
    connect(back, &QPushButton::clicked, this, &LifeHubView::back);
}

void LifeHubView::back() { ts::design::popScreenPage(m_stack, m_pushed); }

QWidget* LifeHubView::topScreen() const { return ts::design::topScreenPage(m_pushed); }

// The search starts at the parent, so a hub passed in does not find itself. A null widget, or one
// outside a hub, gives null.
LifeHubView* LifeHubView::enclosing(const QWidget* widget) {
    for (QWidget* w = widget ? widget->parentWidget() : nullptr; w; w = w->parentWidget())
        if (auto* hub = qobject_cast<LifeHubView*>(w)) return hub;
    return nullptr;
}

// Looks at the first word only, ignoring case: "Habits" followed by nonsense is still known. A
// word listed here needs a branch in openPath() too, or that method would return true without
// opening anything.
bool LifeHubView::isKnownPath(const QStringList& path) {
    if (path.isEmpty()) return false;
    const QString first = path.first().toLower();
    for (Segment segment : ts::allCases<Segment>())
        if (ts::displayText(segment).toLower() == first) return true;
    return first == u"habits" || first == u"wellness" || first == u"journal" || first == u"goal-checkin" ||
           first == u"admin" || first == u"goals" || first == u"review" || first == u"insights" ||
           first == u"autopilot";
}

bool LifeHubView::openPath(const QStringList& path) {
    if (!isKnownPath(path)) return false;
    const QString first = path.first().toLower();
    // A segment name is tried before the screen names. Pushed screens are closed first, because
    // storing a segment changes just the root page beneath them. Words after a segment name are
    // ignored.
    for (Segment segment : ts::allCases<Segment>()) {
        if (ts::displayText(segment).toLower() != first) continue;
        while (!m_pushed.isEmpty()) back();
        LifeHub::storeSegment(*m_context.preferences, segment);
        return true;
    }
    if (first == u"habits") {
        HabitTrackerHubView* habits = openHabits();
        // value(1) is an empty string when the path has one word. That is neither "new" nor a
        // valid id, so the habits list alone opens.
        const QString detail = path.value(1);
        if (detail.compare(QLatin1String("new"), Qt::CaseInsensitive) == 0) {
            habits->showAddHabit();
        } else if (const QUuid id(detail); !id.isNull()) {
            // The habits may still be on their way from the disk: the page opens once they come.
            HabitTracker* tracker = m_context.habits;
            // Returns true once the habit has been found and shown. The page is held by a
            // QPointer, so a page closed in the meantime is not touched.
            const auto open = [tracker, habits = QPointer(habits), id] {
                for (const Habit& h : tracker->habits())
                    if (h.id == id && habits) {
                        habits->showDetail(h);
                        return true;
                    }
                return false;
            };
            if (!open()) {
                // The slot has to disconnect itself, but its connection exists only after
                // connect() returns. The shared pointer is captured empty and filled by the
                // assignment. With the page as context the wait also ends when the page is
                // destroyed, even if the id never turns up.
                auto once = std::make_shared<QMetaObject::Connection>();
                *once = connect(tracker, &HabitTracker::habitsChanged, habits, [open, once] {
                    if (open()) QObject::disconnect(*once);
                });
            }
        }
    }
    if (first == u"journal") openJournal();
    if (first == u"review") openWeeklyReview();
    if (first == u"insights") openInsights();
    if (first == u"autopilot") openAutopilot();
    if (first == u"goals") {
        const QString detail = path.value(1);
        // The list is pushed first and a goal's page goes on top of it, since openGoal() does not
        // clear the stack. Going back from the goal therefore leads to the list.
        LifeGoalsView* goals = openGoals();
        if (detail.compare(QLatin1String("new"), Qt::CaseInsensitive) == 0)
            goals->addGoal();
        else if (const QUuid id(detail); !id.isNull())
            openGoal(id);
    }
    if (first == u"admin") {
        LifeAdminHubView* admin = openLifeAdmin();
        // The words after "admin" are applied in order: a section name followed by "new" selects
        // the section and then starts adding. Unknown words are skipped, and of several section
        // names the last one wins.
        for (const QString& part : path.mid(1)) {
            for (LifeAdminSection section : ts::allCases<LifeAdminSection>())
                if (ts::displayText(section).toLower() == part.toLower()) admin->setSection(section);
            if (part.toLower() == u"new") admin->showAdd();
        }
    }
    if (first == u"goal-checkin") {
        while (!m_pushed.isEmpty()) back();
        // The cast below needs the Today page in m_content already, so it depends on the
        // preference's change signal having run showSegment() within this call. With another page
        // there the cast gives null and no check-in opens.
        LifeHub::storeSegment(*m_context.preferences, Segment::today);
        if (auto* today = qobject_cast<LifeTodayList*>(m_content.data())) today->showGoalCheckIn();
    }
    if (first == u"wellness") {
        WellnessHubView* wellness = openWellness();
        const QString log = path.value(1).toLower();
        // Any other second word, or none, leaves the Wellness screen open without a log form.
        if (log == u"mood")
            wellness->showMoodLog();
        else if (log == u"sleep")
            wellness->showSleepLog();
        else if (log == u"checkin")
            wellness->showCheckIn();
    }
    // True says that the first word was known. An id that matches nothing, or an unknown later
    // word, does not change the result.
    return true;
}

// Like the other open methods that clear the stack first, this puts a new screen directly over the
// root. Opening it twice replaces the screen instead of stacking a second copy.
LifeJournalView* LifeHubView::openJournal() {
    while (!m_pushed.isEmpty()) back();
    auto* view = new LifeJournalView(*m_context.journal, m_context.clock);
    push(view, QStringLiteral("Journal"));
    return view;
}

LifeGoalsView* LifeHubView::openGoals() {
    while (!m_pushed.isEmpty()) back();
    auto* view = new LifeGoalsView(m_context);
    connect(view, &LifeGoalsView::openGoalRequested, this, [this](const QUuid& id) { openGoal(id); });
    push(view, QStringLiteral("Goals"));
    return view;
}

// Unlike its neighbours this leaves the pushed screens in place, so the goal lies over the one it
// was opened from. An id without a goal still pushes the page, with an empty title.
LifeGoalDetailView* LifeHubView::openGoal(const QUuid& id) {
    QString title;
    for (const LifeGoal& goal : m_context.goals->goals())
        if (goal.id == id) title = goal.title;
    auto* view = new LifeGoalDetailView(m_context, id);
    push(view, title);
    return view;
}

LifeWeeklyReviewView* LifeHubView::openWeeklyReview() {
    while (!m_pushed.isEmpty()) back();
    auto* view = new LifeWeeklyReviewView(m_context);
    push(view, QStringLiteral("Weekly Review"));
    return view;
}

LifeInsightsView* LifeHubView::openInsights() {
    while (!m_pushed.isEmpty()) back();
    auto* view = new LifeInsightsView(m_context);
    push(view, QStringLiteral("Life Insights"));
    return view;
}

LifeAutopilotView* LifeHubView::openAutopilot() {
    while (!m_pushed.isEmpty()) back();
    auto* view = new LifeAutopilotView(m_context);
    push(view, QStringLiteral("Life Autopilot"));
    return view;
}

// Four areas have screens of their own in the hub; the rest ask the context's areaScreen callback.
QWidget* LifeHubView::openArea(LifeArea area) {
    switch (area) {
    case LifeArea::habits: return openHabits();
    case LifeArea::wellness: return openWellness();
    case LifeArea::lifeAdmin: return openLifeAdmin();
    case LifeArea::autopilot: return openAutopilot();
    default: break;
    }
    while (!m_pushed.isEmpty()) back();
    // Both an unset callback and one that returns null end in the placeholder below. It is pushed
    // like a real screen, so it has a title and a way back.
    QWidget* screen = m_context.areaScreen ? m_context.areaScreen(area) : nullptr;
    const QString title = LifeAreas::title(area);
    if (!screen) {
        auto* empty = new EmptyState(QStringLiteral("square.grid.2x2"), title,
                                     QStringLiteral("%1 is not available in this window yet.").arg(title));
        empty->setObjectName(QStringLiteral("areaUnavailable"));
        screen = empty;
    }
    push(screen, title);
    return screen;
}

LifeAdminHubView* LifeHubView::openLifeAdmin() {
    while (!m_pushed.isEmpty()) back();
    auto* view = new LifeAdminHubView(*m_context.lifeAdmin, m_context.clock);
    push(view, QStringLiteral("Life Admin"));
    return view;
}

WellnessHubView* LifeHubView::openWellness() {
    while (!m_pushed.isEmpty()) back();
    auto* view = new WellnessHubView(*m_context.wellness);
    push(view, QStringLiteral("Wellness"));
    return view;
}

HabitTrackerHubView* LifeHubView::openHabits() {
    while (!m_pushed.isEmpty()) back();
    auto* view = new HabitTrackerHubView(*m_context.habits);
    push(view, QStringLiteral("Habits"));
    return view;
}

void LifeHubView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    m_context.refreshHubIfStale();
    // The exchange empties the pending path before openPath() runs, so a link opens once and later
    // show events find nothing to do.
    if (!pendingPath().isEmpty()) openPath(std::exchange(pendingPath(), {}));
}

// ---- menu and links ------------------------------------------------------------------------

QMenu* makeLifeSegmentMenu(ts::Preferences& preferences, std::function<void()> showLife, QWidget* parent) {
    auto* menu = new QMenu(QStringLiteral("Life"), parent);
    menu->setObjectName(QStringLiteral("goLifeMenu"));
    // An action group is exclusive by default, so checking one segment clears the mark on the
    // others.
    auto* group = new QActionGroup(menu);
    int position = 0;
    for (LifeHubSegment segment : ts::allCases<LifeHubSegment>()) {
        QAction* item = menu->addAction(ts::displayText(segment));
        item->setObjectName(QStringLiteral("go.life.") + ts::displayText(segment));
        // Numbers the segments from 1 in menu order, so the first gets Ctrl+Alt+1. Reordering the
        // enum's cases moves the shortcuts with them.
        item->setShortcut(QKeySequence(QStringLiteral("Ctrl+Alt+%1").arg(++position)));
        item->setCheckable(true);
        group->addAction(item);
        // triggered comes from the user's choice and not from setChecked(), so sync() does not
        // store anything. The segment is stored before showLife runs, so Life comes up with the
        // right one. The preferences are held by reference and must outlive the menu.
        QObject::connect(item, &QAction::triggered, menu, [&preferences, segment, showLife] {
            LifeHub::storeSegment(preferences, segment);
            if (showLife) showLife();
        });
    }
    const auto sync = [menu, &preferences] {
        const auto actions = menu->actions();
        // The enum value is the index into the menu's actions. An entry or separator added before
        // the segments would shift this and mark the wrong item.
        actions.at(int(LifeHub::storedSegment(preferences)))->setChecked(true);
    };
    QObject::connect(&preferences, &ts::Preferences::changed, menu, [sync](const QString& key) {
        if (key == LifeHub::segmentKey) sync();
    });
    sync();
    return menu;
}

bool openLifeLink(const QUrl& url, AppRouter& router, QWidget* root) {
    // A link with another scheme or host, or with an unknown path, is turned down before the
    // router is touched, so the caller can offer it elsewhere and the selected tab stays.
    if (url.scheme().toLower() != u"tessaly" || url.host().toLower() != u"life") return false;
    // The path starts with a slash, which would otherwise give an empty first word: "/habits/new"
    // becomes "habits" and "new".
    const QStringList path = url.path().split(u'/', Qt::SkipEmptyParts);
    if (!LifeHubView::isKnownPath(path)) return false;
    router.setSelectedTab(TessalyTab::life);
    router.syncSectionFromTab();
    // Searched after the tab switch, so a hub built during that switch is found and opens the path
    // now. Without a root or a hub the path waits, and the link still counts as handled.
    if (auto* hub = root ? root->findChild<LifeHubView*>() : nullptr)
        hub->openPath(path);
    else
        pendingPath() = path;  // the hub opens it when it shows
    return true;
}

#include "moc_LifeHubViews.cpp"
