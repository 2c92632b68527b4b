/*
 * Builds the AI settings window as five stacked pages under a tab bar and keeps them in step with
 * the shared services. Controls write straight into the settings manager, and change signals come
 * back to redraw(), which copies the current values into the widgets and then redraws the Setup
 * and Advanced tabs. The view state is lent to the Setup tab, so a typed key, host or port
 * survives a rebuild of that tab's cards. The constructor has to build the pages before it first
 * calls redraw(), which uses the stored widget pointers untested. Loading of keys, catalogs and
 * models waits for the first show event.
 */
#include "Tessaly/AISettings/Screens/LLMSettingsView.h"

#include "System/Preferences/Preferences.h"
#include "Tessaly/AI/CorvaneAIClient.h"
#include "Tessaly/AI/CorvaneAIKeys.h"
#include "Tessaly/AI/CorvaneAISettings.h"
#include "Tessaly/AI/CorvaneNetworkMonitor.h"
#include "Tessaly/AI/CorvaneRedactor.h"
#include "Tessaly/AI/LLMClient.h"
#include "Tessaly/AI/LLMSettingsManager.h"
#include "Tessaly/AISettings/AIDiagnostics.h"
#include "Tessaly/AISettings/LocalLLMDiscovery.h"
#include "Tessaly/AISettings/Screens/AIDiagnosticsCard.h"
#include "Tessaly/AISettings/Screens/AISettingsWidgets.h"
#include "Tessaly/AISettings/Screens/LLMAdvancedTab.h"
#include "Tessaly/AISettings/Screens/LLMSetupTab.h"
#include "Tessaly/Design/Screens/AccessibleRoles.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QListView>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QStackedWidget>
#include <QToolButton>

namespace design = ts::design;
using namespace ts::aisettings;

