// The rows of the settings screen's sections other than AI Configuration: appearance,
// accessibility, format and display, the feature preferences, notifications, security
// and data, and the recommend, support and about groups.
#include "Tessaly/Settings/Screens/TSSettingsTabView.h"

#include "System/Authentication/BiometricAuthentication.h"
#include "System/Preferences/Preferences.h"
#include "Tessaly/Design/DisplaySettingsManager.h"
#include "Tessaly/Design/Screens/CorvaneMandateView.h"
#include "Tessaly/Design/Screens/DesignWidgets.h"
#include "Tessaly/Design/Screens/OnboardingWidgets.h"
#include "Tessaly/Design/Screens/ShareDialog.h"
#include "Tessaly/Documents/Screens/CorvaneFilesView.h"
#include "Tessaly/Platform/AppVersion.h"
#include "Tessaly/Platform/ConfidentialExport.h"
#include "Tessaly/Platform/MakerInfo.h"
#include "Tessaly/Platform/Screens/BackupRestoreView.h"
#include "Tessaly/Platform/Screens/ExportPasswordSheet.h"
#include "Tessaly/Platform/Screens/ParchlyPDFHandoffCard.h"
#include "Tessaly/Platform/Screens/TSAppLockView.h"
#include "Tessaly/Platform/Screens/TSPasscodeSetupView.h"
#include "Tessaly/Platform/TSAppLockService.h"
#include "Tessaly/Platform/TSSecurityManager.h"
#include "Tessaly/Settings/Screens/SettingsControls.h"
#include "Tessaly/Settings/Screens/TSSettingsRows.h"
#include "Tessaly/Settings/SettingsPreferences.h"
#include "Tessaly/Settings/TSAccessibility.h"
#include "Tessaly/Settings/TSThemeManager.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>
#include <cmath>

using namespace ts::design;
using ts::settings::RowLook;

