/*
 * Shows the Setup page for the selected provider: status pills, provider and model cards, a server
 * card for local providers, the API key card and a connection test. redraw() rebuilds the cards
 * when the provider has changed, and refresh() then copies service state and the shared view state
 * into them, so handlers change state first and refresh afterwards. Saving a key, connecting and
 * testing are coroutines; those that touch the tab after a wait check that it still exists.
 * Pointers to widgets that the current provider's cards lack are null, and the refresh methods
 * test for that.
 */
#include "Tessaly/AISettings/Screens/LLMSetupTab.h"

#include "Tessaly/AISettings/Screens/APIKeyScannerView.h"
#include "Tessaly/Design/Screens/DesignWidgets.h"

#include "System/Preferences/Preferences.h"
#include "Tessaly/AI/CorvaneAIKeys.h"
#include "Tessaly/AI/CorvaneAISettings.h"
#include "Tessaly/AI/CorvaneModelCatalog.h"
#include "Tessaly/AI/LLMSettingsManager.h"
#include "Tessaly/AISettings/ConnectionTest.h"
#include "Tessaly/AISettings/LocalLLMDiscovery.h"
#include "Tessaly/AISettings/Screens/AISettingsWidgets.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDesktopServices>
#include <QElapsedTimer>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTimer>
#include <QToolButton>

namespace design = ts::design;
using namespace ts::aisettings;
using P = CorvaneProvider;
using Mode = LocalLLMConnectionMode;

namespace {

// How long "Key Saved!" stays after a save.
constexpr int kSaveConfirmationMs = 2000;

design::SymbolLabel* coloredSymbol(const QString& name, int size, const QColor& color) {
    auto* symbol = new design::SymbolLabel(name);
    symbol->setPointSize(size);
    symbol->setColor(color);
    return symbol;
}

// A pill: symbol and text in a colour.
QWidget* pill(const QString& symbol, const QString& label, const QColor& color, const QString& name,
              ts::design::SymbolLabel** iconOut = nullptr, QLabel** textOut = nullptr) {
    auto* box = new QWidget;
    box->setObjectName(name);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(12, 6, 12, 6);
    auto* icon = coloredSymbol(symbol, 14, color);
    auto* caption = plainText(label, 12, QFont::Medium);
    caption->setObjectName(name + QStringLiteral(".text"));
    row->addWidget(icon);
    row->addWidget(caption);
    row->addStretch();
    // The out pointers are optional. The provider pill passes none because its content is fixed
    // until the next build, while the readiness and server pills keep theirs so that refresh() can
    // change symbol, colour and text.
    if (iconOut) *iconOut = icon;
    if (textOut) *textOut = caption;
    return box;
}

// Opens only web pages.
QPushButton* pageLink(const QString& title, const QString& address) {
    const QUrl url(address, QUrl::StrictMode);
    // A refused address gives null instead of a dead button, so callers test the result before
    // adding it to a layout.
    if (!isWebPage(url)) return nullptr;
    auto* link =
        new QPushButton(design::symbolIcon(QStringLiteral("arrow.up.right.square"), design::systemBlue(), 14), title);
    link->setFlat(true);
    link->setCursor(Qt::PointingHandCursor);
    tint(link, design::systemBlue());
    // The URL is captured by value because the local variable is gone by the time of a click. With
    // the link itself as context, the connection ends together with the button.
    QObject::connect(link, &QPushButton::clicked, link, [url] { QDesktopServices::openUrl(url); });
    return link;
}

// A caption in the secondary colour, named for tests.
QLabel* namedCaption(const QString& text, const QString& name) {
    auto* label = captionLabel(text);
    label->setObjectName(name);
    return label;
}

// A column of a label over a field.
QVBoxLayout* labelled(const QString& title, QWidget* field) {
    auto* column = new QVBoxLayout;
    column->setSpacing(4);
    column->addWidget(captionLabel(title));
    column->addWidget(field);
    return column;
}

QLineEdit* addressField(const QString& name, const QString& placeholder) {
    auto* field = new QLineEdit;
    field->setObjectName(name);
    field->setPlaceholderText(placeholder);
    field->setFont(design::designFont(12, QFont::Normal, ts::design::FontDesign::monospaced));
    return field;
}

// Sets a field's text when it differs: a field that already shows it keeps its cursor.
void showText(QLineEdit* field, const QString& text) {
    // QLineEdit::setText() moves the cursor to the end and drops the undo history, so writing the
    // same text on each refresh would disturb typing. It does not emit textEdited, so text set
    // here does not run the handlers that store user edits. A null field is accepted and ignored.
    if (field && field->text() != text) field->setText(text);
}

// The page address without its scheme: host and path.
QString pageWithoutScheme(const QString& address) {
    // Only host and path are joined, so a port or a query is left out as well. Trailing slashes
    // are cut one by one: a path of /keys/ ends as /keys, and a bare / disappears.
    const QUrl url(address);
    QString page = url.host() + url.path();
    while (page.endsWith(u'/')) page.chop(1);
    return page;
}

// Connects a local server in a mode, then loads the models it has. Runs to its end when the
// screen closes (what it changes lives in the shared objects), and stops when they go.
QCoro::Task<void> connectInMode(LocalLLMDiscovery* discovery, LLMSettingsManager* settings, P provider, Mode mode) {
    // Guards for the time after the waits. The raw parameters may dangle once the coroutine has
    // been suspended, so they are used again only after both guards have been checked.
    QPointer<LocalLLMDiscovery> discoveryAlive(discovery);
    QPointer<LLMSettingsManager> settingsAlive(settings);
    switch (mode) {
    case Mode::local: {
        // The network is listed for the user to pick from; this computer (or the saved host)
        // is connected at once, as the health check would within half a minute.
        discovery->scan(provider);
        // The scan above is started but not awaited, so connecting does not wait for the network
        // search. Found servers reach the list through discovery, and the user picks one there.
        QCoro::Task<void> connecting = discovery->connectCustomHost(provider);
        co_await std::move(connecting);
        break;
    }
    case Mode::cloud:
        // Everything other than local Ollama is treated as LM Studio here, so callers have to pass
        // a local provider.
        if (provider == P::ollamaLocal) {
            QCoro::Task<void> connecting = discovery->connectOllamaCloud();
            co_await std::move(connecting);
        } else {
            QCoro::Task<void> connecting = discovery->connectRemoteLMStudio();
            co_await std::move(connecting);
        }
        break;
    case Mode::custom: {
        QCoro::Task<void> connecting = discovery->connectCustomHost(provider);
        co_await std::move(connecting);
        break;
    }
    case Mode::combined: {
        QCoro::Task<void> connecting = discovery->autoConnect(provider);
        co_await std::move(connecting);
        break;
    }
    }
    // Both objects are checked after whichever branch has waited. If one is gone the coroutine
    // ends quietly, before the settings pointer is used for the fetch.
    if (!discoveryAlive || !settingsAlive) co_return;
    QCoro::Task<void> fetching = settings->fetchModels();
    co_await std::move(fetching);
}

}  // namespace

