/*
 * Paints the maker's mark and builds the scrolling page around it. CorvaneMark derives its
 * proportions from one size through metrics(), which both the shadow set up in the constructor and
 * the painting use. CorvaneMandateView creates its widgets once, in its constructor, with one row
 * for each entry of principles(). It hands its labels and row symbols to a DisplayScaler with
 * their base sizes instead of setting fonts itself.
 */
#include "Tessaly/Design/Screens/CorvaneMandateView.h"

#include "Tessaly/Design/DisplaySettingsManager.h"
#include "Tessaly/Design/Screens/DisplayScaler.h"
#include "Tessaly/Platform/CorvaneWebsite.h"

#include <QDesktopServices>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <cmath>

using namespace ts::design;

namespace Corvane {

// The list is built on the first call and lives until the program ends, so the returned reference
// stays valid. Its order is the order of the rows on the page, and each icon is a symbol name for
// SymbolLabel.
const QList<Principle>& principles() {
    static const QList<Principle> list{
        {QStringLiteral("lock.shield.fill"), QStringLiteral("Private by design"),
         QStringLiteral(
             "No account. Your records are encrypted on this device, and nothing you add is sent to Corvane.")},
        {QStringLiteral("cpu"), QStringLiteral("On-device intelligence first"),
         QStringLiteral("On-device and local models do the work. Cloud AI is optional, asks first, and masks personal "
                        "details.")},
        {QStringLiteral("hand.raised.fill"), QStringLiteral("You stay in control"),
         QStringLiteral("Agents suggest; you approve. Nothing is sent, scheduled or changed without your OK.")},
        {QStringLiteral("checkmark.seal.fill"), QStringLiteral("Verifiable, never invented"),
         QStringLiteral("Every suggestion shows the evidence behind it, and AI never invents facts about you or your "
                        "work.")},
        {QStringLiteral("accessibility"), QStringLiteral("Accessible to everyone"),
         QStringLiteral("Scalable text, screen reader support, adjustable display and plain language throughout.")},
        {QStringLiteral("square.on.square.dashed"), QStringLiteral("Independent apps, your choice"),
         QStringLiteral("Each Corvane app works on its own. Connect only the sources and apps you choose, and remove "
                        "them anytime.")},
    };
    return list;
}

}  // namespace Corvane

CorvaneMark::CorvaneMark(double size, QWidget* parent) : QWidget(parent), m_size(size) {
    setObjectName(QStringLiteral("CorvaneMark"));
    // The letter is painted, not a label's text, so assistive technologies need this name.
    setAccessibleName(QStringLiteral("Corvane"));
    // sizeHint() reads m_size, which the initialiser list has already set.
    setFixedSize(sizeHint());
    // For the page's mark of size 56 this gives a letter of 29.12, a corner radius of 14.56, a
    // shadow radius of 6.72 and an offset of 2.8.
    const Metrics m = metrics(size);
    auto* shadow = new QGraphicsDropShadowEffect(this);
    QColor shadowColor = secondColor();
    shadowColor.setAlphaF(0.35f);
    shadow->setColor(shadowColor);
    shadow->setBlurRadius(m.shadowRadius * 2);  // Qt's blur radius spans both sides
    shadow->setOffset(0, m.shadowOffset);
    // The widget takes ownership of the effect. The shadow is made from the painted pixels, so it
    // follows the rounded tile and not the widget's rectangle.
    setGraphicsEffect(shadow);
}

// The values are matched to the fields of Metrics by position, so reordering the struct means
// reordering them here.
CorvaneMark::Metrics CorvaneMark::metrics(double size) { return {0.52 * size, 0.26 * size, 0.12 * size, 0.05 * size}; }

QColor CorvaneMark::firstColor() { return QColor::fromRgbF(0.36f, 0.31f, 0.86f); }
QColor CorvaneMark::secondColor() { return QColor::fromRgbF(0.58f, 0.26f, 0.92f); }

QSize CorvaneMark::sizeHint() const {
    // Rounds to the nearest whole pixel, halves upwards: 56.4 gives 56 and 56.5 gives 57.
    const int side = int(std::lround(m_size));
    return {side, side};
}

void CorvaneMark::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const Metrics m = metrics(m_size);
    const QRectF r(0, 0, m_size, m_size);
    // The colours run along the diagonal, from the top left corner to the bottom right.
    QLinearGradient gradient(r.topLeft(), r.bottomRight());
    gradient.setColorAt(0, firstColor());
    gradient.setColorAt(1, secondColor());
    QPainterPath tile;
    tile.addRoundedRect(r, m.cornerRadius, m.cornerRadius);
    p.fillPath(tile, gradient);
    // The letter follows the tile's size and not the user's text size, since designFont() applies
    // no scale of its own.
    QFont font = designFont(m.letterSize, QFont::Black, FontDesign::rounded);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(r, Qt::AlignCenter, QStringLiteral("C"));
}

