/*
 * Keeps the protective layers over a host window: a preview shield, a capture shield, the lock
 * screen and a screenshot banner. Signals from the lock service, the application lifecycle and the
 * capture monitor change a few flags and then call update(), which works out from scratch what
 * should show and in what stacking order. While locked it also disables the host's other children,
 * hides the windows opened from it and filters application-wide events; unlocking undoes exactly
 * what it changed.
 */
#include "Tessaly/Platform/Screens/TSLockScreenModifier.h"

#include "System/ScreenCapture/ScreenCaptureMonitor.h"
#include "Tessaly/Design/DesignSystem.h"
#include "Tessaly/Design/Screens/DesignWidgets.h"
#include "Tessaly/Platform/Screens/TSAppLockView.h"
#include "Tessaly/Platform/TSAppLockService.h"

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <tuple>

namespace {
// A separate window (a sheet or dialog) opened from `owner`.
bool ownedBy(const QWidget* owner, const QWidget* window) {
    // The owner is not its own sheet. The walk below uses parentWidget(), which crosses window
    // borders, so a dialog opened from another dialog of the owner counts as well.
    if (window == owner) return false;
    for (const QWidget* w = window->parentWidget(); w; w = w->parentWidget())
        if (w == owner) return true;
    return false;
}
}  // namespace

// Both arguments are optional: without a message only the symbol and name show, and without
// onReveal there is no button to get past the shield.
TSPrivacyShield::TSPrivacyShield(std::optional<QString> message, std::function<void()> onReveal, QWidget* parent)
    : QWidget(parent) {
    setAccessibleName(message.value_or(QStringLiteral("Tessaly content hidden")));
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(10);
    layout->addStretch();
    auto* symbol = new ts::design::SymbolLabel(QStringLiteral("lock.shield.fill"), this);
    symbol->setPointSize(ts::design::scaledFont(48).pixelSize());
    symbol->setColor(ts::design::brandPrimary());
    layout->addWidget(symbol, 0, Qt::AlignCenter);
    auto* title = new QLabel(QStringLiteral("Tessaly"), this);
    title->setFont(ts::design::designFont(22, QFont::Bold));
    layout->addWidget(title, 0, Qt::AlignCenter);
    if (message) {
        auto* text = new QLabel(*message, this);
        text->setObjectName(QStringLiteral("shieldMessage"));
        text->setTextFormat(Qt::PlainText);
        text->setWordWrap(true);
        text->setAlignment(Qt::AlignCenter);
        text->setFont(ts::design::designFont(15));
        text->setContentsMargins(24, 0, 24, 0);
        QPalette pal = text->palette();
        pal.setColor(QPalette::WindowText, ts::design::secondaryLabel(palette()));
        text->setPalette(pal);
        layout->addWidget(text);
    }
    if (onReveal) {
        auto* reveal = new QPushButton(QStringLiteral("Show Anyway"), this);
        reveal->setObjectName(QStringLiteral("showAnyway"));
        connect(reveal, &QPushButton::clicked, this, [onReveal = std::move(onReveal)] { onReveal(); });
        layout->addWidget(reveal, 0, Qt::AlignCenter);
    }
    layout->addStretch();
}

void TSPrivacyShield::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // Without this fill the host's content would show between the symbol and the texts.
    p.fillRect(rect(), ts::design::groupedBackground(palette()));
}

QString TSLockScreenModifier::captureMessage() {
    return QStringLiteral("Hidden while your screen is being recorded or shared.");
}

TSLockScreenModifier::TSLockScreenModifier(QWidget* host, TSAppLockService& service,
                                           ts::ApplicationLifecycle& lifecycle, ts::ScreenCaptureMonitor& capture,
                                           QObject* parent)
    : QObject(parent ? parent : host),
      m_host(host),
      m_service(service),
      m_lifecycle(lifecycle),
      m_capture(capture),
      m_isCaptured(capture.isCaptured()) {
    // The host is watched for resizes and new children, since the layers lie in no layout and need
    // to be resized and raised by hand.
    host->installEventFilter(this);
    connect(&service, &TSAppLockService::changed, this, &TSLockScreenModifier::update);
    connect(&lifecycle, &ts::ApplicationLifecycle::phaseChanged, this, &TSLockScreenModifier::phaseChanged);
    connect(&capture, &ts::ScreenCaptureMonitor::capturedChanged, this, [this] {
        m_isCaptured = m_capture.isCaptured();
        // "Show Anyway" holds for one capture only: when it ends the choice is forgotten, and the
        // next recording is covered again.
        if (!m_isCaptured) m_showWhileCaptured = false;
        update();
    });
    connect(&capture, &ts::ScreenCaptureMonitor::screenshotTaken, this, &TSLockScreenModifier::screenshotTaken);
    // The signals report changes only, so a lock or capture already in force is applied here.
    update();
}

