/*
 * Turns each message into a QTextDocument and uses that document to measure, paint and hit-test
 * the row. sizeHint(), paint() and anchorAt() all call document() and then layout(), so a row's
 * height, its drawing and its clickable links agree as long as they see the same width. An
 * assistant message becomes HTML in columnHtml(), built from the message, the row state and the
 * palette, while a user message stays plain text. Finished documents are kept in a cache shared by
 * the three paths. A left click goes from editorEvent() to anchorAt(), and the link found there is
 * either opened or emitted.
 */
#include "Tessaly/Assistant/Screens/AssistantMessageDelegate.h"

#include "Tessaly/Assistant/AssistantScreenModels.h"
#include "Tessaly/Assistant/AssistantText.h"
#include "Tessaly/Design/Screens/DesignWidgets.h"
#include "Tessaly/Design/SymbolTable.h"

#include <QAbstractTextDocumentLayout>
#include <QCryptographicHash>
#include <QDesktopServices>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTextBlock>

using namespace ts::design;
namespace ui = assistant::ui;

namespace {

// Pixel measures shared by document(), which derives the text width from them, and layout(), which
// places the boxes. Changing how one uses them without the other makes text and boxes disagree.
constexpr int kInset = 12;
constexpr int kAvatar = 30;
constexpr int kGap = 10;
constexpr int kBubblePadX = 14;
constexpr int kBubblePadY = 10;
// Kept free beside a user bubble; an assistant column gives up half of it, 24 pixels.
constexpr int kUserGap = 48;

// Gives "#rrggbb" and drops any alpha, so translucent tints go through mix() first.
QString hex(const QColor& c) { return c.name(QColor::HexRgb); }

// Blends two colours into one opaque colour that can be written into the HTML. Alpha 1 gives over
// and 0 gives under; black over white at 0.25 leaves each channel at 0.75. The alpha of the inputs
// themselves is ignored.
QString mix(const QColor& over, const QColor& under, double alpha) {
    return QColor::fromRgbF(over.redF() * alpha + under.redF() * (1 - alpha),
                            over.greenF() * alpha + under.greenF() * (1 - alpha),
                            over.blueF() * alpha + under.blueF() * (1 - alpha))
        .name();
}

// The icon is text set in the symbol font, so its size and colour come from the span's style.
QString icon(const QString& symbol, const QString& color, int px = 15) {
    return QStringLiteral("<span style=\"font-family:'%1';font-size:%2px;color:%3\">%4</span>")
        .arg(symbolFont(px).family())
        .arg(px)
        .arg(color, materialIconName(symbol));
}

// Escapes the address but inserts the body as HTML, so callers must escape any message text they
// put in it. Both values are filled in by one arg() call, so a "%1" inside the body is left alone.
QString link(const QString& href, const QString& body) {
    return QStringLiteral("<a style=\"text-decoration:none\" href=\"%1\">%2</a>").arg(href.toHtmlEscaped(), body);
}

// Returns a copy. An index without a message yields a default-constructed one, as
// QVariant::value() does for a type it cannot convert.
AssistantMessage messageOf(const QModelIndex& index) {
    return index.data(AssistantMessageListModel::MessageRole).value<AssistantMessage>();
}

}  // namespace

AssistantMessageDelegate::AssistantMessageDelegate(StateFunction state, QObject* parent)
    : QStyledItemDelegate(parent), m_state(std::move(state)) {}

