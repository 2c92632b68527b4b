/*
 * Turns the JSON replies of three job feeds into one common listing type. Each parser decodes the
 * body into wire records shaped like its feed, then maps item by item: the page address is checked
 * first and decides whether the item is kept, and the description goes through snippet. A reply
 * that cannot be decoded gives no value, while a readable reply without usable items gives an
 * empty list. Nothing is kept between calls except the compiled date patterns.
 */
#include "Tessaly/Career/JobFeedParser.h"

#include "System/Foundation/Calendar.h"
#include "System/Foundation/Text.h"

#include <QRegularExpression>
#include <cmath>

namespace JobFeedParser {
namespace {

// The wire records: keys as the feeds write them; optional ones may be missing or null.
namespace wire {

// Member names double as the JSON keys, so renaming one changes what is read. A member that isn't
// optional is required, and a single job lacking it fails the whole reply.
struct RemotiveJob {
    qint64 id = 0;
    QString url;
    QString title;
    QString company_name;
    std::optional<QStringList> tags;
    std::optional<QString> job_type;
    std::optional<QString> publication_date;
    std::optional<QString> candidate_required_location;
    std::optional<QString> salary;
    std::optional<QString> description;
};
TS_JSON_FIELDS(RemotiveJob, id, url, title, company_name, tags, job_type, publication_date, candidate_required_location,
               salary, description)

struct Remotive {
    QList<RemotiveJob> jobs;
};
TS_JSON_FIELDS(Remotive, jobs)

struct ArbeitnowJob {
    QString slug;
    QString company_name;
    QString title;
    std::optional<QString> description;
    std::optional<bool> remote;
    QString url;
    std::optional<QStringList> tags;
    std::optional<QString> location;
    // Seconds since the epoch, possibly with a fraction; parseArbeitnow turns them into
    // milliseconds.
    std::optional<double> created_at;
};
TS_JSON_FIELDS(ArbeitnowJob, slug, company_name, title, description, remote, url, tags, location, created_at)

struct Arbeitnow {
    QList<ArbeitnowJob> data;
};
TS_JSON_FIELDS(Arbeitnow, data)

struct Named {
    // One shape for two places in a Muse job: its company and each of its locations.
    QString name;
};
TS_JSON_FIELDS(Named, name)

struct MuseRefs {
    QString landing_page;
};
TS_JSON_FIELDS(MuseRefs, landing_page)

struct MuseJob {
    qint64 id = 0;
    QString name;
    std::optional<QString> publication_date;
    std::optional<QList<Named>> locations;
    std::optional<Named> company;
    std::optional<MuseRefs> refs;
    std::optional<QString> contents;
};
TS_JSON_FIELDS(MuseJob, id, name, publication_date, locations, company, refs, contents)

struct Muse {
    QList<MuseJob> results;
};
TS_JSON_FIELDS(Muse, results)

}  // namespace wire

// Only web pages: an address that does not parse, or names another scheme
// ("javascript:", "file:"), leaves its item out.
std::optional<QUrl> pageAddress(const QString& text) {
    // Strict mode rejects malformed text instead of repairing it as the default tolerant mode
    // would.
    const QUrl url(text, QUrl::StrictMode);
    if (text.isEmpty() || !url.isValid()) return std::nullopt;
    const QString scheme = url.scheme().toLower();
    if (scheme != u"http" && scheme != u"https") return std::nullopt;
    return url;
}

// "yyyy-MM-dd'T'HH:mm:ss" in the device's time zone; the whole text must match.
std::optional<QDateTime> remotiveDate(const std::optional<QString>& text) {
    static const QRegularExpression pattern(QStringLiteral(R"(^(\d{4})-(\d{2})-(\d{2})T(\d{2}):(\d{2}):(\d{2})$)"));
    if (!text) return std::nullopt;
    const QRegularExpressionMatch m = pattern.match(*text);
    if (!m.hasMatch()) return std::nullopt;
    // The pattern checks only the shape: 2023-02-30T10:00:00 matches it and is turned away by the
    // validity test below.
    const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    const QTime time(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt());
    if (!date.isValid() || !time.isValid()) return std::nullopt;
    return ts::Calendar::dateAt(date, time);
}

// The internet date-time form with a zone designator and no fraction.
std::optional<QDateTime> museDate(const std::optional<QString>& text) {
    static const QRegularExpression pattern(
        QStringLiteral(R"(^\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}(Z|[+-]\d{2}:\d{2})$)"));
    // The pattern comes first because Qt::ISODate also accepts other forms, such as a date alone
    // or a time without a zone, which would be read as local time.
    if (!text || !pattern.match(*text).hasMatch()) return std::nullopt;
    const QDateTime date = QDateTime::fromString(*text, Qt::ISODate);
    if (!date.isValid()) return std::nullopt;
    // For example, 2024-03-01T09:30:00+02:00 becomes 07:30 UTC.
    return date.toUTC();
}

template <typename Reply>
std::optional<Reply> decodeReply(const QByteArray& body, QString* error) {
    return ts::json::decode<Reply>(body, error);
}

}  // namespace

QString snippet(const std::optional<QString>& html) {
    if (!html) return {};
    // Markup goes first, so that tags don't use up the 600 characters and the cut can't fall
    // inside one.
    return snippetLine(ts::stripHTMLToText(*html));
}

QString snippetLine(QString text) {
    text.replace(u'\n', u' ');
    return ts::graphemePrefix(text, 600);
}

std::optional<QList<JobListing>> parseRemotive(const QByteArray& body, QString* error) {
    const auto reply = decodeReply<wire::Remotive>(body, error);
    if (!reply) return std::nullopt;
    QList<JobListing> listings;
    for (const wire::RemotiveJob& job : reply->jobs) {
        const auto url = pageAddress(job.url);
        if (!url) continue;
        // The values are matched to JobListing's members by position, so their order must follow
        // the struct; swapping two neighbouring strings would still compile. A date that cannot be
        // read leaves the listing undated rather than dropping it. The match score starts at 0
        // with no matched skills.
        listings << JobListing{QStringLiteral("remotive-") + QString::number(job.id),
                               job.title,
                               job.company_name,
                               job.candidate_required_location.value_or(QStringLiteral("Remote")),
                               *url,
                               QStringLiteral("Remotive"),
                               remotiveDate(job.publication_date),
                               job.tags.value_or(QStringList()),
                               job.salary.value_or(QString()),
                               true,
                               snippet(job.description),
                               0,
                               {}};
    }
    return listings;
}

std::optional<QList<JobListing>> parseArbeitnow(const QByteArray& body, QString* error) {
    const auto reply = decodeReply<wire::Arbeitnow>(body, error);
    if (!reply) return std::nullopt;
    QList<JobListing> listings;
    for (const wire::ArbeitnowJob& job : reply->data) {
        const auto url = pageAddress(job.url);
        if (!url) continue;
        // A created_at of 1700000000 becomes 1700000000000 ms. The 1e14 limit keeps the product
        // under 1e17, well within 64 bits; a number outside it leaves the listing undated.
        std::optional<QDateTime> published;
        // Beyond a few million years a number is no date (and would not fit one).
        if (job.created_at && std::isfinite(*job.created_at) && std::abs(*job.created_at) < 1e14)
            published = QDateTime::fromMSecsSinceEpoch(qRound64(*job.created_at * 1000), Qt::UTC);
        // This feed states itself whether a job is remote, and a missing flag counts as no. Salary
        // stays empty, as the wire record has no field for it.
        listings << JobListing{QStringLiteral("arbeitnow-") + job.slug,
                               job.title,
                               job.company_name,
                               job.location.value_or(QString()),
                               *url,
                               QStringLiteral("Arbeitnow"),
                               published,
                               job.tags.value_or(QStringList()),
                               QString(),
                               job.remote.value_or(false),
                               snippet(job.description),
                               0,
                               {}};
    }
    return listings;
}

std::optional<QList<JobListing>> parseMuse(const QByteArray& body, QString* error) {
    const auto reply = decodeReply<wire::Muse>(body, error);
    if (!reply) return std::nullopt;
    QList<JobListing> listings;
    for (const wire::MuseJob& job : reply->results) {
        // The page address lives in refs, so a job without it has nothing to link to; only that
        // job is skipped.
        if (!job.refs) continue;
        const auto url = pageAddress(job.refs->landing_page);
        if (!url) continue;
        QStringList places;
        for (const wire::Named& place : job.locations.value_or(QList<wire::Named>())) places << place.name;
        // "Berlin" and "Remote" give "Berlin · Remote"; no locations give an empty string.
        const QString location = places.join(QStringLiteral(" \u00B7 "));
        // The wire record has no remote flag, so the joined places are searched instead: "Flexible
        // / Remote" counts as remote, in whatever letter case.
        listings << JobListing{QStringLiteral("muse-") + QString::number(job.id),
                               job.name,
                               job.company ? job.company->name : QString(),
                               location,
                               *url,
                               QStringLiteral("The Muse"),
                               museDate(job.publication_date),
                               {},
                               QString(),
                               location.contains(QStringLiteral("remote"), Qt::CaseInsensitive),
                               snippet(job.contents),
                               0,
                               {}};
    }
    return listings;
}

}  // namespace JobFeedParser
