/*
 * Shows the trips: a hub page, a dialog that makes a new trip, a page for one trip, and the window
 * that stacks these pages. TravelAgent is the store they share. An action calls it, and its
 * changed signal makes each open page read its trips again in refresh(), so the pages show copies
 * and do not edit them. New pages open through pushOver, which finds the window or hub around a
 * widget by its parents; a page must therefore be in its place before it opens another. Changes
 * made by the user are also recorded for undo with the trip's or item's id.
 */
#include "Tessaly/Travel/Screens/TravelViews.h"

#include "System/Foundation/Calendar.h"
#include "System/Foundation/Cancellation.h"
#include "System/Foundation/Errors.h"
#include "System/Foundation/Formatters.h"
#include "Tessaly/Design/Screens/AIResultSheet.h"
#include "Tessaly/Design/Screens/DateEditors.h"
#include "Tessaly/Design/Screens/PushedScreens.h"
#include "Tessaly/Design/Screens/ScreenWindow.h"
#include "Tessaly/Design/Screens/WindowUndo.h"
#include "Tessaly/Life/Screens/LifeHubViews.h"
#include "Tessaly/Life/Screens/LifeScreenParts.h"
#include "Tessaly/Navigation/ScreenLinks.h"

#include <QComboBox>
#include <QCoro/QCoroTask>
#include <QDateEdit>
#include <QFormLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QShortcut>
#include <QSpinBox>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <cerrno>
#include <clocale>
#include <cmath>
#include <cstdlib>

using ts::design::TextStyle;
using ts::design::textStyleFont;

namespace travel_ui {

QColor purposeColor(TripPurpose purpose) {
    switch (purpose) {
    case TripPurpose::business: return ts::design::systemBlue();
    case TripPurpose::conference: return ts::design::systemPurple();
    case TripPurpose::interview: return ts::design::systemIndigo();
    case TripPurpose::vacation: return ts::design::systemOrange();
    case TripPurpose::familyVisit: return ts::design::systemPink();
    case TripPurpose::relocation: return ts::design::systemTeal();
    case TripPurpose::other: break;
    }
    // Reached for `other` and for a number that is no TripPurpose. The switch has no default, so a
    // compiler can warn when a new purpose is not handled.
    return ts::design::systemGray();
}

QString purposeSymbol(TripPurpose purpose) { return QString::fromUtf8(ts::enumCase(purpose).symbol); }

QString dateRange(const Trip& trip, ts::DateStyle style) {
    return ts::Formatters::date(trip.startDate, style) + QStringLiteral(" — ") +
           ts::Formatters::date(trip.endDate, style);
}

}  // namespace travel_ui

namespace {

QLabel* styled(const QString& text, TextStyle style, QFont::Weight weight = QFont::Normal, const QColor& color = {}) {
    return life_ui::textLabel(text, style, weight, color);
}

// A card on the card background with 16-point corners, or tinted with a border.
class TravelCard : public QFrame {
public:
    // The padding of 16 belongs to the card itself. Layouts put into a card set their own margins
    // to 0, or the two would add up.
    explicit TravelCard(QColor tint = {}, QWidget* parent = nullptr) : QFrame(parent), m_tint(std::move(tint)) {
        setContentsMargins(16, 16, 16, 16);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // A pen of width 1 is centred on its path. Moved in by half a pixel, the border fills
        // whole pixels and is not cut off at the widget's edge.
        const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        if (!m_tint.isValid()) {
            p.setPen(Qt::NoPen);
            p.setBrush(ts::design::cardBackground(palette()));
        } else {
            QColor fill = m_tint, border = m_tint;
            fill.setAlphaF(0.08);
            border.setAlphaF(0.3);
            p.setPen(QPen(border, 1));
            p.setBrush(fill);
        }
        p.drawRoundedRect(r, 16, 16);
    }

private:
    QColor m_tint;
};

// Shows a screen over the one that opened it: in the travel window, else in the life hub.
void pushOver(QWidget* from, QWidget* screen, const QString& title) {
    // The travel window is asked first. A travel hub that was itself pushed into the life hub has
    // no TravelNavigation above it and so takes the second branch.
    if (TravelNavigation* nav = TravelNavigation::enclosing(from)) {
        nav->push(screen, title);
        return;
    }
    if (LifeHubView* hub = LifeHubView::enclosing(from)) {
        hub->push(screen, title);
        return;
    }
    // With neither around it the screen becomes a window of its own. Without Qt::Window it would
    // be a child drawn inside the other window; it deletes itself on closing because no stack of
    // pages does so. show() comes last since setParent hides a widget.
    screen->setParent(from ? from->window() : nullptr, Qt::Window);
    screen->setAttribute(Qt::WA_DeleteOnClose);
    screen->setWindowTitle(title);
    ts::design::closeWithKeys(screen);
    screen->show();
}

QListView* rowList(QAbstractItemModel* model, QAbstractItemDelegate* delegate, const QString& name) {
    auto* list = new life_ui::FitListView;
    list->setObjectName(name);
    list->setModel(model);
    list->setItemDelegate(delegate);
    // setItemDelegate does not take ownership, so the list is made the delegate's parent and
    // deletes it. The model is not owned here either: the callers create it with their page as
    // parent.
    delegate->setParent(list);
    list->setFrameShape(QFrame::NoFrame);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    return list;
}

}  // namespace

// ---- trip rows ----------------------------------------------------------------------------------

void TripListModel::setTrips(QList<Trip> trips, const QDateTime& now) {
    beginResetModel();
    m_trips = std::move(trips);
    // Kept so that the days of all rows count from one moment. They stay as they are until
    // setTrips is called with a later time.
    m_now = now;
    endResetModel();
}

int TripListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(m_trips.size()); }

QVariant TripListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_trips.size()) return {};
    const Trip& t = m_trips.at(index.row());
    switch (role) {
    case Qt::DisplayRole: return t.destination;
    case Qt::AccessibleTextRole:
        // The accessible text carries the dates, which are otherwise only painted. QString() gives
        // QVariant a plain string even where Qt's string builder is on.
        return QString(t.destination + QStringLiteral(", ") +
                       travel_ui::dateRange(t, ts::Formatters::dateStyle(ts::DatePlace::row)));
    case IdRole: return t.id;
    case DateRangeRole: return travel_ui::dateRange(t, ts::Formatters::dateStyle(ts::DatePlace::row));
    case PurposeRole: return int(t.purpose);
    case DaysRole: return t.daysUntilStart(m_now);
    default: return {};
    }
}

