#include "Tessaly/Meetings/MeetingRecordStore.h"

#include "System/FileProtection/FileProtection.h"
#include "System/Paths/Paths.h"
#include "Tessaly/Platform/SecureStore.h"

#include <QDir>
#include <algorithm>

namespace {

QString meetingsFolder(const std::optional<QString>& baseFolder) {
    QString base = baseFolder.value_or(ts::paths::dataFolder());
    if (base.isEmpty()) base = ts::paths::temporaryFolder();
    return QDir(base).filePath(QStringLiteral("Meetings"));
}

}  // namespace

MeetingRecordStore& MeetingRecordStore::shared() {
    static MeetingRecordStore* instance =
        new MeetingRecordStore(std::nullopt, ts::FileProtection::standard(), &SecureStore::shared());
    return *instance;
}

MeetingRecordStore::MeetingRecordStore(std::optional<QString> baseFolder, ts::FileProtection& protection,
                                       SecureStore* reloads, QObject* parent)
    : QObject(parent),
      m_folder(meetingsFolder(baseFolder)),
      m_audioFolder(QDir(m_folder).filePath(QStringLiteral("Audio"))),
      m_file(QDir(m_folder).filePath(QStringLiteral("meetings.json")), protection, QStringLiteral("MeetingRecordStore"),
             TSAppLogger::Category::secretary) {
    // A folder that cannot be made shows later, as an empty list or a failed save.
    ts::paths::ensurePrivateFolder(m_audioFolder);
    load();
    m_file.reloadWhenReadable(this, reloads, [this] {
        load();
        Q_EMIT changed();
    });
}

void MeetingRecordStore::load() {
    std::optional<QList<MeetingRecord>> loaded;
    m_file.read([&](const QByteArray& bytes) {
        loaded = ts::json::decode<QList<MeetingRecord>>(bytes);
        return loaded.has_value();
    });
    m_records = loaded.value_or(QList<MeetingRecord>());
    std::stable_sort(m_records.begin(), m_records.end(),
                     [](const MeetingRecord& a, const MeetingRecord& b) { return a.date > b.date; });
}

bool MeetingRecordStore::upsert(const MeetingRecord& record) {
    const auto found =
        std::find_if(m_records.begin(), m_records.end(), [&](const MeetingRecord& r) { return r.id == record.id; });
    if (found != m_records.end())
        *found = record;
    else
        m_records.prepend(record);
    Q_EMIT changed();
    return save();
}

bool MeetingRecordStore::save() {
    QString error;
    const std::optional<QByteArray> bytes = ts::json::encode(m_records, &error);
    return m_file.write(bytes, error);
}

#include "moc_MeetingRecordStore.cpp"
