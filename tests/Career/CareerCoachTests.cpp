/*
 * Checks CareerCoachStore from two sides: what it answers from memory, and what its sealed file
 * holds when opened through the same protection or read by a second store. The file lies under the
 * test home folder, and the store objects of a test meet only through it. The longest test lets a
 * store read in the background while its setters are called, and shows how those changes are
 * merged into what was read. The last test leaves the store and checks the schemas and JSON forms
 * of the AI interview results.
 */
#include "System/FileProtection/FileProtection.h"
#include "System/LanguageModel/LanguageModel.h"
#include "Tessaly/Career/AIInterviewResults.h"
#include "Tessaly/Career/CareerCoachStore.h"
#include "Tessaly/Platform/TSAppLogger.h"
#include "tests/Career/CareerFixture.h"
#include "tests/Support/TestSupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <gtest/gtest.h>

using career_test::readRaw;
using career_test::writeRaw;

namespace {

QString coachFile() { return QDir(ts::test::homeFolder()).filePath(QStringLiteral("Career/coach.json")); }

// Opens the sealed file with the test's own key. Content that isn't a JSON object comes out as an
// empty object, in which a check that a key is absent passes too, so such checks need a second one
// on something that is present.
QJsonObject storedJSON(career_test::Protection& p) {
    return QJsonDocument::fromJson(p.protection.readFile(coachFile()).data).object();
}

// Sets the title and leaves the other fields at their defaults. A test that changes the returned
// story later keeps its id, which is what the store matches on.
STARStory story(const QString& title) {
    STARStory s;
    s.title = title;
    return s;
}

}  // namespace

TEST(CareerCoachStore, StartsWithDefaultsAndWritesNothingUntilTheFirstChange) {
    career_test::Protection p;
    CareerCoachStore store(coachFile(), p.protection);
    EXPECT_TRUE(store.stories().isEmpty() && store.offers().isEmpty() && store.sessions().isEmpty());
    EXPECT_EQ(store.weeklyGoal(), 10);
    EXPECT_FALSE(QFileInfo::exists(coachFile()));

    // Connected after construction, so the count covers the setter alone.
    QSignalSpy changed(&store, &CareerCoachStore::changed);
    store.setWeeklyGoal(12);
    EXPECT_EQ(changed.size(), 1);
    // readRaw goes around the protection, so this looks at the bytes as they lie on disk.
    EXPECT_TRUE(ts::FileProtection::isSealed(readRaw(coachFile())));
    // QJsonObject returns its keys sorted, hence the alphabetical list. All four are written
    // although just the goal was changed; a file without one of them may be refused on the next
    // load.
    EXPECT_EQ(storedJSON(p).keys(), (QStringList{"offers", "sessions", "stories", "weeklyGoal"}));
    EXPECT_EQ(CareerCoachStore(coachFile(), p.protection).weeklyGoal(), 12);
}

TEST(CareerCoachStore, RecordsRoundTripAndTheFiftyNewestSessionsAreWritten) {
    career_test::Protection p;
    CareerCoachStore store(coachFile(), p.protection);
    JobOffer offer;
    offer.company = QStringLiteral("Acme");
    offer.baseSalary = 100000;
    offer.bonusPercent = 10;
    offer.signingBonus = 5000;
    store.setOffers({offer});
    // 100000 base + 10 % of it (10000) + 5000 signing bonus = 115000.
    EXPECT_DOUBLE_EQ(offer.yearOneValue(), 115000);
    PracticeSession first;
    first.answers = {PracticeAnswer{QUuid::createUuid(), "Why us?", "Motivation", "Because", std::nullopt, "", ""}};
    store.addSession(first);
    // Together with the session added above this makes 51, one more than the file takes.
    for (int i = 0; i < 50; ++i) {
        PracticeSession s;
        s.role = QStringLiteral("Role %1").arg(i);
        store.addSession(s);
    }
    // The limit applies to writing: memory still holds all 51 while the file below has 50.
    ASSERT_EQ(store.sessions().size(), 51);
    const QJsonObject json = storedJSON(p);
    // An unset deadline leaves no key behind, rather than a null.
    EXPECT_FALSE(json["offers"].toArray()[0].toObject().contains(QStringLiteral("deadline")));
    EXPECT_EQ(json["offers"].toArray()[0].toObject()["status"], QJsonValue(QStringLiteral("Pending")));
    const QJsonArray sessions = json["sessions"].toArray();
    ASSERT_EQ(sessions.size(), 50);
    // Sessions are kept newest first, so the last one added, i = 49, is at index 0.
    EXPECT_EQ(sessions[0].toObject()["role"], QJsonValue(QStringLiteral("Role 49")));

    CareerCoachStore reread(coachFile(), p.protection);
    EXPECT_EQ(reread.offers(), QList<JobOffer>{offer});
    EXPECT_FALSE(reread.offers()[0].deadline);
    EXPECT_EQ(reread.sessions().size(), 50);
    // Index 49 is Role 0. The session added before the loop was the 51st from the front, so it was
    // cut from the file and is gone after rereading.
    EXPECT_EQ(reread.sessions().last().role, QStringLiteral("Role 0"));

    // An unscored answer is written without "score".
    store.setSessions({first});
    // The list was replaced as a whole, so the session with the one answer is now the only entry
    // in the file.
    const QJsonObject answer = storedJSON(p)["sessions"].toArray()[0].toObject()["answers"].toArray()[0].toObject();
    EXPECT_FALSE(answer.contains(QStringLiteral("score")));
    // Guards the check above, which an empty object would pass as well. The answer was built from
    // seven values; without the score six keys remain.
    EXPECT_EQ(answer.keys().size(), 6);
}

