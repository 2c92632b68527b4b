// The one main of every test program: a Qt application on the offscreen platform,
// and a fresh $TESSALY_HOME for each test.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <memory>

namespace {

class FreshHome : public testing::EmptyTestEventListener {
    void OnTestStart(const testing::TestInfo&) override {
        m_dir = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/tessaly-test-XXXXXX"));
        qputenv("TESSALY_HOME", QFile::encodeName(m_dir->path()));
    }
    void OnTestEnd(const testing::TestInfo&) override {
        if (qEnvironmentVariableIsSet("TESSALY_KEEP_TEST_HOME")) m_dir->setAutoRemove(false);
        m_dir.reset();
    }
    std::unique_ptr<QTemporaryDir> m_dir;
};

}  // namespace

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tessaly"));
    QApplication::setOrganizationDomain(QStringLiteral("app.tessaly.Tessaly"));
    testing::UnitTest::GetInstance()->listeners().Append(new FreshHome);
    return RUN_ALL_TESTS();
}
