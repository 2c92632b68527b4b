#include "Tessaly/Documents/PictureFiles.h"

#include "System/Images/ImageLoader.h"
#include "System/Paths/Paths.h"

#include <QFileInfo>

namespace documents {

PictureFiles readPictureFiles(const QStringList& paths, qint64 maxBytes) {
    PictureFiles out;
    // A link could put any file in the picture's place: it is not followed.
    const ts::paths::RegularFileRules rules{maxBytes, QStringLiteral("imported"), false};
    for (const QString& path : paths) {
        const QString name = QFileInfo(path).fileName();
        QString why;
        const std::optional<QByteArray> bytes = ts::paths::readRegularFile(path, rules, &why);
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
