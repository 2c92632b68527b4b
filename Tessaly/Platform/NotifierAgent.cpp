#include "Tessaly/Platform/NotifierAgent.h"

#include "System/Foundation/BundleIdentifier.h"
#include "System/Lifecycle/TerminationSignals.h"
#include "System/Notifications/NotificationCenter.h"

#include <QCoreApplication>
#include <QProcess>
#include <memory>

using ts::notifications::NotificationCenter;

namespace {

// Opens the application on the link (a running instance takes it over). The link was
// checked to be a "tessaly:" URL, so it can never be read as an option.
void openInApplication(const QUrl& link) {
    QStringList arguments;
    if (link.isValid() && !link.isEmpty()) arguments.append(link.toString(QUrl::FullyEncoded));
    QProcess::startDetached(QCoreApplication::applicationFilePath(), arguments);
}

}  // namespace

int runNotifierAgent(int& argc, char** argv) {
    std::unique_ptr<QCoreApplication> ownApplication;
    if (!QCoreApplication::instance()) {
        ownApplication = std::make_unique<QCoreApplication>(argc, argv);
        QCoreApplication::setApplicationName(QStringLiteral("Tessaly"));
        QCoreApplication::setOrganizationDomain(QString::fromLatin1(ts::kDefaultBundleIdentifier));
    }
    // The session ending (SIGTERM, SIGHUP) stops the agent through its event loop.
    ts::quitOnTerminationSignals();
    NotificationCenter& center = NotificationCenter::shared();
    if (!center.startDelivery(NotificationCenter::DeliveryRole::agent)) return 0;
    const auto connection = QObject::connect(&center, &NotificationCenter::notificationActivated,
                                             [](const QString&, const QUrl& link) { openInApplication(link); });
    const int code = QCoreApplication::exec();
    ts::settleAfterQuit();
    QObject::disconnect(connection);
    center.stopDelivery();
    return code;
}

void startApplicationNotificationDelivery(std::function<void(const QUrl&)> openLink) {
    NotificationCenter& center = NotificationCenter::shared();
    if (!center.startDelivery(NotificationCenter::DeliveryRole::application)) return;
    QObject::connect(&center, &NotificationCenter::notificationActivated,
                     [openLink = std::move(openLink)](const QString&, const QUrl& link) {
                         if (openLink) openLink(link);
                     });
}
