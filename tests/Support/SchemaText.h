#pragma once
// A generation schema as short texts, for comparing with an expected list.
#include "System/LanguageModel/GenerationSchema.h"

#include <QStringList>

namespace ts::test {

// "name: guide" for every guided property of a schema, in order.
inline QStringList schemaGuides(const ts::GenerationSchema& schema) {
    QStringList out;
    for (const auto& p : schema.properties)
        for (const ts::GenerationGuide& g : p.guides) {
            using K = ts::GenerationGuide::Kind;
            switch (g.kind) {
            case K::countRange: out << QStringLiteral("%1: %2..%3").arg(p.name).arg(g.minimum).arg(g.maximum); break;
            case K::maximumCount: out << QStringLiteral("%1: <=%2").arg(p.name).arg(g.maximum); break;
            case K::integerRange: out << QStringLiteral("%1: %2-%3").arg(p.name).arg(g.minimum).arg(g.maximum); break;
            case K::anyOf: out << p.name + QStringLiteral(": ") + g.choices.join(u'|'); break;
            }
        }
    return out;
}

inline QStringList schemaPropertyNames(const ts::GenerationSchema& schema) {
    QStringList out;
    for (const auto& p : schema.properties) out << p.name;
    return out;
}

}  // namespace ts::test
