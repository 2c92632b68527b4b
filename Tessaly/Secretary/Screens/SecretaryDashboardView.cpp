#include "Tessaly/Secretary/Screens/SecretaryDashboardView.h"

#include "System/Foundation/Formatters.h"
#include "System/Foundation/Json.h"
#include "Tessaly/Design/DisplaySettingsManager.h"
#include "Tessaly/Design/Screens/DesignWidgets.h"
#include "Tessaly/Design/Screens/FirstFrame.h"
#include "Tessaly/Design/Screens/SignPictures.h"
#include "Tessaly/Life/AppRouter.h"
#include "Tessaly/Platform/ProtectedClipboard.h"
#include "Tessaly/Secretary/CalendarManager.h"
#include "Tessaly/Secretary/InlineMarkdown.h"
#include "Tessaly/Secretary/Screens/EmailComposerView.h"
#include "Tessaly/Secretary/Screens/SecretaryDashboardModel.h"
#include "Tessaly/Secretary/Screens/SecretaryLists.h"
#include "Tessaly/Secretary/Screens/SecretaryRows.h"
#include "Tessaly/Secretary/Screens/SecretarySheets.h"
#include "Tessaly/Secretary/SecretaryManager.h"
#include "Tessaly/Secretary/SecretaryStorage.h"
#include "Tessaly/Sync/ReminderSyncService.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

using namespace ts::design;

namespace {

constexpr int kAttentionRows = 5;
constexpr int kCalendarRows = 5;
constexpr int kMeetingRows = 3;
constexpr int kTaskRows = 5;
constexpr int kReminderRows = 3;

QHash<QString, SecretaryDashboardView::ViewFactory>& factories() {
    static QHash<QString, SecretaryDashboardView::ViewFactory> table;
    return table;
}

QLabel* textLabel(const QString& text, TextStyle style, QFont::Weight weight = QFont::Normal) {
    auto* label = new ts::design::TextLabel(text);
    label->setTextFormat(Qt::PlainText);
    label->setFont(textStyleFont(style, weight));
    return label;
}

void setTextColor(QWidget* widget, const QColor& color) {
    QPalette pal = widget->palette();
    pal.setColor(QPalette::WindowText, color);
    pal.setColor(QPalette::ButtonText, color);
    widget->setPalette(pal);
}

// The attention item's area: symbol and name.
std::pair<QString, QString> areaOf(TessalyTab tab) {
    switch (tab) {
    case TessalyTab::today: return {QStringLiteral("sun.max.fill"), QStringLiteral("Today")};
    case TessalyTab::assistant: return {QStringLiteral("sparkles"), QStringLiteral("Assistant")};
    case TessalyTab::career: return {QStringLiteral("briefcase.fill"), QStringLiteral("Career")};
    case TessalyTab::work: return {QStringLiteral("tray.full.fill"), QStringLiteral("Work")};
    case TessalyTab::life: return {QStringLiteral("heart.text.square.fill"), QStringLiteral("Life")};
    }
    return {QStringLiteral("sun.max.fill"), QStringLiteral("Today")};
}

// A screen of another area that is not part of the application yet.
QDialog* standIn(const QString& name, const QString& title, QWidget* parent) {
    auto* sheet = new QDialog(parent);
    sheet->setObjectName(name);
    sheet->setWindowTitle(title);
    auto* layout = new QVBoxLayout(sheet);
    layout->setContentsMargins(24, 20, 24, 20);
    layout->addWidget(textLabel(title, TextStyle::title2, QFont::Bold));
    auto* note = textLabel(QStringLiteral("This screen is on its way."), TextStyle::body);
    setTextColor(note, secondaryLabel(sheet->palette()));
    layout->addWidget(note);
    layout->addStretch();
    auto* close = new QPushButton(QStringLiteral("Close"));
    close->setObjectName(QStringLiteral("close"));
    close->setDefault(true);
    QObject::connect(close, &QPushButton::clicked, sheet, &QDialog::reject);
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(close);
    layout->addLayout(row);
    sheet->resize(420, 220);
    return sheet;
}

// The briefing's lines open with emoji, from the colour emoji font. Their pictures are drawn
// once and kept; their text colour is the label's.
QColor briefingSignColor() { return QApplication::palette().color(QPalette::WindowText); }

// A line of the briefing: its sign drawn from the kept picture beside the rest of the text.
QWidget* briefingHighlight(const QString& line) {
    const QString sign = line.section(u' ', 0, 0);
    QLabel* text = nullptr;
    if (SecretaryManager::briefingSigns().contains(sign)) {
        const QFont font = textStyleFont(TextStyle::subheadline);
        text = new BriefingLineLabel(line, sign, signPicture(sign, font, briefingSignColor(), qApp->devicePixelRatio()),
                                     font);
    } else {
        text = textLabel(line, TextStyle::subheadline);
        text->setWordWrap(true);
    }
    text->setObjectName(QStringLiteral("briefingHighlight"));
    return text;
}

}  // namespace

void SecretaryDashboardView::setViewFactory(const QString& name, ViewFactory factory) {
    if (factory)
        factories().insert(name, std::move(factory));
    else
        factories().remove(name);
}

SecretaryDashboardView::SecretaryDashboardView(QWidget* parent)
    : SecretaryDashboardView(SecretaryManager::shared(), CalendarManager::shared(), DashboardSources::shared(),
                             AppRouter::shared(), DisplaySettingsManager::shared(), parent) {}