namespace {

// The colour name is resolved against a default QPalette, since these helpers have no widget at
// hand. The accent swatches below use the view's own palette() for the same lookup, so a colour
// that differs between palettes can differ between the two.
QColor tint(const char* name) { return namedColor(QString::fromLatin1(name), QPalette()); }

RowLook look(const char* icon, const char* color, const QString& title) {
    return {QString::fromLatin1(icon), tint(color), title};
}

// The font is fixed from the size given here. A caption that has to follow the display scaling
// needs its font set again later, as accessibilitySection does in its fill closure for the
// captions it keeps pointers to. Plain text format keeps markup characters in the text literal.
// The label has no parent until a layout adopts it.
QLabel* caption(const QString& text, double size, QFont::Weight weight = QFont::Normal) {
    auto* label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    label->setFont(designFont(size, weight));
    ts::settings::setSecondaryText(label);
    return label;
}

// A row of buttons that scrolls sideways when it does not fit.
QScrollArea* sidewaysRow(QHBoxLayout*& row, int spacing) {
    // Hands back two things: the scroll area as the result, for the caller to place, and the inner
    // layout through the row parameter, for the caller to fill. The vertical scroll bar is off, so
    // content taller than the area would be cut; both callers therefore set a minimum height
    // themselves once the row is filled.
    auto* strip = new QWidget;
    row = new QHBoxLayout(strip);
    row->setContentsMargins(2, 2, 2, 6);
    row->setSpacing(spacing);
    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Lets the strip grow to the viewport's width, which gives the caller's closing stretch room
    // to push the buttons to the left. When the buttons need more than the viewport offers, the
    // strip keeps its minimum width and the area scrolls.
    scroll->setWidgetResizable(true);
    // The strip must already have its layout at this point; Qt does not show a scroll area's
    // widget whose layout is added afterwards. The scroll area also takes ownership of the strip
    // here.
    scroll->setWidget(strip);
    scroll->viewport()->setAutoFillBackground(false);
    // This has to come after setWidget, because QScrollArea switches the widget's background
    // filling on when it takes it over. Set earlier, it would be undone and the strip would paint
    // a block over the section's background.
    strip->setAutoFillBackground(false);
    return scroll;
}

// One accent colour: a circle (a white ring and a soft shadow while selected) over its name.
class AccentSwatch : public QAbstractButton {
public:
    // The swatch holds no selection logic: its checked state mirrors the theme's accent name,
    // which appearanceSection copies in through its mark closure. The display manager is kept by
    // reference and asked for the font scale at each paint and size request, so it has to outlive
    // the swatch.
    AccentSwatch(QString name, QColor color, DisplaySettingsManager& display, QWidget* parent = nullptr)
        : QAbstractButton(parent), m_name(std::move(name)), m_color(std::move(color)), m_display(display) {
        setObjectName(QStringLiteral("accent.") + m_name);
        setAccessibleName(m_name);
        setText(m_name);
        setCheckable(true);
        setFocusPolicy(Qt::StrongFocus);
        setCursor(Qt::PointingHandCursor);
    }
    QFont captionFont() const { return designFont(10 * m_display.fontScale()); }
    // The width is the name plus 4, but at least 40, so a name 52.3 wide gives 56.3, rounded up to
    // 57. The height is 40 plus one text line: paintEvent starts the caption at 38, which leaves 2
    // spare below it. Change the two together. Rounding up keeps fractional font metrics from
    // cutting the text.
    QSize sizeHint() const override {
        const QFontMetricsF fm(captionFont());
        return {int(std::ceil(std::max(40.0, fm.horizontalAdvance(m_name) + 4))), int(std::ceil(36 + 4 + fm.height()))};
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF circle(width() / 2.0 - 16, 2, 32, 32);
        if (isChecked()) {
            // The shadow is drawn before the circle, which then covers its middle. The circle
            // spans 2 to 34 vertically; moved down by 2 and grown by 2 on each side, the shadow
            // spans 2 to 38. It therefore shows mostly below the circle and ends exactly where the
            // caption begins.
            QColor shadow = m_color;
            shadow.setAlphaF(0.4f);
            p.setPen(Qt::NoPen);
            p.setBrush(shadow);
            p.drawEllipse(circle.translated(0, 2).adjusted(-2, -2, 2, 2));
        }
        p.setPen(Qt::NoPen);
        p.setBrush(m_color);
        p.drawEllipse(circle);
        // The ring lies inside the circle. Its path is inset by 2, giving a radius of 14, and the
        // 2 wide pen covers 13 to 15, so a rim of accent colour 1 wide stays visible around the
        // white.
        if (isChecked()) {
            p.setPen(QPen(Qt::white, 2));
            p.setBrush(Qt::NoBrush);
            p.drawEllipse(circle.adjusted(2, 2, -2, -2));
        }
        if (hasFocus()) {
            p.setPen(QPen(palette().color(QPalette::Highlight), 1.5));
            p.setBrush(Qt::NoBrush);
            p.drawEllipse(circle.adjusted(-3, -3, 3, 3));
        }
        p.setFont(captionFont());
        p.setPen(isChecked() ? m_color : secondaryLabel(palette()));
        p.drawText(QRectF(0, 38, width(), height() - 38), Qt::AlignHCenter | Qt::AlignTop, m_name);
    }

private:
    QString m_name;
    QColor m_color;
    DisplaySettingsManager& m_display;
};

// A magnification preset: its symbol, name and the change it makes.
class PresetTile : public QAbstractButton {
public:
    // The preset is copied into the tile, so the tile does not depend on the list it came from.
    // The size is fixed by fit(), which therefore has to run here and again whenever the font
    // scale changes; accessibilitySection repeats it on each refresh.
    PresetTile(const TSAccessibility::MagnificationPreset& preset, DisplaySettingsManager& display,
               QWidget* parent = nullptr)
        : QAbstractButton(parent), m_preset(preset), m_display(display) {
        setObjectName(QStringLiteral("preset.") + preset.id);
        setAccessibleName(preset.name);
        setToolTip(preset.description);
        setText(preset.name);
        setCheckable(true);
        setFocusPolicy(Qt::StrongFocus);
        setCursor(Qt::PointingHandCursor);
        fit();
    }
    // 72 × 64, wider when the name needs it at the font scale.
    void fit() {
        const double f = m_display.fontScale();
        const double name = QFontMetricsF(designFont(11 * f, QFont::DemiBold)).horizontalAdvance(m_preset.name);
        // The 16 + 36 × f is the sum of what paintEvent stacks: 8 + 16f down to the name, 11f + 4
        // for the name and 9f + 4 for the caption. At f = 1 that is 52, so the minimum of 64
        // holds; at f = 1.5 it is 70 and the tile grows. A changed text size in paintEvent has to
        // be changed here too. In width, a name over 60 exceeds the 72.
        setFixedSize(int(std::ceil(std::max(72.0, name + 12))), int(std::ceil(std::max(64.0, 16 + 36 * f))));
    }
    // Level 1.0 shows the plain full percentage; other levels show their distance from it, so 1.25
    // passes 0.25 to formatPercent. The exact comparison concerns the preset's own constant, not
    // the user's level, which the slider can set and which fill compares with a tolerance instead.
    QString captionText() const {
        return m_preset.level == 1.0 ? formatPercent(1.0) : formatPercent(m_preset.level - 1, true);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor indigo = systemIndigo();
        // The inset of 1 leaves room for the selected outline: a pen 1.5 wide reaches 0.75 beyond
        // the rectangle, which would otherwise be cut at the widget's edge.
        const QRectF r = QRectF(rect()).adjusted(1, 1, -1, -1);
        QColor fill = indigo;
        fill.setAlphaF(0.15f);
        p.setPen(isChecked() ? QPen(indigo, 1.5)
                             : QPen(hasFocus() ? palette().color(QPalette::Highlight) : Qt::transparent, 1));
        p.setBrush(isChecked() ? QBrush(fill) : QBrush(groupedBackground(palette())));
        p.drawRoundedRect(r, 10, 10);
        const double f = m_display.fontScale();
        const QColor ink = isChecked() ? indigo : primaryLabel(palette());
        drawSymbol(p, QRectF(0, 4, width(), 16 * f + 4), m_preset.icon, 16 * f, ink);
        p.setPen(ink);
        p.setFont(designFont(11 * f, QFont::DemiBold));
        // Each text starts where the one above ends. At f = 1 the symbol box runs from 4 to 24,
        // the name from 24 to 39 and the caption from 39 to 52.
        const double nameTop = 8 + 16 * f;
        p.drawText(QRectF(0, nameTop, width(), 11 * f + 4), Qt::AlignHCenter | Qt::AlignVCenter, m_preset.name);
        p.setFont(designFont(9 * f));
        p.setPen(secondaryLabel(palette()));
        p.drawText(QRectF(0, nameTop + 11 * f + 4, width(), 9 * f + 4), Qt::AlignHCenter | Qt::AlignVCenter,
                   captionText());
    }

private:
    TSAccessibility::MagnificationPreset m_preset;
    DisplaySettingsManager& m_display;
};

// A row of a pushed page or an action, named for tests.
TSSettingsRow* actionRow(const QString& name, const char* icon, const char* color, const QString& title,
                         const std::optional<QString>& subtitle, DisplaySettingsManager& display) {
    // The object name is how tests find the row, so renaming one affects them. The trailing symbol
    // is left out, and a nullopt subtitle gives a row without one. The row has no parent yet; the
    // layout it is added to adopts it.
    auto* row = new TSSettingsRow(QString::fromLatin1(icon), tint(color), title, subtitle, std::nullopt, {}, &display);
    row->setObjectName(name);
    return row;
}

// A label with a value at the trailing edge (the About rows).
QLabel* addValueRow(QVBoxLayout* rows, const QString& name, const RowLook& l, const QString& value,
                    DisplaySettingsManager& display) {
    // The row label takes the stretch, which pushes the value to the trailing edge. The value can
    // be selected with the mouse, so a version or build number can be copied. Text and font are
    // set once here, and no refresh is connected to this label.
    auto* line = new QHBoxLayout;
    line->addWidget(new TSSettingsRowLabel(l.icon, l.color, l.title, &display), 1);
    auto* text = new QLabel(value);
    text->setObjectName(name);
    text->setTextFormat(Qt::PlainText);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    text->setFont(designFont(13 * display.fontScale(), QFont::Normal, display.fontDesign()));
    ts::settings::setSecondaryText(text);
    line->addWidget(text);
    rows->addLayout(line);
    return text;
}

// A picker over a list of integers, shown through LABEL.
QComboBox* addNumberPicker(QVBoxLayout* rows, ts::settings::SettingsBinder& binder, ts::Preferences& preferences,
                           const QString& member, const RowLook& l, const QList<int>& values,
                           const std::function<QString(int)>& label) {
    // Options and labels are parallel lists: the option is the number as text and serves as the
    // stored choice, while the label is what the user reads. A value of 14 with the follow-up
    // label gives option "14" and label "14 days", and choosing it writes the integer 14. The
    // getter turns the stored integer into text again so it can be matched with an option.
    QStringList options, labels;
    for (int v : values) {
        options << QString::number(v);
        labels << label(v);
    }
    // The closures outlive this call, so they hold their own copy of the member name. The
    // preferences are held by reference and must live as long as the row.
    const QString m = member;
    return ts::settings::addPickerRow(
        rows, binder, member, l, options,
        [&preferences, m] { return QString::number(ts::settings::readInteger(preferences, m)); },
        [&preferences, m](const QString& v) { ts::settings::writePreference(preferences, m, v.toLongLong()); }, labels);
}

QComboBox* addTextPicker(QVBoxLayout* rows, ts::settings::SettingsBinder& binder, ts::Preferences& preferences,
                         const QString& member, const RowLook& l, const QStringList& options) {
    // The option text itself is what gets written to the preference and read back. Rewording an
    // entry in an option list therefore also changes the value that is stored, and a choice saved
    // under the old wording no longer equals any entry.
    const QString m = member;
    return ts::settings::addPickerRow(
        rows, binder, member, l, options, [&preferences, m] { return ts::settings::readText(preferences, m); },
        [&preferences, m](const QString& v) { ts::settings::writePreference(preferences, m, v); });
}

QCheckBox* addPreferenceSwitch(QVBoxLayout* rows, ts::settings::SettingsBinder& binder, ts::Preferences& preferences,
                               const QString& member, const RowLook& l) {
    // The member name does two jobs: it names the row for the binder and it is the key that
    // readBool and writePreference use. It is a plain string, so the compiler will not catch a
    // misspelt one.
    const QString m = member;
    return ts::settings::addSwitchRow(
        rows, binder, member, l, [&preferences, m] { return ts::settings::readBool(preferences, m); },
        [&preferences, m](bool on) { ts::settings::writePreference(preferences, m, on); });
}

// A button labelled by a row label in red that acts at once.
QPushButton* resetButton(const QString& name, const QString& title, DisplaySettingsManager& display) {
    auto* button = new QPushButton;
    button->setObjectName(name);
    button->setFlat(true);
    button->setAccessibleName(title);
    // The label sits inside the button through a layout. TSSettingsRowLabel handles no mouse
    // events, so a click on it passes on to the button beneath.
    auto* line = new QHBoxLayout(button);
    line->setContentsMargins(0, 0, 0, 0);
    auto* label = new TSSettingsRowLabel(QStringLiteral("arrow.counterclockwise"), systemRed(), title, &display);
    setTextColor(label, systemRed());
    line->addWidget(label);
    // A push button works out its size from its own text and icon, and this one has neither.
    // Without the height taken from the label, the label would be squeezed into an empty button's
    // height.
    button->setMinimumHeight(label->sizeHint().height());
    return button;
}

}  // namespace

// Appearance.

