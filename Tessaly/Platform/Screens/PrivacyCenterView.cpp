/*
 * Builds the whole page in the constructor, then keeps its switches in line with the objects that
 * own the settings. A user's click goes from a switch to the app lock, AI settings, calendar store
 * or preferences; their change signals come back to refresh(), which redraws the switches with
 * their signals blocked, so the round ends there. Buttons that erase something either ask first
 * through a confirmation box or run an action from PrivacyCenterActions and report in the status
 * line. The function members of m_actions are tested before each call, so a caller may leave them
 * empty.
 */
#include "Tessaly/Platform/Screens/PrivacyCenterView.h"

#include "System/Calendar/CalendarStore.h"
#include "System/FileProtection/FileProtection.h"
#include "System/Preferences/Preferences.h"
#include "Tessaly/AI/CorvaneAISettings.h"
#include "Tessaly/AI/CorvaneProvider.h"
#include "Tessaly/AI/LLMSettingsManager.h"
#include "Tessaly/Design/DesignSystem.h"
#include "Tessaly/Design/Screens/Confirmation.h"
#include "Tessaly/Design/Screens/DesignWidgets.h"
#include "Tessaly/Platform/DataEraser.h"
#include "Tessaly/Platform/Screens/FormFields.h"
#include "Tessaly/Platform/Screens/ScreenText.h"
#include "Tessaly/Platform/Screens/TSSecuritySettingsView.h"
#include "Tessaly/Platform/TSAppLockService.h"

#include <QCheckBox>
#include <QDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {

// Providers the engine uses only after the user opted in, with their privacy note.
struct OptInProvider {
    CorvaneProvider provider;
    // UTF-8 text, so it has to be turned into a QString with fromUtf8.
    const char* note;
};
// Each entry gets a row in the AI section with its own check box, wired to setOptIn and redrawn
// from isOptedIn. A further entry here needs no other change in this view.
constexpr OptInProvider kOptInProviders[] = {
    {CorvaneProvider::deepSeek,
     "DeepSeek is operated from China and processes requests there, under Chinese law. Only use it for content "
     "you're comfortable sending there."},
};

// Where the data key (and with it the API keys and tokens) is kept, from the record
// file protection keeps: read from the preferences, never from the keychain itself.
std::pair<QString, QString> keyPlaceTexts(const ts::Preferences& preferences) {
    // An absent record comes back as an empty string, which has its own branch below. The first
    // text of the returned pair is about the app data, the second about tokens and API keys; the
    // constructor unpacks them in that order.
    const QString backend = preferences.stringValue(ts::FileProtection::recordKey(), QString());
    if (backend == u"file")
        return {QStringLiteral(
                    "Tasks, habits, wellness, money, contacts, career, documents, journal, goals and meetings are "
                    "encrypted on disk with a key kept in a private file in Tessaly's data folder, as no keyring was "
                    "found: the key goes wherever that folder goes."),
                QStringLiteral("Sign-in tokens and API keys: a private file in Tessaly's data folder, this computer "
                               "only.")};
    if (backend == u"memory")
        return {QStringLiteral(
                    "Tasks, habits, wellness, money, contacts, career, documents, journal, goals and meetings are "
                    "encrypted on disk with a key held in memory for this session only."),
                QStringLiteral("Sign-in tokens and API keys: held in memory for this session only.")};
    // With no record it isn't known which place holds the key, so the wording names both the
    // keyring and the private file.
    if (backend.isEmpty())
        return {QStringLiteral(
                    "Tasks, habits, wellness, money, contacts, career, documents, journal, goals and meetings are "
                    "encrypted on disk with a key kept in your keyring, or in a private file in Tessaly's data folder "
                    "when no keyring is running."),
                QStringLiteral("Sign-in tokens and API keys: your keyring (or that private file), this computer "
                               "only.")};
    // Every value other than "file", "memory" and empty ends here and is described as the keyring.
    // A new kind of storage needs its own branch above, or the page would tell the user the wrong
    // place.
    return {
        QStringLiteral("Tasks, habits, wellness, money, contacts, career, documents, journal, goals and meetings are "
                       "encrypted on disk with a key kept in your keyring: unreadable without it."),
        QStringLiteral("Sign-in tokens and API keys: your keyring, this computer only.")};
}

