/*
 * Builds the button whose click rejects the dialog and leaves the opening of the settings link to
 * a later pass of the event loop.
 */
#include "Tessaly/Assistant/Screens/AISettingsOffer.h"

#include "Tessaly/AI/CorvaneAIError.h"
#include "Tessaly/Navigation/ScreenLinks.h"

#include <QCoreApplication>
#include <QDialog>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

QPushButton* openAISettingsButton(QDialog* dialog) {
    auto* button = new QPushButton(QStringLiteral("Open AI Settings"));
    button->setObjectName(QStringLiteral("openAISettings"));
    button->setAutoDefault(false);
    // The guard turns null if the dialog dies first. The timer belongs to the application, so it
    // still fires once the button is deleted.
    QObject::connect(button, &QPushButton::clicked, button, [guard = QPointer<QDialog>(dialog)] {
        if (guard) guard->reject();
        // After the dialog's own event loop (if it has one) has ended.
        QTimer::singleShot(0, QCoreApplication::instance(),
                           [] { ts::app::openScreenLink(QUrl(QString::fromLatin1(corvane::kAISettingsLink))); });
    });
    return button;
}
