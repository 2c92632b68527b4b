#include "Tessaly/Documents/PictureFiles.h"

#include "System/Images/ImageLoader.h"
#include "Tessaly/Documents/RegularFile.h"

#include <QFileInfo>

namespace documents {

PictureFiles readPictureFiles(const QStringList& paths, qint64 maxBytes) {
    PictureFiles out;
    for (const QString& path : paths) {
        const QString name = QFileInfo(path).fileName();
        QString why;
        // A link could put any file in the picture's place.
        if (QFileInfo(path).isSymLink()) {
            out.refused << name + QStringLiteral(": it is a link, not the picture itself");
            continue;
        }
        const std::optional<QByteArray> bytes = readRegularFile(path, maxBytes, &why);
        QImage image = bytes ? ts::decodeImage(*bytes, &why) : QImage();
        if (image.isNull())
            out.refused << name + QStringLiteral(": ") + why;
        else
            out.images.append(std::move(image));
    }
    return out;
}

QString refusedPicturesText(const QStringList& refused) {
    if (refused.isEmpty()) return {};
    const qsizetype n = refused.size();
    return (n == 1 ? QStringLiteral("1 picture was not read:\n")
                   : QString::number(n) + QStringLiteral(" pictures were not read:\n")) +
           refused.join(u'\n');
}

}  // namespace documents
