/*
 * Maps a capture kind to the colour and the label it is shown with; both are pure lookups that
 * keep no state.
 */
#include "Tessaly/Capture/CaptureRecords.h"

namespace capture {

QString colorName(CaptureType type) {
    switch (type) {
    case CaptureType::task: return QStringLiteral("blue");
    case CaptureType::reminder: return QStringLiteral("orange");
    case CaptureType::note: return QStringLiteral("green");
    case CaptureType::meeting: return QStringLiteral("purple");
    case CaptureType::email: return QStringLiteral("indigo");
    case CaptureType::expense: return QStringLiteral("mint");
    case CaptureType::habit: return QStringLiteral("cyan");
    }
    // Reached only by a value outside the enumerators; such a value gets the task colour.
    return QStringLiteral("blue");
}

QString createdLabel(CaptureType type) {
    return type == CaptureType::email ? QStringLiteral("Email Draft") : ts::displayText(type);
}

}  // namespace capture
