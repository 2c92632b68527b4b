#pragma once
// Picture files the user picked to be read (label photos, pages to capture): regular
// files only (no link, pipe or device), bounded in bytes and, before decoding, in pixels.
// A file that is refused is named with the reason, for the screen that took it to say.
#include <QImage>
#include <QList>
#include <QStringList>

namespace documents {

struct PictureFiles {
    QList<QImage> images;  // the pictures read, in the order given
    QStringList refused;   // "name.png: why", in the order given
};

// Blocks while it reads: run it on a worker. Files past the first `maxCount` are not read
// and are named as refused.
PictureFiles readPictureFiles(const QStringList& paths, qint64 maxBytes, qsizetype maxCount);
// What a screen says of the refused files: "1 picture was not read: big.png: its picture is …";
// empty when none was refused.
QString refusedPicturesText(const QStringList& refused);

}  // namespace documents