// Appends the sections from top to bottom, each under its own condition. Everything that affects
// the look, such as colours and disabled controls, must end up in the returned string, because
// document() uses that string to tell whether a cached document still fits.
QString AssistantMessageDelegate::columnHtml(const AssistantMessage& m, const AssistantRowState& state,
                                             const QPalette& palette) const {
    const QString accent = hex(brandPrimary());
    const QString secondary = hex(secondaryLabel(palette));
    const QString base = hex(palette.color(QPalette::Base));
    const QString card = hex(cardBackground(palette));
    const QString small = QStringLiteral("font-size:small;color:%1").arg(secondary);
    QString html;

    // A message without a skill counts as "auto", which gets no title line.
    const AssistantSkill skill = AssistantSkill::skillForID(m.skillID.value_or(QStringLiteral("auto")));
    if (skill.id != u"auto") html += QStringLiteral("<p style=\"%1\">%2</p>").arg(small, skill.title.toHtmlEscaped());
    // markdownHtml() returns HTML, so its result is added as it is, whereas titles and notes are
    // escaped first.
    html += ui::markdownHtml(AssistantActionParser::stripActionLines(m.content), accent, card);
    if (m.isError.value_or(false))
        html += QStringLiteral("<p>") +
                link(QStringLiteral("assistant:settings"),
                     QStringLiteral("<b style=\"color:%1\">Open AI Settings</b>").arg(accent)) +
                QStringLiteral("</p>");

    const auto sources = ui::visibleSources(m);
    if (!sources.isEmpty()) {
        html += QStringLiteral(
                    "<table width=\"100%\" cellpadding=\"8\" cellspacing=\"0\" bgcolor=\"%1\"><tr><td>"
                    "<p style=\"%2\"><b>Sources</b></p>")
                    .arg(card, small);
        // The number in the link counts from 0 and the visible label from 1, so
        // "assistant:source/0" is shown as [1]. It indexes the list from visibleSources(), and the
        // receiver must look it up in that same list.
        for (qsizetype i = 0; i < sources.size(); ++i)
            html +=
                QStringLiteral("<p>") +
                link(QStringLiteral("assistant:source/%1").arg(i),
                     QStringLiteral("<span style=\"%1\">[%2]</span> <span style=\"color:%3\">%4</span>")
                         .arg(small)
                         .arg(i + 1)
                         .arg(hex(primaryLabel(palette)), sources[i].title.toHtmlEscaped())) +
                QStringLiteral(" <span style=\"%1\">%2</span></p>").arg(small, sources[i].url.host().toHtmlEscaped());
        html += QStringLiteral("</td></tr></table>");
    }

    for (const AssistantActionRecord& r : m.actions) {
        const QString green = hex(systemGreen());
        html += QStringLiteral("<table width=\"100%\" cellpadding=\"6\" cellspacing=\"0\" bgcolor=\"%1\"><tr>")
                    .arg(mix(systemGreen(), palette.color(QPalette::Base), 0.08));
        html += QStringLiteral("<td width=\"22\">") +
                (r.undone ? icon(QStringLiteral("arrow.uturn.backward.circle"), secondary)
                          : icon(QStringLiteral("checkmark.circle.fill"), green)) +
                QStringLiteral("</td><td>");
        const QString text = ui::actionRecordText(r).toHtmlEscaped();
        // The text was escaped before this point, so the strike-through tags around an undone
        // record stay real tags.
        html += r.undone ? QStringLiteral("<s>") + text + QStringLiteral("</s>") : text;
        if (const auto date = ui::actionRecordDate(r))
            html += QStringLiteral("<br/><span style=\"%1\">%2</span>").arg(small, date->toHtmlEscaped());
        html += QStringLiteral("</td>");
        // An undone record gets no Undo link, so it cannot be undone a second time from here.
        if (!r.undone)
            html += QStringLiteral("<td align=\"right\">") +
                    link(QStringLiteral("assistant:undo/") + r.id.toString(QUuid::WithoutBraces),
                         QStringLiteral("<b style=\"color:%1\">Undo</b>").arg(accent)) +
                    QStringLiteral("</td>");
        html += QStringLiteral("</tr></table>");
    }

    if (!m.suggestions.isEmpty()) {
        // The heading spans two columns and leaves the third for "Add all", matching the icon,
        // text and control cells of the rows below.
        html += QStringLiteral(
                    "<table width=\"100%\" cellpadding=\"6\" cellspacing=\"0\" style=\"border:1px solid %1\">"
                    "<tr><td colspan=\"2\"><b style=\"%2\">Suggested next steps</b></td><td align=\"right\">")
                    .arg(mix(brandPrimary(), palette.color(QPalette::Base), 0.25), small);
        if (ui::showsAddAll(m))
            html += link(QStringLiteral("assistant:addall"),
                         QStringLiteral("<b style=\"color:%1\">Add all</b>").arg(accent));
        html += QStringLiteral("</td></tr>");
        for (const AssistantSuggestion& s : m.suggestions) {
            html += QStringLiteral("<tr><td width=\"22\">") +
                    icon(s.kind == u"reminder" ? QStringLiteral("bell") : QStringLiteral("checklist"), accent) +
                    QStringLiteral("</td><td>%1<br/><span style=\"%2\">%3</span></td><td align=\"right\">")
                        .arg(s.title.toHtmlEscaped(), small, ui::suggestionDueText(s.daysFromNow));
            // Once created, a suggestion shows a checkmark instead of the link, so the row offers
            // no second add.
            html += s.created ? icon(QStringLiteral("checkmark"), hex(systemGreen()))
                              : link(QStringLiteral("assistant:add/") + s.id.toString(QUuid::WithoutBraces),
                                     QStringLiteral("<b style=\"color:%1\">+ Add</b>").arg(accent));
            html += QStringLiteral("</td></tr>");
        }
        html += QStringLiteral("</table>");
    }

    if (m.routeNote && !m.routeNote->isEmpty())
        html += QStringLiteral("<p style=\"%1\">%2 %3</p>")
                    .arg(small, icon(ui::routeSymbol(*m.routeNote), secondary, 12), m.routeNote->toHtmlEscaped());

    if (ui::showsActionBar(m)) {
        // A disabled control is a paler glyph with no link around it. anchorAt() then finds
        // nothing under the pointer, and the click is not reported.
        const auto control = [&](const QString& href, const QString& symbol, bool enabled) {
            const QString glyph = icon(
                symbol, enabled ? secondary : mix(secondaryLabel(palette), palette.color(QPalette::Base), 0.4), 17);
            return enabled ? link(href, glyph) : glyph;
        };
        // Regenerate and More lose their links while a turn is processing. Speak keeps the same
        // address for both of its icons, so the receiver has to tell starting from stopping.
        html += QStringLiteral("<p>") + control(QStringLiteral("assistant:copy"), QStringLiteral("doc.on.doc"), true) +
                QStringLiteral("&nbsp;&nbsp;&nbsp;&nbsp;") +
                control(QStringLiteral("assistant:share"), QStringLiteral("square.and.arrow.up"), true) +
                QStringLiteral("&nbsp;&nbsp;&nbsp;&nbsp;") +
                control(QStringLiteral("assistant:speak"),
                        state.speaking ? QStringLiteral("stop.circle") : QStringLiteral("speaker.wave.2"), true) +
                QStringLiteral("&nbsp;&nbsp;&nbsp;&nbsp;") +
                control(QStringLiteral("assistant:regenerate"), QStringLiteral("arrow.clockwise"), !state.processing) +
                QStringLiteral("&nbsp;&nbsp;&nbsp;&nbsp;") +
                control(QStringLiteral("assistant:more"), QStringLiteral("ellipsis.circle"), !state.processing) +
                QStringLiteral("</p>");
    }

    if (ui::showsFollowUps(m, state.isLast, state.processing)) {
        html += QStringLiteral("<p>");
        // The link carries the zero-based position in followUps, not the text.
        for (qsizetype i = 0; i < m.followUps.size(); ++i)
            html += link(QStringLiteral("assistant:followup/%1").arg(i),
                         QStringLiteral("<span style=\"color:%1;background-color:%2\">&nbsp;%3&nbsp;</span>")
                             .arg(accent, mix(brandPrimary(), palette.color(QPalette::Base), 0.1),
                                  m.followUps[i].toHtmlEscaped())) +
                    QStringLiteral("&nbsp;&nbsp; ");
        html += QStringLiteral("</p>");
    }
    Q_UNUSED(base);
    return html;
}

