#pragma once
// The facts the chief of staff remembers: a field to add one with its kind, and the facts
// grouped by kind (preference, person, goal, note), newest first. Delete or Backspace, or
// the row menu, forgets the selected facts.
#include "Tessaly/ChiefOfStaff/ChiefOfStaff.h"

#include <QAbstractListModel>
#include <QWidget>

class QComboBox;
class QLabel;
class QListView;
class QPlainTextEdit;
class QPushButton;

// The facts of every kind in the order of the kinds, each kind's facts in memory order.
class MemoryListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { IdRole = Qt::UserRole + 1, KindRole, KindTitleRole, FirstOfKindRole };
    explicit MemoryListModel(ChiefOfStaff& staff, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    const MemoryFact& fact(int row) const { return m_rows.at(row); }

private:
    void reload();
    ChiefOfStaff& m_staff;
    QList<MemoryFact> m_rows;
};

class MemoryView : public QWidget {
    Q_OBJECT
public:
    // BACK names the screen the back button returns to; none: no back button.
    explicit MemoryView(ChiefOfStaff& staff, const QString& back = {}, QWidget* parent = nullptr);

    QPlainTextEdit* factField() const { return m_field; }
    QComboBox* kindPicker() const { return m_kind; }
    QPushButton* rememberButton() const { return m_remember; }
    QListView* list() const { return m_list; }
    MemoryListModel* model() const { return m_model; }

    // Adds the typed fact with the chosen kind and clears the field in every case.
    void remember();
    // Forgets the facts of these rows, saving after each.
    void deleteRows(QList<int> rows);

Q_SIGNALS:
    void backRequested();

private:
    void refresh();
    ChiefOfStaff& m_staff;
    MemoryListModel* m_model;
    QPlainTextEdit* m_field;
    QComboBox* m_kind;
    QPushButton* m_remember;
    QListView* m_list;
};
