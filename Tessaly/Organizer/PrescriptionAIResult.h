#pragma once
// The on-device second reading of a pharmacy label: the record the device's own model
// fills by guided generation (AIMedicationLabel), the same in plain optional values
// (PrescriptionAIResult), and the merge that copies a value into a draft only where the
// patterns found nothing and the label text bears the value out.
#include "System/LanguageModel/GenerationSchema.h"
#include "Tessaly/Organizer/PrescriptionDraft.h"

#include <QCoro/QCoroTask>
#include <utility>

struct AIMedicationLabel {
    QString name;
    QString strength;
    double unitsPerDose = 0;
    QString form;
    qint64 timesPerDay = 0;
    qint64 everyHours = 0;
    bool asNeeded = false;
    qint64 durationDays = 0;
    qint64 daysSupply = 0;
    qint64 quantity = 0;
    qint64 refills = -1;
    bool operator==(const AIMedicationLabel&) const = default;

    static ts::GenerationSchema generationSchema();
    // Every property required: a missing one throws ts::GenerationError.
    static AIMedicationLabel fromContent(const ts::GeneratedContent& content);
    ts::GeneratedContent generatedContent() const;
};

struct PrescriptionAIResult {
    QString name;
    QString strength;
    QString form;
    std::optional<double> unitsPerDose;
    std::optional<int> timesPerDay;
    std::optional<int> everyHours;
    std::optional<bool> asNeeded;
    std::optional<int> durationDays;
    std::optional<int> daysSupply;
    std::optional<int> quantity;
    std::optional<int> refills;
    bool operator==(const PrescriptionAIResult&) const = default;

    static PrescriptionAIResult from(const AIMedicationLabel& label);
};

namespace PrescriptionParser {

inline const QString onDeviceSource = QStringLiteral("On-Device Intelligence — please check");
inline const QString onDeviceInstructions = QStringLiteral(
    "You read pharmacy labels and medicine boxes. Copy values exactly as printed. Never guess: use the "
    "empty/0/-1 values when something isn't on the label. Never give medical advice.");
constexpr qsizetype onDeviceTextLimit = 3000;

// The label read again by the device's own model: nothing when it is unavailable, the
// text does not fit or generation fails (one warning line then). Never throws.
QCoro::Task<std::optional<PrescriptionAIResult>> readOnDevice(QString text);
// A copy of the draft with the values the label bears out, and the names of the fields
// filled in merge order.
std::pair<PrescriptionDraft, QStringList> merge(const PrescriptionAIResult& result, const PrescriptionDraft& draft,
                                                const QString& labelText);
// "ONE" to "SIX" for the whole part of an amount (held to 6); "" below 1.
QString numberWord(double amount);

}  // namespace PrescriptionParser
