#pragma once
// What the AI settings screen shows, without widgets: its tabs, the status of one AI
// check, the outcome of a connection test, the provider groups with their ready
// counts, the explanations of the engine choice, and the item models of the provider
// tiles, the answer order and the model catalogues.
#include "System/Foundation/RawEnum.h"
#include "Tessaly/AI/CorvaneProvider.h"
#include "Tessaly/AI/CorvaneRoute.h"

#include <QAbstractListModel>
#include <QColor>
#include <QCoro/QCoroTask>
#include <QDateTime>
#include <optional>
#include <vector>

class CorvaneAIClient;
struct CorvaneAIKeys;
class CorvaneAISettings;
class LLMSettingsManager;
class QUrl;
namespace ts {
class Preferences;
}

// The five tabs of the AI settings screen.
enum class TSSettingsTab { overview = 0, providers = 1, setup = 2, diagnostics = 3, advanced = 4 };

template <>
struct ts::EnumTable<TSSettingsTab> {
    using T = TSSettingsTab;
    static constexpr std::array cases{
        EnumCase<T, int>{T::overview, 0, "Overview", "sparkles.rectangle.stack"},
        EnumCase<T, int>{T::providers, 1, "Providers", "square.grid.2x2"},
        EnumCase<T, int>{T::setup, 2, "Setup", "key"},
        EnumCase<T, int>{T::diagnostics, 3, "Diagnostics", "stethoscope"},
        EnumCase<T, int>{T::advanced, 4, "Advanced", "slider.horizontal.3"},
    };
};

// The status of one AI check; the raw value is the text its badge shows.
enum class DiagnosticStatus { unknown, checking, ok, warning, failed };

template <>
struct ts::EnumTable<DiagnosticStatus> {
    using S = DiagnosticStatus;
    static constexpr std::array cases{
        EnumCase<S>{S::unknown, "Unknown", "Unknown"},
        EnumCase<S>{S::checking, "Checking...", "Checking..."},
        EnumCase<S>{S::ok, "OK", "OK"},
        EnumCase<S>{S::warning, "Warning", "Warning"},
        EnumCase<S>{S::failed, "Failed", "Failed"},
    };
};

// The outcome of the screen's own connection test.
struct TSTestConnectionResult {
    bool success = false;
    std::optional<double> latency;  // seconds, success only
    std::optional<QString> response;
    std::optional<QString> error;
    bool operator==(const TSTestConnectionResult&) const = default;
};

namespace ts::aisettings {

QColor statusColor(DiagnosticStatus status, const QColor& secondary);

// One provider group as the Providers tab heads it.
struct CategoryLook {
    QString title;
    QString subtitle;
    QString icon;
    QColor color;
};
CategoryLook categoryLook(CorvaneProviderCategory category);
std::vector<CorvaneProviderCategory> categoriesInOrder();
// Providers of the group that can answer: a cloud provider with a key (the key store's
// answer, defaults included), a local server that answered its health check, the same
// test the diagnostics use.
int readyCount(CorvaneProviderCategory category, const CorvaneAISettings& settings);

// The engine picker's icon and the sentence under the private-processing switch; where
// this computer never has the on-device model the sentence leaves it out.
QString engineIcon(CorvaneAIEngine engine);
QString privacyDescription(CorvaneAIEngine engine, bool privateProcessing, bool onDeviceSupported);
// The Gemini key line shown with the Smart and Gemini engines; nothing for the others.
struct KeyLine {
    QString text;
    QString icon;
};
std::optional<KeyLine> geminiKeyLine(CorvaneAIEngine engine, const CorvaneAIKeys& keys);

// The on-device card: whether the model answers, and its sentence.
struct OnDeviceState {
    bool available = false;
    QString text;
    bool supported = true;  // false: this computer never has the model (nothing to turn on)
};
OnDeviceState onDeviceState();
// The Overview's line when no route is left; it asks to turn on the on-device model only
// where one exists.
QString emptyPlanText();

// "On-device · private", or the stored model, " · " and "local" or "cloud".
QString routeDetail(const CorvaneRoute& route, const CorvaneAISettings& settings);
QString routeSymbol(const CorvaneRoute& route);
// The cloud consent as the answer order states it: not asked yet, allowed or refused.
QString consentText(std::optional<bool> consent);

// A key as screens may show it: its first and last four characters around "…", or
// dots alone for a key too short to show any of it.
QString maskedKey(const QString& key);

// The models count and age of a provider's catalogue.
QString catalogCountText(int count);
QString catalogAgeText(const std::optional<QDateTime>& updatedAt, const QDateTime& now);

// ---- Setup tab ----

// The model picker's entries: the fetched list, else the cached one, else the built-in
// one; the selected model first when it is in none of them.
QStringList modelOptions(const QStringList& fetched, const QStringList& cached, const QStringList& builtIn,
                         const QString& selected);
// The last non-empty piece after "/", or the whole identifier.
QString shortModelName(const QString& model);
// "N recommended models · add a key to load the live list" (a local server: "· connect to
// the server to load its models") or "N live model(s) · updated …".
QString modelCaption(int count, const std::optional<QDateTime>& updatedAt, const QDateTime& now,
                     bool localServer = false);
QString keyPlaceholder(CorvaneProvider provider);
// Why a model server's host and port (blank for the default) cannot be saved; empty
// when they can: hosts are names or addresses (IPv6 in brackets), ports 1–65535.
QString localServerProblem(const QString& host, const QString& port);
// Saves the Host and Port texts of a local server's custom host: the host trimmed (an empty
// one reads back as "localhost"), the port when it is a whole number above 0, else the
// port setting goes and the provider's default port applies.
void saveCustomHostAndPort(ts::Preferences& preferences, CorvaneProvider provider, const QString& host,
                           const QString& port);
// Stores a provider's key (trimmed, never blank) and, once the keyring holds it, moves the
// settings' revision on and announces the change. Nothing when it is stored; otherwise the
// sentence that tells the user, and nothing changed. Waits on the keychain thread, never
// on the caller's; runs to its end when its screen closes.
QCoro::Task<std::optional<QString>> storeProviderKey(LLMSettingsManager* settings, QString key,
                                                     CorvaneProvider provider);
// "Get your API key → " and the key page without "https://" and outer "/".
QString keyPageLabel(CorvaneProvider provider);
struct Ratings {
    int speed;
    int quality;
};
Ratings ratings(CorvaneProvider provider);
QColor groupColor(CorvaneProvider provider);
// True for an http or https address (the only pages the screens open).
bool isWebPage(const QUrl& url);

// ---- Advanced tab ----

// The four generation parameters of the screen, stored as preferences.
struct GenerationParameters {
    double temperature = 0.7;
    qint64 maxTokens = 4096;
    double topP = 0.95;
    qint64 timeout = 120;

