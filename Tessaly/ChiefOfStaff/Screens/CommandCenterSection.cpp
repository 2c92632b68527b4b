/*
 * Builds a card that shows the brief, suggestions and day plan of a ChiefOfStaff object and passes
 * the user's clicks back to it. Data comes in by two paths: two list models supply the rows, while
 * refreshContent sets the labels and hides the parts that have nothing to show. Clicks call the
 * staff object or the focus session, and an ApprovalOutcome that comes back goes through
 * showResult to the ResultLine. Signals of the staff object bring the card up to date, so the
 * click handlers leave the labels alone. Showing the card can start a background refresh, whose
 * result arrives by the same signals.
 */
#include "Tessaly/ChiefOfStaff/Screens/CommandCenterSection.h"

#include "System/Preferences/Preferences.h"
#include "Tessaly/ChiefOfStaff/CommandCenter.h"
#include "Tessaly/ChiefOfStaff/Screens/PlannerSettingsView.h"
#include "Tessaly/ChiefOfStaff/Screens/StaffRows.h"
#include "Tessaly/ChiefOfStaff/SurfaceServices.h"
#include "Tessaly/Design/DesignSystem.h"
#include "Tessaly/Design/Screens/FirstFrame.h"
#include "Tessaly/Navigation/ScreenLinks.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

using namespace ts::design;

// ---- result line -------------------------------------------------------------------------------

