/*
 * Builds the screen that shows the user's pillar scores, their most pressing signals and, on
 * request, a two-week plan written by the language model. The upper half mirrors two hubs: their
 * change signals rerun rebuildPillarsAndMoves, and a refresh just asks the hubs to update. The
 * coach half keeps its own state (the plan, its actions and the titles already added as tasks),
 * and rebuildCoach redraws it from that state. A plan travels from buildPlan through
 * runPlanRequest to finishPlan, which also closes a request that failed or was cancelled.
 */
#include "Tessaly/Connections/Screens/WholePictureView.h"

#include "System/Foundation/Calendar.h"
#include "System/Foundation/Cancellation.h"
#include "System/Foundation/Formatters.h"
#include "Tessaly/AI/LLMClient.h"
#include "Tessaly/AI/LLMError.h"
#include "Tessaly/Career/CareerDocuments.h"
#include "Tessaly/Career/Screens/GeneratedTextActions.h"
#include "Tessaly/Connections/ConnectionsHub.h"
#include "Tessaly/Life/TessalyIntelligenceHub.h"
#include "Tessaly/Platform/TextSanitizer.h"
#include "Tessaly/Secretary/InlineMarkdown.h"
#include "Tessaly/Secretary/SecretaryManager.h"

#include <QAction>
#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpression>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

using namespace ts::design;

namespace whole_picture {

// Drops info signals and puts urgent ones first. The comparison only separates urgent from the
// rest and the sort is stable, so each group keeps the order connection, work, life: b (not
// urgent) from connection, c (urgent) from work and d (not urgent) from life come out as c, b, d.
QList<WorkSignal> highestImpactMoves(const QList<WorkSignal>& connection, const QList<WorkSignal>& work,
                                     const QList<WorkSignal>& life) {
    QList<WorkSignal> moves;
    for (const QList<WorkSignal>* list : {&connection, &work, &life})
        for (const WorkSignal& signal : *list)
            if (signal.severity != WorkSignal::Severity::info) moves.append(signal);
    std::stable_sort(moves.begin(), moves.end(), [](const WorkSignal& a, const WorkSignal& b) {
        return a.severity == WorkSignal::Severity::urgent && b.severity != WorkSignal::Severity::urgent;
    });
    // The cut has to follow the sort, or an urgent life signal could be lost behind six milder
    // ones. A shorter list is returned whole.
    return moves.mid(0, 6);
}

// Gives the prompt lines such as "Name: 62/100 — headline". A missing score is spelled out, so
// that it can't be read as zero; on screen the same case is the dash of scoreText.
QString pillarLine(const HolisticPillar& pillar) {
    const QString score =
        pillar.score ? QString::number(*pillar.score) + QStringLiteral("/100") : QStringLiteral("not measured");
    return pillar.name + QStringLiteral(": ") + score + QStringLiteral(" — ") + pillar.headline;
}

// The ACTION: marker requested here is a contract with the code that reads the answer:
// planDisplayText hides lines by it, and finishPlan gives the same answer to parsePlanActions.
// Change the line format only together with both.
QString resultsPlanPrompt(const QList<HolisticPillar>& pillars, const QString& connectedSummary,
                          const QString& acrossContext) {
    QStringList lines;
    for (const HolisticPillar& pillar : pillars) lines << pillarLine(pillar);
    return QStringLiteral("PILLARS:\n") + lines.join(u'\n') + QStringLiteral("\n\nCONNECTED DATA:\n") +
           connectedSummary + QStringLiteral("\n\nACROSS WORK, CAREER & LIFE:\n") + acrossContext +
           QStringLiteral(
               "\n\nWrite a results plan for the next 14 days:\n1. A one-sentence honest read of where the user "
               "stands, citing numbers above.\n2. Exactly 3 objectives. For each: **Objective** (outcome, not "
               "activity), **Key result** (measurable, with a number and date), **Why** (cite the data).\n3. Then "
               "4–6 lines, each exactly: ACTION: <specific next action, under 12 words> | <days from today, "
               "0–14>\nOnly use facts above. No medical or financial advice. Be direct and encouraging.");
}

QString scoreText(std::optional<int> score) { return score ? QString::number(*score) : QStringLiteral("—"); }

QColor scoreColor(std::optional<int> score, const QPalette& palette) {
    // Has to come first, since the comparisons below dereference the score. After it the bounds
    // are inclusive: 75 is green, 74 and 50 are orange, 49 is red.
    if (!score) return palette.color(QPalette::PlaceholderText);
    if (*score >= 75) return systemGreen();
    if (*score >= 50) return systemOrange();
    return systemRed();
}

// Removes the action lines, which the screen lists as rows of their own. Upper-casing makes the
// match ignore case, and the marker may stand anywhere in the line, so "- **Action:** Call | 2"
// goes too. \R takes a CRLF as one break, so no extra blank lines appear.
QString planDisplayText(const QString& plan) {
    static const QRegularExpression lineBreak(QStringLiteral("\\R"));
    QStringList kept;
    for (const QString& line : plan.split(lineBreak))
        if (!line.toUpper().contains(QLatin1String("ACTION:"))) kept << line;
    return kept.join(u'\n');
}

QString actionLabel(const PlanAction& action) {
    return action.title + (action.days == 0
                               ? QStringLiteral(" · today")
                               : QStringLiteral(" · in ") + QString::number(action.days) + QStringLiteral(" d"));
}

// Day 0 leaves the current moment untouched, in step with the "today" of actionLabel; 3 is
// labelled "in 3 d" and moved on by three days.
QDateTime actionDueDate(const PlanAction& action, const QDateTime& now) {
    return action.days == 0 ? now : ts::Calendar::addDays(now, action.days);
}

}  // namespace whole_picture

