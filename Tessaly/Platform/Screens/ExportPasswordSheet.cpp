/*
 * Takes a password twice, checks the pair and stores it without blocking the window. Each edit
 * runs refresh(), which sets the Save button and the mismatch line by the rules in
 * ExportPasswordForm. Save starts a coroutine that waits for the store function; on success it
 * runs the callback and accepts the dialog, on failure it gives the form back for another try.
 */
#include "Tessaly/Platform/Screens/ExportPasswordSheet.h"

#include "Tessaly/AI/KeychainManager.h"
#include "Tessaly/Design/DesignSystem.h"
#include "Tessaly/Design/Screens/DesignWidgets.h"
#include "Tessaly/Platform/ConfidentialExport.h"
#include "Tessaly/Platform/ExportPasswordForm.h"
#include "Tessaly/Platform/Screens/FormFields.h"

#include <QDialogButtonBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

const QString ExportPasswordSheet::title = QStringLiteral("Export Password");

ExportPasswordSheet::ExportPasswordSheet(std::function<void()> onSaved, QWidget* parent, Save save)
    : QDialog(parent), m_onSaved(std::move(onSaved)), m_save(std::move(save)) {
    // Filled in here so that save() can call m_save without testing it.
    if (!m_save)
        m_save = [](const QString& password) {
            return KeychainManager::shared().saveAsync(password, kExportPasswordAccount);
        };
    setObjectName(QStringLiteral("ExportPasswordSheet"));
    setWindowTitle(title);
    setWindowModality(Qt::WindowModal);

    auto* layout = new QVBoxLayout(this);
    auto* heading = new QLabel(title, this);
    heading->setFont(ts::design::designFont(17, QFont::DemiBold));
    heading->setAlignment(Qt::AlignCenter);
    layout->addWidget(heading);

    auto* box = new QGroupBox(this);
    auto* fields = new QVBoxLayout(box);
    const auto field = [&](const QString& name, const QString& placeholder) {
        QLineEdit* edit = secureField(name, placeholder, box);
        fields->addWidget(edit);
        // refresh() uses both fields, the mismatch label and the Save button, which are created
        // further down. Setting a text in a field before the constructor's end would run it too
        // early.
        connect(edit, &QLineEdit::textChanged, this, &ExportPasswordSheet::refresh);
        return edit;
    };
    m_password = field(QStringLiteral("exportPassword"), QStringLiteral("Password"));
    m_confirm = field(QStringLiteral("exportPasswordConfirm"), QStringLiteral("Confirm password"));
    layout->addWidget(box);

    layout->addWidget(footerLabel(ExportPasswordForm::footerText(), this));

    m_mismatch = new QLabel(ExportPasswordForm::mismatchText, this);
    m_mismatch->setObjectName(QStringLiteral("exportPasswordMismatch"));
    m_mismatch->setFont(ts::design::designFont(12));
    QPalette red = m_mismatch->palette();
    red.setColor(QPalette::WindowText, ts::design::systemRed());
    m_mismatch->setPalette(red);
    layout->addWidget(m_mismatch);
    layout->addStretch(1);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* cancel = buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("exportPasswordCancel"));
    m_saveButton = buttons->addButton(QStringLiteral("Save"), QDialogButtonBox::AcceptRole);
    m_saveButton->setObjectName(QStringLiteral("exportPasswordSave"));
    m_saveButton->setDefault(true);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Save is connected to save() and not to accept(), because the sheet may close only after the
    // password is stored.
    connect(m_saveButton, &QPushButton::clicked, this, &ExportPasswordSheet::save);
    layout->addWidget(buttons);

    resize(420, 280);
    refresh();
}

// Goes by the form's contents alone and doesn't look at m_saving, so save() needs its own check
// for a write in progress.
void ExportPasswordSheet::refresh() {
    m_saveButton->setEnabled(ExportPasswordForm::isValid(m_password->text(), m_confirm->text()));
    m_mismatch->setVisible(ExportPasswordForm::showsMismatch(m_password->text(), m_confirm->text()));
}

QCoro::Task<void> ExportPasswordSheet::save() {
    // Validity is checked again here, so the write doesn't rely on the button's state; m_saving
    // keeps a second click from starting a second write.
    if (m_saving || !ExportPasswordForm::isValid(m_password->text(), m_confirm->text())) co_return;
    m_saving = true;
    m_saveButton->setEnabled(false);
    // The sheet can be destroyed while the coroutine waits. After the co_await, no member may be
    // touched until this pointer has been tested.
    QPointer<ExportPasswordSheet> self(this);
    auto saving = m_save(m_password->text());
    const bool saved = co_await saving;
    if (!self) co_return;
    m_saving = false;
    // Sets the button from what the fields hold now, which may differ from what was sent to be
    // stored.
    refresh();
    if (!saved) co_return;
    if (m_onSaved) m_onSaved();
    accept();
}

#include "moc_ExportPasswordSheet.cpp"
