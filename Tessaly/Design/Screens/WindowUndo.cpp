/*
 * Gives a window one undo stack, found again by object name from the widgets below it, and pushes
 * entries made of two closures. makeUndoStack must run before a change is recorded, since
 * recordChange looks the stack up at that moment and drops both closures when there is none. The
 * caller has already made the change by then, so the push must not make it a second time.
 */
#include "Tessaly/Design/Screens/WindowUndo.h"

#include <QAction>
#include <QMainWindow>
#include <QUndoStack>
#include <QWidget>

namespace ts::design {

namespace {

const QString kStackName = QStringLiteral("windowUndoStack");

// A change that was made before it was pushed: the first redo, which the push runs, does nothing.
class RecordedChange : public QUndoCommand {
public:
    RecordedChange(const QString& text, std::function<void()> undo, std::function<void()> redo)
        : QUndoCommand(text), m_undo(std::move(undo)), m_redo(std::move(redo)) {}
    void undo() override { m_undo(); }
    void redo() override {
        // The exchange hands back the old flag: false during the push, so nothing runs, and true
        // on each later redo, so m_redo runs.
        if (!std::exchange(m_pushed, true)) return;
        m_redo();
    }

private:
    std::function<void()> m_undo;
    std::function<void()> m_redo;
    bool m_pushed = false;
};

}  // namespace

QUndoStack* makeUndoStack(QWidget* window) {
    auto* stack = new QUndoStack(window);
    stack->setObjectName(kStackName);
    // A main window walks its stack from its Edit menu; any other window by its own keys.
    if (!qobject_cast<QMainWindow*>(window)) {
        QAction* undo = stack->createUndoAction(window);
        undo->setObjectName(QStringLiteral("windowUndo"));
        undo->setShortcut(QKeySequence::Undo);
        undo->setShortcutContext(Qt::WindowShortcut);
        window->addAction(undo);
        QAction* redo = stack->createRedoAction(window);
        redo->setObjectName(QStringLiteral("windowRedo"));
        redo->setShortcuts({QKeySequence(QStringLiteral("Ctrl+Shift+Z")), QKeySequence(QStringLiteral("Ctrl+Y"))});
        redo->setShortcutContext(Qt::WindowShortcut);
        window->addAction(redo);
    }
    return stack;
}

QUndoStack* undoStack(const QWidget* widget) {
    // Direct children only, so a stack that belongs to a window nested below `w` is not taken for
    // its own.
    for (const QWidget* w = widget; w; w = w->parentWidget())
        if (auto* stack = w->findChild<QUndoStack*>(kStackName, Qt::FindDirectChildrenOnly)) return stack;
    return nullptr;
}

void recordChange(const QWidget* from, const QString& text, std::function<void()> undo, std::function<void()> redo) {
    if (QUndoStack* stack = undoStack(from)) stack->push(new RecordedChange(text, std::move(undo), std::move(redo)));
}

}  // namespace ts::design
