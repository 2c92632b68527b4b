// The finding row and the add-task operation the connections screens share.
#include "tests/ConnectionsScreens/InsightsFixture.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <gtest/gtest.h>

using namespace insights_test;

namespace signal_tests {

// Every finding lands in the tasks area, and its detail is built from the title, so "A" gets
// "Detail of A". Passing no task makes a finding whose row has no button.
WorkSignal finding(WorkSignal::Severity severity, const QString& title, std::optional<QString> task) {
    return WorkSignal{WorkSignal::Area::tasks, severity, title, QStringLiteral("Detail of ") + title, std::move(task)};
}

}  // namespace signal_tests

using namespace signal_tests;

// Each severity gets a fixture of its own, so the count of one task after the click belongs to
// that case alone. Only urgent gives a high priority; watch and info both give medium.
TEST(SignalRow, SeverityGivesSymbolColourAndTaskPriority) {
    struct Case {
        WorkSignal::Severity severity;
        QString symbol;
        QColor colour;
        TaskPriority priority;
    };
    const QList<Case> cases{
        {WorkSignal::Severity::urgent, "exclamationmark.circle.fill", ts::design::systemRed(), TaskPriority::high},
        {WorkSignal::Severity::watch, "eye.fill", ts::design::systemOrange(), TaskPriority::medium},
        {WorkSignal::Severity::info, "lightbulb.fill", ts::design::systemBlue(), TaskPriority::medium},
    };
    for (const Case& c : cases) {
        Fixture f;
        SignalList list(&f.secretary);
        // In fatal mode the tester aborts the run as soon as the row model breaks Qt's model
        // rules, so it is attached before setSignals changes the rows.
        QAbstractItemModelTester tester(list.rowModel(), QAbstractItemModelTester::FailureReportingMode::Fatal);
        // The click below is aimed with visualRect, so the list needs a real size and layout
        // first.
        list.resize(480, 200);
        list.show();
        list.setSignals({finding(c.severity, QStringLiteral("Title"), QStringLiteral("Do it"))});
        EXPECT_EQ(SignalRow::symbol(c.severity), c.symbol);
        EXPECT_EQ(SignalRow::color(c.severity), c.colour);

        // A click on the row's button adds the task.
        const QModelIndex index = list.model()->index(0, 0);
        const QRect button = SignalRowDelegate::buttonRect(list.visualRect(index), index, &list);
        // Stops the case here, since the centre of an empty rectangle is no place on the button
        // and the click would prove nothing.
        ASSERT_FALSE(button.isEmpty());
        clickAt(&list, button.center());
        ASSERT_EQ(f.secretary.tasks().size(), 1) << int(c.severity);
        const SecretaryTask& task = f.secretary.tasks().first();
        EXPECT_EQ(task.title, QStringLiteral("Do it"));
        EXPECT_EQ(task.priority, c.priority);
        EXPECT_EQ(task.category, TaskCategory::general);
        EXPECT_EQ(task.dueDate, f.now);  // the row passes no date: due at the moment of adding
        EXPECT_EQ(task.createdAt, f.now);
        // One condition covers three fields: it is true as soon as a description, the completed
        // flag or a completion date is set.
        EXPECT_FALSE(task.description || task.isCompleted || task.completedAt);
    }
}

