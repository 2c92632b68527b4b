/*
 * Finds web sources for a question and turns them into a context text for a model. The settings
 * class keeps the chosen provider, keys and base addresses in the keychain and the preferences;
 * the service reads them again for each search. A research call picks a provider, lets search
 * build the request and parse the provider's own reply format into a common source list, may then
 * read the found pages one by one, and ends with contextText. Both kinds of request go through
 * get, which applies the size, time and redirect limits. Failures of the search end the research,
 * while a page that cannot be read just stays empty.
 */
#include "Tessaly/Assistant/WebResearch.h"

#include "System/Foundation/Text.h"
#include "System/Network/HttpFetch.h"
#include "System/Preferences/Preferences.h"
#include "Tessaly/AI/KeychainManager.h"
#include "Tessaly/Assistant/AssistantText.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QStringDecoder>
#include <QXmlStreamReader>
#include <map>

// ---- settings ------------------------------------------------------------------------

WebSearchSettings& WebSearchSettings::shared() {
    // Made on the first call and never deleted, so references to it stay good until the process
    // ends.
    static auto* instance = new WebSearchSettings(KeychainManager::shared(), ts::Preferences::standard());
    return *instance;
}

WebSearchSettings::WebSearchSettings(KeychainManager& keychain, ts::Preferences& preferences, QObject* parent)
    : QObject(parent), m_keychain(keychain), m_preferences(preferences) {
    // A missing or unknown stored value falls back to brave.
    m_provider = ts::enumFromRawOr(m_preferences.stringValue(providerKey, QString()), WebSearchProvider::brave);
    apiKeyInput = m_keychain.read(apiKeyAccount).value_or(QString());
    newsAPIKeyInput = m_keychain.read(newsKeyAccount).value_or(QString());
    googleCXInput = m_preferences.stringValue(googleCXKey, QString());
}

// The choice is stored at once, unlike the key fields, which wait for saveKeys. The signal goes
// out even when the provider is the same as before.
void WebSearchSettings::setProvider(WebSearchProvider provider) {
    m_provider = provider;
    m_preferences.set(providerKey, ts::rawValue(provider));
    Q_EMIT changed();
}

// An empty key field leaves the key already in the keychain as it is. The search engine ID is
// written even when empty, so clearing that field clears the stored value, and a googleCSE search
// then reports a missing key.
void WebSearchSettings::saveKeys() {
    if (!apiKeyInput.isEmpty()) m_keychain.save(apiKeyInput, apiKeyAccount);
    if (!newsAPIKeyInput.isEmpty()) m_keychain.save(newsAPIKeyInput, newsKeyAccount);
    m_preferences.set(googleCXKey, googleCXInput);
    Q_EMIT changed();
}

// Reads the keychain, not the input fields, so a typed key counts only after saveKeys. A provider
// without a key account and a key of nothing but spaces both give nullopt.
std::optional<QString> WebSearchSettings::storedKey(WebSearchProvider provider) const {
    const auto account = assistant::keyAccount(provider);
    if (!account) return std::nullopt;
    auto key = m_keychain.read(*account);
    if (!key || key->trimmed().isEmpty()) return std::nullopt;
    return key->trimmed();
}

QString WebSearchSettings::storedGoogleCX() const {
    return m_preferences.stringValue(googleCXKey, QString()).trimmed();
}

// One preference per provider holds an address that replaces the default one; see baseURL.
QString WebSearchSettings::hostKey(WebSearchProvider provider) {
    return QStringLiteral("web_search_host_") + ts::rawValue(provider);
}

QString WebSearchSettings::defaultBaseURL(WebSearchProvider provider) {
    switch (provider) {
    case WebSearchProvider::brave: return QStringLiteral("https://api.search.brave.com");
    case WebSearchProvider::bing: return QStringLiteral("https://api.bing.microsoft.com");
    case WebSearchProvider::serpAPI: return QStringLiteral("https://serpapi.com");
    case WebSearchProvider::googleCSE: return QStringLiteral("https://www.googleapis.com");
    case WebSearchProvider::newsAPI: return QStringLiteral("https://newsapi.org");
    case WebSearchProvider::arXiv: return QStringLiteral("https://export.arxiv.org");
    case WebSearchProvider::openAlex: return QStringLiteral("https://api.openalex.org");
    }
    return {};
}

// A stored address of only spaces counts as unset. Trailing slashes are cut because search appends
// paths that begin with one: "host//" becomes "host", and the path follows with a single slash.
QString WebSearchSettings::baseURL(WebSearchProvider provider) const {
    QString base = m_preferences.stringValue(hostKey(provider), QString()).trimmed();
    if (base.isEmpty()) base = defaultBaseURL(provider);
    while (base.endsWith(u'/')) base.chop(1);
    return base;
}

