#include "TextRecognizer.h"

#include "System/Foundation/Errors.h"

#include <omp.h>
#include <tesseract/baseapi.h>
#include <tesseract/resultiterator.h>

#include <QCoro/QCoroFuture>
#include <QPainter>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>
#include <cmath>
#include <memory>

namespace ts {
namespace {

// The one thread recognition runs on: images are read one after another.
QThreadPool& recognitionThread() {
    static QThreadPool* pool = [] {
        auto* p = new QThreadPool;
        p->setMaxThreadCount(1);
        return p;
    }();
    return *pool;
}

// The recogniser of this thread, made on first use (loading the model takes a moment).
tesseract::TessBaseAPI* recogniser(QString* error) {
    thread_local std::unique_ptr<tesseract::TessBaseAPI> api;
    thread_local bool failed = false;
    if (!api && !failed) {
        auto made = std::make_unique<tesseract::TessBaseAPI>();
        if (made->Init(nullptr, "eng") != 0) {
            failed = true;
        } else {
            made->SetVariable("debug_file", "/dev/null");
            api = std::move(made);
        }
    }
    if (!api && error)
        *error = QStringLiteral("Text recognition is not available (the English model could not be loaded).");
    return api.get();
}

// The image as opaque 8-bit RGB, transparent parts on white.
QImage opaqueRgb(const QImage& image) {
    if (!image.hasAlphaChannel()) return image.convertToFormat(QImage::Format_RGB888);
    QImage flat(image.size(), QImage::Format_RGB888);
    flat.fill(Qt::white);
    QPainter painter(&flat);
    painter.drawImage(0, 0, image);
    painter.end();
    return flat;
}

}  // namespace

std::optional<QStringList> recognizeTextLines(const QImage& image, QString* error) {
    if (image.isNull() || image.width() < 3 || image.height() < 3) {
        if (error) *error = QStringLiteral("The image holds no picture to read.");
        return std::nullopt;
    }
    // One image at a time on one thread: Tesseract's parallel loops would only spin
    // against the rest of the machine.
    omp_set_num_threads(1);
    tesseract::TessBaseAPI* api = recogniser(error);
    if (!api) return std::nullopt;
    const QImage rgb = opaqueRgb(image);
    api->SetImage(rgb.constBits(), rgb.width(), rgb.height(), 3, int(rgb.bytesPerLine()));
    const int dpi = int(std::lround(image.dotsPerMeterX() * 0.0254));
    if (dpi >= 70 && dpi <= 2400) api->SetSourceResolution(dpi);
    if (api->Recognize(nullptr) != 0) {
        api->Clear();
        if (error) *error = QStringLiteral("The text of the image could not be recognised.");
        return std::nullopt;
    }
    QStringList lines;
    if (std::unique_ptr<tesseract::ResultIterator> it{api->GetIterator()}) {
        do {
            const std::unique_ptr<char[]> text{it->GetUTF8Text(tesseract::RIL_TEXTLINE)};
            if (!text) continue;
            const QString line = QString::fromUtf8(text.get()).trimmed();
            if (!line.isEmpty()) lines.append(line);
        } while (it->Next(tesseract::RIL_TEXTLINE));
    }
    api->Clear();
    return lines;
}

QCoro::Task<QString> recognizeTextAsync(QImage image) {
    QFuture<std::pair<std::optional<QStringList>, QString>> future =
        QtConcurrent::run(&recognitionThread(), [image = std::move(image)] {
            QString error;
            std::optional<QStringList> lines = recognizeTextLines(image, &error);
            return std::pair{std::move(lines), std::move(error)};
        });
    const std::pair<std::optional<QStringList>, QString> result = co_await future;
    if (!result.first) throw UserFacingError(result.second);
    co_return result.first->join(u'\n');
}

}  // namespace ts
