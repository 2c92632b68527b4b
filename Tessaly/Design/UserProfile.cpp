/*
 * Keeps one profile in memory and writes it to the given store under a single key. setProfile
 * assigns, then saves, then emits, so a slot that reads profile() sees the new value. load runs at
 * construction and again when the store calls the registered reloader, and it emits only when a
 * value was read.
 */
#include "Tessaly/Design/UserProfile.h"

#include "Tessaly/Platform/StoredValue.h"

#include <QPointer>
#include <QTextBoundaryFinder>

namespace {

QString firstCharacter(const QString& text) {
    if (text.isEmpty()) return {};
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    // One grapheme may span several code units, such as a letter with a combining accent, which
    // left(1) would split.
    const qsizetype end = finder.toNextBoundary();
    return text.left(end < 0 ? text.size() : end);
}

QString trimmedSpacesAndTabs(const QString& text) {
    qsizetype begin = 0, end = text.size();
    const auto blank = [](QChar c) { return c == u' ' || c == u'\t'; };
    while (begin < end && blank(text.at(begin))) ++begin;
    while (end > begin && blank(text.at(end - 1))) --end;
    return text.mid(begin, end - begin);
}

}  // namespace

QString UserProfile::initials() const { return (firstCharacter(firstName) + firstCharacter(lastName)).toUpper(); }

ProfileManager& ProfileManager::shared() {
    static ProfileManager* manager = new ProfileManager(SecureStore::shared());
    return *manager;
}

ProfileManager::ProfileManager(SecureStore& store, QObject* parent) : QObject(parent), m_store(store) {
    load();
    // The QPointer turns null once the manager is deleted, so a reload after that does nothing.
    m_store.registerReloader([self = QPointer<ProfileManager>(this)] {
        if (self) self->load();
    });
}

void ProfileManager::load() {
    if (auto stored = loadStoredValue<UserProfile>(key, m_store)) {
        m_profile = std::move(*stored);
        Q_EMIT profileChanged();
    }
}

void ProfileManager::setProfile(const UserProfile& profile) {
    m_profile = profile;
    save();
    Q_EMIT profileChanged();
}

void ProfileManager::save() {
    if (const auto bytes = ts::json::encode(m_profile)) m_store.setData(*bytes, key);
}

bool ProfileManager::isComplete() const {
    return !m_profile.firstName.isEmpty() && !m_profile.lastName.isEmpty() && !m_profile.email.isEmpty();
}

QString ProfileManager::fullName() const {
    return trimmedSpacesAndTabs(m_profile.firstName + u' ' + m_profile.lastName);
}

#include "moc_UserProfile.cpp"