// ---- errors -------------------------------------------------------------------------------

namespace {

// Only missingAPIKey uses the provider and only network uses the detail; the other kinds have
// fixed texts.
QString describe(WebResearchError::Kind kind, WebSearchProvider provider, const QString& detail) {
    using K = WebResearchError::Kind;
    switch (kind) {
    case K::missingAPIKey: return QStringLiteral("No %1 API key is stored.").arg(ts::displayText(provider));
    case K::network:
        return detail.isEmpty() ? QStringLiteral("The search service could not be reached.")
                                : QStringLiteral("The search service could not be reached (%1).").arg(detail);
    case K::invalidURL: return QStringLiteral("The search address is not valid.");
    case K::invalidResponse: return QStringLiteral("The search service sent a reply that could not be read.");
    case K::noResults: return QStringLiteral("The search found nothing.");
    case K::unsupportedProvider: return QStringLiteral("This search provider is not supported.");
    }
    return {};
}

}  // namespace

WebResearchError::WebResearchError(Kind kind, WebSearchProvider provider, QString detail)
    : ts::UserFacingError(describe(kind, provider, detail)), m_kind(kind), m_provider(provider) {}

WebResearchError WebResearchError::missingAPIKey(WebSearchProvider provider) {
    return WebResearchError(Kind::missingAPIKey, provider);
}

// The provider here is a filler: brave is recorded whichever service failed, and the message does
// not mention it.
WebResearchError WebResearchError::network(QString detail) {
    return WebResearchError(Kind::network, WebSearchProvider::brave, std::move(detail));
}

// ---- service -----------------------------------------------------------------------------

WebResearchService& WebResearchService::shared() {
    static auto* instance = new WebResearchService(WebSearchSettings::shared());
    return *instance;
}

WebResearchService::WebResearchService(WebSearchSettings& settings, QObject* parent)
    : QObject(parent), m_settings(settings), m_manager(std::make_unique<QNetworkAccessManager>()) {}

// Defined here, where QNetworkAccessManager is a complete type, as the unique_ptr needs in order
// to delete it.
WebResearchService::~WebResearchService() = default;

// Sources are numbered from 1 in list order. The Content line appears only for a source whose page
// was read, and holds at most kPageCharacters characters, counted as graphemes so that a combined
// character is not split.
QString WebResearchService::contextText(const QString& query, const QList<ResearchSource>& sources) {
    QString text = QStringLiteral("Research query: ") + query + QStringLiteral("\n\n");
    int n = 0;
    for (const ResearchSource& s : sources) {
        text += QStringLiteral("[Source %1] ").arg(++n) + s.title + u'\n';
        text += QStringLiteral("URL: ") + s.url.toString() + u'\n';
        text += QStringLiteral("Summary: ") + s.snippet + u'\n';
        if (!s.content.isEmpty())
            text += QStringLiteral("Content: ") + ts::graphemePrefix(s.content, kPageCharacters) + u'\n';
        text += u'\n';
    }
    text += QStringLiteral(
        "Use only the sources above to answer. Cite sources by URL when you use them. If the "
        "sources do not contain the answer, say so clearly.");
    return text;
}

// Returns any HTTP status with its body, so an answer of 404 is no exception here: search turns it
// into an error and readPage into an empty text. It throws when no usable answer came at all.
QCoro::Task<WebResearchService::Fetched> WebResearchService::get(QUrl url,
                                                                 QList<std::pair<QByteArray, QByteArray>> headers,
                                                                 qint64 maximumBytes, int timeoutMs,
                                                                 ts::CancellationToken cancel) {
    using ts::network::FetchResult;
    cancel.check();
    QNetworkRequest request(url);
    // This policy follows redirects but refuses one from https down to http.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setMaximumRedirectsAllowed(5);
    for (const auto& [name, value] : headers) request.setRawHeader(name, value);
    // The time is for the whole answer; a longer one is read for its beginning.
    ts::network::FetchLimits limits{maximumBytes, timeoutMs};
    // Without this a body over maximumBytes would not come back as a shortened one, and readPage
    // depends on getting the start of a long page.
    limits.keepPrefix = true;
    QCoro::Task<FetchResult> exchange = ts::network::fetch(request, limits, cancel, m_manager.get());
    const FetchResult answer = co_await std::move(exchange);
    if (answer.end == FetchResult::End::timedOut)
        throw WebResearchError::network(QStringLiteral("The request timed out."));
    if (answer.end == FetchResult::End::closed || answer.end == FetchResult::End::failed)
        throw WebResearchError::network(answer.errorText);
    // A redirect may only lead to another http or https address.
    const QString finalScheme = answer.url.scheme().toLower();
    // Checked on the address that finally answered, not the one asked for, as redirects may have
    // changed it.
    if (finalScheme != u"http" && finalScheme != u"https") throw WebResearchError::invalidURL();
    if (answer.status <= 0) throw WebResearchError::network(answer.errorText);
    // A body that broke off is no answer; one cut at the limit is its beginning.
    if (answer.end == FetchResult::End::answered && answer.status >= 200 && answer.status <= 299 &&
        answer.error != QNetworkReply::NoError)
        throw WebResearchError::network(QStringLiteral("The answer was cut off."));
    co_return Fetched{answer.status, answer.body};
}

