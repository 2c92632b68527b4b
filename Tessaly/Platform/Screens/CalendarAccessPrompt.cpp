/*
 * Asks the user in a modal dialog whether the calendars or reminder lists may be used, and returns
 * the answer to the shared calendar store. The store gets a coroutine that picks the window to ask
 * over, awaits askCalendarAccess() and passes on true, false or nothing. The dialog runs its own
 * event loop in exec(), so the question blocks its caller instead of suspending.
 */
#include "Tessaly/Platform/Screens/CalendarAccessPrompt.h"

#include "Tessaly/Design/Screens/DesignWidgets.h"
#include "Tessaly/Platform/Screens/FormFields.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
constexpr int kAllowed = 1;  // QDialog::Accepted
// Must differ from both 0 and 1, or a refusal could not be told from a dismissal or a grant.
constexpr int kRefused = 2;  // Escape and closing give QDialog::Rejected (0): no answer

// The open modal sheet, else the active window of the application, else `fallback`.
QWidget* askingWindow(QWidget* fallback) {
    // A modal sheet comes first, because it blocks input to the windows beneath it.
    if (QWidget* modal = QApplication::activeModalWidget()) return modal;
    QWidget* active = QApplication::activeWindow();
    // Popups and tooltips are passed over: they are short-lived, and a dialog would be destroyed
    // with its parent.
    if (active && active->windowType() != Qt::Popup && active->windowType() != Qt::ToolTip) return active->window();
    return fallback;
}
}  // namespace

QCoro::Task<std::optional<bool>> askCalendarAccess(QWidget* parent, ts::calendar::EntityType type) {
    const QString what =
        type == ts::calendar::EntityType::event ? QStringLiteral("calendars") : QStringLiteral("reminder lists");
    QDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("calendarAccessPrompt"));
    dialog.setWindowTitle(QStringLiteral("Calendar Access"));
    auto* column = new QVBoxLayout(&dialog);
    auto* question = new QLabel(QStringLiteral("Allow Tessaly to read and change your %1?").arg(what));
    question->setFont(ts::design::designFont(14, QFont::DemiBold));
    question->setWordWrap(true);
    column->addWidget(question);
    column->addWidget(footerLabel(
        QStringLiteral("Plan My Day and your digests use them on this computer only. You can change this later in "
                       "the Privacy Center."),
        &dialog));
    auto* buttons = new QDialogButtonBox;
    // With ActionRole the button box neither accepts nor rejects by itself; the click handlers
    // below set the result.
    QPushButton* refuse = buttons->addButton(QStringLiteral("Don't Allow"), QDialogButtonBox::ActionRole);
    refuse->setObjectName(QStringLiteral("refuseCalendarAccess"));
    // Keeps this button from becoming the default when it gets the focus.
    refuse->setAutoDefault(false);
    QPushButton* allow = buttons->addButton(QStringLiteral("Allow"), QDialogButtonBox::ActionRole);
    allow->setObjectName(QStringLiteral("allowCalendarAccess"));
    allow->setDefault(true);
    QObject::connect(refuse, &QPushButton::clicked, &dialog, [&dialog] { dialog.done(kRefused); });
    QObject::connect(allow, &QPushButton::clicked, &dialog, [&dialog] { dialog.done(kAllowed); });
    column->addWidget(buttons);
    const int result = dialog.exec();
    if (result == kAllowed) co_return true;
    if (result == kRefused) co_return false;
    co_return std::nullopt;
}

void installCalendarAccessPrompt(QWidget* window) {
    // The prompt may be called after `window` is destroyed. The guard is null then, and with no
    // other window to ask over the dialog opens without a parent.
    QPointer<QWidget> guard(window);
    ts::calendar::CalendarStore::shared().setAccessPrompt(
        [guard](ts::calendar::EntityType type) -> QCoro::Task<std::optional<bool>> {
            // Over the window that asked (a screen window or its sheet), so that window
            // stays in front once the question is answered; else over `window`.
            QWidget* parent = askingWindow(guard);  // in the frame, before the question opens
            // `guard` belongs to the lambda and not to the coroutine frame, so it is read before
            // this point and not after.
            const std::optional<bool> answer = co_await askCalendarAccess(parent, type);
            co_return answer;
        });
}
