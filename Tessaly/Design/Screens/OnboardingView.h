#pragma once
// The first-run flow on the whole window: a step indicator and "Skip" on top, one page
// at a time, "Back" and the next button below. Enter continues, Escape goes back.
// Pages: welcome, priorities, features, best-work time and hours, about you, and
// privacy with the optional connections and demo mode.
#include "Tessaly/Design/OnboardingFlow.h"

#include <QHash>
#include <QPointer>
#include <QWidget>
#include <functional>

class CalendarManager;
class ConnectionsHub;
class DisplaySettingsManager;
class HealthDataService;
class ProfileManager;
class QDialog;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;
namespace ts {
class Preferences;
namespace design {
class ConnectionRow;
class DisplayScaler;
class SelectableCard;
class StepIndicator;
}  // namespace design
}  // namespace ts

class OnboardingView : public QWidget {
    Q_OBJECT
public:
    struct Dependencies {
        ts::Preferences& preferences;
        ProfileManager& profile;
        DisplaySettingsManager& display;
        CalendarManager& calendar;
        ConnectionsHub& connections;
        HealthDataService& health;
        OnboardingFlow::Targets targets;
        std::function<bool()> modelAvailable;
    };
    // The shared stores; finishing remembers the priorities with the chief of staff, sets
    // the router's section and refreshes the chief of staff.
    static Dependencies sharedDependencies();

    explicit OnboardingView(QWidget* parent = nullptr);
    explicit OnboardingView(Dependencies dependencies, QWidget* parent = nullptr);

    inline static const QString demoModeKey = QStringLiteral("tessaly_demo_mode_enabled");

    // Builds the add-mail-account sheet; without one the mail row's "Connect" is disabled.
    using SheetFactory = std::function<QDialog*(QWidget* parent)>;
    static void setAddEmailSheetFactory(SheetFactory factory);

    OnboardingFlow& flow() { return m_flow; }
    QWidget* currentPage() const;

Q_SIGNALS:
    // The flow finished (skipped or completed); the presenter closes it.
    void closed();

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* scrollPage(const QString& name, QVBoxLayout*& column);
    QWidget* pageHeader(const QString& title, const QString& subtitle, class QLabel** subtitleLabel = nullptr);
    QWidget* buildWelcome();
    QWidget* buildPriorities();
    QWidget* buildFeatures();
    QWidget* buildHours();
    QWidget* buildAboutYou();
    QWidget* buildPrivacy();
    void refreshFeatures();
    void refreshPrivacy();
    void refreshChrome();
    void refreshProfileFields();
    void refreshHours();
    void connectCalendar();
    void connectHealth();
    void addEmail();

    Dependencies m_deps;
    OnboardingFlow m_flow;
    ts::design::DisplayScaler* m_scaler;
    ts::design::StepIndicator* m_steps;
    QPushButton* m_skip;
    QPushButton* m_back;
    QPushButton* m_next;
    QStackedWidget* m_pages;
    // features page
    class QLabel* m_featuresSubtitle = nullptr;
    QVBoxLayout* m_featureRows = nullptr;
    // hours page
    QList<ts::design::SelectableCard*> m_chronotypes;
    class QSpinBox* m_start = nullptr;
    class QSpinBox* m_end = nullptr;
    // about-you page
    QWidget* m_careerFields = nullptr;
    class QComboBox* m_careerStage = nullptr;
    QHash<QString, QLineEdit*> m_profileFields;
    // privacy page
    QVBoxLayout* m_privacyRows = nullptr;
    ts::design::ConnectionRow* m_calendarRow = nullptr;
    ts::design::ConnectionRow* m_healthRow = nullptr;
    ts::design::ConnectionRow* m_mailRow = nullptr;
    QWidget* m_demoSwitch = nullptr;
    QPointer<QDialog> m_emailSheet;
};
