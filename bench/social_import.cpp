// Importing a social data download:
//   1. a 30 MB download of 60,000 records (one JSON file of inbox messages) read, beside
//      parsing the same file with QJsonDocument alone; prints both and the ratio.
//   2. a download of 100,000 posts and 20,000 messages imported by the connections hub
//      as the screen imports it (read, stored, written, the insights rebuilt): the longest
//      time the UI thread's event loop could not answer meanwhile, beside the goal of one
//      frame (16 ms), with the import's whole time; three imports;
//   3. a public profile of 40 posts linked beside that download, then refreshed: the same
//      figure, three times each.
#include "Tessaly/Connections/SocialImport.h"

#include "bench/BenchTiming.h"
#include "bench/ConnectionsBench.h"
#include "bench/EventLoopProbe.h"

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>

int main(int argc, char** argv) {
    QTemporaryDir folder;
    qputenv("TESSALY_HOME", QFile::encodeName(folder.filePath(QStringLiteral("home"))));
    QCoreApplication app(argc, argv);
    const QDateTime now(QDate(2026, 12, 16), QTime(12, 0), QTimeZone::utc());
    const QString path = folder.filePath(QStringLiteral("message_1.json"));
    const QByteArray bytes = bench::benchExport(60000, now);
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
    if (!bench::writeDownload(download, 100000, 20000, now)) return 1;
    QDir().mkpath(folder.filePath(QStringLiteral("home")));
    // A public profile's feed as the service would give it: forty posts.
    ConnectionsHub::SocialClients live{[now](QString handle, SocialPlatform) -> QCoro::Task<SocialPlatformData> {
        SocialPlatformData data;
        data.profile = SocialProfile{handle, 310, 120, 40};
        data.source = QStringLiteral("live");
        data.updatedAt = now;
        for (int i = 0; i < 40; ++i) {
            SocialActivity post;
            post.platform = SocialPlatform::mastodon;
            post.date = now.addSecs(-3600 * i);
            post.text = QStringLiteral("Out on the river again this morning, post %1").arg(i);
            post.engagement = i % 7;
            data.activities << post;
        }
        co_return data;
    }};
    bench::Hub hub(folder.filePath(QStringLiteral("home")), now, {}, live);
    qint64 worst = 0;
    const auto watch = [&](const char* title, const char* what, const std::function<QCoro::Task<void>()>& work) {
        std::printf("%s\n", title);
        const bench::RunFigures figures = bench::watchRuns(3, work);
        for (size_t run = 0; run < figures.gaps.size(); ++run) {
            worst = std::max(worst, figures.gaps[run]);
            std::printf("  run %zu: longest UI-thread event %5lld ms  (goal <= 16 ms, ratio %.2f), %s %8.1f ms\n",
                        run + 1, static_cast<long long>(figures.gaps[run]), double(figures.gaps[run]) / 16.0, what,
                        figures.wholes[run]);
        }
    };
    watch("hub import of 100000 posts and 20000 messages", "import",
          [&] { return hub.hub.importSocial({download}, SocialPlatform::facebook); });
    std::printf("  (%lld activities kept)\n",
                static_cast<long long>(hub.hub.social().value(SocialPlatform::facebook).activities.size()));
    sink += hub.hub.social().value(SocialPlatform::facebook).activities.size();
    // 3. A public profile linked, then refreshed, beside the download.
    watch("a public profile of 40 posts linked beside the download", "link",
          [&] { return hub.hub.linkSocialHandle(QStringLiteral("me@example.test"), SocialPlatform::mastodon); });
    watch("the linked profile refreshed beside the download", "refresh", [&] { return hub.hub.refreshLiveSocial(); });
    sink += hub.hub.social().value(SocialPlatform::mastodon).activities.size();
    std::printf("  worst longest event: %lld ms, goal <= 16 ms: %s\n", static_cast<long long>(worst),
                worst <= 16 ? "met" : "not met");
    return sink > 0 && !hub.hub.lastError() ? 0 : 1;
}
