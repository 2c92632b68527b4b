/*
 * Builds a hub page for bills, subscriptions, warranties and dates, and the dialogs that add a
 * record to each. The hub keeps no records of its own: refresh() reads them from the
 * LifeAdminAgent, turns them into rows and rebuilds the blocks of the chosen section. A dialog
 * gathers its fields into one record and hands it to the same agent, whose changed signal brings
 * the hub back to refresh(). Each block pairs a row model with a painted list, and the list's
 * delegate also supplies the rectangle that decides whether a click hits Pay. The tint of a block
 * must reach both its card and its delegate, because text colours are picked for the washed face.
 */
#include "Tessaly/Life/Screens/LifeAdminViews.h"

#include "System/Foundation/Calendar.h"
#include "Tessaly/Design/DesignSystem.h"
#include "Tessaly/Design/Screens/AIResultSheet.h"
#include "Tessaly/Design/Screens/DateEditors.h"
#include "Tessaly/Design/Screens/DisplayScaler.h"
#include "Tessaly/Design/SymbolTable.h"
#include "Tessaly/Life/LifeAdminAgent.h"
#include "Tessaly/Life/Screens/LifeChanges.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

using namespace ts::design;
using namespace life_ui;
namespace ad = LifeAdminDisplay;

namespace {

// The date of a moment in the user's zone, and that date with the moment's time of day.
QDate localDate(const QDateTime& moment) { return moment.toTimeZone(ts::Calendar::resolvedZone({})).date(); }
// The clock time is read in the zone localDate() uses, so day and time belong together. Only
// hours, minutes and seconds are carried over: 14:30:05.250 moved to 3 May becomes 3 May 14:30:05.
QDateTime withDate(const QDateTime& moment, QDate date) {
    const QTime time = moment.toTimeZone(ts::Calendar::resolvedZone({})).time();
    return ts::Calendar::dateAt(date, time.hour(), time.minute(), time.second());
}

// The editor holds only a day. The time of day stays behind in the moment passed in, so a form
// that needs it must keep that moment and join the two again with withDate().
QDateEdit* makeDateEdit(const QString& name, const QDateTime& moment) {
    auto* edit = new QDateEdit(localDate(moment));
    edit->setObjectName(name);
    edit->setCalendarPopup(true);
    ts::design::showAsLabels(edit);
    return edit;
}

// Fills a combo box with the cases of E, storing the enum's integer as item data so that picked()
// does not depend on list positions. A given `symbol` function replaces ts::symbolName and is
// ignored without `withSymbols`. Both branches are compiled for whatever E is used, so
// ts::symbolName must accept E even for a picker without symbols.
template <typename E>
QComboBox* enumPicker(const QString& name, E selected, bool withSymbols, std::function<QString(E)> symbol = {}) {
    auto* picker = new QComboBox;
    picker->setObjectName(name);
    for (E value : ts::allCases<E>()) {
        const QString text = ts::displayText(value);
        if (withSymbols)
            picker->addItem(symbolIcon(symbol ? symbol(value) : ts::symbolName(value), brandPrimary(), 16), text,
                            int(value));
        else
            picker->addItem(text, int(value));
    }
    // A value that allCases does not list gives -1 here, which leaves the picker with no
    // selection.
    picker->setCurrentIndex(picker->findData(int(selected)));
    return picker;
}

// E must be the enum the picker was filled with, since the stored integer carries no type to check
// against. With nothing selected the data is invalid, toInt() yields 0 and the result is the case
// numbered 0.
template <typename E>
E picked(const QComboBox* picker) {
    return static_cast<E>(picker->currentData().toInt());
}

// The two text roles are resolved here from the palette; other names go to namedColor(). Rows
// carry such names instead of colours, so the same row can be painted under a different palette.
QColor designColor(const QString& name, const QPalette& palette) {
    if (name == u"secondary") return secondaryLabel(palette);
    if (name == u"primary") return primaryLabel(palette);
    return namedColor(name, palette);
}

// A card's face washed with a colour: `alpha` of it over the card (none: the card itself).
QColor washedFace(const std::optional<QColor>& wash, double alpha, const QPalette& palette) {
    // This works out the colour seen once the wash lies on the card, so that text can be checked
    // against it; it paints nothing. With alpha 0.05 the result is 5 parts wash to 95 parts card.
    const QColor card = cardBackground(palette);
    return wash ? composite(withAlpha(*wash, alpha), card) : card;
}

// Shared by TintedCard, which paints the wash, and the row delegate, which picks text colours for
// it. If the two used different strengths, contrast would be judged against a face that is not on
// screen.
constexpr double kBlockWash = 0.05;

// A life-admin row: symbol, name over the second line, amount over its badge or Pay, or a
// single right-hand text. Its texts read on the face of the block it is in.
class LifeAdminRowDelegate : public PaintedRowDelegate {
public:
    // `wash`: the tint name of the block's wash, empty for a plain card.
    LifeAdminRowDelegate(QString wash, QObject* parent) : PaintedRowDelegate(parent), m_wash(std::move(wash)) {}
    // payRect() and paint() count on this height: the button runs from 26 to 46 below the row's
    // top, which leaves the same 4 pixels at the bottom as the inset in paint().
    static constexpr int rowHeight = 50;
    // Takes the whole row, not the inset one, because both paint() and the click test in
    // addBlock() pass it that way. For a row starting at x = 0 and 400 wide, right() is 399, so
    // the button covers x from 347 to 390.
    static QRect payRect(const QRect& row) { return {row.right() - 8 - 44, row.top() + 26, 44, 20}; }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override {
        return {option.rect.width(), rowHeight};
    }
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        using M = LifeAdminRowsModel;
        // The background goes first so that the texts land on top of it. The save and restore
        // around the rest keep this row's font, pen and brush from leaking into the next row, as
        // the view uses one painter for them.
        paintBackground(p, option, index);
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        const bool selected = option.state & QStyle::State_Selected;
        const QColor highlighted = option.palette.color(QPalette::HighlightedText);
        // An empty tint name is turned into "no wash" before namedColor() is asked, so a plain
        // block is judged on the bare card colour.
        const QColor face =
            washedFace(m_wash.isEmpty() ? std::nullopt : std::optional<QColor>(namedColor(m_wash, option.palette)),
                       kBlockWash, option.palette);
        // A selected row sits on the selection colour, where the row's own tones could vanish, so
        // it takes the palette's highlighted text instead. Otherwise the named colour is adjusted
        // to read on `face`.
        const auto tone = [&](int role) {
            return selected ? highlighted : readableOn(designColor(index.data(role).toString(), option.palette), face);
        };
        const QRect r = option.rect.adjusted(8, 4, -8, -4);
        p->setFont(symbolFont(20));
        // The symbol keeps its colour; the texts are made to read.
        p->setPen(selected ? highlighted : designColor(index.data(M::ColorRole).toString(), option.palette));
        p->drawText(QRect(r.left(), r.top(), 28, r.height()), Qt::AlignCenter,
                    materialIconName(index.data(M::SymbolRole).toString()));
        const QString trailing = index.data(M::TrailingRole).toString();
        const QString badge = index.data(M::BadgeRole).toString();
        const bool pay = index.data(M::CanPayRole).toBool();
        // Badge and Pay share the lower half of the right-hand column, so either one moves the
        // amount to the upper half and gives it the larger font. If a row has both, Pay is drawn
        // and the badge is left out.
        const bool twoLines = !badge.isEmpty() || pay;
        const QFont amount = textStyleFont(twoLines ? TextStyle::subheadline : TextStyle::caption, QFont::DemiBold);
        // The column is at least 60 wide, so the 44 wide Pay button fits in it even beside a short
        // amount. A long amount widens the column and takes the room from the name.
        const int rightWidth = std::max(QFontMetrics(amount).horizontalAdvance(trailing), 60);
        const QRect right(r.right() - rightWidth, r.top(), rightWidth, r.height());
        const QFont name = textStyleFont(TextStyle::subheadline, QFont::Medium);
        const QFont caption = textStyleFont(TextStyle::caption);
        const QFontMetrics nm(name), cm(caption);
        // The 38 leaves 10 pixels after the 28 wide symbol, and 46 is those 38 plus a gap of 8
        // before the right-hand column. With r.left() at 8 and the column at 331, the text starts
        // at 46, is 277 wide and stops at 323.
        const QRect text(r.left() + 38, r.top(), right.left() - r.left() - 46, r.height());
        // Centres the two lines and the 2 pixel gap between them as one group. With r 42 high and
        // lines of 18 and 15, (42 - 18 - 2 - 15) / 2 gives an offset of 3.
        const int y = text.top() + (text.height() - nm.height() - 2 - cm.height()) / 2;
        p->setFont(name);
        p->setPen(selected ? highlighted : primaryLabel(option.palette));
        p->drawText(QRect(text.left(), y, text.width(), nm.height()), Qt::AlignLeft | Qt::AlignVCenter,
                    nm.elidedText(index.data().toString(), Qt::ElideRight, text.width()));
        p->setFont(caption);
        p->setPen(tone(M::SubtitleColorRole));
        p->drawText(QRect(text.left(), y + nm.height() + 2, text.width(), cm.height()),
                    Qt::AlignLeft | Qt::AlignVCenter,
                    cm.elidedText(index.data(M::SubtitleRole).toString(), Qt::ElideRight, text.width()));
        p->setFont(amount);
        p->setPen(tone(M::TrailingColorRole));
        if (!twoLines) {
            p->drawText(right, Qt::AlignRight | Qt::AlignVCenter, trailing);
        } else {
            p->drawText(QRect(right.left(), r.top(), right.width(), 20), Qt::AlignRight | Qt::AlignVCenter, trailing);
            if (pay) {
                // Uses option.rect and not r: the click test knows only the full row, and
                // payRect() already takes off the margin.
                const QRect b = payRect(option.rect);
                QColor border = selected ? highlighted : brandPrimary();
                border.setAlphaF(0.6f);
                p->setPen(QPen(border, 1));
                p->setBrush(Qt::NoBrush);
                // A 1 pixel pen is centred on its path, so moving the path in by half a pixel
                // keeps the line on whole pixels and inside the rectangle that takes clicks.
                p->drawRoundedRect(QRectF(b).adjusted(0.5, 0.5, -0.5, -0.5), 5, 5);
                p->setFont(textStyleFont(TextStyle::caption2, QFont::DemiBold));
                p->setPen(selected ? highlighted : readableText(brandPrimary(), option.palette));
                p->drawText(b, Qt::AlignCenter, QStringLiteral("Pay"));
            } else {
                p->setFont(textStyleFont(TextStyle::caption2, QFont::DemiBold));
                p->setPen(tone(M::BadgeColorRole));
                p->drawText(QRect(right.left(), r.top() + 22, right.width(), 20), Qt::AlignRight | Qt::AlignVCenter,
                            badge);
            }
        }
        p->restore();
    }

private:
    QString m_wash;
};