// Gives the word shown beside a calendar switch. It has to agree with refresh(), which checks the
// box for fullAccess alone: "Allowed" goes with a checked box, the other two texts with an
// unchecked one.
QString calendarAccessText(ts::calendar::AuthorizationStatus status) {
    using S = ts::calendar::AuthorizationStatus;
    // There is no default label, so a compiler that warns about unhandled enumerators can point
    // here when a status is added.
    switch (status) {
    case S::fullAccess: return QStringLiteral("Allowed");
    case S::notDetermined: return QStringLiteral("Not asked yet");
    case S::denied:
    case S::restricted:
    // Write-only access counts as not allowed, because the features named in the section's footer
    // read calendars and reminders.
    case S::writeOnly: break;
    }
    return QStringLiteral("Not allowed");
}

QPushButton* destructiveButton(const QString& name, const QString& title, QWidget* parent) {
    auto* button = new QPushButton(ts::design::literalText(title), parent);
    button->setObjectName(name);
    // Starts from the button's own palette and changes the text colour alone, so the other colours
    // stay as they were.
    QPalette red = button->palette();
    red.setColor(QPalette::ButtonText, ts::design::systemRed());
    button->setPalette(red);
    return button;
}

}  // namespace

// The four settings objects are kept by reference and must outlive the view. The actions parameter
// is moved from in the initialiser list, so the body has to read m_actions instead.
PrivacyCenterView::PrivacyCenterView(TSAppLockService& lock, LLMSettingsManager& llm, CorvaneAISettings& ai,
                                     ts::Preferences& preferences, PrivacyCenterActions actions, QWidget* parent)
    : QScrollArea(parent),
      m_lock(lock),
      m_llm(llm),
      m_ai(ai),
      m_preferences(preferences),
      m_actions(std::move(actions)),
      m_cloudConsent(preferences.boolValue(QString::fromLatin1(kCloudAIConsentKey))) {
    setObjectName(QStringLiteral("PrivacyCenterView"));
    setWindowTitle(QStringLiteral("Privacy Center"));
    // Lets the content follow the width of the scroll area; otherwise it would keep its own size
    // and the texts wouldn't adapt to the window.
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    auto* content = new QWidget(this);
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(24, 20, 24, 20);
    layout->setSpacing(14);
    auto* title = new QLabel(QStringLiteral("Privacy Center"), content);
    title->setObjectName(QStringLiteral("navigationTitle"));
    title->setFont(ts::design::designFont(24, QFont::Bold));
    layout->addWidget(title);

    // A titled group with an optional footer under it.
    const auto section = [&](const QString& header, const QString& footer) {
        // The box and its footer both go into the outer layout, so the footer stands below the
        // frame, not inside it. The caller gets the inner layout and adds its rows there.
        auto* box = new QGroupBox(ts::design::literalText(header), content);
        layout->addWidget(box);
        if (!footer.isEmpty()) layout->addWidget(footerLabel(footer, content));
        auto* inner = new QVBoxLayout(box);
        inner->setSpacing(8);
        return inner;
    };
    const auto addSwitch = [&](QVBoxLayout* to, const QString& name, const QString& text) {
        // Only creates and places the check box. The caller stores the pointer and connects it,
        // and refresh() gives it its first value.
        auto* box = new QCheckBox(ts::design::literalText(text), content);
        box->setObjectName(name);
        to->addWidget(box);
        return box;
    };

    QVBoxLayout* screen =
        section(QStringLiteral("On Screen"),
                QStringLiteral("Covers Tessaly while its window is minimised or hidden and during screen recording or "
                               "sharing. You'll also get a reminder when a screenshot is taken."));
    m_hidePreview = addSwitch(screen, QStringLiteral("hideInAppSwitcher"), QStringLiteral("Hide When Minimised"));
    m_screenshotProtection =
        addSwitch(screen, QStringLiteral("hideWhileRecording"), QStringLiteral("Hide While Recording or Sharing"));
    auto* security = new QPushButton(ts::design::literalText(QStringLiteral("App Lock & Passcode…")), content);
    security->setObjectName(QStringLiteral("openSecuritySettings"));
    screen->addWidget(security, 0, Qt::AlignLeft);
    connect(security, &QPushButton::clicked, this, &PrivacyCenterView::showSecuritySettings);

    QVBoxLayout* aiSection = section(
        QStringLiteral("AI"),
        QStringLiteral("When allowed, requests that On-Device Intelligence can't handle go to the cloud AI providers "
                       "you connected (for example OpenAI, Anthropic, Google Gemini or Groq), together with the app "
                       "data needed to answer. Before anything leaves, emails, phone numbers, card and bank numbers, "
                       "ID numbers and API keys are swapped for placeholders like ⟦EMAIL_1⟧ and restored only on "
                       "your computer. On-Device Intelligence and local servers never leave your network."));
    m_allowCloud = addSwitch(aiSection, QStringLiteral("allowCloudAI"), QStringLiteral("Allow Cloud AI Providers"));
    // The switch comes without a parent and gets one when the layout takes it in. The last
    // argument is its state while the key is absent: masking shows as on until the user turns it
    // off.
    aiSection->addWidget(preferenceSwitch(QStringLiteral("maskCloudAI"),
                                          QStringLiteral("Mask Personal Details for Cloud AI"), kMaskCloudAIKey, true));
    m_privateOnly =
        addSwitch(aiSection, QStringLiteral("keepAIOnDevice"), QStringLiteral("Keep All AI On This Device"));
    for (const OptInProvider& entry : kOptInProviders) {
        auto* row = new QWidget(content);
        auto* rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(0, 0, 0, 0);
        auto* box = new QCheckBox(row);
        // The object name is built from displayName while the visible label uses shortName, so a
        // lookup by object name has to use the former.
        box->setObjectName(QStringLiteral("optIn.") + corvane::displayName(entry.provider));
        // The box has no text of its own, as the name stands in a separate label. The accessible
        // name is what a screen reader can announce for it.
        box->setAccessibleName(corvane::shortName(entry.provider));
        rowLayout->addWidget(box, 0, Qt::AlignTop);
        auto* symbol = new ts::design::SymbolLabel(corvane::symbolName(entry.provider), row);
        rowLayout->addWidget(symbol, 0, Qt::AlignTop);
        auto* labels = new QVBoxLayout;
        labels->setSpacing(2);
        labels->addWidget(
            screenLabel(corvane::shortName(entry.provider), ts::design::designFont(13), {}, row, Qt::AlignLeft));
        labels->addWidget(footerLabel(QString::fromUtf8(entry.note), row));
        rowLayout->addLayout(labels, 1);
        aiSection->addWidget(row);
        // A copy of the value for the lambda to hold, which runs long after this loop has ended.
        const CorvaneProvider provider = entry.provider;
        connect(box, &QCheckBox::toggled, this, [this, provider](bool on) { m_ai.setOptIn(provider, on); });
        // The provider is stored as an int and cast back in refresh(), so the two casts have to
        // stay a pair.
        m_optIns.append({box, int(provider)});
    }

    // Without a calendar store the section is left out and m_calendarAccess stays empty; refresh()
    // tests the same pointer before it reads a status.
    if (ts::calendar::CalendarStore* calendar = m_actions.calendar) {
        QVBoxLayout* access = section(
            QStringLiteral("Calendars & Reminder Lists"),
            QStringLiteral("Plan My Day, meeting digests and reminder sync read these only with your permission. "
                           "Tessaly asks the first time it needs them; change your answer here at any time."));
        // The order matters: refresh() finds the type by position, so entry 0 must be events and
        // entry 1 reminder lists in both places.
        const std::pair<ts::calendar::EntityType, const char*> kinds[] = {
            {ts::calendar::EntityType::event, "Calendars"}, {ts::calendar::EntityType::reminder, "Reminder Lists"}};
        for (const auto& [type, title] : kinds) {
            auto* row = new QHBoxLayout;
            auto* allow = new QCheckBox(QStringLiteral("Allow Access to ") + QString::fromLatin1(title), content);
            allow->setObjectName(QStringLiteral("calendarAccess.") + ts::rawValue(type));
            row->addWidget(allow, 1);
            auto* state = screenLabel(QString(), ts::design::designFont(12), ts::design::secondaryLabel(palette()),
                                      content, Qt::AlignRight | Qt::AlignVCenter);
            state->setObjectName(QStringLiteral("calendarAccessState.") + ts::rawValue(type));
            row->addWidget(state);
            access->addLayout(row);
            // Checked: full access. Unchecked: refused, until changed here again.
            connect(allow, &QCheckBox::toggled, this, [calendar, type = type](bool on) {
                // Unchecking writes denied and not notDetermined, so the state then reads "Not
                // allowed", not "Not asked yet". The type is captured with an initialiser because
                // a structured binding can't be captured by its plain name before C++20.
                calendar->setAuthorizationStatus(type, on ? ts::calendar::AuthorizationStatus::fullAccess
                                                          : ts::calendar::AuthorizationStatus::denied);
            });
            // Appended in the order of the kinds above, which is the order refresh() counts on.
            m_calendarAccess.append({allow, state});
        }
        // Follows answers given elsewhere too, for example when the user is asked for access while
        // this page is open.
        connect(calendar, &ts::calendar::CalendarStore::authorizationChanged, this, &PrivacyCenterView::refresh);
    }

    QVBoxLayout* notifications =
        section(QStringLiteral("Notifications & Clipboard"),
                QStringLiteral("Hidden notifications just say “Tessaly reminder”. Protected copies stay on this "
                               "computer and clear after 2 minutes."));
    // The fallback is false here, so notification details are shown until the user hides them. The
    // clipboard switch below has the opposite default.
    notifications->addWidget(preferenceSwitch(QStringLiteral("hideNotificationDetails"),
                                              QStringLiteral("Hide Notification Details"), kHideNotificationDetailsKey,
                                              false));
    notifications->addWidget(preferenceSwitch(QStringLiteral("protectClipboard"), QStringLiteral("Protect Copied Text"),
                                              kProtectClipboardKey, true));

    // Widget details only once a widget exists to show them.
    QCheckBox* widgetDetails = preferenceSwitch(QStringLiteral("widgetDetails"),
                                                QStringLiteral("Show Details in Widgets"), kWidgetDetailsKey, true);
    // Asked once, while the page is built. A widget installed later appears in this section only
    // when a new view is created.
    if (m_actions.widgetsInstalled && m_actions.widgetsInstalled()) {
        section(QStringLiteral("Widgets"),
                QStringLiteral("Habit names and next actions are always hidden while Tessaly is locked. Turn this off "
                               "to show only your scores."))
            ->addWidget(widgetDetails);
    } else {
        // The switch is already listed in m_bound, so refresh() will go on setting it and it must
        // stay alive. Giving it a parent ties its life to the page, and hiding it keeps it from
        // showing up loose on the content widget.
        widgetDetails->setParent(content);
        widgetDetails->hide();
    }
    // Only a change rewrites the snapshots, never opening the screen.
    connect(widgetDetails, &QCheckBox::toggled, this, [this] {
        // preferenceSwitch connected its own handler first, and Qt runs the slots of a signal in
        // the order they were connected. The new value is therefore in the preferences before the
        // hub is asked to refresh. Since refresh() blocks the signal, a redraw never gets here.
        if (m_actions.refreshIntelligenceHub) m_actions.refreshIntelligenceHub();
    });
    QVBoxLayout* search = section(QStringLiteral("Search"),
                                  QStringLiteral("Search results are indexed on this computer only and are turned off "
                                                 "automatically while App Lock is on."));
    m_spotlight =
        addSwitch(search, QStringLiteral("showInSearch"), QStringLiteral("Show Tasks, Contacts & Meetings in Search"));
    // Not made with preferenceSwitch, because a change has to reach the search index as well. The
    // preference is written first, so the index calls run with the new value in place. Turning it
    // on forces a refresh of the index, turning it off removes it.
    connect(m_spotlight, &QCheckBox::toggled, this, [this](bool on) {
        m_preferences.set(QString::fromLatin1(kSpotlightKey), on);
        if (on && m_actions.refreshSearchIndex) m_actions.refreshSearchIndex(true);
        if (!on && m_actions.removeSearchIndex) m_actions.removeSearchIndex();
    });

    QVBoxLayout* data = section(QStringLiteral("Your Data"), {});
    // Read once for this page: refresh() doesn't touch these labels, so a record that changes
    // while the page is open shows in the next view.
    const auto [dataKeyText, secretsText] = keyPlaceTexts(m_preferences);
    // Each row pairs a symbol name with its text. The symbol name also ends the label's object
    // name, so it has to be different in each row.
    const std::pair<const char*, QString> rows[] = {
        {"lock.doc", dataKeyText},
        {"externaldrive.badge.icloud",
         QStringLiteral("Back up everything as one password-encrypted file in Settings › Backup & Restore.")},
        {"key.fill", secretsText},
        {"icloud.slash", QStringLiteral("Email previews and social archives are excluded from backups.")},
        {"chart.bar", QStringLiteral("AI usage log keeps token counts only, never your prompts.")},
    };
    for (const auto& [symbolName, text] : rows) {
        auto* row = new QHBoxLayout;
        auto* symbol = new ts::design::SymbolLabel(QString::fromLatin1(symbolName), content);
        symbol->setColor(ts::design::brandPrimary());
        row->addWidget(symbol, 0, Qt::AlignTop);
        auto* label = screenLabel(text, ts::design::designFont(12), {}, content, Qt::AlignLeft);
        label->setObjectName(QStringLiteral("dataRow.") + QString::fromLatin1(symbolName));
        row->addWidget(label, 1);
        data->addLayout(row);
    }

    QVBoxLayout* erase = section(
        QString(), QStringLiteral("Erases everything Tessaly stores on this computer — tasks, documents, settings, "
                                  "sign-in tokens, reminders and widget data. This can't be undone; make a backup "
                                  "first if you want to keep anything."));
    auto* deleteAll = destructiveButton(QStringLiteral("deleteAllData"), QStringLiteral("Delete All Data…"), content);
    erase->addWidget(deleteAll, 0, Qt::AlignLeft);
    // The click only opens the question; the erasing waits in the handler that confirmDeleteAll()
    // passes along.
    connect(deleteAll, &QPushButton::clicked, this, &PrivacyCenterView::confirmDeleteAll);

    // An empty header gives a group without a title, and an empty footer adds no label below it.
    QVBoxLayout* more = section(QString(), {});
    auto* disconnect = destructiveButton(QStringLiteral("disconnectEmail"),
                                         QStringLiteral("Disconnect Email & Delete Social Data"), content);
    more->addWidget(disconnect, 0, Qt::AlignLeft);
    connect(disconnect, &QPushButton::clicked, this, &PrivacyCenterView::confirmErase);
    auto* clearUsage =
        destructiveButton(QStringLiteral("clearAIUsageLog"), QStringLiteral("Clear AI Usage Log"), content);
    more->addWidget(clearUsage, 0, Qt::AlignLeft);
    connect(clearUsage, &QPushButton::clicked, this, [this] {
        if (m_actions.clearUsageLogs) m_actions.clearUsageLogs();
        setStatus(QStringLiteral("AI usage log cleared."));
    });
    m_status = screenLabel(QString(), ts::design::designFont(12), ts::design::secondaryLabel(palette()), content,
                           Qt::AlignLeft);
    m_status->setObjectName(QStringLiteral("privacyStatus"));
    // Hidden explicitly, because status() takes the hidden state to mean that no action has
    // reported yet.
    m_status->hide();
    more->addWidget(m_status);
    layout->addStretch();
    // Done after the layout is in place, as QScrollArea asks for. From here on the scroll area
    // owns the content and everything on it.
    setWidget(content);

    connect(m_hidePreview, &QCheckBox::toggled, &m_lock, &TSAppLockService::setHidePreviewInSwitcher);
    connect(m_screenshotProtection, &QCheckBox::toggled, &m_lock, &TSAppLockService::setScreenshotProtection);
    // m_cloudConsent, not the preference, is what refresh() shows, so a change of this key made
    // elsewhere leaves the switch alone. The order inside counts: if the member were still false
    // while the write for a click to "on" sent its notice, refresh() would uncheck the box the
    // user had just checked.
    connect(m_allowCloud, &QCheckBox::toggled, this, [this](bool on) {
        m_cloudConsent = on;  // before the write, whose change notice redraws the switches
        m_preferences.set(QString::fromLatin1(kCloudAIConsentKey), on);
    });
    connect(m_privateOnly, &QCheckBox::toggled, &m_llm, &LLMSettingsManager::setPrivateProcessing);
    // All four sources lead to the same full redraw. It is cheap enough to repeat, and it spares
    // keeping track of which switch belongs to which signal.
    connect(&m_lock, &TSAppLockService::changed, this, &PrivacyCenterView::refresh);
    connect(&m_llm, &LLMSettingsManager::changed, this, &PrivacyCenterView::refresh);
    connect(&m_ai, &CorvaneAISettings::changed, this, &PrivacyCenterView::refresh);
    connect(&m_preferences, &ts::Preferences::changed, this, &PrivacyCenterView::refresh);
    // The first fill has to come last: refresh() goes through the switch pointers without testing
    // them, and they have no value until the code above has set them.
    refresh();
    resize(620, 760);
}

