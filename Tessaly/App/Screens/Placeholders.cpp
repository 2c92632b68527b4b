/*
 * Turns a root section into the widget tree shown for it, and wraps incoming shared items in
 * sheets. sectionContent chooses by section, wires up what the screen depends on, and passes the
 * openSettings callback on to the profile button or to the screen itself. Its widgets are created
 * without a parent, so the caller has to place or delete them. The sheets build on SheetDialog,
 * which deletes itself when closed. Preferences and the share coordinator come in by reference
 * from the caller.
 */
#include "Tessaly/App/Screens/Placeholders.h"

#include "System/Preferences/Preferences.h"
#include "Tessaly/App/AppHooks.h"
#include "Tessaly/App/AppWiring.h"
#include "Tessaly/App/Screens/IncomingHandoffSheet.h"
#include "Tessaly/App/Screens/LifeAreaScreens.h"
#include "Tessaly/App/Screens/MainWindow.h"
#include "Tessaly/App/SectionModes.h"
#include "Tessaly/App/SectionTint.h"
#include "Tessaly/Assistant/Screens/AIHubView.h"
#include "Tessaly/Assistant/Screens/MeetingPrepView.h"
#include "Tessaly/Assistant/Screens/PlanMyDayView.h"
#include "Tessaly/Capture/Screens/QuickCaptureViews.h"
#include "Tessaly/Capture/Screens/VoiceCommandViews.h"
#include "Tessaly/ChiefOfStaff/Screens/CommandCenterSection.h"
#include "Tessaly/Connections/Screens/AllTasksView.h"
#include "Tessaly/Connections/Screens/MoneyOverviewView.h"
#include "Tessaly/Design/DesignSystem.h"
#include "Tessaly/Design/Screens/DesignWidgets.h"
#include "Tessaly/Design/SymbolTable.h"
#include "Tessaly/Design/UserProfile.h"
#include "Tessaly/Documents/Screens/CaptureView.h"
#include "Tessaly/Life/AppRouter.h"
#include "Tessaly/Life/LifeAdminAgent.h"
#include "Tessaly/Life/Screens/LifeHubViews.h"
#include "Tessaly/Meetings/Screens/MeetingRecordingView.h"
#include "Tessaly/Organizer/OrganizerShareLink.h"
#include "Tessaly/Organizer/Screens/DontForgetCard.h"
#include "Tessaly/Organizer/Screens/OrganizerTasksRoot.h"
#include "Tessaly/Organizer/Screens/SharedImportSheet.h"
#include "Tessaly/Secretary/ExpenseTracker.h"
#include "Tessaly/Secretary/Screens/SecretaryDashboardView.h"
#include "Tessaly/Secretary/Screens/SecretaryLists.h"
#include "Tessaly/Sync/Screens/ShareCaptureSheet.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Plain text format shows any markup in a title literally instead of rendering it. The label has
// no parent until a layout takes it in.
QLabel* plainLabel(const QString& text, double size, QFont::Weight weight = QFont::Normal) {
    auto* label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setFont(ts::design::designFont(size, weight));
    return label;
}

}  // namespace

// The body layout sits between the heading and the note and starts empty. It is not among the
// placeholder parts, so content added to it stays when those parts are hidden.
PlaceholderView::PlaceholderView(const QString& designName, const QString& title, QWidget* parent) : QWidget(parent) {
    setObjectName(designName);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(32, 28, 32, 28);
    outer->setSpacing(12);
    auto* heading = plainLabel(title, 28, QFont::Bold);
    heading->setObjectName(QStringLiteral("sectionTitle"));
    outer->addWidget(heading);
    m_body = new QVBoxLayout;
    m_body->setSpacing(12);
    outer->addLayout(m_body);
    auto* note = plainLabel(QStringLiteral("This screen is on its way."), 14);
    note->setObjectName(QStringLiteral("placeholderNote"));
    QPalette pal = note->palette();
    pal.setColor(QPalette::WindowText, ts::design::secondaryLabel(palette()));
    note->setPalette(pal);
    outer->addWidget(note);
    // Takes the spare height and so pushes the rest to the top. It is a widget rather than a
    // layout stretch because a stretch could not be hidden along with the heading and the note.
    auto* filler = new QWidget;
    outer->addWidget(filler, 1);
    m_placeholderParts = {heading, note, filler};
}

