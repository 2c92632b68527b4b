#pragma once
// Erase all data: everything Tessaly keeps on this machine, and nothing of anyone else.
//
// In order: the contents of Tessaly's own folders (data folder, ~/Documents/Tessaly, its
// cache, its private temporary folder, the group container; the folders themselves stay),
// its preferences (the standard suite and every named suite), its Keychain items (the
// application's service and the data-key service), then the extra steps that other
// subsystems register (pending and delivered notifications, the search index). The
// folders are never the shared XDG folders themselves: other programs' files beside
// Tessaly's folders are left alone. Every step is best effort and nothing is reported.
#include <QString>
#include <QStringList>
#include <functional>
#include <mutex>
#include <vector>

class DataEraser {
public:
    static constexpr const char* kEraseOnNextLaunchKey = "corvane.eraseOnNextLaunch";

    static DataEraser& shared();

    // Adds a step that runs after the Keychain step, in the order of registration
    // (for example "notifications", then "search index").
    void addStep(const QString& name, std::function<void()> step);
    QStringList stepNames() const;

    // Runs the erase on the calling thread. With `rearm` the preference
    // "corvane.eraseOnNextLaunch" is set again at the very end, so the next launch
    // erases once more (late writes of the running stores included).
    void eraseAllData(bool rearm);

    // The folders whose contents are erased, in order.
    static QStringList folders();

private:
    struct Step {
        QString name;
        std::function<void()> run;
    };
    mutable std::mutex m_mutex;
    std::vector<Step> m_steps;
};

// The application's erase: DataEraser::shared().eraseAllData(rearm).
void eraseAllData(bool rearm);
