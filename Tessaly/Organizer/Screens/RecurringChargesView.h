#pragma once
// Recurring charges found in a bank or card statement the user picks: the summary with
// the yearly cost, price increases, and the charges, each tracked as a life-admin
// subscription with one click. The statement is read on a worker and nothing of it is
// kept.
#include <QPointer>
#include <QWidget>
#include <functional>

class LifeAdminAgent;
class QLabel;
class QListView;
class QProgressBar;
class QPushButton;
class QVBoxLayout;
class RecurringChargesModel;
struct RecurringCharge;

class RecurringChargesView : public QWidget {
    Q_OBJECT
public:
    // Asks for a statement file; an empty answer is a cancelled pick.
    using FilePicker = std::function<QString(QWidget* parent)>;

    explicit RecurringChargesView(QWidget* parent = nullptr);  // the shared life-admin store
    explicit RecurringChargesView(LifeAdminAgent& admin, QWidget* parent = nullptr);

    RecurringChargesModel& model() const { return *m_model; }
    void setFilePicker(FilePicker picker) { m_picker = std::move(picker); }

    // The picker, then the import of the file picked.
    void pickStatement();
    void importFile(const QString& path);
    void track(const QList<RecurringCharge>& charges);

private:
    void refresh();

    QPointer<LifeAdminAgent> m_admin;
    RecurringChargesModel* m_model;
    FilePicker m_picker;
    QPushButton* m_import;
    QLabel* m_error;
    QLabel* m_notices;
    QProgressBar* m_progress;
    QWidget* m_summary;
    QLabel* m_transactions;
    QLabel* m_count;
    QLabel* m_yearly;
    QPushButton* m_trackAll;
    QWidget* m_increases;
    QVBoxLayout* m_increaseRows;
    QWidget* m_found;
    QLabel* m_noCharges;
    QListView* m_list;
};
