/*
 * Builds the backup and restore form and keeps it in step with a BackupRestoreModel, which holds
 * the passwords, the checkbox state and the outcome text. Edits and clicks go to the model, and
 * its changed signal runs refresh(), which writes the model's state back into the widgets. Paths
 * come from the picker: exportReady makes the view ask where to save and hand the path to
 * exportTo(), and a file picked for restoring goes to filePicked(). The file dialogs open without
 * blocking, so their answers arrive later through callbacks.
 */
#include "Tessaly/Platform/Screens/BackupRestoreView.h"

#include "Tessaly/Design/DesignSystem.h"
#include "Tessaly/Design/Screens/DesignWidgets.h"
#include "Tessaly/Platform/BackupRestoreModel.h"
#include "Tessaly/Platform/Screens/FormFields.h"

#include <QCheckBox>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// The constructor fills %1 with BackupRestoreModel::minimumPasswordLength, so a reworded text must
// keep the placeholder.
const QString kBackUpFooter = QStringLiteral(
    "Creates one encrypted file (AES-256) with your tasks, habits, wellness, money, contacts, career, goals, "
    "journal, meetings and settings. Save it to Google Drive, Dropbox, OneDrive or any folder on this computer. "
    "Email previews and meeting audio aren't included. Without the password (at least %1 characters) nobody, "
    "including Corvane, can open it.");
const QString kRestoreFooter =
    QStringLiteral("Restoring replaces matching data on this computer with the backup's copy.");
const QString kBackupFileFilter = QStringLiteral("Tessaly backups (*.tessalybackup);;All files (*)");

// setText() moves the cursor to the end and drops the undo history. refresh() runs on each change
// of the model, also one caused by a keystroke, so a field that already has the text is left alone
// and typing in the middle of it goes on undisturbed.
void setTextKeepingCursor(QLineEdit* field, const QString& text) {
    if (field->text() != text) field->setText(text);
}

QFileDialog* fileDialog(QWidget* parent, QFileDialog::AcceptMode mode, BackupFilePicker::Chosen chosen) {
    auto* dialog = new QFileDialog(parent);
    // The dialog deletes itself once closed, or goes earlier with its parent, so callers must not
    // keep the pointer.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setAcceptMode(mode);
    dialog->setNameFilter(kBackupFileFilter);
    dialog->setDirectory(QDir::homePath());
    // fileSelected comes when the dialog is accepted, so a cancelled one never calls `chosen`. The
    // callback is stored in the connection and goes away with the dialog.
    QObject::connect(dialog, &QFileDialog::fileSelected, dialog,
                     [chosen = std::move(chosen)](const QString& path) { chosen(path); });
    return dialog;
}

}  // namespace

const QString BackupRestoreView::title = QStringLiteral("Backup & Restore");

// Returns while the sheet is still open. The sheet deletes itself on closing, so a caller that
// keeps the pointer needs a QPointer.
QDialog* BackupRestoreView::openSheet(QWidget* parent) {
    auto* page = new QDialog(parent);
    page->setObjectName(QStringLiteral("backupRestoreSheet"));
    page->setWindowTitle(title);
    page->setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    // The view is made without a parent; the layout gives it to `page`, which then deletes it.
    layout->addWidget(new BackupRestoreView);
    page->resize(600, 760);
    page->open();
    return page;
}

void DialogBackupFilePicker::chooseExportLocation(QWidget* parent, const QString& suggestedName, Chosen chosen) {
    QFileDialog* dialog = fileDialog(parent, QFileDialog::AcceptSave, std::move(chosen));
    dialog->setWindowTitle(QStringLiteral("Save Backup"));
    // AnyFile lets the user type a name that does not exist yet, as a new backup needs.
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->selectFile(suggestedName);
    dialog->open();
}

void DialogBackupFilePicker::chooseBackupFile(QWidget* parent, Chosen chosen) {
    QFileDialog* dialog = fileDialog(parent, QFileDialog::AcceptOpen, std::move(chosen));
    dialog->setWindowTitle(QStringLiteral("Restore from a Backup"));
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->open();
}

// The new model has no parent here; the constructor this one delegates to adopts it.
BackupRestoreView::BackupRestoreView(QWidget* parent)
    : BackupRestoreView(new BackupRestoreModel, std::make_shared<DialogBackupFilePicker>(), parent) {}

