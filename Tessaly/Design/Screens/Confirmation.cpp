/*
 * Builds the box, connects its confirm button and opens it without blocking, so the caller has the
 * box in hand while the question is still open.
 */
#include "Tessaly/Design/Screens/Confirmation.h"

#include <QMessageBox>
#include <QPushButton>

namespace ts::design {

QMessageBox* confirmDestructive(const QString& name, const QString& title, const QString& message,
                                const QString& action, QWidget* parent, std::function<void()> onConfirm) {
    auto* box = new QMessageBox(QMessageBox::Warning, title, title, QMessageBox::NoButton, parent);
    box->setObjectName(name);
    // The returned pointer is valid only until the box closes.
    box->setAttribute(Qt::WA_DeleteOnClose);
    if (!message.isEmpty()) box->setInformativeText(message);
    QPushButton* confirm = box->addButton(action, QMessageBox::DestructiveRole);
    confirm->setObjectName(QStringLiteral("confirmAction"));
    QPushButton* cancel = box->addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
    cancel->setObjectName(QStringLiteral("cancelAction"));
    // Return on a freshly opened box cancels.
    box->setDefaultButton(cancel);
    // With the parent as context, the callback is dropped if the parent is destroyed first; the
    // connection needs a non-null parent.
    QObject::connect(confirm, &QPushButton::clicked, parent, std::move(onConfirm));
    box->open();
    return box;
}

}  // namespace ts::design
