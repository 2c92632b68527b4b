/*
 * Edits a draft e-mail held in m_state: the widgets' change signals copy their contents into it,
 * and refresh() reads it back to enable saving and show the send section. Two further dialogs feed
 * that state through callbacks, the assistant by setting the body text and the picker by attaching
 * a document. Saving passes a built draft to the secretary; sending tries a mail link first and
 * falls back to the share dialog. The assistant runs its request as a coroutine and redraws from
 * its own state before and after it.
 */
#include "Tessaly/Secretary/Screens/EmailComposerView.h"

#include "System/Foundation/Errors.h"
#include "System/Foundation/Formatters.h"
#include "Tessaly/Design/Screens/DesignWidgets.h"
#include "Tessaly/Design/Screens/ShareDialog.h"
#include "Tessaly/Secretary/SecretaryManager.h"

#include <QComboBox>
#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

using namespace ts::design;

namespace {

// One opener for the whole process, made on first use and empty until setMailOpener() fills it.
// sendViaMail() takes an empty one to mean openWithDesktop().
EmailComposerView::MailOpener& installedOpener() {
    static EmailComposerView::MailOpener opener;
    return opener;
}

// The desktop takes "mailto:" links when a program is registered for them.
bool openWithDesktop(const QUrl& link) {
    QProcess query;
    query.start(QStringLiteral("xdg-mime"),
                {QStringLiteral("query"), QStringLiteral("default"), QStringLiteral("x-scheme-handler/mailto")});
    // False sends sendViaMail() on to the share dialog, so these all count as no mail program:
    // xdg-mime not starting, running past 3000 ms, a non-zero exit code, or blank output, which
    // means no registered handler. The wait blocks the calling thread.
    if (!query.waitForFinished(3000) || query.exitCode() != 0 || query.readAllStandardOutput().trimmed().isEmpty())
        return false;
    return QDesktopServices::openUrl(link);
}

// The label has no parent until the caller adds it to a layout. Plain text format shows characters
// such as < as they are instead of reading them as markup.
QLabel* secondaryText(const QString& text, TextStyle style, const QPalette& palette) {
    auto* label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setFont(textStyleFont(style));
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, secondaryLabel(palette));
    label->setPalette(pal);
    return label;
}

}  // namespace

void EmailComposerView::setMailOpener(MailOpener opener) { installedOpener() = std::move(opener); }

EmailComposerView::EmailComposerView(QWidget* parent)
    : EmailComposerView(SecretaryManager::shared(), TSFileManager::shared(), parent) {}

