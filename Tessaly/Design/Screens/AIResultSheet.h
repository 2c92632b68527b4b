#pragma once
// The sheet that shows an AI answer: its title, the text exactly as it came (plain text,
// selectable), a copy button that copies it through the protected clipboard and keeps the
// sheet open, and Done (also Escape).
#include <QDialog>

class QLabel;
class QPushButton;

class AIResultSheet : public QDialog {
    Q_OBJECT
public:
    AIResultSheet(const QString& title, const QString& text, QWidget* parent = nullptr);

    QString text() const { return m_text; }
    QLabel* textLabel() const { return m_body; }
    QPushButton* copyButton() const { return m_copy; }
    QPushButton* doneButton() const { return m_done; }

    // Opens a sheet over `parent` that deletes itself when closed.
    static AIResultSheet* present(const QString& title, const QString& text, QWidget* parent);

private:
    QString m_text;
    QLabel* m_body;
    QPushButton* m_copy;
    QPushButton* m_done;
};
