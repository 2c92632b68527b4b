/*
 * Builds settings rows (switch, picker, slider) that reach their setting only through a pair of
 * get and set functions, and a capsule-shaped label. A change by the user runs in a fixed order:
 * the setting is written, an undo entry is recorded through the binder, then the binder's refresh
 * signal makes its rows read their settings again. Refreshing blocks the control's signals, so it
 * never counts as a new change.
 */
#include "Tessaly/Settings/Screens/SettingsControls.h"

#include "Tessaly/Design/DesignSystem.h"
#include "Tessaly/Design/Screens/DisplayScaler.h"
#include "Tessaly/Design/Screens/WindowUndo.h"
#include "Tessaly/Settings/Screens/TSSettingsRows.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <cmath>

namespace ts::settings {

// The screen is the binder's parent and deletes it. The rows capture the binder by reference, so
// they must not be operated after the screen is gone.
SettingsBinder::SettingsBinder(QWidget* screen, DisplaySettingsManager& display)
    : QObject(screen), m_screen(screen), m_display(display) {}

void SettingsBinder::record(const QString& text, std::function<void()> undo, std::function<void()> redo) const {
    ts::design::recordChange(m_screen, text, std::move(undo), std::move(redo));
}

namespace {

// The label, a stretch and the control, in one line.
QHBoxLayout* controlLine(QBoxLayout* into, SettingsBinder& binder, const RowLook& look, QWidget* control) {
    auto* line = new QHBoxLayout;
    line->setContentsMargins(0, 0, 4, 0);
    auto* label = new TSSettingsRowLabel(look.icon, look.color, look.title, &binder.display());
    line->addWidget(label, 1);
    line->addWidget(control);
    // The title is a widget of its own, so the control needs the name itself for a screen reader
    // to announce it.
    control->setAccessibleName(look.title);
    into->addLayout(line);
    return line;
}

QString changeText(const RowLook& look) { return QStringLiteral("Change “%1”").arg(look.title); }

}  // namespace

QCheckBox* addSwitchRow(QBoxLayout* into, SettingsBinder& binder, const QString& name, const RowLook& look,
                        std::function<bool()> get, std::function<void(bool)> set) {
    auto* box = new QCheckBox;
    box->setObjectName(name);
    box->setChecked(get());
    controlLine(into, binder, look, box);
    const QPointer<QCheckBox> guard(box);
    // Without the blocker, setChecked() would emit toggled, which would write the setting, record
    // a second undo entry and emit refresh again.
    QObject::connect(&binder, &SettingsBinder::refresh, box, [box, get] {
        const QSignalBlocker block(box);
        box->setChecked(get());
    });
    QObject::connect(box, &QCheckBox::toggled, box, [&binder, look, set](bool on) {
        set(on);
        // A switch has two states, so the value before the change is simply !on. The undo
        // functions hold copies of `set` and the value but no widget; whatever `set` refers to has
        // to live as long as the undo entry.
        binder.record(
            changeText(look), [set, on] { set(!on); }, [set, on] { set(on); });
        Q_EMIT binder.refresh();
    });
    return box;
}

QComboBox* addPickerRow(QBoxLayout* into, SettingsBinder& binder, const QString& name, const RowLook& look,
                        const QStringList& options, std::function<QString()> get, std::function<void(QString)> set,
                        const QStringList& labels) {
    auto* picker = new QComboBox;
    picker->setObjectName(name);
    // An option without a label shows itself: with three options and two labels, the third entry
    // reads as its option. The option is also the item data, which is what gets matched and
    // stored.
    for (qsizetype i = 0; i < options.size(); ++i) picker->addItem(labels.value(i, options.at(i)), options.at(i));
    const auto select = [picker, get] {
        const QSignalBlocker block(picker);
        picker->setCurrentIndex(picker->findData(get()));
    };
    select();
    controlLine(into, binder, look, picker);
    QObject::connect(&binder, &SettingsBinder::refresh, picker, select);
    QObject::connect(picker, &QComboBox::activated, picker, [&binder, look, picker, get, set](int index) {
        // Has to be read before the setting is written, or undo would restore the new value.
        const QString before = get();
        const QString after = picker->itemData(index).toString();
        set(after);
        binder.record(
            changeText(look), [set, before] { set(before); }, [set, after] { set(after); });
        Q_EMIT binder.refresh();
    });
    return picker;
}

QSlider* addSliderRow(QBoxLayout* into, SettingsBinder& binder, const QString& name, const RowLook& look, int min,
                      int max, int step, std::function<double()> get, std::function<void(double)> set,
                      std::function<QString(double)> caption) {
    auto* slider = new QSlider(Qt::Horizontal);
    slider->setObjectName(name);
    slider->setRange(min, max);
    slider->setSingleStep(step);
    slider->setPageStep(step * 2);
    slider->setMinimumWidth(160);
    auto* value = new QLabel;
    value->setObjectName(name + QStringLiteral(".value"));
    value->setTextFormat(Qt::PlainText);
    value->setMinimumWidth(52);
    value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The slider counts in hundredths of the setting, so min, max and step are hundredths too:
    // 0.85 stands at 85. Rounding matters because 0.29 * 100 comes out just below 29 and would be
    // cut to 28.
    const auto show = [slider, value, get, caption] {
        const QSignalBlocker block(slider);
        slider->setValue(int(std::lround(get() * 100)));
        value->setText(caption(get()));
    };
    show();
    QHBoxLayout* line = controlLine(into, binder, look, slider);
    line->addWidget(value);
    QObject::connect(&binder, &SettingsBinder::refresh, slider, show);
    // Each move lands on a step; one undo entry per finished drag or key press.
    auto before = std::make_shared<double>(get());
    // The start of a drag is shared between this handler and the one that finishes the change, as
    // each connection holds its own copy of its function.
    QObject::connect(slider, &QSlider::sliderPressed, slider, [before, get] { *before = get(); });
    QObject::connect(slider, &QSlider::valueChanged, slider, [slider, value, min, step, set, caption](int v) {
        // Steps are counted from min, not from zero: with min 80 and step 5, 93 is 2.6 steps up,
        // rounds to 3 and becomes 95. The handle is moved there with signals blocked, so this
        // handler does not run again for the corrected value.
        const int snapped = min + int(std::lround(double(v - min) / step)) * step;
        if (snapped != v) {
            const QSignalBlocker block(slider);
            slider->setValue(snapped);
        }
        set(snapped / 100.0);
        value->setText(caption(snapped / 100.0));
    });
    // The setting already holds the new value here, as each move writes it; this only turns the
    // whole move into one undo entry. Ending where it began records nothing.
    const auto finish = [&binder, look, before, get, set] {
        const double was = *before, now = get();
        *before = now;
        if (was == now) return;
        binder.record(
            changeText(look), [set, was] { set(was); }, [set, now] { set(now); });
        Q_EMIT binder.refresh();
    };
    QObject::connect(slider, &QSlider::sliderReleased, slider, finish);
    // Qt emits actionTriggered before the new value is propagated, so the finish is queued to run
    // after valueChanged has written the setting. During a drag it is skipped, since the release
    // finishes that. With the slider as context, a queued call is dropped if the slider is deleted
    // first.
    QObject::connect(slider, &QSlider::actionTriggered, slider, [slider, finish](int) {
        if (!slider->isSliderDown()) QMetaObject::invokeMethod(slider, finish, Qt::QueuedConnection);
    });
    return slider;
}

void setSecondaryText(QWidget* widget) {
    ts::design::setTextColor(widget, ts::design::secondaryLabel(widget->palette()));
}

CapsuleLabel::CapsuleLabel(const QString& text, QColor color, double horizontalInset, double verticalInset,
                           QWidget* parent)
    : QLabel(text, parent), m_color(std::move(color)), m_h(horizontalInset), m_v(verticalInset) {
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignCenter);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    ts::design::setTextColor(this, m_color);
}

// The size policy is fixed, so this hint is the size layouts give the label. Text 40 wide with a
// horizontal inset of 8 gives 56; fractions round up so that the text is not cut.
QSize CapsuleLabel::sizeHint() const {
    const QFontMetrics fm(font());
    return {int(std::ceil(fm.horizontalAdvance(text()) + 2 * m_h)), int(std::ceil(fm.height() + 2 * m_v))};
}

void CapsuleLabel::paintEvent(QPaintEvent* event) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor fill = m_color;
    fill.setAlphaF(0.12f);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    // The half pixel keeps the smoothed edge inside the widget. A radius of half the height makes
    // the ends semicircles: a label 20 high is filled 19 high with a radius of 9.5.
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
    // QLabel opens its own painter on this widget, and only one may be active at a time, so this
    // one has to end first. The text is then drawn over the fill.
    p.end();
    QLabel::paintEvent(event);
}

}  // namespace ts::settings

#include "moc_SettingsControls.cpp"
