/*
 * Offers one button that either opens the PDF application or leads to the web site. The choice
 * rests on whether the desktop has a handler for the application's scheme, and it isn't stored:
 * isInstalled() asks again for the label, at each showing and at each click. The links themselves
 * go through companion::open(), so a test opener set there steers this card too.
 */
#include "Tessaly/Platform/Screens/ParchlyPDFHandoffCard.h"

#include "Tessaly/Design/DesignSystem.h"
#include "Tessaly/Design/Screens/DesignWidgets.h"
#include "Tessaly/Platform/CorvaneWebsite.h"
#include "Tessaly/Platform/Screens/CompanionLinks.h"
#include "Tessaly/Platform/Screens/FormFields.h"
#include "Tessaly/Platform/Screens/ScreenText.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

ParchlyPDFHandoffCard::ParchlyPDFHandoffCard(const QString& reason, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("ParchlyPDFHandoffCard"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 4, 0, 4);
    row->setSpacing(12);
    auto* symbol = new ts::design::SymbolLabel(QStringLiteral("doc.text.magnifyingglass"), this);
    symbol->setPointSize(26);
    symbol->setFixedWidth(32);
    // Given as a function of the rectangle, so the colours run from top to bottom of whatever area
    // is drawn.
    symbol->setGradient([](const QRectF& r) {
        QLinearGradient g(r.topLeft(), r.bottomLeft());
        g.setColorAt(0, ts::design::systemRed());
        g.setColorAt(1, QColor(255, 149, 0));
        return g;
    });
    row->addWidget(symbol, 0, Qt::AlignTop);
    auto* column = new QVBoxLayout;
    column->setSpacing(6);
    column->addWidget(
        screenLabel(QStringLiteral("ParchlyPDF"), ts::design::designFont(14, QFont::Bold), {}, this, Qt::AlignLeft));
    column->addWidget(footerLabel(reason, this));
    m_button = new QPushButton(this);
    m_button->setObjectName(QStringLiteral("parchlyPDFButton"));
    m_button->setFont(ts::design::designFont(12, QFont::Bold));
    column->addWidget(m_button, 0, Qt::AlignLeft);
    row->addLayout(column, 1);
    // Joins name and reason, so a screen reader announces the card as a whole.
    setAccessibleName(QStringLiteral("ParchlyPDF: ") + reason);
    // Asked again at the click: the application may have come or gone meanwhile.
    connect(m_button, &QPushButton::clicked, this, [this] {
        if (isInstalled())
            companion::open(QUrl(QStringLiteral("parchlypdf://library")));
        else
            companion::open(corvane::websiteURL());
        // Brings the label in line with what the click found, for example from "Get" to "Open"
        // after an installation.
        refresh();
    });
    refresh();
}

// Outside tests only the scheme counts, so this answer also holds for the "library" link opened on
// a click. The query runs on the calling thread, which waits for it.
bool ParchlyPDFHandoffCard::isInstalled() { return companion::canOpen(QUrl(QStringLiteral("parchlypdf://home"))); }

// The application may be installed or removed while the card is hidden, so the label is renewed at
// each showing.
void ParchlyPDFHandoffCard::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    refresh();
}

void ParchlyPDFHandoffCard::refresh() {
    m_button->setText(isInstalled() ? QStringLiteral("Open ParchlyPDF") : QStringLiteral("Get ParchlyPDF"));
}

#include "moc_ParchlyPDFHandoffCard.cpp"
