/*
 * Keeps a registry of where things are: a searchable list, and a dialog that edits one entry. Both
 * work on the same store. The list hands the dialog a copy of a thing, the dialog writes the
 * edited copy back on Save, and the store's changed signal makes the list rebuild itself, so
 * neither calls the other after opening. Saves and deletions are recorded for undo with the state
 * before and after, which means the old state has to be read before the store is written.
 */
#include "Tessaly/Organizer/Screens/ThingsViews.h"

#include "System/Foundation/Formatters.h"
#include "System/Foundation/Text.h"
#include "Tessaly/Design/DesignSystem.h"
#include "Tessaly/Design/Screens/WindowUndo.h"
#include "Tessaly/Organizer/Screens/HouseholdScreenParts.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

using namespace ts::design;

namespace {

// Records a change of the registry: `before` back (or the thing removed when it was new).
void recordThingChange(const QWidget* from, ThingStore& store, const QString& text, std::optional<Thing> before,
                       std::optional<Thing> after) {
    // The pair of optionals tells what kind of change it was. Only `after` set is an addition,
    // only `before` set is a deletion, and both set is an edit. The two functions that follow are
    // the undo and the redo. They capture the things by value, because they may run long after the
    // dialog or row that caused the change is gone.
    recordStoreChange(
        from, text, store,
        [before, after](ThingStore& s) {
            // An edit or a deletion is undone by writing the old thing back; an addition has no
            // old thing, so undoing it deletes the new one.
            if (before)
                s.upsert(*before);
            else if (after)
                s.deleteThing(*after);
        },
        [before, after](ThingStore& s) {
            // The mirror image for redo: with no `after` the change was a deletion, so the thing
            // is deleted again.
            if (after)
                s.upsert(*after);
            else if (before)
                s.deleteThing(*before);
        });
}

// Returns a copy, so the result stays as it was when the store is written afterwards. An id the
// store doesn't hold gives nullopt, which the Save handler passes on as "this thing is new".
std::optional<Thing> storedThing(const ThingStore& store, const QUuid& id) {
    for (const Thing& thing : store.things())
        if (thing.id == id) return thing;
    return std::nullopt;
}

}  // namespace

// ---- ThingEditor ----------------------------------------------------------------------------

ThingEditor::ThingEditor(Thing thing, ThingStore& store, Clock clock, QWidget* parent)
    : QDialog(parent), m_thing(std::move(thing)), m_store(store), m_clock(std::move(clock)) {
    setObjectName(QStringLiteral("ThingEditor"));
    // The dialog deletes itself once it is closed, by Save or otherwise, so a pointer to it must
    // not be kept past that.
    setAttribute(Qt::WA_DeleteOnClose);
    auto* column = new QVBoxLayout(this);
    auto* heading = life_ui::textLabel({}, TextStyle::headline, QFont::Bold);
    heading->setObjectName(QStringLiteral("editorTitle"));
    column->addWidget(heading);
    m_name = new QLineEdit(m_thing.name);
    m_name->setObjectName(QStringLiteral("thingName"));
    m_name->setAccessibleName(QStringLiteral("Item"));
    m_name->setPlaceholderText(QStringLiteral("Item"));
    m_place = new QLineEdit(m_thing.place);
    m_place->setObjectName(QStringLiteral("thingPlace"));
    m_place->setAccessibleName(QStringLiteral("Where it is"));
    m_place->setPlaceholderText(QStringLiteral("Where it is (e.g. desk drawer, blue folder)"));
    m_note = new QPlainTextEdit(m_thing.note);
    m_note->setObjectName(QStringLiteral("thingNote"));
    m_note->setAccessibleName(QStringLiteral("Note"));
    m_note->setPlaceholderText(QStringLiteral("Note (optional)"));
    // Tab moves on to the next field instead of being typed into the note, which keeps the form
    // usable from the keyboard.
    m_note->setTabChangesFocus(true);
    m_note->setMaximumHeight(90);
    column->addWidget(m_name);
    column->addWidget(m_place);
    column->addWidget(m_note);
    // The history is shown for reading only; a thing that has never moved gets no section at all.
    if (!m_thing.history.isEmpty()) {
        column->addWidget(life_ui::secondaryText(QStringLiteral("Previously"), TextStyle::subheadline));
        auto* model = new HouseholdRowsModel(this);
        QList<HouseholdRow> rows;
        // Each row needs an id, and a move is given a fresh one here because nothing looks these
        // rows up later.
        for (const Thing::Move& move : std::as_const(m_thing.history))
            rows.append({QUuid::createUuid(),
                         move.place + QStringLiteral(" · ") + ts::Formatters::date(move.at, ts::DatePlace::row),
                         {},
                         {},
                         {},
                         false,
                         false});
        model->setRows(rows);
        column->addWidget(
            household_ui::makeRowList(model, QStringLiteral("thingHistory"), QStringLiteral("Previously")));
    }
    column->addStretch();
    m_save = life_ui::addDialogButtons(this, column, QStringLiteral("Save"));
    // Name and note are already in m_thing, kept current by the textChanged handlers below. The
    // place is read from its field only now, because saved() needs the old place still in m_thing
    // to compare with.
    connect(m_save, &QPushButton::clicked, this, [this] {
        // Repeats the condition that enables the button, so a blank name can't be stored even if
        // the handler runs some other way.
        if (ts::trimmedOfSpaces(m_thing.name).isEmpty()) return;
        // Must come before the upsert: read afterwards, it would find the new version and undo
        // would change nothing.
        const std::optional<Thing> before = storedThing(m_store, m_thing.id);
        const Thing after = saved(m_thing, m_place->text(), m_clock ? m_clock() : QDateTime::currentDateTimeUtc());
        m_store.upsert(after);
        // The dialog is about to delete itself, so the change is recorded from its parent when it
        // has one, a widget that outlives it.
        recordThingChange(parentWidget() ? parentWidget() : this, m_store, QStringLiteral("Save Item"), before, after);
        accept();
    });
    // The heading and window title follow the name while it is typed, and refresh() then decides
    // whether Save is allowed.
    connect(m_name, &QLineEdit::textChanged, this, [this, heading](const QString& text) {
        m_thing.name = text;
        heading->setText(text.isEmpty() ? QStringLiteral("New Item") : text);
        setWindowTitle(heading->text());
        refresh();
    });
    connect(m_note, &QPlainTextEdit::textChanged, this, [this] { m_thing.note = m_note->toPlainText(); });
    // The fields were filled before the signals were connected, so the heading, the title and the
    // button state are set once by hand here.
    heading->setText(m_thing.name.isEmpty() ? QStringLiteral("New Item") : m_thing.name);
    setWindowTitle(heading->text());
    resize(420, 420);
    refresh();
}

