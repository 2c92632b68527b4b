#pragma once
// The preferences the settings screen binds by itself (feature preferences and demo
// mode), with their keys and defaults, and the option lists of its pickers. A stored
// value of another type reads as the default; a write stores the value at once.
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace ts {
class Preferences;
}

namespace ts::settings {

enum class PreferenceKind { boolean, text, integer };

struct StoredPreference {
    QString member;  // the screen's name for it
    QString key;
    PreferenceKind kind;
    QVariant defaultValue;
};

// In the screen's declaration order.
const QList<StoredPreference>& storedPreferences();
// The entry of a member; an unknown member is a programming error (the first entry).
const StoredPreference& storedPreference(QStringView member);

// The stored value, or the default when the key holds no value of the member's kind.
QVariant readPreference(const Preferences& preferences, const StoredPreference& preference);
bool readBool(const Preferences& preferences, QStringView member);
QString readText(const Preferences& preferences, QStringView member);
qint64 readInteger(const Preferences& preferences, QStringView member);
void writePreference(Preferences& preferences, QStringView member, const QVariant& value);

// The pickers' options, in order.
const QStringList& priorities();
const QStringList& atsLevels();
const QStringList& outreachStyles();
const QStringList& docFormats();
const QStringList& docStyles();
const QList<int>& autoSaveIntervals();
const QList<int>& followUpDayOptions();

// The word for a base font or icon scale: "Small" below 0.85, "Compact" below 0.95,
// "Default" below 1.05, "Medium" below 1.2, "Large" below 1.4, "X-Large" below 1.6, then
// "XX-Large" for fonts and "X-Large" for icons.
QString fontSizeLabel(double scale);
QString iconSizeLabel(double scale);

// The last non-empty piece of a model identifier split at "/" ("meta-llama/Llama-3.1-8B"
// gives "Llama-3.1-8B"); the identifier itself when no piece is left.
QString shortModelName(const QString& model);
// "PROVIDER — MODEL" with the short model name.
QString providerSubtitle(const QString& provider, const QString& model);
// What the AI provider row says is set up.
struct AIProviderLine {
    QString provider;           // the selected provider's name
    QString model;              // its model
    bool ready = false;         // it can answer: its key is saved, or its server answered
    bool local = false;         // a model server on the network rather than a cloud provider
    bool anyConnected = false;  // some provider or server can answer
    bool demo = false;          // the demo mode's sample answers are on
};
// "PROVIDER — MODEL" when the selected provider can answer; otherwise what it lacks, or,
// when nothing can answer, that nothing is set up (the demo named when it stands in).
QString aiProviderSubtitle(const AIProviderLine& line);

}  // namespace ts::settings
