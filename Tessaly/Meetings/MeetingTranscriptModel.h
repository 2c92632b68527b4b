#pragma once
// The recording screen's transcript list: a placeholder while there is no transcript,
// then one row per transcript segment, then one per flagged moment.
#include "Tessaly/Meetings/MeetingRecords.h"

#include <QAbstractListModel>

class MeetingTranscriptModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum class Kind { placeholder, segment, highlight };
    enum Role { KindRole = Qt::UserRole + 1, TimeRole, TextRole };

    using QAbstractListModel::QAbstractListModel;

    void setSegments(const QList<TranscriptSegment>& segments);
    void setHighlights(const QList<MeetingHighlight>& highlights);
    // Shown only while there is no segment.
    void setPlaceholder(const QString& text);

    // The row of the last segment, or -1.
    int lastSegmentRow() const;
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    int placeholderRows() const { return m_segments.isEmpty() ? 1 : 0; }

    QList<TranscriptSegment> m_segments;
    QList<MeetingHighlight> m_highlights;
    QString m_placeholder;
};
