/*
 * Drives the cloud AI consent sheet against a preferences file in the test's home folder. A
 * callback supplies the waiting providers for its wording; either button stores the answer, ends
 * the center's presented state and closes the sheet, while Escape and close() leave it open.
 */
#include "System/Preferences/Preferences.h"
#include "Tessaly/AI/CorvaneConsent.h"
#include "Tessaly/Platform/Screens/CloudAIConsentSheet.h"
#include "tests/Support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QPushButton>
#include <QTest>

namespace {

TEST(ConsentSheet, namesTheWaitingProvidersOrAPhrase) {
    ts::Preferences preferences(QDir(ts::test::homeFolder()).filePath(QStringLiteral("p.json")));
    CorvaneConsentCenter center;
    std::vector<CorvaneProvider> waiting{CorvaneProvider::openAI, CorvaneProvider::groq};
    CloudAIConsentSheet sheet(center, preferences, [&] { return waiting; });
    EXPECT_EQ(sheet.explanation(),
              QStringLiteral("On-Device Intelligence on this device couldn't handle this request. Tessaly can send it "
                             "to OpenAI, Groq (Free) instead."));
    // The sheet asks the callback again for its text, so a list that changes while the sheet
    // exists shows in the wording.
    waiting.clear();
    EXPECT_EQ(sheet.providerText(), QStringLiteral("a cloud AI provider you connect"));
}

TEST(ConsentSheet, eachAnswerIsStoredAndClosesTheSheetWhichNothingElseCloses) {
    ts::Preferences preferences(QDir(ts::test::homeFolder()).filePath(QStringLiteral("p.json")));
    for (const auto& [button, stored] : {std::pair{"allowCloudAI", true}, std::pair{"keepOnDevice", false}}) {
        CorvaneConsentCenter center;
        center.setPresented(true);
        // Nothing here deletes the sheet. It has to go by itself after an answer, which the
        // QPointer shows by turning null.
        auto* sheet = new CloudAIConsentSheet(center, preferences, [] { return std::vector<CorvaneProvider>{}; });
        QPointer<CloudAIConsentSheet> alive(sheet);
        sheet->open();
        QTest::keyClick(sheet, Qt::Key_Escape);
        sheet->close();
        EXPECT_TRUE(sheet->isVisible()) << "only its buttons close it";
        EXPECT_FALSE(preferences.contains(QStringLiteral("privacy.cloudAIConsent")));

        sheet->findChild<QPushButton*>(QString::fromLatin1(button))->click();
        EXPECT_EQ(preferences.boolValue(QStringLiteral("privacy.cloudAIConsent")), stored);
        EXPECT_FALSE(center.isPresented());
        EXPECT_TRUE(ts::test::waitUntil([&] { return !alive; }, 2000)) << button;
        // Otherwise the first answer would still be stored when the second pass checks that Escape
        // leaves none.
        preferences.removeAll();
    }
}

}  // namespace
