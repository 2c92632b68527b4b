/*
 * Builds the quick capture dialog and the two sheets it opens: one that shows what was read from a
 * sentence, and one that offers ready-made sentences. Typed text goes from the field through
 * parse() to the capture service. When the service has a result, a copy goes to the result sheet,
 * where Create executes it and records an undo and redo pair. The service is shared state: its
 * processing flag and the history model drive refresh(), which sets the button, the busy row and
 * the recent card. Requests run as coroutines that may finish after the dialog is gone, so each
 * checks a guarded pointer before touching a member. Two delegates paint the list rows, and their
 * size hints must agree with their paint code.
 */
#include "Tessaly/Capture/Screens/QuickCaptureViews.h"

#include "System/Foundation/Errors.h"
#include "System/Foundation/Formatters.h"
#include "System/Foundation/Text.h"
#include "Tessaly/Capture/QuickCaptureModels.h"
#include "Tessaly/Capture/QuickCaptureService.h"
#include "Tessaly/Design/Screens/DesignWidgets.h"
#include "Tessaly/Design/Screens/WindowUndo.h"
#include "Tessaly/Navigation/ScreenLinks.h"
#include "Tessaly/Platform/TSAppLogger.h"
#include "Tessaly/Secretary/Screens/SecretaryDashboardView.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStringListModel>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

using namespace ts::design;

namespace {

// A panel filled with one colour, with rounded corners.
class RoundedPanel : public QWidget {
public:
    // The fill is a function rather than a colour, so a panel given &cardBackground works out its
    // colour from the current palette at each paint. It is called without a check, so it must not
    // be empty.
    RoundedPanel(std::function<QColor(const QPalette&)> fill, double radius, QWidget* parent = nullptr)
        : QWidget(parent), m_fill(std::move(fill)), m_radius(radius) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), m_radius, m_radius);
        painter.fillPath(path, m_fill(palette()));
    }

private:
    std::function<QColor(const QPalette&)> m_fill;
    double m_radius;
};

// The button is made without a parent; it gets one when the layout it was put in is added to the
// sheet's column.
QPushButton* textButton(const QString& text, const QString& name) {
    auto* button = new QPushButton(literalText(text));
    button->setObjectName(name);
    button->setFlat(true);
    return button;
}

// A sheet's top line: the cancel button, then the title in the middle.
void addSheetTitle(QVBoxLayout* column, const QString& title, QPushButton* cancel) {
    // Takes whichever button closes the sheet; QuickCaptureView passes its Done button here.
    auto* bar = new QHBoxLayout;
    bar->addWidget(cancel);
    bar->addStretch();
    QLabel* heading = plainTextLabel(title, TextStyle::headline, QFont::DemiBold);
    heading->setObjectName(QStringLiteral("sheetTitle"));
    heading->setWordWrap(false);
    bar->addWidget(heading);
    bar->addStretch();
    // Balances the button on the left so that the title sits in the middle of the sheet and not of
    // the space left over. With a 60 pixel button, the two stretches share what remains between 60
    // pixels on either side.
    bar->addSpacing(cancel->sizeHint().width());
    column->addLayout(bar);
}

void fillGroupedBackground(QWidget* sheet) {
    sheet->setAutoFillBackground(true);
    QPalette pal = sheet->palette();
    // The colour is derived from the sheet's own palette at the time of the call and then stored
    // there as its Window colour.
    pal.setColor(QPalette::Window, groupedBackground(pal));
    sheet->setPalette(pal);
}

// The word with its first letter in upper case: "Created: " and the like.
QString upperFirstWords(const QString& text) { return ParsedResultView::capitalized(text); }

}  // namespace

// ---- QuickChip ------------------------------------------------------------------------------

QuickChip::QuickChip(const QString& text, const QString& icon, std::function<void()> action, QWidget* parent)
    : QAbstractButton(parent), m_icon(icon) {
    // The caption lives in the base class; sizeHint() and paintEvent() both read it back through
    // text().
    setText(text);
    setAccessibleName(text);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    // The action moves into the connection, so the chip keeps no member for it. An empty action
    // makes a click do nothing.
    connect(this, &QAbstractButton::clicked, this, [action = std::move(action)] {
        if (action) action();
    });
}

// The width is a 12 margin, a square symbol as high as the font, a gap of 4, the caption and
// another 12. With a font height of 15 and a caption 80 wide, that gives 123 by 31. paintEvent()
// uses the same numbers, so change them together.
QSize QuickChip::sizeHint() const {
    const QFontMetrics metrics(textStyleFont(TextStyle::caption));
    return {12 + metrics.height() + 4 + metrics.horizontalAdvance(text()) + 12, metrics.height() + 16};
}

