/*
 * Builds the bar for generated text and connects its actions: Save goes to the document store,
 * Copy to the clipboard helper and Delete to the owner's callback.
 */
#include "Tessaly/Career/Screens/GeneratedTextActions.h"

#include "Tessaly/Career/CareerDocuments.h"
#include "Tessaly/Design/Screens/CorvaneGeneratedActions.h"
#include "Tessaly/Platform/ProtectedClipboard.h"

#include <QDateTime>
#include <QPushButton>
#include <QVBoxLayout>

GeneratedTextActions::GeneratedTextActions(QString text, QString suggestedTitle, std::function<void()> onDelete,
                                           QWidget* parent)
    : GeneratedTextActions(std::move(text), std::move(suggestedTitle), std::move(onDelete),
                           CareerDocumentStore::shared(), parent) {}

GeneratedTextActions::GeneratedTextActions(QString text, QString suggestedTitle, std::function<void()> onDelete,
                                           CareerDocumentStore& store, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("GeneratedTextActions"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Copies the text and title, because both are passed to the bar as well, but holds the store
    // by reference, so the store must outlive this widget. The date is taken when Save runs, not
    // when the bar is built.
    const auto save = [&store, text, suggestedTitle] {
        store.fileGenerated(text, suggestedTitle, QDateTime::currentDateTimeUtc());
    };
    m_bar = new CorvaneGeneratedActions(text, suggestedTitle, save, std::move(onDelete),
                                        [](const QString& copied) { copyToPasteboard(copied); });
    // The layout makes this widget the bar's parent, so the bar is destroyed along with it.
    layout->addWidget(m_bar);
}

QPushButton* GeneratedTextActions::saveButton() const { return m_bar->saveButton(); }
QPushButton* GeneratedTextActions::copyButton() const { return m_bar->copyButton(); }
QPushButton* GeneratedTextActions::deleteButton() const { return m_bar->deleteButton(); }

#include "moc_GeneratedTextActions.cpp"
