/*
 * Builds the AI settings form and carries out its actions. What the form shows comes from the
 * shared settings manager, the preferences and a few members holding typed drafts, busy flags and
 * result texts. An action changes that state and then calls redraw(), which throws the whole page
 * away and builds it again from the section methods, so a widget keeps nothing of its own between
 * two redraws. Changes made elsewhere arrive through the settings' changed signal, which the
 * constructor ties to the same path. Key saving, the connection test and model fetching are
 * coroutines that can finish after the form is gone, so they check a QPointer before touching
 * members again.
 */
#include "Tessaly/AISettings/Screens/LLMSettingsSection.h"

#include "Tessaly/AISettings/Screens/APIKeyScannerView.h"

#include "System/Foundation/Cancellation.h"
#include "System/Foundation/Errors.h"
#include "System/Preferences/Preferences.h"
#include "Tessaly/AI/CorvaneAIKeys.h"
#include "Tessaly/AI/CorvaneAISettings.h"
#include "Tessaly/AI/CorvaneModelCatalog.h"
#include "Tessaly/AI/LLMClient.h"
#include "Tessaly/AI/LLMSettingsManager.h"
#include "Tessaly/AISettings/LocalLLMDiscovery.h"
#include "Tessaly/AISettings/Screens/AISettingsWidgets.h"
#include "Tessaly/AISettings/Screens/LLMMonitorView.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QStandardItemModel>
#include <QUrl>

namespace design = ts::design;
using namespace ts::aisettings;
using P = CorvaneProvider;

namespace {

// The reply is not compared with this phrase: runConnectionTest reports success for an answer that
// comes back without an exception.
constexpr const char* kTestPrompt = "Say 'Connection successful' in exactly those words.";
constexpr const char* kTestSystem = "You are a test assistant. Respond only with the exact phrase requested.";

// Hands back the group box and, through body, the layout to fill. The group owns that layout, so
// callers add to it and never delete it. The title also forms the object name, e.g.
// "section.Model".
QGroupBox* section(const QString& title, QVBoxLayout** body) {
    auto* group = new QGroupBox(design::literalText(title));
    group->setObjectName(QStringLiteral("section.") + title);
    *body = new QVBoxLayout(group);
    (*body)->setSpacing(8);
    return group;
}

// A default QColor is invalid, which here means the label keeps the colour captionLabel gave it.
QLabel* caption(const QString& value, const QColor& color = {}) {
    auto* label = captionLabel(value);
    if (color.isValid()) tint(label, color);
    return label;
}

// The returned row has no parent yet. The caller has to add it to a layout, which then takes over
// the row and gives the icon and content their parent widget. The content takes all spare width.
QHBoxLayout* symbolRow(const QString& symbol, const QColor& color, QWidget* content, int spacing = 8) {
    auto* row = new QHBoxLayout;
    row->setSpacing(spacing);
    auto* icon = new design::SymbolLabel(symbol);
    icon->setPointSize(14);
    icon->setColor(color);
    row->addWidget(icon);
    row->addWidget(content, 1);
    return row;
}

// Whatever is not ollamaLocal gets the LM Studio port, so the result makes sense for local
// providers alone; localServerSection, its one caller here, is built just for those.
int defaultPort(P provider) {
    return provider == P::ollamaLocal ? LocalLLMDiscovery::kOllamaPort : LocalLLMDiscovery::kLMStudioPort;
}

}  // namespace

// The shown provider starts as the selected one, so the first changed signal is not mistaken for a
// switch of provider.
LLMSettingsSection::LLMSettingsSection(LLMSettingsView::Services services, QWidget* parent)
    : QWidget(parent), m_services(services), m_shownProvider(services.settings.selectedProvider()) {
    setObjectName(QStringLiteral("LLMSettingsSection"));
    setWindowTitle(QStringLiteral("AI Settings"));
    m_useOllamaCloud = ts::Preferences::standard().boolValue(LLMSettingsManager::ollamaUseCloudKey(), false);
    m_layout = new QVBoxLayout(this);
    // Several kinds of change can arrive here. The drafts are reset just when the provider really
    // differs from the one shown; otherwise a half-typed key or host survives the redraw.
    connect(&m_services.settings, &LLMSettingsManager::changed, this, [this] {
        if (m_services.settings.selectedProvider() != m_shownProvider) providerDidChange();
        redraw();
    });
    // The fields are filled from members, so the stored host, port and cloud switch must be loaded
    // before the first page is built.
    loadLocalServerSettings();
    redraw();
}