void QuickChip::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    // The radius is capped at half the side, so a chip less than 40 high gets fully round ends.
    path.addRoundedRect(QRectF(rect()), 20, 20);
    painter.fillPath(path, isDown() ? secondaryBackground(palette()) : cardBackground(palette()));
    const QFont font = textStyleFont(TextStyle::caption);
    const QFontMetrics metrics(font);
    const QColor ink = primaryLabel(palette());
    const QRectF iconBox(12, 0, metrics.height(), height());
    drawSymbol(painter, iconBox, m_icon, metrics.height(), ink);
    painter.setFont(font);
    painter.setPen(ink);
    // The 16 taken off is the gap of 4 plus the right margin of 12. For a chip 123 wide with a 15
    // pixel symbol, the box ends at 27, the text starts at 31 and has 123 - 27 - 16 = 80 pixels,
    // just the caption's width.
    painter.drawText(QRectF(iconBox.right() + 4, 0, width() - iconBox.right() - 16, height()),
                     Qt::AlignLeft | Qt::AlignVCenter, text());
    // The chip paints itself completely, so it must also show keyboard focus. The ring is inset by
    // 1 because a pen 2 wide reaches 1 pixel to each side of its path and would be cut off at the
    // edge.
    if (hasFocus()) {
        painter.setPen(QPen(ts::design::withAlpha(brandPrimary(), 0.6), 2));
        painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 20, 20);
    }
}

// ---- DetailRow ------------------------------------------------------------------------------

