/*
 * Builds the main window's content, as a sidebar with a stack of sections or as a row of tabs, and
 * takes in links, files, drops and shared captures. The router holds the current section: rows,
 * tabs and links only write to it, and its change signal leads to showSection(), which brings the
 * widgets in line. The adaptive modifier reports size and zoom through scaleChanged(), which
 * either rebuilds the layout or only restyles the sidebar. Whatever needs the user's confirmation
 * waits in a sheet, with at most one sheet for each kind of pending item.
 */
#include "Tessaly/App/Screens/ContentView.h"

#include "System/Foundation/WorkerPool.h"
#include "System/Preferences/Preferences.h"
#include "Tessaly/AISettings/Screens/AISettingsWindow.h"
#include "Tessaly/Agents/Screens/WorkflowViews.h"
#include "Tessaly/App/AppHooks.h"
#include "Tessaly/App/Screens/Placeholders.h"
#include "Tessaly/App/Screens/PrivacyLinks.h"
#include "Tessaly/App/Screens/SecretaryLinks.h"
#include "Tessaly/App/Screens/SidebarRow.h"
#include "Tessaly/App/SectionTint.h"
#include "Tessaly/App/ShareImport.h"
#include "Tessaly/App/TessalyApp.h"
#include "Tessaly/App/WindowAdaptations.h"
#include "Tessaly/Assistant/AssistantInbox.h"
#include "Tessaly/Assistant/Screens/PlanMyDayView.h"
#include "Tessaly/Capture/Screens/QuickCaptureViews.h"
#include "Tessaly/Capture/Screens/VoiceCommandViews.h"
#include "Tessaly/ChiefOfStaff/Screens/ApprovalsView.h"
#include "Tessaly/ChiefOfStaff/Screens/CommandCenterSection.h"
#include "Tessaly/Connections/Screens/AddEmailAccountSheet.h"
#include "Tessaly/Connections/Screens/ConnectionsLinks.h"
#include "Tessaly/Connections/Screens/MoneyOverviewView.h"
#include "Tessaly/Design/DisplaySettingsManager.h"
#include "Tessaly/Design/Screens/AccessibleRoles.h"
#include "Tessaly/Design/Screens/AdaptiveDisplayModifier.h"
#include "Tessaly/Design/Screens/DesignWidgets.h"
#include "Tessaly/Design/Screens/FirstFrame.h"
#include "Tessaly/Design/Screens/FocusTargets.h"
#include "Tessaly/Design/Screens/OnboardingView.h"
#include "Tessaly/Documents/Screens/CaptureView.h"
#include "Tessaly/Documents/Screens/CorvaneFilesView.h"
#include "Tessaly/Documents/Screens/SmartImportView.h"
#include "Tessaly/Life/AppRouter.h"
#include "Tessaly/Life/Screens/LifeHubViews.h"
#include "Tessaly/Meetings/Screens/MeetingRecordingView.h"
#include "Tessaly/Organizer/ForgetfulDigest.h"
#include "Tessaly/Organizer/Screens/DontForgetCard.h"
#include "Tessaly/Organizer/Screens/HouseholdLinks.h"
#include "Tessaly/Organizer/Screens/OrganizeHubView.h"
#include "Tessaly/Organizer/Screens/OrganizerMoneyLinks.h"
#include "Tessaly/Organizer/Screens/PrescriptionCaptureViews.h"
#include "Tessaly/Organizer/Screens/TripPrepView.h"
#include "Tessaly/Platform/SecureStore.h"
#include "Tessaly/Secretary/Screens/SecretaryDashboardView.h"
#include "Tessaly/Secretary/SecretaryManager.h"
#include "Tessaly/Settings/Screens/TSAppearanceModifiers.h"
#include "Tessaly/Sources/Screens/SourceScreens.h"
#include "Tessaly/Sync/ShareInboxCoordinator.h"
#include "Tessaly/Travel/Screens/TravelViews.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMimeData>
#include <QScreen>
#include <QScrollArea>
#include <QStackedLayout>
#include <QTabBar>
#include <QTabWidget>
#include <QUrlQuery>
#include <QVBoxLayout>
#include <QWindow>
#include <cmath>

