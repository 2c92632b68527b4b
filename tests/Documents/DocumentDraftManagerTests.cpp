// The document drafts: counting, the operations and the files they write, the order at
// start, the older index name, an index that does not decode or cannot be moved aside,
// and drafts whose index write did not happen.
#include "Tessaly/Documents/DocumentDraftManager.h"
#include "Tessaly/Platform/DataNotices.h"
#include "tests/Support/TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace draft_tests {

// Reads and writes the store's files directly, so that a test can compare what the manager holds
// in memory with what is really on disk, or lay out files before a manager starts.
struct DraftStoreTest : testing::Test {
    QDir folder{QDir(ts::test::homeFolder()).filePath(QStringLiteral("In Progress"))};

    // A file that is missing or cannot be opened gives the same empty bytes as an empty one.
    QByteArray read(const QString& name) {
        QFile file(folder.filePath(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    std::optional<QList<DocumentDraft>> index() {
        return ts::json::decode<QList<DocumentDraft>>(read(DocumentDraftManager::indexFileName));
    }
    std::optional<DocumentDraft> draftFile(const QUuid& id) {
        return ts::json::decode<DocumentDraft>(read(DocumentDraftManager::draftFileName(id)));
    }
    // Creates the folder when needed and replaces a file's old content. The file is closed on
    // return, so a manager created afterwards sees all the bytes. A failed assertion leaves this
    // helper, not the calling test.
    void write(const QString& name, const QByteArray& bytes) {
        QDir().mkpath(folder.path());
        QFile file(folder.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    // The content is always "text of " and the title, so the word count is two plus the words of
    // the title. Counts are not filled in here; that takes recount() or a manager operation.
    static DocumentDraft draft(const QString& title, const QDateTime& modified = QDateTime::currentDateTimeUtc()) {
        DocumentDraft d;
        d.title = title;
        d.content = QStringLiteral("text of ") + title;
        d.modifiedAt = modified;
        return d;
    }
    // The read on the worker, its publishing, and the writes that follow it.
    static void settle(const DocumentDraftManager& drafts) {
        // Needed after starting a manager with its reading on the worker, before its list or files
        // are compared with the final result.
        ASSERT_TRUE(ts::test::waitUntil([&] { return !drafts.isLoading(); }));
    }
    static QStringList titles(const QList<DocumentDraft>& drafts) {
        QStringList out;
        for (const DocumentDraft& d : drafts) out << d.title;
        return out;
    }
};

}  // namespace draft_tests

using namespace draft_tests;

TEST(DocumentDraftTest, RecountCountsWordsBetweenWhiteSpaceAndPerceivedCharacters) {
    // White space at both ends is left out of the character count but counted in between: "  one
    // two  " has 7. A no-break space separates words, a hyphen does not, and the e with its
    // combining accent is one character, so "Cafe" stays at 4.
    const struct {
        QString content;
        qint64 words;
        qint64 characters;
    } cases[] = {
        {QStringLiteral("  one two  "), 2, 7},
        {QStringLiteral(" \t\n \r\n "), 0, 0},
        {QString(), 0, 0},
        {QStringLiteral("one\ttwo\nthree"), 3, 13},
        {QStringLiteral("well-known, fine"), 2, 16},
        {QStringLiteral("Cafe\u0301"), 1, 4},
        {QStringLiteral("a\u00A0b"), 2, 3},
    };
    for (const auto& c : cases) {
        DocumentDraft d;
        d.content = c.content;
        d.recount();
        EXPECT_EQ(d.wordCount, c.words) << c.content.toStdString();
        EXPECT_EQ(d.characterCount, c.characters) << c.content.toStdString();
    }
}

TEST_F(DraftStoreTest, NewDraftsDuplicatesAndUpdatesWriteTheIndexAndTheirFile) {
    DocumentDraftManager drafts(folder.path());
    DocumentDraft memo = draft("Memo");
    memo.fieldValues.insert(QStringLiteral("client"), QStringLiteral("Acme"));
    memo.tags = {QStringLiteral("work")};
    memo.outputFormat = QStringLiteral("Word Document");
    memo.documentStyle = QStringLiteral("Modern");
    memo.notes = QStringLiteral("check figures");
    memo.status = DocumentStatus::inReview;
    memo.version = 4;
    // The returned draft is the one to go on with: it carries the counts, which the draft passed
    // in did not have.
    memo = drafts.addDraft(memo);
    EXPECT_EQ(memo.wordCount, 3);

    const DocumentDraft copy = drafts.duplicateDraft(memo);
    const DocumentDraft copyOfCopy = drafts.duplicateDraft(copy);
    // New drafts go to the front, copies included, and copying a copy adds the suffix again.
    EXPECT_EQ(titles(drafts.drafts()), (QStringList{"Memo (Copy) (Copy)", "Memo (Copy)", "Memo"}));
    // A copy starts its own life: status, version and notes are reset, while the field values,
    // tags, format and style below are carried over.
    EXPECT_EQ(copy.status, DocumentStatus::draft);
    EXPECT_EQ(copy.version, 1);
    EXPECT_EQ(copy.notes, QString());
    EXPECT_EQ(copy.fieldValues, memo.fieldValues);
    EXPECT_EQ(copy.tags, memo.tags);
    EXPECT_EQ(copy.outputFormat, u"Word Document");
    EXPECT_EQ(copy.documentStyle, u"Modern");
    EXPECT_EQ(copy.wordCount, 3);
    EXPECT_NE(copy.id, memo.id);
    EXPECT_EQ(titles(*index()), titles(drafts.drafts()));
    for (const QUuid& id : {memo.id, copy.id, copyOfCopy.id}) EXPECT_TRUE(draftFile(id)) << id.toString().toStdString();
    // Owner access alone. Qt reports the rights of the current user in addition to those of the
    // owner, which is why both pairs appear.
    EXPECT_EQ(QFileInfo(folder.filePath(DocumentDraftManager::indexFileName)).permissions(),
              QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);

    DocumentDraft edited = memo;
    edited.content = QStringLiteral("just two");
    drafts.autoSaveDraft(edited);
    // The memo was added first, so it is the last in the list.
    const DocumentDraft& now = drafts.drafts().last();
    EXPECT_EQ(now.wordCount, 2) << "recounted";
    EXPECT_TRUE(now.lastAutoSavedAt);
    // Not strictly greater, because both times may fall within the same clock tick.
    EXPECT_GE(now.modifiedAt, memo.modifiedAt);
    EXPECT_EQ(titles(drafts.drafts()).last(), u"Memo") << "an update does not move the draft";
    EXPECT_EQ(draftFile(memo.id)->content, u"just two");

    // A draft not in the list changes and writes nothing.
    const QByteArray before = read(DocumentDraftManager::indexFileName);
    drafts.updateDraft(draft("Stranger"));
    drafts.setStatus(QUuid::createUuid(), DocumentStatus::final_);
    EXPECT_EQ(drafts.drafts().size(), 3);
    EXPECT_EQ(read(DocumentDraftManager::indexFileName), before);
}

TEST_F(DraftStoreTest, EnteringFinalRaisesTheVersionAndOnlyTheIndexHearsOfStatus) {
    DocumentDraftManager drafts(folder.path());
    const DocumentDraft d = drafts.addDraft(draft("Offer"));
    // Only the step into final raises the version: 1 becomes 2, a second final leaves it at 2,
    // archiving does too, and coming back to final makes it 3.
    const struct {
        DocumentStatus status;
        qint64 version;
    } steps[] = {
        {DocumentStatus::final_, 2},
        {DocumentStatus::final_, 2},
        {DocumentStatus::archived, 2},
        {DocumentStatus::final_, 3},
    };
    for (const auto& step : steps) {
        drafts.setStatus(d.id, step.status);
        EXPECT_EQ(drafts.drafts().first().version, step.version);
        EXPECT_EQ(index()->first().status, step.status);
        EXPECT_EQ(index()->first().version, step.version);
        // The index is therefore the one place on disk that knows the current status and version;
        // code that reads a draft from its own file gets the older ones.
        EXPECT_EQ(draftFile(d.id)->status, DocumentStatus::draft) << "the draft's own file keeps the old status";
        EXPECT_EQ(draftFile(d.id)->version, 1);
    }
    EXPECT_EQ(drafts.activeDrafts(), 0);
}

TEST_F(DraftStoreTest, StartListsTheLatestModifiedFirstAndCountsAcrossStatuses) {
    const QDateTime t = QDateTime(QDate(2025, 3, 1), QTime(12, 0), Qt::UTC);
    // Stored out of order on purpose. The two ties share a time and must keep the order they have
    // in the index.
    QList<DocumentDraft> stored = {draft("Old", t), draft("New", t.addDays(2)), draft("Tie A", t.addDays(1)),
                                   draft("Tie B", t.addDays(1))};
    stored[0].status = DocumentStatus::inReview;
    stored[1].status = DocumentStatus::final_;
    stored[2].status = DocumentStatus::archived;
    // The index carries the counts, and the draft() helper leaves them unset.
    for (DocumentDraft& d : stored) d.recount();
    write(DocumentDraftManager::indexFileName, *ts::json::encode(stored));

    DocumentDraftManager drafts(folder.path());
    EXPECT_EQ(titles(drafts.drafts()), (QStringList{"New", "Tie A", "Tie B", "Old"}));
    EXPECT_EQ(drafts.activeDrafts(), 2) << "draft and in review";
    // Three words each for Old and New and four each for Tie A and Tie B make 14; final and
    // archived drafts count as well.
    EXPECT_EQ(drafts.totalWordCount(), 14);
    EXPECT_EQ(titles(drafts.draftsWithStatus(DocumentStatus::final_)), QStringList{"New"});
    EXPECT_EQ(drafts.draftsWithStatus().size(), 4);

    drafts.deleteDraft(QUuid::createUuid());
    // The file was laid down starting with "Old", so it can match the sorted list only if it has
    // been written since.
    EXPECT_EQ(titles(*index()), titles(drafts.drafts())) << "a deletion that matches nothing still writes";
    drafts.deleteDraft(stored[0].id);
    EXPECT_EQ(titles(*index()), (QStringList{"New", "Tie A", "Tie B"}));
}

TEST_F(DraftStoreTest, AnOlderIndexIsTakenOverOnlyWhenTheNewNameIsFree) {
    write(DocumentDraftManager::olderIndexFileName, *ts::json::encode(QList<DocumentDraft>{draft("Older")}));
    {
        DocumentDraftManager drafts(folder.path());
        EXPECT_EQ(titles(drafts.drafts()), QStringList{"Older"});
        // The older file is gone after the takeover, so a later start cannot take it over again.
        EXPECT_FALSE(QFileInfo::exists(folder.filePath(DocumentDraftManager::olderIndexFileName)));
    }
    write(DocumentDraftManager::olderIndexFileName, *ts::json::encode(QList<DocumentDraft>{draft("Other")}));
    DocumentDraftManager drafts(folder.path());
    // The index under the new name now exists and wins. The older file is neither merged nor
    // removed.
    EXPECT_EQ(titles(drafts.drafts()), QStringList{"Older"});
    EXPECT_TRUE(QFileInfo::exists(folder.filePath(DocumentDraftManager::olderIndexFileName)));
}

TEST_F(DraftStoreTest, AnIndexThatDoesNotDecodeIsKeptAsideBeforeTheFirstWrite) {
    QByteArray bytes = *ts::json::encode(QList<DocumentDraft>{draft("Kept"), draft("Also kept")});
    // The JSON stays well formed, but the status name no longer matches in case, and that alone
    // makes the whole list undecodable.
    bytes.replace("\"Draft\"", "\"draft\"");
    write(DocumentDraftManager::indexFileName, bytes);

    DocumentDraftManager drafts(folder.path(), true);
    EXPECT_TRUE(drafts.isLoading());
    // Added while the index is still being read, so the write this causes must wait until the
    // unreadable index has been put aside.
    drafts.addDraft(draft("New"));
    settle(drafts);
    EXPECT_EQ(read(DocumentDraftManager::unreadableIndexFileName), bytes) << "no draft is lost";
    // The two kept drafts have no files of their own here, so they survive only in the copy that
    // was set aside.
    EXPECT_EQ(titles(*index()), QStringList{"New"});

    // A second start keeps the first copy, and the draft the damaged index named comes back
    // from its own file.
    write(DocumentDraftManager::indexFileName, "not json");
    DocumentDraftManager again(folder.path());
    EXPECT_EQ(titles(again.drafts()), QStringList{"New"});
    EXPECT_EQ(read(DocumentDraftManager::unreadableIndexFileName), bytes);
    // The plain name is taken, so the next copy gets a number, starting at 2; the first copy is
    // never overwritten.
    EXPECT_EQ(read(DocumentDraftManager::unreadableIndexFileName + QStringLiteral(".2")), "not json");
}

TEST_F(DraftStoreTest, AChangeMadeWhileTheWorkerReadsIsMadeOnTheIndexItBrings) {
    const DocumentDraft stored = draft("Stored");
    write(DocumentDraftManager::indexFileName, *ts::json::encode(QList<DocumentDraft>{stored}));
    DocumentDraftManager drafts(folder.path(), true);
    const DocumentDraft added = drafts.addDraft(draft("Added"));
    // Keeps the id of the stored draft, which is how the update finds its target once the index
    // has arrived.
    DocumentDraft renamed = stored;
    renamed.title = QStringLiteral("Stored, renamed");
    drafts.updateDraft(renamed);  // a draft of the index not read yet
    // Checked before settle(): writing the list now would replace the stored draft with just the
    // added one.
    EXPECT_EQ(read(DocumentDraftManager::indexFileName), *ts::json::encode(QList<DocumentDraft>{stored}))
        << "nothing written over an index not read yet";
    settle(drafts);
    // Both changes were replayed on the index that was read: the new draft in front, the rename
    // applied to the stored entry.
    EXPECT_EQ(titles(drafts.drafts()), (QStringList{"Added", "Stored, renamed"}));
    EXPECT_EQ(titles(*index()), titles(drafts.drafts()));
    EXPECT_TRUE(draftFile(added.id));
}

// An index write that does not happen (a kill after the draft's own file, an index that
// can be neither read nor moved aside) loses no draft at the next start: the drafts' own
// files hold them.
TEST_F(DraftStoreTest, DraftsOutliveAnIndexThatIsNotWritten) {
    const QDateTime t = QDateTime(QDate(2025, 3, 1), QTime(12, 0), Qt::UTC);
    // Killed between the files: one draft missing from the index, one older there.
    const DocumentDraft listed = draft("Listed", t);
    DocumentDraft edited = draft("Before the edit", t);
    write(DocumentDraftManager::indexFileName, *ts::json::encode(QList<DocumentDraft>{listed, edited}));
    write(DocumentDraftManager::draftFileName(listed.id), *ts::json::encode(listed));
    edited.title = QStringLiteral("After the edit");
    // A minute newer than the index entry, so the draft's own file must win over what the index
    // says.
    edited.modifiedAt = t.addSecs(60);
    write(DocumentDraftManager::draftFileName(edited.id), *ts::json::encode(edited));
    const DocumentDraft unlisted = draft("Not in the index", t.addSecs(120));
    write(DocumentDraftManager::draftFileName(unlisted.id), *ts::json::encode(unlisted));
    {
        DocumentDraftManager drafts(folder.path());
        // Sorted by modification time after merging: 120 seconds, 60 seconds and 0 seconds past
        // the start.
        EXPECT_EQ(titles(drafts.drafts()), (QStringList{"Not in the index", "After the edit", "Listed"}));
    }

    // An index that does not decode and cannot be moved aside (every name for a copy is
    // taken) is not written over; the drafts come from their files, a deleted one stays
    // deleted after a restart, and the user hears that the list could not be saved.
    write(DocumentDraftManager::indexFileName, "not json");
    // Takes the plain name and the numbers 2 to 999, following the naming that the previous copies
    // used.
    for (int n = 1; n < 1000; ++n)
        write(DocumentDraftManager::unreadableIndexFileName + (n == 1 ? QString() : QStringLiteral(".%1").arg(n)), "");
    // The notices are shared by the whole process, so one left from an earlier step would make the
    // check below pass for the wrong reason.
    DataNotices::shared().dismissNotSaved();
    // The first start deletes a draft and the second shows that it is still gone. With the index
    // unwritable, the removal of the draft's own file is what makes the deletion last.
    for (int start = 0; start < 2; ++start) {
        DocumentDraftManager drafts(folder.path());
        EXPECT_EQ(titles(drafts.drafts()), start == 0 ? (QStringList{"Not in the index", "After the edit", "Listed"})
                                                      : (QStringList{"Not in the index", "After the edit"}));
        if (start == 0) drafts.deleteDraft(listed.id);
        // Checked on both starts, after the deletion too: the unreadable index has no copy yet, so
        // writing over it would destroy its content.
        EXPECT_EQ(read(DocumentDraftManager::indexFileName), "not json");
    }
    EXPECT_TRUE(DataNotices::shared().notSavedText().contains(u"document drafts"))
        << DataNotices::shared().notSavedText().toStdString();
    DataNotices::shared().dismissNotSaved();
    // Frees all the names for copies, so that the next start can move the index aside. The filter
    // includes hidden entries, since names that start with a dot are not listed otherwise.
    for (const QString& name :
         folder.entryList({DocumentDraftManager::unreadableIndexFileName + u'*'}, QDir::Hidden | QDir::Files))
        ASSERT_TRUE(folder.remove(name));

    // Readable again (the index moves aside once it cannot be decoded): later drafts are
    // written and read back after a restart.
    write(DocumentDraftManager::indexFileName, "not json");
    {
        DocumentDraftManager drafts(folder.path());
        drafts.addDraft(draft("Later"));
    }
    DocumentDraftManager restarted(folder.path());
    EXPECT_TRUE(titles(restarted.drafts()).contains(u"Later"));
    // The index decodes again, and it agrees with the list merged from the drafts' own files.
    EXPECT_EQ(titles(*index()), titles(restarted.drafts()));
}

// A draft whose file cannot be removed (a folder stands in its place) stays listed, after a
// restart too, and the user hears why; never claimed deleted.
TEST_F(DraftStoreTest, ADraftWhoseFileCannotBeRemovedStaysListedAndIsTold) {
    DataNotices::shared().dismissNotSaved();
    QUuid id;
    {
        DocumentDraftManager drafts(folder.path());
        id = drafts.addDraft(draft("Stuck")).id;
        const QString file = folder.filePath(DocumentDraftManager::draftFileName(id));
        // The file is swapped for a folder with something in it. Removing it as a file fails, and
        // so would removing it as an empty folder.
        ASSERT_TRUE(QFile::remove(file));
        ASSERT_TRUE(QDir().mkpath(file + QStringLiteral("/inside")));
        // The result tells the caller that the draft still exists, and the list has to agree with
        // it.
        EXPECT_FALSE(drafts.deleteDraft(id));
        EXPECT_EQ(titles(drafts.drafts()), QStringList{"Stuck"});
    }
    EXPECT_TRUE(DataNotices::shared().notSavedText().contains(u"document drafts"))
        << DataNotices::shared().notSavedText().toStdString();
    DataNotices::shared().dismissNotSaved();
    DocumentDraftManager restarted(folder.path());
    // Nothing can be read from the draft's own path any more, so the entry in the index is what
    // brings it back.
    EXPECT_EQ(titles(restarted.drafts()), QStringList{"Stuck"});
}

// Index entries meet their files once: a draft whose id a flipped byte damaged in the index,
// or that the index lists twice, is listed once, under its file's id; the damaged index is
// kept aside, named, and written anew.
TEST_F(DraftStoreTest, IndexEntriesMeetTheirFilesOnce) {
    const QDateTime t = QDateTime(QDate(2025, 3, 1), QTime(12, 0), Qt::UTC);
    DocumentDraft damaged = draft("Damaged id", t);
    // The two drafts get different creation times as well as different modification times.
    damaged.createdAt = t.addSecs(-100);
    DocumentDraft twice = draft("Listed twice", t.addSecs(10));
    twice.createdAt = t.addSecs(-50);
    write(DocumentDraftManager::draftFileName(damaged.id), *ts::json::encode(damaged));
    write(DocumentDraftManager::draftFileName(twice.id), *ts::json::encode(twice));
    DocumentDraft flipped = damaged;
    QString text = flipped.id.toString(QUuid::WithoutBraces);
    // Swaps one hex digit for another, which leaves a well-formed id that simply has no file
    // behind it.
    text[3] = text[3] == u'0' ? u'1' : u'0';
    flipped.id = QUuid::fromString(text);
    ASSERT_NE(flipped.id, damaged.id);
    // Three entries for two drafts. Merged by id alone, the damaged draft would appear twice, once
    // for the flipped id and once for its file.
    write(DocumentDraftManager::indexFileName, *ts::json::encode(QList<DocumentDraft>{flipped, twice, twice}));
    // Clears notices from earlier tests, so that exactly one item is expected below.
    DataNotices::shared().dismissKeptAside();

    DocumentDraftManager drafts(folder.path());
    ASSERT_EQ(titles(drafts.drafts()), (QStringList{"Listed twice", "Damaged id"}));
    // The id in the draft's own file is kept and the one in the index dropped, so later saves go
    // to the file that already exists.
    EXPECT_EQ(drafts.drafts().at(1).id, damaged.id);
    ASSERT_EQ(DataNotices::shared().keptAsideItems().size(), 1);
    EXPECT_EQ(DataNotices::shared().keptAsideItems().at(0).store, QStringLiteral("document drafts"));
    // The notice must name a copy that is really there, since it is what the user would look for.
    EXPECT_TRUE(QFile::exists(DataNotices::shared().keptAsideItems().at(0).keptAs));
    ASSERT_TRUE(index().has_value());
    EXPECT_EQ(titles(*index()), (QStringList{"Listed twice", "Damaged id"}));
    // The repair is on disk as well, so the next start finds an index whose ids match the files.
    EXPECT_EQ(index()->at(1).id, damaged.id);
    DataNotices::shared().dismissKeptAside();
}
