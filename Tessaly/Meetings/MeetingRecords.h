#pragma once
// The records of recorded meetings: transcript pieces, flagged moments, the minutes with
// their action items, and the saved recording itself. Field names are the JSON keys.
#include "System/Foundation/Json.h"

#include <QDateTime>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <optional>

struct TranscriptSegment {
    QUuid id = QUuid::createUuid();
    double start = 0;
    QString text;
    bool operator==(const TranscriptSegment&) const = default;
};
TS_JSON_FIELDS(TranscriptSegment, id, start, text)

struct MeetingHighlight {
    QUuid id = QUuid::createUuid();
    double time = 0;
    QString note;
    bool operator==(const MeetingHighlight&) const = default;
};
TS_JSON_FIELDS(MeetingHighlight, id, time, note)

struct MeetingActionItem {
    QString task;
    QString owner;
    QString due;
    bool operator==(const MeetingActionItem&) const = default;
};
TS_JSON_FIELDS(MeetingActionItem, task, owner, due)

struct MeetingMinutes {
    QString title;
    QString summary;
    QStringList attendees;
    QStringList keyPoints;
    QStringList decisions;
    QList<MeetingActionItem> actionItems;
    QStringList openQuestions;
    QStringList nextSteps;
    bool operator==(const MeetingMinutes&) const = default;
};
TS_JSON_FIELDS(MeetingMinutes, title, summary, attendees, keyPoints, decisions, actionItems, openQuestions, nextSteps)

struct MeetingRecord {
    QUuid id = QUuid::createUuid();
    QString title;
    QDateTime date = QDateTime::currentDateTimeUtc();
    double duration = 0;
    std::optional<QString> audioFileName;
    QString localeIdentifier;
    QList<TranscriptSegment> segments;
    QList<MeetingHighlight> highlights;
    QString notes;
    QStringList attendees;
    std::optional<MeetingMinutes> minutes;
    QMap<QString, QString> translations;
    QMap<QString, QString> reports;
    std::optional<QUuid> linkedMeetingID;
    bool operator==(const MeetingRecord&) const = default;
};
TS_JSON_FIELDS(MeetingRecord, id, title, date, duration, audioFileName, localeIdentifier, segments, highlights, notes,
               attendees, minutes, translations, reports, linkedMeetingID)
