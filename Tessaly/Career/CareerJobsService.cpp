/*
 * Runs saved job searches against public job feeds, scores the listings and reports the ones not
 * seen yet. refreshSearch() drives it: it waits for the searches to be read, gets listings from
 * fetchListings(), drops those in the wrong place or scored too low, then sorts, stores, saves and
 * may notify. Fetched feeds are cached per source, so searches can share them. The background task
 * takes the same path through refreshAlertSearches(). The coroutines share m_searches, m_error and
 * m_isRefreshing, so a search is found again by its id after a wait.
 */
#include "Tessaly/Career/CareerJobsService.h"

#include "System/BackgroundTasks/BackgroundTaskScheduler.h"
#include "System/FileProtection/FileProtection.h"
#include "System/Foundation/BundleIdentifier.h"
#include "System/Foundation/Formatters.h"
#include "System/Foundation/Text.h"
#include "System/Paths/Paths.h"
#include "System/Preferences/Preferences.h"
#include "Tessaly/Career/CareerDocuments.h"
#include "Tessaly/Career/CareerStoreReads.h"
#include "Tessaly/Career/JobFeedParser.h"
#include "Tessaly/Design/UserProfile.h"
#include "Tessaly/Documents/KeywordTokens.h"
#include "Tessaly/Platform/CorvaneWebsite.h"
#include "Tessaly/Platform/NotificationSubmitter.h"
#include "Tessaly/Platform/SecureStore.h"

#include <QCoro/QCoroSignal>
#include <QDir>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QPointer>
#include <QRegularExpression>
#include <QSet>
#include <QSslConfiguration>
#include <algorithm>
#include <cmath>
#include <memory>
#include <stdexcept>
#include <utility>

namespace {

// White space and punctuation at either end of a piece of a skills section.
bool isTrimmedFromSkill(QChar c) {
    // Symbols are not punctuation here: "(SQL)." becomes "SQL", while "C++" keeps its plus signs.
    return c.isSpace() || c.category() == QChar::Punctuation_Connector || c.category() == QChar::Punctuation_Dash ||
           c.category() == QChar::Punctuation_Open || c.category() == QChar::Punctuation_Close ||
           c.category() == QChar::Punctuation_InitialQuote || c.category() == QChar::Punctuation_FinalQuote ||
           c.category() == QChar::Punctuation_Other;
}

QString trimmed(QString text, const std::function<bool(QChar)>& drop) {
    // Text made only of dropped characters ends with `from` equal to `to` and gives an empty
    // string.
    qsizetype from = 0;
    qsizetype to = text.size();
    while (from < to && drop(text[from])) ++from;
    while (to > from && drop(text[to - 1])) --to;
    return text.mid(from, to - from);
}

// The pieces after the first "skills" of a document's text.
QStringList documentSkills(const QString& body) {
    // Takes the first "skills" in any case and skips its six letters. "Skills: Python, SQL | Go"
    // gives Python, SQL and Go, the colon being trimmed off the first piece. Only the next 400
    // characters are split, which bounds how much unrelated text can follow.
    const qsizetype at = body.indexOf(QStringLiteral("skills"), 0, Qt::CaseInsensitive);
    if (at < 0) return {};
    static const QRegularExpression separators(QStringLiteral("[,\\n\u2022|\\-]"));
    QStringList skills;
    for (const QString& piece : ts::graphemePrefix(body.mid(at + 6), 400).split(separators, Qt::SkipEmptyParts)) {
        const QString skill = trimmed(piece, isTrimmedFromSkill);
        const qsizetype length = ts::graphemeCount(skill);
        // Single characters and pieces over 30 characters, more likely sentences than skills, are
        // left out.
        if (length >= 2 && length <= 30) skills << skill;
    }
    return skills;
}

QSet<QString> distinctTokens(const QString& text) {
    // A set, so a repeated word counts once. Keywords and titles both pass through here and stay
    // comparable.
    const QStringList tokens = keywordTokens(text);
    return QSet<QString>(tokens.begin(), tokens.end());
}

}  // namespace

QStringList JobAlertService::profileSkills() {
    const QList<CareerDocument>& documents = CareerDocumentStore::shared().documents();
    return skillsFrom(careerResumeSkills(), ProfileManager::shared().profile().skills,
                      documents.isEmpty() ? QString() : documents.first().body);
}