// A card washed with a colour at 5 %.
class TintedCard : public TSCard {
public:
    // The alpha is put into the stored colour once, so the painting code fills with m_tint as it
    // is. The colour is fixed at construction; a new shade needs a new card.
    explicit TintedCard(const QColor& tint) : TSCard(16), m_tint(withAlpha(tint, kBlockWash)) {}

protected:
    // The base class must finish before this painter is opened, as a widget can have only one
    // active painter at a time. That order also puts the wash over the card's face, while child
    // widgets are painted later and stay unwashed.
    void paintEvent(QPaintEvent* event) override {
        TSCard::paintEvent(event);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()).adjusted(0.25, 0.25, -0.25, -0.25), CardMetrics::cornerRadius,
                            CardMetrics::cornerRadius);
        p.fillPath(path, m_tint);
    }

private:
    QColor m_tint;
};

}  // namespace

// ---- MiniStat ------------------------------------------------------------------------------

MiniStat::MiniStat(const QString& label, const QString& value, const QString& icon, const QColor& color,
                   QWidget* parent)
    : QWidget(parent), m_label(label) {
    // A default name made from the label; the hub replaces it with its own "stat." names.
    setObjectName(QStringLiteral("miniStat.") + label);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 4, 0, 4);
    column->setSpacing(2);
    auto* symbol = new SymbolLabel(icon);
    symbol->setPointSize(14);
    symbol->setColor(color);
    column->addWidget(symbol, 0, Qt::AlignHCenter);
    m_value = plainTextLabel(value, TextStyle::caption, QFont::Bold);
    m_value->setAlignment(Qt::AlignHCenter);
    column->addWidget(m_value);
    auto* caption = secondaryText(label, TextStyle::caption2);
    caption->setAlignment(Qt::AlignHCenter);
    column->addWidget(caption);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // The label already shows the value at this point. The call is here for the accessible name,
    // which only setValue() writes.
    setValue(value);
}

