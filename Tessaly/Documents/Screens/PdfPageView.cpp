/*
 * Shows one PDF page at a time as a pixmap in a label, with opening and drawing done on the worker
 * pool and results applied after a co_await. load() opens the document, announces its page count
 * and asks render() for page 0; goToPage() and the keys reach render() too. Both steps take a
 * number from m_generation, and a result whose number is no longer current is thrown away.
 * bindPdfPageView() copies the view's signals into a controller.
 */
#include "Tessaly/Documents/Screens/PdfPageView.h"

#include "System/Foundation/WorkerPool.h"
#include "System/Pdf/PdfDocument.h"

#include <QCoroFuture>
#include <QCoroTask>
#include <QKeyEvent>
#include <QtConcurrent/QtConcurrentRun>
#include <mutex>

PdfPageView::PdfPageView(QWidget* parent) : QLabel(parent) {
    setObjectName(QStringLiteral("PdfPageView"));
    setAlignment(Qt::AlignCenter);
    setTextFormat(Qt::PlainText);
    setFocusPolicy(Qt::StrongFocus);
}

PdfPageView::~PdfPageView() = default;

void PdfPageView::load(const QString& path) {
    const quint64 generation = ++m_generation;
    setText(QStringLiteral("Loading…"));
    // The view, path and number are parameters, not captures: parameters live in the coroutine's
    // frame, while captures would die with this temporary lambda at the first suspension.
    [](QPointer<PdfPageView> self, QString path, quint64 generation) -> QCoro::Task<void> {
        QFuture<std::shared_ptr<ts::PdfDocument>> opening = QtConcurrent::run(
            &ts::workerPool(), [path] { return std::shared_ptr<ts::PdfDocument>(ts::PdfDocument::open(path)); });
        std::shared_ptr<ts::PdfDocument> document = co_await opening;
        // While the file was opening, the view may have been destroyed or a newer request started;
        // either way this result must not touch it.
        if (!self || generation != self->m_generation) co_return;
        self->m_document = document;
        self->m_pageCount = document ? document->pageCount() : 0;
        self->m_current = 0;
        if (!document) self->setText(QStringLiteral("This PDF can't be shown."));
        Q_EMIT self->loaded(self->m_pageCount);
        if (self->m_pageCount > 0) self->render(0);
    }(this, path, generation);
}

void PdfPageView::goToPage(int index) {
    // Without a document, or past either end, nothing changes: with 3 pages, indexes 0 to 2 pass
    // and 3 is ignored.
    if (!m_document || index < 0 || index >= m_pageCount) return;
    render(index);
}

void PdfPageView::render(int index) {
    const quint64 generation = ++m_generation;
    // expandedTo takes the larger value per side, so a 300 by 700 view asks for 400 by 700.
    const QSize bounds = size().expandedTo(QSize(400, 500));
    [](QPointer<PdfPageView> self, std::shared_ptr<ts::PdfDocument> document, std::shared_ptr<std::mutex> lock,
       int index, QSize bounds, quint64 generation) -> QCoro::Task<void> {
        // One document is read from one thread at a time: the next render waits for this one's end.
        QFuture<QImage> drawing = QtConcurrent::run(&ts::workerPool(), [document, lock, index, bounds] {
            std::lock_guard guard(*lock);
            return document->renderPage(index, bounds);
        });
        const QImage image = co_await drawing;
        if (!self || generation != self->m_generation) co_return;
        self->m_current = index;
        // The worker returns a QImage because a QPixmap belongs to the GUI thread, where the
        // coroutine resumes.
        self->setPixmap(QPixmap::fromImage(image));
        Q_EMIT self->pageChanged(index);
    }(this, m_document, m_lock, index, bounds, generation);
}

void PdfPageView::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_PageDown:
    case Qt::Key_Right: goToPage(m_current + 1); return;
    case Qt::Key_PageUp:
    case Qt::Key_Left: goToPage(m_current - 1); return;
    default: QLabel::keyPressEvent(event);
    }
}

void PDFViewController::setCurrentPage(qint64 page) {
    // Signals go out only on a change, so the first page, index 0, is not announced to a
    // controller still at 0.
    if (page == m_currentPage) return;
    m_currentPage = page;
    Q_EMIT currentPageChanged(page);
}

void PDFViewController::setPageCount(qint64 count) {
    if (count == m_pageCount) return;
    m_pageCount = count;
    Q_EMIT pageCountChanged(count);
}

PdfPageViewCoordinator::~PdfPageViewCoordinator() {
    if (token) QObject::disconnect(*token);
}

void bindPdfPageView(PdfPageView& view, PDFViewController& controller, PdfPageViewCoordinator& coordinator) {
    controller.pdfView = &view;
    // The present values are copied first, since a view that loaded before the binding will not
    // emit them again.
    controller.setPageCount(view.pageCount());
    controller.setCurrentPage(view.currentPage());
    QPointer<PDFViewController> target(&controller);
    QObject::connect(&view, &PdfPageView::loaded, &controller, [target](int count) {
        if (target) target->setPageCount(count);
    });
    coordinator.token = QObject::connect(&view, &PdfPageView::pageChanged, &controller, [target](int page) {
        if (target) target->setCurrentPage(page);
    });
}

#include "moc_PdfPageView.cpp"
