#include "Tessaly/Connections/SocialRecords.h"

#include "System/Foundation/Calendar.h"

QString displayName(SocialPlatform platform) { return ts::displayText(platform); }

bool linksByHandle(SocialPlatform platform) {
    return platform == SocialPlatform::bluesky || platform == SocialPlatform::mastodon;
}

QString downloadHelp(SocialPlatform platform) {
    switch (platform) {
    case SocialPlatform::instagram:
    case SocialPlatform::facebook:
    case SocialPlatform::threads:
        return QStringLiteral(
            "Accounts Center › Your information › Download your information. Choose JSON format, then import the ZIP "
            "here.");
    case SocialPlatform::x:
        return QStringLiteral(
            "Settings › Your account › Download an archive of your data. Import the ZIP when it's ready (about 24 h).");
    case SocialPlatform::linkedin:
        return QStringLiteral("Settings › Data privacy › Get a copy of your data. Import the ZIP or CSV files.");
    case SocialPlatform::tiktok:
        return QStringLiteral("Settings › Account › Download your data. Choose JSON, then import the ZIP.");
    case SocialPlatform::youtube:
        return QStringLiteral("Google Takeout › YouTube. Set history format to JSON, then import the ZIP.");
    case SocialPlatform::bluesky:
        return QStringLiteral("Enter your handle to sync your public posts and profile. No password needed.");
    case SocialPlatform::mastodon:
        return QStringLiteral("Enter your full handle (@name@server) to sync public posts and profile.");
    }
    return {};
}

QUrl dataRequestURL(SocialPlatform platform, const SocialDataRequestHosts& hosts) {
    const auto page = [](const QString& host, const char* path) {
        return QUrl(QStringLiteral("https://") + host + QLatin1String(path));
    };
    switch (platform) {
    case SocialPlatform::instagram:
    case SocialPlatform::facebook:
    case SocialPlatform::threads: return page(hosts.meta, "/info_and_permissions/dyi/");
    case SocialPlatform::x: return page(hosts.x, "/settings/download_your_data");
    case SocialPlatform::linkedin: return page(hosts.linkedin, "/mypreferences/d/download-my-data");
    case SocialPlatform::tiktok:
        return page(hosts.tiktok, "/en/account-and-privacy/personalized-ads-and-data/requesting-your-data");
    case SocialPlatform::youtube: return page(hosts.takeout, "/settings/takeout/custom/youtube");
    case SocialPlatform::bluesky: return page(hosts.bluesky, "/settings");
    case SocialPlatform::mastodon: return page(hosts.mastodonServers, "/servers");
    }
    return {};
}

int SocialActivity::weekday(const QTimeZone& zone) const { return ts::Calendar::weekday(date, zone); }

bool isCreatingKind(SocialActivity::Kind kind) {
    using K = SocialActivity::Kind;
    return kind == K::post || kind == K::comment || kind == K::share || kind == K::story;
}

bool isConsumingKind(SocialActivity::Kind kind) {
    using K = SocialActivity::Kind;
    return kind == K::like || kind == K::view || kind == K::search;
}

namespace {
// An optional hashes as a presence marker, then its value.
template <typename T>
size_t hashOptional(const std::optional<T>& value, size_t seed) {
    seed = qHashMulti(seed, value.has_value());
    return value ? qHashMulti(seed, *value) : seed;
}
}  // namespace

size_t qHash(const SocialActivity& a, size_t seed) {
    seed = qHashMulti(seed, int(a.platform), int(a.kind), a.date);
    seed = hashOptional(a.text, seed);
    seed = hashOptional(a.counterpart, seed);
    return hashOptional(a.engagement, seed);
}

size_t qHash(const SocialProfile& p, size_t seed) {
    seed = qHashMulti(seed, p.handle);
    seed = hashOptional(p.followers, seed);
    seed = hashOptional(p.following, seed);
    return hashOptional(p.posts, seed);
}
