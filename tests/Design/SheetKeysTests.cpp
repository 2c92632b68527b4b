// The keys and the first focus every dialog gets from the application's dialog keys.
#include "Tessaly/Design/Screens/SheetKeys.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace sheet_keys_tests {

// A sheet as the screens build them: a field, then Cancel before the confirm button, no
// default set; optional suggestion buttons above the buttons.
struct Sheet {
    QDialog dialog;
    QLineEdit* field = new QLineEdit;
    QPushButton* cancel = nullptr;
    QPushButton* save = nullptr;
    QList<QPushButton*> suggestions;
    int saves = 0, cancels = 0, suggested = 0;

    explicit Sheet(bool withConfirm = true, int suggestionCount = 0, bool closeFirst = false) {
        ts::design::installDialogKeys(qApp);
        auto* column = new QVBoxLayout(&dialog);
        if (closeFirst) {
            cancel = new QPushButton(QStringLiteral("Close"));
            column->addWidget(cancel);
        }
        column->addWidget(field);
        for (int i = 0; i < suggestionCount; ++i) {
            auto* button = new QPushButton(QStringLiteral("Suggestion %1").arg(i));
            QObject::connect(button, &QPushButton::clicked, [this] { ++suggested; });
            column->addWidget(button);
            suggestions << button;
        }
        auto* box = new QDialogButtonBox;
        if (!cancel) cancel = box->addButton(QDialogButtonBox::Cancel);
        if (withConfirm) save = box->addButton(QDialogButtonBox::Save);
        column->addWidget(box);
        QObject::connect(cancel, &QPushButton::clicked, [this] {
            ++cancels;
            dialog.reject();
        });
        if (save)
            QObject::connect(save, &QPushButton::clicked, [this] {
                ++saves;
                dialog.accept();
            });
    }
};

TEST(SheetKeys, ReturnPressesOnlyTheConfirmButtonAndOnlyWhileItIsEnabled) {
    {
        Sheet sheet;
        sheet.dialog.show();
        QTest::keyClicks(sheet.field, QStringLiteral("Milk"));
        QTest::keyClick(sheet.field, Qt::Key_Return);
        EXPECT_EQ(sheet.saves, 1);
        EXPECT_EQ(sheet.dialog.result(), QDialog::Accepted);
    }
    {
        Sheet sheet;
        sheet.save->setEnabled(false);
        sheet.dialog.show();
        QTest::keyClick(sheet.field, Qt::Key_Enter);
        EXPECT_EQ(sheet.cancels, 0) << "Return never cancels";
        EXPECT_TRUE(sheet.dialog.isVisible());
    }
    {
        // No confirm button: Return presses no suggestion (nor Cancel).
        Sheet sheet(false, 3);
        sheet.dialog.show();
        QTest::keyClick(sheet.field, Qt::Key_Return);
        EXPECT_EQ(sheet.suggested, 0);
        EXPECT_EQ(sheet.cancels, 0);
        // A suggestion that had focus passes none of it on.
        sheet.suggestions[1]->setFocus();
        sheet.field->setFocus();
        QTest::keyClick(sheet.field, Qt::Key_Return);
        EXPECT_EQ(sheet.suggested, 0);
        EXPECT_FALSE(sheet.suggestions[1]->isDefault());
    }
}

