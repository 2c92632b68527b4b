/*
 * Builds the settings screen as a stack of pages: the main list lies at index 0, and pages such as
 * More Settings or the AI settings are pushed above it and popped from the top. Sections are
 * collapsible cards whose open state is kept in m_expanded, apart from the widgets, so it outlasts
 * a page that is destroyed and built again. Rows read their values from the objects in m_services;
 * a change in one of those is passed on through the binder's refresh signal, which makes the rows
 * read again. Deep links enter by settingsSectionNamed and openSection, which unwinds the stack
 * before it looks for the section's header.
 */
#include "Tessaly/Settings/Screens/TSSettingsTabView.h"

#include "System/Preferences/Preferences.h"
#include "Tessaly/AI/CorvaneAISettings.h"
#include "Tessaly/AI/CorvaneProvider.h"
#include "Tessaly/AI/LLMSettingsManager.h"
#include "Tessaly/AISettings/Screens/LLMMonitorView.h"
#include "Tessaly/AISettings/Screens/LLMSettingsSection.h"
#include "Tessaly/AISettings/Screens/LLMSettingsView.h"
#include "Tessaly/ChiefOfStaff/Proposal.h"
#include "Tessaly/Design/DisplaySettingsManager.h"
#include "Tessaly/Design/Screens/Confirmation.h"
#include "Tessaly/Design/Screens/DesignWidgets.h"
#include "Tessaly/Design/Screens/WindowUndo.h"
#include "Tessaly/Design/UserProfile.h"
#include "Tessaly/Documents/Screens/SmartImportView.h"
#include "Tessaly/Platform/SecureStore.h"
#include "Tessaly/Platform/TSAppLockService.h"
#include "Tessaly/Platform/TSSecurityManager.h"
#include "Tessaly/Settings/Screens/AILanguageSettingsView.h"
#include "Tessaly/Settings/Screens/SettingsControls.h"
#include "Tessaly/Settings/Screens/TSAuditLogView.h"
#include "Tessaly/Settings/Screens/TSSettingsRows.h"
#include "Tessaly/Settings/SettingsPreferences.h"
#include "Tessaly/Settings/TSAccessibility.h"
#include "Tessaly/Settings/TSThemeManager.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>

using namespace ts::design;
using ts::settings::RowLook;

namespace {

// Resolves a colour name against the palette the widget has at the moment of the call. The result
// is a plain QColor, so a caller that wants a later palette has to call again.
QColor tint(const QString& name, const QWidget* widget) { return namedColor(name, widget->palette()); }

// The round avatar with the profile's initials on the brand gradient.
class ProfileAvatar : public QLabel {
public:
    // The text is plain because initials come from what the user typed, and QLabel would otherwise
    // guess whether it is rich text.
    explicit ProfileAvatar(QWidget* parent = nullptr) : QLabel(parent) {
        setObjectName(QStringLiteral("profileAvatar"));
        setFixedSize(50, 50);
        setTextFormat(Qt::PlainText);
    }

protected:
    // Replaces QLabel's drawing completely, so the label serves as a holder for the text and for
    // its fixed size.
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Half a pixel is taken off each side so the antialiased edge stays inside the widget: the
        // 50 by 50 rectangle gives a circle 49 across, from 0.5 to 49.5.
        const QRectF circle = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        p.setPen(Qt::NoPen);
        p.setBrush(brandGradient(circle));
        p.drawEllipse(circle);
        p.setPen(Qt::white);
        p.setFont(textStyleFont(TextStyle::headline));
        p.drawText(rect(), Qt::AlignCenter, text());
    }
};

// Cuts the first eight characters, the length of "expanded", off the raw value without checking
// what they are. A raw value of "expandedAudit" would give "Audit". The raw values therefore have
// to keep that prefix for names in links to match.
QString linkName(SettingsSection section) {
    QString name = ts::rawValue(section).mid(int(qstrlen("expanded")));
    return name;
}

}  // namespace

