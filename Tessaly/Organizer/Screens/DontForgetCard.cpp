/*
 * Gathers what needs attention today from several stores into one read-only list, with a footer of
 * buttons that open related screens. The constructor fills in missing stores, builds the layout
 * and connects the change signals to refresh(), which recomputes the rows and footer links from
 * scratch. Showing the card also asks the list store to apply its resets. The screens opened here
 * work on the same stores as the card.
 */
#include "Tessaly/Organizer/Screens/DontForgetCard.h"

#include "Tessaly/Design/DesignSystem.h"
#include "Tessaly/Organizer/ChoreStore.h"
#include "Tessaly/Organizer/DontForget.h"
#include "Tessaly/Organizer/ListStore.h"
#include "Tessaly/Organizer/MedicationStore.h"
#include "Tessaly/Organizer/RenewalStore.h"
#include "Tessaly/Organizer/Screens/BrainDumpSheet.h"
#include "Tessaly/Organizer/Screens/HouseholdScreenParts.h"
#include "Tessaly/Organizer/Screens/ListsViews.h"
#include "Tessaly/Organizer/Screens/ThingsViews.h"
#include "Tessaly/Organizer/ThingStore.h"
#include "Tessaly/Secretary/SecretaryManager.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

using namespace ts::design;

// With nothing given, the other constructor falls back to the shared stores and the current time.
DontForgetCard::DontForgetCard() : DontForgetCard(Stores()) {}

DontForgetCard::DontForgetCard(Stores stores, QWidget* parent) : QFrame(parent), m_stores(std::move(stores)) {
    setObjectName(QStringLiteral("DontForgetCard"));
    // Empty entries are filled in before anything else, since the connections, refresh() and the
    // open methods use these pointers without a null check. The clock may stay empty, because
    // now() covers that case.
    if (!m_stores.secretary) m_stores.secretary = &SecretaryManager::shared();
    if (!m_stores.lists) m_stores.lists = &ListStore::shared();
    if (!m_stores.chores) m_stores.chores = &ChoreStore::shared();
    if (!m_stores.renewals) m_stores.renewals = &RenewalStore::shared();
    if (!m_stores.meds) m_stores.meds = &MedicationStore::shared();
    if (!m_stores.things) m_stores.things = &ThingStore::shared();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 14, 16, 14);
    column->setSpacing(10);

    auto* header = new QHBoxLayout;
    auto* icon = new SymbolLabel(QStringLiteral("brain.head.profile"));
    icon->setPointSize(20);
    icon->setColor(brandPrimary());
    header->addWidget(icon);
    header->addWidget(life_ui::textLabel(QStringLiteral("Don't forget"), TextStyle::headline, QFont::DemiBold), 1);
    auto* dump = new QPushButton(symbolIcon(QStringLiteral("square.and.pencil"), textOnFill(brandPrimary())),
                                 QStringLiteral("Brain Dump"));
    dump->setObjectName(QStringLiteral("brainDumpButton"));
    connect(dump, &QPushButton::clicked, this, [this] { openBrainDump(); });
    header->addWidget(dump);
    column->addLayout(header);

    m_empty = life_ui::secondaryText(
        QStringLiteral("Nothing pressing today. Empty your head into Brain Dump whenever something comes up."),
        TextStyle::subheadline);
    m_empty->setObjectName(QStringLiteral("dontForgetEmpty"));
    column->addWidget(m_empty);
    m_rows = new HouseholdRowsModel(this);
    m_list = household_ui::makeRowList(m_rows, QStringLiteral("dontForgetRows"), QStringLiteral("Don't forget"));
    // The rows are only for reading: they have no press handler and can't be selected.
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    column->addWidget(m_list);

    m_footer = new QHBoxLayout;
    auto* where =
        new QPushButton(symbolIcon(QStringLiteral("magnifyingglass"), brandPrimary()), QStringLiteral("Where is it?"));
    where->setObjectName(QStringLiteral("whereIsIt"));
    connect(where, &QPushButton::clicked, this, [this] { openThings(); });
    m_footer->addWidget(where);
    m_footer->addStretch();
    column->addLayout(m_footer);

    // The thing store has no connection because refresh() reads nothing from it; it is only passed
    // on to the "Where is it?" screen.
    const auto redraw = [this] { refresh(); };
    connect(m_stores.secretary, &SecretaryManager::changed, this, redraw);
    connect(m_stores.lists, &ListStore::changed, this, redraw);
    connect(m_stores.chores, &ChoreStore::changed, this, redraw);
    connect(m_stores.meds, &MedicationStore::changed, this, redraw);
    connect(m_stores.renewals, &RenewalStore::changed, this, redraw);
    refresh();
}

QDateTime DontForgetCard::now() const { return m_stores.clock ? m_stores.clock() : QDateTime::currentDateTimeUtc(); }

