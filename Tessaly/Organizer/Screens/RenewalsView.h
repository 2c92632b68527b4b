#pragma once
// The renewals register grouped by urgency, and the sheet that adds or edits one renewal.
// Saves, deletes and "Renewed" go through the renewals store and onto the window's undo
// stack.
#include "Tessaly/Organizer/RenewalItem.h"

#include <QDialog>
#include <QPointer>
#include <QWidget>

class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListView;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class RenewalStore;
class RenewalsModel;

class RenewalEditor : public QDialog {
    Q_OBJECT
public:
    // Works on a copy of `item`; nothing is stored before a save. `newExpiry` starts the
    // "New expiry" date (now when invalid).
    RenewalEditor(RenewalItem item, RenewalStore& store, QDateTime newExpiry = {}, QWidget* parent = nullptr);

    const RenewalItem& item() const { return m_item; }
    // Whether the renewal is stored already (the "Renewed?" section shows).
    bool isStored() const;
    QString title() const;

    void save();
    void saveNewExpiry();

private:
    void refresh();
    void setKind(RenewalKind kind);
    QDateTime withDate(const QDateTime& moment, QDate date) const;
    void store(const RenewalItem& item);

    RenewalItem m_item;
    QPointer<RenewalStore> m_store;
    QLabel* m_title;
    QComboBox* m_kind;
    QLineEdit* m_name;
    QDateEdit* m_expires;
    QLineEdit* m_owner;
    QLineEdit* m_reference;
    QLabel* m_leadDays;
    QSpinBox* m_earliest;
    QPlainTextEdit* m_notes;
    QGroupBox* m_renewed;
    QDateEdit* m_newExpiry;
};

class RenewalsView : public QWidget {
    Q_OBJECT
public:
    explicit RenewalsView(QWidget* parent = nullptr);  // the shared store
    explicit RenewalsView(RenewalStore& store, QWidget* parent = nullptr);

    RenewalsModel& model() const { return *m_model; }
    // The editor sheet, while it is open.
    RenewalEditor* editor() const { return m_editor; }

    // Opens the editor on a new renewal, or on a copy of a stored one.
    RenewalEditor* addRenewal();
    RenewalEditor* edit(const RenewalItem& item);
    void deleteRenewal(const QUuid& id);
    void markRenewed(const QUuid& id);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void refresh();
    std::optional<RenewalItem> selected() const;

    QPointer<RenewalStore> m_store;
    RenewalsModel* m_model;
    QLabel* m_intro;
    QListView* m_list;
    QPointer<RenewalEditor> m_editor;
};

namespace renewals {
// Stores the renewal from `from`'s screen (rescheduling its reminders) and records the
// change on the window's undo stack: undo puts back what was stored, or removes it.
void saveRenewal(const QWidget* from, RenewalStore& store, const RenewalItem& item);
void deleteRenewal(const QWidget* from, RenewalStore& store, const QUuid& id);
}  // namespace renewals
