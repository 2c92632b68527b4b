#include "System/Foundation/CountText.h"
#include "System/Preferences/Preferences.h"
#include "Tessaly/Design/AdaptiveDisplay.h"
#include "Tessaly/Design/DesignSystem.h"
#include "Tessaly/Design/DisplaySettingsManager.h"
#include "Tessaly/Design/Screens/AdaptiveDisplayModifier.h"
#include "Tessaly/Design/Screens/DesignWidgets.h"
#include "Tessaly/Design/Screens/DisplayScaler.h"
#include "Tessaly/Design/Screens/PaintedStandardIcons.h"
#include "Tessaly/Design/SymbolTable.h"
#include "Tessaly/Settings/TSAccessibility.h"
#include "tests/Support/FocusRing.h"
#include "tests/Support/TestSupport.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QSet>
#include <QSignalSpy>
#include <QTest>
#include <QTextLayout>
#include <QThread>
#include <QTranslator>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <algorithm>

using namespace ts::design;

namespace {

struct Stores {
    ts::Preferences prefs{QDir(ts::test::homeFolder()).filePath(QStringLiteral("prefs.json"))};
    TSAccessibility accessibility{prefs};
};

}  // namespace

TEST(DesignSystem, PercentTextIsWholeAndSignedOnRequest) {
    const struct {
        double value;
        bool isSigned;
        const char* expected;
    } cases[] = {
        {0.0, true, "+0%"},   {0.154, false, "15%"}, {-0.05, true, "-5%"}, {0.155, false, "16%"},
        {0.15, true, "+15%"}, {-0.05, false, "-5%"}, {1.0, false, "100%"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(formatPercent(c.value, c.isSigned, "en_US"), QString::fromUtf8(c.expected)) << c.value;
    EXPECT_EQ(formatPercent(0.25, false, "de_DE"), QStringLiteral("25\u00A0%"));
}

TEST(DesignSystem, BadgeStatCardAndScaledFontMetrics) {
    const BadgeMetrics badge = badgeMetrics(1.15, 2);
    EXPECT_DOUBLE_EQ(badge.horizontalInset, 16);
    EXPECT_DOUBLE_EQ(badge.verticalInset, 8);
    EXPECT_NEAR(badge.fontSize, 12.65, 1e-9);

    const StatCardMetrics card = statCardMetrics(1.5, 2, 1);
    EXPECT_DOUBLE_EQ(card.horizontalInset, 14);
    EXPECT_DOUBLE_EQ(card.verticalInset, 10);
    EXPECT_DOUBLE_EQ(card.iconSize, 22);
    EXPECT_DOUBLE_EQ(card.valueSize, 22.5);
    EXPECT_DOUBLE_EQ(card.labelSize, 16.5);

    EXPECT_NEAR(scaledFontSize(9, 3.0), 12.6, 1e-9);  // capped at 1.4 × base
    EXPECT_NEAR(scaledFontSize(9, 1.2), 10.8, 1e-9);
    EXPECT_NEAR(scaledFontSize(9, 0.8), 7.2, 1e-9);  // never above what the platform gives

    EXPECT_EQ(brandPrimary(), QColor::fromRgbF(0.5f, 0.36f, 0.95f));
    const QLinearGradient g = brandGradient(QRectF(0, 0, 100, 50));
    EXPECT_EQ(g.start(), QPointF(0, 0));
    EXPECT_EQ(g.finalStop(), QPointF(100, 50));
    EXPECT_EQ(g.stops().first().second, brandPrimary());
    EXPECT_EQ(g.stops().last().second, brandSecondary());
}

namespace {

QPalette lightPalette() {
    QPalette p;
    p.setColor(QPalette::Window, QColor(239, 239, 239));
    p.setColor(QPalette::Base, Qt::white);
    return p;
}

QPalette darkPalette() {
    QPalette p;
    p.setColor(QPalette::Window, QColor(30, 30, 30));
    p.setColor(QPalette::Base, QColor(45, 45, 45));
    return p;
}

}  // namespace

// WCAG's figures: black on white 21:1, the same colour 1:1, and the ratios the design's own
// tints have on white (yellow 1.5:1, which is why tints are adjusted as text).
// A text label answers a layout's heights as a plain label does, and anew once its text,
// font, margins or style change.
TEST(TextLabel, HeightsForWidthsFollowWhatTheyDependOn) {
    TextLabel remembered;
    QLabel plain;
    const auto compare = [&](const char* step) {
        for (int width : {40, 90, 160, 90, 40, 320, 90})
            EXPECT_EQ(remembered.heightForWidth(width), plain.heightForWidth(width)) << step << " at " << width;
    };
    const auto both = [&](auto&& change) {
        change(static_cast<QLabel&>(remembered));
        change(plain);
    };
    both([](QLabel& l) {
        l.setWordWrap(true);
        l.setText(QStringLiteral("A line long enough to wrap at the narrower widths a layout asks about"));
    });
    compare("first text");
    const int narrow = remembered.heightForWidth(40);
    both([](QLabel& l) { l.setText(QStringLiteral("Short")); });
    compare("shorter text");
    EXPECT_LT(remembered.heightForWidth(40), narrow);
    both([](QLabel& l) { l.setFont(textStyleFont(TextStyle::title, QFont::Bold)); });
    compare("larger font");
    both([](QLabel& l) { l.setMargin(9); });
    compare("margin");
    both([](QLabel& l) { l.setIndent(30); });
    compare("indent");
    both([](QLabel& l) { l.setContentsMargins(4, 12, 4, 12); });
    compare("contents margins");
    both([](QLabel& l) { l.setStyleSheet(QStringLiteral("QLabel { font-size: 31px; }")); });
    compare("style sheet");
    both([](QLabel& l) {
        l.setTextFormat(Qt::RichText);
        l.setText(QStringLiteral("<b>Rich</b> text that is long enough to wrap at the narrow widths"));
    });
    compare("rich text");
}

TEST(DesignContrast, RatiosFollowWCAG) {
    EXPECT_NEAR(contrastRatio(Qt::black, Qt::white), 21.0, 0.01);
    EXPECT_NEAR(contrastRatio(systemBlue(), systemBlue()), 1.0, 0.001);
    EXPECT_NEAR(contrastRatio(systemYellow(), Qt::white), 1.51, 0.01);
    EXPECT_NEAR(contrastRatio(Qt::white, systemYellow()), 1.51, 0.01);
    // A translucent text is laid over its background first.
    EXPECT_NEAR(contrastRatio(QColor(0, 0, 0, 0), Qt::white), 1.0, 0.001);
    // A tint that already reads stays as it is.
    EXPECT_EQ(readableOn(QColor(0, 0, 0), Qt::white), QColor(0, 0, 0));
    EXPECT_EQ(textOnFill(systemYellow()), QColor(Qt::black));
    EXPECT_EQ(textOnFill(QColor(0, 0, 128)), QColor(Qt::white));
}

// Every design colour as text, and as a fill under its text, reaches 4.5:1 on every
// background the screens draw it on, in the light and the dark palette.
TEST(DesignContrast, EveryDesignTextReadsInLightAndDark) {
    const QStringList names{"red",  "orange", "blue", "purple", "green", "teal",    "indigo",
                            "pink", "yellow", "cyan", "mint",   "gray",  "primary", "secondary"};
    for (const QPalette& palette : {lightPalette(), darkPalette()}) {
        SCOPED_TRACE(isDark(palette) ? "dark" : "light");
        const QColor backgrounds[] = {cardBackground(palette), groupedBackground(palette), secondaryBackground(palette),
                                      palette.color(QPalette::Window), palette.color(QPalette::Base)};
        EXPECT_GE(contrastRatio(primaryLabel(palette), cardBackground(palette)), kMinimumTextContrast);
        for (const QColor& background : backgrounds)
            EXPECT_GE(contrastRatio(secondaryLabel(palette), background), kMinimumTextContrast)
                << background.name().toStdString();
        for (const QString& name : names) {
            SCOPED_TRACE(name.toStdString());
            const QColor tint = namedColor(name, palette);
            const QColor text = readableText(tint, palette);
            for (const QColor& background : backgrounds)
                EXPECT_GE(contrastRatio(text, background), kMinimumTextContrast) << background.name().toStdString();
            // Text on the tint as a fill (a coloured button, a rating circle).
            if (tint.alpha() == 255) {
                EXPECT_GE(contrastRatio(textOnFill(tint), tint), kMinimumTextContrast);
            }
            // The tint on its own 12 % wash (a badge, a chosen option).
            QColor wash = tint;
            wash.setAlphaF(0.12f);
            const QColor face = composite(wash, cardBackground(palette));
            EXPECT_GE(contrastRatio(readableOn(text, face), face), kMinimumTextContrast);
        }
    }
}

// A fill under white text (the selected sidebar row) is darkened only as far as white
// needs; one that already reads stays as it is; dark text lightens its fill instead.
TEST(DesignContrast, AFillUnderItsTextReads) {
    for (const QColor& tint : {brandPrimary(), systemBlue(), systemPink(), systemGreen(), systemIndigo(), systemRed(),
                               systemYellow(), systemOrange(), systemTeal()}) {
        SCOPED_TRACE(tint.name().toStdString());
        const QColor under = readableFill(tint, Qt::white);
        EXPECT_GE(contrastRatio(Qt::white, under), kMinimumTextContrast);
        if (contrastRatio(Qt::white, tint) >= kMinimumTextContrast)
            EXPECT_EQ(under, tint.toRgb());
        else
            EXPECT_LT(under.lightnessF(), tint.lightnessF());
        EXPECT_GE(contrastRatio(Qt::black, readableFill(tint, Qt::black)), kMinimumTextContrast);
    }
    // Just enough: the hue stays, the fill is no black.
    EXPECT_NEAR(readableFill(systemGreen(), Qt::white).hueF(), systemGreen().hueF(), 0.02);
    EXPECT_LT(contrastRatio(Qt::white, readableFill(systemGreen(), Qt::white)), 5.5);
    for (bool dark : {false, true}) {
        const QPalette palette = dark ? darkPalette() : lightPalette();
        EXPECT_GE(contrastRatio(placeholderText(dark), palette.color(QPalette::Base)), kMinimumTextContrast);
    }
}

// setTextColor, which every screen colours its texts by, makes a tint readable.
TEST(DesignContrast, TextColourOfAWidgetIsReadable) {
    QLabel label;
    label.setPalette(lightPalette());
    setTextColor(&label, systemYellow());
    const QColor text = label.palette().color(QPalette::WindowText);
    EXPECT_NE(text, systemYellow());
    EXPECT_GE(contrastRatio(text, cardBackground(label.palette())), kMinimumTextContrast);
    EXPECT_GE(contrastRatio(text, groupedBackground(label.palette())), kMinimumTextContrast);
    // The hue is kept: still a yellow, only darker.
    EXPECT_NEAR(text.hueF(), systemYellow().hueF(), 0.02);
}

namespace {
// A translation with numerus forms of its own, as a loaded catalogue gives them.
class NumerusTranslator : public QTranslator {
public:
    bool isEmpty() const override { return false; }
    QString translate(const char* context, const char* source, const char*, int n) const override {
        if (QByteArray(context) != "Test" || QByteArray(source) != "%n tasks") return {};
        return n == 1 ? QStringLiteral("eine Aufgabe") : QStringLiteral("%1 Aufgaben").arg(n);
    }
};
}  // namespace

// Counts read right for 1 and for many without a translation, and take a translation's
// numerus forms when one is loaded.
TEST(CountText, EnglishFormsAndTranslatedNumerusForms) {
    EXPECT_EQ(ts::countText("Test", "%n task", "%n tasks", 1), QStringLiteral("1 task"));
    EXPECT_EQ(ts::countText("Test", "%n task", "%n tasks", 5), QStringLiteral("5 tasks"));
    EXPECT_EQ(ts::countText("Test", "%n task", "%n tasks", 0), QStringLiteral("0 tasks"));
    NumerusTranslator german;
    QCoreApplication::installTranslator(&german);
    EXPECT_EQ(ts::countText("Test", "%n task", "%n tasks", 1), QStringLiteral("eine Aufgabe"));
    EXPECT_EQ(ts::countText("Test", "%n task", "%n tasks", 3), QStringLiteral("3 Aufgaben"));
    QCoreApplication::removeTranslator(&german);
}

TEST(DisplaySettings, DefaultsStoredValuesAndReset) {
    Stores s;
    {
        DisplaySettingsManager m(s.prefs, s.accessibility);
        EXPECT_DOUBLE_EQ(m.baseFontScale(), 1.0);
        EXPECT_DOUBLE_EQ(m.zoomLevel(), 1.0);
        EXPECT_EQ(m.fontStyle(), TSFontStyle::system);
        EXPECT_FALSE(m.isFullScreen());
        EXPECT_NEAR(m.fontScale(), 1.15, 1e-9);  // magnification on at 1.15 by default
        EXPECT_NEAR(m.iconScale(), 1.15, 1e-9);
    }
    const struct {
        const char* style;
        TSFontStyle expected;
    } styles[] = {
        {"Monospaced", TSFontStyle::monospaced},
        {"monospaced", TSFontStyle::system},
        {"Seri", TSFontStyle::system},
        {"Rounded", TSFontStyle::rounded},
    };
    for (const auto& c : styles) {
        s.prefs.set(QStringLiteral("ts_font_style"), QString::fromUtf8(c.style));
        DisplaySettingsManager m(s.prefs, s.accessibility);
        EXPECT_EQ(m.fontStyle(), c.expected) << c.style;
    }
    for (double stored : {0.0, -1.0}) {
        s.prefs.set(QStringLiteral("ts_zoom_level"), stored);
        DisplaySettingsManager m(s.prefs, s.accessibility);
        EXPECT_DOUBLE_EQ(m.zoomLevel(), 1.0) << stored;
    }
    DisplaySettingsManager m(s.prefs, s.accessibility);
    m.setBaseFontScale(1.3);
    m.setZoomLevel(1.5);
    m.setFullScreen(true);
    EXPECT_DOUBLE_EQ(DisplaySettingsManager(s.prefs, s.accessibility).zoomLevel(), 1.5);
    m.resetToDefaults();
    EXPECT_EQ(s.prefs.doubleValue(QStringLiteral("ts_font_scale")), 1.0);
    EXPECT_EQ(s.prefs.doubleValue(QStringLiteral("ts_icon_scale")), 1.0);
    EXPECT_EQ(s.prefs.doubleValue(QStringLiteral("ts_zoom_level")), 1.0);
    EXPECT_EQ(s.prefs.stringValue(QStringLiteral("ts_font_style")), QStringLiteral("System"));
    EXPECT_TRUE(m.isFullScreen());
    EXPECT_TRUE(s.accessibility.magnifyEnabled());
}

TEST(DisplaySettings, MagnificationFollowsAccessibilityAndNotifies) {
    Stores s;
    DisplaySettingsManager m(s.prefs, s.accessibility);
    m.setBaseFontScale(1.2);
    EXPECT_NEAR(m.fontScale(), 1.38, 1e-9);
    QSignalSpy spy(&m, &DisplaySettingsManager::changed);
    s.accessibility.setMagnifyEnabled(false);
    EXPECT_EQ(spy.count(), 1);
    EXPECT_DOUBLE_EQ(m.fontScale(), 1.2);
    EXPECT_EQ(s.prefs.boolValue(QStringLiteral("ts_magnify_enabled")), false);
}

TEST(DisplaySettings, StoredMagnificationBelowNormalSizeLoadsAsNormalSize) {
    const struct {
        QVariant stored;
        double level;
        std::optional<double> storedAfter;
    } rows[] = {
        {0.0, 1.0, 1.0}, {-2.5, 1.0, 1.0}, {0.5, 1.0, 1.0},
        {1.0, 1.0, 1.0}, {1.3, 1.3, 1.3},  {QStringLiteral("big"), 1.15, std::nullopt},
    };
    for (const auto& row : rows) {
        Stores s;
        s.prefs.set(QStringLiteral("ts_magnify_level"), row.stored);
        TSAccessibility accessibility(s.prefs);
        DisplaySettingsManager m(s.prefs, accessibility);
        EXPECT_DOUBLE_EQ(accessibility.magnifyLevel(), row.level) << row.stored.toString().toStdString();
        EXPECT_DOUBLE_EQ(m.fontScale(), row.level) << row.stored.toString().toStdString();
        EXPECT_EQ(s.prefs.doubleValue(QStringLiteral("ts_magnify_level")), row.storedAfter)
            << row.stored.toString().toStdString();
    }
}

// Zoom In and Out move by 0.1 within 0.8 … 1.4 and land on whole hundredths.
TEST(DisplaySettings, ZoomStepsStayWithinTheirBounds) {
    Stores s;
    DisplaySettingsManager m(s.prefs, s.accessibility);
    const struct {
        double from;
        bool in;
        double to;
    } cases[] = {{1.0, true, 1.1},   {1.1, true, 1.2},  {1.35, true, 1.4}, {1.4, true, 1.4},
                 {0.85, false, 0.8}, {0.8, false, 0.8}, {1.2, false, 1.1}};
    for (const auto& c : cases) {
        m.setZoomLevel(c.from);
        c.in ? m.zoomIn() : m.zoomOut();
        EXPECT_EQ(m.zoomLevel(), c.to) << c.from << (c.in ? " in" : " out");
    }
    EXPECT_EQ(s.prefs.doubleValue(QStringLiteral("ts_zoom_level")), 1.1);  // stored as set
}

TEST(AdaptiveDisplay, WindowScaleForWidths) {
    const struct {
        double width;
        double expected;
    } cases[] = {
        {0, 1.3},     {-20, 1.3},   {std::nan(""), 1.3},         {500, 1.28},
        {960, 1.28},  {1000, 1.28}, {1100, 1100 / 960.0 * 1.22}, {1200, 1.525},
        {1322, 1.68}, {4000, 1.68},
    };
    for (const auto& c : cases) EXPECT_NEAR(windowScale(c.width), c.expected, 1e-9) << c.width;
}

TEST(AdaptiveDisplay, PublishesScalesAndAnimatesOnlyScaleChanges) {
    Stores s;
    DisplaySettingsManager settings(s.prefs, s.accessibility);
    QWidget root;
    root.resize(1200, 800);
    root.show();
    AdaptiveDisplayModifier modifier(&root, settings);
    QWidget child(&root);
    EXPECT_EQ(AdaptiveDisplayModifier::of(&child), &modifier);
    EXPECT_NEAR(modifier.windowScale(), 1.525, 1e-9);
    EXPECT_EQ(modifier.scale().sizeClass, SizeClass::regular);

    settings.setFontStyle(TSFontStyle::serif);
    EXPECT_EQ(modifier.scale().fontDesign, FontDesign::serif);  // at once, no animation

    settings.setBaseFontScale(1.2);
    EXPECT_NEAR(modifier.scale().fontScale, 1.15, 1e-6);  // the animation has not run yet
    ASSERT_TRUE(ts::test::waitUntil([&] { return std::abs(modifier.scale().fontScale - 1.38) < 1e-9; }, 2000));

    root.resize(1322, 800);
    EXPECT_NEAR(modifier.windowScale(), 1.68, 1e-9);
    root.resize(600, 800);
    EXPECT_EQ(modifier.scale().sizeClass, SizeClass::compact);
}

// A search field's clear button is the style's own picture, drawn from the symbol font in
// the field's placeholder colour rather than read from an image file (whose reading loads
// every image-format plug-in on the UI thread).
TEST(PaintedStandardIcons, TheClearButtonIsPaintedFromTheSymbolFont) {
    ts::design::PaintedStandardIcons style;
    QLineEdit field;
    field.setStyle(&style);
    QPalette palette = field.palette();
    const QColor placeholder(0x2E, 0x7D, 0x32);
    palette.setColor(QPalette::PlaceholderText, placeholder);
    field.setPalette(palette);
    const QIcon icon = style.standardIcon(QStyle::SP_LineEditClearButton, nullptr, &field);
    const QImage image = icon.pixmap(QSize(16, 16), 2.0).toImage().convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(image.size(), QSize(32, 32));
    // A round mark with a cross: a fair part of the square covered, left and right alike,
    // every covered pixel in the placeholder colour.
    int covered = 0, mirrored = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.alpha() < 128) continue;
            ++covered;
            EXPECT_LE(std::abs(c.red() - placeholder.red()) + std::abs(c.green() - placeholder.green()) +
                          std::abs(c.blue() - placeholder.blue()),
                      12)
                << x << "," << y;
            if (image.pixelColor(image.width() - 1 - x, y).alpha() >= 128) ++mirrored;
        }
    EXPECT_GT(covered, 32 * 32 / 5);
    EXPECT_LT(covered, 32 * 32 * 4 / 5);
    EXPECT_GT(mirrored, covered * 9 / 10);
    // The centre, where the cross is cut out of the disc, is clear; a point between it and
    // the rim is covered.
    EXPECT_LT(image.pixelColor(16, 16).alpha(), 128);
    EXPECT_GE(image.pixelColor(16, 5).alpha(), 128);
}

