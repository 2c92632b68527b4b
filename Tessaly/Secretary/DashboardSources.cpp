#include "Tessaly/Secretary/DashboardSources.h"

#include "System/Foundation/Calendar.h"

namespace {
DashboardSources*& installed() {
    static DashboardSources* sources = nullptr;
    return sources;
}
}  // namespace

DashboardSources& DashboardSources::shared() {
    static DashboardSources* least = new DashboardSources;
    return installed() ? *installed() : *least;
}

void DashboardSources::setShared(DashboardSources* sources) { installed() = sources; }

int dueChoreCount(const QList<ChoreDueInfo>& chores, const QDateTime& now) {
    const QDateTime today = ts::Calendar::startOfDay(now);
    int due = 0;
    for (const ChoreDueInfo& chore : chores) {
        if (!chore.lastDone) {
            ++due;
            continue;
        }
        int days = 1;
        switch (chore.frequency) {
        case ChoreDueInfo::Frequency::daily: days = 1; break;
        case ChoreDueInfo::Frequency::weekly: days = 7; break;
        case ChoreDueInfo::Frequency::biweekly: days = 14; break;
        case ChoreDueInfo::Frequency::monthly: days = 30; break;
        }
        const QDateTime next = ts::Calendar::addDays(ts::Calendar::startOfDay(*chore.lastDone), days);
        if (!next.isValid() || next <= today) ++due;
    }
    return due;
}

#include "moc_DashboardSources.cpp"
