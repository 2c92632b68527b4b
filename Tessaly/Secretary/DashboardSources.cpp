/*
 * Gives the dashboard one lasting object that forwards its calls to whichever sources are
 * installed, and counts due chores. Reads go through now(), which picks the installed object or a
 * built-in default; install() swaps that target, rewires its signal and announces the swap.
 * dueChoreCount() stands apart and compares starts of days, so the hour of either date does not
 * matter.
 */
#include "Tessaly/Secretary/DashboardSources.h"

#include "System/Foundation/Calendar.h"

#include <QPointer>

namespace {

// What the dashboard holds for its whole life: it answers with the sources installed now
// (the least ones until the application installs its own), and says "changed" when
// others are installed, so that a dashboard built before them reads them once they come.
class InstalledSources : public DashboardSources {
public:
    void install(DashboardSources* sources) {
        // Sources are not owned and may live on after a swap; without this their signals would
        // still arrive, and installing the same object twice would connect it twice.
        if (m_sources) QObject::disconnect(m_sources, nullptr, this, nullptr);
        m_sources = sources;
        if (m_sources) connect(m_sources, &DashboardSources::changed, this, &DashboardSources::changed);
        Q_EMIT changed();
    }
    void refreshIfStale() override { now().refreshIfStale(); }
    QList<DashboardAttentionItem> attentionItems() const override { return now().attentionItems(); }
    QString assistantContext() const override { return now().assistantContext(); }
    std::optional<int> lifeScore() const override { return now().lifeScore(); }
    QList<ChoreDueInfo> chores() const override { return now().chores(); }
    int renewalsNeedingAttention() const override { return now().renewalsNeedingAttention(); }

private:
    DashboardSources& now() const { return m_sources ? *m_sources : m_least; }
    // Turns null when the installed object is destroyed, so now() falls back to the least sources.
    QPointer<DashboardSources> m_sources;
    mutable DashboardSources m_least;
};

InstalledSources& installed() {
    static auto* sources = new InstalledSources;
    return *sources;
}

}  // namespace

DashboardSources& DashboardSources::shared() { return installed(); }

void DashboardSources::setShared(DashboardSources* sources) { installed().install(sources); }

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
        // A weekly chore last done on the 3rd at 18:00 counts as due from the start of the 10th.
        const QDateTime next = ts::Calendar::addDays(ts::Calendar::startOfDay(*chore.lastDone), days);
        if (!next.isValid() || next <= today) ++due;
    }
    return due;
}

#include "moc_DashboardSources.cpp"