TEST(CareerCoachStore, UndecodableFilesAreKeptAsideAndLoadingWritesNothing) {
    career_test::Protection p;
    // The first file lacks a required key, the second has an offer status the store doesn't know.
    // Both are valid JSON, so it is the decoding of the records that fails.
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"no weeklyGoal", R"({"stories":[],"offers":[],"sessions":[]})"},
        {"offer Withdrawn",
         R"({"stories":[],"sessions":[],"weeklyGoal":7,"offers":[{"id":"6F1A6C1E-2B8D-4E39-9C6A-1D2E3F4A5B6C",
          "company":"A","role":"R","baseSalary":1,"bonusPercent":0,"annualEquity":0,"signingBonus":0,"benefitsValue":0,
          "ptoDays":0,"isRemote":false,"commuteMinutes":0,"growth":0,"culture":0,"costOfLivingIndex":0,
          "status":"Withdrawn","notes":""}]})"},
    };
    for (const auto& c : cases) {
        // Clears the copy of the round before, so the comparison below can't be met by an older
        // file. In the first round there may be nothing to remove, and the result is ignored.
        QFile::remove(coachFile() + QStringLiteral(".unreadable"));
        writeRaw(coachFile(), c.bytes);
        CareerCoachStore store(coachFile(), p.protection);
        // The second file says 7, yet the default 10 is shown: one unreadable offer rejects the
        // whole file, including the parts that would decode.
        EXPECT_EQ(store.weeklyGoal(), 10) << c.name;
        EXPECT_TRUE(store.offers().isEmpty()) << c.name;
        // The copy has to match byte for byte, since it is what remains of the user's data once
        // the store saves its defaults over the file.
        EXPECT_EQ(readRaw(coachFile() + QStringLiteral(".unreadable")), c.bytes) << c.name;
    }
    // A plain file that decodes is read, and the load writes nothing back.
    const QByteArray good = R"({"stories":[],"offers":[],"sessions":[],"weeklyGoal":7})";
    writeRaw(coachFile(), good);
    CareerCoachStore store(coachFile(), p.protection);
    EXPECT_EQ(store.weeklyGoal(), 7);
    // The raw bytes are still the plain text, so loading did not seal the file either; that waits
    // for the next save.
    EXPECT_EQ(readRaw(coachFile()), good);
}

