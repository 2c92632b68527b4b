#pragma once
// What the connections benchmarks share: a social data download written as the service
// gives it, and a connections hub built as the application builds it.
#include "System/Calendar/CalendarStore.h"
#include "System/FileProtection/FileProtection.h"
#include "System/Keychain/Keychain.h"
#include "System/Preferences/Preferences.h"
#include "Tessaly/AI/KeychainManager.h"
#include "Tessaly/Connections/ConnectionsHub.h"
#include "Tessaly/Secretary/CalendarManager.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <memory>

namespace bench {

// About 500 bytes a record: a dated message with sender, text, a reaction and a share.
inline QByteArray benchExport(int count, const QDateTime& now) {
    const char* people[] = {"Ann Lee", "Bea Cruz", "Cy Obi", "Dee Marsh", "Eli Stone", "Fay Wong"};
    const QByteArray filler =
        "Thanks for the photos from the weekend, the trail looked great and the lake was so calm in the "
        "morning. Let's plan the next one soon, maybe the coast in spring? I can drive if you bring the "
        "map and the snacks, and we leave early to beat the traffic.";
    QByteArray out = R"({"participants":[{"name":"Ann Lee"},{"name":"Me"}],"messages":[)";
    out.reserve(qsizetype(count) * 520);
    for (int i = 0; i < count; ++i) {
        if (i) out += ',';
        out += R"({"sender_name":")" + QByteArray(people[i % 6]) + R"(","timestamp_ms":)" +
               QByteArray::number((now.toSecsSinceEpoch() - 97 * i) * 1000) + R"(,"content":")" + filler +
               QByteArray::number(i) + R"(","reactions":[{"reaction":"\u00e2\u009d\u00a4","actor":")" +
               QByteArray(people[(i + 1) % 6]) + R"("}],"share":{"link":"https://example.test/p/)" +
               QByteArray::number(i) + R"(","share_text":"a link"},"is_geoblocked_for_viewer":false})";
    }
    return out + "]}";
}

// A Facebook-style download folder: `posts` posts (one file) and `messages` inbox
// messages (one thread's file), spread over the last 1,000 days.
inline bool writeDownload(const QString& folder, int posts, int messages, const QDateTime& now) {
    QByteArray out = "[";
    out.reserve(qsizetype(posts) * 200);
    const qint64 span = 1000LL * 86400;
    for (int i = 0; i < posts; ++i) {
        if (i) out += ',';
        out += R"({"timestamp":)" + QByteArray::number(now.toSecsSinceEpoch() - span * i / posts) +
               R"(,"data":[{"post":"A walk by the river this morning, the light was lovely )" + QByteArray::number(i) +
               R"("}],"title":"Me updated my status."})";
    }
    out += ']';
    if (!QDir().mkpath(folder + QStringLiteral("/posts")) ||
        !QDir().mkpath(folder + QStringLiteral("/messages/inbox/ann_1")))
        return false;
    QFile postsFile(folder + QStringLiteral("/posts/your_posts_1.json"));
    if (!postsFile.open(QIODevice::WriteOnly) || postsFile.write(out) != out.size()) return false;
    const QByteArray thread = benchExport(messages, now);
    QFile threadFile(folder + QStringLiteral("/messages/inbox/ann_1/message_1.json"));
    return threadFile.open(QIODevice::WriteOnly) && threadFile.write(thread) == thread.size();
}

// A hub over an in-memory keyring in its own folder, as the application builds it: the
// data key loaded before the work starts, as the application loads it at launch.
struct Hub {
    Hub(const QString& home, const QDateTime& now, ConnectionsHub::MailClients clients = {},
        ConnectionsHub::SocialClients social = {})
        : prefs(home + QStringLiteral("/prefs.json")),
          secrets(QStringLiteral("bench.hub"), QStringLiteral("bench.legacy"), secretsKeychain, prefs, false),
          protection(dataKeychain, QStringLiteral("bench.dataprotection")),
          store(home + QStringLiteral("/vdir"), prefs),
          calendar(store),
          prepared(protection.prepareKey()),
          hub(ConnectionsHub::Setup{calendar,
                                    secrets,
                                    protection,
                                    home + QStringLiteral("/Connections"),
                                    std::move(clients),
                                    [now] { return now; },
                                    {},
                                    std::move(social)}) {}
    ts::Keychain dataKeychain{std::make_shared<ts::MemoryKeychainBackend>()};
    ts::Keychain secretsKeychain{std::make_shared<ts::MemoryKeychainBackend>()};
    ts::Preferences prefs;
    KeychainManager secrets;
    ts::FileProtection protection;
    ts::calendar::CalendarStore store;
    CalendarManager calendar;
    ts::KeychainResult prepared;
    ConnectionsHub hub;
};

}  // namespace bench