QStringList JobAlertService::skillsFrom(const QList<QStringList>& resumeSkills, const QStringList& profileSkills,
                                        const QString& firstDocumentBody) {
    QStringList collected;
    for (const QStringList& skills : resumeSkills) collected << skills;
    collected << profileSkills;
    // The document's text is only a fallback: a single skill from a resume or the profile keeps it
    // out.
    if (collected.isEmpty()) collected = documentSkills(firstDocumentBody);
    QStringList skills;
    QSet<QString> seen;
    for (const QString& skill : collected) {
        // The limit counts distinct skills, not the entries looked at. Resume skills come first,
        // so they are the last to be cut off.
        if (skills.size() == 25) break;
        // Compared without case, and the first spelling wins: "Python", "python", "SQL" gives
        // "Python", "SQL".
        if (seen.contains(skill.toLower())) continue;
        seen.insert(skill.toLower());
        skills << skill;
    }
    return skills;
}

// The score is the sum of two halves of at most 50 points, one for keywords found in the title and
// one for skills found anywhere in the listing. A half with nothing to compare counts a neutral
// 25. With two of three keywords in the title (33.3) and three of ten skills found (3 of 6, so
// 25), the score is 58.
JobMatch JobAlertService::scoreListing(const JobListing& listing, const QString& keywords, const QStringList& skills) {
    const QSet<QString> keywordSet = distinctTokens(keywords);
    const QSet<QString> titleSet = distinctTokens(listing.title);
    const double titlePart =
        keywordSet.isEmpty()
            ? 25.0
            : 50.0 * double(QSet<QString>(keywordSet).intersect(titleSet).size()) / double(keywordSet.size());

    // The spaces between the parts keep the end of one from joining the start of the next into a
    // single word.
    const QString text = (listing.title + u' ' + listing.tags.join(u' ') + u' ' + listing.snippet).toLower();
    JobMatch match;
    for (const QString& skill : skills) {
        // Trimmed of white space, not of line breaks.
        const QString needle = ts::trimmedOfSpaces(skill).toLower();
        if (ts::graphemeCount(needle) < 2) continue;
        // Escaped, so the dot in "node.js" matches only a dot. The word boundaries keep "java"
        // from matching "javascript", and the Unicode option makes accented letters count as parts
        // of a word.
        const QRegularExpression word(
            QStringLiteral("\\b") + QRegularExpression::escape(needle) + QStringLiteral("\\b"),
            QRegularExpression::UseUnicodePropertiesOption);
        if (word.match(text).hasMatch()) match.matchedSkills << skill;
    }
    double skillPart = 25.0;
    if (!skills.isEmpty()) {
        // The divisor stops at six, so a long list of skills does not push every score down: six
        // matches out of 25 already earn the full 50. With two skills, both must match. More than
        // six matches would exceed 1, hence the cap on the next line.
        const double ratio = double(match.matchedSkills.size()) / double(std::min<qsizetype>(skills.size(), 6));
        skillPart = ratio < 1 ? 50.0 * ratio : 50.0;
    }
    match.score = int(std::round(titlePart + skillPart));
    return match;
}

// ---- the saved searches ------------------------------------------------------------------

