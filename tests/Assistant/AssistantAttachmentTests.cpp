/*
 * Attaches three files in turn to one engine and checks what the conversation holds after each: a
 * Word document, a scanned PDF and an RTF the importer refuses. The steps share that conversation,
 * so each starts from the attachment the one before it left.
 */
#include "AssistantFixture.h"
#include "Tessaly/Documents/SmartDocumentImporter.h"
#include "tests/Documents/ImportFixtures.h"

#include <gtest/gtest.h>

#include <QFile>

using assistant_fixture::AssistantFixture;

// Attachments read through the smart importer, as the shared engine is wired.
TEST_F(AssistantFixture, AttachmentsAreReadByTheSmartImporter) {
    const auto& files = importtest::importFixtures();
    if (!files.missing.empty()) TS_PEER_MISSING(files.missing);
    // The fixture's SetUp installs no document reader, so it has to be set here before the first
    // attachment.
    engine->setDocumentReader(SmartDocumentImporter::readDocumentText);

    ts::test::run(engine->attachDocument(files.file("report.docx")));
    ASSERT_TRUE(engine->conversation().attachment);
    EXPECT_EQ(engine->conversation().attachment->name, "report.docx");
    EXPECT_EQ(engine->conversation().attachment->text,
              "# Findings\n\nThe survey covered forty households.\n\n- follow up in May");
    EXPECT_FALSE(SmartDocumentImporter::shared().extractedContent());  // reset after each attachment

    ts::test::run(engine->attachDocument(files.file("scanned.pdf")));
    EXPECT_EQ(engine->conversation().attachment->name, "scanned.pdf");
    EXPECT_TRUE(engine->conversation().attachment->text.contains("Quarterly report"))
        << engine->conversation().attachment->text.toStdString();
    EXPECT_FALSE(engine->attachmentError());

    const QString rtf = QDir(ts::test::homeFolder()).filePath("letter.rtf");
    QFile file(rtf);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("{\\rtf1 Dear Ann}");
    file.close();
    ts::test::run(engine->attachDocument(rtf));
    // A refused file only sets the error. The attachment from the PDF step stays in place, and the
    // engine still leaves its processing state.
    EXPECT_EQ(engine->attachmentError(), "Couldn't read letter.rtf: Unsupported file format: .rtf");
    EXPECT_EQ(engine->conversation().attachment->name, "scanned.pdf");
    EXPECT_FALSE(engine->isProcessing());
}
