#pragma once
// Decoding picture files: the formats Qt's image readers know (TIFF among them through
// the image-formats plug-ins) and HEIC/HEIF through libheif. Orientation tags are applied.
#include <QByteArray>
#include <QImage>
#include <QString>

namespace ts {

// A null image when the bytes are no picture this system can decode, or describe one
// beyond Qt's image allocation limit (a HEIF picture's size is checked before decoding,
// as Qt's readers check theirs).
QImage decodeImage(const QByteArray& bytes);
// The same for a file; a null image when it cannot be read either.
QImage loadImage(const QString& path);

}  // namespace ts