namespace {

using Headers = QList<std::pair<QByteArray, QByteArray>>;

// Encodes everything but letters, digits and "-._~", so a value cannot end its own parameter: "C++
// & Qt" becomes "C%2B%2B%20%26%20Qt". The result is plain ASCII, so reading it as Latin-1 loses
// nothing.
QString encoded(const QString& value) { return QString::fromLatin1(QUrl::toPercentEncoding(value)); }

QString clean(const QString& text) { return ts::stripHTMLToText(text).simplified(); }

// The one gate for hits from every provider: a link that is not a valid http or https address with
// a host gives nullopt, and the hit is dropped. Title and snippet are reduced to single-spaced
// text; content stays empty until research fills it.
std::optional<ResearchSource> source(const QString& title, const QString& url, const QString& snippet) {
    const QUrl u(url.trimmed(), QUrl::StrictMode);
    const QString scheme = u.scheme().toLower();
    if (!u.isValid() || (scheme != u"http" && scheme != u"https") || u.host().isEmpty()) return std::nullopt;
    return ResearchSource{QUuid::createUuid(), clean(title), u, clean(snippet), {}};
}

// The three names say which fields the provider uses. An item that is no object, or lacks its
// link, reads as an empty address and is skipped; a missing title or snippet merely stays empty.
QList<ResearchSource> fromJsonList(const QJsonArray& items, const char* title, const char* url, const char* snippet) {
    QList<ResearchSource> out;
    for (const QJsonValue& v : items) {
        const QJsonObject o = v.toObject();
        if (auto s = source(o.value(QLatin1String(title)).toString(), o.value(QLatin1String(url)).toString(),
                            o.value(QLatin1String(snippet)).toString()))
            out << *s;
    }
    return out;
}

// OpenAlex gives the abstract as word -> positions.
QString abstractText(const QJsonObject& index) {
    // The map sorts by position, which puts the words back in order: {"to": [0, 2], "be": [1, 3]}
    // gives "to be to be". Gaps between positions leave no trace.
    std::map<int, QString> words;
    for (auto it = index.begin(); it != index.end(); ++it)
        for (const QJsonValue& p : it.value().toArray()) words[p.toInt()] = it.key();
    QStringList ordered;
    for (const auto& [position, word] : words) ordered << word;
    return ordered.join(u' ');
}

QList<ResearchSource> parseArXiv(const QByteArray& body) {
    QList<ResearchSource> out;
    QXmlStreamReader xml(body);
    QString title, id, summary, link;
    // The feed has a title and an id of its own; this flag keeps them out of the entries.
    bool inEntry = false;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            const auto name = xml.name();
            if (name == u"entry") {
                inEntry = true;
                // Cleared for each entry, so that one lacking a field does not take over the value
                // of the entry before.
                title.clear(), id.clear(), summary.clear(), link.clear();
            } else if (inEntry && name == u"title") {
                title = xml.readElementText();
            } else if (inEntry && name == u"id") {
                id = xml.readElementText();
            } else if (inEntry && name == u"summary") {
                summary = xml.readElementText();
            } else if (inEntry && name == u"link" && xml.attributes().value(QStringLiteral("rel")) == u"alternate") {
                link = xml.attributes().value(QStringLiteral("href")).toString();
            }
        } else if (xml.isEndElement() && xml.name() == u"entry") {
            inEntry = false;
            // The id stands in when there was no alternate link. Like other hits, an entry whose
            // address source refuses is skipped.
            if (auto s = source(title, link.isEmpty() ? id : link, summary)) out << *s;
        }
    }
    // Checked after the loop, since a broken document also ends it. Entries read before the break
    // are dropped too, so a feed cut at the size limit is an error and not a short list.
    if (xml.hasError()) throw WebResearchError::invalidResponse();
    return out;
}

}  // namespace

