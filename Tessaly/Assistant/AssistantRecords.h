/*
 * Defines plain value types that do no work of their own beyond a few static lookups. A
 * conversation holds its messages and its attachment by value, and each message holds its created
 * items, suggestion chips and sources, so copying a conversation copies the whole tree. Skills are
 * the exception: records refer to them by id. The TS_JSON_FIELDS lists name the fields for JSON,
 * and the EnumTable specialisations pair each enum value with its text.
 */
#pragma once
// The assistant's records: conversations with their messages, the items and chips a
// reply carries, web sources, attachments, skills, rewrites and the research vocabulary.
#include "System/Foundation/Json.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QUuid>
#include <optional>

// Nothing here enforces the two limits, which equal kMaximumAttachmentName and
// kMaximumAttachmentText in AssistantEngine, so the text must be cut before it is stored.
struct AssistantAttachment {
    QString name;  // at most 120 characters
    QString text;  // at most 24,000 characters
    bool truncated = false;
    bool operator==(const AssistantAttachment&) const = default;
};
// A new member must be added to this list by hand, whereas the defaulted comparison includes it
// automatically. The same holds for the other lists below.
TS_JSON_FIELDS(AssistantAttachment, name, text, truncated)

// An item the assistant created for a message.
struct AssistantActionRecord {
    QUuid id;
    QString kind;  // "task" or "reminder"
    QString title;
    std::optional<QDateTime> date;
    // Separate from id, which belongs to the record itself; kind tells whether this one refers to
    // a task or a reminder.
    QUuid itemID;
    bool undone = false;
    bool operator==(const AssistantActionRecord&) const = default;
};
TS_JSON_FIELDS(AssistantActionRecord, id, kind, title, date, itemID, undone)

// A suggestion chip; it stays after it was accepted.
struct AssistantSuggestion {
    QUuid id;
    QString kind;
    QString title;
    // An offset, not a date: 0 means today and 1 tomorrow, so the resulting day depends on the day
    // it is counted from.
    int daysFromNow = 0;
    // The chat prompt asks for low, medium or high, but a plain string can hold anything, so
    // readers need a fallback.
    QString priority;
    // Because an accepted chip stays in the message, this flag is what tells it from an open one.
    bool created = false;
    bool operator==(const AssistantSuggestion&) const = default;
};
TS_JSON_FIELDS(AssistantSuggestion, id, kind, title, daysFromNow, priority, created)

struct AssistantSourceRef {
    QUuid id;
    QString title;
    QUrl url;
    bool operator==(const AssistantSourceRef&) const = default;
};
TS_JSON_FIELDS(AssistantSourceRef, id, title, url)

struct AssistantMessage {
    enum class Role { user, assistant };
    QUuid id;
    Role role = Role::user;
    QString content;
    std::optional<QString> skillID;
    QDateTime timestamp;
    // Just the name: the document's text is kept once, in the conversation's attachment.
    std::optional<QString> attachmentName;
    QList<AssistantActionRecord> actions;
    QList<AssistantSuggestion> suggestions;
    QList<AssistantSourceRef> sources;
    QStringList followUps;
    std::optional<QString> routeNote;
    // Has three states. Testing the optional itself only asks whether a value is present, so a
    // stored false would pass; use value_or(false) to ask whether the message is an error.
    std::optional<bool> isError;
    bool operator==(const AssistantMessage&) const = default;
};
TS_JSON_FIELDS(AssistantMessage, id, role, content, skillID, timestamp, attachmentName, actions, suggestions, sources,
               followUps, routeNote, isError)

template <>
struct ts::EnumTable<AssistantMessage::Role> {
    using E = AssistantMessage::Role;
    static constexpr std::array cases{EnumCase<E>{E::user, "user"}, EnumCase<E>{E::assistant, "assistant"}};
};

struct AssistantConversation {
    QUuid id;
    QString title;
    QDateTime created;
    QDateTime updated;
    bool pinned = false;
    // Matches the id of defaultSkill(); the same literal is repeated as the default argument of
    // fresh(), so the three belong together.
    QString skillID = QStringLiteral("auto");
    QList<AssistantMessage> messages;
    std::optional<AssistantAttachment> attachment;
    bool operator==(const AssistantConversation&) const = default;

    // A fresh, unsaved conversation.
    static AssistantConversation fresh(const QDateTime& now, QString skillID = QStringLiteral("auto"));
};
TS_JSON_FIELDS(AssistantConversation, id, title, created, updated, pinned, skillID, messages, attachment)

struct AssistantSkill {
    QString id;
    QString title;
    QString icon;
    QString summary;
    // Empty means that the chat system text gets no skill section.
    QString instructions;
    bool writes = false;
    QStringList areas;
    QStringList starters;

    // Leaves out the default skill. The list lives until the program ends, so references to its
    // entries stay valid.
    static const QList<AssistantSkill>& builtIns();
    // The built-in skill with the id; any other id ("auto" included) gives the default skill.
    static AssistantSkill skillForID(const QString& id);
    static const AssistantSkill& defaultSkill();
};

enum class AssistantRewrite { shorter, detailed, formal, friendly, bullets, simpler };
template <>
struct ts::EnumTable<AssistantRewrite> {
    using E = AssistantRewrite;
    static constexpr std::array cases{
        EnumCase<E>{E::shorter, "shorter"},   EnumCase<E>{E::detailed, "detailed"}, EnumCase<E>{E::formal, "formal"},
        EnumCase<E>{E::friendly, "friendly"}, EnumCase<E>{E::bullets, "bullets"},   EnumCase<E>{E::simpler, "simpler"},
    };
};

enum class ResearchDomain { general, news, academic };
template <>
struct ts::EnumTable<ResearchDomain> {
    using E = ResearchDomain;
    static constexpr std::array cases{
        EnumCase<E>{E::general, "general", "General"},
        EnumCase<E>{E::news, "news", "News"},
        EnumCase<E>{E::academic, "academic", "Academic"},
    };
};

// The working form of a source, with the texts an answer can draw on. AssistantSourceRef, which a
// message keeps, has the id, title and address but neither snippet nor content.
struct ResearchSource {
    QUuid id;
    QString title;
    QUrl url;
    QString snippet;
    QString content;  // the page text; empty when not read
    bool operator==(const ResearchSource&) const = default;
};

// A new provider needs a row in the table below and a decision in keyAccount(), whose default
// branch would otherwise give it the shared search key.
enum class WebSearchProvider { brave, bing, serpAPI, googleCSE, newsAPI, arXiv, openAlex };
template <>
struct ts::EnumTable<WebSearchProvider> {
    using E = WebSearchProvider;
    static constexpr std::array cases{
        EnumCase<E>{E::brave, "brave", "Brave Search"},
        EnumCase<E>{E::bing, "bing", "Bing Search"},
        EnumCase<E>{E::serpAPI, "serpAPI", "SerpAPI"},
        EnumCase<E>{E::googleCSE, "googleCSE", "Google Custom Search"},
        EnumCase<E>{E::newsAPI, "newsAPI", "NewsAPI"},
        EnumCase<E>{E::arXiv, "arXiv", "arXiv"},
        EnumCase<E>{E::openAlex, "openAlex", "OpenAlex"},
    };
};

namespace assistant {
// The Keychain account of the provider's key; nothing for the free ones.
std::optional<QString> keyAccount(WebSearchProvider provider);
// Derived from keyAccount() so that the two cannot disagree: arXiv has no account and gives false,
// brave has one and gives true. It says nothing about whether a key has been saved.
inline bool needsKey(WebSearchProvider provider) { return keyAccount(provider).has_value(); }
}  // namespace assistant