ResultLine::ResultLine(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("resultLine"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    m_symbol = new SymbolLabel;
    m_symbol->setPointSize(14);
    m_text = plainTextLabel(QString(), TextStyle::caption);
    m_text->setObjectName(QStringLiteral("resultText"));
    row->addWidget(m_symbol, 0, Qt::AlignTop);
    row->addWidget(m_text, 1, Qt::AlignTop);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    // Takes no room in the layout until showOutcome has something to report.
    setVisible(false);
}

// Replaces the previous outcome and makes the line visible. Nothing in this class hides it again,
// so an outcome stays until the next one takes its place. The flag behind isFailure() is set from
// the same outcome as the symbol and color, which keeps the three in step.
void ResultLine::showOutcome(const ApprovalOutcome& outcome) {
    m_failure = !outcome.succeeded;
    const QColor color = m_failure ? systemOrange() : systemGreen();
    m_symbol->setSymbol(m_failure ? QStringLiteral("exclamationmark.triangle.fill")
                                  : QStringLiteral("checkmark.circle.fill"));
    m_symbol->setColor(color);
    m_text->setText(outcome.message);
    m_text->setStyleSheet(QStringLiteral("color: %1;").arg(color.name()));
    setVisible(true);
}

QString ResultLine::text() const { return m_text->text(); }

// ---- card --------------------------------------------------------------------------------------

namespace {

QLabel* headline(const QString& text) { return plainTextLabel(text, TextStyle::headline, QFont::DemiBold); }

QLabel* secondaryCaption(const QString& objectName) {
    auto* label = plainTextLabel(QString(), TextStyle::caption);
    label->setObjectName(objectName);
    label->setForegroundRole(QPalette::PlaceholderText);
    return label;
}

}  // namespace

// Leaves the clock and the approvals callback empty, so showEvent takes the system time and the
// "All" link opens the approvals screen by its link.
CommandCenterSection::CommandCenterSection(QWidget* parent)
    : CommandCenterSection(
          Services{&ChiefOfStaff::shared(), &FocusSessionManager::shared(), &ts::Preferences::standard(), {}, {}},
          parent) {}

// The staff pointer must be set, since it is dereferenced right here. The focus session and the
// preferences are first used when a focus block is started and when the planner settings open. The
// card keeps these pointers without owning them, so the objects must outlive it.
CommandCenterSection::CommandCenterSection(Services services, QWidget* parent)
    : TSCard(16, parent), m_services(std::move(services)) {
    setObjectName(QStringLiteral("CommandCenterSection"));
    ChiefOfStaff& staff = *m_services.staff;
    // Both models are made before the row lists, because the row actions below look up their
    // proposal or block through them. The 3 caps the suggestions listed on the card; the "All"
    // link leads to the rest.
    m_proposalModel = new ProposalListModel(staff, std::nullopt, 3, this);
    m_planModel = new PlanBlockListModel(staff, 8, this);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);

    auto* header = new QHBoxLayout;
    header->setSpacing(10);
    auto* symbol = new SymbolLabel(QStringLiteral("person.crop.circle.badge.checkmark"));
    symbol->setPointSize(24);
    symbol->setColor(brandPrimary());
    m_brief = plainTextLabel(QString(), TextStyle::subheadline);
    m_brief->setObjectName(QStringLiteral("brief"));
    header->addWidget(symbol, 0, Qt::AlignTop);
    header->addWidget(m_brief, 1, Qt::AlignTop);
    column->addLayout(header);

    // Suggestions.
    m_suggestions = new QWidget;
    m_suggestions->setObjectName(QStringLiteral("suggestions"));
    auto* suggestions = new QVBoxLayout(m_suggestions);
    suggestions->setContentsMargins(0, 0, 0, 0);
    suggestions->setSpacing(8);
    auto* suggestionsHeader = new QHBoxLayout;
    suggestionsHeader->addWidget(headline(QStringLiteral("Needs your OK")));
    suggestionsHeader->addStretch();
    m_all = new QPushButton;
    m_all->setObjectName(QStringLiteral("allApprovals"));
    m_all->setFlat(true);
    m_all->setCursor(Qt::PointingHandCursor);
    m_all->setFont(textStyleFont(TextStyle::subheadline));
    m_all->setStyleSheet(QStringLiteral("QPushButton { color: %1; border: none; }").arg(brandPrimary().name()));
    // A callback given in the services takes precedence; the link is the fallback when it is
    // empty.
    connect(m_all, &QPushButton::clicked, this, [this] {
        if (m_services.openApprovals)
            m_services.openApprovals();
        else
            ts::app::openScreenLink(QUrl(QStringLiteral("tessaly://approvals")));
    });
    suggestionsHeader->addWidget(m_all);
    suggestions->addLayout(suggestionsHeader);
    // The proposal is copied out of the model first. Approving can change the list of proposals,
    // after which the same row number may mean another proposal or none.
    const auto approve = [this](int row) {
        const Proposal proposal = m_proposalModel->proposal(row);
        showResult(m_services.staff->approve(proposal));
    };
    // Copies the proposal for the same reason as approve, but reports nothing: a result line from
    // an earlier action stays as it was.
    const auto dismiss = [this](int row) {
        const Proposal proposal = m_proposalModel->proposal(row);
        m_services.staff->dismiss(proposal);
    };
    // The same two actions go to the list, together with their labels, and to the delegate that
    // draws the rows, so both ways of acting on a row run the same code.
    m_proposals = new StaffRowList(QStringLiteral("proposals"), approve, QStringLiteral("Approve"), dismiss,
                                   QStringLiteral("Not now"));
    m_proposals->setItemDelegate(new ProposalRowDelegate({approve, dismiss}, m_proposals));
    m_proposals->setModel(m_proposalModel);
    suggestions->addWidget(m_proposals);
    column->addWidget(m_suggestions);
    // What an approval did shows where its row was, under the suggestions (and stays when
    // the last one goes), not under the plan below the fold.
    m_result = new ResultLine;
    column->addWidget(m_result);

    // Today's plan.
    m_planPart = new QWidget;
    m_planPart->setObjectName(QStringLiteral("plan"));
    auto* plan = new QVBoxLayout(m_planPart);
    plan->setContentsMargins(0, 0, 0, 0);
    plan->setSpacing(8);
    auto* planHeader = new QHBoxLayout;
    planHeader->addWidget(headline(QStringLiteral("Today's Plan")));
    planHeader->addStretch();
    auto* settings = new QToolButton;
    settings->setObjectName(QStringLiteral("plannerSettings"));
    settings->setIcon(symbolIcon(QStringLiteral("slider.horizontal.3"), brandPrimary(), 18));
    settings->setAutoRaise(true);
    settings->setToolTip(QStringLiteral("Planner settings"));
    settings->setAccessibleName(QStringLiteral("Planner settings"));
    connect(settings, &QToolButton::clicked, this, &CommandCenterSection::openPlannerSettings);
    planHeader->addWidget(settings);
    plan->addLayout(planHeader);
    m_note = secondaryCaption(QStringLiteral("note"));
    plan->addWidget(m_note);
    // Receives any row of the plan, so it checks the kind itself and does nothing for blocks other
    // than focus blocks. For a focus block whose MinutesRole holds 50, the focus session is
    // started with the block's title and 50.
    const auto startFocus = [this](int row) {
        const QModelIndex index = m_planModel->index(row);
        if (PlanBlock::Kind(index.data(PlanBlockListModel::KindRole).toInt()) != PlanBlock::Kind::focus) return;
        m_services.focus->start(m_planModel->block(row).title,
                                index.data(PlanBlockListModel::MinutesRole).toLongLong());
    };
    m_plan = new StaffRowList(QStringLiteral("planBlocks"), startFocus, QStringLiteral("Start Focus"));
    m_plan->setItemDelegate(new PlanBlockRowDelegate(startFocus, m_plan));
    m_plan->setModel(m_planModel);
    plan->addWidget(m_plan);
    m_focusBlocks = new QPushButton(symbolIcon(QStringLiteral("calendar.badge.plus"), brandPrimary(), 16),
                                    QStringLiteral("Put focus blocks on my calendar"));
    m_focusBlocks->setObjectName(QStringLiteral("focusBlocksToCalendar"));
    // The outcome shows in the same result line as an approval, above the plan, whether it
    // succeeded or not.
    connect(m_focusBlocks, &QPushButton::clicked, this,
            [this] { showResult(m_services.staff->addFocusBlocksToCalendar()); });
    plan->addWidget(m_focusBlocks, 0, Qt::AlignLeft);
    m_unscheduled = secondaryCaption(QStringLiteral("unscheduled"));
    plan->addWidget(m_unscheduled);
    column->addWidget(m_planPart);

    // Either signal leads to a full refill of the labels and visibilities, which can safely run
    // twice in a row because it derives everything from the staff object's present state.
    connect(&staff, &ChiefOfStaff::proposalsChanged, this, &CommandCenterSection::refreshContent);
    connect(&staff, &ChiefOfStaff::refreshed, this, &CommandCenterSection::refreshContent);
    // Only the brief's words change: the lists and the focus stay as they are.
    connect(&staff, &ChiefOfStaff::briefChanged, this,
            [this] { m_brief->setText(command_center::briefText(m_services.staff->brief())); });
    // Fills the card once by hand, as the signals report later changes only. It comes last because
    // it needs every widget made and placed in a layout: setVisible(true) on a widget without a
    // parent would open it as a window of its own.
    refreshContent();
}