namespace {

// Styles the button without connecting it, so the caller has to attach the click action.
QPushButton* linkButton(const QString& text, const QString& symbol) {
    auto* button = new QPushButton(design::symbolIcon(symbol, design::brandPrimary(), 16), text);
    button->setFlat(true);
    button->setFont(design::scaledFont(12, QFont::Bold));
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

// Qt views own neither their model nor their delegate, so the caller has to give both a parent;
// for the two lists built here that is the screen. With uniform item sizes the view measures one
// row and reuses the result, so the delegate has to return the same height for all rows.
QListView* listView(QAbstractItemModel* model, QAbstractItemDelegate* delegate, const QString& name) {
    auto* view = new QListView;
    view->setObjectName(name);
    view->setModel(model);
    view->setItemDelegate(delegate);
    view->setSelectionMode(QAbstractItemView::NoSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setUniformItemSizes(true);
    fitListToContents(view);
    return view;
}

}  // namespace

// This is aggregate initialization, so the five values have to stay in the order in which Services
// declares its references. The constructor takes the bundle as a parameter, so a caller can also
// pass objects other than the shared ones.
LLMSettingsView::Services LLMSettingsView::sharedServices() {
    return {LLMSettingsManager::shared(), CorvaneAIClient::shared(), LLMClient::shared(), LocalLLMDiscovery::shared(),
            CorvaneNetwork::shared()};
}

// Works in a fixed order: initializers, pages, signal connections, then a first redraw().
// m_shownProvider starts at the current provider, so the first change signal counts as a provider
// switch only when the selection has really moved.
LLMSettingsView::LLMSettingsView(Services services, QWidget* parent)
    : QWidget(parent),
      m_services(services),
      m_shownProvider(services.settings.selectedProvider()),
      m_diagnostics(new AIDiagnostics(services.client, services.network, this)) {
    setObjectName(QStringLiteral("LLMSettingsView"));
    setWindowTitle(QStringLiteral("AI Settings"));
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, design::groupedBackground(palette));
    setPalette(palette);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* titleRow = new QHBoxLayout;
    titleRow->setContentsMargins(16, 10, 16, 6);
    auto* title = plainText(QStringLiteral("AI Settings"), 15, QFont::DemiBold);
    title->setAlignment(Qt::AlignCenter);
    auto* done = new QPushButton(QStringLiteral("Done"));
    done->setObjectName(QStringLiteral("aiSettingsDoneButton"));
    done->setFont(design::scaledFont(13, QFont::DemiBold));
    connect(done, &QPushButton::clicked, this, &LLMSettingsView::doneRequested);
    // An empty space as wide as the Done button balances the button on the other side, which
    // centres the title on the whole window instead of on the width left over.
    titleRow->addSpacing(done->sizeHint().width());
    titleRow->addWidget(title, 1);
    titleRow->addWidget(done);
    layout->addLayout(titleRow);
    layout->addWidget(buildTabBar());

    // Each tab scrolls on its own, so a short tab is not as tall as the longest one.
    m_pages = new QStackedWidget;
    m_pages->setObjectName(QStringLiteral("aiSettingsPages"));
    // The scroll area takes ownership of the page and the stack takes ownership of the scroll
    // area. The order of the addPage calls below becomes the page index, so it has to match the
    // numeric values of TSSettingsTab, which setSelectedTab() casts to an index.
    const auto addPage = [this](QWidget* page) {
        auto* scroll = new QScrollArea;
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll->setWidget(page);
        // QScrollArea::setWidget() turns on background filling for the page it receives, so
        // filling is switched off after that call. In the reverse order the page would paint over
        // the grouped background of the window.
        scroll->viewport()->setAutoFillBackground(false);
        page->setAutoFillBackground(false);
        m_pages->addWidget(scroll);
    };
    addPage(buildOverview());
    addPage(buildProviders());
    addPage(buildSetup());
    m_diagnosticsCard = new AIDiagnosticsCard(*m_diagnostics);
    auto* diagnosticsPage = new QWidget;
    auto* diagnosticsLayout = new QVBoxLayout(diagnosticsPage);
    diagnosticsLayout->setContentsMargins(16, 12, 16, 20);
    diagnosticsLayout->addWidget(m_diagnosticsCard);
    diagnosticsLayout->addStretch();
    addPage(diagnosticsPage);
    addPage(buildAdvanced());
    layout->addWidget(m_pages, 1);

    // Keyboard: Ctrl+PgDown / Ctrl+PgUp move between tabs.
    const auto step = [this](int delta) {
        // Adding 5 before the modulo keeps the result within 0 to 4 when stepping back: from 0 a
        // step of -1 gives (0 - 1 + 5) % 5 = 4, and from 4 a step of 1 gives 10 % 5 = 0. The
        // number has to follow the count of tabs, since the value from enumFromRaw is dereferenced
        // without a test.
        const int next = (static_cast<int>(m_selectedTab) + delta + 5) % 5;
        setSelectedTab(*ts::enumFromRaw<TSSettingsTab>(next));
    };
    connect(new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_PageDown), this), &QShortcut::activated, this,
            [step] { step(1); });
    connect(new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_PageUp), this), &QShortcut::activated, this,
            [step] { step(-1); });

    // The handler is not told what changed, so it compares the provider with the last one shown.
    // Resetting the Setup fields on an unrelated change would throw away a key the user is still
    // typing.
    connect(&m_services.settings, &LLMSettingsManager::changed, this, [this] {
        if (m_services.settings.selectedProvider() != m_shownProvider) {
            // Updated before the call below, so that a change signal raised from inside it does
            // not enter this branch a second time.
            m_shownProvider = m_services.settings.selectedProvider();
            selectedProviderChanged();
        }
        redraw();
    });
    // News from local server discovery also ends up here, because its handler below emits this
    // same signal. Other listeners on the core settings hear of it that way too.
    connect(&m_services.settings.core(), &CorvaneAISettings::changed, this, &LLMSettingsView::redraw);
    connect(&m_services.facade, &LLMClient::lastRouteChanged, this, &LLMSettingsView::redraw);
    // A local server's health shows on the counts, the tiles, the plan and the Setup tab.
    connect(&m_services.discovery, &LocalLLMDiscovery::changed, this,
            [this] { Q_EMIT m_services.settings.core().changed(); });
    // Preference changes arrive with their key. The consent line in the Answer Order card is the
    // reason to listen, so a change to another key, such as a saved host, causes no redraw from
    // here.
    connect(&ts::Preferences::standard(), &ts::Preferences::changed, this, [this](const QString& key) {
        if (key == QLatin1String(CorvaneRedactor::kConsentKey)) redraw();
    });
    redraw();
}

