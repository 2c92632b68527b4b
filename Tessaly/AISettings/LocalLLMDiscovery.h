#pragma once
// Where the two local model servers (Ollama, LM Studio) run. The discovery object
// probes one host and port, scans this machine's own private subnet when the user asks,
// reaches the Ollama cloud service or a remote LM Studio server, connects to the saved
// custom host, checks the active servers every 30 seconds and gives the AI engine the
// base URL of each provider.
//
// Probes, scans and health checks never send a key: a host on the local network is not
// trusted with it. The Ollama key goes only to the configured HTTPS base of the Ollama
// cloud service, the LM Studio key only to the remote LM Studio base the user gave.
#include "System/Foundation/Cancellation.h"
#include "System/Foundation/Json.h"
#include "System/Foundation/RawEnum.h"
#include "System/Preferences/Preferences.h"
#include "Tessaly/AI/CorvaneProvider.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QStringList>
#include <QTimer>
#include <QUuid>
#include <functional>
#include <memory>
#include <optional>

#include "Tessaly/AI/CorvaneAITransport.h"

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

    bool operator==(const CloudServerConfig&) const = default;
    static std::optional<CloudServerConfig> load(const ts::Preferences& preferences, const QString& key);
    static void save(const CloudServerConfig& config, ts::Preferences& preferences, const QString& key);
};

// One model a server lists.
struct LocalModelInfo {
    QString name;
    std::optional<qint64> size;
    std::optional<QString> quantization;
    std::optional<QString> family;
    std::optional<QString> parameterSize;
    std::optional<QString> format;
    std::optional<qint64> contextLength;
    std::optional<QString> state;

    const QString& id() const { return name; }
    bool operator==(const LocalModelInfo&) const = default;

    static std::optional<LocalModelInfo> fromOllamaModel(const QJsonObject& model);
    static std::optional<LocalModelInfo> fromLMStudioModel(const QJsonObject& model);
};
TS_JSON_FIELDS(LocalModelInfo, name, size, quantization, family, parameterSize, format, contextLength, state)

// One model server that answered a probe or a cloud or remote connection. Two records
// are equal when host, port and provider are.
struct DiscoveredServer {
    QUuid id = QUuid::createUuid();
    QString host;
    int port = 0;
    CorvaneProvider provider = CorvaneProvider::ollamaLocal;
    std::optional<QString> version;
    int modelCount = 0;
    QList<LocalModelInfo> models;
    int latencyMs = 0;
    bool isReachable = true;
    QDateTime lastChecked;
    // The base URL as the user gave it (scheme, port and path kept), for a remote server.
    std::optional<QString> endpoint;

    bool operator==(const DiscoveredServer& other) const {
        return host == other.host && port == other.port && provider == other.provider;
    }
    // "Ollama (This Device)" for the loopback host, else "Ollama @ host".
    QString displayName() const;
    // The endpoint when given; else "https://host" for port 443, "http://host:port" otherwise.
    QString baseURL() const;
};

// One IPv4 address of a network interface, as the scan reads them.
struct NetworkInterfaceAddress {
    QString name;
    QString ipv4;
};

class LocalLLMDiscovery : public QObject {
    Q_OBJECT
public:
    // The saved key of a provider (empty when none).
    using KeyLookup = std::function<QString(CorvaneProvider)>;
    using InterfaceLister = std::function<QList<NetworkInterfaceAddress>()>;

    // Preference keys.
    static constexpr const char* kOllamaModeKey = "ollama_connection_mode";
    static constexpr const char* kLMStudioModeKey = "lmstudio_connection_mode";
    static constexpr const char* kOllamaCloudConfigKey = "ollama_cloud_config";
    static constexpr const char* kLMStudioCloudConfigKey = "lmstudio_cloud_config";
    static constexpr const char* kOllamaCloudURLKey = "llm_ollama_cloud_url";
    static QString customHostKey(CorvaneProvider provider);  // "llm_custom_host_" + display name
    static QString customPortKey(CorvaneProvider provider);  // "llm_custom_port_" + display name
    // Settings of the Ollama cloud service: its API endpoint and its website address.
    static constexpr const char* kOllamaCloudEndpointKey = "corvane.endpoint.ollamaCloud";
    static constexpr const char* kOllamaWebsiteKey = "corvane.endpoint.ollamaWebsite";
    // The interface names (wildcards allowed) whose IPv4 address gives the subnet to scan.
    static constexpr const char* kScanInterfacesKey = "corvane.discovery.interfaces";