// Both stores are kept by reference and must outlive the composer. The tone box is filled before
// its signal is connected, so filling it does not write to m_state.tone. The two refreshes come
// last because they use widgets made above.
EmailComposerView::EmailComposerView(SecretaryManager& secretary, TSFileManager& files, QWidget* parent)
    : SecretarySheet(QStringLiteral("EmailComposerView"), QStringLiteral("Draft Email"), parent),
      m_secretary(secretary),
      m_files(files) {
    saveButton()->setText(QStringLiteral("Save Draft"));

    QVBoxLayout* recipients = addSection(QStringLiteral("Recipients"));
    m_to = new QLineEdit;
    m_to->setObjectName(QStringLiteral("to"));
    m_to->setPlaceholderText(QStringLiteral("To (comma-separated)"));
    m_to->setInputMethodHints(Qt::ImhEmailCharactersOnly);
    recipients->addWidget(m_to);

    QVBoxLayout* email = addSection(QStringLiteral("Email"));
    m_subject = new QLineEdit;
    m_subject->setObjectName(QStringLiteral("subject"));
    m_subject->setPlaceholderText(QStringLiteral("Subject"));
    m_body = new QPlainTextEdit;
    m_body->setObjectName(QStringLiteral("body"));
    m_body->setMinimumHeight(200);
    m_body->setTabChangesFocus(true);
    email->addWidget(m_subject);
    email->addWidget(m_body);

    m_attachments = addSection(QStringLiteral("Attachments"));
    auto* attach =
        new QPushButton(symbolIcon(QStringLiteral("paperclip"), brandPrimary(), 16), QStringLiteral("Attach Document"));
    attach->setObjectName(QStringLiteral("attachDocument"));
    // Push buttons in a dialog are auto-default, so without this Enter in a line edit could press
    // the button.
    attach->setAutoDefault(false);
    attach->setFlat(true);
    connect(attach, &QPushButton::clicked, this, &EmailComposerView::showDocumentPicker);
    m_attachments->addWidget(attach);

    QVBoxLayout* ai = addSection(QStringLiteral("AI Assistant"));
    auto* toneRow = new QHBoxLayout;
    auto* toneLabel = new QLabel(QStringLiteral("&Tone"));
    m_tone = new QComboBox;
    m_tone->setObjectName(QStringLiteral("tone"));
    // The enum value travels as item data and is cast back when the choice changes, so the order
    // of the rows carries no meaning.
    for (EmailTone tone : ts::allCases<EmailTone>()) m_tone->addItem(ts::displayText(tone), int(tone));
    toneLabel->setBuddy(m_tone);
    toneRow->addWidget(toneLabel);
    toneRow->addStretch();
    toneRow->addWidget(m_tone);
    ai->addLayout(toneRow);
    auto* generate = new QPushButton(symbolIcon(QStringLiteral("wand.and.stars"), brandPrimary(), 16),
                                     QStringLiteral("Generate with AI"));
    generate->setObjectName(QStringLiteral("generateWithAI"));
    generate->setAutoDefault(false);
    generate->setFlat(true);
    connect(generate, &QPushButton::clicked, this, &EmailComposerView::showAIAssist);
    ai->addWidget(generate);

    QVBoxLayout* send = addSection(QString());
    auto* sendButton = new QPushButton(symbolIcon(QStringLiteral("envelope.arrow.triangle.branch"), systemBlue(), 16),
                                       QStringLiteral("Send via Mail"));
    sendButton->setObjectName(QStringLiteral("sendViaMail"));
    sendButton->setAutoDefault(false);
    QPalette pal = sendButton->palette();
    pal.setColor(QPalette::ButtonText, systemBlue());
    sendButton->setPalette(pal);
    connect(sendButton, &QPushButton::clicked, this, &EmailComposerView::sendViaMail);
    send->addWidget(sendButton);
    m_sendSection = sectionWidget(send);

    // Recipients and subject refresh after an edit because saving and sending are decided from the
    // state. The body and tone handlers just store their value, so a condition on either in
    // canSave() or showsSend() would need a refresh there too.
    connect(m_to, &QLineEdit::textChanged, this, [this](const QString& text) {
        m_state.to = text;
        refresh();
    });
    connect(m_subject, &QLineEdit::textChanged, this, [this](const QString& text) {
        m_state.subject = text;
        refresh();
    });
    connect(m_body, &QPlainTextEdit::textChanged, this, [this] { m_state.emailBody = m_body->toPlainText(); });
    connect(m_tone, &QComboBox::currentIndexChanged, this,
            [this] { m_state.tone = EmailTone(m_tone->currentData().toInt()); });
    setMinimumWidth(520);
    refresh();
    refreshAttachments();
}

void EmailComposerView::refresh() {
    setSaveEnabled(m_state.canSave());
    m_sendSection->setVisible(m_state.showsSend());
}

void EmailComposerView::refreshAttachments() {
    // Rows above the "Attach Document" button, in the order chosen.
    ts::design::clearLayout(m_attachments, 0, 1);
    // Counts up from 0, so the first document lands at index 0 and the second at 1, while the
    // button is pushed down by one at each insertion and stays last.
    int row = 0;
    for (const ManagedDocument& document : m_state.attachedDocs) {
        auto* line = new QWidget;
        line->setObjectName(QStringLiteral("attachment"));
        auto* layout = new QHBoxLayout(line);
        layout->setContentsMargins(0, 0, 0, 0);
        auto* icon = new SymbolLabel(document.iconName());
        icon->setColor(namedColor(document.iconColor(), palette()));
        auto* name = new QLabel(document.name);
        name->setTextFormat(Qt::PlainText);
        name->setFont(textStyleFont(TextStyle::subheadline));
        auto* remove = new QToolButton;
        remove->setObjectName(QStringLiteral("removeAttachment"));
        remove->setIcon(symbolIcon(QStringLiteral("xmark.circle.fill"), secondaryLabel(palette()), 16));
        remove->setAutoRaise(true);
        remove->setToolTip(QStringLiteral("Remove ") + document.name);
        remove->setAccessibleName(remove->toolTip());
        // The id is copied into the handler because the loop's reference to the document is gone
        // by the time of a click. The rows are then rebuilt from the state, which must follow any
        // change to attachedDocs.
        connect(remove, &QToolButton::clicked, this, [this, id = document.id] {
            m_state.detach(id);
            refreshAttachments();
        });
        layout->addWidget(icon);
        layout->addWidget(name, 1);
        layout->addWidget(remove);
        m_attachments->insertWidget(row++, line);
        line->show();
    }
}

