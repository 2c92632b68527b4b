/*
 * Builds a settings page of cards: sliders and presets for the generation parameters, the
 * providers with a saved key, free providers, a link to the monitor, and reset buttons. A slider
 * move is first kept in m_heldPositions and shown in its label, and is written to the preferences
 * on release, when the m_settle timer fires, or on destruction. Presets and resets drop those held
 * positions, write their own values and then call redraw(), which reads the preferences and the
 * key store again. A slider's index in kSpecs is also its index in m_parameters and its key in
 * m_heldPositions, so the three must stay in step.
 */
#include "Tessaly/AISettings/Screens/LLMAdvancedTab.h"

#include "Tessaly/AISettings/Screens/LLMMonitorView.h"

#include "System/Preferences/Preferences.h"
#include "Tessaly/AI/CorvaneAIKeys.h"
#include "Tessaly/AI/CorvaneAISettings.h"
#include "Tessaly/AI/LLMSettingsManager.h"
#include "Tessaly/AISettings/Screens/AISettingsWidgets.h"

#include <QDesktopServices>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QToolButton>
#include <cmath>

namespace design = ts::design;
using namespace ts::aisettings;

namespace {

// One slider's row: how a parameter is named, bounded and stepped, and which member of
// GenerationParameters it edits.
struct SliderSpec {
    const char* name;
    const char* title;
    double low, high, step;
    // Each row sets either real or whole. The functions below test real first and otherwise go
    // through whole unchecked, so a row with both null would dereference a null member pointer.
    double GenerationParameters::*real = nullptr;
    qint64 GenerationParameters::*whole = nullptr;
    const char* lowLabel;
    const char* highLabel;
};

// Gives the label text. Real values get two decimals when the step is finer than 0.1, so Top P
// with its step of 0.05 shows 0.95, while Temperature with its step of 0.1 shows 0.7. Of the whole
// values, the timeout alone gets an "s", as in 60s.
QString valueText(const SliderSpec& spec, const GenerationParameters& values) {
    if (spec.real) return QString::number(values.*spec.real, 'f', spec.step < 0.1 ? 2 : 1);
    const QString number = QString::number(values.*spec.whole);
    return spec.whole == &GenerationParameters::timeout ? number + u's' : number;
}

// The order of rows is the order on screen and fixes the indexes used elsewhere. Each range should
// be a whole number of steps, since the slider counts steps and not values.
const SliderSpec kSpecs[] = {
    {"temperature", "Temperature", 0.0, 1.0, 0.1, &GenerationParameters::temperature, nullptr, "Precise", "Creative"},
    {"maxTokens", "Max Tokens", 500, 8000, 500, nullptr, &GenerationParameters::maxTokens, "Shorter", "Longer"},
    {"topP", "Top P", 0.1, 1.0, 0.05, &GenerationParameters::topP, nullptr, "", ""},
    {"timeout", "Timeout", 15, 300, 15, nullptr, &GenerationParameters::timeout, "", ""},
};

// Turns a stored value into a count of steps from the low end: 2000 tokens gives (2000 - 500) /
// 500 = 3. A value between two steps goes to the nearest one, so 1800 also gives 3. Rounding also
// keeps a quotient such as 15.999… from being cut down to 15.
int sliderPosition(const SliderSpec& spec, const GenerationParameters& values) {
    const double current = spec.real ? values.*spec.real : double(values.*spec.whole);
    return int(std::lround((current - spec.low) / spec.step));
}

}  // namespace

// The cards come before redraw(), because parametersCard() fills m_parameters and savedKeysCard()
// sets m_savedKeysBody, and redraw() uses both.
LLMAdvancedTab::LLMAdvancedTab(LLMSettingsView::Services services, QWidget* parent)
    : QWidget(parent), m_services(services) {
    setObjectName(QStringLiteral("LLMAdvancedTab"));
    // Single shot, so each start() during a run of key presses or wheel turns restarts the wait,
    // and one save follows the last of them.
    m_settle.setSingleShot(true);
    m_settle.setInterval(settleMs);
    connect(&m_settle, &QTimer::timeout, this, &LLMAdvancedTab::saveHeldPositions);
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(16, 12, 16, 20);
    m_layout->setSpacing(16);
    m_layout->addWidget(parametersCard());
    m_layout->addWidget(savedKeysCard());
    m_layout->addWidget(freeProvidersCard());
    m_layout->addWidget(monitorLink());
    m_layout->addWidget(resetCard());
    m_layout->addStretch();
    redraw();
}