// Builds the provider's address and headers, fetches, and maps the reply to sources. An empty list
// is a normal result here; research is what turns it into noResults.
QCoro::Task<QList<ResearchSource>> WebResearchService::search(WebSearchProvider provider, QString query, int count,
                                                              ts::CancellationToken cancel) {
    const std::optional<QString> key = m_settings.storedKey(provider);
    // The cases below that dereference key rely on this check: needsKey has to be true for each
    // provider whose request uses one.
    if (assistant::needsKey(provider) && !key) throw WebResearchError::missingAPIKey(provider);
    const QString base = m_settings.baseURL(provider);
    const QString q = encoded(query);
    const QString n = QString::number(count);
    QString address;
    Headers headers{std::pair{QByteArray("Accept"), QByteArray("application/json")}};
    switch (provider) {
    case WebSearchProvider::brave:
        address = base + QStringLiteral("/res/v1/web/search?q=") + q + QStringLiteral("&count=") + n;
        headers << std::pair{QByteArray("X-Subscription-Token"), key->toUtf8()};
        break;
    case WebSearchProvider::bing:
        address = base + QStringLiteral("/v7.0/search?q=") + q + QStringLiteral("&count=") + n;
        headers << std::pair{QByteArray("Ocp-Apim-Subscription-Key"), key->toUtf8()};
        break;
    // This service takes its key in the query string, so the key is encoded like any other value.
    case WebSearchProvider::serpAPI:
        address = base + QStringLiteral("/search.json?engine=google&q=") + q + QStringLiteral("&num=") + n +
                  QStringLiteral("&api_key=") + encoded(*key);
        break;
    case WebSearchProvider::googleCSE: {
        const QString cx = m_settings.storedGoogleCX();
        // The search engine ID is needed beside the key, and its absence is reported as the same
        // error.
        if (cx.isEmpty()) throw WebResearchError::missingAPIKey(provider);
        address = base + QStringLiteral("/customsearch/v1?key=") + encoded(*key) + QStringLiteral("&cx=") +
                  encoded(cx) + QStringLiteral("&q=") + q + QStringLiteral("&num=") +
                  QString::number(std::clamp(count, 1, 10));
        break;
    }
    case WebSearchProvider::newsAPI:
        address = base + QStringLiteral("/v2/everything?q=") + q + QStringLiteral("&pageSize=") + n +
                  QStringLiteral("&sortBy=publishedAt");
        headers << std::pair{QByteArray("X-Api-Key"), key->toUtf8()};
        break;
    case WebSearchProvider::arXiv:
        // The field prefix is encoded together with the query, so q is not used here.
        address = base + QStringLiteral("/api/query?search_query=") + encoded(QStringLiteral("all:") + query) +
                  QStringLiteral("&start=0&max_results=") + n;
        // Replaces the list instead of adding to it, because the reply is an Atom feed and the
        // JSON Accept header must not be sent.
        headers = Headers{std::pair{QByteArray("Accept"), QByteArray("application/atom+xml")}};
        break;
    case WebSearchProvider::openAlex:
        address = base + QStringLiteral("/works?search=") + q + QStringLiteral("&per-page=") + n;
        break;
    }
    // The base may come from the preferences, so the finished address is checked before anything
    // is sent.
    const QUrl url(address, QUrl::StrictMode);
    if (!url.isValid() || (url.scheme() != u"https" && url.scheme() != u"http")) throw WebResearchError::invalidURL();

    // A JSON reply longer than these 8 MiB arrives cut, no longer parses, and ends as
    // invalidResponse below.
    const Fetched reply = co_await get(url, headers, 8 * 1024 * 1024, kSearchTimeoutMs, cancel);
    if (reply.status < 200 || reply.status > 299)
        throw WebResearchError::network(QStringLiteral("HTTP %1").arg(reply.status));
    QList<ResearchSource> hits;
    if (provider == WebSearchProvider::arXiv) {
        hits = parseArXiv(reply.body);
    } else {
        const QJsonDocument doc = QJsonDocument::fromJson(reply.body);
        if (!doc.isObject()) throw WebResearchError::invalidResponse();
        const QJsonObject root = doc.object();
        // A missing field on the path reads as an empty array, so a JSON object of another shape
        // gives no hits rather than an error.
        switch (provider) {
        case WebSearchProvider::brave:
            hits = fromJsonList(root[u"web"][u"results"].toArray(), "title", "url", "description");
            break;
        case WebSearchProvider::bing:
            hits = fromJsonList(root[u"webPages"][u"value"].toArray(), "name", "url", "snippet");
            break;
        case WebSearchProvider::serpAPI:
            hits = fromJsonList(root[u"organic_results"].toArray(), "title", "link", "snippet");
            break;
        case WebSearchProvider::googleCSE:
            hits = fromJsonList(root[u"items"].toArray(), "title", "link", "snippet");
            break;
        case WebSearchProvider::newsAPI:
            hits = fromJsonList(root[u"articles"].toArray(), "title", "url", "description");
            break;
        case WebSearchProvider::openAlex:
            for (const QJsonValue& v : root[u"results"].toArray()) {
                const QJsonObject o = v.toObject();
                // A work without a DOI has null there, which is not a string, so its id serves as
                // the link.
                const QString link = o[u"doi"].isString() ? o[u"doi"].toString() : o[u"id"].toString();
                const QString title =
                    o[u"display_name"].isString() ? o[u"display_name"].toString() : o[u"title"].toString();
                // The abstract is shortened to 600 UTF-16 units before source cleans it.
                if (auto s = source(title, link, abstractText(o[u"abstract_inverted_index"].toObject()).left(600)))
                    hits << *s;
            }
            break;
        case WebSearchProvider::arXiv: break;
        }
    }
    // Cuts the list for a provider that sent more than was asked. The lower bound matters because
    // mid takes a negative length to mean everything that remains.
    co_return hits.mid(0, std::max(0, count));
}