// Keeps the view state by reference, so the screen that owns it has to outlive the use of this
// tab. The cards are built right here, which lets the owning screen call redraw() on a complete
// tab.
LLMSetupTab::LLMSetupTab(LLMSettingsView::Services services, LLMSettingsView::ViewState& state, QWidget* parent)
    : QWidget(parent),
      m_services(services),
      m_state(state),
      m_test(std::make_unique<ConnectionTest>(services.discovery)) {
    setObjectName(QStringLiteral("LLMSetupTab"));
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(16, 12, 16, 20);
    m_layout->setSpacing(16);
    redraw();
}

LLMSetupTab::~LLMSetupTab() = default;

// Replaces the object that the next connection test runs on; the previous one is destroyed by the
// assignment.
void LLMSetupTab::setConnectionTestForTesting(std::unique_ptr<ConnectionTest> test) { m_test = std::move(test); }

// Rebuilding drops focus, cursor and open lists, so it happens only when the provider differs from
// the one the cards were built for. refresh() follows in both cases, because build() leaves most
// labels empty.
void LLMSetupTab::redraw() {
    if (m_builtFor != m_services.settings.selectedProvider()) build();
    refresh();
}

void LLMSetupTab::build() {
    // A button of the old cards may be emitting the click that changed the provider.
    ts::design::clearLayout(m_layout);
    // The old widgets went with the layout, so the pointers to them are cleared before new cards
    // are made. The refresh methods use null as the sign that a card does not exist; a pointer
    // missing from this list would still refer to a widget of the previous provider.
    m_readiness = m_server = {};
    m_refreshModels = nullptr;
    m_fetchingModels = nullptr;
    m_modelPicker = nullptr;
    // The new picker starts empty. If the remembered options stayed, a new provider with an equal
    // list would look unchanged in refreshModelCard() and its picker would never be filled.
    m_modelOptions.clear();
    m_modelCaption = m_serverStatus = m_noServers = m_customHostError = m_savedKey = m_activeKeyText = m_keyError =
        m_testResult = nullptr;
    m_mode = nullptr;
    m_scanningRow = m_cloudActive = m_keySection = m_activeKeyBox = nullptr;
    m_scanProgress = nullptr;
    m_modeContent.clear();
    m_scanButton = m_saveKey = m_removeKey = m_testButton = nullptr;
    m_servers = nullptr;
    m_serverList = nullptr;
    m_cloudBase = m_customHost = m_customPort = m_keyField = nullptr;
    m_keyCard = nullptr;
    m_keySectionToggle = m_revealKey = nullptr;

    const P provider = m_services.settings.selectedProvider();
    // Recorded before the cards are made, so a nested redraw() during the build would refresh
    // instead of building again.
    m_builtFor = provider;
    m_layout->addWidget(statusRow());
    m_layout->addWidget(providerCard());
    m_layout->addWidget(modelCard());
    // Remote providers get no server card. m_mode then stays null, which makes refreshServerCard()
    // return at once.
    if (corvane::isLocal(provider)) m_layout->addWidget(serverCard());
    m_layout->addWidget(keyCard());
    m_layout->addWidget(connectionCard());
    const QString hint = corvane::signupHint(provider);
    if (!hint.isEmpty()) {
        auto* card = new SettingsCard(QString(), QStringLiteral("info.circle.fill"), 8);
        card->headingSymbol()->setColor(design::systemBlue());
        card->heading()->insertWidget(2, captionLabel(hint), 1);
        card->setObjectName(QStringLiteral("signupHintCard"));
        m_layout->addWidget(card);
    }
    m_layout->addStretch();
}

void LLMSetupTab::refresh() {
    const P provider = m_services.settings.selectedProvider();
    const auto setPill = [](const Pill& pill, const QString& symbol, const QString& text, const QColor& color) {
        // The server pill exists for local providers only; for others its icon is null and the
        // call does nothing.
        if (!pill.icon) return;
        pill.icon->setSymbol(symbol);
        pill.icon->setColor(color);
        pill.text->setText(text);
    };
    // A local server is ready exactly when it answers: never "Ready" beside "Offline".
    const bool local = corvane::isLocal(provider);
    const bool healthy = local && m_services.discovery.isHealthy(provider);
    // Local providers take readiness from the health check alone, and the rest ask the settings
    // manager. For a remote provider healthy is false, but no server pill exists to show it.
    const bool ready = local ? healthy : m_services.settings.isSelectedProviderReady();
    setPill(m_readiness, ready ? QStringLiteral("checkmark.circle.fill") : QStringLiteral("xmark.circle.fill"),
            ready ? QStringLiteral("Ready") : QStringLiteral("Setup"),
            ready ? design::systemGreen() : design::systemOrange());
    setPill(m_server, QStringLiteral("antenna.radiowaves.left.and.right"),
            healthy ? QStringLiteral("Connected") : QStringLiteral("Offline"),
            healthy ? design::systemGreen() : design::systemRed());
    refreshModelCard();
    refreshServerCard();
    refreshKeyCard();
    refreshConnectionCard();
}

QWidget* LLMSetupTab::statusRow() {
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    const P provider = m_services.settings.selectedProvider();
    layout->addWidget(pill(corvane::symbolName(provider), corvane::shortName(provider), design::brandPrimary(),
                           QStringLiteral("providerPill")));
    // The orange cross and the empty text are placeholders: refresh() runs after each build and
    // sets the real symbol, text and colour.
    layout->addWidget(pill(QStringLiteral("xmark.circle.fill"), QString(), design::systemOrange(),
                           QStringLiteral("readinessPill"), &m_readiness.icon, &m_readiness.text));
    if (corvane::isLocal(provider))
        layout->addWidget(pill(QStringLiteral("antenna.radiowaves.left.and.right"), QString(), design::systemRed(),
                               QStringLiteral("serverPill"), &m_server.icon, &m_server.text));
    return row;
}

QWidget* LLMSetupTab::providerCard() {
    const P provider = m_services.settings.selectedProvider();
    auto* card = new SettingsCard(corvane::displayName(provider), corvane::symbolName(provider), 8);
    card->headingSymbol()->setColor(groupColor(provider));
    auto* badges = new QHBoxLayout;
    badges->setSpacing(6);
    if (corvane::hasFreeTier(provider)) {
        auto* free = plainText(QStringLiteral("Free"), 11, QFont::Medium);
        tint(free, design::systemGreen());
        badges->addWidget(free);
    }
    if (corvane::isLocal(provider)) {
        auto* local = plainText(QStringLiteral("Local"), 11, QFont::Medium);
        tint(local, design::systemIndigo());
        badges->addWidget(local);
    }
    const Ratings rating = ratings(provider);
    const auto stars = [&](const QString& on, const QString& off, const QColor& color, int value, const QString& what) {
        // Draws five symbols, the first ones up to the rating filled and the rest grey. With a
        // value of 3, indexes 0 to 2 are filled and coloured, 3 and 4 use the outline at 30
        // percent opacity, and the tooltip reads 3 of 5.
        for (int i = 0; i < 5; ++i) {
            auto* symbol = new design::SymbolLabel(i < value ? on : off);
            symbol->setPointSize(11);
            QColor grey = design::secondaryLabel(palette());
            grey.setAlphaF(0.3);
            symbol->setColor(i < value ? color : grey);
            symbol->setToolTip(what + QStringLiteral(" %1 of 5").arg(value));
            badges->addWidget(symbol);
        }
        badges->addSpacing(8);
    };
    stars(QStringLiteral("bolt.fill"), QStringLiteral("bolt"), design::systemOrange(), rating.speed,
          QStringLiteral("Speed"));
    stars(QStringLiteral("star.fill"), QStringLiteral("star"), design::systemYellow(), rating.quality,
          QStringLiteral("Quality"));
    badges->addStretch();
    card->body()->addLayout(badges);
    return card;
}