// Changes the visible text and the accessible name together, so a screen reader hears the number
// with its meaning, for example "Expiring: 2". Writing to m_value directly would leave the old
// name behind.
void MiniStat::setValue(const QString& value) {
    m_value->setText(value);
    setAccessibleName(m_label + QStringLiteral(": ") + value);
}

QString MiniStat::value() const { return m_value->text(); }

// ---- LifeAdminForm ---------------------------------------------------------------------------

LifeAdminForm::LifeAdminForm(LifeAdminAgent& admin, LifeAdminSection section, const QString& saveText, QWidget* parent)
    : QDialog(parent), m_admin(admin), m_opened(admin.now()) {
    // m_opened was read once, before this body runs. The date pickers start from it and the forms
    // compare against it when saving, so a dialog left open past midnight still recognises a
    // picker nobody touched.
    setWindowTitle(ad::addTitle(section));
    m_column = new QVBoxLayout(this);
    m_column->addWidget(plainTextLabel(ad::addTitle(section), TextStyle::headline));
    m_hint = textLabel({}, TextStyle::caption, QFont::Normal, systemRed());
    m_hint->setObjectName(QStringLiteral("hint"));
    m_hint->hide();
    // The order from here on matters: stretch, hint, buttons. addSection() counts back from the
    // end of the column to find its place, so another item added below the title needs a new
    // offset there.
    m_column->addStretch();
    m_column->addWidget(m_hint);
    m_save = addDialogButtons(this, m_column, saveText, &m_cancel);
    // The lambda runs on a click, when the derived form is fully built, so save() reaches that
    // form's own version.
    connect(m_save, &QPushButton::clicked, this, [this] { save(); });
    resize(500, 460);
}

ListSection* LifeAdminForm::addSection(const QString& header) {
    auto* section = new ListSection(header);
    // Inserts ahead of the stretch, the hint and the buttons, provided the buttons take one place
    // in the column. With the title that makes 4 items, so the first section goes to index 1; then
    // there are 5 and the second goes to index 2, below the first.
    m_column->insertWidget(m_column->count() - 3, section);
    return section;
}

QLineEdit* LifeAdminForm::textField(const QString& name, const QString& placeholder) {
    auto* field = new QLineEdit;
    field->setObjectName(name);
    field->setPlaceholderText(placeholder);
    return field;
}

// Button and hint change in one call so that they cannot disagree. An empty hint hides its label,
// which then takes no room in the layout.
void LifeAdminForm::setSaveState(bool enabled, const QString& hint) {
    m_save->setEnabled(enabled);
    m_hint->setText(hint);
    m_hint->setVisible(!hint.isEmpty());
}

// Ends a save attempt. A refusal keeps the dialog open with the typed values, shows the reason and
// leaves Save on so that the user can try again; no refusal accepts and closes it.
void LifeAdminForm::finish(const std::optional<QString>& refusal) {
    if (refusal) {
        setSaveState(true, *refusal);
        return;
    }
    accept();
}

// An amount that does not read as a number keeps Save off, with the reason.
static QString amountHint(const QString& amount) {
    // An empty field gives no hint, so a freshly opened form does not complain. The refresh()
    // methods therefore test for an empty amount themselves to keep Save off.
    if (amount.isEmpty()) return {};
    return ad::readAmount(amount) ? QString()
                                  : QStringLiteral("Type the amount as a number, with a point for decimals (12.50).");
}

// ---- AddBillForm -------------------------------------------------------------------------------