// A control with the focus is ringed in the accent however the focus came (here by the
// program, as after a sheet closed: no Tab), and without the focus it is not.
TEST(PaintedStandardIcons, TheFocusedControlIsRingedHoweverTheFocusCame) {
    ts::design::PaintedStandardIcons style;
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    auto* button = new QPushButton(QStringLiteral("Save"));
    auto* field = new QLineEdit(QStringLiteral("Milk"));
    // A scroll area's content covers what it paints itself; a text editor is one too.
    auto* page = new QScrollArea;
    page->setWidgetResizable(true);
    page->setFrameShape(QFrame::NoFrame);
    auto* content = new QWidget;
    content->setAutoFillBackground(true);
    content->setMinimumHeight(300);
    page->setWidget(content);
    auto* notes = new QPlainTextEdit(QStringLiteral("Call the plumber"));
    auto* other = new QPushButton(QStringLiteral("Other"));
    // A flat link under a style sheet: the sheet's style paints it.
    auto* link = new QPushButton(QStringLiteral("Find recurring charges in a statement"));
    link->setFlat(true);
    for (QWidget* w : std::initializer_list<QWidget*>{button, field, page, notes, other, link}) {
        w->setStyle(&style);
        column->addWidget(w);
    }
    link->setStyleSheet(QStringLiteral("text-align: left; padding: 4px;"));
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    for (QWidget* w : std::initializer_list<QWidget*>{button, field, page, notes, link}) {
        SCOPED_TRACE(w->metaObject()->className());
        other->setFocus(Qt::OtherFocusReason);
        EXPECT_FALSE(ts::test::ringedAlongTop(w->grab().toImage(), w->palette()));
        w->setFocus(Qt::OtherFocusReason);
        ASSERT_TRUE(w->hasFocus());
        EXPECT_TRUE(ts::test::ringedAlongTop(w->grab().toImage(), w->palette()));
    }
    // The ring follows the area as it grows.
    page->setFocus(Qt::OtherFocusReason);
    page->setFixedWidth(page->width() + 300);
    QApplication::processEvents();
    const QImage resized = page->grab().toImage();
    EXPECT_GT(ts::test::ringPixelsAlongTop(resized, page->palette()), resized.width() * 3 / 4);
}

