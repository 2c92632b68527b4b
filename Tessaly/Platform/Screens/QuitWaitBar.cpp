/*
 * Builds a fixed tool bar that stays hidden until a quit has to wait. QuitWait's waitingChanged
 * signal carries the number of changes to showWaiting(), which sets the text and shows the bar,
 * while the button runs the function handed in by the owner.
 */
#include "Tessaly/Platform/Screens/QuitWaitBar.h"

#include "Tessaly/Design/DesignSystem.h"
#include "Tessaly/Design/Screens/DesignWidgets.h"
#include "Tessaly/Platform/QuitWait.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

QuitWaitBar::QuitWaitBar(QuitWait& wait, std::function<void()> quitNow, QWidget* parent)
    : QToolBar(QStringLiteral("Quitting"), parent) {
    setObjectName(QStringLiteral("quitWaitNotice"));
    setMovable(false);
    setFloatable(false);
    // A main window offers this action in its tool bar menu; hidden, it gives the user no way to
    // switch the bar on or off there.
    toggleViewAction()->setVisible(false);

    auto* row = new QWidget(this);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(12, 6, 12, 6);
    layout->setSpacing(10);
    // The symbol is drawn when the bar first shows, so a start draws none for a hidden bar.
    m_symbol = new QLabel(row);
    m_symbol->setFixedSize(18, 18);
    layout->addWidget(m_symbol);
    m_text = new QLabel(row);
    m_text->setObjectName(QStringLiteral("quitWaitText"));
    m_text->setTextFormat(Qt::PlainText);
    m_text->setWordWrap(true);
    m_text->setFont(ts::design::designFont(13));
    m_text->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    layout->addWidget(m_text, 1);
    m_quitNow = new QPushButton(QStringLiteral("Quit Without Saving"), row);
    m_quitNow->setObjectName(QStringLiteral("quitWithoutSaving"));
    connect(m_quitNow, &QPushButton::clicked, this, [quitNow = std::move(quitNow)] {
        // Calling an empty std::function would throw, so a bar made without one has a button that
        // does nothing.
        if (quitNow) quitNow();
    });
    layout->addWidget(m_quitNow);
    addWidget(row);

    connect(&wait, &QuitWait::waitingChanged, this, &QuitWaitBar::showWaiting);
    hide();
}

void QuitWaitBar::showWaiting(int changes) {
    // True only the first time; later calls just change the text.
    if (m_symbol->pixmap().isNull())
        m_symbol->setPixmap(
            ts::design::symbolIcon(QStringLiteral("key.fill"), ts::design::secondaryLabel(palette()), 18)
                .pixmap(18, 18));
    m_text->setText(QuitWait::waitingText(changes));
    show();
}

QString QuitWaitBar::text() const { return m_text->text(); }

#include "moc_QuitWaitBar.cpp"
