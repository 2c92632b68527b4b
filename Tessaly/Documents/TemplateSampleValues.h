#pragma once
// Example values for template fields and for the inputs of AI workflows, so that a
// user sees what belongs in each. They name one fictional sample person throughout.
#include "Tessaly/Documents/IndustryTemplate.h"

#include <QDateTime>
#include <QHash>
#include <QString>
#include <optional>

namespace TemplateSampleValues {

// The sample person, their e-mail address and web page (at domains kept for examples).
extern const QString samplePersonName;
extern const QString sampleEmail;
extern const QString sampleWebsite;

// The sample for one field of `in`: none for a signature field; else the field's
// default, its first option, or a value from its type and label. Dates are `now`, or 30
// days later for a label about an end or a due day, in the default locale's long style.
std::optional<QString> sampleValue(const TemplateFieldDefinition& field, const IndustryTemplate& in,
                                   const QDateTime& now = QDateTime::currentDateTimeUtc());
// `in` with every field whose sample is absent or empty given sampleValue().
IndustryTemplate withSampleValues(const IndustryTemplate& in, const QDateTime& now = QDateTime::currentDateTimeUtc());

// The value of the first keyword rule that a lower-cased label contains: the rules for
// long texts come first for a multi-line field, the ones for short values otherwise.
std::optional<QString> keywordSampleText(const QString& lowerLabel, bool multiline);

// Sample texts of whole lower-cased labels.
const QHash<QString, QString>& fieldSampleTexts();

// Sample values of workflow inputs by input key.
const QHash<QString, QString>& workflowInputSamples();
// The table's value, or "Sample " and the key with underscores as spaces.
QString workflowInputSample(const QString& key);

}  // namespace TemplateSampleValues
