#pragma once
// The shared look of every screen: brand colours and gradients, the system tints,
// background and label colours, font styles, the metrics of the card, badge and
// statistic card, the scaled font rule, and the percent text. Presentation only.
#include "System/Foundation/RawEnum.h"

#include <QColor>
#include <QLinearGradient>
#include <QPalette>
#include <QRectF>
#include <QString>

namespace ts::design {

// Accent colour: sRGB 0.5, 0.36, 0.95.
QColor brandPrimary();
// Second stop of the brand gradient: sRGB 0.66, 0.56, 1.0.
QColor brandSecondary();

// The system tints the screens name.
QColor systemBlue();
QColor systemPink();
QColor systemGreen();
QColor systemIndigo();
QColor systemTeal();
QColor systemOrange();
QColor systemRed();
QColor systemPurple();
QColor systemGray();
QColor systemYellow();
QColor systemCyan();
QColor systemMint();
QColor systemBrown();
// A tint by the name the design gives it ("red", "orange", "blue", "purple", "green",
// "teal", "indigo", "pink", "yellow", "cyan", "mint", "brown", "gray"; "primary" and "secondary" are the label
// colours); gray for any other name.
QColor namedColor(QStringView name, const QPalette& palette);

// True when the palette is a dark appearance.
bool isDark(const QPalette& palette);
// Background colours that follow the light or dark appearance of the palette.
QColor cardBackground(const QPalette& palette);       // secondary grouped background
QColor groupedBackground(const QPalette& palette);    // grouped background
QColor secondaryBackground(const QPalette& palette);  // sidebar column
QColor primaryLabel(const QPalette& palette);
QColor secondaryLabel(const QPalette& palette);

// Contrast, as WCAG measures it: the ratio (1 to 21) of the lighter colour's relative
// luminance to the darker's, each plus 0.05. A translucent text is first laid over the
// background.
double contrastRatio(const QColor& text, const QColor& background);
// The least contrast every text keeps with its background (WCAG AA, normal text).
inline constexpr double kMinimumTextContrast = 4.5;
// A tint as text on `background`: the tint itself when it reaches kMinimumTextContrast,
// otherwise the tint mixed toward black (light background) or white (dark) just enough.
QColor readableOn(const QColor& tint, const QColor& background);
// A tint as text on every background the palette's screens use (card, grouped, secondary,
// window and base).
QColor readableText(const QColor& tint, const QPalette& palette);
// `top` laid over the opaque `bottom`.
QColor composite(const QColor& top, const QColor& bottom);
// The text on a button or badge filled with `fill`: black or white, whichever reads better.
QColor textOnFill(const QColor& fill);
// A fill under `text` (a selected row's tint under white): the fill itself when the text
// reaches kMinimumTextContrast on it, otherwise mixed away from the text just enough.
QColor readableFill(const QColor& fill, const QColor& text);
// The placeholder text of a field in the light or dark appearance.
QColor placeholderText(bool dark);

// Two-stop gradients from the top-leading to the bottom-trailing corner of rect.
QLinearGradient brandGradient(const QRectF& rect);
QLinearGradient brandTealGradient(const QRectF& rect);

// Font designs and the user's font style.
enum class FontDesign { standard, rounded, serif, monospaced };
enum class TSFontStyle { system, rounded, serif, monospaced };
FontDesign design(TSFontStyle style);

// The card treatment: corner radius, border and shadow.
struct CardMetrics {
    static constexpr double cornerRadius = 16;
    static constexpr double borderWidth = 0.5;
    static constexpr double borderOpacity = 0.06;
    static constexpr double shadowOpacity = 0.05;
    static constexpr double shadowBlur = 8;
    static constexpr double shadowOffsetY = 2;
};

// The capsule badge at font scale f and zoom z.
struct BadgeMetrics {
    double fontSize;         // 11 × f, semibold
    double horizontalInset;  // 8 × z
    double verticalInset;    // 4 × z
    double backgroundOpacity = 0.12;
};
BadgeMetrics badgeMetrics(double fontScale, double zoomLevel);

// The statistic card at zoom z, font scale f and icon scale i.
struct StatCardMetrics {
    double spacing;          // 4 × z, both stacks
    double iconSize;         // 11 × i
    double valueSize;        // 15 × f, bold
    double labelSize;        // 11 × f
    double horizontalInset;  // 14 × z
    double verticalInset;    // 10 × z
};
StatCardMetrics statCardMetrics(double fontScale, double iconScale, double zoomLevel);

// The size of a scaled font: the base size grown by the platform's text-size factor,
// never above 1.4 × base. The display settings do not enter it.
double scaledFontSize(double base, double textSizeFactor);
inline constexpr double kScaledFontCap = 1.4;

// A fraction as a whole percent in the current locale; with isSigned the sign is always
// shown, also for zero.
QString formatPercent(double fraction, bool isSigned = false);
// The same for a given ICU locale name (tests).
QString formatPercent(double fraction, bool isSigned, const char* localeName);

}  // namespace ts::design

template <>
struct ts::EnumTable<ts::design::TSFontStyle> {
    using S = ts::design::TSFontStyle;
    static constexpr std::array cases{
        EnumCase<S>{S::system, "System", "System"},
        EnumCase<S>{S::rounded, "Rounded", "Rounded"},
        EnumCase<S>{S::serif, "Serif", "Serif"},
        EnumCase<S>{S::monospaced, "Monospaced", "Monospaced"},
    };
};
