#include "Tessaly/AISettings/LLMSettingsComponents.h"

#include "System/Foundation/Formatters.h"
#include "System/Keychain/Keychain.h"
#include "System/Preferences/Preferences.h"
#include "Tessaly/AI/CorvaneAIClient.h"
#include "Tessaly/AI/CorvaneAIKeys.h"
#include "Tessaly/AI/CorvaneAISettings.h"
#include "Tessaly/AI/CorvaneModelCatalog.h"
#include "Tessaly/AI/CorvaneRedactor.h"
#include "Tessaly/AI/LLMSettingsManager.h"
#include "Tessaly/AI/TSAppleIntelligence.h"
#include "Tessaly/AISettings/LocalLLMDiscovery.h"
#include "Tessaly/Design/DesignSystem.h"

#include <QHostAddress>
#include <QLocale>
#include <QPalette>
#include <QPointer>
#include <QUrl>
#include <algorithm>

namespace ts::aisettings {

namespace design = ts::design;

QColor statusColor(DiagnosticStatus status, const QColor& secondary) {
    switch (status) {
    case DiagnosticStatus::ok: return design::systemGreen();
    case DiagnosticStatus::warning: return design::systemOrange();
    case DiagnosticStatus::failed: return design::systemRed();
    case DiagnosticStatus::unknown:
    case DiagnosticStatus::checking: break;
    }
    return secondary;
}

CategoryLook categoryLook(CorvaneProviderCategory category) {
    using C = CorvaneProviderCategory;
    switch (category) {
    case C::local:
        return {QStringLiteral("On Your Network"),
                QStringLiteral("Runs on your own computer — nothing leaves your network"),
                QStringLiteral("desktopcomputer"), design::systemIndigo()};
    case C::freeCloud:
        return {QStringLiteral("Free Cloud"), QStringLiteral("Free API keys with generous limits"),
                QStringLiteral("gift.fill"), design::systemGreen()};
    case C::premiumCloud:
        return {QStringLiteral("Premium Cloud"), QStringLiteral("The most capable models (your own paid key)"),
                QStringLiteral("crown.fill"), design::systemPurple()};
    case C::other: break;
    }
    return {QStringLiteral("Other Providers"), QStringLiteral("Opt in to use"), QStringLiteral("globe"),
            design::systemOrange()};
}

std::vector<CorvaneProviderCategory> categoriesInOrder() {
    using C = CorvaneProviderCategory;
    return {C::local, C::freeCloud, C::premiumCloud, C::other};
}

int readyCount(CorvaneProviderCategory category, const CorvaneAISettings& settings) {
    const std::vector<CorvaneProvider> connected = settings.connectedProviders();
    const std::vector<CorvaneProvider> group = corvane::inCategory(category);
    return static_cast<int>(std::count_if(group.begin(), group.end(), [&](CorvaneProvider p) {
        return std::find(connected.begin(), connected.end(), p) != connected.end();
    }));
}

QString engineIcon(CorvaneAIEngine engine) {
    switch (engine) {
    case CorvaneAIEngine::smart: return QStringLiteral("wand.and.stars");
    case CorvaneAIEngine::apple: return QStringLiteral("lock.shield");
    case CorvaneAIEngine::gemini: return QStringLiteral("diamond");
    case CorvaneAIEngine::custom: break;
    }
    return QStringLiteral("slider.horizontal.3");
}

QString privacyDescription(CorvaneAIEngine engine, bool privateProcessing, bool onDeviceSupported) {
    // Where the on-device model never runs, nothing here recommends or promises it.
    if (!onDeviceSupported) {
        if (privateProcessing)
            return QStringLiteral("Everything stays on your local AI server. Cloud providers are never used.");
        switch (engine) {
        case CorvaneAIEngine::smart:
            return QStringLiteral(
                "Recommended. Your best connected provider answers; when it can't, Tessaly automatically fails "
                "over to the next one.");
        case CorvaneAIEngine::apple:
            return QStringLiteral(
                "On-Device Intelligence is not available on this computer, so your connected providers answer.");
        case CorvaneAIEngine::gemini:
            return QStringLiteral("Gemini answers first; your other connected providers are the fallbacks.");
        case CorvaneAIEngine::custom: break;
        }
        return QStringLiteral(
            "Your selected provider answers first; your other connected providers are the fallbacks.");
    }
    if (privateProcessing)
        return QStringLiteral(
            "Everything stays on this device (On-Device Intelligence) or your local AI server. Cloud "
            "providers are never used.");
    switch (engine) {
    case CorvaneAIEngine::smart:
        return QStringLiteral(
            "Recommended. On-Device Intelligence answers on-device whenever the request fits; "
            "otherwise Tessaly automatically fails over to your best connected provider.");
    case CorvaneAIEngine::apple:
        return QStringLiteral(
            "On-Device Intelligence first for privacy, then your connected providers only if it "
            "can't answer.");
    case CorvaneAIEngine::gemini:
        return QStringLiteral(
            "Gemini answers first; On-Device Intelligence and your other providers are the fallbacks.");
    case CorvaneAIEngine::custom: break;
    }
    return QStringLiteral(
        "Your selected provider answers first; On-Device Intelligence and other connected providers "
        "are the fallbacks.");
}

std::optional<KeyLine> geminiKeyLine(CorvaneAIEngine engine, const CorvaneAIKeys& keys) {
    if (engine != CorvaneAIEngine::smart && engine != CorvaneAIEngine::gemini) return std::nullopt;
    if (!keys.key(CorvaneProvider::googleGemini).isEmpty())
        return KeyLine{QStringLiteral("Google Gemini API key ready"), QStringLiteral("checkmark.circle.fill")};
    return KeyLine{QStringLiteral("Add a Google Gemini API key under Providers"), QStringLiteral("key")};
}

OnDeviceState onDeviceState() {
    const auto reason = TSAppleIntelligence::unavailableReason();
    if (!reason) {
        return {true, QStringLiteral("Ready. Runs privately on this device with a ") +
                          QLocale().toString(TSAppleIntelligence::contextSize()) +
                          QStringLiteral("-token window, so Tessaly keeps chats compact and hands very long requests "
                                         "to a connected provider.")};
    }
    if (!TSAppleIntelligence::isSupported())
        return {false,
                QStringLiteral(
                    "Not available on this computer. Tessaly answers with the providers and local AI servers you "
                    "connect."),
                false};
    return {false, reason->isEmpty() ? QStringLiteral("Not available.") : *reason};
}

QString emptyPlanText() {
    return TSAppleIntelligence::isSupported()
               ? QStringLiteral("No AI is available yet. Turn on On-Device Intelligence or connect a provider.")
               : QStringLiteral("No AI is available yet. Connect a provider or a local AI server under Providers.");
}

QString routeDetail(const CorvaneRoute& route, const CorvaneAISettings& settings) {
    const auto provider = route.asProvider();
    if (!provider) return QStringLiteral("On-device · private");
    return settings.storedModel(*provider) + QStringLiteral(" · ") +
           (corvane::isLocal(*provider) ? QStringLiteral("local") : QStringLiteral("cloud"));
}

QString routeSymbol(const CorvaneRoute& route) {
    const auto provider = route.asProvider();
    return provider ? corvane::symbolName(*provider) : QStringLiteral("lock.shield");
}

QString maskedKey(const QString& key) {
    if (key.size() < 16) return QString(8, QChar(0x2022));
    return key.left(4) + QChar(0x2026) + key.right(4);
}

QString consentText(std::optional<bool> consent) {
    if (!consent)
        return QStringLiteral("Cloud AI: not asked yet. Tessaly asks before the first request to a cloud provider.");
    if (*consent)
        return QStringLiteral("Cloud AI: allowed. Private details are masked before a request leaves this device.");
    return QStringLiteral("Cloud AI: not allowed. Only On-Device Intelligence and local servers answer.");
}

QString catalogCountText(int count) { return QString::number(count) + QStringLiteral(" models"); }

QString catalogAgeText(const std::optional<QDateTime>& updatedAt, const QDateTime& now) {
    if (!updatedAt) return QStringLiteral("Built-in list");
    return QStringLiteral("Updated ") + ts::Formatters::relativeDate(*updatedAt, now);
}

QStringList modelOptions(const QStringList& fetched, const QStringList& cached, const QStringList& builtIn,
                         const QString& selected) {
    QStringList list = !fetched.isEmpty() ? fetched : !cached.isEmpty() ? cached : builtIn;
    if (!list.contains(selected)) list.prepend(selected);
    return list;
}

QString shortModelName(const QString& model) {
    const QStringList pieces = model.split(u'/', Qt::SkipEmptyParts);
    return pieces.isEmpty() ? model : pieces.last();
}

QString modelCaption(int count, const std::optional<QDateTime>& updatedAt, const QDateTime& now, bool localServer) {
    if (!updatedAt)
        return QString::number(count) + (localServer ? QStringLiteral(" recommended models · connect to the server to "
                                                                      "load its models")
                                                     : QStringLiteral(" recommended models · add a key to load the "
                                                                      "live list"));
    return QString::number(count) + QStringLiteral(" live model") + (count == 1 ? QString() : QStringLiteral("s")) +
           QStringLiteral(" · updated ") + ts::Formatters::relativeDate(*updatedAt, now);
}

QString keyPlaceholder(CorvaneProvider provider) {
    using P = CorvaneProvider;
    switch (provider) {
    case P::openAI: return QStringLiteral("sk-proj-... or sk-...");
    case P::anthropic: return QStringLiteral("sk-ant-...");
    case P::googleGemini: return QStringLiteral("AIza...");
    case P::groq: return QStringLiteral("gsk_...");
    case P::togetherAI: return QStringLiteral("Enter Together AI key");
    case P::openRouter: return QStringLiteral("sk-or-...");
    case P::huggingFace: return QStringLiteral("hf_...");
    case P::ollamaLocal: return QStringLiteral("Ollama Cloud API key...");
    case P::lmStudio: return QStringLiteral("lm-studio-... (optional)");
    default: return QStringLiteral("Enter API key");
    }
}

QString keyPageLabel(CorvaneProvider provider) {
    QString page = corvane::keyPageURL(provider);
    page.remove(QStringLiteral("https://"));
    while (page.startsWith(u'/')) page.remove(0, 1);
    while (page.endsWith(u'/')) page.chop(1);
    return QStringLiteral("Get your API key → ") + page;
}

Ratings ratings(CorvaneProvider provider) {
    static const Ratings table[] = {{4, 5}, {3, 5}, {4, 4}, {5, 4}, {4, 3}, {3, 3}, {2, 2},
                                    {4, 4}, {3, 4}, {4, 4}, {3, 5}, {5, 4}, {3, 3}, {3, 3}};
    return table[static_cast<int>(provider)];
}

QColor groupColor(CorvaneProvider provider) {
    for (CorvaneProviderCategory category : categoriesInOrder())
        for (CorvaneProvider each : corvane::inCategory(category))
            if (each == provider) return categoryLook(category).color;
    return design::systemOrange();
}

bool isWebPage(const QUrl& url) { return url.isValid() && (url.scheme() == u"https" || url.scheme() == u"http"); }

namespace {
const QString kTemperatureKey = QStringLiteral("tessaly_llm_temperature");
const QString kMaxTokensKey = QStringLiteral("tessaly_llm_max_tokens");
const QString kTopPKey = QStringLiteral("tessaly_llm_top_p");
const QString kTimeoutKey = QStringLiteral("tessaly_llm_timeout");
}  // namespace

GenerationParameters GenerationParameters::load(const ts::Preferences& preferences) {
    GenerationParameters p;
    p.temperature = preferences.doubleValue(kTemperatureKey, p.temperature);
    p.maxTokens = preferences.integerValue(kMaxTokensKey, p.maxTokens);
    p.topP = preferences.doubleValue(kTopPKey, p.topP);
    p.timeout = preferences.integerValue(kTimeoutKey, p.timeout);
    return p;
}

void GenerationParameters::save(ts::Preferences& preferences) const {
    preferences.set(kTemperatureKey, temperature);
    preferences.set(kMaxTokensKey, maxTokens);
    preferences.set(kTopPKey, topP);
    preferences.set(kTimeoutKey, timeout);
}

QList<GenerationPreset> generationPresets() {
    return {
        {QStringLiteral("Default"), QStringLiteral("dial.medium"), design::systemBlue(), {0.7, 4096, 0.95, 120}},
        {QStringLiteral("Precise"), QStringLiteral("scope"), design::systemGreen(), {0.2, 4096, 0.9, 120}},
        {QStringLiteral("Creative"), QStringLiteral("paintbrush"), design::systemPurple(), {0.9, 4096, 0.98, 180}},
        {QStringLiteral("Fast"), QStringLiteral("bolt"), design::systemOrange(), {0.5, 2000, 0.9, 60}},
    };
}

QList<FreeProvider> freeProviders() {
    using P = CorvaneProvider;
    return {
        {QStringLiteral("Groq"), QStringLiteral("Free key · GPT-OSS 120B at ~500 tokens/s"),
         corvane::keyPageURL(P::groq)},
        {QStringLiteral("OpenRouter"), QStringLiteral("Free key · openrouter/free picks a free model"),
         corvane::keyPageURL(P::openRouter)},
        {QStringLiteral("HuggingFace"), QStringLiteral("Free monthly credits · GPT-OSS, GLM, Qwen"),
         corvane::keyPageURL(P::huggingFace)},
        {QStringLiteral("Together AI"), QStringLiteral("Pay-as-you-go · some free models"),
         corvane::keyPageURL(P::togetherAI)},
        {QStringLiteral("Ollama"), QStringLiteral("Free · runs on your computer"), corvane::keyPageURL(P::ollamaLocal)},
        {QStringLiteral("LM Studio"), QStringLiteral("Free · local, OpenAI-compatible server"),
         corvane::keyPageURL(P::lmStudio)},
    };
}

void resetToDefaults(LLMSettingsManager& settings, ts::Preferences& preferences) {
    settings.setAIEngine(CorvaneAIEngine::smart);
    settings.setAIPriority(CorvaneAIPriority::balanced);
    settings.setPrivateProcessing(false);
    const auto connected = settings.core().connectedProviders();
    settings.setSelectedProvider(connected.empty() ? CorvaneProvider::groq : connected.front());
    GenerationParameters{}.save(preferences);
    preferences.remove(QString::fromLatin1(CorvaneRedactor::kConsentKey));
}

void clearAllKeys(LLMSettingsManager& settings) {
    for (CorvaneProvider provider : ts::allCases<CorvaneProvider>()) settings.core().keys().setKey(QString(), provider);
    settings.core().bumpRevision();
    Q_EMIT settings.changed();
}

}  // namespace ts::aisettings

