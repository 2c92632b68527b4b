/*
 * Finds Ollama and LM Studio servers and keeps, for both, a connection mode, an active server, a
 * health flag and a version. Scans and connection attempts meet in the same HTTP probing; scans
 * fill the list of discovered servers, while a successful connection sets the active server, which
 * then decides the base URL before any saved host or cloud address. The work runs in coroutines
 * that can outlive the object, so they check a QPointer after a wait before touching members
 * again. Connection attempts are numbered per provider, and a late result of an older attempt is
 * dropped. Listeners learn of new state through changed(), and a timer repeats the check of both
 * providers.
 */
#include "Tessaly/AISettings/LocalLLMDiscovery.h"

#include "Tessaly/AI/CorvaneAITransport.h"
#include "Tessaly/Platform/TSAppLogger.h"

#include <QElapsedTimer>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkInterface>
#include <QPointer>
#include <QRegularExpression>
#include <QSet>
#include <QUrl>
#include <algorithm>
#include <cmath>
#include <limits>

namespace {

using P = CorvaneProvider;
using Mode = LocalLLMConnectionMode;

// Common private addresses, kept in a scan when they lie in this machine's subnet.
const QStringList& fallbackHosts() {
    // candidateHosts() keeps just the entries that share the first three octets with this machine,
    // so on a 10.0.1.x network the four 10.0.1 entries pass and the rest are dropped.
    static const QStringList hosts{
        QStringLiteral("192.168.1.1"),   QStringLiteral("192.168.1.2"),   QStringLiteral("192.168.1.3"),
        QStringLiteral("192.168.1.5"),   QStringLiteral("192.168.1.10"),  QStringLiteral("192.168.1.20"),
        QStringLiteral("192.168.1.50"),  QStringLiteral("192.168.1.100"), QStringLiteral("192.168.0.1"),
        QStringLiteral("192.168.0.2"),   QStringLiteral("192.168.0.3"),   QStringLiteral("192.168.0.5"),
        QStringLiteral("192.168.0.10"),  QStringLiteral("192.168.0.20"),  QStringLiteral("192.168.0.50"),
        QStringLiteral("192.168.0.100"), QStringLiteral("10.0.0.1"),      QStringLiteral("10.0.0.2"),
        QStringLiteral("10.0.0.5"),      QStringLiteral("10.0.0.10"),     QStringLiteral("10.0.0.50"),
        QStringLiteral("10.0.1.1"),      QStringLiteral("10.0.1.2"),      QStringLiteral("10.0.1.5"),
        QStringLiteral("10.0.1.10")};
    return hosts;
}

// Last octets probed around this machine's address (the gateway .1 is added apart).
QList<int> neighbourOctets() {
    // The list holds 70 octets: 49 from the loop (2 to 50) and 21 picked ones above. The order
    // matters, because candidateHosts() adds hosts in this order until its cap is reached, so low
    // octets are tried first.
    QList<int> octets;
    for (int i = 2; i <= 50; ++i) octets.append(i);
    octets << 51 << 55 << 60 << 64 << 65 << 75 << 80 << 90 << 99 << 100 << 101 << 102 << 110 << 120 << 128 << 150 << 175
           << 200 << 201 << 250 << 254;
    return octets;
}

// Addresses a scan may start from: the private ranges, and loopback (never an
// interface the default names match; tests point a scan at it).
bool isScannableAddress(const QHostAddress& address) {
    static const QList<QPair<QHostAddress, int>> ranges{
        QHostAddress::parseSubnet(QStringLiteral("10.0.0.0/8")),
        QHostAddress::parseSubnet(QStringLiteral("172.16.0.0/12")),
        QHostAddress::parseSubnet(QStringLiteral("192.168.0.0/16")),
        QHostAddress::parseSubnet(QStringLiteral("127.0.0.0/8")),
    };
    // The ranges are IPv4 subnets, and an address that failed to parse has no IPv4 protocol
    // either, so both IPv6 and unreadable input end here.
    if (address.protocol() != QAbstractSocket::IPv4Protocol) return false;
    for (const auto& range : ranges)
        if (address.isInSubnet(range)) return true;
    return false;
}

// The default interface lister. An interface with several IPv4 addresses gives several entries
// under the same name, which is why candidateHosts() needs a rule for which address wins.
QList<NetworkInterfaceAddress> systemInterfaces() {
    QList<NetworkInterfaceAddress> result;
    for (const QNetworkInterface& interface : QNetworkInterface::allInterfaces())
        for (const QNetworkAddressEntry& entry : interface.addressEntries())
            if (entry.ip().protocol() == QAbstractSocket::IPv4Protocol)
                result.append({interface.name(), entry.ip().toString()});
    return result;
}

// Keeps "absent or not a string" (nullopt) apart from "present but empty" (an empty string), so a
// reply with a number where text belongs counts as having no value.
std::optional<QString> textMember(const QJsonObject& object, const char* name) {
    const QJsonValue value = object.value(QLatin1String(name));
    if (!value.isString()) return std::nullopt;
    return value.toString();
}

// A whole JSON number that fits a signed 64-bit integer.
std::optional<qint64> wholeMember(const QJsonObject& object, const char* name) {
    const QJsonValue value = object.value(QLatin1String(name));
    if (!value.isDouble()) return std::nullopt;
    const double number = value.toDouble();
    // JSON numbers arrive as doubles, so a fraction has to be refused here: 4096.0 passes, while
    // 1.5 differs from its truncated 1 and gives nothing.
    if (!std::isfinite(number) || std::trunc(number) != number) return std::nullopt;
    // The limits are -2^63 and 2^63. The lower one fits a qint64 and is allowed, the upper one is
    // one too large and is refused with >=. Without this test the cast below would be undefined
    // for such values.
    if (number < -9.2233720368547758e18 || number >= 9.2233720368547758e18) return std::nullopt;
    return static_cast<qint64>(number);
}

// The models of a model-list reply: the array under `member` when every element is an
// object, each read by `read`; anything else gives no models.
QList<LocalModelInfo> modelsFromReply(const QByteArray& body, const char* member,
                                      std::optional<LocalModelInfo> (*read)(const QJsonObject&)) {
    const QJsonDocument doc = QJsonDocument::fromJson(body);
    if (!doc.isObject()) return {};
    const QJsonValue list = doc.object().value(QLatin1String(member));
    if (!list.isArray()) return {};
    QList<LocalModelInfo> models;
    for (const QJsonValue& element : list.toArray()) {
        // An element that is not an object voids the whole list, while an object that `read`
        // refuses is just left out. Three objects of which one lacks its name give two models; two
        // objects and a number give none.
        if (!element.isObject()) return {};
        if (auto model = read(element.toObject())) models.append(std::move(*model));
    }
    return models;
}

// Builds the GET used by probes, version queries and cloud connections. The transport takes whole
// seconds, so the timeout is rounded up and kept at 1 or more: 0.3 becomes 1 and 1.5 becomes 2. An
// empty token adds no Authorization header, which is how probes of local hosts go out without a
// key.
CorvaneProviderRequest getRequest(const QUrl& url, double timeoutSeconds, const QString& token) {
    CorvaneProviderRequest request;
    request.method = QByteArrayLiteral("GET");
    request.url = url;
    request.timeoutSeconds = std::max(1, static_cast<int>(std::ceil(timeoutSeconds)));
    if (!token.isEmpty()) request.setHeader("Authorization", "Bearer " + token.toUtf8());
    return request;
}

bool isLoopbackName(const QString& host) { return host == u"localhost" || host == u"127.0.0.1"; }

// Without brackets the colons of an IPv6 address would run into the port separator: "::1" becomes
// "[::1]", so that ":1234" can follow. A host that already starts with a bracket, a name or an
// IPv4 address is returned as it is.
QString hostForURL(const QString& host) {
    if (host.contains(u':') && !host.startsWith(u'[')) return u'[' + host + u']';  // an IPv6 address
    return host;
}

}  // namespace