// Returns the laid-out document for a row, from the cache when nothing that shapes it has changed.
// The shared pointer keeps a document alive for its caller even if the cache is cleared meanwhile.
std::shared_ptr<QTextDocument> AssistantMessageDelegate::document(const QModelIndex& index,
                                                                  const QStyleOptionViewItem& option) const {
    const AssistantMessage m = messageOf(index);
    // Without a state function, all three flags are false.
    const AssistantRowState state = m_state ? m_state(index) : AssistantRowState{};
    const bool user = m.role == AssistantMessage::Role::user;
    // Falls back to 600 when the option has no width yet. sizeHint() uses the same number, so text
    // and boxes are measured for one width.
    const int width = option.rect.width() > 0 ? option.rect.width() : 600;
    // At width 600, user text gets 600 - 24 - 48 - 28 = 500 pixels, and an assistant column gets
    // 600 - 24 - 30 - 10 - 24 = 512. The floor of 80 keeps the width positive in a very narrow
    // view.
    const int textWidth = user ? std::max(80, (width - 2 * kInset - kUserGap) - 2 * kBubblePadX)
                               : std::max(80, width - 2 * kInset - kAvatar - kGap - kUserGap / 2);
    const QString html = user ? QString() : columnHtml(m, state, option.palette);
    // The id keeps equal texts of two messages apart, and the width is included because it decides
    // the wrapping. User text needs no colours in the key, since paint() supplies them. The hash
    // merely keeps the key short.
    const QByteArray key = QCryptographicHash::hash(
        (m.id.toString() + (user ? m.content : html) + QString::number(textWidth)).toUtf8(), QCryptographicHash::Md5);
    const QString cacheKey = QString::fromLatin1(key.toHex());
    if (auto cached = m_cache.value(cacheKey)) return cached;
    auto doc = std::make_shared<QTextDocument>();
    doc->setDefaultFont(textStyleFont(TextStyle::body));
    doc->setDocumentMargin(0);
    if (user) {
        // Plain text, so any markup a user types is shown literally.
        doc->setPlainText(m.content);
    } else {
        // Must come before setHtml(), because a default style sheet applies only to HTML set after
        // it.
        doc->setDefaultStyleSheet(
            QStringLiteral("p { margin-top: 2px; margin-bottom: 4px; } pre { font-family: monospace; }"));
        doc->setHtml(html);
    }
    doc->setTextWidth(textWidth);
    // Shrinks the bubble to fit short user text. Rounding up and adding 1 keeps the narrower width
    // from causing a new line break: an ideal width of 123.4 becomes 125.
    if (user && doc->idealWidth() < textWidth) doc->setTextWidth(std::ceil(doc->idealWidth()) + 1);
    // Each changed reply, state or width adds a new entry, so the cache is emptied once it holds
    // more than 400. The check runs before the insert, so the new document survives.
    if (m_cache.size() > 400) m_cache.clear();
    m_cache.insert(cacheKey, doc);
    return doc;
}

