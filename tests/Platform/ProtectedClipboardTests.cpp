/*
 * Checks that a protected copy carries a secrecy mark, is removed when its time is up, and leaves
 * alone what was copied since. The guard reads the time from a field that tests move forward
 * before calling expireIfDue() themselves, so nothing waits for a real timer. The last test goes
 * through the free function, with the shared guard and the standard preferences. The clipboard
 * belongs to the application, so it is emptied before each test.
 */
#include "System/Preferences/Preferences.h"
#include "Tessaly/Platform/ProtectedClipboard.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace {

class ProtectedClipboardTest : public testing::Test {
protected:
    void SetUp() override { clipboard()->clear(); }
    static QClipboard* clipboard() { return QGuiApplication::clipboard(); }
    // A type that is not on the clipboard gives empty data, so an unmarked copy compares unequal.
    static bool markedSecret() {
        const QMimeData* data = clipboard()->mimeData();
        return data && data->data(kClipboardSecretHintType) == kClipboardSecretHint;
    }

    QDateTime now = QDateTime(QDate(2026, 3, 4), QTime(9, 0), Qt::UTC);
    ProtectedClipboard guard{clipboard(), [this] { return now; }};
};

TEST_F(ProtectedClipboardTest, ProtectedCopyIsMarkedSecretAndClearedAfterTwoMinutes) {
    guard.copy(QStringLiteral("IBAN DE89 3704"), true);
    EXPECT_EQ(clipboard()->text(), QStringLiteral("IBAN DE89 3704"));
    EXPECT_TRUE(markedSecret());
    EXPECT_EQ(clipboard()->mimeData()->data(QStringLiteral("text/plain;charset=utf-8")), QByteArray("IBAN DE89 3704"));
    EXPECT_EQ(guard.expiry(), now.addSecs(120));

    // The timer firing early clears nothing.
    now = now.addSecs(119);
    guard.expireIfDue();
    EXPECT_EQ(clipboard()->text(), QStringLiteral("IBAN DE89 3704"));

    // 119 + 1 = 120 seconds: the copy goes at the expiry time itself, not after it.
    now = now.addSecs(1);
    guard.expireIfDue();
    EXPECT_TRUE(clipboard()->text().isEmpty());
    EXPECT_FALSE(guard.expiry());
}

TEST_F(ProtectedClipboardTest, WhatTheUserCopiedMeanwhileStays) {
    guard.copy(QStringLiteral("secret"), true);
    clipboard()->setText(QStringLiteral("secret"));  // the same text, copied elsewhere without the mark
    now = now.addSecs(120);
    // The text still matches, so the missing mark has to be what tells the guard this copy is not
    // its own.
    guard.expireIfDue();
    EXPECT_EQ(clipboard()->text(), QStringLiteral("secret"));

    guard.copy(QStringLiteral("first"), true);
    now = now.addSecs(60);
    guard.copy(QStringLiteral("second"), true);  // a newer protected copy gets its own two minutes
    now = now.addSecs(60);
    // 120 seconds after the first copy but only 60 after the second, so the first deadline must no
    // longer count.
    guard.expireIfDue();
    EXPECT_EQ(clipboard()->text(), QStringLiteral("second"));
    now = now.addSecs(60);
    guard.expireIfDue();
    EXPECT_TRUE(clipboard()->text().isEmpty());
}

TEST_F(ProtectedClipboardTest, UnprotectedCopyIsPlainAndStays) {
    guard.copy(QStringLiteral("protected"), true);
    guard.copy(QStringLiteral("plain"), false);
    EXPECT_FALSE(markedSecret());
    EXPECT_FALSE(guard.expiry());
    now = now.addSecs(600);
    guard.expireIfDue();
    EXPECT_EQ(clipboard()->text(), QStringLiteral("plain"));
}

TEST_F(ProtectedClipboardTest, CopyToPasteboardFollowsTheSettingAndSkipsEmptyText) {
    clipboard()->setText(QStringLiteral("before"));
    copyToPasteboard(QString());
    EXPECT_EQ(clipboard()->text(), QStringLiteral("before"));

    copyToPasteboard(QStringLiteral("by default protected"));
    EXPECT_TRUE(markedSecret());
    EXPECT_TRUE(ProtectedClipboard::shared().expiry());

    // Until here the key was not set by this test, and the copy was protected.
    ts::Preferences::standard().set(kProtectClipboardKey, false);
    copyToPasteboard(QStringLiteral("plain"));
    EXPECT_EQ(clipboard()->text(), QStringLiteral("plain"));
    EXPECT_FALSE(markedSecret());
}

}  // namespace
