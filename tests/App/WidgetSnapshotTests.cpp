/*
 * Checks what the application leaves on disk for its widgets: the JSON form of the life and glance
 * snapshots, the folder their files share, and the stamps that record a reload. The form tests
 * encode a snapshot, compare it as parsed JSON and decode it again; the life snapshot is also read
 * with keys missing, null, unknown or of another type. The container tests work on real files
 * under the test's home folder, where snapshots and stamps are found by path and temporaries are
 * told apart by name and folder.
 */
#include "System/Paths/Paths.h"
#include "System/Widgets/GlanceSnapshot.h"
#include "System/Widgets/LifeWidgetSnapshot.h"
#include "System/Widgets/WidgetCenter.h"
#include "tests/Support/TestSupport.h"

#include <QFileInfo>
#include <QJsonDocument>
#include <gtest/gtest.h>

namespace {

// Comparing parsed objects makes key order and white space irrelevant. Bytes that do not parse
// give an empty object, which then differs from what is expected.
QJsonObject object(const QByteArray& bytes) { return QJsonDocument::fromJson(bytes).object(); }

// The numbers agree with each other: the pillars 20 + 15 + 14 + 13 make the score of 62, and 1
// habit done plus 2 remaining make the 3 due. nextAction stays unset so that its absence from the
// JSON can be tested.
LifeWidgetSnapshot sampleLife() {
    LifeWidgetSnapshot s;
    s.lifeScore = 62;
    s.pillars = {{QStringLiteral("Health"), 20},
                 {QStringLiteral("Habits"), 15},
                 {QStringLiteral("Money"), 14},
                 {QStringLiteral("Admin"), 13}};
    s.streak = 4;
    s.habitsDone = 1;
    s.habitsDue = 3;
    s.remainingHabits = {QStringLiteral("Read"), QStringLiteral("Walk")};
    s.remainingHabitIDs = QStringList{QStringLiteral("A0B1C2D3-0000-0000-0000-000000000001"),
                                      QStringLiteral("A0B1C2D3-0000-0000-0000-000000000002")};
    s.showDetails = true;
    // Half a second is exact both in binary and in milliseconds, so the date survives the round
    // trip and can be compared for equality.
    s.updatedAt = ts::json::fromReferenceSeconds(10.5);
    return s;
}

}  // namespace

TEST(WidgetSnapshots, LifeSnapshotJsonForm) {
    const LifeWidgetSnapshot s = sampleLife();
    const auto bytes = ts::json::encode(s);
    ASSERT_TRUE(bytes);
    const QJsonObject expected = object(R"({"lifeScore":62,"pillars":[{"name":"Health","score":20},
        {"name":"Habits","score":15},{"name":"Money","score":14},{"name":"Admin","score":13}],"streak":4,
        "habitsDone":1,"habitsDue":3,"remainingHabits":["Read","Walk"],
        "remainingHabitIDs":["A0B1C2D3-0000-0000-0000-000000000001","A0B1C2D3-0000-0000-0000-000000000002"],
        "showDetails":true,"updatedAt":10.5})");
    EXPECT_EQ(object(*bytes), expected);  // no "nextAction" key: it is absent
    EXPECT_EQ(ts::json::decode<LifeWidgetSnapshot>(*bytes), s);

    // One reading covers three tolerances: a null optional counts as absent, an optional key may
    // be missing altogether, and an unknown key is ignored.
    QJsonObject withNull = expected;
    withNull.insert(QStringLiteral("nextAction"), QJsonValue::Null);
    withNull.remove(QStringLiteral("remainingHabitIDs"));
    withNull.insert(QStringLiteral("unknown"), 1);
    const auto read = ts::json::decode<LifeWidgetSnapshot>(QJsonDocument(withNull).toJson());
    ASSERT_TRUE(read);
    EXPECT_FALSE(read->nextAction);
    EXPECT_FALSE(read->remainingHabitIDs);

    // These keys are required, unlike the optional ones above. Each round removes one key from a
    // fresh copy, so a refusal can be put down to that key alone.
    for (const char* broken : {"remainingHabits", "updatedAt", "showDetails"}) {
        QJsonObject o = expected;
        o.remove(QString::fromLatin1(broken));
        EXPECT_FALSE(ts::json::decode<LifeWidgetSnapshot>(QJsonDocument(o).toJson())) << broken;
    }
    // A date is accepted only as a number of seconds; the same moment written as text makes the
    // whole snapshot unreadable.
    QJsonObject stringDate = expected;
    stringDate.insert(QStringLiteral("updatedAt"), QStringLiteral("2001-01-01T00:00:00Z"));
    EXPECT_FALSE(ts::json::decode<LifeWidgetSnapshot>(QJsonDocument(stringDate).toJson()));
    // Zero is a real date, the start of 2001 in UTC, and must not be taken for a missing value.
    QJsonObject zero = expected;
    zero.insert(QStringLiteral("updatedAt"), 0);
    EXPECT_EQ(ts::json::decode<LifeWidgetSnapshot>(QJsonDocument(zero).toJson())->updatedAt,
              QDateTime(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC));

    // Equality takes in updatedAt, so two snapshots with the same content one second apart are
    // different.
    LifeWidgetSnapshot later = s;
    later.updatedAt = s.updatedAt.addSecs(1);
    EXPECT_NE(later, s);
}