AddBillForm::AddBillForm(LifeAdminAgent& admin, QWidget* parent)
    : LifeAdminForm(admin, LifeAdminSection::bills, QStringLiteral("Save Bill"), parent) {
    setObjectName(QStringLiteral("AddBillForm"));
    ListSection* details = addSection(QStringLiteral("Bill Details"));
    m_name = textField(QStringLiteral("billName"), QStringLiteral("Bill name"));
    details->addRow(m_name);
    m_amount = textField(QStringLiteral("amount"), QStringLiteral("Amount"));
    details->addRow(m_amount);
    auto* form = new QFormLayout;
    // Only the day of m_opened is used for a bill, because bill() sets its own time of day.
    m_due = makeDateEdit(QStringLiteral("dueDate"), m_opened);
    form->addRow(QStringLiteral("Due date"), m_due);
    m_category = enumPicker<BillCategory>(QStringLiteral("category"), BillCategory::utility, true,
                                          [](BillCategory c) { return ad::billCategory(c).symbol; });
    form->addRow(QStringLiteral("Category"), m_category);
    details->rows()->addLayout(form);

    ListSection* recurrence = addSection(QStringLiteral("Recurrence"));
    m_recurring = new QCheckBox(QStringLiteral("Recurring"));
    m_recurring->setObjectName(QStringLiteral("recurring"));
    m_recurring->setChecked(true);
    recurrence->addRow(m_recurring);
    // Label and picker sit in a widget of their own, so refresh() can hide the pair with one call.
    m_frequencyRow = new QWidget;
    auto* frequency = new QFormLayout(m_frequencyRow);
    frequency->setContentsMargins(0, 0, 0, 0);
    m_frequency = enumPicker<BillFrequency>(QStringLiteral("frequency"), BillFrequency::monthly, false);
    frequency->addRow(QStringLiteral("Frequency"), m_frequency);
    recurrence->addRow(m_frequencyRow);
    m_autoPay = new QCheckBox(QStringLiteral("Auto-pay enabled"));
    m_autoPay->setObjectName(QStringLiteral("autoPay"));
    recurrence->addRow(m_autoPay);

    connect(m_name, &QLineEdit::textChanged, this, &AddBillForm::refresh);
    connect(m_amount, &QLineEdit::textChanged, this, &AddBillForm::refresh);
    connect(m_recurring, &QCheckBox::toggled, this, &AddBillForm::refresh);
    m_name->setFocus();
    // The signals fire on changes only, and "Recurring" was ticked before it was connected. This
    // call sets the opening state: frequency row shown, Save off because name and amount are
    // empty.
    refresh();
}

// Runs on each edit of name or amount and on each toggle of "Recurring". It replaces whatever hint
// is showing, so a refusal from the last save attempt disappears at the next such edit.
void AddBillForm::refresh() {
    m_frequencyRow->setVisible(m_recurring->isChecked());
    const QString hint = amountHint(m_amount->text());
    setSaveState(!m_name->text().isEmpty() && !m_amount->text().isEmpty() && hint.isEmpty(), hint);
}

Bill AddBillForm::bill() const {
    Bill b;
    b.name = m_name->text();
    // Save stays off until the amount can be read, so the fallback 0 appears only when bill() is
    // called on an unfinished form.
    b.amount = ad::readAmount(m_amount->text()).value_or(0);
    // A due date entered as a day falls due when that day ends.
    b.dueDate = ts::Calendar::dateAt(m_due->date(), 23, 59, 59);
    // Read even when "Recurring" is off: the hidden picker keeps its choice, monthly unless
    // changed. Code using the bill has to look at isRecurring before it relies on the frequency.
    b.frequency = picked<BillFrequency>(m_frequency);
    b.isRecurring = m_recurring->isChecked();
    b.category = picked<BillCategory>(m_category);
    b.autoPay = m_autoPay->isChecked();
    b.createdAt = m_admin.now();
    return b;
}

void AddBillForm::save() {
    // A disabled button sends no clicks, so this check is for direct calls of save(), which must
    // not store an incomplete bill.
    if (!saveButton()->isEnabled()) return;
    // addBill() may refuse. Its answer goes straight to finish(), which either closes the dialog
    // or shows the reason.
    finish(m_admin.addBill(bill()));
}

// ---- AddSubscriptionForm --------------------------------------------------------------------------

AddSubscriptionForm::AddSubscriptionForm(LifeAdminAgent& admin, QWidget* parent)
    : LifeAdminForm(admin, LifeAdminSection::subscriptions, QStringLiteral("Save Subscription"), parent) {
    setObjectName(QStringLiteral("AddSubscriptionForm"));
    ListSection* details = addSection(QStringLiteral("Subscription Details"));
    m_name = textField(QStringLiteral("serviceName"), QStringLiteral("Service name"));
    details->addRow(m_name);
    m_amount = textField(QStringLiteral("amount"), QStringLiteral("Amount"));
    details->addRow(m_amount);
    auto* form = new QFormLayout;
    m_cycle = enumPicker<SubscriptionCycle>(QStringLiteral("cycle"), SubscriptionCycle::monthly, false);
    form->addRow(QStringLiteral("Billing cycle"), m_cycle);
    // No symbol function is passed, so the icons come from ts::symbolName, unlike the category
    // picker for bills.
    m_category = enumPicker<SubscriptionCategory>(QStringLiteral("category"), SubscriptionCategory::productivity, true);
    form->addRow(QStringLiteral("Category"), m_category);
    details->rows()->addLayout(form);
    // Only the two text fields can be empty or unreadable. The pickers start with a valid choice,
    // so they need no connection to refresh().
    connect(m_name, &QLineEdit::textChanged, this, &AddSubscriptionForm::refresh);
    connect(m_amount, &QLineEdit::textChanged, this, &AddSubscriptionForm::refresh);
    m_name->setFocus();
    refresh();
}

// Save needs both a name and a readable amount. With a name and an empty amount it stays off
// without a hint; with an amount that cannot be read, the hint says why.
void AddSubscriptionForm::refresh() {
    const QString hint = amountHint(m_amount->text());
    setSaveState(!m_name->text().isEmpty() && !m_amount->text().isEmpty() && hint.isEmpty(), hint);
}

Subscription AddSubscriptionForm::subscription() const {
    Subscription s;
    s.name = m_name->text();
    s.amount = ad::readAmount(m_amount->text()).value_or(0);
    s.billingCycle = picked<SubscriptionCycle>(m_cycle);
    s.category = picked<SubscriptionCategory>(m_category);
    // The form offers no choice of status, so a subscription added here starts as active.
    s.status = SubscriptionStatus::active;
    // One reading of the clock fills both fields, so they hold exactly the same moment.
    s.startDate = s.createdAt = m_admin.now();
    return s;
}

void AddSubscriptionForm::save() {
    if (!saveButton()->isEnabled()) return;
    finish(m_admin.addSubscription(subscription()));
}

// ---- AddWarrantyForm ------------------------------------------------------------------------------