QSize TripRowDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const {
    // Two lines of text with 2 between them, or the symbol's 36 if that is more, and 16 for the
    // space above and below. Lines of 19 and 15 make 36, so the row is 52 high.
    const int lines = QFontMetrics(textStyleFont(TextStyle::subheadline, QFont::Medium)).height() +
                      QFontMetrics(textStyleFont(TextStyle::caption)).height() + 2;
    return {320, std::max(36, lines) + 8 + 8};
}

void TripRowDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    paintBackground(p, option, index);
    const ts::design::RowInk ink = PaintedRowDelegate::ink(option);
    const auto purpose = TripPurpose(index.data(TripListModel::PurposeRole).toInt());
    const int days = index.data(TripListModel::DaysRole).toInt();
    const QRect r = option.rect.adjusted(12, 4, -12, -4);
    // The view paints all rows with the same painter, so the pen, brush and font set here must be
    // put back for the next row.
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    ts::design::drawSymbol(*p, QRectF(r.left(), r.top(), 36, r.height()), travel_ui::purposeSymbol(purpose), 22,
                           ink.accent(travel_ui::purposeColor(purpose)));
    // The right edge left for the text. It starts at the row's edge and moves left when a badge is
    // drawn.
    int right = r.right();
    // Only a trip at least one day ahead has a badge; with 0 or less the text gets the whole
    // width.
    if (days >= 1) {
        const QFont badge = textStyleFont(TextStyle::caption, QFont::DemiBold);
        const QString text = QString::number(days) + u'd';
        const QFontMetrics fm(badge);
        // The badge is set against the right edge with 8 on each side of its text. With the edge
        // at 300 and a text 20 wide it starts at 264 and is 36 wide, and the title then ends at
        // 252.
        const QRect box(right - fm.horizontalAdvance(text) - 16, r.center().y() - fm.height() / 2 - 4,
                        fm.horizontalAdvance(text) + 16, fm.height() + 8);
        QColor fill = ink.accent(ts::design::systemBlue());
        fill.setAlphaF(0.1);
        p->setPen(Qt::NoPen);
        p->setBrush(fill);
        p->drawRoundedRect(box, 6, 6);
        p->setFont(badge);
        p->setPen(ink.accent(ts::design::systemBlue()));
        p->drawText(box, Qt::AlignCenter, text);
        right = box.left() - 12;
    }
    const QFont title = textStyleFont(TextStyle::subheadline, QFont::Medium);
    const QFont caption = textStyleFont(TextStyle::caption);
    const int left = r.left() + 36 + 12;
    // In a very narrow row the badge can begin left of the text, which would make the width
    // negative.
    const int width = std::max(0, right - left);
    const int h1 = QFontMetrics(title).height(), h2 = QFontMetrics(caption).height();
    // Centres both lines as one block: around a middle of 30, lines of 19 and 15 start at 12 and
    // at 33.
    const int top = r.center().y() - (h1 + 2 + h2) / 2;
    p->setFont(title);
    p->setPen(ink.primary());
    p->drawText(QRect(left, top, width, h1), Qt::AlignLeft | Qt::AlignVCenter,
                QFontMetrics(title).elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight, width));
    p->setFont(caption);
    p->setPen(ink.secondary());
    p->drawText(
        QRect(left, top + h1 + 2, width, h2), Qt::AlignLeft | Qt::AlignVCenter,
        QFontMetrics(caption).elidedText(index.data(TripListModel::DateRangeRole).toString(), Qt::ElideRight, width));
    p->restore();
}

// ---- the hub ------------------------------------------------------------------------------------

