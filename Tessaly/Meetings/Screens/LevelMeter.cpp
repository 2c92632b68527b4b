#include "Tessaly/Meetings/Screens/LevelMeter.h"

#include "Tessaly/Design/DesignSystem.h"

#include <QPainter>
#include <QPainterPath>

LevelMeter::LevelMeter(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("levelMeter"));
    setFixedHeight(24);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAccessibleName(QString());
    setFocusPolicy(Qt::NoFocus);
}

void LevelMeter::setLevel(float level) {
    if (m_level == level) return;
    m_level = level;
    update();
}

int LevelMeter::litBars() const {
    int lit = 0;
    for (int i = 0; i < barCount; ++i) lit += isLit(m_level, i) ? 1 : 0;
    return lit;
}

void LevelMeter::paintEvent(QPaintEvent*) {
    constexpr double gap = 3;
    const double width = std::max(2.0, (double(this->width()) - gap * (barCount - 1)) / barCount);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    QColor unlit = ts::design::secondaryLabel(palette());
    unlit.setAlphaF(0.2f);
    for (int i = 0; i < barCount; ++i) {
        const QRectF bar(i * (width + gap), 0, width, height());
        QColor color = unlit;
        if (isLit(m_level, i)) color = i < 25 ? ts::design::systemGreen() : ts::design::systemRed();
        painter.setBrush(color);
        const double radius = std::min(bar.width(), bar.height()) / 2;
        painter.drawRoundedRect(bar, radius, radius);
    }
}

#include "moc_LevelMeter.cpp"
