/*
 * Shows the keyring's state in a tool bar that appears only while there is something to say. The
 * constructor builds the row once, then refresh() runs at each change of the activity object and
 * whenever setRefusalToldElsewhere() is called. Try Again goes straight to the activity object;
 * the bar itself changes only when that reports a new state.
 */
#include "Tessaly/Platform/Screens/KeychainNoticeBar.h"

#include "System/Keychain/KeychainActivity.h"
#include "Tessaly/Design/DesignSystem.h"
#include "Tessaly/Design/Screens/DesignWidgets.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

KeychainNoticeBar::KeychainNoticeBar(ts::KeychainActivity& activity, QWidget* parent)
    : QToolBar(QStringLiteral("Keyring"), parent), m_activity(activity) {
    setObjectName(QStringLiteral("keychainNotice"));
    setMovable(false);
    setFloatable(false);
    toggleViewAction()->setVisible(false);  // not one the user hides from a menu

    auto* row = new QWidget(this);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(12, 6, 12, 6);
    layout->setSpacing(10);
    m_symbol = new QLabel(row);
    layout->addWidget(m_symbol);
    m_text = new QLabel(row);
    m_text->setObjectName(QStringLiteral("keychainNoticeText"));
    m_text->setTextFormat(Qt::PlainText);
    m_text->setWordWrap(true);
    m_text->setFont(ts::design::designFont(13));
    m_text->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    layout->addWidget(m_text, 1);
    m_tryAgain = new QPushButton(QStringLiteral("Try Again"), row);
    m_tryAgain->setObjectName(QStringLiteral("keychainTryAgain"));
    connect(m_tryAgain, &QPushButton::clicked, &m_activity, &ts::KeychainActivity::retry);
    layout->addWidget(m_tryAgain);
    addWidget(row);

    connect(&m_activity, &ts::KeychainActivity::changed, this, &KeychainNoticeBar::refresh);
    refresh();
}

// Gives the label's text even while the bar is hidden: the last notice shown, or an empty string
// if there was none yet.
QString KeychainNoticeBar::text() const { return m_text->text(); }

// Refreshes at once, so a refusal already on show disappears when another notice takes it over,
// and comes back when that one ends.
void KeychainNoticeBar::setRefusalToldElsewhere(bool told) {
    m_refusalToldElsewhere = told;
    refresh();
}

void KeychainNoticeBar::refresh() {
    using State = ts::KeychainActivity::State;
    const State state = m_activity.state();
    const bool refused = state == State::refused;
    // Waiting always shows. A refusal shows only if nobody else tells it: refused with the flag
    // set gives false, refused without it gives true.
    const bool shown = state == State::waiting || (refused && !m_refusalToldElsewhere);
    m_tryAgain->setVisible(refused);
    setVisible(shown);
    // A hidden bar (the usual start) draws nothing: its symbol is drawn when it shows.
    if (!shown) return;
    m_text->setText(m_activity.notice());
    const QColor tint = refused ? ts::design::systemOrange() : ts::design::secondaryLabel(palette());
    m_symbol->setPixmap(
        ts::design::symbolIcon(refused ? QStringLiteral("exclamationmark.triangle.fill") : QStringLiteral("key.fill"),
                               tint, 18)
            .pixmap(18, 18));
}

#include "moc_KeychainNoticeBar.cpp"
