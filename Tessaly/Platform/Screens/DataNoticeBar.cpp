/*
 * Shows up to three notices about the stored data in one column and hides itself when there are
 * none. The constructor builds the three panels once; after that refresh() reads the state from
 * DataNotices at each change signal and only sets texts and visibility. The lock panel's buttons
 * run the functions in Actions, which a caller can replace, while the Dismiss buttons go back to
 * DataNotices. Starting fresh is a chain of its own: a question, the move, then a message with the
 * outcome.
 */
#include "Tessaly/Platform/Screens/DataNoticeBar.h"

#include "System/Keychain/KeychainActivity.h"

#include "System/FileProtection/FileProtection.h"
#include "Tessaly/Design/DesignSystem.h"
#include "Tessaly/Design/Screens/DesignWidgets.h"
#include "Tessaly/Platform/DataNotices.h"
#include "Tessaly/Platform/Screens/BackupRestoreView.h"
#include "Tessaly/Platform/Screens/ScreenText.h"
#include "Tessaly/Platform/SecureStore.h"

#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Returns at once, since open() doesn't block; the work goes on in the button handler. Both boxes
// delete themselves when closed, so neither is kept in a variable beyond this chain.
void askToStartFresh(QWidget* parent) {
    auto* ask = new QMessageBox(
        QMessageBox::Warning, QStringLiteral("Start Fresh?"),
        QStringLiteral("Tessaly moves the files it can't open to a folder beside its data folder and starts with "
                       "empty lists. Nothing is deleted: with the right key, the old files can be put back."),
        QMessageBox::Cancel, parent);
    ask->setObjectName(QStringLiteral("startFreshQuestion"));
    ask->setAttribute(Qt::WA_DeleteOnClose);
    QPushButton* go = ask->addButton(QStringLiteral("Start Fresh"), QMessageBox::DestructiveRole);
    go->setObjectName(QStringLiteral("confirmStartFresh"));
    // `parent` is the connection's context, so the handler goes away with it. The guard is for the
    // later callback, which the connection doesn't protect.
    QObject::connect(ask, &QMessageBox::buttonClicked, parent, [go, guard = QPointer<QWidget>(parent)](auto* button) {
        // Cancel arrives through the same signal, so anything but the confirming button ends here
        // with no file touched.
        if (button != go) return;
        ts::data::startFresh([guard](ts::data::StartFreshOutcome outcome) {
            // The outcome may come after the window was destroyed; there is then no parent for the
            // message and it is dropped.
            if (!guard) return;
            auto* told = new QMessageBox(
                outcome.ok ? QMessageBox::Information : QMessageBox::Warning,
                outcome.ok ? QStringLiteral("Started Fresh") : QStringLiteral("Couldn't Start Fresh"),
                outcome.ok ? QStringLiteral("Tessaly starts with empty lists. Your old files are in %1.")
                                 .arg(QDir::toNativeSeparators(outcome.keptFolder))
                           : QStringLiteral("Nothing was moved: %1.").arg(outcome.error),
                QMessageBox::Ok, guard);
            told->setObjectName(QStringLiteral("startFreshOutcome"));
            told->setAttribute(Qt::WA_DeleteOnClose);
            told->open();
        });
    });
    ask->open();
}

QPushButton* noticeButton(const QString& text, const QString& name, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(name);
    return button;
}

}  // namespace

DataNoticeBar::Actions DataNoticeBar::standardActions() {
    Actions actions;
    // The order matters: the keyring is retried and the held key forgotten before the store hears
    // that protected data is available, so what it opens in response depends on a newly read key
    // and not on the old one.
    actions.tryAgain = [] {
        ts::KeychainActivity::shared().retry();  // the keyring may ask again
        ts::FileProtection::standard().forgetKey();
        SecureStore::shared().protectedDataDidBecomeAvailable();
    };
    actions.restoreBackup = [](QWidget* parent) { BackupRestoreView::openSheet(parent); };
    actions.startFresh = askToStartFresh;
    return actions;
}

