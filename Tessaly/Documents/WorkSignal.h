#pragma once
// One rule-based finding about work or life: the record that work signals, life signals
// and the connection signals share, and the text of a list of them for AI prompts.
#include "System/Foundation/RawEnum.h"

#include <QList>
#include <QString>
#include <optional>

struct WorkSnapshot;

struct WorkSignal {
    enum class Area { tasks, projects, money, people, contracts, documents, health, habits, admin };
    enum class Severity { info = 0, watch = 1, urgent = 2 };

    Area area = Area::tasks;
    Severity severity = Severity::info;
    QString title;
    QString detail;
    std::optional<QString> suggestedTask;

    // The area's title, "|" and the title: signals with the same area and title share it.
    QString id() const;
    bool operator==(const WorkSignal&) const = default;
};

template <>
struct ts::EnumTable<WorkSignal::Area> {
    using E = WorkSignal::Area;
    static constexpr std::array cases{
        EnumCase<E>{E::tasks, "Tasks", "Tasks"},
        EnumCase<E>{E::projects, "Projects", "Projects"},
        EnumCase<E>{E::money, "Money", "Money"},
        EnumCase<E>{E::people, "People", "People"},
        EnumCase<E>{E::contracts, "Contracts", "Contracts"},
        EnumCase<E>{E::documents, "Documents", "Documents"},
        EnumCase<E>{E::health, "Health", "Health"},
        EnumCase<E>{E::habits, "Habits", "Habits"},
        EnumCase<E>{E::admin, "Life Admin", "Life Admin"},
    };
};

template <>
struct ts::EnumTable<WorkSignal::Severity> {
    using E = WorkSignal::Severity;
    static constexpr std::array cases{
        EnumCase<E, int>{E::info, 0, "Info"},
        EnumCase<E, int>{E::watch, 1, "Watch"},
        EnumCase<E, int>{E::urgent, 2, "Urgent"},
    };
};

// The display title of an area ("Life Admin" for admin).
QString areaTitle(WorkSignal::Area area);

// Most severe first; signals of equal severity keep their order.
void sortBySeverity(QList<WorkSignal>& signals);

// The nine work rules over the snapshot (it reads nothing else), most severe first;
// percents and amounts in the default locale.
QList<WorkSignal> workSignals(const WorkSnapshot& snapshot);

// 100 minus 15 per urgent and 6 per watch signal, within 0 to 100.
int workHealthScore(const QList<WorkSignal>& signals);

// One line per signal, "- [Area · URGENT] Title: detail", joined by line feeds;
// "No open risks detected." for none.
QString signalLines(const QList<WorkSignal>& signals);
