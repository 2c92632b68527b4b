// Each source folder includes only from its own layer or below:
// System < Platform, Navigation < Design, Settings < feature roles < Screens < App.
// Among the feature roles each includes only those before it in roleOrder(), and so
// does each role's Screens folder among the roles' Screens folders.
#include "tests/Support/TestSupport.h"
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>
#include <functional>
#include <optional>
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

// The feature roles, lowest first: a role includes only the roles before it; one that
// must read a later one is given a provider that App wires. Organizer, Travel, Workflows
// and Capture are placed where their reading puts them: Organizer after Life; Travel
// after Organizer (it reads the calendar, documents and the AI engine; Life and the
// chief of staff read trips); Workflows after the agents it runs; Capture after the
// assistant (it files into most stores and hands commands on); Sync last (the share
// inbox passes what it takes in to the others).
const QStringList& roleOrder() {
    static const QStringList order{
        QStringLiteral("AI"),          QStringLiteral("AISettings"),   QStringLiteral("Documents"),
        QStringLiteral("Career"),      QStringLiteral("Secretary"),    QStringLiteral("Meetings"),
        QStringLiteral("Sources"),     QStringLiteral("Life"),         QStringLiteral("Organizer"),
        QStringLiteral("Travel"),      QStringLiteral("Agents"),       QStringLiteral("Workflows"),
        QStringLiteral("Connections"), QStringLiteral("ChiefOfStaff"), QStringLiteral("Assistant"),
        QStringLiteral("Capture"),     QStringLiteral("Sync")};
    return order;
}

// The place of a file's role in roleOrder(), and whether the file is in its Screens
// folder; nullopt for files of no feature role.
struct RolePlace {
    qsizetype rank;
    bool screens;
};
std::optional<RolePlace> rolePlaceOf(const QString& path) {
    const QStringList parts = path.split(u'/');
    if (parts.value(0) != u"Tessaly" || parts.size() < 3) return std::nullopt;
    const qsizetype rank = roleOrder().indexOf(parts.at(1));
    if (rank < 0) return std::nullopt;
    return RolePlace{rank, parts.size() > 3 && parts.at(2) == u"Screens"};
}

// Whether an include breaks the roles' order: a role (or its Screens) reaching a later
// role (or a later role's Screens).
bool breaksRoleOrder(const QString& file, const QString& included) {
    const auto own = rolePlaceOf(file);
    const auto other = rolePlaceOf(included);
    return own && other && own->screens == other->screens && other->rank > own->rank;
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

// Every include of a file of System/ or Tessaly/ for which breaks(file, included) holds.
QList<Violation> includeViolations(const QString& root,
                                   const std::function<bool(const QString&, const QString&)>& breaks) {
    QList<Violation> found;
    for (const QString& top : {QStringLiteral("System"), QStringLiteral("Tessaly")}) {
        QDirIterator it(root + u'/' + top, {QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            const QString relative = path.mid(root.size() + 1);
            for (const QString& included : includesOf(path))
                if (breaks(relative, included)) found.append({relative, included});
        }
    }
    return found;
}

// Every include that reaches above the file's layer (files the layer function places
// nowhere, -1, are skipped).
QList<Violation> layerViolations(const QString& root, const std::function<int(const QString&)>& layer) {
    return includeViolations(root, [&](const QString& file, const QString& included) {
        const int own = layer(file);
        return own >= 0 && layer(included) > own;
    });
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

TEST(Layering, FeatureRolesIncludeOnlyTheRolesBeforeThem) {
    const struct {
        const char* file;
        const char* included;
        bool breaks;
    } rows[] = {
        {"Tessaly/Life/LifeSnapshot.cpp", "Tessaly/Secretary/SecretaryManager.h", false},
        {"Tessaly/Secretary/SecretaryManager.cpp", "Tessaly/Life/LifeSnapshot.h", true},
        {"Tessaly/Documents/Library.h", "Tessaly/AI/CorvaneAIClient.h", false},
        {"Tessaly/AI/CorvaneAIClient.cpp", "Tessaly/Documents/Library.h", true},
        {"Tessaly/Sources/SourceHub.cpp", "Tessaly/Sources/FeedParser.h", false},
        {"Tessaly/Meetings/Screens/MeetingsView.cpp", "Tessaly/Assistant/AssistantCore.h", false},
        {"Tessaly/Career/Screens/CareerView.cpp", "Tessaly/Assistant/Screens/ChatView.h", true},
        {"Tessaly/Assistant/Screens/ChatView.cpp", "Tessaly/Career/Screens/CareerView.h", false},
        {"Tessaly/Design/DesignSystem.cpp", "Tessaly/Life/LifeSnapshot.h", false},  // the layer test's case
        {"Tessaly/Organizer/ChoreStore.cpp", "Tessaly/Agents/PersonalCRM.h", true},
        {"Tessaly/Capture/QuickCapture.cpp", "Tessaly/Organizer/ChoreStore.h", false},
    };
    for (const auto& row : rows)
        EXPECT_EQ(breaksRoleOrder(QString::fromUtf8(row.file), QString::fromUtf8(row.included)), row.breaks)
            << row.file << " includes " << row.included;

    const auto violations = includeViolations(ts::test::sourceFolder(), breaksRoleOrder);
    reportViolations(violations);
    EXPECT_TRUE(violations.isEmpty());
}

// A new role folder gets its place in the order before it is built on.
TEST(Layering, EveryFeatureRoleHasItsPlace) {
    const QStringList layers{QStringLiteral("App"), QStringLiteral("Platform"), QStringLiteral("Navigation"),
                             QStringLiteral("Design"), QStringLiteral("Settings")};
    QDirIterator it(ts::test::sourceFolder() + QStringLiteral("/Tessaly"), QDir::Dirs | QDir::NoDotAndDotDot);
    int roles = 0;
    while (it.hasNext()) {
        const QString role = QFileInfo(it.next()).fileName();
        if (layers.contains(role)) continue;
        ++roles;
        EXPECT_TRUE(roleOrder().contains(role)) << "Tessaly/" << role.toStdString() << " has no place in roleOrder()";
    }
    EXPECT_GE(roles, 13);  // the folders were found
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