// The layers are made the first time they show: a window that never locks, hides or is
// recorded builds none of them.
TSPrivacyShield* TSLockScreenModifier::layer(TSPrivacyShield*& shield, bool capture) {
    // The pointer comes in by reference, so the new shield lands in the caller's member and later
    // calls return the same one.
    if (shield) return shield;
    if (!capture) {
        shield = new TSPrivacyShield(std::nullopt, {}, m_host);
        shield->setObjectName(QStringLiteral("previewShield"));
        return shield;
    }
    shield = new TSPrivacyShield(
        captureMessage(),
        [this] {
            m_showWhileCaptured = true;
            update();
        },
        m_host);
    shield->setObjectName(QStringLiteral("captureShield"));
    return shield;
}

QLabel* TSLockScreenModifier::banner() {
    if (m_banner) return m_banner;
    m_banner = new QLabel(QStringLiteral("Screenshot taken. It may contain private information."), m_host);
    m_banner->setObjectName(QStringLiteral("screenshotBanner"));
    m_banner->setTextFormat(Qt::PlainText);
    m_banner->setFont(ts::design::designFont(13, QFont::Medium));
    m_banner->setContentsMargins(14, 10, 14, 10);
    m_banner->setStyleSheet(QStringLiteral("QLabel { background: palette(window); border-radius: 18px; }"));
    m_banner->hide();
    return m_banner;
}

TSLockScreenModifier::~TSLockScreenModifier() {
    if (m_blocked) qApp->removeEventFilter(this);
}

void TSLockScreenModifier::phaseChanged(ts::ScenePhase phase) {
    // Minimised or hidden is leaving the application; another window taking the focus
    // is not.
    m_leftApplication = phase == ts::ScenePhase::background;
    // m_leftApplication is set before this because lock() can lead to update() through `changed`,
    // and update() reads it.
    if (m_leftApplication && m_service.appLockEnabled()) m_service.lock();
    if (phase == ts::ScenePhase::active) {
        m_service.checkAutoLock();
        // Read again on return, so the decision below does not rest on a value from before the
        // application was left.
        m_isCaptured = m_capture.isCaptured();
    }
    update();
}

void TSLockScreenModifier::screenshotTaken() {
    if (!m_service.screenshotProtection()) return;
    m_screenshotWarning = true;
    update();
    QTimer::singleShot(3000, this, [this] {
        m_screenshotWarning = false;
        update();
    });
}

