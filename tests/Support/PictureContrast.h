#pragma once
// Contrast read off a picture, as a person with a colour meter would: the picture's most
// frequent colour is the background, and the text is its pixel of the given kind that
// stands out most from it.
#include "Tessaly/Design/DesignSystem.h"

#include <QHash>
#include <QImage>
#include <functional>

namespace ts::test {

inline double textContrastIn(const QImage& picture, const std::function<bool(const QColor&)>& ofText) {
    const QImage image = picture.convertToFormat(QImage::Format_RGB32);
    QHash<QRgb, int> counts;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) ++counts[image.pixel(x, y)];
    QRgb background = 0;
    int most = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > most) {
            most = it.value();
            background = it.key();
        }
    double best = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        const QColor c = QColor::fromRgb(it.key());
        if (it.key() != background && ofText(c))
            best = std::max(best, ts::design::contrastRatio(c, QColor::fromRgb(background)));
    }
    return best;
}

// Pixels of a red, a green: the hue clearly ahead of the other two channels.
inline bool isReddish(const QColor& c) { return c.red() > c.green() + 40 && c.red() > c.blue() + 40; }
inline bool isGreenish(const QColor& c) { return c.green() > c.red() + 40 && c.green() > c.blue() + 10; }

}  // namespace ts::test