// `notices` is kept as a reference and must outlive the bar. `actions` is taken over by the bar,
// and any of its functions may be empty.
DataNoticeBar::DataNoticeBar(DataNotices& notices, Actions actions, QWidget* parent)
    : QWidget(parent), m_notices(notices), m_actions(std::move(actions)) {
    setObjectName(QStringLiteral("dataNotice"));
    // The card colour through the palette: a style sheet would restyle the bar's every
    // control through the style-sheet style, while the window is built.
    setAutoFillBackground(true);
    QPalette card = palette();
    card.setColor(QPalette::Window, ts::design::cardBackground(palette()));
    setPalette(card);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 10, 16, 10);
    column->setSpacing(8);

    // The three texts sit in panels of their own so that refresh() can show or hide each with its
    // buttons in one call.
    m_lockPanel = new QWidget(this);
    auto* lockRow = new QHBoxLayout(m_lockPanel);
    lockRow->setContentsMargins(0, 0, 0, 0);
    lockRow->setSpacing(12);
    auto* words = new QVBoxLayout;
    words->setSpacing(2);
    m_lockTitle = screenLabel(DataNotices::lockTitle(), ts::design::designFont(14, QFont::DemiBold),
                              ts::design::systemRed(), m_lockPanel, Qt::AlignLeft);
    m_lockText = screenLabel(QString(), ts::design::designFont(13), {}, m_lockPanel, Qt::AlignLeft);
    m_lockText->setObjectName(QStringLiteral("dataNoticeText"));
    words->addWidget(m_lockTitle);
    words->addWidget(m_lockText);
    lockRow->addLayout(words, 1);
    m_tryAgain = noticeButton(QStringLiteral("Try Again"), QStringLiteral("dataNotice.tryAgain"), m_lockPanel);
    m_restore =
        noticeButton(QStringLiteral("Restore a Backup…"), QStringLiteral("dataNotice.restoreBackup"), m_lockPanel);
    m_startFresh = noticeButton(QStringLiteral("Start Fresh…"), QStringLiteral("dataNotice.startFresh"), m_lockPanel);
    for (QPushButton* button : {m_tryAgain, m_restore, m_startFresh}) lockRow->addWidget(button, 0, Qt::AlignVCenter);
    column->addWidget(m_lockPanel);

    m_keptPanel = new QWidget(this);
    auto* keptRow = new QHBoxLayout(m_keptPanel);
    keptRow->setContentsMargins(0, 0, 0, 0);
    keptRow->setSpacing(12);
    m_keptText = screenLabel(QString(), ts::design::designFont(13), {}, m_keptPanel, Qt::AlignLeft);
    m_keptText->setObjectName(QStringLiteral("dataNoticeKeptAside"));
    // Selectable so that the user can copy the location of the old data out of the notice.
    m_keptText->setTextInteractionFlags(Qt::TextSelectableByMouse);
    keptRow->addWidget(m_keptText, 1);
    QPushButton* dismiss =
        noticeButton(QStringLiteral("Dismiss"), QStringLiteral("dataNotice.dismissKeptAside"), m_keptPanel);
    keptRow->addWidget(dismiss, 0, Qt::AlignVCenter);
    column->addWidget(m_keptPanel);

    m_notSavedPanel = new QWidget(this);
    auto* notSavedRow = new QHBoxLayout(m_notSavedPanel);
    notSavedRow->setContentsMargins(0, 0, 0, 0);
    notSavedRow->setSpacing(12);
    m_notSavedText = screenLabel(QString(), ts::design::designFont(13), {}, m_notSavedPanel, Qt::AlignLeft);
    m_notSavedText->setObjectName(QStringLiteral("dataNoticeNotSaved"));
    notSavedRow->addWidget(m_notSavedText, 1);
    QPushButton* dismissNotSaved =
        noticeButton(QStringLiteral("Dismiss"), QStringLiteral("dataNotice.dismissNotSaved"), m_notSavedPanel);
    notSavedRow->addWidget(dismissNotSaved, 0, Qt::AlignVCenter);
    column->addWidget(m_notSavedPanel);

    connect(m_tryAgain, &QPushButton::clicked, this, [this] {
        // An empty std::function throws when called, so each action is tested first; a button
        // without an action does nothing.
        if (m_actions.tryAgain) m_actions.tryAgain();
    });
    connect(m_restore, &QPushButton::clicked, this, [this] {
        // The top-level window is passed as parent, not the bar: the bar may be hidden by a
        // refresh while the sheet it opened is still in use.
        if (m_actions.restoreBackup) m_actions.restoreBackup(window());
    });
    connect(m_startFresh, &QPushButton::clicked, this, [this] {
        if (m_actions.startFresh) m_actions.startFresh(window());
    });
    // Dismissing doesn't hide the panel here. The bar only tells DataNotices, and the panel goes
    // at the next refresh that finds the text empty.
    connect(dismiss, &QPushButton::clicked, this, [this] { m_notices.dismissKeptAside(); });
    connect(dismissNotSaved, &QPushButton::clicked, this, [this] { m_notices.dismissNotSaved(); });
    // Connected before the first refresh(), so a change from here on is not missed.
    connect(&m_notices, &DataNotices::changed, this, &DataNoticeBar::refresh);
    refresh();
}

// Recomputes everything from DataNotices, so it can run at any time and in any state. With no
// lock, no kept-aside text and one unsaved store, only the third panel shows and the bar is
// needed; with all three empty the bar hides.
void DataNoticeBar::refresh() {
    const std::optional<DataNotices::Lock> lock = m_notices.lock();
    m_lockPanel->setVisible(lock.has_value());
    // Without a lock the text and buttons keep their last state, which nobody sees because their
    // panel is hidden. Try Again isn't switched here, so it shows with every lock.
    if (lock) {
        m_lockText->setText(DataNotices::lockText(*lock));
        m_restore->setVisible(DataNotices::offersRestore(*lock));
        m_startFresh->setVisible(DataNotices::offersStartFresh(*lock));
    }
    const QString kept = m_notices.keptAsideText();
    m_keptText->setText(kept);
    m_keptPanel->setVisible(!kept.isEmpty());
    const QString notSaved = m_notices.notSavedText();
    m_notSavedText->setText(notSaved);
    m_notSavedPanel->setVisible(!notSaved.isEmpty());
    const bool shown = lock || !kept.isEmpty() || !notSaved.isEmpty();
    // Set before the signal, so a slot that asks isNeeded() gets the new answer. It is kept apart
    // from isVisible(), which stays false while the parent is hidden.
    m_needed = shown;
    setVisible(shown);
    // Emitted on each refresh, even when the value is the same. The constructor's own refresh
    // emits before anyone can connect, so an owner must read isNeeded() once after creating the
    // bar.
    Q_EMIT needed(shown);
}

#include "moc_DataNoticeBar.cpp"