AddWarrantyForm::AddWarrantyForm(LifeAdminAgent& admin, QWidget* parent)
    : LifeAdminForm(admin, LifeAdminSection::warranties, QStringLiteral("Save Warranty"), parent),
      m_expiryDefault(m_opened.addSecs(31536000)) {
    // m_expiryDefault is m_opened plus 365 times 86,400 seconds. It is initialised after the base
    // class, which sets m_opened, and it is kept because warranty() needs the exact moment to tell
    // whether the expiry picker was changed.
    setObjectName(QStringLiteral("AddWarrantyForm"));
    ListSection* details = addSection(QStringLiteral("Warranty Details"));
    m_product = textField(QStringLiteral("productName"), QStringLiteral("Product name"));
    details->addRow(m_product);
    m_manufacturer = textField(QStringLiteral("manufacturer"), QStringLiteral("Manufacturer"));
    details->addRow(m_manufacturer);
    auto* form = new QFormLayout;
    m_purchase = makeDateEdit(QStringLiteral("purchaseDate"), m_opened);
    form->addRow(QStringLiteral("Purchase date"), m_purchase);
    m_expiry = makeDateEdit(QStringLiteral("expiryDate"), m_expiryDefault);
    form->addRow(QStringLiteral("Expiry date"), m_expiry);
    m_type = enumPicker<WarrantyType>(QStringLiteral("type"), WarrantyType::manufacturer, false);
    form->addRow(QStringLiteral("Type"), m_type);
    details->rows()->addLayout(form);
    // The product name is the only thing Save waits for; the manufacturer may stay empty.
    connect(m_product, &QLineEdit::textChanged, this, [this] { setSaveState(!m_product->text().isEmpty()); });
    m_product->setFocus();
    setSaveState(false);
}

Warranty AddWarrantyForm::warranty() const {
    Warranty w;
    w.productName = m_product->text();
    w.manufacturer = m_manufacturer->text();
    // Untouched pickers keep their exact moments.
    w.purchaseDate = m_purchase->date() == localDate(m_opened) ? m_opened : withDate(m_opened, m_purchase->date());
    // Compared with the default expiry and not with m_opened, because that is the moment this
    // picker was filled from.
    w.expiryDate =
        m_expiry->date() == localDate(m_expiryDefault) ? m_expiryDefault : withDate(m_expiryDefault, m_expiry->date());
    w.warrantyType = picked<WarrantyType>(m_type);
    w.createdAt = m_admin.now();
    return w;
}

void AddWarrantyForm::save() {
    if (!saveButton()->isEnabled()) return;
    // No refusal is taken from this call, so the dialog closes as soon as the warranty has been
    // handed over.
    m_admin.addWarranty(warranty());
    finish(std::nullopt);
}

// ---- AddImportantDateForm ----------------------------------------------------------------------------

AddImportantDateForm::AddImportantDateForm(LifeAdminAgent& admin, QWidget* parent)
    : LifeAdminForm(admin, LifeAdminSection::dates, QStringLiteral("Save Date"), parent) {
    setObjectName(QStringLiteral("AddImportantDateForm"));
    ListSection* details = addSection(QStringLiteral("Date Details"));
    m_title = textField(QStringLiteral("title"), QStringLiteral("Title"));
    details->addRow(m_title);
    auto* form = new QFormLayout;
    m_date = makeDateEdit(QStringLiteral("date"), m_opened);
    form->addRow(QStringLiteral("Date"), m_date);
    m_category = enumPicker<DateCategory>(QStringLiteral("category"), DateCategory::personal, true,
                                          [](DateCategory c) { return ad::dateCategory(c).symbol; });
    form->addRow(QStringLiteral("Category"), m_category);
    m_days = new QSpinBox;
    m_days->setObjectName(QStringLiteral("reminderDays"));
    // The range is set before the value because a spin box clamps to its current range. It also
    // guarantees that importantDate() reads a number from 1 to 30.
    m_days->setRange(1, 30);
    m_days->setValue(7);
    m_daysLabel = new QLabel;
    m_daysLabel->setObjectName(QStringLiteral("reminderLabel"));
    const auto label = [this] {
        m_daysLabel->setText(QStringLiteral("Remind ") + QString::number(m_days->value()) +
                             QStringLiteral(" days before"));
    };
    connect(m_days, &QSpinBox::valueChanged, this, label);
    // The starting value was set before the connection was made, so the label has to be filled
    // once by hand; from then on valueChanged does it.
    label();
    form->addRow(m_daysLabel, m_days);
    details->rows()->addLayout(form);
    connect(m_title, &QLineEdit::textChanged, this, [this] { setSaveState(!m_title->text().isEmpty()); });
    m_title->setFocus();
    setSaveState(false);
}

ImportantDate AddImportantDateForm::importantDate() const {
    ImportantDate d;
    d.title = m_title->text();
    // Works as for the purchase date of a warranty: an unchanged day keeps m_opened itself,
    // another day takes over its time of day.
    d.date = m_date->date() == localDate(m_opened) ? m_opened : withDate(m_opened, m_date->date());
    d.category = picked<DateCategory>(m_category);
    // The form has no field for recurrence, so this is a fixed value and not a choice of the user.
    d.isRecurring = false;
    d.reminderDaysBefore = m_days->value();
    d.createdAt = m_admin.now();
    return d;
}

void AddImportantDateForm::save() {
    if (!saveButton()->isEnabled()) return;
    m_admin.addImportantDate(importantDate());
    finish(std::nullopt);
}

// ---- LifeAdminHubView -----------------------------------------------------------------------------------

LifeAdminHubView::LifeAdminHubView(QWidget* parent) : LifeAdminHubView(LifeAdminAgent::shared(), {}, parent) {}