namespace {

// Rounds a scaled length to the nearest whole pixel: 8 at zoom 1.2 is 9.6 and becomes 10.
int px(double v) { return int(std::lround(v)); }

bool isDroppable(const QMimeData* mime) {
    return mime->hasUrls() || mime->hasFormat(QStringLiteral("application/pdf")) || mime->hasImage();
}

// A tab page whose section content is built the first time the page shows.
class LazyTabPage : public QWidget {
public:
    explicit LazyTabPage(std::function<QWidget*()> make) : m_make(std::move(make)) {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
    }

protected:
    void showEvent(QShowEvent* event) override {
        QWidget::showEvent(event);
        if (!m_make) return;
        // The exchange empties m_make before the call, so the content is built once, even if
        // another show event arrives while it is being made.
        QWidget* content = std::exchange(m_make, nullptr)();
        layout()->addWidget(content);
        // Laid out and shown at once, because the page is already visible and its new child would
        // otherwise appear only when the event loop runs again.
        layout()->activate();
        content->show();
    }

private:
    std::function<QWidget*()> m_make;
};

// Replaces the item waiting for confirmation and its sheet; closing the sheet clears it.
template <typename T, typename Make>
void presentPending(QWidget* owner, QPointer<SheetDialog>& sheet, std::optional<T>& slot, std::optional<T> value,
                    Make make) {
    if (sheet) {
        // Disconnected before closing, so that the old sheet's finished signal cannot clear the
        // slot, which is about to belong to the new item.
        sheet->disconnect(owner);
        sheet->close();
    }
    slot = std::move(value);
    // An empty value only withdraws the waiting item: the old sheet is closed and no new one
    // opens.
    if (!slot) return;
    sheet = make(*slot, owner);
    // The handler keeps a reference to the slot, so the slot must live as long as the owner. Both
    // callers pass a member of the owner itself.
    QObject::connect(sheet, &QDialog::finished, owner, [&slot] { slot.reset(); });
    sheet->open();
}

}  // namespace

ContentView::ContentView(QWidget* parent)
    : ContentView(AppRouter::shared(), DisplaySettingsManager::shared(), ts::Preferences::standard(),
                  AppHooks::shared(), parent) {}

// The router and the display settings are QObjects held by reference, not owned: they must outlive
// the view.
ContentView::ContentView(AppRouter& router, DisplaySettingsManager& display, ts::Preferences& preferences,
                         AppHooks& hooks, QWidget* parent)
    : QWidget(parent), m_router(router), m_display(display), m_preferences(preferences), m_hooks(hooks) {
    setObjectName(QStringLiteral("ContentView"));
    setAcceptDrops(true);
    ts::aisettings::registerAISettingsLink(this);
    registerPrivacyLinks(this);
    registerSettingsLinks(this, [this] { return openSettings(); });
    registerPlanMyDayLink(this);
    registerSmartImportLink(this);
    registerFilesLinks(this);
    registerChiefOfStaffLinks(this);
    registerWorkflowLinks(this);
    registerConnectionsLinks(this);
    // The onboarding's "Connect" of mail opens the add-account sheet of Connected Apps.
    OnboardingView::setAddEmailSheetFactory(
        [](QWidget* parent) -> QDialog* { return new AddEmailAccountSheet(ConnectionsHub::shared(), parent); });
    registerMeetingRecordingLink(this);
    registerPrescriptionCaptureLink(this);
    registerTravelLinks(this);
    // A trip's page opens its preparation; "tessaly://trip-prep/ID" finds the trip among the stored ones.
    TripDetailView::setTripPrepFactory([](const Trip& trip) -> QWidget* { return new TripPrepView(prepTrip(trip)); });
    setTripFinder([](const QUuid& id) -> std::optional<TripPrep::Trip> {
        const std::optional<Trip> trip = TravelAgent::shared().trip(id);
        // An ID that matches no stored trip gives nothing rather than an empty trip.
        if (!trip) return std::nullopt;
        return prepTrip(*trip);
    });
    // The Organize hub's digest switch plans or removes the morning and evening digests.
    organize_hub::setDigestScheduler([] { ForgetfulDigest::schedule(QDateTime::currentDateTimeUtc()); });
    registerQuickCaptureLink(this);
    registerHouseholdLinks(this);
    registerPaperworkCaptureLink(this);
    registerBudgetTrackerLink(this);
    CaptureView::setMedicationScreens({[](QWidget* parent) { openPrescriptionCapture(parent); },
                                       [](const QString& text, std::function<void(QString)> saved) -> QWidget* {
                                           return new PrescriptionReviewView(text, std::move(saved));
                                       }});
    registerOrganizerMoneyLinks(this);
    registerVoiceLinks(this);
    m_stack = new QStackedLayout(this);
    m_adaptive = new AdaptiveDisplayModifier(this, display);
    // The usual way to the first layout: scaleChanged() finds no layout widget yet and calls
    // rebuild(). showEvent() covers the case where no such signal came before the window shows.
    connect(m_adaptive, &AdaptiveDisplayModifier::scaleChanged, this, &ContentView::scaleChanged);
    // The one route by which a change of section reaches the widgets, whether it came from a row,
    // a tab or a link.
    connect(&router, &AppRouter::sectionChanged, this, [this] { showSection(); });
    connect(&ShareInboxCoordinator::shared(), &ShareInboxCoordinator::pendingChanged, this,
            [this] { setPendingCaptureCount(int(ShareInboxCoordinator::shared().pending().size())); });
    connect(&display, &DisplaySettingsManager::changed, this, [this] {
        // Matters to the tab layout only; m_tabs is null while the sidebar is shown.
        if (m_tabs) m_tabs->tabBar()->setVisible(!m_display.isFullScreen());
    });
    connect(&ts::app::NotificationCenter::shared(), &ts::app::NotificationCenter::posted, this,
            [this](const QString& name) {
                if (name == QLatin1String(ts::app::kOpenSettingsNotification)) openSettings();
            });
    // The layout is built once the width is known (the first resize, at the latest on show)
    // or a size class is forced, so a view made before its window is sized builds once.
}

