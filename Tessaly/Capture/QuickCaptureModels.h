#pragma once
// What the quick capture screen shows, apart from its layout: the recent captures as an
// item model, the starter chips and the rule that enables "Parse".
#include "Tessaly/Capture/CaptureRecords.h"

#include <QAbstractListModel>
#include <QPointer>
#include <functional>

class QuickCaptureService;

namespace capture {

struct StarterChip {
    QString label;
    QString symbol;
    QString text;  // what the chip puts into the field
};
const QList<StarterChip>& starterChips();
// The field's text once a chip is chosen: the chip's words start what was typed (in place
// of another chip's words already there), and what was typed is kept.
QString withStarter(const QString& typed, const QString& starter);

// "Parse" is enabled while the text holds more than spaces and tabs and no request runs.
bool canParse(const QString& text, bool processing);

}  // namespace capture

// The first ten entries of the service's history, newest first; rows are not editable.
class CaptureHistoryModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role {
        rawTextRole = Qt::UserRole + 1,
        statusRole,       // CaptureStatus as int
        createdTypeRole,  // the label, or an invalid value
        timestampRole,    // QDateTime
        symbolRole,       // the status symbol
    };
    static constexpr int shownLimit = 10;

    explicit CaptureHistoryModel(QuickCaptureService& service, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    QPointer<QuickCaptureService> m_service;
    QList<CaptureEntry> m_rows;
    void reload();
};