// A sheet of one Done or Close button closes on Return; one whose only button is Cancel
// does not cancel on it.
TEST(SheetKeys, ASheetOfOneButtonTakesReturnForItUnlessItCancels) {
    ts::design::installDialogKeys(qApp);
    for (const auto& [standard, closes] :
         {std::pair{QDialogButtonBox::Close, true}, std::pair{QDialogButtonBox::Cancel, false}}) {
        QDialog dialog;
        auto* column = new QVBoxLayout(&dialog);
        auto* field = new QLineEdit;
        column->addWidget(field);
        auto* box = new QDialogButtonBox(standard);
        column->addWidget(box);
        QObject::connect(box, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
        dialog.show();
        QTest::keyClick(field, Qt::Key_Return);
        EXPECT_EQ(!dialog.isVisible(), closes) << int(standard);
    }
    QDialog done;
    auto* column = new QVBoxLayout(&done);
    auto* field = new QLineEdit;
    column->addWidget(field);
    auto* button = new QPushButton(QStringLiteral("Done"));
    column->addWidget(button);
    QObject::connect(button, &QPushButton::clicked, &done, &QDialog::accept);
    done.show();
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(done.result(), QDialog::Accepted);
}

// Escape and Ctrl+W cancel a sheet at once while nothing was typed; with typed text they
// ask first: Keep Editing keeps the sheet and its text, Discard cancels it.
TEST(SheetKeys, EscapeAndCtrlWCancelAndAskBeforeDiscardingTypedText) {
    for (const QKeySequence& keys : {QKeySequence(Qt::Key_Escape), QKeySequence(Qt::CTRL | Qt::Key_W)}) {
        SCOPED_TRACE(keys.toString().toStdString());
        {
            Sheet sheet;
            sheet.dialog.show();
            QTest::keySequence(sheet.field, keys);
            EXPECT_FALSE(sheet.dialog.isVisible());
            EXPECT_EQ(sheet.dialog.result(), QDialog::Rejected);
        }
        Sheet sheet;
        sheet.dialog.show();
        QTest::keyClicks(sheet.field, QStringLiteral("half typed"));
        const auto question = [&] { return sheet.dialog.findChild<QMessageBox*>(QStringLiteral("discardTypedText")); };
        QTest::keySequence(sheet.field, keys);
        ASSERT_TRUE(sheet.dialog.isVisible());
        ASSERT_NE(question(), nullptr);
        question()->findChild<QPushButton*>(QStringLiteral("keepEditing"))->click();
        ASSERT_TRUE(QTest::qWaitFor([&] { return question() == nullptr; }));
        EXPECT_TRUE(sheet.dialog.isVisible());
        EXPECT_EQ(sheet.field->text(), QStringLiteral("half typed"));

        QTest::keySequence(sheet.field, keys);
        ASSERT_NE(question(), nullptr);
        question()->findChild<QPushButton*>(QStringLiteral("discard"))->click();
        EXPECT_FALSE(sheet.dialog.isVisible());
        EXPECT_EQ(sheet.dialog.result(), QDialog::Rejected);
        EXPECT_EQ(sheet.saves, 0);
    }
}

TEST(SheetKeys, AWindowOpensOnItsFirstFieldOrElseItsConfirmButton) {
    {
        Sheet sheet(true, 0, true);  // Close comes first in the order Tab walks
        sheet.dialog.show();
        EXPECT_EQ(sheet.dialog.focusWidget(), sheet.field);
        // Space, typed at once, goes into the field: nothing closes.
        QTest::keyClicks(sheet.dialog.focusWidget(), QStringLiteral(" done"));
        EXPECT_TRUE(sheet.dialog.isVisible());
        EXPECT_EQ(sheet.field->text(), QStringLiteral(" done"));
    }
    {
        Sheet sheet;
        sheet.field->hide();
        sheet.dialog.show();
        EXPECT_EQ(sheet.dialog.focusWidget(), sheet.save);
    }
    {
        // A window that put its focus somewhere itself keeps it.
        Sheet sheet;
        auto* other = new QLineEdit;
        sheet.dialog.layout()->addWidget(other);
        other->setFocus();
        sheet.dialog.show();
        EXPECT_EQ(sheet.dialog.focusWidget(), other);
    }
    {
        // A picker above the first text field: typed words go into the text field.
        Sheet sheet;
        auto* column = static_cast<QVBoxLayout*>(sheet.dialog.layout());
        auto* kind = new QComboBox;
        kind->addItems({QStringLiteral("Passport"), QStringLiteral("Licence")});
        column->insertWidget(0, kind);
        sheet.dialog.show();
        EXPECT_EQ(sheet.dialog.focusWidget(), sheet.field);
        sheet.field->hide();
        EXPECT_EQ(ts::design::firstField(sheet.dialog), kind) << "the picker when no text field is shown";
    }
}

}  // namespace sheet_keys_tests
