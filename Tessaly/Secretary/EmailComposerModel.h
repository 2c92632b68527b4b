#pragma once
// The e-mail composer's and the AI e-mail assistant's state apart from their widgets:
// the enabling rules, the draft that "Save Draft" stores, the "mailto:" link of "Send
// via Mail", the items shared when no mail program takes the link, and the assistant's
// one-way progress from a description to a generated text.
#include "Tessaly/Documents/TSFileManager.h"
#include "Tessaly/Secretary/SecretaryRecords.h"

#include <QUrl>
#include <QVariant>

namespace secretary {

// Each character other than ASCII letters and digits and - . _ ~ ! $ ' ( ) * + , ; : @
// as its UTF-8 bytes in "%XX" form (upper-case hex).
QByteArray mailPercentEncoded(const QString& text);
// "mailto:" + to + "?subject=" + subject + "&body=" + body, each part encoded.
QByteArray mailtoLink(const QString& to, const QString& subject, const QString& body);

}  // namespace secretary

struct EmailComposerState {
    QString to;
    QString subject;
    QString emailBody;
    EmailTone tone = EmailTone::professional;
    QList<ManagedDocument> attachedDocs;

    // Plain emptiness, not trimmed.
    bool canSave() const { return !to.isEmpty() && !subject.isEmpty(); }
    bool showsSend() const { return canSave(); }
    EmailDraft build(const QDateTime& now) const;
    // The link of "Send via Mail"; nothing when it does not form a URL.
    std::optional<QUrl> mailLink() const;
    // What the share fallback offers: the body text, then the file of each attachment that
    // still exists inside `importedFolder`.
    QVariantList shareItems(const QString& importedFolder) const;

    // Appends a document unless one with its id is attached already.
    void attach(const ManagedDocument& document);
    // Removes every attachment with the id.
    void detach(const QUuid& id);
};

// The AI e-mail assistant: "Generate" while there is no generated text, "Use This" once
// there is one. A failure is kept apart from the text, so it can never replace the body,
// and "Generate" stays for another try.
struct EmailAssistState {
    QString context;
    bool isGenerating = false;
    QString preview;  // a generated text only
    QString error;    // "Failed to generate: " and the reason, shown apart

    bool showsUseThis() const { return !preview.isEmpty(); }
    bool canGenerate() const { return !context.isEmpty() && !isGenerating; }
    // Marks a request as running; false (nothing changes) while one runs or there is no description.
    bool begin();
    void succeed(const QString& text);
    void fail(const QString& reason);
};
