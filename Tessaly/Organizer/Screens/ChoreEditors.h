#pragma once
// The chore editor (name, repeat, effort points, who takes turns) and the household
// members editor. Both work on a copy and change the chore store only on Save.
#include "Tessaly/Organizer/ChoreStore.h"

#include <QDialog>

class HouseholdRowsModel;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListView;
class QPushButton;
class QSpinBox;
class QVBoxLayout;

class ChoreEditor : public QDialog {
    Q_OBJECT
public:
    ChoreEditor(Chore chore, ChoreStore& store, QWidget* parent = nullptr);
    const Chore& chore() const { return m_chore; }

private:
    void refresh();
    void toggleMember(const QString& name, bool on);

    Chore m_chore;
    ChoreStore& m_store;
    QLabel* m_heading;
    QLineEdit* m_title;
    QComboBox* m_repeats;
    QSpinBox* m_points;
    QLabel* m_effort;
    QPushButton* m_save;
};

class MembersEditor : public QDialog {
    Q_OBJECT
public:
    explicit MembersEditor(ChoreStore& store, QWidget* parent = nullptr);
    const QStringList& names() const { return m_names; }
    // Adds the typed name (trimmed) unless it is blank or listed in any case.
    void add();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refresh();

    ChoreStore& m_store;
    QStringList m_names;
    HouseholdRowsModel* m_model;
    QListView* m_list;
    QLineEdit* m_newName;
    QPushButton* m_add;
};