using namespace whole_picture;

// ---- pillar rows ----------------------------------------------------------------------

int PillarModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(m_pillars.size()); }

QVariant PillarModel::data(const QModelIndex& index, int role) const {
    // Turns away invalid indexes, those of another model, those with a parent and rows past the
    // end, so the at() below stays in range.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) return {};
    const HolisticPillar& pillar = m_pillars.at(index.row());
    switch (role) {
    case Qt::DisplayRole: return pillar.name;
    case Qt::AccessibleTextRole:
        return QString(pillar.name + QStringLiteral(", ") + scoreText(pillar.score) + QStringLiteral(", ") +
                       pillar.headline);
    case HeadlineRole: return pillar.headline;
    case ScoreTextRole: return scoreText(pillar.score);
    // A missing score becomes an invalid QVariant and not 0, which is how the delegate tells "not
    // measured" (placeholder colour) from a real zero (red).
    case ScoreRole: return pillar.score ? QVariant(*pillar.score) : QVariant();
    case SymbolRole: return pillar.icon;
    default: return {};
    }
}

QHash<int, QByteArray> PillarModel::roleNames() const {
    QHash<int, QByteArray> names = QAbstractListModel::roleNames();
    names.insert(HeadlineRole, "headline");
    names.insert(ScoreTextRole, "scoreText");
    names.insert(ScoreRole, "score");
    names.insert(SymbolRole, "symbol");
    return names;
}

void PillarModel::setPillars(QList<HolisticPillar> pillars) {
    // The hubs' signals can arrive without any change to the pillars. Leaving early then spares
    // the view a model reset, which would clear its selection and current row.
    if (pillars == m_pillars) return;
    beginResetModel();
    m_pillars = std::move(pillars);
    endResetModel();
}

namespace whole_picture_paint {

constexpr int kPadding = 8;
constexpr int kIconFrame = 24;

// Row width for the size hints of both delegates. Inside a view it follows the viewport, with a
// floor of 160 for a list that has not been laid out yet; without a view it is the option's width,
// at least 360.
int listWidth(const QStyleOptionViewItem& option) {
    if (const auto* view = qobject_cast<const QAbstractItemView*>(option.widget))
        return std::max(view->viewport()->width(), 160);
    return std::max(option.rect.width(), 360);
}

}  // namespace whole_picture_paint