// ---- Records ----

std::optional<CloudServerConfig> CloudServerConfig::load(const ts::Preferences& preferences, const QString& key) {
    // A missing value, broken JSON, a document that is not an object or a member that is not a
    // string all give nullopt, and the constructor then uses its default configuration in place of
    // a half-read one.
    const auto bytes = preferences.dataValue(key);
    if (!bytes) return std::nullopt;
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(*bytes, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject()) return std::nullopt;
    const QJsonObject o = doc.object();
    for (const char* member : {"baseURL", "apiToken", "provider"})
        if (!o.value(QLatin1String(member)).isString()) return std::nullopt;
    return CloudServerConfig{o.value(QStringLiteral("baseURL")).toString(),
                             o.value(QStringLiteral("apiToken")).toString(),
                             o.value(QStringLiteral("provider")).toString()};
}

// The token held in `config` is not written to the preferences. Its member still has to be in the
// record, because load() refuses a record in which one of the three members is not a string.
void CloudServerConfig::save(const CloudServerConfig& config, ts::Preferences& preferences, const QString& key) {
    const QJsonObject o{{QStringLiteral("baseURL"), config.baseURL},
                        {QStringLiteral("apiToken"), QString()},
                        {QStringLiteral("provider"), config.provider}};
    preferences.set(key, QJsonDocument(o).toJson(QJsonDocument::Compact));
}

// Reads one entry of Ollama's /api/tags reply. The name is the one required member: without it the
// entry is dropped, while a missing size or missing details leave those fields unset.
std::optional<LocalModelInfo> LocalModelInfo::fromOllamaModel(const QJsonObject& model) {
    const auto name = textMember(model, "name");
    if (!name) return std::nullopt;
    LocalModelInfo info;
    info.name = *name;
    info.size = wholeMember(model, "size");
    const QJsonValue details = model.value(QStringLiteral("details"));
    if (details.isObject()) {
        const QJsonObject d = details.toObject();
        info.quantization = textMember(d, "quantization_level");
        info.family = textMember(d, "family");
        info.parameterSize = textMember(d, "parameter_size");
        info.format = textMember(d, "format");
    }
    return info;
}

// Serves the replies of both LM Studio addresses, /api/v0/models and /v1/models. An entry that
// carries an "id" and nothing else still gives a model, with the other fields unset.
std::optional<LocalModelInfo> LocalModelInfo::fromLMStudioModel(const QJsonObject& model) {
    const auto id = textMember(model, "id");
    if (!id) return std::nullopt;
    LocalModelInfo info;
    info.name = *id;
    info.quantization = textMember(model, "quantization");
    info.family = textMember(model, "arch");
    info.format = textMember(model, "compatibility_type");
    info.state = textMember(model, "state");
    info.contextLength = wholeMember(model, "max_context_length");
    return info;
}

QString DiscoveredServer::displayName() const {
    const QString name = corvane::shortName(provider);
    if (isLoopbackName(host)) return name + QStringLiteral(" (This Device)");
    return name + QStringLiteral(" @ ") + host;
}

QString DiscoveredServer::baseURL() const {
    // Cloud and remote connections store the address they used as the endpoint, and it wins
    // because host and port alone cannot give back its scheme or path. A record from a plain probe
    // has host and port, so its address is put together below.
    if (endpoint && !endpoint->isEmpty()) return *endpoint;
    // Port 443 is taken to mean HTTPS and is left out of the address; other ports give plain http
    // with the port written out.
    if (port == 443) return QStringLiteral("https://") + hostForURL(host);
    return QStringLiteral("http://") + hostForURL(host) + u':' + QString::number(port);
}

// ---- The discovery object ----

struct LocalLLMDiscovery::ScanRun {
    CorvaneProvider provider;
    int port = 0;
    QStringList hosts;
    // Index of the next host to hand out, shared by the workers of one scan. It runs ahead of
    // `finished` while probes are under way: with next at 10 and finished at 6, four hosts are
    // being probed.
    qsizetype next = 0;
    int finished = 0;
    std::shared_ptr<ts::CancellationSource> cancel;
};

