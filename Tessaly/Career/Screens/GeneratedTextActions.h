#pragma once
// The bar under AI-written text: Save files the text as a career document (then reads
// "Saved" and stays disabled), Copy copies it (then reads "Copied"), Delete hands the
// deletion to the owner.
#include <QWidget>
#include <functional>

class CareerDocumentStore;
class QPushButton;

class GeneratedTextActions : public QWidget {
    Q_OBJECT
public:
    GeneratedTextActions(QString text, QString suggestedTitle, std::function<void()> onDelete,
                         QWidget* parent = nullptr);
    GeneratedTextActions(QString text, QString suggestedTitle, std::function<void()> onDelete,
                         CareerDocumentStore& store, QWidget* parent = nullptr);

    QPushButton* saveButton() const { return m_save; }
    QPushButton* copyButton() const { return m_copy; }
    QPushButton* deleteButton() const { return m_delete; }

private:
    QString m_text;
    QString m_suggestedTitle;
    std::function<void()> m_onDelete;
    CareerDocumentStore& m_store;
    QPushButton* m_save;
    QPushButton* m_copy;
    QPushButton* m_delete;
};