LifeAdminHubView::LifeAdminHubView(LifeAdminAgent& admin, std::function<QDateTime()> clock, QWidget* parent)
    : QWidget(parent), m_admin(admin), m_clock(std::move(clock)) {
    setObjectName(QStringLiteral("LifeAdminHubView"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);

    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(8, 0, 8, 0);
    m_reviews = new AIRequestLine(QStringLiteral("sparkles"), QStringLiteral("AI Review"));
    m_reviews->setObjectName(QStringLiteral("reviews"));
    // Both review requests end here, so their answers open in the same kind of sheet with the same
    // title.
    const auto show = [this](const QString& text) {
        AIResultSheet::present(QStringLiteral("AI Analysis"), text, this);
    };
    m_reviews
        ->addMenuRequest(
            QStringLiteral("sparkles"), QStringLiteral("Audit Subscriptions"),
            [this] { return m_admin.auditSubscriptions(); }, show)
        ->setObjectName(QStringLiteral("auditSubscriptions"));
    m_reviews
        ->addMenuRequest(
            QStringLiteral("chart.bar.fill"), QStringLiteral("Financial Snapshot"),
            [this] { return m_admin.financialSnapshot(); }, show)
        ->setObjectName(QStringLiteral("financialSnapshot"));
    bar->addWidget(m_reviews, 1);
    m_add = new QPushButton(symbolIcon(QStringLiteral("plus.circle.fill"), brandPrimary(), 20), QStringLiteral("Add"));
    m_add->setObjectName(QStringLiteral("add"));
    m_add->setToolTip(QStringLiteral("Add to this section (Ctrl+N)"));
    connect(m_add, &QPushButton::clicked, this, &LifeAdminHubView::showAdd);
    bar->addWidget(m_add, 0, Qt::AlignTop);
    outer->addLayout(bar);

    auto* chips = new QHBoxLayout;
    chips->setContentsMargins(12, 4, 12, 4);
    int position = 0;
    // refresh() compares a chip's index with the section's integer value, so allCases must list
    // the sections in the order of their values, starting at 0.
    for (LifeAdminSection section : ts::allCases<LifeAdminSection>()) {
        auto* chip = new QPushButton(symbolIcon(ts::symbolName(section), brandPrimary(), 16), ts::displayText(section));
        chip->setObjectName(QStringLiteral("section.") + ts::displayText(section));
        chip->setCheckable(true);
        // The counter goes up here and the shortcut below reads the new value, so the first chip
        // gets Ctrl+1. Swapping the two steps would make tooltip and key disagree.
        chip->setToolTip(QStringLiteral("%1 (Ctrl+%2)").arg(ts::displayText(section)).arg(++position));
        connect(chip, &QPushButton::clicked, this, [this, section] { setSection(section); });
        auto* key = new QAction(this);
        key->setShortcut(QKeySequence(QStringLiteral("Ctrl+%1").arg(position)));
        // Limits the key to times when the focus is in the hub or one of its children, so other
        // screens in the same window can use the same combination.
        key->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        connect(key, &QAction::triggered, this, [this, section] { setSection(section); });
        addAction(key);
        chips->addWidget(chip);
        m_chips << chip;
    }
    chips->addStretch();
    outer->addLayout(chips);
    auto* newRecord = new QAction(this);
    newRecord->setShortcut(QKeySequence::New);
    newRecord->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(newRecord, &QAction::triggered, this, &LifeAdminHubView::showAdd);
    addAction(newRecord);

    auto* page = new ListPage;
    page->column()->setSpacing(16);
    outer->addWidget(page, 1);
    QVBoxLayout* overview = nullptr;
    page->add(card(&overview));
    auto* first = new QHBoxLayout;
    auto* texts = new QVBoxLayout;
    texts->addWidget(plainTextLabel(QStringLiteral("Monthly Overview"), TextStyle::headline));
    m_fixedCosts = secondaryText({}, TextStyle::subheadline);
    m_fixedCosts->setObjectName(QStringLiteral("fixedCosts"));
    texts->addWidget(m_fixedCosts);
    first->addLayout(texts, 1);
    // Red on its own 12 % wash, read on that wash.
    const QColor light = withAlpha(systemRed(), 0.12);
    // The badge text is matched to the face its wash produces. The 0.12 here and the 0.12 of the
    // style sheet colour must stay equal, or the contrast is worked out for a different
    // background.
    m_badge = textLabel({}, TextStyle::caption, QFont::DemiBold,
                        readableOn(readableText(systemRed(), palette()), washedFace(systemRed(), 0.12, palette())));
    m_badge->setObjectName(QStringLiteral("overdueBadge"));
    // HexArgb is needed to carry the alpha into the style sheet; the plain colour name would drop
    // it and fill the badge with solid red.
    m_badge->setStyleSheet(QStringLiteral("QLabel { background: %1; border-radius: 8px; padding: 3px 8px; }")
                               .arg(light.name(QColor::HexArgb)));
    first->addWidget(m_badge, 0, Qt::AlignTop);
    overview->addLayout(first);
    auto* tiles = new QHBoxLayout;
    // refresh() addresses these tiles by index and the names below are matched by position, so a
    // reordered or added tile needs changes in all three places.
    m_stats = {new MiniStat(QStringLiteral("Bills"), {}, QStringLiteral("dollarsign.circle"), systemBlue()),
               new MiniStat(QStringLiteral("Subs"), {}, QStringLiteral("arrow.clockwise"), systemPurple()),
               new MiniStat(QStringLiteral("Expiring"), {}, QStringLiteral("shield"), systemOrange()),
               new MiniStat(QStringLiteral("Upcoming"), {}, QStringLiteral("calendar"), systemGreen())};
    for (int i = 0; i < m_stats.size(); ++i) {
        static const char* const names[] = {"stat.bills", "stat.subscriptions", "stat.expiring", "stat.upcoming"};
        m_stats[i]->setObjectName(QString::fromLatin1(names[i]));
        tiles->addWidget(m_stats[i]);
    }
    overview->addLayout(tiles);

    auto* blocks = new QWidget;
    m_blocks = new QVBoxLayout(blocks);
    m_blocks->setContentsMargins(0, 0, 0, 0);
    m_blocks->setSpacing(16);
    page->add(blocks);

    // With `this` as the receiver, Qt drops the connection when the hub is destroyed, so the agent
    // can outlive it. The reverse does not hold: the hub keeps a reference and needs the agent to
    // stay alive.
    connect(&admin, &LifeAdminAgent::changed, this, &LifeAdminHubView::refresh);
    // Has to come last, because it runs refresh(), which writes to the chips, the badge, the tiles
    // and m_blocks.
    setSection(LifeAdminSection::bills);
}

// Rebuilds even when the section stays the same. A click on the current chip depends on this,
// since the click has just unchecked it.
void LifeAdminHubView::setSection(LifeAdminSection section) {
    m_section = section;
    refresh();
}

// Names only the blocks now on screen: a block without rows is not built and so has no entry. The
// two lookups below return null for a title that is not listed.
QStringList LifeAdminHubView::blockTitles() const { return m_models.keys(); }
LifeAdminRowsModel* LifeAdminHubView::block(const QString& title) const { return m_models.value(title); }
QListView* LifeAdminHubView::blockList(const QString& title) const { return m_lists.value(title); }

// Builds one titled card with its list and registers it under the title. Titles must differ within
// a section, because a second block of the same name would replace the first in both maps;
// "Upcoming" can serve bills and dates because refresh() clears the maps in between.
void LifeAdminHubView::addBlock(const QString& title, const QString& titleColor, const QString& tint,
                                QList<ad::Row> rows, const QString& trailing) {
    if (rows.isEmpty()) return;
    QVBoxLayout* body = nullptr;
    QWidget* block = nullptr;
    if (tint.isEmpty()) {
        block = card(&body);
    } else {
        // The tint is resolved against the current palette here, whereas the delegate gets the
        // name and resolves it at each paint.
        block = new TintedCard(namedColor(tint, palette()));
        body = new QVBoxLayout(block);
        body->setContentsMargins(0, 0, 0, 0);
        body->setSpacing(12);
    }
    block->setObjectName(QStringLiteral("block.") + title);
    auto* header = new QHBoxLayout;
    header->addWidget(textLabel(title, TextStyle::headline, QFont::DemiBold, designColor(titleColor, palette())));
    header->addStretch();
    if (!trailing.isEmpty()) header->addWidget(secondaryText(trailing, TextStyle::subheadline));
    body->addLayout(header);
    // The block owns the model, so the model goes away together with the list that shows it and
    // with the handlers below that captured it.
    auto* model = new LifeAdminRowsModel(block);
    model->setRows(std::move(rows));
    auto* list = new FitListView;
    list->setAccessibleName(title);
    list->setModel(model);
    // A view does not take ownership of its delegate, so the list is given as parent to have it
    // deleted along with the list.
    list->setItemDelegate(new LifeAdminRowDelegate(tint, list));
    if (m_section == LifeAdminSection::bills) {
        new RowButtons(
            list,
            [](const QModelIndex& index, const QRect& row, const QPoint& at) {
                // Answers 0 for the Pay button and -1 for no button. CanPayRole is tested as well
                // because payRect() gives a rectangle for any row, including those where no button
                // is drawn.
                return index.data(LifeAdminRowsModel::CanPayRole).toBool() &&
                               LifeAdminRowDelegate::payRect(row).contains(at)
                           ? 0
                           : -1;
            },
            [this, model](const QModelIndex& index, int) { pay(model->row(index.row()).id); });
        auto* payKey = new QAction(QStringLiteral("Pay"), list);
        payKey->setShortcuts({QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)});
        // Active only while this very list has the focus. The bills section can show several
        // lists, and with a wider scope their Return keys would be ambiguous and none would
        // trigger.
        payKey->setShortcutContext(Qt::WidgetShortcut);
        connect(payKey, &QAction::triggered, this, [this, list, model] {
            const QModelIndex index = list->currentIndex();
            // The key passes no hit test, so the check for a payable row is repeated here. Without
            // a current row nothing happens.
            if (index.isValid() && model->row(index.row()).canPay) pay(model->row(index.row()).id);
        });
        list->addAction(payKey);
    }
    body->addWidget(list);
    m_blocks->addWidget(block);
    m_blockWidgets << block;
    m_models.insert(title, model);
    m_lists.insert(title, list);
}