TEST(SymbolTable, MapsDesignNamesWithFallback) {
    EXPECT_EQ(materialIconName(u"sun.max.fill"), QStringLiteral("wb_sunny"));
    EXPECT_EQ(materialIconName(u"sun.max"), QStringLiteral("wb_sunny"));
    EXPECT_EQ(materialIconName(u"person.2.circle"), QStringLiteral("people"));
    EXPECT_EQ(materialIconName(u"person.fill.xmark"), QStringLiteral("person_off"));
    EXPECT_EQ(materialIconName(u"no.such.symbol"), QString::fromLatin1(kFallbackSymbol));
    EXPECT_EQ(materialIconName(u""), QString::fromLatin1(kFallbackSymbol));
    // A listed name that holds ".fill" is taken as it stands.
    EXPECT_EQ(materialIconName(u"largecircle.fill.circle"), QStringLiteral("radio_button_checked"));
    EXPECT_TRUE(hasMaterialIcon(u"person.fill.xmark"));
    EXPECT_FALSE(hasMaterialIcon(u"questionmark.nothing"));
}

// Every symbol name the code names resolves to an icon of the table, never to the
// fallback. A name counts as a symbol when it holds a ".fill" part, is the symbol of an
// enumeration case, is given to a symbol call (symbolIcon, SymbolLabel, ...), or is a
// dotted name that starts like a listed one and is made of listed parts ("text.badge.minus"
// beside "text.bubble").
TEST(SymbolTable, EverySymbolNameInTheCodeResolves) {
    const QString name = QStringLiteral(R"([a-z][a-z0-9]*(?:\.[a-z0-9]+)*)");
    const QRegularExpression literal(QStringLiteral(R"re("(%1)")re").arg(name));
    const QRegularExpression enumCase(
        QStringLiteral(R"re(EnumCase<[^>]*>\{[^,{}"]+,\s*(?:"[^"]*"|[^,{}"]+),\s*"[^"]*",\s*"(%1)"\s*\})re").arg(name));
    const QRegularExpression symbolCall(
        QStringLiteral(R"re(\b(?:symbolIcon|SymbolLabel|setSymbol|materialIconName|hasMaterialIcon)\(\s*)re"
                       R"re((?:QStringLiteral\(|QString\(|QLatin1String\(|u)?"(%1)")re")
            .arg(name));
    const QRegularExpression fill(QStringLiteral(R"((^|\.)fill(\.|$))"));
    QSet<QString> heads, parts;
    for (const QString& listed : symbolNames()) {
        heads.insert(listed.section(u'.', 0, 0));
        for (const QString& part : listed.split(u'.')) parts.insert(part);
    }
    // A dotted name made only of parts of listed names ("icloud.com" is a mail domain).
    const auto symbolLike = [&](const QString& n) {
        const QStringList split = n.split(u'.');
        return split.size() > 1 && heads.contains(split.first()) &&
               std::all_of(split.cbegin(), split.cend(), [&](const QString& part) { return parts.contains(part); });
    };

    QMap<QString, QString> used;  // name → a file that names it
    const QDir root(QStringLiteral(TESSALY_SOURCE_DIR));
    QDirIterator files(root.filePath(QStringLiteral("Tessaly")), {QStringLiteral("*.cpp"), QStringLiteral("*.h")},
                       QDir::Files, QDirIterator::Subdirectories);
    int scanned = 0;
    while (files.hasNext()) {
        QFile file(files.next());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
        const QString text = QString::fromUtf8(file.readAll());
        const QString where = root.relativeFilePath(file.fileName());
        ++scanned;
        for (const auto& m : literal.globalMatch(text)) {
            const QString n = m.captured(1);
            if (n.contains(fill) || symbolLike(n)) used.insert(n, where);
        }
        for (const auto& m : enumCase.globalMatch(text)) used.insert(m.captured(1), where);
        for (const auto& m : symbolCall.globalMatch(text)) used.insert(m.captured(1), where);
    }
    ASSERT_GT(scanned, 100);
    // The scan finds the names it should (the check can fail).
    for (const char* known : {"sunrise.fill", "largecircle.fill.circle", "list.number", "text.badge.minus", "trash"})
        EXPECT_TRUE(used.contains(QString::fromLatin1(known))) << known;
    for (auto it = used.cbegin(); it != used.cend(); ++it)
        EXPECT_TRUE(hasMaterialIcon(it.key())) << it.key().toStdString() << " in " << it.value().toStdString();
}