LLMSettingsSection::~LLMSettingsSection() = default;

void LLMSettingsSection::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The model list is fetched again each time the form comes into view.
    QPointer<LLMSettingsSection> self(this);
    // The fetch may end after the form was closed, hence the guarded pointer. The redraw then
    // fills the model picker with what was fetched.
    QCoro::connect(m_services.settings.fetchModels(), this, [self] {
        if (self) self->redraw();
    });
}

QString LLMSettingsSection::saveKeyLabel() const {
    return m_services.settings.core().keys().key(m_services.settings.selectedProvider()).isEmpty()
               ? QStringLiteral("Save")
               : QStringLiteral("Update");
}

// Offers the fetched, cached and recommended models of the selected provider as one list. The
// helper needs its full namespace, because the bare name would find this method instead.
QStringList LLMSettingsSection::modelOptions() const {
    const P provider = m_services.settings.selectedProvider();
    return ts::aisettings::modelOptions(m_services.settings.fetchedModels(),
                                        m_services.settings.catalog().cachedModels(provider),
                                        corvane::recommendedModels(provider), QString());
}

// Provider and trimmed key are copied before the first suspension, so a switch of provider or
// further typing during the wait cannot change which key is stored for whom. The busy flag turns
// away a second save until the first one has ended.
QCoro::Task<void> LLMSettingsSection::saveKey() {
    const P provider = m_services.settings.selectedProvider();
    const QString key = m_apiKey.trimmed();
    if (key.isEmpty() || m_savingKey) co_return;  // a blank field never deletes the stored key
    QPointer<LLMSettingsSection> self(this);
    // Read before the wait, because the services belong to the form and the form may be gone when
    // the endpoint is needed below.
    const QString cloudEndpoint = m_services.discovery.ollamaCloudEndpoint();
    // Set ahead of the redraw, which then shows the button as "Saving…" and disabled, without an
    // earlier error.
    m_savingKey = true;
    m_keyError.reset();
    redraw();
    QCoro::Task<std::optional<QString>> storing = ts::aisettings::storeProviderKey(&m_services.settings, key, provider);
    const std::optional<QString> failure = co_await std::move(storing);
    // A first Ollama key also fills in the cloud address, but a stored address that is not empty
    // is kept. This uses just locals and the shared preferences, so it comes before the check of
    // self and happens even if the form was closed meanwhile.
    if (!failure && provider == P::ollamaLocal) {
        ts::Preferences& prefs = ts::Preferences::standard();
        const QString urlKey = QString::fromLatin1(LocalLLMDiscovery::kOllamaCloudURLKey);
        if (prefs.stringValue(urlKey).value_or(QString()).isEmpty()) prefs.set(urlKey, cloudEndpoint);
    }
    // The coroutine outlives the widget; from here on members are used, so a destroyed form has to
    // end it.
    if (!self) co_return;
    m_savingKey = false;
    // An empty failure also wipes the previous error. On a refusal the typed key stays in
    // m_apiKey, and the redraw puts it back in the field for another try.
    m_keyError = failure;
    if (!failure) m_apiKey.clear();  // the stored key is never shown again in full
    redraw();
}

// Without confirmation nothing changes, not even the typed draft. The stored key is emptied and
// the revision raised before changed is emitted, so slots that rebuild on the signal already read
// the new state.
void LLMSettingsSection::clearKey(bool confirmed) {
    if (!confirmed) return;
    m_apiKey.clear();
    m_services.settings.core().keys().setKey(QString(), m_services.settings.selectedProvider());
    m_services.settings.core().bumpRevision();
    Q_EMIT m_services.settings.changed();
    redraw();
}

