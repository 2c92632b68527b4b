/*
 * Moves model answers between ts::GeneratedContent and plain structs: fromGenerated decodes a
 * finished answer, generatedContent turns a struct back into content, and schema() gives the shape
 * to ask for. Each result type nests a PartiallyGenerated with the same fields as optionals plus a
 * GenerationID, and types that hold lists of structs hold lists of partial elements there. The
 * names in TS_JSON_FIELDS are kept apart from the members, so a new field has to go into the
 * struct, its partial form, both field lists and the schema.
 */
#pragma once
// Result types for guided generation on the device's own model: a brief of one document,
// the action items a document states, and a report on what changed between two versions.
// Each has its schema, a partial form for streamed answers, and a JSON form whose keys
// are the field names (every key required when read).
#include "System/Foundation/Json.h"
#include "System/LanguageModel/GenerationSchema.h"

#include <QStringList>

// Text and lists of text throughout, so a default-built brief is simply empty. An empty list here
// cannot be told from one that was not filled in; the partial form keeps that difference.
struct AIDocumentBrief {
    QString documentType;
    QString summary;
    QStringList keyPoints;
    QStringList parties;
    QStringList keyFacts;
    QStringList risks;

    static ts::GenerationSchema schema();
    ts::GeneratedContent generatedContent() const { return ts::GeneratedContent::of(*this); }
    // Throws ts::GenerationError (decoding failure) for a missing or mistyped property.
    static AIDocumentBrief fromGenerated(const ts::GeneratedContent& content) {
        return content.decode<AIDocumentBrief>();
    }

    struct PartiallyGenerated {
        // Left out of the field list below, so the id is not one of the JSON keys of the partial
        // form.
        ts::GenerationID id;
        // An empty optional means the property is absent so far; one that holds a value may still
        // hold an empty string.
        std::optional<QString> documentType;
        std::optional<QString> summary;
        std::optional<QStringList> keyPoints;
        std::optional<QStringList> parties;
        std::optional<QStringList> keyFacts;
        std::optional<QStringList> risks;
        static PartiallyGenerated fromGenerated(const ts::GeneratedContent& content) {
            return content.decodePartial<PartiallyGenerated>();
        }
    };
};
TS_JSON_FIELDS(AIDocumentBrief, documentType, summary, keyPoints, parties, keyFacts, risks)
TS_JSON_FIELDS(AIDocumentBrief::PartiallyGenerated, documentType, summary, keyPoints, parties, keyFacts, risks)

struct AIDocumentAction {
    QString title;
    QString owner;
    // Plain text, not a date, so sorting by it follows characters: "10 May" comes before "9 May".
    QString due;
    // Needs the initialiser because a bare integer member would start indeterminate; 0 is what a
    // default-built action holds.
    qint64 page = 0;
    QString priority;
    // Compares all five fields, so two actions that differ only in page, say 3 and 4, are
    // different values.
    bool operator==(const AIDocumentAction&) const = default;

    static ts::GenerationSchema schema();
    ts::GeneratedContent generatedContent() const { return ts::GeneratedContent::of(*this); }
    static AIDocumentAction fromGenerated(const ts::GeneratedContent& content) {
        return content.decode<AIDocumentAction>();
    }

    struct PartiallyGenerated {
        ts::GenerationID id;
        std::optional<QString> title;
        std::optional<QString> owner;
        std::optional<QString> due;
        std::optional<qint64> page;
        std::optional<QString> priority;
        // Takes in the id as well, so partial actions with the same text but different ids are
        // unequal.
        bool operator==(const PartiallyGenerated&) const = default;
        static PartiallyGenerated fromGenerated(const ts::GeneratedContent& content) {
            return content.decodePartial<PartiallyGenerated>();
        }
    };
};
TS_JSON_FIELDS(AIDocumentAction, title, owner, due, page, priority)
TS_JSON_FIELDS(AIDocumentAction::PartiallyGenerated, title, owner, due, page, priority)
size_t qHash(const AIDocumentAction& action, size_t seed = 0);
// Both overloads have to agree with the comparisons above: equal values must hash alike, or QSet
// and QHash lookups miss entries. Leaving a compared field out of the hash is allowed; hashing one
// that is not compared is not.
size_t qHash(const AIDocumentAction::PartiallyGenerated& action, size_t seed = 0);

struct AIDocumentActions {
    QList<AIDocumentAction> actions;

    static ts::GenerationSchema schema();
    ts::GeneratedContent generatedContent() const { return ts::GeneratedContent::of(*this); }
    static AIDocumentActions fromGenerated(const ts::GeneratedContent& content) {
        return content.decode<AIDocumentActions>();
    }

    struct PartiallyGenerated {
        ts::GenerationID id;
        // Holds partial elements because the last action of a growing list may have a title but no
        // owner yet.
        std::optional<QList<AIDocumentAction::PartiallyGenerated>> actions;
        static PartiallyGenerated fromGenerated(const ts::GeneratedContent& content) {
            return content.decodePartial<PartiallyGenerated>();
        }
    };
};
TS_JSON_FIELDS(AIDocumentActions, actions)
TS_JSON_FIELDS(AIDocumentActions::PartiallyGenerated, actions)

struct AIMaterialChange {
    QString change;
    QString impact;
    QString severity;
    // Severity counts too, so the same change rated differently is a second value.
    bool operator==(const AIMaterialChange&) const = default;

    static ts::GenerationSchema schema();
    ts::GeneratedContent generatedContent() const { return ts::GeneratedContent::of(*this); }
    static AIMaterialChange fromGenerated(const ts::GeneratedContent& content) {
        return content.decode<AIMaterialChange>();
    }

    struct PartiallyGenerated {
        ts::GenerationID id;
        std::optional<QString> change;
        std::optional<QString> impact;
        std::optional<QString> severity;
        bool operator==(const PartiallyGenerated&) const = default;
        static PartiallyGenerated fromGenerated(const ts::GeneratedContent& content) {
            return content.decodePartial<PartiallyGenerated>();
        }
    };
};
TS_JSON_FIELDS(AIMaterialChange, change, impact, severity)
TS_JSON_FIELDS(AIMaterialChange::PartiallyGenerated, change, impact, severity)
size_t qHash(const AIMaterialChange& change, size_t seed = 0);
size_t qHash(const AIMaterialChange::PartiallyGenerated& change, size_t seed = 0);

struct AIComparisonReport {
    QString summary;
    QList<AIMaterialChange> changes;
    QStringList recommendations;

    static ts::GenerationSchema schema();
    ts::GeneratedContent generatedContent() const { return ts::GeneratedContent::of(*this); }
    static AIComparisonReport fromGenerated(const ts::GeneratedContent& content) {
        return content.decode<AIComparisonReport>();
    }

    struct PartiallyGenerated {
        ts::GenerationID id;
        std::optional<QString> summary;
        // Three states are possible: no list yet, a list that is present but empty, and a list
        // whose elements may themselves be incomplete.
        std::optional<QList<AIMaterialChange::PartiallyGenerated>> changes;
        std::optional<QStringList> recommendations;
        static PartiallyGenerated fromGenerated(const ts::GeneratedContent& content) {
            return content.decodePartial<PartiallyGenerated>();
        }
    };
};
TS_JSON_FIELDS(AIComparisonReport, summary, changes, recommendations)
TS_JSON_FIELDS(AIComparisonReport::PartiallyGenerated, summary, changes, recommendations)