// Creates the instance on first use, over the standard preferences, and starts its health timer.
// The constructor does not start the timer, so an instance built directly makes no periodic
// requests until startHealthTimer() is called.
LocalLLMDiscovery& LocalLLMDiscovery::shared() {
    static LocalLLMDiscovery* instance = [] {
        auto* d = new LocalLLMDiscovery(ts::Preferences::standard());
        d->startHealthTimer();
        return d;
    }();
    return *instance;
}

// Restores modes and cloud configurations but connects to nothing. m_preferences has to be set in
// the initializer list, since the body reads stored values and ollamaCloudEndpoint() does so as
// well.
LocalLLMDiscovery::LocalLLMDiscovery(ts::Preferences& preferences, QObject* parent)
    : QObject(parent),
      m_preferences(preferences),
      m_interfaces(systemInterfaces),
      m_transport(std::make_unique<CorvaneNetworkTransport>(nullptr, CorvaneTransportLimits::probes())) {
    const auto readMode = [&](const char* key) {
        return ts::enumFromRawOr(m_preferences.stringValue(QString::fromLatin1(key)).value_or(QString()), Mode::local);
    };
    m_ollamaMode = readMode(kOllamaModeKey);
    m_lmStudioMode = readMode(kLMStudioModeKey);
    // Without a usable stored record the Ollama configuration starts with the cloud endpoint as
    // its base, whereas LM Studio starts with an empty base, which connectRemoteLMStudio() reads
    // as "no remote address configured".
    m_ollamaCloudConfig =
        CloudServerConfig::load(m_preferences, QString::fromLatin1(kOllamaCloudConfigKey))
            .value_or(CloudServerConfig{ollamaCloudEndpoint(), {}, corvane::displayName(P::ollamaLocal)});
    m_lmStudioCloudConfig = CloudServerConfig::load(m_preferences, QString::fromLatin1(kLMStudioCloudConfigKey))
                                .value_or(CloudServerConfig{{}, {}, corvane::displayName(P::lmStudio)});
    m_healthTimer.setInterval(kHealthIntervalMs);
    // The returned task is dropped on purpose of the call's shape: QCoro coroutines start at once
    // and run on without their task object, so the timer slot returns while the checks continue.
    connect(&m_healthTimer, &QTimer::timeout, this, [this] { restoreConnections(); });
}

// Workers of a running scan would otherwise go on to the next host. Coroutines still waiting at
// this point find their QPointer empty when they resume and return without touching members.
LocalLLMDiscovery::~LocalLLMDiscovery() { cancelScans(); }

void LocalLLMDiscovery::setKeyLookup(KeyLookup lookup) { m_keyLookup = std::move(lookup); }
void LocalLLMDiscovery::setInterfaceLister(InterfaceLister lister) { m_interfaces = std::move(lister); }

void LocalLLMDiscovery::setTransportForTesting(std::unique_ptr<CorvaneAITransport> transport) {
    m_transport = std::move(transport);
}

// Changes just the ports that scans probe. customPort() and the localhost fallbacks of the base
// URLs keep the built-in constants.
void LocalLLMDiscovery::setScanPortsForTesting(int ollamaPort, int lmStudioPort) {
    m_ollamaPort = ollamaPort;
    m_lmStudioPort = lmStudioPort;
}

// The preference key contains the provider's display name, so a changed display name would leave a
// saved host behind under its old key. The port key below is built the same way.
QString LocalLLMDiscovery::customHostKey(CorvaneProvider provider) {
    return QStringLiteral("llm_custom_host_") + corvane::displayName(provider);
}

QString LocalLLMDiscovery::customPortKey(CorvaneProvider provider) {
    return QStringLiteral("llm_custom_port_") + corvane::displayName(provider);
}

// Anything other than LM Studio is answered with Ollama's value, as in activeServer() and the
// setters below, so callers have to pass one of the two local providers. isHealthy() differs and
// answers false for other providers.
LocalLLMConnectionMode LocalLLMDiscovery::mode(CorvaneProvider provider) const {
    return provider == P::lmStudio ? m_lmStudioMode : m_ollamaMode;
}

const std::optional<DiscoveredServer>& LocalLLMDiscovery::activeServer(CorvaneProvider provider) const {
    return provider == P::lmStudio ? m_activeLMStudio : m_activeOllama;
}

bool LocalLLMDiscovery::isHealthy(CorvaneProvider provider) const {
    if (provider == P::ollamaLocal) return m_ollamaHealthy;
    if (provider == P::lmStudio) return m_lmStudioHealthy;
    return false;
}

// Stores and announces the mode but starts no connection itself. An active server stays in place,
// and keeps deciding the base URL, until a later connection attempt replaces or clears it.
void LocalLLMDiscovery::setMode(CorvaneProvider provider, LocalLLMConnectionMode mode) {
    (provider == P::lmStudio ? m_lmStudioMode : m_ollamaMode) = mode;
    m_preferences.set(QString::fromLatin1(provider == P::lmStudio ? kLMStudioModeKey : kOllamaModeKey),
                      ts::rawValue(mode));
    Q_EMIT changed();
}

// The copy in memory keeps the token of `config`, the saved one does not, so after a restart the
// configuration comes back without it.
void LocalLLMDiscovery::setCloudConfig(CorvaneProvider provider, CloudServerConfig config) {
    const bool lm = provider == P::lmStudio;
    (lm ? m_lmStudioCloudConfig : m_ollamaCloudConfig) = config;
    CloudServerConfig::save(config, m_preferences,
                            QString::fromLatin1(lm ? kLMStudioCloudConfigKey : kOllamaCloudConfigKey));
    Q_EMIT changed();
}

