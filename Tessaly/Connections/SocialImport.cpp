#include "Tessaly/Connections/SocialImport.h"

#include "System/Foundation/Text.h"
#include "Tessaly/Connections/ConnectionError.h"
#include "Tessaly/Connections/ZipArchive.h"
#include "Tessaly/Documents/RegularFile.h"

#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSet>
#include <QStringDecoder>
#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

namespace SocialImport {
namespace {

using Kind = SocialActivity::Kind;

struct KindWords {
    Kind kind;
    std::initializer_list<const char*> words;
};

const std::array<KindWords, 9>& kindTable() {
    static const std::array<KindWords, 9> table{{
        {Kind::message, {"message", "inbox", "chat", "direct-message", "dmconversation"}},
        {Kind::search, {"search"}},
        {Kind::comment, {"comment", "repl"}},
        {Kind::like, {"like", "reaction", "favorite", "itemfavorite"}},
        {Kind::connection, {"follower", "following", "connection", "friend", "invitation"}},
        {Kind::view, {"watch", "browsing", "viewed", "history", "seen", "videolist", "recently_viewed"}},
        {Kind::story, {"stor"}},
        {Kind::share, {"retweet", "repost", "share"}},
        {Kind::post, {"post", "tweet", "media", "video", "reel", "content", "photo", "status"}},
    }};
    return table;
}

constexpr std::array kSkippedPathWords{"ads_information",    "ad_preferences", "advertis", "login",
                                       "logged_information", "security",       "device",   "account_activity",
                                       "settings",           "preferences",    "off_meta", "off-facebook"};
constexpr std::array kDateKeys{
    "timestamp", "creation_timestamp", "timestamp_ms", "created_at", "createdAt", "time", "Date",
    "date",      "taken_at",           "Connected On", "Sent At"};
constexpr std::array kTextKeys{"full_text",  "text",  "content", "title",           "SearchTerm",
                               "searchTerm", "value", "Message", "ShareCommentary", "description"};
constexpr std::array kCounterpartKeys{"sender_name", "author", "FROM", "From", "senderId", "name"};
constexpr std::array kEngagementKeys{"favorite_count", "retweet_count",    "likeCount",    "replyCount",
                                     "repostCount",    "favourites_count", "reblogs_count"};
constexpr std::array kDateTitles{"date", "connected on", "sent at", "created at", "time"};
constexpr std::array kTextTitles{"sharecommentary", "message", "content", "company", "subject"};

constexpr double kMillisecondsFrom = 1e12;
constexpr double kSecondsFrom = 1e9;
// 9999-12-31T23:59:59.999Z: later numbers are no date.
constexpr double kLatestMilliseconds = 253402300799999.0;

// The ISO 8601 internet form: date, "T", time with optional fraction, and a zone.
const QRegularExpression& isoPattern() {
    static const QRegularExpression pattern(QStringLiteral(
        R"(^([0-9]{4})-([0-9]{2})-([0-9]{2})T([0-9]{2}):([0-9]{2}):([0-9]{2})(?:\.([0-9]+))?(?:(Z)|([+-])([0-9]{2}):?([0-9]{2}))$)"));
    return pattern;
}

std::optional<QDateTime> parseISO(const QString& text) {
    const QRegularExpressionMatch m = isoPattern().match(text);
    if (!m.hasMatch()) return std::nullopt;
    auto number = [&](int group) { return m.capturedView(group).toInt(); };
    const QDate day(number(1), number(2), number(3));
    int milliseconds = 0;
    if (m.hasCaptured(7)) milliseconds = QString(m.captured(7) + QStringLiteral("00")).left(3).toInt();
    const QTime time(number(4), number(5), number(6), milliseconds);
    if (!day.isValid() || !time.isValid()) return std::nullopt;
    QDateTime result(day, time, Qt::UTC);
    if (!m.hasCaptured(8)) {
        const int hours = number(10);
        const int minutes = number(11);
        if (hours > 23 || minutes > 59) return std::nullopt;
        const int offset = (hours * 3600 + minutes * 60) * (m.capturedView(9) == u"-" ? -1 : 1);
        result = result.addSecs(-offset);
    }
    return result;
}

std::optional<QDateTime> dateFromNumber(double value) {
    if (!std::isfinite(value)) return std::nullopt;
    double milliseconds = 0;
    if (value > kMillisecondsFrom)
        milliseconds = value;
    else if (value > kSecondsFrom)
        milliseconds = value * 1000;
    else
        return std::nullopt;
    if (milliseconds > kLatestMilliseconds) return std::nullopt;
    return QDateTime::fromMSecsSinceEpoch(qint64(std::llround(milliseconds)), Qt::UTC);
}

// The downloads' fixed formats, English names, read in UTC. ICU formatters are not
// safe to share between threads, so each thread makes its own set once.
class FixedFormats {
public:
    FixedFormats() {
        static constexpr std::array patterns{"EEE MMM dd HH:mm:ss Z yyyy",
                                             "yyyy-MM-dd HH:mm:ss",
                                             "yyyy-MM-dd HH:mm:ss 'UTC'",
                                             "dd MMM yyyy",
                                             "yyyy-MM-dd",
                                             "MM/dd/yy, hh:mm a",
                                             "MM/dd/yy, h:mm a"};
        const icu::Locale posix("en_US_POSIX");
        for (const char* pattern : patterns) {
            UErrorCode status = U_ZERO_ERROR;
            auto format = std::make_unique<icu::SimpleDateFormat>(icu::UnicodeString(pattern), posix, status);
            if (U_FAILURE(status)) continue;
            format->adoptTimeZone(icu::TimeZone::createTimeZone("UTC"));
            format->setLenient(false);
            m_formats.push_back(std::move(format));
        }
    }

