// The share link reader on arbitrary links: it never fails, and what it returns keeps the
// limits of the reader.
#include "Tessaly/Organizer/OrganizerShareLink.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const QDateTime now(QDate(2025, 3, 3), QTime(10, 0), Qt::UTC);
    for (const QUrl& url : {QUrl(text), QUrl(QStringLiteral("tessaly://list?d=") + text),
                            QUrl(QStringLiteral("tessaly://chores?d=") + text)}) {
        const auto share = OrganizerShareLink::parse(url, now);
        if (!share) continue;
        if (url.toString(QUrl::FullyEncoded).size() > OrganizerShareLink::maxLinkLength) std::abort();
        if (const auto* list = std::get_if<OrganizerList>(&share->value)) {
            if (list->name.isEmpty() || list->items.size() > 200) std::abort();
            for (const auto& item : list->items)
                if (item.text.isEmpty()) std::abort();
        } else {
            const auto& roster = std::get<SharedImport::Chores>(share->value);
            if (roster.chores.isEmpty() || roster.chores.size() > 200 || roster.members.size() > 20) std::abort();
            for (const Chore& chore : roster.chores) {
                if (chore.title.isEmpty() || chore.points < 1 || chore.points > 5) std::abort();
                for (const QString& who : chore.assignees)
                    if (!roster.members.contains(who)) std::abort();
            }
        }
        // What was read writes out again, within the limit or not at all.
        if (const auto* list = std::get_if<OrganizerList>(&share->value)) OrganizerShareLink::listLink(*list);
    }
    return 0;
}
