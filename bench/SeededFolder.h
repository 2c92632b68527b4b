#pragma once
// The data folder of $TESSALY_HOME (file keychain) filled with sample tasks and reminders,
// written as the application keeps them.
#include "System/FileProtection/FileProtection.h"
#include "System/Preferences/Preferences.h"
#include "Tessaly/Platform/SecureStore.h"
#include "Tessaly/Secretary/SecretaryManager.h"
#include "bench/SampleRecords.h"

#include <random>

namespace bench {

inline void seedDataFolder(int tasks, int reminders, unsigned seed) {
    std::mt19937 random(seed);
    const QDateTime now = QDateTime::currentDateTimeUtc();
    SecureStore store(SecureStore::defaultDirectory(), ts::Preferences::standard(), ts::FileProtection::standard(),
                      [](auto, auto) {});
    SecretaryManager secretary(store);
    secretary.setTasks(sampleTasks(tasks, now, random));
    secretary.saveTasks();
    secretary.setReminders(sampleReminders(reminders, now, random));
    secretary.saveReminders();
    store.flush();
}

}  // namespace bench
