// Disconnecting mail and deleting social data leaves nothing of either behind, the copies
// kept aside of unreadable files included.
#include "tests/Connections/HubFixture.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace hub_test {

TEST(ConnectionsHubFiles, EraseAllTakesTheKeptAsideCopiesToo) {
    HubFixture f;
    f.writeMailFile("{not json");  // kept aside as "mail.json.unreadable" when read
    ConnectionsHub& hub = f.make();
    ASSERT_TRUE(QFile::exists(f.directory() + QStringLiteral("/mail.json.unreadable")));
    hub.saveMail();
    for (const char* name : {"mail.json.unreadable.2", "social.json", "social.json.unreadable"}) {
        QFile file(f.directory() + u'/' + QLatin1String(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }

    hub.eraseAll();
    ts::test::drainKeychainThread();
    const QStringList left = QDir(f.directory()).entryList(QDir::Files);
    EXPECT_TRUE(left.filter(QStringLiteral("mail.json")).isEmpty()) << left.join(u' ').toStdString();
    EXPECT_TRUE(left.filter(QStringLiteral("social.json")).isEmpty()) << left.join(u' ').toStdString();
}

}  // namespace hub_test
