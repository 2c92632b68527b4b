#pragma once
// The AI engine's user choices: the engine that decides the routes, the speed-versus-
// quality priority, the selected provider, the providers opted in to, the model of
// each provider, and (through the key store) which providers are usable now. Stored
// in the standard preferences; API keys live in the Keychain.
#include "Tessaly/AI/CorvaneAIKeys.h"
#include "Tessaly/AI/CorvaneRoute.h"
#include "Tessaly/AI/CorvaneTSHost.h"

#include <QObject>
#include <QPointer>
#include <map>
#include <optional>
#include <set>
#include <vector>

namespace ts {
class Preferences;
}

class CorvaneAISettings : public QObject {
    Q_OBJECT
public:
    static constexpr const char* kEngineKey = "corvane.ai.engine";
    static constexpr const char* kPriorityKey = "corvane.ai.priority";
    static constexpr const char* kSelectedProviderKey = "selected_llm_provider";
    static constexpr const char* kOptInKey = "corvane.ai.optIn";
    static constexpr const char* kPrivateOnlyKey = "corvane.ai.privateOnly";
    static constexpr const char* kMigratedKey = "corvane.ai.migrated.v1";
    static QString modelKey(CorvaneProvider provider);  // "llm_model_" + display name

    static CorvaneAISettings& shared();
    // Settings on the given preferences (tests); keys under the bundle identifier.
    explicit CorvaneAISettings(ts::Preferences& preferences, QObject* parent = nullptr);

    // Launch: the host adapter, a key store that also finds the host's older key
    // names, then the one-time move of older settings.
    void configure(CorvaneTSHost* host, const CorvaneLegacySettings& legacy);

    CorvaneAIEngine engine() const { return m_engine; }
    void setEngine(CorvaneAIEngine engine);
    CorvaneAIPriority priority() const { return m_priority; }
    void setPriority(CorvaneAIPriority priority);
    CorvaneProvider selectedProvider() const { return m_selectedProvider; }
    // Choosing DeepSeek is its opt-in.
    void setSelectedProvider(CorvaneProvider provider);
    const std::set<CorvaneProvider>& optedIn() const { return m_optedIn; }
    bool isOptedIn(CorvaneProvider provider) const { return m_optedIn.count(provider) > 0; }
    // Opting out the selected provider moves the selection to Groq.
    void setOptIn(CorvaneProvider provider, bool on);
    int revision() const { return m_revision; }
    // After a key was stored or deleted: every AI view observing the settings refreshes.
    void bumpRevision();
    // The private-only switch, read afresh (no field holds it).
    bool privateOnly() const;

    CorvaneTSHost* host() const { return m_host.data(); }
    void setHost(CorvaneTSHost* host) { m_host = host; }
    const CorvaneAIKeys& keys() const { return m_keys; }
    void setKeys(CorvaneAIKeys keys);
    // keys().key(provider), kept in memory between requests: looked up again once the
    // keychain's answers in memory, any preference or the key store changed. On another
    // thread than the settings' own, always looked up.
    QString apiKey(CorvaneProvider provider) const;
    // What the kept keys stand on: it changes whenever a kept key may be out of date.
    struct KeyStamp {
        const ts::Keychain* keychain = nullptr;
        quint64 keychainGeneration = 0;
        const ts::Preferences* preferences = nullptr;
        quint64 preferencesGeneration = 0;
        bool operator==(const KeyStamp&) const = default;
    };
    KeyStamp keyStamp() const;

    // Trimmed; blank gives the provider's default model. Raises the revision.
    void setModel(const QString& model, CorvaneProvider provider);
    // The stored model resolved through the catalogue's renamed ids; the default when none.
    QString storedModel(CorvaneProvider provider) const;
    // Cloud providers with a key (apiKey), local servers that the host reports ready (asked
    // on every call); in catalogue order. Main thread only.
    std::vector<CorvaneProvider> connectedProviders() const;

    void migrateLegacySettings(const CorvaneLegacySettings& legacy);

    ts::Preferences& preferences() const { return m_preferences; }

Q_SIGNALS:
    void changed();

private:
    void writeOptIn();

    ts::Preferences& m_preferences;
    CorvaneAIEngine m_engine = CorvaneAIEngine::smart;
    CorvaneAIPriority m_priority = CorvaneAIPriority::balanced;
    CorvaneProvider m_selectedProvider = CorvaneProvider::groq;
    std::set<CorvaneProvider> m_optedIn;
    int m_revision = 0;
    QPointer<CorvaneTSHost> m_host;
    CorvaneAIKeys m_keys;
    // apiKey's answers and what they were derived from.
    struct KeyMemo {
        bool valid = false;
        const ts::Keychain* keychain = nullptr;
        quint64 keychainGeneration = 0;
        const ts::Preferences* preferences = nullptr;
        quint64 preferencesGeneration = 0;
        std::map<CorvaneProvider, QString> keys;
        std::optional<std::vector<CorvaneProvider>> connectedCloud;  // the cloud providers with a key
    };
    // The memo, emptied first when what it was derived from changed.
    KeyMemo& currentKeyMemo() const;
    QString memoKey(KeyMemo& memo, CorvaneProvider provider) const;
    mutable KeyMemo m_keyMemo;
};

namespace corvane {
// The launch step that configures the AI engine: creates the application's host adapter
// (kept for the whole run) with the local-server source, gives the shared settings a
// key store under the bundle identifier that also finds the adapter's older key names,
// and runs the one-time move of older settings. Returns the adapter.
CorvaneTSHost& configureAIHost(CorvaneTSHost::LocalServerSource localServers = {});
}  // namespace corvane
