// The feed parser on arbitrary bytes, and the feed date reader on arbitrary text. Every
// entry must have a title and a one-line summary of at most 400 characters; the feed's
// address changes where links point, never which entries there are.
#include "System/Foundation/Text.h"
#include "Tessaly/Sources/FeedParser.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const FeedParser::Result plain = FeedParser::read(bytes);
    const FeedParser::Result based = FeedParser::read(bytes, QUrl(QStringLiteral("https://feeds.example/a/feed.xml")));
    if (plain.complete != based.complete || plain.entries.size() != based.entries.size()) std::abort();
    for (qsizetype i = 0; i < based.entries.size(); ++i) {
        const FeedParser::Entry& entry = based.entries[i];
        if (entry.id != plain.entries[i].id) std::abort();
        if (entry.title.isEmpty()) std::abort();
        if (entry.summary.contains(u'\n') || ts::graphemeCount(entry.summary) > 400) std::abort();
        if (entry.date && !entry.date->isValid()) std::abort();
    }
    const auto date = FeedParser::date(QString::fromUtf8(bytes));
    if (date && !date->isValid()) std::abort();
    return 0;
}