    std::optional<QDateTime> parse(const QString& text) const {
        const icu::UnicodeString unicode(reinterpret_cast<const UChar*>(text.utf16()), int32_t(text.size()));
        for (const auto& format : m_formats) {
            icu::ParsePosition position(0);
            const UDate date = format->parse(unicode, position);
            if (position.getErrorIndex() < 0 && position.getIndex() == unicode.length())
                return QDateTime::fromMSecsSinceEpoch(qint64(date), Qt::UTC);
        }
        return std::nullopt;
    }

private:
    std::vector<std::unique_ptr<icu::SimpleDateFormat>> m_formats;
};

const FixedFormats& fixedFormats() {
    thread_local const FixedFormats formats;
    return formats;
}

int saturatedInt(qint64 value) {
    return int(std::clamp<qint64>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

std::optional<qint64> wholeNumber(double value) {
    // 2^63 is the first double past qint64.
    constexpr double kBound = 9223372036854775808.0;
    if (!std::isfinite(value) || std::floor(value) != value || value >= kBound || value < -kBound) return std::nullopt;
    return qint64(value);
}

std::optional<qint64> decimalInteger(const QString& text) {
    if (text.isEmpty()) return std::nullopt;
    QStringView digits = text;
    if (digits.front() == u'+' || digits.front() == u'-') digits = digits.sliced(1);
    if (digits.isEmpty()) return std::nullopt;
    for (QChar c : digits)
        if (c < u'0' || c > u'9') return std::nullopt;
    return ts::parseInteger(text.front() == u'+' ? QStringView(text).sliced(1) : QStringView(text));
}

bool isSkippedMember(const QString& lowerPath) {
    if (lowerPath.contains(u"__macosx")) return true;
    const qsizetype slash = lowerPath.lastIndexOf(u'/');
    if (lowerPath.sliced(slash + 1).startsWith(u'.')) return true;
    return !lowerPath.endsWith(u".json") && !lowerPath.endsWith(u".js") && !lowerPath.endsWith(u".csv");
}

QString cutText(const QString& text) { return ts::graphemePrefix(text, kTextLength); }

std::optional<QString> nonEmpty(QString text) {
    if (text.isEmpty()) return std::nullopt;
    return text;
}

qsizetype firstIndex(const QStringList& header, const char* title) { return header.indexOf(QLatin1String(title)); }

// A file of a picked folder, or nothing when it is too large or cannot be read.
std::optional<QByteArray> readFolderFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    if (quint64(file.size()) >= kSizeLimit) return std::nullopt;
    if (uchar* mapped = file.map(0, file.size())) {
        QByteArray copy(reinterpret_cast<const char*>(mapped), file.size());
        file.unmap(mapped);
        return copy;
    }
    QByteArray bytes = file.read(qint64(kSizeLimit));
    if (file.error() != QFileDevice::NoError || !file.atEnd()) return std::nullopt;
    return bytes;
}

// The activities found so far: inside the window, each once, and never more than twice
// the cap held at a time (the newest are kept, as the final cut would keep them).
class Gathered {
public:
    Gathered(const QDateTime& now) : m_oldest(now.addSecs(-kOldestSeconds)), m_newest(now.addSecs(kAheadSeconds)) {}

    void add(QList<SocialActivity> found) {
        for (SocialActivity& activity : found) {
            if (!(activity.date > m_oldest && activity.date < m_newest)) continue;
            if (m_seen.contains(activity)) continue;
            m_seen.insert(activity);
            m_kept.append(std::move(activity));
        }
        if (m_kept.size() > 2 * kActivityCap) cut();
    }

    QList<SocialActivity> finish() {
        cut();
        return std::move(m_kept);
    }

private:
    void cut() {
        std::stable_sort(m_kept.begin(), m_kept.end(),
                         [](const SocialActivity& a, const SocialActivity& b) { return a.date > b.date; });
        if (m_kept.size() <= kActivityCap) return;
        m_kept.resize(kActivityCap);
        m_seen = QSet<SocialActivity>(m_kept.cbegin(), m_kept.cend());
    }

    QDateTime m_oldest;
    QDateTime m_newest;
    QList<SocialActivity> m_kept;
    QSet<SocialActivity> m_seen;
};

void importFolder(const QString& folder, SocialPlatform platform, Gathered& into) {
    const QString root = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    // Symbolic links are never followed: a link back up the tree would never end.
    QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::NoSymLinks, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        const QFileInfo info = it.fileInfo();
        if (info.isSymLink() || !info.isFile()) continue;
        const QString path = QDir::cleanPath(info.absoluteFilePath());
        if (isSkippedMember(path.toLower())) continue;
        const std::optional<QByteArray> bytes = readFolderFile(path);
        if (!bytes) continue;
        into.add(parseFile(path.mid(root.size()), *bytes, platform));
    }
}

void importArchive(const QString& path, SocialPlatform platform, Gathered& into) {
    const ZipArchive archive = ZipArchive::open(path);
    zip::Budget budget({qint64(kSizeLimit), qint64(kArchiveLimit)});
    for (const ZipArchive::Entry& entry : archive.entries) {
        if (isSkippedMember(entry.path.toLower())) continue;
        if (entry.size > kSizeLimit || entry.compressedSize > kSizeLimit) continue;  // held to the files' limit
        if (!budget.take(qint64(entry.size)))
            throw FileReadError(path, QStringLiteral("Its activity files come to more than %1 once unpacked.")
                                          .arg(documents::byteSize(qint64(kArchiveLimit))));
        const std::optional<QByteArray> bytes = archive.data(entry, kSizeLimit);
        if (!bytes) continue;
        into.add(parseFile(entry.path, *bytes, platform));
    }
}

void importSingleFile(const QString& path, SocialPlatform platform, Gathered& into) {
    QFile file;
    QString why;
    // Only a regular file: opening a pipe would wait for a writer forever.
    if (!documents::openRegularFile(file, path, std::numeric_limits<qint64>::max(), &why))
        throw FileReadError(path, why.left(1).toUpper() + why.mid(1) + u'.');
    // A picked file is held to the same limit as the files of a folder.
    if (quint64(file.size()) >= kSizeLimit) return;
    const QByteArray bytes = file.read(qint64(kSizeLimit));
    if (file.error() != QFileDevice::NoError) throw FileReadError(path, file.errorString());
    if (!file.atEnd()) return;
    into.add(parseFile(QFileInfo(path).fileName(), bytes, platform));
}

}  // namespace

QList<SocialActivity> activities(const QStringList& locations, SocialPlatform platform, const QDateTime& now) {
    Gathered gathered(now);
    for (const QString& location : locations) {
        const QFileInfo info(location);
        if (info.isDir())
            importFolder(location, platform, gathered);
        else if (info.suffix().toLower() == u"zip")
            importArchive(location, platform, gathered);
        else
            importSingleFile(location, platform, gathered);
    }
    QList<SocialActivity> kept = gathered.finish();
    if (kept.isEmpty()) throw ConnectionError::unsupportedArchive();
    return kept;
}

QList<SocialActivity> parseFile(const QString& name, const QByteArray& data, SocialPlatform platform) {
    const QString lower = name.toLower();
    if (lower.endsWith(u".csv")) return parseCSV(lower, QString::fromUtf8(data), platform);

    QByteArrayView json = data;
    if (lower.endsWith(u".js")) {
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        (void)utf8.decode(data);
        const qsizetype bracket = data.indexOf('[');
        const qsizetype brace = data.indexOf('{');
        const qsizetype start = bracket < 0 ? brace : brace < 0 ? bracket : std::min(bracket, brace);
        if (!utf8.hasError() && start >= 0) json = json.sliced(start);
    }
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json.toByteArray(), &error);
    if (error.error != QJsonParseError::NoError || document.isNull()) return {};
    QList<SocialActivity> found;
    const QJsonValue top = document.isArray() ? QJsonValue(document.array()) : QJsonValue(document.object());
    walkJSON(top, lower, platform, found);
    return found;
}

