#pragma once
// The settings screen: a list of collapsible sections over the shared settings objects
// and the stored preferences, headed by the profile row, with a second page "More
// Settings" for the feature preferences. Rows open pages pushed on the screen's own stack
// (each with Back, also Alt+Left), sheets over it and the "Reset All Settings?" question.
// Every section opens collapsed each time the screen is made; the open sections last as
// long as the screen and are shared with the More Settings page. Every change is stored at
// once and goes on the window's undo stack.
#include "System/Foundation/RawEnum.h"

#include <QCoro/QCoroTask>
#include <QDialog>
#include <QHash>
#include <QPointer>
#include <QUrl>
#include <QWidget>
#include <functional>

namespace ts {
class Preferences;
}
namespace ts::settings {
class SettingsBinder;
}
class DisplaySettingsManager;
class LLMSettingsManager;
class ProfileManager;
class QLabel;
class QMessageBox;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;
class TSAccessibility;
class TSAppLockService;
class TSAuditLogView;
class TSCollapsibleHeader;
class TSSecurityManager;
class TSSettingsRow;
class TSThemeManager;

// The collapsible sections, named by their open flags.
enum class SettingsSection {
    ai,
    appearance,
    accessibility,
    format,
    notifications,
    docTools,
    dataPrivacy,
    security,
    docSecurity,
    audit,
    career,
    secretary,
    crm,
    drafts,
    about
};

class TSSettingsTabView : public QWidget {
    Q_OBJECT
public:
    struct Services {
        ts::Preferences& preferences;
        ProfileManager& profile;
        DisplaySettingsManager& display;
        LLMSettingsManager& llm;
        TSAccessibility& accessibility;
        TSThemeManager& theme;
        TSAppLockService& appLock;
        TSSecurityManager& security;
    };
    static Services sharedServices();

    // What the screen opens that lives elsewhere. A page maker returns a new page for the
    // stack; a presenter opens its sheet over PARENT. Unset ones open the shared screens.
    struct Presenters {
        std::function<void(QWidget* parent)> profileEditor;
        // The tour covers the window: the settings close first.
        std::function<void()> tour;
        std::function<void(QWidget* parent)> smartImport;
        std::function<QWidget*()> aiProvider;
        std::function<QWidget*()> apiKeys;
        std::function<QWidget*()> monitor;
        std::function<QWidget*()> privacyCenter;
        std::function<QWidget*()> notificationSettings;
        // Whether an export password is stored (unset: the keyring's answer read at launch;
        // an unreadable keyring counts as none), and how the password sheet stores one.
        std::function<bool()> hasExportPassword;
        std::function<QCoro::Task<bool>(const QString&)> saveExportPassword;
        // Hands a maker's link to the desktop (unset: the desktop's opener).
        std::function<void(const QUrl&)> openLink;
    };

    TSSettingsTabView(bool showsDoneButton, Services services, Presenters presenters = {}, QWidget* parent = nullptr);

    // Sections and pages.
    bool isExpanded(SettingsSection section) const { return m_expanded.value(section); }
    void setExpanded(SettingsSection section, bool expanded);
    TSCollapsibleHeader* header(SettingsSection section) const;
    // The shown page's title ("Settings", "More Settings", a pushed page's).
    QString currentPageTitle() const;
    QWidget* currentPage() const;
    int pageDepth() const;
    void showMoreSettings();
    // Opens SECTION (on the More Settings page when it is one of its sections) and shows it.
    void openSection(SettingsSection section);
    void push(const QString& title, QWidget* page);
    void pop();

    // Presentations.
    void presentProfileEditor();
    void presentTour();
    void presentSmartImport();
    TSAuditLogView* presentAuditLog();
    QMessageBox* askToResetAll();
    QMessageBox* resetConfirmation() const { return m_resetConfirm; }
    // Display settings, accessibility and theme back to their defaults; nothing else.
    void resetAllSettings();

    QPushButton* doneButton() const { return m_done; }

    static bool isMoreSettingsSection(SettingsSection section);
    // Whether the career preferences are offered (the career area is one of the enabled ones).
    static bool showsCareerSection();

