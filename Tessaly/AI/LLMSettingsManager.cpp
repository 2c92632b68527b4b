/*
 * Keeps local copies of the AI settings in step with the engine's settings and the preference
 * store, and loads model lists through the catalog. A setter changes its copy, writes the value
 * through and then emits changed(). The two coroutines raise a busy flag, wait for the catalog and
 * touch members again only after checking that the object still exists. The corvane functions at
 * the end turn a provider into display texts and flags and use no manager state.
 */
#include "Tessaly/AI/LLMSettingsManager.h"

#include "System/Preferences/Preferences.h"
#include "Tessaly/AI/CorvaneAISettings.h"
#include "Tessaly/AI/CorvaneModelCatalog.h"
#include "Tessaly/AI/CorvaneTSHost.h"

#include <QPointer>
#include <algorithm>

namespace {
const QString kPrivateOnlyKey = QStringLiteral("corvane.ai.privateOnly");
}

LLMSettingsManager& LLMSettingsManager::shared() {
    // Created once and not deleted, so references to it stay valid until the process ends.
    static LLMSettingsManager* manager =
        new LLMSettingsManager(CorvaneAISettings::shared(), CorvaneModelCatalog::shared(), ts::Preferences::standard());
    return *manager;
}

// Members are initialised in the order the class declares them. m_selectedProvider must stay
// declared before m_selectedModel, whose initialiser reads it.
LLMSettingsManager::LLMSettingsManager(CorvaneAISettings& core, CorvaneModelCatalog& catalog,
                                       ts::Preferences& preferences, QObject* parent)
    : QObject(parent),
      m_core(core),
      m_catalog(catalog),
      m_preferences(preferences),
      m_selectedProvider(core.selectedProvider()),
      m_selectedModel(core.storedModel(m_selectedProvider)),
      m_aiEngine(core.engine()),
      m_aiPriority(core.priority()),
      m_privateProcessing(preferences.boolValue(kPrivateOnlyKey, false)),
      m_lastSaveTime(QDateTime::currentDateTimeUtc()) {
    m_preferences.remove(settingsKeyPrefix() + QStringLiteral("_gemini_access"));
}

QString LLMSettingsManager::settingsKeyPrefix() { return CorvaneTSHost::settingsKeyPrefix(); }

QString LLMSettingsManager::ollamaUseCloudKey() { return CorvaneTSHost::ollamaUseCloudKey(); }

// The provider must change before setSelectedModel runs, because that method stores the model
// under m_selectedProvider. In the other order the new provider's model would be saved under the
// former one. changed() fires twice, the first time from within setSelectedModel.
void LLMSettingsManager::setSelectedProvider(CorvaneProvider provider) {
    m_selectedProvider = provider;
    m_core.setSelectedProvider(provider);
    setSelectedModel(m_core.storedModel(provider));
    // Shows the cached list at once; a request to the provider is left to fetchModels.
    m_fetchedModels = m_catalog.cachedModels(provider);
    Q_EMIT changed();
}

void LLMSettingsManager::setSelectedModel(const QString& model) {
    m_selectedModel = model;
    m_core.setModel(model, m_selectedProvider);
    Q_EMIT changed();
}

void LLMSettingsManager::setAIEngine(CorvaneAIEngine engine) {
    m_aiEngine = engine;
    m_core.setEngine(engine);
    m_preferences.set(settingsKeyPrefix() + QStringLiteral("_ai_engine"), ts::rawValue(engine));
    Q_EMIT changed();
}

void LLMSettingsManager::setAIPriority(CorvaneAIPriority priority) {
    m_aiPriority = priority;
    m_core.setPriority(priority);
    m_preferences.set(settingsKeyPrefix() + QStringLiteral("_ai_priority"), ts::rawValue(priority));
    Q_EMIT changed();
}

void LLMSettingsManager::setPrivateProcessing(bool on) {
    m_privateProcessing = on;
    Q_EMIT m_core.changed();
    // Both keys receive the same value, but the constructor reads back just this one.
    m_preferences.set(kPrivateOnlyKey, on);
    m_preferences.set(settingsKeyPrefix() + QStringLiteral("_private_processing"), on);
    Q_EMIT changed();
}

// Takes a number for each call, then either answers from the cache or waits for the catalog. The
// number decides after the wait whether this call may still write its result.
QCoro::Task<void> LLMSettingsManager::fetchModels() {
    // Copied because the selection can change during the wait.
    const CorvaneProvider p = m_selectedProvider;
    // Only the newest fetch answers: an earlier one that ends after it changes nothing.
    const quint64 fetch = ++m_fetches;
    // OpenRouter and local servers are asked for their models even when no key is stored.
    const bool keyless = p == CorvaneProvider::openRouter || corvane::isLocal(p);
    // This exit has already raised m_fetches, so an earlier waiting fetch will drop its answer and
    // leave the flag alone. The flag must therefore be cleared here. Example: fetch 1 waits, fetch
    // 2 finds no key and ends here; when fetch 1 resumes, 1 differs from 2 and it returns.
    if (!keyless && m_core.keys().key(p).isEmpty()) {
        m_fetchedModels = m_catalog.cachedModels(p);
        m_isFetchingModels = false;
        Q_EMIT changed();
        co_return;
    }
    m_isFetchingModels = true;
    Q_EMIT changed();
    // Becomes null if the manager is destroyed during the wait.
    QPointer<LLMSettingsManager> self(this);
    const QStringList models = co_await m_catalog.refresh(p, &m_core);
    // The pointer must be tested first, since m_fetches is a member of the object that may be
    // gone. An outdated fetch leaves the busy flag to the newer one.
    if (!self || fetch != m_fetches) co_return;
    // The selection can change without a new fetch. The answer is then not shown, but the busy
    // flag below is still cleared.
    if (m_selectedProvider == p) {
        // An empty answer falls back to the cached list, while the local list below takes the
        // answer as it is, even when empty.
        m_fetchedModels = models.isEmpty() ? m_catalog.cachedModels(p) : models;
        if (corvane::isLocal(p)) {
            m_fetchedLocalModels = models;
            // A server answers only with what it has: keep the stored model when it is
            // listed, else take the server's first.
            if (!models.isEmpty() && !models.contains(m_selectedModel)) setSelectedModel(models.first());
        }
    }
    m_isFetchingModels = false;
    Q_EMIT changed();
}

