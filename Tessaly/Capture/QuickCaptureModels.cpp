/*
 * Supplies the capture screen with the text rules of its input field and a read-only list copied
 * from the service. CaptureHistoryModel answers rowCount() and data() from its own snapshot,
 * m_rows, which is replaced as a whole when the service signals a change. withStarter() uses
 * starterChips() to recognise words that an earlier chip left in the field.
 */
#include "Tessaly/Capture/QuickCaptureModels.h"

#include "Tessaly/Capture/QuickCaptureService.h"

namespace capture {

const QList<StarterChip>& starterChips() {
    static const QList<StarterChip> chips{
        {QStringLiteral("New task"), QStringLiteral("checkmark.circle"), QStringLiteral("Create a task to ")},
        {QStringLiteral("Remind me"), QStringLiteral("bell"), QStringLiteral("Remind me to ")},
        {QStringLiteral("Schedule"), QStringLiteral("calendar"), QStringLiteral("Schedule a meeting ")},
        {QStringLiteral("Note"), QStringLiteral("note.text"), QStringLiteral("Note: ")},
        {QStringLiteral("Email"), QStringLiteral("envelope"), QStringLiteral("Draft an email to ")},
    };
    return chips;
}

QString withStarter(const QString& typed, const QString& starter) {
    QString rest = typed;
    for (const StarterChip& chip : starterChips()) {
        const QString words = chip.text.trimmed();
        // The space after the words keeps longer words whole. "remind me to call Sam" with the
        // starter "Note: " loses "remind me to" and becomes "Note: call Sam".
        if (rest.compare(words, Qt::CaseInsensitive) == 0 || rest.startsWith(words + u' ', Qt::CaseInsensitive)) {
            rest = rest.mid(words.size());
            break;
        }
    }
    rest = rest.trimmed();
    // With nothing typed, the starter keeps its trailing space, so typing continues straight after
    // it.
    return rest.isEmpty() ? starter : starter.trimmed() + u' ' + rest;
}

bool canParse(const QString& text, bool processing) {
    if (processing) return false;
    return std::any_of(text.cbegin(), text.cend(), [](QChar c) { return c != u' ' && c != u'\t'; });
}

}  // namespace capture

CaptureHistoryModel::CaptureHistoryModel(QuickCaptureService& service, QObject* parent)
    : QAbstractListModel(parent), m_service(&service) {
    connect(&service, &QuickCaptureService::changed, this, &CaptureHistoryModel::reload);
    // The signal reports later changes only, so the first rows are fetched here.
    reload();
}

void CaptureHistoryModel::reload() {
    beginResetModel();
    // The pointer is null once the service is destroyed; a reload then empties the list.
    m_rows = m_service ? m_service->recentCaptures().mid(0, shownLimit) : QList<CaptureEntry>();
    endResetModel();
}

int CaptureHistoryModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(m_rows.size()); }

QVariant CaptureHistoryModel::data(const QModelIndex& index, int role) const {
    // Rejects foreign, stale or out-of-range indexes before the row is used on m_rows.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) return {};
    const CaptureEntry& entry = m_rows[index.row()];
    switch (role) {
    case Qt::DisplayRole:
    case rawTextRole: return entry.rawText;
    case statusRole: return int(entry.status);
    case createdTypeRole: return entry.createdType ? QVariant(*entry.createdType) : QVariant();
    case timestampRole: return entry.timestamp;
    case symbolRole: return ts::symbolName(entry.status);
    default: return {};
    }
}

QHash<int, QByteArray> CaptureHistoryModel::roleNames() const {
    return {{rawTextRole, "rawText"},
            {statusRole, "status"},
            {createdTypeRole, "createdType"},
            {timestampRole, "timestamp"},
            {symbolRole, "symbol"}};
}

#include "moc_QuickCaptureModels.cpp"
