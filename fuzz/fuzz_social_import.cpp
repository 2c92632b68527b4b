// The data-download readers on arbitrary bytes: the JSON walk (as a .json and a .js
// file), the CSV reader and exports, and date texts. Activities keep to the text
// length and the per-file cap.
#include "System/Foundation/Text.h"
#include "Tessaly/Connections/SocialImport.h"

#include <cstdint>
#include <cstdlib>

namespace {

void check(const QList<SocialActivity>& activities) {
    if (activities.size() > SocialImport::kActivityCap) std::abort();
    for (const SocialActivity& activity : activities) {
        if (!activity.date.isValid()) std::abort();
        if (activity.text && ts::graphemeCount(*activity.text) > SocialImport::kTextLength) std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const SocialPlatform platform = SocialPlatform::instagram;
    check(SocialImport::parseFile(QStringLiteral("messages/inbox/message_1.json"), bytes, platform));
    check(SocialImport::parseFile(QStringLiteral("data/tweets.js"), bytes, platform));
    check(SocialImport::parseFile(QStringLiteral("Connections.csv"), bytes, platform));
    const QString text = QString::fromUtf8(bytes);
    for (const QStringList& row : SocialImport::readCSV(text))
        if (row.isEmpty()) std::abort();
    if (const std::optional<QDateTime> date = SocialImport::parseDate(text); date && !date->isValid()) std::abort();
    (void)SocialImport::repairMojibake(text);
    return 0;
}
