/*
 * Supplies the building blocks of the life screens: a painted score ring, scrolling pages of
 * carded sections, an empty state, a list as tall as its rows, clickable spots inside list rows,
 * dialog buttons, and a button that runs an asynchronous AI request. Most are assembled from
 * widgets created without a parent, which the layout they are added to then gives one.
 * AIRequestLine holds the only asynchronous flow: run starts a coroutine that must cope with the
 * widget being destroyed before the answer comes.
 */
#include "Tessaly/Life/Screens/LifeScreenParts.h"

#include "System/Foundation/Errors.h"
#include "Tessaly/Design/DesignSystem.h"
#include "Tessaly/Design/Screens/DisplayScaler.h"
#include "Tessaly/Navigation/ScreenLinks.h"

#include <QCoro/QCoroTask>
#include <QPointer>

#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

using namespace ts::design;

namespace life_ui {

QColor bandColor(LifeHub::Band band) {
    switch (band) {
    case LifeHub::Band::red: return systemRed();
    case LifeHub::Band::orange: return systemOrange();
    case LifeHub::Band::green: return systemGreen();
    }
    // Reached only by a value outside the three enumerators; the switch has no default, so
    // compilers that check enum switches can report a band without a case.
    return systemGray();
}

QColor namedColorOf(const QString& name, const QWidget* widget) { return namedColor(name, widget->palette()); }

// ---- ScoreRing ------------------------------------------------------------------------

ScoreRing::ScoreRing(double diameter, double lineWidth, QWidget* parent)
    : QWidget(parent),
      m_diameter(diameter),
      m_lineWidth(lineWidth),
      m_arc(brandPrimary()),
      m_numberFont(textStyleFont(TextStyle::headline, QFont::Bold)) {
    setAttribute(Qt::WA_TranslucentBackground);
    // The size is fixed from the diameter, rounded up: 70 gives 70 by 70 pixels, 70.5 gives 71 by
    // 71.
    setFixedSize(sizeHint());
}

void ScoreRing::setValue(int value) {
    // Clamping here keeps the painted sweep within one turn: 130 is stored as 100 and -5 as 0.
    m_value = std::clamp(value, 0, 100);
    update();
}

void ScoreRing::setText(const QString& text) {
    m_text = text;
    update();
}

// Until setText is called the ring shows its own value; afterwards the given text stays, even an
// empty one, whatever setValue does.
QString ScoreRing::text() const { return m_text.value_or(QString::number(m_value)); }

void ScoreRing::setArcColor(const QColor& color) {
    m_arc = color;
    update();
}

void ScoreRing::setTrackColor(const QColor& color) {
    m_track = color;
    update();
}

void ScoreRing::setNumberStyle(const QFont& font, const QColor& color) {
    m_numberFont = font;
    m_numberColor = color;
    update();
}

void ScoreRing::setCaption(const QString& caption, const QFont& font) {
    m_caption = caption;
    m_captionFont = font;
    update();
}

QSize ScoreRing::sizeHint() const {
    const int side = int(std::ceil(m_diameter));
    return {side, side};
}

void ScoreRing::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // A pen is centred on its path, so the circle is pulled in by half the line width to keep the
    // stroke inside the widget. With a diameter of 70 and a line of 7, the path runs from 3.5 to
    // 66.5 and the stroke reaches 0 and 70.
    const double inset = m_lineWidth / 2;
    const QRectF circle = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
    QColor track = m_track;
    // An unset track colour is worked out from the palette at each paint, so it follows a palette
    // change.
    if (!track.isValid()) {
        track = secondaryLabel(palette());
        track.setAlphaF(0.2f);
    }
    p.setPen(QPen(track, m_lineWidth, Qt::SolidLine, Qt::FlatCap));
    p.drawEllipse(circle);
    // At 0 only the track is drawn. A value of 25 gives a span of -1440 sixteenths, a clockwise
    // quarter turn, and 100 gives -5760, the full circle.
    if (m_value > 0) {
        p.setPen(QPen(m_arc, m_lineWidth, Qt::SolidLine, Qt::RoundCap));
        // From the top, clockwise (Qt counts sixteenths of a degree, anticlockwise).
        p.drawArc(circle, 90 * 16, -int(std::lround(m_value / 100.0 * 360 * 16)));
    }
    const QColor numberColor =
        m_numberColor.isValid() ? readableText(m_numberColor, palette()) : primaryLabel(palette());
    const QFontMetricsF number(m_numberFont);
    // Without a caption the number alone is centred in the widget.
    if (m_caption.isEmpty()) {
        p.setFont(m_numberFont);
        p.setPen(numberColor);
        p.drawText(QRectF(rect()), Qt::AlignCenter, text());
        return;
    }
    const QFontMetricsF caption(m_captionFont);
    // Number and caption are centred as one block: heights of 26 and 14 in a ring of 70 give a top
    // of 15, with the caption starting at 41.
    const double total = number.height() + caption.height();
    const double top = (height() - total) / 2;
    p.setFont(m_numberFont);
    p.setPen(numberColor);
    p.drawText(QRectF(0, top, width(), number.height()), Qt::AlignCenter, text());
    p.setFont(m_captionFont);
    p.setPen(secondaryLabel(palette()));
    p.drawText(QRectF(0, top + number.height(), width(), caption.height()), Qt::AlignCenter, m_caption);
}