TEST(SymbolTable, EveryLigatureIsOneGlyphOfTheFont) {
    const QFont font = symbolFont(24);
    ASSERT_EQ(QFontInfo(font).family(), QString::fromLatin1(kSymbolFontFamily));
    auto glyphs = [&](const QString& text) {
        QTextLayout layout(text, font);
        layout.beginLayout();
        layout.createLine();
        layout.endLayout();
        qsizetype n = 0;
        for (const auto& run : layout.glyphRuns()) n += run.glyphIndexes().size();
        return n;
    };
    EXPECT_GT(glyphs(QStringLiteral("not_an_icon_name")), 1);  // the check can fail
    for (const QString& name : materialIconNames()) EXPECT_EQ(glyphs(name), 1) << name.toStdString();
}

// Chinese and Japanese text finds a font (scripts/deps installs one): no glyph is the
// empty box of a missing character.
TEST(DesignWidgets, ChineseAndJapaneseTextHasGlyphs) {
    QTextLayout layout(QStringLiteral("会议 日本語のテキスト"), designFont(15));
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    qsizetype glyphs = 0;
    for (const auto& run : layout.glyphRuns())
        for (quint32 glyph : run.glyphIndexes()) {
            EXPECT_NE(glyph, 0u) << run.rawFont().familyName().toStdString();
            ++glyphs;
        }
    EXPECT_GE(glyphs, 9);
}