// Brings sliders, labels and key rows in line with what is stored, without disturbing a change the
// user is still making.
void LLMAdvancedTab::redraw() {
    const GenerationParameters values = GenerationParameters::load(ts::Preferences::standard());
    for (qsizetype i = 0; i < m_parameters.size(); ++i) {
        const SliderSpec& spec = kSpecs[i];
        const Parameter& parameter = m_parameters.at(i);
        // The slider under the user's pointer, or not yet settled, is where the user holds it.
        if (!parameter.slider->isSliderDown() && !m_heldPositions.contains(i)) {
            // Without the blocker, setValue() would run the valueChanged handler, which would
            // treat the stored value as a user's choice, hold it and save it back rounded to a
            // step.
            const QSignalBlocker quiet(parameter.slider);
            parameter.slider->setValue(sliderPosition(spec, values));
        }
        parameter.value->setText(valueText(spec, m_heldPositions.contains(i) ? heldParameters() : values));
    }
    fillSavedKeys();
}

// The stored parameters with the held slider positions laid over them. Parameters without a held
// position keep their stored value, even one that lies between two steps.
GenerationParameters LLMAdvancedTab::heldParameters() const {
    GenerationParameters now = GenerationParameters::load(ts::Preferences::standard());
    for (auto it = m_heldPositions.cbegin(); it != m_heldPositions.cend(); ++it) {
        const SliderSpec& spec = kSpecs[it.key()];
        const double chosen = spec.low + it.value() * spec.step;
        // Rounding to two decimals removes floating point residue: Temperature at position 3
        // computes 0.30000000000000004 and becomes 0.3. A step finer than 0.01 would be lost here.
        // Whole parameters have whole bounds and steps, so the cast drops nothing: Timeout at
        // position 3 is 15 + 3 * 15 = 60.
        if (spec.real)
            now.*spec.real = std::round(chosen * 100) / 100;
        else
            now.*spec.whole = static_cast<qint64>(chosen);
    }
    return now;
}

void LLMAdvancedTab::saveHeldPositions() {
    m_settle.stop();
    if (m_heldPositions.isEmpty()) return;
    // Must be computed before the clear, since heldParameters() reads m_heldPositions.
    const GenerationParameters now = heldParameters();
    m_heldPositions.clear();
    now.save(ts::Preferences::standard());
}

// A change made less than one settle interval before the tab goes away would otherwise be lost
// with the timer.
LLMAdvancedTab::~LLMAdvancedTab() { saveHeldPositions(); }

QWidget* LLMAdvancedTab::parametersCard() {
    auto* card = new SettingsCard(QStringLiteral("Generation Parameters"), QStringLiteral("slider.horizontal.3"), 12);
    for (const SliderSpec& spec : kSpecs) {
        auto* header = new QHBoxLayout;
        header->addWidget(plainText(QString::fromLatin1(spec.title), 13, QFont::Medium));
        header->addStretch();
        auto* value = plainText(QString(), 13);
        value->setObjectName(QStringLiteral("parameter.") + QString::fromLatin1(spec.name) + QStringLiteral(".value"));
        header->addWidget(value);
        card->body()->addLayout(header);
        auto* slider = new QSlider(Qt::Horizontal);
        slider->setObjectName(QStringLiteral("parameter.") + QString::fromLatin1(spec.name));
        slider->setAccessibleName(QString::fromLatin1(spec.title));
        // The number of steps is the slider's maximum: Top P gives (1.0 - 0.1) / 0.05 = 18, so its
        // positions run from 0 to 18.
        const int steps = int(std::lround((spec.high - spec.low) / spec.step));
        slider->setRange(0, steps);
        m_parameters.append({slider, value});
        const qsizetype index = m_parameters.size() - 1;
        // Shown at each step; saved once the value settles: on release, or after a pause in
        // the keys or the wheel.
        connect(slider, &QSlider::valueChanged, this, [this, index, slider](int position) {
            m_heldPositions.insert(index, position);
            const GenerationParameters now = heldParameters();
            m_parameters.at(index).value->setText(valueText(kSpecs[index], now));
            // While the slider is dragged the timer isn't started, as the release saves at once.
            // Keys and wheel moves have no release, so they rely on the timer.
            if (!slider->isSliderDown()) m_settle.start();
        });
        connect(slider, &QSlider::sliderReleased, this, &LLMAdvancedTab::saveHeldPositions);
        card->body()->addWidget(slider);
        // The low label alone decides: when it is empty, neither caption is added.
        if (*spec.lowLabel) {
            auto* ends = new QHBoxLayout;
            ends->addWidget(captionLabel(QString::fromLatin1(spec.lowLabel)));
            ends->addStretch();
            ends->addWidget(captionLabel(QString::fromLatin1(spec.highLabel)));
            card->body()->addLayout(ends);
        }
    }
    auto* presets = new QHBoxLayout;
    for (const GenerationPreset& preset : generationPresets()) {
        auto* button = new QToolButton;
        button->setObjectName(QStringLiteral("preset.") + preset.name.toLower());
        button->setText(preset.name);
        button->setIcon(design::symbolIcon(preset.symbol, preset.color, 18));
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        // The values are captured by copy, so the button doesn't depend on the preset list after
        // this loop.
        connect(button, &QToolButton::clicked, this, [this, values = preset.values] { applyPreset(values); });
        presets->addWidget(button);
    }
    card->body()->addLayout(presets);
    return card;
}

