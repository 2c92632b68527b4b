/*
 * Shows the first-run setup as a stack of pages between a header (step dots, Skip) and a footer
 * (Back, Next). The buttons and keys act on the flow object alone; its signals come back to the
 * refresh methods, which bring the widgets in line with the flow, the preferences and the
 * services. Pages are built when first needed, or one by one in the background after the first
 * frame, so a refresh method returns at once while its page does not exist. What the user enters
 * is stored as it is entered, with no save step at the end.
 */
#include "Tessaly/Design/Screens/OnboardingView.h"

#include "System/LanguageModel/LanguageModel.h"
#include "System/Preferences/Preferences.h"
#include "Tessaly/ChiefOfStaff/ChiefOfStaff.h"
#include "Tessaly/ChiefOfStaff/DayPlannerSettings.h"
#include "Tessaly/Connections/ConnectionsHub.h"
#include "Tessaly/Design/DisplaySettingsManager.h"
#include "Tessaly/Design/Screens/DateEditors.h"
#include "Tessaly/Design/Screens/DesignWidgets.h"
#include "Tessaly/Design/Screens/FirstFrame.h"
#include "Tessaly/Design/Screens/OnboardingWidgets.h"
#include "Tessaly/Design/UserProfile.h"
#include "Tessaly/Life/AppRouter.h"
#include "Tessaly/Life/HealthDataService.h"
#include "Tessaly/Secretary/CalendarManager.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

using namespace ts::design;
namespace planner = DayPlannerSettings;

namespace {

// One factory serves all views of the process. It is empty until setAddEmailSheetFactory() is
// called, and both refreshPrivacy() and addEmail() test for that before using it.
OnboardingView::SheetFactory& emailSheetFactory() {
    static OnboardingView::SheetFactory factory;
    return factory;
}

// Widgets whose place in the layout stays when hidden.
void keepPlaceWhenHidden(QWidget* widget) {
    // sizePolicy() gives a copy, so the changed policy has to be set back on the widget. With the
    // place kept, the rest of the header or footer row does not shift when Skip or Back goes away.
    QSizePolicy policy = widget->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    widget->setSizePolicy(policy);
}

// The button is made without a parent; the layout it is added to gives it one. The caller sets the
// font through the scaler, as the text has to follow the display zoom.
QPushButton* textButton(const QString& text, const QString& name) {
    auto* button = new QPushButton(text);
    button->setObjectName(name);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    setTextColor(button, secondaryLabel(button->palette()));
    return button;
}

}  // namespace

OnboardingView::Dependencies OnboardingView::sharedDependencies() {
    // The flow reaches the rest of the app through these three functions, given by position: keep
    // a text as a preference memory, switch the section, refresh with the current time in UTC.
    // Another set of dependencies can put its own functions here.
    OnboardingFlow::Targets targets{
        [](const QString& text) { ChiefOfStaff::shared().addMemory(text, MemoryFact::Kind::preference); },
        [](RootSection section) { AppRouter::shared().setSection(section); },
        [] { ChiefOfStaff::shared().refresh(QDateTime::currentDateTimeUtc()); },
    };
    // The values are matched to the fields of Dependencies by position. The last one is a function
    // and not a result, so that the model's availability can be asked again on each refresh of the
    // privacy page.
    return {ts::Preferences::standard(),
            ProfileManager::shared(),
            DisplaySettingsManager::shared(),
            CalendarManager::shared(),
            ConnectionsHub::shared(),
            HealthDataService::shared(),
            std::move(targets),
            [] { return ts::SystemLanguageModel::defaultModel().isAvailable(); }};
}

// Setting the factory refreshes no view that is already open: the Email row takes up the change at
// the next refreshPrivacy().
void OnboardingView::setAddEmailSheetFactory(SheetFactory factory) { emailSheetFactory() = std::move(factory); }

OnboardingView::OnboardingView(QWidget* parent) : OnboardingView(sharedDependencies(), parent) {}