TEST(DesignWidgets, BadgeAndStatCardFollowTheDisplaySettings) {
    Stores s;
    DisplaySettingsManager settings(s.prefs, s.accessibility);
    s.accessibility.setMagnifyEnabled(false);
    settings.setZoomLevel(2);
    TSBadge badge(QStringLiteral("New"), brandPrimary(), settings);
    EXPECT_EQ(badge.contentsMargins(), QMargins(16, 8, 16, 8));
    EXPECT_EQ(badge.font().pixelSize(), 11);
    settings.setBaseFontScale(2);
    EXPECT_EQ(badge.font().pixelSize(), 22);

    settings.setZoomLevel(1);
    TSStatCard card(QStringLiteral("12"), QStringLiteral("Tasks"), QStringLiteral("checklist"), systemBlue(), settings);
    EXPECT_EQ(card.contentsMargins(), QMargins(14, 10, 14, 10));
    EXPECT_EQ(card.valueFont().pixelSize(), 30);
}

// A stat card is one widget: it paints its symbol and value in its colour on the first line
// and its caption below in the secondary colour, inside its insets, and its size holds both.
TEST(DesignWidgets, StatCardPaintsItsLinesInsideItsInsets) {
    Stores s;
    DisplaySettingsManager settings(s.prefs, s.accessibility);
    s.accessibility.setMagnifyEnabled(false);
    const QColor color(0, 0, 255);
    TSStatCard card(QStringLiteral("128"), QStringLiteral("A rather long caption"), QStringLiteral("checklist"), color,
                    settings);
    EXPECT_TRUE(card.findChildren<QWidget*>().isEmpty());
    const QSize caption = QFontMetrics(designFont(11)).boundingRect(QStringLiteral("A rather long caption")).size();
    const QSize hint = card.sizeHint();
    EXPECT_GE(hint.width(), caption.width() + 28);
    EXPECT_GE(hint.height(), QFontMetrics(card.valueFont()).height() + caption.height() + 20);
    card.resize(hint);
    QImage image(hint, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    card.render(&image, {}, {}, QWidget::DrawChildren);
    // The caption's ink: anything in its line apart from the card's face.
    const QColor face = image.pixelColor(card.contentsRect().topLeft());
    const auto near = [](QColor a, const QColor& b) {
        return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue()) < 60;
    };
    const int split = card.contentsMargins().top() + QFontMetrics(card.valueFont()).height();
    int valueAbove = 0, valueBelow = 0, captionBelow = 0, outsideInsets = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            const bool inInsets = card.contentsRect().contains(x, y);
            if (near(pixel, color)) {
                (y < split ? valueAbove : valueBelow) += 1;
                outsideInsets += inInsets ? 0 : 1;
            }
            if (!near(pixel, face) && !near(pixel, color) && y >= split && inInsets) ++captionBelow;
        }
    EXPECT_GT(valueAbove, 20);
    EXPECT_EQ(valueBelow, 0);
    EXPECT_EQ(outsideInsets, 0);
    EXPECT_GT(captionBelow, 20);

    settings.setBaseFontScale(2);
    EXPECT_GT(card.sizeHint().width(), hint.width());
    EXPECT_GT(card.sizeHint().height(), hint.height());
}

