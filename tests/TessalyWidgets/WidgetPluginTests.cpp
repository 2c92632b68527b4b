/*
 * Drives the widget bundle from snapshot files on disk to finished views, then checks what is
 * shown and what a click sends. Most tests store a life or glance snapshot, build a view for a
 * widget kind and family, and look up its parts by object name. Clicks end in the fixture's
 * `actions` record, as intents for buttons that act and as links for those that open the
 * application. A view reflects the file present when it is built, so a scenario has to store or
 * remove its snapshot first. The loader tests skip the views and write bytes straight to the
 * snapshot paths.
 */
#include "Tessaly/Design/DesignSystem.h"
#include "Tessaly/Design/SymbolTable.h"
#include "TessalyWidgets/GlanceWidget.h"
#include "TessalyWidgets/WidgetSnapshotFiles.h"
#include "TessalyWidgets/WidgetViewParts.h"
#include "tests/TessalyWidgets/WidgetFixture.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <climits>
#include <functional>
#include <sys/stat.h>

namespace widget_plugin_tests {

using namespace tessaly_widgets;
using F = WidgetFamily;

// Adds nothing to the shared fixture; deriving from it gives these tests a suite name of their
// own.
struct WidgetPluginTest : widget_fixture::WidgetFixture {};

TEST_F(WidgetPluginTest, SnapshotLoadsAreStrictAboutTypesAndLenientAboutExtras) {
    // Nothing has been written yet in this test, so a missing file must read as no snapshot, not
    // as a default one.
    EXPECT_EQ(loadLifeSnapshot(), std::nullopt);
    EXPECT_EQ(loadGlanceSnapshot(), std::nullopt);

    // Starting from the encoder's own output keeps the other fields valid. The file then differs
    // only by two absent optional keys and one unknown key, and the score of 62 shows that the
    // rest is still decoded.
    QJsonObject file = QJsonDocument::fromJson(*ts::json::encode(life())).object();
    file.remove(QStringLiteral("nextAction"));
    file.remove(QStringLiteral("remainingHabitIDs"));
    file.insert(QStringLiteral("writtenBy"), QStringLiteral("a newer version"));
    widget_fixture::writeFile(*lifeWidgetSnapshotURL(), QJsonDocument(file).toJson());
    const auto loaded = loadLifeSnapshot();
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->nextAction, std::nullopt);
    EXPECT_EQ(loaded->remainingHabitIDs, std::nullopt);
    EXPECT_EQ(loaded->lifeScore, 62);

    // No cache: a replaced file reads back at once.
    file.insert(QStringLiteral("lifeScore"), 90);
    widget_fixture::writeFile(*lifeWidgetSnapshotURL(), QJsonDocument(file).toJson());
    EXPECT_EQ(loadLifeSnapshot()->lifeScore, 90);

    // The rejected rows stay close to the accepted ones: "no title" is "empty rows" without that
    // one key, and "an ISO date" only turns the numeric `updatedAt` into text.
    const struct {
        const char* name;
        QByteArray bytes;
        bool decodes;
    } glances[] = {
        {"empty rows", R"({"title":"T","rows":[],"deepLink":"","showDetails":true,"updatedAt":1})", true},
        {"a row without detail",
         R"({"title":"T","rows":[{"icon":"c","label":"L","value":"1"}],"deepLink":"","showDetails":true,"updatedAt":1})",
         true},
        {"an ISO date",
         R"({"title":"T","rows":[],"deepLink":"","showDetails":true,"updatedAt":"2026-03-09T08:00:00Z"})", false},
        {"no title", R"({"rows":[],"deepLink":"","showDetails":true,"updatedAt":1})", false},
        {"cut", R"({"title":"T","rows":[)", false},
        {"empty", "", false},
    };
    for (const auto& c : glances) {
        SCOPED_TRACE(c.name);
        // All cases overwrite the same path, so a glance accepted in an earlier pass must not
        // survive into a later one that should be refused.
        widget_fixture::writeFile(*glanceWidgetSnapshotURL(), c.bytes);
        EXPECT_EQ(loadGlanceSnapshot().has_value(), c.decodes);
    }
}

