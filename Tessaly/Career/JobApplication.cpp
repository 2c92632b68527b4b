/*
 * Writes and reads a job application as JSON, and tells whether a stage ends the application and
 * where it sits in the pipeline. Both codec directions run a lambda over the same field visitor,
 * so they agree on the keys, and both skip the remaining fields once the coder has failed.
 */
#include "Tessaly/Career/JobApplication.h"

#include <QSet>

// The enumerator's own number is the position, so saved gives 0 and accepted 8; reordering the
// enum changes the results.
int pipelineIndex(ApplicationStatus status) {
    switch (status) {
    case ApplicationStatus::rejected:
    case ApplicationStatus::withdrawn: return -1;
    default: return static_cast<int>(status);
    }
}

bool isClosed(ApplicationStatus status) {
    return status == ApplicationStatus::accepted || status == ApplicationStatus::rejected ||
           status == ApplicationStatus::withdrawn;
}

namespace ts::json {

QJsonValue Codec<JobApplication>::encode(const JobApplication& application, Coder& coder) {
    QJsonObject object;
    // The visitor takes a mutable reference, hence the cast; the lambda receives each field as
    // const and changes nothing.
    tsVisitApplicationFields(const_cast<JobApplication&>(application), [&](const char* key, const auto& field) {
        if (!coder.ok()) return;
        if constexpr (IsOptional<std::remove_cvref_t<decltype(field)>>::value) {
            if (!field) return;
        }
        const QString name = QString::fromLatin1(key);
        coder.push(name);
        object.insert(name, encodeValue(field, coder));
        coder.pop();
    });
    return object;
}

bool Codec<JobApplication>::decode(const QJsonValue& json, JobApplication& out, Coder& coder) {
    if (!json.isObject()) return coder.fail(QStringLiteral("expected an object"));
    const QJsonObject object = json.toObject();
    static const QSet<QString> required{QStringLiteral("id"), QStringLiteral("company"), QStringLiteral("position")};
    JobApplication application;
    application.dateApplied = QDateTime::currentDateTimeUtc();
    bool hasLastUpdated = false;
    tsVisitApplicationFields(application, [&](const char* key, auto& field) {
        if (!coder.ok()) return;
        const QString name = QString::fromLatin1(key);
        const QJsonValue value = object.value(name);
        const bool absent = value.isUndefined() || value.isNull();
        coder.push(name);
        if (absent && required.contains(name)) coder.fail(QStringLiteral("missing key"));
        if (!absent) {
            decodeValue(value, field, coder);
            if (name == QLatin1String("lastUpdated")) hasLastUpdated = true;
        }
        coder.pop();
    });
    if (!coder.ok()) return false;
    // Done after the visit, because only then does dateApplied hold its final value, read or
    // defaulted.
    if (!hasLastUpdated) application.lastUpdated = application.dateApplied;
    // Reached only on success, so a failed read leaves the caller's object as it was.
    out = std::move(application);
    return true;
}

}  // namespace ts::json