SecretaryDashboardView::SecretaryDashboardView(SecretaryManager& secretary, CalendarManager& calendar,
                                               DashboardSources& sources, AppRouter& router,
                                               DisplaySettingsManager& display, QWidget* parent)
    : QWidget(parent),
      m_secretary(secretary),
      m_calendar(calendar),
      m_sources(sources),
      m_router(router),
      m_display(display),
      m_model(new SecretaryDashboardModel(secretary, calendar, sources, this)) {
    setObjectName(QStringLiteral("SecretaryDashboardView"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_stack = new QStackedWidget;
    outer->addWidget(m_stack);

    auto* page = new QWidget;
    auto* pageLayout = new QVBoxLayout(page);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    pageLayout->setSpacing(0);
    buildToolbar(pageLayout);

    m_scroll = new QScrollArea;
    m_scroll->setObjectName(QStringLiteral("dashboardScroll"));
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* column = new QWidget;
    column->setObjectName(QStringLiteral("dashboardColumn"));
    column->setAutoFillBackground(true);
    // A plain background: when the column grows with a card, only what it newly covers is
    // painted, not the cards above (a card the layout moves repaints by itself).
    column->setAttribute(Qt::WA_StaticContents);
    QPalette pal = column->palette();
    pal.setColor(QPalette::Window, groupedBackground(palette()));
    column->setPalette(pal);
    m_column = new QVBoxLayout(column);
    m_column->setContentsMargins(16, 16, 16, 16);
    m_column->setSpacing(20);
    // The column is never squeezed below what its cards need: it scrolls instead.
    m_column->setSizeConstraint(QLayout::SetMinimumSize);
    // The top cards are built by the first passes, one a pass, like the cards below them.
    m_topCardsToBuild = {QStringLiteral("DontForgetCard"), QStringLiteral("CommandCenterSection")};
    m_column->addStretch();
    m_scroll->setWidget(column);
    pageLayout->addWidget(m_scroll, 1);
    m_stack->addWidget(page);

    const auto redraw = [this] { scheduleRebuild(); };
    connect(&secretary, &SecretaryManager::changed, this, redraw);
    // Lists read after the window's first frame make the cards in view in the turn after
    // their arrival, not behind the work that frame released.
    connect(&secretary, &SecretaryManager::loadingChanged, this, [this] {
        QTimer::singleShot(0, this, [this] {
            if (buildsFirstCardsAtOnce() && ts::design::hasPaintedFirstFrame(this)) buildAllNow();
        });
    });
    connect(&secretary, &SecretaryManager::derivedListsChanged, this, redraw);
    connect(&sources, &DashboardSources::changed, this, redraw);
    connect(&display, &DisplaySettingsManager::changed, this, [this] {
        ++m_displayGeneration;  // every card is drawn anew at the new scale
        scheduleRebuild();
    });
    connect(m_model, &SecretaryDashboardModel::aiBriefingChanged, this, redraw);
    connect(m_model, &SecretaryDashboardModel::calendarEventsChanged, this, redraw);
    connect(m_model, &SecretaryDashboardModel::addedAttentionChanged, this, redraw);
    // The cards come a turn after the page's build (at start, after the window's first
    // frame): the page's own first paint is a turn of its own.
    scheduleRebuild();
    // The first AI briefing's context and request wait until the cards show the day.
    m_model->holdAIBriefing();
}

SecretaryDashboardView::~SecretaryDashboardView() { m_model->disappear(); }

void SecretaryDashboardView::buildToolbar(QVBoxLayout* page) {
    auto* bar = new QWidget;
    bar->setObjectName(QStringLiteral("dashboardToolbar"));
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(16, 10, 16, 6);
    row->setSpacing(12);
    auto* voice = iconButton(QStringLiteral("voiceAssistant"), QStringLiteral("waveform.circle.fill"), systemBlue(),
                             QStringLiteral("Voice Assistant"), 26);
    connect(voice, &QToolButton::clicked, this, &SecretaryDashboardView::showVoiceAssistant);
    auto* capture = iconButton(QStringLiteral("quickCapture"), QStringLiteral("mic.circle.fill"), systemIndigo(),
                               QStringLiteral("Quick Capture"), 26);
    connect(capture, &QToolButton::clicked, this, &SecretaryDashboardView::showQuickCapture);
    row->addWidget(voice);
    row->addWidget(capture);
    row->addStretch();
    auto* title = textLabel(QStringLiteral("Today"), TextStyle::title, QFont::Bold);
    title->setObjectName(QStringLiteral("dashboardTitle"));
    row->addWidget(title);
    row->addStretch();
    m_trailing = new QHBoxLayout;
    m_trailing->setSpacing(8);
    row->addLayout(m_trailing);

    auto* add = iconButton(QStringLiteral("addMenu"), QStringLiteral("plus.circle.fill"), brandPrimary(),
                           QStringLiteral("Add new item"), 26);
    add->setPopupMode(QToolButton::InstantPopup);
    auto* menu = new QMenu(add);
    menu->setObjectName(QStringLiteral("addMenuItems"));
    const auto entry = [this, menu](const QString& name, const QString& text, const QString& symbol,
                                    const QKeySequence& shortcut, void (SecretaryDashboardView::*slot)()) {
        // The window's File menu owns these keys, so they work anywhere in it; the entry names them.
        QAction* action = menu->addAction(symbolIcon(symbol, brandPrimary(), 16),
                                          literalText(text) + u'\t' + shortcut.toString(QKeySequence::NativeText));
        action->setObjectName(name);
        connect(action, &QAction::triggered, this, slot);
    };
    entry(QStringLiteral("newTask"), QStringLiteral("New Task"), QStringLiteral("checklist"),
          QKeySequence(QStringLiteral("Ctrl+Shift+T")), &SecretaryDashboardView::showAddTask);
    entry(QStringLiteral("newMeeting"), QStringLiteral("New Meeting"), QStringLiteral("calendar.badge.plus"),
          QKeySequence(QStringLiteral("Ctrl+Shift+M")), &SecretaryDashboardView::showAddMeeting);
    entry(QStringLiteral("newReminder"), QStringLiteral("New Reminder"), QStringLiteral("bell.badge.plus"),
          QKeySequence(QStringLiteral("Ctrl+Shift+R")), &SecretaryDashboardView::showAddReminder);
    entry(QStringLiteral("quickNote"), QStringLiteral("Quick Note"), QStringLiteral("note.text.badge.plus"),
          QKeySequence(QStringLiteral("Ctrl+Shift+N")), &SecretaryDashboardView::showAddNote);
    entry(QStringLiteral("draftEmail"), QStringLiteral("Draft Email"), QStringLiteral("envelope.badge.plus"),
          QKeySequence(QStringLiteral("Ctrl+Shift+E")), &SecretaryDashboardView::showEmailComposer);
    add->setMenu(menu);
    row->addWidget(add);
    page->addWidget(bar);
}

void SecretaryDashboardView::addTrailingToolbarWidget(QWidget* widget) { m_trailing->addWidget(widget); }

void SecretaryDashboardView::openLife() {
    m_router.setSelectedTab(TessalyTab::life);
    m_router.syncSectionFromTab();
}

bool SecretaryDashboardView::eventFilter(QObject* watched, QEvent* event) {
    if (m_paintPending && event->type() == QEvent::Paint && watchesPaint(watched)) {
        m_paintPending = false;
        unwatchPaint();
        if (std::exchange(m_paintAwaited, false))
            QTimer::singleShot(0, m_model, &SecretaryDashboardModel::releaseAIBriefing);
    }
    if (watched->objectName() == QStringLiteral("statLifeScore")) {
        const bool click =
            event->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton;
        const bool key =
            event->type() == QEvent::KeyPress && (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Return ||
                                                  static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space);
        if (click || key) {
            openLife();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void SecretaryDashboardView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Shown with the window, before its first frame, when the lists were read while the
    // window was built: every card is built now, in this pass, so that the first frame
    // shows the day; read by the window's first exposure, at that exposure. Otherwise the
    // cards come after that frame, a card a turn.
    if (m_cards.isEmpty() && !ts::design::hasPaintedFirstFrame(this)) {
        if (m_secretary.publishIfRead())
            buildAllNow();
        else
            ts::design::atFirstExposure(this, this, [this] {
                if (!m_cards.isEmpty() || !isVisible() || ts::design::hasPaintedFirstFrame(this) ||
                    !m_secretary.publishIfRead())
                    return;
                buildAllNow();
                // The column's new size reaches the scroll area in posted layout requests:
                // handled now, the frame shows the cards laid out.
                QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            });
    }
    // The first appearance (briefing, calendar, AI summary) starts after the window's first frame.
    m_model->willAppear();
    ts::design::afterFirstFrame(this, this, [this] {
        // On a turn of its own, after the page's build and first layout.
        QTimer::singleShot(0, this, [this] {
            if (!isVisible()) return;
            m_appearanceStarted = true;
            m_model->appear();
        });
    });
}

void SecretaryDashboardView::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    m_model->disappear();
    // Hidden before the paint the AI briefing waited for: the next appearance waits no more.
    m_paintPending = m_paintAwaited = false;
    unwatchPaint();
    if (!m_aiBriefingHeld) m_model->releaseAIBriefing();
}

void SecretaryDashboardView::buildAllNow() {
    // The briefing counts the lists in memory; what it and the lists' arrival scheduled is
    // this pass.
    m_secretary.makeDailyBriefing();
    m_rebuildPending = false;
    m_buildAll = true;
    // The column shows again once every card is in, so it is laid out once, not once a
    // card; its first paint is the pass's.
    QWidget* column = m_scroll->widget();
    column->hide();
    rebuild();
    column->show();
    m_buildAll = false;
    if (!m_cards.isEmpty() && !m_paintPending) {
        m_paintPending = true;
        for (QWidget* widget : watchedForPaint()) widget->installEventFilter(this);
    }
}

// The first cards of a shown page built from the lists read (in place of none, or of those
// built while they were read) come in one pass down to the view's bottom, as for the first
// frame: a card a turn, each with its own layout and paint, would show the day many turns
// later.
bool SecretaryDashboardView::buildsFirstCardsAtOnce() const {
    return !m_builtFromLists && isVisible() && !m_secretary.isLoading();
}

void SecretaryDashboardView::scheduleRebuild() {
    // Whatever asks for a pass, the cards in view may change in it.
    m_belowViewPending = false;
    if (m_rebuildPending) return;
    m_rebuildPending = true;
    // Not before the window's first frame (see the constructor).
    // Two turns on: the paint of what the last pass built (queued behind the events of the
    // turn that follows it) gets a turn of its own rather than sharing one with this pass;
    // after a card built below the fold, which paints nothing, the next turn.
    const auto pass = [this] {
        m_rebuildPending = false;
        if (buildsFirstCardsAtOnce())
            buildAllNow();
        else
            rebuild();
    };
    ts::design::afterPendingFirstFrame(this, [this, pass] {
        if (std::exchange(m_builtBelowFold, false))
            QTimer::singleShot(0, this, pass);
        else
            QTimer::singleShot(0, this, [this, pass] { QTimer::singleShot(0, this, pass); });
    });
}

namespace {

// What a card shows, as bytes to compare: the records it lists, in order. In the list's
// stored encoding (the tasks' and reminders' own take microseconds where JSON takes tens
// a record), or record by record as JSON when the list as a whole does not encode.
template <typename T>
QByteArray recordsContent(const QList<T>& records, int rows) {
    const QList<T> shown = records.mid(0, rows);
    if (std::optional<QByteArray> encoded = secretary::encodeList(shown)) return *std::move(encoded);
    QByteArray content;
    for (const T& record : shown) content += ts::json::encode(record).value_or(QByteArray()) + '\n';
    return content;
}

}  // namespace

void SecretaryDashboardView::rebuild() {
    if (!m_secretary.isLoading()) m_builtFromLists = true;
    struct Wanted {
        QString name;
        QByteArray content;
        std::function<QWidget*()> build;
    };
    // Each card's content: what it shows, the day its relative words are counted from,
    // and the display scale it is drawn at.
    const QByteArray common =
        QByteArray::number(m_displayGeneration) + '|' + QDate::currentDate().toString(Qt::ISODate).toLatin1() + '|';
    QList<Wanted> wanted;
    {
        QByteArray briefing = "loading";
        // The card shows the day, not the moment the briefing was made: a briefing made anew
        // that says the same keeps its card.
        if (const std::optional<DailyBriefing>& b = m_secretary.dailyBriefing())
            briefing = (QStringList{b->greeting, ts::Formatters::date(b->date, ts::DatePlace::heading),
                                    b->highlights.join(u'\n'), QString::number(b->tasksCount),
                                    QString::number(b->meetingsCount), QString::number(b->remindersCount),
                                    m_model->aiBriefing().value_or(QString())})
                           .join(u'\x1f')
                           .toUtf8();
        wanted.append({QStringLiteral("briefingCard"), common + briefing, [this] { return briefingCard(); }});
    }
    wanted.append({QStringLiteral("statisticsStrip"),
                   common + QByteArray::number(m_model->overdueCount()) + ',' +
                       QByteArray::number(m_model->dueChores()) + ',' + QByteArray::number(m_model->renewals()) + ',' +
                       QByteArray::number(m_model->lifeScore().value_or(-1)) + ',' +
                       QByteArray::number(m_display.zoomLevel()),
                   [this] { return statisticsStrip(); }});
    if (const QList<DashboardAttentionItem> items = m_sources.attentionItems(); !items.isEmpty()) {
        QStringList content{QString::number(items.size())};
        for (const DashboardAttentionItem& item : items.mid(0, kAttentionRows))
            content << item.id << item.title << item.detail << ts::rawValue(item.tab)
                    << QString::number(int(item.severity)) << item.suggestedTask.value_or(QString())
                    << (m_model->addedAttention().contains(item.id) ? QStringLiteral("added") : QString());
        wanted.append({QStringLiteral("attentionCard"), common + content.join(u'\x1f').toUtf8(),
                       [this] { return attentionCard(); }});
    }
    wanted.append(
        {QStringLiteral("planMyDay"), common, [this] {
             auto* plan = new QPushButton(symbolIcon(QStringLiteral("calendar.day.timeline.leading"), Qt::white, 18),
                                          QStringLiteral("Plan My Day"));
             plan->setObjectName(QStringLiteral("planMyDay"));
             plan->setFont(textStyleFont(TextStyle::headline));
             plan->setMinimumHeight(44);
             plan->setCursor(Qt::PointingHandCursor);
             plan->setStyleSheet(QStringLiteral("QPushButton#planMyDay { background: %1; color: white; border: none; "
                                                "border-radius: 10px; padding: 10px; } QPushButton#planMyDay:pressed { "
                                                "background: %2; }")
                                     .arg(brandPrimary().name(), brandPrimary().darker(115).name()));
             connect(plan, &QPushButton::clicked, this, &SecretaryDashboardView::showPlanMyDay);
             return plan;
         }});
    wanted.append({QStringLiteral("quickActions"), common, [this] { return quickActions(); }});
    if (const auto& events = m_model->calendarEvents(); !events.isEmpty()) {
        QStringList content;
        for (const ts::calendar::Event& event : events.mid(0, kCalendarRows))
            content << event.title << QString::number(event.startDate.toMSecsSinceEpoch());
        wanted.append({QStringLiteral("calendarCard"), common + content.join(u'\x1f').toUtf8(),
                       [this] { return calendarCard(); }});
    }
    if (const QList<Meeting>& meetings = m_secretary.todayMeetings(); !meetings.isEmpty())
        wanted.append({QStringLiteral("meetingsCard"), common + recordsContent(meetings, kMeetingRows),
                       [this] { return meetingsCard(); }});
    // Only the rows the card shows are made, not every pending task.
    if (const QList<SecretaryTask> tasks = m_secretary.pendingTasks(kTaskRows); !tasks.isEmpty())
        wanted.append(
            {QStringLiteral("tasksCard"), common + recordsContent(tasks, kTaskRows), [this] { return tasksCard(); }});
    if (const QList<SecretaryReminder>& reminders = m_secretary.upcomingReminders(); !reminders.isEmpty())
        wanted.append({QStringLiteral("remindersCard"), common + recordsContent(reminders, kReminderRows),
                       [this] { return remindersCard(); }});

    const int scrolled = m_scroll->verticalScrollBar() ? m_scroll->verticalScrollBar()->value() : 0;
    bool changed = false;
    bool deferred = false;
    QWidget* built = nullptr;
    // A pass that builds every card stops at the view's bottom, as the cards' sizes tell it:
    // what lies below is not seen in the frame it is built for, and comes a card a turn.
    // Before the window's first layout the view is not at its size yet: it reaches from where
    // the window's layout put its top (below the toolbar, or the window's top before any
    // layout) to the window's bottom.
    const int viewTop = m_scroll->viewport()->mapTo(window(), QPoint(0, 0)).y();
    const int viewBottom = window()->height() - std::clamp(viewTop, 0, window()->height());
    int filled = m_column->contentsMargins().top();
    const auto fill = [&](const QWidget* card) { filled += card->sizeHint().height() + m_column->spacing(); };
    const auto belowView = [&] { return m_buildAll && viewBottom > 0 && filled >= viewBottom; };
    // A top card still to come is this pass's card; the others wait for the next passes.
    while (!m_topCardsToBuild.isEmpty() && (!built || m_buildAll)) {
        const ViewFactory factory = factories().value(m_topCardsToBuild.takeFirst());
        if (QWidget* top = factory ? factory(nullptr, {}) : nullptr) {
            m_column->insertWidget(int(m_topCards.size()), top);
            top->show();
            m_topCards << top;
            built = top;
            changed = true;
        }
    }
    if (m_buildAll)
        for (const QWidget* top : std::as_const(m_topCards)) fill(top);
    // The passes that follow such a build leave only cards below the view, unless something
    // asked for a pass meanwhile (which clears this).
    const bool belowViewBefore = m_belowViewPending;
    bool goneOnScreen = false;  // a card taken out where it could be seen
    QList<Card> kept;
    for (const Wanted& w : wanted) {
        const auto same = std::find_if(m_cards.begin(), m_cards.end(), [&](const Card& c) {
            return c.widget && c.name == w.name && c.content == w.content;
        });
        if (same != m_cards.end()) {
            kept.append(*same);
            m_cards.erase(same);
            continue;
        }
        // One card a turn of the event loop, top first, so that no turn builds, lays out
        // and paints the whole column; the card it replaces stays until its turn, marked
        // to be built anew.
        const bool below = belowView();
        if ((changed && !m_buildAll) || below) {
            deferred = true;
            const auto old = std::find_if(m_cards.begin(), m_cards.end(),
                                          [&](const Card& c) { return c.widget && c.name == w.name; });
            if (old != m_cards.end()) {
                kept.append({old->name, QByteArray(), old->widget});
                m_cards.erase(old);
            }
            continue;
        }
        QWidget* widget = w.build();
        built = widget;
        // Cards keep their height; the column scrolls instead.
        widget->setSizePolicy(widget->sizePolicy().horizontalPolicy(), QSizePolicy::Minimum);
        kept.append({w.name, w.content, widget});
        changed = true;
        if (m_buildAll) fill(widget);
    }
    for (const Card& gone : std::as_const(m_cards)) {
        if (!gone.widget) continue;
        goneOnScreen = goneOnScreen || !gone.widget->visibleRegion().isEmpty();
        gone.widget->hide();
        gone.widget->deleteLater();
        changed = true;
    }
    int at = int(m_topCards.size());
    for (const Card& card : std::as_const(kept)) {
        if (m_column->indexOf(card.widget) != at) {
            m_column->removeWidget(card.widget);
            m_column->insertWidget(at, card.widget);
            card.widget->show();
        }
        ++at;
    }
    m_cards = kept;
    // Whether the card built comes after one that reaches past the bottom of the view (as
    // the last layout placed it).
    if (built && isVisible()) {
        const int index = m_column->indexOf(built);
        const QWidget* above = index > 0 ? m_column->itemAt(index - 1)->widget() : nullptr;
        m_builtBelowFold = above && above->geometry().bottom() >= scrolled + m_scroll->viewport()->height();
    }
    if (changed) QTimer::singleShot(0, this, [this, scrolled] { m_scroll->verticalScrollBar()->setValue(scrolled); });
    // The next pass reads the stores again, so a change meanwhile is built once, as it is then.
    if (deferred || !m_topCardsToBuild.isEmpty()) {
        scheduleRebuild();
        m_belowViewPending = m_buildAll || belowViewBefore;
    }
    // What changed on screen is painted in the window's next paint pass, which may come after
    // several passes here. The column paints only what it newly covers when it grows, so a
    // card built in place paints by itself: the first paint of the column or of any card
    // tells that the pass has come.
    if (isVisible() && (goneOnScreen || (built && !built->visibleRegion().isEmpty()))) m_paintPending = true;
    if (m_paintPending)
        for (QWidget* widget : watchedForPaint()) widget->installEventFilter(this);
    // Not before the appearance has made the day's briefing (cards built before the window's
    // first frame show one made for them): its pass releases.
    if (m_aiBriefingHeld && m_appearanceStarted && showsContent() && !m_rebuildPending) {
        m_aiBriefingHeld = false;
        // After the paint of what the passes changed on screen.
        if (m_paintPending)
            m_paintAwaited = true;
        else
            m_model->releaseAIBriefing();
    }
    Q_EMIT cardsBuilt();
}

QList<QWidget*> SecretaryDashboardView::watchedForPaint() const { return cards() << m_scroll->widget(); }

bool SecretaryDashboardView::watchesPaint(QObject* watched) const {
    const auto* widget = qobject_cast<QWidget*>(watched);
    return widget && watchedForPaint().contains(widget);
}

void SecretaryDashboardView::unwatchPaint() {
    for (QWidget* widget : watchedForPaint()) widget->removeEventFilter(this);
}

bool SecretaryDashboardView::showsContent() const {
    return !m_secretary.isLoading() && m_secretary.dailyBriefing() && (!m_rebuildPending || m_belowViewPending) &&
           !m_cards.isEmpty();
}

QList<QWidget*> SecretaryDashboardView::cards() const {
    QList<QWidget*> widgets;
    for (const Card& card : m_cards)
        if (card.widget) widgets << card.widget;
    return widgets;
}

QWidget* SecretaryDashboardView::card(const QString& name, int spacing, QVBoxLayout** body) {
    auto* frame = new TSCard(16);
    frame->setObjectName(name);
    *body = new QVBoxLayout(frame);
    (*body)->setContentsMargins(0, 0, 0, 0);
    (*body)->setSpacing(spacing);
    return frame;
}

QHBoxLayout* SecretaryDashboardView::cardHeader(const QString& title, std::function<void()> seeAll) {
    auto* header = new QHBoxLayout;
    header->addWidget(textLabel(title, TextStyle::headline, QFont::DemiBold));
    header->addStretch();
    if (seeAll) {
        auto* link = new QPushButton(QStringLiteral("See All"));
        link->setObjectName(QStringLiteral("seeAll"));
        link->setFlat(true);
        link->setCursor(Qt::PointingHandCursor);
        link->setFont(textStyleFont(TextStyle::subheadline));
        link->setAccessibleName(QStringLiteral("See All ") + title);
        setTextColor(link, brandPrimary());
        connect(link, &QPushButton::clicked, this, std::move(seeAll));
        header->addWidget(link);
    }
    return header;
}

QWidget* SecretaryDashboardView::briefingCard() {
    QVBoxLayout* body = nullptr;
    QWidget* frame = card(QStringLiteral("briefingCard"), 12, &body);
    const std::optional<DailyBriefing>& briefing = m_secretary.dailyBriefing();
    if (!briefing) {
        auto* row = new QHBoxLayout;
        auto* spinner = new QProgressBar;
        spinner->setRange(0, 0);
        spinner->setTextVisible(false);
        spinner->setMaximumWidth(60);
        row->addWidget(spinner);
        auto* loading = textLabel(QStringLiteral("Loading briefing..."), TextStyle::body);
        loading->setObjectName(QStringLiteral("briefingLoading"));
        setTextColor(loading, secondaryLabel(palette()));
        row->addWidget(loading, 1);
        body->addLayout(row);
        return frame;
    }
    auto* header = new QHBoxLayout;
    auto* titles = new QVBoxLayout;
    titles->setSpacing(4);
    auto* greeting = textLabel(briefing->greeting, TextStyle::title2, QFont::Bold);
    greeting->setObjectName(QStringLiteral("briefingGreeting"));
    auto* date = textLabel(ts::Formatters::date(briefing->date, ts::DatePlace::heading), TextStyle::subheadline);
    date->setObjectName(QStringLiteral("briefingDate"));
    setTextColor(date, secondaryLabel(palette()));
    titles->addWidget(greeting);
    titles->addWidget(date);
    header->addLayout(titles);
    header->addStretch();
    auto* sun = new SymbolLabel(QStringLiteral("sun.max.fill"));
    sun->setPointSize(30);
    sun->setColor(systemYellow());
    header->addWidget(sun);
    body->addLayout(header);
    auto* divider = new QFrame;
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Plain);
    setTextColor(divider, secondaryLabel(palette()).lighter(150));
    body->addWidget(divider);

    if (const std::optional<QString>& ai = m_model->aiBriefing()) {
        auto* row = new QHBoxLayout;
        row->setSpacing(8);
        auto* mark = new SymbolLabel(QStringLiteral("apple.intelligence"));
        mark->setColor(systemIndigo());
        row->addWidget(mark, 0, Qt::AlignTop);
        auto* text = new ts::design::TextLabel(secretary::inlineMarkdownHtml(*ai));
        text->setObjectName(QStringLiteral("aiBriefing"));
        text->setTextFormat(Qt::RichText);
        text->setWordWrap(true);
        text->setFont(textStyleFont(TextStyle::subheadline));
        text->setOpenExternalLinks(false);
        text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard |
                                      Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
        connect(text, &QLabel::linkActivated, this, [](const QString& link) {
            const QUrl url(link);
            if (secretary::isOpenableLink(url)) QDesktopServices::openUrl(url);
        });
        row->addWidget(text, 1);
        body->addLayout(row);

        auto* actions = new QHBoxLayout;
        actions->setSpacing(8);
        const QString aiText = *ai;
        auto* copy =
            new QPushButton(symbolIcon(QStringLiteral("doc.on.doc"), brandPrimary(), 14), QStringLiteral("Copy"));
        copy->setObjectName(QStringLiteral("copyBriefing"));
        copy->setFlat(true);
        connect(copy, &QPushButton::clicked, this, [aiText] { copyToPasteboard(aiText); });
        auto* remove = new QPushButton(symbolIcon(QStringLiteral("trash"), systemRed(), 14), QStringLiteral("Delete"));
        remove->setObjectName(QStringLiteral("deleteBriefing"));
        remove->setFlat(true);
        connect(remove, &QPushButton::clicked, m_model, &SecretaryDashboardModel::deleteAIBriefing);
        actions->addWidget(copy);
        actions->addWidget(remove);
        actions->addStretch();
        body->addLayout(actions);
    }
    for (const QString& line : briefing->highlights) body->addWidget(briefingHighlight(line));
    auto* stats = new QHBoxLayout;
    stats->setContentsMargins(0, 8, 0, 0);
    stats->setSpacing(20);
    stats->addWidget(new BriefingStatBadge(briefing->tasksCount, QStringLiteral("Tasks"), QStringLiteral("checklist"),
                                           systemBlue()));
    stats->addWidget(new BriefingStatBadge(briefing->meetingsCount, QStringLiteral("Meetings"),
                                           QStringLiteral("calendar"), systemPurple()));
    stats->addWidget(new BriefingStatBadge(briefing->remindersCount, QStringLiteral("Reminders"),
                                           QStringLiteral("bell"), systemOrange()));
    stats->addStretch();
    body->addLayout(stats);
    return frame;
}

QWidget* SecretaryDashboardView::statisticsStrip() {
    auto* strip = new QScrollArea;
    strip->setObjectName(QStringLiteral("statisticsStrip"));
    strip->setFrameShape(QFrame::NoFrame);
    strip->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    strip->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    strip->setWidgetResizable(true);
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 4, 0, 8);
    layout->setSpacing(int(std::lround(12 * m_display.zoomLevel())));
    // A figure with nothing behind it shows as a dash, never as a number.
    const auto stat = [&](const QString& name, std::optional<int> value, const QString& label, const QString& icon,
                          const QColor& color) {
        auto* c = new TSStatCard(value ? QString::number(*value) : QStringLiteral("—"), label, icon, color, m_display);
        c->setObjectName(name);
        layout->addWidget(c);
        return c;
    };
    stat(QStringLiteral("statOverdue"), m_model->overdueCount(), QStringLiteral("Overdue"),
         QStringLiteral("exclamationmark.circle"), systemRed());
    stat(QStringLiteral("statChores"), m_model->dueChores(), QStringLiteral("Chores Due"),
         QStringLiteral("person.3.sequence"), systemPurple());
    stat(QStringLiteral("statRenewals"), m_model->renewals(), QStringLiteral("Renewals"),
         QStringLiteral("calendar.badge.exclamationmark"), systemOrange());
    // The life score opens the Life area (click, Return or Space).
    auto* life = stat(QStringLiteral("statLifeScore"), m_model->lifeScore(), QStringLiteral("Life Score"),
                      QStringLiteral("heart.text.square"), systemPink());
    life->setCursor(Qt::PointingHandCursor);
    life->setFocusPolicy(Qt::StrongFocus);
    life->setAccessibleName(QStringLiteral("Life Score"));
    life->installEventFilter(this);
    layout->addStretch();
    strip->setWidget(row);
    strip->setMinimumHeight(row->sizeHint().height());
    return strip;
}

QWidget* SecretaryDashboardView::attentionCard() {
    const QList<DashboardAttentionItem> items = m_sources.attentionItems();
    QVBoxLayout* body = nullptr;
    QWidget* frame = card(QStringLiteral("attentionCard"), 12, &body);
    auto* header = new QHBoxLayout;
    header->addWidget(textLabel(QStringLiteral("Needs Your Attention"), TextStyle::headline, QFont::DemiBold));
    header->addStretch();
    auto* count = textLabel(QString::number(items.size()), TextStyle::caption, QFont::Bold);
    count->setObjectName(QStringLiteral("attentionCount"));
    setTextColor(count, secondaryLabel(palette()));
    header->addWidget(count);
    body->addLayout(header);
    for (const DashboardAttentionItem& item : items.mid(0, kAttentionRows)) {
        auto* row = new QHBoxLayout;
        row->setSpacing(10);
        const auto [symbol, area] = areaOf(item.tab);
        auto* mark = new SymbolLabel(symbol);
        mark->setColor(item.severity == AttentionSeverity::urgent ? systemRed() : systemOrange());
        mark->setFixedWidth(22);
        row->addWidget(mark, 0, Qt::AlignTop);
        auto* open = new QPushButton;
        open->setObjectName(QStringLiteral("attentionItem"));
        open->setFlat(true);
        open->setCursor(Qt::PointingHandCursor);
        open->setAccessibleName(item.title);
        auto* texts = new QVBoxLayout(open);
        texts->setContentsMargins(0, 0, 0, 0);
        texts->setSpacing(2);
        auto* title = textLabel(item.title, TextStyle::subheadline, QFont::Medium);
        title->setWordWrap(true);
        auto* caption = textLabel(area + QStringLiteral(" \u00B7 ") + item.detail, TextStyle::caption);
        caption->setWordWrap(true);
        setTextColor(caption, secondaryLabel(palette()));
        texts->addWidget(title);
        texts->addWidget(caption);
        open->setMinimumHeight(title->sizeHint().height() + caption->sizeHint().height() + 4);
        connect(open, &QPushButton::clicked, this, [this, tab = item.tab] {
            m_router.setSelectedTab(tab);
            m_router.syncSectionFromTab();
        });
        row->addWidget(open, 1);
        if (item.suggestedTask) {
            const bool added = m_model->addedAttention().contains(item.id);
            auto* add = iconButton(QStringLiteral("addAttentionTask"),
                                   added ? QStringLiteral("checkmark.circle.fill") : QStringLiteral("plus.circle"),
                                   added ? systemGreen() : brandPrimary(),
                                   QStringLiteral("Add task: ") + *item.suggestedTask, 20);
            add->setEnabled(!added);
            connect(add, &QToolButton::clicked, this, [this, item] { m_model->addSuggestedTask(item); });
            row->addWidget(add, 0, Qt::AlignTop);
        }
        body->addLayout(row);
    }
    return frame;
}

QWidget* SecretaryDashboardView::quickActions() {
    auto* grid = new QWidget;
    grid->setObjectName(QStringLiteral("quickActions"));
    auto* layout = new QGridLayout(grid);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setHorizontalSpacing(12);
    layout->setVerticalSpacing(12);
    struct Tile {
        QString title, symbol;
        QColor color;
        void (SecretaryDashboardView::*action)();
    };
    const QList<Tile> tiles{
        {QStringLiteral("Tasks"), QStringLiteral("checklist"), systemBlue(), &SecretaryDashboardView::showAddTask},
        {QStringLiteral("Meetings"), QStringLiteral("calendar"), systemPurple(),
         &SecretaryDashboardView::showAddMeeting},
        {QStringLiteral("Reminders"), QStringLiteral("bell"), systemOrange(), &SecretaryDashboardView::showAddReminder},
        {QStringLiteral("Notes"), QStringLiteral("note.text"), systemGreen(), &SecretaryDashboardView::showAddNote},
        {QStringLiteral("Email"), QStringLiteral("envelope"), systemIndigo(),
         &SecretaryDashboardView::showEmailComposer},
        {QStringLiteral("Capture"), QStringLiteral("viewfinder"), systemTeal(), &SecretaryDashboardView::showCapture},
    };
    for (int i = 0; i < tiles.size(); ++i) {
        const Tile& t = tiles[i];
        auto* button =
            new SecretaryActionButton(t.symbol, t.title, t.color, [this, action = t.action] { (this->*action)(); });
        button->setObjectName(QStringLiteral("quickAction.") + t.title);
        layout->addWidget(button, i / 3, i % 3);
    }
    for (int c = 0; c < 3; ++c) layout->setColumnStretch(c, 1);
    return grid;
}

QWidget* SecretaryDashboardView::calendarCard() {
    QVBoxLayout* body = nullptr;
    QWidget* frame = card(QStringLiteral("calendarCard"), 10, &body);
    auto* header = new QHBoxLayout;
    header->setSpacing(6);
    auto* mark = new SymbolLabel(QStringLiteral("calendar"));
    mark->setColor(brandPrimary());
    header->addWidget(mark);
    header->addWidget(textLabel(QStringLiteral("Device Calendar"), TextStyle::headline, QFont::DemiBold));
    header->addStretch();
    body->addLayout(header);
    for (const ts::calendar::Event& event : m_model->calendarEvents().mid(0, kCalendarRows)) {
        auto* row = new QHBoxLayout;
        auto* time = textLabel(ts::Formatters::time(event.startDate, ts::TimeStyle::Short), TextStyle::caption);
        time->setFixedWidth(62);
        setTextColor(time, secondaryLabel(palette()));
        auto* title = textLabel(event.title.isEmpty() ? QStringLiteral("Event") : event.title, TextStyle::subheadline);
        title->setObjectName(QStringLiteral("calendarEvent"));
        row->addWidget(time);
        row->addWidget(title, 1);
        body->addLayout(row);
    }
    return frame;
}

QWidget* SecretaryDashboardView::meetingsCard() {
    QVBoxLayout* body = nullptr;
    QWidget* frame = card(QStringLiteral("meetingsCard"), 12, &body);
    body->addLayout(cardHeader(QStringLiteral("Today's Meetings"),
                               [this] { push(new MeetingsListView(m_secretary), QStringLiteral("Meetings")); }));
    for (const Meeting& meeting : m_secretary.todayMeetings().mid(0, kMeetingRows)) {
        auto* row = new QHBoxLayout;
        auto* meetingRow = new MeetingRowView(meeting);
        meetingRow->setMinimumHeight(meetingRow->sizeHint().height());
        row->addWidget(meetingRow, 1);
        const auto button = [&](const QString& name, const QString& symbol, const QColor& color, const QString& label,
                                void (SecretaryDashboardView::*action)(const Meeting&)) {
            auto* b = new QPushButton(symbolIcon(symbol, color, 16), QString());
            b->setObjectName(name);
            b->setToolTip(label + meeting.title);
            b->setAccessibleName(b->toolTip());
            connect(b, &QPushButton::clicked, this, [this, meeting, action] { (this->*action)(meeting); });
            return b;
        };
        auto* prep = button(QStringLiteral("prepareMeeting"), QStringLiteral("sparkles"), brandPrimary(),
                            QStringLiteral("Prepare for "), &SecretaryDashboardView::prepare);
        auto* rec = button(QStringLiteral("recordMeeting"), QStringLiteral("record.circle"), systemRed(),
                           QStringLiteral("Record "), &SecretaryDashboardView::record);
        row->addWidget(prep);
        row->addWidget(rec);
        // The same two actions from the row's context menu.
        const auto menuAction = [&](const QString& name, const QString& text, QPushButton* button) {
            auto* action = new QAction(text, meetingRow);
            action->setObjectName(name);
            connect(action, &QAction::triggered, button, &QPushButton::click);
            meetingRow->addAction(action);
        };
        menuAction(QStringLiteral("prepareMeetingAction"), QStringLiteral("Prepare…"), prep);
        menuAction(QStringLiteral("recordMeetingAction"), QStringLiteral("Record…"), rec);
        meetingRow->setContextMenuPolicy(Qt::ActionsContextMenu);
        body->addLayout(row);
    }
    return frame;
}

QWidget* SecretaryDashboardView::tasksCard() {
    QVBoxLayout* body = nullptr;
    QWidget* frame = card(QStringLiteral("tasksCard"), 12, &body);
    body->addLayout(cardHeader(QStringLiteral("Pending Tasks"),
                               [this] { push(new TasksListView(m_secretary), QStringLiteral("Tasks")); }));
    for (const SecretaryTask& task : m_secretary.pendingTasks(kTaskRows))
        body->addWidget(new TaskRowView(task, m_secretary));
    return frame;
}

QWidget* SecretaryDashboardView::remindersCard() {
    QVBoxLayout* body = nullptr;
    QWidget* frame = card(QStringLiteral("remindersCard"), 12, &body);
    body->addLayout(cardHeader(QStringLiteral("Upcoming Reminders"), [this] {
        push(new RemindersListView(m_secretary, ReminderSyncService::shared()), QStringLiteral("Reminders"));
    }));
    for (const SecretaryReminder& reminder : m_secretary.upcomingReminders().mid(0, kReminderRows))
        body->addWidget(new ReminderRowView(reminder));
    return frame;
}

// ---- presentation ----------------------------------------------------------------------------

void SecretaryDashboardView::present(QDialog* sheet) {
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    m_presented = sheet;
    sheet->open();
}

void SecretaryDashboardView::presentNamed(const QString& name, const QString& title, const Meeting* meeting) {
    if (const ViewFactory factory = factories().value(name)) {
        auto opened = std::make_shared<QPointer<QWidget>>();
        QWidget* view = factory(meeting, [opened] {
            if (*opened) (*opened)->close();
        });
        *opened = view;
        if (auto* dialog = qobject_cast<QDialog*>(view)) {
            dialog->setParent(this, dialog->windowFlags() | Qt::Dialog);
            present(dialog);
            return;
        }
        if (view) {
            push(view, title);
            return;
        }
    }
    present(standIn(name, title, this));
}

void SecretaryDashboardView::push(QWidget* screen, const QString& title) {
    if (m_pushedPage) back();
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("pushedPage"));
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(12, 8, 12, 0);
    auto* backButton =
        new QPushButton(symbolIcon(QStringLiteral("chevron.left"), brandPrimary(), 16), QStringLiteral("Today"));
    backButton->setObjectName(QStringLiteral("back"));
    backButton->setFlat(true);
    backButton->setShortcut(QKeySequence::Back);
    connect(backButton, &QPushButton::clicked, this, &SecretaryDashboardView::back);
    bar->addWidget(backButton);
    bar->addStretch();
    m_pushedTitle = textLabel(title, TextStyle::headline, QFont::DemiBold);
    bar->addWidget(m_pushedTitle);
    bar->addStretch();
    bar->addSpacing(backButton->sizeHint().width());
    layout->addLayout(bar);
    layout->addWidget(screen, 1);
    m_stack->addWidget(page);
    m_stack->setCurrentWidget(page);
    m_pushedPage = page;
    m_presented = screen;
}

