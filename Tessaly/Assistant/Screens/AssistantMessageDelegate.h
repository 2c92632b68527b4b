#pragma once
// Paints one message of the chat: a user message as a bubble on the right, an assistant
// message as an avatar and a rich-text column (the rendered reply, sources, created
// items with Undo, suggestion chips, the route note, the action bar and follow-ups).
// The column's controls are links with an "assistant:" address; a click on one is
// reported through linkActivated, and a click on an openable web link opens it.
#include "Tessaly/Assistant/AssistantRecords.h"

#include <QHash>
#include <QStyledItemDelegate>
#include <QTextDocument>
#include <functional>
#include <memory>

struct AssistantRowState {
    bool isLast = false;
    bool processing = false;
    bool speaking = false;
};

class AssistantMessageDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using StateFunction = std::function<AssistantRowState(const QModelIndex&)>;
    explicit AssistantMessageDelegate(StateFunction state, QObject* parent = nullptr);

    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

    // The HTML of an assistant message's column (tests read it).
    QString columnHtml(const AssistantMessage& message, const AssistantRowState& state, const QPalette& palette) const;
    // The link under a point of the row, if any.
    QString anchorAt(const QStyleOptionViewItem& option, const QModelIndex& index, const QPoint& point) const;

Q_SIGNALS:
    // "assistant:undo/<record id>", "assistant:add/<suggestion id>", "assistant:addall",
    // "assistant:copy", "assistant:share", "assistant:speak", "assistant:regenerate",
    // "assistant:more", "assistant:followup/<n>", "assistant:settings", "assistant:source/<n>",
    // or an http, https or mailto address from the reply.
    void linkActivated(const QModelIndex& index, const QString& link, const QPoint& globalPosition);

private:
    struct Layout {
        QRect avatar, column, bubble, attachment;
        int height = 0;
    };
    Layout layout(const QRect& rect, const AssistantMessage& message, std::shared_ptr<QTextDocument> doc) const;
    std::shared_ptr<QTextDocument> document(const QModelIndex& index, const QStyleOptionViewItem& option) const;

    StateFunction m_state;
    mutable QHash<QString, std::shared_ptr<QTextDocument>> m_cache;
};
