#pragma once
// The row of three buttons under AI-generated text: Save (then "Saved", disabled),
// Copy (then "Copied") and Delete at the trailing end. The bar only calls the actions it
// is given; both confirmations last as long as the bar.
#include <QWidget>
#include <functional>

class QPushButton;

class CorvaneGeneratedActions : public QWidget {
    Q_OBJECT
public:
    CorvaneGeneratedActions(QString text, QString suggestedTitle, std::function<void()> onSave,
                            std::function<void()> onDelete, std::function<void(const QString&)> onCopy,
                            QWidget* parent = nullptr);

    const QString& text() const { return m_text; }
    const QString& suggestedTitle() const { return m_suggestedTitle; }
    bool isSaved() const { return m_saved; }
    bool isCopied() const { return m_copied; }

    QPushButton* saveButton() const { return m_save; }
    QPushButton* copyButton() const { return m_copy; }
    QPushButton* deleteButton() const { return m_delete; }

private:
    QString m_text;
    QString m_suggestedTitle;
    std::function<void()> m_onSave;
    std::function<void()> m_onDelete;
    std::function<void(const QString&)> m_onCopy;
    bool m_saved = false;
    bool m_copied = false;
    QPushButton* m_save;
    QPushButton* m_copy;
    QPushButton* m_delete;
};
