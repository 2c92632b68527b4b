// The hosts of the job-board APIs and the news search as settings, and the locale a
// news search asks for.
#include "System/Preferences/Preferences.h"
#include "Tessaly/Sources/SourceResolver.h"

#include <QLocale>

namespace {

// A value is used only if something is left after trimming, so a missing, empty or blank setting
// gives the fallback.
QString hostSetting(const ts::Preferences& preferences, const QString& key, const QString& fallback) {
    const QString stored = preferences.stringValue(key, QString()).trimmed();
    return stored.isEmpty() ? fallback : stored;
}

}  // namespace

// ---- settings ------------------------------------------------------------------------

SourceHosts SourceHosts::from(const ts::Preferences& preferences) {
    // A default-constructed value supplies the fallbacks, so each host falls back on its own:
    // setting one leaves the others as they were.
    const SourceHosts defaults;
    SourceHosts hosts;
    hosts.greenhouseAPI = hostSetting(preferences, greenhouseAPIKey, defaults.greenhouseAPI);
    hosts.leverAPI = hostSetting(preferences, leverAPIKey, defaults.leverAPI);
    hosts.leverEUAPI = hostSetting(preferences, leverEUAPIKey, defaults.leverEUAPI);
    hosts.ashbyAPI = hostSetting(preferences, ashbyAPIKey, defaults.ashbyAPI);
    hosts.newsSearch = hostSetting(preferences, newsSearchKey, defaults.newsSearch);
    return hosts;
}

SourceHosts SourceHosts::standard() { return from(ts::Preferences::standard()); }

NewsLocale NewsLocale::current() {
    const QLocale locale = QLocale::system();
    NewsLocale out;
    // The C locale and an undetermined language name no language to search in, so the field then
    // keeps its initial value. Language and region are tested apart, as a system may give one
    // without the other.
    if (locale.language() != QLocale::C && locale.language() != QLocale::AnyLanguage)
        out.language = QLocale::languageToCode(locale.language());
    if (locale.territory() != QLocale::AnyTerritory) out.region = QLocale::territoryToCode(locale.territory());
    return out;
}
