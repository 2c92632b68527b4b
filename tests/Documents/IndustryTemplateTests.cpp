/*
 * Checks the built-in template catalogue, its JSON form, the sample values and the editor state
 * that holds entered values. The catalogue tests find templates by id and fields by label, because
 * field and section ids are new in each build. The sample tests pass the current time in and set a
 * default locale and zone, so expected dates don't depend on the day or machine. The last tests
 * follow a template onward: defaults and samples become editor values, and the manager publishes a
 * filtered catalogue with samples filled in.
 */
#include "System/Foundation/Calendar.h"
#include "Tessaly/Documents/IndustryTemplateManager.h"
#include "Tessaly/Documents/TemplateEditorState.h"
#include "Tessaly/Documents/TemplateSampleValues.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QSignalSpy>
#include <QTimeZone>
#include <gtest/gtest.h>

namespace {

using FieldType = TemplateFieldType;
using TemplateCategory = IndustryTemplateCategory;

// Returns a reference into the list that was passed, so the list must outlive the result; callers
// keep it in a named variable. An unknown id records a non-fatal failure and yields the first
// template, which lets the test run on but needs a non-empty list.
const IndustryTemplate& byId(const QList<IndustryTemplate>& all, const QString& id) {
    for (const auto& t : all)
        if (t.id == id) return t;
    ADD_FAILURE() << "no template " << id.toStdString();
    return all.first();
}

// Takes the first exact match, which is unambiguous only because the catalogue test below checks
// that labels don't repeat within a template. A miss is handled as in byId.
const TemplateFieldDefinition& byLabel(const IndustryTemplate& t, const QString& label) {
    for (const auto& f : t.fields)
        if (f.label == label) return f;
    ADD_FAILURE() << "no field " << label.toStdString() << " in " << t.id.toStdString();
    return t.fields.first();
}

// The template with every id blanked and each section's fields given by position.
IndustryTemplate withoutIds(IndustryTemplate t) {
    // The template arrives by value, so the caller's copy keeps its ids. Sections must be
    // rewritten before the field ids are blanked, because the position lookup compares against
    // those ids.
    for (auto& section : t.sections) {
        section.id = QUuid();
        for (auto& id : section.fieldIds) {
            // An id that belongs to no field runs the index up to fields.size(), one past the last
            // position, so a stray reference stays distinguishable from a real one.
            qsizetype index = 0;
            while (index < t.fields.size() && t.fields.at(index).id != id) ++index;
            // The position is stored in the first part of an otherwise zero id. A section holding
            // the third and fourth fields becomes {2, 3} in both builds, so order and membership
            // can be compared with ==.
            id = QUuid(uint(index), 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
        }
    }
    for (auto& f : t.fields) f.id = QUuid();
    return t;
}

// Duplicates collapse in the set while idCount counts them, so equal totals mean no id is shared,
// whether between two fields, two sections or a field and a section.
QSet<QUuid> allIds(const QList<IndustryTemplate>& templates) {
    QSet<QUuid> ids;
    for (const auto& t : templates) {
        for (const auto& f : t.fields) ids.insert(f.id);
        for (const auto& s : t.sections) ids.insert(s.id);
    }
    return ids;
}

qsizetype idCount(const QList<IndustryTemplate>& templates) {
    qsizetype n = 0;
    for (const auto& t : templates) n += t.fields.size() + t.sections.size();
    return n;
}

}  // namespace

TEST(IndustryTemplateCatalogue, FortyTemplatesInOrderWithSectionsCoveringTheirFields) {
    // Compared as a whole, so a template added, removed or moved needs the same edit here.
    // Position counts elsewhere too: the JSON test reads index 29 as the lease.
    const QStringList expected{"nda",
                               "service_agreement",
                               "freelance_contract",
                               "partnership",
                               "invoice",
                               "quote",
                               "purchase_order",
                               "business_report",
                               "incident_report",
                               "project_status",
                               "statement_of_work",
                               "consulting_proposal",
                               "meeting_minutes",
                               "change_request",
                               "vendor_evaluation",
                               "weekly_report",
                               "onboarding_plan",
                               "business_case",
                               "application",
                               "feedback",
                               "registration",
                               "certificate",
                               "award_certificate",
                               "training_certificate",
                               "business_letter",
                               "cover_letter",
                               "recommendation",
                               "resume",
                               "executive_resume",
                               "lease",
                               "power_of_attorney",
                               "will",
                               "offer_letter",
                               "termination",
                               "performance_review",
                               "patient_consent",
                               "medical_history",
                               "hipaa",
                               "purchase_agreement",
                               "rental_application"};
    const auto all = IndustryTemplateManager::builtInTemplates();
    QStringList ids;
    for (const auto& t : all) {
        ids.append(t.id);
        EXPECT_TRUE(t.sectionsCoverFields()) << t.id.toStdString();
        EXPECT_EQ(t.version, "1.0");
        EXPECT_NE(t.category, TemplateCategory::all);
        QSet<QString> labels;
        for (const auto& f : t.fields) labels.insert(f.label);
        EXPECT_EQ(labels.size(), t.fields.size()) << "a label repeats in " << t.id.toStdString();
    }
    EXPECT_EQ(ids, expected);
    EXPECT_EQ(QSet<QString>(ids.begin(), ids.end()).size(), 40);
    EXPECT_EQ(allIds(all).size(), idCount(all));  // every field and section id distinct in one build
    EXPECT_EQ(byId(all, "nda").name, "Non-Disclosure Agreement");
    EXPECT_EQ(byId(all, "rental_application").name, "Rental Application");
    EXPECT_EQ(byId(all, "lease").category, TemplateCategory::real_estate);

    // Field and section counts of the later templates.
    const QList<std::tuple<const char*, int, int>> counts{{"certificate", 6, 2},
                                                          {"award_certificate", 7, 3},
                                                          {"training_certificate", 9, 3},
                                                          {"business_letter", 8, 3},
                                                          {"cover_letter", 12, 3},
                                                          {"recommendation", 11, 4},
                                                          {"resume", 7, 2},
                                                          {"executive_resume", 12, 4},
                                                          {"lease", 9, 3},
                                                          {"power_of_attorney", 12, 4},
                                                          {"will", 14, 4},
                                                          {"offer_letter", 7, 3},
                                                          {"termination", 11, 4},
                                                          {"performance_review", 14, 4},
                                                          {"patient_consent", 7, 3},
                                                          {"medical_history", 12, 3},
                                                          {"hipaa", 10, 4},
                                                          {"purchase_agreement", 12, 5},
                                                          {"rental_application", 16, 4}};
    // Each row gives id, field count and section count; the nineteen rows are the tail of the
    // expected order, from certificate on. These templates must also hold no number, checkbox or
    // dropdown field, so swapping one in fails even when the counts still match.
    for (const auto& [id, fields, sections] : counts) {
        const auto& t = byId(all, id);
        EXPECT_EQ(t.fields.size(), fields) << id;
        EXPECT_EQ(t.sections.size(), sections) << id;
        for (const auto& f : t.fields)
            EXPECT_TRUE(f.fieldType != FieldType::number && f.fieldType != FieldType::checkbox &&
                        f.fieldType != FieldType::dropdown)
                << id << " " << f.label.toStdString();
    }
}

TEST(IndustryTemplateCatalogue, TwoBuildsDifferOnlyInTheirIds) {
    const auto first = IndustryTemplateManager::builtInTemplates();
    const auto second = IndustryTemplateManager::builtInTemplates();
    ASSERT_EQ(first.size(), second.size());
    for (qsizetype i = 0; i < first.size(); ++i)
        EXPECT_EQ(withoutIds(first.at(i)), withoutIds(second.at(i))) << first.at(i).id.toStdString();
    // Blanking the ids above would hide a build that reused them, hence the separate check that
    // the two builds share none.
    EXPECT_TRUE(!allIds(first).intersects(allIds(second)));
}

TEST(IndustryTemplateCatalogue, CountedFacts) {
    const auto all = IndustryTemplateManager::builtInTemplates();
    // Each list gathers one kind of exception across the catalogue, in template order and then
    // field order. A field that turns optional, gains a default or gets its own placeholder
    // therefore fails with its name in the output.
    QStringList optional, defaults, placeholders, samples, dropdowns;
    for (const auto& t : all)
        for (const auto& f : t.fields) {
            // The id ends at the first slash; labels may hold slashes of their own, as in
            // registration/Organization/Company, where the label is Organization/Company.
            const QString name = t.id + "/" + f.label;
            if (!f.isRequired) optional.append(name);
            if (f.defaultValue) defaults.append(name);
            // make() uses the label when the placeholder is empty, so inequality picks out the
            // fields that were given a hint of their own.
            if (f.placeholder != f.label) placeholders.append(name + "=" + f.placeholder);
            if (f.sampleValue) samples.append(name + "=" + *f.sampleValue);
            if (f.options) dropdowns.append(name + "=" + f.options->join(","));
            EXPECT_EQ(f.options.has_value(), f.fieldType == FieldType::dropdown) << name.toStdString();
        }
    EXPECT_EQ(optional, QStringList({"consulting_proposal/Pricing Options", "meeting_minutes/Apologies",
                                     "meeting_minutes/Next Meeting", "feedback/Your Name", "feedback/Email",
                                     "feedback/Additional Comments", "registration/Organization/Company",
                                     "registration/Special Requirements", "executive_resume/Board Memberships",
                                     "executive_resume/Publications/Speaking", "power_of_attorney/Expiration Date",
                                     "will/Special Instructions", "performance_review/Employee Comments"}));
    EXPECT_EQ(defaults,
              QStringList({"statement_of_work/Change Control Process", "vendor_evaluation/Criteria & Weights"}));
    // The middle dot takes two bytes in UTF-8, so the literal is decoded explicitly. The five
    // weights add up to 100 percent.
    EXPECT_EQ(
        *byLabel(byId(all, "vendor_evaluation"), "Criteria & Weights").defaultValue,
        QString::fromUtf8("Price 30% \u00B7 Quality 25% \u00B7 Support 20% \u00B7 Security 15% \u00B7 Delivery 10%"));
    EXPECT_EQ(placeholders,
              QStringList({"project_status/Status=On Track / At Risk / Delayed", "feedback/Overall Rating=1-5 stars",
                           "performance_review/Overall Rating=Exceeds/Meets/Below Expectations"}));
    EXPECT_EQ(samples, QStringList({"certificate/Certificate Title=Certificate of Completion",
                                    "award_certificate/Award Title=Employee of the Month",
                                    "cover_letter/Opening Paragraph=I am writing to express my interest in..."}));
    EXPECT_EQ(dropdowns, QStringList({"project_status/Status=On Track,At Risk,Delayed,Completed",
                                      "change_request/Decision=Pending,Approved,Rejected,Deferred"}));
    EXPECT_TRUE(byLabel(byId(all, "hipaa"), "Expiration Date").isRequired);
    // Despite its label this field is plain text, so it is given a sample value on loading, which
    // signature fields are not.
    EXPECT_EQ(byLabel(byId(all, "statement_of_work"), "Client Signatory").fieldType, FieldType::text);
    const auto& feedback = byId(all, "feedback");
    EXPECT_EQ(feedback.sections.first().title, "Contact (Optional)");
    EXPECT_EQ(feedback.sections.first().fieldIds,
              (QList<QUuid>{feedback.fields[0].id, feedback.fields[1].id, feedback.fields[2].id}));
}

TEST(IndustryTemplateCatalogue, MakeSectionsTakesRunsAndDropsRangesOutsideTheFields) {
    QList<TemplateFieldDefinition> fields;
    for (const char* label : {"A", "B", "C"})
        fields.append(TemplateFieldDefinition::make(label, "", FieldType::text, true));
    // Both ends of a range are included and count from zero. One takes A and B, Two takes only C,
    // and Bad asks for index 3 when the last is 2, so it is dropped whole instead of being cut to
    // fit.
    const auto sections = IndustryTemplateManager::makeSections({{"One", 0, 1}, {"Bad", 2, 3}, {"Two", 2, 2}}, fields);
    ASSERT_EQ(sections.size(), 2);
    EXPECT_EQ(sections[0].fieldIds, (QList<QUuid>{fields[0].id, fields[1].id}));
    EXPECT_EQ(sections[1].title, "Two");
    EXPECT_NE(sections[0].id, sections[1].id);
    EXPECT_TRUE(IndustryTemplateManager::makeSections({}, fields).isEmpty());
}

TEST(IndustryTemplateJson, FieldsTemplatesAndStrictRawValues) {
    const auto plain = TemplateFieldDefinition::make("Client", "", FieldType::text, false);
    EXPECT_EQ(plain.placeholder, "Client");
    EXPECT_EQ(
        TemplateFieldDefinition::make("Status", "On Track / At Risk / Delayed", FieldType::dropdown, true).placeholder,
        "On Track / At Risk / Delayed");
    // Optional members without a value leave no key behind, so default, sample and options are
    // absent here. QJsonObject returns its keys sorted, hence the alphabetical order.
    const QJsonObject object = QJsonDocument::fromJson(*ts::json::encode(plain)).object();
    EXPECT_EQ(object.keys(), QStringList({"fieldType", "id", "isRequired", "label", "placeholder"}));
    EXPECT_EQ(object.value("id").toString(), plain.id.toString(QUuid::WithoutBraces).toUpper());

    // Builds a field with an explicit null, a key that encoding never wrote above, and no
    // defaultValue or options. The text case has to decode in spite of all that, so when Text is
    // refused, the type name alone is the reason.
    auto field = [](const char* type) -> QByteArray {
        return QByteArray(R"({"id":"0f8fad5b-d9cb-469f-a165-70867728950e","label":"L","placeholder":"L",)"
                          R"("isRequired":true,"sampleValue":null,"extra":1,"fieldType":")") +
               type + "\"}";
    };
    const auto text = ts::json::decode<TemplateFieldDefinition>(field("text"));
    ASSERT_TRUE(text);
    EXPECT_EQ(text->fieldType, FieldType::text);
    EXPECT_FALSE(text->sampleValue);
    EXPECT_FALSE(ts::json::decode<TemplateFieldDefinition>(field("Text")));

    // Index 29 is the lease's place in the catalogue order; the id check stops the test if that
    // shifts. The declaration copies the template, which it must, as the list is a temporary.
    auto lease = IndustryTemplateManager::builtInTemplates().at(29);
    ASSERT_EQ(lease.id, "lease");
    const QByteArray bytes = *ts::json::encode(lease);
    EXPECT_TRUE(bytes.contains(R"("category":"Real Estate")"));
    EXPECT_EQ(ts::json::decode<IndustryTemplate>(bytes), lease);
    // Both replacements work on the same bytes in turn, from Real Estate to real estate to
    // real_estate. Neither the wrong case nor the spelling of the C++ enumerator decodes; the text
    // must equal the raw value exactly.
    QByteArray lowered = bytes;
    lowered.replace("\"Real Estate\"", "\"real estate\"");
    EXPECT_FALSE(ts::json::decode<IndustryTemplate>(lowered));
    lowered.replace("\"real estate\"", "\"real_estate\"");
    EXPECT_FALSE(ts::json::decode<IndustryTemplate>(lowered));
    EXPECT_EQ(ts::enumFromRaw<TemplateCategory>(u"Real Estate"), TemplateCategory::real_estate);

    // Ids are part of this comparison, unlike between two builds: a template read back must keep
    // the ids its sections refer to.
    for (const auto& t : IndustryTemplateManager::builtInTemplates())
        EXPECT_EQ(ts::json::decode<IndustryTemplate>(*ts::json::encode(t)), t) << t.id.toStdString();
}

// Sample values with a fixed clock, zone and locale.
struct SampleValues : testing::Test {
    // The later date expected below, April 9, is 30 days after this one: 21 days remain in March
    // and nine follow.
    const QDateTime now = QDateTime(QDate(2026, 3, 10), QTime(12, 0), QTimeZone::utc());
    // The form's name shows up in a result: the last-resort text for a multiline field works it
    // in, in lower case, as medical history form.
    IndustryTemplate form{"form", "Medical History Form", "", TemplateCategory::healthcare, "", {}, {}, "1.0"};