// The card's face pieced from its picture looks as the rounded path draws it: corners,
// sides and middle, on light and dark palettes, at pixel ratios 1 and 2, and on a card
// too small to piece. The path's own edge pixels round a few levels apart from one place
// to another; a piece one pixel off differs by tens.
TEST(DesignWidgets, CardFaceMatchesTheRoundedPath) {
    const auto pathFace = [](QPainter& p, const QRect& rect, const QPalette& palette) {
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect).adjusted(0.25, 0.25, -0.25, -0.25), CardMetrics::cornerRadius,
                            CardMetrics::cornerRadius);
        p.fillPath(path, cardBackground(palette));
        QColor border = primaryLabel(palette);
        border.setAlphaF(float(CardMetrics::borderOpacity));
        p.setPen(QPen(border, CardMetrics::borderWidth));
        p.drawPath(path);
    };
    QPalette dark;
    dark.setColor(QPalette::Window, QColor(30, 30, 30));
    dark.setColor(QPalette::WindowText, QColor(240, 240, 240));
    QPalette light;
    light.setColor(QPalette::Window, QColor(240, 240, 240));
    light.setColor(QPalette::WindowText, QColor(10, 10, 10));
    for (const QPalette& palette : {light, dark})
        for (const int ratio : {1, 2})
            for (const QSize size : {QSize(640, 300), QSize(41, 300), QSize(200, 39), QSize(30, 30)}) {
                const QRect card(QPoint(7, 5), size);
                const auto render = [&](auto paint) {
                    QImage image(QSize(660, 320) * ratio, QImage::Format_ARGB32_Premultiplied);
                    image.setDevicePixelRatio(ratio);
                    image.fill(QColor(200, 220, 240));
                    QPainter p(&image);
                    p.setClipRect(card);
                    paint(p, card, palette);
                    return image;
                };
                const QImage expected = render(pathFace);
                const QImage pieced =
                    render([](QPainter& p, const QRect& r, const QPalette& pal) { paintCardFace(p, r, pal); });
                int worst = 0;
                QPoint at;
                for (int y = 0; y < expected.height(); ++y)
                    for (int x = 0; x < expected.width(); ++x) {
                        const QRgb a = expected.pixel(x, y), b = pieced.pixel(x, y);
                        const int d = std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                                std::abs(qBlue(a) - qBlue(b)), std::abs(qAlpha(a) - qAlpha(b))});
                        if (d > worst) worst = d, at = QPoint(x, y);
                    }
                EXPECT_LE(worst, 4) << "ratio " << ratio << ", card " << size.width() << "x" << size.height() << ", at "
                                    << at.x() << "," << at.y();
            }
}

