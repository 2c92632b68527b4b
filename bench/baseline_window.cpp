// The baseline of the start-up benchmarks: a plain Qt window of the application's size,
// built with Qt Widgets alone, which writes "first paint" once its first paint is over
// and ends the process without a tear-down, as tessaly does under
// TESSALY_EXIT_AFTER_FIRST_PAINT.
#include <QApplication>
#include <QEvent>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <cstdlib>

namespace {

class FirstPaint : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && !m_seen) {
            m_seen = true;
            QTimer::singleShot(0, qApp, [] {
                std::fputs("first paint\n", stdout);
                std::fflush(stdout);
                std::_Exit(0);
            });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    bool m_seen = false;
};

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Baseline"));
    // The size the application's window opens at: its least size (1280 × 800), bounded
    // by the screen's available area, as the application computes it.
    QSize size(1280, 800);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        size = size.boundedTo(screen->availableGeometry().size());
    if (qEnvironmentVariableIntValue("BASELINE_WIDTH") > 0) size.setWidth(qEnvironmentVariableIntValue("BASELINE_WIDTH"));
    if (qEnvironmentVariableIntValue("BASELINE_HEIGHT") > 0)
        size.setHeight(qEnvironmentVariableIntValue("BASELINE_HEIGHT"));
    window.resize(size);
    FirstPaint watcher;
    window.installEventFilter(&watcher);
    window.show();
    return app.exec();
}
