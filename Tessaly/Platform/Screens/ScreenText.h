#pragma once
// The one way the platform screens make a label: plain text (never rich text), wrapped.
#include <QColor>
#include <QFont>
#include <QLabel>

// A plain-text label in a font and colour (an invalid colour keeps the palette's).
QLabel* screenLabel(const QString& text, const QFont& font, const QColor& color, QWidget* parent,
                    Qt::Alignment alignment = Qt::AlignCenter);