BackupRestoreView::BackupRestoreView(BackupRestoreModel* model, std::shared_ptr<BackupFilePicker> picker,
                                     QWidget* parent)
    : QWidget(parent), m_model(model), m_picker(std::move(picker)) {
    // From here the model is deleted with the view, which is why the picker callbacks below hold
    // it through a QPointer.
    m_model->setParent(this);
    setObjectName(QStringLiteral("BackupRestoreView"));
    setWindowTitle(title);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    outer->addWidget(scroll);
    auto* content = new QWidget(scroll);
    scroll->setWidget(content);
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(24, 20, 24, 20);
    layout->setSpacing(14);

    auto* heading = new QLabel(title, content);
    heading->setObjectName(QStringLiteral("navigationTitle"));
    heading->setFont(ts::design::designFont(22, QFont::Bold));
    layout->addWidget(heading);

    // Back Up
    auto* backUpBox = new QGroupBox(QStringLiteral("Back Up"), content);
    auto* backUp = new QVBoxLayout(backUpBox);
    m_password = secureField(QStringLiteral("backupPassword"), QStringLiteral("Backup password"), backUpBox);
    m_confirm = secureField(QStringLiteral("backupConfirm"), QStringLiteral("Confirm password"), backUpBox);
    m_includeDocuments = new QCheckBox(QStringLiteral("Include Work documents and scans"), backUpBox);
    m_includeDocuments->setObjectName(QStringLiteral("includeDocuments"));
    m_backUp = new QPushButton(QStringLiteral("Back Up Now"), backUpBox);
    m_backUp->setObjectName(QStringLiteral("backUpNow"));
    m_backUp->setIcon(ts::design::symbolIcon(QStringLiteral("externaldrive.badge.icloud"), ts::design::brandPrimary()));
    backUp->addWidget(m_password);
    backUp->addWidget(m_confirm);
    backUp->addWidget(m_includeDocuments);
    backUp->addWidget(m_backUp, 0, Qt::AlignLeft);
    layout->addWidget(backUpBox);
    layout->addWidget(footerLabel(kBackUpFooter.arg(BackupRestoreModel::minimumPasswordLength), content));

    // Restore
    auto* restoreBox = new QGroupBox(QStringLiteral("Restore"), content);
    auto* restore = new QVBoxLayout(restoreBox);
    m_pickFile = new QPushButton(QStringLiteral("Restore from a Backup…"), restoreBox);
    m_pickFile->setObjectName(QStringLiteral("restoreFromBackup"));
    m_pickFile->setIcon(
        ts::design::symbolIcon(QStringLiteral("arrow.counterclockwise.icloud"), ts::design::brandPrimary()));
    m_restorePassword = secureField(QStringLiteral("restorePassword"), QStringLiteral("Backup password"), restoreBox);
    m_restore = new QPushButton(QStringLiteral("Restore"), restoreBox);
    m_restore->setObjectName(QStringLiteral("restoreButton"));
    QPalette destructive = m_restore->palette();
    destructive.setColor(QPalette::ButtonText, ts::design::systemRed());
    m_restore->setPalette(destructive);
    restore->addWidget(m_pickFile, 0, Qt::AlignLeft);
    restore->addWidget(m_restorePassword);
    restore->addWidget(m_restore, 0, Qt::AlignLeft);
    layout->addWidget(restoreBox);
    layout->addWidget(footerLabel(kRestoreFooter, content));

    // The outcome line.
    m_messageSection = new QFrame(content);
    m_messageSection->setFrameShape(QFrame::StyledPanel);
    auto* messageLayout = new QVBoxLayout(m_messageSection);
    m_message = new QLabel(m_messageSection);
    m_message->setObjectName(QStringLiteral("backupMessage"));
    // Without this QLabel guesses the format, and a message that looks like markup would be
    // rendered instead of shown as written.
    m_message->setTextFormat(Qt::PlainText);
    m_message->setWordWrap(true);
    m_message->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_message->setFont(ts::design::designFont(15));
    messageLayout->addWidget(m_message);
    layout->addWidget(m_messageSection);
    layout->addStretch(1);

    // Over the form while the backup is built.
    m_overlay = new QFrame(this);
    // The overlay is a child of the view and not of the scrolled content, so it stays put while
    // the form scrolls, and placeOverlay() positions it. The style sheet below selects it by this
    // name, which keeps the rounded background off its children; change both together.
    m_overlay->setObjectName(QStringLiteral("encryptingOverlay"));
    m_overlay->setAutoFillBackground(true);
    m_overlay->setStyleSheet(QStringLiteral("#encryptingOverlay { border-radius: 12px; background: %1; }")
                                 .arg(ts::design::cardBackground(palette()).name()));
    auto* overlayLayout = new QVBoxLayout(m_overlay);
    overlayLayout->setContentsMargins(20, 16, 20, 16);
    auto* spinner = new QProgressBar(m_overlay);
    // An empty range makes the bar a busy indicator without a percentage.
    spinner->setRange(0, 0);
    spinner->setTextVisible(false);
    overlayLayout->addWidget(spinner);
    auto* encrypting = new QLabel(QStringLiteral("Encrypting…"), m_overlay);
    encrypting->setAlignment(Qt::AlignCenter);
    overlayLayout->addWidget(encrypting);

    // textEdited reports the user's typing but not setText(), so what refresh() writes into the
    // fields is not sent back to the model.
    connect(m_password, &QLineEdit::textEdited, m_model, &BackupRestoreModel::setPassword);
    connect(m_confirm, &QLineEdit::textEdited, m_model, &BackupRestoreModel::setConfirm);
    // toggled also fires when refresh() changes the box. This ends by itself: the model then gets
    // the value it already has, and setChecked() with an unchanged value emits nothing.
    connect(m_includeDocuments, &QCheckBox::toggled, m_model, &BackupRestoreModel::setIncludeDocuments);
    connect(m_restorePassword, &QLineEdit::textEdited, m_model, &BackupRestoreModel::setRestorePassword);
    connect(m_backUp, &QPushButton::clicked, m_model, &BackupRestoreModel::backUp);
    connect(m_confirm, &QLineEdit::returnPressed, m_model, &BackupRestoreModel::backUp);
    connect(m_restore, &QPushButton::clicked, m_model, &BackupRestoreModel::restore);
    // Return in the field works even while the Restore button is disabled, so the condition behind
    // the button is asked again here.
    connect(m_restorePassword, &QLineEdit::returnPressed, m_model, [this] {
        if (m_model->canRestore()) m_model->restore();
    });
    connect(m_pickFile, &QPushButton::clicked, this, [this] {
        // The answer may come long after this call, and the shared picker can outlive the view. A
        // path that arrives once the model is gone is dropped.
        m_picker->chooseBackupFile(this, [model = QPointer(m_model)](const QString& path) {
            if (model) model->filePicked(path);
        });
    });
    connect(m_model, &BackupRestoreModel::exportReady, this, [this] {
        m_picker->chooseExportLocation(this, BackupRestoreModel::suggestedFileName(),
                                       [model = QPointer(m_model)](const QString& path) {
                                           if (model) model->exportTo(path);
                                       });
    });
    connect(m_model, &BackupRestoreModel::changed, this, &BackupRestoreView::refresh);
    // Sets the first state, before any change of the model. It has to stay after the creation of
    // the widgets, since refresh() touches nearly all of them.
    refresh();
}