    // The export password sheet while it is open.
    QDialog* exportPasswordSheet() const { return m_exportPassword; }
    void presentExportPassword(bool thenProtect);

Q_SIGNALS:
    void doneRequested();
    void sectionToggled(SettingsSection section, bool expanded);

private:
    QWidget* buildMainList();
    QWidget* buildMoreSettings();
    QWidget* sectionBlock(SettingsSection section);
    QWidget* sectionContent(SettingsSection section);
    QWidget* plainBlock(QWidget* content);
    QWidget* scrollPage(QWidget* list);
    QWidget* pageWithBar(const QString& title, const QString& back, QWidget* body);
    QWidget* profileRow();
    TSSettingsRow* navigationRow(const QString& name, const QString& icon, const QString& color, const QString& title,
                                 const std::optional<QString>& subtitle, std::function<QWidget*()> page,
                                 const QString& pageTitle);

    // The sections' rows.
    void aiSection(QVBoxLayout* rows);
    void securitySection(QVBoxLayout* rows);
    void notificationsSection(QVBoxLayout* rows);
    void appearanceSection(QVBoxLayout* rows);
    void accessibilitySection(QVBoxLayout* rows);
    void formatSection(QVBoxLayout* rows);
    void secretarySection(QVBoxLayout* rows);
    void careerSection(QVBoxLayout* rows);
    void crmSection(QVBoxLayout* rows);
    void draftsSection(QVBoxLayout* rows);
    void docSecuritySection(QVBoxLayout* rows);
    void docToolsSection(QVBoxLayout* rows);
    void auditSection(QVBoxLayout* rows);
    void dataPrivacySection(QVBoxLayout* rows);
    void aboutSection(QVBoxLayout* rows);
    void enableAppLock(bool on, class QCheckBox* box);
    void setExportProtection(bool on);
    void openMakerLink(const QUrl& url);
    QWidget* accessibilityFooter();
    QWidget* recommendBlock();
    QWidget* supportBlock();

    Services m_services;
    Presenters m_presenters;
    ts::settings::SettingsBinder* m_binder;
    QHash<SettingsSection, bool> m_expanded;
    QStackedWidget* m_stack;
    QPushButton* m_done = nullptr;
    QPointer<QMessageBox> m_resetConfirm;
    QPointer<TSAuditLogView> m_auditLog;
    QPointer<QDialog> m_exportPassword;
    QPointer<QDialog> m_passcodeSetup;
};

template <>
struct ts::EnumTable<SettingsSection> {
    using S = SettingsSection;
    // Raw value: the open flag's name; display: the header title; symbol: the header symbol.
    static constexpr std::array cases{
        EnumCase<S>{S::ai, "expandedAI", "AI Configuration", "cpu.fill"},
        EnumCase<S>{S::appearance, "expandedAppearance", "Appearance", "paintbrush.fill"},
        EnumCase<S>{S::accessibility, "expandedAccessibility", "Accessibility", "accessibility"},
        EnumCase<S>{S::format, "expandedFormat", "Format & Display", "textformat.size"},
        EnumCase<S>{S::notifications, "expandedNotifications", "Notifications", "bell.fill"},
        EnumCase<S>{S::docTools, "expandedDocTools", "Document Tools", "wrench.and.screwdriver.fill"},
        EnumCase<S>{S::dataPrivacy, "expandedDataPrivacy", "Data & Privacy", "lock.shield.fill"},
        EnumCase<S>{S::security, "expandedSecurity", "Security & Privacy", "lock.shield.fill"},
        EnumCase<S>{S::docSecurity, "expandedDocSecurity", "Document Security", "doc.badge.gearshape.fill"},
        EnumCase<S>{S::audit, "expandedAudit", "Audit & Compliance", "list.clipboard.fill"},
        EnumCase<S>{S::career, "expandedCareer", "Career & Applications", "briefcase.fill"},
        EnumCase<S>{S::secretary, "expandedSecretary", "Secretary & Tasks", "checklist"},
        EnumCase<S>{S::crm, "expandedCRM", "CRM & Networking", "person.2.fill"},
        EnumCase<S>{S::drafts, "expandedDrafts", "Drafts & Workflows", "gearshape.2.fill"},
        EnumCase<S>{S::about, "expandedAbout", "About", "info.circle.fill"},
    };
};
// The header colour of a section (a design tint name).
QString settingsSectionColor(SettingsSection section);
// A section by its link name: the flag without "expanded", in any case ("ai", "docSecurity").
std::optional<SettingsSection> settingsSectionNamed(const QString& name);
