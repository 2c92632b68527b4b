#include "Tessaly/Design/Screens/SignPictures.h"

#include "Tessaly/Design/Screens/KeptFiles.h"
#include "Tessaly/Design/Screens/PictureTable.h"

#include <QDataStream>
#include <QFontMetricsF>
#include <QHash>
#include <QPainter>
#include <QStringDecoder>
#include <algorithm>

namespace ts::design {

namespace {

// A kept file is a few pictures of a line's height: anything larger is not one.
constexpr qint64 kMostFileBytes = 1 << 20;
constexpr quint32 kMostPictures = 64;
constexpr quint32 kMostPictureSide = 512;

PictureTable& pictures() {
    static PictureTable table;
    return table;
}

QString pictureKey(const QString& sign, const QFont& font, const QColor& color, double devicePixelRatio) {
    return sign + u'\n' + font.key() + u'\n' + QString::number(color.rgba()) + u'\n' +
           QString::number(devicePixelRatio);
}

// A picture as its size and premultiplied pixels, row by row: reading it back needs no
// image format (and no search for image plug-ins).
void writePicture(QDataStream& out, const QImage& picture) {
    const QImage image = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    out << quint32(image.width()) << quint32(image.height());
    for (int y = 0; y < image.height(); ++y)
        out.writeRawData(reinterpret_cast<const char*>(image.constScanLine(y)), image.width() * 4);
}

bool readKey(QDataStream& in, QString& key) {
    QByteArray utf16;
    if (!readKeptBlock(in, utf16) || utf16.size() % 2 != 0) return false;
    key = QStringDecoder(QStringDecoder::Utf16BE).decode(utf16);
    return true;
}

bool readPicture(QDataStream& in, QImage& picture) {
    quint32 width = 0, height = 0;
    in >> width >> height;
    if (in.status() != QDataStream::Ok || width == 0 || height == 0 || width > kMostPictureSide ||
        height > kMostPictureSide)
        return false;
    QImage image(int(width), int(height), QImage::Format_ARGB32_Premultiplied);
    if (image.isNull()) return false;
    for (int y = 0; y < image.height(); ++y)
        if (in.readRawData(reinterpret_cast<char*>(image.scanLine(y)), int(width) * 4) != int(width) * 4) return false;
    picture = image;
    return in.status() == QDataStream::Ok;
}

}  // namespace

QImage signPicture(const QString& sign, const QFont& font, const QColor& color, double devicePixelRatio) {
    return pictures().picture(pictureKey(sign, font, color, devicePixelRatio), [&] {
        const QFontMetricsF metrics(font);
        const QSizeF size(std::max(1.0, metrics.horizontalAdvance(sign)), metrics.height());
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

void forgetSignPictures() { pictures().clear(); }

bool restoreSignPictures(const QString& path, const QStringList& signs, const QFont& font, const QColor& color,
                         double devicePixelRatio) {
    const std::optional<QByteArray> bytes = readKeptFile(path, kMostFileBytes);
    if (!bytes) return false;
    QDataStream in(*bytes);
    in.setVersion(QDataStream::Qt_6_4);
    if (!readKeptHeader(in, kSignPicturesMagic, kSignPicturesVersion, fontFingerprint())) return false;
    quint32 count = 0;
    in >> count;
    if (in.status() != QDataStream::Ok || count > kMostPictures) return false;
    QHash<QString, QImage> read;
    for (quint32 i = 0; i < count; ++i) {
        QString key;
        QImage image;
        if (!readKey(in, key) || !readPicture(in, image)) return false;
        read.insert(key, image);
    }
    if (!in.atEnd()) return false;
    QHash<QString, QImage> wanted;
    for (const QString& sign : signs) {
        const QString key = pictureKey(sign, font, color, devicePixelRatio);
        const auto found = read.constFind(key);
        if (found == read.cend()) return false;
        QImage image = *found;
        image.setDevicePixelRatio(devicePixelRatio);
        wanted.insert(key, image);
    }
    pictures().insert(wanted);
    return true;
}

bool keepSignPictures(const QString& path, const QStringList& signs, const QFont& font, const QColor& color,
                      double devicePixelRatio, QString* error) {
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out.setVersion(QDataStream::Qt_6_4);
        out << kSignPicturesMagic << kSignPicturesVersion << fontFingerprint() << quint32(signs.size());
        for (const QString& sign : signs) {
            out << pictureKey(sign, font, color, devicePixelRatio);
            writePicture(out, signPicture(sign, font, color, devicePixelRatio));
        }
    }
    return writeKeptFile(path, bytes, error);
}

}  // namespace ts::design