// Creates the picker empty. refreshModelCard() fills it and decides whether the busy bar or the
// Refresh button shows, so the two are never visible together after a refresh.
QWidget* LLMSetupTab::modelCard() {
    const P provider = m_services.settings.selectedProvider();
    auto* card = new SettingsCard(QStringLiteral("Model"), QStringLiteral("cube.box"), 12);
    m_fetchingModels = new QProgressBar;
    m_fetchingModels->setRange(0, 0);
    m_fetchingModels->setMaximumWidth(80);
    m_fetchingModels->setTextVisible(false);
    card->heading()->addWidget(m_fetchingModels);
    m_refreshModels = new QPushButton(design::symbolIcon(QStringLiteral("arrow.clockwise"), design::systemBlue(), 14),
                                      QStringLiteral("Refresh"));
    m_refreshModels->setObjectName(QStringLiteral("refreshModelsButton"));
    connect(m_refreshModels, &QPushButton::clicked, this, [this] { m_services.settings.fetchModels(); });
    card->heading()->addWidget(m_refreshModels);
    m_modelPicker = new QComboBox;
    m_modelPicker->setObjectName(QStringLiteral("modelPicker"));
    m_modelPicker->setAccessibleName(QStringLiteral("Model"));
    // The full model name is stored as item data because the visible text is a shortened form. The
    // handler has to read the data; the display text would not identify the model.
    connect(m_modelPicker, &QComboBox::activated, this,
            [this](int index) { m_services.settings.setSelectedModel(m_modelPicker->itemData(index).toString()); });
    card->body()->addWidget(m_modelPicker);
    auto* caption = new QHBoxLayout;
    m_modelCaption = namedCaption(QString(), QStringLiteral("modelCaption"));
    caption->addWidget(m_modelCaption, 1);
    // Providers whose models page is not accepted as a web address get no link, and the caption
    // then has the line to itself.
    if (auto* all = pageLink(QStringLiteral("All models"), corvane::modelsPageURL(provider))) caption->addWidget(all);
    card->body()->addLayout(caption);
    return card;
}

void LLMSetupTab::refreshModelCard() {
    if (!m_modelPicker) return;
    auto& settings = m_services.settings;
    const P provider = settings.selectedProvider();
    const bool fetching = settings.isFetchingModels();
    m_fetchingModels->setVisible(fetching);
    m_refreshModels->setVisible(!fetching);
    // Taken as a copy, because the names of a local server's installed models may be appended
    // below when the fetch has brought nothing.
    QStringList fetched = settings.fetchedModels();
    // A local server offers the models it has installed.
    if (fetched.isEmpty() && corvane::isLocal(provider))
        if (const auto& active = m_services.discovery.activeServer(provider))
            for (const LocalModelInfo& model : active->models) fetched.append(model.name);
    // Three sources and the current choice go into one list: fetched names, the cached catalog and
    // the recommended models. The result is compared with m_modelOptions below to see whether the
    // picker needs new entries.
    const QStringList options = modelOptions(fetched, settings.catalog().cachedModels(provider),
                                             corvane::recommendedModels(provider), settings.selectedModel());
    // An open list is left as the user sees it; it takes the new entries when it closes.
    const bool open = m_modelPicker->view() && m_modelPicker->view()->isVisible();
    if (!open) {
        // Clearing, filling and selecting by code change the current index several times. The
        // block keeps these steps from being announced as index changes.
        const QSignalBlocker quiet(m_modelPicker);
        if (options != m_modelOptions) {
            m_modelPicker->clear();
            for (const QString& model : options) m_modelPicker->addItem(shortModelName(model), model);
            // Remembered only when the picker was really refilled. While the list is open this
            // keeps its old value, so the first refresh after it closes sees the difference and
            // fills in the new entries.
            m_modelOptions = options;
        }
        // An index of -1 means that the selected model is not among the options. The picker then
        // shows no selection instead of naming a wrong model.
        const int current = static_cast<int>(options.indexOf(settings.selectedModel()));
        if (m_modelPicker->currentIndex() != current) m_modelPicker->setCurrentIndex(current);
    }
    m_modelCaption->setText(modelCaption(static_cast<int>(options.size()), settings.catalog().updatedAt(provider),
                                         QDateTime::currentDateTimeUtc(), corvane::isLocal(provider)));
}

// Builds the parts common to all connection modes and below them one content widget per mode.
// refreshServerCard() later shows the widget of the current mode and hides the other three.
QWidget* LLMSetupTab::serverCard() {
    auto* card = new SettingsCard(QStringLiteral("Server Connection"), QStringLiteral("network"), 10);
    card->setObjectName(QStringLiteral("serverCard"));
    auto* modeRow = new QHBoxLayout;
    modeRow->addWidget(plainText(QStringLiteral("Connect by"), 13));
    m_mode = new QComboBox;
    m_mode->setObjectName(QStringLiteral("connectionModeCombo"));
    m_mode->setAccessibleName(QStringLiteral("Connect by"));
    for (Mode each : ts::allCases<Mode>()) m_mode->addItem(ts::displayText(each), static_cast<int>(each));
    connect(m_mode, &QComboBox::activated, this,
            [this](int index) { chooseMode(static_cast<Mode>(m_mode->itemData(index).toInt())); });
    modeRow->addWidget(m_mode, 1);
    card->body()->addLayout(modeRow);

    m_serverStatus = namedCaption(QString(), QStringLiteral("serverStatus"));
    card->body()->addWidget(m_serverStatus);
    m_scanningRow = new QWidget;
    m_scanningRow->setObjectName(QStringLiteral("scanningRow"));
    auto* scanning = new QHBoxLayout(m_scanningRow);
    scanning->setContentsMargins(0, 0, 0, 0);
    scanning->addWidget(captionLabel(QStringLiteral("Scanning the network…")));
    m_scanProgress = new QProgressBar;
    m_scanProgress->setObjectName(QStringLiteral("scanProgress"));
    // The range matches refreshServerCard(), which multiplies the progress fraction by 100.
    m_scanProgress->setRange(0, 100);
    scanning->addWidget(m_scanProgress, 1);
    card->body()->addWidget(m_scanningRow);

    // All four contents are created at once, not on first use. refreshServerCard() relies on that:
    // it updates the scan button, the cloud field and the host fields without null tests,
    // whichever mode is visible.
    m_modeContent = {{Mode::local, localModeContent()},
                     {Mode::cloud, cloudModeContent()},
                     {Mode::custom, customModeContent()},
                     {Mode::combined, combinedModeContent()}};
    for (const auto& [mode, content] : m_modeContent) {
        content->setObjectName(QStringLiteral("modeContent.") + ts::rawValue(mode).toLower().remove(u' '));
        card->body()->addWidget(content);
    }
    return card;
}

