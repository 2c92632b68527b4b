/*
 * Reads picked files one after another into images and gathers a line of text for each one
 * refused, so that no path is dropped without a word; refusedPicturesText turns those lines into
 * one message.
 */
#include "Tessaly/Documents/PictureFiles.h"

#include "System/Images/ImageLoader.h"
#include "System/Paths/Paths.h"

#include <QFileInfo>

namespace documents {

PictureFiles readPictureFiles(const QStringList& paths, qint64 maxBytes, qsizetype maxCount) {
    PictureFiles out;
    // A link could put any file in the picture's place: it is not followed.
    const ts::paths::RegularFileRules rules{maxBytes, QStringLiteral("imported"), false};
    for (qsizetype i = 0; i < paths.size(); ++i) {
        const QString name = QFileInfo(paths[i]).fileName();
        // The loop runs on past the limit: with maxCount 2 and 5 paths, the last 3 are named but
        // not opened.
        if (i >= maxCount) {
            out.refused << name + QStringLiteral(": only the first %1 pictures are read").arg(maxCount);
            continue;
        }
        const QString& path = paths[i];
        QString why;
        const std::optional<QByteArray> bytes = ts::paths::readRegularFile(path, rules, &why);
        // `why` comes from the reading or, when the bytes were had, from the decoding; a null
        // image marks both failures.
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