LLMSettingsView::~LLMSettingsView() = default;

// Fills m_tabButtons but leaves icons, colours and the checked state to setSelectedTab(). The bar
// therefore has no highlighted tab until that method has run, at the latest in the first show
// event.
QWidget* LLMSettingsView::buildTabBar() {
    auto* bar = new QWidget;
    bar->setObjectName(QStringLiteral("aiSettingsTabBar"));
    bar->setAutoFillBackground(true);
    QPalette palette = bar->palette();
    palette.setColor(QPalette::Window, design::cardBackground(palette));
    bar->setPalette(palette);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(4, 4, 4, 4);
    row->setSpacing(0);
    auto* group = new QButtonGroup(bar);
    group->setExclusive(true);
    for (TSSettingsTab tab : ts::allCases<TSSettingsTab>()) {
        auto* button = new QToolButton;
        button->setObjectName(QStringLiteral("aiSettingsTab.") + ts::displayText(tab).toLower());
        button->setText(ts::displayText(tab));
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        button->setCheckable(true);
        button->setAutoRaise(true);
        button->setFont(design::scaledFont(11, QFont::Medium));
        button->setIconSize(QSize(20, 20));
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        group->addButton(button);
        // A click takes the same path as the shortcuts and the link in the Answer Order card, so
        // page, icon and colour change together however the tab is chosen.
        connect(button, &QToolButton::clicked, this, [this, tab] { setSelectedTab(tab); });
        row->addWidget(button);
        m_tabButtons[tab] = button;
    }
    ts::design::markAsTabs(bar, group->buttons());
    return bar;
}

// Switches the page and restyles the whole bar, since the tab that loses the selection needs its
// plain icon and grey text back. It may be called before the window is shown; the first show event
// applies the same tab again and so keeps that choice.
void LLMSettingsView::setSelectedTab(TSSettingsTab tab) {
    m_selectedTab = tab;
    m_pages->setCurrentIndex(static_cast<int>(tab));
    for (const auto& [each, button] : m_tabButtons) {
        const bool selected = each == tab;
        button->setChecked(selected);
        // The selected tab uses the filled variant of its symbol, found by adding the suffix to
        // the name, so a tab's symbol has to exist in both forms.
        const QString symbol = ts::symbolName(each) + (selected ? QStringLiteral(".fill") : QString());
        const QColor color = selected ? design::brandPrimary() : design::secondaryLabel(button->palette());
        button->setIcon(design::symbolIcon(symbol, color, 20));
        QPalette palette = button->palette();
        palette.setColor(QPalette::ButtonText, color);
        button->setPalette(palette);
    }
}

// The button ids are the enum values assigned in buildOverview(). QButtonGroup::button() returns
// null for an id it does not hold, which is why redraw() tests the result.
QAbstractButton* LLMSettingsView::priorityButton(CorvaneAIPriority priority) const {
    return m_priority->button(static_cast<int>(priority));
}