// m_flow is built from m_deps, so m_deps has to be declared before m_flow in the class: members
// are initialised in the order of their declaration, whatever the order written here.
OnboardingView::OnboardingView(Dependencies dependencies, QWidget* parent)
    : QWidget(parent), m_deps(std::move(dependencies)), m_flow(m_deps.preferences, m_deps.targets) {
    setObjectName(QStringLiteral("OnboardingView"));
    // paintEvent fills the whole view: what it covers is not painted beneath it.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // The scaler comes before any other widget: the header, the footer and each page builder hand
    // it their fonts, margins and spacings, and page(0) below already uses it.
    m_scaler = new DisplayScaler(m_deps.display, this);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    auto* header = new QHBoxLayout;
    m_scaler->layout(header, 8, QMarginsF(24, 20, 24, 0));
    m_steps = new StepIndicator(OnboardingFlow::pageCount);
    m_skip = textButton(QStringLiteral("Skip"), QStringLiteral("onboardingSkip"));
    m_skip->setToolTip(QStringLiteral("Finish setup now. You can change everything later in Settings."));
    m_skip->setAccessibleDescription(m_skip->toolTip());
    keepPlaceWhenHidden(m_skip);
    m_scaler->font(m_skip, 15);
    header->addWidget(m_steps);
    header->addStretch(1);
    header->addWidget(m_skip);
    outer->addLayout(header);

    m_pages = new QStackedWidget;
    m_pages->setAutoFillBackground(false);
    m_pages->setObjectName(QStringLiteral("onboardingPages"));
    // The welcome page is built while Back and Next do not exist yet, so page() leaves the tab
    // order alone. Creating the footer afterwards puts its buttons behind this page without
    // further work.
    page(0);
    outer->addWidget(m_pages, 1);

    auto* footer = new QHBoxLayout;
    m_scaler->layout(footer, 8, QMarginsF(24, 12, 24, 32));
    m_back = textButton(QStringLiteral("Back"), QStringLiteral("onboardingBack"));
    keepPlaceWhenHidden(m_back);
    m_scaler->font(m_back, 15);
    // Next starts without a title or a fixed size. Both come from refreshChrome(), which therefore
    // has to run before the constructor ends.
    m_next = new GradientCapsuleButton(QString());
    m_next->setObjectName(QStringLiteral("onboardingNext"));
    m_next->setDefault(true);
    m_scaler->font(m_next, 17, QFont::DemiBold);
    footer->addWidget(m_back);
    footer->addStretch(1);
    footer->addWidget(m_next);
    outer->addLayout(footer);

    // A click changes the flow and nothing in the view. The view follows when the flow announces
    // the change, so a click, a key and a change made by the flow itself take the same path.
    connect(m_skip, &QPushButton::clicked, &m_flow, &OnboardingFlow::finish);
    connect(m_back, &QPushButton::clicked, &m_flow, &OnboardingFlow::back);
    connect(m_next, &QPushButton::clicked, &m_flow, &OnboardingFlow::next);
    connect(&m_flow, &OnboardingFlow::pageChanged, this, &OnboardingView::refreshChrome);
    // The goals decide which feature rows, which health row and which career fields are shown, so
    // one change refreshes all of them. Pages not built yet are skipped here and read the goals
    // when they are built.
    connect(&m_flow, &OnboardingFlow::goalsChanged, this, [this] {
        refreshChrome();
        refreshFeatures();
        refreshPrivacy();
        refreshCareerFields();
    });
    connect(&m_flow, &OnboardingFlow::finished, this, &OnboardingView::closed);
    // Next has a fixed size measured from its font, which does not follow a zoom by itself, so it
    // is measured again after the scaler has applied one.
    connect(m_scaler, &DisplayScaler::applied, this, &OnboardingView::refreshChrome);

    // Enter continues and Escape goes back, wherever the focus is in the flow.
    for (const auto key : {Qt::Key_Return, Qt::Key_Enter}) {
        // Key_Return is the main key and Key_Enter the keypad's, and each needs its own shortcut.
        // The context limits them to focus inside this view, so the keys keep their meaning
        // elsewhere in the window.
        auto* shortcut = new QShortcut(QKeySequence(key), this);
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        connect(shortcut, &QShortcut::activated, &m_flow, &OnboardingFlow::next);
    }
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    escape->setContext(Qt::WidgetWithChildrenShortcut);
    connect(escape, &QShortcut::activated, &m_flow, &OnboardingFlow::back);

    // These objects can change from outside the view while it is open. The view is the receiver in
    // each connection, so Qt ends the connections when the view is destroyed.
    connect(&m_deps.profile, &ProfileManager::profileChanged, this, &OnboardingView::refreshProfileFields);
    connect(&m_deps.connections, &ConnectionsHub::changed, this, &OnboardingView::refreshPrivacy);
    connect(&m_deps.health, &HealthDataService::changed, this, &OnboardingView::refreshPrivacy);
    // refreshChrome() comes first because it builds the page the flow stands on. If that is the
    // features or the privacy page, the two calls after it find its rows; otherwise they return at
    // once.
    refreshChrome();
    refreshFeatures();
    refreshPrivacy();
}

QWidget* OnboardingView::currentPage() const { return m_pages->currentWidget(); }

// Gives the page for an index from 0 to pageCount - 1, building it on the first request. Pages
// join the stack in the order they are built, so a stack index is not a page number: if page 3 is
// asked for right after page 0, it gets stack index 1. Callers therefore select a page by its
// widget.
QWidget* OnboardingView::page(int index) {
    // A reference to the slot, so that the assignment below is remembered. The slot stays null
    // while buildPage() runs: a builder must not ask for its own page, by way of refreshChrome()
    // for example, or it would be built again inside itself.
    QWidget*& built = m_built[size_t(index)];
    if (built) return built;
    built = buildPage(index);
    m_pages->addWidget(built);
    // A page built after the footer joins the end of the tab chain: Back and Next move
    // behind it again, so Tab runs from Skip through the page to Back and Next.
    if (m_back) {
        // The walk follows the focus chain from the page for as long as the widgets belong to it,
        // and stops at the first outsider or on coming round to the page. What is left in `last`
        // is the final widget that takes focus, or the page itself when no child does; Back goes
        // behind it and Next behind Back.
        QWidget* last = built;
        for (QWidget* w = built->nextInFocusChain(); w != built && built->isAncestorOf(w); w = w->nextInFocusChain())
            if (w->focusPolicy() != Qt::NoFocus) last = w;
        QWidget::setTabOrder(last, m_back);
        QWidget::setTabOrder(m_back, m_next);
    }
    return built;
}

// The numbers are the flow's page numbers. Every index without a case of its own gives the privacy
// page, so a new page needs a case here as well as a higher pageCount and a slot in m_built.
QWidget* OnboardingView::buildPage(int index) {
    switch (index) {
    case 0: return buildWelcome();
    case 1: return buildPriorities();
    case 2: return buildFeatures();
    case 3: return buildHours();
    case 4: return buildAboutYou();
    default: return buildPrivacy();
    }
}

