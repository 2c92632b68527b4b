/*
 * Builds the dialog for adding a mail account and runs its two ways of connecting. The state lives
 * in a few members and the text fields; each change ends in updateControls, which sets every
 * visible section and the Connect button from it. connectAccount starts a coroutine on the hub
 * with a fresh cancellation token, and its callback either closes the sheet or shows the hub's
 * error. signIn runs the provider sign-in apart from that state and closes the sheet when the hub
 * lists the account. Cancelling goes through reject, which must stop a running attempt before the
 * dialog closes.
 */
#include "Tessaly/Connections/Screens/AddEmailAccountSheet.h"

#include "Tessaly/Connections/Screens/ConnectedAppsView.h"
#include "Tessaly/Design/Screens/DesignWidgets.h"
#include "Tessaly/Secretary/InlineMarkdown.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDesktopServices>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <array>

using namespace ts::design;

namespace {

// Microsoft's consumer mail domains, which refuse app passwords.
constexpr std::array kSheetMicrosoftDomains{"outlook.com", "hotmail.com", "live.com", "msn.com"};

// The texts and the callback are taken by value because the coroutine goes on after connectAccount
// has returned. The hub is a plain pointer and has to outlive the attempt.
QCoro::Task<> addIMAPFromSheet(QPointer<AddEmailAccountSheet> sheet, ConnectionsHub* hub, QString email,
                               QString password, IMAPPreset preset, std::optional<QString> host, quint16 port,
                               ts::CancellationToken cancel, std::function<void(bool)> done) {
    QCoro::Task<bool> adding =
        hub->addIMAPAccount(std::move(email), std::move(password), preset, std::move(host), port, std::move(cancel));
    const bool added = co_await std::move(adding);
    // The sheet may have been destroyed during the wait, and done uses it without a check of its
    // own.
    if (sheet) done(added);
}

QCoro::Task<> signInFromSheet(QPointer<AddEmailAccountSheet> sheet, ConnectionsHub* hub, MailProvider provider) {
    QCoro::Task<> signingIn = hub->connectProvider(provider);
    co_await std::move(signingIn);
    // connectProvider returns no result, so the hub's account list tells whether the provider is
    // there. If it isn't, the sheet stays open.
    if (sheet && hub->mailAccounts().contains(provider)) sheet->accept();
}

QLabel* sheetCaption(const QString& text, const QString& name) {
    QLabel* label = plainTextLabel(text, TextStyle::caption);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setObjectName(name);
    // Sets a palette role rather than a fixed colour, so the caption follows palette changes.
    label->setForegroundRole(QPalette::PlaceholderText);
    return label;
}

}  // namespace

QString AddEmailAccountSheet::domainOf(const QString& email) {
    const QStringList pieces = email.toLower().split(u'@', Qt::SkipEmptyParts);
    return pieces.isEmpty() ? QString() : pieces.last();
}

bool AddEmailAccountSheet::isMicrosoftConsumerAddress(const QString& email) {
    const QString domain = domainOf(email);
    for (const char* entry : kSheetMicrosoftDomains) {
        const QString full = QString::fromLatin1(entry);
        // For "outlook.com" the dot is at index 7, so the first 8 characters are taken. Keeping
        // the dot in the word lets "hotmail.co.uk" match "hotmail." but not "hotmailer.com".
        const QString word = full.left(full.indexOf(u'.') + 1);  // "outlook."
        if (domain == full || domain.startsWith(word)) return true;
    }
    return false;
}

// Consumer Microsoft addresses are refused first, whatever else is filled in. A server name is
// required just for the "other" preset, as the other presets connect without one from the sheet.
bool AddEmailAccountSheet::canConnect(const QString& email, const QString& password, IMAPPreset preset,
                                      const QString& host) {
    if (isMicrosoftConsumerAddress(email)) return false;
    if (!email.contains(u'@') || password.isEmpty()) return false;
    return !(preset == IMAPPreset::other && host.isEmpty());
}

// The switch has no default label, so a compiler that warns about unhandled enum values can point
// to a preset added later. A value outside the enum gets an empty text.
QString AddEmailAccountSheet::helpText(IMAPPreset preset) {
    switch (preset) {
    case IMAPPreset::gmail:
        return QStringLiteral(
            "Turn on 2-Step Verification for your Google Account, then create an app password (Google Account › "
            "Security › App passwords) and paste the 16 characters here.");
    case IMAPPreset::icloud:
        return QStringLiteral(
            "Sign in at account.apple.com › Sign-In and Security › App-Specific Passwords, create one for Tessaly, "
            "and paste it here.");
    case IMAPPreset::yahoo:
        return QStringLiteral(
            "Yahoo Account Security › Generate app password, choose “Other app”, name it Tessaly, and paste it "
            "here.");
    case IMAPPreset::fastmail:
        return QStringLiteral(
            "Settings › Privacy & Security › App passwords › New app password with “Mail (IMAP)” "
            "access.");
    case IMAPPreset::aol: return QStringLiteral("AOL Account Security › Generate app password, then paste it here.");
    case IMAPPreset::zoho:
        return QStringLiteral(
            "Turn on two-factor authentication, then create an application-specific password in Zoho Accounts › "
            "Security.");
    case IMAPPreset::other:
        return QStringLiteral(
            "Use your provider's IMAP server (SSL, port 993) and an app password if your provider offers one.");
    }
    return {};
}