// ---- ListSection ------------------------------------------------------------------------

ListSection::ListSection(const QString& header, const QString& footer, QWidget* parent) : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    if (!header.isEmpty()) {
        m_header = secondaryText(header, TextStyle::caption);
        m_header->setObjectName(QStringLiteral("sectionHeader"));
        m_header->setContentsMargins(14, 0, 14, 0);
        column->addWidget(m_header);
    }
    auto* card = new TSCard(12);
    // Rows go into the card's own layout, so the header and footer stay outside the card.
    m_rows = new QVBoxLayout(card);
    m_rows->setSpacing(10);
    column->addWidget(card);
    if (!footer.isEmpty()) {
        auto* note = secondaryText(footer, TextStyle::caption);
        note->setObjectName(QStringLiteral("sectionFooter"));
        note->setContentsMargins(14, 0, 14, 0);
        column->addWidget(note);
    }
}

void ListSection::addRow(QWidget* row) { m_rows->addWidget(row); }

// ---- ListPage ---------------------------------------------------------------------------

ListPage::ListPage(QWidget* parent) : QScrollArea(parent) {
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* body = new QWidget;
    body->setObjectName(QStringLiteral("listBody"));
    m_column = new QVBoxLayout(body);
    m_column->setContentsMargins(20, 12, 20, 20);
    m_column->setSpacing(18);
    // This stretch takes up the spare height and keeps the content at the top; add relies on it
    // staying the last item.
    m_column->addStretch();
    // The body gets its layout before setWidget, as QScrollArea requires for the content to show.
    // setWidget also turns on the body's background fill, so switching it off has to come
    // afterwards.
    setWidget(body);
    viewport()->setAutoFillBackground(false);
    body->setAutoFillBackground(false);
}

// Inserts just before the closing stretch: the first widget goes to index 0, the second to index
// 1, so widgets appear in the order they are added.
void ListPage::add(QWidget* widget) { m_column->insertWidget(m_column->count() - 1, widget); }

ListSection* ListPage::addSection(const QString& header, const QString& footer) {
    auto* section = new ListSection(header, footer);
    add(section);
    return section;
}

// ---- EmptyState -------------------------------------------------------------------------

