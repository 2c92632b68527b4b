#include "TextRecognizer.h"

#include "System/Foundation/Errors.h"
#include "System/Foundation/LazyLibrary.h"

#include <omp.h>
#include <tesseract/capi.h>

#include <QCoro/QCoroFuture>
#include <QPainter>
#include <QThreadPool>
#include <QTransform>
#include <QtConcurrent/QtConcurrentRun>
#include <cmath>
#include <memory>

namespace ts {
namespace {

// Tesseract (and the image libraries it pulls in) loads with the first image read.
LazyLibrary& tesseractLibrary() {
    static LazyLibrary library(TS_SONAME_TESSERACT);
    return library;
}
LazyLibrary& gomp() {
    static LazyLibrary library(TS_SONAME_GOMP);
    return library;
}
TS_LAZY_FUNCTION(gomp, omp_set_num_threads)
TS_LAZY_FUNCTION(tesseractLibrary, TessBaseAPICreate)
TS_LAZY_FUNCTION(tesseractLibrary, TessBaseAPIDelete)
TS_LAZY_FUNCTION(tesseractLibrary, TessBaseAPIInit3)
TS_LAZY_FUNCTION(tesseractLibrary, TessBaseAPISetVariable)
TS_LAZY_FUNCTION(tesseractLibrary, TessBaseAPISetImage)
TS_LAZY_FUNCTION(tesseractLibrary, TessBaseAPISetSourceResolution)
TS_LAZY_FUNCTION(tesseractLibrary, TessBaseAPIRecognize)
TS_LAZY_FUNCTION(tesseractLibrary, TessBaseAPIMeanTextConf)
TS_LAZY_FUNCTION(tesseractLibrary, TessBaseAPIDetectOrientationScript)
TS_LAZY_FUNCTION(tesseractLibrary, TessBaseAPIGetIterator)
TS_LAZY_FUNCTION(tesseractLibrary, TessBaseAPIClear)
TS_LAZY_FUNCTION(tesseractLibrary, TessResultIteratorNext)
TS_LAZY_FUNCTION(tesseractLibrary, TessResultIteratorGetUTF8Text)
TS_LAZY_FUNCTION(tesseractLibrary, TessResultIteratorDelete)
TS_LAZY_FUNCTION(tesseractLibrary, TessDeleteText)

struct ApiDeleter {
    void operator()(TessBaseAPI* api) const { TessBaseAPIDelete(api); }
};
struct IteratorDeleter {
    void operator()(TessResultIterator* it) const { TessResultIteratorDelete(it); }
};
struct TextDeleter {
    void operator()(char* text) const { TessDeleteText(text); }
};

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
TessBaseAPI* recogniser(QString* error) {
    thread_local std::unique_ptr<TessBaseAPI, ApiDeleter> api;
    thread_local bool failed = false;
    if (!api && !failed && !(tesseractLibrary().available() && gomp().available())) {
        if (error)
            *error = QStringLiteral("Text recognition is not available (%1).")
                         .arg(tesseractLibrary().available() ? gomp().error() : tesseractLibrary().error());
        return nullptr;
    }
    if (!api && !failed) {
        std::unique_ptr<TessBaseAPI, ApiDeleter> made(TessBaseAPICreate());
        if (!made || TessBaseAPIInit3(made.get(), nullptr, "eng") != 0) {
            failed = true;
        } else {
            TessBaseAPISetVariable(made.get(), "debug_file", "/dev/null");
            api = std::move(made);
        }
    }
    if (!api && error)
        *error = QStringLiteral("Text recognition is not available (the English model could not be loaded).");
    return api.get();
}

// The orientation finder of this thread, made on first use; none without its model.
TessBaseAPI* orientationFinder() {
    thread_local std::unique_ptr<TessBaseAPI, ApiDeleter> api;
    thread_local bool failed = false;
    if (!api && !failed) {
        std::unique_ptr<TessBaseAPI, ApiDeleter> made(TessBaseAPICreate());
        if (!made || TessBaseAPIInit3(made.get(), nullptr, "osd") != 0) {
            failed = true;
        } else {
            TessBaseAPISetVariable(made.get(), "debug_file", "/dev/null");
            api = std::move(made);
        }
    }
    return api.get();
}

// How far the orientation model guesses the picture's text is turned clockwise from
// upright (0, 90, 180 or 270). On labels in capitals it often guesses "upside down" for an
// upright page, and upright for a turned one, with confidence: it only proposes a turn.
int guessedTurn(const QImage& rgb, int dpi) {
    TessBaseAPI* api = orientationFinder();
    if (!api) return 0;
    TessBaseAPISetImage(api, rgb.constBits(), rgb.width(), rgb.height(), 3, int(rgb.bytesPerLine()));
    if (dpi >= 70 && dpi <= 2400) TessBaseAPISetSourceResolution(api, dpi);
    int degrees = 0;
    float confidence = 0;
    const char* script = nullptr;
    float scriptConfidence = 0;
    const bool found = TessBaseAPIDetectOrientationScript(api, &degrees, &confidence, &script, &scriptConfidence);
    TessBaseAPIClear(api);
    return found ? ((degrees % 360) + 360) % 360 : 0;
}

struct Reading {
    QStringList lines;
    int confidence = 0;  // the recogniser's mean word confidence, 0 to 100
};

// The lines of the picture as it stands; nothing when the recogniser fails.
std::optional<Reading> read(TessBaseAPI* api, const QImage& rgb, int dpi) {
    TessBaseAPISetImage(api, rgb.constBits(), rgb.width(), rgb.height(), 3, int(rgb.bytesPerLine()));
    if (dpi >= 70 && dpi <= 2400) TessBaseAPISetSourceResolution(api, dpi);
    if (TessBaseAPIRecognize(api, nullptr) != 0) {
        TessBaseAPIClear(api);
        return std::nullopt;
    }
    Reading reading;
    reading.confidence = TessBaseAPIMeanTextConf(api);
    if (std::unique_ptr<TessResultIterator, IteratorDeleter> it{TessBaseAPIGetIterator(api)}) {
        do {
            const std::unique_ptr<char, TextDeleter> text{
                TessResultIteratorGetUTF8Text(it.get(), tesseract::RIL_TEXTLINE)};
            if (!text) continue;
            const QString line = QString::fromUtf8(text.get()).trimmed();
            if (!line.isEmpty()) reading.lines.append(line);
        } while (TessResultIteratorNext(it.get(), tesseract::RIL_TEXTLINE));
    }
    TessBaseAPIClear(api);
    return reading;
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
    TessBaseAPI* api = recogniser(error);
    if (!api) return std::nullopt;
    omp_set_num_threads(1);
    const QImage rgb = opaqueRgb(image);
    const int dpi = int(std::lround(image.dotsPerMeterX() * 0.0254));
    const std::optional<Reading> upright = read(api, rgb, dpi);
    if (!upright) {
        if (error) *error = QStringLiteral("The text of the image could not be recognised.");
        return std::nullopt;
    }
    // Labels read upright at 90 and more, the wrong way up at about 40, and both ways at
    // about 25 for lines of codes or keys. A page that reads well as it stands is kept;
    // otherwise the turn the orientation model proposes (upside down when it proposes
    // none) is read too, and kept only when it reads clearly better.
    constexpr int kReadsWell = 80;
    constexpr int kClearlyBetter = 20;
    if (upright->confidence >= kReadsWell) return upright->lines;
    int turn = guessedTurn(rgb, dpi);
    if (turn == 0) turn = 180;
    const QImage turned = rgb.transformed(QTransform().rotate(-turn)).convertToFormat(QImage::Format_RGB888);
    const std::optional<Reading> other = read(api, turned, dpi);
    return other && other->confidence >= upright->confidence + kClearlyBetter ? other->lines : upright->lines;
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