TravelHubView::TravelHubView(TravelAgent& travel, QWidget* parent) : QWidget(parent), m_travel(travel) {
    setObjectName(QStringLiteral("TravelHubView"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(16, 8, 16, 0);
    m_title = styled(QStringLiteral("Travel"), TextStyle::title, QFont::Bold);
    m_title->setObjectName(QStringLiteral("travelTitle"));
    bar->addWidget(m_title);
    bar->addStretch();
    m_add = new QPushButton;
    m_add->setObjectName(QStringLiteral("addTripButton"));
    m_add->setIcon(ts::design::symbolIcon(QStringLiteral("plus.circle.fill"), ts::design::systemBlue(), 28));
    m_add->setIconSize(QSize(28, 28));
    m_add->setFlat(true);
    m_add->setToolTip(
        QStringLiteral("New Trip (%1)").arg(QKeySequence(QKeySequence::New).toString(QKeySequence::NativeText)));
    m_add->setAccessibleName(QStringLiteral("New Trip"));
    bar->addWidget(m_add);
    outer->addLayout(bar);

    auto* page = new life_ui::ListPage;
    page->setObjectName(QStringLiteral("travelPage"));
    outer->addWidget(page, 1);

    m_active = new QPushButton;
    m_active->setObjectName(QStringLiteral("activeTripCard"));
    m_active->setFlat(true);
    m_active->setCursor(Qt::PointingHandCursor);
    auto* activeCard = new TravelCard(ts::design::systemGreen());
    auto* activeColumn = new QVBoxLayout(activeCard);
    activeColumn->setContentsMargins(0, 0, 0, 0);
    activeColumn->setSpacing(12);
    auto* heading = new QHBoxLayout;
    auto* plane = new ts::design::SymbolLabel(QStringLiteral("airplane.departure"));
    plane->setColor(ts::design::systemGreen());
    plane->setPointSize(14);
    heading->addWidget(plane);
    heading->addWidget(
        styled(QStringLiteral("Currently Traveling"), TextStyle::caption, QFont::DemiBold, ts::design::systemGreen()));
    heading->addStretch();
    activeColumn->addLayout(heading);
    m_activeDestination = styled({}, TextStyle::title2, QFont::Bold);
    m_activeDestination->setObjectName(QStringLiteral("activeTripDestination"));
    activeColumn->addWidget(m_activeDestination);
    m_activeFigures = life_ui::secondaryText({}, TextStyle::caption);
    m_activeFigures->setObjectName(QStringLiteral("activeTripFigures"));
    activeColumn->addWidget(m_activeFigures);
    auto* activeLayout = new QVBoxLayout(m_active);
    activeLayout->setContentsMargins(0, 0, 0, 0);
    activeLayout->addWidget(activeCard);
    // A click on a label has to reach the button underneath. findChildren sees only what is in the
    // card already, so this stays after the last label is added.
    for (QWidget* w : activeCard->findChildren<QWidget*>()) w->setAttribute(Qt::WA_TransparentForMouseEvents);
    // QPushButton works out its size from its own text and icon and not from a layout inside it;
    // without this height the card would be squeezed to that of an empty button.
    m_active->setMinimumHeight(activeCard->sizeHint().height());
    page->add(m_active);
    connect(m_active, &QPushButton::clicked, this, [this] {
        // The id is read at the click and not when connecting, so the card opens the trip that the
        // latest refresh put on it.
        if (!m_activeId.isNull()) openTrip(m_activeId);
    });

    // Builds one card with its heading and list. `model` and `list` are references to the member
    // pointers, which are set here and must be before refresh() uses them.
    auto listCard = [&](const QString& heading, bool secondary, TripListModel*& model, QListView*& list,
                        const QString& name) {
        auto* card = new TravelCard;
        card->setObjectName(name + QStringLiteral("Card"));
        auto* column = new QVBoxLayout(card);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(12);
        auto* label = styled(heading, TextStyle::headline, QFont::DemiBold);
        if (secondary) label->setForegroundRole(QPalette::PlaceholderText);
        column->addWidget(label);
        model = new TripListModel(this);
        list = rowList(model, new TripRowDelegate, name + QStringLiteral("List"));
        // The list paints no background of its own, so the card's shows through behind the rows.
        list->viewport()->setAutoFillBackground(false);
        column->addWidget(list);
        connect(list, &QListView::activated, this,
                [this](const QModelIndex& index) { openTrip(index.data(TripListModel::IdRole).toUuid()); });
        connect(list, &QListView::clicked, this,
                [this](const QModelIndex& index) { openTrip(index.data(TripListModel::IdRole).toUuid()); });
        page->add(card);
        return card;
    };
    m_upcomingCard =
        listCard(QStringLiteral("Upcoming"), false, m_upcomingModel, m_upcoming, QStringLiteral("upcoming"));
    m_pastCard = listCard(QStringLiteral("Past Trips"), true, m_pastModel, m_past, QStringLiteral("pastTrips"));

    auto* empty = new life_ui::EmptyState(QStringLiteral("airplane"), QStringLiteral("No trips planned"),
                                          QStringLiteral("Plan your next trip with AI-powered itineraries, packing "
                                                         "lists, and travel tips."));
    empty->setObjectName(QStringLiteral("travelEmptyState"));
    empty->setContentsMargins(40, 40, 40, 40);
    m_empty = empty;
    page->add(empty);

    connect(m_add, &QPushButton::clicked, this, [this] { showAddTrip(); });
    auto* add = new QShortcut(QKeySequence::New, this);
    // The shortcut works only while the focus is in this hub or in a widget inside it, and so
    // leaves the same keys to other screens of the window.
    add->setContext(Qt::WidgetWithChildrenShortcut);
    connect(add, &QShortcut::activated, this, [this] { showAddTrip(); });
    connect(&m_travel, &TravelAgent::changed, this, &TravelHubView::refresh);
    // The first fill; later ones come from the signal. It stands last because refresh() writes to
    // widgets made all through the constructor.
    refresh();
}

// Decided at each showing and not in the constructor, because the hub may get its place among the
// parents only after it has been built.
void TravelHubView::showEvent(QShowEvent* event) {
    // Pushed in the life hub, the hub's own title bar names the screen.
    m_title->setVisible(!LifeHubView::enclosing(this));
    QWidget::showEvent(event);
}

QStringList TravelHubView::activeCardLines() const { return {m_activeDestination->text(), m_activeFigures->text()}; }

void TravelHubView::refresh() {
    // Read once, so that the upcoming and the past list count their days from the same moment.
    const QDateTime now = m_travel.now();
    const std::optional<Trip> active = m_travel.activeTrip();
    m_active->setVisible(active.has_value());
    m_activeId = active ? active->id : QUuid();
    if (active) {
        m_activeDestination->setText(active->destination);
        QStringList figures{QString::number(active->itinerary.size()) + QStringLiteral(" activities"),
                            ts::Formatters::percent(active->packingProgress()) + QStringLiteral(" packed")};
        // A budget of 0 means that none was set, and the figure is left out. With a budget of 1000
        // and 250 spent, 750 are left; once more is spent than planned the figure is negative.
        if (active->budget > 0)
            figures << ts::Formatters::money(active->budget - active->totalSpent()) + QStringLiteral(" left");
        m_activeFigures->setText(figures.join(QStringLiteral("    ")));
        m_active->setAccessibleName(QStringLiteral("Currently Traveling: ") + active->destination);
    }
    const QList<Trip> upcoming = m_travel.upcomingTrips();
    m_upcomingCard->setVisible(!upcoming.isEmpty());
    // The active trip has a card of its own above, so it is not repeated in this list.
    QList<Trip> shown;
    for (const Trip& t : upcoming)
        if (!active || t.id != active->id) shown.append(t);
    m_upcomingModel->setTrips(shown, now);
    m_upcoming->setVisible(!shown.isEmpty());
    const QList<Trip> past = m_travel.pastTrips();
    m_pastCard->setVisible(!past.isEmpty());
    // At most the first five, in the order the store gives them.
    m_pastModel->setTrips(past.mid(0, 5), now);
    m_empty->setVisible(m_travel.trips().isEmpty());
    // The number of rows may have changed, so the layout has to ask the lists for their size
    // again.
    for (QListView* list : {m_upcoming, m_past}) list->updateGeometry();
}

// One sheet at a time: while one is open, a second call brings it to the front with what was typed
// and gives it back.
QDialog* TravelHubView::showAddTrip() {
    if (m_sheet) {
        m_sheet->raise();
        return m_sheet;
    }
    auto* sheet = new AddTripView(m_travel, this);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    m_sheet = sheet;
    // open() does not wait, so the caller gets the dialog while it is on screen.
    sheet->open();
    return sheet;
}

void TravelHubView::openTrip(const QUuid& id) {
    // The trip may have been removed since the row was filled; then no page opens.
    if (id.isNull() || !m_travel.trip(id)) return;
    pushOver(this, new TripDetailView(m_travel, id), QStringLiteral("Trip"));
}

// ---- New Trip ------------------------------------------------------------------------------------

double AddTripView::parseBudget(const QString& text) {
    // strtod skips leading spaces by itself, so they are refused here. What follows the number is
    // caught by the test of `end` below.
    if (text.isEmpty() || text.front().isSpace()) return 0;
    const QByteArray bytes = text.toUtf8();
    // strtod in the C locale: a point for decimals, an optional sign and exponent.
    locale_t c = newlocale(LC_NUMERIC_MASK, "C", locale_t(0));
    if (!c) return 0;
    char* end = nullptr;
    errno = 0;
    const double value = strtod_l(bytes.constData(), &end, c);
    freelocale(c);
    // The number must reach to the last byte. "1200.50" gives 1200.5, but "1,200" gives 0 because
    // reading stops at the comma. A sign is accepted: "-5" gives -5, which the pages treat as no
    // budget since they ask for more than 0.
    if (end != bytes.constData() + bytes.size()) return 0;
    // A number JSON cannot hold ("1e400", "inf", "nan") would stop the trips from saving.
    return std::isfinite(value) ? value : 0;
}

AddTripView::AddTripView(TravelAgent& travel, QWidget* parent)
    : QDialog(parent), m_travel(travel), m_opened(travel.now()) {
    setObjectName(QStringLiteral("AddTripView"));
    setWindowTitle(QStringLiteral("New Trip"));
    setWindowModality(Qt::WindowModal);
    auto* column = new QVBoxLayout(this);
    column->addWidget(styled(QStringLiteral("New Trip"), TextStyle::headline, QFont::DemiBold));
    // Adds a caption and an empty form below what is in the column already, so the order of the
    // calls is the order on screen.
    auto section = [&](const QString& title) {
        auto* label = life_ui::secondaryText(title, TextStyle::caption);
        column->addWidget(label);
        auto* form = new QFormLayout;
        column->addLayout(form);
        return form;
    };
    // trip() turns the chosen days into times in the same zone. With two different zones the day
    // shown and the day stored could differ.
    const QTimeZone zone = ts::Calendar::defaultTimeZone();
    const QDate opened = m_opened.toTimeZone(zone).date();

    QFormLayout* details = section(QStringLiteral("Trip Details"));
    m_destination = new QLineEdit;
    m_destination->setObjectName(QStringLiteral("destinationField"));
    m_destination->setPlaceholderText(QStringLiteral("Destination"));
    details->addRow(m_destination);
    m_start = new QDateEdit(opened);
    m_start->setObjectName(QStringLiteral("startPicker"));
    m_start->setCalendarPopup(true);
    ts::design::showAsLabels(m_start);
    details->addRow(QStringLiteral("Start"), m_start);
    // 604800 seconds are seven days of 24 hours: a dialog opened at noon on 3 March offers 10
    // March as the end.
    m_end = new QDateEdit(m_opened.addSecs(604800).toTimeZone(zone).date());
    m_end->setObjectName(QStringLiteral("endPicker"));
    m_end->setCalendarPopup(true);
    ts::design::showAsLabels(m_end);
    // Set by hand for the first day, because dateChanged is heard only once the user picks another
    // start.
    m_end->setMinimumDate(opened);
    details->addRow(QStringLiteral("End"), m_end);
    // The end offers no day before the start; moving the start keeps the end where it is
    // unless it would then lie before the start.
    connect(m_start, &QDateEdit::dateChanged, this, [this](QDate date) { m_end->setMinimumDate(date); });
    m_purpose = new QComboBox;
    m_purpose->setObjectName(QStringLiteral("purposePicker"));
    // Each entry carries its purpose as a number, which trip() reads back, so neither the order of
    // the entries nor their text matters.
    for (TripPurpose p : ts::allCases<TripPurpose>())
        m_purpose->addItem(ts::design::symbolIcon(travel_ui::purposeSymbol(p), travel_ui::purposeColor(p), 16),
                           ts::displayText(p), int(p));
    details->addRow(QStringLiteral("Purpose"), m_purpose);

    QFormLayout* money = section(QStringLiteral("Budget & Travelers"));
    m_budget = new QLineEdit;
    m_budget->setObjectName(QStringLiteral("budgetField"));
    m_budget->setPlaceholderText(QStringLiteral("Budget (optional)"));
    m_budget->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    money->addRow(m_budget);
    m_travelers = new QSpinBox;
    m_travelers->setObjectName(QStringLiteral("travelersStepper"));
    m_travelers->setRange(1, 20);
    m_travelers->setValue(1);
    // Written out for the starting value; the connection below hears only later changes.
    m_travelersLabel = new QLabel(QStringLiteral("Travelers: 1"));
    m_travelersLabel->setObjectName(QStringLiteral("travelersLabel"));
    m_travelersLabel->setBuddy(m_travelers);
    connect(m_travelers, &QSpinBox::valueChanged, this,
            [this](int n) { m_travelersLabel->setText(QStringLiteral("Travelers: ") + QString::number(n)); });
    money->addRow(m_travelersLabel, m_travelers);

    // The form this returns stays empty: only the caption is wanted, and the notes go straight
    // into the column over its full width.
    section(QStringLiteral("Notes"));
    m_notes = new QPlainTextEdit;
    m_notes->setObjectName(QStringLiteral("notesField"));
    m_notes->setPlaceholderText(QStringLiteral("Additional notes"));
    // Tab then moves on to the next field; otherwise it would be typed into the notes and hold the
    // keyboard there.
    m_notes->setTabChangesFocus(true);
    const int line = m_notes->fontMetrics().lineSpacing();
    // Between three and six lines of text with 12 for the frame: a line spacing of 18 gives 66 to
    // 120.
    m_notes->setMinimumHeight(line * 3 + 12);
    m_notes->setMaximumHeight(line * 6 + 12);
    column->addWidget(m_notes);

    m_create = life_ui::addDialogButtons(this, column, QStringLiteral("Create"), &m_cancel);
    m_create->setObjectName(QStringLiteral("createTripButton"));
    m_cancel->setObjectName(QStringLiteral("cancelTripButton"));
    // The destination starts empty and textChanged has not been emitted yet, so the button is
    // switched off by hand.
    m_create->setEnabled(false);
    connect(m_destination, &QLineEdit::textChanged, this,
            [this](const QString& text) { m_create->setEnabled(!text.isEmpty()); });
    connect(m_create, &QPushButton::clicked, this, &AddTripView::create);
    m_destination->setFocus();
    resize(460, 520);
}

Trip AddTripView::trip() const {
    // A trip runs from the start of its first day to the end of its last, in the user's zone.
    const QTimeZone zone = ts::Calendar::defaultTimeZone();
    Trip t;
    t.destination = m_destination->text();
    // Both days count in full: with the start and the end on 3 March, the trip still lasts from
    // the first to the last moment of that day.
    t.startDate = ts::Calendar::dateAt(m_start->date(), 0, 0, 0, zone);
    t.endDate = ts::Calendar::endOfDay(ts::Calendar::dateAt(m_end->date(), 0, 0, 0, zone), zone);
    t.purpose = TripPurpose(m_purpose->currentData().toInt());
    t.budget = parseBudget(m_budget->text());
    t.travelers = m_travelers->value();
    t.notes = m_notes->toPlainText();
    // The time at which the trip is made, not m_opened, which only sets the days first offered.
    t.createdAt = m_travel.now();
    return t;
}

void AddTripView::create() {
    // The same test as the one that enables the button, repeated so that no caller of create() can
    // store a trip without a destination.
    if (m_destination->text().isEmpty()) return;
    // Built once and kept for redo: the trip comes back with the same id, so a further undo finds
    // it again.
    const Trip made = trip();
    m_travel.addTrip(made);
    // Recorded with the parent and not with the dialog, which closes on the next line; the steps
    // to undo belong to the window that stays.
    ts::design::recordStoreChange(
        parentWidget(), QStringLiteral("New Trip"), m_travel,
        [id = made.id](TravelAgent& travel) { travel.removeTrip(id); },
        [made](TravelAgent& travel) { travel.addTrip(made); });
    accept();
}

// ---- AI action button ---------------------------------------------------------------------------

AIActionButton::AIActionButton(const QString& icon, const QString& title, const QColor& color, QWidget* parent)
    : QPushButton(title, parent), m_icon(icon), m_color(color) {
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize AIActionButton::sizeHint() const {
    // The 90 covers what paintEvent keeps free beside the title: 48 on the left for edge and
    // symbol, 40 on the right for edge and arrow. A title 120 wide asks for 210. The height
    // follows the larger of the text and 22.
    const QFontMetrics fm(textStyleFont(TextStyle::subheadline, QFont::Medium));
    return {fm.horizontalAdvance(text()) + 90, std::max(fm.height(), 22) + 24};
}

// Paints the whole button itself, so the states that a style would show are drawn here: disabled,
// pressed and focused. The clicks and keys are still those of QPushButton.
void AIActionButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor fill = m_color;
    // The strength of the fill tells the state: 0.04 when disabled, 0.08 at rest and 0.16 while
    // pressed.
    fill.setAlphaF(isEnabled() ? (isDown() ? 0.16 : 0.08) : 0.04);
    // The outline is the only sign of the keyboard focus, as the style's own focus frame is not
    // drawn.
    p.setPen(hasFocus() ? QPen(m_color, 1.5) : Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 12, 12);
    const QRect r = rect().adjusted(16, 0, -16, 0);
    ts::design::drawSymbol(p, QRectF(r.left(), r.top(), 22, r.height()), m_icon, 18,
                           isEnabled() ? m_color : palette().color(QPalette::PlaceholderText));
    p.setFont(textStyleFont(TextStyle::subheadline, QFont::Medium));
    p.setPen(palette().color(isEnabled() ? QPalette::WindowText : QPalette::PlaceholderText));
    // Starts 32 in, past the symbol of 22, and stops 24 before the right edge to leave room for
    // the arrow of 14. sizeHint counts on these numbers, so they change together.
    p.drawText(r.adjusted(32, 0, -24, 0), Qt::AlignLeft | Qt::AlignVCenter, text());
    ts::design::drawSymbol(p, QRectF(r.right() - 14, r.top(), 14, r.height()), QStringLiteral("chevron.right"), 12,
                           palette().color(QPalette::PlaceholderText));
}

// ---- packing and expense rows -------------------------------------------------------------------

void PackingListModel::setItems(QList<PackingItem> items) {
    // A reset makes the view forget its current row; TripDetailView::refresh notes it before and
    // sets it again afterwards.
    beginResetModel();
    m_items = std::move(items);
    endResetModel();
}

int PackingListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(m_items.size()); }

QVariant PackingListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_items.size()) return {};
    const PackingItem& item = m_items.at(index.row());
    switch (role) {
    case Qt::DisplayRole: return item.name;
    case Qt::AccessibleTextRole:
        // In the row the packed state is only a symbol and a line through the name, so it is put
        // into words for screen readers.
        return QString(item.name + (item.isPacked ? QStringLiteral(", packed") : QStringLiteral(", not packed")));
    case IdRole: return item.id;
    case PackedRole: return item.isPacked;
    case SymbolRole: return QString::fromUtf8(ts::enumCase(item.category).symbol);
    default: return {};
    }
}

