/*
 * Draws the lock screen and the passcode sheet over it, and turns buttons, keys and biometric
 * results into calls on the lock service. The service holds the passcode state and the lockout,
 * and refresh() derives the visible controls from them whenever `changed` arrives, a countdown
 * second passes or an authentication step ends. The sheet keeps its typed digits and wrong
 * attempts in a PasscodeUnlockEntry and reports back through two callbacks, both of which only
 * close it. Taking the lock screen itself away is left to its owner.
 */
#include "Tessaly/Platform/Screens/TSAppLockView.h"

#include "System/Authentication/BiometricAuthentication.h"
#include "System/Keychain/KeychainActivity.h"
#include "Tessaly/Design/DesignSystem.h"
#include "Tessaly/Design/Screens/DesignWidgets.h"
#include "Tessaly/Platform/PasscodeEntry.h"
#include "Tessaly/Platform/Screens/TSPasscodeButton.h"
#include "Tessaly/Platform/TSAppLockService.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Limit handed to the entry object of each sheet this view opens. The lockout measured in seconds
// is separate and comes from the service.
constexpr int kMaxSheetAttempts = 5;

QColor white(double opacity) {
    QColor c(Qt::white);
    c.setAlphaF(opacity);
    return c;
}

// The symbol on a frosted circle.
class SymbolBadge : public QWidget {
public:
    explicit SymbolBadge(QWidget* parent) : QWidget(parent) {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(24, 24, 24, 24);
        auto* symbol = new ts::design::SymbolLabel(QStringLiteral("briefcase.fill"), this);
        symbol->setPointSize(ts::design::scaledFont(70).pixelSize());
        symbol->setColor(Qt::white);
        layout->addWidget(symbol, 0, Qt::AlignCenter);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(white(0.22));
        // The shorter side gives the diameter and the rest is split evenly: in a badge of 130 by
        // 118 the circle is 118 wide and starts at x = 6, y = 0.
        const int side = std::min(width(), height());
        p.drawEllipse(QRectF((width() - side) / 2.0, (height() - side) / 2.0, side, side));
    }
};

}  // namespace

// ---- TSPasscodeUnlockView ---------------------------------------------------------

TSPasscodeUnlockView::TSPasscodeUnlockView(TSAppLockService& service, int maxAttempts, std::function<void()> onSuccess,
                                           std::function<void()> onCancel, QWidget* parent)
    : QWidget(parent), m_entry(new PasscodeUnlockEntry(service, maxAttempts, this)), m_onCancel(std::move(onCancel)) {
    setObjectName(QStringLiteral("TSPasscodeUnlockView"));
    setFocusPolicy(Qt::StrongFocus);
    // The shared builder supplies the common parts of the sheet; the attempts line and the closing
    // stretch are appended below them, so their order here is their order on screen.
    const PasscodeSheetParts parts = buildPasscodeSheet(this, QStringLiteral("passcodeCancel"), false);
    parts.cancel->setFlat(true);
    connect(parts.cancel, &QPushButton::clicked, this, [this] { m_onCancel(); });
    parts.title->setText(QStringLiteral("Enter Passcode"));
    m_dots = parts.dots;
    m_keypad = parts.keypad;
    m_error = parts.error;
    m_error->setObjectName(QStringLiteral("passcodeError"));
    m_remaining = screenLabel(QString(), ts::design::designFont(12), ts::design::secondaryLabel(palette()), this);
    m_remaining->setObjectName(QStringLiteral("attemptsRemaining"));
    parts.layout->addWidget(m_remaining);
    parts.layout->addStretch();

    connect(m_keypad, &PasscodeKeypad::digitPressed, this, &TSPasscodeUnlockView::typeDigit);
    connect(m_keypad, &PasscodeKeypad::deletePressed, m_entry, &PasscodeUnlockEntry::deleteDigit);
    connect(m_entry, &PasscodeUnlockEntry::changed, this, &TSPasscodeUnlockView::refresh);
    // Only this connection needs onSuccess, so it is moved in here; m_onCancel stays a member
    // because the Cancel button, Escape and the give-up timer all run it. That timer has the sheet
    // as its context, so a sheet destroyed within the 2 seconds takes its pending close along, and
    // the close cannot hit a sheet opened later.
    connect(m_entry, &PasscodeUnlockEntry::succeeded, this, [onSuccess = std::move(onSuccess)] { onSuccess(); });
    // Every further wrong entry schedules another close, as the first did.
    connect(m_entry, &PasscodeUnlockEntry::giveUpRequested, this,
            [this] { QTimer::singleShot(2000, this, [this] { m_onCancel(); }); });
    refresh();
}