void TSSettingsTabView::appearanceSection(QVBoxLayout* rows) {
    // The controls write straight to the theme and display managers through closures that hold
    // them by reference, so both must outlive the section. The swatches are not built by a row
    // helper, so they do by hand what the rows get from one: apply the change, record an undo step
    // and read the value again on refresh.
    TSThemeManager& theme = m_services.theme;
    DisplaySettingsManager& display = m_services.display;
    ts::settings::addPickerRow(
        rows, *m_binder, QStringLiteral("appTheme"), look("moon.circle.fill", "indigo", QStringLiteral("Theme")),
        TSThemeManager::themes, [&theme] { return theme.appTheme(); },
        [&theme](const QString& v) { theme.setAppTheme(v); });

    rows->addWidget(new TSSettingsRowLabel(QStringLiteral("paintpalette.fill"), systemOrange(),
                                           QStringLiteral("Accent Color"), &display));
    QHBoxLayout* swatches = nullptr;
    QScrollArea* strip = sidewaysRow(swatches, 10);
    for (const TSThemeManager::AccentColor& accent : TSThemeManager::accentColors()) {
        auto* swatch = new AccentSwatch(accent.name, namedColor(accent.tint, palette()), display);
        const QString name = accent.name;
        // The old name is read before the new one is set, because the undo step needs it. Record
        // takes the undo closure first and the redo closure second; both carry names by value,
        // since the loop's accent is gone when they run.
        connect(swatch, &QAbstractButton::clicked, this, [this, &theme, name] {
            const QString before = theme.accentColorName();
            theme.setAccentColorName(name);
            m_binder->record(
                QStringLiteral("Change “Accent Color”"), [&theme, before] { theme.setAccentColorName(before); },
                [&theme, name] { theme.setAccentColorName(name); });
        });
        // Copies the theme's choice into the swatch. The blocker keeps setChecked from sending
        // toggled for a change the user did not make. The geometry is announced as changed because
        // sizeHint depends on the font scale, which may be what the refresh is about.
        const auto mark = [swatch, &theme, name] {
            const QSignalBlocker block(swatch);
            swatch->setChecked(theme.accentColorName() == name);
            swatch->updateGeometry();
        };
        mark();
        // The swatch is the connection's context, so the connection ends with it and the captured
        // pointer is not used after its deletion.
        connect(m_binder, &ts::settings::SettingsBinder::refresh, swatch, mark);
        swatches->addWidget(swatch);
    }
    swatches->addStretch();
    // Measured after the loop on purpose: before the swatches are added, the layout's hint would
    // hold little more than its margins and the strip would collapse. The extra 4 is slack on top
    // of the hint.
    strip->setMinimumHeight(swatches->sizeHint().height() + 4);
    rows->addWidget(strip);

    // The picker works on the enum's raw texts. Text that matches no case is set as the system
    // style, so a bad value cannot leave the font style undefined.
    QStringList styles;
    for (auto style : ts::allCases<TSFontStyle>()) styles << ts::rawValue(style);
    ts::settings::addPickerRow(
        rows, *m_binder, QStringLiteral("fontStyle"), look("textformat", "blue", QStringLiteral("Font Style")), styles,
        [&display] { return ts::rawValue(display.fontStyle()); },
        [&display](const QString& v) { display.setFontStyle(ts::enumFromRawOr(v, TSFontStyle::system)); });
}

// Accessibility.

void TSSettingsTabView::accessibilitySection(QVBoxLayout* rows) {
    // Builds each control once, then lets the fill closure at the end bring everything that
    // depends on the settings up to date. Fill runs once during the build and again on each binder
    // refresh, so a slider move, a preset click and an undo need no code of their own to update
    // the tiles, preview and chips.
    TSAccessibility& a = m_services.accessibility;
    DisplaySettingsManager& display = m_services.display;
    ts::settings::addSwitchRow(
        rows, *m_binder, QStringLiteral("magnifyEnabled"),
        look("plus.magnifyingglass", "blue", QStringLiteral("Magnify Text & Icons")),
        [&a] { return a.magnifyEnabled(); }, [&a](bool on) { a.setMagnifyEnabled(on); });

    // Rows 2 to 4 come and go with the magnification.
    auto* magnification = new QWidget;
    // One container holds the slider, presets and preview, so fill can show or hide them with a
    // single call. A row that belongs to the magnification goes into magnifyRows, not rows, or it
    // would stay visible when magnification is off.
    magnification->setObjectName(QStringLiteral("magnificationRows"));
    auto* magnifyRows = new QVBoxLayout(magnification);
    magnifyRows->setContentsMargins(0, 0, 0, 0);
    magnifyRows->setSpacing(8);
    // Slider positions are hundredths of the level: 100 to 175 in steps of 5 stands for 1.00 to
    // 1.75. The label shows the increase, so position 125 is level 1.25 and passes 0.25 to
    // formatPercent.
    QSlider* level = ts::settings::addSliderRow(
        magnifyRows, *m_binder, QStringLiteral("magnifyLevel"),
        look("textformat.size.larger", "indigo", QStringLiteral("Magnification Level")), 100, 175, 5,
        [&a] { return a.magnifyLevel(); }, [&a](double v) { a.setMagnifyLevel(v); },
        [](double v) { return formatPercent(v - 1); });
    Q_UNUSED(level);
    auto* hints = new QHBoxLayout;
    // These two samples mark the small and large ends of the slider. They take their sizes from
    // fixed text styles, and fill does not touch them, so they stay the same while the level
    // changes.
    hints->addWidget(caption(QStringLiteral("Aa"), textStyleFont(TextStyle::caption2).pixelSize()));
    hints->addStretch();
    hints->addWidget(caption(QStringLiteral("Aa"), textStyleFont(TextStyle::title3).pixelSize(), QFont::Bold));
    magnifyRows->addLayout(hints);

    auto* presetsCaption = caption(QStringLiteral("Quick Presets"), 12 * display.fontScale());
    magnifyRows->addWidget(presetsCaption);
    QHBoxLayout* tiles = nullptr;
    QScrollArea* tileStrip = sidewaysRow(tiles, 8);
    QList<PresetTile*> presetTiles;
    for (const auto& preset : TSAccessibility::presets()) {
        auto* tile = new PresetTile(preset, display);
        const double value = preset.level;
        // A tile changes the same level as the slider and records the step under the same name.
        // Its own check mark is not decided here: fill compares the stored level with the preset,
        // so moving the slider onto a preset's value marks that tile as well.
        connect(tile, &QAbstractButton::clicked, this, [this, &a, value] {
            const double before = a.magnifyLevel();
            a.setMagnifyLevel(value);
            m_binder->record(
                QStringLiteral("Change “Magnification Level”"), [&a, before] { a.setMagnifyLevel(before); },
                [&a, value] { a.setMagnifyLevel(value); });
        });
        tiles->addWidget(tile);
        // The list has to keep the order of presets(), because fill finds the preset of a tile by
        // the tile's position in this list.
        presetTiles << tile;
    }
    tiles->addStretch();
    // A tile is 64 high at font scale 1. The remaining 12 covers the strip's margins of 2 and 6
    // and leaves 4 over.
    tileStrip->setMinimumHeight(64 + 12);
    magnifyRows->addWidget(tileStrip);

    auto* previewCaption = caption(QStringLiteral("Preview"), 12 * display.fontScale());
    magnifyRows->addWidget(previewCaption);
    auto* preview = new RoundedPanel(10);
    preview->setFill(groupedBackground(palette()));
    preview->setObjectName(QStringLiteral("magnificationPreview"));
    auto* previewLine = new QHBoxLayout(preview);
    previewLine->setContentsMargins(12, 12, 12, 12);
    previewLine->setSpacing(12);
    auto* badge = new SymbolLabel(QStringLiteral("person.badge.shield.checkmark.fill"));
    badge->setGradient(&brandGradient);
    previewLine->addWidget(badge);
    auto* previewTexts = new QVBoxLayout;
    previewTexts->setSpacing(2);
    auto* previewTitle = new QLabel(QStringLiteral("Task Title"));
    previewTitle->setObjectName(QStringLiteral("previewTitle"));
    auto* previewBody = new QLabel(QStringLiteral("Task description text preview"));
    ts::settings::setSecondaryText(previewBody);
    previewTexts->addWidget(previewTitle);
    previewTexts->addWidget(previewBody);
    previewLine->addLayout(previewTexts, 1);
    magnifyRows->addWidget(preview);
    rows->addWidget(magnification);

    // This table and the two arrays after it belong together by index: entry 2 is Reduce Motion in
    // all three. A new switch needs an entry at the same position in each. The loop counts by this
    // table alone, so a shorter getter or setter array would be read past its end, and a swapped
    // pair would make a switch change another setting.
    const std::pair<const char*, RowLook> switches[] = {
        {"boldTextEnabled", look("bold", "orange", QStringLiteral("Bold Text"))},
        {"highContrastEnabled", look("circle.lefthalf.filled", "purple", QStringLiteral("Increase Contrast"))},
        {"reduceMotionEnabled", look("figure.walk", "green", QStringLiteral("Reduce Motion"))},
        {"largerTapTargets", look("hand.tap", "blue", QStringLiteral("Larger Click Targets"))},
        {"verboseVoiceOver", look("speaker.wave.3.fill", "cyan", QStringLiteral("Verbose Screen Reader Hints"))},
    };
    const std::function<bool()> getters[] = {
        [&a] { return a.boldTextEnabled(); }, [&a] { return a.highContrastEnabled(); },
        [&a] { return a.reduceMotionEnabled(); }, [&a] { return a.largerTapTargets(); },
        [&a] { return a.verboseVoiceOver(); }};
    const std::function<void(bool)> setters[] = {
        [&a](bool on) { a.setBoldTextEnabled(on); }, [&a](bool on) { a.setHighContrastEnabled(on); },
        [&a](bool on) { a.setReduceMotionEnabled(on); }, [&a](bool on) { a.setLargerTapTargets(on); },
        [&a](bool on) { a.setVerboseVoiceOver(on); }};
    for (size_t i = 0; i < std::size(switches); ++i)
        ts::settings::addSwitchRow(rows, *m_binder, QString::fromLatin1(switches[i].first), switches[i].second,
                                   getters[i], setters[i]);

    QStringList modes;
    for (auto mode : ts::allCases<TSAccessibility::ColorBlindMode>()) modes << ts::rawValue(mode);
    ts::settings::addPickerRow(
        rows, *m_binder, QStringLiteral("colorBlindMode"), look("eye", "teal", QStringLiteral("Color Vision")), modes,
        [&a] { return ts::rawValue(a.colorBlindMode()); },
        [&a](const QString& v) { a.setColorBlindMode(ts::enumFromRawOr(v, TSAccessibility::ColorBlindMode::none)); });

    // The chip layout starts empty and is filled only by the fill closure, which also decides
    // whether the summary is shown.
    auto* summary = new QWidget;
    summary->setObjectName(QStringLiteral("activeAdjustments"));
    auto* summaryColumn = new QVBoxLayout(summary);
    summaryColumn->setContentsMargins(0, 4, 0, 4);
    summaryColumn->setSpacing(6);
    auto* summaryCaption = caption(QStringLiteral("Active Adjustments"), 12 * display.fontScale(), QFont::DemiBold);
    summaryColumn->addWidget(summaryCaption);
    auto* chips = new QHBoxLayout;
    chips->setSpacing(6);
    summaryColumn->addLayout(chips);
    rows->addWidget(summary);

    QPushButton* reset =
        resetButton(QStringLiteral("resetAccessibility"), QStringLiteral("Reset Accessibility Settings"), display);
    // The reset goes straight to the settings object. Unlike the preset tiles, this handler
    // records no undo step of its own.
    connect(reset, &QPushButton::clicked, this, [&a] { a.resetAll(); });
    rows->addWidget(reset);

    // Widgets are captured as pointers by value, since the closure is called long after this
    // method has returned. The settings and display objects are captured by reference and belong
    // to the services.
    const auto fill = [&a, &display, magnification, presetTiles, chips, previewTitle, previewBody, badge,
                       presetsCaption, previewCaption, summary, summaryCaption] {
        magnification->setVisible(a.magnifyEnabled());
        for (PresetTile* tile : presetTiles) {
            const QSignalBlocker block(tile);
            const auto& preset = TSAccessibility::presets().at(presetTiles.indexOf(tile));
            // The tolerance absorbs rounding in the stored level. The slider moves in steps of
            // 0.05, so 1.25 matches a preset of 1.25, while the neighbouring 1.20 and 1.30 are
            // well outside 0.01 and do not.
            tile->setChecked(std::abs(a.magnifyLevel() - preset.level) < 0.01);
            tile->fit();
            tile->update();
        }
        // Two scales are in play. The preview is sized by the magnification level alone, so at 1.5
        // the badge is 30, the title 22.5 and the body 19.5. The section's own captions and chips
        // follow the display's font scale instead.
        const double level = a.magnifyLevel(), f = display.fontScale();
        badge->setPointSize(20 * level);
        previewTitle->setFont(designFont(15 * level, QFont::DemiBold, display.fontDesign()));
        previewBody->setFont(designFont(13 * level, QFont::Normal, display.fontDesign()));
        presetsCaption->setFont(designFont(12 * f));
        previewCaption->setFont(designFont(12 * f));
        summaryCaption->setFont(designFont(12 * f, QFont::DemiBold));
        // The chips are rebuilt on each run. Without clearing first, every refresh would add
        // another set beside the old one. The stretch is added anew after the chips to keep them
        // at the left.
        ts::design::clearLayout(chips);
        const auto chip = [chips, f](const QString& text, const QColor& color) {
            auto* label = new ts::settings::CapsuleLabel(text, color, 8, 4);
            label->setObjectName(QStringLiteral("chip"));
            label->setFont(designFont(10 * f, QFont::DemiBold));
            chips->addWidget(label);
        };
        if (a.magnifyEnabled()) chip(QStringLiteral("Magnify ") + formatPercent(level - 1, true), systemIndigo());
        if (a.boldTextEnabled()) chip(QStringLiteral("Bold"), systemOrange());
        if (a.highContrastEnabled()) chip(QStringLiteral("Hi-Contrast"), systemPurple());
        if (a.reduceMotionEnabled()) chip(QStringLiteral("No Motion"), systemGreen());
        chips->addStretch();
        // This condition repeats the four tests that create chips. A setting that gains a chip has
        // to be added here too, otherwise its chip would stay hidden when it is the sole active
        // one. Larger targets, verbose hints and colour vision have no chip and do not show the
        // summary.
        summary->setVisible(a.magnifyEnabled() || a.boldTextEnabled() || a.highContrastEnabled() ||
                            a.reduceMotionEnabled());
    };
    fill();
    connect(m_binder, &ts::settings::SettingsBinder::refresh, magnification, fill);
}