// Builds the missing pages in order, one per turn of the event loop, so that input and painting
// get their turn between two pages. It can be called at any time: with a build already waiting, or
// with no page missing, it does nothing.
void OnboardingView::buildNextPageLater() {
    if (m_buildingLater || std::find(m_built.begin(), m_built.end(), nullptr) == m_built.end()) return;
    m_buildingLater = true;
    // The view is the timer's context, so a view destroyed before the next turn drops the call.
    QTimer::singleShot(0, this, [this] {
        m_buildingLater = false;
        // The empty slot is looked up again, because the user may have moved on since the timer
        // was set. If only page 0 existed then and a click on Next has built page 1 meanwhile, the
        // search now gives 2; if no slot is empty any more, the chain ends.
        const auto missing = std::find(m_built.begin(), m_built.end(), nullptr);
        if (missing == m_built.end()) return;
        page(int(missing - m_built.begin()));
        buildNextPageLater();
    });
}

// Runs on every show and not just the first, so goals and hours changed while the view was hidden
// are read again. Focus goes to Next, which puts it inside the view, where the Enter and Escape
// shortcuts work.
void OnboardingView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    m_flow.restoreGoals();
    refreshHours();
    m_next->setFocus();
    // The pages not shown yet are built one per turn once the first frame is up.
    afterFirstFrame(this, this, [this] { buildNextPageLater(); });
}

void OnboardingView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // The colour is taken from the palette at each paint, so a change of theme needs a repaint and
    // no stored colour to update. The fill has to go on covering the whole rectangle, as the
    // opaque attribute promises.
    p.fillRect(rect(), groupedBackground(palette()));
}

// Sets the header, the footer and the visible page from the flow's present state. It keeps nothing
// of its own between calls, so it can run after any change and as often as needed. page() builds
// the page here if the background building has not reached it yet.
void OnboardingView::refreshChrome() {
    const int shown = m_flow.page();
    m_pages->setCurrentWidget(page(shown));
    m_steps->setPage(shown);
    m_skip->setVisible(m_flow.offersSkip());
    m_skip->setEnabled(m_flow.offersSkip());
    m_back->setVisible(m_flow.offersBack());
    m_next->setText(m_flow.nextTitle());
    const QString hint =
        m_flow.isLastPage() ? QStringLiteral("Finish setup and open Tessaly") : QStringLiteral("Go to the next step");
    m_next->setToolTip(hint);
    m_next->setAccessibleDescription(hint);
    // The font is already scaled but the padding is not, so the padding is multiplied here and cut
    // to whole pixels. At zoom 1.0 it adds 48 to the text's width and 24 to its height; at 1.3 it
    // adds 62 (from 62.4) and 31 (from 31.2). The title must be set before this, as the width is
    // measured from it.
    const double z = m_scaler->zoom();
    const QFontMetrics fm(m_next->font());
    m_next->setFixedSize(fm.horizontalAdvance(m_next->text()) + int(48 * z), fm.height() + int(24 * z));
    // No signal connected here tells of a change in the model's availability, so the last page is
    // refreshed each time it is reached. This counts on the privacy page being the last one.
    if (shown == OnboardingFlow::pageCount - 1) refreshPrivacy();
}

// ---- page scaffolding --------------------------------------------------------------

QWidget* OnboardingView::scrollPage(const QString& name, QVBoxLayout*& column) {
    // The scroll area is returned without a parent, and page() hands it to the stack. The caller
    // fills `column`, which is set below to the layout inside the area.
    auto* scroll = new QScrollArea;
    scroll->setObjectName(name);
    // The canvas takes the viewport's width, so long texts wrap to it and the column can be
    // centred. This matters all the more as the horizontal scroll bar is switched off just below.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* canvas = new QWidget;

    auto* centering = new QHBoxLayout(canvas);
    centering->setContentsMargins(0, 0, 0, 0);
    auto* body = new QWidget;
    body->setObjectName(QStringLiteral("pageColumn"));
    // The stretches of 1, 100 and 1 give the column nearly all the width until it reaches this
    // limit; what is left over is shared by the two sides. In a viewport 1020 wide the column is
    // 560 and each side 230, while at 510 the column has about 500 and each side about 5.
    body->setMaximumWidth(560);
    column = new QVBoxLayout(body);
    m_scaler->layout(column, 20, QMarginsF(24, 20, 24, 20));
    centering->addStretch(1);
    centering->addWidget(body, 100);
    centering->addStretch(1);
    scroll->setWidget(canvas);
    // The page shows the flow's background through it (setWidget turns filling on).
    canvas->setAutoFillBackground(false);
    scroll->viewport()->setAutoFillBackground(false);
    return scroll;
}

// The subtitle's label is handed out only when the caller passes a place for it. The features page
// does, since its subtitle changes with the goals; the other callers leave it out.
QWidget* OnboardingView::pageHeader(const QString& title, const QString& subtitle, QLabel** subtitleLabel) {
    auto* block = new QWidget;
    auto* column = new QVBoxLayout(block);
    m_scaler->layout(column, 8);
    auto* titleLabel = plainLabel(title, false, Qt::AlignHCenter);
    titleLabel->setObjectName(QStringLiteral("pageTitle"));
    m_scaler->font(titleLabel, 22, QFont::Bold);
    auto* subtitleText = plainLabel(subtitle, true, Qt::AlignHCenter);
    subtitleText->setObjectName(QStringLiteral("pageSubtitle"));
    m_scaler->font(subtitleText, 15);
    column->addWidget(titleLabel);
    column->addWidget(subtitleText);
    if (subtitleLabel) *subtitleLabel = subtitleText;
    return block;
}

// ---- page 0: welcome ------------------------------------------------------------------