EmptyState::EmptyState(const QString& symbol, const QString& title, const QString& description, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("emptyState"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 32, 24, 32);
    column->setSpacing(8);
    auto* icon = new SymbolLabel(symbol);
    icon->setPointSize(40);
    icon->setColor(secondaryLabel(palette()));
    column->addWidget(icon, 0, Qt::AlignHCenter);
    m_title = textLabel(title, TextStyle::title3, QFont::Bold);
    m_title->setObjectName(QStringLiteral("emptyTitle"));
    m_title->setAlignment(Qt::AlignHCenter);
    column->addWidget(m_title);
    m_description = secondaryText(description, TextStyle::subheadline);
    m_description->setObjectName(QStringLiteral("emptyDescription"));
    m_description->setAlignment(Qt::AlignHCenter);
    column->addWidget(m_description);
}

// The button is created on the first call and only relabelled after that. Callers get the same
// button each time, so connecting to its clicked signal after every call would add up connections.
QPushButton* EmptyState::setAction(const QString& text) {
    if (!m_action) {
        m_action = new QPushButton(literalText(text));
        m_action->setObjectName(QStringLiteral("emptyAction"));
        m_action->setDefault(true);
        // The cast holds because the constructor installs a QVBoxLayout; replacing that layout
        // type means changing this line too.
        static_cast<QVBoxLayout*>(layout())->addWidget(m_action, 0, Qt::AlignHCenter);
    } else {
        m_action->setText(literalText(text));
    }
    return m_action;
}

// ---- FitListView -----------------------------------------------------------------------

FitListView::FitListView(QWidget* parent) : QListView(parent) {
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameShape(QFrame::NoFrame);
    // The fixed vertical policy makes sizeHint the actual height in a layout, which is what lets
    // the list do without scroll bars.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    viewport()->setAutoFillBackground(false);
}

void FitListView::setModel(QAbstractItemModel* model) {
    QListView::setModel(model);
    // The parent layout keeps the old height until updateGeometry makes it ask for the hint again,
    // so each change in the rows has to trigger this.
    const auto grow = [this] { updateGeometry(); };
    connect(model, &QAbstractItemModel::modelReset, this, grow);
    connect(model, &QAbstractItemModel::rowsInserted, this, grow);
    connect(model, &QAbstractItemModel::rowsRemoved, this, grow);
    connect(model, &QAbstractItemModel::layoutChanged, this, grow);
    updateGeometry();
}

// Adds up the height of every row, so three rows of 40 with no frame give 120; without a model the
// height is just the frame. The cost grows with the row count, since no row is skipped.
QSize FitListView::sizeHint() const {
    int height = 0;
    if (model())
        for (int r = 0; r < model()->rowCount(rootIndex()); ++r) height += sizeHintForRow(r);
    return {QListView::sizeHint().width(), height + 2 * frameWidth()};
}

// ---- RowButtons --------------------------------------------------------------------------

RowButtons::RowButtons(QListView* list, Hit hit, Press press)
    : QObject(list), m_list(list), m_hit(std::move(hit)), m_press(std::move(press)) {
    // Mouse events of an item view arrive at its viewport, so the filter sits there. The list is
    // this object's parent, which ends the filter together with the list.
    list->viewport()->installEventFilter(this);
}

bool RowButtons::eventFilter(QObject*, QEvent* event) {
    const auto type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease && type != QEvent::MouseButtonDblClick)
        return false;
    auto* mouse = static_cast<QMouseEvent*>(event);
    const QPoint at = mouse->position().toPoint();
    const QModelIndex index = m_list->indexAt(at);
    if (!index.isValid() || mouse->button() != Qt::LeftButton) return false;
    // The row's rectangle and the point are both in viewport coordinates. The callback returns the
    // number of the button under the point, or a negative number to leave the event to the list.
    const int button = m_hit(index, m_list->visualRect(index), at);
    if (button < 0) return false;
    // The action runs on release, but the press and double click are swallowed too, so the list
    // does not select or activate the row. A double click ends in a second release and so counts
    // as two presses of the button.
    if (type == QEvent::MouseButtonRelease) m_press(index, button);
    return true;
}

