#pragma once
// Widget timelines and their reload by kind. A reload writes a stamp file per kind
// ("WidgetReloads/<kind>.stamp" in the application group container, holding the time
// in milliseconds since 1970); the widget host watches these files and reloads the
// widgets of that kind. The container is the folder both deliverables share.
#include <QDateTime>
#include <QString>
#include <optional>

namespace ts {

class WidgetCenter {
public:
    // The application group identifier, a setting both deliverables share
    // ($TESSALY_APP_GROUP, else "group.app.tessaly.Tessaly").
    static QString applicationGroupIdentifier();
    // The container folder of an application group (created 0700 when missing);
    // nothing for another group or when the folder cannot be made.
    static std::optional<QString> applicationGroupContainer(const QString& groupIdentifier);

    // Asks the host to reload the timelines of one kind; false when the kind is not a
    // plain name (letters, digits, ".", "_", "-") or the stamp cannot be written.
    static bool reloadTimelines(const QString& kind);
    // The time of the last reload request of a kind; nothing when there was none.
    static std::optional<QDateTime> lastReload(const QString& kind);
    // The file the host watches for a kind.
    static QString stampPath(const QString& kind);

    // Removes the temporary files that writes of the container's files and stamps left
    // when a kill cut them short; answers how many. Only on the thread that writes those
    // files, before or between its writes: a write under way is not told apart.
    static int removeTemporariesOfCutWrites();
};

}  // namespace ts
