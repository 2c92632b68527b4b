#pragma once
// The life-admin screens: the hub (monthly overview with its figures, the four sections
// chosen by chips (Ctrl+1…4) with their blocks of rows, Pay on bills, the add form of the
// section (Ctrl+N), the two AI reviews) and the four add forms.
#include "Tessaly/Life/LifeAdminDisplay.h"
#include "Tessaly/Life/Screens/LifeScreenParts.h"

#include <QDialog>
#include <QPointer>
#include <QWidget>
#include <functional>

class LifeAdminAgent;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QSpinBox;

// A figure with its symbol over a caption; tiles side by side share the line.
class MiniStat : public QWidget {
    Q_OBJECT
public:
    MiniStat(const QString& label, const QString& value, const QString& icon, const QColor& color,
             QWidget* parent = nullptr);
    void setValue(const QString& value);
    QString value() const;

private:
    QLabel* m_value;
    QString m_label;
};

// The base of the add forms: a titled dialog with sections, a hint line and the save
// button; Return saves while Save is enabled, Escape closes.
class LifeAdminForm : public QDialog {
    Q_OBJECT
public:
    QPushButton* saveButton() const { return m_save; }
    QPushButton* cancelButton() const { return m_cancel; }
    QLabel* hint() const { return m_hint; }
    virtual void save() = 0;

protected:
    LifeAdminForm(LifeAdminAgent& admin, LifeAdminSection section, const QString& saveText, QWidget* parent);
    life_ui::ListSection* addSection(const QString& header);
    // Enables Save, and shows the hint when there is one.
    void setSaveState(bool enabled, const QString& hint = {});
    // Shows a refusal of the store and keeps the form open; closes it otherwise.
    void finish(const std::optional<QString>& refusal);
    QLineEdit* textField(const QString& name, const QString& placeholder);

    LifeAdminAgent& m_admin;
    QDateTime m_opened;

private:
    QVBoxLayout* m_column;
    QLabel* m_hint;
    QPushButton* m_save;
    QPushButton* m_cancel;
};

// An amount field's rule: enabled once name and amount are typed and the amount reads
// as a number; the hint says what is missing.
class AddBillForm : public LifeAdminForm {
    Q_OBJECT
public:
    explicit AddBillForm(LifeAdminAgent& admin, QWidget* parent = nullptr);
    QLineEdit* nameField() const { return m_name; }
    QLineEdit* amountField() const { return m_amount; }
    QDateEdit* dueDateEdit() const { return m_due; }
    QComboBox* categoryPicker() const { return m_category; }
    QCheckBox* recurringSwitch() const { return m_recurring; }
    QComboBox* frequencyPicker() const { return m_frequency; }
    QCheckBox* autoPaySwitch() const { return m_autoPay; }
    Bill bill() const;
    void save() override;

private:
    void refresh();
    QLineEdit* m_name;
    QLineEdit* m_amount;
    QDateEdit* m_due;
    QComboBox* m_category;
    QCheckBox* m_recurring;
    QWidget* m_frequencyRow;
    QComboBox* m_frequency;
    QCheckBox* m_autoPay;
};

class AddSubscriptionForm : public LifeAdminForm {
    Q_OBJECT
public:
    explicit AddSubscriptionForm(LifeAdminAgent& admin, QWidget* parent = nullptr);
    QLineEdit* nameField() const { return m_name; }
    QLineEdit* amountField() const { return m_amount; }
    QComboBox* cyclePicker() const { return m_cycle; }
    QComboBox* categoryPicker() const { return m_category; }
    Subscription subscription() const;
    void save() override;

private:
    void refresh();
    QLineEdit* m_name;
    QLineEdit* m_amount;
    QComboBox* m_cycle;
    QComboBox* m_category;
};

class AddWarrantyForm : public LifeAdminForm {
    Q_OBJECT
public:
    explicit AddWarrantyForm(LifeAdminAgent& admin, QWidget* parent = nullptr);
    QLineEdit* productField() const { return m_product; }
    QLineEdit* manufacturerField() const { return m_manufacturer; }
    QDateEdit* purchaseDateEdit() const { return m_purchase; }
    QDateEdit* expiryDateEdit() const { return m_expiry; }
    QComboBox* typePicker() const { return m_type; }
    Warranty warranty() const;
    void save() override;

private:
    QLineEdit* m_product;
    QLineEdit* m_manufacturer;
    QDateEdit* m_purchase;
    QDateEdit* m_expiry;
    QComboBox* m_type;
    QDateTime m_expiryDefault;
};

class AddImportantDateForm : public LifeAdminForm {
    Q_OBJECT
public:
    explicit AddImportantDateForm(LifeAdminAgent& admin, QWidget* parent = nullptr);
    QLineEdit* titleField() const { return m_title; }
    QDateEdit* dateEdit() const { return m_date; }
    QComboBox* categoryPicker() const { return m_category; }
    QSpinBox* reminderStepper() const { return m_days; }
    QLabel* reminderLabel() const { return m_daysLabel; }
    ImportantDate importantDate() const;
    void save() override;

private:
    QLineEdit* m_title;
    QDateEdit* m_date;
    QComboBox* m_category;
    QSpinBox* m_days;
    QLabel* m_daysLabel;
};

class LifeAdminHubView : public QWidget {
    Q_OBJECT
public:
    explicit LifeAdminHubView(QWidget* parent = nullptr);  // the shared store
    explicit LifeAdminHubView(LifeAdminAgent& admin, std::function<QDateTime()> clock = {}, QWidget* parent = nullptr);

    LifeAdminSection section() const { return m_section; }
    void setSection(LifeAdminSection section);
    QPushButton* chip(LifeAdminSection section) const { return m_chips.at(int(section)); }
    QLabel* fixedCosts() const { return m_fixedCosts; }
    QLabel* overdueBadge() const { return m_badge; }
    MiniStat* stat(int index) const { return m_stats.at(index); }
    life_ui::AIRequestLine* reviews() const { return m_reviews; }
    QPushButton* addButton() const { return m_add; }
    // The blocks shown now, by header ("Overdue", "All Bills", ...), and their rows.
    QStringList blockTitles() const;
    LifeAdminRowsModel* block(const QString& title) const;
    QListView* blockList(const QString& title) const;
    life_ui::EmptyState* emptyState() const { return m_empty; }

    void showAdd();
    LifeAdminForm* addForm() const { return m_form; }
    // Pays the bill of a row.
    void pay(const QUuid& billId);

private:
    void refresh();
    QDateTime now() const { return m_clock ? m_clock() : QDateTime::currentDateTimeUtc(); }
    void addBlock(const QString& title, const QString& titleColor, const QString& tint,
                  QList<LifeAdminDisplay::Row> rows, const QString& trailing = {});

    LifeAdminAgent& m_admin;
    std::function<QDateTime()> m_clock;
    LifeAdminSection m_section = LifeAdminSection::bills;
    QList<QPushButton*> m_chips;
    QLabel* m_fixedCosts;
    QLabel* m_badge;
    QList<MiniStat*> m_stats;
    life_ui::AIRequestLine* m_reviews;
    QPushButton* m_add;
    QVBoxLayout* m_blocks;
    QList<QWidget*> m_blockWidgets;
    QHash<QString, LifeAdminRowsModel*> m_models;
    QHash<QString, QListView*> m_lists;
    life_ui::EmptyState* m_empty = nullptr;
    QPointer<LifeAdminForm> m_form;
};
