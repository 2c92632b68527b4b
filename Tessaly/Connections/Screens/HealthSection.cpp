/*
 * Builds the widgets for the unavailable, connected and not-connected states once, then shows the
 * one that fits the health service. The service's change signal leads to refresh, which picks the
 * state and rewrites the texts from the service's current values. Connecting and syncing start
 * coroutines and ignore their completion, so what they achieve becomes visible through that
 * signal. The service is held by reference and must outlive the section.
 */
#include "Tessaly/Connections/Screens/HealthSection.h"

#include "System/Foundation/Formatters.h"
#include "Tessaly/Connections/Screens/AddEmailAccountSheet.h"
#include "Tessaly/Connections/Screens/ConnectedAppsView.h"
#include "Tessaly/Design/Screens/DesignWidgets.h"
#include "Tessaly/Life/HealthDataService.h"

#include <QCoro/QCoroTask>
#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

using namespace ts::design;

namespace {

// The label starts empty and without a parent; refresh fills it, and the layout it is added to
// gives it an owner.
QLabel* healthCaption(const QString& name) {
    QLabel* label = plainTextLabel({}, TextStyle::caption);
    label->setObjectName(name);
    label->setForegroundRole(QPalette::PlaceholderText);
    return label;
}

// The pointer is copied into the coroutine frame, so the service has to stay alive until the
// awaited task ends.
QCoro::Task<> connectHealthData(HealthDataService* health) {
    QCoro::Task<> connecting = health->connect();
    co_await std::move(connecting);
}

QCoro::Task<> syncHealthData(HealthDataService* health) {
    QCoro::Task<> syncing = health->sync(true);
    co_await std::move(syncing);
}

}  // namespace

// Joins just the parts that have a value, so no separator leads or trails. An average of 8432.9,
// 95.7 workout minutes and no sync date give "8,432 steps/day · 95 workout min this week" where
// commas group digits; with no values the line is empty.
QString AppleHealthSection::summaryLine(std::optional<double> averageSteps, bool hasWorkouts, double workoutMinutes,
                                        const std::optional<QDateTime>& lastSync, const QDateTime& now,
                                        const QString& locale) {
    QStringList parts;
    // Infinite and NaN averages are left out; others are cut to whole steps, not rounded up.
    if (averageSteps && std::isfinite(*averageSteps))
        parts << ts::Formatters::decimal(std::trunc(*averageSteps), 0, locale) + QStringLiteral(" steps/day");
    // Zero minutes are still shown when there are workouts. The finite check must come before the
    // cast, because converting NaN or infinity to qint64 is undefined.
    if (hasWorkouts && std::isfinite(workoutMinutes))
        parts << QString::number(qint64(std::trunc(workoutMinutes))) + QStringLiteral(" workout min this week");
    if (lastSync) parts << QStringLiteral("synced ") + ts::Formatters::relativeDate(*lastSync, now, locale);
    return parts.join(QStringLiteral(" · "));
}

// The second placeholder is the plural ending: 1 gives "1 night", 2 gives "2 nights". Zero and
// negative counts give an empty string, which refresh takes as the sign to hide the line.
QString AppleHealthSection::nightsLine(int nights) {
    if (nights < 1) return {};
    return QStringLiteral("Added %1 night%2 of sleep you hadn't logged.")
        .arg(nights)
        .arg(nights == 1 ? QString() : QStringLiteral("s"));
}