// The application's store reads on a worker. What changes before the read is back shows
// at once and is made again on what the read brings: a list's change record by record
// (new sessions first, other records last), the goal as its value; the records read stay
// unless a change removed them, and nothing is written before the read is back.
TEST(CareerCoachStore, ChangesWhileTheFileIsReadInTheBackgroundLandOnTopOfIt) {
    career_test::Protection p;
    const STARStory launch = story(QStringLiteral("Launch"));
    JobOffer acme, beta;
    acme.company = QStringLiteral("Acme");
    beta.company = QStringLiteral("Beta");
    PracticeSession old;
    old.role = QStringLiteral("Old");
    {
        // This store reads in the foreground and saves with each setter, so the file is complete
        // when the block ends.
        CareerCoachStore writer(coachFile(), p.protection);
        writer.setStories({launch});
        writer.setOffers({acme, beta});
        writer.addSession(old);
        writer.setWeeklyGoal(7);
    }
    // Kept in decrypted form, so the later comparisons are about the content and not about how it
    // was sealed.
    QByteArray stored = p.protection.readFile(coachFile()).data;

    // The last argument asks for the background read, so the constructor returns with the lists
    // still empty.
    CareerCoachStore store(coachFile(), p.protection, nullptr, nullptr, true);
    ASSERT_TRUE(store.isLoading());
    EXPECT_TRUE(store.stories().isEmpty() && store.offers().isEmpty() && store.sessions().isEmpty());
    QSignalSpy changed(&store, &CareerCoachStore::changed);
    STARStory rescue = story(QStringLiteral("Rescue"));
    JobOffer gamma;
    gamma.company = QStringLiteral("Gamma");
    PracticeSession fresh;
    fresh.role = QStringLiteral("Fresh");
    // The list shown is empty at this point, so setting {rescue} counts as adding one story. It
    // does not count as removing Launch, which the store has not shown yet.
    store.setStories({rescue});
    store.setOffers({gamma});
    store.addSession(fresh);
    store.setWeeklyGoal(12);
    EXPECT_EQ(store.stories(), QList<STARStory>{rescue});
    EXPECT_EQ(store.weeklyGoal(), 12);
    // One signal for each of the four setters, although the read is still out.
    EXPECT_EQ(changed.count(), 4);
    // Even an explicit save must hold back here. Writing now would replace the stored records with
    // the few that were set during the read.
    store.save();
    EXPECT_EQ(p.protection.readFile(coachFile()).data, stored);

    // Two waits are needed: first for the worker to finish, then for the store to take over its
    // result and end the loading state.
    ts::test::drainWorkers();
    ASSERT_TRUE(ts::test::waitUntil([&] { return !store.isLoading(); }));
    // Launch comes from the file and keeps its place; Rescue was added meanwhile and goes behind
    // it. Offers follow the same rule.
    EXPECT_EQ(store.stories(), (QList<STARStory>{launch, rescue}));
    EXPECT_EQ(store.offers(), (QList<JobOffer>{acme, beta, gamma}));
    // Sessions go the other way round, with the new one in front, because that list is ordered
    // newest first.
    EXPECT_EQ(store.sessions(), (QList<PracticeSession>{fresh, old}));
    EXPECT_EQ(store.weeklyGoal(), 12);
    EXPECT_EQ(changed.count(), 5) << "what was read is told";

    // Read again (a restore brought a story the list shown lacks): records removed and
    // changed by a whole list set apply by id to what is read; the goal is left as read.
    const STARStory pitch = story(QStringLiteral("Pitch"));
    {
        // Changes the file behind the first store's back. It now holds Launch, Rescue and Pitch
        // with goal 5, while the first store still shows Launch and Rescue with goal 12.
        CareerCoachStore restored(coachFile(), p.protection);
        restored.setStories(restored.stories() + QList<STARStory>{pitch});
        restored.setWeeklyGoal(5);
    }
    stored = p.protection.readFile(coachFile()).data;
    store.reload();
    ASSERT_TRUE(store.isLoading());
    // The same object is changed, so its id stays and the store sees an edit of Rescue, not a new
    // story.
    rescue.result = QStringLiteral("Saved the launch");
    JobOffer accepted = beta;
    accepted.status = JobOffer::Status::accepted;
    // Against the list shown, Launch and Rescue, this removes Launch and changes Rescue. In the
    // same way the next two calls remove Acme, change Beta and remove the Fresh session.
    store.setStories({rescue});
    store.setOffers({accepted, gamma});
    store.setSessions({old});
    EXPECT_EQ(p.protection.readFile(coachFile()).data, stored);

    ts::test::drainWorkers();
    ASSERT_TRUE(ts::test::waitUntil([&] { return !store.isLoading(); }));
    // Pitch survives although the list that was set lacks it: it was not shown at that time, so
    // leaving it out is no removal. Rescue is replaced at its place in the file.
    EXPECT_EQ(store.stories(), (QList<STARStory>{rescue, pitch}));
    EXPECT_EQ(store.offers(), (QList<JobOffer>{accepted, gamma}));
    EXPECT_EQ(store.sessions(), QList<PracticeSession>{old});
    // No goal was set during this read, so the 5 from the file wins over the 12 shown before.
    EXPECT_EQ(store.weeklyGoal(), 5);
    // Once the read is back, the merged state is written without a further call, so a new store
    // finds the same records.
    CareerCoachStore again(coachFile(), p.protection);
    EXPECT_EQ(again.stories(), store.stories());
    EXPECT_EQ(again.offers(), store.offers());
    EXPECT_EQ(again.sessions(), store.sessions());
    EXPECT_EQ(again.weeklyGoal(), 5);
}

