#pragma once
// Web research: the search provider and its keys (keys in the Keychain, the provider and
// the Google engine id in the preferences), the search over the seven providers, page
// reading, and the context text an answer is written from.
//
// Every provider's host is a setting ("web_search_host_<raw value>"). Only http and
// https pages are read, each with a size cap and a timeout.
#include "System/Foundation/Cancellation.h"
#include "System/Foundation/Errors.h"
#include "Tessaly/Assistant/AssistantRecords.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <memory>

class KeychainManager;
class QNetworkAccessManager;
namespace ts {
class Preferences;
}

class WebSearchSettings : public QObject {
    Q_OBJECT
public:
    inline static const QString providerKey = QStringLiteral("web_search_provider");
    inline static const QString googleCXKey = QStringLiteral("google_cx_id");
    inline static const QString apiKeyAccount = QStringLiteral("web_search_api_key");
    inline static const QString newsKeyAccount = QStringLiteral("news_api_key");

    static WebSearchSettings& shared();
    WebSearchSettings(KeychainManager& keychain, ts::Preferences& preferences, QObject* parent = nullptr);

    WebSearchProvider provider() const { return m_provider; }
    // Written at once under "web_search_provider".
    void setProvider(WebSearchProvider provider);

    QString apiKeyInput, newsAPIKeyInput, googleCXInput;
    // Stores the key inputs that are not empty and the engine id always.
    void saveKeys();

    // The stored key a provider searches with; nothing when none is stored.
    std::optional<QString> storedKey(WebSearchProvider provider) const;
    QString storedGoogleCX() const;
    // The scheme and host (and port) of a provider's API.
    QString baseURL(WebSearchProvider provider) const;
    static QString hostKey(WebSearchProvider provider);
    static QString defaultBaseURL(WebSearchProvider provider);

Q_SIGNALS:
    void changed();

private:
    KeychainManager& m_keychain;
    ts::Preferences& m_preferences;
    WebSearchProvider m_provider = WebSearchProvider::brave;
};

class WebResearchError : public ts::UserFacingError {
public:
    enum class Kind { missingAPIKey, network, invalidURL, invalidResponse, noResults, unsupportedProvider };
    static WebResearchError missingAPIKey(WebSearchProvider provider);
    static WebResearchError network(QString detail = {});
    static WebResearchError invalidURL() { return WebResearchError(Kind::invalidURL); }
    static WebResearchError invalidResponse() { return WebResearchError(Kind::invalidResponse); }
    static WebResearchError noResults() { return WebResearchError(Kind::noResults); }
    static WebResearchError unsupportedProvider() { return WebResearchError(Kind::unsupportedProvider); }

    Kind kind() const { return m_kind; }
    WebSearchProvider provider() const { return m_provider; }

private:
    explicit WebResearchError(Kind kind, WebSearchProvider provider = WebSearchProvider::brave, QString detail = {});
    Kind m_kind;
    WebSearchProvider m_provider;
};

struct ResearchResult {
    QString query;
    QList<ResearchSource> sources;
    QString context;
};

class WebResearchService : public QObject {
    Q_OBJECT
public:
    static constexpr int kPageCharacters = 4000;
    static constexpr qint64 kMaximumPageBytes = 2 * 1024 * 1024;
    static constexpr int kPageTimeoutMs = 15000;
    static constexpr int kSearchTimeoutMs = 20000;

    static WebResearchService& shared();
    explicit WebResearchService(WebSearchSettings& settings, QObject* parent = nullptr);
    ~WebResearchService() override;

    WebSearchSettings& settings() const { return m_settings; }
    bool isBusy() const { return m_busy > 0; }
    const std::optional<QString>& lastError() const { return m_lastError; }
    const QList<ResearchSource>& lastSources() const { return m_lastSources; }
    void setPageTimeoutForTesting(int msecs) { m_pageTimeoutMs = msecs; }

    // Searches, reads each hit's page when asked, and builds the context text. Throws
    // WebResearchError or ts::CancelledError.
    QCoro::Task<ResearchResult> research(QString query, ResearchDomain domain, bool readPages = true, int count = 6,
                                         ts::CancellationToken cancel = {});
    // The hits of one provider, in its order, pages not read.
    QCoro::Task<QList<ResearchSource>> search(WebSearchProvider provider, QString query, int count,
                                              ts::CancellationToken cancel);
    // The page's readable text; empty for anything but an http or https page that answers.
    QCoro::Task<QString> readPage(QUrl url, ts::CancellationToken cancel);

    static QString contextText(const QString& query, const QList<ResearchSource>& sources);

Q_SIGNALS:
    void changed();

private:
    class BusyMark;
    struct Fetched {
        int status = 0;
        QByteArray body;
    };
    QCoro::Task<Fetched> get(QUrl url, QList<std::pair<QByteArray, QByteArray>> headers, qint64 maximumBytes,
                             int timeoutMs, ts::CancellationToken cancel);

    WebSearchSettings& m_settings;
    std::unique_ptr<QNetworkAccessManager> m_manager;
    int m_busy = 0;
    int m_pageTimeoutMs = kPageTimeoutMs;
    std::optional<QString> m_lastError;
    QList<ResearchSource> m_lastSources;
};