// Only passes the choice on. The layout follows when the modifier reports the resulting scale to
// scaleChanged().
void ContentView::setSizeClass(std::optional<ts::design::SizeClass> sizeClass) {
    m_adaptive->setForcedSizeClass(sizeClass);
}

void ContentView::scaleChanged(const ts::design::AdaptiveScale& scale) {
    const bool wantSidebar = scale.sizeClass == ts::design::SizeClass::regular;
    // The zoom reaches the whole window: its text styles and the font of its controls
    // change, and the sections are built again at the new sizes.
    const bool zoomed = !qFuzzyCompare(scale.zoomLevel, ts::design::contentZoom());
    if (zoomed) {
        // Set before rebuild(), because the new widgets take their sizes from it while they are
        // built. It is also the value the next call compares with, so an unchanged zoom does not
        // rebuild again.
        ts::design::setContentZoom(scale.zoomLevel);
        if (auto* modifier = TSAccessibilityModifier::of(window())) modifier->setZoom(scale.zoomLevel);
    }
    // A rebuild throws away every section built so far, along with what its widgets hold, so it is
    // kept for the first layout, a switch between sidebar and tabs, and a new zoom. A change in
    // icon or font scale alone ends in restyleSidebar().
    if (wantSidebar != m_sidebarShown || !m_layoutWidget || zoomed)
        rebuild();
    else
        restyleSidebar();
}

// Replaces the whole layout and then shows the router's current section in it. The router is not
// touched, so the user stays in the same section when the window changes between sidebar and tabs.
void ContentView::rebuild() {
    m_sidebarShown = m_adaptive->scale().sizeClass == ts::design::SizeClass::regular;
    if (m_layoutWidget) {
        m_stack->removeWidget(m_layoutWidget);
        m_layoutWidget->hide();
        m_layoutWidget->setParent(nullptr);
        // Hidden and detached now but deleted later, so that a handler still running in one of the
        // old widgets returns to a live object.
        m_layoutWidget->deleteLater();
    }
    // These members all refer to the old layout. If they were kept, showSection() could take a
    // section for built and show a widget that is about to be deleted. m_sectionStack stays null
    // with tabs, since only the sidebar layout creates one.
    m_shownSection.reset();
    m_sections.clear();
    m_content = nullptr;
    m_sectionStack = nullptr;
    m_layoutWidget = m_sidebarShown ? buildSidebarLayout() : buildTabLayout();
    m_stack->addWidget(m_layoutWidget);
    m_stack->setCurrentWidget(m_layoutWidget);
    // buildSidebarLayout() sets no scaled sizes or fonts; they are first applied here.
    restyleSidebar();
    // Today is built with the window, so that its first frame shows the day's cards from
    // the lists already read. Another section's content is built right after that frame
    // (at once when no first frame is awaited): the first frame shows the sidebar.
    m_sectionAwaitsFirstFrame = m_sidebarShown && m_router.section() != RootSection::today;
    // With the flag set, this call only checks the right sidebar row; the callback below clears
    // the flag and calls again to build the content.
    showSection();
    if (!m_sectionAwaitsFirstFrame) return;
    ts::design::afterPendingFirstFrame(this, [this] {
        m_sectionAwaitsFirstFrame = false;
        showSection();
    });
}

