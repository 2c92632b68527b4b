// The document drafts: counting, the operations and the files they write, the order at
// start, the older index name, and an index that does not decode.
#include "System/Foundation/WorkerPool.h"
#include "Tessaly/Documents/DocumentDraftManager.h"
#include "tests/Support/TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace draft_tests {

struct DraftStoreTest : testing::Test {
    QDir folder{QDir(ts::test::homeFolder()).filePath(QStringLiteral("In Progress"))};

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
    void write(const QString& name, const QByteArray& bytes) {
        QDir().mkpath(folder.path());
        QFile file(folder.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    static DocumentDraft draft(const QString& title, const QDateTime& modified = QDateTime::currentDateTimeUtc()) {
        DocumentDraft d;
        d.title = title;
        d.content = QStringLiteral("text of ") + title;
        d.modifiedAt = modified;
        return d;
    }
    // The read on the writer, its publishing, and the writes that follow it.
    static void settle() {
        for (int i = 0; i < 3; ++i) {
            ts::orderedWriter().waitForDone();
            QCoreApplication::sendPostedEvents();
        }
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
    QSignalSpy saving(&drafts, &DocumentDraftManager::savingChanged);
    DocumentDraft memo = draft("Memo");
    memo.fieldValues.insert(QStringLiteral("client"), QStringLiteral("Acme"));
    memo.tags = {QStringLiteral("work")};
    memo.outputFormat = QStringLiteral("Word Document");
    memo.documentStyle = QStringLiteral("Modern");
    memo.notes = QStringLiteral("check figures");
    memo.status = DocumentStatus::inReview;
    memo.version = 4;
    memo = drafts.addDraft(memo);
    EXPECT_EQ(memo.wordCount, 3);
    EXPECT_EQ(saving.size(), 2) << "true, then false";
    EXPECT_FALSE(drafts.isSaving());

    const DocumentDraft copy = drafts.duplicateDraft(memo);
    const DocumentDraft copyOfCopy = drafts.duplicateDraft(copy);
    EXPECT_EQ(titles(drafts.drafts()), (QStringList{"Memo (Copy) (Copy)", "Memo (Copy)", "Memo"}));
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
    EXPECT_EQ(QFileInfo(folder.filePath(DocumentDraftManager::indexFileName)).permissions(),
              QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);

    DocumentDraft edited = memo;
    edited.content = QStringLiteral("just two");
    drafts.autoSaveDraft(edited);
    const DocumentDraft& now = drafts.drafts().last();
    EXPECT_EQ(now.wordCount, 2) << "recounted";
    EXPECT_TRUE(now.lastAutoSavedAt);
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
        EXPECT_EQ(draftFile(d.id)->status, DocumentStatus::draft) << "the draft's own file keeps the old status";
        EXPECT_EQ(draftFile(d.id)->version, 1);
    }
    EXPECT_EQ(drafts.activeDrafts(), 0);
}

TEST_F(DraftStoreTest, StartListsTheLatestModifiedFirstAndCountsAcrossStatuses) {
    const QDateTime t = QDateTime(QDate(2025, 3, 1), QTime(12, 0), Qt::UTC);
    QList<DocumentDraft> stored = {draft("Old", t), draft("New", t.addDays(2)), draft("Tie A", t.addDays(1)),
                                   draft("Tie B", t.addDays(1))};
    stored[0].status = DocumentStatus::inReview;
    stored[1].status = DocumentStatus::final_;
    stored[2].status = DocumentStatus::archived;
    for (DocumentDraft& d : stored) d.recount();
    write(DocumentDraftManager::indexFileName, *ts::json::encode(stored));

    DocumentDraftManager drafts(folder.path());
    EXPECT_EQ(titles(drafts.drafts()), (QStringList{"New", "Tie A", "Tie B", "Old"}));
    EXPECT_EQ(drafts.activeDrafts(), 2) << "draft and in review";
    EXPECT_EQ(drafts.totalWordCount(), 14);
    EXPECT_EQ(titles(drafts.draftsWithStatus(DocumentStatus::final_)), QStringList{"New"});
    EXPECT_EQ(drafts.draftsWithStatus().size(), 4);

    drafts.deleteDraft(QUuid::createUuid());
    EXPECT_EQ(titles(*index()), titles(drafts.drafts())) << "a deletion that matches nothing still writes";
    drafts.deleteDraft(stored[0].id);
    EXPECT_EQ(titles(*index()), (QStringList{"New", "Tie A", "Tie B"}));
}

TEST_F(DraftStoreTest, AnOlderIndexIsTakenOverOnlyWhenTheNewNameIsFree) {
    write(DocumentDraftManager::olderIndexFileName, *ts::json::encode(QList<DocumentDraft>{draft("Older")}));
    {
        DocumentDraftManager drafts(folder.path());
        EXPECT_EQ(titles(drafts.drafts()), QStringList{"Older"});
        EXPECT_FALSE(QFileInfo::exists(folder.filePath(DocumentDraftManager::olderIndexFileName)));
    }
    write(DocumentDraftManager::olderIndexFileName, *ts::json::encode(QList<DocumentDraft>{draft("Other")}));
    DocumentDraftManager drafts(folder.path());
    EXPECT_EQ(titles(drafts.drafts()), QStringList{"Older"});
    EXPECT_TRUE(QFileInfo::exists(folder.filePath(DocumentDraftManager::olderIndexFileName)));
}

TEST_F(DraftStoreTest, AnIndexThatDoesNotDecodeIsKeptAsideBeforeTheFirstWrite) {
    QByteArray bytes = *ts::json::encode(QList<DocumentDraft>{draft("Kept"), draft("Also kept")});
    bytes.replace("\"Draft\"", "\"draft\"");
    write(DocumentDraftManager::indexFileName, bytes);

    DocumentDraftManager drafts(folder.path(), true);
    EXPECT_TRUE(drafts.isLoading());
    drafts.addDraft(draft("New"));
    settle();
    EXPECT_FALSE(drafts.isLoading());
    EXPECT_FALSE(drafts.isSaving());
    EXPECT_EQ(read(DocumentDraftManager::unreadableIndexFileName), bytes) << "no draft is lost";
    EXPECT_EQ(titles(*index()), QStringList{"New"});

    // A second start keeps the first copy.
    write(DocumentDraftManager::indexFileName, "not json");
    DocumentDraftManager again(folder.path());
    EXPECT_TRUE(again.drafts().isEmpty());
    EXPECT_EQ(read(DocumentDraftManager::unreadableIndexFileName), bytes);
}

TEST_F(DraftStoreTest, AChangeMadeWhileTheWorkerReadsLandsOnTopOfTheIndex) {
    write(DocumentDraftManager::indexFileName, *ts::json::encode(QList<DocumentDraft>{draft("Stored")}));
    DocumentDraftManager drafts(folder.path(), true);
    QSignalSpy saving(&drafts, &DocumentDraftManager::savingChanged);
    const DocumentDraft added = drafts.addDraft(draft("Added"));
    EXPECT_EQ(titles(drafts.drafts()), QStringList{"Added"});
    settle();
    EXPECT_EQ(titles(drafts.drafts()), (QStringList{"Added", "Stored"}));
    EXPECT_EQ(titles(*index()), (QStringList{"Added", "Stored"}));
    EXPECT_TRUE(draftFile(added.id));
    EXPECT_EQ(saving.size(), 2);
    EXPECT_FALSE(drafts.isSaving());
}