QWidget* TSSettingsTabView::accessibilityFooter() {
    auto* footer = plainTextLabel(QStringLiteral("These settings work alongside your desktop's own accessibility "
                                                 "settings. For more control, open the accessibility settings of "
                                                 "your desktop."),
                                  TextStyle::caption);
    footer->setObjectName(QStringLiteral("accessibilityFooter"));
    footer->setContentsMargins(12, 0, 12, 0);
    ts::settings::setSecondaryText(footer);
    // The starting state is read directly, because sectionToggled reports later changes and not
    // the present one. The footer is a separate widget returned to the caller, so it has to follow
    // the section's opening and closing itself.
    footer->setVisible(isExpanded(SettingsSection::accessibility));
    connect(this, &TSSettingsTabView::sectionToggled, footer, [footer](SettingsSection section, bool open) {
        if (section == SettingsSection::accessibility) footer->setVisible(open);
    });
    return footer;
}

// Format & Display.

void TSSettingsTabView::formatSection(QVBoxLayout* rows) {
    DisplaySettingsManager& d = m_services.display;
    // Builds one scaled setting: the label with its value in a capsule, a slider beneath, and the
    // refresh that keeps the capsule current. Limits are in hundredths, so 70 to 180 means 0.70 to
    // 1.80. The getter, setter and label functions are passed by value and copied into the
    // longer-lived closures, so callers may hand in temporaries.
    const auto block = [this, rows, &d](const QString& name, const RowLook& l, int min, int max,
                                        std::function<double()> get, std::function<void(double)> set,
                                        std::function<QString(double)> label) {
        auto* line = new QHBoxLayout;
        line->addWidget(new TSSettingsRowLabel(l.icon, l.color, l.title, &d), 1);
        auto* capsule = new ts::settings::CapsuleLabel(label(get()), l.color, 8, 3);
        capsule->setObjectName(name + QStringLiteral(".label"));
        line->addWidget(capsule);
        rows->addLayout(line);
        auto* sliderRows = new QVBoxLayout;
        QSlider* slider =
            ts::settings::addSliderRow(sliderRows, *m_binder, name, RowLook{QString(), QColor(), l.title}, min, max, 5,
                                       get, set, [](double v) { return QString::number(v, 'f', 2); });
        // The slider alone under the label: the row's own label and value stay hidden.
        QLayoutItem* first = sliderRows->itemAt(0);
        // This relies on the layout that addSliderRow builds: its first item is a line with the
        // label at position 0 and the value at position 2. Both must be widgets. If that order
        // changes there, the wrong parts would be hidden here. The value formatter passed above
        // feeds the hidden text; the capsule shows the label function's text instead.
        if (auto* sliderLine = first ? first->layout() : nullptr) {
            sliderLine->itemAt(0)->widget()->hide();
            sliderLine->itemAt(2)->widget()->hide();
        }
        rows->addLayout(sliderRows);
        // Writes the current value into the capsule and sets its font for the current scale. Both
        // can change the width needed, so the layout is told to measure the capsule again.
        const auto show = [capsule, get, label, &d] {
            capsule->setText(label(get()));
            capsule->setFont(designFont(11 * d.fontScale(), QFont::DemiBold));
            capsule->updateGeometry();
        };
        show();
        connect(m_binder, &ts::settings::SettingsBinder::refresh, capsule, show);
        return slider;
    };

    // The slider edits the base scale, whereas the fonts in this section are sized with
    // fontScale(). Keep the two apart: binding the slider to the latter would read back a
    // different property from the one it writes.
    block(
        QStringLiteral("baseFontScale"), look("textformat.size", "blue", QStringLiteral("Font Size")), 70, 180,
        [&d] { return d.baseFontScale(); }, [&d](double v) { d.setBaseFontScale(v); }, &ts::settings::fontSizeLabel);
    auto* fontHints = new QHBoxLayout;
    fontHints->addWidget(caption(QStringLiteral("A"), textStyleFont(TextStyle::caption2).pixelSize()));
    fontHints->addStretch();
    fontHints->addWidget(caption(QStringLiteral("A"), textStyleFont(TextStyle::title2).pixelSize()));
    rows->addLayout(fontHints);

    block(
        QStringLiteral("baseIconScale"), look("square.resize", "purple", QStringLiteral("Icon Size")), 70, 180,
        [&d] { return d.baseIconScale(); }, [&d](double v) { d.setBaseIconScale(v); }, &ts::settings::iconSizeLabel);
    auto* samples = new QHBoxLayout;
    samples->setSpacing(16);
    samples->addStretch();
    QList<SymbolLabel*> sampleSymbols;
    for (const char* symbol : {"house.fill", "briefcase.fill", "doc.text.fill", "wand.and.stars", "gearshape.fill"}) {
        auto* label = new SymbolLabel(QString::fromLatin1(symbol));
        label->setColor(systemBlue());
        samples->addWidget(label);
        sampleSymbols << label;
    }
    samples->addStretch();
    rows->addLayout(samples);
    // Resizes the sample symbols with the icon scale, so at 1.5 they are 27. The first symbol
    // serves as the connection's context; the list comes from five fixed names, so first() has an
    // element to return.
    const auto sizeSamples = [sampleSymbols, &d] {
        for (SymbolLabel* s : sampleSymbols) s->setPointSize(18 * d.iconScale());
    };
    sizeSamples();
    connect(m_binder, &ts::settings::SettingsBinder::refresh, sampleSymbols.first(), sizeSamples);

    block(
        QStringLiteral("zoomLevel"), look("magnifyingglass", "green", QStringLiteral("Content Zoom")), 80, 140,
        [&d] { return d.zoomLevel(); }, [&d](double v) { d.setZoomLevel(v); },
        [](double v) { return formatPercent(v); });
    auto* zoomButtons = new QHBoxLayout;
    // Wraps an action on the zoom with its undo step. A button is given either a text or a symbol;
    // the tip doubles as the accessible name, because a symbol button has no text to read out.
    const auto zoomButton = [this, zoomButtons, &d](const QString& name, const QString& text, const QString& symbol,
                                                    const QString& tip, std::function<void()> act) {
        auto* button = new QPushButton(text);
        button->setObjectName(name);
        button->setToolTip(tip);
        button->setAccessibleName(tip);
        if (!symbol.isEmpty()) button->setIcon(symbolIcon(symbol, primaryLabel(palette()), 18));
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        connect(button, &QPushButton::clicked, this, [this, &d, act] {
            // The zoom is read before and after the action, and a step is recorded only if it
            // moved: Actual Size at a zoom of 1.0 adds nothing to the undo history. Redo sets the
            // resulting value and does not repeat the action, so it lands on the same zoom
            // whatever the zoom is by then.
            const double before = d.zoomLevel();
            act();
            const double after = d.zoomLevel();
            if (before != after)
                m_binder->record(
                    QStringLiteral("Change “Content Zoom”"), [&d, before] { d.setZoomLevel(before); },
                    [&d, after] { d.setZoomLevel(after); });
        });
        zoomButtons->addWidget(button);
    };
    zoomButton(QStringLiteral("zoomOut"), QString(), QStringLiteral("minus.magnifyingglass"),
               QStringLiteral("Zoom Out"), [&d] { d.zoomOut(); });
    zoomButton(QStringLiteral("zoomNormal"), formatPercent(1.0), QString(), QStringLiteral("Actual Size"),
               [&d] { d.setZoomLevel(1.0); });
    zoomButton(QStringLiteral("zoomIn"), QString(), QStringLiteral("plus.magnifyingglass"), QStringLiteral("Zoom In"),
               [&d] { d.zoomIn(); });
    rows->addLayout(zoomButtons);

    ts::settings::addSwitchRow(
        rows, *m_binder, QStringLiteral("fullScreen"),
        look("arrow.up.left.and.arrow.down.right", "teal", QStringLiteral("Full Screen Mode")),
        [&d] { return d.isFullScreen(); }, [&d](bool on) { d.setFullScreen(on); });
    QPushButton* reset = resetButton(QStringLiteral("resetFormat"), QStringLiteral("Reset Format to Defaults"), d);
    connect(reset, &QPushButton::clicked, this, [&d] { d.resetToDefaults(); });
    rows->addWidget(reset);
}

