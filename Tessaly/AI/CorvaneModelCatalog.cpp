/*
 * Fetches model lists and keeps them in the preferences, with an in-memory copy of each fetch
 * date. A refresh works out the key and base URL, sends the request, parses a 200 reply and stores
 * the result, while the refreshing set marks the provider as busy. Both the start and the end of
 * that mark are announced with changed(), as is a store. Refreshing everything runs these fetches
 * one at a time.
 */
#include "Tessaly/AI/CorvaneModelCatalog.h"

#include "System/Preferences/Preferences.h"
#include "Tessaly/AI/CorvaneAISettings.h"
#include "Tessaly/AI/CorvaneAITransport.h"
#include "Tessaly/AI/CorvaneModelList.h"
#include "Tessaly/AI/CorvaneRequestBuilder.h"

#include <QPointer>

QString CorvaneModelCatalog::cacheKey(CorvaneProvider provider) {
    return QStringLiteral("llm_models_cache_") + corvane::displayName(provider);
}

QString CorvaneModelCatalog::cacheDateKey(CorvaneProvider provider) {
    return QStringLiteral("llm_models_cache_date_") + corvane::displayName(provider);
}

CorvaneModelCatalog& CorvaneModelCatalog::shared() {
    static CorvaneModelCatalog* catalog =
        new CorvaneModelCatalog(ts::Preferences::standard(),
                                std::make_unique<CorvaneNetworkTransport>(nullptr, CorvaneTransportLimits::probes()));
    return *catalog;
}

CorvaneModelCatalog::CorvaneModelCatalog(ts::Preferences& preferences, std::unique_ptr<CorvaneAITransport> transport,
                                         QObject* parent)
    : QObject(parent), m_preferences(preferences), m_transport(std::move(transport)) {}

CorvaneModelCatalog::~CorvaneModelCatalog() = default;

QStringList CorvaneModelCatalog::cachedModels(CorvaneProvider provider) const {
    return m_preferences.stringArray(cacheKey(provider)).value_or(QStringList());
}

std::optional<QDateTime> CorvaneModelCatalog::updatedAt(CorvaneProvider provider) const {
    if (const auto it = m_updatedAt.find(provider); it != m_updatedAt.end()) return it->second;
    return m_preferences.dateValue(cacheDateKey(provider));
}

void CorvaneModelCatalog::store(const QStringList& models, CorvaneProvider provider) {
    // An empty result must not overwrite the last good list, nor its date, which would otherwise
    // make the provider look fresh for a day.
    if (models.isEmpty()) return;
    const QDateTime at = now();
    m_preferences.set(cacheKey(provider), models);
    m_preferences.set(cacheDateKey(provider), at);
    m_updatedAt[provider] = at;
    Q_EMIT changed();
}

QCoro::Task<QStringList> CorvaneModelCatalog::refresh(CorvaneProvider provider, CorvaneAISettings* settings) {
    QString key;
    std::optional<QString> baseURL;
    if (corvane::isLocal(provider)) {
        baseURL = QString();
        if (CorvaneTSHost* host = settings ? settings->host() : nullptr) {
            const CorvaneTSHost::LocalServer server = host->localServer(provider, settings->preferences());
            baseURL = server.baseURL;
            key = server.key;
        }
    }
    if (key.isEmpty() && settings) key = settings->keys().key(provider);
    // Only a local server may go on without a key. This return comes before the busy mark, so no
    // changed() is emitted.
    if (!corvane::isLocal(provider) && key.isEmpty()) co_return QStringList();

    CorvaneProviderRequest request;
    try {
        request = corvane::makeModelListRequest(provider, key, baseURL);
    } catch (const CorvaneAIRequestError&) {
        co_return QStringList();
    }

    // The catalogue may be destroyed while the reply is awaited, so members are touched again only
    // after this pointer is checked. The settings are not used past the await.
    QPointer<CorvaneModelCatalog> self(this);
    m_refreshing.insert(provider);
    Q_EMIT changed();
    std::optional<CorvaneHTTPResponse> response;
    try {
        response = co_await m_transport->send(std::move(request), ts::CancellationToken());
    } catch (...) {
        // Transport errors and anything else end in an empty list.
    }
    if (!self) co_return QStringList();
    QStringList models;
    // Any other status, like a transport error, leaves the list empty and the stored one
    // untouched.
    if (response && response->statusCode == 200) {
        models = corvane::parseModelList(response->body, provider);
        // The provider is still marked as refreshing when store() emits its changed(); the one
        // after the erase shows the finished state.
        store(models, provider);
    }
    m_refreshing.erase(provider);
    Q_EMIT changed();
    co_return models;
}

QCoro::Task<void> CorvaneModelCatalog::refreshAll(bool force, CorvaneAISettings* settings) {
    if (!settings) co_return;
    QPointer<CorvaneModelCatalog> self(this);
    QPointer<CorvaneAISettings> guard(settings);
    for (CorvaneProvider provider : settings->connectedProviders()) {
        // Each awaited refresh gives other code a chance to delete either object, so both are
        // checked again before every provider.
        if (!self || !guard) co_return;
        if (!force) {
            const auto at = updatedAt(provider);
            // A list fetched 86,399 seconds ago is skipped and one fetched 86,400 seconds ago is
            // fetched again; a provider without a date is always fetched.
            if (at && at->secsTo(now()) < kStaleAfterSeconds) continue;
        }
        co_await refresh(provider, settings);
    }
}

#include "moc_CorvaneModelCatalog.cpp"