TEST(WidgetSnapshots, GlanceSnapshotRowsAndWithoutDetails) {
    GlanceSnapshot g;
    g.title = QStringLiteral("Today");
    // One row has a detail and the other has none, so the checks below can tell that an unset
    // detail leaves its key out instead of writing null.
    g.rows = {{QStringLiteral("checklist"), QStringLiteral("Tasks"), QStringLiteral("3"), QStringLiteral("2 overdue")},
              {QStringLiteral("calendar"), QStringLiteral("Meetings"), QStringLiteral("1"), std::nullopt}};
    g.deepLink = QStringLiteral("tessaly://today");
    g.updatedAt = ts::json::fromReferenceSeconds(100);
    const auto bytes = ts::json::encode(g);
    ASSERT_TRUE(bytes);
    const QJsonObject o = object(*bytes);
    EXPECT_TRUE(o.value(QStringLiteral("rows")).toArray().at(0).toObject().contains(QStringLiteral("detail")));
    EXPECT_FALSE(o.value(QStringLiteral("rows")).toArray().at(1).toObject().contains(QStringLiteral("detail")));
    EXPECT_EQ(ts::json::decode<GlanceSnapshot>(*bytes), g);

    // Stripping removes the "2 overdue" detail and clears showDetails, but the value "3", the
    // title and the time stay. Doing it twice changes nothing more, and a snapshot without rows is
    // accepted.
    const GlanceSnapshot bare = g.withoutDetails();
    EXPECT_FALSE(bare.showDetails);
    EXPECT_FALSE(bare.rows.at(0).detail);
    EXPECT_EQ(bare.rows.at(0).value, QStringLiteral("3"));
    EXPECT_EQ(bare.title, g.title);
    EXPECT_EQ(bare.updatedAt, g.updatedAt);
    EXPECT_EQ(bare.withoutDetails(), bare);
    GlanceSnapshot empty;
    EXPECT_TRUE(empty.withoutDetails().rows.isEmpty());
    EXPECT_FALSE(empty.withoutDetails().showDetails);
}

