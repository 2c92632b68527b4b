/*
 * Gives each store test its own SecureStore and builds records that differ only in what the test
 * passes in. Builders count time from t0, so expected orders can be worked out by hand. A source
 * comes first, since item() takes its id for both the item's id and its owner; titles() then turns
 * a result back into the keys the items were made with.
 */
#pragma once
// A protected store whose flushes never run by themselves (what a store writes is read
// back from its cache), with its data key in memory, and record builders.
#include "System/FileProtection/FileProtection.h"
#include "System/Keychain/Keychain.h"
#include "System/Preferences/Preferences.h"
#include "Tessaly/Platform/SecureStore.h"
#include "Tessaly/Sources/SourceRecords.h"
#include "tests/Support/TestSupport.h"

#include <QDir>
#include <memory>
#include <gtest/gtest.h>

namespace sources_test {

// Members are constructed in this order, and later ones take earlier ones as arguments, so moving
// one would hand over an object not yet built.
struct StoreFixture : testing::Test {
    ts::Preferences preferences{QDir(ts::test::homeFolder()).filePath(QStringLiteral("config/preferences.json"))};
    ts::Keychain keychain{std::make_shared<ts::MemoryKeychainBackend>()};
    ts::FileProtection protection{keychain, QStringLiteral("app.test.dataprotection")};
    SecureStore store{QDir(ts::test::homeFolder()).filePath(QStringLiteral("data/SecureData")), preferences, protection,
                      [](auto, auto) {}};

    std::optional<QByteArray> stored(const QString& key) { return store.data(key); }
};

inline const QDateTime t0 = QDateTime(QDate(2024, 5, 1), QTime(10, 0), Qt::UTC);
inline const QDateTime may1 = t0;

inline DataSource source(SourceKind kind, QString name, bool enabled = true) {
    DataSource s;
    s.kind = kind;
    s.name = name;
    s.input = name;
    s.enabled = enabled;
    s.addedAt = t0;
    return s;
}

inline SourceItem item(const DataSource& s, const QString& key, std::optional<QDateTime> date = std::nullopt,
                       std::optional<QDateTime> endDate = std::nullopt) {
    SourceItem i;
    i.id = sourceItemID(s.id, key);
    i.sourceID = s.id;
    i.title = key;
    i.date = date;
    i.endDate = endDate;
    i.firstSeen = t0;
    return i;
}

inline QStringList titles(const QList<SourceItem>& items) {
    QStringList out;
    for (const SourceItem& i : items) out << i.title;
    return out;
}

}  // namespace sources_test