// A saved host that is blank after trimming counts as none and reads as "localhost", so callers
// can put the result straight into an address.
QString LocalLLMDiscovery::customHost(CorvaneProvider provider) const {
    const QString host = m_preferences.stringValue(customHostKey(provider)).value_or(QString()).trimmed();
    return host.isEmpty() ? QStringLiteral("localhost") : host;
}

int LocalLLMDiscovery::customPort(CorvaneProvider provider) const {
    const qint64 port = m_preferences.integerValue(customPortKey(provider)).value_or(0);
    // The stored value is checked as a 64-bit number before it is narrowed: 8080 is used, while 0,
    // -1 and 70000 fall back to the provider's default port.
    if (port > 0 && port <= 65535) return int(port);
    return provider == P::lmStudio ? kLMStudioPort : kOllamaPort;
}

QString LocalLLMDiscovery::ollamaCloudEndpoint() const {
    const QString value =
        m_preferences.stringValue(QString::fromLatin1(kOllamaCloudEndpointKey)).value_or(QString()).trimmed();
    return value.isEmpty() ? QStringLiteral("https://ollama.com") : value;
}

QString LocalLLMDiscovery::ollamaWebsite() const {
    const QString value =
        m_preferences.stringValue(QString::fromLatin1(kOllamaWebsiteKey)).value_or(QString()).trimmed();
    return value.isEmpty() ? QStringLiteral("https://ollama.com") : value;
}

// Without a lookup set, or when it finds nothing, the key is empty. Callers read that as "no key
// saved", so the Ollama cloud connection is not attempted and the base URL does not prefer the
// cloud.
QString LocalLLMDiscovery::key(CorvaneProvider provider) const {
    return m_keyLookup ? m_keyLookup(provider) : QString();
}

// "http://host:port" once a host or a port is saved (any host: this machine is a
// fine place for a model server), else empty.
QString LocalLLMDiscovery::customURL(CorvaneProvider provider) const {
    if (!m_preferences.contains(customHostKey(provider)) && !m_preferences.contains(customPortKey(provider))) return {};
    return QStringLiteral("http://") + hostForURL(customHost(provider)) + u':' + QString::number(customPort(provider));
}

// The configured Ollama cloud base; the website address or nothing means the API endpoint.
QString LocalLLMDiscovery::ollamaCloudURL() const {
    const QString base = m_ollamaCloudConfig.baseURL;
    return base.isEmpty() || base == ollamaWebsite() ? ollamaCloudEndpoint() : base;
}

// An active server wins over everything saved. Without one, cloud mode prefers the cloud address
// if a key is saved, then the custom host, then the cloud address even without a key. Other modes
// prefer the custom host, then the cloud address if a key is saved, then localhost. With both a
// key and a custom host saved, the mode alone therefore decides between them.
QString LocalLLMDiscovery::ollamaBaseURL() const {
    if (m_activeOllama) return m_activeOllama->baseURL();
    const QString cloud = ollamaCloudURL();
    const QString custom = customURL(P::ollamaLocal);
    const bool keySaved = !key(P::ollamaLocal).isEmpty();
    if (m_ollamaMode == Mode::cloud) {
        if (keySaved) return cloud;
        return custom.isEmpty() ? cloud : custom;
    }
    if (!custom.isEmpty()) return custom;
    if (keySaved) return cloud;
    return QStringLiteral("http://localhost:") + QString::number(kOllamaPort);
}

// The remote address and the custom host swap places with the mode, and the second is used when
// the first is empty. Unlike for Ollama, a saved key plays no part in the choice.
QString LocalLLMDiscovery::lmStudioBaseURL() const {
    if (m_activeLMStudio) return m_activeLMStudio->baseURL();
    const QString remote = m_lmStudioCloudConfig.baseURL;
    const QString custom = customURL(P::lmStudio);
    const bool cloudMode = m_lmStudioMode == Mode::cloud;
    const QString first = cloudMode ? remote : custom;
    const QString second = cloudMode ? custom : remote;
    if (!first.isEmpty()) return first;
    if (!second.isEmpty()) return second;
    return QStringLiteral("http://localhost:") + QString::number(kLMStudioPort);
}

QString LocalLLMDiscovery::baseURL(CorvaneProvider provider) const {
    if (provider == P::ollamaLocal) return ollamaBaseURL();
    if (provider == P::lmStudio) return lmStudioBaseURL();
    return {};
}

// Opens a new attempt and thereby outdates the earlier ones of the same provider. If attempt 4 is
// still waiting when attempt 5 begins, isNewestConnect(4) is false once its reply arrives and the
// result is thrown away. A coroutine must take its number before its first wait. Scans take no
// number and so do not displace a connection.
quint64 LocalLLMDiscovery::beginConnect(CorvaneProvider provider) {
    return ++(provider == P::lmStudio ? m_lmStudioConnects : m_ollamaConnects);
}

bool LocalLLMDiscovery::isNewestConnect(CorvaneProvider provider, quint64 attempt) const {
    return attempt == (provider == P::lmStudio ? m_lmStudioConnects : m_ollamaConnects);
}

void LocalLLMDiscovery::setHealthy(CorvaneProvider provider, bool healthy) {
    bool& flag = provider == P::lmStudio ? m_lmStudioHealthy : m_ollamaHealthy;
    // changed() goes out on a real change alone. The health timer calls this over and over with
    // the same value, and listeners would otherwise refresh at each check.
    if (flag == healthy) return;
    flag = healthy;
    Q_EMIT changed();
}

// The same server with the same models, as the screens show it: a fresh latency or check
// time alone is no change to announce (every health check brings one).
static bool sameShownServer(const std::optional<DiscoveredServer>& a, const std::optional<DiscoveredServer>& b) {
    if (a.has_value() != b.has_value()) return false;
    if (!a) return true;
    return *a == *b && a->endpoint == b->endpoint && a->version == b->version && a->models == b->models &&
           a->modelCount == b->modelCount && a->isReachable == b->isReachable;
}

