#pragma once
// Edit › Find on a page that has no search field of its own: a bar at the foot of the
// window takes the words, and Return moves to the next shown text that holds them (a
// label, a button, a field or a list's row), brings it into view and rings it.
#include <QModelIndex>
#include <QPointer>
#include <QWidget>
#include <functional>

class QLabel;
class QLineEdit;

namespace ts::design {

// A place on a page that holds the words: a widget, and the row when it is a list.
struct PageMatch {
    QPointer<QWidget> widget;
    QPersistentModelIndex row;
    bool operator==(const PageMatch& other) const { return widget == other.widget && row == other.row; }
};

// Every shown place under `root` whose text holds `words` (case and accents as typed,
// letter case ignored), in reading order: top to bottom, then left to right.
QList<PageMatch> findOnPage(QWidget* root, const QString& words);

class PageFindBar : public QWidget {
    Q_OBJECT
public:
    // Finds in whatever `page()` gives at the time (the section shown).
    explicit PageFindBar(std::function<QWidget*()> page, QWidget* parent = nullptr);
    // Shows the bar with its field focused and its words selected.
    void open();
    // The next match after the current one (the first after the last), shown and ringed.
    void findNext();
    QLineEdit* field() const { return m_field; }
    const PageMatch& current() const { return m_current; }

Q_SIGNALS:
    // Escape or Done put the bar away.
    void closed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void close();
    void ring(const PageMatch& match);
    std::function<QWidget*()> m_page;
    QLineEdit* m_field;
    QLabel* m_status;
    QPointer<QWidget> m_ring;
    PageMatch m_current;
    QPointer<QWidget> m_returnTo;
};

}  // namespace ts::design
