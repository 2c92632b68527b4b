// The desktop and autostart entries that scripts/run writes name the built program,
// whether BUILD_DIR is relative to the repository or absolute.
#include "tests/Support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <gtest/gtest.h>

namespace {

// Returns the matching lines in file order with the "Exec=" prefix kept, so callers compare whole
// lines, quoting included. A file that can't be opened gives an empty list, which then fails the
// caller's comparison.
QStringList execLines(const QString& file) {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) return {};
    QStringList out;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("Exec=")) out << QString::fromUtf8(line);
    return out;
}
// value(0) yields an empty string when there is no Exec line, where indexing an empty list would
// be out of bounds.
QString execLine(const QString& file) { return execLines(file).value(0); }

}  // namespace

TEST(DesktopEntries, NameTheProgramInARelativeOrAbsoluteBuildFolder) {
    const QString source = QString::fromUtf8(TESSALY_SOURCE_DIR);
    const QString home = ts::test::homeFolder();
    // The first build folder is relative, yet its expected program path is absolute. The others
    // put a space, then & and |, in the path, characters that a shell treats specially when
    // unquoted.
    const struct {
        QString buildDir;
        QString program;
    } rows[] = {
        {QStringLiteral("build"), source + QStringLiteral("/build/tessaly")},
        {home + QStringLiteral("/out dir"), home + QStringLiteral("/out dir/tessaly")},
        {home + QStringLiteral("/a&b|c"), home + QStringLiteral("/a&b|c/tessaly")},
    };
    for (const auto& row : rows) {
        const QString xdg = QDir(home).filePath(QStringLiteral("xdg"));
        // Entries left by the previous row must go, or they could be read as this row's output.
        QDir(xdg).removeRecursively();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("BUILD_DIR"), row.buildDir);
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), xdg + QStringLiteral("/config"));
        env.insert(QStringLiteral("XDG_DATA_HOME"), xdg + QStringLiteral("/data"));
        QProcess script;
        script.setProcessEnvironment(env);
        script.start(QStringLiteral("bash"), {source + QStringLiteral("/scripts/desktop-entries")});
        // False on a timeout after 60 seconds or when bash can't start; the assertion then ends
        // the test, skipping the remaining rows.
        ASSERT_TRUE(script.waitForFinished(60000));
        ASSERT_EQ(script.exitCode(), 0) << script.readAllStandardError().toStdString();
        EXPECT_EQ(QString::fromUtf8(script.readAllStandardOutput()).trimmed(), row.program);
        // The entry, its "Ask Tessaly" action and the shortcuts' actions.
        QStringList exec{QStringLiteral("Exec=\"%1\" %U").arg(row.program),
                         QStringLiteral("Exec=\"%1\" tessaly://assistant").arg(row.program)};
        // Order matters here, because the whole list is compared: two entries above plus these ten
        // make twelve Exec lines.
        for (const char* name : {"get-briefing", "needs-attention", "add-task", "set-reminder", "quick-capture",
                                 "check-schedule", "log-water", "log-mood", "plan-my-day", "start-focus"})
            exec << QStringLiteral("Exec=\"%1\" intent %2").arg(row.program, QString::fromLatin1(name));
        EXPECT_EQ(execLines(xdg + QStringLiteral("/data/applications/tessaly.desktop")), exec);
        // path() drops the file name, so ".../build/tessaly" leads to
        // ".../build/TessalyWidgets/tessaly-widgets".
        EXPECT_EQ(execLine(xdg + QStringLiteral("/config/autostart/tessaly-widgets.desktop")),
                  QStringLiteral("Exec=\"%1/TessalyWidgets/tessaly-widgets\"").arg(QFileInfo(row.program).path()));
        EXPECT_EQ(execLine(xdg + QStringLiteral("/config/autostart/tessaly-notifier.desktop")),
                  QStringLiteral("Exec=\"%1\" --notifier").arg(row.program));
    }
}
