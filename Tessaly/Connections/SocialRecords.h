#pragma once
// What the hub keeps of the user's social life: the platforms, one dated activity, a
// public profile and everything stored for one platform.
#include "System/Foundation/Json.h"
#include "System/Foundation/RawEnum.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QTimeZone>
#include <QUrl>
#include <optional>

enum class SocialPlatform { instagram, facebook, threads, x, linkedin, tiktok, youtube, bluesky, mastodon };

template <>
struct ts::EnumTable<SocialPlatform> {
    using E = SocialPlatform;
    static constexpr std::array cases{
        EnumCase<E>{E::instagram, "instagram", "Instagram", "camera.fill"},
        EnumCase<E>{E::facebook, "facebook", "Facebook", "person.2.fill"},
        EnumCase<E>{E::threads, "threads", "Threads", "at"},
        EnumCase<E>{E::x, "x", "X (Twitter)", "xmark"},
        EnumCase<E>{E::linkedin, "linkedin", "LinkedIn", "briefcase.fill"},
        EnumCase<E>{E::tiktok, "tiktok", "TikTok", "music.note"},
        EnumCase<E>{E::youtube, "youtube", "YouTube", "play.rectangle.fill"},
        EnumCase<E>{E::bluesky, "bluesky", "Bluesky", "cloud.fill"},
        EnumCase<E>{E::mastodon, "mastodon", "Mastodon", "bubble.left.and.bubble.right.fill"},
    };
};

// The hosts of the platforms' data-request pages: settings. The paths are fixed.
struct SocialDataRequestHosts {
    QString meta = QStringLiteral("accountscenter.instagram.com");
    QString x = QStringLiteral("x.com");
    QString linkedin = QStringLiteral("www.linkedin.com");
    QString tiktok = QStringLiteral("support.tiktok.com");
    QString takeout = QStringLiteral("takeout.google.com");
    QString bluesky = QStringLiteral("bsky.app");
    QString mastodonServers = QStringLiteral("joinmastodon.org");
};

// The name shown for the platform everywhere.
QString displayName(SocialPlatform platform);
// Bluesky and Mastodon are linked by a public handle; the others by a data download.
bool linksByHandle(SocialPlatform platform);
// The one-line instruction shown under the platform.
QString downloadHelp(SocialPlatform platform);
// The page where the user asks for the platform's data download.
QUrl dataRequestURL(SocialPlatform platform, const SocialDataRequestHosts& hosts = {});

inline size_t qHash(SocialPlatform platform, size_t seed = 0) { return ::qHash(int(platform), seed); }

struct SocialActivity {
    enum class Kind { post, comment, like, share, message, connection, view, search, story };

    SocialPlatform platform = SocialPlatform::instagram;
    Kind kind = Kind::post;
    QDateTime date;
    std::optional<QString> text;         // at most 160 characters
    std::optional<QString> counterpart;  // the other person or account
    std::optional<int> engagement;       // likes, replies and reposts, summed

    // 1 = Sunday ... 7 = Saturday, in the zone (the default zone when invalid).
    int weekday(const QTimeZone& zone = {}) const;
    bool operator==(const SocialActivity&) const = default;
};
TS_JSON_FIELDS(SocialActivity, platform, kind, date, text, counterpart, engagement)

template <>
struct ts::EnumTable<SocialActivity::Kind> {
    using E = SocialActivity::Kind;
    static constexpr std::array cases{
        EnumCase<E>{E::post, "post"},   EnumCase<E>{E::comment, "comment"}, EnumCase<E>{E::like, "like"},
        EnumCase<E>{E::share, "share"}, EnumCase<E>{E::message, "message"}, EnumCase<E>{E::connection, "connection"},
        EnumCase<E>{E::view, "view"},   EnumCase<E>{E::search, "search"},   EnumCase<E>{E::story, "story"},
    };
};

// Posts, comments, shares and stories are made by the user; likes, views and searches
// are consumed; messages and connections are neither.
bool isCreatingKind(SocialActivity::Kind kind);
bool isConsumingKind(SocialActivity::Kind kind);

size_t qHash(const SocialActivity& activity, size_t seed = 0);

struct SocialProfile {
    QString handle;
    std::optional<int> followers;
    std::optional<int> following;
    std::optional<int> posts;
    bool operator==(const SocialProfile&) const = default;
};
TS_JSON_FIELDS(SocialProfile, handle, followers, following, posts)

size_t qHash(const SocialProfile& profile, size_t seed = 0);

struct SocialPlatformData {
    QList<SocialActivity> activities;  // imported: newest first; fetched: in the feed's order
    std::optional<SocialProfile> profile;
    QString source = QStringLiteral("archive");  // "archive" or "live"
    QDateTime updatedAt = QDateTime::currentDateTimeUtc();
};
TS_JSON_FIELDS(SocialPlatformData, activities, profile, source, updatedAt)

// One pillar of the whole-picture view.
struct HolisticPillar {
    QString name;
    QString icon;
    std::optional<int> score;
    QString headline;
    const QString& id() const { return name; }
    bool operator==(const HolisticPillar&) const = default;
};