// Stores the new record even when it looks the same, so the latency and check time stay fresh, and
// leaves out just the signal. The comparison has to come before the move, which overwrites the old
// record and empties `server`.
void LocalLLMDiscovery::setActive(CorvaneProvider provider, std::optional<DiscoveredServer> server) {
    std::optional<DiscoveredServer>& active = provider == P::lmStudio ? m_activeLMStudio : m_activeOllama;
    const bool same = sameShownServer(active, server);
    active = std::move(server);
    if (!same) Q_EMIT changed();
}

void LocalLLMDiscovery::setVersion(CorvaneProvider provider, std::optional<QString> version) {
    std::optional<QString>& current = provider == P::lmStudio ? m_lmStudioVersion : m_ollamaVersion;
    if (current == version) return;
    current = std::move(version);
    Q_EMIT changed();
}

// Stored entries that are empty or not strings are skipped. If none is left, en0 and en1 apply, so
// a broken preference does not turn scanning off.
QStringList LocalLLMDiscovery::scanInterfacePatterns() const {
    const auto stored = m_preferences.arrayValue(QString::fromLatin1(kScanInterfacesKey));
    QStringList patterns;
    if (stored)
        for (const QVariant& value : *stored)
            if (value.typeId() == QMetaType::QString && !value.toString().isEmpty()) patterns.append(value.toString());
    if (patterns.isEmpty()) patterns = {QStringLiteral("en0"), QStringLiteral("en1")};
    return patterns;
}

QStringList LocalLLMDiscovery::candidateHosts() const {
    QList<QRegularExpression> patterns;
    // The pattern has to match the whole interface name: "en?" matches en0 but not en10, while
    // "en*" matches both.
    for (const QString& pattern : scanInterfacePatterns())
        patterns.append(QRegularExpression(QRegularExpression::wildcardToRegularExpression(pattern)));
    const auto matches = [&](const QString& name) {
        for (const auto& pattern : patterns)
            if (pattern.match(name).hasMatch()) return true;
        return false;
    };

    // The last qualifying address wins.
    QString device;
    for (const NetworkInterfaceAddress& entry : m_interfaces ? m_interfaces() : QList<NetworkInterfaceAddress>{}) {
        if (!matches(entry.name)) continue;
        const QHostAddress address(entry.ipv4);
        if (address.protocol() != QAbstractSocket::IPv4Protocol || address.toIPv4Address() == 0) continue;
        device = address.toString();
    }
    // An empty list means "nothing to scan": no interface matched, or the address is outside the
    // private and loopback ranges. A machine with a public address thus does not probe its
    // neighbours.
    if (device.isEmpty() || !isScannableAddress(QHostAddress(device))) return {};

    const QString prefix = device.section(u'.', 0, 2);
    QStringList hosts;
    QSet<QString> seen;
    const auto add = [&](const QString& host) {
        if (hosts.size() < kMaxScanHosts && !seen.contains(host)) {
            seen.insert(host);
            hosts.append(host);
        }
    };
    for (int octet : neighbourOctets()) {
        const QString host = prefix + u'.' + QString::number(octet);
        if (host != device) add(host);
    }
    add(prefix + QStringLiteral(".1"));
    for (const QString& host : fallbackHosts())
        if (host.section(u'.', 0, 2) == prefix) add(host);
    return hosts;
}

// Asks one address for its model list and turns the reply into a server record. It changes no
// state of the object, so scans and connection attempts can share it and decide for themselves
// what to do with the result. A provider other than the two local ones has no candidate address
// and gives nullopt.
QCoro::Task<std::optional<DiscoveredServer>> LocalLLMDiscovery::probeServer(QString host, int port,
                                                                            CorvaneProvider provider,
                                                                            double timeoutSeconds,
                                                                            ts::CancellationToken cancel,
                                                                            int slowRetries) {
    const QString base = QStringLiteral("http://") + hostForURL(host) + u':' + QString::number(port);
    QStringList candidates;
    if (provider == P::ollamaLocal) candidates = {base + QStringLiteral("/api/tags")};
    if (provider == P::lmStudio)
        candidates = {base + QStringLiteral("/api/v0/models"), base + QStringLiteral("/v1/models")};

    QPointer<LocalLLMDiscovery> self(this);
    // The empty token keeps the saved key away from hosts that are merely being tried.
    const auto answer = co_await firstAnswer(candidates, timeoutSeconds, {}, cancel, slowRetries);
    if (!self || !answer) co_return std::nullopt;
    DiscoveredServer server;
    server.host = host;
    server.port = port;
    server.provider = provider;
    server.latencyMs = answer->latencyMs;
    server.models = provider == P::lmStudio
                        ? modelsFromReply(answer->response.body, "data", &LocalModelInfo::fromLMStudioModel)
                        : modelsFromReply(answer->response.body, "models", &LocalModelInfo::fromOllamaModel);
    // A 200 reply whose body holds no readable model list still counts as an answer; the record
    // then has a count of 0.
    server.modelCount = static_cast<int>(server.models.size());
    // An unanswered version query leaves the version unset and does not spoil the result. No
    // member is used after this wait, so the object need not be checked again.
    if (provider == P::ollamaLocal) server.version = co_await fetchVersion(base, {}, cancel);
    server.lastChecked = QDateTime::currentDateTimeUtc();
    co_return server;
}

