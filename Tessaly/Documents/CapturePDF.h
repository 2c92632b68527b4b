#pragma once
// Filing captured pages: one PDF page per image, written into a folder of the library
// under a name made from the capture's title. An existing file is never replaced.
#include <QDateTime>
#include <QImage>
#include <QList>
#include <QString>

// One plain file-name component from outside text: control and format characters are
// dropped and white space folded (ts::cleanOutsideText), "/" and "\" become "-", leading
// dots are trimmed, at most 200 bytes of UTF-8; "Capture" when nothing is left.
QString capturePDFBaseName(const QString& title);

// The PDF of the pages in order (a null image is left out); empty when none is left.
QByteArray capturePDFData(const QList<QImage>& pages);

// Writes the pages as "<base>.pdf" in the folder (created 0700 when missing), 0600 and
// atomically; a taken name becomes "<base> <Unix seconds>.pdf", then "<base> <Unix
// seconds> 2.pdf" and on. Answers the file's path; throws ts::UserFacingError.
QString writeCapturePDF(const QList<QImage>& pages, const QString& title, const QString& folder,
                        const QDateTime& now = QDateTime::currentDateTimeUtc());
