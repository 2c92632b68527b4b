/*
 * Stacks a text, a progress bar and a Cancel button in one column, and lets every rejection of the
 * dialog reach the authenticator as a cancelled sign-in.
 */
#include "Tessaly/Connections/Screens/BrowserSignInDialog.h"

#include "System/WebAuthSession/WebAuthSession.h"
#include "Tessaly/Connections/OAuthAuthenticator.h"
#include "Tessaly/Design/Screens/DesignWidgets.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

BrowserSignInDialog::BrowserSignInDialog(OAuthAuthenticator& authenticator, const QString& provider, QWidget* parent)
    : QDialog(parent) {
    setWindowTitle(QStringLiteral("Sign in to ") + provider);
    setObjectName(QStringLiteral("browserSignIn"));
    auto* column = new QVBoxLayout(this);
    column->addWidget(ts::design::plainTextLabel(QString::fromLatin1(ts::WebAuthSession::kWaitingText),
                                                 ts::design::TextStyle::headline, QFont::DemiBold));
    auto* busy = new QProgressBar;
    // An empty range (0 to 0) makes Qt show a moving busy bar, as there is no progress to measure.
    busy->setRange(0, 0);
    busy->setTextVisible(false);
    column->addWidget(busy);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel);
    m_cancel = buttons->button(QDialogButtonBox::Cancel);
    m_cancel->setObjectName(QStringLiteral("cancelSignIn"));
    column->addWidget(buttons);
    // Cancel and Esc end the waiting sign-in.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Hangs on the dialog's own signal, so accepting the dialog cancels nothing. The authenticator
    // is captured by reference and must outlive the dialog.
    connect(this, &QDialog::rejected, this, [&authenticator] { authenticator.cancel(); });
    setMinimumWidth(360);
}

#include "moc_BrowserSignInDialog.cpp"