QWidget* OnboardingView::buildWelcome() {
    // Nothing on this page depends on the goals, the profile or the services, so it has no refresh
    // method and can be built first, in the constructor.
    QVBoxLayout* column = nullptr;
    QWidget* page = scrollPage(QStringLiteral("welcomePage"), column);
    column->addSpacing(20);
    auto* mark = new SymbolLabel(QStringLiteral("checklist.checked"));
    mark->setGradient(&brandTealGradient);
    m_scaler->symbol(mark, 84);
    column->addWidget(mark, 0, Qt::AlignHCenter);

    auto* texts = new QVBoxLayout;
    m_scaler->layout(texts, 12);
    auto* title = plainLabel(QStringLiteral("Welcome to Tessaly"), false, Qt::AlignHCenter);
    title->setObjectName(QStringLiteral("pageTitle"));
    m_scaler->font(title, 34, QFont::Bold);
    auto* tagline = plainLabel(QStringLiteral("Your private AI life organizer"), false, Qt::AlignHCenter);
    setTextColor(tagline, brandPrimary());
    m_scaler->font(tagline, 20, QFont::Medium);
    auto* body =
        plainLabel(QStringLiteral("Tessaly plans your day, keeps tasks, habits, bills and renewals on track, and "
                                  "uses sleep and recovery to keep your plan realistic. You stay in charge: "
                                  "nothing happens without your OK."),
                   true, Qt::AlignHCenter);
    m_scaler->font(body, 17);
    texts->addWidget(title);
    texts->addWidget(tagline);
    texts->addWidget(body);
    column->addLayout(texts);

    auto* chips = new QHBoxLayout;
    m_scaler->layout(chips, 8);
    chips->addStretch(1);
    chips->addWidget(new Chip(QStringLiteral("checklist"), QStringLiteral("Planner"), systemBlue(), *m_scaler));
    chips->addWidget(
        new Chip(QStringLiteral("heart.text.square.fill"), QStringLiteral("Life"), systemPink(), *m_scaler));
    chips->addWidget(new Chip(QStringLiteral("banknote.fill"), QStringLiteral("Finance"), systemGreen(), *m_scaler));
    chips->addStretch(1);
    column->addLayout(chips);

    auto* note = plainLabel(QStringLiteral("Takes about a minute. Everything is optional."), true, Qt::AlignHCenter);
    m_scaler->font(note, 12);
    column->addWidget(note);
    // The stretch takes the height left over, which keeps the content together at the top of a
    // tall window. Each page builder ends its column this way.
    column->addStretch(1);
    return page;
}

// ---- page 1: priorities -----------------------------------------------------------------

QWidget* OnboardingView::buildPriorities() {
    QVBoxLayout* column = nullptr;
    QWidget* page = scrollPage(QStringLiteral("prioritiesPage"), column);
    column->addWidget(pageHeader(QStringLiteral("What would you like help with?"),
                                 QStringLiteral("Pick any that apply. Tessaly shows the right tools first, and you can "
                                                "use everything anytime.")));
    auto* cards = new QVBoxLayout;
    m_scaler->layout(cards, 12);
    // The cards come from the enum, so a new goal gets a card without a change here, given its
    // symbol, texts and tint. The raw value becomes part of the object name, which changes with
    // it.
    for (OnboardingGoal goal : ts::allCases<OnboardingGoal>()) {
        auto* card = new SelectableCard;
        card->setObjectName(QStringLiteral("goal.") + ts::rawValue(goal));
        card->setAccessibleName(ts::displayText(goal) + QStringLiteral(", ") + onboarding::subtitle(goal));
        card->setContent(symbolTile(ts::symbolName(goal), onboarding::tint(goal), 40, 10, 20, *m_scaler),
                         ts::displayText(goal), QFont::DemiBold, onboarding::subtitle(goal), *m_scaler);
        card->setMarks(QStringLiteral("checkmark.circle.fill"), QStringLiteral("circle"), *m_scaler);
        // The click only asks the flow to toggle the goal. The check mark is set when goalsChanged
        // comes back, so a card shows what the flow holds even if the goals were changed by
        // something other than this click.
        connect(card, &SelectableCard::clicked, this, [this, goal] { m_flow.toggleGoal(goal); });
        connect(&m_flow, &OnboardingFlow::goalsChanged, card,
                [this, card, goal] { card->setChecked(m_flow.goals().contains(goal)); });
        // The goals may have been set before this page was built, and that signal has passed, so
        // the first state is read directly.
        card->setChecked(m_flow.goals().contains(goal));
        cards->addWidget(card);
    }
    column->addLayout(cards);
    column->addStretch(1);
    return page;
}

// ---- page 2: features -----------------------------------------------------------------

QWidget* OnboardingView::buildFeatures() {
    QVBoxLayout* column = nullptr;
    QWidget* page = scrollPage(QStringLiteral("featuresPage"), column);
    // m_featuresSubtitle is filled in before m_featureRows. refreshFeatures() tests only the rows'
    // layout and then uses both, so both must be set by the time it can run.
    column->addWidget(pageHeader(QStringLiteral("Here's how Tessaly helps"), QString(), &m_featuresSubtitle));
    auto* rows = new QWidget;
    m_featureRows = new QVBoxLayout(rows);
    m_scaler->layout(m_featureRows, 16);
    column->addWidget(rows);

    auto* items = new QHBoxLayout;
    m_scaler->layout(items, 16, QMarginsF(0, 8, 0, 0));
    const std::pair<const char*, const char*> surfaces[] = {{"Widgets", "square.grid.2x2.fill"},
                                                            {"Voice", "mic.fill"},
                                                            {"Focus timer", "timer"},
                                                            {"Search", "magnifyingglass"}};
    for (const auto& [name, symbol] : surfaces) {
        auto* item = new QWidget;
        item->setAccessibleName(QString::fromUtf8(name));
        auto* v = new QVBoxLayout(item);
        v->setSpacing(4);
        auto* glyph = new SymbolLabel(QString::fromUtf8(symbol));
        glyph->setColor(brandPrimary());
        m_scaler->symbol(glyph, 20);
        auto* label = plainLabel(QString::fromUtf8(name), true, Qt::AlignHCenter);
        m_scaler->font(label, 11);
        v->addWidget(glyph, 0, Qt::AlignHCenter);
        v->addWidget(label);
        items->addWidget(item, 1);
    }
    column->addLayout(items);
    column->addStretch(1);
    refreshFeatures();
    return page;
}