// Feature preferences.

void TSSettingsTabView::careerSection(QVBoxLayout* rows) {
    // The rows of this and the next three sections are bound by member name alone. The helper has
    // to suit the member's type: switches go through readBool, text pickers through readText and
    // number pickers through readInteger.
    ts::Preferences& p = m_services.preferences;
    addPreferenceSwitch(rows, *m_binder, p, QStringLiteral("careerAutoSaveDrafts"),
                        look("doc.badge.arrow.up", "blue", QStringLiteral("Auto-Save Resume Drafts")));
    addTextPicker(rows, *m_binder, p, QStringLiteral("atsOptimizationLevel"),
                  look("chart.bar.doc.horizontal", "green", QStringLiteral("ATS Optimization Level")),
                  ts::settings::atsLevels());
    addPreferenceSwitch(rows, *m_binder, p, QStringLiteral("interviewAutoPrep"),
                        look("brain.head.profile", "indigo", QStringLiteral("Auto-Generate Interview Prep")));
    addPreferenceSwitch(rows, *m_binder, p, QStringLiteral("applicationReminders"),
                        look("bell.badge.fill", "orange", QStringLiteral("Application Follow-Up Reminders")));
    addPreferenceSwitch(rows, *m_binder, p, QStringLiteral("salaryInsights"),
                        look("dollarsign.circle.fill", "green", QStringLiteral("Salary Insights & Benchmarks")));
}

void TSSettingsTabView::secretarySection(QVBoxLayout* rows) {
    ts::Preferences& p = m_services.preferences;
    addTextPicker(rows, *m_binder, p, QStringLiteral("defaultTaskPriority"),
                  look("flag.fill", "orange", QStringLiteral("Default Task Priority")), ts::settings::priorities());
    // This table is for boolean members, since the loop passes each entry to addPreferenceSwitch.
    // The rows appear in table order.
    const std::pair<const char*, RowLook> switches[] = {
        {"autoCategorizeTasks", look("tray.full.fill", "purple", QStringLiteral("AI Auto-Categorize Tasks"))},
        {"meetingAutoPrep", look("calendar.badge.clock", "blue", QStringLiteral("Auto-Generate Meeting Prep"))},
        {"overdueAlerts", look("exclamationmark.triangle.fill", "red", QStringLiteral("Overdue Task Alerts"))},
        {"dailyBriefing", look("sun.max.fill", "orange", QStringLiteral("Morning Daily Briefing"))},
        {"smartScheduling", look("clock.badge.checkmark", "teal", QStringLiteral("Smart Scheduling Suggestions"))},
    };
    for (const auto& [member, l] : switches) addPreferenceSwitch(rows, *m_binder, p, QString::fromLatin1(member), l);
}

