// The PDF protection module: the confidential export's stamp and encryption on qpdf.
#include "Tessaly/Platform/ConfidentialExport.h"
#include "Tessaly/Platform/PdfProtection/PdfProtectionEngine.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainter>
#include <QPdfWriter>
#include <cmath>
#include <map>
#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <qpdf/QPDFWriter.hh>

namespace {

// The page box used for a page whose media box cannot be read (US Letter).
constexpr double kDefaultPageWidth = 612;
constexpr double kDefaultPageHeight = 792;
constexpr double kStampAngle = -30;  // degrees, top-left origin: rises from left to right
constexpr double kStampAlpha = 0.13;
constexpr double kStampWidthShare = 0.9;  // of the page width, at most, for the turned word
constexpr double kFooterLeft = 24;
constexpr double kFooterAboveBottom = 18;
constexpr double kFooterPointSize = 8;
constexpr double kFooterAlpha = 0.8;

QByteArray bufferBytes(QPDFWriter& writer) {
    const std::shared_ptr<Buffer> buffer = writer.getBufferSharedPointer();
    return QByteArray(reinterpret_cast<const char*>(buffer->getBuffer()), qsizetype(buffer->getSize()));
}

// Opens the bytes; throws for data that is no PDF or needs a password. `data` must
// outlive the document.
void openDocument(QPDF& pdf, const QByteArray& data, const char* description) {
    pdf.setSuppressWarnings(true);
    pdf.processMemoryFile(description, data.constData(), size_t(data.size()));
}

struct PageBox {
    QPDFObjectHandle::Rectangle rect;  // the media box in page space
    QSizeF visual;                     // as seen, after the page's rotation
};

PageBox pageBox(QPDFPageObjectHelper& page) {
    PageBox box{{0, 0, kDefaultPageWidth, kDefaultPageHeight}, {}};
    QPDFObjectHandle media = page.getAttribute("/MediaBox", false);
    if (media.isRectangle()) {
        const QPDFObjectHandle::Rectangle r = media.getArrayAsRectangle();
        const QPDFObjectHandle::Rectangle normal{std::min(r.llx, r.urx), std::min(r.lly, r.ury), std::max(r.llx, r.urx),
                                                 std::max(r.lly, r.ury)};
        if (normal.urx - normal.llx >= 1 && normal.ury - normal.lly >= 1) box.rect = normal;
    }
    const double width = box.rect.urx - box.rect.llx;
    const double height = box.rect.ury - box.rect.lly;
    QPDFObjectHandle rotate = page.getAttribute("/Rotate", false);
    const long long quarter = rotate.isInteger() ? ((rotate.getIntValue() % 360 + 360) % 360) / 90 : 0;
    box.visual = quarter % 2 ? QSizeF(height, width) : QSizeF(width, height);
    return box;
}

// Draws the stamp and the footer for a page of `size` points whose top-left corner is
// at the painter's origin.
void drawStamp(QPainter& painter, const QSizeF& size, const QString& footer) {
    painter.save();
    painter.translate(size.width() / 2, size.height() / 2);
    painter.rotate(kStampAngle);
    // No ligatures: text tools then find the words as they were written.
    QFont heavy;
    heavy.setStyleStrategy(QFont::PreferNoShaping);
    heavy.setWeight(QFont::Black);
    heavy.setPointSizeF(std::min(size.width(), size.height()) / 7);
    // A wide font can make the word longer than a narrow page: it then shrinks until the
    // turned word fits between the page's sides.
    const QFontMetricsF metrics(heavy);
    const double radians = std::abs(kStampAngle) * M_PI / 180;
    const double across =
        metrics.horizontalAdvance(kWatermarkText) * std::cos(radians) + metrics.height() * std::sin(radians);
    if (across > kStampWidthShare * size.width())
        heavy.setPointSizeF(heavy.pointSizeF() * kStampWidthShare * size.width() / across);
    painter.setFont(heavy);
    QColor red(255, 59, 48);
    red.setAlphaF(kStampAlpha);
    painter.setPen(red);
    painter.drawText(QRectF(-size.width(), -size.height(), 2 * size.width(), 2 * size.height()), Qt::AlignCenter,
                     kWatermarkText);
    painter.restore();

    QFont medium;
    medium.setStyleStrategy(QFont::PreferNoShaping);
    medium.setWeight(QFont::Medium);
    medium.setPointSizeF(kFooterPointSize);
    painter.setFont(medium);
    QColor grey(85, 85, 85);
    grey.setAlphaF(kFooterAlpha);
    painter.setPen(grey);
    painter.drawText(QRectF(kFooterLeft, size.height() - kFooterAboveBottom, size.width(), kFooterAboveBottom),
                     Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip, footer);
}

// One page per size, each drawn so that the page of that size fills the bottom-left of
// the stamp page from (0, 0) in PDF space (stamp pages are whole points, so they may be
// a little larger). Empty when nothing could be drawn.
QByteArray stampDocument(const std::vector<QSizeF>& sizes, const QString& footer) {
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return {};  // no fonts without one
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setResolution(72);  // one unit is one point
    writer.setCreator(QStringLiteral("Tessaly"));
    const auto pageSize = [](const QSizeF& size) {
        return QPageSize(QSizeF(std::ceil(size.width()), std::ceil(size.height())), QPageSize::Point, QString(),
                         QPageSize::ExactMatch);
    };
    writer.setPageLayout(QPageLayout(pageSize(sizes.front()), QPageLayout::Portrait, QMarginsF()));
    QPainter painter;
    if (!painter.begin(&writer)) return {};
    for (size_t i = 0; i < sizes.size(); ++i) {
        const QSizeF size = sizes[i];
        if (i > 0) {
            writer.setPageLayout(QPageLayout(pageSize(size), QPageLayout::Portrait, QMarginsF()));
            writer.newPage();
        }
        painter.save();
        painter.translate(0, std::ceil(size.height()) - size.height());
        drawStamp(painter, size, footer);
        painter.restore();
    }
    painter.end();
    return buffer.data();
}

std::optional<QByteArray> watermark(const QByteArray& data, const QString& footer) {
    try {
        QPDF pdf;
        openDocument(pdf, data, "export");
        QPDFPageDocumentHelper document(pdf);
        document.pushInheritedAttributesToPage();
        std::vector<QPDFPageObjectHelper> pages = document.getAllPages();
        if (pages.empty()) return std::nullopt;

        // One stamp per distinct page size.
        std::vector<PageBox> boxes;
        std::vector<QSizeF> sizes;
        std::map<std::pair<double, double>, size_t> stampOfSize;
        for (QPDFPageObjectHelper& page : pages) {
            boxes.push_back(pageBox(page));
            const QSizeF visual = boxes.back().visual;
            if (stampOfSize.emplace(std::pair(visual.width(), visual.height()), sizes.size()).second)
                sizes.push_back(visual);
        }
        const QByteArray stampBytes = stampDocument(sizes, footer);
        if (stampBytes.isEmpty()) return std::nullopt;
        QPDF stamp;
        openDocument(stamp, stampBytes, "stamp");
        std::vector<QPDFPageObjectHelper> stampPages = QPDFPageDocumentHelper(stamp).getAllPages();
        if (stampPages.size() != sizes.size()) return std::nullopt;
        std::vector<QPDFObjectHandle> forms;
        for (size_t i = 0; i < sizes.size(); ++i) {
            QPDFObjectHandle form = stampPages[i].getFormXObjectForPage(false);
            // The page's own size, so that placing the form maps it onto the page 1:1.
            form.replaceKey("/BBox", QPDFObjectHandle::newFromRectangle({0, 0, sizes[i].width(), sizes[i].height()}));
            forms.push_back(pdf.copyForeignObject(form));
        }

        for (size_t i = 0; i < pages.size(); ++i) {
            QPDFPageObjectHelper& page = pages[i];
            QPDFObjectHandle form = forms[stampOfSize.at({boxes[i].visual.width(), boxes[i].visual.height()})];
            QPDFObjectHandle dictionary = page.getObjectHandle();
            QPDFObjectHandle resources = dictionary.getKey("/Resources");
            if (!resources.isDictionary()) {
                resources = QPDFObjectHandle::newDictionary();
                dictionary.replaceKey("/Resources", resources);
            }
            QPDFObjectHandle xobjects = resources.getKey("/XObject");
            if (!xobjects.isDictionary()) {
                xobjects = QPDFObjectHandle::newDictionary();
                resources.replaceKey("/XObject", xobjects);
            }
            int suffix = 0;
            const std::string name = resources.getUniqueResourceName("/TsStamp", suffix);
            xobjects.replaceKey(name, form);
            const std::string place = page.placeFormXObject(form, name, boxes[i].rect, true, true, true);
            // The page's own content runs in a saved state, so what it leaves set cannot
            // move or hide the stamp drawn after it.
            page.addPageContents(QPDFObjectHandle::newStream(&pdf, "q\n"), true);
            page.addPageContents(QPDFObjectHandle::newStream(&pdf, "\nQ\n" + place + "\n"), false);
        }
        QPDFWriter writer(pdf);
        writer.setOutputMemory();
        writer.write();
        return bufferBytes(writer);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

std::optional<QByteArray> encrypt(const QByteArray& data, const QString& password) {
    try {
        QPDF pdf;
        openDocument(pdf, data, "export");
        if (pdf.isEncrypted()) return std::nullopt;
        const std::string secret = password.toStdString();
        QPDFWriter writer(pdf);
        writer.setOutputMemory();
        writer.setR6EncryptionParameters(secret.c_str(), secret.c_str(), true, true, true, true, true, true,
                                         qpdf_r3p_full, true);
        writer.write();
        return bufferBytes(writer);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

const PdfProtectionEngine kEngine{watermark, encrypt};

}  // namespace

extern "C" __attribute__((visibility("default"))) const PdfProtectionEngine* tessalyPdfProtection() { return &kEngine; }
