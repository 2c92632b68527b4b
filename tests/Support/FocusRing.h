#pragma once
// The focus ring as a test finds it in a picture: pixels of the ring's colour (the accent
// made readable on the palette) along the picture's second row, where the ring's top runs.
#include "Tessaly/Design/DesignSystem.h"

#include <QImage>
#include <QPalette>
#include <cstdlib>

namespace ts::test {

inline int ringPixelsAlongTop(const QImage& image, const QPalette& palette) {
    const QColor ring = ts::design::readableText(palette.color(QPalette::Highlight), palette);
    int n = 0;
    for (int x = 0; x < image.width(); ++x) {
        const QColor c = image.pixelColor(x, 1);
        n +=
            std::abs(c.red() - ring.red()) + std::abs(c.green() - ring.green()) + std::abs(c.blue() - ring.blue()) < 60;
    }
    return n;
}

// True when the ring runs along more than half of the picture's top.
inline bool ringedAlongTop(const QImage& image, const QPalette& palette) {
    return ringPixelsAlongTop(image, palette) > image.width() / 2;
}

}  // namespace ts::test
