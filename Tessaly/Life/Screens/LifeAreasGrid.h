#pragma once
// The Areas segment of the life hub: every life area as a tile with its status line and
// attention mark, in four titled sections whose tiles flow into as many columns of at
// least 160 px as the width allows. Tiles take the keyboard focus, open with Enter and
// offer Open on their context menu.
#include "Tessaly/Life/LifeAreas.h"
#include "Tessaly/Life/Screens/LifeScreenContext.h"

#include <QAbstractButton>
#include <QLayout>
#include <QScrollArea>

class QLabel;
class LifeSegmentPicker;

// One tile: a coloured symbol badge, the title and a status line of at most two lines;
// orange status and a mark when the area needs attention.
class LifeAreaTileButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit LifeAreaTileButton(LifeAreaTile tile, QWidget* parent = nullptr);
    const LifeAreaTile& tile() const { return m_tile; }
    void setTile(LifeAreaTile tile);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    LifeAreaTile m_tile;
};

// Lays its items out as a grid of equal columns, each at least `minimumColumn` wide and
// `spacing` apart, in rows as tall as the tallest item's size hint.
class TileFlowLayout : public QLayout {
public:
    explicit TileFlowLayout(QWidget* parent = nullptr, int minimumColumn = 160, int spacing = 12);
    ~TileFlowLayout() override;
    static int columnsFor(int width, int minimumColumn = 160, int spacing = 12);

    void addItem(QLayoutItem* item) override;
    int count() const override { return int(m_items.size()); }
    QLayoutItem* itemAt(int index) const override { return m_items.value(index); }
    QLayoutItem* takeAt(int index) override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    void setGeometry(const QRect& rect) override;
    Qt::Orientations expandingDirections() const override { return Qt::Horizontal; }

private:
    int rowHeight() const;
    int layOut(const QRect& rect, bool apply) const;
    QList<QLayoutItem*> m_items;
    int m_minimumColumn;
    int m_spacing;
};

class LifeAreasGrid : public QScrollArea {
    Q_OBJECT
public:
    explicit LifeAreasGrid(LifeScreenContext context, QWidget* parent = nullptr);

    LifeSegmentPicker* picker() const { return m_picker; }
    LifeAreaTileButton* tile(LifeArea area) const;
    QList<LifeAreaTileButton*> tiles() const { return m_tiles; }
    QList<QLabel*> sectionTitles() const { return m_titles; }
    // Reads the stores again and redraws every tile.
    void refresh();

Q_SIGNALS:
    void openAreaRequested(LifeArea area);

private:
    QList<LifeAreaSection> currentSections() const;
    LifeScreenContext m_context;
    LifeSegmentPicker* m_picker;
    QList<QLabel*> m_titles;
    QList<LifeAreaTileButton*> m_tiles;
};