void TravelExpenseModel::setExpenses(QList<TravelExpense> expenses) {
    beginResetModel();
    m_expenses = std::move(expenses);
    endResetModel();
}

int TravelExpenseModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_expenses.size());
}

QVariant TravelExpenseModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_expenses.size()) return {};
    const TravelExpense& e = m_expenses.at(index.row());
    switch (role) {
    case Qt::DisplayRole: return e.title;
    case SymbolRole: return QString::fromUtf8(ts::enumCase(e.category).symbol);
    // Formatted here, so that the delegate measures and draws the very same text.
    case AmountRole: return ts::Formatters::money(e.amount);
    default: return {};
    }
}

namespace {

// A packing row: the packed mark, the name (struck through when packed), the category symbol.
class PackingRowDelegate : public ts::design::PaintedRowDelegate {
public:
    using PaintedRowDelegate::PaintedRowDelegate;
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override {
        return {280, std::max(24, QFontMetrics(textStyleFont(TextStyle::subheadline)).height()) + 8};
    }
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        paintBackground(p, option, index);
        const ts::design::RowInk ink = PaintedRowDelegate::ink(option);
        const bool packed = index.data(PackingListModel::PackedRole).toBool();
        const QRect r = option.rect.adjusted(4, 2, -4, -2);
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        ts::design::drawSymbol(*p, QRectF(r.left(), r.top(), 22, r.height()),
                               packed ? QStringLiteral("checkmark.circle.fill") : QStringLiteral("circle"), 18,
                               packed ? ink.accent(ts::design::systemGreen()) : ink.secondary());
        QFont font = textStyleFont(TextStyle::subheadline);
        // Set before the name is measured, so that it is shortened with the font it is drawn in.
        font.setStrikeOut(packed);
        p->setFont(font);
        p->setPen(ink.primary());
        // 30 on the left clear the mark of 22, and 26 on the right clear the symbol of 18.
        // Together they are the 56 taken off for shortening: a row 300 wide inside its margins
        // leaves 244 for the name.
        p->drawText(r.adjusted(30, 0, -26, 0), Qt::AlignLeft | Qt::AlignVCenter,
                    QFontMetrics(font).elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight,
                                                  std::max(0, r.width() - 56)));
        ts::design::drawSymbol(*p, QRectF(r.right() - 18, r.top(), 18, r.height()),
                               index.data(PackingListModel::SymbolRole).toString(), 12, ink.secondary());
        p->restore();
    }
};

