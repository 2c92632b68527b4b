#pragma once
// The bar under AI-written text (CorvaneGeneratedActions): Save files the text as a
// career document, Copy copies it, Delete hands the deletion to the owner.
#include <QWidget>
#include <functional>

class CareerDocumentStore;
class CorvaneGeneratedActions;
class QPushButton;

class GeneratedTextActions : public QWidget {
    Q_OBJECT
public:
    GeneratedTextActions(QString text, QString suggestedTitle, std::function<void()> onDelete,
                         QWidget* parent = nullptr);
    GeneratedTextActions(QString text, QString suggestedTitle, std::function<void()> onDelete,
                         CareerDocumentStore& store, QWidget* parent = nullptr);

    CorvaneGeneratedActions* bar() const { return m_bar; }
    QPushButton* saveButton() const;
    QPushButton* copyButton() const;
    QPushButton* deleteButton() const;

private:
    CorvaneGeneratedActions* m_bar;
};
