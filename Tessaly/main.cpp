#include "Tessaly/App/Screens/MainWindow.h"
#include "Tessaly/Platform/TSAppLogger.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tessaly"));
    QApplication::setOrganizationDomain(QStringLiteral("app.tessaly.Tessaly"));
    MainWindow window;
    window.show();
    TSAppLogger::shared().logInfo(QStringLiteral("App initialized"));
    return app.exec();
}
