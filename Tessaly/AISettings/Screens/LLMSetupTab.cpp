#include "Tessaly/AISettings/Screens/LLMSetupTab.h"

#include "Tessaly/AISettings/Screens/APIKeyScannerView.h"

#include "System/Preferences/Preferences.h"
#include "Tessaly/AI/CorvaneAIKeys.h"
#include "Tessaly/AI/CorvaneAISettings.h"
#include "Tessaly/AI/CorvaneModelCatalog.h"
#include "Tessaly/AI/LLMSettingsManager.h"
#include "Tessaly/AISettings/ConnectionTest.h"
#include "Tessaly/AISettings/LocalLLMDiscovery.h"
#include "Tessaly/AISettings/Screens/AISettingsWidgets.h"

#include <QApplication>
#include <QComboBox>
#include <QDesktopServices>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>

namespace design = ts::design;
using namespace ts::aisettings;
using P = CorvaneProvider;

namespace {

// A pill: symbol and text in a colour.
QWidget* pill(const QString& symbol, const QString& label, const QColor& color, const QString& name) {
    auto* box = new QWidget;
    box->setObjectName(name);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(12, 6, 12, 6);
    auto* icon = new design::SymbolLabel(symbol);
    icon->setPointSize(14);
    icon->setColor(color);
    auto* caption = plainText(label, 12, QFont::Medium);
    caption->setObjectName(name + QStringLiteral(".text"));
    row->addWidget(icon);
    row->addWidget(caption);
    row->addStretch();
    return box;
}

// Opens only web pages.
QPushButton* pageLink(const QString& title, const QString& address) {
    const QUrl url(address, QUrl::StrictMode);
    if (!isWebPage(url)) return nullptr;
    auto* link =
        new QPushButton(design::symbolIcon(QStringLiteral("arrow.up.right.square"), design::systemBlue(), 14), title);
    link->setFlat(true);
    link->setCursor(Qt::PointingHandCursor);
    tint(link, design::systemBlue());
    QObject::connect(link, &QPushButton::clicked, link, [url] { QDesktopServices::openUrl(url); });
    return link;
}

}  // namespace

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

void LLMSetupTab::setConnectionTestForTesting(std::unique_ptr<ConnectionTest> test) { m_test = std::move(test); }

void LLMSetupTab::redraw() {
    QPointer<QWidget> focus = QApplication::focusWidget();
    const QString focusName = focus && isAncestorOf(focus) ? focus->objectName() : QString();
    // The page keeps its scroll position: the rebuilt cards stand where the old ones stood.
    QPointer<QScrollBar> scrollBar;
    for (QWidget* up = parentWidget(); up && !scrollBar; up = up->parentWidget())
        if (auto* area = qobject_cast<QScrollArea*>(up)) scrollBar = area->verticalScrollBar();
    const int position = scrollBar ? scrollBar->value() : 0;
    while (QLayoutItem* item = m_layout->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            // Out of the tree at once (the old controls are not found again), freed later
            // (a button may be emitting the click that rebuilt the tab).
            widget->hide();
            widget->setParent(nullptr);
            widget->deleteLater();
        }
        delete item;
    }
    m_keyField = nullptr;
    const P provider = m_services.settings.selectedProvider();
    m_layout->addWidget(statusRow());
    m_layout->addWidget(providerCard());
    m_layout->addWidget(modelCard());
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
    if (!focusName.isEmpty())
        if (auto* again = findChild<QWidget*>(focusName)) again->setFocus();
    if (scrollBar && position > 0) {
        // The new cards show now rather than on a queued call, and the scroll area takes
        // their height from the layout requests, so the old position is there to go back to.
        for (int i = 0; i < m_layout->count(); ++i)
            if (QWidget* card = m_layout->itemAt(i)->widget()) card->show();
        for (int round = 0; round < 2; ++round) QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        scrollBar->setValue(position);
        QTimer::singleShot(0, scrollBar, [scrollBar, position] {
            if (scrollBar) scrollBar->setValue(position);
        });
    }
}