// Held positions are dropped first. Otherwise redraw() would leave those sliders where they were,
// and the timer would later write them over the preset.
void LLMAdvancedTab::applyPreset(const GenerationParameters& values) {
    m_settle.stop();
    m_heldPositions.clear();
    values.save(ts::Preferences::standard());
    redraw();
}

// Makes just the frame; fillSavedKeys() puts the rows into the body kept here.
QWidget* LLMAdvancedTab::savedKeysCard() {
    auto* card = new SettingsCard(QStringLiteral("Saved API Keys"), QStringLiteral("key.fill"), 8);
    card->setObjectName(QStringLiteral("savedKeysCard"));
    m_savedKeysBody = card->body();
    return card;
}

// Lists the providers whose key isn't empty and rebuilds the rows when that list has changed.
void LLMAdvancedTab::fillSavedKeys() {
    const CorvaneAIKeys& keys = m_services.settings.core().keys();
    std::vector<CorvaneProvider> saved;
    for (CorvaneProvider provider : ts::allCases<CorvaneProvider>())
        if (!keys.key(provider).isEmpty()) saved.push_back(provider);
    // Replacing a provider's key with another leaves the rows as they are, since they show nothing
    // of the key itself. The flag is needed for the first call: with no keys saved, the list
    // equals the initial empty one, and the "No API keys saved yet." line would not be drawn.
    if (m_savedKeysFilled && saved == m_savedKeysShown) return;
    m_savedKeysFilled = true;
    m_savedKeysShown = saved;
    if (m_savedKeyRows) {
        // Deletion waits for the event loop, so the old rows are hidden and detached now to keep
        // them from showing beside the new ones.
        m_savedKeyRows->hide();
        m_savedKeyRows->setParent(nullptr);
        m_savedKeyRows->deleteLater();  // a row's button may be emitting the click that removed its key
    }
    m_savedKeyRows = new QWidget;
    auto* rows = new QVBoxLayout(m_savedKeyRows);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(8);
    m_savedKeysBody->addWidget(m_savedKeyRows);
    for (CorvaneProvider provider : saved) {
        auto* row = new QHBoxLayout;
        auto* icon = new design::SymbolLabel(corvane::symbolName(provider));
        icon->setPointSize(16);
        icon->setColor(groupColor(provider));
        row->addWidget(icon);
        row->addWidget(plainText(corvane::shortName(provider), 13));
        row->addStretch();
        // Eight bullets whatever the key, so not even its length shows.
        row->addWidget(captionLabel(QString(8, QChar(0x2022))));
        auto* remove = new QToolButton;
        remove->setObjectName(QStringLiteral("deleteSavedKey.") + corvane::shortName(provider));
        remove->setIcon(design::symbolIcon(QStringLiteral("trash"), design::systemRed(), 14));
        remove->setToolTip(QStringLiteral("Remove the key of ") + corvane::displayName(provider));
        connect(remove, &QToolButton::clicked, this, [this, provider] {
            deleteSavedKey(
                provider,
                confirm(QStringLiteral("Remove Key"),
                        QStringLiteral("Remove the saved API key of %1?").arg(corvane::displayName(provider))));
        });
        row->addWidget(remove);
        rows->addLayout(row);
    }
    if (saved.empty()) rows->addWidget(captionLabel(QStringLiteral("No API keys saved yet.")));
}