// Computes the boxes from the rectangle's top, left and right edges. Its height is never read,
// which lets sizeHint() pass 0 and take the height from the result.
AssistantMessageDelegate::Layout AssistantMessageDelegate::layout(const QRect& rect, const AssistantMessage& m,
                                                                  std::shared_ptr<QTextDocument> doc) const {
    Layout l;
    const QSize text = doc->size().toSize();
    int y = rect.top() + kInset / 2;
    if (m.role == AssistantMessage::Role::user) {
        if (m.attachmentName) {
            l.attachment = QRect(rect.left() + kInset, y, rect.width() - 2 * kInset, 18);
            // The attachment line is 18 pixels high, which leaves 4 above the bubble.
            y += 22;
        }
        const int bubbleWidth = text.width() + 2 * kBubblePadX;
        // QRect::right() is the last pixel inside the rectangle, hence the + 1, which leaves
        // exactly kInset pixels free on the right.
        l.bubble = QRect(rect.right() - kInset - bubbleWidth + 1, y, bubbleWidth, text.height() + 2 * kBubblePadY);
        l.column = l.bubble.adjusted(kBubblePadX, kBubblePadY, -kBubblePadX, -kBubblePadY);
        // The + 1 again makes up for bottom() being inclusive. Text 20 pixels high in a row
        // without an attachment gives a bubble of 40 and a row of 6 + 40 + 6 = 52.
        l.height = l.bubble.bottom() - rect.top() + kInset / 2 + 1;
    } else {
        l.avatar = QRect(rect.left() + kInset, y, kAvatar, kAvatar);
        l.column = QRect(l.avatar.right() + 1 + kGap, y + 4, text.width(), text.height());
        // The taller of column and avatar decides, so a one-line reply still leaves room for the
        // avatar: a 20-pixel text gives 36 + 6 = 42.
        l.height = std::max(l.column.bottom(), l.avatar.bottom()) - rect.top() + kInset / 2 + 1;
    }
    return l;
}

QSize AssistantMessageDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const auto doc = document(index, option);
    const Layout l = layout(QRect(0, 0, option.rect.width() > 0 ? option.rect.width() : 600, 0), messageOf(index), doc);
    return QSize(option.rect.width() > 0 ? option.rect.width() : 600, l.height);
}

void AssistantMessageDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const AssistantMessage m = messageOf(index);
    const auto doc = document(index, option);
    const Layout l = layout(option.rect, m, doc);
    // Paired with restore() at the end, so the translation, fonts and pens set here do not leak
    // into the next row.
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    QAbstractTextDocumentLayout::PaintContext context;
    if (m.role == AssistantMessage::Role::user) {
        if (m.attachmentName) {
            p->setFont(textStyleFont(TextStyle::caption2));
            p->setPen(secondaryLabel(option.palette));
            const QString text = *m.attachmentName;
            // Measured before the switch to the symbol font, as the width must be that of the name
            // in the caption font. It places the paperclip just left of the right-aligned name.
            const int w = p->fontMetrics().horizontalAdvance(text);
            p->drawText(l.attachment.adjusted(0, 0, -0, 0), Qt::AlignRight | Qt::AlignVCenter, text);
            p->setFont(symbolFont(13));
            p->drawText(QRect(l.attachment.right() - w - 20, l.attachment.top(), 18, l.attachment.height()),
                        Qt::AlignCenter, materialIconName(u"paperclip"));
        }
        QPainterPath bubble;
        bubble.addRoundedRect(l.bubble, 18, 18);
        p->fillPath(bubble, brandPrimary());
        // A document draws from its own origin, so the painter is moved to the column. Anything
        // placed in row coordinates, like the bubble, has to be drawn before this.
        p->translate(l.column.topLeft());
        // The colour is given at paint time and not stored in the document, so the cached document
        // does not depend on it.
        context.palette.setColor(QPalette::Text, Qt::white);
        doc->documentLayout()->draw(p, context);
    } else {
        const bool error = m.isError.value_or(false);
        QLinearGradient fill(l.avatar.topLeft(), l.avatar.bottomRight());
        if (error) {
            fill.setColorAt(0, systemOrange());
            fill.setColorAt(1, systemOrange().darker(115));
        } else {
            fill = brandGradient(l.avatar);
        }
        p->setPen(Qt::NoPen);
        p->setBrush(fill);
        p->drawEllipse(l.avatar);
        p->setPen(Qt::white);
        p->setFont(symbolFont(15));
        // An error replaces the skill's icon; a message with no skill uses the icon of "auto".
        const QString symbol = error ? QStringLiteral("exclamationmark")
                                     : AssistantSkill::skillForID(m.skillID.value_or(QStringLiteral("auto"))).icon;
        p->drawText(l.avatar, Qt::AlignCenter, materialIconName(symbol));
        p->translate(l.column.topLeft());
        context.palette = option.palette;
        // Colours the text for which the HTML names no colour of its own.
        context.palette.setColor(QPalette::Text, primaryLabel(option.palette));
        doc->documentLayout()->draw(p, context);
    }
    p->restore();
}

QString AssistantMessageDelegate::anchorAt(const QStyleOptionViewItem& option, const QModelIndex& index,
                                           const QPoint& point) const {
    const AssistantMessage m = messageOf(index);
    const auto doc = document(index, option);
    const Layout l = layout(option.rect, m, doc);
    // Outside the text column there is no link, so the avatar and the bubble's padding give an
    // empty string.
    if (!l.column.contains(point)) return {};
    // The point is in the same coordinates as option.rect and has to be made relative to the
    // document. With the column at (52, 10), a click at (60, 30) is looked up at (8, 20).
    return doc->documentLayout()->anchorAt(point - l.column.topLeft());
}

// Returning true marks the event as handled; false leaves it to the view.
bool AssistantMessageDelegate::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                                           const QModelIndex& index) {
    if (event->type() == QEvent::MouseButtonRelease) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton) return false;
        const QString href = anchorAt(option, index, mouse->position().toPoint());
        if (href.isEmpty()) return false;
        // Other addresses come from the reply, so they are opened only if isOpenableLink() accepts
        // them. A rejected one does nothing, but the click still counts as handled.
        if (!href.startsWith(QStringLiteral("assistant:"))) {
            const QUrl url(href);
            if (ui::isOpenableLink(url)) QDesktopServices::openUrl(url);
            return true;
        }
        // The global position lets the receiver open a menu at the pointer.
        Q_EMIT linkActivated(index, href, mouse->globalPosition().toPoint());
        return true;
    }
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}

#include "moc_AssistantMessageDelegate.cpp"