// Only Cancel is connected here: a click on Save closes nothing until the caller connects the
// returned button. The column must already belong to the dialog, and cancel may be null when the
// caller has no use for that button.
QPushButton* addDialogButtons(QDialog* dialog, QVBoxLayout* column, const QString& saveText, QPushButton** cancel) {
    auto* buttons = new QDialogButtonBox;
    QPushButton* no = buttons->addButton(QDialogButtonBox::Cancel);
    no->setObjectName(QStringLiteral("cancel"));
    // An auto-default button takes over as default when focused; with that off, Return still means
    // Save while Cancel has the focus.
    no->setAutoDefault(false);
    QPushButton* save = buttons->addButton(saveText, QDialogButtonBox::AcceptRole);
    save->setObjectName(QStringLiteral("save"));
    QObject::connect(no, &QPushButton::clicked, dialog, &QDialog::reject);
    column->addWidget(buttons);
    // Made default once inside the dialog, so it is the dialog's main default that Return
    // comes back to after another button held the focus.
    save->setDefault(true);
    if (cancel) *cancel = no;
    return save;
}

QPushButton* addDialogDoneButton(QDialog* dialog, QVBoxLayout* column, const QString& text) {
    auto* buttons = new QDialogButtonBox;
    QPushButton* done = buttons->addButton(text, QDialogButtonBox::AcceptRole);
    done->setObjectName(QStringLiteral("done"));
    QObject::connect(done, &QPushButton::clicked, dialog, &QDialog::accept);
    column->addWidget(buttons);
    // Set after the box has joined the dialog's column, because a button's default state is tied
    // to the dialog it is in.
    done->setDefault(true);
    return done;
}

// ---- AIRequestLine ----------------------------------------------------------------------

AIRequestLine::AIRequestLine(const QString& symbol, const QString& text, QWidget* parent) : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    m_button = new QPushButton(symbolIcon(symbol, brandPrimary(), 18), literalText(text));
    m_button->setObjectName(QStringLiteral("aiRequest"));
    connect(m_button, &QPushButton::clicked, this, &AIRequestLine::start);
    row->addWidget(m_button);
    m_busy = new QProgressBar;
    m_busy->setObjectName(QStringLiteral("aiBusy"));
    // An empty range makes the bar an endless busy animation, as the request reports no progress.
    m_busy->setRange(0, 0);
    m_busy->setTextVisible(false);
    m_busy->setFixedSize(64, 6);
    m_busy->setAccessibleName(QStringLiteral("Working"));
    m_busy->hide();
    row->addWidget(m_busy);
    row->addStretch();
    // Kept so that placeTrailing can rearrange the row later.
    m_row = row;
    column->addLayout(row);
    auto* failure = new QHBoxLayout;
    m_error = plainTextLabel({}, TextStyle::caption);
    m_error->setObjectName(QStringLiteral("aiError"));
    setTextColor(m_error, systemRed());
    m_error->hide();
    failure->addWidget(m_error, 1);
    m_settings = new QPushButton(QStringLiteral("Open AI Settings"));
    m_settings->setObjectName(QStringLiteral("openAISettings"));
    m_settings->setFlat(true);
    m_settings->hide();
    connect(m_settings, &QPushButton::clicked, this,
            [] { ts::app::openScreenLink(QUrl(QStringLiteral("tessaly://ai-settings"))); });
    failure->addWidget(m_settings);
    column->addLayout(failure);
}

// Call this at most once: it takes the last item for the stretch, and after the first call the
// last item is the busy indicator.
void AIRequestLine::placeTrailing() {
    // The stretch moves in front of the button and its busy indicator.
    delete m_row->takeAt(m_row->count() - 1);
    m_row->insertStretch(0);
}

void AIRequestLine::setRequest(Request request, std::function<void(const QString&)> onAnswer) {
    m_request = std::move(request);
    m_onAnswer = std::move(onAnswer);
}

