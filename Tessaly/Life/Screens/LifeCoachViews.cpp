/*
 * Builds the planning and coaching pages of the life window: the plan overview, the goals list
 * with its editor, one goal's detail with its AI plan, the weekly review, the insights and the
 * autopilot switches. The plan, goal detail and insights pages draw from stores in a
 * LifeScreenContext and, when a store or the hub signals a change, empty a body widget and fill it
 * anew, so widget pointers kept in members hold only until the next rebuild. Goals edited by hand
 * are changed through life::changeGoals or recordChange, which makes the edit undoable. AI
 * requests are coroutines that hold a QPointer to their screen and test it after the wait, because
 * the screen may close meanwhile. Plans received and marks of items already added live in the
 * screen's members, so they outlast a rebuild and go with the screen.
 */
#include "Tessaly/Life/Screens/LifeCoachViews.h"

#include "System/Foundation/Errors.h"
#include "System/Foundation/Formatters.h"
#include "System/Preferences/Preferences.h"
#include "Tessaly/AI/CorvaneAIClient.h"
#include "Tessaly/Career/CareerManager.h"
#include "Tessaly/Career/Screens/GeneratedTextActions.h"
#include "Tessaly/Design/DesignSystem.h"
#include "Tessaly/Design/Screens/DateEditors.h"
#include "Tessaly/Design/Screens/DesignWidgets.h"
#include "Tessaly/Design/Screens/WindowUndo.h"
#include "Tessaly/Life/DailyRitualStore.h"
#include "Tessaly/Life/HabitTracker.h"
#include "Tessaly/Life/HealthWellnessAgent.h"
#include "Tessaly/Life/LifeGoalStore.h"
#include "Tessaly/Life/Screens/LifeChanges.h"
#include "Tessaly/Life/Screens/LifeDailyViews.h"
#include "Tessaly/Life/Screens/LifeHubViews.h"
#include "Tessaly/Life/Screens/LifeScoreCard.h"
#include "Tessaly/Life/TessalyIntelligenceHub.h"
#include "Tessaly/Secretary/Screens/SecretaryChanges.h"
#include "Tessaly/Secretary/SecretaryManager.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QVBoxLayout>
#include <algorithm>

using namespace ts::design;
using namespace life_ui;

namespace {

SymbolLabel* coachSymbol(const QString& name, double size, const QColor& color) {
    auto* symbol = new SymbolLabel(name);
    symbol->setPointSize(size);
    symbol->setColor(color);
    return symbol;
}

// A page that holds `content` at its size in its middle.
QWidget* centredPage(QWidget* content) {
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    column->addWidget(content, 1, Qt::AlignCenter);
    return page;
}

QColor trackColor(bool onTrack) { return onTrack ? systemGreen() : systemOrange(); }

// QProgressBar counts in whole numbers, so the share is scaled to 0–1000: 0.256 becomes 256, and
// 1.4 is clamped to 1 and fills the bar at 1000. The clamp is needed because setValue ignores a
// number outside the range instead of stopping at its end.
QProgressBar* shareBar(double share, const QColor& tint) {
    auto* bar = new QProgressBar;
    bar->setRange(0, 1000);
    bar->setValue(int(std::lround(std::clamp(share, 0.0, 1.0) * 1000)));
    bar->setTextVisible(false);
    bar->setFixedHeight(6);
    QPalette p = bar->palette();
    p.setColor(QPalette::Highlight, tint);
    bar->setPalette(p);
    bar->setProperty("tint", tint);
    return bar;
}

// A range of 0 to 0 asks Qt for a bar that runs without showing an amount. The goal detail and
// insights pages show it when a request starts and endRequest hides it; the weekly review shows
// its own once and lets its page stack decide when it is seen.
QProgressBar* busyBar() {
    auto* busy = new QProgressBar;
    busy->setObjectName(QStringLiteral("busy"));
    busy->setRange(0, 0);
    busy->setMaximumWidth(160);
    busy->setTextVisible(false);
    busy->hide();
    return busy;
}

// A flat button that holds a row's content.
QPushButton* rowButton(const QString& name) {
    auto* b = new QPushButton;
    b->setObjectName(name);
    b->setFlat(true);
    b->setCursor(Qt::PointingHandCursor);
    b->setStyleSheet(QStringLiteral("QPushButton { text-align: left; padding: 6px; }"));
    b->setMinimumHeight(34);
    return b;
}

// A symbol button that turns into a disabled check mark once `done`.
QPushButton* addMarkButton(const QString& name, bool done, const QString& accessible) {
    auto* b = new QPushButton(symbolIcon(done ? QStringLiteral("checkmark.circle.fill") : QStringLiteral("plus.circle"),
                                         done ? systemGreen() : brandPrimary(), 18),
                              QString());
    b->setObjectName(name);
    b->setFlat(true);
    // Disabling the button stops a second click from adding the same item twice. The handlers test
    // their own set of added items as well, so the rule does not hang on the button alone.
    b->setEnabled(!done);
    b->setAccessibleName(accessible);
    b->setToolTip(accessible);
    return b;
}

// A text row with an add button at its trailing end.
QWidget* textWithButton(const QString& text, QPushButton* button) {
    auto* row = new QWidget;
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(4, 2, 4, 2);
    auto* label = textLabel(text, TextStyle::body);
    label->setWordWrap(true);
    h->addWidget(label, 1);
    h->addWidget(button);
    return row;
}

// Empties a column of sections before it is filled again.
QVBoxLayout* clearedColumn(QWidget* body) {
    // The cast is unchecked: `body` has to come from newBody(), which gives it a QVBoxLayout.
    // Widgets of the last fill must not be used after this call, so each rebuild also resets or
    // reassigns the member pointers and maps that led to them.
    auto* column = static_cast<QVBoxLayout*>(body->layout());
    ts::design::clearLayout(column);
    return column;
}

QWidget* newBody() {
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    return body;
}

// Collects the header texts of the sections under `body`, leaving out those with no header and
// those hidden on purpose. isHidden() is asked rather than isVisible(), since the latter is false
// for every section while the page itself is not on screen.
QStringList headersIn(const QWidget* body) {
    QStringList out;
    for (auto* section : body->findChildren<ListSection*>())
        if (section->header() && !section->isHidden()) out << section->header()->text();
    return out;
}

// The goals list's row: title with its mark, the progress bar, and the caption.
class GoalRowDelegate : public PaintedRowDelegate {
public:
    using PaintedRowDelegate::PaintedRowDelegate;
    // The height is fixed, not worked out from the fonts. Of the 74 pixels, paint() insets 8 at
    // the top and bottom, which leaves 58; the bar and the gaps above and below it take 6 each, so
    // 40 remain for the title line and the caption. Changing a gap in paint() means changing this
    // number too.
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override { return {320, 74}; }
    // The badge is measured first because the title gets only the width it leaves. With a row 320
    // wide the content is 292; a badge of 62 leaves 292 − 62 − 8 = 222 for the title, which is
    // elided to that. Colours pass through RowInk, made from the row's option, instead of being
    // used directly.
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        paintBackground(p, option, index);
        const RowInk ink = PaintedRowDelegate::ink(option);
        const bool onTrack = index.data(LifeGoalListModel::OnTrackRole).toBool();
        const QColor tint = ink.accent(trackColor(onTrack));
        const QRect r = option.rect.adjusted(14, 8, -14, -8);
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        const QFont headline = textStyleFont(TextStyle::headline, QFont::DemiBold);
        const QFont badge = textStyleFont(TextStyle::caption, QFont::Bold);
        const QFont caption = textStyleFont(TextStyle::caption);
        const QString mark = LifeCoach::onTrackText(onTrack);
        const int badgeWidth = QFontMetrics(badge).horizontalAdvance(mark) + 4;
        const int line = QFontMetrics(headline).height();
        p->setFont(badge);
        p->setPen(tint);
        p->drawText(QRect(r.right() - badgeWidth, r.top(), badgeWidth, line), Qt::AlignRight | Qt::AlignVCenter, mark);
        p->setFont(headline);
        p->setPen(ink.primary());
        const QRect titleRect(r.left(), r.top(), r.width() - badgeWidth - 8, line);
        p->drawText(titleRect, Qt::AlignLeft | Qt::AlignVCenter,
                    QFontMetrics(headline).elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight,
                                                      titleRect.width()));
        const QRectF track(r.left(), r.top() + line + 6, r.width(), 6);
        p->setPen(Qt::NoPen);
        p->setBrush(ink.secondary().lighter(160));
        p->drawRoundedRect(track, 3, 3);
        // The clamp keeps the filled part within the track even if progress leaves 0 to 1. On a
        // track 292 wide, 0.25 fills 73 pixels; a share of 0 draws no fill, so just the empty
        // track shows.
        const double share = std::clamp(index.data(LifeGoalListModel::ProgressRole).toDouble(), 0.0, 1.0);
        p->setBrush(tint);
        if (share > 0) p->drawRoundedRect(QRectF(track.left(), track.top(), track.width() * share, 6), 3, 3);
        p->setFont(caption);
        p->setPen(ink.secondary());
        p->drawText(QRect(r.left(), int(track.bottom()) + 6, r.width(), QFontMetrics(caption).height()),
                    Qt::AlignLeft | Qt::AlignVCenter, index.data(LifeGoalListModel::CaptionRole).toString());
        p->restore();
    }
};

