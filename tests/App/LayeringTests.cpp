// Each source folder includes only from its own layer or below:
// System < Platform, Navigation < Design, Settings < feature roles < Screens < App.
#include "tests/Support/TestSupport.h"
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>
#include <functional>
#include <gtest/gtest.h>

namespace {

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

// The quoted includes of a file.
QStringList includesOf(const QString& path) {
    static const QRegularExpression include(QStringLiteral("^\\s*#\\s*include\\s+\"([^\"]+)\""),
                                            QRegularExpression::MultilineOption);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    QStringList out;
    for (auto m = include.globalMatch(QString::fromUtf8(file.readAll())); m.hasNext();) out << m.next().captured(1);
    return out;
}

// Inside the AI engine: the on-device model and the error type it throws, below the
// engine, below the older facade. -1 for paths outside Tessaly/AI.
int aiLayerOf(const QString& path) {
    if (!path.startsWith(u"Tessaly/AI/")) return -1;
    const QString unit = QFileInfo(path).completeBaseName();
    if (unit == u"TSAppleIntelligence" || unit == u"LLMError") return 0;
    if (unit.startsWith(u"LLM")) return 2;
    return 1;
}

// Every include of a file of System/ or Tessaly/ that reaches above the file's layer
// (files the layer function places nowhere, -1, are skipped).
QList<Violation> layerViolations(const QString& root, const std::function<int(const QString&)>& layer) {
    QList<Violation> found;
    for (const QString& top : {QStringLiteral("System"), QStringLiteral("Tessaly")}) {
        QDirIterator it(root + u'/' + top, {QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            const QString relative = path.mid(root.size() + 1);
            const int own = layer(relative);
            if (own < 0) continue;
            for (const QString& included : includesOf(path))
                if (layer(included) > own) found.append({relative, included});
        }
    }
    return found;
}

void reportViolations(const QList<Violation>& violations) {
    for (const auto& v : violations) ADD_FAILURE() << v.file.toStdString() << " includes " << v.included.toStdString();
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
    const auto violations = layerViolations(ts::test::sourceFolder(), layerOf);
    reportViolations(violations);
    EXPECT_TRUE(violations.isEmpty());
}

TEST(Layering, TheAIEngineDependsOnTheModelAndTheFacadeOnTheEngineOnly) {
    const auto violations = layerViolations(ts::test::sourceFolder(), aiLayerOf);
    reportViolations(violations);
    EXPECT_TRUE(violations.isEmpty());
    // The older error's members are defined in the facade's own files.
    static const QRegularExpression member(QStringLiteral("^\\S[^\\n]*\\bLLMError::\\w+\\("),
                                           QRegularExpression::MultilineOption);
    QDirIterator it(ts::test::sourceFolder() + QStringLiteral("/Tessaly/AI"), {QStringLiteral("*.cpp")}, QDir::Files);
    while (it.hasNext()) {
        const QString path = it.next();
        if (QFileInfo(path).fileName().startsWith(u"LLM")) continue;
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_FALSE(member.match(QString::fromUtf8(file.readAll())).hasMatch()) << path.toStdString();
    }
}
