/*
 * Shows a day plan, or a status page while there is none to show. Showing the dialog, or pressing
 * its one action button, starts generate() on the model; the model's changed signal then runs
 * refresh(), which picks the page and rebuilds the plan's rows. Adding a block to the calendar and
 * deleting the plan also go to the model and come back the same way. A registered link opens the
 * dialog modally over the window of the widget it was registered for.
 */
#include "Tessaly/Assistant/Screens/PlanMyDayView.h"

#include "System/Foundation/Formatters.h"
#include "Tessaly/AI/CorvaneAIClient.h"
#include "Tessaly/Assistant/PlanMyDay.h"
#include "Tessaly/Assistant/Screens/AISettingsOffer.h"
#include "Tessaly/Career/CareerManager.h"
#include "Tessaly/Career/Screens/GeneratedTextActions.h"
#include "Tessaly/Design/Screens/DesignWidgets.h"
#include "Tessaly/Design/UserProfile.h"
#include "Tessaly/Navigation/ScreenLinks.h"
#include "Tessaly/Secretary/CalendarManager.h"
#include "Tessaly/Secretary/SecretaryManager.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

using namespace ts::design;

// The profile is passed as a function, so the model can read it at the time it needs it rather
// than get a copy made now. The model comes before the view, which takes it by reference, and then
// becomes the view's child so that both are deleted together.
PlanMyDayView* PlanMyDayView::create(QWidget* parent) {
    auto* model = new PlanMyDayModel(CorvaneAIClient::shared(), SecretaryManager::shared(), CalendarManager::shared(),
                                     [] { return ProfileManager::shared().profile(); });
    model->useCareer(CareerManager::shared());
    auto* view = new PlanMyDayView(*model, parent);
    model->setParent(view);
    return view;
}

void registerPlanMyDayLink(QWidget* parent) {
    // The registered handler can outlive the widget. QPointer turns null when the widget is
    // deleted, and the link then does nothing.
    QPointer<QWidget> guard(parent);
    ts::app::registerScreenLink(QStringLiteral("plan-my-day"), [guard](const QUrl&) {
        if (!guard) return;
        // Each opening gets a new view and model. The unique_ptr deletes them when exec() returns,
        // so closed dialogs do not pile up as children of the window.
        std::unique_ptr<PlanMyDayView> view(PlanMyDayView::create(guard->window()));
        view->exec();
    });
}

PlanMyDayView::PlanMyDayView(PlanMyDayModel& model, QWidget* parent) : QDialog(parent), m_model(model) {
    setObjectName(QStringLiteral("PlanMyDayView"));
    setWindowTitle(QStringLiteral("Plan My Day"));
    resize(560, 680);
    auto* column = new QVBoxLayout(this);
    m_status = new QWidget;
    auto* status = new QVBoxLayout(m_status);
    status->addStretch();
    m_statusTitle = plainTextLabel(QString(), TextStyle::title3, QFont::Bold);
    m_statusTitle->setObjectName(QStringLiteral("statusTitle"));
    m_statusTitle->setAlignment(Qt::AlignCenter);
    m_statusText = plainTextLabel(QString(), TextStyle::subheadline);
    m_statusText->setAlignment(Qt::AlignCenter);
    m_action = new QPushButton;
    m_action->setObjectName(QStringLiteral("createPlan"));
    // One button serves as both Create Plan and Try Again; refresh() changes its text, and the
    // click does the same in both cases.
    connect(m_action, &QPushButton::clicked, this, [this] { QCoro::connect(m_model.generate(), this, [] {}); });
    status->addWidget(m_statusTitle);
    status->addWidget(m_statusText);
    status->addWidget(m_action, 0, Qt::AlignHCenter);
    m_openSettings = openAISettingsButton(this);
    status->addWidget(m_openSettings, 0, Qt::AlignHCenter);
    status->addStretch();
    column->addWidget(m_status, 1);

    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    m_plan = new QWidget;
    m_rows = new QVBoxLayout(m_plan);
    scroll->setWidget(m_plan);
    column->addWidget(scroll, 1);
    // The scroll area has no member of its own, so refresh() finds it through this property.
    // Hiding m_plan alone would leave an empty scroll area taking up space.
    m_plan->setProperty("scroll", QVariant::fromValue<QObject*>(scroll));

    auto* done = new QPushButton(QStringLiteral("Done"));
    done->setObjectName(QStringLiteral("done"));
    connect(done, &QPushButton::clicked, this, &QDialog::accept);
    column->addWidget(done, 0, Qt::AlignRight);
    connect(&model, &PlanMyDayModel::changed, this, &PlanMyDayView::refresh);
    refresh();
}

void PlanMyDayView::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The model's state decides, not a first-show flag. An existing plan is kept, a failed attempt
    // waits for Try Again and a running one is not doubled. After a plan has been deleted, showing
    // the dialog again creates a new one.
    if (!m_model.plan() && !m_model.error() && !m_model.isLoading()) QCoro::connect(m_model.generate(), this, [] {});
}