// Lays out the icon on the left, the score on the right and the name above the headline in
// between. The score is measured first because the texts get only what it leaves; icon and score
// share one tint, taken from the score.
void PillarDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    using namespace whole_picture_paint;
    paintBackground(painter, option, index);
    const RowInk colours = ink(option);
    const QVariant score = index.data(PillarModel::ScoreRole);
    const QColor tint =
        colours.accent(scoreColor(score.isValid() ? std::optional<int>(score.toInt()) : std::nullopt, option.palette));
    painter->save();
    const QRect c = option.rect.adjusted(kPadding, 6, -kPadding, -6);
    symbolIcon(index.data(PillarModel::SymbolRole).toString(), tint, 20)
        .paint(painter, QRect(c.left() + 2, c.center().y() - 10, 20, 20));
    const QFont scoreFont = textStyleFont(TextStyle::title3, QFont::Bold);
    const QString scoreString = index.data(PillarModel::ScoreTextRole).toString();
    const int scoreWidth = QFontMetrics(scoreFont).horizontalAdvance(scoreString) + 4;
    painter->setFont(scoreFont);
    painter->setPen(tint);
    painter->drawText(QRect(c.right() - scoreWidth, c.top(), scoreWidth, c.height()), Qt::AlignRight | Qt::AlignVCenter,
                      scoreString);
    const int left = c.left() + kIconFrame + 8;
    // For a row 300 wide starting at 0, c runs from 8 to 291 and the texts start at 40. A score 30
    // wide begins at 261, leaving 291 - 30 - 8 - 40 = 213 for the texts, which end 8 before it and
    // are elided to fit.
    const int width = c.right() - scoreWidth - 8 - left;
    const QFont nameFont = textStyleFont(TextStyle::subheadline, QFont::Medium);
    const QFont headlineFont = textStyleFont(TextStyle::caption);
    const int nameHeight = QFontMetrics(nameFont).height();
    const int textHeight = nameHeight + 2 + QFontMetrics(headlineFont).height();
    const int top = c.center().y() - textHeight / 2;
    painter->setFont(nameFont);
    painter->setPen(colours.primary());
    painter->drawText(QRect(left, top, width, nameHeight), Qt::AlignLeft | Qt::AlignVCenter,
                      QFontMetrics(nameFont).elidedText(index.data().toString(), Qt::ElideRight, width));
    painter->setFont(headlineFont);
    painter->setPen(colours.secondary());
    painter->drawText(
        QRect(left, top + nameHeight + 2, width, QFontMetrics(headlineFont).height()), Qt::AlignLeft | Qt::AlignVCenter,
        QFontMetrics(headlineFont).elidedText(index.data(PillarModel::HeadlineRole).toString(), Qt::ElideRight, width));
    painter->restore();
}

// Must use the same fonts and 2-pixel gap as paint. The 12 added is the inset of 6 that paint
// takes off at the top and at the bottom.
QSize PillarDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
    const int text = QFontMetrics(textStyleFont(TextStyle::subheadline, QFont::Medium)).height() + 2 +
                     QFontMetrics(textStyleFont(TextStyle::caption)).height();
    const int score = QFontMetrics(textStyleFont(TextStyle::title3, QFont::Bold)).height();
    return {whole_picture_paint::listWidth(option), std::max(text, score) + 12};
}

// ---- action rows ----------------------------------------------------------------------

int PlanActionModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(m_actions.size()); }

QVariant PlanActionModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) return {};
    const PlanAction& action = m_actions.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole: return actionLabel(action);
    case TitleRole: return action.title;
    // Whether an action was added is keyed by its title, here as in flags and addPlanAction, so
    // two actions with the same title count as added together.
    case AddedRole: return m_added.contains(action.title);
    case DaysRole: return action.days;
    default: return {};
    }
}

Qt::ItemFlags PlanActionModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    const Qt::ItemFlags base = Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
    // An added row loses its enabled flag, so it can no longer be selected. addPlanAction makes
    // its own check and does not depend on this.
    return m_added.contains(m_actions.at(index.row()).title) ? base : base | Qt::ItemIsEnabled;
}