// isHidden() tells whether the label itself was hidden, so the text can be read even while the
// sheet is not on screen; isVisible() would be false then.
QString TSPasscodeUnlockView::errorText() const { return m_error->isHidden() ? QString() : m_error->text(); }
QString TSPasscodeUnlockView::remainingText() const { return m_remaining->text(); }

void TSPasscodeUnlockView::typeDigit(QChar digit) { m_entry->enterDigit(digit); }

// Copies everything shown from m_entry, which makes it the only place that holds entry state;
// typed digits and deletions reach the labels through its `changed` signal.
void TSPasscodeUnlockView::refresh() {
    m_dots->setFilled(int(m_entry->passcode().size()));
    m_error->setText(m_entry->error().value_or(QString()));
    m_error->setVisible(m_entry->error().has_value());
    m_remaining->setText(m_entry->remainingText());
    // The line stays away until the first attempt has been counted.
    m_remaining->setVisible(m_entry->attempts() >= 1);
}

// Escape is taken before the keypad sees the key. A key the keypad does not handle goes to the
// base class, which ignores it, and Qt then offers it to the parent, here the lock view.
void TSPasscodeUnlockView::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        m_onCancel();
        return;
    }
    if (!m_keypad->handleKey(event)) QWidget::keyPressEvent(event);
}

// The sheet paints its own background so that the corners outside the rounded shape keep showing
// the lock screen behind it.
void TSPasscodeUnlockView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(palette().color(QPalette::Window));
    p.drawRoundedRect(QRectF(rect()), 16, 16);
}

// ---- TSAppLockView ------------------------------------------------------------------

TSAppLockView::TSAppLockView(TSAppLockService& service, QWidget* parent) : QWidget(parent), m_service(service) {
    setObjectName(QStringLiteral("TSAppLockView"));
    setFocusPolicy(Qt::StrongFocus);
    setAutoFillBackground(false);
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(10);
    layout->addStretch(2);
    layout->addWidget(new SymbolBadge(this), 0, Qt::AlignCenter);
    layout->addSpacing(8);
    layout->addWidget(screenLabel(QStringLiteral("Tessaly"), ts::design::designFont(34, QFont::Bold), Qt::white, this));
    layout->addWidget(screenLabel(QStringLiteral("Locked"), ts::design::designFont(20), white(0.8), this));
    layout->addStretch(1);

    auto* controls = new QVBoxLayout;
    controls->setContentsMargins(40, 0, 40, 0);
    controls->setSpacing(14);
    m_lockout = screenLabel(QString(), ts::design::designFont(16), white(0.9), this);
    m_lockout->setObjectName(QStringLiteral("lockoutText"));
    controls->addWidget(m_lockout);

    const ts::BiometricAuthenticator& auth = ts::BiometricAuthenticator::current();
    // The biometry kind is read once, so the button's wording and symbol stay the same for the
    // life of this view.
    const ts::BiometryType biometry = auth.biometryType();
    m_biometricButton = new QPushButton(QStringLiteral("Unlock with ") + ts::displayText(biometry), this);
    m_biometricButton->setObjectName(QStringLiteral("biometricUnlock"));
    m_biometricButton->setIcon(ts::design::symbolIcon(ts::symbolName(biometry), Qt::white, 26));
    m_biometricButton->setIconSize(QSize(26, 26));
    m_biometricButton->setFont(ts::design::designFont(17, QFont::DemiBold));
    m_biometricButton->setMinimumHeight(52);
    m_biometricButton->setMaximumWidth(420);
    m_biometricButton->setCursor(Qt::PointingHandCursor);
    m_biometricButton->setStyleSheet(QStringLiteral(
        "QPushButton { color: white; background: rgba(255,255,255,0.2); border: none; border-radius: 14px; }"
        "QPushButton:hover { background: rgba(255,255,255,0.28); }"
        "QPushButton:disabled { color: rgba(255,255,255,0.5); }"));
    connect(m_biometricButton, &QPushButton::clicked, this, &TSAppLockView::authenticate);
    controls->addWidget(m_biometricButton, 0, Qt::AlignHCenter);
    m_biometricButton->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    m_usePasscode = new QPushButton(QStringLiteral("Use Passcode"), this);
    m_usePasscode->setObjectName(QStringLiteral("usePasscode"));
    m_usePasscode->setFlat(true);
    m_usePasscode->setFont(ts::design::designFont(15));
    m_usePasscode->setCursor(Qt::PointingHandCursor);
    m_usePasscode->setStyleSheet(QStringLiteral("QPushButton { color: rgba(255,255,255,0.8); border: none; }"));
    connect(m_usePasscode, &QPushButton::clicked, this, [this] { setShowingPasscodeEntry(true); });
    controls->addWidget(m_usePasscode, 0, Qt::AlignHCenter);

    m_authErrorLabel = screenLabel(QString(), ts::design::designFont(12), ts::design::systemRed(), this);
    m_authErrorLabel->setObjectName(QStringLiteral("authError"));
    m_authErrorLabel->setContentsMargins(16, 0, 16, 0);
    controls->addWidget(m_authErrorLabel);

    // Until the keyring has said whether a passcode is set, the lock waits for it; when it
    // refused, the lock says why and can ask again.
    m_keyringText = screenLabel(QString(), ts::design::designFont(15), white(0.9), this);
    m_keyringText->setObjectName(QStringLiteral("keyringState"));
    m_keyringText->setWordWrap(true);
    controls->addWidget(m_keyringText);
    m_tryAgain = new QPushButton(QStringLiteral("Try Again"), this);
    m_tryAgain->setObjectName(QStringLiteral("keyringTryAgain"));
    m_tryAgain->setCursor(Qt::PointingHandCursor);
    m_tryAgain->setStyleSheet(m_usePasscode->styleSheet());
    m_tryAgain->setFont(ts::design::designFont(15, QFont::DemiBold));
    connect(m_tryAgain, &QPushButton::clicked, this, [this] {
        ts::KeychainActivity::shared().retry();
        m_service.reload();
    });
    controls->addWidget(m_tryAgain, 0, Qt::AlignHCenter);
    layout->addLayout(controls);
    layout->addStretch(2);

    // The lockout line counts down, and the buttons come back when it ends.
    m_countdown.setInterval(1000);
    // The timer is only wired here; refresh() starts it when a lockout is running and stops it
    // when none is left.
    connect(&m_countdown, &QTimer::timeout, this, &TSAppLockView::refresh);
    connect(&m_service, &TSAppLockService::changed, this, &TSAppLockView::refresh);
    refresh();
}

