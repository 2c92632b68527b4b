#pragma once
// The pieces the widget views are made of: the widget's surface (its background and the
// link a click opens), the score ring, the pillar bar, the grey blocks that stand in for
// redacted parts, and the score colours.
#include "Tessaly/Design/Screens/DesignWidgets.h"
#include "TessalyWidgets/WidgetBundle.h"

#include <QColor>
#include <QFrame>
#include <QLabel>

namespace tessaly_widgets {

// 75 or more green, 50 to 74 orange, below 50 red.
QColor scoreColor(qint64 percent);
// A pillar's score out of 25, by the same rule for its share of 25 (no overflow).
QColor pillarColor(int score);

// The widget's face: the tertiary fill, rounded; a click outside its buttons opens the
// link when it has one (a link set empty opens the application without a route).
class WidgetSurface : public QFrame {
    Q_OBJECT
public:
    WidgetSurface(WidgetFamily family, WidgetActions& actions, QWidget* parent = nullptr);
    void setLink(std::optional<QUrl> link) { m_link = std::move(link); }
    const std::optional<QUrl>& link() const { return m_link; }
    WidgetFamily family() const { return m_family; }
    // Opens the link, as a click does.
    void activate();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    WidgetFamily m_family;
    WidgetActions& m_actions;
    std::optional<QUrl> m_link;
};

class ScoreRing : public QWidget {
    Q_OBJECT
public:
    ScoreRing(int score, double lineWidth, int side, QWidget* parent = nullptr);
    int score() const { return m_score; }
    QColor color() const { return scoreColor(m_score); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_score;
    double m_lineWidth;
};

class PillarBar : public QWidget {
    Q_OBJECT
public:
    explicit PillarBar(int score, QWidget* parent = nullptr);
    int score() const { return m_score; }
    QColor color() const { return pillarColor(m_score); }
    QSize sizeHint() const override { return {60, 6}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_score;
};

// A grey rounded block where a redacted part was (objectName "redacted").
class RedactedBlock : public QWidget {
    Q_OBJECT
public:
    RedactedBlock(QSize size, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// A plain-text label in a text style; `secondary` takes the secondary label colour.
QLabel* styledLabel(const QString& text, ts::design::TextStyle style, QFont::Weight weight = QFont::Normal,
                    bool secondary = false);
// A symbol before a text, in one row.
QWidget* symbolText(const QString& symbol, const QString& text, ts::design::TextStyle style,
                    QFont::Weight weight = QFont::Normal, const QColor& color = {});

// Replaces `part` inside `root` by a redacted block of its size; gives the block.
QWidget* redact(QWidget* root, QWidget* part);
// Redacts every label, symbol, button and drawing of the view (a placeholder entry).
void redactAll(QWidget* root);

}  // namespace tessaly_widgets