// Only the application's sealed file of a snapshot's size is read: nothing else put in its
// place is shown, read whole or waited on.
TEST_F(WidgetPluginTest, SnapshotsAreReadOnlyFromSealedRegularFilesOfBoundedSize) {
    const QString path = *lifeWidgetSnapshotURL();
    const QByteArray json = *ts::json::encode(life());
    widget_fixture::writeFile(path, json);
    // The unchanged payload has to load first. Otherwise the empty results below could come from
    // bad content instead of from the way the file is presented.
    ASSERT_TRUE(loadLifeSnapshot());

    QByteArray large = json;
    // The padding goes in before the last byte, which must be the closing brace for the JSON to
    // stay valid. Unknown keys are accepted, so the 2 << 20 = 2,097,152 extra bytes are the only
    // ground for refusal.
    large.insert(large.size() - 1, ",\"padding\":\"" + QByteArray(2 << 20, 'x') + '"');
    const QString target = QDir(ts::test::homeFolder()).filePath(QStringLiteral("elsewhere.json"));
    const struct {
        const char* name;
        std::function<void()> make;
    } cases[] = {
        {"plain JSON", [&] { widget_fixture::writePlainFile(path, json); }},
        {"larger than a snapshot", [&] { widget_fixture::writeFile(path, large); }},
        {"a link to /dev/zero", [&] { ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), path)); }},
        {"a link to a sealed snapshot",
         [&] {
             // The link's target is a properly sealed snapshot, so only the link itself can cause
             // the refusal.
             widget_fixture::writeFile(target, json);
             ASSERT_TRUE(QFile::link(target, path));
         }},
        {"a pipe", [&] { ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0); }},
        {"a folder", [&] { ASSERT_TRUE(QDir().mkpath(path)); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both calls are needed: the first removes a file, link or pipe, the second a folder with
        // its contents. A leftover entry would make `QFile::link` or `mkfifo` fail, because
        // neither replaces an existing name.
        QFile::remove(path);
        QDir(path).removeRecursively();
        // An ASSERT inside `make` leaves only that lambda. The test is then marked as failed, but
        // the loop still goes on to the load below.
        c.make();
        EXPECT_EQ(loadLifeSnapshot(), std::nullopt);
    }
    // The last case leaves a folder under the snapshot's name, which `QFile::remove` alone cannot
    // delete.
    QFile::remove(path);
    QDir(path).removeRecursively();
}

TEST_F(WidgetPluginTest, ScoreColoursAtTheirBorders) {
    // Each border is held from both sides: 49 is still red and 50 already orange, 74 still orange
    // and 75 already green.
    const struct {
        qint64 score;
        QColor ring;
    } rings[] = {{49, ts::design::systemRed()},
                 {50, ts::design::systemOrange()},
                 {74, ts::design::systemOrange()},
                 {75, ts::design::systemGreen()}};
    for (const auto& r : rings) EXPECT_EQ(scoreColor(r.score), r.ring) << r.score;
    // Pillars use a smaller scale, changing between 12 and 13 and between 18 and 19. INT_MAX must
    // stay green, so scaling the score up inside an int before comparing would not do.
    const struct {
        int score;
        QColor bar;
    } pillars[] = {{12, ts::design::systemRed()},
                   {13, ts::design::systemOrange()},
                   {18, ts::design::systemOrange()},
                   {19, ts::design::systemGreen()},
                   {INT_MAX, ts::design::systemGreen()}};
    for (const auto& p : pillars) EXPECT_EQ(pillarColor(p.score), p.bar) << p.score;
}

