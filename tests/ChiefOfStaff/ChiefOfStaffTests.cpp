#include "Tessaly/ChiefOfStaff/ChiefOfStaff.h"
#include "tests/Design/StoreFixture.h"

#include <gtest/gtest.h>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

QStringList texts(const QList<MemoryFact>& facts) {
    QStringList out;
    for (const auto& f : facts) out.append(f.text);
    return out;
}

}  // namespace

TEST(ChiefOfStaff, AddMemoryTrimsSkipsKnownFactsAndKeepsTheNewest) {
    design_test::ProtectedStore s;
    QDateTime clock = QDateTime(QDate(2024, 5, 6), QTime(10, 0), Qt::UTC);
    ChiefOfStaff chief(s.store, [&] { return clock; });
    chief.addMemory(QStringLiteral("  My priorities: money \n"), MemoryFact::Kind::preference);
    chief.addMemory(QStringLiteral("MY PRIORITIES: MONEY"), MemoryFact::Kind::other);  // known, ignoring case
    chief.addMemory(QStringLiteral(" \n\t"), MemoryFact::Kind::other);
    chief.addMemory(QString(310, u'x'), MemoryFact::Kind::goal);
    ASSERT_EQ(chief.memory().size(), 2);
    EXPECT_EQ(chief.memory().at(0).text, QString(300, u'x'));
    EXPECT_EQ(chief.memory().at(1).text, QStringLiteral("My priorities: money"));
    EXPECT_EQ(chief.memory().at(1).kind, MemoryFact::Kind::preference);
    EXPECT_EQ(chief.memory().at(1).createdAt, clock);
    // The duplicate check uses the whole text before the cut.
    chief.addMemory(QString(300, u'x') + QStringLiteral("y"), MemoryFact::Kind::goal);
    EXPECT_EQ(chief.memory().size(), 3);

    for (int i = 0; i < 205; ++i) chief.addMemory(QStringLiteral("fact %1").arg(i), MemoryFact::Kind::other);
    EXPECT_EQ(chief.memory().size(), 200);
    EXPECT_EQ(chief.memory().first().text, QStringLiteral("fact 204"));

    ChiefOfStaff again(s.store);
    EXPECT_EQ(texts(again.memory()), texts(chief.memory()));
    const auto saved = QJsonDocument::fromJson(*s.store.data(ChiefOfStaff::storeKey)).object();
    EXPECT_EQ(saved.value(QStringLiteral("memory")).toArray().first().toObject().value(QStringLiteral("kind")),
              QStringLiteral("Note"));
}

// Proposals and handled ids the planning features stored survive a save; an unreadable
// state is kept aside before the first save.
TEST(ChiefOfStaff, SavedStateIsKeptWholeAndUnreadableStateAside) {
    design_test::ProtectedStore s;
    const QDateTime now = QDateTime(QDate(2024, 5, 20), QTime(10, 0), Qt::UTC);
    const QByteArray stored = R"({"proposals":[{"id":"tasks|1","agent":"tasks"}],"memory":[],"handled":{)"
                              R"("old":736000000,"recent":737800000}})";
    s.store.setData(stored, ChiefOfStaff::storeKey);
    ChiefOfStaff chief(s.store, [&] { return now; });
    chief.addMemory(QStringLiteral("Prefers mornings"), MemoryFact::Kind::preference);
    const auto saved = QJsonDocument::fromJson(*s.store.data(ChiefOfStaff::storeKey)).object();
    EXPECT_EQ(saved.value(QStringLiteral("proposals")).toArray().size(), 1);
    EXPECT_EQ(saved.value(QStringLiteral("handled")).toObject().keys(), QStringList{QStringLiteral("recent")});

    design_test::ProtectedStore broken(QStringLiteral("broken"));
    broken.store.setData(QByteArray("{\"memory\":3}"), ChiefOfStaff::storeKey);
    ChiefOfStaff fresh(broken.store);
    fresh.addMemory(QStringLiteral("x"), MemoryFact::Kind::other);
    EXPECT_EQ(broken.store.data(ChiefOfStaff::storeKey + QStringLiteral(".unreadable")), QByteArray("{\"memory\":3}"));
}
