// The job-board parser on arbitrary bytes for each of the three boards. A reply either
// fails with the subsystem's error or gives listings with the board's id prefix and a
// one-line snippet that survive the stored JSON form.
#include "System/Foundation/Text.h"
#include "Tessaly/Sources/JobBoardParser.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    // The first byte picks the board.
    const JobBoard boards[] = {JobBoard::greenhouse("acme-labs"), JobBoard::lever("acme", false),
                               JobBoard::ashby("acme")};
    const char* prefixes[] = {"gh-", "lever-", "ashby-"};
    const int which = data[0] % 3;
    const QByteArray body(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1));
    try {
        for (const JobListing& listing : JobBoardParser::parse(body, boards[which])) {
            if (!listing.id.startsWith(QLatin1String(prefixes[which])) || !listing.url.isValid()) std::abort();
            if (listing.snippet.contains(u'\n') || ts::graphemeCount(listing.snippet) > 600) std::abort();
            const auto bytes = ts::json::encode(listing);
            if (!bytes) std::abort();
            const auto back = ts::json::decode<JobListing>(*bytes);
            if (!back || back->id != listing.id) std::abort();
        }
    } catch (const SourceResolver::ResolveError&) {}
    return 0;
}
