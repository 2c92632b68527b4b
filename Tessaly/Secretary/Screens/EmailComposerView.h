#pragma once
// The "Draft Email" sheet: recipients, subject and body, a tone, attachments from the
// managed documents and a body written by the AI assistant. "Save Draft" stores a new
// draft and closes; "Send via Mail" hands a "mailto:" link to the desktop's mail
// program, or, when none takes such links, opens the share dialog on the body and the
// attached files.
#include "Tessaly/Secretary/EmailComposerModel.h"
#include "Tessaly/Secretary/Screens/SecretarySheets.h"

#include <QPointer>
#include <functional>

class QComboBox;
class QListWidget;
class TSFileManager;

class AIEmailAssistView;
class DocumentPickerForEmail;

class EmailComposerView : public SecretarySheet {
    Q_OBJECT
public:
    EmailComposerView(SecretaryManager& secretary, TSFileManager& files, QWidget* parent = nullptr);
    explicit EmailComposerView(QWidget* parent = nullptr);

    const EmailComposerState& state() const { return m_state; }
    void sendViaMail();
    void showAIAssist();
    void showDocumentPicker();
    // The sheet opened last, while it is open.
    AIEmailAssistView* assistSheet() const { return m_assist.data(); }
    DocumentPickerForEmail* documentPicker() const { return m_picker.data(); }
    QDialog* shareSheet() const { return m_share.data(); }

    // Hands a link to the mail program; false when none takes "mailto:" links. Tests
    // replace it (empty: the desktop's).
    using MailOpener = std::function<bool(const QUrl&)>;
    static void setMailOpener(MailOpener opener);

protected:
    void save() override;

private:
    void refresh();
    void refreshAttachments();

    SecretaryManager& m_secretary;
    TSFileManager& m_files;
    EmailComposerState m_state;
    QLineEdit* m_to;
    QLineEdit* m_subject;
    QPlainTextEdit* m_body;
    QComboBox* m_tone;
    QVBoxLayout* m_attachments;
    QWidget* m_sendSection;
    QPointer<AIEmailAssistView> m_assist;
    QPointer<DocumentPickerForEmail> m_picker;
    QPointer<QDialog> m_share;
};

// "AI Email Assistant": the user describes the e-mail, the AI writes it, and "Use This"
// puts the text into the composer's body. A failure is shown apart from the text and
// "Generate" stays for another try.
class AIEmailAssistView : public SecretarySheet {
    Q_OBJECT
public:
    // `useText` receives an accepted text.
    AIEmailAssistView(EmailTone tone, std::function<void(const QString&)> useText, SecretaryManager& secretary,
                      QWidget* parent = nullptr);
    const EmailAssistState& state() const { return m_state; }
    void generate();

protected:
    void save() override;

private:
    void refresh();

    SecretaryManager& m_secretary;
    EmailTone m_tone;
    std::function<void(const QString&)> m_useText;
    EmailAssistState m_state;
    QPlainTextEdit* m_context;
    QWidget* m_progress;
    QWidget* m_previewSection;
    QLabel* m_preview;
    QLabel* m_error;
};

// "Attach Document": the managed documents, one row each; choosing one hands it over and closes.
class DocumentPickerForEmail : public QDialog {
    Q_OBJECT
public:
    DocumentPickerForEmail(QList<ManagedDocument> documents, std::function<void(const ManagedDocument&)> onSelect,
                           QWidget* parent = nullptr);
    QListWidget* list() const { return m_list; }
    // The detail line of a row: ".", the extension, " • " and the size.
    static QString detailText(const ManagedDocument& document);

private:
    QList<ManagedDocument> m_documents;
    QListWidget* m_list;
};