TEST(WidgetSnapshots, FilesLieInTheGroupContainerAndReloadsAreStamped) {
    const auto life = lifeWidgetSnapshotURL();
    ASSERT_TRUE(life);
    EXPECT_TRUE(life->startsWith(ts::test::homeFolder()));
    EXPECT_EQ(QFileInfo(*life).fileName(), QStringLiteral("life-widget.json"));
    EXPECT_EQ(QFileInfo(*glanceWidgetSnapshotURL()).dir(), QFileInfo(*life).dir());
    // A group that is not the application's own gives no container.
    EXPECT_FALSE(ts::WidgetCenter::applicationGroupContainer(QStringLiteral("group.someone.else")));

    // Holds only while no reload of this kind has been stamped in the test's home folder, so it
    // must come before the reload below.
    EXPECT_FALSE(ts::WidgetCenter::lastReload(QString::fromLatin1(kLifeWidgetKind)));
    // The bound is set back by one millisecond, so a stamp that reads back slightly early still
    // passes.
    const QDateTime before = QDateTime::currentDateTimeUtc().addMSecs(-1);
    EXPECT_TRUE(ts::WidgetCenter::reloadTimelines(QString::fromLatin1(kLifeWidgetKind)));
    const auto stamp = ts::WidgetCenter::lastReload(QString::fromLatin1(kLifeWidgetKind));
    ASSERT_TRUE(stamp);
    EXPECT_GE(*stamp, before);
    // Stamps are kept for each kind: reloading the life widget leaves the glance widget without
    // one.
    EXPECT_FALSE(ts::WidgetCenter::lastReload(QString::fromLatin1(kGlanceWidgetKind)));
    // The kind becomes part of the stamp's file name, so one that would climb out of the folder is
    // refused, and so is an empty one.
    EXPECT_FALSE(ts::WidgetCenter::reloadTimelines(QStringLiteral("../escape")));
    EXPECT_FALSE(ts::WidgetCenter::reloadTimelines(QString()));
}

// A start killed in a write leaves a temporary beside a widget's file or stamp; the next
// start's writer removes those, and nothing else of the container.
TEST(WidgetSnapshots, TheTemporariesOfCutWritesAreRemoved) {
    const QDir container(QFileInfo(*lifeWidgetSnapshotURL()).absolutePath());
    const QString stamps = QFileInfo(ts::WidgetCenter::stampPath(QString::fromLatin1(kLifeWidgetKind))).absolutePath();
    ASSERT_TRUE(ts::paths::ensurePrivateFolder(stamps));
    ASSERT_TRUE(ts::paths::ensurePrivateFolder(container.filePath(QStringLiteral("IncomingShares"))));
    // A temporary is named after the widget's file or stamp, followed by ".tmp-" and six letters
    // or digits. The samples cover both folders, the container and the stamps.
    const QStringList stale{
        container.filePath(QStringLiteral("life-widget.json.tmp-Ab3dE9")),
        container.filePath(QStringLiteral("glance-widget.json.tmp-000000")),
        QDir(stamps).filePath(QStringLiteral("TessalyLifeWidget.stamp.tmp-zZ9yY8")),
    };
    const QStringList kept{
        container.filePath(QStringLiteral("life-widget.json")),
        container.filePath(QStringLiteral("life-widget.json.tmp-Ab3dE9x")),          // not a temporary's name
        container.filePath(QStringLiteral("IncomingShares/share.json.tmp-Ab3dE9")),  // the inbox's own
        QDir(stamps).filePath(QStringLiteral("TessalyLifeWidget.stamp")),
    };
    // All files get the same bytes, so only name and folder can decide which are removed.
    for (const QString& path : stale + kept) ASSERT_TRUE(ts::test::writeFileBytes(path, "left by a killed write"));
    EXPECT_EQ(ts::WidgetCenter::removeTemporariesOfCutWrites(), stale.size());
    for (const QString& path : stale) EXPECT_FALSE(QFileInfo::exists(path)) << path.toStdString();
    for (const QString& path : kept) EXPECT_TRUE(QFileInfo::exists(path)) << path.toStdString();
    // The first pass returned 3, one for each stale file. A second pass finds nothing left, and
    // the kept files are not counted.
    EXPECT_EQ(ts::WidgetCenter::removeTemporariesOfCutWrites(), 0);
}
