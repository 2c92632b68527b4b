// Importing a social data download:
//   1. a 30 MB download of 60,000 records (one JSON file of inbox messages) read, beside
//      parsing the same file with QJsonDocument alone; prints both and the ratio.
//   2. a download of 100,000 posts and 20,000 messages imported by the connections hub
//      as the screen imports it (read, stored, written, the insights rebuilt): the longest
//      time the UI thread's event loop could not answer meanwhile, beside the goal of one
//      frame (16 ms), with the import's whole time; three imports.
#include "System/Calendar/CalendarStore.h"
#include "System/FileProtection/FileProtection.h"
#include "System/Keychain/Keychain.h"
#include "System/Preferences/Preferences.h"
#include "Tessaly/AI/KeychainManager.h"
#include "Tessaly/Connections/ConnectionsHub.h"
#include "Tessaly/Connections/SocialImport.h"
#include "Tessaly/Secretary/CalendarManager.h"

#include "bench/BenchTiming.h"
#include "bench/EventLoopProbe.h"

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <memory>

namespace {

// About 500 bytes a record: a dated message with sender, text, a reaction and a share.
QByteArray benchExport(int count, const QDateTime& now) {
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
bool writeDownload(const QString& folder, int posts, int messages, const QDateTime& now) {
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

// A hub over an in-memory keyring in its own folder, as the application builds it.
struct Hub {
    explicit Hub(const QString& home, const QDateTime& now)
        : prefs(home + QStringLiteral("/prefs.json")),
          secrets(QStringLiteral("bench.hub"), QStringLiteral("bench.legacy"), secretsKeychain, prefs, false),
          protection(dataKeychain, QStringLiteral("bench.dataprotection")),
          store(home + QStringLiteral("/vdir"), prefs),
          calendar(store),
          hub(ConnectionsHub::Setup{
              calendar, secrets, protection, home + QStringLiteral("/Connections"), {}, [now] { return now; }}) {}
    ts::Keychain dataKeychain{std::make_shared<ts::MemoryKeychainBackend>()};
    ts::Keychain secretsKeychain{std::make_shared<ts::MemoryKeychainBackend>()};
    ts::Preferences prefs;
    KeychainManager secrets;
    ts::FileProtection protection;
    ts::calendar::CalendarStore store;
    CalendarManager calendar;
    ConnectionsHub hub;
};

}  // namespace

int main(int argc, char** argv) {
    QTemporaryDir folder;
    qputenv("TESSALY_HOME", QFile::encodeName(folder.filePath(QStringLiteral("home"))));
    QCoreApplication app(argc, argv);
    const QDateTime now(QDate(2026, 12, 16), QTime(12, 0), QTimeZone::utc());
    const QString path = folder.filePath(QStringLiteral("message_1.json"));
    const QByteArray bytes = benchExport(60000, now);
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) return 1;
    }

    qsizetype sink = 0;
    const double import = bench::millisPerCall(
        3, [&] { sink += SocialImport::activities({path}, SocialPlatform::facebook, now).size(); });
    const double peer = bench::millisPerCall(3, [&] {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly)) sink += QJsonDocument::fromJson(file.readAll()).object().size();
    });

    std::printf("social data-download import\n");
    std::printf("  import of a %.1f MB export, 60000 records: %10.2f ms\n", bytes.size() / 1e6, import);
    std::printf("  peer: read and parse with QJsonDocument:  %10.2f ms\n", peer);
    std::printf("  ratio (import / peer):                    %10.2f\n", import / peer);

    // 2. The hub's import with the UI thread watched.
    const QString download = folder.filePath(QStringLiteral("download"));
    if (!writeDownload(download, 100000, 20000, now)) return 1;
    QDir().mkpath(folder.filePath(QStringLiteral("home")));
    Hub hub(folder.filePath(QStringLiteral("home")), now);
    bench::EventLoopProbe probe;
    std::vector<qint64> gaps;
    std::vector<double> wholes;
    for (int run = 0; run < 3; ++run) {
        QElapsedTimer clock;
        clock.start();
        probe.start();
        QCoro::waitFor(hub.hub.importSocial({download}, SocialPlatform::facebook));
        // What the import's arrival queued on this thread runs before the probe stops.
        QCoreApplication::processEvents();
        probe.stop();
        gaps.push_back(probe.longest());
        wholes.push_back(double(clock.nsecsElapsed()) / 1e6);
        sink += hub.hub.social().value(SocialPlatform::facebook).activities.size();
    }
    std::printf("hub import of 100000 posts and 20000 messages (%lld activities kept)\n",
                static_cast<long long>(hub.hub.social().value(SocialPlatform::facebook).activities.size()));
    for (int run = 0; run < 3; ++run)
        std::printf("  run %d: longest UI-thread event %5lld ms  (goal <= 16 ms, ratio %.2f), import %8.1f ms\n",
                    run + 1, static_cast<long long>(gaps[run]), double(gaps[run]) / 16.0, wholes[run]);
    const qint64 worst = *std::max_element(gaps.begin(), gaps.end());
    std::printf("  worst longest event: %lld ms, goal <= 16 ms: %s\n", static_cast<long long>(worst),
                worst <= 16 ? "met" : "not met");
    return sink > 0 ? 0 : 1;
}