QWidget* LLMSetupTab::localModeContent() {
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    m_scanButton = new QPushButton;
    m_scanButton->setObjectName(QStringLiteral("scanNetworkButton"));
    connect(m_scanButton, &QPushButton::clicked, this, [this] {
        auto& discovery = m_services.discovery;
        // One button starts and stops a scan. What a click does depends on the state of discovery
        // at that moment, not on the label, which may be older.
        if (discovery.isScanning())
            discovery.cancelScans();
        else
            discovery.scan(m_services.settings.selectedProvider());
        // Changes the label between Scan Network and Stop Scan at once, without waiting for a
        // signal from discovery.
        refresh();
    });
    auto* scanRow = new QHBoxLayout;
    scanRow->addWidget(m_scanButton);
    scanRow->addStretch();
    column->addLayout(scanRow);
    column->addWidget(plainText(QStringLiteral("Discovered Servers"), 12, QFont::Medium));
    m_noServers = namedCaption(QStringLiteral("No servers found yet. Scan to look for them on your network."),
                               QStringLiteral("noServersLabel"));
    column->addWidget(m_noServers);
    const P provider = m_services.settings.selectedProvider();
    // The content widget is the parent, so the model goes away with the card when another provider
    // is selected.
    m_servers = new DiscoveredServersModel(m_services.discovery, provider, content);
    m_serverList = new QListView;
    m_serverList->setObjectName(QStringLiteral("discoveredServersList"));
    m_serverList->setModel(m_servers);
    m_serverList->setItemDelegate(new DiscoveredServerDelegate(m_serverList));
    m_serverList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    fitListToContents(m_serverList);
    // The user picks a found server; none becomes active by itself.
    const auto pick = [this, provider](const QModelIndex& index) {
        const auto& servers = m_services.discovery.discoveredServers();
        // The model translates the row into a position in the discovered list, since the two need
        // not be numbered alike. The list can have become shorter since the row was drawn, so a
        // position past its end is ignored.
        const int at = m_servers->serverIndex(index.row());
        if (at >= servers.size()) return;
        // The server is made active before the models are requested, so the fetch starts with the
        // new choice in place.
        m_services.discovery.selectServer(servers.at(at), provider);
        m_services.settings.fetchModels();
    };
    connect(m_serverList, &QListView::clicked, this, pick);
    connect(m_serverList, &QListView::activated, this, pick);
    column->addWidget(m_serverList);
    return content;
}

// One builder serves both local providers: local Ollama gets the texts for its cloud service, and
// the other gets those for a remote LM Studio server. The provider is fixed for the life of the
// card.
QWidget* LLMSetupTab::cloudModeContent() {
    const P provider = m_services.settings.selectedProvider();
    const bool ollama = provider == P::ollamaLocal;
    auto& discovery = m_services.discovery;
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    const QString service = QUrl(discovery.ollamaWebsite()).host();
    column->addWidget(captionLabel(
        ollama ? QStringLiteral("Ollama Cloud is reached through its API at %1 with your Ollama API key (saved below).")
                     .arg(service)
               : QStringLiteral("Connect to a remote LM Studio server with API token authentication.")));
    m_cloudBase =
        addressField(QStringLiteral("cloudBaseField"),
                     ollama ? discovery.ollamaCloudEndpoint() : QStringLiteral("http://my-server.example:1234"));
    // Each edit is stored at once; the token and the provider name stay as they are.
    connect(m_cloudBase, &QLineEdit::textEdited, this, [this, provider](const QString& text) {
        auto& d = m_services.discovery;
        // The whole configuration is read, one member is replaced and the result is written back.
        // Building a new configuration from the address alone would lose its other members.
        CloudServerConfig config = provider == P::ollamaLocal ? d.ollamaCloudConfig() : d.lmStudioCloudConfig();
        config.baseURL = text;
        d.setCloudConfig(provider, config);
    });
    auto* block = labelled(ollama ? QStringLiteral("Cloud URL") : QStringLiteral("Remote URL"), m_cloudBase);
    if (ollama) {
        auto* hint =
            captionLabel(QStringLiteral("Leave it empty to use the official Ollama Cloud API (%1).").arg(service));
        QPalette faded = hint->palette();
        QColor color = faded.color(QPalette::WindowText);
        // Scales the opacity the caption already has: a fully opaque colour goes from 1.0 to 0.7,
        // and one at 0.5 goes to 0.35.
        color.setAlphaF(color.alphaF() * 0.7);
        faded.setColor(QPalette::WindowText, color);
        hint->setPalette(faded);
        block->addWidget(hint);
    }
    column->addLayout(block);
    // The remote LM Studio server gets a Connect button, which the Enter key in the address field
    // also presses. Ollama Cloud has none; its connection starts when the cloud mode is chosen or
    // a key is saved.
    if (!ollama) {
        auto* connectButton = new QPushButton(design::symbolIcon(QStringLiteral("link"), design::brandPrimary(), 14),
                                              QStringLiteral("Connect"));
        connectButton->setObjectName(QStringLiteral("connectCloudButton"));
        connect(connectButton, &QPushButton::clicked, this, [this] { startConnecting(Mode::cloud); });
        connect(m_cloudBase, &QLineEdit::returnPressed, connectButton, &QPushButton::click);
        column->addWidget(connectButton);
    }
    return content;
}

// Host and port typed here stay in the view state until connectCustomHost() has accepted them.
// That differs from the cloud address, which is stored with each edit.
QWidget* LLMSetupTab::customModeContent() {
    const P provider = m_services.settings.selectedProvider();
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(captionLabel(QStringLiteral(
        "Enter the address of the computer that runs the server, as your network knows it (e.g. 192.168.1.x).")));
    if (provider == P::lmStudio) {
        auto* warning = new TintedRow(design::systemOrange(), 0.1, 8);
        warning->setObjectName(QStringLiteral("lmStudioNetworkWarning"));
        auto* symbol = coloredSymbol(QStringLiteral("exclamationmark.triangle.fill"), 11, design::systemOrange());
        auto* text = plainText(QStringLiteral("In LM Studio, enable Developer → Server → Serve on Local Network so "
                                              "other devices can connect."),
                               11);
        tint(text, design::systemOrange());
        warning->row()->addWidget(symbol, 0, Qt::AlignTop);
        warning->row()->addWidget(text, 1);
        column->addWidget(warning);
    }
    m_customHost = addressField(QStringLiteral("customHostField"), QStringLiteral("192.168.x.x"));
    // The placeholder shows the default port of the provider. It is a hint, not a value: an
    // untouched field still yields an empty port.
    m_customPort = addressField(
        QStringLiteral("customPortField"),
        QString::number(provider == P::lmStudio ? LocalLLMDiscovery::kLMStudioPort : LocalLLMDiscovery::kOllamaPort));
    m_customPort->setFixedWidth(90);
    connect(m_customHost, &QLineEdit::textEdited, this, [this](const QString& value) { m_state.customHost = value; });
    connect(m_customPort, &QLineEdit::textEdited, this, [this](const QString& value) { m_state.customPort = value; });
    // Enter in either field does the same as the Connect button. The argument false means that the
    // typed values are kept, whereas Reset passes true.
    connect(m_customHost, &QLineEdit::returnPressed, this, [this] { connectCustomHost(false); });
    connect(m_customPort, &QLineEdit::returnPressed, this, [this] { connectCustomHost(false); });
    auto* fields = new QHBoxLayout;
    fields->setSpacing(10);
    fields->addLayout(labelled(QStringLiteral("Host"), m_customHost), 1);
    fields->addLayout(labelled(QStringLiteral("Port"), m_customPort));
    column->addLayout(fields);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    auto* connectButton = new QPushButton(
        design::symbolIcon(QStringLiteral("checkmark.circle"), design::brandPrimary(), 14), QStringLiteral("Connect"));
    connectButton->setObjectName(QStringLiteral("connectHostButton"));
    connect(connectButton, &QPushButton::clicked, this, [this] { connectCustomHost(false); });
    auto* reset = new QPushButton(QStringLiteral("Reset"));
    reset->setObjectName(QStringLiteral("resetHostButton"));
    reset->setToolTip(QStringLiteral("Forget the host and port: this computer and the default port again"));
    connect(reset, &QPushButton::clicked, this, [this] { connectCustomHost(true); });
    buttons->addWidget(connectButton, 1);
    buttons->addWidget(reset, 1);
    column->addLayout(buttons);
    m_customHostError = namedCaption(QString(), QStringLiteral("customHostError"));
    tint(m_customHostError, design::systemRed());
    // Hidden until a check finds a problem. connectCustomHost() sets both its text and its
    // visibility; refresh() leaves this label alone.
    m_customHostError->hide();
    column->addWidget(m_customHostError);
    return content;
}