// Creates the four cards and keeps pointers to the parts that change. Their texts, states and
// visibility come from redraw(), so a new changing label added here needs a matching line there.
QWidget* LLMSettingsView::buildOverview() {
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(16, 12, 16, 20);
    layout->setSpacing(20);
    auto& settings = m_services.settings;

    // 1. Engine.
    auto* engineCard = new SettingsCard(QStringLiteral("AI Engine"), engineIcon(settings.aiEngine()), 14);
    m_engineSymbol = engineCard->headingSymbol();
    m_engine = new QComboBox;
    m_engine->setObjectName(QStringLiteral("aiEngineCombo"));
    m_engine->setAccessibleName(QStringLiteral("AI Engine"));
    // The enum value travels as item data and the handler reads it back from there, so the choice
    // does not depend on an entry's position. The activated signal reports user choices, not
    // setCurrentIndex(), so a redraw does not write the setting again.
    for (CorvaneAIEngine engine : ts::allCases<CorvaneAIEngine>())
        m_engine->addItem(design::symbolIcon(engineIcon(engine), design::brandPrimary(), 16), ts::displayText(engine),
                          static_cast<int>(engine));
    connect(m_engine, &QComboBox::activated, this, [this](int index) {
        m_services.settings.setAIEngine(static_cast<CorvaneAIEngine>(m_engine->itemData(index).toInt()));
    });
    engineCard->body()->addWidget(m_engine);

    auto* priorityRow = new QHBoxLayout;
    priorityRow->addWidget(plainText(QStringLiteral("Optimize For"), 13));
    priorityRow->addStretch();
    m_priority = new QButtonGroup(this);
    m_priority->setExclusive(true);
    for (CorvaneAIPriority priority : ts::allCases<CorvaneAIPriority>()) {
        auto* button = new QPushButton(ts::displayText(priority));
        button->setObjectName(QStringLiteral("aiPriority.") + ts::rawValue(priority).toLower());
        button->setCheckable(true);
        // The id is the enum value, which the handler below casts back. The group reports clicks
        // only, so checking a button from redraw() does not come back as a new priority.
        m_priority->addButton(button, static_cast<int>(priority));
        priorityRow->addWidget(button);
    }
    connect(m_priority, &QButtonGroup::idClicked, this,
            [this](int id) { m_services.settings.setAIPriority(static_cast<CorvaneAIPriority>(id)); });
    engineCard->body()->addLayout(priorityRow);

    m_geminiKey = captionLabel(QString());
    m_geminiKey->setObjectName(QStringLiteral("geminiKeyLine"));
    engineCard->body()->addWidget(m_geminiKey);
    m_private = new QCheckBox(QStringLiteral("Keep AI processing private"));
    m_private->setObjectName(QStringLiteral("privateProcessingSwitch"));
    connect(m_private, &QCheckBox::toggled, this, [this](bool on) {
        // The toggled signal also fires when redraw() calls setChecked(). The stored value then
        // already equals the switch, so this comparison stops a needless write and the further
        // round of change signals it could start.
        if (on != m_services.settings.privateProcessing()) m_services.settings.setPrivateProcessing(on);
    });
    engineCard->body()->addWidget(m_private);
    m_privacyText = captionLabel(QString());
    m_privacyText->setObjectName(QStringLiteral("privacyDescription"));
    engineCard->body()->addWidget(m_privacyText);
    layout->addWidget(engineCard);

    // 2. On-device model.
    auto* deviceCard = new SettingsCard(QStringLiteral("On-Device Intelligence"), QStringLiteral("cpu"), 10);
    m_onDeviceBadge = new StatusBadge;
    m_onDeviceBadge->setObjectName(QStringLiteral("onDeviceBadge"));
    deviceCard->heading()->addWidget(m_onDeviceBadge);
    m_onDeviceText = captionLabel(QString());
    m_onDeviceText->setObjectName(QStringLiteral("onDeviceText"));
    deviceCard->body()->addWidget(m_onDeviceText);
    layout->addWidget(deviceCard);

    // 3. Answer order.
    auto* orderCard = new SettingsCard(QStringLiteral("Answer Order"), QStringLiteral("arrow.triangle.branch"), 10);
    orderCard->body()->addWidget(
        captionLabel(QStringLiteral("If one AI fails (offline, quota, too long), Tessaly instantly tries the next.")));
    m_emptyPlan = plainText(emptyPlanText(), 12, QFont::Bold);
    m_emptyPlan->setObjectName(QStringLiteral("emptyPlanLabel"));
    QPalette orange = m_emptyPlan->palette();
    orange.setColor(QPalette::WindowText, design::systemOrange());
    m_emptyPlan->setPalette(orange);
    orderCard->body()->addWidget(m_emptyPlan);
    m_answerModel = new AnswerOrderModel(m_services.client, this);
    // This list and the orange label above it are alternatives: redraw() shows the list when the
    // plan has at least one row and the label when it has none.
    m_answerOrder = listView(m_answerModel, new RouteRowDelegate(this), QStringLiteral("answerOrderList"));
    orderCard->body()->addWidget(m_answerOrder);
    m_consent = captionLabel(QString());
    m_consent->setObjectName(QStringLiteral("cloudConsentLabel"));
    orderCard->body()->addWidget(m_consent);
    m_lastAnswer = captionLabel(QString());
    m_lastAnswer->setObjectName(QStringLiteral("lastAnswerLabel"));
    orderCard->body()->addWidget(m_lastAnswer);
    auto* more = linkButton(QStringLiteral("Connect more providers"), QStringLiteral("plus.circle"));
    more->setObjectName(QStringLiteral("connectMoreProvidersButton"));
    connect(more, &QPushButton::clicked, this, [this] { setSelectedTab(TSSettingsTab::providers); });
    orderCard->body()->addWidget(more, 0, Qt::AlignLeft);
    layout->addWidget(orderCard);

    // 4. Model updates.
    auto* updatesCard =
        new SettingsCard(QStringLiteral("Model Updates"), QStringLiteral("arrow.triangle.2.circlepath"), 10);
    m_refreshing = new QProgressBar;
    // A range of 0 to 0 turns the bar into a busy indicator without a percentage. redraw() shows
    // it in place of the Update Now button for as long as a refresh runs.
    m_refreshing->setRange(0, 0);
    m_refreshing->setMaximumWidth(80);
    m_refreshing->setTextVisible(false);
    m_updateNow = new QPushButton(QStringLiteral("Update Now"));
    m_updateNow->setObjectName(QStringLiteral("updateNowButton"));
    m_updateNow->setFont(design::scaledFont(12, QFont::Bold));
    connect(m_updateNow, &QPushButton::clicked, this, [this] { m_services.settings.refreshCatalogs(true); });
    updatesCard->heading()->addWidget(m_refreshing);
    updatesCard->heading()->addWidget(m_updateNow);
    updatesCard->body()->addWidget(
        captionLabel(QStringLiteral("Tessaly checks each connected provider for its latest models once a day and "
                                    "replaces retired ones automatically.")));
    m_catalogModel = new CatalogRowsModel(m_services.settings, this);
    m_catalogList = listView(m_catalogModel, new CatalogRowDelegate(this), QStringLiteral("catalogList"));
    updatesCard->body()->addWidget(m_catalogList);
    layout->addWidget(updatesCard);
    layout->addStretch();
    return page;
}

