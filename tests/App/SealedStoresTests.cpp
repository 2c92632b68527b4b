// Stores that write files of their own keep private text sealed like the protected
// store's files: the search index, the assistant's action plans and the career
// documents. A file an earlier version wrote in the clear is still read, and sealed by
// the next save.
#include "System/Search/SearchIndex.h"
#include "Tessaly/Assistant/AIProductivityService.h"
#include "Tessaly/Career/CareerDocuments.h"
#include "Tessaly/Secretary/SecretaryManager.h"
#include "tests/Secretary/SecretaryFixture.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <gtest/gtest.h>

namespace sealed_stores_tests {

using secretary_fixture::SecretaryFixture;

// Makes the three stores on one home folder. The protection, clock and store members used below
// come from SecretaryFixture, and the scan walks the whole folder instead of naming files, so a
// copy left beside a store's own file is caught too.
struct SealedStoresTest : SecretaryFixture {
    static inline const QByteArray kMark = "PRIVATE-4471";
    QString file(const char* name) const { return QDir(ts::test::homeFolder()).filePath(QString::fromLatin1(name)); }
    // The ASSERT macros return from the function they stand in, so a helper using them has to
    // return void. The file closes when f goes out of scope, which puts the bytes on disk before a
    // store is made on the path.
    static void writePlain(const QString& path, const QByteArray& bytes) {
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // Every file below the home folder: none holds the mark in the clear.
    static void expectNothingInTheClear() {
        QDirIterator it(ts::test::homeFolder(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        int files = 0;
        while (it.hasNext()) {
            QFile f(it.next());
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            EXPECT_FALSE(f.readAll().contains(kMark)) << it.filePath().toStdString();
            ++files;
        }
        // Without a lower bound an empty folder would pass the scan with nothing checked; the
        // three stores leave at least one file each.
        EXPECT_GE(files, 3);
    }
};

TEST_F(SealedStoresTest, PrivateTextIsSealedAndOlderPlainFilesAreRead) {
    const QString indexPath = file("cache/SearchIndex/items.json");
    // The older item carries the mark as well, so the next save has to seal text read from the
    // plain file and not just the item added to it.
    writePlain(indexPath, R"([{"uniqueIdentifier":"task:1","domainIdentifier":"tasks","title":"Older PRIVATE-4471",)"
                          R"("contentDescription":"","keywords":[]}])");
    ts::search::SearchIndex index(indexPath, &protection);
    ASSERT_EQ(index.items().size(), 1) << "an older plain index is read";
    ASSERT_TRUE(index.indexItems({{QStringLiteral("task:2"),
                                   QStringLiteral("tasks"),
                                   QStringLiteral("Biopsy results ") + QString::fromLatin1(kMark),
                                   QString(),
                                   {},
                                   {}}}));
    // The lower-case query has to find "Biopsy" in the title. The older item has no such word, so
    // the count is 1 here while both items are counted on the next line.
    EXPECT_EQ(index.search(QStringLiteral("biopsy")).size(), 1);
    EXPECT_EQ(index.items().size(), 2);

    const QString plansPath = file("data/Assistant/actionPlans.json");
    writePlain(plansPath, "[]");
    SecretaryManager secretary(store, clockFunction());
    ActionPlanStore plans(plansPath, secretary, nullptr, nullptr, &protection);
    ActionPlan plan;
    plan.id = QUuid::createUuid();
    plan.title = QStringLiteral("Leave the job at ") + QString::fromLatin1(kMark);
    plan.createdAt = clock.toUTC();
    plans.add(plan);
    // A second store on the same path can only know the plan from the file. No save or flush is
    // called in between, so add itself must have written it.
    EXPECT_EQ(ActionPlanStore(plansPath, secretary, nullptr, nullptr, &protection).plans(), QList<ActionPlan>{plan});

    const QString documentsPath = file("data/Career/documents.json");
    writePlain(documentsPath,
               R"([{"id":"01234567-89AB-CDEF-0123-456789ABCDEF","title":"Old resume","kind":"Imported","body":"b",)"
               R"("targetRole":"","createdAt":0,"modifiedAt":0}])");
    CareerDocumentStore documents(documentsPath, protection);
    ASSERT_EQ(documents.documents().size(), 1) << "an older plain file is read";
    documents.fileGenerated(QStringLiteral("Cover letter ") + QString::fromLatin1(kMark), QStringLiteral("Letter"),
                            clock.toUTC());
    EXPECT_EQ(CareerDocumentStore(documentsPath, protection).documents().size(), 2);

    for (const QString& path : {indexPath, plansPath, documentsPath}) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_TRUE(ts::FileProtection::isSealed(f.readAll())) << path.toStdString();
    }
    expectNothingInTheClear();
}

}  // namespace sealed_stores_tests
