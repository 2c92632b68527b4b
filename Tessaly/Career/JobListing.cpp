#include "Tessaly/Career/JobListing.h"

size_t qHash(const JobListing& l, size_t seed) {
    // The date adds its presence, then its value.
    seed = qHashMulti(seed, l.id, l.title, l.company, l.location, l.url, l.source, l.publishedAt.has_value());
    if (l.publishedAt) seed = qHash(*l.publishedAt, seed);
    return qHashMulti(seed, l.tags, l.salary, l.isRemote, l.snippet, l.matchScore, l.matchedSkills);
}
