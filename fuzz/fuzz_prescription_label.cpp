// The label reader on arbitrary text: it never fails, and the draft keeps the bounds the
// reminders and the refill plan rely on.
#include "Tessaly/Organizer/PrescriptionParser.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const PrescriptionDraft draft = PrescriptionParser::parse(text);
    if (draft.everyHours && (*draft.everyHours < 1 || *draft.everyHours > 24)) std::abort();
    for (qsizetype i = 0; i < draft.weekdays.size(); ++i) {
        if (draft.weekdays[i] < 1 || draft.weekdays[i] > 7) std::abort();
        if (i > 0 && draft.weekdays[i - 1] >= draft.weekdays[i]) std::abort();
    }
    if (!std::isfinite(draft.unitsPerDose.value) || draft.unitsPerDose.value < 0) std::abort();
    const double perDay = draft.dosesPerDay();
    if (!std::isfinite(perDay) || perDay < 0) std::abort();
    if (draft.daysSupply.value && *draft.daysSupply.value < 1) std::abort();
    // The same text gives the same draft.
    if (PrescriptionParser::parse(text) != draft) std::abort();
    const PrescriptionParser::RefillPlan plan =
        PrescriptionParser::refillPlan(draft, QDateTime(QDate(2025, 3, 3), QTime(10, 0), Qt::UTC));
    if (plan.message.isEmpty()) std::abort();
    draft.notes();
    return 0;
}
