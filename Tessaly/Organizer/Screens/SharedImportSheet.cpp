/*
 * Previews something shared with the user, either one list or a set of chores with household
 * members, and adds it to the stores on request. The constructor picks the sections by the type
 * the share holds. Both buttons end in the done callback, and "Add" runs addToStores before it.
 * That method compares the stores before and after the import and records the difference as a
 * single undo step.
 */
#include "Tessaly/Organizer/Screens/SharedImportSheet.h"

#include "Tessaly/Design/DesignSystem.h"
#include "Tessaly/Design/Screens/WindowUndo.h"
#include "Tessaly/Organizer/ListStore.h"
#include "Tessaly/Organizer/Screens/HouseholdScreenParts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSet>
#include <QVBoxLayout>

using namespace ts::design;

// A null store means the shared one. The stores are kept by reference, so they have to outlive the
// sheet, and an empty done callback is allowed.
SharedImportSheet::SharedImportSheet(SharedImport item, std::function<void()> done, ListStore* lists,
                                     ChoreStore* chores, QWidget* parent)
    : QWidget(parent),
      m_item(std::move(item)),
      m_done(std::move(done)),
      m_lists(lists ? *lists : ListStore::shared()),
      m_chores(chores ? *chores : ChoreStore::shared()) {
    setObjectName(QStringLiteral("SharedImportSheet"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(life_ui::textLabel(QStringLiteral("Shared with you"), TextStyle::headline, QFont::Bold));
    auto* page = new life_ui::ListPage;
    column->addWidget(page, 1);

    // The model is a child of the sheet, so it lives as long as the list that shows it.
    const auto rowList = [this](QList<HouseholdRow> rows, const QString& name, const QString& title) {
        auto* model = new HouseholdRowsModel(this);
        model->setRows(std::move(rows));
        return household_ui::makeRowList(model, name, title);
    };
    if (const auto* list = std::get_if<OrganizerList>(&m_item.value)) {
        life_ui::ListSection* head = page->addSection({}, household::sharedListFooter(int(list->items.size())));
        auto* name = new QWidget;
        auto* nameRow = new QHBoxLayout(name);
        auto* icon = new SymbolLabel(list->icon);
        icon->setPointSize(20);
        icon->setColor(brandPrimary());
        nameRow->addWidget(icon);
        QLabel* nameLabel = life_ui::textLabel(list->name, TextStyle::headline, QFont::DemiBold);
        nameLabel->setObjectName(QStringLiteral("sharedListName"));
        nameRow->addWidget(nameLabel, 1);
        head->addRow(name);
        page->addSection(QStringLiteral("Items"))
            ->addRow(rowList(household::sharedRows(m_item), QStringLiteral("sharedItems"), QStringLiteral("Items")));
    } else {
        // A share that is not a list must hold chores here; std::get throws for anything else.
        const auto& roster = std::get<SharedImport::Chores>(m_item.value);
        if (!roster.members.isEmpty()) {
            QList<HouseholdRow> members;
            // Members are bare names, while a row needs an id, so one is derived from the name and
            // its position. Two members both called Sam at positions 0 and 2 hash "Sam0" and
            // "Sam2" and get different ids, and the same roster gives the same ids each time.
            for (const QString& member : roster.members)
                members.append({QUuid::createUuidV5(QUuid(), member + QString::number(members.size())),
                                member,
                                {},
                                QStringLiteral("person.fill"),
                                {},
                                false,
                                false});
            life_ui::ListSection* household = page->addSection(QStringLiteral("Household"));
            household->setObjectName(QStringLiteral("householdSection"));
            household->addRow(rowList(members, QStringLiteral("sharedMembers"), QStringLiteral("Household")));
        }
        page->addSection(QStringLiteral("Chores"),
                         QStringLiteral("Chores you already have (same name) are skipped. Members are added, never "
                                        "removed."))
            ->addRow(rowList(household::sharedRows(m_item), QStringLiteral("sharedChores"), QStringLiteral("Chores")));
    }

    auto* buttons = new QHBoxLayout;
    auto* decline = new QPushButton(QStringLiteral("Don't Add"));
    decline->setObjectName(QStringLiteral("dontAdd"));
    decline->setAutoDefault(false);
    auto* add = new QPushButton(QStringLiteral("Add"));
    add->setObjectName(QStringLiteral("addShared"));
    add->setDefault(true);
    buttons->addWidget(decline);
    buttons->addStretch();
    buttons->addWidget(add);
    column->addLayout(buttons);
    connect(decline, &QPushButton::clicked, this, [this] {
        if (m_done) m_done();
    });
    // The stores are updated first, because the callback may dispose of the sheet that addToStores
    // still works with.
    connect(add, &QPushButton::clicked, this, [this] {
        addToStores();
        if (m_done) m_done();
    });
}

void SharedImportSheet::addToStores() {
    // Collects the ids of any record type that has one, so lists and chores share the same
    // comparison.
    const auto ids = [](const auto& records) {
        QSet<QUuid> out;
        for (const auto& r : records) out.insert(r.id);
        return out;
    };
    const QSet<QUuid> listsBefore = ids(m_lists.lists());
    const QSet<QUuid> choresBefore = ids(m_chores.chores());
    const QStringList membersBefore = m_chores.members();
    // Must run between the two snapshots. With chores a and b before and a, b and c after, just c
    // is recorded, so undo leaves alone what the user already had, including a chore the import
    // skipped.
    m_item.apply(m_lists, m_chores);
    // What the share added, so Undo takes exactly that back.
    QList<OrganizerList> lists;
    for (const OrganizerList& list : m_lists.lists())
        if (!listsBefore.contains(list.id)) lists.append(list);
    QList<Chore> chores;
    for (const Chore& chore : m_chores.chores())
        if (!choresBefore.contains(chore.id)) chores.append(chore);
    const QStringList membersAfter = m_chores.members();
    // The undo step can outlive both the sheet and the stores. Its lambdas copy these guarded
    // pointers and the local lists, use no member of the sheet, and skip a store that is gone.
    const QPointer<ListStore> listStore(&m_lists);
    const QPointer<ChoreStore> choreStore(&m_chores);
    ts::design::recordChange(
        this, QStringLiteral("Add Shared Items"),
        [=] {
            if (listStore)
                for (const OrganizerList& list : lists) listStore->deleteList(list);
            if (choreStore) {
                for (const Chore& chore : chores) choreStore->deleteChore(chore);
                // The member list is put back as a whole, and just when the import changed it.
                if (membersAfter != membersBefore) choreStore->setMembers(membersBefore);
            }
        },
        [=] {
            if (listStore)
                for (const OrganizerList& list : lists) listStore->restore(list, 0);
            if (choreStore) {
                // Redo sets the members before the chores, the reverse of undo, so the added
                // members are there when their chores return. Undo has deleted those chores, so
                // this relies on update storing a chore whose id is no longer known.
                if (membersAfter != membersBefore) choreStore->setMembers(membersAfter);
                for (const Chore& chore : chores) choreStore->update(chore);
            }
        });
}