QList<QStringList> readCSV(const QString& text) {
    QList<QStringList> rows;
    QStringList row;
    QString field;
    bool quoted = false;
    const qsizetype length = text.size();
    auto endField = [&] {
        row.append(field);
        field.clear();
    };
    auto endRow = [&] {
        endField();
        rows.append(row);
        row.clear();
    };
    // A line feed, or a carriage return with its line feed: the width of the line end at i.
    auto lineEnd = [&](qsizetype i) -> qsizetype {
        if (text[i] == u'\n') return 1;
        if (text[i] == u'\r' && i + 1 < length && text[i + 1] == u'\n') return 2;
        return 0;
    };
    for (qsizetype i = 0; i < length;) {
        const QChar c = text[i];
        if (!quoted) {
            if (c == u'"') {
                quoted = true;
                ++i;
            } else if (c == u',') {
                endField();
                ++i;
            } else if (const qsizetype width = lineEnd(i)) {
                endRow();
                i += width;
            } else {
                if (c != u'\r') field.append(c);
                ++i;
            }
            continue;
        }
        if (c != u'"') {
            field.append(c);
            ++i;
            continue;
        }
        // A quote inside quotes: the next character decides.
        ++i;
        if (i >= length) {
            quoted = false;
        } else if (text[i] == u'"') {
            field.append(u'"');
            ++i;
        } else if (text[i] == u',') {
            quoted = false;
            endField();
            ++i;
        } else if (const qsizetype width = lineEnd(i)) {
            quoted = false;
            endRow();
            i += width;
        } else {
            quoted = false;
            field.append(text[i]);
            ++i;
        }
    }
    if (!field.isEmpty() || !row.isEmpty()) endRow();
    return rows;
}