void AIRequestLine::setRunning(bool running) {
    m_running = running;
    m_button->setEnabled(!running);
    m_busy->setVisible(running);
}

void AIRequestLine::fail(const QString& message) {
    m_error->setText(message);
    m_error->show();
    // The wording of the message decides whether the settings button appears: one that contains
    // "AI Settings", in exactly that case, brings it up, while a plain timeout message does not.
    // Rewording such errors elsewhere affects this.
    m_settings->setVisible(message.contains(QLatin1String("AI Settings")));
}

void AIRequestLine::start() {
    if (m_request) run(m_request, m_onAnswer);
}

QAction* AIRequestLine::addMenuRequest(const QString& symbol, const QString& title, Request request,
                                       std::function<void(const QString&)> onAnswer) {
    // setMenu does not take ownership, so the menu is made a child of the button. Later calls add
    // to the same menu.
    if (!m_button->menu()) m_button->setMenu(new QMenu(m_button));
    QAction* item = m_button->menu()->addAction(symbolIcon(symbol, brandPrimary(), 16), literalText(title));
    connect(item, &QAction::triggered, this,
            [this, request = std::move(request), onAnswer = std::move(onAnswer)] { run(request, onAnswer); });
    return item;
}

// The button and the menu items all come through here, and m_running lets one request run at a
// time; a call during a run is dropped, not queued. The arguments are copies, so a setRequest in
// the meantime does not touch the request under way.
void AIRequestLine::run(Request request, std::function<void(const QString&)> onAnswer) {
    if (m_running || !request) return;
    m_error->hide();
    m_settings->hide();
    setRunning(true);
    // The lambda captures nothing on purpose: parameters are kept in the coroutine's frame, while
    // captures would die with the lambda object when run returns. The QPointer turns null if the
    // widget is destroyed during the wait, so it is checked before each use after the await.
    auto task = [](QPointer<AIRequestLine> self, Request request,
                   std::function<void(const QString&)> onAnswer) -> QCoro::Task<void> {
        try {
            // Called inside the try, so a request that throws before its first suspension is
            // reported like one that fails later.
            QCoro::Task<QString> pending = request();
            const QString answer = co_await std::move(pending);
            if (!self) co_return;
            // The line is idle again before the handler runs, so the handler may start another
            // request. An exception from the handler itself also lands in the catch below and is
            // shown as a failure.
            self->setRunning(false);
            if (onAnswer) onAnswer(answer);
        } catch (...) {
            const QString reason = ts::errorDescription(std::current_exception());
            if (!self) co_return;
            self->setRunning(false);
            self->fail(reason);
        }
        // Emitted after success and failure alike. The second check is needed because the handler
        // may have destroyed the line.
        if (self) Q_EMIT self->finished();
    };
    QCoro::connect(task(QPointer<AIRequestLine>(this), std::move(request), std::move(onAnswer)), this, [] {});
}

// ---- card -------------------------------------------------------------------------------

QWidget* card(QVBoxLayout** body, const QString& title) {
    auto* frame = new TSCard(16);
    auto* column = new QVBoxLayout(frame);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    if (!title.isEmpty()) column->addWidget(plainTextLabel(title, TextStyle::headline));
    *body = column;
    return frame;
}

// ---- labels -------------------------------------------------------------------------------

QLabel* textLabel(const QString& text, TextStyle style, QFont::Weight weight, const QColor& color) {
    QLabel* label = plainTextLabel(text, style, weight);
    // An invalid colour, such as a default QColor, leaves the label with the colour plainTextLabel
    // gave it.
    if (color.isValid()) setTextColor(label, color);
    return label;
}

QLabel* secondaryText(const QString& text, TextStyle style) {
    QLabel* label = plainTextLabel(text, style);
    setTextColor(label, secondaryLabel(label->palette()));
    return label;
}

}  // namespace life_ui

#include "moc_LifeScreenParts.cpp"