    static constexpr int kOllamaPort = 11434;
    static constexpr int kLMStudioPort = 1234;
    static constexpr int kMaxParallelProbes = 96;
    static constexpr int kMaxScanHosts = 256;
    static constexpr double kScanProbeTimeout = 5;
    static constexpr double kCustomHostProbeTimeout = 8;
    static constexpr double kHealthProbeTimeout = 5;
    // A probe of a server the user named or uses already sends a request that timed out
    // again, with twice the time, this many times: a busy machine answers late, and a
    // server given up on stays offline until the next check. A scan does not (most of
    // its addresses never answer).
    static constexpr int kSlowAnswerRetries = 2;
    static constexpr int kCloudTimeout = 10;
    static constexpr int kHealthIntervalMs = 30000;

    // The one discovery object of the application (standard preferences). Its first use
    // starts the health timer; the launch connects both providers once the key lookup is in.
    static LocalLLMDiscovery& shared();

    explicit LocalLLMDiscovery(ts::Preferences& preferences, QObject* parent = nullptr);
    ~LocalLLMDiscovery() override;

    // Installed at launch with the API-key store; without it no key is known.
    void setKeyLookup(KeyLookup lookup);
    void setInterfaceLister(InterfaceLister lister);
    void setTransportForTesting(std::unique_ptr<CorvaneAITransport> transport);
    void setScanPortsForTesting(int ollamaPort, int lmStudioPort);

    // Published state.
    const QList<DiscoveredServer>& discoveredServers() const { return m_discoveredServers; }
    bool isScanning() const { return m_scansRunning > 0; }
    double scanProgress() const { return m_scanProgress; }
    std::optional<QDateTime> lastScanDate() const { return m_lastScanDate; }
    LocalLLMConnectionMode ollamaMode() const { return m_ollamaMode; }
    LocalLLMConnectionMode lmStudioMode() const { return m_lmStudioMode; }
    LocalLLMConnectionMode mode(CorvaneProvider provider) const;
    const CloudServerConfig& ollamaCloudConfig() const { return m_ollamaCloudConfig; }
    const CloudServerConfig& lmStudioCloudConfig() const { return m_lmStudioCloudConfig; }
    const std::optional<DiscoveredServer>& activeOllamaServer() const { return m_activeOllama; }
    const std::optional<DiscoveredServer>& activeLMStudioServer() const { return m_activeLMStudio; }
    const std::optional<DiscoveredServer>& activeServer(CorvaneProvider provider) const;
    bool ollamaHealthy() const { return m_ollamaHealthy; }
    bool lmStudioHealthy() const { return m_lmStudioHealthy; }
    bool isHealthy(CorvaneProvider provider) const;
    const std::optional<QString>& ollamaVersion() const { return m_ollamaVersion; }
    const std::optional<QString>& lmStudioVersion() const { return m_lmStudioVersion; }

    // Each assignment writes its preference, also when the value does not change.
    void setMode(CorvaneProvider provider, LocalLLMConnectionMode mode);
    void setCloudConfig(CorvaneProvider provider, CloudServerConfig config);

    // The saved host ("localhost" when none) and port (the provider's default when none
    // from 1 to 65535 is saved).
    QString customHost(CorvaneProvider provider) const;
    int customPort(CorvaneProvider provider) const;
    QString ollamaCloudEndpoint() const;
    QString ollamaWebsite() const;

    // Base URLs (scheme, host and port, no path); never empty.
    QString ollamaBaseURL() const;
    QString lmStudioBaseURL() const;
    // The base URL of ollamaLocal or lmStudio; empty for any other provider.
    QString baseURL(CorvaneProvider provider) const;

    // The addresses a scan probes: the neighbours of this machine's address on the
    // configured interfaces and the common private addresses, kept only when they lie
    // in that subnet; empty when no interface has a private address.
    QStringList candidateHosts() const;

    // Asks one host and port whether a server of the provider answers there (no key sent).
    // A request that times out is sent again `slowRetries` times, each with twice the time
    // of the one before; a refused or broken connection is not.
    QCoro::Task<std::optional<DiscoveredServer>> probeServer(QString host, int port, CorvaneProvider provider,
                                                             double timeoutSeconds, ts::CancellationToken cancel = {},
                                                             int slowRetries = 0);
    // The version an Ollama server reports at base + "/api/version".
    QCoro::Task<std::optional<QString>> fetchVersion(QString baseURL, QString token, ts::CancellationToken cancel = {});

