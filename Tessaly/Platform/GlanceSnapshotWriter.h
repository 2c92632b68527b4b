#pragma once
// Writes the glance widget's file: without row details when "privacy.widgetDetails" is
// off, and only when the title, the rows or the details flag differ from the stored
// file (the link and the time stamp are not compared); each write asks the widget host
// to reload the glance widgets. Failures are ignored: the next refresh tries again.
#include "System/Widgets/GlanceSnapshot.h"

#include <QByteArray>
#include <functional>
#include <optional>

namespace ts {
class Preferences;
}

class GlanceSnapshotWriter {
public:
    inline static const QString widgetDetailsKey = QStringLiteral("privacy.widgetDetails");

    struct Options {
        // Where the file goes; glanceWidgetSnapshotURL() when unset.
        std::function<std::optional<QString>()> path;
        // Reads and writes the file; sealed with the standard file protection when unset.
        std::function<std::optional<QByteArray>(const QString& path)> readFile;
        std::function<bool(const QString& path, const QByteArray& bytes)> writeFile;
        // Runs the comparison, the write and the reload off the UI thread, in order; on
        // the caller's thread when unset.
        std::function<void(std::function<void()>)> runWrite;
    };

    GlanceSnapshotWriter() = default;
    explicit GlanceSnapshotWriter(Options options) : m_options(std::move(options)) {}

    // The snapshot as it would be stored under the preferences' privacy switch.
    static GlanceSnapshot forStorage(const GlanceSnapshot& built, const ts::Preferences& preferences);
    // Equal for the widget: title, rows and details flag.
    static bool sameContent(const GlanceSnapshot& a, const GlanceSnapshot& b);

    void write(const GlanceSnapshot& built, const ts::Preferences& preferences) const;

private:
    Options m_options;
};
