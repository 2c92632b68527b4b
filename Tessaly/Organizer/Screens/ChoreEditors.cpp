/*
 * Two dialogs, one for a single chore and one for the list of household members, that work on
 * private copies and write to the chore store when Save is clicked. Widget signals change the
 * copy, and refresh then derives headings, rows and button states from it. Cancelling therefore
 * needs no undoing, as the store has not been touched. Both keep a reference to the store, which
 * must outlive them.
 */
#include "Tessaly/Organizer/Screens/ChoreEditors.h"

#include "System/Foundation/Text.h"
#include "Tessaly/Design/DesignSystem.h"
#include "Tessaly/Organizer/Screens/HouseholdScreenParts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

using namespace ts::design;

ChoreEditor::ChoreEditor(Chore chore, ChoreStore& store, QWidget* parent)
    : QDialog(parent), m_chore(std::move(chore)), m_store(store) {
    setObjectName(QStringLiteral("ChoreEditor"));
    // The dialog deletes itself when closed, so it must be created with new and not used by the
    // caller afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    auto* column = new QVBoxLayout(this);
    m_heading = life_ui::textLabel({}, TextStyle::headline, QFont::Bold);
    m_heading->setObjectName(QStringLiteral("editorTitle"));
    column->addWidget(m_heading);

    auto* form = new QFormLayout;
    m_title = new QLineEdit(m_chore.title);
    m_title->setObjectName(QStringLiteral("choreTitle"));
    m_title->setAccessibleName(QStringLiteral("Chore"));
    m_title->setPlaceholderText(QStringLiteral("Chore (e.g. Take out recycling)"));
    form->addRow(m_title);
    m_repeats = new QComboBox;
    m_repeats->setObjectName(QStringLiteral("choreRepeats"));
    // The items carry no data: the index is cast to the frequency and back. This works as long as
    // the table lists the cases in the order of their values, starting at 0.
    for (const auto& c : ts::EnumTable<ChoreFrequency>::cases) m_repeats->addItem(ts::displayText(c.value));
    m_repeats->setCurrentIndex(int(m_chore.frequency));
    form->addRow(QStringLiteral("Repeats"), m_repeats);
    m_points = new QSpinBox;
    m_points->setObjectName(QStringLiteral("choreEffort"));
    m_points->setRange(1, 5);
    m_points->setValue(std::clamp(m_chore.points, 1, 5));
    m_effort = new QLabel;
    m_effort->setObjectName(QStringLiteral("effortLabel"));
    m_points->setAccessibleName(QStringLiteral("Effort points"));
    form->addRow(m_effort, m_points);
    column->addLayout(form);

    column->addWidget(life_ui::secondaryText(QStringLiteral("Rotates between"), TextStyle::subheadline));
    auto* members = new QWidget;
    members->setObjectName(QStringLiteral("rotation"));
    auto* memberColumn = new QVBoxLayout(members);
    memberColumn->setContentsMargins(8, 0, 0, 0);
    if (m_store.members().isEmpty()) {
        QLabel* hint = life_ui::secondaryText(
            QStringLiteral("Add household members first (Chores › + › Household Members)."), TextStyle::caption);
        hint->setObjectName(QStringLiteral("noMembersHint"));
        memberColumn->addWidget(hint);
    }
    // The boxes come from the store's members. An assignee who is no longer a member gets no box
    // and stays in the chore's list when it is saved.
    for (const QString& name : m_store.members()) {
        auto* toggle = new QCheckBox(name);
        toggle->setObjectName(QStringLiteral("member.") + name);
        // Set before the signal is connected, so showing the current assignees does not run
        // toggleMember.
        toggle->setChecked(m_chore.assignees.contains(name));
        connect(toggle, &QCheckBox::toggled, this, [this, name](bool on) { toggleMember(name, on); });
        memberColumn->addWidget(toggle);
    }
    column->addWidget(members);
    column->addStretch();

    m_save = life_ui::addDialogButtons(this, column, QStringLiteral("Save"));
    connect(m_save, &QPushButton::clicked, this, [this] {
        if (ts::trimmedOfSpaces(m_chore.title).isEmpty()) return;
        // The parent is passed when there is one because it outlasts this dialog, which is deleted
        // on closing.
        household_ui::putChore(parentWidget() ? parentWidget() : this, m_store, m_chore, QStringLiteral("Save Chore"));
        accept();
    });
    connect(m_title, &QLineEdit::textChanged, this, [this](const QString& text) {
        m_chore.title = text;
        refresh();
    });
    // No refresh is needed here, as the heading, the effort text and the Save button do not depend
    // on the frequency.
    connect(m_repeats, &QComboBox::currentIndexChanged, this,
            [this](int index) { m_chore.frequency = ChoreFrequency(index); });
    connect(m_points, &QSpinBox::valueChanged, this, [this](int value) {
        m_chore.points = value;
        refresh();
    });
    resize(440, 480);
    refresh();
}

