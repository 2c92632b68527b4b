#pragma once
// One section row of the sidebar: the section's symbol and title; the selected row is
// white on the section's tint (darkened where white would not read on it) in a 12-point rounded rectangle. The row with
// the keyboard focus shows a ring; Space or Return chooses it, the arrow keys move to the next row.
#include "Tessaly/Design/DesignSystem.h"
#include "Tessaly/Navigation/RootSection.h"

#include <QAbstractButton>

class SidebarRow : public QAbstractButton {
    Q_OBJECT
public:
    explicit SidebarRow(RootSection section, QWidget* parent = nullptr);
    RootSection section() const { return m_section; }
    // Zoom z, icon scale i, font scale f and the font design.
    void setMetrics(double zoom, double iconScale, double fontScale, ts::design::FontDesign design);
    QSize sizeHint() const override;
    static constexpr double kCornerRadius = 12;

protected:
    void paintEvent(QPaintEvent*) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    RootSection m_section;
    double m_zoom = 1, m_iconScale = 1, m_fontScale = 1;
    ts::design::FontDesign m_design = ts::design::FontDesign::standard;
};