// Creates all widgets first, then connects the fields and calls updateControls once. That order
// matters, because updateControls touches nearly every widget pointer and those have no value
// until they are set here.
AddEmailAccountSheet::AddEmailAccountSheet(ConnectionsHub& hub, QWidget* parent)
    : QDialog(parent), m_hub(hub), m_open([](const QUrl& url) { QDesktopServices::openUrl(url); }) {
    setObjectName(QStringLiteral("AddEmailAccountSheet"));
    setWindowTitle(QStringLiteral("Add Email"));
    setModal(true);
    auto* column = new QVBoxLayout(this);
    column->setSpacing(10);
    setFixedWidth(480);

    // Account
    column->addWidget(plainTextLabel(QStringLiteral("Account"), TextStyle::headline, QFont::DemiBold));
    auto* form = new QFormLayout;
    m_email = new QLineEdit;
    m_email->setObjectName(QStringLiteral("emailField"));
    m_email->setPlaceholderText(QStringLiteral("you@example.com"));
    m_email->setInputMethodHints(Qt::ImhEmailCharactersOnly | Qt::ImhNoAutoUppercase | Qt::ImhNoPredictiveText);
    form->addRow(QStringLiteral("Email"), m_email);
    m_picker = new QComboBox;
    m_picker->setObjectName(QStringLiteral("providerPicker"));
    // Each row carries its preset as item data. Both directions, picking a row and showing the
    // current preset, go through that data, so the row order is free to change.
    for (IMAPPreset preset : allIMAPPresets())
        m_picker->addItem(preset == IMAPPreset::other ? QStringLiteral("Other (IMAP)") : ts::displayText(preset),
                          int(preset));
    form->addRow(QStringLiteral("Provider"), m_picker);
    m_host = new QLineEdit;
    m_host->setObjectName(QStringLiteral("hostField"));
    m_host->setPlaceholderText(QStringLiteral("IMAP server, e.g. imap.example.com"));
    m_host->setInputMethodHints(Qt::ImhUrlCharactersOnly | Qt::ImhNoAutoUppercase | Qt::ImhNoPredictiveText);
    form->addRow(QStringLiteral("Server"), m_host);
    // addRow made this label, so it can be fetched only after the row exists. It is kept because
    // hiding the field alone would leave the word "Server" standing.
    m_hostRow = form->labelForField(m_host);
    column->addLayout(form);

    // Outlook.com and Hotmail: Microsoft sign-in only.
    m_outlook = new QWidget;
    m_outlook->setObjectName(QStringLiteral("outlookSection"));
    auto* outlook = new QVBoxLayout(m_outlook);
    outlook->setContentsMargins(0, 0, 0, 0);
    auto* infoRow = new QHBoxLayout;
    auto* info = new SymbolLabel(QStringLiteral("info.circle"));
    info->setColor(systemBlue());
    infoRow->addWidget(info, 0, Qt::AlignTop);
    infoRow->addWidget(plainTextLabel(QStringLiteral("Outlook.com and Hotmail only allow “Sign in with Microsoft”. App "
                                                     "passwords stopped working in September 2024."),
                                      TextStyle::subheadline),
                       1);
    outlook->addLayout(infoRow);
    m_microsoft = new QPushButton(QStringLiteral("Sign in with Microsoft"));
    m_microsoft->setObjectName(QStringLiteral("microsoftSignInButton"));
    connect(m_microsoft, &QPushButton::clicked, this, [this] { signIn(MailProvider::outlook); });
    outlook->addWidget(m_microsoft, 0, Qt::AlignLeft);
    m_outlookHint = sheetCaption(QStringLiteral("You can still sync your Outlook calendar into Tessaly's calendar "
                                                "folder; it appears in Tessaly automatically."),
                                 QStringLiteral("outlookCalendarHint"));
    outlook->addWidget(m_outlookHint);
    column->addWidget(m_outlook);

    // App password
    m_passwordSection = new QWidget;
    m_passwordSection->setObjectName(QStringLiteral("passwordSection"));
    auto* password = new QVBoxLayout(m_passwordSection);
    password->setContentsMargins(0, 0, 0, 0);
    password->addWidget(plainTextLabel(QStringLiteral("App Password"), TextStyle::headline, QFont::DemiBold));
    m_password = new QLineEdit;
    m_password->setObjectName(QStringLiteral("passwordField"));
    m_password->setPlaceholderText(QStringLiteral("App password"));
    m_password->setEchoMode(QLineEdit::Password);
    password->addWidget(m_password);
    m_help = sheetCaption({}, QStringLiteral("passwordHelp"));
    password->addWidget(m_help);
    m_helpLink = new QPushButton(symbolIcon(QStringLiteral("questionmark.circle"), systemBlue()),
                                 QStringLiteral("How to create an app password"));
    m_helpLink->setObjectName(QStringLiteral("helpLinkButton"));
    m_helpLink->setFlat(true);
    // Reads the preset at the time of the click. A preset without a help page yields an empty
    // QUrl, which is not valid, so nothing opens.
    connect(m_helpLink, &QPushButton::clicked, this, [this] {
        const QUrl page(appPasswordHelpURL(m_preset).value_or(QString()));
        if (page.isValid() && secretary::isOpenableLink(page)) m_open(page);
    });
    password->addWidget(m_helpLink, 0, Qt::AlignLeft);
    m_google = new QPushButton(symbolIcon(QStringLiteral("person.crop.circle.badge.checkmark"), systemBlue()),
                               QStringLiteral("Or Sign in with Google"));
    m_google->setObjectName(QStringLiteral("googleSignInButton"));
    connect(m_google, &QPushButton::clicked, this, [this] { signIn(MailProvider::gmail); });
    password->addWidget(m_google, 0, Qt::AlignLeft);
    password->addWidget(sheetCaption(
        QStringLiteral("An app password lets Tessaly read your inbox without your real password, and you can revoke "
                       "it any time from your account settings. It's stored only in this computer's keyring. Tessaly "
                       "connects directly to your mail provider; nothing passes through Corvane's servers."),
        QStringLiteral("passwordFooter")));
    column->addWidget(m_passwordSection);

    // errorRow hands back the row and, through the pointer, the label inside it. updateControls
    // needs both.
    m_errorSection = connections_ui::errorRow(QStringLiteral("sheetError"), &m_errorText);
    column->addWidget(m_errorSection);
    column->addStretch(1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_cancel = new QPushButton(QStringLiteral("Cancel"));
    m_cancel->setObjectName(QStringLiteral("cancelButton"));
    // Push buttons in a QDialog are auto-default, so with focus on Cancel it would take over as
    // the default button. Turning this off leaves that place to Connect.
    m_cancel->setAutoDefault(false);
    connect(m_cancel, &QPushButton::clicked, this, &AddEmailAccountSheet::reject);
    buttons->addWidget(m_cancel);
    m_spinner = new QProgressBar;
    m_spinner->setObjectName(QStringLiteral("connectingSpinner"));
    // An empty range makes the bar a busy indicator without a percentage.
    m_spinner->setRange(0, 0);
    m_spinner->setTextVisible(false);
    m_spinner->setFixedWidth(80);
    buttons->addWidget(m_spinner);
    m_connect = new QPushButton(QStringLiteral("Connect"));
    m_connect->setObjectName(QStringLiteral("connectButton"));
    m_connect->setDefault(true);
    connect(m_connect, &QPushButton::clicked, this, &AddEmailAccountSheet::connectAccount);
    buttons->addWidget(m_connect);
    column->addLayout(buttons);

    connect(m_email, &QLineEdit::textChanged, this, &AddEmailAccountSheet::emailEdited);
    // activated fires for a choice by the user and not for setCurrentIndex, so updateControls can
    // move the picker without coming back here.
    connect(m_picker, &QComboBox::activated, this,
            [this](int row) { choosePreset(IMAPPreset(m_picker->itemData(row).toInt())); });
    connect(m_password, &QLineEdit::textChanged, this, &AddEmailAccountSheet::updateControls);
    connect(m_host, &QLineEdit::textChanged, this, &AddEmailAccountSheet::updateControls);
    // The hub's client IDs decide whether the sign-in buttons show, so a change there has to
    // refresh the sheet too.
    connect(&m_hub, &ConnectionsHub::changed, this, &AddEmailAccountSheet::updateControls);
    updateControls();
    m_email->setFocus();
}

// Each edit of the address guesses the provider anew, so one picked by hand lasts until the
// address is next changed.
void AddEmailAccountSheet::emailEdited(const QString& text) {
    m_preset = guessIMAPPreset(text);
    updateControls();
}

void AddEmailAccountSheet::choosePreset(IMAPPreset preset) {
    m_preset = preset;
    updateControls();
}

// Derives the whole look of the sheet from the current state and changes none of that state, so it
// can be called at any time and repeatedly. New state that affects a widget belongs here, not in
// the handlers.
void AddEmailAccountSheet::updateControls() {
    m_picker->setCurrentIndex(m_picker->findData(int(m_preset)));
    const bool other = m_preset == IMAPPreset::other;
    m_host->setVisible(other);
    if (m_hostRow) m_hostRow->setVisible(other);
    const bool microsoft = isMicrosoftConsumerAddress(m_email->text());
    m_outlook->setVisible(microsoft);
    m_passwordSection->setVisible(!microsoft);
    // Without a client ID for Microsoft there is no sign-in to start, so the calendar hint takes
    // the button's place.
    const bool microsoftID = m_hub.clientID(MailProvider::outlook).has_value();
    m_microsoft->setVisible(microsoftID);
    m_outlookHint->setVisible(!microsoftID);
    m_help->setText(helpText(m_preset));
    const std::optional<QString> help = appPasswordHelpURL(m_preset);
    m_helpLink->setVisible(help && QUrl(*help).isValid());
    // Google sign-in needs both the Gmail preset and a client ID; the app password stays available
    // beside it.
    m_google->setVisible(m_preset == IMAPPreset::gmail && m_hub.clientID(MailProvider::gmail).has_value());
    m_errorSection->setVisible(m_error.has_value());
    m_errorText->setText(m_error.value_or(QString()));
    // Spinner and Connect button swap places during an attempt.
    m_spinner->setVisible(m_connecting);
    m_connect->setVisible(!m_connecting);
    m_connect->setEnabled(canConnect(m_email->text(), m_password->text(), m_preset, m_host->text()));
    // The sheet is as tall as the sections it shows.
    adjustSize();
}

void AddEmailAccountSheet::connectAccount() {
    // Repeats the button's rule because this is a public slot and can be called without the
    // button. The first test keeps a second attempt from starting beside a running one.
    if (m_connecting || !canConnect(m_email->text(), m_password->text(), m_preset, m_host->text())) return;
    m_connecting = true;
    m_error.reset();
    updateControls();
    // The server text is passed on just for "other". Text left in the hidden field from an earlier
    // choice is ignored for the known providers.
    const std::optional<QString> host =
        m_preset == IMAPPreset::other ? std::optional<QString>(m_host->text()) : std::nullopt;
    QPointer<AddEmailAccountSheet> self(this);
    ConnectionsHub* hub = &m_hub;
    // A new source for each attempt, since the token of an earlier, cancelled one stays cancelled.
    m_attempt = ts::CancellationSource();
    const ts::CancellationToken cancel = m_attempt.token();
    QCoro::connect(addIMAPFromSheet(self, hub, m_email->text(), m_password->text(), m_preset, host, m_port, cancel,
                                    [self, hub, cancel](bool added) {
                                        // After a cancel, reject has already reset the sheet and a
                                        // newer attempt may be running, so this late result must
                                        // not touch its state.
                                        if (cancel.isCancelled()) return;
                                        self->m_connecting = false;
                                        if (added) {
                                            // Brings the controls back to rest before closing, so
                                            // a sheet that is shown again has its Connect button
                                            // and no spinner.
                                            self->updateControls();
                                            self->accept();
                                            return;
                                        }
                                        self->m_error = hub->lastError();
                                        self->updateControls();
                                    }),
                   this, [] {});
}

// Leaves m_connecting alone, so there is no spinner and closing the sheet isn't held up. The
// coroutine gets a QPointer because the sheet may go away before the sign-in ends.
void AddEmailAccountSheet::signIn(MailProvider provider) {
    QCoro::connect(signInFromSheet(QPointer<AddEmailAccountSheet>(this), &m_hub, provider), this, [] {});
}

void AddEmailAccountSheet::reject() {
    // Cancel during an attempt stops it: the hub keeps and reports nothing of it.
    if (m_connecting) {
        // The token is cancelled before the flag is cleared and the dialog closes, so the
        // attempt's callback finds it cancelled and returns without reopening the matter.
        m_attempt.cancel();
        m_connecting = false;
        updateControls();
    }
    QDialog::reject();
}

// Swallows the event while an attempt runs, which leaves the sheet open with its attempt
// untouched.
void AddEmailAccountSheet::closeEvent(QCloseEvent* event) {
    // The window's close button does not dismiss the sheet during an attempt; Cancel does.
    if (m_connecting) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

#include "moc_AddEmailAccountSheet.cpp"
