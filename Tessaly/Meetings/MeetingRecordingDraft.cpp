#include "Tessaly/Meetings/MeetingRecordingDraft.h"

#include "System/Foundation/Formatters.h"
#include "System/Foundation/Text.h"

#include <QFileInfo>

namespace {
constexpr qsizetype kFlagNoteCharacters = 80;
}

void MeetingRecordingDraft::flag(double elapsed, const QList<TranscriptSegment>& segments) {
    const QString note = segments.isEmpty() ? QStringLiteral("Key moment")
                                            : ts::graphemeSuffix(segments.last().text, kFlagNoteCharacters);
    highlights.append(MeetingHighlight{QUuid::createUuid(), elapsed, note});
}

QString MeetingRecordingDraft::fallbackTitle(const QDateTime& now) {
    return QStringLiteral("Meeting ") + ts::Formatters::dateTime(now, ts::DateStyle::Abbreviated, ts::TimeStyle::Short);
}

MeetingRecord MeetingRecordingDraft::makeRecord(const MeetingRecorder::Recording& recording,
                                                const QDateTime& now) const {
    MeetingRecord record;
    record.id = QUuid::createUuid();
    record.title = ts::trimmedOfSpaces(title).isEmpty() ? fallbackTitle(now) : title;
    record.date = now;
    record.duration = recording.duration;
    if (recording.audioFile) record.audioFileName = QFileInfo(*recording.audioFile).fileName();
    record.localeIdentifier = localeID;
    record.segments = recording.segments;
    record.highlights = highlights;
    record.notes = notes;
    record.attendees = attendees;
    record.linkedMeetingID = linkedMeetingID;
    return record;
}