// Rebuilds the rows from nothing: the chief of staff first, then the features for the chosen
// goals, then the assistant. The first and the last do not depend on the goals, so there are at
// least two rows with no goal chosen.
void OnboardingView::refreshFeatures() {
    if (!m_featureRows) return;
    m_featuresSubtitle->setText(m_flow.goals().isEmpty() ? QStringLiteral("A quick look at what's inside.")
                                                         : QStringLiteral("Picked for your priorities."));
    // The old rows have to go first, or each change of the goals would add a further set below
    // them.
    clearLayout(m_featureRows);
    QList<onboarding::FeatureInfo> rows{onboarding::chiefOfStaffFeature()};
    rows += onboarding::featureList(m_flow.goals());
    rows.append(onboarding::assistantFeature());
    for (const auto& f : rows)
        m_featureRows->addWidget(new OnboardingFeatureRow(f.icon, f.title, f.description, f.color, *m_scaler));
}

// ---- page 3: best-work time and hours ----------------------------------------------

QWidget* OnboardingView::buildHours() {
    QVBoxLayout* column = nullptr;
    QWidget* page = scrollPage(QStringLiteral("hoursPage"), column);
    column->addWidget(pageHeader(QStringLiteral("Shape your day"),
                                 QStringLiteral("Tessaly puts demanding work where your energy is highest and keeps "
                                                "meetings in check.")));
    auto* choices = new QVBoxLayout;
    m_scaler->layout(choices, 12);
    auto* question = plainLabel(QStringLiteral("When do you do your best work?"));
    m_scaler->font(question, 15, QFont::DemiBold);
    choices->addWidget(question);
    for (planner::Chronotype type : ts::allCases<planner::Chronotype>()) {
        auto* card = new SelectableCard;
        card->setOutlined(false);
        card->setObjectName(QStringLiteral("chronotype.") + ts::rawValue(type));
        // The raw value serves three ends here: the card's title, its accessible name and the text
        // stored as the preference. If it were reworded, a choice stored under the old text would
        // match no card.
        card->setAccessibleName(ts::rawValue(type));
        auto* glyph = new SymbolLabel(ts::symbolName(type));
        glyph->setColor(brandPrimary());
        glyph->setFixedWidth(28);
        m_scaler->symbol(glyph, 20);
        card->setContent(glyph, ts::rawValue(type), QFont::Normal, planner::chronotypeDetail(type), *m_scaler);
        card->setMarks(QStringLiteral("largecircle.fill.circle"), QStringLiteral("circle"), *m_scaler);
        // The card does not check itself. The choice is stored, and refreshHours() then checks the
        // card that equals the stored text and clears the others, which makes the cards act as one
        // group.
        connect(card, &SelectableCard::clicked, this, [this, type] {
            m_deps.preferences.set(planner::chronotypeKey, ts::rawValue(type));
            refreshHours();
        });
        // The order of this list has to stay that of allCases(), because refreshHours() pairs card
        // i with type i.
        m_chronotypes.append(card);
        choices->addWidget(card);
    }
    column->addLayout(choices);

    auto* box = new RoundedPanel(12);
    box->setObjectName(QStringLiteral("workingHours"));
    auto* boxColumn = new QVBoxLayout(box);
    m_scaler->layout(boxColumn, 8, QMarginsF(12, 12, 12, 12));
    auto* boxTitle = plainLabel(QStringLiteral("Working hours"));
    m_scaler->font(boxTitle, 15, QFont::DemiBold);
    boxColumn->addWidget(boxTitle);
    auto* grid = new QGridLayout;
    m_start = new HourSpinBox;
    m_start->setObjectName(QStringLiteral("startHour"));
    m_start->setAccessibleName(QStringLiteral("Start at"));
    // The start's limits are fixed, so they are set once, and before valueChanged is connected, so
    // that setting them stores nothing. The finish's range depends on the start and is set in
    // refreshHours().
    m_start->setRange(planner::kEarliestStart, planner::kLatestStart);
    m_end = new HourSpinBox;
    m_end->setObjectName(QStringLiteral("endHour"));
    m_end->setAccessibleName(QStringLiteral("Finish at"));
    for (QSpinBox* box : {m_start, m_end}) {
        box->setMinimumWidth(120);
    }
    grid->addWidget(plainLabel(QStringLiteral("Start at")), 0, 0, Qt::AlignVCenter);
    grid->addWidget(m_start, 0, 1, Qt::AlignRight);
    grid->addWidget(plainLabel(QStringLiteral("Finish at")), 1, 0, Qt::AlignVCenter);
    grid->addWidget(m_end, 1, 1, Qt::AlignRight);
    boxColumn->addLayout(grid);
    column->addWidget(box);
    column->addStretch(1);

    // Each step is stored at once; a new start moves only the finish stepper's range.
    connect(m_start, &QSpinBox::valueChanged, this, [this](int hour) {
        m_deps.preferences.set(planner::startKey, hour);
        refreshHours();
    });
    connect(m_end, &QSpinBox::valueChanged, this, [this](int hour) { m_deps.preferences.set(planner::endKey, hour); });
    refreshHours();
    return page;
}