void TSSettingsTabView::crmSection(QVBoxLayout* rows) {
    ts::Preferences& p = m_services.preferences;
    addNumberPicker(rows, *m_binder, p, QStringLiteral("defaultFollowUpDays"),
                    look("clock.arrow.circlepath", "blue", QStringLiteral("Default Follow-Up Frequency")),
                    ts::settings::followUpDayOptions(), [](int v) { return QStringLiteral("%1 days").arg(v); });
    addPreferenceSwitch(rows, *m_binder, p, QStringLiteral("autoFollowUpSuggest"),
                        look("person.badge.clock", "green", QStringLiteral("AI Follow-Up Suggestions")));
    addPreferenceSwitch(rows, *m_binder, p, QStringLiteral("relationshipAlerts"),
                        look("heart.text.clipboard", "pink", QStringLiteral("Relationship Health Alerts")));
    // The threshold is stored as a whole number and shown as a percentage: 30 is divided by 100.0
    // and formatPercent gets 0.3. The decimal point in the divisor matters, as whole-number
    // division would turn all four choices into 0.
    addNumberPicker(rows, *m_binder, p, QStringLiteral("scoreAlertThreshold"),
                    look("gauge.low", "red", QStringLiteral("Score Alert Threshold")), {20, 30, 40, 50},
                    [](int v) { return QStringLiteral("Below %1").arg(formatPercent(v / 100.0)); });
    addTextPicker(rows, *m_binder, p, QStringLiteral("linkedInOutreachStyle"),
                  look("envelope.open.fill", "cyan", QStringLiteral("Outreach Message Style")),
                  ts::settings::outreachStyles());
}

void TSSettingsTabView::draftsSection(QVBoxLayout* rows) {
    ts::Preferences& p = m_services.preferences;
    addNumberPicker(rows, *m_binder, p, QStringLiteral("draftAutoSaveInterval"),
                    look("arrow.triangle.2.circlepath", "blue", QStringLiteral("Auto-Save Interval")),
                    ts::settings::autoSaveIntervals(), [](int v) { return QStringLiteral("%1s").arg(v); });
    addTextPicker(rows, *m_binder, p, QStringLiteral("defaultOutputFormat"),
                  look("doc.fill", "orange", QStringLiteral("Default Output Format")), ts::settings::docFormats());
    addTextPicker(rows, *m_binder, p, QStringLiteral("defaultDocStyle"),
                  look("paintpalette.fill", "purple", QStringLiteral("Default Document Style")),
                  ts::settings::docStyles());
    addPreferenceSwitch(rows, *m_binder, p, QStringLiteral("workflowAutoSaveOutputs"),
                        look("square.and.arrow.down.fill", "green", QStringLiteral("Auto-Save Workflow Outputs")));
    addNumberPicker(rows, *m_binder, p, QStringLiteral("workflowHistoryLimit"),
                    look("clock.fill", "gray", QStringLiteral("Workflow History Limit")), {25, 50, 100, 200},
                    [](int v) { return QStringLiteral("%1 entries").arg(v); });
}

void TSSettingsTabView::docToolsSection(QVBoxLayout* rows) {
    TSSettingsRow* import =
        actionRow(QStringLiteral("smartImportRow"), "square.and.arrow.down", "green", QStringLiteral("Smart Import"),
                  QStringLiteral("Import and format documents with AI"), m_services.display);
    connect(import, &QAbstractButton::clicked, this, &TSSettingsTabView::presentSmartImport);
    rows->addWidget(import);
    rows->addWidget(new ParchlyPDFHandoffCard(
        QStringLiteral("Compare, annotate, translate, and chat with documents in ParchlyPDF.")));
}

// Notifications.

void TSSettingsTabView::notificationsSection(QVBoxLayout* rows) {
    // The page is supplied by a function from the presenters, not built here. The last text is the
    // title of the pushed page, which differs from the title on the row.
    rows->addWidget(navigationRow(QStringLiteral("notificationPreferencesRow"), QStringLiteral("bell.badge"),
                                  QStringLiteral("red"), QStringLiteral("Notification Preferences"),
                                  QStringLiteral("Interviews, meetings, deadlines, briefings"),
                                  m_presenters.notificationSettings, QStringLiteral("Notifications")));
}

// Security & Privacy.

void TSSettingsTabView::enableAppLock(bool on, QCheckBox* box) {
    // Turning the lock off takes effect at once. Turning it on ends in one of three ways: with a
    // passcode set it engages directly, with none set it opens the setup sheet, and with an
    // unclear status it explains why and stays off. The box is passed in because the user's click
    // has already ticked it and it may have to be unticked.
    TSAppLockService& lock = m_services.appLock;
    TSSecurityManager& security = m_services.security;
    if (!on) {
        lock.setAppLockEnabled(false);
        security.recordAuditEvent(QStringLiteral("App Lock"), QStringLiteral("Turned off"));
        return;
    }
    // The lock comes last, after the setting and the audit entry are in place. The closure refers
    // to the services, not to anything local to this call, because the setup sheet may run it long
    // after this method has returned.
    const auto engage = [&lock, &security] {
        lock.setAppLockEnabled(true);
        security.recordAuditEvent(QStringLiteral("App Lock"), QStringLiteral("Turned on"));
        lock.lock();
    };
    const auto status = lock.passcodeStatus();
    if (status.isSet()) return engage();
    // A lock without a passcode could never be opened: ask for one first; the lock
    // engages once it is stored, and stays off when the sheet is cancelled.
    {
        // Without the blocker, unticking the box would send toggled and call this method again
        // with false. That would switch the setting off and write a "Turned off" entry for a lock
        // that was never turned on.
        const QSignalBlocker block(box);
        box->setChecked(false);
    }
    if (status.state != TSAppLockService::PasscodeState::notSet) {
        // The keyring has not said (or cannot say) whether a passcode is set: say why.
        auto* note = new QMessageBox(QMessageBox::Information, QStringLiteral("App Lock"), status.message,
                                     QMessageBox::Ok, this);
        note->setObjectName(QStringLiteral("appLockUnavailable"));
        note->setAttribute(Qt::WA_DeleteOnClose);
        note->open();
        return;
    }
    // While a setup sheet is open, another click on the switch does not open a second one.
    if (m_passcodeSetup) return;
    auto* setup = new TSPasscodeSetupView(lock, this);
    setup->setAttribute(Qt::WA_DeleteOnClose);
    m_passcodeSetup = setup;
    // The sheet is opened without blocking, so the outcome arrives here. Any result other than
    // Accepted does nothing, which leaves the setting off, in step with the box unticked above.
    connect(setup, &QDialog::finished, this, [engage](int result) {
        if (result == QDialog::Accepted) engage();
    });
    setup->open();
}

