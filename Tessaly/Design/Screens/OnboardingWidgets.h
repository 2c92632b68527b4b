#pragma once
// The pieces of the onboarding pages: the step indicator, the gradient next button,
// rounded panels, the goal card, the choice row, the feature row, the chip and the
// connection row.
#include "Tessaly/Design/Screens/DisplayScaler.h"

#include "Tessaly/Design/OnboardingFlow.h"

#include <QAbstractButton>
#include <QPushButton>
#include <functional>

namespace ts::design {

// One capsule per page; the current one is wide, those up to it are brand-coloured.
class StepIndicator : public QWidget {
    Q_OBJECT
public:
    StepIndicator(int pageCount, QWidget* parent = nullptr);
    void setPage(int page);
    int page() const { return m_page; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    int m_pageCount;
    int m_page = 0;
};

// The white, semibold title on the brand gradient, in a capsule.
class GradientCapsuleButton : public QPushButton {
    Q_OBJECT
public:
    explicit GradientCapsuleButton(const QString& text, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent*) override;
};

// A widget on a rounded rectangle of a fill colour, with an optional stroke.
class RoundedPanel : public QWidget {
    Q_OBJECT
public:
    explicit RoundedPanel(double radius = 12, QWidget* parent = nullptr);
    void setFill(const QColor& color);  // invalid: the card background
    void setStroke(const QColor& color, double width);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    double m_radius;
    QColor m_fill;
    QColor m_stroke;
    double m_strokeWidth = 0;
};

// A symbol in its tint on the tint at 12 % in a rounded square.
RoundedPanel* symbolTile(const QString& symbol, const QColor& tint, int side, double radius, double symbolSize,
                         DisplayScaler& scaler);

// A checkable card that reacts on its whole surface (goal cards, choice rows).
class SelectableCard : public QAbstractButton {
    Q_OBJECT
public:
    SelectableCard(QWidget* parent = nullptr);
    QHBoxLayout* row() const { return m_row; }
    // The leading widget, then a title over a secondary detail, with 12-point insets.
    void setContent(QWidget* leading, const QString& title, QFont::Weight titleWeight, const QString& detail,
                    DisplayScaler& scaler);
    // The mark at the trailing edge: `on` when checked, `off` otherwise.
    void setMarks(QString on, QString off, DisplayScaler& scaler);
    // Whether the checked card draws a brand-coloured border.
    void setOutlined(bool outlined) { m_outlined = outlined; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override;
    void checkStateSet() override;
    void nextCheckState() override {}

private:
    void refreshMark();
    QHBoxLayout* m_row;
    SymbolLabel* m_mark = nullptr;
    QString m_on, m_off;
    bool m_outlined = true;
};

// A symbol tile beside a semibold title over a secondary description that wraps.
class OnboardingFeatureRow : public QWidget {
    Q_OBJECT
public:
    OnboardingFeatureRow(const QString& icon, const QString& title, const QString& description, const QColor& color,
                         DisplayScaler& scaler, QWidget* parent = nullptr);
};

// A symbol and a text in a colour on the colour at 12 %, in a capsule; not a button.
class Chip : public QWidget {
    Q_OBJECT
public:
    Chip(const QString& symbol, const QString& text, const QColor& color, DisplayScaler& scaler,
         QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QColor m_color;
};

// A connection: tile, title over subtitle, and a "Connect" button or a green check.
class ConnectionRow : public RoundedPanel {
    Q_OBJECT
public:
    ConnectionRow(const QString& key, const QString& symbol, const QColor& tint, const QString& title,
                  const QString& subtitle, DisplayScaler& scaler, QWidget* parent = nullptr);
    void setConnected(bool connected);
    bool isConnected() const { return m_connected; }
    QPushButton* connectButton() const { return m_button; }

Q_SIGNALS:
    void connectRequested();

private:
    QString m_title;
    bool m_connected = false;
    QPushButton* m_button;
    SymbolLabel* m_check;
};

}  // namespace ts::design