// An expense row: the category symbol, the title and the amount.
class ExpenseRowDelegate : public ts::design::PaintedRowDelegate {
public:
    using PaintedRowDelegate::PaintedRowDelegate;
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override {
        return {280, std::max(22, QFontMetrics(textStyleFont(TextStyle::subheadline)).height()) + 6};
    }
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        paintBackground(p, option, index);
        const ts::design::RowInk ink = PaintedRowDelegate::ink(option);
        const QRect r = option.rect.adjusted(4, 2, -4, -2);
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        ts::design::drawSymbol(*p, QRectF(r.left(), r.top(), 24, r.height()),
                               index.data(TravelExpenseModel::SymbolRole).toString(), 14, ink.secondary());
        const QFont amountFont = textStyleFont(TextStyle::subheadline, QFont::Medium);
        const QString amount = index.data(TravelExpenseModel::AmountRole).toString();
        // The amount is measured first and gets all the width it needs; the title is shortened to
        // the rest. In 300 with an amount of 60 the title has 300 - 44 - 60 = 196, where 44 is the
        // 32 for the symbol and a gap of 12.
        const int amountWidth = QFontMetrics(amountFont).horizontalAdvance(amount);
        p->setFont(amountFont);
        p->setPen(ink.primary());
        p->drawText(QRect(r.right() - amountWidth, r.top(), amountWidth, r.height()), Qt::AlignRight | Qt::AlignVCenter,
                    amount);
        const QFont title = textStyleFont(TextStyle::subheadline);
        p->setFont(title);
        p->drawText(r.adjusted(32, 0, -amountWidth - 12, 0), Qt::AlignLeft | Qt::AlignVCenter,
                    QFontMetrics(title).elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight,
                                                   std::max(0, r.width() - 44 - amountWidth)));
        p->restore();
    }
};