// Creates the sidebar's structure and leaves its measures to restyleSidebar(), which finds the
// header, mark, title and list by the object names given here. A name changed on one side only
// would leave that part unscaled without any error.
QWidget* ContentView::buildSidebarLayout() {
    auto* root = new QWidget;
    root->setObjectName(QStringLiteral("sidebarLayout"));
    auto* row = new QHBoxLayout(root);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    auto* column = new QWidget;
    column->setObjectName(QStringLiteral("sidebarColumn"));
    // A plain child widget does not paint its own palette background unless this is on, so the
    // column's colour set below would not show.
    column->setAutoFillBackground(true);
    QPalette pal = column->palette();
    pal.setColor(QPalette::Window, ts::design::secondaryBackground(palette()));
    column->setPalette(pal);
    auto* columnLayout = new QVBoxLayout(column);
    columnLayout->setContentsMargins(0, 0, 0, 0);
    columnLayout->setSpacing(0);

    auto* header = new QWidget;
    header->setObjectName(QStringLiteral("sidebarHeader"));
    auto* headerLayout = new QHBoxLayout(header);
    auto* mark = new ts::design::SymbolLabel(QStringLiteral("checklist.checked"));
    mark->setObjectName(QStringLiteral("sidebarMark"));
    mark->setGradient(&ts::design::brandGradient);
    auto* name = new QLabel(QStringLiteral("Tessaly"));
    name->setObjectName(QStringLiteral("sidebarTitle"));
    name->setTextFormat(Qt::PlainText);
    headerLayout->addWidget(mark);
    headerLayout->addWidget(name);
    headerLayout->addStretch();
    headerLayout->addWidget(new ProfileSettingsButton([this] { openSettings(); }));
    columnLayout->addWidget(header);

    auto* divider = new QFrame;
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Plain);
    columnLayout->addWidget(divider);

    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("sidebarScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* list = new QWidget;
    list->setObjectName(QStringLiteral("sidebarList"));
    list->setAutoFillBackground(false);
    list->setAccessibleName(QStringLiteral("Sections"));
    auto* listLayout = new QVBoxLayout(list);
    QList<QAbstractButton*> rows;
    for (RootSection section : ts::allCases<RootSection>()) {
        auto* button = new SidebarRow(section);
        // The click goes to the router only. The row's checked state comes back through
        // showSection(), so rows also follow a section chosen by a link.
        connect(button, &SidebarRow::clicked, this, [this, section] { selectSection(section); });
        listLayout->addWidget(button);
        rows.append(button);
    }
    ts::design::markAsTabs(list, rows);
    // Takes up the spare height, so the rows stay together at the top.
    listLayout->addStretch();
    scroll->setWidget(list);
    scroll->viewport()->setAutoFillBackground(false);
    columnLayout->addWidget(scroll, 1);

    auto* separator = new QFrame;
    separator->setFrameShape(QFrame::VLine);
    separator->setFrameShadow(QFrame::Plain);

    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("sectionHost"));
    // Starts empty; showSection() adds a page at a section's first visit.
    m_sectionStack = new QStackedLayout(content);
    m_sectionStack->setContentsMargins(0, 0, 0, 0);

    row->addWidget(column);
    row->addWidget(separator);
    row->addWidget(content, 1);
    // Once a layout is built, exactly one of m_sidebar and m_tabs is set. The other methods tell
    // the two layouts apart by that, so each builder has to clear the other's pointer.
    m_sidebar = column;
    m_tabs = nullptr;
    return root;
}

