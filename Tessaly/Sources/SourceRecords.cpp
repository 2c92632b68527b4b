/*
 * Hashes source kinds for use in sets and joins the parts of item ids.
 */
#include "Tessaly/Sources/SourceRecords.h"

#include <QHashFunctions>

size_t qHash(SourceKind kind, size_t seed) { return qHash(static_cast<int>(kind), seed); }

QString sourceItemID(const QUuid& sourceID, const QString& key) { return ts::json::uuidText(sourceID) + u'|' + key; }
