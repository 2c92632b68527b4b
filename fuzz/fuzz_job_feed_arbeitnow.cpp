// The Arbeitnow job feed reader on arbitrary bytes. Every listing it returns must have a
// web page address and a one-line snippet, and must survive the stored JSON form.
#include "Tessaly/Career/JobFeedParser.h"
#include "fuzz/JobFeedCheck.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto listings =
        JobFeedParser::parseArbeitnow(QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    if (listings) fuzz::checkListings(*listings);
    return 0;
}
