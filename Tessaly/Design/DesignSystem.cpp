/*
 * Supplies the interface's colours, gradients, badge and card sizes, font sizes and percent texts.
 * Label and background colours depend on whether the palette's window colour is dark, while the
 * system colours are fixed. The readable functions share one path: contrastRatio flattens
 * translucent colours and compares luminances, and mixed moves a colour toward black or white
 * until kMinimumTextContrast is met. Nothing is cached, so colours taken from a palette must be
 * asked for again when it changes.
 */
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
QColor systemBrown() { return QColor(162, 132, 94); }

// The window colour alone decides, so a custom palette counts as dark below half lightness,
// whatever the desktop's own setting.
bool isDark(const QPalette& palette) { return palette.color(QPalette::Window).lightnessF() < 0.5; }

QColor cardBackground(const QPalette& palette) { return isDark(palette) ? QColor(28, 28, 30) : QColor(255, 255, 255); }
QColor groupedBackground(const QPalette& palette) { return isDark(palette) ? QColor(0, 0, 0) : QColor(242, 242, 247); }
QColor secondaryBackground(const QPalette& palette) {
    return isDark(palette) ? QColor(28, 28, 30) : QColor(242, 242, 247);
}
QColor primaryLabel(const QPalette& palette) { return isDark(palette) ? QColor(255, 255, 255) : QColor(0, 0, 0); }
// Translucent in both modes: alpha 153 is 60% and 204 is 80%, so the visible shade depends on what
// lies beneath. On black, the dark mode's 235 shows as 141.
QColor secondaryLabel(const QPalette& palette) {
    return isDark(palette) ? QColor(235, 235, 245, 153) : QColor(60, 60, 67, 204);
}

// Names match exactly, case included; an unknown or empty name gives the grey. Only "primary" and
// "secondary" depend on the palette.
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
    if (name == u"brown") return systemBrown();
    if (name == u"primary") return primaryLabel(palette);
    if (name == u"secondary") return secondaryLabel(palette);
    return systemGray();
}

namespace {
// Undoes the sRGB transfer curve, because the weights in luminance apply to linear light.
double channel(double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); }
double luminance(const QColor& c) {
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}
// Treats the bottom as opaque: its alpha is ignored and the result has alpha 1. A translucent
// bottom must be flattened by the caller first, as contrastRatio does.
QColor over(const QColor& top, const QColor& bottom) {
    const double a = top.alphaF();
    return QColor::fromRgbF(float(top.redF() * a + bottom.redF() * (1 - a)),
                            float(top.greenF() * a + bottom.greenF() * (1 - a)),
                            float(top.blueF() * a + bottom.blueF() * (1 - a)), 1.0f);
}
// The alpha of c is kept, so a translucent tint stays translucent at every step.
QColor mixed(const QColor& c, const QColor& toward, double amount) {
    QColor out = QColor::fromRgbF(float(c.redF() + (toward.redF() - c.redF()) * amount),
                                  float(c.greenF() + (toward.greenF() - c.greenF()) * amount),
                                  float(c.blueF() + (toward.blueF() - c.blueF()) * amount), c.alphaF());
    return out.toRgb();
}
// The tint mixed toward black or white in small steps until it reads on every background.
QColor readableOnAll(const QColor& tint, std::initializer_list<QColor> backgrounds, bool darkBackgrounds) {
    if (!tint.isValid()) return tint;
    const QColor base = tint.toRgb();
    const QColor toward = darkBackgrounds ? QColor(255, 255, 255) : QColor(0, 0, 0);
    // Tries 41 candidates, 2.5% apart. Step 0 is the tint itself, so one that already reads keeps
    // its colour; step 40 is black or white with the tint's alpha.
    for (int step = 0; step <= 40; ++step) {
        const QColor candidate = mixed(base, toward, step / 40.0);
        const bool readable = std::all_of(backgrounds.begin(), backgrounds.end(), [&](const QColor& b) {
            return contrastRatio(candidate, b) >= kMinimumTextContrast;
        });
        if (readable) return candidate;
    }
    // Reached when even the last step fails, for instance with a very faint tint. Full opacity
    // gives the most contrast in this direction, but the minimum is not guaranteed here.
    QColor plain = toward;
    plain.setAlphaF(1.0f);
    return plain;
}
}  // namespace