// Makes a switch that writes its key when toggled and is listed in m_bound for refresh(). It has
// no parent yet, so the caller must put it into a layout or set one. The key pointer is kept as it
// is, not copied, so it has to stay valid as long as the view; the string constants of the class
// do.
QCheckBox* PrivacyCenterView::preferenceSwitch(const QString& name, const QString& title, const char* key,
                                               bool fallback) {
    auto* box = new QCheckBox(ts::design::literalText(title));
    box->setObjectName(name);
    connect(box, &QCheckBox::toggled, this, [this, key](bool on) { m_preferences.set(QString::fromLatin1(key), on); });
    // The fallback is stored with the key, so that an absent key is drawn with the default of its
    // own switch.
    m_bound.append({box, {key, fallback}});
    return box;
}

// Redraws every switch from its source. It runs once at the end of the constructor and again after
// each change notice, often in the middle of a click handler that has just written a value.
void PrivacyCenterView::refresh() {
    const auto show = [](QCheckBox* box, bool on) {
        // Without the blocker setChecked would emit toggled, and the handlers would write the
        // drawn value back. With an absent key and a fallback of true, just opening the page would
        // store true.
        const QSignalBlocker block(box);
        box->setChecked(on);
    };
    show(m_hidePreview, m_lock.hidePreviewInSwitcher());
    show(m_screenshotProtection, m_lock.screenshotProtection());
    // No stored answer counts as no consent.
    show(m_allowCloud, m_cloudConsent.value_or(false));
    show(m_privateOnly, m_llm.privateProcessing());
    for (const auto& [box, binding] : m_bound)
        show(box, m_preferences.boolValue(QString::fromLatin1(binding.first), binding.second));
    // Search indexing shows as on while its key is absent. This default stands here because the
    // switch isn't in m_bound.
    show(m_spotlight, m_preferences.boolValue(QString::fromLatin1(kSpotlightKey), true));
    for (const auto& [box, provider] : m_optIns) show(box, m_ai.isOptedIn(CorvaneProvider(provider)));
    if (m_actions.calendar) {
        // Must list the types in the same order as the constructor, since m_calendarAccess holds
        // no type of its own.
        const ts::calendar::EntityType types[] = {ts::calendar::EntityType::event, ts::calendar::EntityType::reminder};
        for (qsizetype i = 0; i < m_calendarAccess.size(); ++i) {
            const auto status = m_actions.calendar->authorizationStatus(types[i]);
            // The box knows two states, the label three. For notDetermined the box is unchecked
            // and the label says "Not asked yet"; for denied the box looks the same but the label
            // says "Not allowed".
            show(m_calendarAccess[i].first, status == ts::calendar::AuthorizationStatus::fullAccess);
            m_calendarAccess[i].second->setText(calendarAccessText(status));
        }
    }
}