    // Probes every candidate host on the provider's port, at most kMaxParallelProbes at
    // once. Found servers are listed; none becomes active by itself: the user picks one.
    QCoro::Task<void> scan(CorvaneProvider provider);
    // The same over a given list of hosts (benchmarks and tests on the loopback range).
    QCoro::Task<void> scanHosts(CorvaneProvider provider, QStringList hosts);
    // Stops every running scan; probes in flight are aborted.
    void cancelScans();

    QCoro::Task<void> connectOllamaCloud();
    QCoro::Task<void> connectRemoteLMStudio();
    // Probes the saved host and port (this machine when none is saved).
    QCoro::Task<void> connectCustomHost(CorvaneProvider provider);
    // The saved custom host, then the cloud or remote server.
    QCoro::Task<void> autoConnect(CorvaneProvider provider);
    // Makes the server its provider's active one and saves its address as the custom host.
    void selectServer(const DiscoveredServer& server, CorvaneProvider provider);
    // Connects both providers by their saved modes, at once; ends when both have.
    QCoro::Task<void> connectSavedServers();
    // The health check of every timer tick: reconnects or re-probes by mode.
    QCoro::Task<void> restoreConnections();
    void startHealthTimer();

Q_SIGNALS:
    // Something the screens show changed: a mode, an address, the active server or its
    // models, the health, a scan's progress. A health check that finds what was there is silent.
    void changed();

private:
    struct ScanRun;
    struct Answer {
        CorvaneHTTPResponse response;
        int latencyMs = 0;
    };
    // The first of the URLs that answers with status 200, and how long it took (the
    // timed-out requests sent again as probeServer says).
    QCoro::Task<std::optional<Answer>> firstAnswer(QStringList urls, double timeoutSeconds, QString token,
                                                   ts::CancellationToken cancel, int slowRetries = 0);
    QCoro::Task<void> scanWorker(std::shared_ptr<ScanRun> run);
    QCoro::Task<void> connectByMode(CorvaneProvider provider);
    QCoro::Task<void> restoreConnection(CorvaneProvider provider);
    QString key(CorvaneProvider provider) const;
    QString customURL(CorvaneProvider provider) const;
    QString ollamaCloudURL() const;
    QStringList scanInterfacePatterns() const;
    void setHealthy(CorvaneProvider provider, bool healthy);
    quint64 beginConnect(CorvaneProvider provider);
    bool isNewestConnect(CorvaneProvider provider, quint64 attempt) const;
    void setActive(CorvaneProvider provider, std::optional<DiscoveredServer> server);
    void setVersion(CorvaneProvider provider, std::optional<QString> version);
    void recordFound(const DiscoveredServer& server);

    ts::Preferences& m_preferences;
    KeyLookup m_keyLookup;
    InterfaceLister m_interfaces;
    std::unique_ptr<CorvaneAITransport> m_transport;
    QTimer m_healthTimer;
    int m_ollamaPort = kOllamaPort;
    int m_lmStudioPort = kLMStudioPort;

    QList<DiscoveredServer> m_discoveredServers;
    int m_scansRunning = 0;
    double m_scanProgress = 0;
    std::optional<QDateTime> m_lastScanDate;
    QList<std::shared_ptr<ts::CancellationSource>> m_scanCancels;
    LocalLLMConnectionMode m_ollamaMode = LocalLLMConnectionMode::local;
    LocalLLMConnectionMode m_lmStudioMode = LocalLLMConnectionMode::local;
    CloudServerConfig m_ollamaCloudConfig;
    CloudServerConfig m_lmStudioCloudConfig;
    std::optional<DiscoveredServer> m_activeOllama;
    std::optional<DiscoveredServer> m_activeLMStudio;
    bool m_ollamaHealthy = false;
    bool m_lmStudioHealthy = false;
    // Connections asked for, per provider: only the newest one's answer is taken.
    quint64 m_ollamaConnects = 0;
    quint64 m_lmStudioConnects = 0;
    std::optional<QString> m_ollamaVersion;
    std::optional<QString> m_lmStudioVersion;
};
