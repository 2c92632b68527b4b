/*
 * Draws a sign into a transparent picture and hands it to a table that lasts for the session,
 * keyed by what affects its look.
 */
#include "Tessaly/Design/Screens/SignPictures.h"

#include "Tessaly/Design/Screens/PictureTable.h"

#include <QFontMetricsF>
#include <QPainter>
#include <algorithm>

namespace ts::design {

QImage signPicture(const QString& sign, const QFont& font, const QColor& color, double devicePixelRatio) {
    static PictureTable pictures;
    // The pixel ratio is part of the key, so screens of different density get separate pictures.
    const QString key =
        sign + u'\n' + font.key() + u'\n' + QString::number(color.rgba()) + u'\n' + QString::number(devicePixelRatio);
    return pictures.picture(key, [&] {
        const QFontMetricsF metrics(font);
        const QSizeF size(std::max(1.0, metrics.horizontalAdvance(sign)), metrics.height());
        // Sized in device pixels: 20 by 18 at ratio 2 gives 40 by 36.
        QImage picture((size * devicePixelRatio).toSize(), QImage::Format_ARGB32_Premultiplied);
        picture.setDevicePixelRatio(devicePixelRatio);
        picture.fill(Qt::transparent);
        QPainter painter(&picture);
        painter.setRenderHint(QPainter::TextAntialiasing);
        painter.setFont(font);
        painter.setPen(color);
        painter.drawText(QPointF(0, metrics.ascent()), sign);
        return picture;
    });
}

}  // namespace ts::design