// ---- Provider tiles ----

ProviderGridModel::ProviderGridModel(CorvaneProviderCategory category, LLMSettingsManager& settings, QObject* parent)
    : QAbstractListModel(parent),
      m_category(category),
      m_settings(settings),
      m_providers(corvane::inCategory(category)) {
    const auto redraw = [this] {
        if (!m_providers.empty()) Q_EMIT dataChanged(index(0), index(rowCount() - 1));
    };
    connect(&settings, &LLMSettingsManager::changed, this, redraw);
    connect(&settings.core(), &CorvaneAISettings::changed, this, redraw);
}

int ProviderGridModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_providers.size());
}

QVariant ProviderGridModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) return {};
    const CorvaneProvider p = provider(index.row());
    switch (role) {
    case Qt::DisplayRole: return corvane::shortName(p);
    case Qt::ToolTipRole: return corvane::displayName(p);
    case providerRole: return static_cast<int>(p);
    case symbolRole: return corvane::symbolName(p);
    case selectedRole: return m_settings.selectedProvider() == p;
    case hasKeyRole: return !m_settings.core().keys().key(p).isEmpty();
    case checkRole: {
        const auto connected = m_settings.core().connectedProviders();
        return std::find(connected.begin(), connected.end(), p) != connected.end();
    }
    case freeRole: return corvane::hasFreeTier(p);
    default: return {};
    }
}

