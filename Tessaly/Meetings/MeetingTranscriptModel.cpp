#include "Tessaly/Meetings/MeetingTranscriptModel.h"

void MeetingTranscriptModel::setSegments(const QList<TranscriptSegment>& segments) {
    beginResetModel();
    m_segments = segments;
    endResetModel();
}

void MeetingTranscriptModel::setHighlights(const QList<MeetingHighlight>& highlights) {
    beginResetModel();
    m_highlights = highlights;
    endResetModel();
}

void MeetingTranscriptModel::setPlaceholder(const QString& text) {
    if (m_placeholder == text) return;
    m_placeholder = text;
    if (placeholderRows()) Q_EMIT dataChanged(index(0), index(0));
}

int MeetingTranscriptModel::lastSegmentRow() const { return m_segments.isEmpty() ? -1 : int(m_segments.size()) - 1; }

int MeetingTranscriptModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : placeholderRows() + int(m_segments.size() + m_highlights.size());
}

QVariant MeetingTranscriptModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) return {};
    int row = index.row() - placeholderRows();
    Kind kind = Kind::placeholder;
    double time = 0;
    QString text = m_placeholder;
    if (row >= 0 && row < m_segments.size()) {
        kind = Kind::segment;
        time = m_segments[row].start;
        text = m_segments[row].text;
    } else if (row >= 0) {
        row -= int(m_segments.size());
        kind = Kind::highlight;
        time = m_highlights[row].time;
        text = m_highlights[row].note;
    }
    switch (role) {
    case KindRole: return int(kind);
    case TimeRole: return time;
    case TextRole:
    case Qt::DisplayRole: return text;
    default: return {};
    }
}

#include "moc_MeetingTranscriptModel.cpp"
