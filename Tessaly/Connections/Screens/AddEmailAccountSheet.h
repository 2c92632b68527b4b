#pragma once
// The sheet that adds one mail account: an IMAP account with an app password at a known
// provider or any IMAP server, or a Google or Microsoft browser sign-in. Outlook.com and
// Hotmail addresses get the Microsoft sign-in in place of the app password. The sheet
// closes itself once an account is added; otherwise it stays and shows what went wrong.
#include "Tessaly/Connections/ConnectionsHub.h"
#include "Tessaly/Connections/IMAPAccount.h"

#include <QDialog>
#include <QUrl>
#include <functional>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

class AddEmailAccountSheet : public QDialog {
    Q_OBJECT
public:
    explicit AddEmailAccountSheet(ConnectionsHub& hub = ConnectionsHub::shared(), QWidget* parent = nullptr);

    // The IMAP port the sheet connects to (993 unless changed).
    void setPort(quint16 port) { m_port = port; }
    quint16 port() const { return m_port; }
    // Opens help pages (the browser unless replaced).
    void setLinkOpener(std::function<void(const QUrl&)> opener) { m_open = std::move(opener); }

    IMAPPreset preset() const { return m_preset; }
    bool isConnecting() const { return m_connecting; }
    const std::optional<QString>& error() const { return m_error; }
    QLineEdit* emailField() const { return m_email; }
    QLineEdit* passwordField() const { return m_password; }
    QLineEdit* hostField() const { return m_host; }
    QComboBox* providerPicker() const { return m_picker; }
    QPushButton* connectButton() const { return m_connect; }
    QWidget* outlookSection() const { return m_outlook; }
    QWidget* passwordSection() const { return m_passwordSection; }

    // The text after the last "@" in lower case (the whole text without one).
    static QString domainOf(const QString& email);
    // Outlook, Hotmail, Live or MSN, with ".com" or any other ending.
    static bool isMicrosoftConsumerAddress(const QString& email);
    // The rule of the Connect button, on the texts as typed.
    static bool canConnect(const QString& email, const QString& password, IMAPPreset preset, const QString& host);
    // The help text under the password field.
    static QString helpText(IMAPPreset preset);

public Q_SLOTS:
    // Adds the IMAP account; closes on success, shows the hub's message otherwise.
    void connectAccount();
    void signIn(MailProvider provider);
    // Closes; during an attempt, stops it first.
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void emailEdited(const QString& text);
    void choosePreset(IMAPPreset preset);
    void updateControls();

    ConnectionsHub& m_hub;
    std::function<void(const QUrl&)> m_open;
    quint16 m_port = imap_settings::defaultPort;
    IMAPPreset m_preset = IMAPPreset::gmail;
    bool m_connecting = false;
    ts::CancellationSource m_attempt;  // the running attempt's
    std::optional<QString> m_error;

    QLineEdit* m_email;
    QComboBox* m_picker;
    QWidget* m_hostRow;
    QLineEdit* m_host;
    QWidget* m_outlook;
    QPushButton* m_microsoft;
    QLabel* m_outlookHint;
    QWidget* m_passwordSection;
    QLineEdit* m_password;
    QLabel* m_help;
    QPushButton* m_helpLink;
    QPushButton* m_google;
    QWidget* m_errorSection;
    QLabel* m_errorText;
    QPushButton* m_cancel;
    QPushButton* m_connect;
    QProgressBar* m_spinner;
};
