#pragma once
// Put around the root content: follows the display settings and the width of the
// widget it watches, and publishes one AdaptiveScale to every widget below it.
// Changes of the effective font or icon scale are animated over 0.2 s (ease in-out).
#include "Tessaly/Design/AdaptiveDisplay.h"

#include <QObject>
#include <QPointer>
#include <optional>

class DisplaySettingsManager;
class QVariantAnimation;
class QWidget;

class AdaptiveDisplayModifier : public QObject {
    Q_OBJECT
public:
    AdaptiveDisplayModifier(QWidget* root, DisplaySettingsManager& settings);

    // The modifier of the nearest ancestor root (or the widget itself); null when none.
    static AdaptiveDisplayModifier* of(const QWidget* widget);

    ts::design::AdaptiveScale scale() const { return m_scale; }
    double windowScale() const { return m_scale.windowScale; }
    // The size class follows the width unless one is forced (tests, embedding).
    void setForcedSizeClass(std::optional<ts::design::SizeClass> sizeClass);

Q_SIGNALS:
    void scaleChanged(const ts::design::AdaptiveScale& scale);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void settingsChanged();
    void widthChanged(int width);
    void publish();

    QPointer<QWidget> m_root;
    DisplaySettingsManager& m_settings;
    ts::design::AdaptiveScale m_scale;
    std::optional<ts::design::SizeClass> m_forcedSizeClass;
    std::optional<ts::design::SizeClass> m_widthSizeClass;
    QVariantAnimation* m_fontAnimation;
    QVariantAnimation* m_iconAnimation;
};