// A scheduled reminder: its title over its date.
class TwoLineDelegate : public PaintedRowDelegate {
public:
    using PaintedRowDelegate::PaintedRowDelegate;
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override { return {300, 44}; }
    // The second line comes ready formatted from Qt::UserRole, where LifeAutopilotView::showResult
    // puts the reminder's date. The painter is shared with the other rows, hence the save and
    // restore around the font and pen changes.
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        paintBackground(p, option, index);
        const RowInk ink = PaintedRowDelegate::ink(option);
        const QRect r = option.rect.adjusted(12, 4, -12, -4);
        p->save();
        const QFont title = textStyleFont(TextStyle::subheadline);
        const QFont caption = textStyleFont(TextStyle::caption);
        const int h = QFontMetrics(title).height();
        p->setFont(title);
        p->setPen(ink.primary());
        p->drawText(QRect(r.left(), r.top(), r.width(), h), Qt::AlignLeft | Qt::AlignVCenter,
                    QFontMetrics(title).elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight, r.width()));
        p->setFont(caption);
        p->setPen(ink.secondary());
        p->drawText(QRect(r.left(), r.top() + h + 2, r.width(), QFontMetrics(caption).height()),
                    Qt::AlignLeft | Qt::AlignVCenter, index.data(Qt::UserRole).toString());
        p->restore();
    }
};

// open() returns at once, so the caller goes on while the alert is up and `dismissed` runs later,
// when the box is closed. The connection has `parent` as its context, so nothing is called once
// the parent is gone. Plain text format keeps an error message that happens to contain markup from
// being rendered as such.
void showAlert(QWidget* parent, const QString& title, const QString& message, std::function<void()> dismissed) {
    auto* box = new QMessageBox(QMessageBox::Warning, title, message, QMessageBox::Ok, parent);
    box->setObjectName(QStringLiteral("alert"));
    box->setTextFormat(Qt::PlainText);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::WindowModal);
    QObject::connect(box, &QMessageBox::finished, parent, [dismissed] { dismissed(); });
    box->open();
}

// Ends a screen's AI request: the busy bar goes, a failure is kept in `error`, the screen
// is drawn again and the failure shows in an alert titled `title`; dismissing it clears it.
void endRequest(QWidget* screen, QProgressBar* busy, bool& working, std::optional<QString>& error,
                std::optional<QString> failure, const QString& title, const std::function<void()>& redraw) {
    // The flag is cleared before the redraw because the screens enable their plan button from it
    // while rebuilding; in the other order the button would come back disabled. The error is
    // stored first too, so that `redraw` sees the final state.
    working = false;
    busy->hide();
    error = std::move(failure);
    redraw();
    if (!error) return;
    // `error` refers to a member of the screen and the lambda outlives this call, so it may be
    // touched only while the screen exists. The QPointer turns null when the screen is destroyed
    // and the reset is then skipped.
    QPointer<QWidget> guard(screen);
    showAlert(screen, title, *error, [guard, &error] {
        if (guard) error.reset();
    });
}

}  // namespace

// ---- LifeGoalListModel ------------------------------------------------------------------------

LifeGoalListModel::LifeGoalListModel(LifeGoalStore& store, std::function<QDateTime()> clock, QObject* parent)
    : QAbstractListModel(parent), m_store(store), m_clock(std::move(clock)) {
    // Every change in the store is passed on as a full model reset instead of single row changes.
    // Views then read all rows again and lose their selection and current row. The store is held
    // by reference and has to outlive the model.
    connect(&m_store, &LifeGoalStore::changed, this, [this] {
        beginResetModel();
        endResetModel();
    });
}

// A valid parent is one of the goals, and a goal has no rows beneath it; just the root reports the
// list's size.
int LifeGoalListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_store.goals().size());
}

QVariant LifeGoalListModel::data(const QModelIndex& index, int role) const {
    // Rejects an invalid index, one from another model, one with a parent and a row past the end,
    // so the at() below stays in range. An index kept from before a deletion therefore yields an
    // empty value.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) return {};
    const LifeGoal& goal = m_store.goals().at(index.row());
    // Whether a goal is on track depends on the moment, so the clock is read at each call and the
    // answer is not cached. Without a clock the current UTC time is used; tests or callers can
    // pass their own to fix the moment.
    const QDateTime now = m_clock ? m_clock() : QDateTime::currentDateTimeUtc();
    switch (role) {
    case Qt::DisplayRole: return goal.title;
    case Qt::AccessibleTextRole:
        // The explicit QString turns the concatenation into a plain string, which QVariant can
        // hold even when the build makes + yield a QStringBuilder expression.
        return QString(goal.title + QStringLiteral(", ") + LifeCoach::onTrackText(goal.isOnTrack(now)) +
                       QStringLiteral(", ") + LifeCoach::areaCaption(goal));
    case IdRole: return goal.id;
    case OnTrackRole: return goal.isOnTrack(now);
    case ProgressRole: return goal.progress();
    case CaptionRole: return LifeCoach::areaCaption(goal);
    default: return {};
    }
}

// ---- LifePlanList ------------------------------------------------------------------------------

LifePlanList::LifePlanList(LifeScreenContext context, QWidget* parent)
    : ListPage(parent), m_context(std::move(context)), m_body(newBody()) {
    setObjectName(QStringLiteral("LifePlanList"));
    add(new LifeSegmentPicker(*m_context.preferences));
    add(m_body);
    // The rows are drawn from the goals and the journal, so a change in either redraws the body.
    // The segment picker sits outside m_body and is left alone. The signals tell only of later
    // changes, which is why the constructor ends with a rebuild of its own.
    connect(m_context.goals, &LifeGoalStore::changed, this, &LifePlanList::rebuild);
    connect(m_context.journal, &DailyRitualStore::changed, this, &LifePlanList::rebuild);
    rebuild();
}

// Makes a clickable row out of a flat button with a FeatureRowLabel laid inside it. `label` is
// optional: pass a pointer to receive the inner label, or null when the row's text will not be
// needed again. The accessible name is set by hand because the button has no text of its own.
QPushButton* LifePlanList::entry(const QString& name, const QString& symbol, const QString& title,
                                 const QString& subtitle, const QColor& color, FeatureRowLabel** label) {
    auto* b = rowButton(name);
    auto* l = new FeatureRowLabel(symbol, title, subtitle, color, *m_context.display);
    // Without this the label would take the mouse events that fall on it and the button beneath
    // would miss the click.
    l->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* h = new QHBoxLayout(b);
    h->setContentsMargins(6, 4, 6, 4);
    h->addWidget(l);
    // QPushButton works out its size from its own text and icon and takes no account of a layout
    // placed inside it, so the height is taken from the label with 10 pixels to spare. It replaces
    // the minimum of 34 set by rowButton.
    b->setMinimumHeight(l->sizeHint().height() + 10);
    b->setAccessibleName(title + QStringLiteral(", ") + subtitle);
    if (label) *label = l;
    return b;
}