// Adds one card per category. The grid and the count label are stored by category for redraw() and
// the accessors; those use at(), which throws for a category that was not built here.
QWidget* LLMSettingsView::buildProviders() {
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(16, 12, 16, 20);
    layout->setSpacing(16);
    for (CorvaneProviderCategory category : categoriesInOrder()) {
        const CategoryLook look = categoryLook(category);
        auto* card = new design::TSCard(16);
        auto* body = new QVBoxLayout(card);
        body->setSpacing(12);
        auto* header = new QHBoxLayout;
        header->setSpacing(8);
        auto* icon = new design::SymbolLabel(look.icon);
        icon->setPointSize(16);
        icon->setColor(look.color);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(1);
        texts->addWidget(plainText(look.title, 13, QFont::DemiBold));
        texts->addWidget(captionLabel(look.subtitle));
        auto* count = plainText(QString(), 12, QFont::Medium);
        count->setObjectName(QStringLiteral("readyCount.") + look.title);
        header->addWidget(icon);
        header->addLayout(texts, 1);
        header->addWidget(count);
        body->addLayout(header);

        // The view does not own this model, so the screen is its parent. The handlers below
        // capture the pointer, so a grid asks its own model which provider sits in the chosen row.
        auto* model = new ProviderGridModel(category, m_services.settings, this);
        auto* grid = new QListView;
        grid->setObjectName(QStringLiteral("providerGrid.") + look.title);
        grid->setModel(model);
        grid->setItemDelegate(new ProviderTileDelegate(grid));
        // Icon mode with wrapping gives cells of 160 by 118 pixels, so a viewport 500 wide holds
        // three in a row (480). Icon mode lets the user move items by default, which the static
        // movement turns off, and the adjust mode lays the cells out again when the width changes.
        grid->setViewMode(QListView::IconMode);
        grid->setFlow(QListView::LeftToRight);
        grid->setWrapping(true);
        grid->setResizeMode(QListView::Adjust);
        grid->setMovement(QListView::Static);
        grid->setGridSize(QSize(160, 118));
        grid->setSelectionMode(QAbstractItemView::SingleSelection);
        grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
        grid->setAccessibleName(look.title);
        fitListToContents(grid);
        // The activated signal is how the keyboard opens the current tile; clicked serves the
        // mouse.
        connect(grid, &QListView::activated, this,
                [this, model](const QModelIndex& index) { selectProvider(model->provider(index.row())); });
        connect(grid, &QListView::clicked, this,
                [this, model](const QModelIndex& index) { selectProvider(model->provider(index.row())); });
        body->addWidget(grid);
        layout->addWidget(card);
        m_grids[category] = grid;
        m_counts[category] = count;
    }
    layout->addStretch();
    return page;
}