// Shows what the preferences hold, with the defaults where nothing is stored. It returns at once
// until the hours page is built, as showEvent() also calls it before that.
void OnboardingView::refreshHours() {
    if (!m_start) return;
    const QString stored =
        m_deps.preferences.stringValue(planner::chronotypeKey, ts::rawValue(planner::kDefaultChronotype));
    const auto types = ts::allCases<planner::Chronotype>();
    for (qsizetype i = 0; i < m_chronotypes.size(); ++i)
        m_chronotypes[i]->setChecked(stored == ts::rawValue(types[size_t(i)]));
    const int start = int(m_deps.preferences.integerValue(planner::startKey, planner::kDefaultStart));
    const int end = int(m_deps.preferences.integerValue(planner::endKey, planner::kDefaultEnd));
    // Setting a value or narrowing a range emits valueChanged, and the handlers store what it
    // carries. Blocked, a refresh writes no default and no clamped hour into the preferences, and
    // the start's handler, which calls this method, is not entered again.
    const QSignalBlocker blockStart(m_start), blockEnd(m_end);
    m_start->setValue(start);
    // The range must come before the value, since a spin box clamps a value to the range it has at
    // that moment. If the earliest finish were 12 and 10 were stored, the box would show 12 and
    // the preference would keep 10 until the user steps the finish.
    m_end->setRange(planner::earliestEnd(start), planner::kLatestEnd);
    m_end->setValue(end);
}

// ---- page 4: about you -------------------------------------------------------------------

QWidget* OnboardingView::buildAboutYou() {
    QVBoxLayout* column = nullptr;
    QWidget* page = scrollPage(QStringLiteral("aboutYouPage"), column);
    column->addWidget(pageHeader(QStringLiteral("A little about you"),
                                 QStringLiteral("Used for greetings, resumes and cover letters. Optional; stored only "
                                                "on this device.")));
    // Makes one captioned line edit tied to one text of the profile. `member` is a pointer to the
    // member, so the same code reads the text at the start and writes it on each edit.
    const auto field = [this](const QString& key, const QString& label, auto member) {
        auto* block = new QWidget;
        auto* v = new QVBoxLayout(block);
        v->setContentsMargins(0, 0, 0, 0);
        m_scaler->layout(v, 4);
        auto* caption = plainLabel(label, true);
        m_scaler->font(caption, 12);
        auto* edit = new QLineEdit;
        edit->setObjectName(QStringLiteral("profile.") + key);
        edit->setPlaceholderText(label);
        edit->setAccessibleName(label);
        edit->setText(m_deps.profile.profile().*member);
        // textEdited is emitted for the user's typing and not for setText(), so
        // refreshProfileFields() can fill the field without writing the text back to the profile.
        connect(edit, &QLineEdit::textEdited, this, [this, member](const QString& text) {
            m_deps.profile.update([&](UserProfile& p) { p.*member = text; });
        });
        // refreshProfileFields() finds the field by this key. A new field has to be listed there
        // under the same key, or it will not follow later changes of the profile.
        m_profileFields.insert(key, edit);
        v->addWidget(caption);
        v->addWidget(edit);
        return block;
    };
    auto* fields = new QVBoxLayout;
    m_scaler->layout(fields, 12);
    auto* names = new QHBoxLayout;
    m_scaler->layout(names, 12);
    names->addWidget(field(QStringLiteral("firstName"), QStringLiteral("First name"), &UserProfile::firstName));
    names->addWidget(field(QStringLiteral("lastName"), QStringLiteral("Last name"), &UserProfile::lastName));
    fields->addLayout(names);
    fields->addWidget(field(QStringLiteral("email"), QStringLiteral("Email"), &UserProfile::email));
    fields->addWidget(
        field(QStringLiteral("headline"), QStringLiteral("Job title or headline"), &UserProfile::headline));

    // The stage and the location share one widget, so that refreshCareerFields() can show or hide
    // both, captions included, in one call.
    m_careerFields = new QWidget;
    m_careerFields->setObjectName(QStringLiteral("careerFields"));
    auto* career = new QVBoxLayout(m_careerFields);
    career->setContentsMargins(0, 0, 0, 0);
    m_scaler->layout(career, 12);
    auto* stageBlock = new QVBoxLayout;
    m_scaler->layout(stageBlock, 4);
    auto* stageCaption = plainLabel(QStringLiteral("Career stage"), true);
    m_scaler->font(stageCaption, 12);
    m_careerStage = new QComboBox;
    m_careerStage->setObjectName(QStringLiteral("profile.careerStage"));
    m_careerStage->setAccessibleName(QStringLiteral("Career stage"));
    // The items are added in the order of allCases(), and an item's index is used as the enum's
    // value and back. This holds while the stages are numbered from 0 in that same order.
    for (CareerStage stage : ts::allCases<CareerStage>()) m_careerStage->addItem(ts::rawValue(stage));
    m_careerStage->setCurrentIndex(int(m_deps.profile.profile().careerStage));
    // activated is emitted when the user picks an item and not for setCurrentIndex(), so showing a
    // changed profile does not store it again.
    connect(m_careerStage, &QComboBox::activated, this, [this](int index) {
        m_deps.profile.update([&](UserProfile& p) { p.careerStage = ts::allCases<CareerStage>()[size_t(index)]; });
    });
    stageBlock->addWidget(stageCaption);
    stageBlock->addWidget(m_careerStage);
    career->addLayout(stageBlock);
    career->addWidget(field(QStringLiteral("location"), QStringLiteral("Location"), &UserProfile::location));
    refreshCareerFields();
    fields->addWidget(m_careerFields);
    column->addLayout(fields);

    auto* note = plainLabel(QStringLiteral("Change this anytime in Settings \u203A Profile."), true, Qt::AlignHCenter);
    m_scaler->font(note, 12);
    column->addWidget(note);
    column->addStretch(1);
    return page;
}

