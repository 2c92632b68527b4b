#include "Tessaly/App/Screens/FirstPaint.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <cstdio>

namespace ts::app {

namespace {

class FirstPaintWatcher : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // The children paint in the same pass: quit once it is over.
        if (event->type() == QEvent::Paint && !m_seen) {
            m_seen = true;
            QTimer::singleShot(0, QCoreApplication::instance(), [] {
                std::fputs("first paint\n", stdout);
                std::fflush(stdout);
                QCoreApplication::exit(0);
            });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    bool m_seen = false;
};

}  // namespace

bool exitAfterFirstPaintRequested() { return qEnvironmentVariableIsSet("TESSALY_EXIT_AFTER_FIRST_PAINT"); }

void exitAfterFirstPaint(QWidget& window) { window.installEventFilter(new FirstPaintWatcher(&window)); }

}  // namespace ts::app
