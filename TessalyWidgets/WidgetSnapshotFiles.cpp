#include "TessalyWidgets/WidgetSnapshotFiles.h"

#include "System/FileProtection/FileProtection.h"
#include "System/Paths/Paths.h"

namespace tessaly_widgets {

namespace {

template <typename Snapshot>
std::optional<Snapshot> load(const std::optional<QString>& path) {
    if (!path) return std::nullopt;
    // Only the application's own file: a regular file (no link, pipe or device put in its
    // place) of a snapshot's size, sealed by the application. A file the data key cannot
    // open yet counts as none.
    const std::optional<QByteArray> bytes =
        ts::paths::readRegularFile(*path, {kMaximumSnapshotBytes, QStringLiteral("read"), false}, nullptr);
    if (!bytes || !ts::FileProtection::isSealed(*bytes)) return std::nullopt;
    const ts::ProtectedRead read = ts::FileProtection::standard().open(*bytes);
    if (!read.ok()) return std::nullopt;
    return ts::json::decode<Snapshot>(read.data);
}

}  // namespace

std::optional<LifeWidgetSnapshot> loadLifeSnapshot() { return load<LifeWidgetSnapshot>(lifeWidgetSnapshotURL()); }
std::optional<GlanceSnapshot> loadGlanceSnapshot() { return load<GlanceSnapshot>(glanceWidgetSnapshotURL()); }

const LifeWidgetSnapshot& sampleLifeSnapshot() {
    static const LifeWidgetSnapshot sample = [] {
        LifeWidgetSnapshot s;
        s.lifeScore = 82;
        s.pillars = {{QStringLiteral("Health"), 21},
                     {QStringLiteral("Habits"), 18},
                     {QStringLiteral("Money"), 23},
                     {QStringLiteral("Admin"), 20}};
        s.streak = 5;
        s.habitsDone = 2;
        s.habitsDue = 4;
        s.nextAction = QStringLiteral("Take a 20-minute walk today");
        s.remainingHabits = {QStringLiteral("Read 10 pages"), QStringLiteral("Walk 20 minutes")};
        s.showDetails = true;
        s.updatedAt = QDateTime::currentDateTimeUtc();
        return s;
    }();
    return sample;
}

}  // namespace tessaly_widgets
