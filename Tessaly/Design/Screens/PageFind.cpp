/*
 * Searches the visible widgets under a page for typed words and steps through the hits, with a
 * ring around the current one. findOnPage does the search and keeps no state. PageFindBar asks its
 * page callback for the root and searches afresh on each step, so the page may change between two
 * presses of Return. Its position is m_current, looked up in the new list to choose the next hit;
 * editing the field or finding nothing forgets it, and the next search starts from the top.
 */
#include "Tessaly/Design/Screens/PageFind.h"

#include "Tessaly/Design/Screens/DesignWidgets.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QScrollArea>
#include <QToolButton>
#include <algorithm>

namespace ts::design {

namespace {

// Bounds the work for one list. Rows count from zero, so a match in row 5000 or beyond is not
// found.
constexpr int kMostRowsSearched = 5000;

QString shownText(const QWidget* w) {
    if (const auto* label = qobject_cast<const QLabel*>(w)) return label->text();
    // In a button's text & marks the shortcut letter; left in, "S&ave" would not match "save".
    if (const auto* button = qobject_cast<const QAbstractButton*>(w)) return button->text().remove(u'&');
    // Password and no-echo fields give an empty text, so a search can't reveal what they hold.
    if (const auto* line = qobject_cast<const QLineEdit*>(w))
        return line->echoMode() == QLineEdit::Normal ? line->text() : QString();
    return {};
}

// Where a place stands in `root`, for the reading order.
QRect placeIn(QWidget* root, const PageMatch& match) {
    // visualRect answers in the viewport's coordinates, so the mapping starts there; starting from
    // the view would be off by its frame and headers.
    if (auto* view = qobject_cast<QAbstractItemView*>(match.widget.data()); view && match.row.isValid()) {
        const QRect r = view->visualRect(match.row);
        return QRect(view->viewport()->mapTo(root, r.topLeft()), r.size());
    }
    // The widget must be alive here: ring checks that before calling, and findOnPage sorts matches
    // it has just collected.
    return QRect(match.widget->mapTo(root, QPoint(0, 0)), match.widget->size());
}

// A ring over the place found; it lets the mouse through.
class FoundRing : public QWidget {
public:
    explicit FoundRing(QWidget* parent) : QWidget(parent) {
        setObjectName(QStringLiteral("pageFindRing"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        paintFocusRing(p, QRectF(rect()).adjusted(1, 1, -1, -1), palette(), false);
    }
};

}  // namespace

QList<PageMatch> findOnPage(QWidget* root, const QString& words) {
    QList<PageMatch> out;
    const QString wanted = words.trimmed();
    if (!root || wanted.isEmpty()) return out;
    for (QWidget* w : root->findChildren<QWidget*>()) {
        // Dialogs and popups can be descendants of the page too, but they lie in another window
        // and have no place in its reading order.
        if (!w->isVisible() || w->window() != root->window()) continue;
        if (auto* view = qobject_cast<QAbstractItemView*>(w)) {
            const QAbstractItemModel* model = view->model();
            if (!model) continue;
            const int rows = std::min(model->rowCount(view->rootIndex()), kMostRowsSearched);
            for (int row = 0; row < rows; ++row) {
                // Reads the first column of the rows directly under the view's root index, so
                // nested rows of a tree are not searched.
                const QModelIndex index = model->index(row, 0, view->rootIndex());
                if (index.data().toString().contains(wanted, Qt::CaseInsensitive))
                    out.append(PageMatch{view, QPersistentModelIndex(index)});
            }
            continue;
        }
        if (shownText(w).contains(wanted, Qt::CaseInsensitive)) out.append(PageMatch{w, {}});
    }
    // Compares tops first, to the pixel, and lefts only on a tie: places at (left 200, top 10),
    // (0, 40) and (20, 10) come out as (20, 10), (200, 10), (0, 40).
    std::stable_sort(out.begin(), out.end(), [root](const PageMatch& a, const PageMatch& b) {
        const QRect ra = placeIn(root, a), rb = placeIn(root, b);
        return ra.top() != rb.top() ? ra.top() < rb.top() : ra.left() < rb.left();
    });
    return out;
}

PageFindBar::PageFindBar(std::function<QWidget*()> page, QWidget* parent)
    : QWidget(parent), m_page(std::move(page)), m_field(new QLineEdit), m_status(new QLabel) {
    setObjectName(QStringLiteral("pageFindBar"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 6, 12, 6);
    m_field->setObjectName(QStringLiteral("pageFindField"));
    m_field->setPlaceholderText(QStringLiteral("Find on this page"));
    m_field->setClearButtonEnabled(true);
    // The field has the focus while the bar is used, so Escape arrives there and has to be caught
    // on its way in.
    m_field->installEventFilter(this);
    m_status->setObjectName(QStringLiteral("pageFindStatus"));
    m_status->setTextFormat(Qt::PlainText);
    auto* done = new QToolButton;
    done->setObjectName(QStringLiteral("pageFindDone"));
    done->setText(QStringLiteral("Done"));
    connect(done, &QToolButton::clicked, this, &PageFindBar::close);
    connect(m_field, &QLineEdit::returnPressed, this, &PageFindBar::findNext);
    connect(m_field, &QLineEdit::textEdited, this, [this] {
        m_current = {};
        m_status->clear();
        if (m_ring) m_ring->hide();
    });
    row->addWidget(m_field, 1);
    row->addWidget(m_status);
    row->addWidget(done);
    // An explicit hide also keeps the bar from appearing when its parent is first shown.
    hide();
}

void PageFindBar::open() {
    // Asked for again while the bar is up, the focus may be in its own field, so the earlier
    // widget to return to is kept.
    if (!isVisible()) m_returnTo = QApplication::focusWidget();
    show();
    m_field->setFocus(Qt::ShortcutFocusReason);
    m_field->selectAll();
}

void PageFindBar::findNext() {
    QWidget* page = m_page ? m_page() : nullptr;
    const QList<PageMatch> matches = findOnPage(page, m_field->text());
    if (matches.isEmpty()) {
        m_current = {};
        m_status->setText(m_field->text().trimmed().isEmpty() ? QString() : QStringLiteral("Not found"));
        if (m_ring) m_ring->hide();
        return;
    }
    // A place that has gone, or an empty m_current, gives -1 and restarts at the first match. With
    // three matches, index 2 leads to (2 + 1) % 3 = 0, shown as "1 of 3".
    const qsizetype at = matches.indexOf(m_current);
    const qsizetype next = at < 0 ? 0 : (at + 1) % matches.size();
    m_current = matches.at(next);
    m_status->setText(QStringLiteral("%1 of %2").arg(next + 1).arg(matches.size()));
    QWidget* found = m_current.widget;
    if (auto* view = qobject_cast<QAbstractItemView*>(found); view && m_current.row.isValid()) {
        view->scrollTo(m_current.row);
        view->setCurrentIndex(m_current.row);
    }
    // Nested scroll areas are scrolled from the innermost outwards, the page itself included. This
    // comes before ring, which measures where the match stands after scrolling. The page can't be
    // null here, since a null root yields no matches.
    for (QWidget* w = found->parentWidget(); w && w != page->parentWidget(); w = w->parentWidget())
        if (auto* scroll = qobject_cast<QScrollArea*>(w)) scroll->ensureWidgetVisible(found, 8, 40);
    ring(m_current);
}

void PageFindBar::ring(const PageMatch& match) {
    QWidget* page = m_page ? m_page() : nullptr;
    if (!page || !match.widget) return;
    // The ring is a child of the page it was drawn on, so another page needs a new one. If the old
    // page took its ring with it, the QPointer is null and the delete does nothing.
    if (!m_ring || m_ring->parentWidget() != page) {
        delete m_ring;
        m_ring = new FoundRing(page);
    }
    m_ring->setGeometry(placeIn(page, match).adjusted(-3, -3, 3, 3));
    m_ring->show();
    m_ring->raise();
}

void PageFindBar::close() {
    hide();
    Q_EMIT closed();
    if (m_ring) m_ring->hide();
    // The focus goes to the match if it can take it; a label usually can't, and then it returns to
    // where it was before the bar opened. Either widget may have been deleted meanwhile, hence the
    // check below.
    QWidget* back = m_current.widget && m_current.widget->focusPolicy() != Qt::NoFocus ? m_current.widget.data()
                                                                                       : m_returnTo.data();
    if (back) back->setFocus(Qt::OtherFocusReason);
}

bool PageFindBar::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_field && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        close();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace ts::design

#include "moc_PageFind.cpp"
