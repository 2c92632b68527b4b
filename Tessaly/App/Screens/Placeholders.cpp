#include "Tessaly/App/Screens/Placeholders.h"

#include "System/Preferences/Preferences.h"
#include "Tessaly/AISettings/Screens/AISettingsWindow.h"
#include "Tessaly/AISettings/Screens/LLMSettingsSection.h"
#include "Tessaly/App/AppHooks.h"
#include "Tessaly/App/Screens/IncomingHandoffSheet.h"
#include "Tessaly/App/Screens/MainWindow.h"
#include "Tessaly/App/Screens/PrivacyLinks.h"
#include "Tessaly/App/Screens/ProfileEditorView.h"
#include "Tessaly/App/SectionModes.h"
#include "Tessaly/App/SectionTint.h"
#include "Tessaly/Assistant/Screens/AIHubView.h"
#include "Tessaly/Assistant/Screens/MeetingPrepView.h"
#include "Tessaly/Assistant/Screens/PlanMyDayView.h"
#include "Tessaly/Capture/Screens/QuickCaptureViews.h"
#include "Tessaly/Capture/Screens/VoiceCommandViews.h"
#include "Tessaly/ChiefOfStaff/Screens/CommandCenterSection.h"
#include "Tessaly/Connections/Screens/AllTasksView.h"
#include "Tessaly/Connections/Screens/MoneyOverviewView.h"
#include "Tessaly/Design/DesignSystem.h"
#include "Tessaly/Design/Screens/CorvaneMandateView.h"
#include "Tessaly/Design/Screens/DesignWidgets.h"
#include "Tessaly/Design/SymbolTable.h"
#include "Tessaly/Design/UserProfile.h"
#include "Tessaly/Documents/Screens/CorvaneFilesView.h"
#include "Tessaly/Documents/Screens/SmartImportView.h"
#include "Tessaly/Life/AppRouter.h"
#include "Tessaly/Life/LifeAdminAgent.h"
#include "Tessaly/Life/Screens/LifeHubViews.h"
#include "Tessaly/Meetings/Screens/MeetingRecordingView.h"
#include "Tessaly/Platform/Screens/BackupRestoreView.h"
#include "Tessaly/Secretary/ExpenseTracker.h"
#include "Tessaly/Secretary/Screens/SecretaryDashboardView.h"
#include "Tessaly/Secretary/Screens/SecretaryLists.h"
#include "Tessaly/Sync/Screens/ShareCaptureSheet.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QLabel* plainLabel(const QString& text, double size, QFont::Weight weight = QFont::Normal) {
    auto* label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setFont(ts::design::designFont(size, weight));
    return label;
}

}  // namespace

PlaceholderView::PlaceholderView(const QString& designName, const QString& title, QWidget* parent) : QWidget(parent) {
    setObjectName(designName);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(32, 28, 32, 28);
    outer->setSpacing(12);
    auto* heading = plainLabel(title, 28, QFont::Bold);
    heading->setObjectName(QStringLiteral("sectionTitle"));
    outer->addWidget(heading);
    m_body = new QVBoxLayout;
    m_body->setSpacing(12);
    outer->addLayout(m_body);
    auto* note = plainLabel(QStringLiteral("This screen is on its way."), 14);
    note->setObjectName(QStringLiteral("placeholderNote"));
    QPalette pal = note->palette();
    pal.setColor(QPalette::WindowText, ts::design::secondaryLabel(palette()));
    note->setPalette(pal);
    outer->addWidget(note);
    auto* filler = new QWidget;
    outer->addWidget(filler, 1);
    m_placeholderParts = {heading, note, filler};
}

void PlaceholderView::setPlaceholderShown(bool shown) {
    for (QWidget* part : std::as_const(m_placeholderParts)) part->setVisible(shown);
}