CorvaneMandateView::CorvaneMandateView(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("CorvaneMandateView"));
    setWindowTitle(QStringLiteral("About Corvane"));
    // As a child of the page, the scaler lives as long as the labels it is given.
    auto* scaler = new DisplayScaler(DisplaySettingsManager::shared(), this);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea;
    // The body takes the width of the viewport, so wrapped texts reflow when the window is
    // resized.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    scaler->layout(column, 12, QMarginsF(20, 20, 20, 20));
    // The body already has its layout here, as QScrollArea requires, and the scroll area becomes
    // its owner.
    scroll->setWidget(body);
    outer->addWidget(scroll);

    auto* title = plainLabel(QStringLiteral("About Corvane"));
    title->setObjectName(QStringLiteral("pageTitle"));
    scaler->font(title, 22, QFont::Bold);
    column->addWidget(title);

    // Introduction.
    auto* intro = new QWidget;
    auto* introRow = new QHBoxLayout(intro);
    introRow->setContentsMargins(0, 4, 0, 4);
    introRow->setSpacing(14);
    introRow->addWidget(new CorvaneMark(56));
    auto* names = new QVBoxLayout;
    names->setSpacing(4);
    auto* maker = plainLabel(QStringLiteral("Corvane LLC"));
    scaler->font(maker, 20, QFont::Bold);
    auto* byline = plainLabel(QStringLiteral("A Corvane LLC app"));
    setTextColor(byline, CorvaneMark::secondColor());
    scaler->font(byline, 12, QFont::Medium);
    // Equal stretches above and below keep the two lines centred beside the mark.
    names->addStretch(1);
    names->addWidget(maker);
    names->addWidget(byline);
    names->addStretch(1);
    // The stretch gives the names all the width the mark leaves.
    introRow->addLayout(names, 1);
    column->addWidget(intro);
    auto* mission =
        plainLabel(QStringLiteral("Corvane LLC builds privacy-first, AI-powered apps that help people work, "
                                  "learn and live better \u2014 with intelligence that runs on your device "
                                  "and decisions that stay yours."),
                   true);
    mission->setObjectName(QStringLiteral("mission"));
    scaler->font(mission, 17);
    column->addWidget(mission);

    // Commitments.
    auto* heading = plainLabel(QStringLiteral("Our commitments"), true);
    scaler->font(heading, 13, QFont::DemiBold);
    column->addSpacing(8);
    column->addWidget(heading);
    for (const auto& principle : Corvane::principles()) {
        auto* row = new QWidget;
        row->setObjectName(QStringLiteral("principle"));
        // The row carries title and detail as one name, such as "Private by design, No account.
        // …".
        row->setAccessibleName(principle.title + QStringLiteral(", ") + principle.detail);
        auto* h = new QHBoxLayout(row);
        h->setContentsMargins(0, 4, 0, 4);
        h->setSpacing(12);
        auto* icon = new SymbolLabel(principle.icon);
        icon->setColor(brandPrimary());
        scaler->symbol(icon, 20);
        // Aligned to the top, the symbol stays beside the title when the detail wraps over several
        // lines.
        h->addWidget(icon, 0, Qt::AlignTop);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        auto* t = plainLabel(principle.title);
        scaler->font(t, 15, QFont::DemiBold);
        auto* d = plainLabel(principle.detail, true);
        scaler->font(d, 12);
        texts->addWidget(t);
        texts->addWidget(d);
        h->addLayout(texts, 1);
        column->addWidget(row);
    }

    // The web site: its host name as the link text.
    const QUrl site = corvane::websiteURL();
    auto* link = new QPushButton(site.host());
    link->setObjectName(QStringLiteral("websiteLink"));
    link->setFlat(true);
    link->setCursor(Qt::PointingHandCursor);
    setTextColor(link, brandPrimary());
    // The button shows just the host, so the full address is given here.
    link->setToolTip(site.toString());
    // The address is captured by value because the local variable is gone by the time of a click.
    connect(link, &QPushButton::clicked, this, [site] { QDesktopServices::openUrl(site); });
    column->addSpacing(8);
    column->addWidget(link, 0, Qt::AlignLeft);
    auto* footer = plainLabel(QStringLiteral("Opens in your web browser. Tessaly sends nothing to this site."), true);
    scaler->font(footer, 12);
    column->addWidget(footer);
    // Takes up spare height, so on a tall window the content stays at the top.
    column->addStretch(1);
}

#include "moc_CorvaneMandateView.cpp"