QHash<int, QByteArray> PlanActionModel::roleNames() const {
    QHash<int, QByteArray> names = QAbstractListModel::roleNames();
    names.insert(TitleRole, "title");
    names.insert(AddedRole, "added");
    names.insert(DaysRole, "days");
    return names;
}

// Resets without comparing, unlike setPillars: after an addition the actions are the same and only
// the added titles differ, yet the row's icon, colour and flags depend on them.
void PlanActionModel::setActions(QList<PlanAction> actions, QSet<QString> added) {
    beginResetModel();
    m_actions = std::move(actions);
    m_added = std::move(added);
    endResetModel();
}

void PlanActionDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    paintBackground(painter, option, index);
    const RowInk colours = ink(option);
    const bool added = index.data(PlanActionModel::AddedRole).toBool();
    const QColor tint = added ? colours.secondary() : colours.accent(systemBlue());
    painter->save();
    const QRect c = option.rect.adjusted(whole_picture_paint::kPadding, 4, -whole_picture_paint::kPadding, -4);
    symbolIcon(added ? QStringLiteral("checkmark.circle.fill") : QStringLiteral("plus.circle"), tint, 18)
        .paint(painter, QRect(c.left(), c.center().y() - 9, 18, 18));
    const QFont font = textStyleFont(TextStyle::subheadline);
    painter->setFont(font);
    painter->setPen(tint);
    // Text starts after the 18-pixel icon and a gap of 8: at x = 34 in a row that begins at 0 with
    // its padding of 8.
    const QRect text = c.adjusted(18 + 8, 0, 0, 0);
    painter->drawText(text, Qt::AlignLeft | Qt::AlignVCenter,
                      QFontMetrics(font).elidedText(index.data().toString(), Qt::ElideRight, text.width()));
    painter->restore();
}

QSize PlanActionDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
    // The icon's 18 pixels are the lower limit for the content, so a small font can't make the row
    // clip it.
    return {whole_picture_paint::listWidth(option),
            std::max(QFontMetrics(textStyleFont(TextStyle::subheadline)).height(), 18) + 12};
}

// ---- screen ---------------------------------------------------------------------------

QCoro::Task<void> runPlanRequest(QPointer<WholePictureView> view, WholePictureView::Ask ask,
                                 CorvaneAIClient::Request request) {
    // A free coroutine that owns its arguments: the view may be destroyed during the wait, so it
    // is held by QPointer, and `ask` is a copy kept in the coroutine frame, which keeps the
    // callable's captures alive until the answer comes.
    std::optional<QString> text;
    std::exception_ptr failure;
    try {
        QCoro::Task<CorvaneAIResponse> asking = ask(std::move(request));
        const CorvaneAIResponse response = co_await std::move(asking);
        text = response.text;
    } catch (const ts::CancelledError&) {
        // A cancellation stays one: nothing to show.
    } catch (...) {
        // Kept as a pointer so that the error's type survives until errorText picks a message by
        // it. The cancellation handler must stay above this one, or a cancelled request would be
        // shown as a failure.
        failure = std::current_exception();
    }
    // The wait may have outlasted the screen, so the pointer is tested before use. Otherwise
    // finishPlan runs even when both text and failure are empty, because it is what enables the
    // button again.
    if (!view) co_return;
    view->finishPlan(std::move(text), failure);
}

namespace whole_picture_screen {

// Takes the hub and not the view, so nothing here touches the screen once the wait is over. New
// data reaches it through the hub's signals.
QCoro::Task<void> refreshConnections(ConnectionsHub* hub) {
    QCoro::Task<void> refreshing = hub->refreshIfStale();
    co_await std::move(refreshing);
}

// Picks the text by the error's type, the user-facing kind before the general std::exception so
// that its own message wins. Anything else gets the invalid-response message. The pointer must not
// be null, since it is rethrown.
QString errorText(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const ts::UserFacingError& e) {
        return e.message();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {}
    return LLMError::invalidResponse().message();
}

QListView* fullList(const QString& objectName, QAbstractItemModel* model, QAbstractItemDelegate* delegate) {
    auto* list = new QListView;
    connections_ui::prepareFullList(list, objectName);
    list->setModel(model);
    // setItemDelegate takes no ownership, so the list is made the delegate's parent and deletes
    // it. setModel takes none either; the callers give their models the screen as parent.
    delegate->setParent(list);
    list->setItemDelegate(delegate);
    return list;
}

}  // namespace whole_picture_screen