ModePlaceholder::ModePlaceholder(const QString& designName, const QString& title, const QString& pickerTitle,
                                 ts::app::ModeSection section, ts::Preferences& preferences, QWidget* parent)
    : PlaceholderView(designName, title, parent),
      m_section(section),
      m_modes(ts::app::modes(section)),
      m_preferences(preferences) {
    auto* row = new QHBoxLayout;
    row->setSpacing(0);
    auto* picker = new QWidget;
    picker->setObjectName(QStringLiteral("modePicker"));
    picker->setAccessibleName(pickerTitle);
    picker->setLayout(row);
    for (int i = 0; i < m_modes.size(); ++i) {
        auto* button = new QPushButton(ts::design::literalText(m_modes.at(i)));
        button->setCheckable(true);
        button->setObjectName(QStringLiteral("mode.%1").arg(i));
        connect(button, &QPushButton::clicked, this, [this, i] {
            ts::app::storeMode(m_preferences, m_section, i);
            showMode(i);
        });
        row->addWidget(button);
        m_buttons.append(button);
    }
    row->addStretch();
    body()->addWidget(picker);
    showMode(ts::app::storedMode(preferences, section));
    // The preference is shared with the other section: follow its changes.
    connect(&preferences, &ts::Preferences::changed, this, [this](const QString& key) {
        const QString own = QString::fromLatin1(m_section == ts::app::ModeSection::planner ? ts::app::kPlannerModeKey
                                                                                           : ts::app::kFinanceModeKey);
        if (key == own) showMode(ts::app::storedMode(m_preferences, m_section));
    });
}

void ModePlaceholder::showMode(int index) {
    m_mode = index;
    for (int i = 0; i < m_buttons.size(); ++i) m_buttons.at(i)->setChecked(i == index);
    for (auto it = m_contents.cbegin(); it != m_contents.cend(); ++it) it.value()->setVisible(it.key() == index);
    setPlaceholderShown(!m_contents.contains(index));
}

void ModePlaceholder::setModeContent(int index, QWidget* content) {
    m_contents.insert(index, content);
    body()->addWidget(content, 1);
    showMode(m_mode);
}

PlannerTasksPage::PlannerTasksPage(QWidget* parent) : QStackedWidget(parent) {
    setObjectName(QStringLiteral("plannerTasksStack"));
    m_allTasks = new AllTasksView;
    addWidget(m_allTasks);
    auto* listsPage = new QWidget;
    listsPage->setObjectName(QStringLiteral("secretaryListsPage"));
    auto* column = new QVBoxLayout(listsPage);
    column->setContentsMargins(8, 0, 0, 0);
    QPushButton* back = ts::design::backButton(QStringLiteral("All Tasks"));
    connect(back, &QPushButton::clicked, this, &PlannerTasksPage::showAllTasks);
    column->addWidget(back, 0, Qt::AlignLeft);
    m_lists = new SecretaryListsView;
    column->addWidget(m_lists, 1);
    addWidget(listsPage);
}

void PlannerTasksPage::showAllTasks() { setCurrentIndex(0); }

void PlannerTasksPage::showLists() { setCurrentIndex(1); }

ProfileSettingsButton::ProfileSettingsButton(std::function<void()> openSettings, QWidget* parent)
    : QToolButton(parent) {
    setObjectName(QStringLiteral("profileSettingsButton"));
    setAccessibleName(QStringLiteral("Profile and Settings"));
    setToolTip(QStringLiteral("Profile and Settings"));
    setAutoRaise(true);
    setCursor(Qt::PointingHandCursor);
    setFixedSize(32, 32);
    connect(&ProfileManager::shared(), &ProfileManager::profileChanged, this, qOverload<>(&QWidget::update));
    connect(this, &QToolButton::clicked, this, [openSettings = std::move(openSettings)] {
        if (openSettings) openSettings();
    });
}

QString ProfileSettingsButton::badgeText() const { return ProfileManager::shared().profile().initials(); }

void ProfileSettingsButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF circle = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(hasFocus() ? QPen(palette().color(QPalette::Highlight), 2) : QPen(Qt::NoPen));
    p.setBrush(ts::design::brandGradient(circle));
    p.drawEllipse(circle);
    if (isDown()) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 0, 40));
        p.drawEllipse(circle);
    }
    const QString initials = badgeText();
    p.setPen(Qt::white);
    if (initials.isEmpty()) {
        ts::design::drawSymbol(p, QRectF(rect()), u"person.fill", 14, QColor(Qt::white));
    } else {
        p.setFont(ts::design::designFont(12, QFont::Bold));
        p.drawText(rect(), Qt::AlignCenter, initials);
    }
}

