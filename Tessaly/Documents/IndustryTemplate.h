#pragma once
// Industry document templates as data: a template with its typed fill-in fields and the
// titled sections that group them. Coded as JSON objects keyed by the field names
// (System/Foundation/Json.h); reading is strict, and categories and field types must
// be one of their raw values exactly.
#include "System/Foundation/Json.h"
#include "System/Foundation/RawEnum.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <optional>

enum class IndustryTemplateCategory {
    all,
    contracts,
    invoices,
    reports,
    forms,
    certificates,
    letters,
    resumes,
    legal,
    hr,
    real_estate,
    healthcare
};

// The raw value is also the text shown.
template <>
struct ts::EnumTable<IndustryTemplateCategory> {
    using E = IndustryTemplateCategory;
    static constexpr std::array cases{
        EnumCase<E>{E::all, "All", "All"},
        EnumCase<E>{E::contracts, "Contracts", "Contracts"},
        EnumCase<E>{E::invoices, "Invoices", "Invoices"},
        EnumCase<E>{E::reports, "Reports", "Reports"},
        EnumCase<E>{E::forms, "Forms", "Forms"},
        EnumCase<E>{E::certificates, "Certificates", "Certificates"},
        EnumCase<E>{E::letters, "Letters", "Letters"},
        EnumCase<E>{E::resumes, "Resumes", "Resumes"},
        EnumCase<E>{E::legal, "Legal", "Legal"},
        EnumCase<E>{E::hr, "HR", "HR"},
        EnumCase<E>{E::real_estate, "Real Estate", "Real Estate"},
        EnumCase<E>{E::healthcare, "Healthcare", "Healthcare"},
    };
};

enum class TemplateFieldType { text, multiline, date, email, phone, number, currency, signature, checkbox, dropdown };

template <>
struct ts::EnumTable<TemplateFieldType> {
    using E = TemplateFieldType;
    static constexpr std::array cases{
        EnumCase<E>{E::text, "text", "Text"},
        EnumCase<E>{E::multiline, "multiline", "Multi-line text"},
        EnumCase<E>{E::date, "date", "Date"},
        EnumCase<E>{E::email, "email", "Email"},
        EnumCase<E>{E::phone, "phone", "Phone"},
        EnumCase<E>{E::number, "number", "Number"},
        EnumCase<E>{E::currency, "currency", "Currency"},
        EnumCase<E>{E::signature, "signature", "Signature"},
        EnumCase<E>{E::checkbox, "checkbox", "Checkbox"},
        EnumCase<E>{E::dropdown, "dropdown", "Dropdown"},
    };
};

// One fill-in field. A `signature` field takes a drawn image rather than text; the value
// of a `dropdown` is one of its `options`.
struct TemplateFieldDefinition {
    QUuid id;
    QString label;
    QString placeholder;
    TemplateFieldType fieldType = TemplateFieldType::text;
    bool isRequired = false;
    std::optional<QString> defaultValue;
    std::optional<QString> sampleValue;
    std::optional<QStringList> options;
    bool operator==(const TemplateFieldDefinition&) const = default;

    // A new field with a random id; an empty placeholder becomes the label.
    static TemplateFieldDefinition make(const QString& label, const QString& placeholder, TemplateFieldType type,
                                        bool isRequired, std::optional<QString> defaultValue = std::nullopt,
                                        std::optional<QString> sampleValue = std::nullopt,
                                        std::optional<QStringList> options = std::nullopt);
};
TS_JSON_FIELDS(TemplateFieldDefinition, id, label, placeholder, fieldType, isRequired, defaultValue, sampleValue,
               options)

// A titled group of fields of the same template, in the order shown.
struct TemplateSection {
    QUuid id;
    QString title;
    QList<QUuid> fieldIds;
    bool operator==(const TemplateSection&) const = default;

    static TemplateSection make(const QString& title, QList<QUuid> fieldIds);
};
TS_JSON_FIELDS(TemplateSection, id, title, fieldIds)

struct IndustryTemplate {
    QString id;  // a short stable key such as "nda"
    QString name;
    QString description;
    IndustryTemplateCategory category = IndustryTemplateCategory::contracts;
    QString icon;
    QList<TemplateFieldDefinition> fields;
    QList<TemplateSection> sections;
    QString version;
    bool operator==(const IndustryTemplate&) const = default;

    // The field with this id, or null.
    const TemplateFieldDefinition* field(const QUuid& fieldId) const;
    // Whether the sections, read in order, list every field once in field order, each
    // section a non-empty run of consecutive fields.
    bool sectionsCoverFields() const;
};
TS_JSON_FIELDS(IndustryTemplate, id, name, description, category, icon, fields, sections, version)