WholePictureView::WholePictureView(QWidget* parent) : WholePictureView(Setup{}, parent) {}

// The hub and intelligence members refer to objects chosen from m_setup, so m_setup has to be
// declared, and thereby initialised, before them. The screen doesn't own either object: whatever
// the setup supplies must outlive it.
WholePictureView::WholePictureView(Setup setup, QWidget* parent)
    : QWidget(parent),
      m_setup(std::move(setup)),
      m_hub(m_setup.hub ? *m_setup.hub : ConnectionsHub::shared()),
      m_intelligence(m_setup.intelligence ? *m_setup.intelligence : TessalyIntelligenceHub::shared()) {
    using namespace whole_picture_screen;
    setObjectName(QStringLiteral("WholePictureView"));
    if (!m_setup.ask)
        m_setup.ask = [](CorvaneAIClient::Request request) -> QCoro::Task<CorvaneAIResponse> {
            return LLMClient::shared().core().ask(std::move(request));
        };
    // Separate from `ask`: a setup that replaces only `ask` still gets its route caption from the
    // shared client's last report, so replace both together.
    if (!m_setup.lastRoute) m_setup.lastRoute = [] { return LLMClient::shared().lastRoute(); };
    if (!m_setup.open) m_setup.open = [](const QUrl& url) { QDesktopServices::openUrl(url); };

    QHBoxLayout* top = nullptr;
    QVBoxLayout* column = connections_ui::screenColumn(this, QStringLiteral("Holistic Picture"), &top);
    auto* refresh = new QToolButton;
    refresh->setObjectName(QStringLiteral("refreshButton"));
    refresh->setIcon(symbolIcon(QStringLiteral("arrow.clockwise"), palette().color(QPalette::ButtonText)));
    refresh->setToolTip(QStringLiteral("Refresh (F5)"));
    refresh->setAccessibleName(QStringLiteral("Refresh"));
    top->addWidget(refresh);
    auto* refreshKey = new QAction(QStringLiteral("Refresh"), this);
    refreshKey->setShortcut(QKeySequence::Refresh);
    // Limits the key to when the focus is in this screen or one of its children, so that other
    // screens in the same window can use the same shortcut.
    refreshKey->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(refreshKey);
    // Shared by the button and the key. The continuation is empty because results come back
    // through the hub signals connected at the end of this constructor.
    const auto refreshAll = [this] {
        m_intelligence.refreshIfStale();
        QCoro::connect(refreshConnections(&m_hub), this, [] {});
    };
    connect(refresh, &QToolButton::clicked, this, refreshAll);
    connect(refreshKey, &QAction::triggered, this, refreshAll);

    // Where you stand.
    column->addWidget(connections_ui::sectionHeader(QStringLiteral("Where you stand")));
    m_pillars = new PillarModel(this);
    m_pillarsList = fullList(QStringLiteral("pillarsList"), m_pillars, new PillarDelegate);
    column->addWidget(m_pillarsList);
    column->addWidget(connections_ui::footerLabel(
        QStringLiteral("Scores come from your own data on this device. Connect more accounts in Connected Apps for a "
                       "fuller picture."),
        QStringLiteral("pillarsFooter")));

    // Highest-impact moves.
    m_movesSection = new QWidget;
    m_movesSection->setObjectName(QStringLiteral("movesSection"));
    auto* movesColumn = new QVBoxLayout(m_movesSection);
    movesColumn->setContentsMargins(0, 0, 0, 0);
    movesColumn->setSpacing(2);
    movesColumn->addWidget(connections_ui::sectionHeader(QStringLiteral("Highest-impact moves")));
    m_moves = new SignalList(m_setup.secretary);
    m_moves->setObjectName(QStringLiteral("movesList"));
    movesColumn->addWidget(m_moves);
    column->addWidget(m_movesSection);

    // Results coach.
    column->addWidget(connections_ui::sectionHeader(QStringLiteral("Results coach")));
    m_build = new QPushButton;
    m_build->setObjectName(QStringLiteral("buildPlanButton"));
    m_build->setIcon(symbolIcon(QStringLiteral("target"), systemBlue()));
    connect(m_build, &QPushButton::clicked, this, &WholePictureView::buildPlan);
    column->addWidget(m_build, 0, Qt::AlignLeft);

    m_planBox = new QWidget;
    m_planBox->setObjectName(QStringLiteral("planBox"));
    m_planBox->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    auto* planColumn = new QVBoxLayout(m_planBox);
    planColumn->setContentsMargins(0, 4, 0, 0);
    planColumn->setSpacing(6);
    m_planLabel = new QLabel;
    m_planLabel->setObjectName(QStringLiteral("planText"));
    m_planLabel->setTextFormat(Qt::RichText);
    m_planLabel->setWordWrap(true);
    m_planLabel->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    m_planLabel->setFont(textStyleFont(TextStyle::subheadline));
    // With this on, QLabel would open links itself and not emit linkActivated. The links stand in
    // generated text, so each has to pass isOpenableLink first and is then opened through the
    // setup's opener.
    m_planLabel->setOpenExternalLinks(false);
    m_planLabel->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard |
                                         Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    connect(m_planLabel, &QLabel::linkActivated, this, [this](const QString& link) {
        const QUrl url(link);
        if (secretary::isOpenableLink(url)) m_setup.open(url);
    });
    planColumn->addWidget(m_planLabel);

    m_actionModel = new PlanActionModel(this);
    m_actionsList = fullList(QStringLiteral("actionsList"), m_actionModel, new PlanActionDelegate);
    connect(m_actionsList, &QListView::clicked, this, [this](const QModelIndex& i) { addPlanAction(i.row()); });
    connections_ui::onReturn(m_actionsList, [this](const QModelIndex& i) { addPlanAction(i.row()); });
    connect(m_actionsList, &QListView::customContextMenuRequested, this, [this](const QPoint& pos) {
        const QModelIndex index = m_actionsList->indexAt(pos);
        if (!index.isValid()) return;
        QMenu menu(this);
        QAction* add =
            menu.addAction(symbolIcon(QStringLiteral("plus.circle"), systemBlue()), QStringLiteral("Add to Tasks"));
        add->setEnabled(!index.data(PlanActionModel::AddedRole).toBool());
        // The row number is captured, not the index, because a model reset while the menu is open
        // would invalidate the index. addPlanAction checks the number's range again.
        const int row = index.row();
        connect(add, &QAction::triggered, this, [this, row] { addPlanAction(row); });
        menu.exec(m_actionsList->viewport()->mapToGlobal(pos));
    });
    planColumn->addWidget(m_actionsList);

    m_addAll = new QPushButton(symbolIcon(QStringLiteral("checklist"), systemBlue()),
                               QStringLiteral("Add All Actions to Tasks"));
    m_addAll->setObjectName(QStringLiteral("addAllButton"));
    m_addAll->setFont(textStyleFont(TextStyle::subheadline, QFont::Bold));
    connect(m_addAll, &QPushButton::clicked, this, &WholePictureView::addAllPlanActions);
    planColumn->addWidget(m_addAll, 0, Qt::AlignLeft);

    m_routeLabel = plainTextLabel(QString(), TextStyle::caption2);
    m_routeLabel->setObjectName(QStringLiteral("routeCaption"));
    m_routeLabel->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    m_routeLabel->setForegroundRole(QPalette::PlaceholderText);
    planColumn->addWidget(m_routeLabel);
    m_barSlot = new QVBoxLayout;
    m_barSlot->setContentsMargins(0, 0, 0, 0);
    planColumn->addLayout(m_barSlot);
    planColumn->addStretch(1);
    column->addWidget(m_planBox);

    column->addWidget(connections_ui::footerLabel(
        QStringLiteral("Turns your data into 3 measurable objectives for the next 2 weeks, with concrete next actions "
                       "you can add as tasks."),
        QStringLiteral("coachFooter")));
    column->addStretch(1);

    connect(&m_hub, &ConnectionsHub::changed, this, &WholePictureView::rebuildPillarsAndMoves);
    connect(&m_hub, &ConnectionsHub::signalsChanged, this, &WholePictureView::rebuildPillarsAndMoves);
    connect(&m_intelligence, &TessalyIntelligenceHub::refreshed, this, &WholePictureView::rebuildPillarsAndMoves);
    // The first fill comes after every widget exists, since both functions write to them directly.
    // It also hides the plan box, as there is no plan yet.
    rebuildPillarsAndMoves();
    rebuildCoach();
}

