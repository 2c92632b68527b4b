/*
 * Aborts on the first listing that breaks a rule, which the fuzzer reports as a crash; an empty
 * list passes.
 */
#pragma once
// What every listing from a feed reader must satisfy.
#include "System/Foundation/Text.h"
#include "Tessaly/Career/JobListing.h"

#include <cstdlib>

namespace fuzz {

inline void checkListings(const QList<JobListing>& listings) {
    for (const JobListing& listing : listings) {
        const QString scheme = listing.url.scheme();
        if (scheme != u"http" && scheme != u"https") std::abort();
        if (listing.snippet.contains(u'\n') || ts::graphemeCount(listing.snippet) > 600) std::abort();
        const auto bytes = ts::json::encode(listing);
        if (!bytes) std::abort();
        const auto back = ts::json::decode<JobListing>(*bytes);
        // Compares the id alone, so other fields may change in the round trip without stopping the
        // run.
        if (!back || back->id != listing.id) std::abort();
    }
}

}  // namespace fuzz