TEST_F(WidgetPluginTest, TheMediumLifeWidgetOffersTwoHabitsAndWater) {
    store(life());
    auto medium = view(kLifeKind, F::systemMedium);
    ASSERT_TRUE(medium);
    // The lookup takes the start of an object name: "habitButton" finds both `habitButton0` and
    // `habitButton1`.
    EXPECT_EQ(names(*medium, QStringLiteral("habitButton")),
              (QStringList{QStringLiteral("habitButton0"), QStringLiteral("habitButton1")}));
    auto* second = medium->findChild<QPushButton*>(QStringLiteral("habitButton1"));
    ASSERT_TRUE(second);
    EXPECT_EQ(second->text(), QStringLiteral("Stretch"));
    second->click();
    medium->findChild<QPushButton*>(QStringLiteral("waterButton"))->click();
    ASSERT_EQ(actions.intents.size(), 2);
    EXPECT_EQ(actions.intents[0].first, QStringLiteral("complete-habit"));
    // The intent carries the habit's identifier, "B", and not the "Stretch" shown on the button.
    EXPECT_EQ(actions.intents[0].second, (QHash<QString, QString>{{QStringLiteral("habitID"), QStringLiteral("B")}}));
    EXPECT_EQ(actions.intents[1].first, QStringLiteral("log-glass"));
    // With details on, the buttons take the place of the next action.
    EXPECT_TRUE(names(*medium, QStringLiteral("nextAction")).isEmpty());

    // Without details: the next action and no buttons at all.
    store(life(false));
    medium = view(kLifeKind, F::systemMedium);
    EXPECT_TRUE(names(*medium, QStringLiteral("habitButton")).isEmpty());
    EXPECT_TRUE(names(*medium, QStringLiteral("waterButton")).isEmpty());
    EXPECT_EQ(names(*medium, QStringLiteral("nextAction")), QStringList{QStringLiteral("nextAction")});
    // The small family obeys the same setting: the streak is only a count and stays, while the
    // next habit is left out.
    auto small = view(kLifeKind, F::systemSmall);
    EXPECT_EQ(text(*small, QStringLiteral("lifeStreak")), QStringLiteral("5-day streak"));
    EXPECT_TRUE(names(*small, QStringLiteral("lifeNextHabit")).isEmpty());

    // Locked: the private parts go, the counts stay.
    store(life());
    // The last two arguments of `view` are the gallery and locked flags, in that order.
    auto locked = view(kLifeKind, F::systemMedium, false, true);
    EXPECT_TRUE(names(*locked, QStringLiteral("habitButton")).isEmpty());
    EXPECT_FALSE(names(*locked, QStringLiteral("redacted")).isEmpty());
    EXPECT_EQ(names(*locked, QStringLiteral("lifeRing")), QStringList{QStringLiteral("lifeRing")});
}

TEST_F(WidgetPluginTest, WithoutALifeFileTheSampleIsRedactedExceptInTheGallery) {
    // No snapshot is stored in this test, so both views fall back to the sample. On a placed
    // widget its figures are hidden, ring included, so they cannot pass for the user's own.
    auto placed = view(kLifeKind, F::systemSmall);
    EXPECT_TRUE(names(*placed, QStringLiteral("lifeRing")).isEmpty());
    EXPECT_FALSE(names(*placed, QStringLiteral("redacted")).isEmpty());
    auto gallery = view(kLifeKind, F::accessoryRectangular, true);
    EXPECT_EQ(text(*gallery, QStringLiteral("lifeHeadline")), QStringLiteral("Life 82 · 2/4 habits"));
}

TEST_F(WidgetPluginTest, TheGlanceShowsThreeOrFourRowsAndItsSetUpText) {
    // Seven rows are more than either family shows, so the counts of 3 and 4 below come from the
    // family's limit and not from the data.
    store(glance(7));
    auto small = view(kGlanceKind, F::systemSmall);
    EXPECT_EQ(names(*small, QStringLiteral("glanceRow")).size(), 3);
    EXPECT_TRUE(names(*small, QStringLiteral("glanceDetail")).isEmpty());
    auto medium = view(kGlanceKind, F::systemMedium);
    EXPECT_EQ(names(*medium, QStringLiteral("glanceRow")).size(), 4);
    // Row names count from zero, so `glanceDetail3` belongs to the fourth and last visible row.
    EXPECT_EQ(text(*medium, QStringLiteral("glanceDetail3")), QStringLiteral("Detail 3"));
    // The view comes back as a more general pointer. The cast relies on its root being a
    // `WidgetSurface`, whose `activate` follows the widget's own link.
    static_cast<WidgetSurface*>(medium.get())->activate();
    EXPECT_EQ(actions.links, QList<QUrl>{QUrl(QStringLiteral("tessaly://today"))});
    auto locked = view(kGlanceKind, F::systemMedium, false, true);
    EXPECT_TRUE(names(*locked, QStringLiteral("glanceDetail")).isEmpty());
    EXPECT_EQ(text(*locked, QStringLiteral("glanceValue3")), QStringLiteral("3"));

    QFile::remove(*glanceWidgetSnapshotURL());
    auto placed = view(kGlanceKind, F::systemMedium);
    EXPECT_EQ(text(*placed, QStringLiteral("glanceSetUp")), kGlanceSetUpText);
    auto gallery = view(kGlanceKind, F::systemMedium, true);
    EXPECT_EQ(text(*gallery, QStringLiteral("glanceLabel0")), QStringLiteral("Due today"));
    EXPECT_EQ(text(*gallery, QStringLiteral("glanceValue1")), QStringLiteral("2:00 PM"));
    // The placeholder has no link: a click opens the application without a route.
    static_cast<WidgetSurface*>(gallery.get())->activate();
    EXPECT_EQ(actions.links.last(), QUrl());
}