// The switch has no default, so a compiler that checks enum switches can point out a section added
// without a colour. The gray after it covers a value outside the listed cases. Colours are not
// unique: security and notifications are both red, so a colour can't identify a section.
QString settingsSectionColor(SettingsSection section) {
    switch (section) {
    case SettingsSection::ai: return QStringLiteral("purple");
    case SettingsSection::appearance: return QStringLiteral("pink");
    case SettingsSection::accessibility: return QStringLiteral("blue");
    case SettingsSection::format: return QStringLiteral("indigo");
    case SettingsSection::notifications: return QStringLiteral("red");
    case SettingsSection::docTools: return QStringLiteral("teal");
    case SettingsSection::dataPrivacy: return QStringLiteral("green");
    case SettingsSection::security: return QStringLiteral("red");
    case SettingsSection::docSecurity: return QStringLiteral("teal");
    case SettingsSection::audit: return QStringLiteral("indigo");
    case SettingsSection::career: return QStringLiteral("blue");
    case SettingsSection::secretary: return QStringLiteral("orange");
    case SettingsSection::crm: return QStringLiteral("cyan");
    case SettingsSection::drafts: return QStringLiteral("purple");
    case SettingsSection::about: return QStringLiteral("secondary");
    }
    return QStringLiteral("gray");
}

// Compares without regard to case and returns the first match, so "audit" and "Audit" find the
// same section. An unknown name gives nullopt, and so the caller must decide what to do with a
// link that leads nowhere.
std::optional<SettingsSection> settingsSectionNamed(const QString& name) {
    for (SettingsSection section : ts::allCases<SettingsSection>())
        if (linkName(section).compare(name, Qt::CaseInsensitive) == 0) return section;
    return std::nullopt;
}

// The values are matched to the members of Services by position, so the order here must follow the
// order there.
TSSettingsTabView::Services TSSettingsTabView::sharedServices() {
    return {ts::Preferences::standard(),  ProfileManager::shared(),   DisplaySettingsManager::shared(),
            LLMSettingsManager::shared(), TSAccessibility::shared(),  TSThemeManager::shared(),
            TSAppLockService::shared(),   TSSecurityManager::shared()};
}

// Must agree with the list in buildMoreSettings. openSection relies on this answer to decide
// whether to build that page before it searches for the header; a section listed in one place and
// not the other would be looked for on a page that does not hold it.
bool TSSettingsTabView::isMoreSettingsSection(SettingsSection section) {
    switch (section) {
    case SettingsSection::format:
    case SettingsSection::secretary:
    case SettingsSection::career:
    case SettingsSection::crm:
    case SettingsSection::drafts:
    case SettingsSection::docSecurity:
    case SettingsSection::docTools:
    case SettingsSection::audit:
    case SettingsSection::dataPrivacy: return true;
    default: return false;
    }
}

bool TSSettingsTabView::showsCareerSection() { return isEnabledStaffArea(StaffAgentID::career); }

// The services are used by address and reference for as long as the view lives, so they must
// outlive it. The binder is made in the initialiser list because the refresh lambda and the rows
// built further down both use it.
TSSettingsTabView::TSSettingsTabView(bool showsDoneButton, Services services, Presenters presenters, QWidget* parent)
    : QWidget(parent),
      m_services(services),
      m_presenters(std::move(presenters)),
      m_binder(new ts::settings::SettingsBinder(this, services.display)) {
    // Connections take this view as their context, so Qt drops them when the view is destroyed and
    // the lambda can't run on a dead object.
    setObjectName(QStringLiteral("TSSettingsTabView"));
    // Every observed object's change makes the rows read their values again.
    const auto refresh = [this] { Q_EMIT m_binder->refresh(); };
    connect(&services.preferences, &ts::Preferences::changed, this, refresh);
    connect(&services.display, &DisplaySettingsManager::changed, this, refresh);
    connect(&services.accessibility, &TSAccessibility::changed, this, refresh);
    connect(&services.theme, &TSThemeManager::changed, this, refresh);
    connect(&services.appLock, &TSAppLockService::changed, this, refresh);
    connect(&services.security, &TSSecurityManager::changed, this, refresh);
    connect(&services.llm, &LLMSettingsManager::changed, this, refresh);
    connect(&services.llm.core(), &CorvaneAISettings::changed, this, refresh);  // keys read, servers reached
    connect(&services.profile, &ProfileManager::profileChanged, this, refresh);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    m_stack = new QStackedWidget;
    m_stack->setObjectName(QStringLiteral("settingsPages"));
    column->addWidget(m_stack);

    auto* body = new QWidget;
    auto* bodyColumn = new QVBoxLayout(body);
    bodyColumn->setContentsMargins(0, 0, 0, 0);
    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(20, 10, 16, 4);
    bar->addStretch();
    auto* title = plainTextLabel(QStringLiteral("Settings"), TextStyle::headline);
    title->setObjectName(QStringLiteral("settingsTitle"));
    bar->addWidget(title);
    bar->addStretch();
    // Without the Done button m_done is not assigned here, so code that uses it has to allow for
    // its absence.
    if (showsDoneButton) {
        m_done = new QPushButton(QStringLiteral("Done"));
        m_done->setObjectName(QStringLiteral("settingsDone"));
        m_done->setDefault(true);
        connect(m_done, &QPushButton::clicked, this, &TSSettingsTabView::doneRequested);
        bar->addWidget(m_done);
    }
    bodyColumn->addLayout(bar);
    bodyColumn->addWidget(buildMainList(), 1);
    // Pages carry their title in this property. push reads it from the page being left to label
    // the next page's back button, so a page put on the stack without it would give an empty
    // label.
    body->setProperty("pageTitle", QStringLiteral("Settings"));
    m_stack->addWidget(body);
}