// Works in two steps: check both fields, then write both. A problem returns before the first
// write, so a good host is not stored beside a refused port.
bool LLMSettingsSection::applyLocalServer() {
    const P provider = m_services.settings.selectedProvider();
    const QString host = m_customHost.trimmed();
    const QString port = m_customPort.trimmed();
    // A blank host is allowed and means the default, so the port is then checked together with
    // "localhost" in its place.
    m_serverProblem =
        host.isEmpty() ? localServerProblem(QStringLiteral("localhost"), port) : localServerProblem(host, port);
    if (!m_serverProblem.isEmpty()) {
        redraw();
        return false;
    }
    ts::Preferences& prefs = ts::Preferences::standard();
    // A blank field removes the preference instead of storing an empty text; the field then shows
    // its placeholder. With " myserver " and "8080" typed, "myserver" and the number 8080 are
    // stored.
    if (host.isEmpty())
        prefs.remove(LocalLLMDiscovery::customHostKey(provider));
    else
        prefs.set(LocalLLMDiscovery::customHostKey(provider), host);
    if (port.isEmpty())
        prefs.remove(LocalLLMDiscovery::customPortKey(provider));
    else
        prefs.set(LocalLLMDiscovery::customPortKey(provider), port.toInt());
    redraw();
    return true;
}

// Takes effect at once, without Apply. The member is set first because the redraw takes the
// switch's text, icon and address from it.
void LLMSettingsSection::setUseOllamaCloud(bool on) {
    m_useOllamaCloud = on;
    ts::Preferences::standard().set(LLMSettingsManager::ollamaUseCloudKey(), on);
    redraw();
}

// The cloud switch counts for Ollama alone; with another provider selected the host and port are
// used even while the switch is on. They come from the settings, not from the drafts, so typed
// text shows up here after Apply.
QString LLMSettingsSection::currentAddress() const {
    const P provider = m_services.settings.selectedProvider();
    if (provider == P::ollamaLocal && m_useOllamaCloud) return m_services.discovery.ollamaCloudEndpoint();
    return QStringLiteral("http://%1:%2")
        .arg(m_services.settings.customHost(provider))
        .arg(m_services.settings.customPort(provider));
}

// One test at a time: the flag is set before the first suspension and cleared after the answer.
// The old result is dropped at the start, so it cannot be read as the outcome of the running test.
QCoro::Task<void> LLMSettingsSection::runConnectionTest() {
    if (m_isTesting) co_return;
    m_isTesting = true;
    m_testResult.reset();
    redraw();
    QPointer<LLMSettingsSection> self(this);
    LLMClient& facade = m_services.facade;
    std::optional<QString> result;
    try {
        const QString answer =
            co_await facade.complete(QString::fromLatin1(kTestPrompt), QString::fromLatin1(kTestSystem));
        // The answer is cut to 80 characters to keep the result line short: of a 200-character
        // reply the first 80 follow the prefix. testSection looks for the word "Success" in this
        // text.
        result = QStringLiteral("✅ Success: ") + answer.left(80);
    } catch (const ts::CancelledError&) {
        // A cancelled request is not a failure and leaves no result line. This handler has to
        // stand before the catch-all, which would otherwise report it as failed.
        result.reset();
    } catch (...) {
        // The current exception can be read just inside the handler, so its description is taken
        // here rather than after the block.
        result = QStringLiteral("❌ Failed: ") + ts::errorDescription(std::current_exception()).left(120);
    }
    if (!self) co_return;
    m_testResult = result;
    // Flag and result are both set before the redraw, so the page changes from busy to finished in
    // one step.
    m_isTesting = false;
    redraw();
}

// Drops whatever was typed for the previous provider, so a key draft cannot be saved under the new
// one, and loads the new provider's server. It does not redraw; the changed handler does that
// right after.
void LLMSettingsSection::providerDidChange() {
    m_shownProvider = m_services.settings.selectedProvider();
    m_apiKey.clear();
    m_keyError.reset();
    m_serverProblem.clear();
    loadLocalServerSettings();
}