void SecretaryDashboardView::back() {
    if (!m_pushedPage) return;
    m_stack->setCurrentIndex(0);
    m_stack->removeWidget(m_pushedPage);
    m_pushedPage->deleteLater();
    m_pushedPage = nullptr;
}

void SecretaryDashboardView::showAddTask() { present(new AddTaskView(m_secretary, this)); }
void SecretaryDashboardView::showAddMeeting() { present(new AddMeetingView(m_secretary, this)); }
void SecretaryDashboardView::showAddReminder() { present(new AddReminderView(m_secretary, this)); }
void SecretaryDashboardView::showAddNote() { present(new AddNoteView(m_secretary, this)); }
void SecretaryDashboardView::showEmailComposer() {
    present(new EmailComposerView(m_secretary, TSFileManager::shared(), this));
}
void SecretaryDashboardView::showPlanMyDay() {
    presentNamed(QStringLiteral("PlanMyDayView"), QStringLiteral("Plan My Day"));
}
void SecretaryDashboardView::showQuickCapture() {
    presentNamed(QStringLiteral("QuickCaptureView"), QStringLiteral("Quick Capture"));
}
void SecretaryDashboardView::showVoiceAssistant() {
    presentNamed(QStringLiteral("VoiceCommandView"), QStringLiteral("Voice Assistant"));
}
void SecretaryDashboardView::showCapture() { presentNamed(QStringLiteral("CaptureView"), QStringLiteral("Capture")); }
void SecretaryDashboardView::prepare(const Meeting& meeting) {
    presentNamed(QStringLiteral("MeetingPrepView"), QStringLiteral("Meeting Prep"), &meeting);
}
void SecretaryDashboardView::record(const Meeting& meeting) {
    presentNamed(QStringLiteral("MeetingRecordingView"), QStringLiteral("Record Meeting"), &meeting);
}

#include "moc_SecretaryDashboardView.cpp"
