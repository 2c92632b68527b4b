#pragma once
// The document camera: a viewfinder, a button that captures the page in view, and Done
// and Cancel. Done hands over the pages in the order they were captured and closes the
// view; Cancel, or a camera that fails, only closes it. A backend does the camera work:
// Qt Multimedia's camera in the application (supported when a video input exists), a
// scripted one in tests.
#include <QImage>
#include <QList>
#include <QWidget>
#include <functional>
#include <memory>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace ts {

class DocumentCameraBackend : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    virtual bool isSupported() const = 0;
    // The live picture, owned by `parent`; null when the backend shows none.
    virtual QWidget* makeViewfinder(QWidget* parent) = 0;
    virtual void start() = 0;
    virtual void stop() = 0;
    // Answers with pageCaptured or failed.
    virtual void capture() = 0;

Q_SIGNALS:
    void pageCaptured(const QImage& page);
    void failed(const QString& message);
};

// A backend that captures the pages it is given, in order, and fails once they run out.
class ScriptedDocumentCameraBackend : public DocumentCameraBackend {
    Q_OBJECT
public:
    bool supported = true;
    QList<QImage> pages;
    bool started = false;

    bool isSupported() const override { return supported; }
    QWidget* makeViewfinder(QWidget*) override { return nullptr; }
    void start() override { started = true; }
    void stop() override { started = false; }
    void capture() override;
};

namespace DocumentCamera {
using Factory = std::function<std::unique_ptr<DocumentCameraBackend>()>;
// Whether a scan can be taken: the backend reports a camera.
bool isSupported();
std::unique_ptr<DocumentCameraBackend> makeBackend();
// Replaces the backend of every later camera (tests); empty restores the camera's own.
void setBackendFactory(Factory factory);
}  // namespace DocumentCamera

class DocumentCameraView : public QWidget {
    Q_OBJECT
public:
    explicit DocumentCameraView(QWidget* parent = nullptr);
    ~DocumentCameraView() override;

    const QList<QImage>& pages() const { return m_pages; }

Q_SIGNALS:
    // Done with at least one page; `closed` follows.
    void scanned(const QList<QImage>& pages);
    // After Done, Cancel or a failure.
    void closed();

private:
    void finish(bool deliver);
    void updateControls();

    std::unique_ptr<DocumentCameraBackend> m_backend;
    QList<QImage> m_pages;
    QLabel* m_status = nullptr;
    QPushButton* m_capture = nullptr;
    QPushButton* m_done = nullptr;
    QPushButton* m_cancel = nullptr;
    bool m_finished = false;
};

}  // namespace ts