// Pages.

QWidget* TSSettingsTabView::scrollPage(QWidget* list) {
    // The scroll area takes ownership of the list, and resizes it to the viewport's width. With
    // the horizontal bar switched off, content wider than that can't be scrolled to, so rows need
    // to wrap or shrink.
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(list);
    return scroll;
}

// Wraps a body in a page with a title bar. addTitleBar may return no button, and then the page has
// no back control of its own from here. The body gets stretch 1 so it takes the height left below
// the bar.
QWidget* TSSettingsTabView::pageWithBar(const QString& title, const QString& back, QWidget* body) {
    auto* page = new QWidget;
    page->setProperty("pageTitle", title);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(8, 8, 8, 0);
    if (QPushButton* button = addTitleBar(column, title, back)) {
        button->setObjectName(QStringLiteral("settingsBack"));
        connect(button, &QPushButton::clicked, this, &TSSettingsTabView::pop);
    }
    column->addWidget(body, 1);
    return page;
}

// Takes over the page and puts it on top; a null page, as a factory may return, leaves the stack
// as it was.
void TSSettingsTabView::push(const QString& title, QWidget* page) {
    if (!page) return;
    // Read before the new page goes on the stack, while the current page is still the one to
    // return to. Opening Languages from the main list gives "Settings" here.
    const QString back = currentPageTitle();
    // A page that brings its own back button (the languages page) returns through it.
    if (auto* languages = qobject_cast<AILanguageSettingsView*>(page)) {
        connect(languages, &AILanguageSettingsView::backRequested, this, &TSSettingsTabView::pop);
        page->setProperty("pageTitle", title);
    } else {
        // The AI settings' own Done returns here.
        if (auto* ai = qobject_cast<LLMSettingsView*>(page))
            connect(ai, &LLMSettingsView::doneRequested, this, &TSSettingsTabView::pop);
        page = pageWithBar(title, back, page);
    }
    m_stack->addWidget(page);
    m_stack->setCurrentWidget(page);
}

// Removes the top page, but keeps the main list: with one page left the call does nothing.
void TSSettingsTabView::pop() {
    if (m_stack->count() < 2) return;
    QWidget* top = m_stack->widget(m_stack->count() - 1);
    // The page below is made current before the top one is removed, so the stack doesn't have to
    // choose a successor itself.
    m_stack->setCurrentIndex(m_stack->count() - 2);
    m_stack->removeWidget(top);
    top->hide();
    // QStackedWidget::removeWidget leaves the page a child of the stack. Detaching it keeps
    // header() from finding the old page's headers in the time before the deferred deletion runs.
    top->setParent(nullptr);
    // Deletion is deferred because pop is usually reached from a button inside this very page,
    // whose click signal is still being delivered.
    top->deleteLater();
}