QWidget* ContentView::buildTabLayout() {
    auto* tabs = new QTabWidget;
    tabs->setObjectName(QStringLiteral("tabLayout"));
    tabs->setDocumentMode(true);
    tabs->setTabPosition(QTabWidget::South);
    for (RootSection section : ts::allCases<RootSection>()) {
        // Each section gets its page at once, which keeps tab index and section order equal, while
        // the costly content waits until the tab is first shown.
        auto* page = new LazyTabPage(
            [this, section] { return sectionContent(section, m_preferences, [this] { openSettings(); }); });
        tabs->addTab(page, ts::design::symbolIcon(ts::symbolName(section), sectionTint(section)),
                     ts::displayText(section));
    }
    tabs->tabBar()->setVisible(!m_display.isFullScreen());
    // Connected after the tabs are added: adding the first tab makes it current and emits this
    // signal, which would otherwise move the router to Today whatever section it held.
    connect(tabs, &QTabWidget::currentChanged, this, [this](int index) {
        const auto sections = ts::allCases<RootSection>();
        // The index is -1 when there is no current tab. The comparison with the router ends the
        // round trip in which showSection() sets the tab and the tab reports back.
        if (index >= 0 && index < int(sections.size()) && m_router.section() != sections[size_t(index)])
            m_router.setSection(sections[size_t(index)]);
    });
    m_tabs = tabs;
    m_sidebar = nullptr;
    return tabs;
}

// Applies the current scale to the existing sidebar without rebuilding it, so the built sections
// keep their state. It does nothing in the tab layout.
void ContentView::restyleSidebar() {
    if (!m_sidebar) return;
    const auto s = m_adaptive->scale();
    const double z = s.zoomLevel, i = s.iconScale, f = s.fontScale;
    // The zoom scales lengths, while icons and text have scales of their own: at zoom 1.25 the
    // column is 325 pixels wide, whatever the font scale.
    m_sidebar->setFixedWidth(px(260 * z));
    if (auto* header = m_sidebar->findChild<QWidget*>(QStringLiteral("sidebarHeader"))) {
        // The cast relies on buildSidebarLayout() giving the header a QHBoxLayout; the list below
        // must likewise keep its QVBoxLayout.
        auto* layout = static_cast<QHBoxLayout*>(header->layout());
        layout->setSpacing(px(8 * z));
        layout->setContentsMargins(px(16 * z), px(16 * z), px(16 * z), px(16 * z));
    }
    if (auto* mark = m_sidebar->findChild<ts::design::SymbolLabel*>(QStringLiteral("sidebarMark")))
        mark->setPointSize(22 * i);
    if (auto* title = m_sidebar->findChild<QLabel*>(QStringLiteral("sidebarTitle")))
        title->setFont(ts::design::designFont(22 * f, QFont::Bold, s.fontDesign));
    if (auto* list = m_sidebar->findChild<QWidget*>(QStringLiteral("sidebarList"))) {
        auto* layout = static_cast<QVBoxLayout*>(list->layout());
        layout->setSpacing(px(4 * z));
        layout->setContentsMargins(px(8 * z), px(8 * z), px(8 * z), 0);
    }
    for (auto* row : m_sidebar->findChildren<SidebarRow*>()) row->setMetrics(z, i, f, s.fontDesign);
}

