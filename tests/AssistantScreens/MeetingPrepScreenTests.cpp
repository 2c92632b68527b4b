/*
 * Drives the meeting preparation screen against a fake provider server and a seeded meeting, then
 * the action bar for generated text against a document store on disk. The fixture builds the
 * store, then the model, then the view, and each screen test queues a provider reply before
 * showing the view, because showing it starts the preparation. The checks wait for loading to end,
 * then compare widgets and clipboard with the model and the seed. The last test needs no fixture
 * and reads its result back through a second store on the same file.
 */
#include "System/FileProtection/FileProtection.h"
#include "System/Keychain/Keychain.h"
#include "Tessaly/Assistant/Screens/MeetingPrepView.h"
#include "Tessaly/Career/CareerDocuments.h"
#include "Tessaly/Career/Screens/GeneratedTextActions.h"
#include "Tessaly/Meetings/MeetingRecordStore.h"
#include "tests/Assistant/AssistantFixture.h"
#include "tests/Assistant/MeetingPrepSeed.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace assistant_fixture;

namespace meeting_prep_screen_tests {

// The view is built on the model, and the model on sources that read from `meetings`, so the
// members are declared in that order.
struct MeetingPrepScreenTest : AssistantFixture {
    meeting_prep_seed::Seed seed;
    std::unique_ptr<MeetingRecordStore> meetings;
    std::unique_ptr<MeetingPrepModel> model;
    std::unique_ptr<MeetingPrepView> view;

    void SetUp() override {
        AssistantFixture::SetUp();
        seed = meeting_prep_seed::seed(clock);
        // The earlier meeting comes from a saved recording, as in the app.
        meetings = std::make_unique<MeetingRecordStore>(ts::test::homeFolder(), protection);
        for (const MeetingRecord& record : seed.records) meetings->upsert(record);
        MeetingPrepSources sources = seed.sources(*secretary, clockFunction());
        // Only `records` is replaced. The other sources stay the seed's, and the two null
        // arguments do not matter because nothing else of this result is kept.
        sources.records = MeetingPrepSources::of(*secretary, nullptr, nullptr, meetings.get()).records;
        model = std::make_unique<MeetingPrepModel>(seed.meeting, ai, std::move(sources));
        view = std::make_unique<MeetingPrepView>(*model);
    }
    void TearDown() override {
        // Reverse order of construction, and before the base teardown, because the sources were
        // made from the base fixture's secretary.
        view.reset();
        model.reset();
        meetings.reset();
        AssistantFixture::TearDown();
    }
    bool settled() {
        // True says only that loading has ended, whether with a brief or with an error. The
        // failure test relies on that too.
        return ts::test::waitUntil([this] { return !model->isLoading(); });
    }
    // Searches all descendants by object name and type. findChild gives null when nothing matches,
    // so the names in the tests must equal those the view sets.
    template <typename W>
    W* named(const QString& name) const {
        return view->findChild<W*>(name);
    }
};

}  // namespace meeting_prep_screen_tests
using namespace meeting_prep_screen_tests;

TEST_F(MeetingPrepScreenTest, ShowsTheDossierSectionsAndTheBriefAndCopiesIt) {
    groq.enqueue(FakeProviderServer::ok(meeting_prep_seed::briefReply()));
    view->show();  // prepares at once
    // Read before any waiting, while the request is still under way.
    EXPECT_EQ(view->statusTitle()->text(), QStringLiteral("Preparing you…"));
    EXPECT_EQ(named<QLabel>(QStringLiteral("statusText"))->text(), QStringLiteral("Q3 budget review"));
    ASSERT_TRUE(settled());
    EXPECT_EQ(view->windowTitle(), QStringLiteral("Q3 budget review"));
    // The order counts as well as the titles: what is already known about the meeting comes first,
    // the generated sections follow.
    EXPECT_EQ(view->sectionTitles(),
              (QStringList{QStringLiteral("Who's Coming"), QStringLiteral("Recent Emails"),
                           QStringLiteral("Last Time \u00B7 May 2, 2024"), QStringLiteral("Open Tasks"),
                           QStringLiteral("Objective"), QStringLiteral("Context"), QStringLiteral("Talking Points"),
                           QStringLiteral("Questions"), QStringLiteral("Risks")}));
    // Three attendees, one detail line: only Jane is known.
    EXPECT_EQ(view->briefList()->findChildren<QWidget*>(QStringLiteral("attendee")).size(), 3);
    const auto details = view->briefList()->findChildren<QLabel*>(QStringLiteral("attendeeDetail"));
    ASSERT_EQ(details.size(), 1);
    EXPECT_EQ(details[0]->text(),
              QStringLiteral("CFO \u00B7 Acme \u00B7 relationship strong \u00B7 last contact yesterday"));
    // Joins the text of every label in the list, so the checks below do not depend on which label
    // holds a phrase.
    const QString all = [&] {
        QStringList texts;
        for (const QLabel* l : view->briefList()->findChildren<QLabel*>()) texts << l->text();
        return texts.join(u'\n');
    }();
    EXPECT_TRUE(all.contains(QStringLiteral("jane@acme.com: Forecast draft")));  // no sender name: the address
    EXPECT_TRUE(all.contains(QStringLiteral("Freeze hiring until October")));
    EXPECT_FALSE(all.contains(QStringLiteral("Q3 budget planning")));  // the last meeting's title is not shown
    view->resize(560, 1100);
    ts::test::saveScreenshot(*view, QStringLiteral("meeting-prep"));

    // Cleared so that old clipboard text cannot satisfy the check. It is cleared again before the
    // shortcut, which must produce the same text as the button.
    QGuiApplication::clipboard()->clear();
    named<QPushButton>(QStringLiteral("copyBrief"))->click();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), model->briefText());
    EXPECT_TRUE(QGuiApplication::clipboard()->text().startsWith(QStringLiteral("# Q3 budget review\nObjective: ")));
    QGuiApplication::clipboard()->clear();
    QTest::keySequence(view.get(), QKeySequence::Copy);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), model->briefText());
    // Compared with the seed's expected brief, not with briefText(), which opens with the
    // meeting's title.
    named<QPushButton>(QStringLiteral("copyGenerated"))->click();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), meeting_prep_seed::expectedBrief().plainText());

    // Deleting drops the model's brief and empties the whole list, including the sections that
    // were not generated. Only a way out remains.
    named<QPushButton>(QStringLiteral("deleteGenerated"))->click();
    EXPECT_FALSE(model->prep());
    EXPECT_TRUE(view->sectionTitles().isEmpty());
    EXPECT_FALSE(view->statusTitle()->isVisible());
    EXPECT_TRUE(named<QPushButton>(QStringLiteral("done"))->isVisible());
}

