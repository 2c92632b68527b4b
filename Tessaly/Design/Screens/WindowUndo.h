#pragma once
// The window's one undo stack for the store changes its screens make (adds, deletes,
// ticks). A screen makes a change, then records it with the way back and the way forth;
// Edit › Undo and Redo walk the stack. A screen outside such a window (shown alone, as in
// a test) makes the same change with no way back.
#include <QPointer>
#include <QString>
#include <functional>

class QUndoStack;
class QWidget;

namespace ts::design {

// Gives the window its undo stack, owned by the window; a window other than a main window
// (whose Edit menu has them) gets Undo and Redo on its keys too.
QUndoStack* makeUndoStack(QWidget* window);
// The stack of the nearest widget up the parents that has one, or null.
QUndoStack* undoStack(const QWidget* widget);
// Records a change already made from `from`: `undo` takes it back, `redo` makes it again.
void recordChange(const QWidget* from, const QString& text, std::function<void()> undo, std::function<void()> redo);

// Records a change already made on `store`: `back(store)` takes it back, `forth(store)`
// makes it again. The entry outlives the screen that made it; each way runs only while
// the store exists.
template <typename Store, typename Back, typename Forth>
void recordStoreChange(const QWidget* from, const QString& text, Store& store, Back back, Forth forth) {
    const QPointer<Store> s(&store);
    recordChange(
        from, text,
        [s, back] {
            if (s) back(*s);
        },
        [s, forth] {
            if (s) forth(*s);
        });
}

}  // namespace ts::design