QDateTime WholePictureView::now() const { return m_setup.clock ? m_setup.clock() : QDateTime::currentDateTimeUtc(); }

// Asks for fresh data each time the screen is shown. What the hubs already hold is on display
// meanwhile, and the rows change when their signals arrive.
void WholePictureView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    m_intelligence.refreshIfStale();
    QCoro::connect(whole_picture_screen::refreshConnections(&m_hub), this, [] {});
}

void WholePictureView::rebuildPillarsAndMoves() {
    m_pillars->setPillars(m_hub.holisticPillars());
    // Has to follow setPillars, as the list's height depends on the rows it now holds.
    connections_ui::fitHeight(m_pillarsList);
    const QList<WorkSignal> moves =
        highestImpactMoves(m_hub.signals(), m_intelligence.workSignals(), m_intelligence.lifeSignals());
    m_moves->setSignals(moves);
    connections_ui::showSection(m_movesSection, !moves.isEmpty());
}

// Redraws the coach section from m_thinking, m_plan, m_actions, m_addedActions and m_route, so
// call it after changing any of them. An earlier plan stays visible while a new one is being
// built, with only the button disabled.
void WholePictureView::rebuildCoach() {
    m_build->setEnabled(!m_thinking);
    m_build->setText(m_thinking ? QStringLiteral("Building your plan…")
                     : m_plan   ? QStringLiteral("Rebuild Plan")
                                : QStringLiteral("Build My Results Plan"));
    if (!m_plan) {
        // Deferred, because deletePlan gets here from a callback of this very bar: deleting it at
        // once would destroy the object whose code is still running.
        if (m_bar) m_bar->deleteLater();
        connections_ui::showSection(m_planBox, false);
        return;
    }
    m_planLabel->setText(secretary::inlineMarkdownHtml(planDisplayText(*m_plan)));
    m_actionModel->setActions(m_actions, m_addedActions);
    connections_ui::fitHeight(m_actionsList);
    const bool anyLeft = std::any_of(m_actions.begin(), m_actions.end(),
                                     [this](const PlanAction& a) { return !m_addedActions.contains(a.title); });
    // A single action has its own row to click, so the button appears from two actions on, and
    // goes once every title has been added.
    m_addAll->setVisible(m_actions.size() > 1 && anyLeft);
    m_routeLabel->setText(m_route.value_or(QString()));
    m_routeLabel->setVisible(m_route.has_value());
    connections_ui::showSection(m_planBox, true);
}

