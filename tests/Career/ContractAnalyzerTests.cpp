/*
 * Checks how the contract list and the signature list are read from a protected store: what they
 * decode to, what a malformed entry does, and when the analyzer reads again. Small builders make
 * JSON in the stored form, and the cases write it under the analyzer's two keys. Construction
 * reads the store, so data meant for the first read has to be in place before it; later changes
 * come in through runReloaders or loadInBackground. The tests share no state, as each makes its
 * own ProtectedStore.
 */
#include "Tessaly/Career/ContractAnalyzer.h"
#include "tests/Design/StoreFixture.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

QByteArray arrayBytes(const QJsonArray& array) { return QJsonDocument(array).toJson(QJsonDocument::Compact); }

// A stored contract with every required key; optional keys are added by the cases.
QJsonObject storedContract(const char* name, const char* type = "NDA", const char* status = "Active") {
    // Dates are seconds since 2001-01-01 UTC and may carry a fraction, as dateAdded does. The id
    // is the same in each contract built here, so a list of two also shows that equal ids are
    // neither refused nor merged.
    return QJsonObject{{"id", "6F9619FF-8B86-D011-B42D-00CF4FC964FF"},
                       {"name", name},
                       {"contractType", type},
                       {"parties", QJsonArray{"Me", "Acme"}},
                       {"text", "The parties agree."},
                       {"status", status},
                       {"dateAdded", 700000000.5},
                       {"notes", ""},
                       {"tags", QJsonArray{}}};
}

// Carries no image bytes, so a signature built here must decode with signatureData and
// initialsData absent.
QJsonObject storedSignature(const char* name, bool isDefault) {
    return QJsonObject{{"id", "1B4E28BA-2FA1-11D2-883F-0016D3CCA427"},
                       {"name", name},
                       {"dateCreated", 700000000},
                       {"isDefault", isDefault}};
}

// Works in milliseconds to keep half seconds exact: a stored 700000000.5 is compared as
// 700000000500.
QDateTime sinceReference(qint64 msecs) { return QDateTime(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC).addMSecs(msecs); }

// The object is taken by value, so the key is removed from a copy.
QJsonObject without(QJsonObject object, const char* key) {
    object.remove(QLatin1String(key));
    return object;
}

}  // namespace

TEST(ContractAnalyzer, AFreshStoreHasNoContractsOrSignatures) {
    design_test::ProtectedStore s;
    ContractAnalyzer analyzer(s.store);
    EXPECT_TRUE(analyzer.contracts().isEmpty());
    EXPECT_TRUE(analyzer.signatures().isEmpty());
}

