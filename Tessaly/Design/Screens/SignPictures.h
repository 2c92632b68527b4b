#pragma once
// Pictures of signs (emoji) drawn once and kept, in memory and from one start to the next:
// Qt decodes a colour glyph's bitmap again at every paint, and finding the fallback font
// that holds a sign opens font after font (the colour emoji font is some 10 MB), so labels
// that open with one of a few signs show a picture instead.
#include <QByteArray>
#include <QColor>
#include <QFont>
#include <QImage>
#include <QString>
#include <QStringList>

namespace ts::design {

// A sign in `font`, drawn once into a picture of one line's height and the sign's advance,
// from any thread, and kept in memory.
QImage signPicture(const QString& sign, const QFont& font, const QColor& color, double devicePixelRatio);
// Drops the pictures kept in memory (they are drawn again as they are asked for).
void forgetSignPictures();

// A file of pictures kept by an earlier start, with the fingerprint (fontFingerprint()) they
// were drawn under. Restoring takes the pictures of these signs when the fingerprint is
// today's and the file holds every one of them, and answers whether it did; a file that is
// missing, damaged, cut short or from other fonts restores nothing.
bool restoreSignPictures(const QString& path, const QStringList& signs, const QFont& font, const QColor& color,
                         double devicePixelRatio);
// Writes the pictures of these signs (drawn now where they are not kept yet) to the file,
// whole or not at all.
bool keepSignPictures(const QString& path, const QStringList& signs, const QFont& font, const QColor& color,
                      double devicePixelRatio, QString* error = nullptr);

// The file's layout, for a reader that checks it.
inline constexpr quint32 kSignPicturesMagic = 0x54535350;  // "TSSP"
inline constexpr quint32 kSignPicturesVersion = 1;

}  // namespace ts::design