void PlaceholderView::setPlaceholderShown(bool shown) {
    for (QWidget* part : std::as_const(m_placeholderParts)) part->setVisible(shown);
}

// The page order matters: all tasks is added first and keeps index 0, and the lists page follows
// at index 1. showAllTasks() and showLists() switch by these numbers.
PlannerTasksPage::PlannerTasksPage(QWidget* parent) : QStackedWidget(parent) {
    setObjectName(QStringLiteral("plannerTasksStack"));
    m_allTasks = new AllTasksView;
    addWidget(m_allTasks);
}

void PlannerTasksPage::showAllTasks() { setCurrentIndex(0); }

void PlannerTasksPage::showLists() {
    // The lists are built when first asked for: the Planner opens on all tasks.
    if (!m_lists) addWidget(makeListsPage());
    // Index 1 holds the lists page whether it was added just now or by an earlier call, since it
    // is added once and not removed on the way back.
    setCurrentIndex(1);
}

// Setting m_lists here is what marks the page as built for showLists(). The back button merely
// switches the stack, so the lists view lives on and is found as it was left.
QWidget* PlannerTasksPage::makeListsPage() {
    auto* listsPage = new QWidget;
    listsPage->setObjectName(QStringLiteral("secretaryListsPage"));
    auto* column = new QVBoxLayout(listsPage);
    column->setContentsMargins(8, 0, 0, 0);
    QPushButton* back = ts::design::backButton(QStringLiteral("All Tasks"));
    connect(back, &QPushButton::clicked, this, &PlannerTasksPage::showAllTasks);
    column->addWidget(back, 0, Qt::AlignLeft);
    m_lists = new SecretaryListsView;
    column->addWidget(m_lists, 1);
    return listsPage;
}

ProfileSettingsButton::ProfileSettingsButton(std::function<void()> openSettings, QWidget* parent)
    : QToolButton(parent) {
    setObjectName(QStringLiteral("profileSettingsButton"));
    setAccessibleName(QStringLiteral("Profile and Settings"));
    setToolTip(QStringLiteral("Profile and Settings"));
    setAutoRaise(true);
    setCursor(Qt::PointingHandCursor);
    setFixedSize(32, 32);
    // The badge keeps no copy of the initials: a profile change asks for a repaint, and painting
    // reads them anew. qOverload picks the update() without arguments.
    connect(&ProfileManager::shared(), &ProfileManager::profileChanged, this, qOverload<>(&QWidget::update));
    // An empty callback is allowed; the click then does nothing.
    connect(this, &QToolButton::clicked, this, [openSettings = std::move(openSettings)] {
        if (openSettings) openSettings();
    });
}

QString ProfileSettingsButton::badgeText() const { return ProfileManager::shared().profile().initials(); }

// Draws the whole button without calling the base class, so the focused and pressed looks have to
// be painted here too. On the 32 by 32 button the circle is 31 wide at an inset of 0.5. With focus
// the inset is 3.5 and the circle 25 wide, inside a ring rectangle of 30 with a corner radius of
// 15.
void ProfileSettingsButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // With the focus, the badge draws in from a ring in the accent around it.
    const double inset = hasFocus() ? 3.5 : 0.5;
    const QRectF circle = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
    if (hasFocus()) {
        const QRectF outer = QRectF(rect()).adjusted(1, 1, -1, -1);
        ts::design::paintFocusRing(p, outer, palette(), false, outer.height() / 2);
    }
    p.setPen(Qt::NoPen);
    p.setBrush(ts::design::brandGradient(circle));
    p.drawEllipse(circle);
    // Pressed: a translucent black over the gradient darkens the badge, beneath the initials,
    // which are drawn afterwards.
    if (isDown()) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 0, 40));
        p.drawEllipse(circle);
    }
    const QString initials = badgeText();
    p.setPen(Qt::white);
    // A profile without initials gets the person symbol, so the badge is not left blank.
    if (initials.isEmpty()) {
        ts::design::drawSymbol(p, QRectF(rect()), u"person.fill", 14, QColor(Qt::white));
    } else {
        p.setFont(ts::design::designFont(12, QFont::Bold));
        p.drawText(rect(), Qt::AlignCenter, initials);
    }
}