// Brings the whole page in line with the agent: chips, totals and tiles first, then the blocks
// from scratch. Old rows are not reused, so current row and selection in the lists are lost on
// each call.
void LifeAdminHubView::refresh() {
    const QDateTime at = now();
    // Sets the state of each chip, which also undoes the toggle a click makes by itself.
    // setChecked() does not emit clicked, so this does not lead back into setSection().
    for (int i = 0; i < m_chips.size(); ++i) m_chips.at(i)->setChecked(i == int(m_section));
    const double bills = m_admin.monthlyBillsTotal(), subs = m_admin.monthlySubscriptionsTotal();
    m_fixedCosts->setText(QStringLiteral("Fixed costs: ") + ad::money(bills + subs) + QStringLiteral("/mo"));
    // The badge and the Overdue block below use this one result, so the count and the rows agree.
    const auto overdue = m_admin.overdueBills();
    m_badge->setText(QString::number(overdue.size()) + QStringLiteral(" overdue"));
    m_badge->setVisible(!overdue.isEmpty());
    m_stats[0]->setValue(ad::money(bills));
    m_stats[1]->setValue(ad::money(subs));
    m_stats[2]->setValue(QString::number(m_admin.expiringWarranties().size()));
    m_stats[3]->setValue(QString::number(m_admin.upcomingDates().size()));

    // A refresh can be set off from within one of these lists, for example by a click on Pay, so
    // they are not deleted on the spot but once control is back in the event loop. Hiding them
    // first takes them out of the layout, so old and new blocks do not show together.
    for (QWidget* w : std::as_const(m_blockWidgets)) {
        w->hide();
        w->deleteLater();
    }
    // Cleared at once, although the widgets live a little longer, so that block() and blockList()
    // cannot hand out something about to be deleted.
    m_blockWidgets.clear();
    m_models.clear();
    m_lists.clear();
    if (m_empty) {
        m_empty->hide();
        m_empty->deleteLater();
        m_empty = nullptr;
    }
    // Shows a symbol and one line of text in place of blocks. The pointer is kept in m_empty so
    // that the next refresh can remove it.
    const auto empty = [this](const QString& symbol, const QString& text) {
        m_empty = new EmptyState(symbol, {}, text);
        m_empty->title()->hide();
        m_blocks->addWidget(m_empty);
    };
    QList<ad::Row> rows;
    switch (m_section) {
    case LifeAdminSection::bills: {
        // Asks for any bills at all, not for rows in a block. If bills exist but none is overdue,
        // the message stays away and addBlock() just skips the empty Overdue block.
        if (m_admin.bills().isEmpty()) {
            empty(QStringLiteral("dollarsign.circle"), QStringLiteral("No bills tracked yet"));
            break;
        }
        // These bills come from the overdue list, so the flag is simply true; the other two loops
        // work it out per bill. An overdue bill can therefore show up in more than one block.
        for (const Bill& b : overdue) rows << ad::billRow(b, true);
        addBlock(QStringLiteral("Overdue"), QStringLiteral("red"), QStringLiteral("red"), rows);
        // addBlock() takes the rows by value, so the list here is still full afterwards. Without
        // clearing it, the overdue rows would turn up again at the head of the next block.
        rows.clear();
        for (const Bill& b : m_admin.upcomingBills()) rows << ad::billRow(b, LifeAdminAgent::isOverdue(b, at));
        addBlock(QStringLiteral("Upcoming"), QStringLiteral("primary"), {}, rows);
        rows.clear();
        for (const Bill& b : m_admin.bills()) rows << ad::billRow(b, LifeAdminAgent::isOverdue(b, at));
        addBlock(QStringLiteral("All Bills"), QStringLiteral("primary"), {}, rows);
        break;
    }
    case LifeAdminSection::subscriptions: {
        if (m_admin.subscriptions().isEmpty()) {
            empty(QStringLiteral("arrow.clockwise.circle"), QStringLiteral("No subscriptions tracked yet"));
            break;
        }
        for (const Subscription& s : m_admin.activeSubscriptions()) rows << ad::subscriptionRow(s);
        // The total on the right is the value already shown in the Subs tile, so header and tile
        // match.
        addBlock(QStringLiteral("Active"), QStringLiteral("primary"), {}, rows,
                 ad::money(subs) + QStringLiteral("/mo"));
        rows.clear();
        for (const Subscription& s : m_admin.subscriptions())
            if (s.status == SubscriptionStatus::cancelled) rows << ad::subscriptionRow(s);
        addBlock(QStringLiteral("Cancelled"), QStringLiteral("secondary"), {}, rows);
        break;
    }
    case LifeAdminSection::warranties: {
        if (m_admin.warranties().isEmpty()) {
            empty(QStringLiteral("shield"), QStringLiteral("No warranties tracked yet"));
            break;
        }
        // Rows are built against the `at` read at the start, so both warranty blocks measure from
        // the same moment. A warranty expiring soon is listed again under All Warranties.
        for (const Warranty& w : m_admin.expiringWarranties()) rows << ad::warrantyRow(w, at);
        addBlock(QStringLiteral("Expiring Soon"), QStringLiteral("orange"), QStringLiteral("orange"), rows);
        rows.clear();
        for (const Warranty& w : m_admin.warranties()) rows << ad::warrantyRow(w, at);
        addBlock(QStringLiteral("All Warranties"), QStringLiteral("primary"), {}, rows);
        break;
    }
    case LifeAdminSection::dates: {
        if (m_admin.importantDates().isEmpty()) {
            empty(QStringLiteral("calendar"), QStringLiteral("No important dates tracked yet"));
            break;
        }
        // Follows the same pattern as the warranties: a shorter block first, then the full list,
        // both measured against `at`.
        for (const ImportantDate& d : m_admin.upcomingDates()) rows << ad::dateRow(d, at);
        addBlock(QStringLiteral("Upcoming"), QStringLiteral("primary"), {}, rows);
        rows.clear();
        for (const ImportantDate& d : m_admin.importantDates()) rows << ad::dateRow(d, at);
        addBlock(QStringLiteral("All Dates"), QStringLiteral("primary"), {}, rows);
        break;
    }
    }
}

