#pragma once
// Text in images, by Tesseract 5 with its English model: the lines of an image in
// reading order. Recognition runs on one worker thread, one image at a time, and its
// result comes back to the thread that asked.
#include <QCoro/QCoroTask>
#include <QImage>
#include <QStringList>
#include <optional>

namespace ts {

// Blocks while it recognises; nothing (with `error` told) when the image is empty or
// the recogniser cannot start. The image's resolution, when it states one, is used. A
// page that reads poorly as it stands is read turned as well, and the better reading kept.
std::optional<QStringList> recognizeTextLines(const QImage& image, QString* error = nullptr);

// The image's lines joined with single line feeds ("" for an image without text).
// Throws ts::UserFacingError when recognition fails.
QCoro::Task<QString> recognizeTextAsync(QImage image);

}  // namespace ts
