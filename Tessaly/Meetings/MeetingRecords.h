#pragma once
// The records of recorded meetings: transcript pieces, flagged moments, the minutes with
// their action items, and the saved recording itself (field names are the JSON keys);
// the catalogue of transcription languages, the speech permission and the clock text.
#include "System/Foundation/Json.h"
#include "System/Speech/SpeechRecognizer.h"

#include <QCoro/QCoroTask>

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
size_t qHash(const MeetingActionItem& item, size_t seed = 0);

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

// One transcription language: its display name and speech locale ("en-US").
struct MeetingLanguage {
    QString name;
    QString localeID;
    bool operator==(const MeetingLanguage&) const = default;

    // The fourteen languages offered, in order.
    static const QList<MeetingLanguage>& all();
    // The catalogue entries the speech recogniser supports, or the whole catalogue when it supports none.
    static QList<MeetingLanguage> supported();
    // The same for a recogniser that reports these locale identifiers ("de_DE" or "de-DE").
    static QList<MeetingLanguage> supported(const QStringList& recognizerLocales);
    // The name of the catalogue entry with this locale, or whose language code it is
    // (the first such entry: "en" gives "English (US)"); otherwise the identifier itself.
    static QString displayName(const QString& identifier);
};
size_t qHash(const MeetingLanguage& language, size_t seed = 0);

// Clock text of a recording time: "MM:SS" below an hour, "H:MM:SS" from one hour on;
// fractions are dropped and negative times read 00:00.
QString formatDuration(double seconds);

namespace MeetingFileTranscriber {
// Asks for permission to recognise speech; never fails.
QCoro::Task<ts::SpeechAuthorizationStatus> requestSpeech();
}  // namespace MeetingFileTranscriber