QString TSSettingsTabView::currentPageTitle() const {
    return m_stack->currentWidget()->property("pageTitle").toString();
}

QWidget* TSSettingsTabView::currentPage() const { return m_stack->currentWidget(); }

int TSSettingsTabView::pageDepth() const { return m_stack->count(); }

void TSSettingsTabView::showMoreSettings() { push(QStringLiteral("More Settings"), buildMoreSettings()); }

// Brings a section into view from whatever page is showing: unwind to the main list, build More
// Settings if the section lives there, expand it, then scroll. The order matters, since the header
// can be found only once its page is on the stack.
void TSSettingsTabView::openSection(SettingsSection section) {
    while (pageDepth() > 1) {
        QWidget* top = m_stack->widget(m_stack->count() - 1);
        m_stack->removeWidget(top);
        // Deleted at once, unlike in pop, so that the header lookup below can't hit a section on
        // an old More Settings page instead of the one about to be built.
        delete top;
    }
    if (isMoreSettingsSection(section)) showMoreSettings();
    setExpanded(section, true);
    // The section's top at the top of the page, once its rows are laid out.
    if (TSCollapsibleHeader* h = header(section)) {
        // The zero timer waits for the event loop, as positions are not final while the rows are
        // still being added. The header is the timer's context, so nothing runs if its page is
        // gone by then.
        QTimer::singleShot(0, h, [h] {
            QWidget* card = h->parentWidget();
            for (QWidget* w = card; w; w = w->parentWidget())
                if (auto* scroll = qobject_cast<QScrollArea*>(w)) {
                    // Eight pixels of space are left above the card: one at y 340 scrolls to 332.
                    // The scroll bar clamps to its range, so a card at y 8 or higher gives 0, and
                    // one near the end stops at the maximum.
                    scroll->verticalScrollBar()->setValue(card->mapTo(scroll->widget(), QPoint(0, 0)).y() - 8);
                    break;
                }
        });
    }
}

// Sections.

TSCollapsibleHeader* TSSettingsTabView::header(SettingsSection section) const {
    // Searches all pages on the stack by object name, which sectionBlock sets to the raw value.
    // Returns null if the section's page is not built, or if it was left out, as career can be.
    return m_stack->findChild<TSCollapsibleHeader*>(ts::rawValue(section));
}

// The state is stored even when no header exists yet, so a page built later can start out open. If
// there is a header, setChecked fires toggled, and the handler in sectionBlock shows the rows and
// emits sectionToggled. An unchanged state emits nothing.
void TSSettingsTabView::setExpanded(SettingsSection section, bool expanded) {
    m_expanded.insert(section, expanded);
    if (TSCollapsibleHeader* h = header(section); h && h->isChecked() != expanded) h->setChecked(expanded);
}

QWidget* TSSettingsTabView::plainBlock(QWidget* content) {
    auto* card = new TSCard(6);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(content);
    return card;
}

// The card, its header and its content holder are named from the same raw value; the "section."
// and "content." prefixes keep the card and holder from being taken for the header in header().
QWidget* TSSettingsTabView::sectionBlock(SettingsSection section) {
    auto* card = new TSCard(6);
    card->setObjectName(QStringLiteral("section.") + ts::rawValue(section));
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    auto* head = new TSCollapsibleHeader(ts::symbolName(section), tint(settingsSectionColor(section), this),
                                         ts::displayText(section), &m_services.display);
    head->setObjectName(ts::rawValue(section));
    column->addWidget(head);
    auto* holder = new QWidget;
    holder->setObjectName(QStringLiteral("content.") + ts::rawValue(section));
    auto* holderColumn = new QVBoxLayout(holder);
    holderColumn->setContentsMargins(0, 0, 0, 0);
    column->addWidget(holder);
    const auto show = [this, section, holder, holderColumn](bool open) {
        // The rows are made the first time the section opens.
        if (open && holderColumn->isEmpty()) holderColumn->addWidget(sectionContent(section));
        holder->setVisible(open);
    };
    // The starting state is applied before toggled is connected, so building a page emits no
    // sectionToggled. A section that starts out closed gets no rows yet.
    show(isExpanded(section));
    head->setChecked(isExpanded(section));
    connect(head, &QAbstractButton::toggled, this, [this, section, show](bool open) {
        m_expanded.insert(section, open);
        show(open);
        Q_EMIT sectionToggled(section, open);
    });
    return card;
}

