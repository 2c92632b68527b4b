#pragma once
// Reads a platform's data download (a ZIP archive, the unpacked folder, or single JSON,
// .js script or CSV files) into the user's activities on that platform. One set of
// rules serves every platform: file and folder names, JSON keys and CSV column titles
// say what a record is. Blocking file work: callers run it off the main thread.
#include "Tessaly/Connections/SocialRecords.h"

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QStringList>
#include <optional>

namespace SocialImport {

// Files of this size or more, and archive members larger than it, are skipped.
constexpr quint64 kSizeLimit = 83886080;
// The decoded bytes read out of one archive, its members together.
constexpr quint64 kArchiveLimit = quint64(512) << 20;
constexpr qsizetype kActivityCap = 60000;
constexpr qint64 kOldestSeconds = 94608000;  // 1,095 days back
constexpr qint64 kAheadSeconds = 86400;
constexpr qsizetype kTextLength = 160;

// The activities of the picked files, folders and archives, newest first, at most
// 60,000, inside the window of the last 1,095 days and the next day. Throws
// ConnectionError::unsupportedArchive when nothing was found, FileReadError when a
// picked file or archive cannot be read, is not a regular file, or is an archive whose
// members overlap or decode to more than kArchiveLimit.
QList<SocialActivity> activities(const QStringList& locations, SocialPlatform platform,
                                 const QDateTime& now = QDateTime::currentDateTimeUtc());

// One file by its name or path: CSV by the name's ending, JSON otherwise. Never fails.
QList<SocialActivity> parseFile(const QString& name, const QByteArray& data, SocialPlatform platform);
// Rows of comma-separated fields; quotes as in RFC 4180, fields untrimmed.
QList<QStringList> readCSV(const QString& text);
// `lowerName` says the kind; the header row is found among the first ten rows.
QList<SocialActivity> parseCSV(const QString& lowerName, const QString& text, SocialPlatform platform);
// Appends an activity for every dated object below `value`, at most 60,000 in all.
void walkJSON(const QJsonValue& value, const QString& path, SocialPlatform platform, QList<SocialActivity>& into);

std::optional<QDateTime> date(const QJsonObject& object);
std::optional<QString> text(const QJsonObject& object);
std::optional<QString> counterpart(const QJsonObject& object);
// The sum of the counts present, saturated; none without any count key.
std::optional<int> engagement(const QJsonObject& object);
// Epoch seconds or milliseconds, ISO 8601, or one of the downloads' fixed formats.
std::optional<QDateTime> parseDate(const QJsonValue& value);
std::optional<QDateTime> parseDate(const QString& text);
// A whole number given as a number or as decimal text.
std::optional<qint64> integer(const QString& key, const QJsonObject& object);
std::optional<SocialActivity::Kind> kind(QStringView lowerPath);
// Text whose UTF-8 bytes were read one byte per character, decoded again; else unchanged.
QString repairMojibake(const QString& text);

}  // namespace SocialImport
