#pragma once
// The saved assistant conversations, kept in the protected store under
// "assistant_conversations_v1": pinned first, then most recently updated; at most 60
// (pinned ones always stay), each with its last 200 messages.
#include "Tessaly/Assistant/AssistantRecords.h"

#include <QObject>

class SecureStore;

class AssistantConversationStore : public QObject {
    Q_OBJECT
public:
    inline static const QString storeKey = QStringLiteral("assistant_conversations_v1");
    static constexpr int kMaximumConversations = 60;
    static constexpr int kMaximumMessages = 200;
    static constexpr int kMaximumTitleLength = 80;

    static AssistantConversationStore& shared();
    // A store on the protected store; without one it keeps conversations in memory only.
    explicit AssistantConversationStore(SecureStore* store, QObject* parent = nullptr);

    const QList<AssistantConversation>& conversations() const { return m_conversations; }
    // Replaces the list (the list screen's "delete all" sets it empty, then saves).
    void setConversations(QList<AssistantConversation> conversations);
    std::optional<AssistantConversation> conversation(const QUuid& id) const;

    // Stores the conversation (its last 200 messages; an untitled one gets a title from
    // its first user message), keeps at most 60, sorts and saves.
    void upsert(AssistantConversation conversation);
    void deleteConversation(const QUuid& id);
    void togglePin(const QUuid& id);
    // Trimmed; empty changes nothing; the first 80 characters become the title.
    void rename(const QUuid& id, const QString& title);

    void save();
    void load();

Q_SIGNALS:
    void changed();

private:
    void sort();
    SecureStore* m_store;
    QList<AssistantConversation> m_conversations;
};

// Pinned first, newest first; with search words only the conversations whose title and
// message texts contain every word (case-insensitive).
QList<AssistantConversation> searchConversations(QList<AssistantConversation> conversations, const QString& search);