SheetDialog::SheetDialog(const QString& designName, const QString& title, QWidget* parent) : QDialog(parent) {
    setObjectName(designName);
    setWindowTitle(title);
    setWindowModality(Qt::WindowModal);
    setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(this);
    auto* heading = plainLabel(title, 20, QFont::Bold);
    layout->addWidget(heading);
    m_body = new QVBoxLayout;
    layout->addLayout(m_body);
    layout->addStretch();
    m_close = new QPushButton(QStringLiteral("Done"));
    m_close->setObjectName(QStringLiteral("sheetDone"));
    m_close->setDefault(true);
    connect(m_close, &QPushButton::clicked, this, &QDialog::accept);
    m_buttons = new QHBoxLayout;
    m_buttons->addStretch();
    m_buttons->addWidget(m_close);
    layout->addLayout(m_buttons);
    resize(520, 360);
}

QWidget* sectionContent(RootSection section, ts::Preferences& preferences, std::function<void()> openSettings) {
    switch (section) {
    case RootSection::today: {
        SecretaryDashboardView::setViewFactory(QStringLiteral("MeetingPrepView"),
                                               [](const Meeting* meeting, std::function<void()>) -> QWidget* {
                                                   return meeting ? MeetingPrepView::create(*meeting) : nullptr;
                                               });
        SecretaryDashboardView::setViewFactory(
            QStringLiteral("MeetingRecordingView"),
            [](const Meeting* meeting, std::function<void()> finish) -> QWidget* {
                std::optional<Meeting> prefill;
                if (meeting) prefill = *meeting;
                return new MeetingRecordingView(std::move(prefill), [finish](std::optional<QUuid>) { finish(); });
            });
        SecretaryDashboardView::setViewFactory(
            QStringLiteral("CommandCenterSection"),
            [](const Meeting*, std::function<void()>) -> QWidget* { return new CommandCenterSection; });
        SecretaryDashboardView::setViewFactory(
            QStringLiteral("PlanMyDayView"),
            [](const Meeting*, std::function<void()>) -> QWidget* { return PlanMyDayView::create(); });
        registerQuickCaptureView();
        registerVoiceCommandView();
        auto* dashboard = new SecretaryDashboardView;
        dashboard->addTrailingToolbarWidget(new ProfileSettingsButton(std::move(openSettings)));
        return dashboard;
    }
    case RootSection::tasks: {
        auto* planner = new ModePlaceholder(QStringLiteral("OrganizerTasksRoot"), ts::displayText(section),
                                            QStringLiteral("Planner Mode"), ts::app::ModeSection::planner, preferences);
        planner->setModeContent(0, new PlannerTasksPage);
        return planner;
    }
    case RootSection::life: {
        LifeScreenContext context = LifeScreenContext::shared();
        context.preferences = &preferences;
        context.refreshIfStale = [] { AppHooks::shared().run(step::refreshIntelligenceHub); };
        context.openSettings = openSettings;
        auto* hub = new LifeHubView(std::move(context));
        hub->addTrailingToolbarWidget(new ProfileSettingsButton(std::move(openSettings)));
        return hub;
    }
    case RootSection::money: {
        // Finance brings no navigation of its own: its stack carries the settings button.
        auto* stack = new QWidget;
        stack->setObjectName(QStringLiteral("financeNavigationStack"));
        auto* layout = new QVBoxLayout(stack);
        layout->setContentsMargins(0, 8, 16, 0);
        auto* bar = new QHBoxLayout;
        bar->addStretch();
        bar->addWidget(new ProfileSettingsButton(std::move(openSettings)));
        layout->addLayout(bar);
        MoneyOverviewView::Stores stores{&ExpenseTracker::shared(),
                                         &LifeAdminAgent::shared(),
                                         workspace::Readers::shared(),
                                         &preferences,
                                         {},
                                         {},
                                         {}};
        layout->addWidget(new MoneyOverviewView(std::move(stores)), 1);
        return stack;
    }
    case RootSection::assistant: return new AIHubView(std::move(openSettings));
    }
    return new QWidget;
}

