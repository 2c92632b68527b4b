/*
 * Presses the buttons of a CorvaneGeneratedActions bar and checks what its callbacks recorded,
 * along with the buttons' labels, tooltips and enabled state.
 */
#include "Tessaly/Design/Screens/CorvaneGeneratedActions.h"
#include "tests/Support/TestSupport.h"

#include <QPushButton>
#include <gtest/gtest.h>

namespace generated_actions_tests {

// The callbacks made in bar() write here by reference, so a Calls has to outlive its bar; the
// tests declare it first for that.
struct Calls {
    int saves = 0;
    int deletes = 0;
    QStringList copies;
};

std::unique_ptr<CorvaneGeneratedActions> bar(Calls& calls, const QString& text) {
    return std::make_unique<CorvaneGeneratedActions>(
        text, QStringLiteral("Cover letter"), [&] { ++calls.saves; }, [&] { ++calls.deletes; },
        [&](const QString& t) { calls.copies << t; });
}

TEST(CorvaneGeneratedActions, SavesOnceCopiesEveryTimeAndDeletesOnEveryPress) {
    Calls calls;
    auto actions = bar(calls, QStringLiteral("Dear team"));
    EXPECT_EQ(actions->saveButton()->text(), QStringLiteral("Save"));
    EXPECT_EQ(actions->saveButton()->toolTip(),
              QStringLiteral("Saves this text so you don't have to generate it again"));

    actions->copyButton()->click();  // the order of the presses does not matter
    actions->saveButton()->click();
    // This press must leave saves at 1. Once saved, the button is disabled, and click() does
    // nothing on a disabled button.
    actions->saveButton()->click();
    EXPECT_EQ(calls.saves, 1);
    EXPECT_EQ(actions->saveButton()->text(), QStringLiteral("Saved"));
    EXPECT_EQ(actions->saveButton()->toolTip(), QStringLiteral("Saved"));
    EXPECT_FALSE(actions->saveButton()->isEnabled());

    actions->copyButton()->click();
    // Two entries, one from before the save and one from after it: saving does not stop the
    // copying.
    EXPECT_EQ(calls.copies, (QStringList{QStringLiteral("Dear team"), QStringLiteral("Dear team")}));
    EXPECT_EQ(actions->copyButton()->text(), QStringLiteral("Copied"));

    // Each press reaches the callback, and the bar itself stays as it was: the labels remain and
    // Delete can be pressed again.
    for (int i = 0; i < 3; ++i) actions->deleteButton()->click();
    EXPECT_EQ(calls.deletes, 3);
    EXPECT_EQ(actions->saveButton()->text(), QStringLiteral("Saved"));
    EXPECT_EQ(actions->copyButton()->text(), QStringLiteral("Copied"));
    EXPECT_TRUE(actions->deleteButton()->isEnabled());
    actions->resize(420, actions->sizeHint().height());
    ts::test::saveScreenshot(*actions, QStringLiteral("generated-actions"));
}

TEST(CorvaneGeneratedActions, AnEmptyTextIsStillCopied) {
    Calls calls;
    auto actions = bar(calls, QString());
    actions->copyButton()->click();
    // A list of one empty string, not an empty list: it tells copying an empty text from not
    // calling back.
    EXPECT_EQ(calls.copies, QStringList{QString()});
    EXPECT_EQ(actions->copyButton()->text(), QStringLiteral("Copied"));
    EXPECT_EQ(calls.saves, 0);
}

}  // namespace generated_actions_tests
