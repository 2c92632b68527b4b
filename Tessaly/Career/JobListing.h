#pragma once
// A job offer normalised from the feed that delivered it, and a search the user keeps
// with the outcome of its last refresh. JSON keys are the field names; the two dates are
// left out when absent, every other key is required when read.
#include "System/Foundation/Json.h"

#include <QDateTime>
#include <QHashFunctions>
#include <QStringList>
#include <QUrl>
#include <QUuid>
#include <optional>

struct JobListing {
    QString id;  // source prefix, "-", the source's own key: the identity across refreshes
    QString title;
    QString company;
    QString location;
    QUrl url;
    QString source;
    std::optional<QDateTime> publishedAt;
    QStringList tags;
    QString salary;  // empty when the source gives none
    bool isRemote = false;
    QString snippet;  // one line of plain text, at most 600 characters
    int matchScore = 0;
    QStringList matchedSkills;
    // Copies of one job with different scores are different values with the same id.
    bool operator==(const JobListing&) const = default;
};
TS_JSON_FIELDS(JobListing, id, title, company, location, url, source, publishedAt, tags, salary, isRemote, snippet,
               matchScore, matchedSkills)
size_t qHash(const JobListing& listing, size_t seed = 0);

struct SavedJobSearch {
    QUuid id = QUuid::createUuid();
    QString keywords;
    QString location;  // empty: anywhere
    bool remoteOnly = false;
    bool alertsEnabled = false;
    int minimumScore = 0;
    std::optional<QDateTime> lastChecked;
    QStringList seenIDs;
    QList<JobListing> results;  // best first, at most 60 after a refresh
    int newCount = 0;
    bool operator==(const SavedJobSearch&) const = default;
};
TS_JSON_FIELDS(SavedJobSearch, id, keywords, location, remoteOnly, alertsEnabled, minimumScore, lastChecked, seenIDs,
               results, newCount)