void TSSettingsTabView::securitySection(QVBoxLayout* rows) {
    TSAppLockService& lock = m_services.appLock;
    TSSecurityManager& security = m_services.security;
    rows->addWidget(navigationRow(QStringLiteral("privacyCenterRow"), QStringLiteral("hand.raised.fill"),
                                  QStringLiteral("blue"), QStringLiteral("Privacy Center"),
                                  QStringLiteral("AI masking, notifications, clipboard, widgets & your data"),
                                  m_presenters.privacyCenter, QStringLiteral("Privacy Center")));
    rows->addWidget(navigationRow(
        QStringLiteral("filesRow"), QStringLiteral("folder.fill"), QStringLiteral("blue"),
        QStringLiteral("Files & Storage"),
        QStringLiteral("Generated, in-progress, scanned and imported files — also in your "
                       "Documents folder"),
        [] { return new CorvaneFilesView; }, QStringLiteral("Files & Storage")));
    rows->addWidget(navigationRow(
        QStringLiteral("backupRow"), QStringLiteral("externaldrive.badge.icloud"), QStringLiteral("teal"),
        BackupRestoreView::title, QStringLiteral("Encrypted backup to a file, on any drive or synced folder"),
        [] { return new BackupRestoreView; }, BackupRestoreView::title));

    // The App Lock switch is built by hand and its toggle goes to enableAppLock, which can refuse
    // the change. The settings below it that matter only with a lock sit in lockRows, which fill
    // shows and hides.
    auto* appLock = new QCheckBox;
    appLock->setObjectName(QStringLiteral("appLockEnabled"));
    auto* line = new QHBoxLayout;
    line->setContentsMargins(0, 0, 4, 0);
    line->addWidget(new TSSettingsRowLabel(QStringLiteral("lock.fill"), systemRed(), QStringLiteral("App Lock"),
                                           &m_services.display),
                    1);
    line->addWidget(appLock);
    appLock->setAccessibleName(QStringLiteral("App Lock"));
    rows->addLayout(line);
    // The toggled signal also fires when code changes the box, not just when the user does. Code
    // that ticks or unticks it therefore has to block its signals, as fill and enableAppLock do.
    connect(appLock, &QCheckBox::toggled, this, [this, appLock](bool on) { enableAppLock(on, appLock); });

    auto* lockRows = new QWidget;
    lockRows->setObjectName(QStringLiteral("appLockRows"));
    auto* lockColumn = new QVBoxLayout(lockRows);
    lockColumn->setContentsMargins(0, 0, 0, 0);
    // Availability affects just the symbol: with no biometrics the row is still there, under the
    // shield symbol. Title and symbol are worked out while the section is built and are not part
    // of the refresh.
    const bool biometrics = TSAppLockService::biometricsAvailable();
    const QString biometry = ts::displayText(ts::BiometricAuthenticator::current().biometryType());
    ts::settings::addSwitchRow(
        lockColumn, *m_binder, QStringLiteral("requireBiometric"),
        RowLook{biometrics ? QStringLiteral("faceid") : QStringLiteral("lock.shield"), systemBlue(),
                QStringLiteral("Require ") + biometry},
        [&lock] { return lock.requireBiometric(); }, [&lock](bool on) { lock.setRequireBiometric(on); });
    using Interval = TSAppLockService::AutoLockInterval;
    QStringList intervals;
    for (Interval i : ts::allCases<Interval>()) intervals << ts::rawValue(i);
    ts::settings::addPickerRow(
        lockColumn, *m_binder, QStringLiteral("autoLockInterval"),
        look("timer", "orange", QStringLiteral("Auto-Lock After")), intervals,
        [&lock] { return ts::rawValue(lock.autoLockInterval()); },
        [&lock](const QString& v) { lock.setAutoLockInterval(ts::enumFromRawOr(v, Interval::immediately)); });
    rows->addWidget(lockRows);

    ts::settings::addSwitchRow(
        rows, *m_binder, QStringLiteral("hidePreviewInSwitcher"),
        look("eye.slash.fill", "gray", QStringLiteral("Hide Contents When Minimised")),
        [&lock] { return lock.hidePreviewInSwitcher(); }, [&lock](bool on) { lock.setHidePreviewInSwitcher(on); });
    ts::settings::addSwitchRow(
        rows, *m_binder, QStringLiteral("screenshotProtection"),
        look("camera.metering.none", "red", QStringLiteral("Hide While Recording or Sharing")),
        [&lock] { return lock.screenshotProtection(); }, [&lock](bool on) { lock.setScreenshotProtection(on); });
    using Timeout = TSSecurityManager::SensitiveOpTimeout;
    QStringList timeouts;
    for (Timeout t : ts::allCases<Timeout>()) timeouts << ts::rawValue(t);
    ts::settings::addPickerRow(
        rows, *m_binder, QStringLiteral("sensitiveOperationTimeout"),
        look("lock.rotation", "purple", QStringLiteral("Re-auth for Sensitive Ops")), timeouts,
        [&security] { return ts::rawValue(security.sensitiveOperationTimeout()); },
        [&security](const QString& v) {
            security.setSensitiveOperationTimeout(ts::enumFromRawOr(v, Timeout::fiveMinutes));
        });

    // The blocker matters here. With the lock enabled, an unblocked setChecked(true) on the fresh
    // box would run enableAppLock, which, with a passcode set, would write an audit entry and lock
    // the app merely because the settings were drawn.
    const auto fill = [&lock, appLock, lockRows] {
        const QSignalBlocker block(appLock);
        appLock->setChecked(lock.appLockEnabled());
        lockRows->setVisible(lock.appLockEnabled());
    };
    fill();
    connect(m_binder, &ts::settings::SettingsBinder::refresh, appLock, fill);
}

// Document Security.

void TSSettingsTabView::presentExportPassword(bool thenProtect) {
    // One sheet at a time. The flag tells the two callers apart: the protection switch passes
    // true, so that saving a password also turns protection on, and the change button passes
    // false, so that saving only replaces the password.
    if (m_exportPassword) return;
    TSSecurityManager& security = m_services.security;
    auto* sheet = new ExportPasswordSheet(
        [&security, thenProtect] {
            security.recordAuditEvent(QStringLiteral("Export Password"), QStringLiteral("Changed"));
            if (thenProtect) {
                security.setEncryptExports(true);
                security.recordAuditEvent(QStringLiteral("Export Protection"), QStringLiteral("Turned on"));
            }
        },
        this, m_presenters.saveExportPassword);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    m_exportPassword = sheet;
    // Closing without a saved password leaves the protection as it was (off).
    connect(sheet, &QDialog::finished, this, [this] { Q_EMIT m_binder->refresh(); });
    sheet->open();
}

// Protection is not turned on until a password exists. With one stored, the setting changes here;
// without one, the method leaves it alone and the sheet's callback turns it on after saving. New
// code that enables export protection should keep to this, as a protected PDF needs a password to
// be opened with.
void TSSettingsTabView::setExportProtection(bool on) {
    TSSecurityManager& security = m_services.security;
    if (!on) {
        security.setEncryptExports(false);
        security.recordAuditEvent(QStringLiteral("Export Protection"), QStringLiteral("Turned off"));
        return;
    }
    // A presenter function, when set, answers in place of the real password lookup. Just its
    // presence is tested, so a function that returns false counts as the answer and the lookup is
    // not tried as well.
    const bool stored =
        m_presenters.hasExportPassword ? m_presenters.hasExportPassword() : exportPDFPassword().has_value();
    if (!stored) {
        Q_EMIT m_binder->refresh();  // the switch stays off while the sheet asks
        presentExportPassword(true);
        return;
    }
    security.setEncryptExports(true);
    security.recordAuditEvent(QStringLiteral("Export Protection"), QStringLiteral("Turned on"));
}

void TSSettingsTabView::docSecuritySection(QVBoxLayout* rows) {
    TSSecurityManager& security = m_services.security;
    QCheckBox* protect = ts::settings::addSwitchRow(
        rows, *m_binder, QStringLiteral("encryptExports"),
        look("lock.doc.fill", "green", QStringLiteral("Password-Protect Exported PDFs")),
        [&security] { return security.encryptExports(); }, [this](bool on) { setExportProtection(on); });
    Q_UNUSED(protect);
    // Built like resetButton: an empty flat button with a row label inside, so it needs an
    // accessible name and takes its minimum height from the label.
    auto* change = new QPushButton;
    change->setObjectName(QStringLiteral("changeExportPassword"));
    change->setFlat(true);
    change->setAccessibleName(QStringLiteral("Change Export Password"));
    auto* changeLine = new QHBoxLayout(change);
    changeLine->setContentsMargins(0, 0, 0, 0);
    auto* changeLabel = new TSSettingsRowLabel(QStringLiteral("key.horizontal.fill"), systemGreen(),
                                               QStringLiteral("Change Export Password"), &m_services.display);
    changeLine->addWidget(changeLabel);
    change->setMinimumHeight(changeLabel->sizeHint().height());
    connect(change, &QPushButton::clicked, this, [this] { presentExportPassword(false); });
    rows->addWidget(change);
    ts::settings::addSwitchRow(
        rows, *m_binder, QStringLiteral("watermarkExports"),
        look("water.waves", "cyan", QStringLiteral("Watermark Exported Files")),
        [&security] { return security.watermarkExports(); },
        [&security](bool on) {
            security.setWatermarkExports(on);
            security.recordAuditEvent(QStringLiteral("Export Watermark"),
                                      on ? QStringLiteral("Turned on") : QStringLiteral("Turned off"));
        });
    auto* note = plainTextLabel(
        QStringLiteral("Applies to every PDF you share or export: resumes, cover letters, Pro Docs, scans and work "
                       "documents. Recipients need the password to open protected PDFs. Watermarks add “CONFIDENTIAL” "
                       "and the export date; shared text gets a short confidentiality footer. Your saved originals are "
                       "never changed."),
        TextStyle::caption);
    ts::settings::setSecondaryText(note);
    rows->addWidget(note);
    auto* keyring = new QHBoxLayout;
    keyring->setSpacing(10);
    auto* key = new SymbolLabel(QStringLiteral("key.fill"));
    key->setColor(systemOrange());
    keyring->addWidget(key);
    auto* keyText =
        plainTextLabel(QStringLiteral("API keys and the export password are stored in your desktop's keyring"),
                       TextStyle::subheadline);
    ts::settings::setSecondaryText(keyText);
    keyring->addWidget(keyText, 1);
    rows->addLayout(keyring);
    // The button for changing the password is shown only while protection is on. The refresh sent
    // when the password sheet closes is what makes it appear after protection is first enabled.
    const auto fill = [&security, change] { change->setVisible(security.encryptExports()); };
    fill();
    connect(m_binder, &ts::settings::SettingsBinder::refresh, change, fill);
}