// Tries the addresses in order and returns the first reply with status 200. Another status, a
// refused connection or an address that is not a strict URL with a host moves on to the next one;
// cancellation ends the whole search.
QCoro::Task<std::optional<LocalLLMDiscovery::Answer>> LocalLLMDiscovery::firstAnswer(
    QStringList urls, double timeoutSeconds, QString token, ts::CancellationToken cancel, int slowRetries) {
    QPointer<LocalLLMDiscovery> self(this);
    for (const QString& candidate : urls) {
        const QUrl url(candidate, QUrl::StrictMode);
        if (!url.isValid() || url.host().isEmpty()) continue;
        std::optional<CorvaneHTTPResponse> response;
        int latencyMs = 0;
        double timeout = timeoutSeconds;
        // Repeats are for timeouts, as a slow server may still answer, and the wait doubles each
        // time: 1.5 s with two retries gives 1.5, 3 and 6, sent as 2, 3 and 6 whole seconds. A
        // reply of whatever status ends the loop. The next address starts again from the original
        // timeout.
        for (int attempt = 0; attempt <= slowRetries && !response; ++attempt, timeout *= 2) {
            // The clock restarts with each try, so the reported latency is that of the answered
            // request and does not include earlier timeouts.
            QElapsedTimer clock;
            clock.start();
            bool timedOut = false;
            try {
                response = co_await m_transport->send(getRequest(url, timeout, token), cancel);
                latencyMs = static_cast<int>(clock.elapsed());
            } catch (const CorvaneTransportError& error) {
                timedOut = error.isTimeout();
            } catch (const std::exception&) {}
            // Comes before the next use of m_transport, which is a member and gone if the object
            // was destroyed during the wait.
            if (!self || cancel.isCancelled()) co_return std::nullopt;
            if (!response && !timedOut) break;  // refused or broken: nothing answers there
        }
        if (response && response->statusCode == 200) co_return Answer{std::move(*response), latencyMs};
    }
    co_return std::nullopt;
}

// Best effort: an invalid address, a failed request or a reply without a "version" string gives
// nullopt. The status code is not looked at, the body alone decides.
QCoro::Task<std::optional<QString>> LocalLLMDiscovery::fetchVersion(QString baseURL, QString token,
                                                                    ts::CancellationToken cancel) {
    const QUrl url(baseURL + QStringLiteral("/api/version"), QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty()) co_return std::nullopt;
    CorvaneHTTPResponse response;
    try {
        response = co_await m_transport->send(getRequest(url, 3, token), cancel);
    } catch (const std::exception&) {
        co_return std::nullopt;
    }
    const QJsonDocument doc = QJsonDocument::fromJson(response.body);
    if (!doc.isObject()) co_return std::nullopt;
    co_return textMember(doc.object(), "version");
}

// A server found again replaces its old entry in place and new ones go to the end, so indices that
// DiscoveredServersModel keeps into this list go on pointing at the same server.
void LocalLLMDiscovery::recordFound(const DiscoveredServer& server) {
    const auto it = std::find(m_discoveredServers.begin(), m_discoveredServers.end(), server);
    if (it != m_discoveredServers.end())
        *it = server;
    else
        m_discoveredServers.append(server);
}

// One of several coroutines that empty the same host list, so a slow host holds up one worker and
// not the scan. Testing and advancing `next` happen with no wait between them, so two workers do
// not take the same host.
QCoro::Task<void> LocalLLMDiscovery::scanWorker(std::shared_ptr<ScanRun> run) {
    QPointer<LocalLLMDiscovery> self(this);
    while (run->next < run->hosts.size() && !run->cancel->isCancelled()) {
        const QString host = run->hosts.at(run->next++);
        const auto found =
            co_await probeServer(host, run->port, run->provider, kScanProbeTimeout, run->cancel->token());
        // A result that arrives after cancellation is dropped: it is neither recorded nor counted
        // in the progress.
        if (!self || run->cancel->isCancelled()) co_return;
        ++run->finished;
        // Counts completed probes, found or not: 12 of 48 hosts give 0.25.
        m_scanProgress = double(run->finished) / double(run->hosts.size());
        if (found) recordFound(*found);
        Q_EMIT changed();
    }
}

// The host list is worked out during the call itself. If it is empty, scanHosts() starts no worker
// and finishes at once as a completed scan, with progress 1 and a new scan date.
QCoro::Task<void> LocalLLMDiscovery::scan(CorvaneProvider provider) { return scanHosts(provider, candidateHosts()); }

QCoro::Task<void> LocalLLMDiscovery::scanHosts(CorvaneProvider provider, QStringList hosts) {
    if (provider != P::ollamaLocal && provider != P::lmStudio) co_return;
    auto run = std::make_shared<ScanRun>();
    run->provider = provider;
    run->port = provider == P::lmStudio ? m_lmStudioPort : m_ollamaPort;
    // The cap applies to a list handed in directly too, not just to one built by candidateHosts().
    run->hosts = hosts.mid(0, kMaxScanHosts);
    run->cancel = std::make_shared<ts::CancellationSource>();
    // Registered before the workers start, so that cancelScans() can reach this scan from its
    // first probe on.
    m_scanCancels.append(run->cancel);
    ++m_scansRunning;
    m_scanProgress = 0;
    Q_EMIT changed();

    QPointer<LocalLLMDiscovery> self(this);
    std::vector<QCoro::Task<void>> workers;
    const qsizetype width = std::min<qsizetype>(kMaxParallelProbes, run->hosts.size());
    // QCoro tasks start running when they are created, so the probes overlap although the loop
    // below waits for the workers one after another. No more workers are started than there are
    // hosts.
    for (qsizetype i = 0; i < width; ++i) workers.push_back(scanWorker(run));
    for (auto& worker : workers) co_await worker;
    if (!self) co_return;

    m_scanCancels.removeOne(run->cancel);
    --m_scansRunning;
    // A cancelled scan keeps the progress it had reached and does not count as the last scan.
    if (!run->cancel->isCancelled()) {
        m_scanProgress = 1.0;
        m_lastScanDate = QDateTime::currentDateTimeUtc();
    }
    // An active server keeps its provider healthy; the health timer re-probes it.
    setHealthy(provider, activeServer(provider).has_value());
    Q_EMIT changed();
}

// Just asks the scans to stop. scanHosts() takes its own entry out of the list and lowers the
// running count once its workers have returned.
void LocalLLMDiscovery::cancelScans() {
    for (const auto& cancel : m_scanCancels) cancel->cancel();
}