// Dispatches to the method that fills the rows. There is no default, so a section without a case
// would come out as an empty box, though a compiler that checks enum switches can report it.
QWidget* TSSettingsTabView::sectionContent(SettingsSection section) {
    auto* content = new QWidget;
    auto* rows = new QVBoxLayout(content);
    rows->setContentsMargins(6, 2, 6, 8);
    rows->setSpacing(4);
    switch (section) {
    case SettingsSection::ai: aiSection(rows); break;
    case SettingsSection::security: securitySection(rows); break;
    case SettingsSection::notifications: notificationsSection(rows); break;
    case SettingsSection::appearance: appearanceSection(rows); break;
    case SettingsSection::accessibility: accessibilitySection(rows); break;
    case SettingsSection::format: formatSection(rows); break;
    case SettingsSection::secretary: secretarySection(rows); break;
    case SettingsSection::career: careerSection(rows); break;
    case SettingsSection::crm: crmSection(rows); break;
    case SettingsSection::drafts: draftsSection(rows); break;
    case SettingsSection::docSecurity: docSecuritySection(rows); break;
    case SettingsSection::docTools: docToolsSection(rows); break;
    case SettingsSection::audit: auditSection(rows); break;
    case SettingsSection::dataPrivacy: dataPrivacySection(rows); break;
    case SettingsSection::about: aboutSection(rows); break;
    }
    return content;
}

// Holds the sections that isMoreSettingsSection answers false for, with About last. The recommend
// and support blocks may be null and are then left out.
QWidget* TSSettingsTabView::buildMainList() {
    auto* list = new QWidget;
    list->setObjectName(QStringLiteral("settingsMainList"));
    auto* column = new QVBoxLayout(list);
    column->setContentsMargins(20, 8, 20, 20);
    column->setSpacing(14);
    column->addWidget(plainBlock(profileRow()));
    for (SettingsSection s : {SettingsSection::ai, SettingsSection::security, SettingsSection::notifications,
                              SettingsSection::appearance, SettingsSection::accessibility}) {
        column->addWidget(sectionBlock(s));
        if (s == SettingsSection::accessibility) column->addWidget(accessibilityFooter());
    }
    auto* more = new TSSettingsRow(QStringLiteral("slider.horizontal.3"), systemGray(), QStringLiteral("More Settings"),
                                   QStringLiteral("Formats, tasks, career, contacts, drafts, documents, audit & data"),
                                   std::nullopt, {}, &m_services.display);
    more->setObjectName(QStringLiteral("moreSettings"));
    more->setShowsChevron(true);
    connect(more, &QAbstractButton::clicked, this, &TSSettingsTabView::showMoreSettings);
    column->addWidget(plainBlock(more));
    if (QWidget* recommend = recommendBlock()) column->addWidget(recommend);
    if (QWidget* support = supportBlock()) column->addWidget(support);
    column->addWidget(sectionBlock(SettingsSection::about));
    column->addStretch();
    return scrollPage(list);
}

QWidget* TSSettingsTabView::buildMoreSettings() {
    auto* list = new QWidget;
    list->setObjectName(QStringLiteral("moreSettingsList"));
    auto* column = new QVBoxLayout(list);
    column->setContentsMargins(12, 8, 12, 20);
    column->setSpacing(14);
    // Keep this list in step with isMoreSettingsSection. Career is skipped when its staff area is
    // off; openSection then still shows this page but finds no header and doesn't scroll.
    for (SettingsSection s : {SettingsSection::format, SettingsSection::secretary, SettingsSection::career,
                              SettingsSection::crm, SettingsSection::drafts, SettingsSection::docSecurity,
                              SettingsSection::docTools, SettingsSection::audit, SettingsSection::dataPrivacy}) {
        if (s == SettingsSection::career && !showsCareerSection()) continue;
        column->addWidget(sectionBlock(s));
    }
    column->addStretch();
    return scrollPage(list);
}

