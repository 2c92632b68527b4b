/*
 * Lists the renewals of a store and edits one at a time in a dialog, with undo for saves and
 * deletes. A click on a row hands the dialog a copy of the record, its fields write into that
 * copy, and saving passes it to saveRenewal, which updates the store and records the undo step.
 * Deleting and marking as renewed take the same path without the dialog. The dialog listens to the
 * store's changed signal and the list screen to its model's resets, so both redraw after a change
 * or an undo. Both hold the store through a QPointer and test it before use, because the store may
 * be destroyed first.
 */
#include "Tessaly/Organizer/Screens/RenewalsView.h"

#include "System/Foundation/Calendar.h"
#include "Tessaly/Design/Screens/DateEditors.h"
#include "Tessaly/Design/Screens/DesignWidgets.h"
#include "Tessaly/Design/Screens/WindowUndo.h"
#include "Tessaly/Organizer/RenewalStore.h"
#include "Tessaly/Organizer/RenewalsModel.h"
#include "Tessaly/Organizer/Screens/MoneyRows.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

using namespace ts::design;

namespace renewals {

namespace {
// Returns a copy, not a reference, so the caller keeps the old values while the store changes
// underneath. An empty result means that the id is not stored.
std::optional<RenewalItem> stored(const RenewalStore& store, const QUuid& id) {
    for (const RenewalItem& item : store.items())
        if (item.id == id) return item;
    return std::nullopt;
}
}  // namespace

void saveRenewal(const QWidget* from, RenewalStore& store, const RenewalItem& item) {
    // Has to be read before the upsert: afterwards the store holds the new version and undo would
    // have nothing to go back to. An empty result also selects the "Add Renewal" label.
    const std::optional<RenewalItem> before = stored(store, item.id);
    store.upsert(item, true);
    recordStoreChange(
        from, before ? QStringLiteral("Edit Renewal") : QStringLiteral("Add Renewal"), store,
        [before, id = item.id](RenewalStore& s) {
            // Undoing an edit writes the earlier record back, while undoing an add removes the id.
            // The lambdas capture values and get the store as an argument, so the step does not
            // depend on the dialog that made it.
            if (before)
                s.upsert(*before, true);
            else
                s.deleteRenewal(id);
        },
        [item](RenewalStore& s) { s.upsert(item, true); });
}

void deleteRenewal(const QWidget* from, RenewalStore& store, const QUuid& id) {
    const std::optional<RenewalItem> before = stored(store, id);
    // An unknown id returns here, so no undo step is recorded for a delete that changed nothing.
    if (!before) return;
    store.deleteRenewal(id);
    // Undo needs the whole record, because the store no longer has it; redo needs just the id.
    recordStoreChange(
        from, QStringLiteral("Delete Renewal"), store, [item = *before](RenewalStore& s) { s.upsert(item, true); },
        [id](RenewalStore& s) { s.deleteRenewal(id); });
}

}  // namespace renewals

// ---- the editor ----------------------------------------------------------------------------------

