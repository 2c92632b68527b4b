// The protected store against plain files: writing and flushing 10,000 keys, and
// loading one 10,000-record array. Prints the time per operation of each beside the peer
// and the ratio. The peer of the writes is plain files written as safely as the store
// writes (temporary file, sync, rename); unsafe plain writes (no sync, no rename) are
// shown below it for scale. The peer of the load is a plain file read and decoded.
#include "Tessaly/Platform/SecureStore.h"
#include "System/FileProtection/FileProtection.h"
#include "System/Foundation/Json.h"
#include "System/Keychain/Keychain.h"
#include "System/Paths/Paths.h"
#include "System/Preferences/Preferences.h"
#include "Tessaly/Platform/StoredValue.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>

namespace bench {

struct Record {
    QUuid id;
    QString title;
    QDateTime created;
    std::optional<QString> notes;
    bool done = false;
};
TS_JSON_FIELDS(Record, id, title, created, notes, done)

constexpr int kCount = 10000;

double seconds(const std::function<void()>& work) {
    QElapsedTimer t;
    t.start();
    work();
    return double(t.nsecsElapsed()) / 1e9;
}

void report(const char* what, double ours, double peer, int operations) {
    std::printf("%-34s %9.2f us/op   peer %9.2f us/op   ratio %.2f\n", what, ours / operations * 1e6,
                peer / operations * 1e6, ours / peer);
}

}  // namespace bench

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    using namespace bench;
    QTemporaryDir dir;
    ts::Preferences preferences(dir.filePath(QStringLiteral("preferences.json")));
    ts::Keychain keychain(std::make_shared<ts::MemoryKeychainBackend>());
    ts::FileProtection protection(keychain, QStringLiteral("bench.dataprotection"));
    const auto noTimer = [](std::chrono::milliseconds, std::function<void()>) {};

    // One small record per key, as most stores keep.
    QList<QByteArray> values;
    for (int i = 0; i < kCount; ++i)
        values.append(*ts::json::encode(Record{QUuid::createUuid(), QStringLiteral("Task number %1").arg(i),
                                               QDateTime::currentDateTimeUtc(), QStringLiteral("note"), i % 2 == 0}));

    SecureStore store(dir.filePath(QStringLiteral("SecureData")), preferences, protection, noTimer);
    const double ours = seconds([&] {
        for (int i = 0; i < kCount; ++i) store.setData(values[i], QStringLiteral("key_%1").arg(i));
        store.flush();
    });
    // The peer writes the same plain bytes as safely as the store writes (temporary file,
    // sync, rename): what is left of the ratio is the sealing.
    const double atomic = seconds([&] {
        for (int i = 0; i < kCount; ++i)
            if (!ts::paths::writeFileAtomically(dir.filePath(QStringLiteral("Atomic/key_%1.json").arg(i)), values[i]))
                std::abort();
    });
    report("write and flush 10,000 keys", ours, atomic, kCount);
    QDir().mkpath(dir.filePath(QStringLiteral("Plain")));
    const double plain = seconds([&] {
        for (int i = 0; i < kCount; ++i) {
            QFile f(dir.filePath(QStringLiteral("Plain/key_%1.json").arg(i)));
            if (!f.open(QIODevice::WriteOnly) || f.write(values[i]) != values[i].size()) std::abort();
        }
    });
    report("  ... against unsafe plain writes", ours, plain, kCount);

    // One array of 10,000 records under one key.
    QList<Record> records;
    for (const QByteArray& v : values) records.append(*ts::json::decode<Record>(v));
    const QByteArray array = *ts::json::encode(records);
    store.setData(array, QStringLiteral("big"));
    store.flush();
    {
        QFile f(dir.filePath(QStringLiteral("Plain/big.json")));
        if (!f.open(QIODevice::WriteOnly) || f.write(array) != array.size()) std::abort();
    }
    constexpr int kLoads = 20;
    const double load = seconds([&] {
        for (int i = 0; i < kLoads; ++i) {
            SecureStore fresh(dir.filePath(QStringLiteral("SecureData")), preferences, protection, noTimer);
            if (loadStoredValue<QList<Record>>(QStringLiteral("big"), fresh)->size() != kCount) std::abort();
        }
    });
    const double plainLoad = seconds([&] {
        for (int i = 0; i < kLoads; ++i) {
            QFile f(dir.filePath(QStringLiteral("Plain/big.json")));
            if (!f.open(QIODevice::ReadOnly)) std::abort();
            if (ts::json::decode<QList<Record>>(f.readAll())->size() != kCount) std::abort();
        }
    });
    std::printf("(array of %lld bytes)\n", static_cast<long long>(array.size()));
    report("load one 10,000-record array", load, plainLoad, kLoads);
    return 0;
}
