/*
 * Gives widget tests a bundle, recording actions and two snapshot files that start out absent. A
 * test stores a sample, has view() build a widget from it, then finds the parts by object name and
 * reads the requests from the actions. The files are shared state on disk, so they are removed
 * around each test, and a fixture that overrides SetUp has to call this one.
 */
#pragma once
// The widget plug-in over snapshot files written into the test's group container, with
// actions that record what the widgets ask.
#include "System/FileProtection/FileProtection.h"
#include "System/Widgets/GlanceSnapshot.h"
#include "System/Widgets/LifeWidgetSnapshot.h"
#include "TessalyWidgets/TessalyWidgets.h"
#include "tests/Support/TestSupport.h"

#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QWidget>
#include <memory>
#include <gtest/gtest.h>

namespace widget_fixture {

// Requests are kept in the order they came and none is carried out, so a test can compare the
// whole list.
struct RecordedActions : tessaly_widgets::WidgetActions {
    QList<std::pair<QString, QHash<QString, QString>>> intents;
    QList<QUrl> links;
    void runIntent(const QString& name, const QHash<QString, QString>& arguments) override {
        intents.append({name, arguments});
    }
    void openLink(const QUrl& link) override { links.append(link); }
};

// As the application writes a snapshot: sealed.
inline void writeFile(const QString& path, const QByteArray& bytes) {
    // A failed ASSERT leaves only this helper: the failure is recorded, but the calling test goes
    // on.
    ASSERT_TRUE(ts::FileProtection::standard().writeFile(path, bytes));
}
// As another program might put one there: plain bytes.
inline void writePlainFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

struct WidgetFixture : testing::Test {
    tessaly_widgets::TessalyWidgetsBundle bundle;
    RecordedActions actions;

    void SetUp() override {
        QFile::remove(*lifeWidgetSnapshotURL());
        QFile::remove(*glanceWidgetSnapshotURL());
    }
    // SetUp is virtual, so a derived fixture's own removals run after the test too.
    void TearDown() override { SetUp(); }

    static LifeWidgetSnapshot life(bool showDetails = true) {
        LifeWidgetSnapshot s;
        // Differs from the 82 of the sample shown without a file, so a test can tell which of the
        // two it sees.
        s.lifeScore = 62;
        s.pillars = {{QStringLiteral("Health"), 12}, {QStringLiteral("Habits"), 19}};
        s.streak = 5;
        s.habitsDone = 2;
        s.habitsDue = 4;
        s.nextAction = QStringLiteral("Book the dentist");
        s.remainingHabits = {QStringLiteral("Read"), QStringLiteral("Stretch"), QStringLiteral("Meditate")};
        s.remainingHabitIDs = QStringList{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")};
        s.showDetails = showDetails;
        s.updatedAt = QDateTime(QDate(2026, 3, 9), QTime(8, 0), Qt::UTC);
        return s;
    }
    static GlanceSnapshot glance(int rows) {
        GlanceSnapshot s;
        s.title = QStringLiteral("Today");
        // Rows count from 0: the third has title "Row 2", value "2" and detail "Detail 2".
        for (int i = 0; i < rows; ++i)
            s.rows << GlanceSnapshot::Row{QStringLiteral("checklist"), QStringLiteral("Row %1").arg(i),
                                          QString::number(i), QStringLiteral("Detail %1").arg(i)};
        s.deepLink = QStringLiteral("tessaly://today");
        s.updatedAt = QDateTime(QDate(2026, 3, 9), QTime(8, 0), Qt::UTC);
        return s;
    }
    static void store(const LifeWidgetSnapshot& s) { writeFile(*lifeWidgetSnapshotURL(), *ts::json::encode(s)); }
    static void store(const GlanceSnapshot& s) { writeFile(*glanceWidgetSnapshotURL(), *ts::json::encode(s)); }

    std::unique_ptr<QWidget> view(const char* kind, tessaly_widgets::WidgetFamily family, bool preview = false,
                                  bool locked = false) {
        auto timeline = bundle.timeline(QString::fromLatin1(kind), {family, preview, locked}, actions);
        // The caller owns the widget; null means that the bundle gave no timeline.
        return std::unique_ptr<QWidget>(timeline ? timeline->view : nullptr);
    }
    static QStringList names(QWidget& root, const QString& prefix) {
        QStringList out;
        // Looks at descendants only, not at the root itself, and keeps repeated names, so the size
        // of the result counts widgets.
        for (QWidget* w : root.findChildren<QWidget*>())
            if (w->objectName().startsWith(prefix)) out << w->objectName();
        out.sort();
        return out;
    }
    static QString text(QWidget& root, const QString& name) {
        // A missing label and an empty one both read as an empty string; names() tells them apart.
        auto* label = root.findChild<QLabel*>(name);
        return label ? label->text() : QString();
    }
};

}  // namespace widget_fixture
