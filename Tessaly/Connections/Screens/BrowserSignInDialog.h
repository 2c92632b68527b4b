#pragma once
// Shown while a sign-in waits for the browser: what to do, a busy bar and Cancel, which
// ends the sign-in as cancelled.
#include <QDialog>

class OAuthAuthenticator;
class QPushButton;

class BrowserSignInDialog : public QDialog {
    Q_OBJECT
public:
    // `provider` names the service in the title ("Gmail", "Outlook").
    BrowserSignInDialog(OAuthAuthenticator& authenticator, const QString& provider, QWidget* parent = nullptr);
    QPushButton* cancelButton() const { return m_cancel; }

private:
    QPushButton* m_cancel;
};
