#pragma once
// The three pieces every settings section is drawn with, sized by the display scaling
// (icon sizes by the icon scale, texts by the font scale in the user's font design):
// TSSettingsRow, a clickable row with a coloured symbol tile, a title, a subtitle of at
// most two lines and a trailing status symbol; TSSettingsRowLabel, the tile and title that
// label a control; and TSCollapsibleHeader, the header button of a collapsible section.
#include <QAbstractButton>
#include <QColor>
#include <QWidget>
#include <optional>

class DisplaySettingsManager;

// Sizes at font scale f and icon scale i.
struct SettingsRowMetrics {
    double tileSide;        // 28 × i
    double tileSymbol;      // 15 × i
    double tileRadius = 6;  // does not scale
    double titleSize;       // 15 × f
    double subtitleSize;    // 11 × f
    double trailingSize;    // 14 × i
    double spacing = 12;
    double textSpacing = 2;
};
SettingsRowMetrics settingsRowMetrics(double fontScale, double iconScale);

struct CollapsibleHeaderMetrics {
    double iconSize;         // 16 × i
    double iconColumn = 24;  // does not scale, so titles line up
    double titleSize;        // 16 × f, semibold
};
CollapsibleHeaderMetrics collapsibleHeaderMetrics(double fontScale, double iconScale);

// TEXT wrapped into WIDTH in FONT, at most MAXLINES lines, the last cut with "…".
QStringList wrappedLines(const QString& text, const QFont& font, double width, int maxLines);

class TSSettingsRow : public QAbstractButton {
    Q_OBJECT
public:
    TSSettingsRow(QString icon, QColor iconColor, QString title, std::optional<QString> subtitle = std::nullopt,
                  std::optional<QString> trailing = std::nullopt, QColor trailingColor = {},
                  DisplaySettingsManager* display = nullptr, QWidget* parent = nullptr);

    QString icon() const { return m_icon; }
    QString title() const { return m_title; }
    std::optional<QString> subtitle() const { return m_subtitle; }
    std::optional<QString> trailing() const { return m_trailing; }
    QColor trailingColor() const { return m_trailingColor; }
    void setSubtitle(std::optional<QString> subtitle);
    void setTrailing(std::optional<QString> trailing, QColor color);
    // A pushed page's row draws a chevron at its trailing edge when it has no status symbol.
    void setShowsChevron(bool shows);

    SettingsRowMetrics metrics() const;
    QFont titleFont() const;
    QFont subtitleFont() const;
    // The subtitle as drawn in the row's width (at most two lines).
    QStringList subtitleLines() const;

    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    double textWidth(int width) const;
    QStringList subtitleLinesFor(int width) const;

    DisplaySettingsManager& m_display;
    QString m_icon;
    QColor m_iconColor;
    QString m_title;
    std::optional<QString> m_subtitle;
    std::optional<QString> m_trailing;
    QColor m_trailingColor;
    bool m_chevron = false;
};

class TSSettingsRowLabel : public QWidget {
    Q_OBJECT
public:
    TSSettingsRowLabel(QString icon, QColor iconColor, QString title, DisplaySettingsManager* display = nullptr,
                       QWidget* parent = nullptr);
    QString title() const { return m_title; }
    SettingsRowMetrics metrics() const;
    QFont titleFont() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    DisplaySettingsManager& m_display;
    QString m_icon;
    QColor m_iconColor;
    QString m_title;
};

class TSCollapsibleHeader : public QAbstractButton {
    Q_OBJECT
public:
    TSCollapsibleHeader(QString icon, QColor iconColor, QString title, DisplaySettingsManager* display = nullptr,
                        QWidget* parent = nullptr);
    QString title() const { return m_title; }
    CollapsibleHeaderMetrics metrics() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    DisplaySettingsManager& m_display;
    QString m_icon;
    QColor m_iconColor;
    QString m_title;
};

// Draws the coloured tile with its white symbol at the left of RECT, centred vertically.
void paintSettingsTile(class QPainter& painter, const QRectF& rect, const QString& icon, const QColor& color,
                       const SettingsRowMetrics& metrics);