QWidget* LLMAdvancedTab::freeProvidersCard() {
    auto* card = new SettingsCard(QStringLiteral("Free AI Providers"), QStringLiteral("gift.fill"), 8);
    for (const FreeProvider& free : freeProviders()) {
        auto* row = new QHBoxLayout;
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        texts->addWidget(plainText(free.name, 13, QFont::Medium));
        texts->addWidget(captionLabel(free.detail));
        row->addLayout(texts, 1);
        const QUrl url(free.url, QUrl::StrictMode);
        // An entry whose address doesn't pass isWebPage() is still listed, but without a button to
        // open it.
        if (isWebPage(url)) {
            auto* link = new QToolButton;
            link->setIcon(design::symbolIcon(QStringLiteral("arrow.up.right.square"), design::systemBlue(), 14));
            link->setToolTip(free.url);
            connect(link, &QToolButton::clicked, this, [url] { QDesktopServices::openUrl(url); });
            row->addWidget(link);
        }
        card->body()->addLayout(row);
    }
    return card;
}

QWidget* LLMAdvancedTab::monitorLink() {
    auto* card = new design::TSCard(12);
    card->setObjectName(QStringLiteral("monitorLink"));
    auto* row = new QHBoxLayout(card);
    row->setContentsMargins(0, 0, 0, 0);
    auto* icon = new design::SymbolLabel(QStringLiteral("chart.bar.xaxis.ascending"));
    icon->setPointSize(18);
    icon->setColor(design::systemCyan());
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(plainText(QStringLiteral("LLM Monitor"), 13, QFont::Medium));
    texts->addWidget(captionLabel(QStringLiteral("Token usage, throughput, failures, costs")));
    auto* open = new QPushButton(QStringLiteral("Open…"));
    open->setObjectName(QStringLiteral("openMonitorButton"));
    connect(open, &QPushButton::clicked, this, [this] { LLMMonitorView::open(this); });
    row->addWidget(icon);
    row->addLayout(texts, 1);
    row->addWidget(open);
    return card;
}

// Reset acts on the click, while clearing the keys asks first.
QWidget* LLMAdvancedTab::resetCard() {
    auto* card = new SettingsCard(QStringLiteral("Reset"), QStringLiteral("arrow.counterclockwise"), 12);
    auto* reset =
        new QPushButton(design::symbolIcon(QStringLiteral("arrow.counterclockwise"), design::systemOrange(), 16),
                        QStringLiteral("Reset to Defaults"));
    reset->setObjectName(QStringLiteral("resetToDefaultsButton"));
    connect(reset, &QPushButton::clicked, this, &LLMAdvancedTab::resetToDefaults);
    auto* clear = new QPushButton(design::symbolIcon(QStringLiteral("trash"), design::systemRed(), 16),
                                  QStringLiteral("Clear Keys…"));
    clear->setObjectName(QStringLiteral("clearKeysButton"));
    connect(clear, &QPushButton::clicked, this, [this] {
        clearAllKeys(confirm(
            QStringLiteral("Clear Keys"),
            QStringLiteral("Remove every saved API key? AI providers stop answering until you add keys again.")));
    });
    card->body()->addWidget(reset);
    card->body()->addWidget(clear);
    return card;
}

// Blocks until the question is answered. Cancel is the default button, and Escape counts as Cancel
// too, so just an explicit Yes returns true.
bool LLMAdvancedTab::confirm(const QString& title, const QString& question) {
    return QMessageBox::question(this, title, question, QMessageBox::Cancel | QMessageBox::Yes, QMessageBox::Cancel) ==
           QMessageBox::Yes;
}

void LLMAdvancedTab::resetToDefaults() {
    m_settle.stop();
    m_heldPositions.clear();
    // The qualified name is needed: inside the class, the plain name finds this method, which
    // takes no arguments.
    ts::aisettings::resetToDefaults(m_services.settings, ts::Preferences::standard());
    redraw();
}

// Asks nothing itself; the caller passes the answer, and false leaves the keys untouched.
void LLMAdvancedTab::clearAllKeys(bool confirmed) {
    if (!confirmed) return;
    ts::aisettings::clearAllKeys(m_services.settings);
    redraw();
}

void LLMAdvancedTab::deleteSavedKey(CorvaneProvider provider, bool confirmed) {
    if (!confirmed) return;
    // An empty key stands for no key, which is how fillSavedKeys() reads it. The key and the
    // revision are both updated before changed() is emitted, so its listeners find the new state.
    m_services.settings.core().keys().setKey(QString(), provider);
    m_services.settings.core().bumpRevision();
    Q_EMIT m_services.settings.changed();
    redraw();
}

#include "moc_LLMAdvancedTab.cpp"
