#pragma once
// A page view over Poppler, and the two small types through which a screen follows and
// drives it: PDFViewController (page position and count, holding the view weakly) and
// PdfPageViewCoordinator (owns the one page-change observer a wrapper registers).
#include <QLabel>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QString>
#include <memory>
#include <mutex>
#include <optional>

namespace ts {
class PdfDocument;
}

class PdfPageView : public QLabel {
    Q_OBJECT
public:
    explicit PdfPageView(QWidget* parent = nullptr);
    ~PdfPageView() override;
    // Opens the file off the UI thread and shows its first page; loaded() when done
    // (a page count of 0 when it is no PDF).
    void load(const QString& path);
    int pageCount() const { return m_pageCount; }
    int currentPage() const { return m_current; }
    // Shows the page (0-based) when it exists; pageChanged() once it is drawn.
    void goToPage(int index);

Q_SIGNALS:
    void loaded(int pageCount);
    void pageChanged(int index);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void render(int index);

    std::shared_ptr<ts::PdfDocument> m_document;
    std::shared_ptr<std::mutex> m_lock = std::make_shared<std::mutex>();
    int m_pageCount = 0;
    int m_current = 0;
    quint64 m_generation = 0;
};

class PDFViewController : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    QPointer<PdfPageView> pdfView;  // never kept alive; null once the view is gone
    qint64 currentPage() const { return m_currentPage; }
    qint64 pageCount() const { return m_pageCount; }
    void setCurrentPage(qint64 page);
    void setPageCount(qint64 count);

Q_SIGNALS:
    void currentPageChanged(qint64 page);
    void pageCountChanged(qint64 count);

private:
    qint64 m_currentPage = 0;
    qint64 m_pageCount = 0;
};

// Owns the observer token the wrapper registered for its page view and removes that one
// observer when it goes away; without a token it does nothing.
class PdfPageViewCoordinator {
public:
    PdfPageViewCoordinator() = default;
    PdfPageViewCoordinator(const PdfPageViewCoordinator&) = delete;
    PdfPageViewCoordinator& operator=(const PdfPageViewCoordinator&) = delete;
    ~PdfPageViewCoordinator();
    std::optional<QMetaObject::Connection> token;
};

// Wires a page view to a controller: sets its pdfView, keeps page and count current
// through one observer whose token the coordinator holds.
void bindPdfPageView(PdfPageView& view, PDFViewController& controller, PdfPageViewCoordinator& coordinator);
