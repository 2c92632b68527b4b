/*
 * Gives the intent command its two widget-based helpers: one creates the application object that
 * widgets need, the other blocks on a modal dialog until a value is entered or the dialog is
 * dismissed.
 */
#include "Tessaly/App/Screens/IntentValueDialog.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

// The application keeps the reference to argc, so argc and argv have to outlive it.
std::unique_ptr<QCoreApplication> makeIntentApplication(int& argc, char** argv) {
    return std::make_unique<QApplication>(argc, argv);
}

std::optional<QString> askIntentValue(const QString& title) {
    QDialog dialog;
    dialog.setObjectName(QStringLiteral("IntentValueDialog"));
    dialog.setWindowTitle(title);
    auto* column = new QVBoxLayout(&dialog);
    auto* label = new QLabel(title);
    label->setTextFormat(Qt::PlainText);
    column->addWidget(label);
    auto* field = new QLineEdit;
    field->setObjectName(QStringLiteral("value"));
    label->setBuddy(field);
    column->addWidget(field);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("ok"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("cancel"));
    // The field starts empty and textChanged has not fired yet, so OK is disabled by hand here.
    buttons->button(QDialogButtonBox::Ok)->setEnabled(false);
    QObject::connect(field, &QLineEdit::textChanged, buttons, [buttons](const QString& text) {
        buttons->button(QDialogButtonBox::Ok)->setEnabled(!text.trimmed().isEmpty());
    });
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    column->addWidget(buttons);
    dialog.resize(360, dialog.sizeHint().height());
    // Blank means empty after trimming, but the text is returned untrimmed: "  " gives nothing,
    // while " milk " keeps its spaces.
    if (dialog.exec() != QDialog::Accepted || field->text().trimmed().isEmpty()) return std::nullopt;
    return field->text();
}