    static GenerationParameters load(const ts::Preferences& preferences);
    void save(ts::Preferences& preferences) const;
    bool operator==(const GenerationParameters&) const = default;
};
struct GenerationPreset {
    QString name;
    QString symbol;
    QColor color;
    GenerationParameters values;
};
QList<GenerationPreset> generationPresets();

struct FreeProvider {
    QString name;
    QString detail;
    QString url;
};
QList<FreeProvider> freeProviders();

// Engine, priority, private processing, the selected provider and the four parameters
// back to their defaults; the cloud consent goes back to "not asked yet".
void resetToDefaults(LLMSettingsManager& settings, ts::Preferences& preferences);
// Deletes every provider's key.
void clearAllKeys(LLMSettingsManager& settings);

}  // namespace ts::aisettings

// The tiles of one provider group.
class ProviderGridModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { providerRole = Qt::UserRole + 1, symbolRole, selectedRole, hasKeyRole, checkRole, freeRole };

    ProviderGridModel(CorvaneProviderCategory category, LLMSettingsManager& settings, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    CorvaneProvider provider(int row) const { return m_providers.at(static_cast<size_t>(row)); }
    CorvaneProviderCategory category() const { return m_category; }

private:
    CorvaneProviderCategory m_category;
    LLMSettingsManager& m_settings;
    std::vector<CorvaneProvider> m_providers;
};

// The routes the engine would try now for a standard request, in order.
class AnswerOrderModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { detailRole = Qt::UserRole + 1, symbolRole };

    AnswerOrderModel(CorvaneAIClient& client, QObject* parent = nullptr);
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    // Plans again (nothing is sent).
    void refresh();
    const QList<CorvaneRoute>& routes() const { return m_routes; }

private:
    CorvaneAIClient& m_client;
    QList<CorvaneRoute> m_routes;
};

// The connected providers with the size and age of their model catalogues.
class CatalogRowsModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { symbolRole = Qt::UserRole + 1, colorRole, countRole, ageRole, pageRole };

    CatalogRowsModel(LLMSettingsManager& settings, QObject* parent = nullptr);
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    void refresh();
    void setNowForTesting(QDateTime now) { m_now = std::move(now); }

private:
    LLMSettingsManager& m_settings;
    std::vector<CorvaneProvider> m_providers;
    QDateTime m_now;
};

class LocalLLMDiscovery;

// The servers a scan found for one local provider: the display text "name — host:port ·
// N ms", the name, the detail "host:port • Nms", whether the record answered (its status
// dot) and whether it stands at the active server's host and port (its check mark).
class DiscoveredServersModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { activeRole = Qt::UserRole + 1, nameRole, detailRole, reachableRole };

    DiscoveredServersModel(LocalLLMDiscovery& discovery, CorvaneProvider provider, QObject* parent = nullptr);
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    void refresh();
    int serverIndex(int row) const { return m_rows.at(row); }

private:
    LocalLLMDiscovery& m_discovery;
    CorvaneProvider m_provider;
    QList<int> m_rows;  // indices into the discovery's list
};
