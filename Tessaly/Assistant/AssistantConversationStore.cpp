/*
 * Keeps the conversation list sorted in memory and stores it as one encoded value. upsert, delete,
 * pin and rename change the list, emit changed() and then save, while setConversations() leaves
 * saving to its caller. load() replaces the list with the stored one, at construction and again
 * when the protected store calls the reloader.
 */
#include "Tessaly/Assistant/AssistantConversationStore.h"

#include "System/Foundation/Text.h"
#include "Tessaly/Assistant/AssistantText.h"
#include "Tessaly/Platform/StoredValue.h"

#include <QPointer>
#include <algorithm>

namespace {

// The sort is stable, so conversations with the same pin state and time keep their order; upsert()
// prepends new ones, which puts them ahead of equals.
void sortConversations(QList<AssistantConversation>& list) {
    std::stable_sort(list.begin(), list.end(), [](const auto& a, const auto& b) {
        if (a.pinned != b.pinned) return a.pinned;
        return a.updated > b.updated;
    });
}

}  // namespace

AssistantConversationStore& AssistantConversationStore::shared() {
    static auto* instance = new AssistantConversationStore(&SecureStore::shared());
    return *instance;
}

AssistantConversationStore::AssistantConversationStore(SecureStore* store, QObject* parent)
    : QObject(parent), m_store(store) {
    load();
    if (m_store)
        m_store->registerReloader([self = QPointer<AssistantConversationStore>(this)] {
            // The protected store holds this callback and can call it after this object is gone,
            // hence the guarded pointer.
            if (self) self->load();
        });
}

void AssistantConversationStore::load() {
    if (!m_store) return;
    auto saved = loadStoredValue<QList<AssistantConversation>>(storeKey, *m_store);
    m_conversations = saved.value_or(QList<AssistantConversation>{});
    sort();
    Q_EMIT changed();
}

void AssistantConversationStore::save() {
    if (!m_store) return;
    // If encoding fails, the value stored earlier stays as it was.
    if (const auto bytes = ts::json::encode(m_conversations)) m_store->setData(*bytes, storeKey);
}

void AssistantConversationStore::sort() { sortConversations(m_conversations); }

void AssistantConversationStore::setConversations(QList<AssistantConversation> conversations) {
    m_conversations = std::move(conversations);
    sort();
    Q_EMIT changed();
}

std::optional<AssistantConversation> AssistantConversationStore::conversation(const QUuid& id) const {
    for (const auto& c : m_conversations)
        if (c.id == id) return c;
    return std::nullopt;
}

void AssistantConversationStore::upsert(AssistantConversation conversation) {
    // Keeps the newest: of 205 messages, mid(5) drops the first five. The cut comes before the
    // title, so the title is taken from a message that is kept.
    if (conversation.messages.size() > kMaximumMessages)
        conversation.messages = conversation.messages.mid(conversation.messages.size() - kMaximumMessages);
    if (conversation.title.isEmpty()) {
        for (const auto& m : std::as_const(conversation.messages))
            if (m.role == AssistantMessage::Role::user) {
                conversation.title = assistantTitleFromText(m.content);
                break;
            }
    }
    const auto it = std::find_if(m_conversations.begin(), m_conversations.end(),
                                 [&](const auto& c) { return c.id == conversation.id; });
    if (it != m_conversations.end())
        *it = std::move(conversation);
    else
        m_conversations.prepend(std::move(conversation));
    // Has to come before the trimming, which walks from the end, where the oldest unpinned ones
    // now are. With 62 conversations, 3 of them pinned, the last two go; with 61 pinned and no
    // others, none goes and the list stays above the limit.
    sort();
    // Drop the oldest unpinned ones beyond the limit.
    for (qsizetype i = m_conversations.size() - 1; i >= 0 && m_conversations.size() > kMaximumConversations; --i)
        if (!m_conversations[i].pinned) m_conversations.removeAt(i);
    Q_EMIT changed();
    save();
}

void AssistantConversationStore::deleteConversation(const QUuid& id) {
    m_conversations.removeIf([&](const auto& c) { return c.id == id; });
    Q_EMIT changed();
    save();
}

void AssistantConversationStore::togglePin(const QUuid& id) {
    for (auto& c : m_conversations)
        if (c.id == id) c.pinned = !c.pinned;
    sort();
    Q_EMIT changed();
    save();
}

void AssistantConversationStore::rename(const QUuid& id, const QString& title) {
    const QString trimmed = title.trimmed();
    if (trimmed.isEmpty()) return;
    for (auto& c : m_conversations)
        if (c.id == id) c.title = ts::graphemePrefix(trimmed, kMaximumTitleLength);
    Q_EMIT changed();
    save();
}

QList<AssistantConversation> searchConversations(QList<AssistantConversation> conversations, const QString& search) {
    sortConversations(conversations);
    const QStringList words = search.toLower().split(u' ', Qt::SkipEmptyParts);
    if (words.isEmpty()) return conversations;
    QList<AssistantConversation> found;
    for (const auto& c : std::as_const(conversations)) {
        QStringList texts;
        for (const auto& m : c.messages) texts << m.content;
        const QString haystack = (c.title + u' ' + texts.join(u' ')).toLower();
        // Words match anywhere in the text, so "plan" also finds "planning", and one word may be
        // in the title while another is in a message.
        if (std::all_of(words.begin(), words.end(), [&](const QString& w) { return haystack.contains(w); })) found << c;
    }
    return found;
}

#include "moc_AssistantConversationStore.cpp"
