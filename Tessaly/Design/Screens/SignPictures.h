#pragma once
// Pictures of signs (emoji) drawn once and kept in memory: Qt decodes a colour glyph's
// bitmap again at every paint, so labels that open with one of a few signs show a picture
// instead.
#include <QColor>
#include <QFont>
#include <QImage>
#include <QString>

namespace ts::design {

// A sign in `font`, drawn when first asked for into a picture of one line's height and the
// sign's advance, and kept for the session.
QImage signPicture(const QString& sign, const QFont& font, const QColor& color, double devicePixelRatio);

}  // namespace ts::design
