// The feed parser on arbitrary bytes, and the feed date reader on arbitrary text. Every
// entry must have a title and a one-line summary of at most 400 characters.
#include "System/Foundation/Text.h"
#include "Tessaly/Sources/FeedParser.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    for (const FeedParser::Entry& entry : FeedParser::parse(bytes)) {
        if (entry.title.isEmpty()) std::abort();
        if (entry.summary.contains(u'\n') || ts::graphemeCount(entry.summary) > 400) std::abort();
        if (entry.date && !entry.date->isValid()) std::abort();
    }
    const auto date = FeedParser::date(QString::fromUtf8(bytes));
    if (date && !date->isValid()) std::abort();
    return 0;
}