// The page comes from a factory that runs on each click, so it is built on demand and its state
// starts fresh; push takes ownership of the result. With an empty factory the row is shown but a
// click does nothing.
TSSettingsRow* TSSettingsTabView::navigationRow(const QString& name, const QString& icon, const QString& color,
                                                const QString& title, const std::optional<QString>& subtitle,
                                                std::function<QWidget*()> page, const QString& pageTitle) {
    auto* row = new TSSettingsRow(icon, tint(color, this), title, subtitle, std::nullopt, {}, &m_services.display);
    row->setObjectName(name);
    row->setShowsChevron(true);
    connect(row, &QAbstractButton::clicked, this, [this, page = std::move(page), pageTitle] {
        if (page) push(pageTitle, page());
    });
    return row;
}

// The profile row.

QWidget* TSSettingsTabView::profileRow() {
    auto* button = new QPushButton;
    button->setObjectName(QStringLiteral("profileRow"));
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    auto* line = new QHBoxLayout(button);
    auto* avatar = new ProfileAvatar;
    line->addWidget(avatar);
    auto* texts = new QVBoxLayout;
    auto* title = new QLabel;
    title->setObjectName(QStringLiteral("profileTitle"));
    title->setTextFormat(Qt::PlainText);
    auto* subtitle = new QLabel;
    subtitle->setObjectName(QStringLiteral("profileSubtitle"));
    subtitle->setTextFormat(Qt::PlainText);
    ts::settings::setSecondaryText(subtitle);
    texts->addWidget(title);
    texts->addWidget(subtitle);
    line->addLayout(texts, 1);
    auto* chevron = new SymbolLabel(QStringLiteral("chevron.right"));
    chevron->setPointSize(14);
    chevron->setColor(secondaryLabel(palette()));
    line->addWidget(chevron);
    // Runs once now and again on each refresh, so it sets everything that depends on the profile
    // or the display settings. At font scale 1.25 the title is 20 and the subtitle 15; at zoom 1.5
    // the spacings become 18 and 3.
    const auto fill = [this, button, line, texts, avatar, title, subtitle] {
        const ProfileManager& profile = m_services.profile;
        const DisplaySettingsManager& display = m_services.display;
        const QString initials = profile.profile().initials();
        avatar->setText(initials.isEmpty() ? QStringLiteral("?") : initials);
        avatar->update();
        const bool complete = profile.isComplete();
        title->setText(complete ? profile.fullName() : QStringLiteral("Set Up Profile"));
        subtitle->setText(complete ? profile.profile().headline : QStringLiteral("Click to add your info"));
        title->setFont(designFont(16 * display.fontScale(), QFont::DemiBold, display.fontDesign()));
        subtitle->setFont(designFont(12 * display.fontScale(), QFont::Normal, display.fontDesign()));
        const double zoom = display.zoomLevel();
        line->setSpacing(int(std::lround(12 * zoom)));
        texts->setSpacing(int(std::lround(2 * zoom)));
        // The button has no text of its own, as its labels are child widgets, so a screen reader
        // needs the name set here.
        button->setAccessibleName(title->text());
        // QPushButton works out its size from its own text and icon, not from a layout placed
        // inside it. Without this minimum the row would be too low for the avatar and the two
        // lines. It comes last because fonts and spacing change the hint.
        button->setMinimumHeight(line->sizeHint().height() + 8);
    };
    fill();
    connect(m_binder, &ts::settings::SettingsBinder::refresh, button, fill);
    connect(button, &QPushButton::clicked, this, &TSSettingsTabView::presentProfileEditor);
    return button;
}

// The AI Configuration section.

