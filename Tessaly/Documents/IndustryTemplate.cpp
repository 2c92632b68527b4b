/*
 * Creates fields and sections under random ids, then answers questions about a template by
 * comparing those ids. A section refers to its fields by id, so the fields have to exist first.
 */
#include "Tessaly/Documents/IndustryTemplate.h"

TemplateFieldDefinition TemplateFieldDefinition::make(const QString& label, const QString& placeholder,
                                                      TemplateFieldType type, bool isRequired,
                                                      std::optional<QString> defaultValue,
                                                      std::optional<QString> sampleValue,
                                                      std::optional<QStringList> options) {
    TemplateFieldDefinition f;
    f.id = QUuid::createUuid();
    f.label = label;
    f.placeholder = placeholder.isEmpty() ? label : placeholder;
    f.fieldType = type;
    f.isRequired = isRequired;
    f.defaultValue = std::move(defaultValue);
    f.sampleValue = std::move(sampleValue);
    f.options = std::move(options);
    return f;
}

TemplateSection TemplateSection::make(const QString& title, QList<QUuid> fieldIds) {
    return TemplateSection{QUuid::createUuid(), title, std::move(fieldIds)};
}

// The result points into `fields`, so it must not outlive the template or a change to that list.
const TemplateFieldDefinition* IndustryTemplate::field(const QUuid& fieldId) const {
    for (const auto& f : fields)
        if (f.id == fieldId) return &f;
    return nullptr;
}

bool IndustryTemplate::sectionsCoverFields() const {
    qsizetype next = 0;
    for (const auto& section : sections) {
        if (section.fieldIds.isEmpty()) return false;
        for (const auto& id : section.fieldIds) {
            // The bounds test comes first, as `at` needs a valid index; an id that is repeated,
            // skipped or out of order fails the comparison.
            if (next >= fields.size() || fields.at(next).id != id) return false;
            ++next;
        }
    }
    // Fields left over after the last section also fail.
    return next == fields.size();
}