// ---- Answer order ----

AnswerOrderModel::AnswerOrderModel(CorvaneAIClient& client, QObject* parent)
    : QAbstractListModel(parent), m_client(client) {
    refresh();
}

void AnswerOrderModel::refresh() {
    beginResetModel();
    m_routes.clear();
    for (const CorvaneRouteStep& step :
         m_client.planRoutes(QString(), std::nullopt, CorvaneAITask::standard, std::nullopt, std::nullopt, true))
        m_routes.append(step.route);
    endResetModel();
}

int AnswerOrderModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(m_routes.size()); }

QVariant AnswerOrderModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) return {};
    const CorvaneRoute& route = m_routes.at(index.row());
    switch (role) {
    case Qt::DisplayRole: return route.name();
    case detailRole: return ts::aisettings::routeDetail(route, m_client.settings());
    case symbolRole: return ts::aisettings::routeSymbol(route);
    default: return {};
    }
}

// ---- Catalogue rows ----

CatalogRowsModel::CatalogRowsModel(LLMSettingsManager& settings, QObject* parent)
    : QAbstractListModel(parent), m_settings(settings) {
    refresh();
}

void CatalogRowsModel::refresh() {
    beginResetModel();
    m_providers = m_settings.core().connectedProviders();
    endResetModel();
}

int CatalogRowsModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_providers.size());
}

QVariant CatalogRowsModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) return {};
    const CorvaneProvider p = m_providers.at(static_cast<size_t>(index.row()));
    switch (role) {
    case Qt::DisplayRole: return corvane::shortName(p);
    case symbolRole: return corvane::symbolName(p);
    case colorRole: return ts::design::namedColor(corvane::colorName(p), QPalette());
    case countRole: {
        const QStringList cached = m_settings.catalog().cachedModels(p);
        return ts::aisettings::catalogCountText(
            static_cast<int>(cached.isEmpty() ? corvane::recommendedModels(p).size() : cached.size()));
    }
    case ageRole:
        return ts::aisettings::catalogAgeText(m_settings.catalog().updatedAt(p),
                                              m_now.isValid() ? m_now : QDateTime::currentDateTimeUtc());
    case pageRole: {
        const QUrl page(corvane::modelsPageURL(p), QUrl::StrictMode);
        const bool web = page.isValid() && (page.scheme() == u"https" || page.scheme() == u"http");
        return web ? page : QUrl();
    }
    default: return {};
    }
}

// ---- Discovered servers ----

DiscoveredServersModel::DiscoveredServersModel(LocalLLMDiscovery& discovery, CorvaneProvider provider, QObject* parent)
    : QAbstractListModel(parent), m_discovery(discovery), m_provider(provider) {
    connect(&discovery, &LocalLLMDiscovery::changed, this, &DiscoveredServersModel::refresh);
    refresh();
}