// Allows one request at a time. The flag is set before rebuildCoach so that the button is disabled
// and relabelled during the wait, and finishPlan clears it.
void WholePictureView::buildPlan() {
    if (m_thinking) return;
    m_thinking = true;
    rebuildCoach();
    const QString prompt = sanitizeUserText(
        resultsPlanPrompt(m_hub.holisticPillars(), m_hub.assistantSummary(), m_intelligence.assistantContext()));
    // Sanitizing can leave nothing to send. The request then ends here through finishPlan, like
    // any other failure, so the button recovers and planFinished is emitted before buildPlan
    // returns.
    if (prompt.isEmpty()) {
        finishPlan(std::nullopt, std::make_exception_ptr(LLMError::invalidResponse()));
        return;
    }
    CorvaneAIClient::Request request;
    request.prompt = prompt;
    request.system = kSystemText;
    request.writing = false;
    request.task = CorvaneAITask::standard;
    request.allowFailover = true;
    request.maxOutputTokens = 8192;
    QCoro::connect(runPlanRequest(QPointer<WholePictureView>(this), m_setup.ask, std::move(request)), this, [] {});
}

// Three outcomes: text replaces the plan and its actions; a failure puts its message where the
// plan would be, with no actions; with neither, after a cancellation, the earlier plan, its
// actions and its added titles stay as they were.
void WholePictureView::finishPlan(std::optional<QString> text, std::exception_ptr failure) {
    m_thinking = false;
    if (text) {
        m_plan = *text;
        // Parsed from the full answer, not from planDisplayText, which has already lost the action
        // lines.
        m_actions = parsePlanActions(*text);
        // Titles belong to the plan they came from. Without this, an action that recurs in the new
        // plan would look added and couldn't be added again.
        m_addedActions.clear();
        const std::optional<CorvaneRouteReport> report = m_setup.lastRoute();
        m_route =
            report ? std::optional<QString>(QString(QStringLiteral("Planned by ") + report->summary())) : std::nullopt;
    } else if (failure) {
        m_plan = QString(kFailurePrefix + whole_picture_screen::errorText(LLMError::bridge(failure)));
        m_actions.clear();
    }
    // The bar receives the plan's text and title when constructed, so a new one is made for each
    // result and the old one is dropped.
    if (m_bar) m_bar->deleteLater();
    if (m_plan) {
        const QString title = QStringLiteral("Results Plan — ") + ts::Formatters::date(now(), ts::DatePlace::row);
        // The bar's callback holds a guarded pointer, so a call that comes after the screen is
        // gone does nothing.
        QPointer<WholePictureView> self(this);
        m_bar = m_setup.documents ? new GeneratedTextActions(
                                        *m_plan, title,
                                        [self] {
                                            if (self) self->deletePlan();
                                        },
                                        *m_setup.documents)
                                  : new GeneratedTextActions(*m_plan, title, [self] {
                                        if (self) self->deletePlan();
                                    });
        m_bar->setObjectName(QStringLiteral("planActionsBar"));
        m_barSlot->addWidget(m_bar);
    }
    rebuildCoach();
    Q_EMIT planFinished();
}

