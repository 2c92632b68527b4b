#pragma once
// "Where Is It?": the things registry searched as you type, with suggestions while it is
// empty, and the editor of one thing that keeps where it was before.
#include "Tessaly/Organizer/ThingStore.h"

#include <QDialog>
#include <functional>

class HouseholdRowsModel;
class QLineEdit;
class QListView;
class QPlainTextEdit;
class QPushButton;
namespace life_ui {
class ListSection;
}

class ThingEditor : public QDialog {
    Q_OBJECT
public:
    using Clock = std::function<QDateTime()>;
    ThingEditor(Thing thing, ThingStore& store, Clock clock = {}, QWidget* parent = nullptr);
    const Thing& thing() const { return m_thing; }
    // The thing as Save stores it: a changed place (spaces and tabs trimmed) moves the old
    // one to the front of the history, at most ten kept.
    static Thing saved(Thing thing, const QString& typedPlace, const QDateTime& now);

private:
    void refresh();

    Thing m_thing;
    ThingStore& m_store;
    Clock m_clock;
    QLineEdit* m_name;
    QLineEdit* m_place;
    QPlainTextEdit* m_note;
    QPushButton* m_save;
};

class ThingsView : public QWidget {
    Q_OBJECT
public:
    using Clock = std::function<QDateTime()>;
    static QStringList suggestions();

    // The store and the clock are the application's unless given.
    explicit ThingsView(ThingStore* store = nullptr, Clock clock = {}, QWidget* parent = nullptr);

    // The editor over a new thing named `name` (the "+" button: the query as typed).
    ThingEditor* newThing(const QString& name);
    ThingEditor* editThing(const Thing& thing);
    const QList<Thing>& shown() const { return m_shown; }

private:
    void refresh();
    QDateTime now() const;

    ThingStore& m_store;
    Clock m_clock;
    QList<Thing> m_shown;
    QLineEdit* m_query;
    QWidget* m_suggestions;
    HouseholdRowsModel* m_model;
    QListView* m_list;
    life_ui::ListSection* m_listSection;
};
