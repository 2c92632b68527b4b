/*
 * Turns the composer's fields into a draft, a mail link or share items, and tracks one assistant
 * request at a time. The link is built from encoded bytes and then parsed, so encoding has to come
 * first. A request may start only after begin() returns true, and succeed() or fail() must follow,
 * because begin() refuses while the running flag is set.
 */
#include "Tessaly/Secretary/EmailComposerModel.h"

#include "Tessaly/Secretary/SecretaryForms.h"

#include <QFileInfo>

namespace secretary {

// The characters & = ? # and % are encoded too, so typed text cannot end a field of the link
// early: Q&A becomes Q%26A.
QByteArray mailPercentEncoded(const QString& text) {
    // The unreserved characters stay by default; these stay in addition.
    return text.toUtf8().toPercentEncoding(QByteArrayLiteral("!$'()*+,;:@"));
}

QByteArray mailtoLink(const QString& to, const QString& subject, const QString& body) {
    return QByteArrayLiteral("mailto:") + mailPercentEncoded(to) + QByteArrayLiteral("?subject=") +
           mailPercentEncoded(subject) + QByteArrayLiteral("&body=") + mailPercentEncoded(body);
}

}  // namespace secretary

EmailDraft EmailComposerState::build(const QDateTime& now) const {
    EmailDraft d;
    d.id = QUuid::createUuid();
    // The draft stores separate recipients, while mailLink() passes the typed line on whole,
    // commas included.
    d.to = secretary::splitCommaList(to);
    d.subject = subject;
    d.body = emailBody;
    d.tone = tone;
    d.status = DraftStatus::draft;
    d.createdAt = now;
    d.updatedAt = now;
    return d;
}

std::optional<QUrl> EmailComposerState::mailLink() const {
    const QUrl url = QUrl::fromEncoded(secretary::mailtoLink(to, subject, emailBody), QUrl::StrictMode);
    if (!url.isValid()) return std::nullopt;
    return url;
}

QVariantList EmailComposerState::shareItems(const QString& importedFolder) const {
    QVariantList items{emailBody};
    for (const ManagedDocument& d : attachedDocs) {
        const auto path = TSFileManager::fileInFolder(importedFolder, d.relativePath);
        if (path && QFileInfo(*path).isFile()) items << QUrl::fromLocalFile(*path);
    }
    return items;
}

void EmailComposerState::attach(const ManagedDocument& document) {
    for (const ManagedDocument& d : attachedDocs)
        if (d.id == document.id) return;
    attachedDocs << document;
}

void EmailComposerState::detach(const QUuid& id) {
    attachedDocs.removeIf([&](const ManagedDocument& d) { return d.id == id; });
}

bool EmailAssistState::begin() {
    if (!canGenerate()) return false;
    isGenerating = true;
    error.clear();
    return true;
}

void EmailAssistState::succeed(const QString& text) {
    isGenerating = false;
    preview = text;
}

// The preview is left alone, so a text generated earlier survives a failed retry.
void EmailAssistState::fail(const QString& reason) {
    isGenerating = false;
    error = QStringLiteral("Failed to generate: ") + reason;
}
