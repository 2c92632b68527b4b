/*
 * Builds the settings screen over a full set of managers that share one preferences file and one
 * in-memory keychain, so a test can press a control and then read the value that was stored.
 * Stores constructs the managers in dependency order, and Screen holds one Stores and passes its
 * objects to the view that make() returns. The presenters open no real screens: they append a name
 * to the shared list opened, which tests compare with what they expect. Work that the screen
 * leaves to the event loop has happened only after settle() has run.
 */
#pragma once
// The settings screen on stores of its own: preferences, a protected store and an
// in-memory keychain, the AI settings model without any transport used, and presenters
// that note what the screen asked to open.
#include "System/FileProtection/FileProtection.h"
#include "System/Keychain/Keychain.h"
#include "System/Preferences/Preferences.h"
#include "Tessaly/AI/CorvaneAIKeys.h"
#include "Tessaly/AI/CorvaneAISettings.h"
#include "Tessaly/AI/CorvaneAITransport.h"
#include "Tessaly/AI/CorvaneModelCatalog.h"
#include "Tessaly/AI/LLMSettingsManager.h"
#include "Tessaly/Design/DisplaySettingsManager.h"
#include "Tessaly/Design/UserProfile.h"
#include "Tessaly/Platform/SecureStore.h"
#include "Tessaly/Platform/TSAppLockService.h"
#include "Tessaly/Platform/TSSecurityManager.h"
#include "Tessaly/Settings/Screens/TSSettingsTabView.h"
#include "Tessaly/Settings/TSAccessibility.h"
#include "Tessaly/Settings/TSThemeManager.h"
#include "tests/Support/TestSupport.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <memory>
#include <gtest/gtest.h>

namespace settings_screen_test {

inline void settle() {
    // Several passes let work that one pass queues run in a later one. The count is fixed, so this
    // is no wait: a result that comes from another thread or a coroutine needs a waitUntil() in
    // the test.
    for (int i = 0; i < 4; ++i) QCoreApplication::processEvents();
}

struct Stores {
    // The body runs after all members below are built. The folder name is fixed, so values from an
    // earlier test may still be in the file; tests that check defaults or an empty key list rely
    // on this clearing.
    Stores() {
        preferences.removeAll();
        // The keys are taken as a copy, changed in one field and set back, which leaves the other
        // fields as they were. The pointer stays valid for ai because keychain is declared before
        // it and is therefore destroyed after it.
        CorvaneAIKeys keys = ai.keys();
        keys.keychain.keychain = &keychain;
        ai.setKeys(keys);
    }
    // Members are constructed in the order they are declared, and later ones take earlier ones as
    // arguments: preferences needs folder, store needs preferences and protection, llm needs ai
    // and catalog. Moving one above something it uses would hand over an object that is not built
    // yet.
    QString folder = QDir(ts::test::homeFolder()).filePath(QStringLiteral("settings-screen"));
    ts::Preferences preferences{folder + QStringLiteral("/preferences.json")};
    std::shared_ptr<ts::MemoryKeychainBackend> backend = std::make_shared<ts::MemoryKeychainBackend>();
    ts::Keychain keychain{backend};
    ts::FileProtection protection{keychain, QStringLiteral("app.test.settings")};
    SecureStore store{folder + QStringLiteral("/SecureData"), preferences, protection, [](auto, auto) {}};
    TSAccessibility accessibility{preferences};
    DisplaySettingsManager display{preferences, accessibility};
    TSThemeManager theme{preferences};
    ProfileManager profile{store};
    CorvaneAISettings ai{preferences};
    CorvaneModelCatalog catalog{preferences, std::make_unique<CorvaneNetworkTransport>()};
    LLMSettingsManager llm{ai, catalog, preferences};
    TSAppLockService lock{preferences, keychain, QStringLiteral("test.settings"), {}, 1000};
    TSSecurityManager security{preferences, store};

    TSSettingsTabView::Services services() {
        // The values are matched by position, so this order has to follow the fields of Services.
        return {preferences, profile, display, llm, accessibility, theme, lock, security};
    }
};

struct Screen : testing::Test {
    Stores s;
    // Names in the order the screen asked for them. GoogleTest makes a new fixture for each test,
    // so the list starts empty.
    QStringList opened;

    // Pages that stand for the shared screens: a named empty widget each.
    TSSettingsTabView::Presenters presenters() {
        TSSettingsTabView::Presenters p;
        // The inner function keeps the bare pointer to the name, which works because the callers
        // below pass string literals, and those live as long as the program.
        const auto page = [this](const char* name) {
            return [this, name]() -> QWidget* {
                opened << QString::fromLatin1(name);
                auto* w = new QLabel(QString::fromLatin1(name));
                w->setObjectName(QString::fromLatin1(name));
                return w;
            };
        };
        p.profileEditor = [this](QWidget*) { opened << QStringLiteral("profileEditor"); };
        p.tour = [this] { opened << QStringLiteral("tour"); };
        p.smartImport = [this](QWidget*) { opened << QStringLiteral("smartImport"); };
        p.aiProvider = page("LLMSettingsView");
        p.apiKeys = page("LLMSettingsSection");
        p.monitor = page("LLMMonitorView");
        p.privacyCenter = page("PrivacyCenterView");
        p.notificationSettings = page("NotificationSettingsView");
        return p;
    }
    std::unique_ptr<TSSettingsTabView> make(bool done = true) {
        auto view = std::make_unique<TSSettingsTabView>(done, s.services(), presenters());
        view->resize(620, 900);
        return view;
    }
    template <typename T = QAbstractButton>
    static T* named(const QWidget& view, const QString& name) {
        // The search covers the whole widget tree, hidden controls included. A missing control is
        // recorded as a failure with its name, but the test is not stopped and the caller gets
        // null.
        T* found = view.findChild<T*>(name);
        EXPECT_NE(found, nullptr) << name.toStdString();
        return found;
    }
};

}  // namespace settings_screen_test
