#include "Tessaly/Design/DesignSystem.h"

#include <QHash>

#include "System/Foundation/Formatters.h"

#include <QLocale>

#include <algorithm>
#include <cmath>

namespace ts::design {

namespace {
QColor rgb(double r, double g, double b) { return QColor::fromRgbF(float(r), float(g), float(b), 1.0f); }
}  // namespace

QColor brandPrimary() { return rgb(0.5, 0.36, 0.95); }
QColor brandSecondary() { return rgb(0.66, 0.56, 1.0); }

QColor systemBlue() { return QColor(0, 122, 255); }
QColor systemPink() { return QColor(255, 45, 85); }
QColor systemGreen() { return QColor(52, 199, 89); }
QColor systemIndigo() { return QColor(88, 86, 214); }
QColor systemTeal() { return QColor(48, 176, 199); }
QColor systemOrange() { return QColor(255, 149, 0); }
QColor systemRed() { return QColor(255, 59, 48); }
QColor systemPurple() { return QColor(175, 82, 222); }
QColor systemGray() { return QColor(142, 142, 147); }
QColor systemYellow() { return QColor(255, 204, 0); }
QColor systemCyan() { return QColor(50, 173, 230); }
QColor systemMint() { return QColor(0, 199, 190); }

bool isDark(const QPalette& palette) { return palette.color(QPalette::Window).lightnessF() < 0.5; }

QColor cardBackground(const QPalette& palette) {
    return isDark(palette) ? QColor(28, 28, 30) : QColor(255, 255, 255);
}
QColor groupedBackground(const QPalette& palette) {
    return isDark(palette) ? QColor(0, 0, 0) : QColor(242, 242, 247);
}
QColor secondaryBackground(const QPalette& palette) {
    return isDark(palette) ? QColor(28, 28, 30) : QColor(242, 242, 247);
}
QColor primaryLabel(const QPalette& palette) { return isDark(palette) ? QColor(255, 255, 255) : QColor(0, 0, 0); }
QColor secondaryLabel(const QPalette& palette) {
    return isDark(palette) ? QColor(235, 235, 245, 153) : QColor(60, 60, 67, 153);
}

QColor namedColor(QStringView name, const QPalette& palette) {
    if (name == u"red") return systemRed();
    if (name == u"orange") return systemOrange();
    if (name == u"blue") return systemBlue();
    if (name == u"purple") return systemPurple();
    if (name == u"green") return systemGreen();
    if (name == u"teal") return systemTeal();
    if (name == u"indigo") return systemIndigo();
    if (name == u"pink") return systemPink();
    if (name == u"yellow") return systemYellow();
    if (name == u"cyan") return systemCyan();
    if (name == u"mint") return systemMint();
    if (name == u"primary") return primaryLabel(palette);
    if (name == u"secondary") return secondaryLabel(palette);
    return systemGray();
}

namespace {
QLinearGradient twoStops(const QRectF& rect, const QColor& a, const QColor& b) {
    QLinearGradient g(rect.topLeft(), rect.bottomRight());
    g.setColorAt(0, a);
    g.setColorAt(1, b);
    return g;
}
}  // namespace

QLinearGradient brandGradient(const QRectF& rect) { return twoStops(rect, brandPrimary(), brandSecondary()); }
QLinearGradient brandTealGradient(const QRectF& rect) { return twoStops(rect, brandPrimary(), systemTeal()); }

FontDesign design(TSFontStyle style) {
    switch (style) {
    case TSFontStyle::system: return FontDesign::standard;
    case TSFontStyle::rounded: return FontDesign::rounded;
    case TSFontStyle::serif: return FontDesign::serif;
    case TSFontStyle::monospaced: return FontDesign::monospaced;
    }
    return FontDesign::standard;
}

BadgeMetrics badgeMetrics(double f, double z) { return {11 * f, 8 * z, 4 * z}; }

StatCardMetrics statCardMetrics(double f, double i, double z) {
    return {4 * z, 11 * i, 15 * f, 11 * f, 14 * z, 10 * z};
}

double scaledFontSize(double base, double textSizeFactor) {
    const double scaled = base * (std::isfinite(textSizeFactor) && textSizeFactor > 0 ? textSizeFactor : 1.0);
    return std::min(scaled, base * kScaledFontCap);
}

QString formatPercent(double fraction, bool isSigned, const char* localeName) {
    const double value = std::isfinite(fraction) ? fraction : 0.0;
    return ts::Formatters::percent(value, 0, QString::fromLatin1(localeName), isSigned);
}

QString formatPercent(double fraction, bool isSigned) {
    const QByteArray name = QLocale().name().toLatin1();
    return formatPercent(fraction, isSigned, name.constData());
}

}  // namespace ts::design