SheetDialog* makeSettingsSheet(QWidget* parent) {
    auto* sheet = new SheetDialog(QStringLiteral("TSSettingsTabView"), QStringLiteral("Settings"), parent);
    const auto row = [sheet](const QString& name, const QString& title, std::function<void()> action) {
        auto* button = new QPushButton(title);
        button->setObjectName(name);
        QObject::connect(button, &QPushButton::clicked, sheet, std::move(action));
        sheet->body()->addWidget(button);
    };
    row(QStringLiteral("openAISettingsButton"), QStringLiteral("AI Settings…"),
        [sheet] { ts::aisettings::openAISettings(sheet); });
    row(QStringLiteral("settings.apiKeyManagement"), QStringLiteral("API Key Management…"),
        [sheet] { LLMSettingsSection::open(sheet); });
    row(QStringLiteral("settings.privacyCenter"), QStringLiteral("Privacy Center…"),
        [sheet] { openPrivacyCenter(sheet->parentWidget() ? sheet->parentWidget() : sheet); });
    row(QStringLiteral("settings.editProfile"), QStringLiteral("Edit Profile…"),
        [sheet] { (new ProfileEditorView(sheet))->open(); });
    row(QStringLiteral("settings.about"), QStringLiteral("About Corvane"), [sheet] {
        auto* about = new QDialog(sheet);
        about->setObjectName(QStringLiteral("aboutSheet"));
        about->setWindowTitle(QStringLiteral("About Corvane"));
        about->setAttribute(Qt::WA_DeleteOnClose);
        auto* layout = new QVBoxLayout(about);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(new CorvaneMandateView);
        about->resize(520, 640);
        about->open();
    });
    row(QStringLiteral("settings.backupRestore"), ts::design::literalText(BackupRestoreView::title),
        [sheet] { BackupRestoreView::openSheet(sheet); });
    row(QStringLiteral("settings.smartImport"), QStringLiteral("Smart Import…"), [sheet] { openSmartImport(sheet); });
    sheet->findChild<QPushButton*>(QStringLiteral("settings.smartImport"))
        ->setToolTip(QStringLiteral("Import and format documents with AI"));
    row(QStringLiteral("settings.filesAndStorage"), QStringLiteral("Files & Storage…"),
        [sheet] { openFilesAndStorage(sheet->parentWidget() ? sheet->parentWidget() : sheet); });
    // The tour again: the same flow over the window; the completion flag stays as it is.
    row(QStringLiteral("settings.tour"), QStringLiteral("Take the Tour Again"), [sheet] {
        auto* window = qobject_cast<MainWindow*>(sheet->parentWidget() ? sheet->parentWidget()->window() : nullptr);
        sheet->accept();
        if (window) window->presentOnboarding();
    });
    sheet->body()->addWidget(plainLabel(QStringLiteral("More settings are on their way."), 14));
    return sheet;
}

SheetDialog* makeHandoffSheet(const IncomingHandoff& handoff, QWidget* parent) {
    return new IncomingHandoffSheet(handoff, nullptr, parent);
}

SheetDialog* makeSharedImportSheet(const SharedImportRequest& item, QWidget* parent) {
    auto* sheet = new SheetDialog(
        QStringLiteral("SharedImportSheet"),
        item.kind == u"chores" ? QStringLiteral("Shared Chores") : QStringLiteral("Shared List"), parent);
    sheet->closeButton()->setText(QStringLiteral("Cancel"));
    return sheet;
}

SheetDialog* makeShareCaptureSheet(ShareInboxCoordinator& coordinator, std::function<bool(const PendingCapture&)> apply,
                                   QWidget* parent) {
    auto* sheet = new SheetDialog(QStringLiteral("ShareCaptureSheet"), QStringLiteral("Shared Items"), parent);
    sheet->body()->addWidget(new ShareCaptureSheet(coordinator, std::move(apply)), 1);
    return sheet;
}

#include "moc_Placeholders.cpp"