// Sets every control from the service's state and the two authentication members. While the state
// is unknown only the keyring message shows, plus an error if there is one. In a lockout with 30
// seconds left the line ends in "30s" and both unlock buttons are hidden. An unreadable state
// shows the message with Try Again, and the biometric button remains unless a lockout runs.
void TSAppLockView::refresh() {
    using State = TSAppLockService::PasscodeState;
    const auto status = m_service.passcodeStatus();
    const bool waiting = status.state == State::unknown;
    m_keyringText->setText(status.message);
    m_keyringText->setVisible(waiting || status.state == State::unreadable);
    m_tryAgain->setVisible(status.state == State::unreadable);
    // An unknown state counts as no lockout, so the countdown stops too and the next refresh comes
    // from the service.
    const auto remaining = waiting ? std::nullopt : m_service.lockoutSecondsRemaining();
    m_lockout->setVisible(remaining.has_value());
    if (remaining) {
        m_lockout->setText(QStringLiteral("Too many attempts. Try again in ") + QString::number(*remaining) +
                           QStringLiteral("s"));
        // Calling start() on a running timer begins its second anew, so refreshes arriving for
        // other reasons would keep pushing the next tick back.
        if (!m_countdown.isActive()) m_countdown.start();
    } else {
        m_countdown.stop();
    }
    m_biometricButton->setVisible(!remaining && !waiting);
    // During a prompt the button stays in place but cannot be clicked, which keeps a second click
    // from starting another evaluation.
    m_biometricButton->setEnabled(!m_isAuthenticating);
    m_usePasscode->setVisible(!remaining && status.isSet());
    m_authErrorLabel->setText(m_authError.value_or(QString()));
    m_authErrorLabel->setVisible(m_authError.has_value());
}

// Opens or closes the sheet; asking for the state it already has does nothing, so a second close
// request is harmless and a second open request keeps the digits typed so far.
void TSAppLockView::setShowingPasscodeEntry(bool showing) {
    if (showing == showingPasscodeEntry()) return;
    if (!showing) {
        // The request usually comes from the sheet's own button, key or entry signal, so the sheet
        // must survive until that call returns. Clearing the pointer at once makes
        // showingPasscodeEntry() false without waiting for the deletion.
        m_entryView->deleteLater();
        m_entryView = nullptr;
        // The keyboard returns to this view; otherwise a typed digit would no longer open the
        // entry.
        setFocus();
        refresh();
        return;
    }
    m_entryView = new TSPasscodeUnlockView(
        m_service, kMaxSheetAttempts, [this] { setShowingPasscodeEntry(false); },
        [this] { setShowingPasscodeEntry(false); }, this);
    placeEntry();
    m_entryView->show();
    m_entryView->setFocus();
}

// Centres the sheet with at least 16 pixels around it, up to 380 by 560. A view of 1000 by 700
// gives the full size at (310, 70); one of 360 by 500 gives 328 by 468 at (16, 16).
void TSAppLockView::placeEntry() {
    if (!m_entryView) return;
    const QSize size(std::min(380, width() - 32), std::min(560, height() - 32));
    m_entryView->setGeometry(QRect(QPoint((width() - size.width()) / 2, (height() - size.height()) / 2), size));
}