// Draws the page from scratch: the check-in row when one is due, up to three goals, then the fixed
// Reflect and Insights rows. The members reset here are those a pass may leave unset; m_goalsLink
// and m_journalLabel are assigned on every pass, so they need no reset. One `now` serves the whole
// pass, so the check-in row and the track marks agree.
void LifePlanList::rebuild() {
    QVBoxLayout* column = clearedColumn(m_body);
    m_checkIn = nullptr;
    m_checkInLabel = nullptr;
    m_goalRows.clear();
    const QDateTime now = m_context.now();
    const QList<LifeGoal>& goals = m_context.goals->goals();

    // The section exists only while some goal is due. When none is, m_checkIn and m_checkInLabel
    // stay null, and code that reads them has to allow for that.
    const auto due = goalsDueForCheckIn(goals, now);
    if (!due.isEmpty()) {
        auto* section = new ListSection;
        m_checkIn = entry(QStringLiteral("weeklyGoalCheckIn"), QStringLiteral("flag.checkered.circle.fill"),
                          QStringLiteral("Weekly Goal Check-in"), LifeCoach::checkInSubtitle(int(due.size())),
                          systemPurple(), &m_checkInLabel);
        connect(m_checkIn, &QPushButton::clicked, this, &LifePlanList::showGoalCheckIn);
        section->addRow(m_checkIn);
        column->addWidget(section);
    }

    auto* goalsSection = new ListSection(QStringLiteral("Goals"));
    goalsSection->setObjectName(QStringLiteral("goalsSection"));
    if (goals.isEmpty()) {
        auto* first =
            entry(QStringLiteral("firstGoal"), QStringLiteral("flag.checkered"), QStringLiteral("Set your first goal"),
                  QStringLiteral("AI turns it into key results, weekly actions and habits"), systemPurple());
        connect(first, &QPushButton::clicked, this, &LifePlanList::openGoalsRequested);
        goalsSection->addRow(first);
        // Both branches set m_goalsLink: with no goals it is the row that invites the first one,
        // otherwise the link under the list. Either way it leads to the goals page.
        m_goalsLink = first;
    } else {
        // Shows the first three goals in the order goalsByTargetDate gives. mid() copes with a
        // shorter list: two goals give two rows. The link below is still given the full count, so
        // five goals show three rows and a link made for five.
        const QList<LifeGoal> ordered = LifeCoach::goalsByTargetDate(goals).mid(0, 3);
        for (const LifeGoal& goal : ordered) {
            const bool onTrack = goal.isOnTrack(now);
            auto* row = rowButton(QStringLiteral("goalRow"));
            auto* v = new QVBoxLayout(row);
            v->setSpacing(5);
            v->setContentsMargins(6, 6, 6, 6);
            auto* top = new QHBoxLayout;
            auto* title = textLabel(goal.title, TextStyle::subheadline, QFont::Medium);
            title->setObjectName(QStringLiteral("goalTitle"));
            top->addWidget(title, 1);
            auto* mark =
                textLabel(LifeCoach::onTrackText(onTrack), TextStyle::caption, QFont::Bold, trackColor(onTrack));
            mark->setObjectName(QStringLiteral("trackMark"));
            top->addWidget(mark);
            v->addLayout(top);
            v->addWidget(shareBar(goal.progress(), trackColor(onTrack)));
            v->addWidget(secondaryText(LifeCoach::progressCaption(goal), TextStyle::caption2));
            // Has to run after every child is in the row, since findChildren sees only widgets
            // already parented to it. A label added later would swallow clicks meant for the
            // button.
            for (auto* child : row->findChildren<QWidget*>()) child->setAttribute(Qt::WA_TransparentForMouseEvents);
            row->setMinimumHeight(64);
            row->setAccessibleName(goal.title + QStringLiteral(", ") + LifeCoach::onTrackText(onTrack));
            connect(row, &QPushButton::clicked, this, &LifePlanList::openGoalsRequested);
            goalsSection->addRow(row);
            m_goalRows << row;
        }
        m_goalsLink = rowButton(QStringLiteral("manageGoals"));
        m_goalsLink->setText(LifeCoach::goalsLinkText(int(goals.size())));
        m_goalsLink->setFont(textStyleFont(TextStyle::subheadline));
        connect(m_goalsLink, &QPushButton::clicked, this, &LifePlanList::openGoalsRequested);
        goalsSection->addRow(m_goalsLink);
    }
    column->addWidget(goalsSection);

    auto* reflect = new ListSection(QStringLiteral("Reflect"));
    auto* review = entry(QStringLiteral("weeklyReview"), QStringLiteral("sparkles"), QStringLiteral("Weekly Review"),
                         QStringLiteral("Private AI reflection across work, habits, wellness & admin"), systemTeal());
    connect(review, &QPushButton::clicked, this, &LifePlanList::openWeeklyReviewRequested);
    reflect->addRow(review);
    auto* journal = entry(QStringLiteral("journal"), QStringLiteral("book.closed.fill"), QStringLiteral("Journal"),
                          LifeCoach::journalSubtitle(int(m_context.journal->entries().size())),
                          namedColorOf(QStringLiteral("brown"), this), &m_journalLabel);
    connect(journal, &QPushButton::clicked, this, &LifePlanList::openJournalRequested);
    reflect->addRow(journal);
    column->addWidget(reflect);

    auto* insights = new ListSection(QStringLiteral("Insights"));
    auto* life = entry(QStringLiteral("lifeInsights"), QStringLiteral("chart.line.uptrend.xyaxis"),
                       QStringLiteral("Life Insights"),
                       QStringLiteral("What lifts your mood, Life Score pillars & an AI coach"), systemIndigo());
    connect(life, &QPushButton::clicked, this, &LifePlanList::openInsightsRequested);
    insights->addRow(life);
    column->addWidget(insights);
}

// One sheet at a time: while m_sheet is set, another click does nothing. The sheet's parent is the
// page and not m_body, so a rebuild caused by a change to the goals does not take the open sheet
// away with the row that opened it.
void LifePlanList::showGoalCheckIn() {
    if (m_sheet) return;
    auto* sheet = new GoalCheckInSheet(*m_context.goals, m_context.clock, this);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->setWindowModality(Qt::WindowModal);
    m_sheet = sheet;
    sheet->open();
}

// ---- weekly review ------------------------------------------------------------------------------

const QString LifeWeeklyReviewView::systemText = QStringLiteral(
    "You are a private chief-of-staff reviewing the user's career, work, money, habits, wellness, and upcoming week. "
    "Give grounded, compassionate, practical advice. Do not provide medical or financial advice.");

