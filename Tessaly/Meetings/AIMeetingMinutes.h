/*
 * Each type gives out its schema for the request and decodes the content that comes back:
 * fromGenerated() of the type itself takes a finished answer, and the one of its
 * PartiallyGenerated takes an answer still being streamed. The field lists after each type name
 * the members that its JSON form carries.
 */
#pragma once
// Result types for generating a meeting's minutes from its transcript on the device's
// own model: the minutes and their action items, with schemas, partial forms for
// streamed answers, and a JSON form shared with MeetingMinutes (every key required).
#include "System/Foundation/Json.h"
#include "System/LanguageModel/GenerationSchema.h"

#include <QStringList>

struct AIMeetingAction {
    QString task;
    QString owner;
    // Free text, not a date type: it may hold 2025-03-14, a phrase such as Friday, or nothing, so
    // code that needs a date must cope with all three.
    QString due;
    bool operator==(const AIMeetingAction&) const = default;

    static ts::GenerationSchema schema();
    ts::GeneratedContent generatedContent() const { return ts::GeneratedContent::of(*this); }
    // Throws ts::GenerationError (decoding failure) for a missing or mistyped property.
    static AIMeetingAction fromGenerated(const ts::GeneratedContent& content) {
        return content.decode<AIMeetingAction>();
    }

    // An unset member means the property has not come yet, while a set but empty owner means that
    // none was stated.
    struct PartiallyGenerated {
        // Takes part in equality but is left out of the JSON field list, so it is not one of the
        // content's properties.
        ts::GenerationID id;
        std::optional<QString> task;
        std::optional<QString> owner;
        std::optional<QString> due;
        bool operator==(const PartiallyGenerated&) const = default;
        static PartiallyGenerated fromGenerated(const ts::GeneratedContent& content) {
            return content.decodePartial<PartiallyGenerated>();
        }
    };
};
TS_JSON_FIELDS(AIMeetingAction, task, owner, due)
TS_JSON_FIELDS(AIMeetingAction::PartiallyGenerated, task, owner, due)
size_t qHash(const AIMeetingAction& action, size_t seed = 0);
size_t qHash(const AIMeetingAction::PartiallyGenerated& action, size_t seed = 0);

struct AIMeetingMinutes {
    QString title;
    QString summary;
    QStringList attendees;
    QStringList keyPoints;
    QStringList decisions;
    QList<AIMeetingAction> actionItems;
    QStringList openQuestions;
    QStringList nextSteps;

    static ts::GenerationSchema schema();
    ts::GeneratedContent generatedContent() const { return ts::GeneratedContent::of(*this); }
    static AIMeetingMinutes fromGenerated(const ts::GeneratedContent& content) {
        return content.decode<AIMeetingMinutes>();
    }

    // Unlike the partial action, this type declares no equality, so two partial minutes can't be
    // compared with ==.
    struct PartiallyGenerated {
        ts::GenerationID id;
        std::optional<QString> title;
        std::optional<QString> summary;
        std::optional<QStringList> attendees;
        std::optional<QStringList> keyPoints;
        std::optional<QStringList> decisions;
        // Holds partial actions because the last one may still lack its owner or due date while
        // those before it are complete.
        std::optional<QList<AIMeetingAction::PartiallyGenerated>> actionItems;
        std::optional<QStringList> openQuestions;
        std::optional<QStringList> nextSteps;
        static PartiallyGenerated fromGenerated(const ts::GeneratedContent& content) {
            return content.decodePartial<PartiallyGenerated>();
        }
    };
};
TS_JSON_FIELDS(AIMeetingMinutes, title, summary, attendees, keyPoints, decisions, actionItems, openQuestions, nextSteps)
TS_JSON_FIELDS(AIMeetingMinutes::PartiallyGenerated, title, summary, attendees, keyPoints, decisions, actionItems,
               openQuestions, nextSteps)