// Shows the busy state and drops the last error before anything is asked. The flag has to be
// cleared on each way out, or the biometric button stays disabled.
void TSAppLockView::authenticate() {
    m_isAuthenticating = true;
    m_authError.reset();
    refresh();
    ts::BiometricAuthenticator& auth = ts::BiometricAuthenticator::current();
    if (!auth.canEvaluate()) {
        m_isAuthenticating = false;
        const auto status = m_service.passcodeStatus();
        // Without biometrics the passcode state decides. Only a definite notSet unlocks directly;
        // treating unknown or unreadable like it would open the lock before the passcode question
        // was answered.
        switch (status.state) {
        case TSAppLockService::PasscodeState::set: setShowingPasscodeEntry(true); break;
        case TSAppLockService::PasscodeState::notSet: m_service.unlockWithoutPasscode(); break;
        // The Keychain could not say (or has not said yet): the lock stays and tells why.
        case TSAppLockService::PasscodeState::unreadable:
        case TSAppLockService::PasscodeState::unknown: break;
        }
        // An unlock just above may already have made the owner retire this view; it does so with
        // deleteLater, so the object still exists here.
        refresh();
        return;
    }
    // The answer can arrive after the view has been deleted, so the callback holds a guarded
    // pointer and gives up when it is null.
    QPointer<TSAppLockView> self(this);
    auth.evaluate(QStringLiteral("Unlock Tessaly"), [self](ts::BiometricResult result) {
        if (!self) return;
        self->m_isAuthenticating = false;
        if (result.success) {
            self->m_service.unlockAfterBiometrics();
        } else if (result.error) {
            using E = ts::BiometricError;
            // When biometrics cannot be used, or the user asks for another way, the passcode sheet
            // opens if a passcode is set; otherwise a message explains. Cancelling is no failure
            // and leaves no message. A result with neither success nor error only ends the busy
            // state.
            switch (*result.error) {
            case E::biometryLockout:
            case E::biometryNotEnrolled:
            case E::biometryNotAvailable:
            case E::userFallback:
                if (self->m_service.passcodeStatus().isSet())
                    self->setShowingPasscodeEntry(true);
                else
                    self->m_authError = QStringLiteral("Biometrics unavailable. Set a passcode in Settings.");
                break;
            case E::userCancel: self->m_authError.reset(); break;
            default: self->m_authError = QStringLiteral("Authentication failed. Try again."); break;
            }
        }
        self->refresh();
    });
}

void TSAppLockView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    QColor top = ts::design::systemIndigo();
    top.setAlphaF(0.7);
    QColor bottom = ts::design::systemPurple();
    bottom.setAlphaF(0.8);
    // The lock must hide what lies under it: an opaque base under the tinted gradient.
    p.fillRect(rect(), QColor(24, 20, 48));
    QLinearGradient gradient(QPointF(0, 0), QPointF(width(), height()));
    gradient.setColorAt(0, top);
    gradient.setColorAt(1, bottom);
    p.fillRect(rect(), gradient);
    // Dims the lock screen behind an open sheet. Children are painted after their parent, so the
    // sheet itself is not darkened.
    if (m_entryView) p.fillRect(rect(), QColor(0, 0, 0, 90));
}

void TSAppLockView::keyPressEvent(QKeyEvent* event) {
    // A digit typed on the lock screen starts the passcode entry with it.
    const QString text = event->text();
    // Typing 7 here opens the sheet with one dot filled: the key went to this view, so the digit
    // must be handed on or it would be lost. During a lockout, or with no passcode known to be
    // set, digits do not open the sheet.
    if (!showingPasscodeEntry() && !m_service.lockoutSecondsRemaining() && text.size() == 1 && text.at(0).isDigit() &&
        m_service.passcodeStatus().isSet()) {
        setShowingPasscodeEntry(true);
        m_entryView->typeDigit(text.at(0));
        return;
    }
    // Return follows the button's visibility, so it does nothing during a lockout or while the
    // passcode state is unknown.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && m_biometricButton->isVisible()) {
        authenticate();
        return;
    }
    QWidget::keyPressEvent(event);
}

void TSAppLockView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The sheet is in no layout, so it has to be placed again after each change of size.
    placeEntry();
}

void TSAppLockView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    setFocus();
    // The automatic prompt comes once per view, however often the view is shown again. The flag is
    // set before the delay, so a second show within the half second does not queue another prompt.
    if (!m_prompted && TSAppLockService::biometricsAvailable()) {
        m_prompted = true;
        QPointer<TSAppLockView> self(this);
        QTimer::singleShot(500, this, [self] {
            if (self) self->authenticate();
        });
    }
}

#include "moc_TSAppLockView.cpp"
