#pragma once
// The "Don't forget" card of the Today dashboard: due or missed doses, overdue and
// today's tasks, today's events, a renewal and due chores, with the brain dump, the daily
// checklists and "Where is it?". It resets the checklists that are due when it comes on
// screen.
#include <QDateTime>
#include <QFrame>
#include <functional>

class ChoreStore;
class HouseholdRowsModel;
class ListStore;
class MedicationStore;
class QHBoxLayout;
class QLabel;
class QListView;
class RenewalStore;
class SecretaryManager;
class ThingStore;

class DontForgetCard : public QFrame {
    Q_OBJECT
public:
    using Clock = std::function<QDateTime()>;
    // Any store left null is the application's.
    struct Stores {
        SecretaryManager* secretary = nullptr;
        ListStore* lists = nullptr;
        ChoreStore* chores = nullptr;
        RenewalStore* renewals = nullptr;
        MedicationStore* meds = nullptr;
        ThingStore* things = nullptr;
        Clock clock;
    };
    DontForgetCard();
    explicit DontForgetCard(Stores stores, QWidget* parent = nullptr);

    QStringList rowTexts() const;
    QStringList footerTexts() const;
    // The brain dump over the card's window.
    class BrainDumpSheet* openBrainDump();
    // The footer's screens, each in a window of its own.
    class ListDetailView* openList(const QUuid& id);
    class ThingsView* openThings();

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();
    QDateTime now() const;

    Stores m_stores;
    QLabel* m_empty;
    HouseholdRowsModel* m_rows;
    QListView* m_list;
    QHBoxLayout* m_footer;
    QList<QWidget*> m_footerLinks;
};