// Does not refresh the page itself. The rows change when the agent emits changed, which also
// covers payments made elsewhere.
void LifeAdminHubView::pay(const QUuid& billId) { life::payBill(this, m_admin, billId); }

// Opens the form that belongs to the current section. The button and Ctrl+N both come here, and
// while m_form still points to a dialog a further request does nothing, so two forms cannot pile
// up.
void LifeAdminHubView::showAdd() {
    if (m_form) return;
    switch (m_section) {
    case LifeAdminSection::bills: m_form = new AddBillForm(m_admin, this); break;
    case LifeAdminSection::subscriptions: m_form = new AddSubscriptionForm(m_admin, this); break;
    case LifeAdminSection::warranties: m_form = new AddWarrantyForm(m_admin, this); break;
    case LifeAdminSection::dates: m_form = new AddImportantDateForm(m_admin, this); break;
    }
    // The dialog deletes itself when it closes. Nothing in this method resets m_form, so the check
    // at the top lets a new form open only once the pointer has become null through that deletion.
    m_form->setAttribute(Qt::WA_DeleteOnClose);
    m_form->setWindowModality(Qt::WindowModal);
    // open() returns at once and gives no result to read here. A saved record reaches the page
    // through the agent's changed signal.
    m_form->open();
}

#include "moc_LifeAdminViews.cpp"