void DiscoveredServersModel::refresh() {
    QList<int> rows;
    const auto& servers = m_discovery.discoveredServers();
    for (int i = 0; i < servers.size(); ++i)
        if (servers.at(i).provider == m_provider) rows.append(i);
    if (rows == m_rows) {
        if (!m_rows.isEmpty()) Q_EMIT dataChanged(index(0), index(rowCount() - 1));
        return;
    }
    beginResetModel();
    m_rows = rows;
    endResetModel();
}

int DiscoveredServersModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant DiscoveredServersModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) return {};
    const auto& servers = m_discovery.discoveredServers();
    if (m_rows.at(index.row()) >= servers.size()) return {};
    const DiscoveredServer& server = servers.at(m_rows.at(index.row()));
    const auto& active = m_discovery.activeServer(m_provider);
    // The check mark follows the address, whichever record is the active one.
    const bool isActive = active && active->host == server.host && active->port == server.port;
    switch (role) {
    case Qt::DisplayRole:
        return QString(server.displayName() + QStringLiteral(" — ") + server.host + u':' +
                       QString::number(server.port) + QStringLiteral(" · ") + QString::number(server.latencyMs) +
                       QStringLiteral(" ms") + (isActive ? QStringLiteral("  ✓") : QString()));
    case activeRole: return isActive;
    case nameRole: return server.displayName();
    case detailRole:
        return QString(server.host + u':' + QString::number(server.port) + QStringLiteral(" • ") +
                       QString::number(server.latencyMs) + QStringLiteral("ms"));
    case reachableRole: return server.isReachable;
    default: return {};
    }
}