// Audit & Compliance.

void TSSettingsTabView::auditSection(QVBoxLayout* rows) {
    TSSecurityManager& security = m_services.security;
    ts::settings::addSwitchRow(
        rows, *m_binder, QStringLiteral("auditLogEnabled"),
        look("list.clipboard.fill", "indigo", QStringLiteral("Activity Audit Log")),
        [&security] { return security.auditLogEnabled(); }, [&security](bool on) { security.setAuditLogEnabled(on); });
    // The empty text is a placeholder subtitle: it makes an optional that holds a value, unlike
    // nullopt. The fill closure below replaces it with the entry count before the method returns.
    TSSettingsRow* view = actionRow(QStringLiteral("viewAuditLog"), "clock.arrow.circlepath", "indigo",
                                    QStringLiteral("View Audit Log"), QString(), m_services.display);
    connect(view, &QAbstractButton::clicked, this, [this] { presentAuditLog(); });
    rows->addWidget(view);
    // Recomputes the count from the log itself, so a log of 12 shows "12 entries". The row is
    // hidden while logging is off, though the count is still updated.
    const auto fill = [&security, view] {
        view->setSubtitle(QStringLiteral("%1 entries").arg(security.auditLog().size()));
        view->setVisible(security.auditLogEnabled());
    };
    fill();
    connect(m_binder, &ts::settings::SettingsBinder::refresh, view, fill);
}

// Data & Privacy.

void TSSettingsTabView::dataPrivacySection(QVBoxLayout* rows) {
    // The address is taken so that the page factory can copy it and use it when the row is
    // clicked, after this method has returned. The service itself is not copied.
    TSAppLockService* lock = &m_services.appLock;
    rows->addWidget(navigationRow(
        QStringLiteral("appLockScreenRow"), QStringLiteral("faceid"), QStringLiteral("green"),
        QStringLiteral("App Lock"), QStringLiteral("Passcode protection"), [lock] { return new TSAppLockView(*lock); },
        QStringLiteral("App Lock")));
    TSSettingsRow* reset =
        actionRow(QStringLiteral("resetAllSettingsRow"), "trash", "red", QStringLiteral("Reset All Settings"),
                  QStringLiteral("Resets preferences, keeps data"), m_services.display);
    connect(reset, &QAbstractButton::clicked, this, [this] { askToResetAll(); });
    rows->addWidget(reset);
}

// Recommend, Support and About.

void TSSettingsTabView::openMakerLink(const QUrl& url) {
    // Both ways of opening a link come after this check, so a URL it rejects reaches neither the
    // presenter nor the desktop. A presenter, when set, replaces the desktop call.
    if (!ts::isOpenableMakerLink(url)) return;
    if (m_presenters.openLink)
        m_presenters.openLink(url);
    else
        QDesktopServices::openUrl(url);
}

QWidget* TSSettingsTabView::recommendBlock() {
    const QUrl website = ts::makerInfo().website;
    // Without a website there is nothing to share, so no block is built. The caller has to expect
    // a null pointer.
    if (website.isEmpty()) return nullptr;
    TSSettingsRow* share =
        actionRow(QStringLiteral("recommendRow"), "square.and.arrow.up", "green", QStringLiteral("Recommend Tessaly"),
                  QStringLiteral("Share ") + website.host(), m_services.display);
    // The URL is captured by value for use at click time. The row shows only the host, while the
    // shared text carries the whole address in encoded form, so spaces or non-ASCII characters do
    // not break it when pasted. A fresh dialog is made for each click and deletes itself on
    // closing.
    connect(share, &QAbstractButton::clicked, this, [this, website] {
        auto* dialog =
            new ShareDialog({QStringLiteral("Tessaly by Corvane"),
                             QStringLiteral("Your private AI life organizer.\n") + website.toString(QUrl::FullyEncoded),
                             {}},
                            this);
        dialog->setObjectName(QStringLiteral("recommendShare"));
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->open();
    });
    return plainBlock(share);
}

QWidget* TSSettingsTabView::supportBlock() {
    auto* block = new QWidget;
    block->setObjectName(QStringLiteral("supportBlock"));
    auto* column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 0);
    auto* header = plainTextLabel(QStringLiteral("Support"), TextStyle::caption, QFont::DemiBold);
    header->setContentsMargins(12, 0, 0, 0);
    ts::settings::setSecondaryText(header);
    column->addWidget(header);
    auto* rowsHolder = new QWidget;
    auto* rows = new QVBoxLayout(rowsHolder);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(2);
    TSSettingsRow* tour = actionRow(
        QStringLiteral("tourRow"), "sparkles.rectangle.stack", "indigo", QStringLiteral("Take the Tour Again"),
        QStringLiteral("See what Tessaly can do and update your priorities"), m_services.display);
    connect(tour, &QAbstractButton::clicked, this, &TSSettingsTabView::presentTour);
    rows->addWidget(tour);
    const ts::MakerInfo& maker = ts::makerInfo();
    // One table describes the link rows; its order is the order on screen. Adding a link takes one
    // entry here, and the loop supplies the row, tooltip and click handler.
    const struct {
        const char* name;
        const char* icon;
        const char* color;
        const char* title;
        QUrl url;
    } links[] = {{"websiteRow", "globe", "blue", "Website", maker.website},
                 {"contactSupportRow", "envelope.fill", "green", "Contact Support", maker.supportMail},
                 {"privacyPolicyRow", "hand.raised.fill", "purple", "Privacy Policy", maker.privacyPolicy},
                 {"termsRow", "doc.text.fill", "orange", "Terms of Service", maker.termsOfService}};
    for (const auto& link : links) {
        // A link the maker information leaves empty gets no row, so the list can be shorter than
        // the table. The tour row above does not depend on it.
        if (link.url.isEmpty()) continue;
        TSSettingsRow* row = actionRow(QString::fromLatin1(link.name), link.icon, link.color,
                                       QString::fromLatin1(link.title), std::nullopt, m_services.display);
        row->setToolTip(link.url.toDisplayString());
        // The table is local to this method, so the click handler needs its own copy of the URL; a
        // reference to the entry would be dangling by the time of a click.
        const QUrl url = link.url;
        connect(row, &QAbstractButton::clicked, this, [this, url] { openMakerLink(url); });
        rows->addWidget(row);
    }
    column->addWidget(plainBlock(rowsHolder));
    return block;
}

void TSSettingsTabView::aboutSection(QVBoxLayout* rows) {
    DisplaySettingsManager& d = m_services.display;
    const ts::MakerInfo& maker = ts::makerInfo();
    addValueRow(rows, QStringLiteral("versionValue"), look("info.circle", "blue", QStringLiteral("Version")),
                ts::appVersionString(), d);
    addValueRow(rows, QStringLiteral("buildValue"), look("hammer", "orange", QStringLiteral("Build")),
                ts::appBuildNumber(), d);
    addValueRow(rows, QStringLiteral("developerValue"), look("building.2", "indigo", QStringLiteral("Developer")),
                maker.developerName, d);
    auto* commitments = new TSSettingsRow(QStringLiteral("lock.shield.fill"), systemIndigo(),
                                          QStringLiteral("Our Commitments"), std::nullopt, std::nullopt, {}, &d);
    commitments->setObjectName(QStringLiteral("commitmentsRow"));
    commitments->setShowsChevron(true);
    // The page is created at the click and not with the section, so each visit gets a new one.
    connect(commitments, &QAbstractButton::clicked, this,
            [this] { push(QStringLiteral("Our Commitments"), new CorvaneMandateView); });
    rows->addWidget(commitments);
    auto* notice = new QLabel(maker.legalNotice);
    notice->setObjectName(QStringLiteral("legalNotice"));
    // The notice is shown as plain text, so characters such as < or & in it appear as written and
    // are not read as markup. Word wrap lets a long notice use several lines in place of widening
    // the section.
    notice->setTextFormat(Qt::PlainText);
    notice->setWordWrap(true);
    notice->setFont(designFont(12 * d.fontScale(), QFont::Normal, d.fontDesign()));
    ts::settings::setSecondaryText(notice);
    rows->addWidget(notice);
}
