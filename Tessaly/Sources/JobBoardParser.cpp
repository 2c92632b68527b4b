/*
 * Turns the reply of a job board into job listings. parse picks the wire type by the board's
 * service, decodeReply reads the body into it or throws, and listings runs the listing overload
 * for that job type over the jobs in reply order. The overloads share baseListing for the common
 * fields, then add date, tags, remote flag and snippet from what their board sends. A reply that
 * cannot be decoded fails as a whole, while a job without a usable address is just left out.
 */
#include "Tessaly/Sources/JobBoardParser.h"

#include "System/Foundation/Json.h"
#include "System/Foundation/Text.h"
#include "Tessaly/Career/JobFeedParser.h"
#include "Tessaly/Sources/FeedParser.h"

#include <cmath>

namespace JobBoardParser {
namespace wire {

// An id sent as a JSON integer (read as its decimal text) or as a string.
struct FlexibleID {
    // The number 42 and the string "42" both end up here as "42".
    QString value;
};

struct GreenhouseLocation {
    std::optional<QString> name;
};
TS_JSON_FIELDS(GreenhouseLocation, name)

struct GreenhouseJob {
    FlexibleID id;
    QString title;
    QString absolute_url;
    std::optional<QString> updated_at;
    std::optional<QString> first_published;
    std::optional<GreenhouseLocation> location;
    std::optional<QString> content;
    std::optional<QString> company_name;
};
TS_JSON_FIELDS(GreenhouseJob, id, title, absolute_url, updated_at, first_published, location, content, company_name)

struct Greenhouse {
    QList<GreenhouseJob> jobs;
};
TS_JSON_FIELDS(Greenhouse, jobs)

struct LeverCategories {
    std::optional<QString> location;
    std::optional<QString> team;
    std::optional<QString> commitment;
};
TS_JSON_FIELDS(LeverCategories, location, team, commitment)

struct LeverPosting {
    QString id;
    QString text;
    QString hostedUrl;
    // Held as a double and rounded to whole milliseconds in listing, where a value out of range
    // costs the job its date but not its place.
    std::optional<double> createdAt;
    std::optional<LeverCategories> categories;
    std::optional<QString> workplaceType;
    std::optional<QString> descriptionPlain;
};
TS_JSON_FIELDS(LeverPosting, id, text, hostedUrl, createdAt, categories, workplaceType, descriptionPlain)

struct AshbyJob {
    // When missing, listing builds the id from jobUrl instead.
    std::optional<QString> id;
    QString title;
    std::optional<QString> location;
    std::optional<bool> isRemote;
    std::optional<QString> workplaceType;
    QString jobUrl;
    std::optional<QString> publishedAt;
    std::optional<QString> descriptionPlain;
    std::optional<QString> department;
};
TS_JSON_FIELDS(AshbyJob, id, title, location, isRemote, workplaceType, jobUrl, publishedAt, descriptionPlain,
               department)

struct Ashby {
    QList<AshbyJob> jobs;
};
TS_JSON_FIELDS(Ashby, jobs)

}  // namespace wire
}  // namespace JobBoardParser

// A specialization has to be declared in a namespace that encloses ts::json, so JobBoardParser is
// closed before it and reopened after. It must also stand before any code that instantiates Codec
// for this type.
template <>
struct ts::json::Codec<JobBoardParser::wire::FlexibleID> {
    static QJsonValue encode(const JobBoardParser::wire::FlexibleID& v, Coder&) { return v.value; }
    // A string is taken as it stands, even when empty. Anything else must pass decodeInteger with
    // the whole qint64 range as bounds; on failure `out` is left untouched.
    static bool decode(const QJsonValue& j, JobBoardParser::wire::FlexibleID& out, Coder& c) {
        if (j.isString()) {
            out.value = j.toString();
            return true;
        }
        qint64 number = 0;
        if (!decodeInteger(j, number, std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max(), c))
            return false;
        out.value = QString::number(number);
        return true;
    }
};

