/*
 * Lets a test put bytes on disk and look at them unopened, next to the protection its store uses.
 */
#pragma once
// Shared pieces of the career tests: a data key in memory and raw file access.
#include "System/FileProtection/FileProtection.h"
#include "System/Keychain/Keychain.h"
#include "Tessaly/Career/JobListing.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace career_test {

// The order matters: protection is built from keychain, and members are initialised as declared.
struct Protection {
    ts::Keychain keychain{std::make_shared<ts::MemoryKeychainBackend>()};
    ts::FileProtection protection{keychain, QStringLiteral("app.test.dataprotection")};
};

// A failed ASSERT leaves just this helper, and the test goes on. The file is closed on return, so
// a store can read it at once.
inline void writeRaw(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// A missing file and an empty one both give an empty array.
inline QByteArray readRaw(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline QStringList ids(const QList<JobListing>& listings) {
    QStringList out;
    for (const JobListing& l : listings) out << l.id;
    return out;
}

}  // namespace career_test