DetailRow::DetailRow(const QString& label, const QString& value, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("detailRow"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    m_label = plainTextLabel(label, TextStyle::caption);
    m_label->setObjectName(QStringLiteral("detailLabel"));
    // A fixed width lines up the values of all rows in a card, whatever the length of their
    // labels.
    m_label->setFixedWidth(70);
    QPalette pal = m_label->palette();
    pal.setColor(QPalette::WindowText, secondaryLabel(pal));
    m_label->setPalette(pal);
    m_value = plainTextLabel(value, TextStyle::subheadline);
    m_value->setObjectName(QStringLiteral("detailValue"));
    m_value->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Top alignment keeps the label beside the first line when the value wraps over several.
    row->addWidget(m_label, 0, Qt::AlignTop);
    row->addWidget(m_value, 1, Qt::AlignTop);
}

QString DetailRow::label() const { return m_label->text(); }
QString DetailRow::value() const { return m_value->text(); }

// ---- ParsedResultView -----------------------------------------------------------------------

QString ParsedResultView::capitalized(const QString& text) { return ts::capitalizedWords(text); }

// A null service means the shared one. The sheet keeps a reference, so the service must outlive
// it. The parsed capture is the sheet's own, so a later parse does not change what is shown or
// created here.
ParsedResultView::ParsedResultView(ParsedCapture parsed, QuickCaptureService* service, QWidget* parent)
    : QDialog(parent), m_parsed(std::move(parsed)), m_service(service ? *service : QuickCaptureService::shared()) {
    setObjectName(QStringLiteral("ParsedResultView"));
    setWindowTitle(QStringLiteral("Parsed Result"));
    fillGroupedBackground(this);
    resize(440, 560);
    // One colour per kind of capture, used for the header tint, the symbol and the Create button.
    const QColor kind = namedColor(capture::colorName(m_parsed.type), palette());
    const QString label = ts::displayText(m_parsed.type);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 12, 16, 16);
    column->setSpacing(20);
    QPushButton* cancel = textButton(QStringLiteral("Cancel"), QStringLiteral("cancel"));
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    addSheetTitle(column, QStringLiteral("Parsed Result"), cancel);

    auto* header = new RoundedPanel([kind](const QPalette&) { return ts::design::withAlpha(kind, 0.1); }, 16);
    header->setObjectName(QStringLiteral("kindHeader"));
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(16, 16, 16, 16);
    auto* symbol = new SymbolLabel(ts::symbolName(m_parsed.type));
    symbol->setObjectName(QStringLiteral("kindSymbol"));
    symbol->setPointSize(22);
    symbol->setColor(kind);
    QLabel* kindLabel = plainTextLabel(label, TextStyle::title2, QFont::Bold);
    kindLabel->setObjectName(QStringLiteral("kindLabel"));
    headerRow->addWidget(symbol);
    headerRow->addWidget(kindLabel, 1);
    column->addWidget(header);

    auto* card = new RoundedPanel(&cardBackground, 16);
    card->setObjectName(QStringLiteral("fieldCard"));
    auto* fields = new QVBoxLayout(card);
    fields->setContentsMargins(16, 16, 16, 16);
    fields->setSpacing(12);
    // Title, Priority and Category have a row in any case. Date, Details and People get one only
    // when the capture has them, so a card holds from three to six rows.
    fields->addWidget(new DetailRow(QStringLiteral("Title"), m_parsed.title));
    if (m_parsed.date)
        fields->addWidget(
            new DetailRow(QStringLiteral("Date"),
                          ts::Formatters::dateTime(*m_parsed.date, ts::Formatters::dateStyle(ts::DatePlace::row),
                                                   ts::TimeStyle::Short)));
    fields->addWidget(new DetailRow(QStringLiteral("Priority"), capitalized(m_parsed.priority)));
    fields->addWidget(new DetailRow(QStringLiteral("Category"), capitalized(m_parsed.category)));
    if (m_parsed.details) fields->addWidget(new DetailRow(QStringLiteral("Details"), *m_parsed.details));
    if (!m_parsed.people.isEmpty())
        fields->addWidget(new DetailRow(QStringLiteral("People"), m_parsed.people.join(QStringLiteral(", "))));
    column->addWidget(card);
    column->addStretch();

    m_create = new QPushButton(symbolIcon(QStringLiteral("checkmark.circle.fill"), Qt::white, 18),
                               literalText(QStringLiteral("Create ") + label));
    m_create->setObjectName(QStringLiteral("create"));
    // Return presses Create, unless another button of the dialog that takes the default role has
    // the focus.
    m_create->setDefault(true);
    m_create->setMinimumHeight(44);
    QFont semibold = m_create->font();
    semibold.setWeight(QFont::DemiBold);
    m_create->setFont(semibold);
    QPalette createPalette = m_create->palette();
    createPalette.setColor(QPalette::Button, kind);
    createPalette.setColor(QPalette::ButtonText, Qt::white);
    m_create->setPalette(createPalette);
    // The style sheet draws the rounded background. name() writes the colour as #rrggbb, without
    // its alpha.
    m_create->setStyleSheet(
        QStringLiteral("QPushButton { background: %1; color: white; border-radius: 14px; }").arg(kind.name()));
    connect(m_create, &QPushButton::clicked, this, &ParsedResultView::create);
    m_discard = new QPushButton(QStringLiteral("Discard"));
    m_discard->setObjectName(QStringLiteral("discard"));
    m_discard->setMinimumHeight(44);
    m_discard->setStyleSheet(
        QStringLiteral("QPushButton { background: %1; border-radius: 14px; }").arg(cardBackground(palette()).name()));
    connect(m_discard, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QVBoxLayout;
    buttons->setSpacing(10);
    buttons->addWidget(m_create);
    buttons->addWidget(m_discard);
    column->addLayout(buttons);
}

// The search goes down through the card and gives the rows in the order the constructor added
// them.
QList<DetailRow*> ParsedResultView::rows() const { return findChildren<DetailRow*>(); }

// Executes first and then records how to reverse it, since the undo step needs the item that was
// made. The undo and redo functions can outlive this sheet, so they hold a copy of the parsed
// capture and not the sheet itself. Both share one item slot: if Create makes A and undo removes
// it, redo makes B and stores it there, and the next undo removes B instead of the vanished A.
void ParsedResultView::create() {
    auto made = std::make_shared<CapturedItem>(m_service.execute(m_parsed));
    const ParsedCapture parsed = m_parsed;
    recordStoreChange(
        this, QStringLiteral("Create ") + ts::displayText(parsed.type), m_service,
        [made](QuickCaptureService& service) { service.removeItem(*made); },
        [made, parsed](QuickCaptureService& service) { *made = service.execute(parsed); });
    accept();
}

// ---- SuggestionsSheet -----------------------------------------------------------------------

namespace {
// A suggestion row: the lightbulb in orange, then the text.
class SuggestionDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Measures the text at the width paint() will give it: the row less 40 on the left for the
    // lightbulb and 12 on the right. A viewport 408 wide leaves 356 for text, and two lines of 16
    // then give 32 + 20 = 52 high. The minimum of 80 keeps the wrapping sensible while the list is
    // still very narrow. The width returned is just 1, because a vertical list gives its rows its
    // own width.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const QFontMetrics metrics(textStyleFont(TextStyle::subheadline));
        // The widget, when there is one, must be an item view, as the cast is not checked. Without
        // one the rectangle of the option is used.
        const int rowWidth = option.widget ? static_cast<const QAbstractItemView*>(option.widget)->viewport()->width()
                                           : option.rect.width();
        const int textWidth = std::max(80, rowWidth - 52);
        const QRect box = metrics.boundingRect(QRect(0, 0, textWidth, 10000), Qt::TextWordWrap,
                                               index.data(Qt::DisplayRole).toString());
        return {1, std::max(box.height(), metrics.height()) + 20};
    }
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        // The view uses the same painter for its other rows, so the font, pen and render hint set
        // here must be undone at the end.
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        const QRect r = option.rect;
        // The hover state reaches this code because the sheet turns on mouse tracking for its
        // list.
        if (option.state & (QStyle::State_Selected | QStyle::State_MouseOver))
            painter->fillRect(r, ts::design::withAlpha(option.palette.color(QPalette::Highlight), 0.15));
        const QFont font = textStyleFont(TextStyle::subheadline);
        const QRectF iconBox(r.left() + 12, r.top(), 20, r.height());
        drawSymbol(*painter, iconBox, u"lightbulb.fill", 16, systemOrange());
        painter->setFont(font);
        painter->setPen(primaryLabel(option.palette));
        painter->drawText(QRect(r.left() + 40, r.top() + 10, r.width() - 52, r.height() - 20),
                          Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap, index.data(Qt::DisplayRole).toString());
        painter->restore();
    }
};
}  // namespace