void TSSettingsTabView::aiSection(QVBoxLayout* rows) {
    LLMSettingsManager& llm = m_services.llm;
    ts::Preferences* prefs = &m_services.preferences;
    // llm is a reference to the service, so capturing it by reference reaches the service itself
    // and stays valid after this method returns. The line is put together anew on each call, from
    // the provider, the model, the connections and the demo switch.
    const auto subtitle = [&llm, prefs] {
        ts::settings::AIProviderLine line;
        line.provider = corvane::displayName(llm.selectedProvider());
        line.model = llm.selectedModel();
        line.ready = llm.isSelectedProviderReady();
        line.local = corvane::isLocal(llm.selectedProvider());
        line.anyConnected = !llm.core().connectedProviders().empty();
        line.demo = ts::settings::readBool(*prefs, u"demoMode");
        return ts::settings::aiProviderSubtitle(line);
    };
    TSSettingsRow* provider =
        navigationRow(QStringLiteral("aiProviderRow"), QStringLiteral("brain"), QStringLiteral("purple"),
                      QStringLiteral("AI Provider & Model"), subtitle(),
                      m_presenters.aiProvider ? m_presenters.aiProvider : std::function<QWidget*()>([] {
                          return new LLMSettingsView(LLMSettingsView::sharedServices());
                      }),
                      QStringLiteral("AI Provider & Model"));
    rows->addWidget(provider);

    // A local server needs no key.
    const auto ready = [&llm] { return corvane::isLocal(llm.selectedProvider()) || llm.isSelectedProviderReady(); };
    TSSettingsRow* keys = navigationRow(QStringLiteral("apiKeyRow"), QStringLiteral("key.fill"),
                                        QStringLiteral("orange"), QStringLiteral("API Key Management"), QString(),
                                        m_presenters.apiKeys ? m_presenters.apiKeys : std::function<QWidget*()>([] {
                                            return new LLMSettingsSection(LLMSettingsView::sharedServices());
                                        }),
                                        QStringLiteral("API Key Management"));
    // The trailing symbol set in fill takes the place of the chevron, though a click still opens
    // the page.
    keys->setShowsChevron(false);
    rows->addWidget(keys);
    const auto fill = [this, provider, keys, subtitle, ready] {
        provider->setSubtitle(subtitle());
        const bool ok = ready();
        keys->setSubtitle(ok ? QStringLiteral("Configured") : QStringLiteral("Not configured"));
        keys->setTrailing(ok ? QStringLiteral("checkmark.circle.fill") : QStringLiteral("exclamationmark.circle.fill"),
                          ok ? tint(QStringLiteral("green"), this) : tint(QStringLiteral("orange"), this));
    };
    fill();
    // The provider row is the context for both rows' update. They share one parent and are
    // destroyed together, so the captured pointers stay valid while the connection lives.
    connect(m_binder, &ts::settings::SettingsBinder::refresh, provider, fill);

    rows->addWidget(navigationRow(
        QStringLiteral("llmMonitorRow"), QStringLiteral("chart.bar.xaxis.ascending"), QStringLiteral("cyan"),
        QStringLiteral("LLM Monitor"), QStringLiteral("Token usage, throughput, costs"),
        m_presenters.monitor ? m_presenters.monitor : std::function<QWidget*()>([] { return new LLMMonitorView; }),
        QStringLiteral("LLM Monitor")));
    ts::Preferences* preferences = &m_services.preferences;
    rows->addWidget(navigationRow(
        QStringLiteral("languagesRow"), QStringLiteral("globe"), QStringLiteral("blue"), QStringLiteral("Languages"),
        QStringLiteral("Reply and document languages"),
        [this, preferences]() -> QWidget* { return new AILanguageSettingsView(*preferences, currentPageTitle()); },
        QStringLiteral("Languages")));
    ts::settings::addSwitchRow(
        rows, *m_binder, QStringLiteral("demoMode"),
        RowLook{QStringLiteral("play.rectangle.on.rectangle"), systemIndigo(),
                QStringLiteral("Demo Mode (Sample AI Answers)")},
        [preferences] { return ts::settings::readBool(*preferences, u"demoMode"); },
        [preferences](bool on) { ts::settings::writePreference(*preferences, u"demoMode", on); });
    auto* note = plainTextLabel(QStringLiteral("Try every AI feature with built-in sample answers — no API key, "
                                               "on-device model or internet needed, and nothing is sent anywhere."),
                                TextStyle::caption);
    ts::settings::setSecondaryText(note);
    rows->addWidget(note);
}

// Presentations.

void TSSettingsTabView::presentProfileEditor() {
    if (m_presenters.profileEditor) m_presenters.profileEditor(this);
}

