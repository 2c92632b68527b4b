#pragma once
// The model behind the AI settings screens: mirrors of the engine's settings that the
// screens bind to, each change written through to the settings and the preference
// store (also under the older key names), the selected provider's model list, the
// refresh of every provider's model list, and a few questions the screens ask.
#include "Tessaly/AI/CorvaneProvider.h"
#include "Tessaly/AI/CorvaneRoute.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QStringList>
#include <map>

class CorvaneAISettings;
class CorvaneModelCatalog;
namespace ts {
class Preferences;
}

class LLMSettingsManager : public QObject {
    Q_OBJECT
public:
    static LLMSettingsManager& shared();
    LLMSettingsManager(CorvaneAISettings& core, CorvaneModelCatalog& catalog, ts::Preferences& preferences,
                       QObject* parent = nullptr);

    CorvaneAISettings& core() const { return m_core; }
    CorvaneModelCatalog& catalog() const { return m_catalog; }

    CorvaneProvider selectedProvider() const { return m_selectedProvider; }
    void setSelectedProvider(CorvaneProvider provider);
    QString selectedModel() const { return m_selectedModel; }
    void setSelectedModel(const QString& model);
    CorvaneAIEngine aiEngine() const { return m_aiEngine; }
    void setAIEngine(CorvaneAIEngine engine);
    CorvaneAIPriority aiPriority() const { return m_aiPriority; }
    void setAIPriority(CorvaneAIPriority priority);
    bool privateProcessing() const { return m_privateProcessing; }
    void setPrivateProcessing(bool on);

    const std::map<CorvaneProvider, QDateTime>& catalogUpdatedAt() const { return m_catalogUpdatedAt; }
    bool isRefreshingCatalogs() const { return m_isRefreshingCatalogs; }
    QDateTime lastSaveTime() const { return m_lastSaveTime; }
    const QStringList& fetchedModels() const { return m_fetchedModels; }
    const QStringList& fetchedLocalModels() const { return m_fetchedLocalModels; }
    bool isFetchingModels() const { return m_isFetchingModels; }

    // Loads the selected provider's model list (the cached list without a needed key).
    QCoro::Task<void> fetchModels();
    // Refreshes every connected provider's list; a second call while one runs returns at once.
    QCoro::Task<void> refreshCatalogs(bool force);

    // A cloud provider with a key, or a local server that answers (the engine's connected list).
    bool isSelectedProviderReady() const;
    // The configured host ("localhost" by default) and port of a local server; empty and 0 otherwise.
    QString customHost(CorvaneProvider provider) const;
    int customPort(CorvaneProvider provider) const;

    static QString settingsKeyPrefix();
    static QString ollamaUseCloudKey();

Q_SIGNALS:
    void changed();

private:
    CorvaneAISettings& m_core;
    CorvaneModelCatalog& m_catalog;
    ts::Preferences& m_preferences;
    CorvaneProvider m_selectedProvider;
    QString m_selectedModel;
    CorvaneAIEngine m_aiEngine;
    CorvaneAIPriority m_aiPriority;
    bool m_privateProcessing = false;
    std::map<CorvaneProvider, QDateTime> m_catalogUpdatedAt;
    bool m_isRefreshingCatalogs = false;
    QDateTime m_lastSaveTime;
    QStringList m_fetchedModels;
    QStringList m_fetchedLocalModels;
    bool m_isFetchingModels = false;
    quint64 m_fetches = 0;  // fetches asked for; the last one's answer is taken
};

namespace corvane {
// Presentation of a provider on the settings screens.
QString signupHint(CorvaneProvider provider);  // empty when there is none
bool hasFreeTier(CorvaneProvider provider);
// The design colour name of the provider's accent ("green", "primary" for the text colour).
QString colorName(CorvaneProvider provider);
}  // namespace corvane
