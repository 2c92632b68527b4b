#pragma once
// "Holistic Picture": where the user stands (one scored row per pillar), the most severe
// findings of every area, and a results coach that asks the AI engine for a two-week
// plan and turns its "ACTION:" lines into secretary tasks. The plan, its actions and
// which of them were added live only as long as the screen.
#include "Tessaly/AI/CorvaneAIClient.h"
#include "Tessaly/Connections/PlanActionLine.h"
#include "Tessaly/Connections/Screens/SignalRow.h"
#include "Tessaly/Connections/SocialRecords.h"

#include <QAbstractListModel>
#include <QCoro/QCoroTask>
#include <QPointer>
#include <QSet>
#include <QUrl>
#include <QWidget>
#include <functional>
#include <optional>

class CareerDocumentStore;
class ConnectionsHub;
class GeneratedTextActions;
class QLabel;
class QListView;
class QPushButton;
class SecretaryManager;
class TessalyIntelligenceHub;

namespace whole_picture {

inline const QString kSystemText = QStringLiteral(
    "You are Tessaly, an objective, results-oriented chief of staff. You turn data into measurable objectives and "
    "next actions.");
inline const QString kFailurePrefix = QStringLiteral("Couldn't build a plan: ");

// The watch and urgent findings of the connections, work and life lists, urgent first
// (ties keep that order), at most six.
QList<WorkSignal> highestImpactMoves(const QList<WorkSignal>& connection, const QList<WorkSignal>& work,
                                     const QList<WorkSignal>& life);
// "<name>: <score>/100 — <headline>", or "not measured" without a score.
QString pillarLine(const HolisticPillar& pillar);
// The request for a results plan over the pillars, the connected-data summary and the
// cross-area context (before cleaning).
QString resultsPlanPrompt(const QList<HolisticPillar>& pillars, const QString& connectedSummary,
                          const QString& acrossContext);
QString scoreText(std::optional<int> score);
// Green from 75, orange from 50, red below; the secondary colour without a score.
QColor scoreColor(std::optional<int> score, const QPalette& palette);
// The plan without its action lines.
QString planDisplayText(const QString& plan);
// "<text> · today" or "<text> · in <n> d".
QString actionLabel(const PlanAction& action);
// `days` calendar days after `now`, at the same time of day.
QDateTime actionDueDate(const PlanAction& action, const QDateTime& now);

}  // namespace whole_picture

// The pillar rows.
class PillarModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { HeadlineRole = Qt::UserRole + 1, ScoreTextRole, ScoreRole, SymbolRole };
    using QAbstractListModel::QAbstractListModel;
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
    void setPillars(QList<HolisticPillar> pillars);
    const QList<HolisticPillar>& pillars() const { return m_pillars; }

private:
    QList<HolisticPillar> m_pillars;
};

class PillarDelegate : public ts::design::PaintedRowDelegate {
public:
    using PaintedRowDelegate::PaintedRowDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

// The action rows of a plan, identified by position.
class PlanActionModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { TitleRole = Qt::UserRole + 1, AddedRole, DaysRole };
    using QAbstractListModel::QAbstractListModel;
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QHash<int, QByteArray> roleNames() const override;
    void setActions(QList<PlanAction> actions, QSet<QString> added);

private:
    QList<PlanAction> m_actions;
    QSet<QString> m_added;
};

class PlanActionDelegate : public ts::design::PaintedRowDelegate {
public:
    using PaintedRowDelegate::PaintedRowDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

class WholePictureView : public QWidget {
    Q_OBJECT
public:
    using Ask = std::function<QCoro::Task<CorvaneAIResponse>(CorvaneAIClient::Request)>;
    using LinkOpener = std::function<void(const QUrl&)>;

    // What the screen reads and calls; unset entries are the application's own.
    struct Setup {
        ConnectionsHub* hub = nullptr;
        TessalyIntelligenceHub* intelligence = nullptr;
        SecretaryManager* secretary = nullptr;
        CareerDocumentStore* documents = nullptr;  // where "Save" under the plan goes
        Ask ask;                                   // the engine's ask
        std::function<std::optional<CorvaneRouteReport>()> lastRoute;
        std::function<QDateTime()> clock;
        LinkOpener open;  // opens http, https and mailto links of the plan
    };

    explicit WholePictureView(QWidget* parent = nullptr);
    explicit WholePictureView(Setup setup, QWidget* parent = nullptr);

    const std::optional<QString>& plan() const { return m_plan; }
    const QList<PlanAction>& actions() const { return m_actions; }
    const QSet<QString>& addedActions() const { return m_addedActions; }
    bool isThinking() const { return m_thinking; }
    const std::optional<QString>& route() const { return m_route; }

    PillarModel* pillarsModel() const { return m_pillars; }
    QListView* pillarsList() const { return m_pillarsList; }
    QWidget* movesSection() const { return m_movesSection; }
    SignalList* movesList() const { return m_moves; }
    QPushButton* buildButton() const { return m_build; }
    QLabel* planLabel() const { return m_planLabel; }
    PlanActionModel* actionsModel() const { return m_actionModel; }
    QListView* actionsList() const { return m_actionsList; }
    QPushButton* addAllButton() const { return m_addAll; }
    QLabel* routeLabel() const { return m_routeLabel; }
    GeneratedTextActions* actionsBar() const;

    // Starts a plan request (the button's action); nothing while one runs.
    void buildPlan();
    // Adds the action at `row` as a task; false when its text was added already.
    bool addPlanAction(int row);
    // Adds every action whose text was not added yet, in order.
    int addAllPlanActions();
    // The actions bar's delete: no plan, no actions.
    void deletePlan();

Q_SIGNALS:
    // A plan request ended (answer or failure).
    void planFinished();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void rebuildPillarsAndMoves();
    void rebuildCoach();
    void finishPlan(std::optional<QString> text, std::exception_ptr failure);
    QDateTime now() const;
    friend QCoro::Task<void> runPlanRequest(QPointer<WholePictureView>, WholePictureView::Ask,
                                            CorvaneAIClient::Request);

    Setup m_setup;
    ConnectionsHub& m_hub;
    TessalyIntelligenceHub& m_intelligence;

    std::optional<QString> m_plan;
    QList<PlanAction> m_actions;
    QSet<QString> m_addedActions;
    bool m_thinking = false;
    std::optional<QString> m_route;

    PillarModel* m_pillars;
    QListView* m_pillarsList;
    QWidget* m_movesSection;
    SignalList* m_moves;
    QPushButton* m_build;
    QWidget* m_planBox;
    QLabel* m_planLabel;
    PlanActionModel* m_actionModel;
    QListView* m_actionsList;
    QPushButton* m_addAll;
    QLabel* m_routeLabel;
    QPointer<GeneratedTextActions> m_bar;
    class QVBoxLayout* m_barSlot;
};