QWidget* LLMSetupTab::combinedModeContent() {
    const bool ollama = m_services.settings.selectedProvider() == P::ollamaLocal;
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(captionLabel(
        ollama ? QStringLiteral("Combined tries the saved host (this computer when none is saved) first and, when it "
                                "doesn't answer, Ollama Cloud with your API key.")
               : QStringLiteral("Combined tries the saved host (this computer when none is saved) first and, when it "
                                "doesn't answer, the remote LM Studio server.")));
    auto* button = new QPushButton(design::symbolIcon(QStringLiteral("bolt.fill"), design::brandPrimary(), 14),
                                   QStringLiteral("Auto-Connect"));
    button->setObjectName(QStringLiteral("autoConnectButton"));
    // The button is visible only while combined is the stored mode, so the connection can start
    // without setting the mode again.
    connect(button, &QPushButton::clicked, this, [this] { startConnecting(Mode::combined); });
    auto* row = new QHBoxLayout;
    row->addWidget(button);
    row->addStretch();
    column->addLayout(row);
    return content;
}

// Takes the state from discovery on each call instead of remembering it, so it can run after any
// change. The mode selector is null when the provider has no server card, and nothing else is
// touched then.
void LLMSetupTab::refreshServerCard() {
    if (!m_mode) return;
    const P provider = m_services.settings.selectedProvider();
    auto& discovery = m_services.discovery;
    const Mode current = discovery.mode(provider);
    const auto& active = discovery.activeServer(provider);
    // Without an active server the line still names the address that requests go to, so the user
    // can see what has to be running.
    m_serverStatus->setText(
        active ? QString(QStringLiteral("Using ") + active->displayName() + QStringLiteral(" at ") + active->baseURL())
               : QString(QStringLiteral("Not connected. Requests go to ") + discovery.baseURL(provider)));
    // An open list is left alone so that the entry does not change under the pointer. The next
    // refresh after it closes sets the index.
    if (!(m_mode->view() && m_mode->view()->isVisible())) {
        const QSignalBlocker quiet(m_mode);
        const int index = m_mode->findData(static_cast<int>(current));
        if (m_mode->currentIndex() != index) m_mode->setCurrentIndex(index);
    }
    m_scanningRow->setVisible(discovery.isScanning());
    // The progress is a fraction that becomes a whole percentage, with decimals cut off: 0.5 shows
    // as 50.
    m_scanProgress->setValue(int(discovery.scanProgress() * 100));
    for (const auto& [mode, content] : m_modeContent) content->setVisible(mode == current);

    m_scanButton->setText(discovery.isScanning() ? QStringLiteral("Stop Scan") : QStringLiteral("Scan Network"));
    const bool found = m_servers->rowCount() > 0;
    m_serverList->setVisible(found);
    m_noServers->setVisible(!found);
    // While the user is typing in the address field, the stored value is not copied over the text.
    // Once the focus is elsewhere, the field follows the configuration again.
    if (!m_cloudBase->hasFocus())
        showText(m_cloudBase, provider == P::ollamaLocal ? discovery.ollamaCloudConfig().baseURL
                                                         : discovery.lmStudioCloudConfig().baseURL);
    // No focus test is needed for these two. Typing updates m_state before a refresh can read it,
    // so the texts are already equal and showText() leaves the cursor in place.
    showText(m_customHost, m_state.customHost);
    showText(m_customPort, m_state.customPort);
}

// Starts the coroutine and drops its task. A QCoro task begins to run at once and carries on
// without its handle, so the click handler returns while the connection is still being made.
void LLMSetupTab::startConnecting(Mode mode) {
    connectInMode(&m_services.discovery, &m_services.settings, m_services.settings.selectedProvider(), mode);
}

// Runs when the user picks an entry in the mode list. Nothing after the wait touches this tab, so
// it may be closed while the connection is being made.
QCoro::Task<void> LLMSetupTab::chooseMode(Mode mode) {
    const P provider = m_services.settings.selectedProvider();
    // connectInMode() would treat a remote provider as LM Studio, so the method ends here unless
    // the provider is local.
    if (!corvane::isLocal(provider)) co_return;
    // The mode is stored before the refresh, because refresh() asks discovery which content to
    // show. Connecting comes last, so the new content is visible while the server is still being
    // contacted.
    m_services.discovery.setMode(provider, mode);
    refresh();
    QCoro::Task<void> connecting = connectInMode(&m_services.discovery, &m_services.settings, provider, mode);
    co_await std::move(connecting);
}

// Validates, stores and then connects. A reset takes the same path with empty values, so it saves
// the empty host and port and reconnects to the default address.
QCoro::Task<void> LLMSetupTab::connectCustomHost(bool reset) {
    const P provider = m_services.settings.selectedProvider();
    if (reset) {
        m_state.customHost.clear();
        m_state.customPort.clear();
    }
    const QString host = m_state.customHost.trimmed();
    const QString port = m_state.customPort.trimmed();
    // An empty host stands for this computer, so the check runs on localhost in its place. An
    // empty result means that the address can be used; otherwise the text is shown as it is. The
    // empty port is passed on unchanged.
    const QString problem = localServerProblem(host.isEmpty() ? QStringLiteral("localhost") : host, port);
    m_customHostError->setText(problem);
    m_customHostError->setVisible(!problem.isEmpty());
    // Copies the state into the fields, which is what visibly empties them after a reset. It runs
    // before the early return, so the fields are also up to date when the check has failed.
    refresh();
    if (!problem.isEmpty()) co_return;
    // The address is saved before connecting, because the connection call receives only the
    // provider. The values stored are the trimmed ones, and an empty host is stored as empty, not
    // as localhost.
    saveCustomHostAndPort(ts::Preferences::standard(), provider, host, port);
    QCoro::Task<void> connecting = connectInMode(&m_services.discovery, &m_services.settings, provider, Mode::custom);
    co_await std::move(connecting);
}