// One factory for all trip pages, made at the first use. An empty function means that none has
// been set, which openTripPrep tests for.
TripDetailView::PrepFactory& prepFactory() {
    static TripDetailView::PrepFactory factory;
    return factory;
}

// The layout has no margins because the card brings its own padding. It is a QVBoxLayout, and the
// casts of layout() in the constructor below rely on that. The card is handed back so that it can
// be made and laid out in one expression.
QWidget* column(QWidget* card, int spacing = 8) {
    auto* layout = new QVBoxLayout(card);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return card;
}

}  // namespace

// ---- a trip's page --------------------------------------------------------------------------------

void TripDetailView::setTripPrepFactory(PrepFactory factory) { prepFactory() = std::move(factory); }

TripDetailView::TripDetailView(TravelAgent& travel, const QUuid& tripId, QWidget* parent)
    : QWidget(parent), m_travel(travel) {
    setObjectName(QStringLiteral("TripDetailView"));
    // An id the store does not know leaves m_trip as a default trip; TravelHubView::openTrip
    // checks the id before it makes a page.
    if (std::optional<Trip> t = travel.trip(tripId)) m_trip = *t;
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* page = new life_ui::ListPage;
    outer->addWidget(page);

    auto* header = column(new TravelCard);
    header->setObjectName(QStringLiteral("tripHeaderCard"));
    auto* purposeLine = new QHBoxLayout;
    m_purposeSymbol = new QLabel;
    m_purposeSymbol->setObjectName(QStringLiteral("tripPurposeSymbol"));
    purposeLine->addWidget(m_purposeSymbol);
    m_purpose = life_ui::secondaryText({}, TextStyle::caption);
    m_purpose->setObjectName(QStringLiteral("tripPurpose"));
    purposeLine->addWidget(m_purpose);
    purposeLine->addStretch();
    m_spent = styled({}, TextStyle::caption, QFont::DemiBold);
    m_spent->setObjectName(QStringLiteral("tripSpent"));
    purposeLine->addWidget(m_spent);
    static_cast<QVBoxLayout*>(header->layout())->addLayout(purposeLine);
    m_destination = styled({}, TextStyle::title, QFont::Bold);
    m_destination->setObjectName(QStringLiteral("tripDestination"));
    header->layout()->addWidget(m_destination);
    m_dates = life_ui::secondaryText({}, TextStyle::subheadline);
    m_dates->setObjectName(QStringLiteral("tripDates"));
    header->layout()->addWidget(m_dates);
    page->add(header);

    m_prep = new QPushButton(
        ts::design::symbolIcon(QStringLiteral("checklist"), palette().color(QPalette::HighlightedText), 18),
        ts::design::literalText(QStringLiteral("Trip Prep: countdown, passport check & daily budget")));
    m_prep->setObjectName(QStringLiteral("tripPrepButton"));
    m_prep->setDefault(false);
    m_prep->setStyleSheet(
        QStringLiteral("QPushButton#tripPrepButton { background: palette(highlight); color: "
                       "palette(highlighted-text); border-radius: 8px; padding: 8px; }"));
    connect(m_prep, &QPushButton::clicked, this, &TripDetailView::openTripPrep);
    page->add(m_prep);

    auto* helpBox = new QWidget;
    auto* help = new QVBoxLayout(helpBox);
    help->setContentsMargins(0, 0, 0, 0);
    help->setSpacing(8);
    m_itinerary =
        new AIActionButton(QStringLiteral("sparkles"), QStringLiteral("Generate Itinerary"), ts::design::systemBlue());
    m_itinerary->setObjectName(QStringLiteral("generateItineraryButton"));
    m_packing = new AIActionButton(QStringLiteral("bag.fill"), QStringLiteral("Generate Packing List"),
                                   ts::design::systemOrange());
    m_packing->setObjectName(QStringLiteral("generatePackingButton"));
    m_tips =
        new AIActionButton(QStringLiteral("lightbulb.fill"), QStringLiteral("Travel Tips"), ts::design::systemGreen());
    m_tips->setObjectName(QStringLiteral("travelTipsButton"));
    for (AIActionButton* b : {m_itinerary, m_packing, m_tips}) help->addWidget(b);
    m_busy = new QProgressBar;
    m_busy->setObjectName(QStringLiteral("travelHelpBusy"));
    // Equal limits turn a QProgressBar into a moving busy sign; how long an answer takes is not
    // known.
    m_busy->setRange(0, 0);
    m_busy->setMaximumHeight(6);
    m_busy->setTextVisible(false);
    m_busy->hide();
    help->addWidget(m_busy);
    m_error = styled({}, TextStyle::caption, QFont::Normal, ts::design::systemRed());
    m_error->setObjectName(QStringLiteral("travelHelpError"));
    // Takes no room until a request fails; ask() hides it again when the next one starts.
    m_error->hide();
    help->addWidget(m_error);
    page->add(helpBox);
    connect(m_itinerary, &QPushButton::clicked, this, [this] { ask(Help::itinerary); });
    connect(m_packing, &QPushButton::clicked, this, [this] { ask(Help::packing); });
    connect(m_tips, &QPushButton::clicked, this, [this] { ask(Help::tips); });

    m_packingCard = column(new TravelCard);
    m_packingCard->setObjectName(QStringLiteral("packingCard"));
    auto* packingHead = new QHBoxLayout;
    packingHead->addWidget(styled(QStringLiteral("Packing List"), TextStyle::headline, QFont::DemiBold));
    packingHead->addStretch();
    m_packingPercent = styled({}, TextStyle::subheadline, QFont::Normal, ts::design::systemOrange());
    m_packingPercent->setObjectName(QStringLiteral("packingPercent"));
    packingHead->addWidget(m_packingPercent);
    static_cast<QVBoxLayout*>(m_packingCard->layout())->addLayout(packingHead);
    m_packingBar = new QProgressBar;
    m_packingBar->setObjectName(QStringLiteral("packingProgress"));
    m_packingBar->setRange(0, 1000);
    m_packingBar->setTextVisible(false);
    m_packingBar->setMaximumHeight(6);
    QPalette bar = m_packingBar->palette();
    bar.setColor(QPalette::Highlight, ts::design::systemOrange());
    m_packingBar->setPalette(bar);
    m_packingCard->layout()->addWidget(m_packingBar);
    m_packingModel = new PackingListModel(this);
    m_packingList = rowList(m_packingModel, new PackingRowDelegate, QStringLiteral("packingList"));
    m_packingList->viewport()->setAutoFillBackground(false);
    connect(m_packingList, &QListView::clicked, this, [this](const QModelIndex& index) { togglePacking(index.row()); });
    auto* space = new QShortcut(QKeySequence(Qt::Key_Space), m_packingList);
    // Only while the list itself has the focus: elsewhere on the page Space has to go on pressing
    // buttons. Without a current row the row is -1, which togglePacking ignores.
    space->setContext(Qt::WidgetShortcut);
    connect(space, &QShortcut::activated, this, [this] { togglePacking(m_packingList->currentIndex().row()); });
    m_packingCard->layout()->addWidget(m_packingList);
    page->add(m_packingCard);

    m_expensesCard = column(new TravelCard);
    m_expensesCard->setObjectName(QStringLiteral("expensesCard"));
    auto* expenseHead = new QHBoxLayout;
    expenseHead->addWidget(styled(QStringLiteral("Expenses"), TextStyle::headline, QFont::DemiBold));
    expenseHead->addStretch();
    m_total = styled({}, TextStyle::body, QFont::DemiBold);
    m_total->setObjectName(QStringLiteral("expensesTotal"));
    expenseHead->addWidget(m_total);
    static_cast<QVBoxLayout*>(m_expensesCard->layout())->addLayout(expenseHead);
    m_expenseModel = new TravelExpenseModel(this);
    m_expenseList = rowList(m_expenseModel, new ExpenseRowDelegate, QStringLiteral("expenseList"));
    m_expenseList->viewport()->setAutoFillBackground(false);
    m_expensesCard->layout()->addWidget(m_expenseList);
    page->add(m_expensesCard);

    connect(&m_travel, &TravelAgent::changed, this, &TripDetailView::refresh);
    refresh();
}