// Brings the widgets in line with the router and may be called at any time, also when nothing has
// changed. Each path that ends with content on show also serves a waiting focus request.
void ContentView::showSection() {
    const RootSection section = m_router.section();
    if (m_tabs) {
        const auto sections = ts::allCases<RootSection>();
        // Tabs stand in the order of the enum table, so the position found is the tab index:
        // Finance is the fourth entry and gives 3.
        const int index = int(std::find(sections.begin(), sections.end(), section) - sections.begin());
        if (m_tabs->currentIndex() != index) m_tabs->setCurrentIndex(index);
        QPalette pal = m_tabs->tabBar()->palette();
        pal.setColor(QPalette::Highlight, sectionTint(section));
        m_tabs->tabBar()->setPalette(pal);
        applyPendingFocus();
        return;
    }
    // No layout exists yet; rebuild() calls this method again when there is one.
    if (!m_sidebar) return;
    for (auto* row : m_sidebar->findChildren<SidebarRow*>()) row->setChecked(row->section() == section);
    // Rows checked, content still to come.
    if (m_sectionAwaitsFirstFrame) return;
    // The section is already on show, so only a focus request may be left to serve.
    if (m_shownSection == section && m_content) return applyPendingFocus();
    // A section's content is built at its first visit and kept: it updates in place, and
    // a later visit only shows it again.
    QPointer<QWidget>& built = m_sections[section];
    // Empty at the first visit, and also if the content has been deleted since, because a QPointer
    // clears itself; both cases build the section anew.
    if (!built) {
        built = sectionContent(section, m_preferences, [this] { openSettings(); });
        m_sectionStack->addWidget(built);
    }
    m_content = built;
    m_sectionStack->setCurrentWidget(m_content);
    m_shownSection = section;
    applyPendingFocus();
}

void ContentView::selectSection(RootSection section) { m_router.setSection(section); }

// With tabs this is the page that holds the content, not the content itself. It is null before a
// layout exists, and with the sidebar also while the content waits for the first frame.
QWidget* ContentView::shownContent() const {
    if (m_tabs) return m_tabs->currentWidget();
    return m_content;
}

// Remembers the request without switching sections. If Finance is asked for while Planner is
// shown, the focus waits until the router reaches Finance; a later request replaces it.
void ContentView::focusSection(RootSection section) {
    m_pendingFocus = section;
    if (m_router.section() == section) applyPendingFocus();
}

void ContentView::applyPendingFocus() {
    if (!m_pendingFocus || m_router.section() != *m_pendingFocus) return;
    QWidget* content = shownContent();
    // The content is still to come, so the request is kept and showSection() tries again once it
    // is built.
    if (!content) return;
    // Cleared before the focus moves, so a request is served once; it is also used up when the
    // section offers no focus target.
    m_pendingFocus.reset();
    if (QWidget* target = ts::design::sectionFocusTarget(content)) target->setFocus(Qt::ShortcutFocusReason);
}

// Offers the link to each handler in turn, and the first that takes it ends the search, so the
// order decides between handlers that could claim the same link. What remains goes to the general
// routing, which calls back into this view for the share inbox, hand-offs and shared lists.
void ContentView::handleOpenURL(const QString& link) {
    // A found item of the search index: "tessaly://found?id=task:<UUID>".
    if (const QUrl url(link);
        url.scheme().compare(QLatin1String("tessaly"), Qt::CaseInsensitive) == 0 && url.host() == u"found") {
        // Fully decoded, so that an id written as "task%3A..." is read as "task:...".
        const QString id = QUrlQuery(url).queryItemValue(QStringLiteral("id"), QUrl::FullyDecoded);
        // A link without an id becomes nullopt, on which the handler returns without changing the
        // section.
        handleSpotlightActivity(id.isEmpty() ? std::nullopt : std::optional(id));
        return;
    }
    if (openSecretaryLink(QUrl(link), m_router, this)) return;
    if (openLifeLink(QUrl(link), m_router, this)) return;
    if (openSourcesLink(QUrl(link), this)) return;
    if (openConnectionsLink(QUrl(link), this)) return;
    ts::app::handleOpenURL(link, m_router, AssistantInbox::shared(), *this);
}

// An opened file takes the path of shared items: it is handed to the share inbox step, and the
// inbox is then refreshed, rather than being imported here directly.
void ContentView::handleOpenFile(const QString& path) {
    m_hooks.runWithFile(step::addFileToShareInbox, path);
    refreshShareInbox();
}

void ContentView::handleSpotlightActivity(const std::optional<QString>& identifier) {
    if (!identifier) return;
    // The prefix alone picks the tab: "person:..." leads to work, and anything else, such as
    // "task:...", to today.
    m_router.setSelectedTab(identifier->startsWith(QLatin1String("person:")) ? TessalyTab::work : TessalyTab::today);
    // The section does not follow from setting the tab here; this second call carries the choice
    // over to it.
    m_router.syncSectionFromTab();
}

