#include "Tessaly/App/Screens/MainWindow.h"

#include "Tessaly/App/RootSection.h"

#include <QLabel>
#include <QListWidget>
#include <QSplitter>
#include <QStackedWidget>

MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent) {
    setWindowTitle(QStringLiteral("Tessaly"));
    setObjectName(QStringLiteral("mainWindow"));

    auto* sidebar = new QListWidget;
    sidebar->setObjectName(QStringLiteral("sidebar"));
    auto* pages = new QStackedWidget;
    pages->setObjectName(QStringLiteral("sectionPages"));
    for (RootSection section : ts::allCases<RootSection>()) {
        sidebar->addItem(ts::displayText(section));
        auto* page = new QLabel(ts::displayText(section));
        page->setObjectName(ts::rawValue(section) + QStringLiteral("Placeholder"));
        page->setAlignment(Qt::AlignCenter);
        pages->addWidget(page);
    }
    connect(sidebar, &QListWidget::currentRowChanged, pages, &QStackedWidget::setCurrentIndex);
    sidebar->setCurrentRow(0);

    auto* split = new QSplitter;
    split->addWidget(sidebar);
    split->addWidget(pages);
    split->setStretchFactor(1, 1);
    setCentralWidget(split);
    resize(1280, 800);
}
