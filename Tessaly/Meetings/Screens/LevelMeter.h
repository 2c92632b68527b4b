#pragma once
// The input-level meter of the recording screen: 30 capsule bars with 3 points between
// them filling the given size; bar i is lit when the level is above i / 30, green for
// the first 25 and red for the last five.
#include <QWidget>

class LevelMeter : public QWidget {
    Q_OBJECT
public:
    static constexpr int barCount = 30;

    explicit LevelMeter(QWidget* parent = nullptr);
    void setLevel(float level);
    float level() const { return m_level; }
    static bool isLit(float level, int bar) { return level > float(bar) / float(barCount); }
    int litBars() const;

    QSize sizeHint() const override { return {240, 24}; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    float m_level = 0;
};
