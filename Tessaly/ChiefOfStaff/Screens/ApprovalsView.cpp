/*
 * Builds the approvals screen once and from then on only shows or hides its parts. Each agent gets
 * a section with its own list model, and every change of the proposals leads to refreshContent,
 * which decides what is visible. Approving, dismissing and refreshing are passed on to the
 * ChiefOfStaff object, and the result of an approval appears in the message line. The functions at
 * the end register links that open this screen and two related ones, each in a single window that
 * is reused while it is open.
 */
#include "Tessaly/ChiefOfStaff/Screens/ApprovalsView.h"

#include "System/Preferences/Preferences.h"
#include "Tessaly/ChiefOfStaff/CommandCenter.h"
#include "Tessaly/ChiefOfStaff/Screens/CommandCenterSection.h"
#include "Tessaly/ChiefOfStaff/Screens/MemoryView.h"
#include "Tessaly/ChiefOfStaff/Screens/PlannerSettingsView.h"
#include "Tessaly/ChiefOfStaff/Screens/StaffRows.h"
#include "Tessaly/Design/DesignSystem.h"
#include "Tessaly/Design/Screens/DesignWidgets.h"
#include "Tessaly/Design/Screens/ScreenWindow.h"
#include "Tessaly/Navigation/ScreenLinks.h"

#include <QAction>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

using namespace ts::design;