// The added titles can stay: without actions nothing looks them up, and finishPlan clears them
// when the next text arrives.
void WholePictureView::deletePlan() {
    m_plan.reset();
    m_actions.clear();
    rebuildCoach();
}

// The one way an action becomes a task, whether by click, Return, menu or the button for all.
// Returns false for a row out of range or a title already added, so repeating a call makes no
// second task.
bool WholePictureView::addPlanAction(int row) {
    if (row < 0 || row >= m_actions.size()) return false;
    const PlanAction action = m_actions.at(row);
    if (m_addedActions.contains(action.title)) return false;
    SecretaryManager& secretary = m_setup.secretary ? *m_setup.secretary : SecretaryManager::shared();
    // The due date counts from the moment of adding, not from when the plan was built: an action
    // of 3 days added two days later falls five days after the plan.
    addSecretaryTask(action.title, actionDueDate(action, now()), false, secretary);
    m_addedActions.insert(action.title);
    rebuildCoach();
    return true;
}

// Looping by row works because addPlanAction changes the added titles and never m_actions. Rows
// already added are not counted, nor is a repeated title: four fresh actions of which two share a
// title give 3.
int WholePictureView::addAllPlanActions() {
    int added = 0;
    for (int row = 0; row < m_actions.size(); ++row)
        if (addPlanAction(row)) ++added;
    return added;
}

GeneratedTextActions* WholePictureView::actionsBar() const { return m_bar; }

#include "moc_WholePictureView.cpp"