// Turns the week into short labelled lines, which are the whole prompt of the default weekly
// review. It holds counts, a score and trip destinations, not task titles, bill names or journal
// text. The secretary, habits and wellness sources may be null and then count as 0; the hub is
// used without a check and has to be present.
QString weeklyContextText(const LifeScreenContext& context) {
    const QDateTime now = context.now();
    int completed = 0, pending = 0, overdue = 0;
    if (context.secretary)
        for (const SecretaryTask& t : context.secretary->tasks()) {
            if (t.isCompleted) {
                // 604,800 seconds are 7 × 86,400, so a task completed exactly seven days ago still
                // counts and one a second older does not. A completed task without a completion
                // time is left out of the count, and the `continue` keeps it out of the pending
                // ones too.
                if (t.completedAt && t.completedAt->secsTo(now) <= 604'800) ++completed;
                continue;
            }
            ++pending;
            // Overdue tasks are counted among the pending ones as well. Three open tasks, one of
            // them past its due date, give "3 / 1". A task with no due date cannot be overdue.
            if (t.dueDate && *t.dueDate < now) ++overdue;
        }
    CareerManager& career = CareerManager::shared();
    const LifeSnapshot& snapshot = context.hub->lifeSnapshot();
    int upcomingBills = 0, overdueBills = 0;
    for (const auto& bill : snapshot.bills) {
        // Unlike the tasks, the two bill counts do not overlap: an overdue bill is counted only as
        // overdue, a settled one that is not overdue in neither. Two unpaid bills, one of them
        // late, give "1 / 1".
        if (bill.isOverdue(now))
            ++overdueBills;
        else if (!bill.isSettled())
            ++upcomingBills;
    }
    QStringList trips;
    // A trip that has already started is left out, even if it is still under way. With no trips
    // ahead the line ends after its label.
    for (const auto& trip : snapshot.trips)
        if (trip.start >= now) trips << trip.destination;
    QStringList lines{
        QStringLiteral("WEEK OF: ") + ts::Formatters::date(now, ts::DateStyle::Abbreviated),
        QStringLiteral("COMPLETED TASKS (last 7 days): %1").arg(completed),
        QStringLiteral("PENDING / OVERDUE: %1 / %2").arg(pending).arg(overdue),
        QStringLiteral("ACTIVE APPLICATIONS / INTERVIEWS: %1 / %2")
            .arg(career.activeApplications().size())
            .arg(career.upcomingInterviews().size()),
        QStringLiteral("HABITS TODAY: ") +
            ts::Formatters::percent(context.habits ? context.habits->todayCompletionFraction() : 0),
        QStringLiteral("WELLNESS SCORE: %1").arg(context.wellness ? context.wellness->wellnessScore() : 0),
        QStringLiteral("UPCOMING / OVERDUE BILLS: %1 / %2").arg(upcomingBills).arg(overdueBills),
        QStringLiteral("UPCOMING TRIPS: ") + trips.join(QStringLiteral(", ")),
    };
    return lines.join(u'\n');
}

LifeWeeklyReviewView::LifeWeeklyReviewView(LifeScreenContext context, Generate generate, QWidget* parent)
    : QWidget(parent), m_context(std::move(context)), m_generate(std::move(generate)) {
    setObjectName(QStringLiteral("LifeWeeklyReviewView"));
    // A caller may pass its own generator; otherwise this one asks the shared AI client. The
    // context is copied into the closure rather than reached through `this`, and the week's text
    // is put together at each request, so every review uses the figures of that moment.
    if (!m_generate) {
        m_generate = [context = m_context]() -> QCoro::Task<AIWeeklyReview> {
            const QString week = weeklyContextText(context);
            QCoro::Task<AIWeeklyReview> asking =
                generateStructured<AIWeeklyReview>(week, LifeWeeklyReviewView::systemText, CorvaneAIClient::shared());
            co_return co_await std::move(asking);
        };
    }
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_states = new QStackedWidget;
    outer->addWidget(m_states);

    auto* start = new EmptyState(QStringLiteral("sparkles"), QStringLiteral("Weekly Review"), {});
    m_start = start;
    m_description = start->description();
    m_create = start->setAction(QStringLiteral("Create Review"));
    m_create->setObjectName(QStringLiteral("createReview"));
    m_create->setDefault(true);
    connect(m_create, &QPushButton::clicked, this, &LifeWeeklyReviewView::createReview);
    // The start page has to be added first: showState() reaches it as index 0, since m_start is
    // wrapped by centredPage and is not itself a page of the stack. m_loading, in contrast, holds
    // the wrapping page and can be selected directly.
    m_states->addWidget(centredPage(m_start));

    auto* loading = new EmptyState(QStringLiteral("sparkles"), QStringLiteral("Reviewing your week…"),
                                   QStringLiteral("Work, career, habits, wellness, bills, and travel"));
    loading->setObjectName(QStringLiteral("reviewLoading"));
    auto* spin = busyBar();
    spin->show();
    static_cast<QVBoxLayout*>(loading->layout())->insertWidget(0, spin, 0, Qt::AlignHCenter);
    m_loading = centredPage(loading);
    m_states->addWidget(m_loading);

    m_review = new ListPage;
    m_review->setObjectName(QStringLiteral("reviewList"));
    m_states->addWidget(m_review);
    showState();
}

// generate() runs at once up to its first suspension and has set m_isLoading by then, so a second
// click during the request ends here. The returned task is dropped on purpose; a QCoro coroutine
// goes on without it.
void LifeWeeklyReviewView::createReview() {
    if (m_isLoading) return;
    generate();
}

// Runs one review request and leaves either m_result or m_error set. Every failure, whether thrown
// while the request is being made or while it is awaited, is caught here and becomes text on the
// start page, so no exception leaves the coroutine. Clearing m_error first keeps an old message
// from returning.
QCoro::Task<> LifeWeeklyReviewView::generate() {
    QPointer<LifeWeeklyReviewView> self(this);
    m_isLoading = true;
    m_error.reset();
    showState();
    // A local copy lives in the coroutine's frame. When the generator is a coroutine lambda its
    // captures belong to the closure, not to its own frame, so running m_generate directly would
    // leave them dangling if the view closed during the wait.
    Generate generate = m_generate;
    std::optional<AIWeeklyReview> result;
    QString failure;
    try {
        QCoro::Task<AIWeeklyReview> asking = generate();
        result = co_await std::move(asking);
    } catch (...) {
        failure = ts::errorDescription(std::current_exception());
    }
    // From here on members are used again, so this test must stay ahead of them. The result is
    // dropped if the view has gone.
    if (!self) co_return;  // the screen closed while the review was written
    m_isLoading = false;
    if (result)
        m_result = std::move(result);
    else
        m_error = failure;
    // The list is filled before showState() brings it to the front, so the page does not appear
    // with the previous review's rows. After a failure there is no result and this merely empties
    // it.
    fillReview();
    showState();
}

// Rebuilds the review page from m_result and stops after the clearing when there is none. `r`
// refers into m_result, so the result must not be reset or replaced while this runs.
void LifeWeeklyReviewView::fillReview() {
    ts::design::clearLayout(m_review->column(), 0, 1);
    if (!m_result) return;
    const AIWeeklyReview& r = *m_result;
    auto* week = m_review->addSection(QStringLiteral("This Week"));
    auto* summary = textLabel(r.summary, TextStyle::body);
    summary->setObjectName(QStringLiteral("reviewSummary"));
    summary->setWordWrap(true);
    summary->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    week->addRow(summary);
    // Adds one section with a row for each text. The header is added before the rows, so an empty
    // list still shows its header.
    const auto list = [this](const QString& header, const QStringList& texts, const QString& symbol,
                             const QColor& color) {
        auto* section = m_review->addSection(header);
        for (const QString& text : texts) {
            auto* row = new QWidget;
            auto* h = new QHBoxLayout(row);
            h->setContentsMargins(4, 2, 4, 2);
            h->addWidget(coachSymbol(symbol, 16, color));
            auto* label = textLabel(text, TextStyle::body);
            label->setWordWrap(true);
            h->addWidget(label, 1);
            section->addRow(row);
        }
    };
    list(QStringLiteral("Wins"), r.wins, QStringLiteral("trophy.fill"), systemGreen());
    list(QStringLiteral("Needs Attention"), r.concerns, QStringLiteral("exclamationmark.triangle.fill"),
         systemOrange());
    list(QStringLiteral("Next Week"), r.nextWeekPriorities, QStringLiteral("arrow.right.circle.fill"), systemIndigo());
    // The suggestion is a single string, wrapped as a list of one so it can share the row layout
    // of the others.
    list(QStringLiteral("Wellbeing"), {r.wellbeingSuggestion}, QStringLiteral("heart.fill"), systemPink());
    auto* bar = m_review->addSection();
    const QString title =
        QStringLiteral("Weekly Review — ") + ts::Formatters::date(m_context.now(), ts::DatePlace::row);
    // The callback may run long after this method, so it goes through a guarded pointer. It drops
    // the result and shows the start page again; the review's widgets, the action bar among them,
    // stay in the hidden list until the next fillReview() clears them, so the bar is not removed
    // in the middle of its own callback.
    QPointer<LifeWeeklyReviewView> self(this);
    bar->addRow(new GeneratedTextActions(r.plainText(), title, [self] {
        if (!self) return;
        self->m_result.reset();
        self->showState();
    }));
}

// Chooses the page from the members alone, and the order of the tests matters: loading wins over
// an old result, and a result wins over the start page. A run goes from start to loading and then
// to the review, or back to the start page with the error in place of the description.
void LifeWeeklyReviewView::showState() {
    if (m_isLoading) {
        m_states->setCurrentWidget(m_loading);
    } else if (m_result) {
        m_states->setCurrentWidget(m_review);
    } else {
        m_description->setText(m_error.value_or(
            QStringLiteral("Reflect on progress and choose a few grounded priorities for next week.")));
        m_states->setCurrentIndex(0);
    }
}

// ---- goal editor ------------------------------------------------------------------------------

GoalEditor::GoalEditor(LifeGoal goal, LifeGoalStore& store, const QDateTime& now, QWidget* parent)
    : QDialog(parent), m_goal(std::move(goal)), m_store(store) {
    setObjectName(QStringLiteral("GoalEditor"));
    setWindowTitle(QStringLiteral("New Goal"));
    auto* column = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    m_title = new QLineEdit(m_goal.title);
    m_title->setObjectName(QStringLiteral("goalTitle"));
    m_title->setPlaceholderText(QStringLiteral("Goal, e.g. Run a half marathon"));
    form->addRow(QStringLiteral("Goal"), m_title);
    m_area = new QComboBox;
    m_area->setObjectName(QStringLiteral("goalArea"));
    // Each item carries the area's number as its data. The current area is found by that number
    // below and goal() casts it back, so the display text and the order of the items can change
    // without touching either.
    for (LifeGoal::Area area : ts::allCases<LifeGoal::Area>()) m_area->addItem(ts::rawValue(area), int(area));
    m_area->setCurrentIndex(m_area->findData(int(m_goal.area)));
    form->addRow(QStringLiteral("Area"), m_area);
    m_why = new QPlainTextEdit(m_goal.why);
    m_why->setObjectName(QStringLiteral("goalWhy"));
    m_why->setPlaceholderText(QStringLiteral("Why it matters"));
    m_why->setTabChangesFocus(true);
    m_why->setFixedHeight(80);
    form->addRow(QStringLiteral("Why it matters"), m_why);
    m_date = new QDateEdit;
    m_date->setObjectName(QStringLiteral("goalTargetDate"));
    m_date->setCalendarPopup(true);
    ts::design::showAsLabels(m_date);
    // Days are shown and picked in the calendar's default zone while the goal keeps its target in
    // UTC. goal() uses the same zone on the way back; with two different zones, a target late in
    // the evening could move by a day. The earliest day offered is the one `now` falls on in that
    // zone.
    const QTimeZone zone = ts::Calendar::defaultTimeZone();
    m_date->setMinimumDate(now.toTimeZone(zone).date());
    m_date->setDate(m_goal.targetDate.toTimeZone(zone).date());
    form->addRow(QStringLiteral("Target date"), m_date);
    column->addLayout(form);
    m_save = addDialogButtons(this, column, QStringLiteral("Save"), &m_cancel);
    m_save->setObjectName(QStringLiteral("saveGoal"));
    // Save is off while the title is empty or only spaces. The check runs on every edit and once
    // right away, since textChanged is not sent for the text the field starts with.
    const auto enable = [this] { m_save->setEnabled(!m_title->text().trimmed().isEmpty()); };
    connect(m_title, &QLineEdit::textChanged, this, enable);
    enable();
    // Removes every connection from the button to this dialog before the next line adds the only
    // one wanted. If another slot of the dialog stayed connected, a click could close it without
    // going through save().
    disconnect(m_save, nullptr, this, nullptr);
    connect(m_save, &QPushButton::clicked, this, &GoalEditor::save);
    resize(440, sizeHint().height());
}

// Returns the goal as the form now describes it. It starts from the goal the editor was given, so
// the id, key results, milestones and whatever else the form does not show come through untouched.
// The title is kept as typed; trimming is used just to test whether it is blank.
LifeGoal GoalEditor::goal() const {
    LifeGoal g = m_goal;
    g.title = m_title->text();
    g.area = LifeGoal::Area(m_area->currentData().toInt());
    g.why = m_why->toPlainText();
    // The chosen day at the time of day the goal already had.
    const QTimeZone zone = ts::Calendar::defaultTimeZone();
    // A target of 18:30 on the 3rd moved to the 12th becomes 18:30 on the 12th in local time, then
    // UTC. Milliseconds are not carried over. A goal without a valid target gets noon.
    const QTime time = m_goal.targetDate.isValid() ? m_goal.targetDate.toTimeZone(zone).time() : QTime(12, 0);
    g.targetDate = ts::Calendar::dateAt(m_date->date(), time.hour(), time.minute(), time.second(), zone).toUTC();
    return g;
}

// Tests the title itself instead of relying on the disabled button. The dialog closes even if the
// form was left as it was; changeGoals then records nothing.
void GoalEditor::save() {
    if (m_title->text().trimmed().isEmpty()) return;
    const LifeGoal g = goal();
    // The id tells an edit from a new goal, and the answer only picks the name of the undo step;
    // upsert is called in both cases.
    const bool known = std::any_of(m_store.goals().begin(), m_store.goals().end(),
                                   [&](const LifeGoal& other) { return other.id == g.id; });
    life::changeGoals(this, known ? QStringLiteral("Edit Goal") : QStringLiteral("Add Goal"), m_store,
                      [&g](LifeGoalStore& s) { s.upsert(g); });
    accept();
}

// ---- goals list ------------------------------------------------------------------------------

LifeGoalsView::LifeGoalsView(LifeScreenContext context, QWidget* parent)
    : QWidget(parent), m_context(std::move(context)) {
    setObjectName(QStringLiteral("LifeGoalsView"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto* bar = new QHBoxLayout;
    bar->addStretch();
    m_add = new QPushButton(symbolIcon(QStringLiteral("plus"), brandPrimary(), 16), QString());
    m_add->setObjectName(QStringLiteral("addGoal"));
    m_add->setAccessibleName(QStringLiteral("Add"));
    m_add->setToolTip(QStringLiteral("Add (Ctrl+N)"));
    m_add->setShortcut(QKeySequence::New);
    connect(m_add, &QPushButton::clicked, this, &LifeGoalsView::addGoal);
    bar->addWidget(m_add);
    column->addLayout(bar);

    m_model = new LifeGoalListModel(*m_context.goals, m_context.clock, this);
    m_list = new QListView;
    m_list->setObjectName(QStringLiteral("goalsList"));
    m_list->setModel(m_model);
    m_list->setItemDelegate(new GoalRowDelegate(m_list));
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    setFocusProxy(m_list);
    column->addWidget(m_list, 1);
    // The goal's id is sent, not its row, because rows shift when goals are added or deleted. The
    // Open action below does the same for the current row and does nothing when there is none.
    connect(m_list, &QListView::activated, this,
            [this](const QModelIndex& i) { Q_EMIT openGoalRequested(i.data(LifeGoalListModel::IdRole).toUuid()); });
    auto* openRow = new QAction(QStringLiteral("Open"), m_list);
    connect(openRow, &QAction::triggered, this, [this] {
        if (m_list->currentIndex().isValid())
            Q_EMIT openGoalRequested(m_list->currentIndex().data(LifeGoalListModel::IdRole).toUuid());
    });
    m_list->addAction(openRow);
    addDeleteAction(m_list, [this](const QList<int>& rows) { deleteRows(rows); });

    m_empty = new EmptyState(QStringLiteral("flag.checkered"), QStringLiteral("No Goals Yet"),
                             QStringLiteral("Set a goal and Tessaly builds key results, milestones, weekly actions, "
                                            "and supporting habits."));
    m_empty->setAction(QStringLiteral("Add Goal"))->setObjectName(QStringLiteral("emptyAddGoal"));
    connect(m_empty->action(), &QPushButton::clicked, this, &LifeGoalsView::addGoal);
    column->addWidget(m_empty, 1, Qt::AlignCenter);
    connect(m_context.goals, &LifeGoalStore::changed, this, &LifeGoalsView::sync);
    sync();
}

// Exactly one of the list and the empty state is visible. It runs on every change of the store, so
// deleting the last goal or undoing that switches between them.
void LifeGoalsView::sync() {
    const bool empty = m_context.goals->goals().isEmpty();
    m_empty->setVisible(empty);
    m_list->setVisible(!empty);
}

// While an editor is open a second request returns that one instead of opening another, which
// would happen easily with the shortcut. The blank goal and the editor share one reading of the
// clock, so the default target and the earliest day start from the same moment.
GoalEditor* LifeGoalsView::addGoal() {
    if (m_editor) return m_editor;
    const QDateTime now = m_context.now();
    auto* editor = new GoalEditor(LifeGoal::blank(now), *m_context.goals, now, this);
    editor->setAttribute(Qt::WA_DeleteOnClose);
    editor->setWindowModality(Qt::WindowModal);
    m_editor = editor;
    editor->open();
    return editor;
}

// Deletes the goals at `rows` as one undo step. Rows out of range and repeated ones are skipped,
// and if none are left nothing is deleted or recorded. The goals are copied before the deletion
// because undo needs them whole. Both undo functions hold the store and these copies but not the
// view, so they do not depend on it staying open; the store has to outlive them.
void LifeGoalsView::deleteRows(const QList<int>& rows) {
    LifeGoalStore* store = m_context.goals;
    QList<QPair<int, LifeGoal>> removed;
    QSet<int> positions;
    for (int row : rows)
        if (row >= 0 && row < store->goals().size() && !positions.contains(row)) {
            positions.insert(row);
            removed.append({row, store->goals().at(row)});
        }
    if (removed.isEmpty()) return;
    // Undo puts the goals back in rising order, which makes each old position right again.
    // Deleting rows 1 and 3 from A B C D E leaves A C E; B goes in at 1, then D at 3, giving A B C
    // D E. With D first the result would be A B C E D.
    std::sort(removed.begin(), removed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    store->deleteAtOffsets(positions);
    recordChange(
        this, removed.size() == 1 ? QStringLiteral("Delete Goal") : QStringLiteral("Delete Goals"),
        [store, removed] {
            // Starts from the list as it is at the time of the undo, so other goals are kept. If
            // the list has become shorter than an old position, that goal goes at the end.
            QList<LifeGoal> goals = store->goals();
            for (const auto& [position, goal] : removed)
                goals.insert(std::min<qsizetype>(position, goals.size()), goal);
            store->setGoals(goals);
        },
        [store, removed] {
            // Redo looks the goals up by id, since their positions may differ from the first time.
            // A goal that is no longer in the list is simply not found and is skipped.
            QSet<int> again;
            for (const auto& entry : removed)
                for (qsizetype i = 0; i < store->goals().size(); ++i)
                    if (store->goals().at(i).id == entry.second.id) again.insert(int(i));
            store->deleteAtOffsets(again);
        });
}

// ---- goal detail ------------------------------------------------------------------------------

LifeGoalDetailView::LifeGoalDetailView(LifeScreenContext context, QUuid goalId, GoalPlanAsk ask, QWidget* parent)
    : ListPage(parent), m_context(std::move(context)), m_goalId(goalId), m_ask(std::move(ask)), m_body(newBody()) {
    setObjectName(QStringLiteral("LifeGoalDetailView"));
    add(m_body);
    m_busy = busyBar();
    add(m_busy);
    connect(m_context.goals, &LifeGoalStore::changed, this, &LifeGoalDetailView::rebuild);
    rebuild();
}

// The page knows its goal by id, and the store's calls want a position, so the position is looked
// up anew before each use. −1 means the goal has been deleted; every caller tests for it or relies
// on one that did.
int LifeGoalDetailView::goalIndex() const {
    const auto& goals = m_context.goals->goals();
    for (qsizetype i = 0; i < goals.size(); ++i)
        if (goals.at(i).id == m_goalId) return int(i);
    return -1;
}

QStringList LifeGoalDetailView::sectionHeaders() const { return headersIn(m_body); }

// Redraws the goal from the store. The AI plan and the marks of added tasks and habits are members
// this method leaves alone, which is how they survive the redraw that each change causes. m_busy
// lies outside the body for the same reason. Once the goal is gone the page shows a notice instead
// and the title is cleared.
void LifeGoalDetailView::rebuild() {
    QVBoxLayout* column = clearedColumn(m_body);
    m_up.clear();
    m_down.clear();
    m_stepLabels.clear();
    m_milestones.clear();
    m_actions.clear();
    m_habits.clear();
    m_planButton = nullptr;
    m_summary = nullptr;
    const int index = goalIndex();
    if (index < 0) {
        auto* gone = new EmptyState(QStringLiteral("flag.slash"), QStringLiteral("Goal Not Found"), {});
        gone->setObjectName(QStringLiteral("goalNotFound"));
        column->addWidget(gone);
        Q_EMIT titleChanged(QString());
        return;
    }
    // A copy rather than a reference into the store: the next line sends a signal, and a receiver
    // that changed the goals would otherwise leave the rest of the method reading a list that has
    // been renewed.
    const LifeGoal goal = m_context.goals->goals().at(index);
    Q_EMIT titleChanged(goal.title);
    const bool onTrack = goal.isOnTrack(m_context.now());

    auto* summary = new ListSection;
    summary->addRow(textLabel(ts::Formatters::percent(goal.progress()) + QStringLiteral(" complete"),
                              TextStyle::subheadline, QFont::Medium));
    m_summary = shareBar(goal.progress(), trackColor(onTrack));
    m_summary->setObjectName(QStringLiteral("goalSummaryBar"));
    summary->addRow(m_summary);
    if (!goal.why.isEmpty()) {
        auto* why = secondaryText(goal.why, TextStyle::subheadline);
        why->setWordWrap(true);
        summary->addRow(why);
    }
    column->addWidget(summary);

    if (!goal.keyResults.isEmpty()) {
        auto* section = new ListSection(QStringLiteral("Key Results"));
        for (const KeyResult& kr : goal.keyResults) {
            auto* row = new QWidget;
            auto* v = new QVBoxLayout(row);
            v->setSpacing(4);
            v->setContentsMargins(4, 4, 4, 4);
            v->addWidget(textLabel(kr.title, TextStyle::subheadline));
            auto* h = new QHBoxLayout;
            auto* label = textLabel(LifeCoach::stepperLabel(kr), TextStyle::body);
            label->setObjectName(QStringLiteral("stepperLabel"));
            h->addWidget(label, 1);
            auto* down = new QPushButton(QStringLiteral("−"));
            down->setObjectName(QStringLiteral("stepDown"));
            down->setAccessibleName(QStringLiteral("Decrease ") + kr.title);
            auto* up = new QPushButton(QStringLiteral("+"));
            up->setObjectName(QStringLiteral("stepUp"));
            up->setAccessibleName(QStringLiteral("Increase ") + kr.title);
            for (auto* b : {down, up}) b->setFixedWidth(36);
            h->addWidget(down);
            h->addWidget(up);
            v->addLayout(h);
            v->addWidget(shareBar(LifeCoach::keyResultShare(kr), brandPrimary()));
            // The handlers capture the key result's id and not its position, so a click still
            // finds the right one if the list has changed since the row was drawn. The same id is
            // the key of the three maps.
            const QUuid id = kr.id;
            connect(down, &QPushButton::clicked, this, [this, id] { step(id, -1); });
            connect(up, &QPushButton::clicked, this, [this, id] { step(id, +1); });
            m_up.insert(id, up);
            m_down.insert(id, down);
            m_stepLabels.insert(id, label);
            section->addRow(row);
        }
        column->addWidget(section);
    }

    if (!goal.milestones.isEmpty()) {
        auto* section = new ListSection(QStringLiteral("Milestones"));
        for (const QString& m : goal.milestones) {
            // A milestone is identified by its text: it is done when completedMilestones contains
            // that text, so two milestones worded the same would show the same mark.
            const bool done = goal.completedMilestones.contains(m);
            auto* b = rowButton(QStringLiteral("milestone"));
            b->setIcon(symbolIcon(done ? QStringLiteral("checkmark.circle.fill") : QStringLiteral("circle"),
                                  done ? systemGreen() : secondaryLabel(palette()), 18));
            b->setText(literalText(m));
            b->setCheckable(true);
            b->setChecked(done);
            // The goal's position is looked up at the click, not captured when the row is made,
            // because other goals may have been added or removed in between.
            connect(b, &QPushButton::clicked, this, [this, m] {
                if (const int i = goalIndex(); i >= 0)
                    life::changeGoals(this, QStringLiteral("Check Milestone"), *m_context.goals,
                                      [i, m](LifeGoalStore& s) { s.toggleMilestone(i, m); });
            });
            m_milestones.insert(m, b);
            section->addRow(b);
        }
        column->addWidget(section);
    }

    // Present only after a plan was made while this page was open; the goal keeps its key results
    // and milestones, but the weekly actions, habits and obstacles are drawn from m_plan alone.
    // Actions and habits are matched by their text with the sets of those already added.
    if (m_plan) {
        auto* week = new ListSection(QStringLiteral("This Week"));
        for (const QString& action : m_plan->weeklyActions) {
            auto* b = addMarkButton(QStringLiteral("addAction"), m_addedActions.contains(action),
                                    QStringLiteral("Add task: ") + action);
            connect(b, &QPushButton::clicked, this, [this, action] { addTask(action); });
            m_actions.insert(action, b);
            week->addRow(textWithButton(action, b));
        }
        column->addWidget(week);
        auto* habits = new ListSection(QStringLiteral("Supporting Habits"));
        for (const QString& habit : m_plan->habits) {
            auto* b = addMarkButton(QStringLiteral("addHabit"), m_addedHabits.contains(habit),
                                    QStringLiteral("Add habit: ") + habit);
            connect(b, &QPushButton::clicked, this, [this, habit] { addHabit(habit); });
            m_habits.insert(habit, b);
            habits->addRow(textWithButton(habit, b));
        }
        column->addWidget(habits);
        if (!m_plan->obstacles.isEmpty()) {
            auto* obstacles = new ListSection(QStringLiteral("Obstacles to Plan For"));
            for (const QString& o : m_plan->obstacles) {
                auto* row = new QWidget;
                auto* h = new QHBoxLayout(row);
                h->setContentsMargins(4, 2, 4, 2);
                h->addWidget(coachSymbol(QStringLiteral("exclamationmark.triangle"), 16, systemOrange()));
                auto* text = textLabel(o, TextStyle::body);
                text->setWordWrap(true);
                h->addWidget(text, 1);
                obstacles->addRow(row);
            }
            column->addWidget(obstacles);
        }
    }

    auto* ai = new ListSection(
        {}, QStringLiteral("Key results and milestones are added to the goal; actions and habits are yours to add."));
    // The label depends on whether the goal has key results, not on m_plan, so a goal planned on
    // an earlier visit offers a refresh. A redraw during a request makes a new button, which is
    // why its enabled state is taken from m_isWorking each time.
    m_planButton = new QPushButton(
        symbolIcon(QStringLiteral("sparkles"), brandPrimary(), 16),
        goal.keyResults.isEmpty() ? QStringLiteral("Build My Plan with AI") : QStringLiteral("Refresh AI Plan"));
    m_planButton->setObjectName(QStringLiteral("aiPlan"));
    m_planButton->setEnabled(!m_isWorking);
    connect(m_planButton, &QPushButton::clicked, this, &LifeGoalDetailView::buildPlan);
    ai->addRow(m_planButton);
    column->addWidget(ai);
}

// Moves a key result one step up (+1) or down (−1). If the goal or the key result no longer exists
// nothing happens and nothing is recorded.
void LifeGoalDetailView::step(const QUuid& keyResult, int direction) {
    const int index = goalIndex();
    if (index < 0) return;
    const auto& results = m_context.goals->goals().at(index).keyResults;
    for (qsizetype k = 0; k < results.size(); ++k) {
        if (results.at(k).id != keyResult) continue;
        const KeyResult& kr = results.at(k);
        // The new value is worked out here and handed over as an absolute number: with a current
        // value of 20 and a step of 5, + gives 25 and − gives 15. No limit is applied at this
        // point. `results` and `kr` refer into the store's list, so they are not read after the
        // change; the return right behind it keeps it that way.
        const double value = kr.current + direction * LifeCoach::stepperStep(kr.target);
        life::changeGoals(this, QStringLiteral("Change Key Result"), *m_context.goals,
                          [index, k, value](LifeGoalStore& s) { s.setKeyResultValue(index, int(k), value); });
        return;
    }
}

// Adds the action as a task that carries the goal's title. Nothing happens if the goal is gone,
// the action was added before or there is no secretary. The action is marked before the rebuild,
// so its row is redrawn with the check mark.
void LifeGoalDetailView::addTask(const QString& action) {
    const int index = goalIndex();
    if (index < 0 || m_addedActions.contains(action) || !m_context.secretary) return;
    const QString title = m_context.goals->goals().at(index).title;
    secretary::addTask(this, *m_context.secretary, LifeCoach::taskForWeeklyAction(action, title, m_context.now()));
    m_addedActions.insert(action);
    rebuild();
}

void LifeGoalDetailView::addHabit(const QString& habit) {
    const int index = goalIndex();
    if (index < 0 || m_addedHabits.contains(habit) || !m_context.habits) return;
    const QString title = m_context.goals->goals().at(index).title;
    // The tracker may refuse the habit and then returns a reason. In that case the habit is not
    // marked as added and its plus button stays usable. The `life::` prefix is needed because
    // inside the class a bare addHabit means this method.
    if (const auto refused =
            life::addHabit(this, *m_context.habits, LifeCoach::habitForSupportingHabit(habit, title, m_context.now())))
        return;
    m_addedHabits.insert(habit);
    rebuild();
}

// The gate to requestPlan(), which looks the goal up without a check of its own. Calling it
// directly for a deleted goal would read position −1.
void LifeGoalDetailView::buildPlan() {
    if (m_isWorking || goalIndex() < 0) return;
    requestPlan();
}

// Asks the AI for a plan and merges it into the goal. What is needed after the wait, namely the
// store and the goal's id, is copied into locals first, because the page and its members may be
// gone by then. The goal sent is a snapshot from the start of the request; the plan is applied by
// id, so changes of position meanwhile do no harm. The store must outlive the request.
QCoro::Task<> LifeGoalDetailView::requestPlan() {
    QPointer<LifeGoalDetailView> self(this);
    LifeGoalStore* store = m_context.goals;
    const QUuid goalId = m_goalId;
    const LifeGoal goal = store->goals().at(goalIndex());
    m_isWorking = true;
    m_busy->show();
    if (m_planButton) m_planButton->setEnabled(false);
    std::optional<AIGoalPlan> plan;
    QString failure;
    try {
        // The goal and the asking function passed on here are locals of this coroutine, so they
        // stay valid until the request has ended even if the page closes.
        GoalPlanAsk ask = m_ask;
        QCoro::Task<AIGoalPlan> making = makeGoalPlan(goal, ask);
        plan = co_await std::move(making);
    } catch (...) {
        failure = ts::errorDescription(std::current_exception());
    }
    // The goal takes what the plan brings even when its screen has closed.
    if (plan) applyGoalPlan(*store, *plan, goalId);
    // Everything above this line works without the page; everything below touches its members. The
    // order lets a finished plan reach the goal after its page was closed while skipping the
    // drawing.
    if (!self) co_return;
    const bool made = plan.has_value();
    // Set before endRequest, whose redraw shows the plan's sections. After a failure m_plan keeps
    // the earlier plan, if there was one, and the page goes on showing it.
    if (made) m_plan = std::move(plan);
    endRequest(this, m_busy, m_isWorking, m_error, made ? std::nullopt : std::optional<QString>(failure),
               QStringLiteral("Goals"), [this] { rebuild(); });
}

// ---- life insights ------------------------------------------------------------------------------

LifeInsightsView::LifeInsightsView(LifeScreenContext context, LifeCoach::LifePlanRequest request, QWidget* parent)
    : ListPage(parent), m_context(std::move(context)), m_request(std::move(request)), m_body(newBody()) {
    setObjectName(QStringLiteral("LifeInsightsView"));
    auto* bar = new QHBoxLayout;
    bar->addStretch();
    m_refresh =
        new QPushButton(symbolIcon(QStringLiteral("arrow.clockwise"), brandPrimary(), 14), QStringLiteral("Refresh"));
    m_refresh->setObjectName(QStringLiteral("refreshInsights"));
    m_refresh->setShortcut(QKeySequence::Refresh);
    m_refresh->setToolTip(QStringLiteral("Refresh (F5)"));
    // The button asks the hub to refresh and does not redraw anything itself; the page follows
    // when the hub sends `refreshed`. The score card and the busy bar are outside m_body and are
    // not rebuilt then.
    connect(m_refresh, &QPushButton::clicked, this, [this] { m_context.hub->refresh(true); });
    bar->addWidget(m_refresh);
    column()->insertLayout(0, bar);
    add(new LifeScoreCard(*m_context.hub));
    auto* footer = secondaryText(QStringLiteral("Health (sleep, mood, hydration) · Habits (30-day consistency) · Money "
                                                "(bills, trials, renewals) · Admin (warranties, dates, trips)."),
                                 TextStyle::caption);
    footer->setWordWrap(true);
    add(footer);
    m_busy = busyBar();
    add(m_busy);
    add(m_body);
    connect(m_context.hub, &TessalyIntelligenceHub::refreshed, this, &LifeInsightsView::rebuild);
    rebuild();
}

// Coming back to the page may be a long time after the last refresh, so the hub's age is checked
// at every showing. The constructor has already drawn whatever the hub held, and a refresh redraws
// it.
void LifeInsightsView::showEvent(QShowEvent* event) {
    ListPage::showEvent(event);
    m_context.refreshHubIfStale();
}

QStringList LifeInsightsView::sectionHeaders() const { return headersIn(m_body); }

QStringList LifeInsightsView::moodRows() const {
    QStringList out;
    for (auto* l : m_body->findChildren<QLabel*>(QStringLiteral("moodRow"))) out << l->text();
    return out;
}

// Finds the add button of a signal, counting from 0 among buttons with the same id. With ids a, b,
// a and occurrence 1, the first a lowers the count to 0, b is passed over without counting, and
// the second a is returned. Null means there are not that many.
QPushButton* LifeInsightsView::addButton(const QString& signalId, int occurrence) const {
    for (const auto& [id, button] : m_addButtons)
        if (id == signalId && occurrence-- == 0) return button;
    return nullptr;
}

// Draws the mood patterns, the coach and the signals from what the hub holds now. m_plan and
// m_added are not touched, so a refresh of the hub keeps the plan on screen and the check marks of
// tasks already added.
void LifeInsightsView::rebuild() {
    QVBoxLayout* column = clearedColumn(m_body);
    m_addButtons.clear();
    const TessalyIntelligenceHub& hub = *m_context.hub;

    auto* mood = new ListSection(QStringLiteral("What Lifts Your Mood"),
                                 QStringLiteral("Patterns from the last 60 days of your own data. Correlation, not "
                                                "proof of cause."));
    if (hub.lifeCorrelations().isEmpty()) {
        auto* hint = secondaryText(QStringLiteral("Log mood for a couple of weeks alongside habits and sleep to "
                                                  "discover what lifts you."),
                                   TextStyle::subheadline);
        hint->setWordWrap(true);
        mood->addRow(hint);
    }
    for (const LifeCorrelation& c : hub.lifeCorrelations()) {
        // Only a difference above 0 counts as lifting; a negative one, or exactly 0, gets the
        // downward heart in orange.
        const bool lifts = c.difference > 0;
        auto* row = new QWidget;
        auto* h = new QHBoxLayout(row);
        h->setContentsMargins(4, 2, 4, 2);
        h->addWidget(
            coachSymbol(lifts ? QStringLiteral("arrow.up.heart.fill") : QStringLiteral("arrow.down.heart.fill"), 16,
                        lifts ? systemGreen() : systemOrange()));
        auto* text = textLabel(c.summary(), TextStyle::body);
        text->setObjectName(QStringLiteral("moodRow"));
        text->setWordWrap(true);
        h->addWidget(text, 1);
        mood->addRow(row);
    }
    column->addWidget(mood);

    auto* coach = new ListSection(QStringLiteral("AI Life Coach"),
                                  QStringLiteral("Private: runs on this computer's own model when one is available. "
                                                 "Not medical or financial advice."));
    // The button exists only until there is a plan. Once one has arrived it takes the button's
    // place for as long as the page lives and m_planButton stays null, which requestPlan() allows
    // for.
    m_planButton = nullptr;
    if (!m_plan) {
        m_planButton = new QPushButton(symbolIcon(QStringLiteral("sparkles"), brandPrimary(), 16),
                                       QStringLiteral("Get AI Life Plan"));
        m_planButton->setObjectName(QStringLiteral("getLifePlan"));
        m_planButton->setEnabled(!m_isWorking);
        connect(m_planButton, &QPushButton::clicked, this, &LifeInsightsView::getLifePlan);
        coach->addRow(m_planButton);
    } else {
        auto* headline = textLabel(m_plan->headline, TextStyle::subheadline, QFont::DemiBold);
        headline->setObjectName(QStringLiteral("planHeadline"));
        headline->setWordWrap(true);
        coach->addRow(headline);
        for (const auto& r : m_plan->recommendations) {
            auto* row = new QWidget;
            auto* v = new QVBoxLayout(row);
            v->setSpacing(3);
            v->setContentsMargins(4, 4, 4, 4);
            v->addWidget(textLabel(r.timing, TextStyle::caption2, QFont::Bold, systemIndigo()));
            auto* action = textLabel(r.action, TextStyle::subheadline, QFont::Medium);
            action->setWordWrap(true);
            v->addWidget(action);
            auto* evidence = secondaryText(r.evidence, TextStyle::caption);
            evidence->setWordWrap(true);
            v->addWidget(evidence);
            coach->addRow(row);
        }
    }
    column->addWidget(coach);

    using S = WorkSignal::Severity;
    // The order of this list is the order of the sections on the page. A severity that is not
    // listed here would not be shown at all.
    const QList<QPair<S, QString>> groups{{S::urgent, QStringLiteral("Act Now")},
                                          {S::watch, QStringLiteral("Coming Up")},
                                          {S::info, QStringLiteral("Good to Know")}};
    static const QHash<WorkSignal::Area, QString> symbols{
        {WorkSignal::Area::tasks, QStringLiteral("checklist")},
        {WorkSignal::Area::projects, QStringLiteral("rectangle.stack.fill")},
        {WorkSignal::Area::money, QStringLiteral("dollarsign.circle.fill")},
        {WorkSignal::Area::people, QStringLiteral("person.2.fill")},
        {WorkSignal::Area::contracts, QStringLiteral("signature")},
        {WorkSignal::Area::documents, QStringLiteral("doc.text.fill")},
        {WorkSignal::Area::health, QStringLiteral("heart.fill")},
        {WorkSignal::Area::habits, QStringLiteral("arrow.triangle.2.circlepath")},
        {WorkSignal::Area::admin, QStringLiteral("house.fill")}};
    for (const auto& [severity, header] : groups) {
        // The section is made when the first signal of its severity turns up, so a group without
        // signals leaves no empty header behind. Within a group the signals keep the hub's order.
        ListSection* section = nullptr;
        const QColor color = severity == S::urgent ? systemRed() : severity == S::watch ? systemOrange() : systemBlue();
        for (const WorkSignal& signal : hub.lifeSignals()) {
            if (signal.severity != severity) continue;
            if (!section) section = new ListSection(header);
            auto* row = new QWidget;
            auto* h = new QHBoxLayout(row);
            h->setContentsMargins(4, 4, 4, 4);
            h->setSpacing(12);
            // An area missing from the table gives an empty symbol name instead of an error, so a
            // new area needs an entry here to get its icon.
            auto* icon = coachSymbol(symbols.value(signal.area), 18, color);
            icon->setFixedWidth(24);
            h->addWidget(icon, 0, Qt::AlignTop);
            auto* v = new QVBoxLayout;
            v->setSpacing(2);
            v->addWidget(textLabel(signal.title, TextStyle::subheadline, QFont::Medium));
            auto* detail = secondaryText(signal.detail, TextStyle::caption);
            detail->setWordWrap(true);
            v->addWidget(detail);
            h->addLayout(v, 1);
            if (signal.suggestedTask) {
                // The mark is looked up by the signal's id. Signals that share an id therefore all
                // turn into check marks once one of them is added. m_addButtons is a list of pairs
                // and not a map for the same reason: repeated ids each keep their button.
                auto* b = addMarkButton(QStringLiteral("addSignalTask"), m_added.contains(signal.id()),
                                        QStringLiteral("Add task: ") + *signal.suggestedTask);
                // The signal is captured as a copy, because the hub's list may be replaced by a
                // refresh before the button is clicked.
                connect(b, &QPushButton::clicked, this, [this, signal] { addSuggestedTask(signal); });
                h->addWidget(b, 0, Qt::AlignTop);
                m_addButtons.append({signal.id(), b});
            }
            section->addRow(row);
        }
        if (section) column->addWidget(section);
    }
}

void LifeInsightsView::getLifePlan() {
    if (m_isWorking) return;
    requestPlan(m_context.hub->lifeSignals(), m_context.hub->lifeCorrelations());
}

// Both lists are taken by value, so the coroutine owns them and a hub refresh during the wait
// cannot pull them away. The prompt is complete before the wait starts; the plan answers the state
// at the click even if the figures have changed by the time it arrives.
QCoro::Task<> LifeInsightsView::requestPlan(QList<WorkSignal> signals, QList<LifeCorrelation> correlations) {
    QPointer<LifeInsightsView> self(this);
    m_isWorking = true;
    m_busy->show();
    if (m_planButton) m_planButton->setEnabled(false);
    const TessalyIntelligenceHub& hub = *m_context.hub;
    const QString prompt = LifeCoach::lifePlanPrompt(LifeAnalyzer::pillarScores(hub.lifeSnapshot(), hub.lifeSignals()),
                                                     signals, correlations, m_context.goals->goals(), m_context.now());
    // Uses the request passed to the constructor, or the default when none was given. The copy is
    // held by the coroutine so it does not depend on the page while the answer is awaited.
    LifeCoach::LifePlanRequest request = m_request ? m_request : LifeCoach::lifePlanRequest();
    std::optional<LifeCoach::LifePlan> plan;
    QString failure;
    try {
        QCoro::Task<LifeCoach::LifePlan> asking = request(prompt, LifeCoach::lifeCoachSystemText);
        plan = co_await std::move(asking);
    } catch (...) {
        failure = ts::errorDescription(std::current_exception());
    }
    // Unlike a goal's plan, this one is kept only by the page, so when the page has closed there
    // is nothing to save and the answer is dropped.
    if (!self) co_return;
    const bool made = plan.has_value();
    if (made) m_plan = std::move(plan);
    endRequest(this, m_busy, m_isWorking, m_error, made ? std::nullopt : std::optional<QString>(failure),
               QStringLiteral("Life Insights"), [this] { rebuild(); });
}

// Does nothing for a signal without a suggested task, one already added or when there is no
// secretary. The id is stored before the rebuild so the row comes back with its check mark.
void LifeInsightsView::addSuggestedTask(const WorkSignal& signal) {
    if (!signal.suggestedTask || m_added.contains(signal.id()) || !m_context.secretary) return;
    secretary::addTask(this, *m_context.secretary, LifeCoach::taskForSignal(signal, m_context.now()));
    m_added.insert(signal.id());
    rebuild();
}

// ---- autopilot ------------------------------------------------------------------------------

LifeAutopilotView::LifeAutopilotView(LifeScreenContext context, LifeCoach::AutopilotApplier* applier, QWidget* parent)
    : ListPage(parent), m_context(std::move(context)), m_applier(applier) {
    setObjectName(QStringLiteral("LifeAutopilotView"));
    ts::Preferences* prefs = m_context.preferences;
    // Without an applier from outside, the page makes one that plans from the real records and
    // schedules through LifeAutopilot. The planner is called later and repeatedly, so it holds its
    // own copy of the context and reads the time, the records and the switches afresh on each run.
    if (!m_applier) {
        LifeScreenContext c = m_context;
        const auto planner = [c] {
            const QDateTime now = c.now();
            const LifeSnapshot snapshot =
                makeLifeSnapshot(now, LifeInputs::registered(c.goals->goals(), c.journal->entries()));
            using namespace LifeAutopilot;
            // A switch that was never set counts as on. The check boxes below read their state
            // with the same default; if the two differed, a box could show off while its reminders
            // were being planned.
            const auto on = [&c](const QString& key) { return c.preferences->boolValue(key, true); };
            // The six switches are passed by position and are all booleans, so swapping two would
            // compile without complaint. The order also differs from that of the check boxes
            // below: here the weekly review comes before the dates.
            return planAutopilot(snapshot, on(kSubscriptionsKey), on(kStreaksKey), on(kWeeklyReviewKey), on(kDatesKey),
                                 on(kCheckInsKey), on(kGoalCheckInsKey));
        };
        m_applier = new LifeCoach::AutopilotApplier(planner, &LifeAutopilot::schedule, this);
    } else {
        // An applier handed in becomes a child of the page and is destroyed with it, just like one
        // made here; the caller gives up ownership.
        m_applier->setParent(this);
    }
    auto* automations = addSection(
        QStringLiteral("Automations"),
        QStringLiteral("Check-in reminders learn when you usually check in and skip days you've already done it. "
                       "Bill and warranty reminders are scheduled when you add them in Life Admin. Everything runs "
                       "locally on this computer."));
    using namespace LifeAutopilot;
    const QList<QPair<QString, QString>> switches{
        {kSubscriptionsKey, QStringLiteral("Trial & renewal alerts")},
        {kStreaksKey, QStringLiteral("Streak saver at 8 PM")},
        {kDatesKey, QStringLiteral("Important date reminders")},
        {kWeeklyReviewKey, QStringLiteral("Sunday weekly review")},
        {kCheckInsKey, QStringLiteral("Check-in reminders at your usual time")},
        {kGoalCheckInsKey, QStringLiteral("Sunday goal check-in")}};
    for (const auto& [key, label] : switches) {
        auto* box = new QCheckBox(literalText(label));
        box->setObjectName(key);
        box->setChecked(prefs->boolValue(key, true));
        // Connected after setChecked(), so showing the stored state neither writes the preference
        // nor starts a run. On a click the preference is written first, because the default
        // planner reads it when apply() plans again. `key = key` makes a copy of the structured
        // binding for the closure.
        connect(box, &QCheckBox::toggled, this, [this, prefs, key = key](bool on) {
            prefs->set(key, on);
            m_applier->apply();
        });
        m_switches.insert(key, box);
        automations->addRow(box);
    }
    auto* run = addSection();
    m_update = new QPushButton(symbolIcon(QStringLiteral("bolt.badge.clock"), brandPrimary(), 16),
                               QStringLiteral("Update Autopilot"));
    m_update->setObjectName(QStringLiteral("updateAutopilot"));
    connect(m_update, &QPushButton::clicked, m_applier, &LifeCoach::AutopilotApplier::apply);
    run->addRow(m_update);
    m_status = secondaryText({}, TextStyle::caption);
    m_status->setObjectName(QStringLiteral("autopilotStatus"));
    m_status->hide();
    run->addRow(m_status);
    auto* scheduled = addSection(QStringLiteral("Scheduled"));
    m_section = scheduled;
    m_model = new QStandardItemModel(this);
    m_list = new FitListView;
    m_list->setObjectName(QStringLiteral("scheduledList"));
    m_list->setModel(m_model);
    m_list->setItemDelegate(new TwoLineDelegate(m_list));
    scheduled->addRow(m_list);
    scheduled->hide();
    // Results come back through this signal alone, whether the run was started by a switch, the
    // button or the page being shown. Until the first one arrives the status line and the
    // Scheduled section stay hidden.
    connect(m_applier, &LifeCoach::AutopilotApplier::applied, this, &LifeAutopilotView::showResult);
}

// Plans again at every showing, so changes made to habits, goals or other records on other pages
// are taken into account without pressing the button.
void LifeAutopilotView::showEvent(QShowEvent* event) {
    ListPage::showEvent(event);
    m_applier->apply();
}

// Replaces the status and the list with the applier's latest result. The rows are removed and
// added anew, so repeated runs do not pile up. An empty status hides its line and an empty list
// hides the whole section, header included.
void LifeAutopilotView::showResult() {
    m_status->setText(m_applier->status());
    m_status->setVisible(!m_applier->status().isEmpty());
    m_model->clear();
    for (const LifeAutopilot::Plan& plan : m_applier->upcoming()) {
        auto* item = new QStandardItem(plan.title);
        // Stored under Qt::UserRole as finished text, which is where TwoLineDelegate looks for its
        // second line. A date value put here instead would be drawn by its default string
        // conversion.
        item->setData(
            ts::Formatters::dateTime(plan.date, ts::Formatters::dateStyle(ts::DatePlace::row), ts::TimeStyle::Short),
            Qt::UserRole);
        item->setEditable(false);
        m_model->appendRow(item);
    }
    // Tells the layout to ask for the list's size again, since the number of rows may have
    // changed.
    m_list->updateGeometry();
    m_section->setVisible(!m_applier->upcoming().isEmpty());
}

#include "moc_LifeCoachViews.cpp"
