/*
 * Stores the glance widget's snapshot and asks the widget host to reload. write() settles the
 * privacy form and the path on the caller's thread, then packs the comparison, the write and the
 * reload into one job for the configured runner.
 */
#include "Tessaly/Platform/GlanceSnapshotWriter.h"

#include "System/FileProtection/FileProtection.h"
#include "System/Preferences/Preferences.h"
#include "System/Widgets/WidgetCenter.h"

GlanceSnapshot GlanceSnapshotWriter::forStorage(const GlanceSnapshot& built, const ts::Preferences& preferences) {
    return preferences.boolValue(widgetDetailsKey, true) ? built : built.withoutDetails();
}

bool GlanceSnapshotWriter::sameContent(const GlanceSnapshot& a, const GlanceSnapshot& b) {
    return a.title == b.title && a.rows == b.rows && a.showDetails == b.showDetails;
}

void GlanceSnapshotWriter::write(const GlanceSnapshot& built, const ts::Preferences& preferences) const {
    const GlanceSnapshot snapshot = forStorage(built, preferences);
    const std::optional<QString> path = m_options.path ? m_options.path() : glanceWidgetSnapshotURL();
    // Captures copies, not this or the arguments, because the job may run after write() has
    // returned and its inputs are gone.
    auto work = [snapshot, path, read = m_options.readFile, write = m_options.writeFile] {
        if (path) {
            std::optional<QByteArray> stored;
            if (read) {
                stored = read(*path);
            } else if (const ts::ProtectedRead opened = ts::FileProtection::standard().readFile(*path); opened.ok()) {
                stored = opened.data;
            }
            // An unreadable or undecodable file counts as different and is written anew. Equal
            // content returns before the reload too.
            if (stored)
                if (const auto old = ts::json::decode<GlanceSnapshot>(*stored); old && sameContent(*old, snapshot))
                    return;
            // Sealed: the rows name tasks, chores and meetings.
            if (const std::optional<QByteArray> bytes = ts::json::encode(snapshot))
                write ? write(*path, *bytes) : ts::FileProtection::standard().writeFile(*path, *bytes);
        }
        // Also reached without a path or after a failed write, since neither result is checked.
        ts::WidgetCenter::reloadTimelines(QString::fromLatin1(kGlanceWidgetKind));
    };
    if (m_options.runWrite)
        m_options.runWrite(std::move(work));
    else
        work();
}
