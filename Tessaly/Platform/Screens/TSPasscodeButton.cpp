/*
 * Builds the digit entry that passcode sheets share and turns its input into signals.
 * buildPasscodeSheet stacks the widgets on a sheet and returns plain pointers to them; the caller
 * fills the empty labels and makes the connections. A clicked key and a typed one end in the same
 * digitPressed or deletePressed signal, the typed one only if the sheet passes its key events to
 * handleKey. No digits are kept here: the caller holds them and tells the dots how many there are.
 */
#include "Tessaly/Platform/Screens/TSPasscodeButton.h"

#include "Tessaly/Design/DesignSystem.h"
#include "Tessaly/Design/Screens/DesignWidgets.h"
#include "Tessaly/Platform/PasscodeEntry.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
constexpr int kKeySide = 64;
constexpr int kDot = 14;
// Measured between the edges of two dots, so neighbouring centres lie 14 + 18 = 32 pixels apart.
constexpr int kDotGap = 18;
}  // namespace

TSPasscodeButton::TSPasscodeButton(const QString& label, std::function<void()> action, QWidget* parent)
    : QPushButton(label, parent) {
    setFont(ts::design::designFont(26, QFont::Medium));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);  // the keyboard types into the sheet itself
    connect(this, &QPushButton::clicked, this, [action = std::move(action)] {
        // An empty action is allowed: the click then does nothing, where calling it would throw.
        if (action) action();
    });
}

QSize TSPasscodeButton::sizeHint() const { return {kKeySide, kKeySide}; }

// Paints the whole key without the base class, so the style draws no button frame and the pressed
// state shows only as a stronger fill.
void TSPasscodeButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor fill = ts::design::secondaryLabel(palette());
    fill.setAlphaF(isDown() ? 0.25 : 0.10);
    const int side = std::min(width(), height());
    // The shorter side sets the diameter, so a stretched key stays round: 100 x 64 gives a 64
    // pixel circle starting at x = 18.
    const QRectF circle((width() - side) / 2.0, (height() - side) / 2.0, side, side);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawEllipse(circle);
    p.setPen(ts::design::primaryLabel(palette()));
    p.setFont(font());
    p.drawText(circle, Qt::AlignCenter, text());
}

PasscodeDots::PasscodeDots(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("passcodeDots"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

// Takes the count as it is, without clamping; the dots with an index below it are drawn as filled.
// Screen readers get the count alone, never the digits.
void PasscodeDots::setFilled(int filled) {
    m_filled = filled;
    setAccessibleName(QStringLiteral("%1 of %2 digits entered").arg(filled).arg(ts::lock::kPasscodeLength));
    update();
}

QSize PasscodeDots::sizeHint() const {
    const int n = ts::lock::kPasscodeLength;
    // For four digits: 4 * 14 + 3 * 18 = 110 wide and 14 + 24 = 38 high, which leaves 12 above and
    // below the dots.
    return {n * kDot + (n - 1) * kDotGap, kDot + 24};
}

void PasscodeDots::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    const int n = ts::lock::kPasscodeLength;
    const double left = (width() - sizeHint().width()) / 2.0;
    for (int i = 0; i < n; ++i) {
        QColor color = i < m_filled ? ts::design::primaryLabel(palette()) : ts::design::secondaryLabel(palette());
        if (i >= m_filled) color.setAlphaF(0.3);
        p.setBrush(color);
        p.drawEllipse(QRectF(left + i * (kDot + kDotGap), (height() - kDot) / 2.0, kDot, kDot));
    }
}

PasscodeKeypad::PasscodeKeypad(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("passcodeKeypad"));
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(40, 0, 40, 0);
    grid->setHorizontalSpacing(20);
    grid->setVerticalSpacing(14);
    const auto addKey = [this, grid](int digit, int row, int column) {
        const QChar d = QChar(u'0' + digit);
        auto* key = new TSPasscodeButton(
            QString(d), [this, d] { Q_EMIT digitPressed(d); }, this);
        key->setObjectName(QStringLiteral("key.%1").arg(digit));
        grid->addWidget(key, row, column, Qt::AlignCenter);
    };
    // Digit 5 lands in row 4 / 3 = 1, column 4 % 3 = 1, and digit 9 in row 2, column 2; 0 then
    // goes below 8.
    for (int digit = 1; digit <= 9; ++digit) addKey(digit, (digit - 1) / 3, (digit - 1) % 3);
    addKey(0, 3, 1);
    auto* del = new QToolButton(this);
    del->setObjectName(QStringLiteral("key.delete"));
    del->setAccessibleName(QStringLiteral("Delete"));
    del->setAutoRaise(true);
    del->setFocusPolicy(Qt::NoFocus);
    del->setIcon(ts::design::symbolIcon(QStringLiteral("delete.left"), ts::design::primaryLabel(palette()), 28));
    del->setIconSize(QSize(28, 28));
    del->setFixedSize(kKeySide, kKeySide);
    connect(del, &QToolButton::clicked, this, &PasscodeKeypad::deletePressed);
    grid->addWidget(del, 3, 2, Qt::AlignCenter);
    for (int c = 0; c < 3; ++c) grid->setColumnStretch(c, 1);
}

// Returns true when the key was used. On false the caller should hand the event to its base class,
// or keys such as Escape are lost. Only the ASCII digits count; a key without text, such as Shift,
// fails the size test.
bool PasscodeKeypad::handleKey(QKeyEvent* event) {
    const QString text = event->text();
    if (text.size() == 1 && text.at(0) >= u'0' && text.at(0) <= u'9') {
        Q_EMIT digitPressed(text.at(0));
        return true;
    }
    if (event->key() == Qt::Key_Backspace || event->key() == Qt::Key_Delete) {
        Q_EMIT deletePressed();
        return true;
    }
    return false;
}

PasscodeSheetParts buildPasscodeSheet(QWidget* sheet, const QString& cancelName, bool withInstruction) {
    // Zeroes every pointer, which is what makes `instruction` null when it is not asked for.
    PasscodeSheetParts parts{};
    parts.layout = new QVBoxLayout(sheet);
    parts.layout->setContentsMargins(20, 14, 20, 24);
    parts.layout->setSpacing(12);
    auto* bar = new QHBoxLayout;
    parts.cancel = new QPushButton(QStringLiteral("Cancel"), sheet);
    parts.cancel->setObjectName(cancelName);
    // In a dialog an auto-default button is pressed by Enter, which here would cancel the entry.
    parts.cancel->setAutoDefault(false);
    parts.cancel->setFocusPolicy(Qt::NoFocus);
    bar->addWidget(parts.cancel);
    bar->addStretch();
    parts.layout->addLayout(bar);
    parts.title = screenLabel(QString(), ts::design::designFont(22, QFont::Bold), {}, sheet);
    parts.layout->addWidget(parts.title);
    if (withInstruction) {
        parts.instruction =
            screenLabel(QString(), ts::design::designFont(15), ts::design::secondaryLabel(sheet->palette()), sheet);
        parts.layout->addWidget(parts.instruction);
    }
    parts.dots = new PasscodeDots(sheet);
    parts.layout->addWidget(parts.dots, 0, Qt::AlignCenter);
    parts.keypad = new PasscodeKeypad(sheet);
    parts.layout->addWidget(parts.keypad);
    parts.error = screenLabel(QString(), ts::design::designFont(12), ts::design::systemRed(), sheet);
    parts.layout->addWidget(parts.error);
    return parts;
}

#include "moc_TSPasscodeButton.cpp"