    // Locale and zone are set through static functions, so the settings outlive the fixture
    // object. TearDown calls the same setters again to keep this fixture's choices from carrying
    // over into later tests.
    void SetUp() override {
        ts::Calendar::setDefaultLocale(QStringLiteral("en_US"));
        ts::Calendar::setDefaultTimeZone(QTimeZone::utc());
    }
    void TearDown() override {
        ts::Calendar::setDefaultLocale(QString());
        ts::Calendar::setDefaultTimeZone(QTimeZone());
    }
};

TEST_F(SampleValues, FromDefaultsOptionsTypesAndLabels) {
    using namespace TemplateSampleValues;
    const QString today = "March 10, 2026", later = "April 9, 2026";
    const QString description =
        "We are pleased to confirm the arrangements outlined below. Please review the "
        "details and contact us with any questions.";
    // An expected nullopt means that no sample is made at all, which differs from an empty one.
    struct Case {
        const char* label;
        FieldType type;
        std::optional<QString> defaultValue;
        std::optional<QStringList> options;
        std::optional<QString> expected;
    };
    // The first rows show the strongest sources. A signature gets nothing even with a default, a
    // filled default beats the label, and a dropdown takes its first option. An empty default
    // counts as none, so the second Decision row falls through to the text for its label. Due
    // Date, Valid Until and Week Ending give the later date, while Expiration Date gives today. An
    // unmatched text label becomes Sample plus the label.
    const QList<Case> cases{
        {"Witness Signature", FieldType::signature, "drawn", {}, std::nullopt},
        {"Client", FieldType::text, "Acme Ltd", {}, "Acme Ltd"},
        {"Decision", FieldType::dropdown, {}, QStringList{"Pending", "Approved", "Rejected", "Deferred"}, "Pending"},
        {"Decision",
         FieldType::dropdown,
         "",
         {},
         "Analytics vendor renewal approved at an 8% discount. A contractor "
         "budget of $40k approved for Q4."},
        {"Due Date", FieldType::date, {}, {}, later},
        {"Proposal Valid Until", FieldType::date, {}, {}, later},
        {"Week Ending", FieldType::date, {}, {}, later},
        {"Start Date", FieldType::date, {}, {}, today},
        {"Expiration Date", FieldType::date, {}, {}, today},
        {"Salary", FieldType::currency, {}, {}, "95,000"},
        {"Monthly Rent", FieldType::currency, {}, {}, "12,500.00"},
        {"Hourly Rate", FieldType::currency, {}, {}, "150"},
        {"Rate per Hour", FieldType::number, {}, {}, "150"},
        {"Qty", FieldType::number, {}, {}, "10"},
        {"Score", FieldType::number, {}, {}, "4"},
        {"Notice Days", FieldType::number, {}, {}, "5"},
        {"Years Trading", FieldType::currency, {}, {}, "12,500.00"},
        {"Amount", FieldType::number, {}, {}, "12,500.00"},
        {"Agree to Terms", FieldType::checkbox, {}, {}, "Yes"},
        {"Your Phone", FieldType::phone, {}, {}, "+1 (555) 010-2030"},
        {"Contact", FieldType::email, {}, {}, sampleEmail},
        {"Purpose", FieldType::multiline, {}, {}, fieldSampleTexts().value("purpose")},
        {"Business Purpose", FieldType::multiline, {}, {}, "Northwind Consulting Ltd"},
        {"Client Name", FieldType::text, {}, {}, "Contoso Health"},
        {"Invoice Number", FieldType::text, {}, {}, "NW-2026-014"},
        {"Title/Headline", FieldType::text, {}, {}, "Senior Product Manager"},
        {"LinkedIn URL", FieldType::text, {}, {}, sampleWebsite},
        {"Project Description", FieldType::multiline, {}, {}, description},
        {"Surgical History", FieldType::multiline, {}, {}, samplePersonName},
        {"Address", FieldType::text, {}, {}, "120 Market Street, Suite 400, San Francisco, CA 94105"},
        {"Address", FieldType::multiline, {}, {}, "120 Market Street, Suite 400, San Francisco, CA 94105"},
        {"Favourite Colour", FieldType::text, {}, {}, "Sample Favourite Colour"},
        {"Favourite Colour",
         FieldType::multiline,
         {},
         {},
         "Sample favourite colour for this medical history form. Replace with your own details before sending."},
    };
    for (const auto& c : cases) {
        // The sample argument stays empty, so what comes back was derived from the other members.
        const auto field = TemplateFieldDefinition::make(c.label, "", c.type, true, c.defaultValue, {}, c.options);
        EXPECT_EQ(sampleValue(field, form, now), c.expected) << c.label << " as " << ts::rawValue(c.type).toStdString();
    }
    EXPECT_EQ(fieldSampleTexts().size(), 37);
    EXPECT_TRUE(fieldSampleTexts()
                    .value("items ordered")
                    .contains(QString::fromUtf8("10 \u00D7 USB-C docking stations @ $180\n")));
    EXPECT_TRUE(sampleEmail.endsWith("@example.com"));
}

TEST_F(SampleValues, WithSampleValuesFillsAbsentAndEmptySamplesOnly) {
    // The fields cover a written sample, an empty one and a signature with none. gtest builds a
    // new fixture object for each test, so changing form here doesn't reach the table test.
    form.fields = {TemplateFieldDefinition::make("Award Title", "", FieldType::text, true, {}, "Employee of the Month"),
                   TemplateFieldDefinition::make("Client Name", "", FieldType::text, true, {}, ""),
                   TemplateFieldDefinition::make("Signature", "", FieldType::signature, true)};
    const auto filled = TemplateSampleValues::withSampleValues(form, now);
    EXPECT_EQ(filled.fields[0].sampleValue, "Employee of the Month");
    EXPECT_EQ(filled.fields[1].sampleValue, "Contoso Health");
    EXPECT_FALSE(filled.fields[2].sampleValue);
    // Field ids are kept in the result, so sections and values that refer to them still find their
    // field.
    EXPECT_EQ(filled.fields[1].id, form.fields[1].id);
}

TEST(WorkflowInputSamples, TableAndFallback) {
    using namespace TemplateSampleValues;
    EXPECT_EQ(workflowInputSamples().size(), 21);
    EXPECT_EQ(workflowInputSample("tone"), "Professional and warm");
    EXPECT_EQ(workflowInputSample("client"), "Contoso Health");
    EXPECT_NE(workflowInputSample("contact_name"), samplePersonName);
    EXPECT_TRUE(workflowInputSample("meeting_notes").startsWith("Revenue 6% above plan."));
    // A key outside the table is turned into words: underscores become spaces and Sample goes in
    // front.
    EXPECT_EQ(workflowInputSample("due_date_text"), "Sample due date text");
}

TEST(TemplateEditorState, DefaultsOnceBindingsAndSamples) {
    IndustryTemplate t{"t", "T", "", TemplateCategory::forms, "", {}, {}, "1.0"};
    t.fields = {TemplateFieldDefinition::make("Terms", "", FieldType::multiline, true, "Net 30"),
                TemplateFieldDefinition::make("Client Name", "", FieldType::text, true, {}, "Contoso Health"),
                TemplateFieldDefinition::make("Signature", "", FieldType::signature, true)};
    const QUuid terms = t.fields[0].id, client = t.fields[1].id, signature = t.fields[2].id;
    TemplateEditorState state;
    QSignalSpy changes(&state, &TemplateEditorState::valuesChanged);

    // Reading through a binding gives an empty string for an unknown field without adding an
    // entry. That matters because applyDefaults goes by the presence of an entry.
    EXPECT_EQ(state.binding(client).value(), "");
    EXPECT_FALSE(state.values().contains(client));

    // Each field without an entry gets one and signals it, the signature included, although it has
    // no default. That makes three signals.
    state.applyDefaults(t);
    EXPECT_EQ(changes.count(), 3);
    EXPECT_EQ(state.values().value(terms), "Net 30");
    EXPECT_TRUE(state.values().contains(signature));
    // Both edits must survive the second applyDefaults call. The cleared Terms field is the
    // delicate one: its entry is empty but present, so Net 30 must not come back.
    state.binding(terms).setValue("");
    state.binding(client).setValue("Typed by hand");
    changes.clear();
    state.applyDefaults(t);
    EXPECT_EQ(changes.count(), 0);
    EXPECT_EQ(state.values().value(terms), "");

    state.binding(signature).setValue("kept");
    state.setSignature(signature, QImage(4, 4, QImage::Format_ARGB32));
    // Samples, unlike defaults, overwrite: Typed by hand gives way to Contoso Health. Fields
    // without a sample keep their value, and the signature keeps both its text and its image.
    state.fillSampleValues(t);
    EXPECT_EQ(state.values().value(client), "Contoso Health");
    EXPECT_EQ(state.values().value(terms), "");  // no sample: left as it was
    EXPECT_EQ(state.values().value(signature), "kept");
    EXPECT_EQ(state.signatures().size(), 1);
}

TEST(IndustryTemplateManager, PublishesThirtyOneTemplatesWithSamples) {
    IndustryTemplateManager manager;
    // Construction loads nothing. The list stays empty until loadTemplates() runs, which signals
    // once for the whole list and not once per template.
    EXPECT_TRUE(manager.templates().isEmpty());
    QSignalSpy changes(&manager, &IndustryTemplateManager::templatesChanged);
    manager.loadTemplates();
    EXPECT_EQ(changes.count(), 1);
    const auto first = manager.templates();
    // Nine of the forty built-in templates drop out with their categories: certificates, real
    // estate and healthcare. The five that follow performance_review are all among them, which
    // makes it the last one published.
    ASSERT_EQ(first.size(), 31);
    EXPECT_EQ(first.first().id, "nda");
    EXPECT_EQ(first.last().id, "performance_review");

    QStringList expected;
    for (const auto& t : IndustryTemplateManager::builtInTemplates())
        if (t.category != TemplateCategory::certificates && t.category != TemplateCategory::real_estate &&
            t.category != TemplateCategory::healthcare)
            expected.append(t.id);
    QStringList ids;
    for (const auto& t : first) {
        ids.append(t.id);
        for (const auto& f : t.fields) {
            // Signatures must stay without a sample; every other field needs a non-empty one,
            // whether written in the catalogue or derived while loading.
            if (f.fieldType == FieldType::signature)
                EXPECT_FALSE(f.sampleValue) << f.label.toStdString();
            else
                EXPECT_TRUE(f.sampleValue && !f.sampleValue->isEmpty())
                    << t.id.toStdString() << "/" << f.label.toStdString();
        }
    }
    EXPECT_EQ(ids, expected);
    EXPECT_EQ(byLabel(byId(first, "cover_letter"), "Opening Paragraph").sampleValue,
              "I am writing to express my interest in...");

    manager.loadTemplates();
    const auto second = manager.templates();
    ASSERT_EQ(second.size(), 31);
    // A reload builds the templates anew, so field ids held from an earlier load no longer match,
    // and editor values keyed by them don't fit the new list.
    EXPECT_NE(first.first().fields.first().id, second.first().fields.first().id);
    EXPECT_EQ(withoutIds(first.at(5)).fields.first().label, withoutIds(second.at(5)).fields.first().label);
}