QCoro::Task<void> LLMSettingsManager::refreshCatalogs(bool force) {
    if (m_isRefreshingCatalogs) co_return;
    m_isRefreshingCatalogs = true;
    Q_EMIT changed();
    QPointer<LLMSettingsManager> self(this);
    co_await m_catalog.refreshAll(force, &m_core);
    if (!self) co_return;
    // Reads the selection as it is now, which may differ from the one at the start of the refresh.
    m_fetchedModels = m_catalog.cachedModels(m_selectedProvider);
    m_isRefreshingCatalogs = false;
    // Emptied first so that a provider without an update time does not keep an old entry.
    m_catalogUpdatedAt.clear();
    for (CorvaneProvider p : corvane::allProviders())
        if (const auto at = m_catalog.updatedAt(p)) m_catalogUpdatedAt[p] = *at;
    Q_EMIT changed();
}

// A local server is judged by the connected list, as it may need no key; other providers count as
// ready once a key is stored.
bool LLMSettingsManager::isSelectedProviderReady() const {
    if (corvane::isLocal(m_selectedProvider)) {
        const auto connected = m_core.connectedProviders();  // the server answered its health check
        return std::find(connected.begin(), connected.end(), m_selectedProvider) != connected.end();
    }
    return !m_core.keys().key(m_selectedProvider).isEmpty();
}

QString LLMSettingsManager::customHost(CorvaneProvider provider) const {
    if (!corvane::isLocal(provider)) return {};
    // The display name is part of the preference key, here and in customPort, so changing that
    // name would lose the saved host and port.
    const QString host =
        m_preferences.stringValue(QStringLiteral("llm_custom_host_") + corvane::displayName(provider), QString());
    return host.isEmpty() ? QStringLiteral("localhost") : host;
}

int LLMSettingsManager::customPort(CorvaneProvider provider) const {
    if (!corvane::isLocal(provider)) return 0;
    const qint64 port =
        m_preferences.integerValue(QStringLiteral("llm_custom_port_") + corvane::displayName(provider), 0);
    // Checked before narrowing to int. A missing value reads as 0 and, like 70000, fails the test,
    // so ollamaLocal gets 11434 and any other local provider 1234.
    if (port > 0 && port <= 65535) return static_cast<int>(port);
    return provider == CorvaneProvider::ollamaLocal ? 11434 : 1234;
}

namespace corvane {

QString signupHint(CorvaneProvider provider) {
    const QString page = keyPageURL(provider);
    switch (provider) {
    case CorvaneProvider::groq:
        return QStringLiteral("Free developer key with generous limits for GPT-OSS and Llama. Sign up at ") + page;
    case CorvaneProvider::togetherAI:
        return QStringLiteral("Pay-as-you-go from a few cents per million tokens; some models are free. Sign up at ") +
               page;
    case CorvaneProvider::openRouter:
        return QStringLiteral(
                   "One key for hundreds of models, including free ones (openrouter/free picks one for "
                   "you). Sign up at ") +
               page;
    case CorvaneProvider::huggingFace:
        return QStringLiteral("Free monthly inference credits across many open models. Get a token at ") + page;
    case CorvaneProvider::mistral: return QStringLiteral("Free experiment tier on La Plateforme. Get a key at ") + page;
    case CorvaneProvider::ollamaLocal:
        return QStringLiteral("Local: auto-discovers Ollama on your network. Cloud: add API key from ") + page +
               QStringLiteral(" to access cloud models (gpt-oss, etc.)");
    case CorvaneProvider::lmStudio:
        return QStringLiteral(
            "Local: auto-discovers LM Studio on your network. Remote: add your API token from LM "
            "Studio > Developer > Server Settings for remote access.");
    default: return {};
    }
}

// Local servers count as free too. A new provider gives false until it is listed here.
bool hasFreeTier(CorvaneProvider provider) {
    switch (provider) {
    case CorvaneProvider::groq:
    case CorvaneProvider::togetherAI:
    case CorvaneProvider::openRouter:
    case CorvaneProvider::huggingFace:
    case CorvaneProvider::cloudflare:
    case CorvaneProvider::ollamaLocal:
    case CorvaneProvider::lmStudio: return true;
    default: return false;
    }
}

QString colorName(CorvaneProvider provider) {
    // Indexed by the enumerator's number, so the order must match CorvaneProvider and its values
    // must lie within 0 to 13. A new provider needs its name added at the same position, or the
    // lookup reads past the end.
    static const char* const names[] = {"green", "orange",  "blue", "purple", "cyan",   "indigo", "yellow",
                                        "pink",  "primary", "blue", "indigo", "orange", "teal",   "mint"};
    return QString::fromLatin1(names[static_cast<int>(provider)]);
}

}  // namespace corvane

#include "moc_LLMSettingsManager.cpp"