void TSSettingsTabView::presentTour() {
    if (m_presenters.tour) m_presenters.tour();
}

void TSSettingsTabView::presentSmartImport() {
    if (m_presenters.smartImport)
        m_presenters.smartImport(this);
    else
        openSmartImport(this);
}

// Opens the log if none is held, and otherwise returns the one already there, so repeated calls
// don't stack up windows.
TSAuditLogView* TSSettingsTabView::presentAuditLog() {
    if (!m_auditLog) {
        m_auditLog = new TSAuditLogView(m_services.security, this);
        m_auditLog->open();
    }
    return m_auditLog;
}

// Shows the question and returns without waiting for the answer; the reset is passed along as the
// action to confirm. While a box is held, a further call returns that one.
QMessageBox* TSSettingsTabView::askToResetAll() {
    if (!m_resetConfirm)
        m_resetConfirm = ts::design::confirmDestructive(
            QStringLiteral("resetAllConfirm"), QStringLiteral("Reset All Settings?"),
            QStringLiteral(
                "This will reset all app preferences to defaults. Your documents and data will be preserved."),
            QStringLiteral("Reset"), this, [this] { resetAllSettings(); });
    return m_resetConfirm;
}

// Works on three services, display, accessibility and theme, and records the step so it can be
// undone. The old values must be read before reset runs, or Undo would restore the defaults.
void TSSettingsTabView::resetAllSettings() {
    DisplaySettingsManager& display = m_services.display;
    TSAccessibility& accessibility = m_services.accessibility;
    TSThemeManager& theme = m_services.theme;
    // What Undo puts back.
    struct Saved {
        double font, icon, zoom;
        ts::design::TSFontStyle style;
        bool magnify;
        double level;
        bool bold, contrast, motion, targets, verbose;
        TSAccessibility::ColorBlindMode colorBlind;
        QString theme, accent;
    };
    // Filled by position, so the order must match the fields above. Several neighbours share a
    // type, and swapping two of the bools or doubles would still compile but restore the wrong
    // settings.
    const Saved saved{display.baseFontScale(),
                      display.baseIconScale(),
                      display.zoomLevel(),
                      display.fontStyle(),
                      accessibility.magnifyEnabled(),
                      accessibility.magnifyLevel(),
                      accessibility.boldTextEnabled(),
                      accessibility.highContrastEnabled(),
                      accessibility.reduceMotionEnabled(),
                      accessibility.largerTapTargets(),
                      accessibility.verboseVoiceOver(),
                      accessibility.colorBlindMode(),
                      theme.appTheme(),
                      theme.accentColorName()};
    // Kept as a lambda because it is used twice: it runs now, and is handed to record below, so
    // both do exactly the same work.
    const auto reset = [&display, &accessibility, &theme] {
        display.resetToDefaults();
        accessibility.resetAll();
        theme.setAppTheme(TSThemeManager::defaultTheme);
        theme.setAccentColorName(TSThemeManager::defaultAccent);
    };
    reset();
    // Stands outside the lambdas, so the audit event is written once for this call and not again
    // when the recorded actions run.
    m_services.security.recordAuditEvent(QStringLiteral("Settings Reset"),
                                         QStringLiteral("Display, accessibility and theme settings reset to defaults"));
    m_binder->record(
        QStringLiteral("Reset All Settings"),
        [&display, &accessibility, &theme, saved] {
            display.setBaseFontScale(saved.font);
            display.setBaseIconScale(saved.icon);
            display.setZoomLevel(saved.zoom);
            display.setFontStyle(saved.style);
            accessibility.setMagnifyEnabled(saved.magnify);
            accessibility.setMagnifyLevel(saved.level);
            accessibility.setBoldTextEnabled(saved.bold);
            accessibility.setHighContrastEnabled(saved.contrast);
            accessibility.setReduceMotionEnabled(saved.motion);
            accessibility.setLargerTapTargets(saved.targets);
            accessibility.setColorBlindMode(saved.colorBlind);
            accessibility.setVerboseVoiceOver(saved.verbose);
            theme.setAppTheme(saved.theme);
            theme.setAccentColorName(saved.accent);
        },
        reset);
}

#include "moc_TSSettingsTabView.cpp"
