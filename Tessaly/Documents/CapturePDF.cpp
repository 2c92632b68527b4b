#include "Tessaly/Documents/CapturePDF.h"

#include "System/Foundation/Errors.h"
#include "System/Foundation/Text.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryFile>
#include <QTextBoundaryFinder>
#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace {

constexpr qsizetype kMaxNameBytes = 200;
constexpr int kResolution = 150;  // dots per inch a page image is laid out at

// The longest run of whole characters from the start whose UTF-8 fits in `bytes`.
QString cutToBytes(const QString& text, qsizetype bytes) {
    if (text.toUtf8().size() <= bytes) return text;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype fits = 0;
    for (qsizetype at = finder.toNextBoundary(); at > 0; at = finder.toNextBoundary()) {
        if (QStringView(text).left(at).toUtf8().size() > bytes) break;
        fits = at;
    }
    return text.left(fits);
}

QString failure(const QString& reason) { return QStringLiteral("The file could not be written (%1).").arg(reason); }

}  // namespace

QString capturePDFBaseName(const QString& title) {
    // Controls and format characters (a right-to-left override, zero-width spaces) go, and
    // white space folds, as for every title from outside; then the file name's own rules.
    QString name = ts::cleanOutsideText(title);
    name.replace(u'/', u'-').replace(u'\\', u'-');
    while (name.startsWith(u'.')) name.remove(0, 1);
    name = cutToBytes(name.trimmed(), kMaxNameBytes).trimmed();
    return name.isEmpty() ? QStringLiteral("Capture") : name;
}

QByteArray capturePDFData(const QList<QImage>& pages) {
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setResolution(kResolution);
    writer.setPageMargins(QMarginsF());
    writer.setCreator(QStringLiteral("Tessaly"));
    QPainter painter;
    int made = 0;
    for (const QImage& page : pages) {
        if (page.isNull()) continue;
        const QSizeF points(page.width() * 72.0 / kResolution, page.height() * 72.0 / kResolution);
        writer.setPageSize(QPageSize(points, QPageSize::Point, QString(), QPageSize::ExactMatch));
        if (made == 0) {
            if (!painter.begin(&writer)) return {};
        } else if (!writer.newPage()) {
            return {};
        }
        painter.drawImage(QRectF(QPointF(0, 0), QSizeF(page.size())), page);
        ++made;
    }
    if (made == 0) return {};
    painter.end();
    return data;
}

QString writeCapturePDF(const QList<QImage>& pages, const QString& title, const QString& folder, const QDateTime& now) {
    const QByteArray data = capturePDFData(pages);
    if (data.isEmpty()) throw ts::UserFacingError(failure(QStringLiteral("no page could be made")));
    if (!QDir().mkpath(folder)) throw ts::UserFacingError(failure(QStringLiteral("the folder could not be made")));
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // The bytes go to a private file in the folder first, which is then linked under the
    // first free name: link() never replaces what is there, so no file is lost.
    QTemporaryFile temporary(QDir(folder).filePath(QStringLiteral(".capture-XXXXXX")));
    if (!temporary.open() || temporary.write(data) != data.size() || !temporary.flush() ||
        ::fsync(temporary.handle()) != 0)
        throw ts::UserFacingError(failure(temporary.errorString()));
    const QString base = capturePDFBaseName(title);
    const QString seconds = QString::number(now.toSecsSinceEpoch());
    for (int attempt = 0;; ++attempt) {
        QString name = base;
        if (attempt > 0) name += u' ' + seconds;
        if (attempt > 1) name += u' ' + QString::number(attempt);
        const QString path = QDir(folder).filePath(name + QStringLiteral(".pdf"));
        if (::link(QFile::encodeName(temporary.fileName()).constData(), QFile::encodeName(path).constData()) == 0)
            return path;
        if (errno != EEXIST || attempt >= 10000)
            throw ts::UserFacingError(failure(QString::fromLocal8Bit(std::strerror(errno))));
    }
}
