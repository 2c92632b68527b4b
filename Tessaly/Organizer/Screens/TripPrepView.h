#pragma once
// A trip's preparation countdown: the international switch, the budget left per day, the
// steps with their due days (checked once done; all added to the secretary's tasks in one go), the
// "Before a holiday (home)" checklist and the itinerary to share.
#include "Tessaly/Organizer/OrganizerList.h"
#include "Tessaly/Organizer/TripPrepScreen.h"

#include <QPointer>
#include <QWidget>
#include <functional>

class QCheckBox;
class QLabel;
class QListView;
class QPushButton;
class QStandardItemModel;
namespace ts {
class Preferences;
}

class TripPrepView : public QWidget {
    Q_OBJECT
public:
    // What the screen reads and writes besides the preference; empty functions use the
    // shared renewals, secretary and list stores.
    struct Sources {
        std::function<QList<RenewalItem>()> renewals;
        std::function<void(const QWidget* from, const QList<SecretaryTask>& tasks)> addTasks;
        std::function<void(const QWidget* from, const OrganizerList& list)> addList;
        std::function<QDateTime()> clock;
        std::function<QList<SecretaryTask>()> tasks;  // a step whose task is completed shows done
    };

    explicit TripPrepView(TripPrep::Trip trip, QWidget* parent = nullptr);  // the shared stores
    TripPrepView(TripPrep::Trip trip, Sources sources, ts::Preferences& preferences, QWidget* parent = nullptr);

    const TripPrep::Trip& trip() const { return m_trip; }
    QList<TripPrep::Step> steps() const;
    bool isInternational() const;
    QString itineraryText() const;

    void setInternational(bool on);
    void addAllToTasks();
    void addChecklist();
    void shareItinerary();

public Q_SLOTS:
    void refresh();

private:
    QDateTime now() const;

    TripPrep::Trip m_trip;
    Sources m_sources;
    ts::Preferences& m_preferences;
    bool m_added = false;
    std::optional<OrganizerList> m_checklist;
    QCheckBox* m_international;
    QWidget* m_budgetRow;
    QLabel* m_budget;
    QStandardItemModel* m_stepsModel;
    QListView* m_steps;
    QPushButton* m_addAll;
    QPushButton* m_addChecklist;
};

// The trip preparation screen of a trip in its own window (how the trip screens open it).
TripPrepView* openTripPrep(QWidget* parent, const TripPrep::Trip& trip);
// Finds a trip by its id for "tessaly://trip-prep/<id>"; until trips are kept, none is.
using TripFinder = std::function<std::optional<TripPrep::Trip>(const QUuid& id)>;
void setTripFinder(TripFinder finder);
// Registers "tessaly://trip-prep/<trip id>".
void registerTripPrepLink(QWidget* root);
