/*
 * Drives the share dialog through its buttons and checks what leaves it: a mail link, a saved
 * copy, a file URL on the clipboard, and the text shown on screen. The link opener and the save
 * location chooser are set on the class, not on one dialog, so a replacement outlives the dialog
 * it was meant for; the tests that set one clear it again with an empty value. Widgets are found
 * by object name, so these names are part of what the dialog must keep.
 */
#include "Tessaly/Design/Screens/ShareDialog.h"
#include "tests/Support/TestSupport.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTextEdit>
#include <gtest/gtest.h>

namespace share_dialog_tests {

using ts::design::ShareDialog;

// Leaving the function closes the file, so its bytes are on disk before a dialog is given the
// path.
QString writeFile(const QString& name, const QByteArray& bytes) {
    const QString path = QDir(ts::test::homeFolder()).filePath(name);
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
    return path;
}

TEST(ShareDialog, EmailOpensAMailtoLinkWithEncodedSubjectAndBody) {
    QList<QUrl> opened;
    ShareDialog::setLinkOpener([&](const QUrl& url) {
        opened << url;
        return false;  // no mail program
    });
    auto* dialog = new ShareDialog({QStringLiteral("Rent & bins?"), QStringLiteral("a+b=c\nline"), {}});
    dialog->show();
    QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("shareEmail")), Qt::LeftButton);
    ASSERT_EQ(opened.size(), 1);
    // The & in the subject must become %26, since a bare & starts the link's next field; the
    // newline in the body becomes %0A.
    EXPECT_EQ(opened[0].toEncoded(), QByteArray("mailto:?subject=Rent%20%26%20bins%3F&body=a%2Bb%3Dc%0Aline"));
    EXPECT_FALSE(dialog->statusLabel()->text().isEmpty());  // told that nothing took the link

    // A file cannot ride on the link: the message names it.
    const QString path = writeFile(QStringLiteral("pack.tespack"), "{}");
    ShareDialog files({QStringLiteral("Pack"), {}, {path}});
    EXPECT_TRUE(QUrl::fromPercentEncoding(files.mailLink().toEncoded()).contains(path));
    // The opener holds a reference to the local list, so it must be gone before the test returns.
    ShareDialog::setLinkOpener({});
    delete dialog;
}

TEST(ShareDialog, CopyAndSaveHandTheFileOn) {
    const QString path = writeFile(QStringLiteral("Household reminders.tespack"), "{\"items\":[]}");
    QString suggested;
    const QString target = QDir(ts::test::homeFolder()).filePath(QStringLiteral("copy.tespack"));
    ShareDialog::setSaveLocationChooser([&](QWidget*, const QString& name) {
        suggested = name;
        return target;
    });
    ShareDialog dialog({QStringLiteral("Household reminders"), {}, {path}});
    dialog.show();
    QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("shareSaveAs")), Qt::LeftButton);
    EXPECT_EQ(suggested, QStringLiteral("Household reminders.tespack"));
    QFile saved(target);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), QByteArray("{\"items\":[]}"));
    EXPECT_FALSE(dialog.saveTo(QStringLiteral("/nonexistent/folder/x")));

    QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("shareCopy")), Qt::LeftButton);
    const QMimeData* mime = QApplication::clipboard()->mimeData();
    ASSERT_NE(mime, nullptr);
    // Copying puts the file's URL on the clipboard, so a paste elsewhere gets the file.
    EXPECT_EQ(mime->urls(), QList<QUrl>{QUrl::fromLocalFile(path)});
    ShareDialog::setSaveLocationChooser({});
}

// A link longer than a line wraps inside the dialog, whole: nothing runs past its right
// edge, and nothing is cut off.
TEST(ShareDialog, ALongLinkWrapsInsideTheDialogWhole) {
    // The 700 letters hold no space, so wrapping at words alone would leave one line far too wide.
    const QString link = QStringLiteral("tessaly://share/list?v=1&data=") + QString(700, u'x') + QStringLiteral("END");
    const QString text = QStringLiteral("Here's my Groceries list — open the link to add it in Tessaly.\n") + link;
    ShareDialog dialog({QStringLiteral("Groceries"), text, {}});
    dialog.resize(420, 300);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    auto* shown = dialog.findChild<QTextEdit*>(QStringLiteral("shareSubject"));
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->toPlainText(), text);
    EXPECT_TRUE(shown->isReadOnly());
    EXPECT_LE(shown->geometry().right(), dialog.contentsRect().right());
    EXPECT_LE(shown->document()->idealWidth(), shown->viewport()->width());
    // The text has two paragraphs, so a height above three lines shows that the link was really
    // wrapped.
    EXPECT_GT(shown->document()->size().height(), 3 * shown->fontMetrics().lineSpacing());
    EXPECT_EQ(shown->horizontalScrollBar()->maximum(), 0);
    ts::test::saveScreenshot(dialog, QStringLiteral("share-dialog-long-link"));
}

}  // namespace share_dialog_tests