void ContentView::setPendingCaptureCount(int count) {
    const int old = m_pendingCaptures;
    // Stored before the early return, so the next call compares with the latest count even when no
    // sheet was opened.
    m_pendingCaptures = count;
    // A sheet opens only when the count has changed to at least 1 and none is there yet: 0 to 2
    // opens one, 2 to 2 does nothing, and 2 to 3 with the sheet open adds no second.
    if (count == old || count < 1 || m_shareSheet) return;
    // The import callbacks capture the hooks and not the view, so a running import does not reach
    // back into the view; the hooks must outlive it.
    AppHooks* hooks = &m_hooks;
    m_shareSheet = makeShareCaptureSheet(
        ShareInboxCoordinator::shared(),
        [hooks](PendingCapture item) {
            return ts::app::importSharedFile(
                std::move(item), SecretaryManager::shared(),
                [hooks](QString path) { return hooks->importFile(step::importDocument, path); }, SecureStore::shared());
        },
        this);
    m_shareSheet->open();
}

SettingsSheet* ContentView::openSettings() {
    // The profile button, the settings links and the notification all come through here and share
    // one sheet.
    if (m_settingsSheet) return m_settingsSheet;  // already open
    m_settingsSheet = new SettingsSheet(this);
    m_settingsSheet->open();
    return m_settingsSheet;
}

void ContentView::refreshShareInbox() { m_hooks.run(step::refreshShareInbox); }

void ContentView::setIncomingHandoff(std::optional<IncomingHandoff> handoff) {
    presentPending(this, m_handoffSheet, m_incomingHandoff, std::move(handoff), &makeHandoffSheet);
}

void ContentView::setSharedImport(std::optional<SharedImportRequest> item) {
    presentPending(this, m_sharedImportSheet, m_sharedImport, std::move(item), &makeSharedImportSheet);
}

void ContentView::fitWindowToScreen(QWidget& window) {
    // The window's minimum size, and a larger frame while it is narrow. Both stay inside
    // the screen's work area, less the window manager's decorations.
    QRectF available;
    // Without a screen the available area stays empty, the window keeps its frame, and the minimum
    // is worked out from a size of zero.
    if (const QScreen* screen = window.screen()) {
        QMargins decorations;
        // The native window may not exist yet; the decorations then count as zero. With a 30 pixel
        // title bar, a work area of 1920 by 1040 leaves 1920 by 1010.
        if (const QWindow* handle = window.windowHandle()) decorations = handle->frameMargins();
        available = QRectF(screen->availableGeometry().marginsRemoved(decorations));
        // No value means that the present frame is kept.
        if (const auto frame = ts::app::requestedWindowFrame(window.width(), screen->size(), available))
            window.setGeometry(frame->toRect());
    }
    window.setMinimumSize(ts::app::minimumWindowSize(available.size()).toSize());
}

void ContentView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The last chance to build the layout, for a view that is shown before any scale was reported;
    // later shows find it in place.
    if (!m_layoutWidget) rebuild();
    fitWindowToScreen(*window());
    // The launch task, after the first frame: nothing awaits its calls.
    ts::design::afterFirstFrame(this, this, [this] {
        m_hooks.run(step::refreshIntelligenceHub);
        m_hooks.run(step::refreshShareInbox);
        m_hooks.run(step::syncReminders);
    });
}

void ContentView::dragEnterEvent(QDragEnterEvent* event) {
    // Qt delivers a drop only to a widget that accepted the drag, so what is not accepted here
    // never reaches dropEvent().
    if (isDroppable(event->mimeData())) event->acceptProposedAction();
}

void ContentView::dropEvent(QDropEvent* event) {
    if (handleFileDrop(event->mimeData())) event->acceptProposedAction();
}

bool ContentView::handleFileDrop(const QMimeData* mime) {
    // Starts one import for each local file without waiting for the one before; other URLs, such
    // as web links, are passed over. The empty callback means that the result of an import is not
    // used here.
    for (const QUrl& url : mime->urls())
        if (url.isLocalFile())
            QCoro::connect(m_hooks.importFile(step::importDocument, url.toLocalFile()), this, [](bool) {});
    return true;
}

#include "moc_ContentView.cpp"