// The tab receives m_state by reference and edits it in place. The screen writes the same fields
// when the provider changes, so both work on one set of typed values.
QWidget* LLMSettingsView::buildSetup() {
    m_setupTab = new LLMSetupTab(m_services, m_state);
    return m_setupTab;
}

QWidget* LLMSettingsView::buildAdvanced() {
    m_advancedTab = new LLMAdvancedTab(m_services);
    return m_advancedTab;
}

// Does its work on the first show only. A later show returns early, so a half-typed key and the
// open tab stay as they were.
void LLMSettingsView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (m_appeared) return;
    m_appeared = true;
    setSelectedTab(m_selectedTab);
    m_services.settings.refreshCatalogs(false);
    prepareOnAppear();
}

// The key field holds only a key the user stored (never the relay's default credential).
static QString storedKey(const CorvaneAIKeys& keys, CorvaneProvider provider) {
    const QString key = keys.key(provider);
    // The comparison is by value and affects just the text of the field: keys.key() still returns
    // the key to other callers, and the Setup tab's own lookups do not pass through this filter.
    if (provider == CorvaneProvider::cloudflare && !key.isEmpty() && key == keys.hostedRelayCredential()) return {};
    return key;
}

// Fills m_state before redrawing the tab, because the tab copies its field texts from there. The
// model fetch is started last and not awaited, so the screen does not wait for it.
void LLMSettingsView::prepareOnAppear() {
    m_state.editingAPIKey = storedKey(m_services.settings.core().keys(), m_services.settings.selectedProvider());
    loadLocalServerFields();
    m_setupTab->redraw();
    m_services.settings.fetchModels();
}

// Gives the Setup tab a fresh state for the new provider: its stored key, hidden again, without
// the test result or save error of the provider before. It does not redraw; the change handler in
// the constructor does so right after this returns.
void LLMSettingsView::selectedProviderChanged() {
    const CorvaneProvider provider = m_services.settings.selectedProvider();
    m_state.editingAPIKey = storedKey(m_services.settings.core().keys(), provider);
    m_state.showingAPIKey = false;
    m_state.testConnectionResult.reset();
    m_state.keySaveError.reset();
    loadLocalServerFields();
    m_services.settings.fetchModels();
}