TEST(ContractAnalyzer, StoredListsDecodeStrictlyAndEachListFailsAlone) {
    QJsonObject analysed = storedContract("Flat", "Lease/Rental");
    analysed.insert("analysis", QJsonObject{{"id", "1B4E28BA-2FA1-11D2-883F-0016D3CCA427"},
                                            {"contractText", "The parties agree."},
                                            {"fullAnalysis", "Risk level: HIGH"},
                                            {"analyzedDate", 700000100}});
    analysed.insert("expirationDate", 710000000);
    QJsonObject signature = storedSignature("Work", true);
    // Bytes are stored as Base64 text: "ink" goes in as "aW5r" and must come back as the three raw
    // bytes.
    signature.insert("signatureData", QString::fromLatin1(QByteArray("ink").toBase64()));
    const QJsonArray goodSignatures{signature, storedSignature("Home", true)};

    // One bad entry empties its whole list, while the other list is still read. With two contracts
    // of which the second says "under review", the counts are 0 and 2, not 1 and 2.
    struct Case {
        const char* what;
        QJsonArray contracts;
        QJsonArray signatures;
        qsizetype contractCount;
        qsizetype signatureCount;
    };
    const Case cases[] = {
        {"analysis, expiry, slash types",
         {analysed, storedContract("Gig", "Freelance/Consulting")},
         goodSignatures,
         2,
         2},
        {"lower-case status", {storedContract("A"), storedContract("B", "NDA", "under review")}, goodSignatures, 0, 2},
        {"unknown type", {storedContract("A", "Lease")}, goodSignatures, 0, 2},
        {"no notes", {without(storedContract("A"), "notes")}, goodSignatures, 0, 2},
        {"no tags", {without(storedContract("A"), "tags")}, goodSignatures, 0, 2},
        {"signature without isDefault",
         {storedContract("A")},
         {storedSignature("Work", false), without(storedSignature("Home", true), "isDefault")},
         1,
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        design_test::ProtectedStore s;
        // Kept as bytes for the comparison after loading, which also notices a rewrite that
        // changes nothing but spacing or key order.
        const QByteArray contracts = arrayBytes(c.contracts);
        s.store.setData(contracts, ContractAnalyzer::contractsKey);
        s.store.setData(arrayBytes(c.signatures), ContractAnalyzer::signaturesKey);
        ContractAnalyzer analyzer(s.store);
        EXPECT_EQ(analyzer.contracts().size(), c.contractCount);
        EXPECT_EQ(analyzer.signatures().size(), c.signatureCount);
        // Nothing is written back or kept aside.
        EXPECT_EQ(s.store.data(ContractAnalyzer::contractsKey), contracts);
        EXPECT_FALSE(s.store.data(ContractAnalyzer::contractsKey + QStringLiteral(".unreadable")));
    }

    // Loads the first case once more to look at its values, since the loop compared just the
    // counts.
    design_test::ProtectedStore s;
    s.store.setData(arrayBytes(cases[0].contracts), ContractAnalyzer::contractsKey);
    s.store.setData(arrayBytes(goodSignatures), ContractAnalyzer::signaturesKey);
    ContractAnalyzer analyzer(s.store);
    const Contract& flat = analyzer.contracts().at(0);
    // The stored text is longer than the enum name: "Lease/Rental" maps to lease, while a bare
    // "Lease" was refused above.
    EXPECT_EQ(flat.contractType, ContractType::lease);
    EXPECT_EQ(analyzer.contracts().at(1).contractType, ContractType::freelance);
    EXPECT_EQ(flat.status, ContractStatus::active);
    EXPECT_EQ(flat.parties, (QStringList{"Me", "Acme"}));
    // ASSERT ends the test if the analysis is absent, so the next line never dereferences an empty
    // value.
    ASSERT_TRUE(flat.analysis);
    EXPECT_EQ(flat.analysis->fullAnalysis, QStringLiteral("Risk level: HIGH"));
    EXPECT_EQ(flat.expirationDate, sinceReference(710000000000));
    // No signedDate was stored. A missing optional key leaves its field empty, whereas missing
    // notes or tags fail the list.
    EXPECT_FALSE(flat.signedDate);
    EXPECT_EQ(flat.dateAdded, sinceReference(700000000500));
    const Contract& gig = analyzer.contracts().at(1);
    EXPECT_FALSE(gig.analysis);
    EXPECT_FALSE(gig.expirationDate);
    // Two defaults are kept as stored; missing bytes stay absent.
    EXPECT_TRUE(analyzer.signatures().at(0).isDefault && analyzer.signatures().at(1).isDefault);
    EXPECT_EQ(analyzer.signatures().at(0).signatureData, QByteArray("ink"));
    EXPECT_FALSE(analyzer.signatures().at(0).initialsData);
    EXPECT_FALSE(analyzer.signatures().at(1).signatureData);
}

TEST(ContractAnalyzer, EveryReloadAnnouncesBothListsAndARestoreReplacesThem) {
    design_test::ProtectedStore s;
    s.store.setData(arrayBytes({storedContract("Old")}), ContractAnalyzer::contractsKey);
    ContractAnalyzer analyzer(s.store);
    ASSERT_EQ(analyzer.contracts().size(), 1);
    // The spies are attached after construction, so the first read is not counted and a count of 1
    // stands for one reload.
    QSignalSpy contracts(&analyzer, &ContractAnalyzer::contractsChanged);
    QSignalSpy signatures(&analyzer, &ContractAnalyzer::signaturesChanged);

    s.store.runReloaders();  // nothing changed
    EXPECT_EQ(contracts.count(), 1);
    EXPECT_EQ(signatures.count(), 1);
    EXPECT_EQ(analyzer.contracts().at(0).name, QStringLiteral("Old"));

    // A restore brings both keys; the reload replaces both lists.
    s.store.setData(arrayBytes({storedContract("New"), storedContract("")}), ContractAnalyzer::contractsKey);
    s.store.setData(arrayBytes({storedSignature("Mine", true)}), ContractAnalyzer::signaturesKey);
    s.store.runReloaders();
    // The second contract has an empty name. The key must be present but its text may be empty, so
    // the list holds 2 entries rather than none.
    ASSERT_EQ(analyzer.contracts().size(), 2);
    EXPECT_EQ(analyzer.contracts().at(0).name, QStringLiteral("New"));
    ASSERT_EQ(analyzer.signatures().size(), 1);
    EXPECT_EQ(analyzer.signatures().at(0).name, QStringLiteral("Mine"));
    EXPECT_EQ(contracts.count(), 2);
}

TEST(ContractAnalyzer, ABackgroundReadPublishesOnTheMainThreadAndAGoneAnalyzerIgnoresReloads) {
    design_test::ProtectedStore s;
    auto analyzer = std::make_unique<ContractAnalyzer>(s.store);
    // Written after construction, so the analyzer can get this contract only from the background
    // read.
    s.store.setData(arrayBytes({storedContract("Later")}), ContractAnalyzer::contractsKey);
    QSignalSpy loaded(analyzer.get(), &ContractAnalyzer::loaded);
    analyzer->loadInBackground();
    // The flag is already up when loadInBackground returns; once loaded has been emitted it is
    // down and the list is filled.
    EXPECT_TRUE(analyzer->isLoading());
    ASSERT_TRUE(ts::test::waitUntil([&] { return loaded.count() == 1; }));
    EXPECT_FALSE(analyzer->isLoading());
    ASSERT_EQ(analyzer->contracts().size(), 1);
    // The store outlives the analyzer and still knows its reloader, which must then do nothing
    // instead of touching a deleted object.
    analyzer.reset();
    s.store.runReloaders();  // the closure holds the analyzer weakly
}
