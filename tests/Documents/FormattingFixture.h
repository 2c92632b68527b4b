#pragma once
// A smart importer whose AI engine reaches Groq on a fake provider server on 127.0.0.1.
#include "Tessaly/Documents/OfficeDocumentReader.h"
#include "Tessaly/Documents/SmartDocumentImporter.h"
#include "tests/AI/FakeEngine.h"
#include "tests/Support/TestSupport.h"

#include <memory>
#include <gtest/gtest.h>

struct FormattingFixture : testing::Test, FakeEngine {
    OfficeDocumentReader reader;
    std::unique_ptr<SmartDocumentImporter> importer;

    void SetUp() override {
        start();
        importer = std::make_unique<SmartDocumentImporter>(reader, *llm);
    }

    static ExtractedContent content(const QString& text, std::optional<QString> title = std::nullopt,
                                    std::optional<QString> author = std::nullopt) {
        ExtractedContent c;
        c.sourceType = ExtractedSourceType::text;
        c.rawText = text;
        c.metadata.title = std::move(title);
        c.metadata.author = std::move(author);
        c.metadata.pageCount = 1;
        return c;
    }
};
