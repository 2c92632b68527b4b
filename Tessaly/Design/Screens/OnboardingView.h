#pragma once
// The first-run flow on the whole window: a step indicator and "Skip" on top, one page
// at a time, "Back" and the next button below. Enter continues, Escape goes back.
// Pages: welcome, priorities, features, best-work time and hours, about you, and
// privacy with the optional connections and demo mode. Only the first page is built with
// the view; each other one when it is first shown, or on a turn of the event loop after
// the view's first frame, whichever comes first.
#include "Tessaly/Design/OnboardingFlow.h"

#include <QHash>
#include <QPointer>
#include <QWidget>
#include <array>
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
    // The page, built and added to the stack on the first call.
    QWidget* page(int index);
    QWidget* buildPage(int index);
    // Builds the first page not built yet, and the next one on a later turn.
    void buildNextPageLater();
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
    void refreshCareerFields();
    void connectCalendar();
    void connectHealth();
    void addEmail();

    Dependencies m_deps;
    OnboardingFlow m_flow;
    ts::design::DisplayScaler* m_scaler;
    ts::design::StepIndicator* m_steps;
    QPushButton* m_skip = nullptr;
    QPushButton* m_back = nullptr;
    QPushButton* m_next = nullptr;
    QStackedWidget* m_pages;
    std::array<QWidget*, OnboardingFlow::pageCount> m_built{};
    bool m_buildingLater = false;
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