void TripDetailView::refresh() {
    // If the trip is gone from the store, for example when adding it was undone, the page goes on
    // showing the last copy.
    if (std::optional<Trip> t = m_travel.trip(m_trip.id)) m_trip = *t;
    const Trip& t = m_trip;
    const QColor tint = travel_ui::purposeColor(t.purpose);
    m_purposeSymbol->setPixmap(ts::design::symbolIcon(travel_ui::purposeSymbol(t.purpose), tint, 16).pixmap(16, 16));
    m_purpose->setText(ts::displayText(t.purpose));
    // Without a budget there is nothing to compare the spending with; the total is still shown on
    // the expenses card.
    m_spent->setVisible(t.budget > 0);
    if (t.budget > 0)
        m_spent->setText(ts::Formatters::money(t.totalSpent()) + QStringLiteral(" / ") +
                         ts::Formatters::money(t.budget));
    m_destination->setText(t.destination);
    m_dates->setText(travel_ui::dateRange(t, ts::Formatters::dateStyle(ts::DatePlace::row)));
    m_packingCard->setVisible(!t.packingList.isEmpty());
    m_packingPercent->setText(ts::Formatters::percent(t.packingProgress()));
    // The bar counts in thousandths: a progress of 0.375 is 375 of 1000, so that one item in a
    // long list still moves it.
    m_packingBar->setValue(int(std::lround(t.packingProgress() * 1000)));
    // The current row is noted before the model is reset and set again after it, so that the
    // keyboard can go on from the same place after each toggle. If the list has become shorter
    // than that, no row is current.
    const int current = m_packingList->currentIndex().row();
    m_packingModel->setItems(t.packingList);
    if (current >= 0 && current < m_packingModel->rowCount())
        m_packingList->setCurrentIndex(m_packingModel->index(current));
    m_expensesCard->setVisible(!t.expenses.isEmpty());
    m_total->setText(ts::Formatters::money(t.totalSpent()));
    m_expenseModel->setExpenses(t.expenses);
    for (QListView* list : {m_packingList, m_expenseList}) list->updateGeometry();
}

void TripDetailView::togglePacking(int row) {
    if (row < 0 || row >= m_trip.packingList.size()) return;
    // The ids and the state are copied before the store is called: its changed signal leads to
    // refresh(), which replaces m_trip and the list read from here.
    const QUuid item = m_trip.packingList.at(row).id;
    const QUuid tripId = m_trip.id;
    const bool packed = m_trip.packingList.at(row).isPacked;
    m_travel.togglePackingItem(item, tripId);
    // Toggling twice restores the state, so one function serves for both undo and redo. It goes by
    // id, since the row of an item can change in the meantime.
    auto flip = [item, tripId](TravelAgent& travel) { travel.togglePackingItem(item, tripId); };
    // `packed` is the state before the click, so a packed item gives "Unpack Item".
    ts::design::recordStoreChange(this, packed ? QStringLiteral("Unpack Item") : QStringLiteral("Pack Item"), m_travel,
                                  flip, flip);
}