AppleHealthSection::AppleHealthSection(HealthDataService& health, QWidget* parent) : QWidget(parent), m_health(health) {
    setObjectName(QStringLiteral("healthSection"));
    // This layout is installed on the section, so widgets added to it become its children and are
    // freed with it.
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    QLabel* header = plainTextLabel(QStringLiteral("Health"), TextStyle::headline, QFont::DemiBold);
    header->setObjectName(QStringLiteral("healthHeader"));
    column->addWidget(header);

    // Unavailable: the reason, in the secondary colour.
    m_unavailable = new QWidget;
    m_unavailable->setObjectName(QStringLiteral("healthUnavailable"));
    auto* unavailable = new QHBoxLayout(m_unavailable);
    unavailable->setContentsMargins(0, 0, 0, 0);
    auto* slash = new SymbolLabel(QStringLiteral("heart.slash"));
    slash->setColor(secondaryLabel(palette()));
    unavailable->addWidget(slash);
    QLabel* reason = plainTextLabel(QStringLiteral("Health data isn't available on this computer."), TextStyle::body);
    reason->setForegroundRole(QPalette::PlaceholderText);
    unavailable->addWidget(reason, 1);
    column->addWidget(m_unavailable);

    // Connected: the summary row with its menu.
    m_connectedRow = new QWidget;
    m_connectedRow->setObjectName(QStringLiteral("healthConnected"));
    auto* row = new QHBoxLayout(m_connectedRow);
    row->setContentsMargins(0, 0, 0, 0);
    auto* heart = new SymbolLabel(QStringLiteral("heart.fill"));
    heart->setColor(systemPink());
    heart->setFixedWidth(24);
    row->addWidget(heart);
    auto* stack = new QVBoxLayout;
    stack->setSpacing(2);
    stack->addWidget(plainTextLabel(QStringLiteral("Health data"), TextStyle::subheadline, QFont::Medium));
    m_summary = healthCaption(QStringLiteral("healthSummary"));
    stack->addWidget(m_summary);
    // The stretch gives the text the spare width and keeps the options button at the trailing
    // edge.
    row->addLayout(stack, 1);
    m_menuButton = new QToolButton;
    m_menuButton->setObjectName(QStringLiteral("healthMenu"));
    m_menuButton->setIcon(symbolIcon(QStringLiteral("ellipsis.circle"), systemBlue()));
    m_menuButton->setAccessibleName(QStringLiteral("More options"));
    m_menuButton->setToolTip(QStringLiteral("More options"));
    m_menuButton->setPopupMode(QToolButton::InstantPopup);
    m_menuButton->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; }"));
    m_menuButton->setAutoRaise(true);
    // setMenu does not take ownership, so the button as parent is what frees the menu.
    auto* menu = new QMenu(m_menuButton);
    QAction* sync = menu->addAction(symbolIcon(QStringLiteral("arrow.clockwise"), systemBlue()),
                                    QStringLiteral("Sync Now"), this, &AppleHealthSection::syncNow);
    sync->setObjectName(QStringLiteral("healthSyncNow"));
    QAction* stop = menu->addAction(symbolIcon(QStringLiteral("xmark.circle"), systemRed()),
                                    QStringLiteral("Stop Using Health Data"), this, &AppleHealthSection::stopUsing);
    stop->setObjectName(QStringLiteral("healthStop"));
    m_menuButton->setMenu(menu);
    row->addWidget(m_menuButton);
    m_connectedRow->setContextMenuPolicy(Qt::ActionsContextMenu);
    // The same two actions serve the button's menu and the row's right-click menu, so the two
    // can't drift apart.
    m_connectedRow->addActions({sync, stop});
    column->addWidget(m_connectedRow);
    m_nights = healthCaption(QStringLiteral("healthNights"));
    column->addWidget(m_nights);

    // Not connected: the connect button.
    m_connect = new QPushButton(symbolIcon(QStringLiteral("heart.text.square"), systemPink()),
                                QStringLiteral("Connect Health Data"));
    m_connect->setObjectName(QStringLiteral("connectHealthButton"));
    connect(m_connect, &QPushButton::clicked, this, &AppleHealthSection::connectHealth);
    column->addWidget(m_connect, 0, Qt::AlignLeft);

    m_error = plainTextLabel({}, TextStyle::caption);
    m_error->setObjectName(QStringLiteral("healthError"));
    QPalette orange = m_error->palette();
    orange.setColor(QPalette::WindowText, systemOrange());
    m_error->setPalette(orange);
    column->addWidget(m_error);

    QLabel* footer = plainTextLabel(
        QStringLiteral("Read-only: sleep, steps and workouts improve your Life Score, mood insights and suggestions. "
                       "Tessaly never writes health data, and health data never leaves this computer."),
        TextStyle::caption);
    footer->setObjectName(QStringLiteral("healthFooter"));
    footer->setForegroundRole(QPalette::PlaceholderText);
    column->addWidget(footer);

    connect(&m_health, &HealthDataService::changed, this, &AppleHealthSection::refresh);
    // The signal reports later changes only; this first call gives the widgets their initial texts
    // and visibility.
    refresh();
}

// Availability is asked first and outranks the connection: a service that is unavailable shows the
// reason even if it still counts as connected. One of the three state widgets is visible
// afterwards, while the error line depends on the last error alone.
void AppleHealthSection::refresh() {
    if (!m_health.isHealthDataAvailable())
        m_state = State::unavailable;
    else
        m_state = m_health.isConnected() ? State::connected : State::notConnected;
    m_unavailable->setVisible(m_state == State::unavailable);
    m_connectedRow->setVisible(m_state == State::connected);
    m_connect->setVisible(m_state == State::notConnected);
    // The service supplies the current time, so the age of the last sync is measured on its clock.
    const QDateTime now = m_health.now();
    m_summary->setText(summaryLine(m_health.averageSteps7(), !m_health.workoutDays().isEmpty(),
                                   m_health.workoutMinutes7(), m_health.lastSync(), now));
    const QString nights = nightsLine(m_health.importedNights());
    m_nights->setText(nights);
    m_nights->setVisible(m_state == State::connected && !nights.isEmpty());
    m_error->setText(m_health.lastError().value_or(QString()));
    m_error->setVisible(m_health.lastError().has_value());
}

void AppleHealthSection::connectHealth() {
    // This does not wait for the task to finish. The widget is the context of the callback, which
    // is empty because refresh hangs on the service's signal.
    QCoro::connect(connectHealthData(&m_health), this, [] {});
}

void AppleHealthSection::syncNow() {
    QCoro::connect(syncHealthData(&m_health), this, [] {});
}

void AppleHealthSection::stopUsing() {
    m_health.disconnect();
    // The preference changed even when no published value did.
    refresh();
}

#include "moc_HealthSection.cpp"