// Builds one of two forms. A provider that needs a key gets the field directly, and a local one
// gets a collapsible section. Both use the same line builders, so m_keyField, m_saveKey,
// m_removeKey and m_keyError exist in either form, while the pointers particular to one form stay
// null in the other.
QWidget* LLMSetupTab::keyCard() {
    const P provider = m_services.settings.selectedProvider();
    const bool needsKey = corvane::needsKey(provider);
    SettingsCard* card;
    if (needsKey) {
        card = new SettingsCard(QStringLiteral("API Key"), QStringLiteral("key.fill"), 12);
        m_savedKey = plainText(QString(), 12);
        m_savedKey->setObjectName(QStringLiteral("savedKeyLabel"));
        tint(m_savedKey, design::systemGreen());
        card->heading()->addWidget(m_savedKey);
        addKeyFieldLine(card->body(), false);
        if (auto* link = pageLink(keyPageLabel(provider), corvane::keyPageURL(provider))) card->body()->addWidget(link);
        addKeyActionLine(card->body(), false);
    } else {
        // A local server needs no key; an optional one reaches its cloud or remote server.
        card = new SettingsCard(QString(), QStringLiteral("checkmark.shield.fill"), 10);
        card->headingSymbol()->setColor(design::systemGreen());
        card->heading()->insertWidget(2, captionLabel(QStringLiteral("No API key required — runs locally")), 1);
        auto* capsule = new TintedRow(design::systemGreen(), 0.15, 10);
        capsule->setObjectName(QStringLiteral("cloudActiveBadge"));
        capsule->row()->setContentsMargins(8, 4, 8, 4);
        capsule->row()->setSpacing(4);
        auto* dot = coloredSymbol(QStringLiteral("circle.fill"), 8, design::systemGreen());
        auto* active = plainText(QStringLiteral("Cloud Active"), 10, QFont::DemiBold);
        tint(active, design::systemGreen());
        capsule->row()->addWidget(dot);
        capsule->row()->addWidget(active);
        card->heading()->addWidget(capsule);
        m_cloudActive = capsule;
        auto* divider = new QFrame;
        divider->setFrameShape(QFrame::HLine);
        divider->setFrameShadow(QFrame::Sunken);
        card->body()->addWidget(divider);

        m_keySectionToggle = new QToolButton;
        m_keySectionToggle->setObjectName(QStringLiteral("localKeySectionToggle"));
        m_keySectionToggle->setText(provider == P::ollamaLocal ? QStringLiteral("Ollama Cloud (optional)")
                                                               : QStringLiteral("Optional API Key"));
        m_keySectionToggle->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        m_keySectionToggle->setCheckable(true);
        m_keySectionToggle->setAutoRaise(true);
        // Stores the open state in the view state first, because refreshKeyCard() sets arrow,
        // check mark and visibility from there. The section therefore stays open when the card is
        // built again.
        connect(m_keySectionToggle, &QToolButton::toggled, this, [this](bool open) {
            m_state.showingLocalKeySection = open;
            refreshKeyCard();
        });
        card->body()->addWidget(m_keySectionToggle, 0, Qt::AlignLeft);

        m_keySection = new QWidget;
        m_keySection->setObjectName(QStringLiteral("localKeySection"));
        auto* section = new QVBoxLayout(m_keySection);
        section->setContentsMargins(0, 4, 0, 0);
        section->setSpacing(8);
        auto* box = new TintedRow(design::systemGreen(), 0.1, 8);
        box->setObjectName(QStringLiteral("activeKeyBox"));
        box->row()->setContentsMargins(10, 10, 10, 10);
        box->row()->setSpacing(8);
        auto* check = coloredSymbol(QStringLiteral("checkmark.circle.fill"), 14, design::systemGreen());
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        auto* title = plainText(QStringLiteral("API Key Active"), 12, QFont::DemiBold);
        tint(title, design::systemGreen());
        m_activeKeyText = namedCaption(QString(), QStringLiteral("activeKeyText"));
        texts->addWidget(title);
        texts->addWidget(m_activeKeyText);
        box->row()->addWidget(check, 0, Qt::AlignTop);
        box->row()->addLayout(texts, 1);
        // Shown only while a key is stored. refreshKeyCard() tests m_keySectionToggle before it
        // uses this box, which works because both are created in this branch.
        m_activeKeyBox = box;
        section->addWidget(box);
        if (provider == P::ollamaLocal) section->addWidget(captionLabel(QStringLiteral("API Key")));
        addKeyFieldLine(section, true);
        if (provider == P::ollamaLocal) {
            const QString page = corvane::keyPageURL(provider);
            if (auto* link = pageLink(QStringLiteral("Get your key → ") + pageWithoutScheme(page), page))
                section->addWidget(link, 0, Qt::AlignLeft);
        }
        addKeyActionLine(section, true);
        card->body()->addWidget(m_keySection);
    }
    card->setObjectName(QStringLiteral("apiKeyCard"));
    m_keyCard = card;
    return card;
}

// Adds the key field with its scan and reveal buttons. The compact form, used inside the section
// of a local provider, has buttons of 36 pixels instead of 44 and a font one point smaller.
void LLMSetupTab::addKeyFieldLine(QVBoxLayout* into, bool compact) {
    const P provider = m_services.settings.selectedProvider();
    const int square = compact ? 36 : 44;
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    // Starts with the text from the view state, so a key that was typed but not saved is still
    // there after a rebuild.
    m_keyField = new QLineEdit(m_state.editingAPIKey);
    m_keyField->setObjectName(QStringLiteral("apiKeyField"));
    m_keyField->setAccessibleName(QStringLiteral("API key"));
    m_keyField->setPlaceholderText(keyPlaceholder(provider));
    m_keyField->setFont(design::designFont(compact ? 12 : 13, QFont::Normal, ts::design::FontDesign::monospaced));
    connect(m_keyField, &QLineEdit::textEdited, this, [this](const QString& value) {
        m_state.editingAPIKey = value;
        // A save error belongs to the text that was tried. It goes away with the first edit, and
        // the refresh below also decides anew whether Save can be pressed.
        m_state.keySaveError.reset();
        refreshKeyCard();
    });
    connect(m_keyField, &QLineEdit::returnPressed, this, [this] { saveKey(); });
    auto* scan = new QToolButton;
    scan->setObjectName(QStringLiteral("scanKeyButton"));
    scan->setIcon(design::symbolIcon(QStringLiteral("camera.viewfinder"), design::systemIndigo(), 18));
    scan->setToolTip(QStringLiteral("Find the key in pasted text or a picture"));
    scan->setFixedSize(square, square);
    connect(scan, &QToolButton::clicked, this, &LLMSetupTab::openKeyScanner);
    m_revealKey = new QToolButton;
    m_revealKey->setObjectName(QStringLiteral("revealKeyButton"));
    m_revealKey->setCheckable(true);
    m_revealKey->setToolTip(QStringLiteral("Show or hide the key"));
    m_revealKey->setFixedSize(square, square);
    connect(m_revealKey, &QToolButton::toggled, this, [this](bool on) {
        m_state.showingAPIKey = on;
        refreshKeyCard();
    });
    row->addWidget(m_keyField, 1);
    row->addWidget(scan);
    row->addWidget(m_revealKey);
    into->addLayout(row);
}