QList<SocialActivity> parseCSV(const QString& lowerName, const QString& text, SocialPlatform platform) {
    const QList<QStringList> rows = readCSV(text);
    auto title = [](const QString& cell) { return ts::trimmedOfSpaces(cell.toLower()); };
    qsizetype headerRow = -1;
    for (qsizetype r = 0; r < std::min<qsizetype>(rows.size(), 10) && headerRow < 0; ++r)
        for (const QString& cell : rows[r])
            if (std::find(kDateTitles.begin(), kDateTitles.end(), title(cell)) != kDateTitles.end()) {
                headerRow = r;
                break;
            }
    if (headerRow < 0) return {};
    QStringList header;
    for (const QString& cell : rows[headerRow]) header << title(cell);

    qsizetype dateColumn = -1;
    for (const char* name : kDateTitles)
        if ((dateColumn = firstIndex(header, name)) >= 0) break;
    const std::optional<Kind> fileKind = kind(lowerName);
    if (!fileKind) return {};
    qsizetype textColumn = -1;
    for (const char* name : kTextTitles)
        if ((textColumn = firstIndex(header, name)) >= 0) break;
    const qsizetype fromColumn = firstIndex(header, "from");
    const qsizetype firstNameColumn = firstIndex(header, "first name");
    const qsizetype lastNameColumn = firstIndex(header, "last name");

    QList<SocialActivity> found;
    for (qsizetype r = headerRow + 1; r < rows.size(); ++r) {
        const QStringList& row = rows[r];
        if (row.size() <= dateColumn) continue;
        const std::optional<QDateTime> date = parseDate(row[dateColumn]);
        if (!date) continue;
        SocialActivity activity{platform, *fileKind, *date, std::nullopt, std::nullopt, std::nullopt};
        if (textColumn >= 0 && textColumn < row.size()) activity.text = nonEmpty(cutText(row[textColumn]));
        if (fromColumn >= 0 && fromColumn < row.size())
            activity.counterpart = nonEmpty(row[fromColumn]);
        else if (firstNameColumn >= 0 && lastNameColumn >= 0 && firstNameColumn < row.size() &&
                 lastNameColumn < row.size())
            activity.counterpart = nonEmpty(ts::trimmedOfSpaces(row[firstNameColumn] + u' ' + row[lastNameColumn]));
        found.append(std::move(activity));
    }
    return found;
}