TEST_F(WidgetPluginTest, TheAssistantWidgetsLinks) {
    // Spaces are percent-encoded, while the question's own question mark stays as it is, which a
    // URL query permits.
    EXPECT_EQ(buildAssistantURL(assistantQuestions().first()).toEncoded(),
              QByteArray("tessaly://assistant?q=What%20do%20I%20need%20to%20remember%20today?"));
    EXPECT_EQ(buildAssistantURL().toEncoded(), QByteArray("tessaly://assistant"));
    auto medium = view(kAssistantKind, F::systemMedium);
    medium->findChild<QPushButton*>(QStringLiteral("question2"))->click();
    static_cast<WidgetSurface*>(medium.get())->activate();
    auto small = view(kAssistantKind, F::systemSmall);
    static_cast<WidgetSurface*>(small.get())->activate();
    // The links are recorded in click order: the medium widget's question, its surface, then the
    // small widget's surface. The medium surface opens the assistant without a question, the small
    // one with the first question.
    ASSERT_EQ(actions.links.size(), 3);
    EXPECT_EQ(actions.links[0].toEncoded(), QByteArray("tessaly://assistant?q=Which%20bills%20are%20due%20soon?"));
    EXPECT_EQ(actions.links[1].toEncoded(), QByteArray("tessaly://assistant"));
    EXPECT_EQ(actions.links[2], buildAssistantURL(assistantQuestions().first()));
}

TEST_F(WidgetPluginTest, TheBundleOffersThreeWidgetsAndAControlAndTheirFamilies) {
    // This local list hides the lookup helper of the same name. An entry joins the display name,
    // the number of families and a letter, so "Life Score:4w" is a widget with four families and
    // "c" marks a control.
    QStringList names;
    for (const WidgetDescription& d : bundle.widgets())
        names << d.displayName + u':' + QString::number(d.families.size()) + (d.isControl() ? u"c" : u"w");
    EXPECT_EQ(names, (QStringList{QStringLiteral("Life Score:4w"), QStringLiteral("Glance:2w"),
                                  QStringLiteral("Ask Tessaly:2w"), QStringLiteral("Ask Tessaly:1c")}));
    for (const WidgetDescription& d : bundle.widgets()) {
        // Assistant entries and controls are passed over, which leaves Life Score and Glance to
        // carry the sentence about the locked screen.
        if (d.kind == QLatin1String(kAssistantKind) || d.isControl()) continue;
        EXPECT_TRUE(d.description.endsWith(QStringLiteral("while your screen is locked."))) << d.kind.toStdString();
    }
    // An unknown kind yields no timeline instead of falling back to one of the bundle's widgets.
    EXPECT_EQ(bundle.timeline(QStringLiteral("Other"), {}, actions), std::nullopt);
    for (const char* symbol : {"checklist", "person.3.sequence", "calendar.badge.exclamationmark", "calendar",
                               "sparkles", "arrow.up.circle.fill", "arrow.up.right", "circle", "drop.fill",
                               "arrow.right.circle.fill", "flame.fill", "checkmark.circle.fill"})
        EXPECT_TRUE(ts::design::hasMaterialIcon(QString::fromLatin1(symbol))) << symbol;
}

}  // namespace widget_plugin_tests
