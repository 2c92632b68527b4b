// Each source folder includes only from its own layer or below:
// System < Platform, Navigation < Design, Settings < feature roles < Screens < App.
#include <gtest/gtest.h>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QStringList>

namespace {

// The tree to check: the one this test was built from unless TESSALY_SOURCE_DIR names another.
QString sourceDir() { return qEnvironmentVariable("TESSALY_SOURCE_DIR", QString::fromUtf8(TESSALY_SOURCE_DIR)); }

// The layer of a path relative to the source folder; -1 for files outside the layers.
int layerOf(const QString& path) {
    const QStringList parts = path.split(u'/');
    if (parts.value(0) == u"System") return 0;
    if (parts.value(0) != u"Tessaly" || parts.size() < 3) return parts.value(0) == u"Tessaly" ? 5 : -1;
    const QString role = parts.at(1);
    if (role == u"App") return 5;
    if (parts.size() > 3 && parts.at(2) == u"Screens") return 4;
    if (role == u"Platform" || role == u"Navigation") return 1;
    if (role == u"Design" || role == u"Settings") return 2;
    return 3;
}

struct Violation {
    QString file;
    QString included;
};

QList<Violation> layerViolations(const QString& root) {
    static const QRegularExpression include(QStringLiteral("^\\s*#\\s*include\\s+\"([^\"]+)\""),
                                            QRegularExpression::MultilineOption);
    QList<Violation> found;
    for (const QString& top : {QStringLiteral("System"), QStringLiteral("Tessaly")}) {
        QDirIterator it(root + u'/' + top, {QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            const QString relative = path.mid(root.size() + 1);
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly)) continue;
            const QString text = QString::fromUtf8(file.readAll());
            for (auto m = include.globalMatch(text); m.hasNext();) {
                const QString included = m.next().captured(1);
                const int target = layerOf(included);
                if (target > layerOf(relative)) found.append({relative, included});
            }
        }
    }
    return found;
}

}  // namespace

TEST(Layering, TheLayerOfAPath) {
    const struct {
        const char* path;
        int layer;
    } rows[] = {
        {"System/Foundation/Json.h", 0},
        {"Tessaly/Platform/SecureStore.h", 1},
        {"Tessaly/Navigation/RootSection.h", 1},
        {"Tessaly/Design/DesignSystem.h", 2},
        {"Tessaly/Life/AppRouter.h", 3},
        {"Tessaly/Design/Screens/DesignWidgets.h", 4},
        {"Tessaly/App/TessalyApp.h", 5},
        {"Tessaly/App/Screens/MainWindow.h", 5},
        {"Tessaly/main.cpp", 5},
    };
    for (const auto& row : rows) EXPECT_EQ(layerOf(QString::fromUtf8(row.path)), row.layer) << row.path;
}

TEST(Layering, NoFolderIncludesFromAHigherLayer) {
    const auto violations = layerViolations(sourceDir());
    for (const auto& v : violations) ADD_FAILURE() << v.file.toStdString() << " includes " << v.included.toStdString();
    EXPECT_TRUE(violations.isEmpty());
}