void BackupRestoreView::refresh() {
    setTextKeepingCursor(m_password, m_model->password());
    setTextKeepingCursor(m_confirm, m_model->confirm());
    setTextKeepingCursor(m_restorePassword, m_model->restorePassword());
    m_includeDocuments->setChecked(m_model->includeDocuments());
    m_backUp->setEnabled(m_model->canBackUp());
    // The password field and the button stay hidden until the model has backup data to restore.
    m_restorePassword->setVisible(m_model->hasRestoreData());
    m_restore->setVisible(m_model->hasRestoreData());
    m_restore->setEnabled(m_model->canRestore());
    const auto message = m_model->message();
    // The whole frame is hidden without a message, so no empty box is left under the form.
    m_messageSection->setVisible(message.has_value());
    m_message->setText(message.value_or(QString()));
    m_overlay->setVisible(m_model->working());
    if (m_model->working()) placeOverlay();
}

void BackupRestoreView::placeOverlay() {
    m_overlay->adjustSize();
    // At least 180 wide, with the height as hinted. For a view of 600 by 760 and a hint of 150 by
    // 70 the size is 180 by 70, placed at x (600 - 180) / 2 = 210 and y (760 - 70) / 2 = 345.
    const QSize size = m_overlay->sizeHint().expandedTo(QSize(180, 0));
    m_overlay->setGeometry(QRect(QPoint((width() - size.width()) / 2, (height() - size.height()) / 2), size));
    m_overlay->raise();
}

void BackupRestoreView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // No layout holds the overlay, so it is centred again by hand, also while hidden.
    placeOverlay();
}

#include "moc_BackupRestoreView.cpp"