TEST_F(MeetingPrepScreenTest, AFailureOffersTryAgainAndABriefWithoutRisksHasNoRisksSection) {
    seed.meeting.attendees = {QStringLiteral("Nobody Known")};
    // Here the seed's own record source is used, not the store, and it still yields the "Last
    // Time" section.
    model = std::make_unique<MeetingPrepModel>(seed.meeting, ai, seed.sources(*secretary, clockFunction()));
    view = std::make_unique<MeetingPrepView>(*model);
    groq.enqueue(FakeProviderServer::status(400, R"({"error":{"message":"bad"}})"));
    view->show();
    ASSERT_TRUE(settled());
    EXPECT_EQ(view->statusTitle()->text(), QStringLiteral("Couldn't Prepare Meeting"));
    // error() is dereferenced, which is valid only because the attempt has failed.
    EXPECT_EQ(named<QLabel>(QStringLiteral("statusText"))->text(), *model->error());
    ASSERT_TRUE(view->tryAgainButton()->isVisible());

    // The first attempt used up its queued reply, so the retry needs one of its own. The false
    // argument gives a reply without risks.
    groq.enqueue(FakeProviderServer::ok(meeting_prep_seed::briefReply(false)));
    view->tryAgainButton()->click();
    EXPECT_EQ(view->statusTitle()->text(), QStringLiteral("Preparing you…"));
    EXPECT_FALSE(view->tryAgainButton()->isVisible());
    ASSERT_TRUE(settled());
    // With nobody known, the attendee section is missing altogether, whereas the first test lists
    // unknown attendees beside a known one. Emails and open tasks are missing too.
    EXPECT_EQ(view->sectionTitles(),
              (QStringList{QStringLiteral("Last Time \u00B7 May 2, 2024"), QStringLiteral("Objective"),
                           QStringLiteral("Context"), QStringLiteral("Talking Points"), QStringLiteral("Questions")}));
}

TEST(GeneratedTextActionsBar, SavesOnceCopiesAndDeletes) {
    const QString file = QDir(ts::test::homeFolder()).filePath(QStringLiteral("Career/documents.json"));
    // An in-memory backend keeps the test away from the system keychain. Both stores share this
    // protection, so the second can read what the first wrote.
    ts::Keychain keychain{std::make_shared<ts::MemoryKeychainBackend>()};
    ts::FileProtection protection{keychain, QStringLiteral("app.test.dataprotection")};
    CareerDocumentStore store(file, protection);
    int deleted = 0;
    GeneratedTextActions bar(
        QStringLiteral("Body"), QString(), [&] { ++deleted; }, store);
    bar.saveButton()->click();
    EXPECT_EQ(bar.saveButton()->text(), QStringLiteral("Saved"));
    // The disabled button is what keeps a second click from saving the text twice.
    EXPECT_FALSE(bar.saveButton()->isEnabled());
    bar.copyButton()->click();
    EXPECT_EQ(bar.copyButton()->text(), QStringLiteral("Copied"));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("Body"));
    bar.deleteButton()->click();
    // The bar only calls the callback. The saved document stays in the store, as the reread below
    // shows.
    EXPECT_EQ(deleted, 1);

    // A fresh store has to load from the file, so this proves the save reached the disk.
    CareerDocumentStore reread(file, protection);
    ASSERT_EQ(reread.documents().size(), 1);
    EXPECT_EQ(reread.documents()[0].title, QStringLiteral("Untitled Resume"));
    EXPECT_EQ(reread.documents()[0].kind, CareerDocumentKind::generated);
    EXPECT_EQ(reread.documents()[0].body, QStringLiteral("Body"));
}