// Asks the cloud's model list with the saved key and, if it answers, makes the cloud the active
// server. The attempt is opened before the key is checked, so even a call that ends for lack of a
// key outdates a connection still under way.
QCoro::Task<void> LocalLLMDiscovery::connectOllamaCloud() {
    QPointer<LocalLLMDiscovery> self(this);
    const quint64 attempt = beginConnect(P::ollamaLocal);
    const QString token = key(P::ollamaLocal);
    if (token.isEmpty()) {
        // Here and in the other failure paths that clear the server, health goes down first; on
        // success the server is set before health goes up. A changed() listener therefore does not
        // see a healthy provider without an active server.
        setHealthy(P::ollamaLocal, false);
        setActive(P::ollamaLocal, std::nullopt);
        co_return;
    }
    const QString base = ollamaCloudURL();
    const QUrl url(base + QStringLiteral("/api/tags"), QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty()) {
        setHealthy(P::ollamaLocal, false);
        co_return;
    }
    // The key goes only to an HTTPS address.
    if (url.scheme() != u"https") {
        setHealthy(P::ollamaLocal, false);
        setActive(P::ollamaLocal, std::nullopt);
        TSAppLogger::shared().logWarning(QStringLiteral("Ollama Cloud needs an https:// address; the key was not sent"),
                                         TSAppLogger::Category::ai);
        co_return;
    }
    QElapsedTimer clock;
    clock.start();
    CorvaneHTTPResponse response;
    try {
        response = co_await m_transport->send(getRequest(url, kCloudTimeout, token), {});
    } catch (const std::exception& error) {
        // The check is needed on failure as well: the error of an outdated attempt must not clear
        // a server that a newer one has connected.
        if (!self || !isNewestConnect(P::ollamaLocal, attempt)) co_return;
        setHealthy(P::ollamaLocal, false);
        setActive(P::ollamaLocal, std::nullopt);
        TSAppLogger::shared().logWarning(
            QStringLiteral("Ollama Cloud connection failed: ") + QString::fromUtf8(error.what()),
            TSAppLogger::Category::ai);
        co_return;
    }
    if (!self || !isNewestConnect(P::ollamaLocal, attempt)) co_return;
    const int latency = static_cast<int>(clock.elapsed());
    if (response.statusCode != 200) {
        setHealthy(P::ollamaLocal, false);
        setActive(P::ollamaLocal, std::nullopt);
        co_return;
    }
    DiscoveredServer server;
    // The host is that of the cloud endpoint even if a different base was configured.
    // selectServer() compares against it to recognise a cloud record. Requests do not depend on
    // it, because the endpoint set below decides the base URL.
    server.host = QUrl(ollamaCloudEndpoint()).host();
    server.port = 443;
    server.provider = P::ollamaLocal;
    server.version = QStringLiteral("Cloud");
    server.models = modelsFromReply(response.body, "models", &LocalModelInfo::fromOllamaModel);
    server.modelCount = static_cast<int>(server.models.size());
    server.latencyMs = latency;
    server.lastChecked = QDateTime::currentDateTimeUtc();
    server.endpoint = base;
    setActive(P::ollamaLocal, server);
    setHealthy(P::ollamaLocal, true);
    setVersion(P::ollamaLocal, QStringLiteral("Cloud"));
    m_preferences.set(QString::fromLatin1(kOllamaCloudURLKey), base);
    TSAppLogger::shared().logInfo(
        QStringLiteral("Connected to Ollama Cloud (%1ms, %2 models)").arg(latency).arg(server.modelCount),
        TSAppLogger::Category::ai);
}

// Connects to the configured remote address or, if there is none, to the saved custom host,
// sending the saved key when there is one. A missing key is no obstacle here, unlike for the
// Ollama cloud.
QCoro::Task<void> LocalLLMDiscovery::connectRemoteLMStudio() {
    QPointer<LocalLLMDiscovery> self(this);
    const quint64 attempt = beginConnect(P::lmStudio);
    const QString token = key(P::lmStudio);
    QString base = m_lmStudioCloudConfig.baseURL;
    if (base.isEmpty() && m_preferences.contains(customHostKey(P::lmStudio)))
        base = QStringLiteral("http://") + hostForURL(customHost(P::lmStudio)) + u':' +
               QString::number(customPort(P::lmStudio));
    if (base.isEmpty()) {
        setHealthy(P::lmStudio, false);
        setActive(P::lmStudio, std::nullopt);
        TSAppLogger::shared().logWarning(QStringLiteral("LM Studio Cloud: no remote URL configured and no saved host"),
                                         TSAppLogger::Category::ai);
        co_return;
    }
    const QStringList candidates{base + QStringLiteral("/api/v0/models"), base + QStringLiteral("/v1/models")};
    const auto answer = co_await firstAnswer(candidates, kCloudTimeout, token, {});
    if (!self || !isNewestConnect(P::lmStudio, attempt)) co_return;
    if (answer) {
        const QUrl parsed(base);
        DiscoveredServer server;
        server.host = parsed.isValid() && !parsed.host().isEmpty() ? parsed.host() : base;
        server.port = parsed.isValid() ? parsed.port(kLMStudioPort) : kLMStudioPort;
        server.provider = P::lmStudio;
        server.version = QStringLiteral("Remote");
        server.models = modelsFromReply(answer->response.body, "data", &LocalModelInfo::fromLMStudioModel);
        server.modelCount = static_cast<int>(server.models.size());
        server.latencyMs = answer->latencyMs;
        server.lastChecked = QDateTime::currentDateTimeUtc();
        server.endpoint = base;  // scheme, port and path as the user gave them
        setActive(P::lmStudio, server);
        setHealthy(P::lmStudio, true);
        setVersion(P::lmStudio, QStringLiteral("Remote"));
        // The host and port are kept as the custom host, so a later local or combined connection
        // has this server to probe.
        m_preferences.set(customHostKey(P::lmStudio), server.host);
        m_preferences.set(customPortKey(P::lmStudio), server.port);
        TSAppLogger::shared().logInfo(QStringLiteral("Connected to remote LM Studio @ %1 (%2ms, %3 models)")
                                          .arg(server.host)
                                          .arg(server.latencyMs)
                                          .arg(server.modelCount),
                                      TSAppLogger::Category::ai);
        co_return;
    }
    setHealthy(P::lmStudio, false);
    setActive(P::lmStudio, std::nullopt);
}