// Runs each time the card is shown, not just the first time. Both resets get the same time, so
// they agree on what day it is.
void DontForgetCard::showEvent(QShowEvent* event) {
    QFrame::showEvent(event);
    const QDateTime at = now();
    m_stores.lists->applyDailyResets(at);
    m_stores.lists->applyPeriodicResets(at);
}

void DontForgetCard::paintEvent(QPaintEvent* event) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor tint = brandPrimary();
    // The tint is 8 percent opaque, so what lies behind the card shows through.
    tint.setAlphaF(0.08);
    QPainterPath path;
    // Moving the edges in by half a pixel keeps the smoothed outline inside the widget: a card of
    // 300 by 120 fills 299 by 119, starting at (0.5, 0.5).
    path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 14, 14);
    p.fillPath(path, tint);
    QFrame::paintEvent(event);
}

// Medication rows are worked out separately and handed to DontForget::rows(), which returns the
// finished list in the order it is shown.
void DontForgetCard::refresh() {
    const QDateTime at = now();
    const DontForgetInput input = DontForget::makeInput(at, m_stores.secretary, m_stores.chores, m_stores.renewals);
    const QList<DontForgetRow> rows =
        DontForget::rows(input, DontForget::medicationRows(m_stores.meds->meds(), m_stores.meds->logs(), at));
    QList<HouseholdRow> shown;
    // The id combines the text with the row's position, so two rows with the same text still
    // differ: "Call" as the first and third row is hashed as "Call0" and "Call2". A row that moves
    // therefore gets a new id.
    for (const DontForgetRow& row : rows)
        shown.append({QUuid::createUuidV5(QUuid(), row.text + QString::number(shown.size())),
                      row.text,
                      {},
                      row.symbol,
                      row.color,
                      false,
                      false});
    m_rows->setRows(shown);
    // Exactly one of the hint and the list is visible at a time.
    m_empty->setVisible(rows.isEmpty());
    m_list->setVisible(!rows.isEmpty());

    // Deleting a widget also takes it out of its layout, which leaves "Where is it?" and the
    // stretch. The list has to be cleared straight after, or footerTexts() would read deleted
    // buttons.
    qDeleteAll(m_footerLinks);
    m_footerLinks.clear();
    // Serves as both the number in the object name and the place in the layout. Two links become
    // dailyList.0 and dailyList.1 at places 0 and 1, which moves "Where is it?" to place 2.
    int at_ = 0;
    for (const DontForget::FooterLink& link : DontForget::footerLinks(m_stores.lists->lists())) {
        auto* button = new QPushButton(symbolIcon(link.icon, brandPrimary()), link.text);
        button->setObjectName(QStringLiteral("dailyList.%1").arg(at_));
        connect(button, &QPushButton::clicked, this, [this, id = link.listID] { openList(id); });
        m_footer->insertWidget(at_++, button);
        m_footerLinks.append(button);
    }
}

// Reads the model, so it gives the titles as last set by refresh(), in display order.
QStringList DontForgetCard::rowTexts() const {
    QStringList out;
    for (const HouseholdRow& row : m_rows->rows()) out << row.title;
    return out;
}

QStringList DontForgetCard::footerTexts() const {
    QStringList out;
    // The cast holds because refresh() puts only push buttons in this list. "Where is it?" isn't
    // among them.
    for (QWidget* link : m_footerLinks) out << static_cast<QPushButton*>(link)->text();
    return out;
}

BrainDumpSheet* DontForgetCard::openBrainDump() {
    auto* sheet = new BrainDumpSheet(m_stores.secretary, m_stores.clock, window());
    sheet->open();
    return sheet;
}

// The id is part of the window's name, so different lists get separate windows, while opening the
// same list again brings its existing window forward.
ListDetailView* DontForgetCard::openList(const QUuid& id) {
    ListStore* lists = m_stores.lists;
    // The function runs only when a new window is made. It captures the store pointer and not the
    // card, so it doesn't depend on the card's members.
    QDialog* window = household_ui::openScreenWindow(
        this, QStringLiteral("listWindow.") + id.toString(QUuid::WithoutBraces), QStringLiteral("List"),
        [id, lists] { return static_cast<QWidget*>(new ListDetailView(id, lists)); });
    auto* view = window->findChild<ListDetailView*>();
    // A reused window brings back the same view, and the unique connection stops a second
    // identical one from being added on each call.
    connect(view, &ListDetailView::backRequested, window, &QDialog::close, Qt::UniqueConnection);
    return view;
}

ThingsView* DontForgetCard::openThings() {
    ThingStore* things = m_stores.things;
    Clock clock = m_stores.clock;
    // The name is the one openThings() in HouseholdLinks.cpp uses, so under the same top-level
    // window both share one window. If it is already open, the store and clock given here aren't
    // used.
    QDialog* window = household_ui::openScreenWindow(
        this, QStringLiteral("thingsWindow"), QStringLiteral("Where Is It?"),
        [things, clock] { return static_cast<QWidget*>(new ThingsView(things, clock)); });
    return window->findChild<ThingsView*>();
}
