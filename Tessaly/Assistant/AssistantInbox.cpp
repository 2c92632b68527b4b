/*
 * Holds at most one waiting prompt and one open request for the assistant screen; a later prompt
 * replaces an earlier one. Links enter through handle(), which updates the fields directly and
 * emits changed() once, while the two setters each emit for their own field.
 */
#include "Tessaly/Assistant/AssistantInbox.h"

#include "System/Foundation/Text.h"
#include "Tessaly/Navigation/IncomingHandoff.h"

#include <QUrlQuery>

AssistantInbox& AssistantInbox::shared() {
    static AssistantInbox* instance = new AssistantInbox;
    return *instance;
}

AssistantInbox::AssistantInbox(QObject* parent) : QObject(parent) {}

void AssistantInbox::setPendingPrompt(std::optional<QString> prompt) {
    m_pendingPrompt = std::move(prompt);
    Q_EMIT changed();
}

void AssistantInbox::setOpenRequested(bool requested) {
    m_openRequested = requested;
    Q_EMIT changed();
}

bool AssistantInbox::handle(const QUrl& url) {
    if (!IncomingHandoff::acceptsScheme(url.scheme())) return false;
    const QString host = url.host().toLower();
    if (host != u"assistant" && host != u"ai") return false;
    QString question;
    const QUrlQuery query(url);
    for (const auto& [name, value] : query.queryItems(QUrl::FullyDecoded)) {
        if (name == u"q") {
            question = value;
            break;
        }
    }
    // Trimming comes before the cut, so blanks around the question use up none of the limit. A
    // question of blanks only ends up empty: an earlier prompt then stays, and the assistant is
    // still asked to open.
    question = ts::graphemePrefix(question.trimmed(), kMaximumPromptLength);
    if (!question.isEmpty()) m_pendingPrompt = question;
    m_openRequested = true;
    Q_EMIT changed();
    return true;
}

#include "moc_AssistantInbox.cpp"