// Overwrites the host and port drafts with the stored values, so unsaved typing is lost. Host and
// port are kept per provider, the cloud switch under one key for all.
void LLMSettingsSection::loadLocalServerSettings() {
    const P provider = m_services.settings.selectedProvider();
    const ts::Preferences& prefs = ts::Preferences::standard();
    m_customHost = prefs.stringValue(LocalLLMDiscovery::customHostKey(provider)).value_or(QString());
    const qint64 port = prefs.integerValue(LocalLLMDiscovery::customPortKey(provider)).value_or(0);
    // A missing port reads as 0 and, like other values below 1, becomes an empty field with the
    // default as placeholder; a stored 1234 becomes "1234".
    m_customPort = port >= 1 ? QString::number(port) : QString();
    m_useOllamaCloud = prefs.boolValue(LLMSettingsManager::ollamaUseCloudKey(), false);
}

// Replaces the page with one built from the current state. Text that is not held in a member would
// be lost here, which is why the fields copy their input into members as it is typed.
void LLMSettingsSection::redraw() {
    // The focused widget is about to be replaced, so its object name is remembered rather than its
    // pointer.
    const QString focusName = focusWidget() && isAncestorOf(focusWidget()) ? focusWidget()->objectName() : QString();
    if (m_content) {
        // Taking the parent away also takes the old page out of m_layout at once, so it does not
        // share the space with the new page while its deletion waits for the event loop.
        m_content->hide();
        m_content->setParent(nullptr);
        m_content->deleteLater();  // a button may be emitting the click that redrew
    }
    m_content = new QWidget;
    auto* column = new QVBoxLayout(m_content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    const P provider = m_services.settings.selectedProvider();
    column->addWidget(providerSection());
    column->addWidget(modelSection());
    column->addWidget(keySection());
    if (corvane::isLocal(provider)) column->addWidget(localServerSection());
    column->addWidget(testSection());
    column->addWidget(monitoringSection());
    column->addStretch();
    m_layout->addWidget(m_content);
    // Gives the focus to the new widget of the same name: after Return in customPortField the
    // cursor is in the port field again. Names must therefore stay unique within the page. If the
    // widget no longer exists, the focus is not restored.
    if (!focusName.isEmpty())
        if (auto* again = m_content->findChild<QWidget*>(focusName)) again->setFocus();
}

// Fills one combo box with providers under category headings. The headings are rows too, so a row
// number is not a provider number; the provider travels in the item's user data.
QWidget* LLMSettingsSection::providerSection() {
    QVBoxLayout* body;
    auto* group = section(QStringLiteral("Provider"), &body);
    auto* picker = new QComboBox;
    picker->setObjectName(QStringLiteral("providerPicker"));
    picker->setAccessibleName(QStringLiteral("Provider"));
    auto* model = new QStandardItemModel(picker);
    const std::pair<CorvaneProviderCategory, const char*> groups[] = {
        {CorvaneProviderCategory::local, "On Your Network"},
        {CorvaneProviderCategory::freeCloud, "Free Cloud"},
        {CorvaneProviderCategory::premiumCloud, "Premium Cloud"},
        {CorvaneProviderCategory::other, "Other Providers"},
    };
    // Stays -1, meaning no row is selected, if the selected provider is in none of the groups.
    int selectedRow = -1;
    for (const auto& [category, title] : groups) {
        auto* header = new QStandardItem(QString::fromLatin1(title));
        // Without flags the heading can be neither chosen nor highlighted.
        header->setFlags(Qt::NoItemFlags);
        QFont bold = header->font();
        bold.setBold(true);
        header->setFont(bold);
        model->appendRow(header);
        for (P p : corvane::inCategory(category)) {
            auto* item = new QStandardItem(design::symbolIcon(corvane::symbolName(p), design::brandPrimary(), 16),
                                           corvane::displayName(p));
            item->setData(QVariant::fromValue(int(p)), Qt::UserRole);
            // Taken before the append, the row count equals the index the item will get: after one
            // heading and one provider it is 2, and the next item lands in row 2.
            if (p == m_services.settings.selectedProvider()) selectedRow = model->rowCount();
            model->appendRow(item);
        }
    }
    picker->setModel(model);
    picker->setCurrentIndex(selectedRow);
    // The activated signal comes from the user's choice alone, so setting the index during a
    // redraw does not write to the settings. Rows without user data, the headings, are ignored.
    // The page itself follows through the changed handler.
    connect(picker, &QComboBox::activated, this, [this, picker](int row) {
        const QVariant value = picker->itemData(row, Qt::UserRole);
        if (value.isValid()) m_services.settings.setSelectedProvider(P(value.toInt()));
    });
    body->addWidget(picker);
    return group;
}

QWidget* LLMSettingsSection::modelSection() {
    QVBoxLayout* body;
    auto* group = section(QStringLiteral("Model"), &body);
    auto* picker = new QComboBox;
    picker->setObjectName(QStringLiteral("modelPicker"));
    picker->setAccessibleName(QStringLiteral("Model"));
    picker->addItems(modelOptions());
    // If the selected model is not in the list, findText gives -1 and the picker shows no choice;
    // the setting itself is left alone.
    picker->setCurrentIndex(picker->findText(m_services.settings.selectedModel()));
    connect(picker, &QComboBox::textActivated, this,
            [this](const QString& model) { m_services.settings.setSelectedModel(model); });
    body->addWidget(picker);
    auto* row = new QHBoxLayout;
    const bool fetching = m_services.settings.isFetchingModels();
    auto* refresh = new QPushButton(design::symbolIcon(QStringLiteral("arrow.clockwise"), design::systemBlue(), 16),
                                    QStringLiteral("Refresh Models"));
    refresh->setObjectName(QStringLiteral("refreshModelsButton"));
    refresh->setEnabled(!fetching);
    // Redraws twice: once right after the fetch was started, to show its busy state, and once when
    // it ends, to show the new list.
    connect(refresh, &QPushButton::clicked, this, [this] {
        QPointer<LLMSettingsSection> self(this);
        QCoro::connect(m_services.settings.fetchModels(), this, [self] {
            if (self) self->redraw();
        });
        redraw();
    });
    row->addWidget(refresh);
    row->addStretch();
    if (fetching) {
        auto* busy = new QProgressBar;
        // An empty range makes Qt show a moving busy bar without a percentage.
        busy->setRange(0, 0);
        busy->setMaximumWidth(80);
        row->addWidget(busy);
    }
    body->addLayout(row);
    return group;
}

// The stored key is used for its masked form and for deciding whether Clear is offered; the input
// field is filled from the typed draft alone.
QWidget* LLMSettingsSection::keySection() {
    const P provider = m_services.settings.selectedProvider();
    const bool local = corvane::isLocal(provider);
    const QString stored = m_services.settings.core().keys().key(provider);
    QVBoxLayout* body;
    auto* group = section(QStringLiteral("API Key"), &body);
    if (local) {
        auto* texts = new QWidget;
        auto* lines = new QVBoxLayout(texts);
        lines->setContentsMargins(0, 0, 0, 0);
        lines->setSpacing(2);
        auto* works = plainText(QStringLiteral("Works locally without a key"), 13);
        tint(works, design::systemGreen());
        lines->addWidget(works);
        lines->addWidget(caption(QStringLiteral("Add a cloud API key below for remote access (optional)")));
        body->addLayout(symbolRow(QStringLiteral("checkmark.seal.fill"), design::systemGreen(), texts, 10));
    }
    auto* header = new QHBoxLayout;
    auto* title =
        plainText(local ? QStringLiteral("Cloud API Key (Optional)") : QStringLiteral("API Key"), 13, QFont::DemiBold);
    header->addLayout(symbolRow(QStringLiteral("key.fill"), design::brandPrimary(), title, 10));
    header->addStretch();
    if (!stored.isEmpty()) {
        // Only the ends of a stored key are ever shown.
        auto* saved = caption(QStringLiteral("Stored ") + maskedKey(stored), design::systemGreen());
        saved->setObjectName(QStringLiteral("storedKeyLabel"));
        header->addWidget(saved);
    }
    body->addLayout(header);
    auto* field = new QLineEdit(m_apiKey);
    field->setObjectName(QStringLiteral("apiKeyField"));
    field->setEchoMode(QLineEdit::Password);
    field->setPlaceholderText(local ? QStringLiteral("Enter cloud API key (optional)")
                                    : QStringLiteral("Paste your API key here"));
    body->addWidget(field);

    auto* actions = new QHBoxLayout;
    // Added to the body before the row of buttons is, so the error stands directly under the
    // field.
    if (m_keyError) {
        auto* error = caption(*m_keyError, design::systemRed());
        error->setObjectName(QStringLiteral("keySaveError"));
        body->addWidget(error);
    }
    auto* save = new QPushButton(m_savingKey ? QStringLiteral("Saving…") : saveKeyLabel());
    save->setObjectName(QStringLiteral("saveKeyButton"));
    save->setDefault(true);
    // The same conditions as at the start of saveKey; keep the two in step, or the button offers a
    // save that does nothing.
    save->setEnabled(!m_savingKey && !m_apiKey.trimmed().isEmpty());
    // The button is updated in place, since a redraw on each keystroke would replace the field
    // being typed in. Field and button belong to the same page and go away together, so the
    // captured pointer lasts as long as the signal can come.
    connect(field, &QLineEdit::textEdited, this, [this, save](const QString& value) {
        m_apiKey = value;
        save->setEnabled(!m_savingKey && !value.trimmed().isEmpty());
    });
    // Return reaches saveKey even while the button is disabled, so saveKey has to check for a
    // blank key and a running save itself.
    connect(field, &QLineEdit::returnPressed, this, [this] { saveKey(); });
    connect(save, &QPushButton::clicked, this, [this] { saveKey(); });
    actions->addWidget(save);
    auto* scan = new QPushButton(QStringLiteral("Scan…"));
    scan->setObjectName(QStringLiteral("scanKeyButton"));
    scan->setToolTip(QStringLiteral("Find the key in pasted text or a picture"));
    connect(scan, &QPushButton::clicked, this, &LLMSettingsSection::openKeyScanner);
    actions->addWidget(scan);
    if (!stored.isEmpty()) {
        auto* clear = new QPushButton(QStringLiteral("Clear…"));
        clear->setObjectName(QStringLiteral("clearKeyButton"));
        tint(clear, design::systemRed());
        // Cancel is the default button, and closing the question also counts as Cancel, so
        // deletion takes a deliberate Yes.
        connect(clear, &QPushButton::clicked, this, [this, provider] {
            const auto answer = QMessageBox::question(
                this, QStringLiteral("Clear Key"),
                QStringLiteral("Delete the stored API key of %1?").arg(corvane::displayName(provider)),
                QMessageBox::Cancel | QMessageBox::Yes, QMessageBox::Cancel);
            clearKey(answer == QMessageBox::Yes);
        });
        actions->addWidget(clear);
    }
    const QUrl page(corvane::keyPageURL(provider));
    // The button appears for web addresses alone. openUrl would hand another scheme to whatever
    // program the desktop has registered for it.
    if (page.isValid() && (page.scheme() == u"https" || page.scheme() == u"http")) {
        auto* get = new QPushButton(QStringLiteral("Get Key"));
        get->setObjectName(QStringLiteral("getKeyButton"));
        get->setFlat(true);
        tint(get, design::systemBlue());
        connect(get, &QPushButton::clicked, this, [page] { QDesktopServices::openUrl(page); });
        actions->addWidget(get);
    }
    actions->addStretch();
    body->addLayout(actions);

    const QString hint = corvane::signupHint(provider);
    if (!hint.isEmpty()) {
        auto* hintLabel = caption(hint);
        hintLabel->setObjectName(QStringLiteral("signupHint"));
        // Leaves room for three lines and 4 pixels more: with a line spacing of 15 the limit is 49
        // pixels.
        hintLabel->setMaximumHeight(hintLabel->fontMetrics().lineSpacing() * 3 + 4);
        body->addLayout(symbolRow(QStringLiteral("info.circle.fill"), design::systemBlue(), hintLabel));
    }
    return group;
}

// Edits go into the draft members and reach the preferences when Apply or Return calls
// applyLocalServer. The cloud switch further down is stored as soon as it is toggled.
QWidget* LLMSettingsSection::localServerSection() {
    const P provider = m_services.settings.selectedProvider();
    QVBoxLayout* body;
    auto* group = section(QStringLiteral("Local Server"), &body);
    auto* row = new QHBoxLayout;
    auto* hostColumn = new QVBoxLayout;
    hostColumn->setSpacing(2);
    hostColumn->addWidget(caption(QStringLiteral("Host")));
    auto* host = new QLineEdit(m_customHost);
    host->setObjectName(QStringLiteral("customHostField"));
    host->setPlaceholderText(QStringLiteral("localhost"));
    // Kept in the member on each change, so a redraw for another reason, such as a finished model
    // fetch, puts the unsaved text back.
    connect(host, &QLineEdit::textChanged, this, [this](const QString& value) { m_customHost = value; });
    hostColumn->addWidget(host);
    auto* portColumn = new QVBoxLayout;
    portColumn->setSpacing(2);
    portColumn->addWidget(caption(QStringLiteral("Port")));
    auto* port = new QLineEdit(m_customPort);
    port->setObjectName(QStringLiteral("customPortField"));
    port->setPlaceholderText(QString::number(defaultPort(provider)));
    port->setFixedWidth(80);
    connect(port, &QLineEdit::textChanged, this, [this](const QString& value) { m_customPort = value; });
    portColumn->addWidget(port);
    auto* apply = new QPushButton(QStringLiteral("Apply"));
    apply->setObjectName(QStringLiteral("applyServerButton"));
    connect(apply, &QPushButton::clicked, this, &LLMSettingsSection::applyLocalServer);
    connect(host, &QLineEdit::returnPressed, this, &LLMSettingsSection::applyLocalServer);
    connect(port, &QLineEdit::returnPressed, this, &LLMSettingsSection::applyLocalServer);
    row->addLayout(hostColumn, 1);
    row->addLayout(portColumn);
    row->addWidget(apply, 0, Qt::AlignBottom);
    body->addLayout(row);
    if (!m_serverProblem.isEmpty()) {
        auto* problem = caption(m_serverProblem, design::systemRed());
        problem->setObjectName(QStringLiteral("serverProblem"));
        body->addWidget(problem);
    }

    if (provider == P::ollamaLocal) {
        auto* divider = new QFrame;
        divider->setFrameShape(QFrame::HLine);
        body->addWidget(divider);
        auto* cloud = new QCheckBox;
        cloud->setObjectName(QStringLiteral("ollamaCloudSwitch"));
        // Has to come before the connection below. Restoring a checked state emits toggled, which
        // would call setUseOllamaCloud and so start a redraw in the middle of this one.
        cloud->setChecked(m_useOllamaCloud);
        cloud->setText(m_useOllamaCloud ? QStringLiteral("Cloud API") : QStringLiteral("Local Server"));
        cloud->setToolTip(m_useOllamaCloud ? m_services.discovery.ollamaCloudEndpoint()
                                           : QStringLiteral("http://localhost:11434"));
        connect(cloud, &QCheckBox::toggled, this, &LLMSettingsSection::setUseOllamaCloud);
        auto* labels = new QWidget;
        auto* lines = new QVBoxLayout(labels);
        lines->setContentsMargins(0, 0, 0, 0);
        lines->setSpacing(2);
        lines->addWidget(cloud);
        lines->addWidget(caption(m_useOllamaCloud ? m_services.discovery.ollamaCloudEndpoint()
                                                  : QStringLiteral("http://localhost:11434")));
        body->addLayout(symbolRow(m_useOllamaCloud ? QStringLiteral("cloud.fill") : QStringLiteral("desktopcomputer"),
                                  m_useOllamaCloud ? design::systemBlue() : design::secondaryLabel(palette()), labels));
        if (m_useOllamaCloud)
            body->addLayout(
                symbolRow(QStringLiteral("key.fill"), design::systemOrange(),
                          caption(QStringLiteral("Cloud API requires an API key from ") +
                                  QUrl(m_services.discovery.ollamaWebsite()).host().remove(QStringLiteral("www.")))));
    }
    auto* current = caption(QStringLiteral("Current: ") + currentAddress());
    current->setObjectName(QStringLiteral("currentAddress"));
    body->addLayout(symbolRow(QStringLiteral("info.circle"), design::secondaryLabel(palette()), current, 4));
    return group;
}

QWidget* LLMSettingsSection::testSection() {
    QVBoxLayout* body;
    auto* group = section(QStringLiteral("Test"), &body);
    auto* row = new QHBoxLayout;
    auto* test = new QPushButton(
        design::symbolIcon(QStringLiteral("antenna.radiowaves.left.and.right"), design::systemBlue(), 16),
        m_isTesting ? QStringLiteral("Testing...") : QStringLiteral("Test Connection"));
    test->setObjectName(QStringLiteral("testConnectionButton"));
    // A test needs a provider that is ready and no other test running; the button comes back with
    // the redraw that ends runConnectionTest.
    test->setEnabled(!m_isTesting && m_services.settings.isSelectedProviderReady());
    connect(test, &QPushButton::clicked, this, [this] { runConnectionTest(); });
    row->addWidget(test);
    row->addStretch();
    if (m_isTesting) {
        auto* busy = new QProgressBar;
        busy->setRange(0, 0);
        busy->setMaximumWidth(80);
        row->addWidget(busy);
    }
    body->addLayout(row);
    if (m_testResult) {
        // The colour depends on the word "Success", with this capital, which runConnectionTest
        // puts before a good answer. Rewording that prefix means changing this check too.
        auto* result = caption(*m_testResult, m_testResult->contains(QStringLiteral("Success")) ? design::systemGreen()
                                                                                                : design::systemRed());
        result->setObjectName(QStringLiteral("testResult"));
        result->setTextInteractionFlags(Qt::TextSelectableByMouse);
        body->addWidget(result);
    }
    // The status tells whether the provider is set up, by the same check that enables the test
    // button. It does not depend on a test having passed.
    const bool ready = m_services.settings.isSelectedProviderReady();
    auto* status = new QHBoxLayout;
    status->addWidget(plainText(QStringLiteral("Status"), 13));
    status->addStretch();
    auto* state = plainText(ready ? QStringLiteral("Configured") : QStringLiteral("Not Configured"), 13);
    state->setObjectName(QStringLiteral("configuredStatus"));
    state->setWordWrap(false);
    status->addWidget(state);
    auto* icon = new design::SymbolLabel(ready ? QStringLiteral("checkmark.circle.fill")
                                               : QStringLiteral("exclamationmark.circle.fill"));
    icon->setPointSize(14);
    icon->setColor(ready ? design::systemGreen() : design::systemOrange());
    status->addWidget(icon);
    body->addLayout(status);
    return group;
}

QWidget* LLMSettingsSection::monitoringSection() {
    QVBoxLayout* body;
    auto* group = section(QStringLiteral("Monitoring"), &body);
    auto* open =
        new QPushButton(design::symbolIcon(QStringLiteral("chart.bar.xaxis.ascending"), design::systemCyan(), 18),
                        QStringLiteral("LLM Monitor — Token usage, throughput, failures, costs"));
    open->setObjectName(QStringLiteral("openMonitorButton"));
    open->setFlat(true);
    connect(open, &QPushButton::clicked, this, [this] { LLMMonitorView::open(this); });
    body->addWidget(open);
    return group;
}

APIKeyScannerView* LLMSettingsSection::keyScanner() const { return m_scanner; }

// The callback ignores the text it is given: it drops the typed draft, and the redraw reads the
// stored key afresh. It holds a guarded pointer, so a call after the form has gone does nothing.
// m_scanner is a QPointer as well and turns null once the scanner is deleted.
void LLMSettingsSection::openKeyScanner() {
    QPointer<LLMSettingsSection> self(this);
    m_scanner = APIKeyScannerView::open(this, m_services, [self](const QString&) {
        if (!self) return;
        self->m_apiKey.clear();
        self->redraw();
    });
}

// The window deletes itself on closing, and the scroll area and form with it, so the returned
// pointer is good just until then. A null parent gives an independent window.
LLMSettingsSection* LLMSettingsSection::open(QWidget* parent) {
    auto* window = new QDialog(parent ? parent->window() : nullptr);
    window->setObjectName(QStringLiteral("LLMSettingsSectionWindow"));
    window->setWindowTitle(QStringLiteral("AI Settings"));
    window->setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea;
    // Lets the form follow the width of the window; the area scrolls when the form is taller than
    // the view.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* form = new LLMSettingsSection(LLMSettingsView::sharedServices());
    scroll->setWidget(form);
    layout->addWidget(scroll);
    window->resize(560, 760);
    // Showing the window also triggers the form's showEvent, which starts the first model fetch.
    window->show();
    return form;
}

#include "moc_LLMSettingsSection.cpp"