// The view keeps a reference to the staff object, which must therefore outlive it. The clock may
// be empty; refresh then takes the current time.
ApprovalsView::ApprovalsView(ChiefOfStaff& staff, const QString& back, std::function<QDateTime()> clock,
                             QWidget* parent)
    : QWidget(parent), m_staff(staff), m_clock(std::move(clock)) {
    setObjectName(QStringLiteral("ApprovalsView"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(20, 6, 20, 12);
    if (QPushButton* backButton = addTitleBar(outer, QStringLiteral("Approvals"), back))
        connect(backButton, &QPushButton::clicked, this, &ApprovalsView::backRequested);
    auto* bar = new QHBoxLayout;
    outer->addLayout(bar);

    // The doubled ampersand shows as one; a single one in an action or button text would mark a
    // keyboard mnemonic.
    m_approveAllAction = new QAction(QStringLiteral("Approve All Tasks && Reminders"), this);
    m_approveAllAction->setObjectName(QStringLiteral("approveAllAction"));
    m_approveAllAction->setShortcut(QKeySequence(QStringLiteral("Ctrl+Shift+A")));
    // The shortcut works only while the focus is in this view or one of its children, and only
    // because addAction below attaches the action to the view.
    m_approveAllAction->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(m_approveAllAction, &QAction::triggered, this, &ApprovalsView::approveAll);
    addAction(m_approveAllAction);
    m_refreshAction = new QAction(QStringLiteral("Refresh"), this);
    m_refreshAction->setObjectName(QStringLiteral("refreshAction"));
    // Takes all the platform's key bindings for refreshing, not one fixed key.
    m_refreshAction->setShortcuts(QKeySequence::Refresh);
    m_refreshAction->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(m_refreshAction, &QAction::triggered, this, &ApprovalsView::refresh);
    addAction(m_refreshAction);
    bar->addStretch();
    auto* refreshButton = new QToolButton;
    refreshButton->setObjectName(QStringLiteral("refresh"));
    refreshButton->setIcon(symbolIcon(QStringLiteral("arrow.clockwise"), brandPrimary(), 18));
    refreshButton->setToolTip(QStringLiteral("Refresh (F5)"));
    refreshButton->setAutoRaise(true);
    connect(refreshButton, &QToolButton::clicked, this, &ApprovalsView::refresh);
    bar->addWidget(refreshButton);
    auto* menuButton = new QToolButton;
    menuButton->setObjectName(QStringLiteral("approvalsMenu"));
    menuButton->setIcon(symbolIcon(QStringLiteral("ellipsis.circle"), brandPrimary(), 18));
    menuButton->setToolTip(QStringLiteral("More"));
    menuButton->setAutoRaise(true);
    // The button has no action of its own; a press opens the menu at once.
    menuButton->setPopupMode(QToolButton::InstantPopup);
    // setMenu does not take ownership, so the menu is given the button as its parent and is
    // deleted with it.
    auto* menu = new QMenu(menuButton);
    // The same action objects serve the menu and the shortcuts, so disabling one switches off both
    // ways to it.
    menu->addAction(m_approveAllAction);
    menu->addAction(m_refreshAction);
    menuButton->setMenu(menu);
    bar->addWidget(menuButton);

    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    // Lets the page follow the width of the view and adjust its height as sections appear and
    // disappear.
    scroll->setWidgetResizable(true);
    outer->addWidget(scroll, 1);
    auto* page = new QWidget;
    scroll->setWidget(page);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);

    // Nothing waiting.
    m_empty = new QWidget;
    m_empty->setObjectName(QStringLiteral("allCaughtUp"));
    auto* empty = new QVBoxLayout(m_empty);
    auto* seal = new SymbolLabel(QStringLiteral("checkmark.seal"));
    seal->setPointSize(44);
    seal->setColor(systemGray());
    empty->addWidget(seal, 0, Qt::AlignHCenter);
    auto* caught = plainTextLabel(QStringLiteral("All caught up"), TextStyle::title3, QFont::Bold);
    caught->setAlignment(Qt::AlignCenter);
    empty->addWidget(caught);
    auto* explain = plainTextLabel(QStringLiteral("Your Chief of Staff checks your inbox, calendar, career, health, "
                                                  "money and people, and suggests next steps here."),
                                   TextStyle::subheadline);
    explain->setAlignment(Qt::AlignCenter);
    empty->addWidget(explain);
    column->addWidget(m_empty);

    // Approve all.
    m_approveAllSection = new QWidget;
    m_approveAllSection->setObjectName(QStringLiteral("approveAllSection"));
    auto* approveAllColumn = new QVBoxLayout(m_approveAllSection);
    approveAllColumn->setContentsMargins(0, 0, 0, 0);
    m_approveAll = new QPushButton(symbolIcon(QStringLiteral("checkmark.circle"), brandPrimary(), 16),
                                   QStringLiteral("Approve all tasks && reminders"));
    m_approveAll->setObjectName(QStringLiteral("approveAll"));
    m_approveAll->setToolTip(QStringLiteral("Approve all tasks & reminders (Ctrl+Shift+A)"));
    connect(m_approveAll, &QPushButton::clicked, this, &ApprovalsView::approveAll);
    approveAllColumn->addWidget(m_approveAll, 0, Qt::AlignLeft);
    auto* footer = plainTextLabel(QStringLiteral("Calendar changes and rescheduling always need a separate OK."),
                                  TextStyle::caption);
    footer->setForegroundRole(QPalette::PlaceholderText);
    approveAllColumn->addWidget(footer);
    column->addWidget(m_approveAllSection);

    // One section per agent, in the agents' order.
    for (StaffAgentID agent : ts::allCases<StaffAgentID>()) {
        // A section is built for every agent, even one that has no proposals now. refreshContent
        // and shownSections rely on this: they use the looked-up section without a null check.
        auto* section = new QWidget;
        section->setObjectName(QStringLiteral("section.") + ts::rawValue(agent));
        auto* sectionColumn = new QVBoxLayout(section);
        sectionColumn->setContentsMargins(0, 0, 0, 0);
        sectionColumn->setSpacing(4);
        auto* header = new QHBoxLayout;
        auto* symbol = new SymbolLabel(ts::symbolName(agent));
        symbol->setPointSize(16);
        symbol->setColor(brandPrimary());
        header->addWidget(symbol);
        header->addWidget(plainTextLabel(ts::displayText(agent), TextStyle::headline, QFont::DemiBold), 1);
        sectionColumn->addLayout(header);
        auto* model = new ProposalListModel(staff, agent, -1, section);
        // The proposal is copied before the call, so a change of the list during the approval
        // cannot alter it midway. The message line is created only after this loop, which works
        // because the member is read when the user approves, not when the lambda is made.
        const auto approve = [this, model](int row) {
            const Proposal proposal = model->proposal(row);
            m_message->showOutcome(m_staff.approve(proposal));
        };
        // Works like approve, but reports nothing in the message line.
        const auto dismiss = [this, model](int row) {
            const Proposal proposal = model->proposal(row);
            m_staff.dismiss(proposal);
        };
        // The list and its delegate receive the same two functions, so both ways of acting on a
        // row do the same.
        auto* rows = new StaffRowList(QStringLiteral("rows.") + ts::rawValue(agent), approve, QStringLiteral("Approve"),
                                      dismiss, QStringLiteral("Not now"));
        // setItemDelegate does not take ownership; the list as parent deletes the delegate.
        rows->setItemDelegate(new ProposalRowDelegate({approve, dismiss}, rows));
        rows->setModel(model);
        sectionColumn->addWidget(rows);
        column->addWidget(section);
        m_sections.insert(int(agent), section);
        m_rows.insert(int(agent), rows);
    }

    m_message = new ResultLine;
    m_message->setObjectName(QStringLiteral("message"));
    column->addWidget(m_message);
    column->addStretch();

    // Connected only after all widgets exist, since refreshContent touches the empty state, the
    // approve-all part and every section. The call that follows sets the first state without
    // waiting for a change.
    connect(&staff, &ChiefOfStaff::proposalsChanged, this, &ApprovalsView::refreshContent);
    refreshContent();
}

QList<StaffAgentID> ApprovalsView::shownSections() const {
    QList<StaffAgentID> shown;
    // isHidden tells whether the section itself was hidden. isVisible would be false for every
    // section until the window is on screen.
    for (StaffAgentID agent : ts::allCases<StaffAgentID>())
        if (!m_sections.value(int(agent))->isHidden()) shown << agent;
    return shown;
}

void ApprovalsView::refreshContent() {
    const QList<Proposal>& proposals = m_staff.proposals();
    m_empty->setVisible(proposals.isEmpty());
    const bool anySafe =
        std::any_of(proposals.begin(), proposals.end(), [](const Proposal& p) { return p.action.isSafe(); });
    m_approveAllSection->setVisible(anySafe);
    // Hiding the section does not stop the menu entry or the shortcut, so the action is disabled
    // as well.
    m_approveAllAction->setEnabled(anySafe);
    for (StaffAgentID agent : ts::allCases<StaffAgentID>()) {
        const bool has =
            std::any_of(proposals.begin(), proposals.end(), [agent](const Proposal& p) { return p.agent == agent; });
        m_sections.value(int(agent))->setVisible(has);
    }
}

// Carries out the approvals in one call and reports them as one outcome. With two approved and one
// failed, the text has the message for 2 and the failure on a line below, and the outcome is
// marked as not successful.
void ApprovalsView::approveAll() {
    QStringList failures;
    const int approved = m_staff.approveAll(&failures);
    // Only what was carried out counts; what failed is listed below the count.
    QString text = command_center::approveAllMessage(approved);
    if (!failures.isEmpty()) text += u'\n' + failures.join(u'\n');
    m_message->showOutcome({failures.isEmpty(), text});
}

void ApprovalsView::refresh() { m_staff.refresh(m_clock ? m_clock() : QDateTime::currentDateTimeUtc()); }

// ---- links -------------------------------------------------------------------------------------

namespace {

// One window per screen over the root window, raised when it is open already.
void openWindow(QPointer<QDialog>& window, QWidget* root, const QString& title,
                const std::function<QWidget*(QDialog* window)>& build) {
    // The pointer becomes null by itself when the dialog is deleted, which happens on closing
    // because of WA_DeleteOnClose. A link used later therefore builds a new window, while one used
    // with the window still open skips to the lines that bring it to the front.
    if (!window) {
        window = new QDialog(root ? root->window() : nullptr);
        window->setAttribute(Qt::WA_DeleteOnClose);
        window->setWindowTitle(title);
        auto* layout = new QVBoxLayout(window);
        layout->setContentsMargins(0, 0, 0, 0);
        // The layout makes the new view a child of the dialog, so the two are deleted together.
        layout->addWidget(build(window));
        window->resize(560, 680);
        ts::design::closeWithKeys(window);
    }
    window->show();
    window->raise();
    window->activateWindow();
}

}  // namespace

void registerChiefOfStaffLinks(QWidget* root) {
    // The handlers stay registered and can be called after the root widget is gone. The guarded
    // pointer is null by then, and the window opens without a parent instead of using a deleted
    // one.
    QPointer<QWidget> guard(root);
    ts::app::registerScreenLink(QStringLiteral("approvals"), [guard](const QUrl&) {
        // Static, so that it lasts from one call to the next; each handler has its own, which
        // gives one window per link.
        static QPointer<QDialog> window;
        openWindow(window, guard, QStringLiteral("Approvals"),
                   [](QDialog*) { return new ApprovalsView(ChiefOfStaff::shared()); });
    });
    ts::app::registerScreenLink(QStringLiteral("memory"), [guard](const QUrl&) {
        static QPointer<QDialog> window;
        openWindow(window, guard, QStringLiteral("Memory"),
                   [](QDialog*) { return new MemoryView(ChiefOfStaff::shared()); });
    });
    ts::app::registerScreenLink(QStringLiteral("planner-settings"), [guard](const QUrl&) {
        static QPointer<QDialog> window;
        openWindow(window, guard, QStringLiteral("Planner Settings"), [](QDialog* w) {
            auto* view = new PlannerSettingsView(ChiefOfStaff::shared(), ts::Preferences::standard());
            // accept also deletes a dialog that has WA_DeleteOnClose, so closing from inside the
            // view clears the window pointer just as closing the window does.
            QObject::connect(view, &PlannerSettingsView::closeRequested, w, &QDialog::accept);
            return view;
        });
    });
}

#include "moc_ApprovalsView.cpp"