void LLMSettingsView::loadLocalServerFields() {
    const ts::Preferences& prefs = ts::Preferences::standard();
    const CorvaneProvider provider = m_services.settings.selectedProvider();
    m_state.customHost = prefs.stringValue(LocalLLMDiscovery::customHostKey(provider)).value_or(QString());
    // A missing port reads as 0 and, like other values below 1, leaves the field empty, so the
    // placeholder with the default port shows. A stored 8080 becomes the text 8080.
    const qint64 port = prefs.integerValue(LocalLLMDiscovery::customPortKey(provider)).value_or(0);
    m_state.customPort = port >= 1 ? QString::number(port) : QString();
}

// The provider is stored first, so the Setup tab comes to the front with the new selection already
// in the settings.
void LLMSettingsView::selectProvider(CorvaneProvider provider) {
    m_services.settings.setSelectedProvider(provider);
    setSelectedTab(TSSettingsTab::setup);
}

// Can run as often as signals arrive. The widget setters used here either raise no signal that a
// handler listens to or meet a guard in that handler, so a redraw does not write settings back.
void LLMSettingsView::redraw() {
    auto& settings = m_services.settings;
    const CorvaneAIKeys& keys = settings.core().keys();

    // Engine card.
    m_engine->setCurrentIndex(m_engine->findData(static_cast<int>(settings.aiEngine())));
    m_engineSymbol->setSymbol(engineIcon(settings.aiEngine()));
    if (auto* button = priorityButton(settings.aiPriority())) button->setChecked(true);
    m_private->setChecked(settings.privateProcessing());
    const OnDeviceState device = onDeviceState();
    m_privacyText->setText(privacyDescription(settings.aiEngine(), settings.privateProcessing(), device.supported));
    const auto keyLine = geminiKeyLine(settings.aiEngine(), keys);
    m_geminiKey->setVisible(keyLine.has_value());
    if (keyLine) m_geminiKey->setText(keyLine->text);

    // On-device card.
    m_onDeviceBadge->setStatus(device.available ? DiagnosticStatus::ok : DiagnosticStatus::warning);
    m_onDeviceBadge->setVisible(device.supported);  // no warning about what this computer never has
    m_onDeviceText->setText(device.text);

    // Answer order and last answer.
    m_answerModel->refresh();
    // The row count is read after the model's refresh, so the label and the list follow the same,
    // new plan.
    m_emptyPlan->setVisible(m_answerModel->rowCount() == 0);
    m_answerOrder->setVisible(m_answerModel->rowCount() > 0);
    m_consent->setText(consentText(CorvaneRedactor::cloudConsent()));
    const auto& last = m_services.facade.lastRoute();
    m_lastAnswer->setVisible(last.has_value());
    if (last) m_lastAnswer->setText(QStringLiteral("Last answer: ") + last->summary());

    // Model updates.
    m_catalogModel->refresh();
    m_refreshing->setVisible(settings.isRefreshingCatalogs());
    m_updateNow->setVisible(!settings.isRefreshingCatalogs());
    // Without catalog rows there is no listed provider to update, so the button stays in place but
    // is disabled.
    m_updateNow->setEnabled(m_catalogModel->rowCount() > 0);

    // Provider groups.
    for (const auto& [category, label] : m_counts) {
        const int ready = readyCount(category, settings.core());
        const int total = static_cast<int>(corvane::inCategory(category).size());
        // Shows ready over total: 2 ready providers in a category of 7 give 2/7. The text turns
        // green from the first ready provider on.
        label->setText(QString::number(ready) + u'/' + QString::number(total));
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, ready > 0 ? design::systemGreen() : design::secondaryLabel(palette));
        label->setPalette(palette);
    }

    // The Setup tab rebuilds its cards only when the provider has changed, so calling it on an
    // unrelated signal keeps the user's cursor and any open list.
    m_setupTab->redraw();
    m_advancedTab->redraw();
}

#include "moc_LLMSettingsView.cpp"
