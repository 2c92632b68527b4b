/*
 * Merges two inputs, the display settings and the root's width, into the single m_scale and emits
 * it whole through publish(). Widths arrive through an event filter on the root, settings through
 * DisplaySettingsManager::changed. After construction, font and icon scale reach m_scale step by
 * step through two animations, while zoom, font design and the width's values are written at once.
 * The object leaves a pointer to itself in a dynamic property of the root, and of() climbs the
 * parents to find it.
 */
#include "Tessaly/Design/Screens/AdaptiveDisplayModifier.h"

#include "Tessaly/Design/DisplaySettingsManager.h"

#include <QEvent>
#include <QResizeEvent>
#include <QVariantAnimation>
#include <QWidget>

namespace {
constexpr const char* kProperty = "ts.adaptiveDisplay";
constexpr int kAnimationMSecs = 200;

QVariantAnimation* makeAnimation(QObject* parent) {
    auto* a = new QVariantAnimation(parent);
    a->setDuration(kAnimationMSecs);
    a->setEasingCurve(QEasingCurve::InOutQuad);
    return a;
}
}  // namespace

AdaptiveDisplayModifier::AdaptiveDisplayModifier(QWidget* root, DisplaySettingsManager& settings)
    : QObject(root), m_root(root), m_settings(settings) {
    m_fontAnimation = makeAnimation(this);
    m_iconAnimation = makeAnimation(this);
    // Each step overwrites the scale and publishes it, so m_scale holds what is shown now, not the
    // target.
    connect(m_fontAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        m_scale.fontScale = v.toDouble();
        publish();
    });
    connect(m_iconAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        m_scale.iconScale = v.toDouble();
        publish();
    });
    // The starting values are copied without animation, so the first frame already has the user's
    // scale.
    m_scale.fontScale = settings.fontScale();
    m_scale.iconScale = settings.iconScale();
    m_scale.zoomLevel = settings.zoomLevel();
    m_scale.fontDesign = settings.fontDesign();
    root->setProperty(kProperty, QVariant::fromValue(static_cast<QObject*>(this)));
    root->installEventFilter(this);
    connect(&settings, &DisplaySettingsManager::changed, this, &AdaptiveDisplayModifier::settingsChanged);
    // A root that already has its width may get no further resize, so the width is applied here;
    // at 0 the size class stays empty until the first one.
    if (root->width() > 0) widthChanged(root->width());
}

AdaptiveDisplayModifier* AdaptiveDisplayModifier::of(const QWidget* widget) {
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        const QVariant v = w->property(kProperty);
        if (v.isValid()) return qobject_cast<AdaptiveDisplayModifier*>(v.value<QObject*>());
    }
    return nullptr;
}

void AdaptiveDisplayModifier::setForcedSizeClass(std::optional<ts::design::SizeClass> sizeClass) {
    m_forcedSizeClass = sizeClass;
    // Passing nullopt returns to the class of the current width, which widthChanged() records even
    // while one is forced.
    m_scale.sizeClass = m_forcedSizeClass ? m_forcedSizeClass : m_widthSizeClass;
    publish();
}

bool AdaptiveDisplayModifier::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_root && event->type() == QEvent::Resize) {
        auto* resize = static_cast<QResizeEvent*>(event);
        // A resize in height alone changes no scale and publishes nothing.
        if (resize->size().width() != resize->oldSize().width()) widthChanged(resize->size().width());
    }
    return QObject::eventFilter(watched, event);
}

void AdaptiveDisplayModifier::widthChanged(int width) {
    m_scale.windowScale = ts::design::windowScale(width);
    m_widthSizeClass = ts::design::sizeClassForWidth(width);
    m_scale.sizeClass = m_forcedSizeClass ? m_forcedSizeClass : m_widthSizeClass;
    publish();
}

void AdaptiveDisplayModifier::settingsChanged() {
    m_scale.zoomLevel = m_settings.zoomLevel();
    m_scale.fontDesign = m_settings.fontDesign();
    const auto animateTo = [](QVariantAnimation* a, double from, double to) {
        // A running animation is restarted even when the shown value equals the new target,
        // because it is still heading for the old one.
        if (qFuzzyCompare(from, to) && a->state() != QAbstractAnimation::Running) return;
        a->stop();
        // Starting from the shown value lets a change in mid-animation go on without a jump.
        a->setStartValue(from);
        a->setEndValue(to);
        a->start();
    };
    animateTo(m_fontAnimation, m_scale.fontScale, m_settings.fontScale());
    animateTo(m_iconAnimation, m_scale.iconScale, m_settings.iconScale());
    // Zoom and font design go out now, even if neither animation starts.
    publish();
}

void AdaptiveDisplayModifier::publish() { Q_EMIT scaleChanged(m_scale); }

#include "moc_AdaptiveDisplayModifier.cpp"
