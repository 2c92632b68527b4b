#include "ImageLoader.h"

#include "System/Foundation/LazyLibrary.h"

#include <libheif/heif.h>

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <memory>

namespace ts {
namespace {

// The decoder and its codecs load with the first HEIF picture.
LazyLibrary& heif() {
    static LazyLibrary library(TS_SONAME_HEIF);
    return library;
}
TS_LAZY_FUNCTION(heif, heif_context_alloc)
TS_LAZY_FUNCTION(heif, heif_context_free)
TS_LAZY_FUNCTION(heif, heif_context_read_from_memory_without_copy)
TS_LAZY_FUNCTION(heif, heif_context_get_primary_image_handle)
TS_LAZY_FUNCTION(heif, heif_image_handle_release)
TS_LAZY_FUNCTION(heif, heif_image_handle_get_width)
TS_LAZY_FUNCTION(heif, heif_image_handle_get_height)
TS_LAZY_FUNCTION(heif, heif_decode_image)
TS_LAZY_FUNCTION(heif, heif_image_release)
TS_LAZY_FUNCTION(heif, heif_image_get_width)
TS_LAZY_FUNCTION(heif, heif_image_get_height)
TS_LAZY_FUNCTION(heif, heif_image_get_plane_readonly)

// A deleter calling one of the library's release functions.
template <auto& release>
struct Released {
    template <typename T>
    void operator()(T* value) const {
        release(value);
    }
};

// The ISO media "ftyp" box of a HEIF file names one of these brands.
bool looksLikeHeif(const QByteArray& bytes) {
    if (bytes.size() < 12 || bytes.mid(4, 4) != "ftyp") return false;
    static const QList<QByteArray> brands{"heic", "heix", "hevc", "hevx", "heim", "heis", "mif1", "msf1", "avif"};
    return brands.contains(bytes.mid(8, 4));
}

// Whether a picture of the size fits the limit Qt's readers keep to; `why` says how far it does not.
bool fitsAllocationLimit(int width, int height, QString* why) {
    if (width <= 0 || height <= 0) {
        if (why) *why = QStringLiteral("it is not a picture this computer can read");
        return false;
    }
    const qint64 limit = qint64(QImageReader::allocationLimit()) << 20;  // 0: no limit
    if (limit == 0 || qint64(width) * qint64(height) * 4 <= limit) return true;
    if (why)
        *why = QStringLiteral("its picture is %1 × %2 pixels, more than the %3 million pixels that can be read")
                   .arg(width)
                   .arg(height)
                   .arg(limit / 4 / 1000000);
    return false;
}

void tell(QString* why, const QString& reason) {
    if (why) *why = reason;
}

QImage decodeHeif(const QByteArray& bytes, QString* why) {
    const QString unreadable = QStringLiteral("it is not a picture this computer can read");
    tell(why, unreadable);
    if (!heif().available()) {
        tell(why, QStringLiteral("HEIC pictures cannot be read on this computer (%1)").arg(heif().error()));
        return {};
    }
    std::unique_ptr<heif_context, Released<heif_context_free>> context(heif_context_alloc());
    if (!context) return {};
    if (heif_context_read_from_memory_without_copy(context.get(), bytes.constData(), size_t(bytes.size()), nullptr)
            .code != heif_error_Ok)
        return {};
    heif_image_handle* rawHandle = nullptr;
    if (heif_context_get_primary_image_handle(context.get(), &rawHandle).code != heif_error_Ok) return {};
    std::unique_ptr<heif_image_handle, Released<heif_image_handle_release>> handle(rawHandle);
    // The picture's size is checked before it is decoded, against the limit Qt's own
    // readers keep to: a small file can describe a picture of gigabytes.
    if (!fitsAllocationLimit(heif_image_handle_get_width(handle.get()), heif_image_handle_get_height(handle.get()),
                             why))
        return {};
    heif_image* rawImage = nullptr;
    if (heif_decode_image(handle.get(), &rawImage, heif_colorspace_RGB, heif_chroma_interleaved_RGBA, nullptr).code !=
        heif_error_Ok)
        return {};
    std::unique_ptr<heif_image, Released<heif_image_release>> image(rawImage);
    const int width = heif_image_get_width(image.get(), heif_channel_interleaved);
    const int height = heif_image_get_height(image.get(), heif_channel_interleaved);
    int stride = 0;
    const uint8_t* plane = heif_image_get_plane_readonly(image.get(), heif_channel_interleaved, &stride);
    if (!plane || width <= 0 || height <= 0) return {};
    // Copied: the plane belongs to the decoded image, which is released here.
    return QImage(plane, width, height, stride, QImage::Format_RGBA8888).copy();
}

}  // namespace

QImage decodeImage(const QByteArray& bytes, QString* why) {
    const QString unreadable = QStringLiteral("it is not a picture this computer can read");
    if (bytes.isEmpty()) {
        tell(why, QStringLiteral("it is empty"));
        return {};
    }
    if (looksLikeHeif(bytes)) return decodeHeif(bytes, why);
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    if (!reader.canRead()) {
        tell(why, unreadable);
        return {};
    }
    // The size the header states, before anything is decoded.
    if (const QSize size = reader.size(); size.isValid() && !fitsAllocationLimit(size.width(), size.height(), why))
        return {};
    QImage image = reader.read();
    if (image.isNull()) tell(why, unreadable);
    return image;
}

QImage loadImage(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return decodeImage(file.readAll());
}

}  // namespace ts