std::optional<QString> PrivacyCenterView::status() const {
    // isHidden() is true only after an explicit hide, whereas isVisible() would also be false
    // while the page itself isn't on screen. The text can so be read before the view is shown.
    return m_status->isHidden() ? std::nullopt : std::optional<QString>(m_status->text());
}

void PrivacyCenterView::setStatus(const QString& text) {
    m_status->setText(text);
    m_status->show();
}

void PrivacyCenterView::showSecuritySettings() {
    // The pointer is a QPointer and turns null when the dialog is destroyed, so a second click
    // raises the open dialog and a click after closing builds a new one.
    if (m_security) {
        m_security->window()->raise();
        return;
    }
    auto* page = new QDialog(this);
    page->setObjectName(QStringLiteral("securitySettingsSheet"));
    page->setWindowTitle(QStringLiteral("Security & Privacy"));
    // Closing the dialog deletes it together with the settings view inside, which is what resets
    // m_security.
    page->setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    m_security = new TSSecuritySettingsView(m_lock, page);
    layout->addWidget(m_security);
    page->resize(560, 640);
    // open() returns at once and leaves the dialog modal to its window, so the dialog has to live
    // on the heap.
    page->open();
}

void PrivacyCenterView::confirmDeleteAll() {
    // While the question still exists a further click does nothing, so there are never two of them
    // for the same erase.
    if (m_confirmDeleteAll) return;
    m_confirmDeleteAll = ts::design::confirmDestructive(
        QStringLiteral("confirmDeleteAll"), QStringLiteral("Delete all data?"), {}, QStringLiteral("Delete Everything"),
        this, [this] {
            // The mark for the next launch is set before the erase begins, and the true passed to
            // eraseAllData is its keepFlag argument, asking it to leave that mark in place.
            m_preferences.set(QString::fromLatin1(DataEraser::kEraseOnNextLaunchKey), true);
            if (m_actions.eraseAllData) m_actions.eraseAllData(true);
            // Opened without blocking, and deleted when closed. The pointer then turns null, so
            // deletedAllAlert() returns null again.
            m_deletedAll = new QMessageBox(QMessageBox::Information, QStringLiteral("All data deleted"),
                                           QStringLiteral("Quit Tessaly to finish. It will open fresh next time."),
                                           QMessageBox::Ok, this);
            m_deletedAll->setObjectName(QStringLiteral("deletedAllAlert"));
            m_deletedAll->setAttribute(Qt::WA_DeleteOnClose);
            m_deletedAll->open();
        });
}

void PrivacyCenterView::confirmErase() {
    // Guarded like the question for deleting everything, but with a pointer of its own, so the one
    // doesn't block the other.
    if (m_confirmErase) return;
    m_confirmErase =
        ts::design::confirmDestructive(QStringLiteral("confirmDisconnect"),
                                       QStringLiteral("Disconnect Gmail and Outlook, and delete imported social data?"),
                                       {}, QStringLiteral("Disconnect & Delete"), this, [this] {
                                           if (m_actions.eraseConnections) m_actions.eraseConnections();
                                           // Comes after the erase call has returned; this is the
                                           // only feedback on the page, as no second box follows
                                           // here.
                                           setStatus(QStringLiteral("Email disconnected and social data deleted."));
                                       });
}

#include "moc_PrivacyCenterView.cpp"