// Picking a row calls onSelect and leaves the sheet open; closing it is up to the caller, as
// QuickCaptureView does in its callback.
SuggestionsSheet::SuggestionsSheet(QStringList suggestions, std::function<void(QString)> onSelect, QWidget* parent)
    : QDialog(parent), m_onSelect(std::move(onSelect)) {
    setObjectName(QStringLiteral("SuggestionsSheet"));
    setWindowTitle(QStringLiteral("Suggestions"));
    resize(440, 420);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 12, 16, 16);
    QPushButton* cancel = textButton(QStringLiteral("Cancel"), QStringLiteral("cancel"));
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    addSheetTitle(column, QStringLiteral("Suggestions"), cancel);
    m_model = new QStringListModel(suggestions, this);
    m_list = new QListView;
    m_list->setObjectName(QStringLiteral("suggestionList"));
    m_list->setModel(m_model);
    // The view does not own its delegate, so the list is made its parent and deletes it.
    m_list->setItemDelegate(new SuggestionDelegate(m_list));
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setMouseTracking(true);
    m_list->setWordWrap(true);
    // Row heights depend on how each text wraps, so the list must measure each row. Together with
    // the Adjust mode set below, the rows are laid out again when the width changes.
    m_list->setUniformItemSizes(false);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setResizeMode(QListView::Adjust);
    // With a current row from the start, Return picks the first suggestion without an arrow key.
    // An empty list has no row to choose.
    if (m_model->rowCount() > 0) m_list->setCurrentIndex(m_model->index(0));
    // A click or Return picks the row.
    connect(m_list, &QListView::activated, this, [this](const QModelIndex& index) {
        if (m_onSelect) m_onSelect(index.data(Qt::DisplayRole).toString());
    });
    // Some styles activate a row on a single click, and there the connection above has already
    // reported it. Without this check one click would call onSelect twice.
    connect(m_list, &QListView::clicked, this, [this](const QModelIndex& index) {
        if (m_onSelect && !QApplication::style()->styleHint(QStyle::SH_ItemView_ActivateItemOnSingleClick))
            m_onSelect(index.data(Qt::DisplayRole).toString());
    });
    column->addWidget(m_list, 1);
}

// ---- CaptureHistoryDelegate -----------------------------------------------------------------

CaptureHistoryDelegate::CaptureHistoryDelegate(Clock clock, QObject* parent)
    : QStyledItemDelegate(parent), m_clock(std::move(clock)) {}

// An empty string means that nothing was created from this capture; secondLine() and paint() test
// for that.
QString CaptureHistoryDelegate::createdText(const QModelIndex& index) const {
    const QVariant created = index.data(CaptureHistoryModel::createdTypeRole);
    return created.isValid() ? QStringLiteral("Created: ") + created.toString() : QString();
}

// Gives the whole line as one string, while paint() draws the same two parts in different colours.
// Keep their wording and the single space between them alike in both. An empty clock falls back to
// the current UTC time.
QString CaptureHistoryDelegate::secondLine(const QModelIndex& index) const {
    const QString since = ts::Formatters::relativeDate(index.data(CaptureHistoryModel::timestampRole).toDateTime(),
                                                       m_clock ? m_clock() : QDateTime::currentDateTimeUtc());
    const QString created = createdText(index);
    return created.isEmpty() ? since : created + u' ' + since;
}

// The height is 4 above, one or two lines of text, a gap of 2, the caption line and 4 below. With
// a line spacing of 18 and a caption 14 high, that is 42 for one line and 60 for two. paint()
// takes these same margins off again.
QSize CaptureHistoryDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const QFontMetrics text(textStyleFont(TextStyle::subheadline));
    const QFontMetrics caption(textStyleFont(TextStyle::caption));
    const int rowWidth =
        option.widget ? static_cast<const QAbstractItemView*>(option.widget)->viewport()->width() : option.rect.width();
    // 36 is the symbol column, 24 for the symbol and 12 of space.
    const int width = std::max(80, rowWidth - 36);
    const QRect box = text.boundingRect(QRect(0, 0, width, text.lineSpacing() * 2), Qt::TextWordWrap,
                                        index.data(CaptureHistoryModel::rawTextRole).toString());
    // Wrapped text can measure more than the box it was given. Three lines of 18 measure 54 and
    // are cut to 36, while an empty text still keeps the height of one line.
    const int lines = std::clamp(box.height(), text.lineSpacing(), text.lineSpacing() * 2);
    return {1, 4 + lines + 2 + caption.height() + 4};
}

void CaptureHistoryDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                   const QModelIndex& index) const {
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QRect r = option.rect;
    // Green marks a capture that was executed; any other status gets the secondary colour.
    const bool executed = index.data(CaptureHistoryModel::statusRole).toInt() == int(CaptureStatus::executed);
    const QColor secondary = secondaryLabel(option.palette);
    drawSymbol(*painter, QRectF(r.left(), r.top(), 24, r.height()),
               index.data(CaptureHistoryModel::symbolRole).toString(), 16, executed ? systemGreen() : secondary);
    const QFont textFont = textStyleFont(TextStyle::subheadline);
    const QFont captionFont = textStyleFont(TextStyle::caption);
    const QFontMetrics captionMetrics(captionFont);
    const int left = r.left() + 36;
    const int width = r.right() - left;
    // The 10 is the sum of the margins 4, 2 and 4 from sizeHint(). In a row 42 high with a caption
    // of 14 this leaves 18, one line. drawText() clips to the box, so a third line is cut off
    // instead of running into the caption.
    const QRect textBox(left, r.top() + 4, width, r.height() - 10 - captionMetrics.height());
    painter->setFont(textFont);
    painter->setPen(primaryLabel(option.palette));
    painter->drawText(textBox, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
                      index.data(CaptureHistoryModel::rawTextRole).toString());
    painter->setFont(captionFont);
    int x = left;
    // bottom() is the last pixel inside the row. For a row from 0 with height 42 and a caption of
    // 14, y is 41 - 4 - 14 = 23, just below the text box, which ends at 22.
    const int y = r.bottom() - 4 - captionMetrics.height();
    const QString created = createdText(index);
    if (!created.isEmpty()) {
        painter->setPen(readableText(brandPrimary(), option.palette));
        painter->drawText(QRect(x, y, width, captionMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter, created);
        // Measuring the trailing space too makes the time start one space further on, as in
        // secondLine().
        x += captionMetrics.horizontalAdvance(created + u' ');
    }
    painter->setPen(secondary);
    // The age is worked out at each paint and stored nowhere, so a plain repaint is enough to
    // bring it up to date. The timer in QuickCaptureView relies on this.
    const QString since = ts::Formatters::relativeDate(index.data(CaptureHistoryModel::timestampRole).toDateTime(),
                                                       m_clock ? m_clock() : QDateTime::currentDateTimeUtc());
    painter->drawText(QRect(x, y, r.right() - x, captionMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter, since);
    painter->restore();
}

// ---- QuickCaptureView -----------------------------------------------------------------------

const QString QuickCaptureView::placeholder =
    QStringLiteral("What do you need? e.g. 'Remind me to call John tomorrow at 3pm'");

// A null service means the shared one, which must outlive the dialog. The connections to refresh()
// come last because it uses the button, the busy row, the recent card and the model, which must
// all exist by then.
QuickCaptureView::QuickCaptureView(QuickCaptureService* service, QWidget* parent)
    : QDialog(parent), m_service(service ? *service : QuickCaptureService::shared()) {
    setObjectName(QStringLiteral("QuickCaptureView"));
    setWindowTitle(QStringLiteral("Quick Capture"));
    fillGroupedBackground(this);
    resize(520, 640);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 12, 16, 16);
    column->setSpacing(16);
    QPushButton* done = textButton(QStringLiteral("Done"), QStringLiteral("done"));
    connect(done, &QPushButton::clicked, this, &QDialog::accept);
    addSheetTitle(column, QStringLiteral("Quick Capture"), done);

    // The input card and the buttons.
    auto* input = new QVBoxLayout;
    input->setSpacing(12);
    auto* card = new RoundedPanel(&cardBackground, 16);
    card->setObjectName(QStringLiteral("inputCard"));
    // The card may not grow past its size hint, so spare height goes to the recent list.
    card->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    auto* cardRow = new QHBoxLayout(card);
    cardRow->setContentsMargins(16, 12, 16, 12);
    cardRow->setSpacing(12);
    auto* mic = new SymbolLabel(QStringLiteral("mic.circle.fill"));
    mic->setPointSize(28);
    mic->setColor(brandPrimary());
    cardRow->addWidget(mic, 0, Qt::AlignTop);
    m_field = new QPlainTextEdit;
    m_field->setObjectName(QStringLiteral("captureField"));
    m_field->setPlaceholderText(placeholder);
    m_field->setFrameShape(QFrame::NoFrame);
    m_field->setFont(textStyleFont(TextStyle::body));
    // Tab moves on to the next control instead of typing a tab into the sentence.
    m_field->setTabChangesFocus(true);
    m_field->viewport()->setAutoFillBackground(false);
    m_field->setStyleSheet(QStringLiteral("QPlainTextEdit { background: transparent; }"));
    // The field grows with its text from three lines to six; more scrolls inside it.
    const auto fitField = [this] {
        const int line = QFontMetrics(m_field->font()).lineSpacing();
        // For a plain text edit the document height is a count of lines, not pixels, so it can be
        // clamped directly and then multiplied. With a line spacing of 20 and a document margin of
        // 4, two lines give 3 * 20 + 8 + 4 = 72 and nine lines give 6 * 20 + 8 + 4 = 132.
        const int lines = std::clamp(int(m_field->document()->size().height()), 3, 6);
        m_field->setFixedHeight(line * lines + int(m_field->document()->documentMargin() * 2) + 4);
    };
    // The document size also changes when a long line wraps, so the field grows without Return
    // being pressed.
    connect(m_field->document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, m_field,
            fitField);
    // The signal comes only with a change, so the starting height has to be set here.
    fitField();
    cardRow->addWidget(m_field, 1, Qt::AlignTop);
    input->addWidget(card);

    m_error = plainTextLabel(QString(), TextStyle::caption);
    m_error->setObjectName(QStringLiteral("parseError"));
    QPalette errorPalette = m_error->palette();
    errorPalette.setColor(QPalette::WindowText, systemRed());
    m_error->setPalette(errorPalette);
    // Stays hidden, and takes no room in the layout, until showError() gets a message.
    m_error->hide();
    input->addWidget(m_error);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    m_parse = new QPushButton(symbolIcon(QStringLiteral("sparkles"), Qt::white, 18), QStringLiteral("Parse"));
    m_parse->setObjectName(QStringLiteral("parse"));
    m_parse->setToolTip(QStringLiteral("Read the request (Ctrl+Return)"));
    m_parse->setMinimumHeight(40);
    // The disabled colour is written with HexArgb because the plain name() would drop the alpha
    // and make it look the same as the enabled one.
    m_parse->setStyleSheet(
        QStringLiteral("QPushButton { background: %1; color: white; font-weight: 600; "
                       "border-radius: 12px; padding: 0 16px; }"
                       "QPushButton:disabled { background: %2; }")
            .arg(brandPrimary().name(), ts::design::withAlpha(brandPrimary(), 0.4).name(QColor::HexArgb)));
    connect(m_parse, &QPushButton::clicked, this, &QuickCaptureView::parse);
    // Lets eventFilter() see the field's keys before the field handles them.
    m_field->installEventFilter(this);
    buttons->addWidget(m_parse, 1);
    m_suggestionsButton = new QToolButton;
    m_suggestionsButton->setObjectName(QStringLiteral("suggestions"));
    m_suggestionsButton->setToolTip(QStringLiteral("Suggestions"));
    m_suggestionsButton->setAccessibleName(QStringLiteral("Suggestions"));
    m_suggestionsButton->setIcon(symbolIcon(QStringLiteral("lightbulb.fill"), systemOrange(), 20));
    m_suggestionsButton->setIconSize(QSize(20, 20));
    m_suggestionsButton->setMinimumSize(52, 40);
    m_suggestionsButton->setStyleSheet(QStringLiteral("QToolButton { background: %1; border-radius: 12px; }")
                                           .arg(ts::design::withAlpha(systemOrange(), 0.15).name(QColor::HexArgb)));
    connect(m_suggestionsButton, &QToolButton::clicked, this, &QuickCaptureView::fetchSuggestions);
    buttons->addWidget(m_suggestionsButton);
    input->addLayout(buttons);
    column->addLayout(input);

    // The busy row.
    m_busy = new QWidget;
    m_busy->setObjectName(QStringLiteral("busyRow"));
    auto* busyRow = new QHBoxLayout(m_busy);
    busyRow->setContentsMargins(16, 0, 16, 0);
    auto* spinner = new QProgressBar;
    // An equal minimum and maximum of 0 make the bar show endless activity instead of a
    // percentage.
    spinner->setRange(0, 0);
    spinner->setTextVisible(false);
    spinner->setFixedSize(48, 6);
    busyRow->addWidget(spinner);
    QLabel* busyText = plainTextLabel(QStringLiteral("Parsing..."), TextStyle::subheadline);
    QPalette busyPalette = busyText->palette();
    busyPalette.setColor(QPalette::WindowText, secondaryLabel(busyPalette));
    busyText->setPalette(busyPalette);
    busyRow->addWidget(busyText, 1);
    column->addWidget(m_busy);

    // The starter chips, in a strip that scrolls sideways.
    auto* strip = new QScrollArea;
    strip->setObjectName(QStringLiteral("chipStrip"));
    strip->setFrameShape(QFrame::NoFrame);
    strip->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    strip->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The row of chips widens with the strip but does not shrink below its minimum, and what does
    // not fit can be scrolled although both scroll bars are hidden.
    strip->setWidgetResizable(true);
    auto* chipsWidget = new QWidget;
    chipsWidget->setAutoFillBackground(false);
    auto* chipsRow = new QHBoxLayout(chipsWidget);
    chipsRow->setContentsMargins(0, 0, 0, 0);
    chipsRow->setSpacing(8);
    for (const capture::StarterChip& chip : capture::starterChips()) {
        // The text is copied into the action, since the loop's reference is gone by the time the
        // chip is clicked.
        auto* button = new QuickChip(chip.label, chip.symbol, [this, text = chip.text] {
            // The chip starts the request; what was typed stays after its words.
            const QString next = capture::withStarter(m_field->toPlainText(), text);
            // When the starter changes nothing, the edit is skipped, so no needless undo step
            // appears.
            if (next != m_field->toPlainText()) {
                // Replacing the text through a cursor keeps the field's undo history, which
                // setPlainText() would clear.
                QTextCursor cursor(m_field->document());
                cursor.select(QTextCursor::Document);
                cursor.insertText(next);  // one step of the field's undo
            }
            m_field->moveCursor(QTextCursor::End);
            m_field->setFocus(Qt::OtherFocusReason);
        });
        // The name is the capitalized label without its spaces: a label that becomes "Call John"
        // gives "chipCallJohn".
        button->setObjectName(QStringLiteral("chip") + QString(upperFirstWords(chip.label)).remove(u' '));
        chipsRow->addWidget(button);
        m_chips << button;
    }
    chipsRow->addStretch();
    strip->setWidget(chipsWidget);
    strip->viewport()->setAutoFillBackground(false);
    // The height comes from the finished row, so this must follow the loop that adds the chips.
    strip->setFixedHeight(chipsWidget->sizeHint().height());
    column->addWidget(strip);

    // The recent captures.
    m_recent = new RoundedPanel(&cardBackground, 16);
    m_recent->setObjectName(QStringLiteral("recentCard"));
    auto* recent = new QVBoxLayout(m_recent);
    recent->setContentsMargins(16, 16, 16, 16);
    recent->setSpacing(8);
    QLabel* heading = plainTextLabel(QStringLiteral("Recent"), TextStyle::headline, QFont::DemiBold);
    recent->addWidget(heading);
    m_model = new CaptureHistoryModel(m_service, this);
    // Ages are measured by the service's clock. The guarded pointer lets the delegate fall back to
    // the current UTC time if the service has been destroyed.
    m_delegate = new CaptureHistoryDelegate(
        [service = QPointer<QuickCaptureService>(&m_service)] {
            return service ? service->now() : QDateTime::currentDateTimeUtc();
        },
        this);
    m_recentList = new QListView;
    m_recentList->setObjectName(QStringLiteral("recentList"));
    m_recentList->setModel(m_model);
    m_recentList->setItemDelegate(m_delegate);
    // The recent list is for reading: its rows can't be selected and Tab passes it by.
    m_recentList->setSelectionMode(QAbstractItemView::NoSelection);
    m_recentList->setFocusPolicy(Qt::NoFocus);
    m_recentList->setFrameShape(QFrame::NoFrame);
    m_recentList->setAutoFillBackground(false);
    m_recentList->viewport()->setAutoFillBackground(false);
    m_recentList->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_recentList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_recentList->setResizeMode(QListView::Adjust);
    recent->addWidget(m_recentList, 1);
    column->addWidget(m_recent, 1);
    // While the recent card is hidden, this takes up the spare height and keeps the controls at
    // the top.
    column->addStretch();

    // The time since each capture moves on while the sheet is open.
    auto* tick = new QTimer(this);
    tick->setInterval(30 * 1000);
    // Repaints the list twice a minute without touching the model; the delegate then works out the
    // new ages.
    connect(tick, &QTimer::timeout, m_recentList->viewport(), qOverload<>(&QWidget::update));
    tick->start();

    connect(m_field, &QPlainTextEdit::textChanged, this, &QuickCaptureView::refresh);
    connect(&m_service, &QuickCaptureService::isProcessingChanged, this, &QuickCaptureView::refresh);
    connect(m_model, &QAbstractItemModel::modelReset, this, &QuickCaptureView::refresh);
    // None of the signals above has fired yet, so the first state is set by hand.
    refresh();
}

// Returning true keeps the key from the field, so Ctrl+Return adds no line even when parse()
// declines to start. The keypad's Enter works the same way, and all other events go on to the base
// class.
bool QuickCaptureView::eventFilter(QObject* watched, QEvent* event) {
    // Ctrl+Return parses; Return alone adds a line.
    if (watched == m_field && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && key->modifiers() & Qt::ControlModifier) {
            parse();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void QuickCaptureView::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Puts the cursor in the field at each show, so typing can begin at once.
    m_field->setFocus();
}

// Derives the whole visible state from the text, the service and the model, so it can be called at
// any time and in any order. The service's flag is read directly, so a request begun elsewhere on
// the same service also disables Parse and shows the busy row.
void QuickCaptureView::refresh() {
    m_parse->setEnabled(capture::canParse(m_field->toPlainText(), m_service.isProcessing()));
    m_busy->setVisible(m_service.isProcessing());
    m_recent->setVisible(m_model->rowCount() > 0);
}

// An empty message hides the label, which is how parse() clears the last error.
void QuickCaptureView::showError(const QString& message) {
    m_error->setText(message);
    m_error->setVisible(!message.isEmpty());
}

void QuickCaptureView::parse() {
    const QString text = m_field->toPlainText();
    // The disabled button does not stop Ctrl+Return, so the same condition is tested here again.
    if (!capture::canParse(text, m_service.isProcessing())) return;
    showError(QString());
    // The request runs on after this returns. Passing the dialog as context ties only the callback
    // to it; the coroutine itself is not stopped when the dialog goes.
    QCoro::connect(runParse(text), this, [] {});
}

// The text is taken by value because the coroutine goes on after its caller has returned, when a
// reference could point to nothing. Typing during the request does not alter what is being read.
QCoro::Task<void> QuickCaptureView::runParse(QString text) {
    // The dialog can be deleted during the await. The guarded pointer tells whether it still
    // exists, and the service is kept in a local so that it is not read through a deleted dialog.
    QPointer<QuickCaptureView> self(this);
    QuickCaptureService* service = &m_service;
    try {
        auto reading = service->parse(text);
        co_await std::move(reading);
    } catch (...) {
        const QString description = ts::errorDescription(std::current_exception());
        // A failure is logged even if the dialog is gone; the label is set only if it is still
        // there.
        TSAppLogger::shared().logWarning(QStringLiteral("Quick capture failed: ") + description,
                                         TSAppLogger::Category::ai);
        if (self) showError(description);
        co_return;
    }
    // The dialog is tested first, so the service is not touched once the dialog is gone. A request
    // that ends without a result opens nothing.
    if (!self || !service->lastParsedResult()) co_return;
    auto* sheet = new ParsedResultView(*service->lastParsedResult(), service, this);
    // The sheet deletes itself when it closes, which resets the guarded pointer behind
    // resultSheet() to null. open() returns at once, so the coroutine ends while the sheet is
    // still showing.
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    m_resultSheet = sheet;
    sheet->open();
}

// There is no check for a request already running, so several presses start several requests; each
// answer replaces the sheet of the one before.
void QuickCaptureView::fetchSuggestions() {
    QCoro::connect(runSuggestions(), this, [] {});
}

QCoro::Task<void> QuickCaptureView::runSuggestions() {
    QPointer<QuickCaptureView> self(this);
    QuickCaptureService* service = &m_service;
    QStringList lines;
    try {
        auto asked = service->suggestions(QStringLiteral("general"));
        lines = co_await std::move(asked);
    } catch (...) {
        co_return;  // dropped: the button can be pressed again
    }
    // An empty answer still gets past this point and opens a sheet with no rows.
    if (!self) co_return;
    m_suggestions = lines;
    // Closes the sheet of an earlier answer before the pointer moves to the new one, so two are
    // not left open on top of each other.
    if (m_suggestionsSheet) m_suggestionsSheet->close();
    auto* sheet = new SuggestionsSheet(
        m_suggestions,
        [this](const QString& text) {
            // Unlike a starter chip, a suggestion replaces the whole text and starts the field's
            // undo history afresh.
            m_field->setPlainText(text);
            m_field->moveCursor(QTextCursor::End);
            // Accepting closes the sheet, which is then deleted from the event loop and not while
            // its list is still sending the signal that led here.
            if (m_suggestionsSheet) m_suggestionsSheet->accept();
        },
        this);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    m_suggestionsSheet = sheet;
    sheet->open();
}

// ---- wiring -------------------------------------------------------------------------------------

void registerQuickCaptureView() {
    // The factory ignores both arguments and returns a dialog without a parent on the shared
    // service, so its lifetime is up to whoever asked for it.
    SecretaryDashboardView::setViewFactory(
        QStringLiteral("QuickCaptureView"),
        [](const Meeting*, std::function<void()>) -> QWidget* { return new QuickCaptureView; });
}

void registerQuickCaptureLink(QWidget* root) {
    // The link handler can outlive the root widget, and then it does nothing.
    QPointer<QWidget> guard(root);
    ts::app::registerScreenLink(QString::fromLatin1(QuickCaptureView::kLinkHost), [guard](const QUrl&) {
        if (!guard) return;
        // The window is looked up when the link opens, so a root that has since moved to another
        // window still gets the sheet in the right place. Each opening makes a new dialog, which
        // deletes itself on closing.
        auto* view = new QuickCaptureView(nullptr, guard->window());
        view->setAttribute(Qt::WA_DeleteOnClose);
        view->open();
    });
}