// Runs from 1 for equal luminances to 21 for black on white (1.05 / 0.05), whichever of the two is
// lighter. Luminance ignores alpha, so a translucent background is first laid over white and the
// text is then laid over the result.
double contrastRatio(const QColor& text, const QColor& background) {
    const QColor back = background.alphaF() < 1 ? over(background, QColor(255, 255, 255)) : background.toRgb();
    const double a = luminance(over(text.toRgb(), back)), b = luminance(back);
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

QColor composite(const QColor& top, const QColor& bottom) { return over(top.toRgb(), bottom.toRgb()); }

// Black and white contrast equally with a background where (L + 0.05)² = 1.05 × 0.05, at L of
// about 0.179. Below 0.18 the tint therefore moves toward white, otherwise toward black.
QColor readableOn(const QColor& tint, const QColor& background) {
    return readableOnAll(tint, {background}, luminance(background.toRgb()) < 0.18);
}

// One colour has to read on all five surfaces, so the result can move between them without being
// computed again.
QColor readableText(const QColor& tint, const QPalette& palette) {
    return readableOnAll(tint,
                         {cardBackground(palette), groupedBackground(palette), secondaryBackground(palette),
                          palette.color(QPalette::Window), palette.color(QPalette::Base)},
                         isDark(palette));
}

// The counterpart of readableOn: here the text stays and the fill moves away from it. White text
// darkens the fill step by step, and dark text lightens it.
QColor readableFill(const QColor& fill, const QColor& text) {
    if (!fill.isValid()) return fill;
    const QColor base = fill.toRgb();
    const QColor away = luminance(text.toRgb()) < 0.18 ? QColor(255, 255, 255) : QColor(0, 0, 0);
    for (int step = 0; step <= 40; ++step) {
        const QColor candidate = mixed(base, away, step / 40.0);
        if (contrastRatio(text, candidate) >= kMinimumTextContrast) return candidate;
    }
    return away;
}

// The secondary label's grey, opaque enough to read on the field and the window.
QColor placeholderText(bool dark) { return dark ? QColor(235, 235, 245, 160) : QColor(60, 60, 67, 190); }

// System blue has a luminance of about 0.21, so black reaches 5.2 against 4.0 for white and is
// chosen. A tie goes to black.
QColor textOnFill(const QColor& fill) {
    const QColor black(0, 0, 0), white(255, 255, 255);
    return contrastRatio(black, fill) >= contrastRatio(white, fill) ? black : white;
}

namespace {
// The end points are the rectangle's own corners, so a gradient has to be built again when the
// rectangle moves or changes size.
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
    // Reached only by a value outside the enumerators. The switch has no default label, which lets
    // compilers warn when a new style lacks a case.
    return FontDesign::standard;
}

BadgeMetrics badgeMetrics(double f, double z) { return {11 * f, 8 * z, 4 * z}; }

// The values go in by position, so their order is tied to that of StatCardMetrics.
StatCardMetrics statCardMetrics(double f, double i, double z) {
    return {4 * z, 11 * i, 15 * f, 11 * f, 14 * z, 10 * z};
}

// A factor that is zero, negative or not finite counts as 1. The cap is relative to base, so small
// and large texts stop growing at the same factor.
double scaledFontSize(double base, double textSizeFactor) {
    const double scaled = base * (std::isfinite(textSizeFactor) && textSizeFactor > 0 ? textSizeFactor : 1.0);
    return std::min(scaled, base * kScaledFontCap);
}

// An infinite or undefined fraction, such as one from a division by zero, is shown as zero.
QString formatPercent(double fraction, bool isSigned, const char* localeName) {
    const double value = std::isfinite(fraction) ? fraction : 0.0;
    return ts::Formatters::percent(value, 0, QString::fromLatin1(localeName), isSigned);
}

QString formatPercent(double fraction, bool isSigned) {
    // Held in a variable because constData points into it for the whole call.
    const QByteArray name = QLocale().name().toLatin1();
    return formatPercent(fraction, isSigned, name.constData());
}

}  // namespace ts::design