// Reads the current state anew and leaves the rows to the models. With 5 proposals the link reads
// "All 5" although the list is limited to 3; with none the whole suggestions part goes, but the
// result line stays because it sits outside that part.
void CommandCenterSection::refreshContent() {
    const ChiefOfStaff& staff = *m_services.staff;
    m_brief->setText(command_center::briefText(staff.brief()));
    m_suggestions->setVisible(staff.proposalCount() > 0);
    m_all->setText(QStringLiteral("All %1").arg(staff.proposalCount()));
    const DayPlan& plan = staff.todayPlan();
    // Hiding the plan part hides its children too. A plan without blocks therefore shows neither
    // its note nor its unscheduled line, even when the calls below make those two visible in
    // themselves.
    m_planPart->setVisible(!plan.blocks.isEmpty());
    m_note->setText(plan.note);
    m_note->setVisible(!plan.note.isEmpty());
    m_focusBlocks->setVisible(command_center::hasFocusBlock(plan));
    m_unscheduled->setText(command_center::unscheduledLine(plan.unscheduled.size()));
    m_unscheduled->setVisible(!plan.unscheduled.isEmpty());
}

void CommandCenterSection::showResult(const ApprovalOutcome& outcome) { m_result->showOutcome(outcome); }

// Runs each time the card is shown, not just the first time, so coming back to the dashboard can
// also bring a new plan.
void CommandCenterSection::showEvent(QShowEvent* event) {
    TSCard::showEvent(event);
    // At start the refresh waits for the window's first frame, which shows the card as it
    // is; its agents and plan are made on a worker (the lists may be arriving), and the
    // card shows them when they are published.
    ts::design::afterPendingFirstFrame(this, [this] {
        // The callback may run later than the show event, and the card may have been hidden in
        // between; then no work is started, and the next show event tries again.
        if (!isVisible()) return;
        // One time serves both the age check and the refresh, so the two can't disagree about the
        // present moment.
        const QDateTime now = m_services.clock ? m_services.clock() : QDateTime::currentDateTimeUtc();
        if (command_center::needsRefresh(m_services.staff->lastRefresh(), now))
            m_services.staff->refreshInBackground(now);
    });
}

// open() returns at once, so the dialog lives on the heap and deletes itself when closed. Its
// parent is the window rather than the card, which makes it modal to that window. The page gets no
// back name here; its closeRequested signal ends the dialog through accept().
void CommandCenterSection::openPlannerSettings() {
    auto* sheet = new QDialog(window());
    sheet->setObjectName(QStringLiteral("plannerSettingsSheet"));
    sheet->setWindowTitle(QStringLiteral("Planner Settings"));
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(sheet);
    auto* page = new PlannerSettingsView(*m_services.staff, *m_services.preferences);
    connect(page, &PlannerSettingsView::closeRequested, sheet, &QDialog::accept);
    layout->addWidget(page);
    sheet->resize(520, 600);
    sheet->open();
}

#include "moc_CommandCenterSection.cpp"
