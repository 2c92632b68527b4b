#pragma once
// The intents that add and log without the window (add-task, set-reminder, quick-capture,
// log-water, log-mood) and those that read the day out (get-briefing, check-schedule,
// needs-attention, check-habits, check-bills, wellness-check), with the ten shortcuts
// that launchers offer. All of them touch data, so the app lock's gate refuses them.
#include "System/Intents/Intents.h"
#include "Tessaly/Life/MoodLevel.h"
#include "Tessaly/Life/WellnessRecords.h"
#include "Tessaly/Secretary/SecretaryRecords.h"

#include <functional>

class SecretaryManager;
class HabitTracker;
class HealthWellnessAgent;
class LifeAdminAgent;
class QuickCaptureService;

// Where the intents read and write; each unset entry is the application's own.
struct CaptureIntentSources {
    std::function<SecretaryManager&()> secretary;
    std::function<QuickCaptureService&()> capture;
    std::function<HabitTracker&()> habits;
    std::function<HealthWellnessAgent&()> wellness;
    std::function<LifeAdminAgent&()> lifeAdmin;
    // The unread mail count: the connected inbox's, else the smart inbox's.
    std::function<int()> unreadMail;
    // The attention items' titles after a forced refresh of the intelligence hub.
    std::function<QStringList()> attentionTitles;
    // The work health score and the life score of the hub's last refresh.
    std::function<std::pair<int, int>()> scores;
    std::function<QDateTime()> clock;
};

void registerCaptureIntents(ts::intents::Registry& registry, CaptureIntentSources sources = {});

// One shortcut: an intent, the phrases that run it, a short title and a symbol.
struct CaptureShortcut {
    QString intent;
    QStringList phrases;
    QString shortTitle;
    QString symbol;
};
// The ten shortcuts, in the order launchers show them.
const QList<CaptureShortcut>& captureShortcuts();
// What `tessaly intent --shortcuts` prints.
QString shortcutListing();

namespace capture_intents {

inline constexpr qint64 maximumMinutes = 525600;  // a year
inline constexpr qint64 maximumGlasses = 50;
inline constexpr qsizetype maximumTextLength = 200;
inline constexpr qsizetype maximumCaptureLength = 1000;

TaskPriority priority(const QString& word);
std::pair<MoodLevel, WellnessEnergyLevel> mood(const QString& text);

// The read-outs, from the stores as they are now.
QString briefing(SecretaryManager& secretary, const HabitTracker& habits, const HealthWellnessAgent& wellness,
                 int unread);
QString schedule(SecretaryManager& secretary);
QString attention(const QStringList& titles, std::pair<int, int> scores);
QString habitsReport(const HabitTracker& habits, const QDateTime& now);
QString bills(const LifeAdminAgent& admin);
QString wellnessReport(const HealthWellnessAgent& wellness);
// "66%": the completion fraction cut to a whole percentage.
QString habitPercentage(const HabitTracker& habits);

}  // namespace capture_intents