// Either of the two goals is enough to show the fields. Hiding them leaves the texts and the
// profile as they are, so clearing a goal and choosing it again loses nothing.
void OnboardingView::refreshCareerFields() {
    if (m_careerFields)
        m_careerFields->setVisible(m_flow.goals().contains(OnboardingGoal::jobSearch) ||
                                   m_flow.goals().contains(OnboardingGoal::career));
}

void OnboardingView::refreshProfileFields() {
    const UserProfile& p = m_deps.profile.profile();
    const std::pair<const char*, const QString*> values[] = {{"firstName", &p.firstName},
                                                             {"lastName", &p.lastName},
                                                             {"email", &p.email},
                                                             {"headline", &p.headline},
                                                             {"location", &p.location}};
    for (const auto& [key, value] : values) {
        QLineEdit* edit = m_profileFields.value(QString::fromLatin1(key));
        // setText() moves the cursor to the end, so it is called only for a text that differs. If
        // the user types in the middle of a name and the profile reports that same text back, the
        // field is left alone and the cursor stays. Before the page is built the lookup gives null
        // and the entry is skipped.
        if (edit && edit->text() != *value) edit->setText(*value);
    }
    if (m_careerStage) m_careerStage->setCurrentIndex(int(p.careerStage));
}

// ---- page 5: privacy, connections and demo mode ------------------------------------------

QWidget* OnboardingView::buildPrivacy() {
    QVBoxLayout* column = nullptr;
    QWidget* page = scrollPage(QStringLiteral("OnboardingPrivacyPage"), column);
    // The cast holds because scrollPage() creates a QScrollArea. With the bar always there, the
    // column keeps its width when refreshPrivacy() shows or hides the health row or the demo panel
    // and the content's height changes.
    static_cast<QScrollArea*>(page)->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    auto* header = new QVBoxLayout;
    m_scaler->layout(header, 8);
    auto* shield = new SymbolLabel(QStringLiteral("lock.shield.fill"));
    shield->setGradient(&brandTealGradient);
    m_scaler->symbol(shield, 52);
    auto* title = plainLabel(QStringLiteral("Private by design"), false, Qt::AlignHCenter);
    title->setObjectName(QStringLiteral("pageTitle"));
    m_scaler->font(title, 22, QFont::Bold);
    auto* subtitle = plainLabel(QStringLiteral("Your data stays on this device, encrypted. Corvane never sees it."),
                                true, Qt::AlignHCenter);
    m_scaler->font(subtitle, 15);
    header->addWidget(shield, 0, Qt::AlignHCenter);
    header->addWidget(title);
    header->addWidget(subtitle);
    column->addLayout(header);

    auto* rows = new QWidget;
    m_privacyRows = new QVBoxLayout(rows);
    m_privacyRows->setContentsMargins(0, 0, 0, 0);
    m_scaler->layout(m_privacyRows, 12);
    column->addWidget(rows);

    // This local name hides QObject::connect for the rest of the method, which is why the signal
    // connections below are written out as QObject::connect.
    auto* connect = new QVBoxLayout;
    m_scaler->layout(connect, 8);
    auto* connectTitle = plainLabel(QStringLiteral("Connect now (optional)"));
    m_scaler->font(connectTitle, 15, QFont::DemiBold);
    connect->addWidget(connectTitle);
    m_calendarRow =
        new ConnectionRow(QStringLiteral("calendar"), QStringLiteral("calendar"), systemRed(),
                          QStringLiteral("Calendar"), QStringLiteral("Plan your day around meetings"), *m_scaler);
    m_healthRow = new ConnectionRow(QStringLiteral("health"), QStringLiteral("heart.fill"), systemPink(),
                                    QStringLiteral("Health Data"),
                                    QStringLiteral("Sleep and recovery shape your plan (read-only)"), *m_scaler);
    m_mailRow = new ConnectionRow(QStringLiteral("mail"), QStringLiteral("envelope.fill"), systemBlue(),
                                  QStringLiteral("Email"), QStringLiteral("Gmail, iCloud, Yahoo & more (read-only)"),
                                  *m_scaler);
    QObject::connect(m_calendarRow, &ConnectionRow::connectRequested, this, &OnboardingView::connectCalendar);
    QObject::connect(m_healthRow, &ConnectionRow::connectRequested, this, &OnboardingView::connectHealth);
    QObject::connect(m_mailRow, &ConnectionRow::connectRequested, this, &OnboardingView::addEmail);
    connect->addWidget(m_calendarRow);
    connect->addWidget(m_healthRow);
    connect->addWidget(m_mailRow);
    auto* note = plainLabel(QStringLiteral("You can connect these anytime in Life \u203A Connected Apps."), true);
    m_scaler->font(note, 12);
    connect->addWidget(note);
    column->addLayout(connect);

    auto* demo = new RoundedPanel(12);
    demo->setObjectName(QStringLiteral("demoMode"));
    auto* demoRow = new QHBoxLayout(demo);
    m_scaler->layout(demoRow, 12, QMarginsF(12, 12, 12, 12));
    auto* demoTexts = new QVBoxLayout;
    demoTexts->setSpacing(2);
    auto* demoTitle = plainLabel(QStringLiteral("Try AI with sample answers"));
    m_scaler->font(demoTitle, 15);
    auto* demoDetail =
        plainLabel(QStringLiteral("Demo Mode, with no setup needed. Turn it off in Settings \u203A AI."), true);
    m_scaler->font(demoDetail, 12);
    demoTexts->addWidget(demoTitle);
    demoTexts->addWidget(demoDetail);
    auto* toggle = new QCheckBox;
    toggle->setObjectName(QStringLiteral("demoModeSwitch"));
    toggle->setAccessibleName(QStringLiteral("Try AI with sample answers"));
    // The stored state is set before toggled is connected, so building the page writes no
    // preference.
    toggle->setChecked(m_deps.preferences.boolValue(demoModeKey, false));
    QObject::connect(toggle, &QCheckBox::toggled, this, [this](bool on) { m_deps.preferences.set(demoModeKey, on); });
    demoRow->addLayout(demoTexts, 1);
    demoRow->addWidget(toggle);
    // This is the whole panel with its texts, not the check box alone, so refreshPrivacy() hides
    // all of it together.
    m_demoSwitch = demo;
    column->addWidget(demo);
    column->addStretch(1);
    // This has to follow the creation of the connection rows and the demo panel: refreshPrivacy()
    // tests only m_privacyRows, set near the top, and then uses the others without a test.
    refreshPrivacy();
    return page;
}

