/*
 * Ties each preference's member name to its stored key, kind and default in one table, and reads
 * and writes the preference store through it. A read finds the row by member name, asks the store
 * for a value of the row's kind, falls back to the row's default and converts the result to the
 * caller's type. A write finds the same row and converts the value to the row's kind first. The
 * remaining functions need no store: they supply fixed choice lists and the wording of size labels
 * and AI provider subtitles.
 */
#include "Tessaly/Settings/SettingsPreferences.h"

#include "System/Preferences/Preferences.h"

namespace ts::settings {

const QList<StoredPreference>& storedPreferences() {
    using K = PreferenceKind;
    const auto entry = [](const char* member, const char* key, K kind, QVariant value) {
        return StoredPreference{QString::fromLatin1(member), QString::fromLatin1(key), kind, std::move(value)};
    };
    // Built on the first call and kept until exit, so references to its rows stay valid. Integer
    // defaults are wrapped as qint64, the type that writePreference stores and readInteger
    // returns.
    static const QList<StoredPreference> list{
        entry("careerAutoSaveDrafts", "ts_career_auto_save_drafts", K::boolean, true),
        entry("atsOptimizationLevel", "ts_career_ats_optimization", K::text, QStringLiteral("Standard")),
        entry("interviewAutoPrep", "ts_career_interview_auto_prep", K::boolean, true),
        entry("applicationReminders", "ts_career_application_reminders", K::boolean, true),
        entry("salaryInsights", "ts_career_salary_insights", K::boolean, true),
        entry("defaultTaskPriority", "ts_task_default_priority", K::text, QStringLiteral("Medium")),
        entry("autoCategorizeTasks", "ts_task_auto_categorize", K::boolean, true),
        entry("meetingAutoPrep", "ts_task_meeting_auto_prep", K::boolean, true),
        entry("overdueAlerts", "ts_task_overdue_alerts", K::boolean, true),
        entry("dailyBriefing", "ts_task_daily_briefing", K::boolean, false),
        entry("smartScheduling", "ts_task_smart_scheduling", K::boolean, true),
        entry("defaultFollowUpDays", "ts_crm_followup_days", K::integer, qint64(14)),
        entry("autoFollowUpSuggest", "ts_crm_auto_followup_suggest", K::boolean, true),
        entry("relationshipAlerts", "ts_crm_relationship_alerts", K::boolean, true),
        entry("scoreAlertThreshold", "ts_crm_score_threshold", K::integer, qint64(30)),
        entry("linkedInOutreachStyle", "ts_crm_linkedin_style", K::text, QStringLiteral("Professional")),
        entry("draftAutoSaveInterval", "ts_draft_auto_save_interval", K::integer, qint64(30)),
        entry("defaultOutputFormat", "ts_draft_default_format", K::text, QStringLiteral("PDF Document")),
        entry("defaultDocStyle", "ts_draft_default_style", K::text, QStringLiteral("Professional")),
        entry("workflowHistoryLimit", "ts_workflow_history_limit", K::integer, qint64(50)),
        entry("workflowAutoSaveOutputs", "ts_workflow_auto_save_outputs", K::boolean, true),
        entry("demoMode", "tessaly_demo_mode_enabled", K::boolean, false),
    };
    return list;
}

// Compares names exactly, case included, so callers pass the member name and not the stored key.
const StoredPreference& storedPreference(QStringView member) {
    const auto& list = storedPreferences();
    for (const StoredPreference& p : list)
        if (p.member == member) return p;
    // Stops a build that has assertions enabled; in other builds the first row is returned, which
    // keeps the reference valid.
    Q_ASSERT_X(false, "storedPreference", "unknown member");
    return list.first();
}

// The test is whether the store has a value, not whether that value is true or non-zero: a stored
// false for overdueAlerts is returned although its default is true.
QVariant readPreference(const Preferences& preferences, const StoredPreference& p) {
    switch (p.kind) {
    case PreferenceKind::boolean:
        if (const auto v = preferences.boolValue(p.key)) return *v;
        break;
    case PreferenceKind::text:
        if (const auto v = preferences.stringValue(p.key)) return *v;
        break;
    case PreferenceKind::integer:
        if (const auto v = preferences.integerValue(p.key)) return *v;
        break;
    }
    return p.defaultValue;
}

bool readBool(const Preferences& preferences, QStringView member) {
    return readPreference(preferences, storedPreference(member)).toBool();
}

QString readText(const Preferences& preferences, QStringView member) {
    return readPreference(preferences, storedPreference(member)).toString();
}

qint64 readInteger(const Preferences& preferences, QStringView member) {
    return readPreference(preferences, storedPreference(member)).toLongLong();
}

// The row's kind decides the stored type, whatever the variant holds: an int 21 for
// defaultFollowUpDays is stored as a qint64.
void writePreference(Preferences& preferences, QStringView member, const QVariant& value) {
    const StoredPreference& p = storedPreference(member);
    switch (p.kind) {
    case PreferenceKind::boolean: preferences.set(p.key, value.toBool()); break;
    case PreferenceKind::text: preferences.set(p.key, value.toString()); break;
    case PreferenceKind::integer: preferences.set(p.key, value.toLongLong()); break;
    }
}

// The table's default for defaultTaskPriority, "Medium", is spelled exactly as here, so change
// both together. The text lists below are tied to their defaults in the same way.
const QStringList& priorities() {
    static const QStringList list{QStringLiteral("Low"), QStringLiteral("Medium"), QStringLiteral("High"),
                                  QStringLiteral("Urgent")};
    return list;
}

const QStringList& atsLevels() {
    static const QStringList list{QStringLiteral("Basic"), QStringLiteral("Standard"), QStringLiteral("Aggressive")};
    return list;
}

const QStringList& outreachStyles() {
    static const QStringList list{QStringLiteral("Casual"), QStringLiteral("Professional"), QStringLiteral("Formal")};
    return list;
}

const QStringList& docFormats() {
    static const QStringList list{QStringLiteral("PDF Document"), QStringLiteral("Plain Text"),
                                  QStringLiteral("Markdown"), QStringLiteral("Word")};
    return list;
}

const QStringList& docStyles() {
    static const QStringList list{QStringLiteral("Professional"), QStringLiteral("Modern"), QStringLiteral("Classic"),
                                  QStringLiteral("Minimal")};
    return list;
}

// Includes 30, the default of draftAutoSaveInterval.
const QList<int>& autoSaveIntervals() {
    static const QList<int> list{15, 30, 60, 120};
    return list;
}

// Includes 14, the default of defaultFollowUpDays.
const QList<int>& followUpDayOptions() {
    static const QList<int> list{7, 14, 21, 30, 60};
    return list;
}

namespace {
QString sizeLabel(double v, bool largest) {
    if (v < 0.85) return QStringLiteral("Small");
    if (v < 0.95) return QStringLiteral("Compact");
    if (v < 1.05) return QStringLiteral("Default");
    if (v < 1.2) return QStringLiteral("Medium");
    if (v < 1.4) return QStringLiteral("Large");
    // Without the largest step, everything from 1.4 up ends here: 1.7 is "X-Large" for icons but
    // "XX-Large" for fonts.
    if (v < 1.6 || !largest) return QStringLiteral("X-Large");
    return QStringLiteral("XX-Large");
}
}  // namespace

QString fontSizeLabel(double scale) { return sizeLabel(scale, true); }
QString iconSizeLabel(double scale) { return sizeLabel(scale, false); }

// Takes the last non-empty piece: "a/b" and "a/b/" both give "b". An empty name or a lone "/" has
// no pieces and comes back unchanged.
QString shortModelName(const QString& model) {
    const QStringList pieces = model.split(u'/', Qt::SkipEmptyParts);
    return pieces.isEmpty() ? model : pieces.last();
}

QString providerSubtitle(const QString& provider, const QString& model) {
    return provider + QStringLiteral(" \u2014 ") + shortModelName(model);
}

// The order of the tests matters: a ready provider wins even when demo is set, and demo counts
// only while nothing is connected.
QString aiProviderSubtitle(const AIProviderLine& line) {
    if (line.ready) return providerSubtitle(line.provider, line.model);
    if (!line.anyConnected)
        return line.demo ? QStringLiteral("Demo Mode \u2014 sample answers; no AI is set up")
                         : QStringLiteral("Not set up \u2014 choose a provider and add its key");
    // Reached when something is connected but this line is not ready, so the provider is named
    // along with what it lacks.
    return line.provider +
           (line.local ? QStringLiteral(" \u2014 server not reached") : QStringLiteral(" \u2014 no API key yet"));
}

}  // namespace ts::settings