// Probes the saved host, or localhost and the default port if nothing is saved, allowing extra
// tries for a server that is slow to answer. Failure clears the active server; success goes
// through selectServer().
QCoro::Task<void> LocalLLMDiscovery::connectCustomHost(CorvaneProvider provider) {
    if (provider != P::ollamaLocal && provider != P::lmStudio) co_return;
    QPointer<LocalLLMDiscovery> self(this);
    const quint64 attempt = beginConnect(provider);
    const auto found = co_await probeServer(customHost(provider), customPort(provider), provider,
                                            kCustomHostProbeTimeout, {}, kSlowAnswerRetries);
    // A connection asked for since (another host, another mode) answers for the provider.
    if (!self || !isNewestConnect(provider, attempt)) co_return;
    if (!found) {
        setHealthy(provider, false);
        setActive(provider, std::nullopt);
        co_return;
    }
    // This also saves the address. After a first success with nothing stored, localhost and the
    // default port are in the preferences, and customURL() is no longer empty.
    selectServer(*found, provider);
}

// Makes a known server the active one without contacting it: health is taken from the record's own
// reachable flag.
void LocalLLMDiscovery::selectServer(const DiscoveredServer& server, CorvaneProvider provider) {
    if (provider != P::ollamaLocal && provider != P::lmStudio) return;
    setActive(provider, server);
    setHealthy(provider, server.isReachable);
    setVersion(provider, server.version);
    if (provider == P::ollamaLocal) {
        const QString websiteHost = QUrl(ollamaWebsite()).host();
        const QString endpointHost = QUrl(ollamaCloudEndpoint()).host();
        // A cloud host must not be saved as the custom host, because customURL() would rebuild it
        // as plain http with port 443.
        if (server.host == websiteHost || server.host == endpointHost) return;
    }
    m_preferences.set(customHostKey(provider), server.host);
    m_preferences.set(customPortKey(provider), server.port);
}

// The custom host comes first, and the cloud or remote server is asked just when that leaves the
// provider unhealthy. The two steps run in turn, since the second depends on the outcome of the
// first.
QCoro::Task<void> LocalLLMDiscovery::autoConnect(CorvaneProvider provider) {
    QPointer<LocalLLMDiscovery> self(this);
    co_await connectCustomHost(provider);
    if (!self || isHealthy(provider)) co_return;
    if (provider == P::ollamaLocal)
        co_await connectOllamaCloud();
    else
        co_await connectRemoteLMStudio();
}

// Local and custom mode take the same path, because customHost() already falls back to localhost
// when no host is saved.
QCoro::Task<void> LocalLLMDiscovery::connectByMode(CorvaneProvider provider) {
    switch (mode(provider)) {
    case Mode::local:
    case Mode::custom: co_await connectCustomHost(provider); break;
    case Mode::cloud:
        if (provider == P::ollamaLocal)
            co_await connectOllamaCloud();
        else
            co_await connectRemoteLMStudio();
        break;
    case Mode::combined: co_await autoConnect(provider); break;
    }
}

QCoro::Task<void> LocalLLMDiscovery::connectSavedServers() {
    // Both tasks are created before either is awaited, so the two providers connect at the same
    // time and a slow one does not delay the other.
    auto ollama = connectByMode(P::ollamaLocal);
    auto lmStudio = connectByMode(P::lmStudio);
    co_await ollama;
    co_await lmStudio;
}

// One provider's health check. Without an active server it looks for one again, except in cloud
// mode, where it does nothing. With one, cloud and combined mode repeat their full connection, and
// local and custom mode probe the active server itself.
QCoro::Task<void> LocalLLMDiscovery::restoreConnection(CorvaneProvider provider) {
    QPointer<LocalLLMDiscovery> self(this);
    const auto active = activeServer(provider);
    const Mode current = mode(provider);
    if (!active) {
        // A server on this machine or the saved host may have started since.
        if (current == Mode::combined) co_await autoConnect(provider);
        // `current` is a local copy, so after the combined branch above this test is false and no
        // member is touched, even if the object went away during that wait.
        if (current == Mode::local || current == Mode::custom) co_await connectCustomHost(provider);
        co_return;
    }
    if (current == Mode::cloud) {
        if (provider == P::ollamaLocal)
            co_await connectOllamaCloud();
        else
            co_await connectRemoteLMStudio();
        co_return;
    }
    if (current == Mode::combined) {
        co_await autoConnect(provider);
        co_return;
    }
    const quint64 attempt = beginConnect(provider);
    const auto found =
        co_await probeServer(active->host, active->port, provider, kHealthProbeTimeout, {}, kSlowAnswerRetries);
    if (!self || !isNewestConnect(provider, attempt)) co_return;
    // A failed probe lowers the health flag but leaves the active server in place. The base URL
    // stays the same and the next check probes the same host, so a server that was briefly away
    // recovers by itself.
    setHealthy(provider, found.has_value());
    if (found) setActive(provider, *found);
}

// Checks the providers one after the other. The timer does not wait for a round to end; if rounds
// overlap, the attempt numbers make the older check of a provider give way to the newer.
QCoro::Task<void> LocalLLMDiscovery::restoreConnections() {
    QPointer<LocalLLMDiscovery> self(this);
    co_await restoreConnection(P::ollamaLocal);
    if (!self) co_return;
    co_await restoreConnection(P::lmStudio);
}

void LocalLLMDiscovery::startHealthTimer() {
    // Starting a running QTimer would restart its interval, so repeated calls could keep putting
    // off the next check. The first check comes one full interval after the start, not at once.
    if (!m_healthTimer.isActive()) m_healthTimer.start();
}

#include "moc_LocalLLMDiscovery.cpp"