void TripDetailView::openTripPrep() {
    if (const PrepFactory& make = prepFactory()) {
        // The factory may also give no screen for a trip; the dialog below then opens just as if
        // no factory were set.
        if (QWidget* screen = make(m_trip)) {
            pushOver(this, screen, QStringLiteral("Trip Prep"));
            return;
        }
    }
    // open() at the end does not wait, so the dialog lives on after this method and deletes itself
    // when closed.
    auto* sheet = new QDialog(this);
    sheet->setObjectName(QStringLiteral("tripPrepUnavailable"));
    sheet->setWindowTitle(QStringLiteral("Trip Prep"));
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(sheet);
    layout->addWidget(styled(QStringLiteral("Trip Prep"), TextStyle::headline, QFont::DemiBold));
    layout->addWidget(
        life_ui::secondaryText(QStringLiteral("Trip preparation is not available yet."), TextStyle::body));
    life_ui::addDialogDoneButton(sheet, layout, QStringLiteral("Done"));
    sheet->open();
}

void TripDetailView::ask(Help help) {
    // One request at a time, shown while it runs; a failure says why.
    if (m_asking) return;
    m_asking = true;
    for (AIActionButton* b : {m_itinerary, m_packing, m_tips}) b->setEnabled(false);
    m_busy->show();
    m_error->hide();
    // The lambda captures nothing and takes all it needs as parameters. A coroutine keeps copies
    // of its parameters, while captures would live in `run`, which is gone once ask() returns and
    // the answer is still awaited.
    auto run = [](QPointer<TripDetailView> self, TravelAgent* travel, Trip trip, Help help) -> QCoro::Task<void> {
        QString answer;
        std::optional<QString> failure;
        try {
            // The three kinds of request give the same type of task, so a single co_await and a
            // single set of handlers serve them all.
            QCoro::Task<QString> request;
            if (help == Help::itinerary)
                request = travel->generateItinerary(trip);
            else if (help == Help::packing)
                request = travel->generatePackingList(trip);
            else
                request = travel->generateTravelTips(trip);
            answer = co_await std::move(request);
        } catch (const ts::CancelledError&) {
            // A cancelled request is a failure without words: the empty text keeps the answer
            // sheet from opening, and the error line stays hidden.
            failure = QString();
        } catch (...) {
            failure = ts::errorDescription(std::current_exception());
        }
        // The page may have been closed during the wait; the pointer is then null, and nothing of
        // the page is touched before this test.
        if (!self) co_return;
        // The page is made ready again before success and failure part ways, so the buttons come
        // back in either case.
        self->m_asking = false;
        for (AIActionButton* b : {self->m_itinerary, self->m_packing, self->m_tips}) b->setEnabled(true);
        self->m_busy->hide();
        if (failure) {
            self->m_error->setText(*failure);
            self->m_error->setVisible(!failure->isEmpty());
            co_return;
        }
        const QString title = help == Help::itinerary ? QStringLiteral("AI Itinerary")
                              : help == Help::packing ? QStringLiteral("AI Packing List")
                                                      : QStringLiteral("Travel Tips");
        self->m_answer = AIResultSheet::present(title, answer, self);
    };
    // The coroutine does all the work itself, so nothing is left to do at its end. It gets the
    // trip as it is now; a change made during the wait does not reach the request.
    QCoro::connect(run(QPointer<TripDetailView>(this), &m_travel, m_trip, help), this, [] {});
}

// ---- the travel window ---------------------------------------------------------------------------

TravelNavigation::TravelNavigation(TravelAgent& travel, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("TravelNavigation"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_stack = new QStackedWidget;
    layout->addWidget(m_stack);
    // The hub is the page at the bottom of the stack and is not counted in m_pushed, so going back
    // cannot remove it.
    m_hub = new TravelHubView(travel);
    m_stack->addWidget(m_hub);
}

// Every pushed page brings its own back button. All of them lead to back(), which takes away the
// topmost page.
void TravelNavigation::push(QWidget* screen, const QString& title) {
    QPushButton* back = ts::design::pushScreenPage(m_stack, m_pushed, screen, title, QStringLiteral("Travel"));
    connect(back, &QPushButton::clicked, this, &TravelNavigation::back);
}

void TravelNavigation::back() { ts::design::popScreenPage(m_stack, m_pushed); }

QWidget* TravelNavigation::topScreen() const {
    QWidget* top = ts::design::topScreenPage(m_pushed);
    // With no page pushed the hub is on top, so the result is not null.
    return top ? top : m_hub;
}

TravelNavigation* TravelNavigation::enclosing(const QWidget* widget) {
    // Begins at the parent, so a TravelNavigation does not find itself, and the nearest one
    // outwards wins. parentWidget() also leads from a dialog to its owner, so this works from a
    // sheet too. A null widget gives null.
    for (QWidget* w = widget ? widget->parentWidget() : nullptr; w; w = w->parentWidget())
        if (auto* nav = qobject_cast<TravelNavigation*>(w)) return nav;
    return nullptr;
}

TravelNavigation* openTravel(QWidget* parent, bool newTrip) {
    auto* nav = ts::design::screenWindow<TravelNavigation>(parent, QStringLiteral("Travel"));
    if (!nav) return nullptr;
    // Made only when the window has no undo stack yet, so that calling this again does not throw
    // away steps that can still be undone.
    if (QWidget* window = nav->window(); !ts::design::undoStack(window)) ts::design::makeUndoStack(window);
    // Comes after the undo stack is there, because creating a trip records a step in it.
    if (newTrip) nav->hub()->showAddTrip();
    return nav;
}

void registerTravelLinks(QWidget* root) {
    // The handler stays registered and may be called after the root widget is gone; QPointer then
    // gives null and not a dangling pointer.
    QPointer<QWidget> guard(root);
    ts::app::registerScreenLink(QStringLiteral("travel"), [guard](const QUrl& url) {
        // Splitting "/new" at the slashes gives an empty part and then "new", so part 1 is the
        // first word of the path. An empty path or any other word opens the window without the New
        // Trip sheet.
        const QString path = url.path().section(u'/', 1, 1);
        openTravel(guard, path == u"new");
    });
}

#include "moc_TravelViews.cpp"