TEST(CareerCoachStore, AFailedSaveIsLoggedAndMemoryKeepsItsValues) {
    career_test::Protection p;
    QStringList lines;
    TSAppLogger::setSinkForTesting([&](TSAppLogger::Level, const QString& line) { lines << line; });
    const QString blocked = QDir(ts::test::homeFolder()).filePath(QStringLiteral("Career"));
    // A plain file where the folder should be makes the save fail. The test home must not have a
    // Career folder yet, because writeRaw can't open a directory for writing.
    writeRaw(blocked, "a file");
    CareerCoachStore store(QDir(blocked).filePath(QStringLiteral("coach.json")), p.protection);
    store.setWeeklyGoal(15);
    // A failed save does not roll the value back.
    EXPECT_EQ(store.weeklyGoal(), 15);
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_TRUE(lines.last().startsWith(QStringLiteral("[general] CareerCoachStore save failed: ")))
        << lines.last().toStdString();
    // The sink appends to the local list by reference, so it is taken out before that list is
    // destroyed.
    TSAppLogger::setSinkForTesting({});
}

TEST(AIInterviewResults, SchemasPartialFormsAndJson) {
    // Reduces the first guide of a property to a tuple that can be compared. Properties are
    // addressed by position, so changing their order in a schema breaks these checks too.
    const auto guide = [](const ts::GenerationSchema& schema, int property) {
        const ts::GenerationGuide& g = schema.properties[property].guides.at(0);
        return std::tuple(int(g.kind), g.minimum, g.maximum);
    };
    using K = ts::GenerationGuide::Kind;
    using T = std::tuple<int, qint64, qint64>;
    EXPECT_EQ(guide(AIInterviewQuestionSet::schema(), 0), T(int(K::countRange), 3, 8));
    EXPECT_EQ(guide(AIAnswerEvaluation::schema(), 0), T(int(K::integerRange), 1, 10));
    // A guide with a maximum alone reports 0 as its minimum.
    EXPECT_EQ(guide(AIAnswerEvaluation::schema(), 1), T(int(K::maximumCount), 0, 3));
    EXPECT_EQ(guide(AIAnswerEvaluation::schema(), 2), T(int(K::countRange), 1, 4));
    EXPECT_EQ(guide(AISTARDraft::schema(), 5), T(int(K::maximumCount), 0, 5));
    EXPECT_FALSE(AISTARDraft::schema().properties[0].description);
    EXPECT_TRUE(AISTARDraft::schema().properties[4].description->contains(QStringLiteral("[metric]")));
    // Each schema has to consist of guides that are supported; the type name in the message tells
    // which one failed.
    for (const auto& schema : {AIInterviewQuestionSet::schema(), AIAnswerEvaluation::schema(), AISTARDraft::schema()})
        EXPECT_FALSE(schema.unsupportedGuide()) << schema.typeName.toStdString();

    // Everything but the improved answer is there. The complete form refuses such content by
    // throwing, while the partial form takes what has arrived and leaves the rest unset.
    const ts::GeneratedContent noAnswer(
        QJsonDocument::fromJson(R"({"score":7,"strengths":["clear"],"improvements":["metrics"]})").object());
    EXPECT_THROW(AIAnswerEvaluation::fromGenerated(noAnswer), ts::GenerationError);
    const auto partial = AIAnswerEvaluation::PartiallyGenerated::fromGenerated(noAnswer);
    EXPECT_EQ(partial.score, 7);
    EXPECT_FALSE(partial.improvedAnswer);
    // Content without an identity gets a new one each time.
    const QJsonObject question = QJsonDocument::fromJson(R"({"question":"Why?"})").object();
    const auto a = AIInterviewQuestion::PartiallyGenerated::fromGenerated(ts::GeneratedContent(question));
    const auto b = AIInterviewQuestion::PartiallyGenerated::fromGenerated(ts::GeneratedContent(question));
    // Both were made from the same content, so the new id alone makes them unequal. Code that
    // compares partial results has to expect that.
    EXPECT_NE(a.id, b.id);
    EXPECT_NE(a, b);
    EXPECT_FALSE(a.competency);

    const AISTARDraft draft{"Launch", "s", "t", "a", "r", {"Leadership"}};
    // The keys come back sorted, not in the order of the fields.
    EXPECT_EQ(ts::json::toJsonValue(draft)->toObject().keys(),
              (QStringList{"action", "result", "situation", "skills", "task", "title"}));
    EXPECT_EQ(AISTARDraft::fromGenerated(draft.generatedContent()).skills, QStringList{"Leadership"});
    const AIInterviewQuestion q{QStringLiteral("Why?"), QStringLiteral("Motivation")};
    EXPECT_EQ(AIInterviewQuestion::fromGenerated(q.generatedContent()), q);
    // Equal questions must hash alike, or lookups in a QSet or QHash would miss them.
    EXPECT_EQ(qHash(q), qHash(AIInterviewQuestion(q)));
}
