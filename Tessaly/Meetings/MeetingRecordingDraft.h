#pragma once
// What the recording screen gathers besides the recorder (the typed title and notes, the
// chosen language, the flagged moments, the meeting it records) and the saved record
// it builds from them and the finished recording.
#include "Tessaly/Meetings/MeetingRecorder.h"
#include "Tessaly/Meetings/MeetingRecords.h"

#include <QDateTime>
#include <QStringList>
#include <optional>

struct MeetingRecordingDraft {
    QString title;
    QString localeID;
    QString notes;
    QList<MeetingHighlight> highlights;
    std::optional<QUuid> linkedMeetingID;
    QStringList attendees;

    // Flags the moment at `elapsed` with the last 80 characters of the latest transcript
    // text, or "Key moment" before there is any.
    void flag(double elapsed, const QList<TranscriptSegment>& segments);
    // The record to save; a title of only spaces and tabs becomes "Meeting " and the date.
    MeetingRecord makeRecord(const MeetingRecorder::Recording& recording,
                             const QDateTime& now = QDateTime::currentDateTimeUtc()) const;
    static QString fallbackTitle(const QDateTime& now);
};
