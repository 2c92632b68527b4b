#include "Tessaly/AISettings/LLMSettingsComponents.h"

#include "System/Foundation/Formatters.h"
#include "Tessaly/AI/CorvaneAIClient.h"
#include "Tessaly/AI/CorvaneAIKeys.h"
#include "Tessaly/AI/CorvaneAISettings.h"
#include "Tessaly/AI/CorvaneModelCatalog.h"
#include "Tessaly/AI/LLMSettingsManager.h"
#include "Tessaly/AI/TSAppleIntelligence.h"
#include "Tessaly/Design/DesignSystem.h"

#include <QLocale>
#include <QPalette>
#include <QUrl>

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

int readyCount(CorvaneProviderCategory category, const CorvaneAIKeys& keys) {
    int ready = 0;
    for (CorvaneProvider provider : corvane::inCategory(category))
        if (corvane::isLocal(provider) || !keys.key(provider).isEmpty()) ++ready;
    return ready;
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

QString privacyDescription(CorvaneAIEngine engine, bool privateProcessing) {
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
    return {false, reason->isEmpty() ? QStringLiteral("Not available.") : *reason};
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
    case checkRole: return !corvane::needsKey(p) || !m_settings.core().keys().key(p).isEmpty();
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
    case Qt::DisplayRole:
        return corvane::shortName(p);
    case symbolRole:
        return corvane::symbolName(p);
    case colorRole:
        return ts::design::namedColor(corvane::colorName(p), QPalette());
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