namespace {

// Serves both as the lifetime of a cached feed and as the delay before the next background run.
constexpr qint64 kCacheSeconds = 6 * 60 * 60;
constexpr qint64 kRefreshWindowSeconds = 30 * 60;
constexpr qsizetype kMaximumResults = 60;

// Everything but the unreserved characters: "&", "=" and "+" in a value stay in it.
QString queryValue(const QString& value) { return QString::fromLatin1(QUrl::toPercentEncoding(value)); }

class JobFeedError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace

JobAlertService& JobAlertService::shared() {
    static auto* instance = new JobAlertService(defaultPath(), ts::FileProtection::standard(),
                                                ts::Preferences::standard(), &SecureStore::shared(), nullptr, true);
    return *instance;
}

QString JobAlertService::defaultPath() {
    return QDir(ts::paths::dataFolder()).filePath(QStringLiteral("Career/job-searches.json"));
}

JobAlertService::JobAlertService(QString path, ts::FileProtection& protection, ts::Preferences& preferences,
                                 SecureStore* reloads, QObject* parent, bool inBackground)
    : QObject(parent),
      m_file(std::move(path), protection, QStringLiteral("JobAlertService"), TSAppLogger::Category::career),
      m_preferences(preferences),
      m_inBackground(inBackground) {
    // Feeds are fetched only through this member, so another function put here replaces the
    // network while caching and parsing stay the same.
    fetcher = [this](QUrl url, ts::CancellationToken cancel) { return fetchFeedData(std::move(url), cancel); };
    load();
    m_file.reloadWhenReadable(this, reloads, [this] { reload(); });
}

JobAlertService::~JobAlertService() = default;

// Cache ages, the refresh window and lastChecked all take their time from here, so a clock that is
// set moves them together.
QDateTime JobAlertService::now() const { return m_clock ? m_clock() : QDateTime::currentDateTimeUtc(); }

void JobAlertService::load() {
    // The searches shown when the read is handed over.
    const auto shown = std::make_shared<QList<SavedJobSearch>>();
    // The first callback swaps in the searches read, or an empty list when there are none, and
    // keeps the replaced ones in `shown`. The last callback compares the two. `shown` is shared
    // because both callbacks may run after load() has returned.
    m_load.readFile<QList<SavedJobSearch>>(
        this, m_inBackground, m_file, [](const QList<SavedJobSearch>&) { return true; },
        [shown](JobAlertService& self, std::optional<QList<SavedJobSearch>> searches) {
            *shown = std::exchange(self.m_searches, std::move(searches).value_or(QList<SavedJobSearch>()));
        },
        [shown](JobAlertService& self, bool) {
            // Those who read the searches while the read was out hear of what it changed.
            if (self.m_inBackground && self.m_searches != *shown) Q_EMIT self.changed();
            // Sent even when nothing changed, because untilRead() resumes on it.
            Q_EMIT self.readEnded();
        });
}

void JobAlertService::reload() {
    load();
    if (!m_inBackground) Q_EMIT changed();
}

QCoro::Task<void> JobAlertService::untilRead() {
    // The service may be destroyed during the wait, so the pointer is tested before each look at
    // isLoading(). The loop covers a reload that started in the meantime. Callers need a guarded
    // pointer of their own, as this task also ends when the service is gone.
    QPointer<JobAlertService> self(this);
    while (self && self->isLoading()) co_await qCoro(self.data(), &JobAlertService::readEnded);
}

int JobAlertService::totalNewCount() const {
    int total = 0;
    // A search with alerts off keeps its newCount but adds nothing to the total.
    for (const SavedJobSearch& search : m_searches)
        if (search.alertsEnabled) total += search.newCount;
    return total;
}

void JobAlertService::save() {
    // Until the read is back, m_searches does not hold what the file holds, and writing it would
    // lose the stored searches.
    if (m_load.isLoading()) return;
    QString error;
    const std::optional<QByteArray> bytes = ts::json::encode(m_searches, &error);
    m_file.write(bytes, error);
}

QString JobAlertService::hostKey(Feed feed) {
    switch (feed) {
    case Feed::remotive: return QStringLiteral("job_feed_host_remotive");
    case Feed::arbeitnow: return QStringLiteral("job_feed_host_arbeitnow");
    case Feed::muse: return QStringLiteral("job_feed_host_muse");
    }
    return {};
}

QString JobAlertService::defaultHost(Feed feed) {
    switch (feed) {
    case Feed::remotive: return QStringLiteral("remotive.com");
    case Feed::arbeitnow: return QStringLiteral("www.arbeitnow.com");
    case Feed::muse: return QStringLiteral("www.themuse.com");
    }
    return {};
}

QString JobAlertService::host(Feed feed) const {
    const QString stored = m_preferences.stringValue(hostKey(feed), QString()).trimmed();
    return stored.isEmpty() ? defaultHost(feed) : stored;
}

// A search for remote work only gives two sources, another one four, since two Muse pages are
// added. Each page is a source of its own, cached and failing separately. The Arbeitnow address
// takes nothing from the search, so its one cache entry serves all searches; the other keys carry
// the keywords or the place.
QList<JobAlertService::Source> JobAlertService::sources(const SavedJobSearch& search) const {
    const auto base = [this](Feed feed) -> QString { return QStringLiteral("https://") + host(feed); };
    QList<Source> list{
        {QStringLiteral("remotive-") + search.keywords.toLower(),
         base(Feed::remotive) + QStringLiteral("/api/remote-jobs?search=") + queryValue(search.keywords) +
             QStringLiteral("&limit=100"),
         Feed::remotive},
        {QStringLiteral("arbeitnow"), base(Feed::arbeitnow) + QStringLiteral("/api/job-board-api"), Feed::arbeitnow},
    };
    if (search.remoteOnly) return list;
    const QString location = queryValue(search.location);
    for (int page : {1, 2}) {
        QString address = base(Feed::muse) + QStringLiteral("/api/public/jobs?page=") + QString::number(page);
        // Without a place the parameter is left out entirely, not sent empty.
        if (!location.isEmpty()) address += QStringLiteral("&location=") + location;
        list << Source{QStringLiteral("muse-") + search.location + u'-' + QString::number(page), address, Feed::muse};
    }
    return list;
}

// Returns the body of a complete, successful answer and throws for everything else.
// fetchListings() turns the exception into a failure of that one source.
QCoro::Task<QByteArray> JobAlertService::fetchFeedData(QUrl url, ts::CancellationToken cancel) {
    using ts::network::FetchResult;
    cancel.check();
    // Created on the first fetch and owned by the service, so later fetches share it.
    if (!m_network) m_network = new QNetworkAccessManager(this);
    QNetworkRequest request(url);
    request.setRawHeader("User-Agent",
                         "Tessaly/1.0 (job alerts; +" + corvane::websiteURL(m_preferences).toEncoded() + ")");
    if (!m_trusted.isEmpty()) {
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        // This replaces the default authorities for the request rather than adding to them. With
        // m_trusted empty, the defaults stay in force.
        tls.setCaCertificates(m_trusted);
        request.setSslConfiguration(tls);
    }
    QCoro::Task<FetchResult> exchange = ts::network::fetch(request, m_feedLimits, cancel, m_network);
    const FetchResult answer = co_await std::move(exchange);
    // The limits are tested before the status, so an exchange cut short by one of them is reported
    // as that.
    if (answer.end == FetchResult::End::tooLarge) throw JobFeedError("the feed is too large");
    if (answer.end == FetchResult::End::timedOut) throw JobFeedError("the feed took too long");
    if (answer.status == 0) throw JobFeedError(answer.errorText.toStdString());
    // A cut body is no feed.
    if (!answer.isWholeSuccess()) throw JobFeedError("bad server response");
    co_return answer.body;
}

// Goes through the sources in turn, taking each from the cache or the network, and joins what they
// bring. A source that fails does not stop the others.
QCoro::Task<QList<JobListing>> JobAlertService::fetchListings(SavedJobSearch search, ts::CancellationToken cancel) {
    const QList<Source> list = sources(search);
    QList<JobListing> listings;
    int failures = 0;
    for (const Source& source : list) {
        const auto cached = m_feedCache.constFind(source.cacheKey);
        // An entry is used while it is younger than six hours; at exactly six hours the feed is
        // fetched again.
        if (cached != m_feedCache.constEnd() && cached->fetched.secsTo(now()) < kCacheSeconds) {
            listings << cached->listings;
            continue;
        }
        const QUrl url(source.address, QUrl::StrictMode);
        if (!url.isValid()) continue;
        std::optional<QList<JobListing>> read;
        try {
            const QByteArray body = co_await fetcher(url, cancel);
            switch (source.feed) {
            case Feed::remotive: read = JobFeedParser::parseRemotive(body); break;
            case Feed::arbeitnow: read = JobFeedParser::parseArbeitnow(body); break;
            case Feed::muse: read = JobFeedParser::parseMuse(body); break;
            }
        } catch (...) {}
        // Empty when the fetch threw or the body could not be parsed. A feed that parsed to no
        // listings has a value and counts as an answer.
        if (!read) {
            ++failures;
            continue;
        }
        // Only parsed feeds are cached, so a failed one is asked again at the next refresh.
        m_feedCache.insert(source.cacheKey, CacheEntry{now(), *read});
        listings << *read;
    }
    // Set only when every source failed: with four sources and three failures it is cleared.
    // refreshSearch() reads it next to tell an outage from a search without matches.
    m_error = failures == list.size() ? std::optional<QString>(unreachableMessage) : std::nullopt;
    Q_EMIT changed();
    QList<JobListing> distinct;
    // The first listing with an id stays, so the order of sources() decides between duplicates.
    QSet<QString> seen;
    for (const JobListing& listing : listings)
        if (!seen.contains(listing.id)) {
            seen.insert(listing.id);
            distinct << listing;
        }
    co_return distinct;
}

bool JobAlertService::keepsLocation(const SavedJobSearch& search, const JobListing& listing) {
    // The place is not looked at here, even when the search has one.
    if (search.remoteOnly)
        return listing.isRemote || listing.location.contains(QStringLiteral("remote"), Qt::CaseInsensitive);
    // Trimmed of white space, not of line breaks.
    const QString place = ts::trimmedOfSpaces(search.location);
    // A search without a place accepts listings from anywhere.
    if (place.isEmpty()) return true;
    const QStringList parts = place.split(u',', Qt::SkipEmptyParts);
    // Only the part before the first comma is sought, so "Berlin, Germany" also finds "Berlin,
    // DE". A place made only of commas has no parts and is sought as it stands.
    const QString sought = parts.isEmpty() ? place : parts.first();
    return listing.isRemote || listing.location.contains(sought, Qt::CaseInsensitive);
}

QList<SavedJobSearch>::iterator JobAlertService::findSearch(const QUuid& id) {
    // Gives end() for a search that has been removed. The iterator must not be kept across a
    // co_await, because m_searches can change meanwhile.
    return std::find_if(m_searches.begin(), m_searches.end(), [&](const SavedJobSearch& s) { return s.id == id; });
}

QCoro::Task<void> JobAlertService::refreshSearch(SavedJobSearch search, bool notify, bool force,
                                                 ts::CancellationToken cancel) {
    QPointer<JobAlertService> self(this);
    QCoro::Task<void> read = untilRead();
    co_await std::move(read);
    if (!self) co_return;
    // The caller's copy may be out of date, so only its id is used and the stored search is the
    // one refreshed.
    auto stored = findSearch(search.id);
    if (stored == m_searches.end()) co_return;
    SavedJobSearch updated = *stored;
    // A search checked 20 minutes ago is skipped if it has results and fetched if it has none.
    // `force` passes over this window but not over the feed cache in fetchListings().
    if (!force && updated.lastChecked && updated.lastChecked->secsTo(now()) < kRefreshWindowSeconds &&
        !updated.results.isEmpty())
        co_return;

    // Set only after the early returns, so a skipped refresh shows no activity and has nothing to
    // reset.
    m_isRefreshing = true;
    Q_EMIT changed();
    // Taken once before the fetch, so all listings of this refresh are scored against the same
    // skills.
    const QStringList skills = m_skills ? m_skills() : profileSkills();
    const QList<JobListing> fetched = co_await fetchListings(updated, cancel);
    // An outage keeps the matches the user had; error() says why nothing changed.
    if (m_error) {
        m_isRefreshing = false;
        Q_EMIT changed();
        co_return;
    }

    QList<JobListing> kept;
    // Each listing is a copy, because the score and the matched skills are written into it.
    for (JobListing listing : fetched) {
        if (!keepsLocation(updated, listing)) continue;
        const JobMatch match = scoreListing(listing, updated.keywords, skills);
        listing.matchScore = match.score;
        listing.matchedSkills = match.matchedSkills;
        if (listing.matchScore >= updated.minimumScore) kept << listing;
    }
    // Best score first, then the newest, with undated listings last among equals: 80 undated, 90,
    // 80 from Monday becomes 90, 80 from Monday, 80 undated. Full ties keep the order of the
    // feeds.
    std::stable_sort(kept.begin(), kept.end(), [](const JobListing& a, const JobListing& b) {
        if (a.matchScore != b.matchScore) return a.matchScore > b.matchScore;
        // No date counts as the most distant past.
        if (a.publishedAt.has_value() != b.publishedAt.has_value()) return a.publishedAt.has_value();
        // At this point both have a date or neither has, so testing one covers the other. Two
        // undated listings compare as equal.
        return a.publishedAt && *a.publishedAt > *b.publishedAt;
    });
    // Taken from the whole kept list, before it is cut to 60 for storing. With 70 matches, none of
    // them seen, newCount is 70 and results holds 60.
    QList<JobListing> newMatches;
    for (const JobListing& listing : kept)
        if (!updated.seenIDs.contains(listing.id)) newMatches << listing;

    updated.results = kept.mid(0, kMaximumResults);
    updated.newCount = int(newMatches.size());
    updated.lastChecked = now();
    // Looked up again because the list may have changed during the fetch. A search deleted
    // meanwhile is not put back.
    stored = findSearch(updated.id);
    if (stored != m_searches.end()) {
        *stored = updated;
        Q_EMIT changed();
    }
    save();
    // The matches are stored and saved before this, so a refused permission costs only the
    // notification.
    if (notify && updated.alertsEnabled && !newMatches.isEmpty()) co_await notifyNewMatches(updated, newMatches);
    m_isRefreshing = false;
    Q_EMIT changed();
}

ts::notifications::NotificationRequest JobAlertService::newMatchRequest(const SavedJobSearch& search,
                                                                        const QList<JobListing>& newMatches) {
    ts::notifications::NotificationRequest request;
    // Built from the search's id, so different searches have different identifiers and a later
    // request for the same search reuses its own.
    request.identifier = QStringLiteral("tessaly.jobs.") + ts::json::uuidText(search.id);
    // The title counts all new matches, while the body lists at most the first three, which are
    // the best as `newMatches` keeps the sorted order. One match reads "1 new job match:
    // designer", four read "4 new job matches: designer".
    const qsizetype count = newMatches.size();
    request.content.title = QString::number(count) + QStringLiteral(" new job match") +
                            (count == 1 ? QString() : QStringLiteral("es")) + QStringLiteral(": ") + search.keywords;
    QStringList lines;
    for (const JobListing& match : newMatches.mid(0, 3))
        lines << match.title + QStringLiteral(" \u00B7 ") + match.company + QStringLiteral(" (") +
                     ts::Formatters::percent(match.matchScore / 100.0, 0) + QStringLiteral(" match)");
    request.content.body = lines.join(u'\n');
    request.content.sound = ts::notifications::kDefaultSound;
    request.content.userInfo.insert(ts::notifications::kDeepLinkKey, deepLink);
    return request;
}

QCoro::Task<void> JobAlertService::notifyNewMatches(SavedJobSearch search, QList<JobListing> newMatches) {
    const bool allowed = co_await ensureNotificationPermission(false);
    if (!allowed) co_return;
    scheduleNotification(newMatchRequest(search, newMatches), false);
}

// ---- the background task -------------------------------------------------------------------

QString JobAlertService::taskIdentifier() {
    return QString::fromLatin1(ts::kDefaultBundleIdentifier) + QStringLiteral(".jobalerts");
}

void JobAlertService::scheduleJobAlerts(ts::BackgroundTaskScheduler& scheduler) {
    // A refused submission is dropped: the next comes when the application next goes to the background.
    scheduler.submit({taskIdentifier(), QDateTime::currentDateTimeUtc().addSecs(kCacheSeconds)});
}

void JobAlertService::scheduleJobAlerts() { scheduleJobAlerts(ts::BackgroundTaskScheduler::shared()); }

void JobAlertService::handleJobAlertTask(ts::BackgroundTask* task, ts::BackgroundTaskScheduler& scheduler) {
    // Hands over two functions, one that submits the next run and one that does the work. The
    // scheduler is captured by reference and must outlive the task.
    ts::runRefreshTask(
        task, [&scheduler] { scheduleJobAlerts(scheduler); },
        [self = QPointer<JobAlertService>(this)](ts::CancellationToken cancel) -> QCoro::Task<void> {
            // The service may be gone by the time the work starts; an empty coroutine then takes
            // its place, so there is still a task to await.
            return self ? self->refreshAlertSearches(cancel) : []() -> QCoro::Task<void> { co_return; }();
        });
}

void JobAlertService::handleJobAlertTaskShared(ts::BackgroundTask* task) {
    shared().handleJobAlertTask(task, ts::BackgroundTaskScheduler::shared());
}

QCoro::Task<void> JobAlertService::refreshAlertSearches(ts::CancellationToken cancel) {
    QPointer<JobAlertService> self(this);
    QCoro::Task<void> read = untilRead();
    co_await std::move(read);
    if (!self) co_return;
    // A copy, because refreshSearch() changes m_searches and waits between steps, which would
    // upset a loop over the member itself. The searches run one after another, so a feed cached by
    // the first can serve the next. They run unforced, so recently checked ones with results are
    // skipped.
    const QList<SavedJobSearch> searches = m_searches;
    for (const SavedJobSearch& search : searches)
        if (search.alertsEnabled) co_await refreshSearch(search, true, false, cancel);
}

#include "moc_CareerJobsService.cpp"