void PlanMyDayView::refresh() {
    // The property holds a QObject pointer, so it is read as that type and then cast to a widget.
    auto* scroll = qobject_cast<QWidget*>(m_plan->property("scroll").value<QObject*>());
    // While a new plan is being made, an old one is not shown.
    const bool showPlan = !m_model.isLoading() && m_model.plan();
    m_status->setVisible(!showPlan);
    if (scroll) scroll->setVisible(showPlan);
    m_openSettings->setVisible(!m_model.isLoading() && !showPlan && m_model.error() && m_model.errorNeedsAISettings());
    if (m_model.isLoading()) {
        m_statusTitle->setText(QStringLiteral("Planning your day…"));
        m_statusText->setText(QStringLiteral("Tessaly checks tasks, meetings, interviews, and your calendar."));
        // Hidden while loading, so the button cannot start a second run.
        m_action->hide();
    } else if (!showPlan && m_model.error()) {
        m_statusTitle->setText(QStringLiteral("Couldn't Plan Your Day"));
        m_statusText->setText(*m_model.error());
        m_action->setText(QStringLiteral("Try Again"));
        m_action->show();
    } else if (!showPlan) {
        m_statusTitle->setText(QStringLiteral("Plan My Day"));
        m_statusText->setText(
            QStringLiteral("Create a realistic schedule around meetings, priorities, overdue work, and buffers."));
        m_action->setText(QStringLiteral("Create Plan"));
        m_action->show();
    }
    // Later: the bar whose Delete is being handled is among these rows.
    ts::design::clearLayout(m_rows);
    if (!showPlan) return;
    // Refers to the plan inside the model and is meant for this build only; handlers that run
    // later must not capture it.
    const AIDayPlan& plan = *m_model.plan();
    m_rows->addWidget(plainTextLabel(QStringLiteral("Overview"), TextStyle::caption, QFont::Bold));
    m_rows->addWidget(plainTextLabel(plan.overview, TextStyle::body));
    m_rows->addWidget(plainTextLabel(QStringLiteral("Priorities"), TextStyle::caption, QFont::Bold));
    // Numbers start at 1. The number is filled in before the text is appended, so a "%1" within a
    // priority stays as written.
    for (qsizetype i = 0; i < plan.priorities.size(); ++i)
        m_rows->addWidget(plainTextLabel(QStringLiteral("%1. ").arg(i + 1) + plan.priorities[i], TextStyle::body));
    m_rows->addWidget(plainTextLabel(QStringLiteral("Plan"), TextStyle::caption, QFont::Bold));
    for (const AITimeBlock& block : plan.blocks) {
        auto* row = new QWidget;
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 2, 0, 2);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        texts->addWidget(
            plainTextLabel(plan_my_day::blockTimes(block, QDateTime::currentDateTimeUtc()), TextStyle::caption));
        texts->addWidget(plainTextLabel(block.title, TextStyle::subheadline, QFont::Medium));
        auto* category = plainTextLabel(block.category, TextStyle::caption2);
        QPalette p = category->palette();
        // The tint's name is resolved against the label's own palette.
        p.setColor(QPalette::WindowText, namedColor(plan_my_day::categoryTint(block.category), p));
        category->setPalette(p);
        texts->addWidget(category);
        line->addLayout(texts, 1);
        // The comparison is exact, capital letter included: a block of category "Meeting" gets no
        // calendar button, every other spelling does.
        if (block.category != u"Meeting") {
            auto* add = new QToolButton;
            add->setObjectName(QStringLiteral("addBlock"));
            add->setAutoRaise(true);
            // Read once, when the row is built. A block added later gets its check mark and
            // disabled button at the next refresh().
            const bool added = m_model.isAdded(block);
            add->setIcon(
                symbolIcon(added ? QStringLiteral("checkmark.circle.fill") : QStringLiteral("calendar.badge.plus"),
                           brandPrimary(), 20));
            add->setEnabled(!added);
            // The button has only an icon, so the name tells a screen reader which block it adds;
            // the tooltip repeats it for the mouse.
            add->setAccessibleName(QStringLiteral("Add ") + block.title + QStringLiteral(" to calendar"));
            add->setToolTip(add->accessibleName());
            // The block is captured by value because the plan it came from may be replaced or
            // deleted before the click.
            connect(add, &QToolButton::clicked, this,
                    [this, block] { QCoro::connect(m_model.addToCalendar(block), this, [] {}); });
            line->addWidget(add, 0, Qt::AlignTop);
        }
        m_rows->addWidget(row);
    }
    // The whole section, heading included, is left out when there are no warnings.
    if (!plan.warnings.isEmpty()) {
        m_rows->addWidget(plainTextLabel(QStringLiteral("Needs attention"), TextStyle::caption, QFont::Bold));
        for (const QString& w : plan.warnings) {
            auto* l = plainTextLabel(QStringLiteral("⚠ ") + w, TextStyle::body);
            QPalette p = l->palette();
            p.setColor(QPalette::WindowText, systemOrange());
            l->setPalette(p);
            m_rows->addWidget(l);
        }
    }
    m_rows->addSpacing(12);
    // The bar gets the plan as plain text, a title with today's date and a delete action that goes
    // to the model.
    m_rows->addWidget(new GeneratedTextActions(
        plan.plainText(),
        QStringLiteral("Day Plan — ") + ts::Formatters::date(QDateTime::currentDateTimeUtc(), ts::DatePlace::row),
        [this] { m_model.deletePlan(); }));
    // Takes up the spare height, so a short plan stays at the top.
    m_rows->addStretch();
}

#include "moc_PlanMyDayView.cpp"