// Brings the page in line with the model, the goals and the connections. The feature rows are made
// anew each time, while the connection rows stay and only change state, which keeps their signal
// connections.
void OnboardingView::refreshPrivacy() {
    if (!m_privacyRows) return;
    // The model's availability is asked each time the page is drawn.
    const bool modelReady = m_deps.modelAvailable && m_deps.modelAvailable();
    clearLayout(m_privacyRows);
    m_privacyRows->addWidget(
        modelReady
            ? new OnboardingFeatureRow(QStringLiteral("sparkles"), QStringLiteral("On-Device Intelligence is ready"),
                                       QStringLiteral("AI runs on this device with no setup or account."),
                                       QColor(QStringLiteral("#AF52DE")), *m_scaler)
            : new OnboardingFeatureRow(QStringLiteral("cpu"), QStringLiteral("AI that respects your privacy"),
                                       QStringLiteral("No on-device model is set up on this computer. Connect "
                                                      "your own AI provider later, or try Demo Mode below."),
                                       QColor(QStringLiteral("#AF52DE")), *m_scaler));
    m_privacyRows->addWidget(new OnboardingFeatureRow(
        QStringLiteral("hand.raised.fill"), QStringLiteral("You decide what leaves your computer"),
        QStringLiteral("Cloud AI is used only if you allow it, with emails, numbers and keys masked first."),
        systemBlue(), *m_scaler));
    m_privacyRows->addWidget(new OnboardingFeatureRow(
        QStringLiteral("checkmark.seal.fill"), QStringLiteral("Nothing happens without your OK"),
        QStringLiteral("Suggestions wait for your approval. Notifications are asked for only when you set a reminder."),
        systemGreen(), *m_scaler));
    // The sample answers are offered only where no model is ready, which agrees with the first
    // row: its text for that case points to Demo Mode below.
    m_demoSwitch->setVisible(!modelReady);

    const auto& goals = m_flow.goals();
    m_calendarRow->setConnected(m_deps.connections.calendarAuthorized());
    // With no goal chosen the row is offered to everyone; with goals, only if health is among
    // them. So {career} hides it and {career, health} shows it, provided the service reports that
    // health data is available at all.
    m_healthRow->setVisible(m_deps.health.isHealthDataAvailable() &&
                            (goals.isEmpty() || goals.contains(OnboardingGoal::health)));
    m_healthRow->setConnected(m_deps.health.isConnected());
    m_mailRow->setConnected(m_deps.connections.hasAnyConnection());
    // Without a factory the button could open nothing, so it is disabled and its tooltip names the
    // other place to add an account. The tooltip is cleared again once a factory is there.
    const bool canAddMail = bool(emailSheetFactory());
    m_mailRow->connectButton()->setEnabled(canAddMail);
    m_mailRow->connectButton()->setToolTip(
        canAddMail ? QString() : QStringLiteral("Add a mail account in Life \u203A Connected Apps."));
}

void OnboardingView::connectCalendar() {
    // The lambda captures nothing and takes what it needs as parameters: the closure is gone at
    // the end of this statement, while parameters are copied into the coroutine's frame and last
    // through the wait. A QCoro task starts at once and runs on although the returned task is
    // dropped. The calendar and the hub are plain pointers and have to outlive the request.
    [](QPointer<OnboardingView> self, CalendarManager* calendar, ConnectionsHub* hub) -> QCoro::Task<void> {
        bool granted = false;
        try {
            granted = co_await calendar->requestAccess();
        } catch (...) {
            granted = false;  // a failed request counts as not granted
        }
        // The hub is told the result even if the view was destroyed during the wait, and whether
        // access was given or refused. Only the refresh needs the view, and the QPointer is null
        // once it is gone.
        hub->setCalendarAuthorized(granted);
        hub->loadCalendarDigest();
        if (self) self->refreshPrivacy();
    }(this, &m_deps.calendar, &m_deps.connections);
}

void OnboardingView::connectHealth() {
    // Takes the same form as connectCalendar(), parameters instead of captures. The result is not
    // passed on from here: refreshPrivacy() asks the service again whether it is connected.
    [](QPointer<OnboardingView> self, HealthDataService* health) -> QCoro::Task<void> {
        co_await health->connect();
        if (self) self->refreshPrivacy();
    }(this, &m_deps.health);
}

void OnboardingView::addEmail() {
    // While a sheet is set, another request opens no second one. The factory is tested here too,
    // as calling an empty std::function throws.
    if (m_emailSheet || !emailSheetFactory()) return;
    m_emailSheet = emailSheetFactory()(this);
    // The factory may decline by returning null, and then nothing is opened.
    if (!m_emailSheet) return;
    // open() returns at once, so the outcome is picked up from finished, which comes whether the
    // sheet was accepted or cancelled. Either way the Email row is then read anew from the hub.
    connect(m_emailSheet, &QDialog::finished, this, &OnboardingView::refreshPrivacy);
    m_emailSheet->open();
}

#include "moc_OnboardingView.cpp"