namespace ts::aisettings {

QString localServerProblem(const QString& host, const QString& port) {
    const auto isHost = [](const QString& name) {
        if (name.isEmpty() || name.contains(u' ') || name.contains(u'/')) return false;
        QString bare = name;
        if (bare.startsWith(u'[') && bare.endsWith(u']')) bare = bare.mid(1, bare.size() - 2);
        if (!QHostAddress(bare).isNull()) return true;
        const QUrl url(QStringLiteral("http://") + name);
        return !name.contains(u':') && url.isValid() && !url.host().isEmpty();
    };
    if (!isHost(host)) return QStringLiteral("Enter a host name or an address, for example 192.168.1.20 or [fd00::7].");
    bool ok = port.isEmpty();
    const int number = port.isEmpty() ? 0 : port.toInt(&ok);
    if (!ok || (!port.isEmpty() && (number < 1 || number > 65535)))
        return QStringLiteral("The port must be a number from 1 to 65535.");
    return {};
}

void saveCustomHostAndPort(ts::Preferences& preferences, CorvaneProvider provider, const QString& host,
                           const QString& port) {
    preferences.set(LocalLLMDiscovery::customHostKey(provider), host.trimmed());
    bool whole = !port.isEmpty();
    for (qsizetype i = 0; i < port.size() && whole; ++i)
        whole = port.at(i).isDigit() || (i == 0 && (port.at(i) == u'+' || port.at(i) == u'-') && port.size() > 1);
    const qint64 number = whole ? port.toLongLong(&whole) : 0;
    if (whole && number > 0)
        preferences.set(LocalLLMDiscovery::customPortKey(provider), number);
    else
        preferences.remove(LocalLLMDiscovery::customPortKey(provider));
}

QCoro::Task<std::optional<QString>> storeProviderKey(LLMSettingsManager* settings, QString key,
                                                     CorvaneProvider provider) {
    const QString trimmed = key.trimmed();
    if (trimmed.isEmpty()) co_return QStringLiteral("Enter a key to save.");
    QPointer<LLMSettingsManager> alive(settings);
    const CorvaneAIKeys keys = settings->core().keys();
    QFuture<ts::KeychainResult> writing = keys.setKeyConfirmed(trimmed, provider);
    const ts::KeychainResult result = co_await writing;
    if (!result.ok()) {
        const QString why = result.status == ts::KeychainStatus::locked ? QStringLiteral("the keyring is locked")
                            : result.status == ts::KeychainStatus::unavailable
                                ? QStringLiteral("no keyring answers")
                                : QStringLiteral("the keyring refused it");
        co_return QStringLiteral("The key was not saved: ") + why +
            QStringLiteral(". Unlock or start the keyring, then save again.");
    }
    if (alive) {
        alive->core().bumpRevision();
        Q_EMIT alive->changed();
    }
    co_return std::nullopt;
}

}  // namespace ts::aisettings

#include "moc_LLMSettingsComponents.cpp"
