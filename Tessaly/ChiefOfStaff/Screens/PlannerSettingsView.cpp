/*
 * Edits the day planner's preferences in a form and opens the memory screen as a second page of
 * the same stack. The controls are filled from the preferences first and connected afterwards, and
 * from then on a user's change is written at once by its own handler. Done therefore has nothing
 * to save: it has the staff object plan again with the new values and asks the owner to close. The
 * view does not close itself; closeRequested leaves that to whoever shows it.
 */
#include "Tessaly/ChiefOfStaff/Screens/PlannerSettingsView.h"

#include "System/Foundation/RawEnum.h"
#include "System/Preferences/Preferences.h"
#include "Tessaly/ChiefOfStaff/ChiefOfStaff.h"
#include "Tessaly/ChiefOfStaff/DayPlannerSettings.h"
#include "Tessaly/ChiefOfStaff/Screens/MemoryView.h"
#include "Tessaly/Design/Screens/DateEditors.h"
#include "Tessaly/Design/Screens/DesignWidgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QVBoxLayout>

using namespace ts::design;
namespace planner = DayPlannerSettings;

namespace {

QLabel* sectionHeader(const QString& text) {
    auto* l = plainTextLabel(text, TextStyle::caption, QFont::Bold);
    l->setContentsMargins(0, 10, 0, 0);
    return l;
}

// Hours read as the onboarding shows them ("9:00 AM"), in the one time style.
QSpinBox* hourStepper(const QString& name, const QString& prefix) {
    // Returned as a plain QSpinBox: callers work with whole hours, and the subclass takes care of
    // how they read.
    auto* s = new HourSpinBox;
    s->setObjectName(name);
    s->setPrefix(prefix);
    return s;
}

}  // namespace

// For use without given services: works on the shared chief of staff and the standard preferences.
PlannerSettingsView::PlannerSettingsView(const QString& back, QWidget* parent)
    : PlannerSettingsView(ChiefOfStaff::shared(), ts::Preferences::standard(), back, parent) {}