void walkJSON(const QJsonValue& value, const QString& path, SocialPlatform platform, QList<SocialActivity>& into) {
    if (into.size() >= kActivityCap) return;
    for (const char* word : kSkippedPathWords)
        if (path.contains(QLatin1String(word))) return;
    if (value.isArray()) {
        const QJsonArray array = value.toArray();
        for (const QJsonValue& element : array) walkJSON(element, path, platform, into);
        return;
    }
    if (!value.isObject()) return;
    const QJsonObject object = value.toObject();
    const std::optional<QDateTime> when = date(object);
    if (!when) {
        for (auto it = object.begin(); it != object.end(); ++it)
            walkJSON(it.value(), path + u'/' + it.key().toLower(), platform, into);
        return;
    }
    std::optional<Kind> found = kind(path);
    if (!found) found = kind(object.keys().join(u' ').toLower());
    if (!found) return;
    SocialActivity activity{platform, *found, *when, std::nullopt, std::nullopt, engagement(object)};
    if (const std::optional<QString> said = text(object)) activity.text = cutText(repairMojibake(*said));
    if (const std::optional<QString> other = counterpart(object)) activity.counterpart = repairMojibake(*other);
    into.append(std::move(activity));
}

std::optional<QDateTime> date(const QJsonObject& object) {
    for (const char* key : kDateKeys) {
        const auto it = object.constFind(QLatin1String(key));
        if (it == object.constEnd()) continue;
        if (std::optional<QDateTime> found = parseDate(it.value())) return found;
    }
    return std::nullopt;
}

std::optional<QString> text(const QJsonObject& object) {
    for (const char* key : kTextKeys) {
        const QJsonValue value = object.value(QLatin1String(key));
        if (!value.isString()) continue;
        QString said = value.toString();
        if (!said.isEmpty() && !said.startsWith(u"http")) return said;
    }
    const QJsonValue message = object.value(QLatin1String("messageCreate"));
    if (message.isObject()) {
        const QJsonValue inner = message.toObject().value(QLatin1String("text"));
        if (inner.isString()) return inner.toString();
    }
    return std::nullopt;
}

std::optional<QString> counterpart(const QJsonObject& object) {
    for (const char* key : kCounterpartKeys) {
        const QJsonValue value = object.value(QLatin1String(key));
        if (value.isString() && !value.toString().isEmpty()) return value.toString();
    }
    const QJsonValue subtitles = object.value(QLatin1String("subtitles"));
    if (subtitles.isArray() && !subtitles.toArray().isEmpty()) {
        const QJsonValue first = subtitles.toArray().first();
        const QJsonValue name = first.toObject().value(QLatin1String("name"));
        if (first.isObject() && name.isString()) return name.toString();
    }
    return std::nullopt;
}

std::optional<int> engagement(const QJsonObject& object) {
    bool present = false;
    qint64 sum = 0;
    for (const char* key : kEngagementKeys) {
        if (!object.contains(QLatin1String(key))) continue;
        present = true;
        if (const std::optional<qint64> count = integer(QLatin1String(key), object)) {
            qint64 next = 0;
            if (__builtin_add_overflow(sum, *count, &next))
                next = *count > 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
            sum = next;
        }
    }
    if (!present) return std::nullopt;
    return saturatedInt(sum);
}

std::optional<QDateTime> parseDate(const QJsonValue& value) {
    if (value.isDouble()) return dateFromNumber(value.toDouble());
    if (value.isString()) return parseDate(value.toString());
    return std::nullopt;
}

std::optional<QDateTime> parseDate(const QString& raw) {
    const QString text = ts::trimmedOfSpaces(raw);
    if (text.size() <= 5) return std::nullopt;
    if (std::optional<QDateTime> iso = parseISO(text)) return iso;
    if (const std::optional<double> number = ts::parseDouble(text)) return dateFromNumber(*number);
    return fixedFormats().parse(text);
}

std::optional<qint64> integer(const QString& key, const QJsonObject& object) {
    const QJsonValue value = object.value(key);
    if (value.isString()) {
        if (std::optional<qint64> parsed = decimalInteger(value.toString())) return parsed;
    }
    if (value.isDouble()) return wholeNumber(value.toDouble());
    return std::nullopt;
}

std::optional<SocialActivity::Kind> kind(QStringView lowerPath) {
    for (const KindWords& row : kindTable())
        for (const char* word : row.words)
            if (lowerPath.contains(QLatin1String(word))) return row.kind;
    return std::nullopt;
}

QString repairMojibake(const QString& text) {
    bool high = false;
    for (QChar c : text) {
        if (c.unicode() > 0xFF) return text;
        if (c.unicode() > 0x7F) high = true;
    }
    if (!high) return text;
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString repaired = utf8.decode(text.toLatin1());
    return utf8.hasError() ? text : repaired;
}

}  // namespace SocialImport