// The dialog is deleted once it closes, through Done as well, so a pointer kept beyond that must
// be a guarded one such as QPointer. Callers put their content into body(), between the heading
// and the button row.
SheetDialog::SheetDialog(const QString& designName, const QString& title, QWidget* parent) : QDialog(parent) {
    setObjectName(designName);
    setWindowTitle(title);
    setWindowModality(Qt::WindowModal);
    setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(this);
    auto* heading = plainLabel(title, 20, QFont::Bold);
    layout->addWidget(heading);
    m_body = new QVBoxLayout;
    layout->addLayout(m_body);
    layout->addStretch();
    m_close = new QPushButton(QStringLiteral("Done"));
    m_close->setObjectName(QStringLiteral("sheetDone"));
    m_close->setDefault(true);
    connect(m_close, &QPushButton::clicked, this, &QDialog::accept);
    m_buttons = new QHBoxLayout;
    m_buttons->addStretch();
    m_buttons->addWidget(m_close);
    layout->addLayout(m_buttons);
    resize(520, 360);
}

// openSettings is taken by value and moved into its last user in the chosen case. The address of
// preferences is handed on in the life and money cases, so the store must outlive those screens.
QWidget* sectionContent(RootSection section, ts::Preferences& preferences, std::function<void()> openSettings) {
    switch (section) {
    case RootSection::today: {
        // The factories are registered by name on the class, not on one dashboard. This comes
        // before the dashboard is created, so they are in place whenever it asks for a view, even
        // during construction.
        SecretaryDashboardView::setViewFactory(QStringLiteral("MeetingPrepView"),
                                               [](const Meeting* meeting, std::function<void()>) -> QWidget* {
                                                   // Preparation needs a meeting to work on; without
                                                   // one the factory returns no view.
                                                   return meeting ? MeetingPrepView::create(*meeting) : nullptr;
                                               });
        SecretaryDashboardView::setViewFactory(
            QStringLiteral("CaptureView"),
            [](const Meeting*, std::function<void()>) -> QWidget* { return new CaptureView; });
        SecretaryDashboardView::setViewFactory(
            QStringLiteral("MeetingRecordingView"),
            [](const Meeting* meeting, std::function<void()> finish) -> QWidget* {
                // Without a meeting the prefill stays empty; otherwise the meeting is copied, so
                // the recording view does not depend on the dashboard's pointer.
                std::optional<Meeting> prefill;
                if (meeting) prefill = *meeting;
                // The optional QUuid the view reports is dropped, because the dashboard's finish
                // callback takes no argument.
                return new MeetingRecordingView(std::move(prefill), [finish](std::optional<QUuid>) { finish(); });
            });
        SecretaryDashboardView::setViewFactory(
            QStringLiteral("CommandCenterSection"),
            [](const Meeting*, std::function<void()>) -> QWidget* { return new CommandCenterSection; });
        SecretaryDashboardView::setViewFactory(
            QStringLiteral("DontForgetCard"),
            [](const Meeting*, std::function<void()>) -> QWidget* { return new DontForgetCard; });
        SecretaryDashboardView::setViewFactory(
            QStringLiteral("PlanMyDayView"),
            [](const Meeting*, std::function<void()>) -> QWidget* { return PlanMyDayView::create(); });
        registerQuickCaptureView();
        registerVoiceCommandView();
        auto* dashboard = new SecretaryDashboardView;
        dashboard->addTrailingToolbarWidget(new ProfileSettingsButton(std::move(openSettings)));
        return dashboard;
    }
    case RootSection::tasks: {
        return new OrganizerTasksRoot(preferences, new PlannerTasksPage,
                                      new ProfileSettingsButton(std::move(openSettings)));
    }
    case RootSection::life: {
        // This is a copy, so the fields set below apply to this hub's context and not to the
        // shared one.
        LifeScreenContext context = LifeScreenContext::shared();
        context.preferences = &preferences;
        // The hook is looked up when the hub calls this, not now, so one installed later is still
        // run.
        context.refreshIfStale = [] { AppHooks::shared().run(step::refreshIntelligenceHub); };
        // Copied, not moved: the profile button below still needs the callback, and the move
        // belongs to that last use.
        context.openSettings = openSettings;
        // The hub receives the function rather than a screen, so an area's screen is built when it
        // is asked for.
        context.areaScreen = makeLifeAreaScreen;
        auto* hub = new LifeHubView(std::move(context));
        hub->addTrailingToolbarWidget(new ProfileSettingsButton(std::move(openSettings)));
        return hub;
    }
    case RootSection::money: {
        // Finance brings no navigation of its own: its stack carries the settings button.
        auto* stack = new QWidget;
        stack->setObjectName(QStringLiteral("financeNavigationStack"));
        auto* layout = new QVBoxLayout(stack);
        layout->setContentsMargins(0, 8, 16, 0);
        auto* bar = new QHBoxLayout;
        bar->addStretch();
        bar->addWidget(new ProfileSettingsButton(std::move(openSettings)));
        layout->addLayout(bar);
        // Runs ahead of Readers::shared() and the overview below, so the view is built with the
        // budget wiring already done.
        wireBudgetReaders();
        // Filled by position: the entries must follow the order of the members of Stores, and the
        // last four are left empty. The pointers are borrowed, so what they point to must outlive
        // the view.
        MoneyOverviewView::Stores stores{&ExpenseTracker::shared(),
                                         &LifeAdminAgent::shared(),
                                         workspace::Readers::shared(),
                                         &preferences,
                                         {},
                                         {},
                                         {},
                                         {}};
        layout->addWidget(new MoneyOverviewView(std::move(stores)), 1);
        return stack;
    }
    // The hub takes the callback itself; no profile button is made for it here.
    case RootSection::assistant: return new AIHubView(std::move(openSettings));
    }
    // Reached by a value that matches no case. The caller then gets an empty widget instead of
    // null.
    return new QWidget;
}