// Can be called at any time and as often as needed, since it only compares the wanted state with
// the present one. Layers are raised in turn, shields first, then the lock view, then the banner,
// so the last one ends on top.
void TSLockScreenModifier::update() {
    if (!m_host) return;
    const QRect area = m_host->rect();
    const bool locked = m_service.showsLockScreen();
    const ts::ScenePhase phase = m_lifecycle.phase();

    // Only leaving the application covers the window: one still being shown is "in the
    // background" until the phase is looked at again after its show, and its first frame
    // must not be the shield.
    const bool preview = m_service.hidePreviewInSwitcher() && m_leftApplication &&
                         phase == ts::ScenePhase::background && !locked && m_host->isVisible();
    // The capture shield needs the active phase and the preview shield the background phase, so
    // the two are never wanted together.
    const bool captured =
        m_service.screenshotProtection() && m_isCaptured && !m_showWhileCaptured && phase == ts::ScenePhase::active;
    for (auto [shield, shown, capture] :
         {std::tuple{&m_previewShield, preview, false}, std::tuple{&m_captureShield, captured, true}}) {
        // A shield that is not wanted and was never made is skipped; one that exists goes on,
        // because it may have to be hidden.
        if (!shown && !*shield) continue;
        TSPrivacyShield* made = layer(*shield, capture);
        made->setGeometry(area);
        made->setVisible(shown);
        made->raise();
    }

    if (locked && !m_lockView) {
        // Each lock gets a new view, so an error text, an open sheet or a used-up automatic prompt
        // does not carry over from the last one.
        m_lockView = new TSAppLockView(m_service, m_host);
        m_lockView->setGeometry(area);
        m_lockView->show();
    } else if (!locked && m_lockView) {
        // The unlock may be running inside the view's own click or key handler, so it is hidden
        // now and deleted later.
        m_lockView->hide();
        m_lockView->deleteLater();
        m_lockView = nullptr;
    }
    if (m_lockView) {
        m_lockView->setGeometry(area);
        m_lockView->raise();
        if (m_host->isActiveWindow()) m_lockView->setFocus();
    }
    // Has to follow the creation of the lock view: isOwnLayer() knows it by the member, and
    // otherwise it would be disabled along with the content.
    setContentBlocked(locked);

    // Passes once a banner exists, even with no warning, so that it gets hidden again.
    if (!m_screenshotWarning && !m_banner) return;
    // The width must be settled before centring: a banner 360 wide in an area of 800 goes to x =
    // 220.
    banner()->adjustSize();
    m_banner->move((area.width() - m_banner->width()) / 2, 8);
    m_banner->setVisible(m_screenshotWarning);
    m_banner->raise();
}

bool TSLockScreenModifier::isOwnLayer(const QWidget* widget) const {
    return widget == m_previewShield || widget == m_captureShield || widget == m_lockView || widget == m_banner;
}

void TSLockScreenModifier::setContentBlocked(bool blocked) {
    // Acts on the change only; a repeated update() during a lock must not rebuild the lists that
    // the unlock restores from.
    if (blocked == m_blocked) return;
    m_blocked = blocked;
    if (blocked) {
        for (QWidget* child : m_host->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            // Children that are already disabled are left out of the list, so unlocking does not
            // enable something the application had switched off itself.
            if (isOwnLayer(child) || !child->isEnabled()) continue;
            child->setEnabled(false);
            m_disabled.append(child);
        }
        for (QWidget* window : QApplication::topLevelWidgets())
            if (window->isVisible() && ownedBy(m_host->window(), window)) putAway(window);
        qApp->installEventFilter(this);
        return;
    }
    // The filter goes and m_blocked is already false before the windows return, so their Show
    // events do not send them away again.
    qApp->removeEventFilter(this);
    for (const auto& child : std::as_const(m_disabled))
        if (child) child->setEnabled(true);
    m_disabled.clear();
    // The list is emptied before the first show(), which can run other code; entries whose window
    // has gone in the meantime are skipped below.
    const auto windows = std::exchange(m_putAway, {});
    for (const auto& window : windows)
        if (window) window->show();
}

void TSLockScreenModifier::putAway(QWidget* window) {
    // A window can be reported more than once during a lock; it is kept once and so shown once
    // afterwards.
    if (m_putAway.contains(window)) return;
    m_putAway.append(window);
    window->hide();
}

bool TSLockScreenModifier::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_host && event->type() == QEvent::Resize) {
        update();
        return false;
    }
    // A view laid over the window later (the onboarding) stays below the layers.
    if (watched == m_host && event->type() == QEvent::ChildAdded) {
        // ChildAdded arrives while the child may still be under construction, so raising waits for
        // the event loop. The layers are children too and cause one more update, which finds them
        // made and adds nothing.
        QTimer::singleShot(0, this, &TSLockScreenModifier::update);
        return false;
    }
    if (!m_blocked || !m_host) return false;
    // While locked no shortcut acts, and a sheet that opens waits until the lock opens.
    if (event->type() == QEvent::Shortcut) return true;
    if (event->type() == QEvent::Show && watched->isWidgetType()) {
        auto* widget = static_cast<QWidget*>(watched);
        if (widget->isWindow() && ownedBy(m_host->window(), widget)) {
            QPointer<QWidget> window(widget);
            // The window is still in the middle of being shown, so hiding waits for the event
            // loop. By then it may be destroyed or the lock open, hence both checks.
            QTimer::singleShot(0, this, [this, window] {
                if (window && m_blocked) putAway(window);
            });
        }
    }
    return false;
}

#include "moc_TSLockScreenModifier.cpp"