namespace JobBoardParser {
namespace {

// StrictMode refuses a malformed address instead of repairing it, and the job is then dropped by
// its listing overload.
std::optional<QUrl> jobAddress(const QString& text) {
    const QUrl url(text, QUrl::StrictMode);
    if (text.isEmpty() || !url.isValid()) return std::nullopt;
    return url;
}

bool mentionsRemote(const QString& location) {
    return location.contains(QStringLiteral("remote"), Qt::CaseInsensitive);
}

// None both for a missing text and for one that FeedParser::date cannot read.
std::optional<QDateTime> feedDate(const std::optional<QString>& text) {
    return text ? FeedParser::date(*text) : std::nullopt;
}

// Reply cannot be deduced from the arguments, so callers name it. The exception is not caught here
// or in parse, so it reaches the caller of parse with the decoder's error in its message.
template <typename Reply>
Reply decodeReply(const QByteArray& body) {
    QString error;
    std::optional<Reply> reply = ts::json::decode<Reply>(body, &error);
    if (!reply)
        throw SourceResolver::ResolveError::invalid(QStringLiteral("The job board's reply couldn't be read (") + error +
                                                    QStringLiteral(")."));
    return std::move(*reply);
}

// Callers put a board prefix before the id, so the id 42 on two boards gives "gh-42" and
// "lever-42".
JobListing baseListing(const QUrl& url, QString id, QString title, QString company, QString location,
                       const char* source) {
    JobListing listing;
    listing.id = std::move(id);
    listing.title = std::move(title);
    listing.company = std::move(company);
    listing.location = std::move(location);
    listing.url = url;
    listing.source = QString::fromLatin1(source);
    return listing;
}

std::optional<JobListing> listing(const wire::GreenhouseJob& job, const QString& company) {
    const auto url = jobAddress(job.absolute_url);
    if (!url) return std::nullopt;
    // Either level may be missing, the location or its name; both cases give an empty text, which
    // never counts as remote.
    const QString location = job.location ? job.location->name.value_or(QString()) : QString();
    JobListing l = baseListing(*url, QStringLiteral("gh-") + job.id.value, job.title,
                               job.company_name.value_or(company), location, "Greenhouse");
    // updated_at is used only when first_published is missing; a first_published that is present
    // but unreadable leaves the listing without a date.
    l.publishedAt = job.first_published ? feedDate(job.first_published) : feedDate(job.updated_at);
    l.isRemote = mentionsRemote(location);
    // Stripped twice because the content can arrive with its markup escaped: the first pass then
    // only uncovers the tags, and the second removes them.
    l.snippet = JobFeedParser::snippetLine(ts::stripHTMLToText(ts::stripHTMLToText(job.content.value_or(QString()))));
    return l;
}

std::optional<JobListing> listing(const wire::LeverPosting& posting, const QString& company) {
    const auto url = jobAddress(posting.hostedUrl);
    if (!url) return std::nullopt;
    const wire::LeverCategories categories = posting.categories.value_or(wire::LeverCategories{});
    const QString location = categories.location.value_or(QString());
    JobListing l = baseListing(*url, QStringLiteral("lever-") + posting.id, posting.text, company, location, "Lever");
    // Milliseconds since 1970; beyond a few million years a number is no date.
    if (posting.createdAt && std::isfinite(*posting.createdAt) && std::abs(*posting.createdAt) < 1e17)
        l.publishedAt = QDateTime::fromMSecsSinceEpoch(qRound64(*posting.createdAt), Qt::UTC);
    if (categories.team) l.tags << *categories.team;
    if (categories.commitment) l.tags << *categories.commitment;
    // A missing workplaceType compares unequal. This comparison is case-sensitive, unlike the one
    // on the location: "hybrid" with the location "Remote, EU" still gives true.
    l.isRemote = posting.workplaceType == u"remote" || mentionsRemote(location);
    l.snippet = JobFeedParser::snippetLine(posting.descriptionPlain.value_or(QString()));
    return l;
}

std::optional<JobListing> listing(const wire::AshbyJob& job, const QString& company) {
    const auto url = jobAddress(job.jobUrl);
    if (!url) return std::nullopt;
    const QString location = job.location.value_or(QString());
    JobListing l = baseListing(*url, QStringLiteral("ashby-") + job.id.value_or(job.jobUrl), job.title, company,
                               location, "Ashby");
    l.publishedAt = feedDate(job.publishedAt);
    if (job.department) l.tags << *job.department;
    // One sign is enough, so an explicit isRemote of false does not overrule a location such as
    // "Remote".
    l.isRemote = job.isRemote.value_or(false) || job.workplaceType == u"Remote" || mentionsRemote(location);
    l.snippet = JobFeedParser::snippetLine(job.descriptionPlain.value_or(QString()));
    return l;
}

// The listing overloads must stay declared above this template: the job types live in wire, so
// argument-dependent lookup would not find overloads declared later in this namespace.
template <typename Job>
QList<JobListing> listings(const QList<Job>& jobs, const QString& company) {
    QList<JobListing> out;
    for (const Job& job : jobs)
        if (auto l = listing(job, company)) out.append(std::move(*l));
    return out;
}

}  // namespace

// The bodies differ in shape: Lever's is a bare array of postings, the other two are objects
// holding a "jobs" array.
QList<JobListing> parse(const QByteArray& body, const JobBoard& board) {
    const QString company = board.companyName();
    switch (board.service) {
    case JobBoard::Service::greenhouse: return listings(decodeReply<wire::Greenhouse>(body).jobs, company);
    case JobBoard::Service::lever: return listings(decodeReply<QList<wire::LeverPosting>>(body), company);
    case JobBoard::Service::ashby: return listings(decodeReply<wire::Ashby>(body).jobs, company);
    }
    // Reached only when the service matches none of the cases; gives no listings and does not
    // throw.
    return {};
}

}  // namespace JobBoardParser