RenewalEditor::RenewalEditor(RenewalItem item, RenewalStore& store, QDateTime newExpiry, QWidget* parent)
    : QDialog(parent), m_item(std::move(item)), m_store(&store) {
    setObjectName(QStringLiteral("RenewalEditor"));
    // Closing, accepting or rejecting also deletes the dialog, so whoever keeps a pointer to it
    // needs a QPointer, as RenewalsView does.
    setAttribute(Qt::WA_DeleteOnClose);
    resize(480, 620);
    auto* column = new QVBoxLayout(this);
    m_title = plainTextLabel({}, TextStyle::headline);
    m_title->setObjectName(QStringLiteral("renewalEditorTitle"));
    m_title->setAlignment(Qt::AlignCenter);
    column->addWidget(m_title);

    auto* details = new QGroupBox;
    details->setObjectName(QStringLiteral("renewalDetailsSection"));
    auto* form = new QFormLayout(details);
    m_kind = new QComboBox;
    m_kind->setObjectName(QStringLiteral("renewalKind"));
    // The enum value travels as item data, so neither the preselection below nor the change
    // handler depends on the order of the entries. Adding the first entry already selects it,
    // which is one reason why the signals are connected further down: otherwise m_item.kind would
    // be overwritten here.
    for (const RenewalKind kind : ts::allCases<RenewalKind>())
        m_kind->addItem(symbolIcon(ts::symbolName(kind), brandPrimary()), ts::displayText(kind), int(kind));
    m_kind->setCurrentIndex(m_kind->findData(int(m_item.kind)));
    form->addRow(QStringLiteral("Type"), m_kind);
    m_name = new QLineEdit(m_item.name);
    m_name->setObjectName(QStringLiteral("renewalName"));
    m_name->setPlaceholderText(QStringLiteral("Name (e.g. Sam's passport)"));
    form->addRow(QStringLiteral("Name"), m_name);
    // The stored moment is turned into a day in the calendar's zone. An expiry of 23:30 UTC on 1
    // March shows as 2 March in a zone one hour ahead; withDate uses the same zone on the way
    // back.
    m_expires = new QDateEdit(m_item.expires.toTimeZone(ts::Calendar::defaultTimeZone()).date());
    m_expires->setObjectName(QStringLiteral("renewalExpires"));
    m_expires->setCalendarPopup(true);
    ts::design::showAsLabels(m_expires);
    form->addRow(QStringLiteral("Expires"), m_expires);
    m_owner = new QLineEdit(m_item.owner);
    m_owner->setObjectName(QStringLiteral("renewalOwner"));
    m_owner->setPlaceholderText(QStringLiteral("Whose (optional)"));
    form->addRow(QStringLiteral("Whose"), m_owner);
    m_reference = new QLineEdit(m_item.reference);
    m_reference->setObjectName(QStringLiteral("renewalReference"));
    m_reference->setPlaceholderText(QStringLiteral("Reference (last 4 digits only)"));
    form->addRow(QStringLiteral("Reference"), m_reference);
    column->addWidget(details);

    auto* reminders = new QGroupBox(QStringLiteral("Reminders"));
    reminders->setObjectName(QStringLiteral("remindersSection"));
    auto* remindersColumn = new QVBoxLayout(reminders);
    m_leadDays = money_ui::captionLabel({}, QStringLiteral("leadDayLine"));
    remindersColumn->addWidget(m_leadDays);
    auto* stepperRow = new QHBoxLayout;
    auto* stepperLabel = new QLabel(QStringLiteral("Earliest reminder:"));
    m_earliest = new QSpinBox;
    m_earliest->setObjectName(QStringLiteral("earliestReminder"));
    // Steps run 7, 14, 21 and so on up to 364, and the next one stops at the upper bound of 365.
    m_earliest->setRange(7, 365);
    m_earliest->setSingleStep(7);
    m_earliest->setSuffix(QStringLiteral(" days"));
    // Without this, typing 90 would report 9 first, which is within the range, so the lead days
    // would be rewritten and the box reset in the middle of typing.
    m_earliest->setKeyboardTracking(false);
    stepperLabel->setBuddy(m_earliest);
    stepperRow->addWidget(stepperLabel);
    stepperRow->addWidget(m_earliest);
    stepperRow->addStretch();
    remindersColumn->addLayout(stepperRow);
    remindersColumn->addWidget(
        money_ui::captionLabel(QStringLiteral("Store only the last few characters of any ID number.")));
    column->addWidget(reminders);

    auto* notes = new QGroupBox(QStringLiteral("Notes"));
    notes->setObjectName(QStringLiteral("notesSection"));
    auto* notesColumn = new QVBoxLayout(notes);
    m_notes = new QPlainTextEdit(m_item.notes);
    m_notes->setObjectName(QStringLiteral("renewalNotes"));
    m_notes->setPlaceholderText(QStringLiteral("Where it's kept, how to renew…"));
    // Tab moves on to the next field instead of putting a tab character into the notes.
    m_notes->setTabChangesFocus(true);
    m_notes->setMinimumHeight(60);
    notesColumn->addWidget(m_notes);
    column->addWidget(notes);

    m_renewed = new QGroupBox(QStringLiteral("Renewed?"));
    m_renewed->setObjectName(QStringLiteral("renewedSection"));
    auto* renewedRow = new QHBoxLayout(m_renewed);
    const QDateTime startExpiry = newExpiry.isValid() ? newExpiry : store.now();
    m_newExpiry = new QDateEdit(startExpiry.toTimeZone(ts::Calendar::defaultTimeZone()).date());
    m_newExpiry->setObjectName(QStringLiteral("newExpiry"));
    m_newExpiry->setCalendarPopup(true);
    ts::design::showAsLabels(m_newExpiry);
    auto* newExpiryLabel = new QLabel(QStringLiteral("New expiry"));
    newExpiryLabel->setBuddy(m_newExpiry);
    auto* saveNew = new QPushButton(QStringLiteral("Save New Expiry"));
    saveNew->setObjectName(QStringLiteral("saveNewExpiryButton"));
    // Push buttons in a dialog are auto-default, so with the focus here Enter would press this
    // one. With it off, Enter goes to the default Save button.
    saveNew->setAutoDefault(false);
    renewedRow->addWidget(newExpiryLabel);
    renewedRow->addWidget(m_newExpiry);
    renewedRow->addStretch();
    renewedRow->addWidget(saveNew);
    column->addWidget(m_renewed);
    column->addStretch();

    auto* buttons = new QDialogButtonBox;
    QPushButton* cancel = buttons->addButton(QDialogButtonBox::Cancel);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    QPushButton* saveButton = buttons->addButton(QDialogButtonBox::Save);
    saveButton->setObjectName(QStringLiteral("saveButton"));
    saveButton->setDefault(true);
    column->addWidget(buttons);

    // Connected after the fields were filled, so opening the dialog does not itself count as an
    // edit. The handlers for name and reminder also refresh, because the title and the lead-day
    // line are derived from them; owner, reference and notes feed nothing else on screen.
    connect(m_kind, &QComboBox::currentIndexChanged, this,
            [this] { setKind(static_cast<RenewalKind>(m_kind->currentData().toInt())); });
    connect(m_name, &QLineEdit::textChanged, this, [this](const QString& text) {
        m_item.name = text;
        refresh();
    });
    connect(m_expires, &QDateEdit::dateChanged, this,
            [this](QDate date) { m_item.expires = withDate(m_item.expires, date); });
    connect(m_owner, &QLineEdit::textChanged, this, [this](const QString& text) { m_item.owner = text; });
    connect(m_reference, &QLineEdit::textChanged, this, [this](const QString& text) { m_item.reference = text; });
    connect(m_notes, &QPlainTextEdit::textChanged, this, [this] { m_item.notes = m_notes->toPlainText(); });
    // The spin box holds one number while the item holds a list of lead days. The helper works the
    // new number into the list, and refresh then reads the earliest one back from it.
    connect(m_earliest, &QSpinBox::valueChanged, this, [this](int days) {
        m_item.leadDays = renewals::withEarliestReminder(m_item.leadDays, days);
        refresh();
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(saveButton, &QPushButton::clicked, this, &RenewalEditor::save);
    connect(saveNew, &QPushButton::clicked, this, &RenewalEditor::saveNewExpiry);
    // Keeps the "Renewed?" section in step when the renewal is added to or removed from the store
    // while the dialog is open. The copy being edited is not reloaded, so typed values stay.
    connect(&store, &OrganizerStore::changed, this, &RenewalEditor::refresh);
    refresh();
}

// Compares ids alone, so unsaved edits to the copy make no difference. A destroyed store counts as
// not stored.
bool RenewalEditor::isStored() const {
    if (!m_store) return false;
    const QList<RenewalItem>& items = m_store->items();
    return std::any_of(items.begin(), items.end(), [&](const RenewalItem& r) { return r.id == m_item.id; });
}

QString RenewalEditor::title() const { return m_item.name.isEmpty() ? QStringLiteral("Renewal") : m_item.name; }

void RenewalEditor::refresh() {
    m_title->setText(title());
    setWindowTitle(title());
    m_leadDays->setText(renewals::leadDayLine(m_item.leadDays));
    // Setting the value would otherwise run the handler that rewrites the lead days and calls
    // refresh again. Had the item an earliest reminder of 3 days, the box would clamp it to 7, and
    // without the blocker that 7 would end up in the item just from showing it.
    const QSignalBlocker blocker(m_earliest);
    m_earliest->setValue(renewals::earliestReminder(m_item.leadDays));
    m_renewed->setVisible(isStored());
}

// A real change of kind replaces the lead days, adjusted ones included, with the defaults of the
// new kind. The early return keeps them when the same kind is reported again.
void RenewalEditor::setKind(RenewalKind kind) {
    if (kind == m_item.kind) return;
    m_item.kind = kind;
    m_item.leadDays = renewals::defaultLeadDays(kind);
    refresh();
}

QDateTime RenewalEditor::withDate(const QDateTime& moment, QDate date) const {
    // The day changes in the calendar's zone; the time of day stays.
    const QTimeZone zone = ts::Calendar::defaultTimeZone();
    // An expiry of 10 May 14:30 in the zone moved to 3 June becomes 3 June 14:30. An invalid
    // moment has no time of day, so the current one is used.
    const QTime time = (moment.isValid() ? moment : QDateTime::currentDateTimeUtc()).toTimeZone(zone).time();
    return ts::Calendar::dateAt(date, time, zone);
}

// The dialog is a window of its own and is deleted on closing, so the undo step is recorded from
// the parent's window when there is a parent. If the store is gone, the dialog just closes.
void RenewalEditor::store(const RenewalItem& item) {
    if (m_store) renewals::saveRenewal(parentWidget() ? parentWidget() : this, *m_store, item);
    accept();
}

void RenewalEditor::save() { store(m_item); }

// Saves the other edits made in the dialog too, since it starts from m_item. The day comes from
// the "New expiry" field and replaces the one in "Expires", but the time of day is kept.
void RenewalEditor::saveNewExpiry() {
    RenewalItem item = m_item;
    item.expires = withDate(m_item.expires, m_newExpiry->date());
    // Clears the flag that markRenewed sets, since the record now carries a new expiry.
    item.renewed = false;
    store(item);
}

// ---- the register ---------------------------------------------------------------------------------

RenewalsView::RenewalsView(QWidget* parent) : RenewalsView(RenewalStore::shared(), parent) {}

RenewalsView::RenewalsView(RenewalStore& store, QWidget* parent) : QWidget(parent), m_store(&store) {
    setObjectName(QStringLiteral("RenewalsView"));
    m_model = new RenewalsModel(store, this);
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    auto* top = new QHBoxLayout;
    top->setContentsMargins(16, 12, 16, 4);
    auto* title = plainTextLabel(QStringLiteral("Renewals"), TextStyle::title2, QFont::Bold);
    title->setObjectName(QStringLiteral("screenTitle"));
    top->addWidget(title, 1);
    auto* add = new QToolButton;
    add->setObjectName(QStringLiteral("addRenewalButton"));
    add->setIcon(symbolIcon(QStringLiteral("plus"), brandPrimary()));
    add->setToolTip(QStringLiteral("Add renewal (Ctrl+N)"));
    add->setAccessibleName(QStringLiteral("Add renewal"));
    add->setAutoRaise(true);
    top->addWidget(add);
    page->addLayout(top);

    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(16, 4, 16, 16);
    m_intro = plainTextLabel(renewals::introText, TextStyle::body);
    m_intro->setObjectName(QStringLiteral("renewalsIntro"));
    QPalette secondary = m_intro->palette();
    secondary.setColor(QPalette::WindowText, secondaryLabel(secondary));
    m_intro->setPalette(secondary);
    column->addWidget(m_intro);
    auto* delegate =
        new money_ui::MoneyRowDelegate({RenewalsModel::HeaderRole, RenewalsModel::DetailRole, RenewalsModel::SymbolRole,
                                        RenewalsModel::ColorRole, RenewalsModel::BadgeRole, -1});
    m_list = money_ui::rowList(QStringLiteral("renewalsList"), m_model, delegate);
    addDeleteAction(m_list, [this](const QList<int>& rows) {
        for (int row : rows)
            if (const auto item = m_model->item(row)) deleteRenewal(item->id);
    });
    auto* renewed =
        new QAction(symbolIcon(QStringLiteral("checkmark"), systemGreen()), QStringLiteral("Renewed"), m_list);
    renewed->setObjectName(QStringLiteral("markRenewed"));
    connect(renewed, &QAction::triggered, this, [this] {
        if (const auto item = selected()) markRenewed(item->id);
    });
    m_list->addAction(renewed);
    column->addWidget(m_list);
    column->addStretch();
    scroll->setWidget(body);
    page->addWidget(scroll, 1);

    connect(add, &QToolButton::clicked, this, [this] { addRenewal(); });
    auto* newShortcut = new QShortcut(QKeySequence::New, this);
    // Ctrl+N reacts while the focus is in this view or one of its children, which leaves the key
    // free for other parts of the window.
    newShortcut->setContext(Qt::WidgetWithChildrenShortcut);
    connect(newShortcut, &QShortcut::activated, this, [this] { addRenewal(); });
    // Where the platform activates items on a single click, this and the clicked handler both fire
    // for one click. That opens one dialog, because edit returns the open one for the same id.
    connect(m_list, &QListView::activated, this, [this](const QModelIndex& index) {
        if (const auto item = m_model->item(index.row())) edit(*item);
    });
    connect(m_list, &QListView::clicked, this, [this](const QModelIndex& index) {
        if (const auto item = m_model->item(index.row())) edit(*item);
    });
    // The connection covers later resets, so the state at opening is applied by the direct call
    // that follows.
    connect(m_model, &QAbstractItemModel::modelReset, this, &RenewalsView::refresh);
    refresh();
}

// The list sits inside the page's scroll area and is sized to its rows, so its height has to be
// worked out again whenever they change.
void RenewalsView::refresh() {
    m_intro->setVisible(!m_store || m_store->items().isEmpty());
    money_ui::fitHeight(m_list);
}

void RenewalsView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Groups and badges follow the day the list is shown on.
    m_model->refresh();
}

// With no current row the index gives -1, so this counts on the model's item() answering that with
// an empty optional.
std::optional<RenewalItem> RenewalsView::selected() const { return m_model->item(m_list->currentIndex().row()); }

// The new record exists just in the dialog until it is saved, so cancelling leaves no trace in the
// store. Returns null when the store is gone, as edit does.
RenewalEditor* RenewalsView::addRenewal() {
    return edit(renewals::newRenewal(m_store ? m_store->now() : QDateTime::currentDateTimeUtc()));
}

RenewalEditor* RenewalsView::edit(const RenewalItem& item) {
    if (!m_store) return nullptr;
    // Asking for the renewal that is already open keeps its dialog and the unsaved edits in it.
    // For another one, the open dialog is closed first and its unsaved edits are dropped.
    if (m_editor && m_editor->item().id == item.id) return m_editor;
    if (m_editor) m_editor->close();
    m_editor = new RenewalEditor(item, *m_store, {}, this);
    // Window-modal but not blocking: the call returns at once, and the dialog does its own saving
    // later.
    m_editor->open();
    return m_editor;
}

void RenewalsView::deleteRenewal(const QUuid& id) {
    if (m_store) renewals::deleteRenewal(this, *m_store, id);
}

// Sets the flag on a copy and leaves the expiry alone. The id is stored already, so undo shows
// this as "Edit Renewal"; an unknown id does nothing.
void RenewalsView::markRenewed(const QUuid& id) {
    if (!m_store) return;
    for (const RenewalItem& stored : m_store->items()) {
        if (stored.id != id) continue;
        RenewalItem item = stored;
        item.renewed = true;
        renewals::saveRenewal(this, *m_store, item);
        // The loop must end here, because saving has just changed the list it walks over.
        return;
    }
}
