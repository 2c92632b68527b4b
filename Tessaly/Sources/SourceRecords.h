#pragma once
// The records of the user's information sources: the kind of a source, a source, one
// fetched item, a suggested source, the result of parsing one fetch and the one record
// the source store keeps under "corvane_sources_v1". Decoding is strict: a missing
// required key, a wrong type, a bad UUID or an unknown kind fails the whole record.
#include "System/Foundation/Json.h"
#include "Tessaly/Career/JobListing.h"

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>
#include <QUrl>
#include <QUuid>
#include <optional>

enum class SourceKind { feed, calendar, jobBoard, news, webPage, appLink };

template <>
struct ts::EnumTable<SourceKind> {
    using E = SourceKind;
    static constexpr std::array cases{
        EnumCase<E>{E::feed, "feed", "Feed (RSS or Atom)", "dot.radiowaves.up.forward"},
        EnumCase<E>{E::calendar, "calendar", "Calendar subscription (.ics)", "calendar.badge.plus"},
        EnumCase<E>{E::jobBoard, "jobBoard", "Company job board", "building.2.fill"},
        EnumCase<E>{E::news, "news", "News search", "newspaper.fill"},
        EnumCase<E>{E::webPage, "webPage", "Watch a web page", "eye.fill"},
        EnumCase<E>{E::appLink, "appLink", "App or website", "app.connected.to.app.below.fill"},
    };
};

inline QString sourceKindTitle(SourceKind kind) { return ts::displayText(kind); }
inline QString sourceKindSymbol(SourceKind kind) { return ts::symbolName(kind); }
size_t qHash(SourceKind kind, size_t seed = 0);

// One source the user added. `input` is what the user typed, trimmed; the fetch address
// is derived from it again at every refresh.
struct DataSource {
    QUuid id = QUuid::createUuid();
    SourceKind kind = SourceKind::feed;
    QString name;
    QString input;
    bool enabled = true;
    QDateTime addedAt = QDateTime::currentDateTimeUtc();
    std::optional<QDateTime> lastSynced;
    std::optional<QString> lastError;
    std::optional<QString> pageHash;  // watched pages: SHA-256 of the page text, lower-case hex
    bool operator==(const DataSource&) const = default;
};
TS_JSON_FIELDS(DataSource, id, kind, name, input, enabled, addedAt, lastSynced, lastError, pageHash)

// One item fetched from a source. `id` is the source's id (upper-case UUID text), "|"
// and the entry's own key.
struct SourceItem {
    QString id;
    QUuid sourceID;
    QString title;
    std::optional<QUrl> link;
    std::optional<QDateTime> date;
    std::optional<QDateTime> endDate;
    bool allDay = false;
    std::optional<QString> location;
    QString summary;
    QDateTime firstSeen = QDateTime::currentDateTimeUtc();
    bool isRead = false;
    std::optional<JobListing> job;
    bool operator==(const SourceItem&) const = default;
};
TS_JSON_FIELDS(SourceItem, id, sourceID, title, link, date, endDate, allDay, location, summary, firstSeen, isRead, job)

// The key of an item of a source: the source's id, "|", the entry's own key.
QString sourceItemID(const QUuid& sourceID, const QString& key);

// A suggested source offered on the hub; never stored.
struct SourcePreset {
    QString name;
    SourceKind kind = SourceKind::feed;
    QString input;
    QString detail;
    QString id() const { return ts::rawValue(kind) + u'|' + input; }
};

// What parsing one fetched source yields.
struct SourceParseResult {
    QList<SourceItem> items;
    std::optional<QString> pageHash;
    std::optional<QString> pageText;
};

// The stored record: every key required when read. `pageTexts` is an object keyed by
// the source's UUID text.
struct SourceStorage {
    QList<DataSource> sources;
    QList<SourceItem> items;
    QMap<QUuid, QString> pageTexts;
    bool operator==(const SourceStorage&) const = default;
};
TS_JSON_FIELDS(SourceStorage, sources, items, pageTexts)

namespace ts::json {

// A map keyed by UUIDs: an object keyed by their upper-case text; a key that is not a
// UUID fails the decoding.
template <typename T>
struct Codec<QMap<QUuid, T>> {
    static QJsonValue encode(const QMap<QUuid, T>& v, Coder& c) {
        QJsonObject o;
        for (auto it = v.begin(); it != v.end(); ++it) {
            const QString key = uuidText(it.key());
            c.push(key);
            o.insert(key, encodeValue(it.value(), c));
            c.pop();
        }
        return o;
    }
    static bool decode(const QJsonValue& j, QMap<QUuid, T>& out, Coder& c) {
        if (!j.isObject()) return c.fail(QStringLiteral("expected an object"));
        QMap<QUuid, T> result;
        const QJsonObject o = j.toObject();
        for (auto it = o.begin(); it != o.end(); ++it) {
            c.push(it.key());
            const std::optional<QUuid> key = parseUuid(it.key());
            T value{};
            const bool good = key ? decodeValue(it.value(), value, c) : c.fail(QStringLiteral("expected a UUID key"));
            c.pop();
            if (!good) return false;
            result.insert(*key, std::move(value));
        }
        out = std::move(result);
        return true;
    }
};

}  // namespace ts::json
