#pragma once
// Where the two local model servers (Ollama, LM Studio) are reached, and whether each
// answered its latest health check. The base URL comes from the saved connection
// mode, the saved custom host and port, the cloud or remote server configuration and
// whether an Ollama key is saved; the health check asks the server at that address
// for its model list. Network scanning and the connection screens build on this.
#include "System/Foundation/RawEnum.h"
#include "System/Preferences/Preferences.h"
#include "Tessaly/AI/CorvaneProvider.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>

class CorvaneAITransport;

// How one local provider is reached; stored as its title.
enum class LocalLLMConnectionMode { local, cloud, custom, combined };

template <>
struct ts::EnumTable<LocalLLMConnectionMode> {
    using M = LocalLLMConnectionMode;
    static constexpr std::array cases{
        EnumCase<M>{M::local, "Local", "Local"},
        EnumCase<M>{M::cloud, "Cloud", "Cloud"},
        EnumCase<M>{M::custom, "Custom Host", "Custom Host"},
        EnumCase<M>{M::combined, "Combined", "Combined"},
    };
};

// The address of a cloud or remote server of one local provider, stored as the bytes
// of a JSON object {"baseURL", "apiToken", "provider"}.
struct CloudServerConfig {
    QString baseURL;
    QString apiToken;  // always empty: the provider's saved key is used instead
    QString provider;  // the provider's display name

    static std::optional<CloudServerConfig> load(const ts::Preferences& preferences, const QString& key);
};

class LocalLLMDiscovery : public QObject {
    Q_OBJECT
public:
    // The saved key of a provider (empty when none).
    using KeyLookup = std::function<QString(CorvaneProvider)>;

    // Preference keys.
    static constexpr const char* kOllamaModeKey = "ollama_connection_mode";
    static constexpr const char* kLMStudioModeKey = "lmstudio_connection_mode";
    static constexpr const char* kOllamaCloudConfigKey = "ollama_cloud_config";
    static constexpr const char* kLMStudioCloudConfigKey = "lmstudio_cloud_config";
    static QString customHostKey(CorvaneProvider provider);  // "llm_custom_host_" + display name
    static QString customPortKey(CorvaneProvider provider);  // "llm_custom_port_" + display name
    // Settings of the Ollama cloud service: its API endpoint and its website address.
    static constexpr const char* kOllamaCloudEndpointKey = "corvane.endpoint.ollamaCloud";
    static constexpr const char* kOllamaWebsiteKey = "corvane.endpoint.ollamaWebsite";

    static constexpr int kOllamaPort = 11434;
    static constexpr int kLMStudioPort = 1234;

    // The one discovery object of the application (standard preferences); its health
    // timer runs from the first use.
    static LocalLLMDiscovery& shared();

    explicit LocalLLMDiscovery(ts::Preferences& preferences, QObject* parent = nullptr);
    ~LocalLLMDiscovery() override;

    // Installed at launch with the API-key store; without it no key is known.
    void setKeyLookup(KeyLookup lookup);
    void setTransportForTesting(std::unique_ptr<CorvaneAITransport> transport);

    bool ollamaHealthy() const { return m_ollamaHealthy; }
    bool lmStudioHealthy() const { return m_lmStudioHealthy; }
    bool isHealthy(CorvaneProvider provider) const;

    // Base URLs (scheme, host and port, no path); never empty.
    QString ollamaBaseURL() const;
    QString lmStudioBaseURL() const;
    // The base URL of ollamaLocal or lmStudio; empty for any other provider.
    QString baseURL(CorvaneProvider provider) const;

    LocalLLMConnectionMode mode(CorvaneProvider provider) const;
    // The saved host ("localhost" when none) and port (the provider's default when
    // none above 0 is saved).
    QString customHost(CorvaneProvider provider) const;
    int customPort(CorvaneProvider provider) const;
    QString ollamaCloudEndpoint() const;
    QString ollamaWebsite() const;

    // Asks the server at the provider's base URL for its model list (5-second
    // time-out) and records whether it answered with status 200.
    QCoro::Task<bool> checkHealth(CorvaneProvider provider);
    // Checks both servers now and then every 30 seconds.
    void startHealthTimer();

Q_SIGNALS:
    void changed();

private:
    QString key(CorvaneProvider provider) const;
    QString customURL(CorvaneProvider provider) const;
    void setHealthy(CorvaneProvider provider, bool healthy);

    ts::Preferences& m_preferences;
    KeyLookup m_keyLookup;
    std::unique_ptr<CorvaneAITransport> m_transport;
    QTimer m_healthTimer;
    bool m_ollamaHealthy = false;
    bool m_lmStudioHealthy = false;
};