// Builds the form as page 0 of the stack, which closeMemory relies on to find its way back. The
// staff object is kept by reference and must outlive the view.
PlannerSettingsView::PlannerSettingsView(ChiefOfStaff& staff, ts::Preferences& preferences, const QString& back,
                                         QWidget* parent)
    : QWidget(parent), m_staff(staff), m_preferences(preferences) {
    setObjectName(QStringLiteral("PlannerSettingsView"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_pages = new QStackedWidget;
    outer->addWidget(m_pages);
    auto* formPage = new QWidget;
    m_pages->addWidget(formPage);
    auto* column = new QVBoxLayout(formPage);
    column->setContentsMargins(20, 6, 20, 12);

    auto* top = new QHBoxLayout;
    // Without a back name there is no back button. The button asks to close without planning
    // again, unlike Done, yet the changes made so far are already stored.
    if (!back.isEmpty()) {
        QPushButton* b = backButton(back);
        connect(b, &QPushButton::clicked, this, &PlannerSettingsView::closeRequested);
        top->addWidget(b);
    }
    top->addStretch();
    top->addWidget(plainTextLabel(QStringLiteral("Planner"), TextStyle::headline));
    top->addStretch();
    m_done = new QPushButton(QStringLiteral("Done"));
    m_done->setObjectName(QStringLiteral("done"));
    m_done->setDefault(true);
    m_done->setShortcut(QKeySequence(QStringLiteral("Ctrl+Return")));
    connect(m_done, &QPushButton::clicked, this, &PlannerSettingsView::done);
    top->addWidget(m_done);
    column->addLayout(top);

    // Values are shown as stored (or their defaults) and written only when the user changes them.
    column->addWidget(sectionHeader(QStringLiteral("Working Hours")));
    m_start = hourStepper(QStringLiteral("start"), QStringLiteral("Start: "));
    m_start->setRange(planner::kEarliestStart, planner::kLatestStart);
    m_start->setValue(int(preferences.integerValue(planner::startKey, planner::kDefaultStart)));
    m_end = hourStepper(QStringLiteral("end"), QStringLiteral("End: "));
    // Order matters here: the bound is computed from the start's value, so the start must be
    // filled first, and the end's value must come after its range, because a spin box forces a
    // value into the range it has at that moment.
    updateEndRange();
    m_end->setValue(int(preferences.integerValue(planner::endKey, planner::kDefaultEnd)));
    column->addWidget(m_start, 0, Qt::AlignLeft);
    column->addWidget(m_end, 0, Qt::AlignLeft);
    // Connected after the stored values are in place, so filling the form writes nothing back. A
    // new start is stored first and then moves the lowest end the user can pick.
    connect(m_start, &QSpinBox::valueChanged, this, [this](int hour) {
        m_preferences.set(planner::startKey, hour);
        updateEndRange();
    });
    connect(m_end, &QSpinBox::valueChanged, this, [this](int hour) { m_preferences.set(planner::endKey, hour); });

    auto* energy = new QFormLayout;
    energy->setContentsMargins(0, 10, 0, 0);
    m_chronotype = new QComboBox;
    m_chronotype->setObjectName(QStringLiteral("chronotype"));
    // Each item carries the raw value that goes into the preferences, so what is stored does not
    // depend on the order or the wording of the items.
    for (planner::Chronotype c : ts::allCases<planner::Chronotype>())
        m_chronotype->addItem(ts::displayText(c), ts::rawValue(c));
    // A stored text that matches no case gives the default chronotype. The result is therefore a
    // case that the loop above has added, and findData finds its item.
    const auto stored =
        ts::enumFromRawOr(preferences.stringValue(planner::chronotypeKey, {}), planner::kDefaultChronotype);
    m_chronotype->setCurrentIndex(m_chronotype->findData(ts::rawValue(stored)));
    // activated fires for a choice by the user and not for setCurrentIndex, so selecting the
    // stored value in code is not written back as if it were chosen.
    connect(m_chronotype, &QComboBox::activated, this,
            [this](int index) { m_preferences.set(planner::chronotypeKey, m_chronotype->itemData(index).toString()); });
    energy->addRow(QStringLiteral("Your energy peaks"), m_chronotype);
    column->addLayout(energy);
    column->addWidget(plainTextLabel(QStringLiteral("Demanding tasks go where your energy is highest. With sleep data "
                                                    "connected, a short night lightens the plan automatically."),
                                     TextStyle::caption));

    m_morning = new QCheckBox(QStringLiteral("Morning brief notification"));
    m_morning->setObjectName(QStringLiteral("morningNotification"));
    // Counts as on until the user has stored a choice.
    m_morning->setChecked(preferences.boolValue(planner::morningNotificationKey, true));
    connect(m_morning, &QCheckBox::toggled, this,
            [this](bool on) { m_preferences.set(planner::morningNotificationKey, on); });
    column->addSpacing(10);
    column->addWidget(m_morning);
    column->addWidget(plainTextLabel(
        QStringLiteral("A quiet notification when there's something important to approve."), TextStyle::caption));

    m_memoryLink = new QPushButton(symbolIcon(QStringLiteral("brain"), brandPrimary(), 18), QStringLiteral("Memory"));
    m_memoryLink->setObjectName(QStringLiteral("memoryLink"));
    m_memoryLink->setFlat(true);
    m_memoryLink->setStyleSheet(QStringLiteral("QPushButton { text-align: left; padding: 6px; }"));
    connect(m_memoryLink, &QPushButton::clicked, this, &PlannerSettingsView::openMemory);
    column->addSpacing(10);
    column->addWidget(m_memoryLink);
    column->addStretch();
}

// Called while the form is filled and after each change of the start. If the bound rises to 18
// while the end shows 17, the spin box moves to 18 by itself; the blocker keeps that from reaching
// the handler that writes the end, so the preferences still hold 17.
void PlannerSettingsView::updateEndRange() {
    // The lower bound follows the start; a stored end below it stays stored.
    const QSignalBlocker quiet(m_end);
    m_end->setRange(planner::earliestEnd(m_start->value()), planner::kLatestEnd);
}

// Plans before it emits, so an owner that closes the view on the signal does so after refresh has
// returned.
void PlannerSettingsView::done() {
    m_staff.refresh(QDateTime::currentDateTimeUtc());
    Q_EMIT closeRequested();
}

// Closes a memory page that may still be open, so there is at most one at a time. The stack
// becomes the new page's parent when it is added, and the name passed in gives the page its back
// button.
void PlannerSettingsView::openMemory() {
    closeMemory();
    m_memory = new MemoryView(m_staff, QStringLiteral("Planner"));
    connect(m_memory, &MemoryView::backRequested, this, &PlannerSettingsView::closeMemory);
    m_pages->addWidget(m_memory);
    m_pages->setCurrentWidget(m_memory);
}

// Does nothing when no memory page is open, which lets openMemory call it every time. removeWidget
// takes the page out of the stack without deleting it. The deletion is put off because this
// usually runs inside the page's own backRequested signal, and deleting the sender there would
// pull it away while its code is still on the stack.
void PlannerSettingsView::closeMemory() {
    if (!m_memory) return;
    m_pages->setCurrentIndex(0);
    m_pages->removeWidget(m_memory);
    m_memory->deleteLater();
    // Marks the page as gone at once, although the object lives on until the event loop deletes
    // it.
    m_memory = nullptr;
}

#include "moc_PlannerSettingsView.cpp"
