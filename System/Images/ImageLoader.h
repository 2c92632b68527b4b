#pragma once
// Decoding picture files: the formats Qt's image readers know (TIFF among them through
// the image-formats plug-ins) and HEIC/HEIF through libheif. Orientation tags are applied.
#include <QByteArray>
#include <QImage>
#include <QString>

namespace ts {

// A null image when the bytes are no picture this system can decode, or describe one
// beyond Qt's image allocation limit (a picture's size is checked before decoding), with
// `why` told ("its picture is 20000 × 20000 pixels, more than …").
QImage decodeImage(const QByteArray& bytes, QString* why = nullptr);
// The same for a file; a null image when it cannot be read either.
QImage loadImage(const QString& path);

}  // namespace ts
