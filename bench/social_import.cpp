// Importing a 30 MB data download of 60,000 records (one JSON file of inbox messages)
// beside parsing the same file with QJsonDocument alone. Prints both and the ratio.
#include "Tessaly/Connections/SocialImport.h"

#include "bench/BenchTiming.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <cstdio>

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

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QDateTime now(QDate(2026, 12, 16), QTime(12, 0), QTimeZone::utc());
    QTemporaryDir folder;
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
    return sink > 0 ? 0 : 1;
}
