// Hand-off links from outside on arbitrary text. A link that reads as a hand-off keeps
// within the limits: at most 50 items, titles and notes and the source cut to size.
#include "System/Foundation/Text.h"
#include "Tessaly/Navigation/IncomingHandoff.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    for (const QUrl& url : {QUrl(text), QUrl(QStringLiteral("tessaly://task?") + text),
                            QUrl(QStringLiteral("tessaly://tasks?items=") + text)}) {
        const std::optional<IncomingHandoff> handoff = IncomingHandoff::fromUrl(url);
        if (!handoff) continue;
        if (handoff->items.isEmpty() || handoff->items.size() > IncomingHandoff::kMaximumItems) std::abort();
        for (const IncomingHandoff::Item& item : handoff->items) {
            if (item.title.trimmed().isEmpty() || ts::graphemeCount(item.title) > IncomingHandoff::kMaximumTitle)
                std::abort();
            if (item.notes && ts::graphemeCount(*item.notes) > IncomingHandoff::kMaximumNotes) std::abort();
            (void)IncomingHandoff::dueDate(item.due);
        }
        if (handoff->source && ts::graphemeCount(*handoff->source) > IncomingHandoff::kMaximumSource) std::abort();
    }
    return 0;
}