// The 200-character limit applies to the stored task, not to the row: 250 characters go in, the
// button shows all 250, and the task's title keeps the first 200.
TEST(SignalRow, ALongTaskIsCutToTwoHundredCharactersAndAddedOnce) {
    Fixture f;
    const QString longTask = QString(250, u'x');
    SignalList list(&f.secretary);
    list.resize(480, 200);
    list.show();
    list.setSignals({finding(WorkSignal::Severity::watch, QStringLiteral("Long"), longTask),
                     finding(WorkSignal::Severity::info, QStringLiteral("Plain"), std::nullopt)});
    const QModelIndex row = list.model()->index(0, 0);
    EXPECT_EQ(row.data(SignalRowModel::ButtonTextRole).toString(), QString(QStringLiteral("Add task: ") + longTask));

    const QRect button = SignalRowDelegate::buttonRect(list.visualRect(row), row, &list);
    clickAt(&list, button.center());
    EXPECT_EQ(row.data(SignalRowModel::ButtonTextRole).toString(), QStringLiteral("Added to Tasks"));
    // Aims at the rectangle measured before the first click, so the second click lands where the
    // button took the first one.
    clickAt(&list, button.center());  // the added button ignores taps
    EXPECT_FALSE(list.addTask(0));
    ASSERT_EQ(f.secretary.tasks().size(), 1);
    EXPECT_EQ(f.secretary.tasks().first().title, QString(200, u'x'));
    const QList<SecretaryTask> saved = f.savedTasks();
    ASSERT_EQ(saved.size(), 1);
    // Equal ids show that the task in the store is the very one in memory, saved by the click
    // without a further call.
    EXPECT_EQ(saved.first().id, f.secretary.tasks().first().id);

    // A finding without a suggested task has no button and adds nothing.
    const QModelIndex plain = list.model()->index(1, 0);
    EXPECT_TRUE(plain.data(SignalRowModel::ButtonTextRole).toString().isEmpty());
    EXPECT_TRUE(SignalRowDelegate::buttonRect(list.visualRect(plain), plain, &list).isEmpty());
    EXPECT_FALSE(list.addTask(1));
    EXPECT_EQ(f.secretary.tasks().size(), 1);
}

TEST(SignalRow, AddedStaysWithTheFindingAndANewListStartsAfresh) {
    Fixture f;
    const WorkSignal a = finding(WorkSignal::Severity::urgent, QStringLiteral("A"), QStringLiteral("Task A"));
    const WorkSignal b = finding(WorkSignal::Severity::watch, QStringLiteral("B"), QStringLiteral("Task B"));
    SignalList list(&f.secretary);
    list.setSignals({a, b});
    ASSERT_TRUE(list.addTask(0));
    // The flag must follow the finding and not the row number: A was added at row 0 and now sits
    // at row 1, so row 0, now B, must read as not added.
    list.setSignals({b, a});  // the hub republished its findings in another order
    EXPECT_FALSE(list.rowModel()->rows().at(0).added);
    EXPECT_TRUE(list.rowModel()->rows().at(1).added);

    SignalList again(&f.secretary);  // the screen opened anew
    again.setSignals({a});
    again.show();
    QApplication::setActiveWindow(&again);
    // Key events need an active window with the focus in the list, and a current row for Return to
    // act on.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&again));
    again.setFocus();
    again.setCurrentIndex(again.model()->index(0, 0));
    QTest::keyClick(&again, Qt::Key_Return);  // Return adds the current row's task
    EXPECT_TRUE(again.rowModel()->rows().first().added);
    EXPECT_EQ(f.secretary.tasks().size(), 2);  // no existing task is looked at
}

// The flag picks the priority, true for high and false for medium, and a missing date becomes the
// secretary's present time. Two tasks with the same title are both kept, under different ids.
TEST(SignalRow, AddSecretaryTaskKeepsAGivenDueDate) {
    Fixture f;
    const QDateTime due = f.now.addDays(3);
    addSecretaryTask(QStringLiteral("Renew"), due, true, f.secretary);
    addSecretaryTask(QStringLiteral("Renew"), std::nullopt, false, f.secretary);
    ASSERT_EQ(f.secretary.tasks().size(), 2);
    EXPECT_EQ(f.secretary.tasks()[0].dueDate, due);
    EXPECT_EQ(f.secretary.tasks()[0].priority, TaskPriority::high);
    EXPECT_EQ(f.secretary.tasks()[1].dueDate, f.now);
    EXPECT_EQ(f.secretary.tasks()[1].priority, TaskPriority::medium);
    EXPECT_NE(f.secretary.tasks()[0].id, f.secretary.tasks()[1].id);
    EXPECT_EQ(f.savedTasks().size(), 2);
}