// Gives the page's text, or an empty string for any failure: another scheme, a network error or a
// status outside 2xx. One bad page therefore does not end the research. Only cancellation is
// passed on.
QCoro::Task<QString> WebResearchService::readPage(QUrl url, ts::CancellationToken cancel) {
    const QString scheme = url.scheme().toLower();
    if (scheme != u"http" && scheme != u"https") co_return QString();
    Fetched page;
    try {
        const Headers accept{std::pair{QByteArray("Accept"), QByteArray("text/html,text/plain;q=0.9")}};
        page = co_await get(url, accept, kMaximumPageBytes, m_pageTimeoutMs, cancel);
    } catch (const ts::CancelledError&) {
        throw;
    } catch (...) {
        co_return QString();
    }
    if (page.status < 200 || page.status > 299) co_return QString();
    // Stateless treats these bytes as the whole input, so a character split by the size limit is a
    // decoding error and is not held back for a later call.
    auto decoder = QStringDecoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // Text from outside: controls go (a compressed page of zeros reads as nothing).
    co_return ts::cleanOutsideTextAsWritten(ts::stripHTMLToText(decoder(page.body)));
}

// Counts the service busy while it lives.
class WebResearchService::BusyMark {
public:
    explicit BusyMark(WebResearchService* service) : m_service(service) {}
    ~BusyMark() {
        --m_service->m_busy;
        Q_EMIT m_service->changed();
    }

private:
    WebResearchService* m_service;
};

QCoro::Task<ResearchResult> WebResearchService::research(QString query, ResearchDomain domain, bool readPages,
                                                         int count, ts::CancellationToken cancel) {
    // A count and not a flag, since a second research can start while the first waits. The old
    // error is cleared before the signal, so listeners see both changes together.
    ++m_busy;
    m_lastError.reset();
    Q_EMIT changed();
    // Declared outside the try block so that it is destroyed last: when its signal goes out,
    // m_lastSources or m_lastError is already set.
    const BusyMark done(this);
    try {
        const QString question = query.trimmed();
        // An empty question ends as noResults without any request being sent.
        if (question.isEmpty()) throw WebResearchError::noResults();
        WebSearchProvider provider = m_settings.provider();
        // News switches to newsAPI only when its key is stored, and otherwise stays with the
        // chosen provider. Academic questions go to arXiv whatever was chosen.
        if (domain == ResearchDomain::news && m_settings.storedKey(WebSearchProvider::newsAPI))
            provider = WebSearchProvider::newsAPI;
        else if (domain == ResearchDomain::academic)
            provider = WebSearchProvider::arXiv;
        QList<ResearchSource> sources = co_await search(provider, question, count, cancel);
        if (sources.isEmpty()) throw WebResearchError::noResults();
        if (readPages)
            for (ResearchSource& s : sources) s.content = co_await readPage(s.url, cancel);
        // Set only on success; a failed or cancelled research leaves the sources of the one
        // before.
        m_lastSources = sources;
        co_return ResearchResult{question, sources, contextText(question, sources)};
    } catch (const ts::CancelledError&) {
        // Cancellation is not recorded as an error, so m_lastError stays cleared.
        throw;
    } catch (...) {
        // The text is kept for listeners, and the exception still goes on to the caller.
        m_lastError = ts::errorDescription(std::current_exception());
        throw;
    }
}

#include "moc_WebResearch.cpp"
