// The baselines of the start-up benchmarks: a plain Qt window of the application's size,
// built with Qt Widgets alone, which writes "first paint" once its first paint is over;
// under TESSALY_EXIT_AFTER_FIRST_PAINT it then ends the process without a tear-down, as
// tessaly does (without it, it stays up, for a bench that times the screen). Empty by default; with --text it shows a
// title, six labels, four buttons and two lists (30 and 60 rows), the text baseline of the screens' content.
#include <QApplication>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

class FirstPaint : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && !m_seen) {
            m_seen = true;
            QTimer::singleShot(0, qApp, [] {
                std::fputs("first paint\n", stdout);
                std::fflush(stdout);
                if (qEnvironmentVariableIsSet("TESSALY_EXIT_AFTER_FIRST_PAINT")) std::_Exit(0);
            });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    bool m_seen = false;
};

QListWidget* list(int rows) {
    auto* widget = new QListWidget;
    for (int row = 1; row <= rows; ++row) widget->addItem(QStringLiteral("Row %1 of the list").arg(row));
    return widget;
}

void addText(QWidget& window) {
    auto* layout = new QVBoxLayout(&window);
    auto* title = new QLabel(QStringLiteral("Good morning"));
    QFont font = title->font();
    font.setPointSizeF(font.pointSizeF() * 2);
    font.setBold(true);
    title->setFont(font);
    layout->addWidget(title);
    auto* labels = new QGridLayout;
    for (int i = 0; i < 6; ++i)
        labels->addWidget(new QLabel(QStringLiteral("Label %1: some words of text").arg(i + 1)), i / 3, i % 3);
    layout->addLayout(labels);
    auto* buttons = new QHBoxLayout;
    for (int i = 0; i < 4; ++i) buttons->addWidget(new QPushButton(QStringLiteral("Button %1").arg(i + 1)));
    buttons->addStretch();
    layout->addLayout(buttons);
    auto* lists = new QHBoxLayout;
    lists->addWidget(list(30));
    lists->addWidget(list(60));
    layout->addLayout(lists, 1);
}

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
    if (qEnvironmentVariableIntValue("BASELINE_WIDTH") > 0)
        size.setWidth(qEnvironmentVariableIntValue("BASELINE_WIDTH"));
    if (qEnvironmentVariableIntValue("BASELINE_HEIGHT") > 0)
        size.setHeight(qEnvironmentVariableIntValue("BASELINE_HEIGHT"));
    if (argc > 1 && std::strcmp(argv[1], "--text") == 0) addText(window);
    window.resize(size);
    FirstPaint watcher;
    window.installEventFilter(&watcher);
    window.show();
    return app.exec();
}
