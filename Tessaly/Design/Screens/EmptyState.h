#pragma once
// The empty state of a list: a line in the middle of an empty list view that says what
// the list holds and how to add the first item ("No tasks yet. Press Ctrl+N to add one.").
// It shows while the model has no rows and its text is not empty, so a list that is
// still loading, or filtered, can say something else or nothing.
#include <QLabel>
#include <functional>

class QAbstractItemView;

namespace ts::design {

class EmptyStateLabel : public QLabel {
    Q_OBJECT
public:
    // Put on the view's viewport; the view keeps its model.
    EmptyStateLabel(QAbstractItemView* view, std::function<QString()> text);
    // Reads the text again and shows or hides the line (the model's changes call it).
    void refresh();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QAbstractItemView* m_view;
    std::function<QString()> m_text;
};

// The line "No <things> yet. Press <shortcut> to add one." with the shortcut as the
// platform writes it.
QString emptyListText(const QString& things, const QKeySequence& add);

}  // namespace ts::design