QWidget* LLMSetupTab::statusRow() {
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    const P provider = m_services.settings.selectedProvider();
    layout->addWidget(pill(corvane::symbolName(provider), corvane::shortName(provider), design::brandPrimary(),
                           QStringLiteral("providerPill")));
    // A local server is ready exactly when it answers: never "Ready" beside "Offline".
    const bool local = corvane::isLocal(provider);
    const bool healthy = local && m_services.discovery.isHealthy(provider);
    const bool ready = local ? healthy : m_services.settings.isSelectedProviderReady();
    layout->addWidget(pill(ready ? QStringLiteral("checkmark.circle.fill") : QStringLiteral("xmark.circle.fill"),
                           ready ? QStringLiteral("Ready") : QStringLiteral("Setup"),
                           ready ? design::systemGreen() : design::systemOrange(), QStringLiteral("readinessPill")));
    if (local) {
        layout->addWidget(pill(QStringLiteral("antenna.radiowaves.left.and.right"),
                               healthy ? QStringLiteral("Connected") : QStringLiteral("Offline"),
                               healthy ? design::systemGreen() : design::systemRed(), QStringLiteral("serverPill")));
    }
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

QWidget* LLMSetupTab::modelCard() {
    auto& settings = m_services.settings;
    const P provider = settings.selectedProvider();
    auto* card = new SettingsCard(QStringLiteral("Model"), QStringLiteral("cube.box"), 12);
    if (settings.isFetchingModels()) {
        auto* busy = new QProgressBar;
        busy->setRange(0, 0);
        busy->setMaximumWidth(80);
        busy->setTextVisible(false);
        card->heading()->addWidget(busy);
    } else {
        auto* refresh = new QPushButton(design::symbolIcon(QStringLiteral("arrow.clockwise"), design::systemBlue(), 14),
                                        QStringLiteral("Refresh"));
        refresh->setObjectName(QStringLiteral("refreshModelsButton"));
        connect(refresh, &QPushButton::clicked, this, [this] { m_services.settings.fetchModels(); });
        card->heading()->addWidget(refresh);
    }
    QStringList fetched = settings.fetchedModels();
    // A local server offers the models it has installed.
    if (fetched.isEmpty() && corvane::isLocal(provider))
        if (const auto& active = m_services.discovery.activeServer(provider))
            for (const LocalModelInfo& model : active->models) fetched.append(model.name);
    const QStringList options = modelOptions(fetched, settings.catalog().cachedModels(provider),
                                             corvane::recommendedModels(provider), settings.selectedModel());
    auto* picker = new QComboBox;
    picker->setObjectName(QStringLiteral("modelPicker"));
    picker->setAccessibleName(QStringLiteral("Model"));
    for (const QString& model : options) picker->addItem(shortModelName(model), model);
    picker->setCurrentIndex(options.indexOf(settings.selectedModel()));
    connect(picker, &QComboBox::activated, this,
            [this, picker](int index) { m_services.settings.setSelectedModel(picker->itemData(index).toString()); });
    card->body()->addWidget(picker);
    auto* caption = new QHBoxLayout;
    auto* count = captionLabel(modelCaption(static_cast<int>(options.size()), settings.catalog().updatedAt(provider),
                                            QDateTime::currentDateTimeUtc(), corvane::isLocal(provider)));
    count->setObjectName(QStringLiteral("modelCaption"));
    caption->addWidget(count, 1);
    if (auto* all = pageLink(QStringLiteral("All models"), corvane::modelsPageURL(provider))) caption->addWidget(all);
    card->body()->addLayout(caption);
    return card;
}

QWidget* LLMSetupTab::serverCard() {
    const P provider = m_services.settings.selectedProvider();
    auto& discovery = m_services.discovery;
    auto* card = new SettingsCard(QStringLiteral("Server Connection"), QStringLiteral("server.rack"), 10);
    const auto& active = discovery.activeServer(provider);
    const QString where =
        active ? QString(QStringLiteral("Using ") + active->displayName() + QStringLiteral(" at ") + active->baseURL())
               : QString(QStringLiteral("Not connected. Requests go to ") + discovery.baseURL(provider));
    auto* status = captionLabel(where);
    status->setObjectName(QStringLiteral("serverStatus"));
    card->body()->addWidget(status);

    auto* modeRow = new QHBoxLayout;
    modeRow->addWidget(plainText(QStringLiteral("Connect by"), 13));
    auto* mode = new QComboBox;
    mode->setObjectName(QStringLiteral("connectionModeCombo"));
    for (LocalLLMConnectionMode each : ts::allCases<LocalLLMConnectionMode>())
        mode->addItem(ts::displayText(each), static_cast<int>(each));
    mode->setCurrentIndex(static_cast<int>(discovery.mode(provider)));
    connect(mode, &QComboBox::activated, this, [this, mode, provider](int index) {
        m_services.discovery.setMode(provider, static_cast<LocalLLMConnectionMode>(mode->itemData(index).toInt()));
        redraw();
    });
    modeRow->addWidget(mode, 1);
    card->body()->addLayout(modeRow);

    const LocalLLMConnectionMode current = discovery.mode(provider);
    if (current == LocalLLMConnectionMode::cloud) {
        const bool ollama = provider == P::ollamaLocal;
        auto* base =
            new QLineEdit(ollama ? discovery.ollamaCloudConfig().baseURL : discovery.lmStudioCloudConfig().baseURL);
        base->setObjectName(QStringLiteral("cloudBaseField"));
        base->setPlaceholderText(ollama ? discovery.ollamaCloudEndpoint()
                                        : QStringLiteral("https://lmstudio.example.net"));
        auto* connectButton = new QPushButton(QStringLiteral("Connect"));
        connectButton->setObjectName(QStringLiteral("connectCloudButton"));
        connect(connectButton, &QPushButton::clicked, this, [this, base, provider] {
            auto& d = m_services.discovery;
            d.setCloudConfig(provider, CloudServerConfig{base->text().trimmed(), {}, corvane::displayName(provider)});
            QPointer<LLMSetupTab> self(this);
            auto task = provider == P::ollamaLocal ? d.connectOllamaCloud() : d.connectRemoteLMStudio();
            QCoro::connect(std::move(task), this, [self] {
                if (self) self->redraw();
            });
        });
        auto* row = new QHBoxLayout;
        row->addWidget(base, 1);
        row->addWidget(connectButton);
        card->body()->addWidget(
            plainText(ollama ? QStringLiteral("Cloud URL") : QStringLiteral("Remote server address"), 12));
        card->body()->addLayout(row);
    } else {
        // Host and port: this computer or another one on the network.
        auto* row = new QHBoxLayout;
        auto* host = new QLineEdit(m_state.customHost);
        host->setObjectName(QStringLiteral("customHostField"));
        host->setPlaceholderText(QStringLiteral("localhost or 192.168.1.20"));
        auto* port = new QLineEdit(m_state.customPort);
        port->setObjectName(QStringLiteral("customPortField"));
        port->setPlaceholderText(QString::number(provider == P::lmStudio ? LocalLLMDiscovery::kLMStudioPort
                                                                         : LocalLLMDiscovery::kOllamaPort));
        port->setMaximumWidth(90);
        connect(host, &QLineEdit::textEdited, this, [this](const QString& value) { m_state.customHost = value; });
        connect(port, &QLineEdit::textEdited, this, [this](const QString& value) { m_state.customPort = value; });
        auto* connectButton = new QPushButton(QStringLiteral("Connect"));
        connectButton->setObjectName(QStringLiteral("connectHostButton"));
        connect(connectButton, &QPushButton::clicked, this, &LLMSetupTab::connectCustomHost);
        connect(host, &QLineEdit::returnPressed, this, &LLMSetupTab::connectCustomHost);
        connect(port, &QLineEdit::returnPressed, this, &LLMSetupTab::connectCustomHost);
        row->addWidget(host, 1);
        row->addWidget(port);
        row->addWidget(connectButton);
        card->body()->addLayout(row);
        auto* error = captionLabel(QString());
        error->setObjectName(QStringLiteral("customHostError"));
        tint(error, design::systemRed());
        error->hide();
        card->body()->addWidget(error);

        // Network scan, only when the user asks.
        auto* scanRow = new QHBoxLayout;
        auto* scan =
            new QPushButton(discovery.isScanning() ? QStringLiteral("Stop Scan") : QStringLiteral("Scan Network"));
        scan->setObjectName(QStringLiteral("scanNetworkButton"));
        connect(scan, &QPushButton::clicked, this, [this, provider] {
            if (m_services.discovery.isScanning()) {
                m_services.discovery.cancelScans();
                return;
            }
            m_services.discovery.scan(provider);
            redraw();
        });
        scanRow->addWidget(scan);
        if (discovery.isScanning()) {
            auto* progress = new QProgressBar;
            progress->setObjectName(QStringLiteral("scanProgress"));
            progress->setRange(0, 100);
            progress->setValue(int(discovery.scanProgress() * 100));
            scanRow->addWidget(progress, 1);
        } else {
            scanRow->addStretch();
        }
        card->body()->addLayout(scanRow);
        auto* model = new DiscoveredServersModel(discovery, provider, card);
        auto* list = new QListView;
        list->setObjectName(QStringLiteral("discoveredServersList"));
        list->setModel(model);
        list->setEditTriggers(QAbstractItemView::NoEditTriggers);
        fitListToContents(list);
        list->setVisible(model->rowCount() > 0);
        connect(model, &QAbstractItemModel::modelReset, list,
                [list, model] { list->setVisible(model->rowCount() > 0); });
        // The user picks a found server; none becomes active by itself.
        connect(list, &QListView::activated, this, [this, model, provider](const QModelIndex& index) {
            const auto& servers = m_services.discovery.discoveredServers();
            const int at = model->serverIndex(index.row());
            if (at < servers.size()) m_services.discovery.selectServer(servers.at(at), provider);
            redraw();
        });
        card->body()->addWidget(list);
    }
    return card;
}

void LLMSetupTab::connectCustomHost() {
    const P provider = m_services.settings.selectedProvider();
    auto* error = findChild<QLabel*>(QStringLiteral("customHostError"));
    QString host = m_state.customHost.trimmed();
    if (host.isEmpty()) host = QStringLiteral("localhost");
    const QString portText = m_state.customPort.trimmed();
    const int port = portText.isEmpty() ? 0 : portText.toInt();
    const QString problem = localServerProblem(host, portText);
    if (!problem.isEmpty()) {
        if (error) {
            error->setText(problem);
            error->show();
        }
        return;
    }
    ts::Preferences& prefs = ts::Preferences::standard();
    prefs.set(LocalLLMDiscovery::customHostKey(provider), host);
    if (port > 0)
        prefs.set(LocalLLMDiscovery::customPortKey(provider), port);
    else
        prefs.remove(LocalLLMDiscovery::customPortKey(provider));
    QPointer<LLMSetupTab> self(this);
    QCoro::connect(m_services.discovery.connectCustomHost(provider), this, [self, provider] {
        if (!self) return;
        self->redraw();
        // The model card shows what the newly reached server has.
        if (self->m_services.discovery.isHealthy(provider)) self->m_services.settings.fetchModels();
    });
}

QWidget* LLMSetupTab::keyCard() {
    const P provider = m_services.settings.selectedProvider();
    const bool needsKey = corvane::needsKey(provider);
    const QString stored = m_services.settings.core().keys().key(provider);
    auto* card = new SettingsCard(needsKey                     ? QStringLiteral("API Key")
                                  : provider == P::ollamaLocal ? QStringLiteral("Ollama Cloud (optional)")
                                                               : QStringLiteral("Optional API Key"),
                                  QStringLiteral("key.fill"), 12);
    card->setObjectName(QStringLiteral("apiKeyCard"));
    if (!needsKey) card->body()->addWidget(captionLabel(QStringLiteral("No API key required — runs locally")));
    if (!stored.isEmpty()) {
        // Only the ends of a saved key are ever shown.
        auto* saved = plainText(QStringLiteral("Saved ") + maskedKey(stored), 12);
        saved->setObjectName(QStringLiteral("savedKeyLabel"));
        tint(saved, design::systemGreen());
        card->heading()->addWidget(saved);
    }
    auto* row = new QHBoxLayout;
    m_keyField = new QLineEdit(m_state.editingAPIKey);
    m_keyField->setObjectName(QStringLiteral("apiKeyField"));
    m_keyField->setPlaceholderText(keyPlaceholder(provider));
    m_keyField->setEchoMode(m_state.showingAPIKey ? QLineEdit::Normal : QLineEdit::Password);
    m_keyField->setFont(design::designFont(13, QFont::Normal, ts::design::FontDesign::monospaced));
    auto* reveal = new QToolButton;
    reveal->setObjectName(QStringLiteral("revealKeyButton"));
    reveal->setCheckable(true);
    reveal->setChecked(m_state.showingAPIKey);
    reveal->setToolTip(QStringLiteral("Show or hide the key you are typing"));
    reveal->setIcon(
        design::symbolIcon(m_state.showingAPIKey ? QStringLiteral("eye.slash.fill") : QStringLiteral("eye.fill"),
                           design::secondaryLabel(palette()), 16));
    connect(reveal, &QToolButton::toggled, this, [this, reveal](bool on) {
        m_state.showingAPIKey = on;
        m_keyField->setEchoMode(on ? QLineEdit::Normal : QLineEdit::Password);
        reveal->setIcon(design::symbolIcon(on ? QStringLiteral("eye.slash.fill") : QStringLiteral("eye.fill"),
                                           design::secondaryLabel(palette()), 16));
    });
    row->addWidget(m_keyField, 1);
    row->addWidget(reveal);
    card->body()->addLayout(row);
    if (needsKey)
        if (auto* link = pageLink(keyPageLabel(provider), corvane::keyPageURL(provider))) card->body()->addWidget(link);

    auto* actions = new QHBoxLayout;
    auto* save = new QPushButton(design::symbolIcon(QStringLiteral("square.and.arrow.down"), Qt::white, 16),
                                 QStringLiteral("Save Key"));
    save->setObjectName(QStringLiteral("saveKeyButton"));
    save->setEnabled(!m_state.editingAPIKey.trimmed().isEmpty());
    connect(m_keyField, &QLineEdit::textEdited, this, [this, save](const QString& value) {
        m_state.editingAPIKey = value;
        save->setEnabled(!value.trimmed().isEmpty());
    });
    connect(m_keyField, &QLineEdit::returnPressed, this, &LLMSetupTab::saveKey);
    connect(save, &QPushButton::clicked, this, &LLMSetupTab::saveKey);
    actions->addWidget(save, 1);
    auto* scan = new QPushButton(design::symbolIcon(QStringLiteral("camera.viewfinder"), design::brandPrimary(), 16),
                                 QStringLiteral("Scan…"));
    scan->setObjectName(QStringLiteral("scanKeyButton"));
    scan->setToolTip(QStringLiteral("Find the key in pasted text or a picture"));
    connect(scan, &QPushButton::clicked, this, &LLMSetupTab::openKeyScanner);
    actions->addWidget(scan);
    if (!stored.isEmpty()) {
        auto* remove = new QPushButton(design::symbolIcon(QStringLiteral("trash"), design::systemRed(), 16),
                                       QStringLiteral("Remove Key…"));
        remove->setObjectName(QStringLiteral("removeKeyButton"));
        connect(remove, &QPushButton::clicked, this, [this, provider] {
            const auto answer = QMessageBox::question(
                this, QStringLiteral("Remove Key"),
                QStringLiteral("Remove the saved API key of %1? Requests to it stop until you add a key again.")
                    .arg(corvane::displayName(provider)),
                QMessageBox::Cancel | QMessageBox::Yes, QMessageBox::Cancel);
            deleteKey(answer == QMessageBox::Yes);
        });
        actions->addWidget(remove);
    }
    card->body()->addLayout(actions);
    return card;
}

void LLMSetupTab::saveKey() {
    const P provider = m_services.settings.selectedProvider();
    const QString key = m_state.editingAPIKey.trimmed();
    if (key.isEmpty()) return;  // a blank field never deletes the saved key
    m_services.settings.core().keys().setKey(key, provider);
    m_services.settings.core().bumpRevision();
    m_state.editingAPIKey.clear();  // the saved key is never shown again in full
    m_state.showingAPIKey = false;
    Q_EMIT m_services.settings.changed();
    if (corvane::isLocal(provider)) {
        // An optional key for a local server means its cloud or remote server.
        m_services.discovery.setMode(provider, LocalLLMConnectionMode::cloud);
        auto connectTask = provider == P::ollamaLocal ? m_services.discovery.connectOllamaCloud()
                                                      : m_services.discovery.connectRemoteLMStudio();
        QPointer<LLMSetupTab> self(this);
        QCoro::connect(std::move(connectTask), this, [self] {
            if (self) self->m_services.settings.fetchModels();
        });
    }
    redraw();
}

APIKeyScannerView* LLMSetupTab::keyScanner() const { return m_scanner; }

void LLMSetupTab::openKeyScanner() {
    m_state.showingAPIKeyScanner = true;
    QPointer<LLMSetupTab> self(this);
    m_scanner = APIKeyScannerView::open(this, m_services, [self](const QString&) {
        if (!self) return;
        self->m_state.justScannedKey = true;
        self->m_state.editingAPIKey.clear();
        self->redraw();
    });
    connect(m_scanner, &QObject::destroyed, this, [this] { m_state.showingAPIKeyScanner = false; });
}

void LLMSetupTab::deleteKey(bool confirmed) {
    if (!confirmed) return;
    m_state.editingAPIKey.clear();
    m_services.settings.core().keys().setKey(QString(), m_services.settings.selectedProvider());
    m_services.settings.core().bumpRevision();
    Q_EMIT m_services.settings.changed();
    redraw();
}

QWidget* LLMSetupTab::connectionCard() {
    const P provider = m_services.settings.selectedProvider();
    auto* card =
        new SettingsCard(QStringLiteral("Connection"), QStringLiteral("antenna.radiowaves.left.and.right"), 12);
    auto* test =
        new QPushButton(m_state.isTestingConnection ? QStringLiteral("Testing...") : QStringLiteral("Test Connection"));
    test->setObjectName(QStringLiteral("testConnectionButton"));
    test->setIcon(design::symbolIcon(QStringLiteral("play.fill"), palette().color(QPalette::ButtonText), 16));
    const bool keyMissing = !corvane::isLocal(provider) && m_services.settings.core().keys().key(provider).isEmpty();
    test->setEnabled(!m_state.isTestingConnection && !keyMissing);
    connect(test, &QPushButton::clicked, this, [this] { runConnectionTest(); });
    card->body()->addWidget(test);
    if (const auto& result = m_state.testConnectionResult) {
        QStringList lines{result->success ? QStringLiteral("Connection Successful")
                                          : QStringLiteral("Connection Failed")};
        if (result->latency)
            lines.append(QStringLiteral("Response time: %1ms").arg(static_cast<qint64>(*result->latency * 1000)));
        if (result->error) lines.append(*result->error);
        if (result->response)
            lines.append(QStringLiteral("Response: ") + result->response->left(100) + QStringLiteral("..."));
        auto* panel = plainText(lines.join(u'\n'), 12);
        panel->setObjectName(QStringLiteral("testResultPanel"));
        tint(panel, result->success ? design::systemGreen() : design::systemRed());
        card->body()->addWidget(panel);
    }
    return card;
}

QCoro::Task<void> LLMSetupTab::runConnectionTest() {
    if (m_state.isTestingConnection) co_return;
    QPointer<LLMSetupTab> self(this);
    LLMSettingsView::ViewState& state = m_state;
    state.isTestingConnection = true;
    state.testConnectionResult.reset();
    redraw();
    const P provider = m_services.settings.selectedProvider();
    const QString model = m_services.settings.selectedModel();
    const QString key = m_services.settings.core().keys().key(provider);
    QElapsedTimer clock;
    clock.start();
    TSTestConnectionResult result;
    try {
        const QString reply = co_await m_test->run(provider, model, key);
        result.success = true;
        result.latency = clock.nsecsElapsed() / 1e9;
        result.response = reply;
    } catch (const std::exception& error) {
        result.success = false;
        result.error = QString::fromUtf8(error.what());
    }
    if (!self) co_return;
    state.testConnectionResult = result;
    state.isTestingConnection = false;
    redraw();
}

#include "moc_LLMSetupTab.cpp"