// Adds the save and remove buttons and the error line. Text, icon and visibility are set in
// refreshKeyCard(), so the save button is created without a label.
void LLMSetupTab::addKeyActionLine(QVBoxLayout* into, bool compact) {
    const P provider = m_services.settings.selectedProvider();
    auto* actions = new QHBoxLayout;
    actions->setSpacing(compact ? 8 : 12);
    m_saveKey = new QPushButton;
    m_saveKey->setObjectName(QStringLiteral("saveKeyButton"));
    connect(m_saveKey, &QPushButton::clicked, this, [this] { saveKey(); });
    actions->addWidget(m_saveKey, 1);
    m_removeKey = new QPushButton(design::symbolIcon(QStringLiteral("trash"), design::systemRed(), 16),
                                  QStringLiteral("Remove Key…"));
    m_removeKey->setObjectName(QStringLiteral("removeKeyButton"));
    connect(m_removeKey, &QPushButton::clicked, this, [this, provider] {
        // The question is modal, so the code below waits for the answer. Cancel is the default
        // button, so pressing Enter does not remove the key, and deleteKey() does nothing unless
        // the answer was Yes.
        const auto answer = QMessageBox::question(
            this, QStringLiteral("Remove Key"),
            QStringLiteral("Remove the saved API key of %1? Requests to it stop until you add a key again.")
                .arg(corvane::displayName(provider)),
            QMessageBox::Cancel | QMessageBox::Yes, QMessageBox::Cancel);
        deleteKey(answer == QMessageBox::Yes);
    });
    actions->addWidget(m_removeKey);
    into->addLayout(actions);
    m_keyError = namedCaption(QString(), QStringLiteral("keySaveError"));
    tint(m_keyError, design::systemRed());
    into->addWidget(m_keyError);
}

// Two keys play a part here: the stored one decides about the saved marks and the remove button,
// and the one being edited fills the field and enables saving. They differ while the user types a
// replacement.
void LLMSetupTab::refreshKeyCard() {
    if (!m_keyField) return;
    const P provider = m_services.settings.selectedProvider();
    const QString stored = m_services.settings.core().keys().key(provider);
    const bool saved = !stored.isEmpty();
    if (m_savedKey) {
        // Only the ends of a saved key are ever shown.
        m_savedKey->setVisible(saved);
        m_savedKey->setText(saved ? QStringLiteral("Saved ") + maskedKey(stored) : QString());
    }
    if (m_cloudActive) m_cloudActive->setVisible(saved);
    QColor green = design::systemGreen();
    green.setAlphaF(0.1);
    // Just the local form of the card is tinted, and only with a key stored. An invalid colour is
    // passed in all other cases, which also takes back an earlier tint after the key is removed.
    m_keyCard->setTint(m_keySection && saved ? green : QColor());
    if (m_keySectionToggle) {
        // setChecked() emits toggled when the value changes, and that handler calls this method
        // again. The block prevents the nested refresh; the reveal button further down needs it
        // for the same reason.
        const QSignalBlocker quiet(m_keySectionToggle);
        m_keySectionToggle->setChecked(m_state.showingLocalKeySection);
        m_keySectionToggle->setArrowType(m_state.showingLocalKeySection ? Qt::DownArrow : Qt::RightArrow);
        m_keySection->setVisible(m_state.showingLocalKeySection);
        m_activeKeyBox->setVisible(saved);
        m_activeKeyText->setText(QStringLiteral("Connected to ") + m_services.discovery.baseURL(provider));
    }
    showText(m_keyField, m_state.editingAPIKey);
    m_keyField->setEchoMode(m_state.showingAPIKey ? QLineEdit::Normal : QLineEdit::Password);
    {
        const QSignalBlocker quiet(m_revealKey);
        m_revealKey->setChecked(m_state.showingAPIKey);
    }
    m_revealKey->setIcon(
        design::symbolIcon(m_state.showingAPIKey ? QStringLiteral("eye.slash.fill") : QStringLiteral("eye.fill"),
                           design::secondaryLabel(palette()), 16));
    // A running save takes precedence over the confirmation of an earlier one. A second save
    // within the two seconds therefore shows Saving… and not Key Saved!.
    const bool confirming = m_state.showingSaveConfirmation && !m_state.isSavingKey;
    m_saveKey->setText(m_state.isSavingKey ? QStringLiteral("Saving…")
                       : confirming        ? QStringLiteral("Key Saved!")
                                           : QStringLiteral("Save Key"));
    m_saveKey->setIcon(
        confirming
            ? design::symbolIcon(QStringLiteral("checkmark.circle.fill"), design::systemGreen(), 16)
            : design::symbolIcon(QStringLiteral("square.and.arrow.down"), palette().color(QPalette::ButtonText), 16));
    // Uses the same two conditions as the early return in saveKey(). That method has to test them
    // itself because the Enter key reaches it without going through the button.
    m_saveKey->setEnabled(!m_state.isSavingKey && !m_state.editingAPIKey.trimmed().isEmpty());
    m_removeKey->setVisible(saved);
    m_keyError->setVisible(m_state.keySaveError.has_value());
    m_keyError->setText(m_state.keySaveError.value_or(QString()));
}

// Shows the saving state, stores the key, and for a local provider switches to the cloud mode. The
// result is shown only if the tab still exists and still has the same provider selected.
QCoro::Task<void> LLMSetupTab::saveKey() {
    const P provider = m_services.settings.selectedProvider();
    // Copied before the wait, since the user can go on typing or select another provider while the
    // key is being stored. The key and provider that are saved are the ones from the moment of the
    // click.
    const QString key = m_state.editingAPIKey;
    if (m_state.isSavingKey || key.trimmed().isEmpty()) co_return;  // a blank field never deletes the saved key
    QPointer<LLMSetupTab> self(this);
    LLMSettingsManager* settings = &m_services.settings;
    QPointer<LocalLLMDiscovery> discovery(&m_services.discovery);
    m_state.isSavingKey = true;
    m_state.keySaveError.reset();
    refreshKeyCard();
    QCoro::Task<std::optional<QString>> storing = storeProviderKey(settings, key, provider);
    const std::optional<QString> failure = co_await std::move(storing);
    // Comes before the test of the tab on purpose: the key has been stored, so its server
    // connection is started even if the screen was closed in the meantime. Discovery has a guard
    // of its own for the same wait.
    if (!failure && corvane::isLocal(provider) && discovery) {
        // An optional key for a local server means its cloud or remote server.
        discovery->setMode(provider, Mode::cloud);
        connectInMode(discovery, settings, provider, Mode::cloud);
    }
    // From here on the code uses members of the tab, so it ends if the tab was destroyed during
    // the wait.
    if (!self) co_return;
    m_state.isSavingKey = false;
    // The saving flag has been cleared by now, so the refresh enables the button on the new
    // provider's card. Error and confirmation are left out because they would appear under the
    // wrong name.
    if (m_services.settings.selectedProvider() != provider) {
        refresh();  // another provider's card says nothing of this save
        co_return;
    }
    if (failure) {
        m_state.keySaveError = failure;  // the field keeps the key for the next try
    } else {
        m_state.showingAPIKey = false;
        m_state.showingSaveConfirmation = true;
        // Each save schedules its own end; the first to fall due ends the confirmation.
        QTimer::singleShot(kSaveConfirmationMs, this, [this] {
            m_state.showingSaveConfirmation = false;
            refreshKeyCard();
        });
    }
    refresh();
}