// A name made only of spaces counts as empty, so it leaves Save disabled.
void ThingEditor::refresh() { m_save->setEnabled(!ts::trimmedOfSpaces(m_thing.name).isEmpty()); }

// Works on its own copy and touches no store. Example: a thing in "drawer", updated Monday, saved
// on Friday with " shelf " typed, gets {drawer, Monday} at the front of its history, the place
// "shelf" and Friday as its update time.
Thing ThingEditor::saved(Thing thing, const QString& typedPlace, const QDateTime& now) {
    const QString place = ts::trimmedOfSpaces(typedPlace);
    // The comparison uses the trimmed text, so added spaces alone are no move. An edit of just the
    // name or note also leaves here, with the update time unchanged: that time belongs to the
    // place.
    if (place == thing.place) return thing;
    // Has to run before the place and time are overwritten below, since the entry pairs the old
    // place with the time it was recorded.
    thing.history.prepend({thing.place, thing.updated});
    // New entries go in at the front, so cutting the tail drops the oldest one.
    if (thing.history.size() > Thing::historyLimit) thing.history.resize(Thing::historyLimit);
    thing.place = place;
    thing.updated = now;
    return thing;
}

// ---- ThingsView -----------------------------------------------------------------------------

QStringList ThingsView::suggestions() {
    return {QStringLiteral("Passport"),  QStringLiteral("Spare keys"),      QStringLiteral("Birth certificate"),
            QStringLiteral("Car title"), QStringLiteral("Warranty papers"), QStringLiteral("Phone charger")};
}