// The card's shadow still falls around it, on every side, while its middle (under the
// opaque face) is left undrawn: the face shows its own colour there.
TEST(DesignWidgets, CardShadowFallsOnEverySide) {
    QWidget window;
    window.resize(400, 300);
    QPalette palette = window.palette();
    palette.setColor(QPalette::Window, QColor(240, 240, 240));
    palette.setColor(QPalette::WindowText, QColor(10, 10, 10));
    window.setPalette(palette);
    window.setAutoFillBackground(true);
    auto* card = new TSCard(16, &window);
    card->setGeometry(100, 80, 200, 140);
    const QImage image = window.grab().toImage();
    const QColor ground = palette.color(QPalette::Window);
    EXPECT_EQ(image.pixelColor(200, 150), cardBackground(card->palette()));
    const auto darker = [&](int x, int y) { return image.pixelColor(x, y).lightness() < ground.lightness(); };
    EXPECT_TRUE(darker(200, 80 + 140 + 3)) << "below";
    EXPECT_TRUE(darker(100 - 2, 150)) << "left";
    EXPECT_TRUE(darker(300 + 1, 150)) << "right";
    EXPECT_EQ(image.pixelColor(200, 80 + 140 + 30), ground) << "beyond the blur";
}

// An icon's picture is drawn once for its symbol, colour and size, and is the one drawing
// the symbol gives.
TEST(DesignWidgets, SymbolIconPicturesAreKeptBySymbolColourAndSize) {
    forgetSymbolIcons();
    const auto drawn = [](const QString& symbol, const QColor& color, int size) {
        QImage image(size * 2, size * 2, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(2);
        image.fill(Qt::transparent);
        QPainter p(&image);
        drawSymbol(p, QRectF(0, 0, size, size), symbol, size, color);
        p.end();
        return image;
    };
    const auto picture = [](const QIcon& icon, int size) {
        return icon.pixmap(QSize(size, size), 2.0).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    };
    const QString bell = QStringLiteral("bell"), trash = QStringLiteral("trash");
    const QColor red(200, 30, 30), blue(30, 30, 200);
    symbolIcon(bell, red, 16);
    symbolIcon(bell, blue, 16);
    ASSERT_EQ(keptSymbolIcons().size(), 2);

    struct Case {
        QString symbol;
        QColor color;
        int size;
    };
    for (const Case& c : {Case{bell, red, 16}, Case{bell, blue, 16}, Case{bell, red, 24}, Case{trash, red, 16}}) {
        const QImage expected = drawn(c.symbol, c.color, c.size);
        EXPECT_EQ(picture(symbolIcon(c.symbol, c.color, c.size), c.size), expected)
            << c.symbol.toStdString() << ' ' << c.color.name().toStdString() << ' ' << c.size;
    }
    // The two new ones are kept beside the first two.
    EXPECT_EQ(keptSymbolIcons().size(), 4);
    EXPECT_NE(picture(symbolIcon(bell, red, 16), 16), picture(symbolIcon(bell, blue, 16), 16));
    forgetSymbolIcons();
    EXPECT_TRUE(keptSymbolIcons().isEmpty());
}