APIKeyScannerView* LLMSetupTab::keyScanner() const { return m_scanner; }

// Opens the scanner and listens for two events: a found key, delivered through the callback, and
// the end of the scanner window, which arrives as its destroyed signal.
void LLMSetupTab::openKeyScanner() {
    m_state.showingAPIKeyScanner = true;
    QPointer<LLMSetupTab> self(this);
    m_scanner = APIKeyScannerView::open(this, m_services, [self](const QString& key) {
        // The callback belongs to the scanner and can outlive this tab, so it checks the guard
        // first.
        if (!self) return;
        self->m_state.justScannedKey = true;
        // The key goes into the field only. Nothing is stored by this callback, so the user can
        // look at the key before pressing Save.
        self->m_state.editingAPIKey = key;
        self->redraw();
    });
    // Runs however the scanner is closed, with or without a key. The flag set by the callback
    // tells the two cases apart.
    connect(m_scanner, &QObject::destroyed, this, [this] {
        m_state.showingAPIKeyScanner = false;
        if (m_state.justScannedKey) {
            // Cleared on use, so that closing a later scan without a result does not open the
            // section again.
            m_state.justScannedKey = false;
            // A key scanned for a local server opens the card on it.
            if (!corvane::needsKey(m_services.settings.selectedProvider())) m_state.showingLocalKeySection = true;
        }
        redraw();
    });
}

void LLMSetupTab::deleteKey(bool confirmed) {
    if (!confirmed) return;
    // The view state is emptied before the signals below go out. Their handlers redraw from it,
    // and a key left there would be written back into the field.
    m_state.editingAPIKey.clear();
    m_state.keySaveError.reset();
    // Storing an empty key is how a key is removed. refreshKeyCard() and refreshConnectionCard()
    // both read an empty result as no key.
    m_services.settings.core().keys().setKey(QString(), m_services.settings.selectedProvider());
    m_services.settings.core().bumpRevision();
    // Tells the rest of the screen, so readiness counts and the answer order are worked out again.
    // The provider has not changed, so the handler in the settings screen leaves the Setup fields
    // alone.
    Q_EMIT m_services.settings.changed();
    redraw();
}

// Creates the button and the result text without content. refreshConnectionCard() sets both, and
// the result stays hidden until a test has finished.
QWidget* LLMSetupTab::connectionCard() {
    auto* card =
        new SettingsCard(QStringLiteral("Connection"), QStringLiteral("antenna.radiowaves.left.and.right"), 12);
    m_testButton = new QPushButton;
    m_testButton->setObjectName(QStringLiteral("testConnectionButton"));
    m_testButton->setIcon(design::symbolIcon(QStringLiteral("play.fill"), palette().color(QPalette::ButtonText), 16));
    connect(m_testButton, &QPushButton::clicked, this, [this] { runConnectionTest(); });
    card->body()->addWidget(m_testButton);
    m_testResult = plainText(QString(), 12);
    m_testResult->setObjectName(QStringLiteral("testResultPanel"));
    card->body()->addWidget(m_testResult);
    return card;
}

void LLMSetupTab::refreshConnectionCard() {
    if (!m_testButton) return;
    const P provider = m_services.settings.selectedProvider();
    m_testButton->setText(m_state.isTestingConnection ? QStringLiteral("Testing...")
                                                      : QStringLiteral("Test Connection"));
    // A remote provider without a stored key cannot be tested, while a local one can. The stored
    // key counts here, so text that has been typed but not saved does not enable the button.
    const bool keyMissing = !corvane::isLocal(provider) && m_services.settings.core().keys().key(provider).isEmpty();
    m_testButton->setEnabled(!m_state.isTestingConnection && !keyMissing);
    const auto& result = m_state.testConnectionResult;
    m_testResult->setVisible(result.has_value());
    // Without a result the label is already hidden, so its old text can stay. The lines below may
    // then read the result without further tests.
    if (!result) return;
    QStringList lines{result->success ? QStringLiteral("Connection Successful") : QStringLiteral("Connection Failed")};
    // The latency is held in seconds and shown in whole milliseconds with the rest cut off: 1.5
    // seconds gives 1500ms. A failed test sets no latency, so this line is missing then.
    if (result->latency)
        lines.append(QStringLiteral("Response time: %1ms").arg(static_cast<qint64>(*result->latency * 1000)));
    if (result->error) lines.append(*result->error);
    if (result->response)
        lines.append(QStringLiteral("Response: ") + result->response->left(100) + QStringLiteral("..."));
    m_testResult->setText(lines.join(u'\n'));
    tint(m_testResult, result->success ? design::systemGreen() : design::systemRed());
}

// Allows one test at a time. The running flag is set before the first wait, so a second click
// during the test returns at once.
QCoro::Task<void> LLMSetupTab::runConnectionTest() {
    if (m_state.isTestingConnection) co_return;
    QPointer<LLMSetupTab> self(this);
    // Refers to the state owned by the screen, not to a copy. It may be used after the wait only
    // once the guard has shown that the tab still exists.
    LLMSettingsView::ViewState& state = m_state;
    state.isTestingConnection = true;
    state.testConnectionResult.reset();
    refresh();
    // Provider, model and key are read before the wait, so the request uses one consistent set.
    // The key is the stored one, so a changed key has to be saved before the test can use it.
    const P provider = m_services.settings.selectedProvider();
    const QString model = m_services.settings.selectedModel();
    const QString key = m_services.settings.core().keys().key(provider);
    QElapsedTimer clock;
    clock.start();
    TSTestConnectionResult result;
    try {
        const QString reply = co_await m_test->run(provider, model, key);
        result.success = true;
        // Converts nanoseconds to seconds, the unit that refreshConnectionCard() expects:
        // 1,500,000,000 becomes 1.5. The clock stops counting after the reply has arrived, so the
        // figure covers the whole exchange.
        result.latency = clock.nsecsElapsed() / 1e9;
        result.response = reply;
    } catch (const std::exception& error) {
        // A failure arrives as an exception and is turned into a result with its message. It then
        // takes the same path to the screen as a success, so the running flag is cleared in both
        // cases.
        result.success = false;
        result.error = QString::fromUtf8(error.what());
    }
    // The check comes before the first use of state, because the tab and the screen that owns the
    // state may have been closed during the test.
    if (!self) co_return;
    state.testConnectionResult = result;
    state.isTestingConnection = false;
    refresh();
}

#include "moc_LLMSetupTab.cpp"