SheetDialog* makeHandoffSheet(const IncomingHandoff& handoff, QWidget* parent) {
    return new IncomingHandoffSheet(handoff, nullptr, parent);
}

// The kind "chores" gives the title Shared Chores, and any other kind gives Shared List. The kind
// affects nothing but the title; the content comes from parsing the link.
SheetDialog* makeSharedImportSheet(const SharedImportRequest& item, QWidget* parent) {
    auto* sheet = new SheetDialog(
        QStringLiteral("sharedImportDialog"),
        item.kind == u"chores" ? QStringLiteral("Shared Chores") : QStringLiteral("Shared List"), parent);
    // The sheet brings its own Add and Don't Add.
    sheet->closeButton()->hide();
    // A link that does not parse leaves the body empty, and Done is shown again so that the sheet
    // still has a button to close it. With a parsed share, the import view closes the sheet
    // through its callback.
    if (std::optional<SharedImport> share = OrganizerShareLink::parse(QUrl(item.link)))
        sheet->body()->addWidget(new SharedImportSheet(std::move(*share), [sheet] { sheet->accept(); }), 1);
    else
        sheet->closeButton()->show();
    return sheet;
}

// Done stays visible here, unlike in the import sheet. The coordinator is passed on by reference
// and has to live as long as the sheet uses it.
SheetDialog* makeShareCaptureSheet(ShareInboxCoordinator& coordinator, ShareCaptureSheet::Apply apply,
                                   QWidget* parent) {
    auto* sheet = new SheetDialog(QStringLiteral("ShareCaptureSheet"), QStringLiteral("Shared Items"), parent);
    sheet->body()->addWidget(new ShareCaptureSheet(coordinator, std::move(apply)), 1);
    return sheet;
}

#include "moc_Placeholders.cpp"
