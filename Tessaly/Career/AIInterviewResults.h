/*
 * Plain value structs that pass between typed fields and ts::GeneratedContent: finished content
 * goes through fromGenerated() of the outer struct, content still being streamed through that of
 * its nested PartiallyGenerated, where every field but the id is optional. A field is spelled out
 * in several places that have to stay in step: the struct, its partial form, both TS_JSON_FIELDS
 * lists and the schema in the .cpp, and for a question also the two hashes.
 */
#pragma once
// Result types for guided generation of interview practice on the device's own model:
// a set of questions for a role, one question, the evaluation of a practised answer and a
// drafted STAR story. Each has its schema, a partial form for streamed answers, and a
// JSON form whose keys are the field names (every key required when read).
#include "System/Foundation/Json.h"
#include "System/LanguageModel/GenerationSchema.h"

#include <QStringList>

struct AIInterviewQuestion {
    QString question;
    QString competency;
    // A question carries no id, so two with the same text and competency are equal and hash alike;
    // a hashed set keeps one of them. The partial form compares its id as well, so there the same
    // text under two ids stays distinct.
    bool operator==(const AIInterviewQuestion&) const = default;

    static ts::GenerationSchema schema();
    ts::GeneratedContent generatedContent() const { return ts::GeneratedContent::of(*this); }
    // Throws ts::GenerationError (decoding failure) for a missing or mistyped property.
    static AIInterviewQuestion fromGenerated(const ts::GeneratedContent& content) {
        return content.decode<AIInterviewQuestion>();
    }

    struct PartiallyGenerated {
        // Not in the TS_JSON_FIELDS list of the partial form, so it is no property of the JSON and
        // the schema does not ask the model for it.
        ts::GenerationID id;
        std::optional<QString> question;
        std::optional<QString> competency;
        bool operator==(const PartiallyGenerated&) const = default;
        static PartiallyGenerated fromGenerated(const ts::GeneratedContent& content) {
            return content.decodePartial<PartiallyGenerated>();
        }
    };
};
TS_JSON_FIELDS(AIInterviewQuestion, question, competency)
TS_JSON_FIELDS(AIInterviewQuestion::PartiallyGenerated, question, competency)
size_t qHash(const AIInterviewQuestion& question, size_t seed = 0);
size_t qHash(const AIInterviewQuestion::PartiallyGenerated& question, size_t seed = 0);

struct AIInterviewQuestionSet {
    QList<AIInterviewQuestion> questions;

    static ts::GenerationSchema schema();
    ts::GeneratedContent generatedContent() const { return ts::GeneratedContent::of(*this); }
    static AIInterviewQuestionSet fromGenerated(const ts::GeneratedContent& content) {
        return content.decode<AIInterviewQuestionSet>();
    }

    struct PartiallyGenerated {
        ts::GenerationID id;
        // Optional on two levels: the list may be absent, and a question in it may still lack its
        // text or competency, so readers check both before showing one.
        std::optional<QList<AIInterviewQuestion::PartiallyGenerated>> questions;
        static PartiallyGenerated fromGenerated(const ts::GeneratedContent& content) {
            return content.decodePartial<PartiallyGenerated>();
        }
    };
};
TS_JSON_FIELDS(AIInterviewQuestionSet, questions)
TS_JSON_FIELDS(AIInterviewQuestionSet::PartiallyGenerated, questions)

struct AIAnswerEvaluation {
    // The schema asks for 1 to 10, but the field itself checks nothing; the 0 of a default-made
    // evaluation lies outside that scale.
    qint64 score = 0;
    QStringList strengths;
    QStringList improvements;
    // May hold the literal marker [metric] where the candidate gave no number, as the schema asks;
    // it is meant to be filled in by the user.
    QString improvedAnswer;

    static ts::GenerationSchema schema();
    ts::GeneratedContent generatedContent() const { return ts::GeneratedContent::of(*this); }
    static AIAnswerEvaluation fromGenerated(const ts::GeneratedContent& content) {
        return content.decode<AIAnswerEvaluation>();
    }

    struct PartiallyGenerated {
        ts::GenerationID id;
        std::optional<qint64> score;
        std::optional<QStringList> strengths;
        std::optional<QStringList> improvements;
        std::optional<QString> improvedAnswer;
        static PartiallyGenerated fromGenerated(const ts::GeneratedContent& content) {
            return content.decodePartial<PartiallyGenerated>();
        }
    };
};
TS_JSON_FIELDS(AIAnswerEvaluation, score, strengths, improvements, improvedAnswer)
TS_JSON_FIELDS(AIAnswerEvaluation::PartiallyGenerated, score, strengths, improvements, improvedAnswer)

struct AISTARDraft {
    QString title;
    QString situation;
    QString task;
    QString action;
    // Like improvedAnswer, may contain [metric] in place of a missing number.
    QString result;
    QStringList skills;

    static ts::GenerationSchema schema();
    ts::GeneratedContent generatedContent() const { return ts::GeneratedContent::of(*this); }
    static AISTARDraft fromGenerated(const ts::GeneratedContent& content) { return content.decode<AISTARDraft>(); }

    struct PartiallyGenerated {
        ts::GenerationID id;
        std::optional<QString> title;
        std::optional<QString> situation;
        std::optional<QString> task;
        std::optional<QString> action;
        std::optional<QString> result;
        std::optional<QStringList> skills;
        static PartiallyGenerated fromGenerated(const ts::GeneratedContent& content) {
            return content.decodePartial<PartiallyGenerated>();
        }
    };
};
TS_JSON_FIELDS(AISTARDraft, title, situation, task, action, result, skills)
TS_JSON_FIELDS(AISTARDraft::PartiallyGenerated, title, situation, task, action, result, skills)
