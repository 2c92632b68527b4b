/*
 * Shows a label over an item view's viewport whenever the view's model has no rows. The
 * constructor hooks the model's row signals to refresh(), which fetches the text, places the label
 * and shows or hides it, while the event filter only places it again as the viewport resizes. The
 * signals come from the model the view has at construction, so that model must be set first.
 */
#include "Tessaly/Design/Screens/EmptyState.h"

#include "Tessaly/Design/Screens/DesignWidgets.h"

#include <QAbstractItemView>
#include <QEvent>
#include <QKeySequence>

namespace ts::design {

EmptyStateLabel::EmptyStateLabel(QAbstractItemView* view, std::function<QString()> text)
    : QLabel(view->viewport()), m_view(view), m_text(std::move(text)) {
    setObjectName(QStringLiteral("emptyState"));
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
    setAlignment(Qt::AlignCenter);
    setFont(textStyleFont(TextStyle::body));
    // The label covers the viewport, so without this it would take the clicks meant for the view.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    QPalette pal = palette();
    pal.setColor(QPalette::WindowText, secondaryLabel(view->palette()));
    setPalette(pal);
    view->viewport()->installEventFilter(this);
    if (QAbstractItemModel* model = view->model()) {
        for (auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
            connect(model, signal, this, &EmptyStateLabel::refresh);
        connect(model, &QAbstractItemModel::modelReset, this, &EmptyStateLabel::refresh);
        connect(model, &QAbstractItemModel::layoutChanged, this, &EmptyStateLabel::refresh);
    }
    refresh();
}

void EmptyStateLabel::refresh() {
    // The text function runs only when the model has no top-level rows; a missing model or
    // function gives an empty line, which hides the label.
    const QString line = m_view->model() && m_view->model()->rowCount() == 0 && m_text ? m_text() : QString();
    setText(line);
    // Keeps 24 pixels free on each side: a viewport 300 wide gives a label at x 24, 252 wide.
    setGeometry(m_view->viewport()->rect().adjusted(24, 0, -24, 0));
    setVisible(!line.isEmpty());
}

bool EmptyStateLabel::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_view->viewport() && event->type() == QEvent::Resize)
        setGeometry(m_view->viewport()->rect().adjusted(24, 0, -24, 0));
    return QLabel::eventFilter(watched, event);
}

QString emptyListText(const QString& things, const QKeySequence& add) {
    return QStringLiteral("No %1 yet. Press %2 to add one.").arg(things, add.toString(QKeySequence::NativeText));
}

}  // namespace ts::design

#include "moc_EmptyState.cpp"