void EmailComposerView::save() {
    // Tested here as well, so a call that does not come from the enabled button stores nothing.
    if (!m_state.canSave()) return;
    m_secretary.addEmailDraft(m_state.build(m_secretary.now()));
    accept();
}

// The tone is copied now, so the assistant keeps the one chosen when it was opened. The accepted
// text replaces the whole body; setPlainText() emits textChanged, and that handler brings
// m_state.emailBody up to date.
void EmailComposerView::showAIAssist() {
    auto* sheet = new AIEmailAssistView(
        m_state.tone, [this](const QString& text) { m_body->setPlainText(text); }, m_secretary, this);
    m_assist = sheet;
    sheet->open();
}

void EmailComposerView::showDocumentPicker() {
    auto* picker = new DocumentPickerForEmail(m_files.documents(), [this](const ManagedDocument& document) {
        m_state.attach(document);
        refreshAttachments();
    });
    // setParent() without flags would drop the window type and embed the picker in the composer as
    // a plain child. Its own flags keep it a dialog, and as a child it is destroyed with the
    // composer, which its callback points to.
    picker->setParent(this, picker->windowFlags());
    m_picker = picker;
    picker->open();
}

void EmailComposerView::sendViaMail() {
    const std::optional<QUrl> link = m_state.mailLink();
    if (!link) return;
    const MailOpener& opener = installedOpener();
    if (opener ? opener(*link) : openWithDesktop(*link)) return;
    // No mail program: share the body and the attached files that still exist.
    const QVariantList items = m_state.shareItems(TSFileManager::ensureImportedFolder());
    // The first share item is the body and the rest are file links: [body, file A, file B] gives
    // the text body and the files A and B. An empty list gives an empty text and no files, since
    // value(0) and mid(1) both accept one.
    ShareContent content{QStringLiteral("Email"), items.value(0).toString(), {}};
    for (const QVariant& item : items.mid(1)) content.files << item.toUrl().toLocalFile();
    auto* dialog = new ShareDialog(content, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    m_share = dialog;
    dialog->open();
}

// ---- AI e-mail assistant ---------------------------------------------------------------------

AIEmailAssistView::AIEmailAssistView(EmailTone tone, std::function<void(const QString&)> useText,
                                     SecretaryManager& secretary, QWidget* parent)
    : SecretarySheet(QStringLiteral("AIEmailAssistView"), QStringLiteral("AI Email Assistant"), parent),
      m_secretary(secretary),
      m_tone(tone),
      m_useText(std::move(useText)) {
    QVBoxLayout* about = addSection(QStringLiteral("What should the email be about?"));
    m_context = new QPlainTextEdit;
    m_context->setObjectName(QStringLiteral("context"));
    m_context->setMinimumHeight(100);
    m_context->setTabChangesFocus(true);
    about->addWidget(m_context);
    about->addWidget(
        secondaryText(QStringLiteral("Describe the purpose, key points, and any specific details to include."),
                      TextStyle::caption, palette()));

    QVBoxLayout* progress = addSection(QString());
    auto* row = new QHBoxLayout;
    auto* spinner = new QProgressBar;
    // Equal minimum and maximum turn the bar into a busy indicator without a percentage.
    spinner->setRange(0, 0);
    spinner->setMaximumWidth(80);
    spinner->setTextVisible(false);
    row->addWidget(spinner);
    row->addWidget(new QLabel(QStringLiteral("Generating email...")), 1);
    progress->addLayout(row);
    m_progress = sectionWidget(progress);
    m_progress->setObjectName(QStringLiteral("generating"));

    m_error = new QLabel;
    m_error->setObjectName(QStringLiteral("generateError"));
    m_error->setTextFormat(Qt::PlainText);
    m_error->setWordWrap(true);
    QPalette pal = m_error->palette();
    pal.setColor(QPalette::WindowText, systemRed());
    m_error->setPalette(pal);
    about->addWidget(m_error);

    QVBoxLayout* preview = addSection(QStringLiteral("Preview"));
    m_preview = new QLabel;
    m_preview->setObjectName(QStringLiteral("preview"));
    m_preview->setTextFormat(Qt::PlainText);
    m_preview->setWordWrap(true);
    m_preview->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_preview->setFont(textStyleFont(TextStyle::body));
    preview->addWidget(m_preview);
    m_previewSection = sectionWidget(preview);

    connect(m_context, &QPlainTextEdit::textChanged, this, [this] {
        m_state.context = m_context->toPlainText();
        refresh();
    });
    setMinimumWidth(520);
    refresh();
}

// The sheet's main button has two jobs, and showsUseThis() picks between them both here and in
// save(). The two must test the same condition, or the label would announce the wrong action. Call
// this after a change to m_state.
void AIEmailAssistView::refresh() {
    const bool useThis = m_state.showsUseThis();
    saveButton()->setText(useThis ? QStringLiteral("Use This") : QStringLiteral("Generate"));
    setSaveEnabled(useThis || m_state.canGenerate());
    m_progress->setVisible(m_state.isGenerating);
    m_error->setText(m_state.error);
    m_error->setVisible(!m_state.error.isEmpty());
    m_preview->setText(m_state.preview);
    m_previewSection->setVisible(useThis);
}

void AIEmailAssistView::save() {
    if (m_state.showsUseThis()) {
        if (m_useText) m_useText(m_state.preview);
        accept();
        return;
    }
    generate();
}

void AIEmailAssistView::generate() {
    // When begin() answers false no request is made. Otherwise the refresh shows the started state
    // before the wait begins.
    if (!m_state.begin()) return;
    refresh();
    QPointer<AIEmailAssistView> self(this);
    // The coroutine takes what it needs as parameters, which are copied into its frame. Captures
    // would live in the lambda object, which is gone once generate() returns, while the request
    // may still be waiting.
    auto run = [](QPointer<AIEmailAssistView> self, SecretaryManager* secretary, QString context,
                  EmailTone tone) -> QCoro::Task<void> {
        try {
            const QString text = co_await secretary->generateEmail(std::move(context), tone);
            // The sheet may have been destroyed during the wait, so its state is touched only
            // after this test; the catch branch does the same.
            if (!self) co_return;
            self->m_state.succeed(text);
        } catch (...) {
            const QString reason = ts::errorDescription(std::current_exception());
            if (!self) co_return;
            self->m_state.fail(reason);
        }
        // Reached after success and failure alike. Nothing has waited since self was tested, so it
        // is still valid.
        self->refresh();
    };
    QCoro::connect(run(self, &m_secretary, m_state.context, m_tone), this, [] {});
}

// ---- document picker -------------------------------------------------------------------------

QString DocumentPickerForEmail::detailText(const ManagedDocument& document) {
    return u'.' + document.fileExtension + QStringLiteral(" \u2022 ") + ts::Formatters::byteCount(document.fileSize);
}

DocumentPickerForEmail::DocumentPickerForEmail(QList<ManagedDocument> documents,
                                               std::function<void(const ManagedDocument&)> onSelect, QWidget* parent)
    : QDialog(parent), m_documents(std::move(documents)) {
    setObjectName(QStringLiteral("DocumentPickerForEmail"));
    setWindowTitle(QStringLiteral("Attach Document"));
    setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(this);
    auto* bar = new QHBoxLayout;
    auto* heading = new QLabel(QStringLiteral("Attach Document"));
    heading->setFont(textStyleFont(TextStyle::headline));
    auto* cancel = new QPushButton(QStringLiteral("Cancel"));
    cancel->setObjectName(QStringLiteral("cancel"));
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    bar->addStretch();
    bar->addWidget(heading);
    bar->addStretch();
    bar->addWidget(cancel);
    layout->addLayout(bar);

    m_list = new QListWidget;
    m_list->setObjectName(QStringLiteral("documents"));
    m_list->setIconSize(QSize(24, 24));
    if (m_documents.isEmpty()) {
        layout->addWidget(
            secondaryText(QStringLiteral("No documents in File Manager"), TextStyle::subheadline, palette()));
        m_list->hide();
    }
    // Row n shows m_documents[n]. The handler below relies on this, so sorting or filtering the
    // widget would make it hand over the wrong document.
    for (const ManagedDocument& d : m_documents) {
        auto* item = new QListWidgetItem(symbolIcon(d.iconName(), namedColor(d.iconColor(), palette()), 24),
                                         d.name + u'\n' + detailText(d));
        m_list->addItem(item);
    }
    layout->addWidget(m_list, 1);
    // Serves both signals below. Where one click emits both, the first call ends in accept(),
    // which sets the result, and the second stops at the first test; otherwise the document would
    // be handed over twice. The row test covers the -1 that row() gives for an unknown item.
    const auto choose = [this, onSelect = std::move(onSelect)](QListWidgetItem* item) {
        if (result() == QDialog::Accepted) return;  // a click also activates
        const int row = m_list->row(item);
        if (row < 0 || row >= m_documents.size()) return;
        const ManagedDocument chosen = m_documents[row];
        if (onSelect) onSelect(chosen);
        accept();
    };
    connect(m_list, &QListWidget::itemActivated, this, choose);
    connect(m_list, &QListWidget::itemClicked, this, choose);
    resize(420, 420);
}

#include "moc_EmailComposerView.cpp"