// Keeps a name in the list at most once. A newly ticked name goes to the end, so unticking and
// reticking Ann turns Ann, Ben into Ben, Ann.
void ChoreEditor::toggleMember(const QString& name, bool on) {
    if (on) {
        if (!m_chore.assignees.contains(name)) m_chore.assignees.append(name);
    } else {
        m_chore.assignees.removeAll(name);
    }
}

void ChoreEditor::refresh() {
    const QString title = m_chore.title.isEmpty() ? QStringLiteral("New Chore") : m_chore.title;
    m_heading->setText(title);
    setWindowTitle(title);
    m_effort->setText(household::effortText(m_chore.points));
    // The title is trimmed for this test alone; a title of nothing but spaces disables Save, while
    // the chore keeps the text as typed.
    m_save->setEnabled(!ts::trimmedOfSpaces(m_chore.title).isEmpty());
}

MembersEditor::MembersEditor(ChoreStore& store, QWidget* parent)
    : QDialog(parent), m_store(store), m_names(store.members()) {
    setObjectName(QStringLiteral("MembersEditor"));
    setWindowTitle(QStringLiteral("Household"));
    setAttribute(Qt::WA_DeleteOnClose);
    auto* column = new QVBoxLayout(this);
    column->addWidget(life_ui::textLabel(QStringLiteral("Household"), TextStyle::headline, QFont::Bold));
    m_model = new HouseholdRowsModel(this);
    m_list = household_ui::makeRowList(m_model, QStringLiteral("memberList"), QStringLiteral("Members"));
    ts::design::addDeleteAction(
        m_list,
        [this](const QList<int>& rows) {
            // The row number can be used as a position in m_names because refresh builds one row
            // per name in the same order. Sorting or filtering the rows would break this.
            m_names.removeAt(rows.first());
            refresh();
        },
        QStringLiteral("Remove"));
    column->addWidget(m_list);
    auto* addRow = new QHBoxLayout;
    m_newName = new QLineEdit;
    m_newName->setObjectName(QStringLiteral("memberName"));
    m_newName->setAccessibleName(QStringLiteral("Name"));
    m_newName->setPlaceholderText(QStringLiteral("Name"));
    m_add = new QPushButton(QStringLiteral("Add"));
    m_add->setObjectName(QStringLiteral("addMember"));
    // A push button in a dialog is auto-default unless told otherwise, and Return could then click
    // it.
    m_add->setAutoDefault(false);
    addRow->addWidget(m_newName, 1);
    addRow->addWidget(m_add);
    column->addLayout(addRow);
    column->addStretch();
    QPushButton* save = life_ui::addDialogButtons(this, column, QStringLiteral("Save"));
    connect(save, &QPushButton::clicked, this, [this] {
        household_ui::setMembers(parentWidget() ? parentWidget() : this, m_store, m_names);
        accept();
    });
    connect(m_add, &QPushButton::clicked, this, &MembersEditor::add);
    // The filter sees the key before the line edit does. Left alone, Return would travel on to the
    // dialog, which clicks its default button.
    m_newName->installEventFilter(this);
    connect(m_newName, &QLineEdit::textChanged, this, &MembersEditor::refresh);
    resize(400, 460);
    refresh();
}

bool MembersEditor::eventFilter(QObject* watched, QEvent* event) {
    // Return in the name field adds the name; it does not save the sheet.
    if (watched == m_newName && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            add();
            // Returning true ends the handling of the key here, even when add found nothing to
            // add.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Adds the trimmed name to the working list. A blank name or one already listed changes nothing,
// and the typed text then stays in the field for correction.
void MembersEditor::add() {
    const QString name = ts::trimmedOfSpaces(m_newName->text());
    if (name.isEmpty()) return;
    // Case is ignored: with "Anna" listed, "anna" is not added.
    for (const QString& listed : std::as_const(m_names))
        if (listed.compare(name, Qt::CaseInsensitive) == 0) return;
    m_names.append(name);
    m_newName->clear();
    refresh();
}

void MembersEditor::refresh() {
    QList<HouseholdRow> rows;
    // The id is derived from the name, so a member keeps the same id each time the rows are
    // rebuilt, where a random id would make each one look new. Two rows with the same name would
    // share an id, which the check in add prevents for new names.
    for (const QString& name : std::as_const(m_names))
        rows.append({QUuid::createUuidV5(QUuid(), name), name, {}, QStringLiteral("person.fill"), {}, false, false});
    m_model->setRows(rows);
    m_add->setEnabled(!ts::trimmedOfSpaces(m_newName->text()).isEmpty());
}
