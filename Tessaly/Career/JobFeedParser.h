#pragma once
// Readers of the three public job feeds' JSON replies. Each decodes the whole reply
// (a missing or mistyped required key anywhere fails it) and maps the items to listings
// in reply order, leaving out items without an http or https page address. Pure.
#include "Tessaly/Career/JobListing.h"

#include <QByteArray>
#include <QList>
#include <optional>

namespace JobFeedParser {

// Nothing, with the decoding error in `error`, when the reply cannot be read.
std::optional<QList<JobListing>> parseRemotive(const QByteArray& body, QString* error = nullptr);
std::optional<QList<JobListing>> parseArbeitnow(const QByteArray& body, QString* error = nullptr);
std::optional<QList<JobListing>> parseMuse(const QByteArray& body, QString* error = nullptr);

// A description reduced to one line of plain text, at most 600 characters.
QString snippet(const std::optional<QString>& html);
// Plain text made one line (line feeds become spaces), at most 600 characters.
QString snippetLine(QString text);

}  // namespace JobFeedParser