// The store is held by reference, so one that is passed in must outlive this view.
ThingsView::ThingsView(ThingStore* store, Clock clock, QWidget* parent)
    : QWidget(parent), m_store(store ? *store : ThingStore::shared()), m_clock(std::move(clock)) {
    setObjectName(QStringLiteral("ThingsView"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(16, 12, 16, 0);
    bar->addWidget(life_ui::textLabel(QStringLiteral("Where Is It?"), TextStyle::title, QFont::Bold), 1);
    auto* add = new QToolButton;
    add->setObjectName(QStringLiteral("addThing"));
    add->setAccessibleName(QStringLiteral("New Item"));
    add->setToolTip(QStringLiteral("New Item (Ctrl+N)"));
    add->setIcon(symbolIcon(QStringLiteral("plus"), brandPrimary()));
    add->setAutoRaise(true);
    // The search text becomes the name of the new thing, so someone who searched in vain doesn't
    // have to type it again.
    connect(add, &QToolButton::clicked, this, [this] { newThing(m_query->text()); });
    bar->addWidget(add);
    outer->addLayout(bar);
    auto* newAction = new QAction(QStringLiteral("New Item"), this);
    newAction->setShortcut(QKeySequence::New);
    // The shortcut works while focus is in this view or one of its children, so it doesn't take
    // the key from other parts of the window.
    newAction->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(newAction, &QAction::triggered, this, [this] { newThing(m_query->text()); });
    // An action responds to its shortcut only once it belongs to a widget; creating it with a
    // parent isn't enough.
    addAction(newAction);

    m_query = new QLineEdit;
    m_query->setObjectName(QStringLiteral("thingSearch"));
    m_query->setAccessibleName(QStringLiteral("Search"));
    m_query->setPlaceholderText(QStringLiteral("Passport, spare keys, charger…"));
    m_query->setClearButtonEnabled(true);
    auto* searchRow = new QHBoxLayout;
    searchRow->setContentsMargins(16, 8, 16, 0);
    searchRow->addWidget(m_query);
    outer->addLayout(searchRow);

    auto* page = new life_ui::ListPage;
    outer->addWidget(page, 1);
    life_ui::ListSection* suggestionSection = page->addSection();
    suggestionSection->setObjectName(QStringLiteral("thingSuggestions"));
    m_suggestions = suggestionSection;
    suggestionSection->addRow(life_ui::secondaryText(
        QStringLiteral("Note where you keep important things once — find them in seconds later."), TextStyle::body));
    const QStringList names = suggestions();
    for (int i = 0; i < names.size(); ++i) {
        auto* button = new QPushButton(symbolIcon(QStringLiteral("plus.circle"), brandPrimary()), names.at(i));
        button->setObjectName(QStringLiteral("suggestion.%1").arg(i));
        button->setFlat(true);
        button->setStyleSheet(QStringLiteral("text-align: left"));
        // The name is captured by value because `names` ends with the constructor while the button
        // lives on.
        connect(button, &QPushButton::clicked, this, [this, name = names.at(i)] { newThing(name); });
        suggestionSection->addRow(button);
    }

    m_model = new HouseholdRowsModel(this);
    m_list = household_ui::makeRowList(m_model, QStringLiteral("thingsList"), QStringLiteral("Things"));
    // Turns a row number into a thing by way of m_shown, which has the same order as the rows in
    // the model. Out-of-range rows give nullopt, and a copy is returned so that a refresh
    // replacing m_shown can't pull the thing away from its user.
    const auto thingAt = [this](int row) -> std::optional<Thing> {
        if (row < 0 || row >= m_shown.size()) return std::nullopt;
        return m_shown.at(row);
    };
    household_ui::addRowAction(m_list, QStringLiteral("Edit"),
                               {QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)}, [this, thingAt](int row) {
                                   if (auto thing = thingAt(row)) editThing(*thing);
                               });
    ts::design::addDeleteAction(m_list, [this, thingAt](const QList<int>& rows) {
        if (auto thing = thingAt(rows.first())) {
            m_store.deleteThing(*thing);
            // No `after` marks this as a deletion, so undo puts the copied thing back.
            recordThingChange(this, m_store, QStringLiteral("Delete Item"), thing, std::nullopt);
        }
    });
    connect(m_list, &QListView::clicked, this, [this, thingAt](const QModelIndex& index) {
        if (auto thing = thingAt(index.row())) editThing(*thing);
    });
    m_listSection = page->addSection();
    m_listSection->addRow(m_list);

    connect(m_query, &QLineEdit::textChanged, this, &ThingsView::refresh);
    // Saves, deletions, undo and redo all reach the list through this one signal; none of them
    // refreshes the view directly.
    connect(&m_store, &ThingStore::changed, this, &ThingsView::refresh);
    refresh();
}

QDateTime ThingsView::now() const { return m_clock ? m_clock() : QDateTime::currentDateTimeUtc(); }

void ThingsView::refresh() {
    // m_shown and the model's rows are rebuilt together, in the same order, because row actions
    // use the row number as an index into m_shown.
    m_shown = ThingStore::search(m_query->text(), m_store.things());
    // The time is taken once, so all rows measure their age from the same moment.
    const QDateTime at = now();
    QList<HouseholdRow> rows;
    for (const Thing& thing : std::as_const(m_shown)) {
        HouseholdRow row;
        row.id = thing.id;
        row.title = thing.name;
        row.detail = thing.place.isEmpty() ? QStringLiteral("Not set") : thing.place;
        row.detailColor = QStringLiteral("accent");
        row.symbol = QStringLiteral("mappin.and.ellipse");
        row.subdetail = QStringLiteral("Updated ") + ts::Formatters::relativeDate(thing.updated, at);
        // The newest earlier place is at the front of the history; the rest can be seen in the
        // editor.
        if (!thing.history.isEmpty()) row.subdetail += QStringLiteral(" · before: ") + thing.history.first().place;
        rows.append(row);
    }
    m_model->setRows(rows);
    // The suggestions depend on the whole store being empty, not on the search. A search without
    // matches in a filled store therefore hides the list and doesn't bring the suggestions back.
    m_suggestions->setVisible(m_store.things().isEmpty());
    m_listSection->setVisible(!m_shown.isEmpty());
}

// Nothing is stored yet: the thing exists only in the editor until Save, and closing the editor
// drops it.
ThingEditor* ThingsView::newThing(const QString& name) {
    Thing thing;
    thing.name = name;
    thing.updated = now();
    return editThing(thing);
}

ThingEditor* ThingsView::editThing(const Thing& thing) {
    auto* editor = new ThingEditor(thing, m_store, m_clock, this);
    // Returns at once instead of waiting for the dialog to close; the outcome arrives through the
    // store. The returned pointer is valid only while the editor is open.
    editor->open();
    return editor;
}
