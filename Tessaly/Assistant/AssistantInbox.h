#pragma once
// Carries a question from a link into the assistant: the assistant screen watches
// pendingPrompt and openRequested. A prompt that arrives by link waits for the user:
// the assistant shows it and sends nothing by itself.
#include <QObject>
#include <QUrl>
#include <optional>

class AssistantInbox : public QObject {
    Q_OBJECT
public:
    static AssistantInbox& shared();
    explicit AssistantInbox(QObject* parent = nullptr);

    static constexpr qsizetype kMaximumPromptLength = 1000;

    std::optional<QString> pendingPrompt() const { return m_pendingPrompt; }
    bool openRequested() const { return m_openRequested; }
    void setPendingPrompt(std::optional<QString> prompt);
    void setOpenRequested(bool requested);

    // A link of an accepted scheme with the host "assistant" or "ai" (any case): keeps the
    // first "q" item, trimmed and cut to 1,000 characters, when it is not empty, asks for
    // the assistant and returns true. Any other link changes nothing and returns false.
    bool handle(const QUrl& url);

Q_SIGNALS:
    void changed();

private:
    std::optional<QString> m_pendingPrompt;
    bool m_openRequested = false;
};
