/*
 * Lays out a heading, an instruction, a text field and a Connect and Cancel pair, and leaves it to
 * the opener to act on the result. The text is neither trimmed nor checked here: the opener
 * follows the field's changes or reads handle(), and learns of the outcome through QDialog's
 * accepted and finished signals.
 */
#include "Tessaly/Connections/Screens/SocialHandleDialog.h"

#include "Tessaly/Design/Screens/DesignWidgets.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace ts::design;

SocialHandleDialog::SocialHandleDialog(const QString& title, const QString& message, const QString& placeholder,
                                       const QString& handle, QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("SocialHandleDialog"));
    setWindowTitle(title);
    auto* column = new QVBoxLayout(this);
    QLabel* heading = plainTextLabel(title, TextStyle::headline, QFont::DemiBold);
    heading->setObjectName(QStringLiteral("heading"));
    column->addWidget(heading);
    QLabel* text = plainTextLabel(message, TextStyle::caption);
    text->setObjectName(QStringLiteral("message"));
    column->addWidget(text);

    // Starts with the handle passed in, so a change begins from the present value; the placeholder
    // shows only while the field is empty.
    m_field = new QLineEdit(handle);
    m_field->setObjectName(QStringLiteral("handle"));
    m_field->setPlaceholderText(placeholder);
    m_field->setAccessibleName(QStringLiteral("Handle"));
    m_field->setMinimumWidth(320);
    column->addWidget(m_field);

    auto* buttons = new QDialogButtonBox;
    m_connect = buttons->addButton(literalText(QStringLiteral("Connect")), QDialogButtonBox::AcceptRole);
    m_connect->setObjectName(QStringLiteral("connect"));
    // As the default button, Connect is pressed by Return while the field has the focus.
    m_connect->setDefault(true);
    QPushButton* cancel = buttons->addButton(literalText(QStringLiteral("Cancel")), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("cancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    column->addWidget(buttons);
    m_field->setFocus();
}

QString SocialHandleDialog::handle() const { return m_field->text(); }

#include "moc_SocialHandleDialog.cpp"
