#pragma once
// Reads the reply of a company's public job-board API (Greenhouse, Lever or Ashby) into
// job listings, in reply order. The whole reply is decoded strictly: a required key
// that is missing or of the wrong type anywhere fails it. A job whose address does not
// parse is left out. Pure; any thread.
#include "Tessaly/Career/JobListing.h"
#include "Tessaly/Sources/SourceResolver.h"

#include <QByteArray>
#include <QList>

namespace JobBoardParser {

// Throws SourceResolver::ResolveError (invalid, with the decoding error) when the reply
// does not have the board's shape.
QList<JobListing> parse(const QByteArray& body, const JobBoard& board);

}  // namespace JobBoardParser
