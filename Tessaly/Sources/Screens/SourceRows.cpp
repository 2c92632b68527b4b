/*
 * Builds and paints the rows that the source screens share, and supplies the layout pieces around
 * them. sourceRowItem() and sourceItemRowItem() store what a row shows under item roles, and
 * SourceRowDelegate reads only those roles, so it needs no knowledge of hub or source. The detail
 * role holds several lines joined by line breaks; paint() and sizeHint() must split it alike, or
 * rows would be cut off or leave gaps. The remaining helpers build lists, sections and page
 * frames, with ownership passing through Qt parents and layouts.
 */
#include "Tessaly/Sources/Screens/SourceRows.h"

#include "System/Foundation/Formatters.h"
#include "System/Preferences/Preferences.h"
#include "Tessaly/Design/DesignSystem.h"
#include "Tessaly/Design/Screens/DesignWidgets.h"

#include <QDesktopServices>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>

using namespace ts::design;

namespace sources_ui {

LinkOpener defaultLinkOpener() {
    return [](const QUrl& url) { QDesktopServices::openUrl(url); };
}

// Offers ready-made sources. The three addresses can be replaced through preferences, with the
// literals here as fallback; they are read again on each call.
QList<SourcePreset> sourcePresets() {
    const ts::Preferences& p = ts::Preferences::standard();
    const QString holidays = p.stringValue(
        QStringLiteral("source_preset_holidays"),
        QStringLiteral("https://calendar.google.com/calendar/ical/en.usa%23holiday%40group.v.calendar.google.com/"
                       "public/basic.ics"));
    const QString recalls = p.stringValue(QStringLiteral("source_preset_recalls"),
                                          QStringLiteral("https://www.cpsc.gov/Newsroom/CPSC-RSS-Feed/Recalls-RSS"));
    const QString calendarSite =
        p.stringValue(QStringLiteral("source_preset_calendar_site"), QStringLiteral("https://calendar.google.com"));
    return {
        {QStringLiteral("US public holidays"), SourceKind::calendar, holidays,
         QStringLiteral("Plan around long weekends (any country's holiday calendar works)")},
        {QStringLiteral("Product safety recalls (US CPSC)"), SourceKind::feed, recalls,
         QStringLiteral("Recalled toys, appliances and furniture as they're announced")},
        {QStringLiteral("Local news"), SourceKind::news, QStringLiteral("your city news"),
         QStringLiteral("Edit the search to your town, school district or neighbourhood")},
        {QStringLiteral("Google Calendar"), SourceKind::appLink, calendarSite,
         QStringLiteral("Open your family or shared calendars")},
    };
}

// Returns the status text and whether it is an error. The order of the tests decides which state
// wins: a source that is refreshing shows that even if its last attempt failed, and a paused
// source with an error shows the error.
std::pair<QString, bool> sourceStateLine(const SourceHub& hub, const DataSource& source, const QDateTime& now) {
    if (hub.syncing().contains(source.id)) return {QStringLiteral("Refreshing…"), false};
    if (source.lastError) return {*source.lastError, true};
    if (!source.enabled) return {QStringLiteral("Paused"), false};
    if (!source.lastSynced) return {QStringLiteral("Not refreshed yet"), false};
    return {QStringLiteral("%1 items · updated %2")
                .arg(hub.items(source.id).size())
                .arg(ts::Formatters::relativeDate(*source.lastSynced, now)),
            false};
}

QStandardItem* sourceRowItem(const SourceHub& hub, const DataSource& source) {
    auto* row = new QStandardItem(source.name);
    row->setEditable(false);
    // Views read this text back with QUuid::fromString(), which accepts an id without braces.
    row->setData(source.id.toString(QUuid::WithoutBraces), IdRole);
    row->setIcon(symbolIcon(sourceKindSymbol(source.kind), source.enabled ? systemBlue() : systemGray()));
    const auto [line, error] = sourceStateLine(hub, source);
    row->setData(line, DetailRole);
    row->setData(error, DetailErrorRole);
    row->setData(!source.enabled, DimmedRole);
    // Calendar entries are not counted as unread, so a calendar gets no badge; sourceItemRowItem()
    // leaves out the dot for the same reason.
    const int unread = source.kind == SourceKind::calendar ? 0 : hub.unreadCount(source.id);
    row->setData(unread > 0 ? QString::number(unread) : QString(), BadgeRole);
    row->setAccessibleText(unread > 0 ? QStringLiteral("%1, %2 new").arg(source.name).arg(unread) : source.name);
    return row;
}

// Builds the row of one item. Date, location and summary become detail lines in that order, and
// those that are absent or empty leave no blank line.
QStandardItem* sourceItemRowItem(const SourceItem& item, SourceKind kind, const QDateTime& now) {
    auto* row = new QStandardItem(item.title);
    row->setEditable(false);
    row->setData(item.id, IdRole);
    row->setData(!item.isRead, StrongRole);
    row->setData(!item.isRead && kind != SourceKind::calendar, DotRole);
    QStringList lines;
    if (item.date) {
        // A day as the calendar screens write one; a time as every time is written.
        if (kind == SourceKind::calendar)
            lines << ts::Formatters::withSkeleton(
                *item.date, item.allDay ? QStringLiteral("EEEEMMMd") : QStringLiteral("EEEMMMdjmm"));
        else
            lines << ts::Formatters::relativeDate(*item.date, now);
    }
    // Accents the first detail line. The flag requires a date, because only then is that line the
    // date; without one the location or summary would come first.
    row->setData(item.date && kind == SourceKind::calendar, DetailAccentRole);
    if (item.location && !item.location->isEmpty()) lines << *item.location;
    // Limits the stored text to 400 characters. Line breaks inside a summary survive and count as
    // further detail lines.
    if (!item.summary.isEmpty()) lines << item.summary.left(400);
    row->setData(lines.join(u'\n'), DetailRole);
    return row;
}

// ---- delegate ----------------------------------------------------------------------------

namespace {
constexpr int rowPadding = 8;
constexpr int iconWidth = 28;
}  // namespace

// Narrows the free rectangle from both sides before drawing text: the icon moves the left edge, a
// badge or trailing symbol the right one. Whatever width is left decides where the title and
// details are elided.
void SourceRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    paintBackground(painter, option, index);
    const RowInk colours = ink(option);
    painter->save();
    QRect r = option.rect.adjusted(rowPadding, 4, -rowPadding, -4);
    const QIcon icon = index.data(Qt::DecorationRole).value<QIcon>();
    if (!icon.isNull()) {
        icon.paint(painter, QRect(r.left(), r.center().y() - 11, 22, 22));
        // The icon is 22 pixels wide and text begins 34 from the icon's left edge, which leaves a
        // gap of 12. Rows without an icon start at the padding.
        r.setLeft(r.left() + iconWidth + 6);
    }
    const QString badge = index.data(BadgeRole).toString();
    const QString trailing = index.data(TrailingSymbolRole).toString();
    // The badge has priority; a trailing symbol is drawn only in rows without one.
    if (!badge.isEmpty()) {
        QFont f = textStyleFont(TextStyle::caption, QFont::Bold);
        painter->setFont(f);
        // Adds 8 pixels on each side of the text. A badge 10 wide gives a pill of 26, whose corner
        // radius of half its height rounds the ends fully.
        const int w = QFontMetrics(f).horizontalAdvance(badge) + 16;
        const int h = QFontMetrics(f).height() + 6;
        const QRect pill(r.right() - w, r.center().y() - h / 2, w, h);
        QColor fill = colours.accent(systemBlue());
        fill.setAlphaF(0.15);
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(Qt::NoPen);
        painter->setBrush(fill);
        painter->drawRoundedRect(pill, h / 2.0, h / 2.0);
        painter->setPen(colours.primary());
        painter->drawText(pill, Qt::AlignCenter, badge);
        r.setRight(pill.left() - 8);
    } else if (!trailing.isEmpty()) {
        symbolIcon(trailing, colours.accent(systemBlue()), 20)
            .paint(painter, QRect(r.right() - 20, r.center().y() - 10, 20, 20));
        r.setRight(r.right() - 28);
    }
    int x = r.left();
    if (index.data(DotRole).toBool()) {
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(Qt::NoPen);
        painter->setBrush(colours.accent(systemBlue()));
        painter->drawEllipse(QRect(x, r.top() + 6, 8, 8));
        // Only the title moves aside for the dot, 8 pixels plus a gap of 6; the detail lines below
        // keep using r.left().
        x += 14;
    }
    const QFont titleFont =
        textStyleFont(TextStyle::body, index.data(StrongRole).toBool() ? QFont::DemiBold : QFont::Normal);
    painter->setFont(titleFont);
    painter->setPen(index.data(DimmedRole).toBool() ? colours.secondary() : colours.primary());
    const QRect titleRect(x, r.top(), r.right() - x, QFontMetrics(titleFont).height());
    painter->drawText(
        titleRect, Qt::AlignLeft | Qt::AlignVCenter,
        QFontMetrics(titleFont).elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight, titleRect.width()));
    const QFont small = textStyleFont(TextStyle::caption);
    painter->setFont(small);
    int y = titleRect.bottom() + 3;
    // Empty parts are skipped, exactly as in sizeHint(), so both see the same number of lines.
    const QStringList lines = index.data(DetailRole).toString().split(u'\n', Qt::SkipEmptyParts);
    for (int i = 0; i < lines.size(); ++i) {
        QColor c = colours.secondary();
        if (index.data(DetailErrorRole).toBool()) c = colours.accent(systemRed());
        // Tested after the error colour, so on the first line the accent wins if both flags are
        // set.
        if (i == 0 && index.data(DetailAccentRole).toBool()) c = colours.accent(systemBlue());
        painter->setPen(c);
        const QRect lr(r.left(), y, r.width(), QFontMetrics(small).height());
        painter->drawText(lr, Qt::AlignLeft | Qt::AlignVCenter,
                          QFontMetrics(small).elidedText(lines[i], Qt::ElideRight, lr.width()));
        y += QFontMetrics(small).height() + 2;
    }
    // Gives the view back its painter with the font, pen, brush and render hints it had before
    // this row.
    painter->restore();
}

// Must follow the vertical steps of paint(). With a body height of 17, a caption height of 14 and
// two detail lines, the text needs 17 + 3 + 2 * 16 = 52, and the row is 64.
QSize SourceRowDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const {
    const int lines = int(index.data(DetailRole).toString().split(u'\n', Qt::SkipEmptyParts).size());
    const int h = QFontMetrics(textStyleFont(TextStyle::body)).height() + 3 +
                  lines * (QFontMetrics(textStyleFont(TextStyle::caption)).height() + 2);
    // At least 28 is reserved so that the 22-pixel icon fits a row without details. The 8 covers
    // the inset of 4 above and below in paint(), and 4 more separates the rows.
    return {320, std::max(h, 28) + 8 + 4};
}

}  // namespace sources_ui

#include <QLabel>
#include <QListView>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace sources_ui {

// With both scroll bars off, rows beyond the list's height could not be reached by them, so
// callers use fitHeight() after filling the model.
QListView* rowList(const QString& objectName) {
    auto* list = new QListView;
    list->setObjectName(objectName);
    list->setItemDelegate(new SourceRowDelegate(list));
    list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setContextMenuPolicy(Qt::CustomContextMenu);
    list->setFrameShape(QFrame::StyledPanel);
    return list;
}

// Sizes the list to its rows, so call it after each change of the model. Three rows of 40 with a
// frame of 1 give 122. A list with no model or no rows is hidden.
void fitHeight(QListView* list) {
    int h = 2 * list->frameWidth();
    const QAbstractItemModel* model = list->model();
    for (int r = 0; model && r < model->rowCount(); ++r) h += list->sizeHintForRow(r);
    list->setFixedHeight(std::max(h, 2 * list->frameWidth() + 2));
    list->setVisible(model && model->rowCount() > 0);
}

QLabel* sectionHeader(const QString& text) {
    QLabel* label = ts::design::plainTextLabel(text, ts::design::TextStyle::headline, QFont::DemiBold);
    label->setObjectName(QStringLiteral("header:") + text);
    return label;
}

// Returns the section and hands the list out through the last parameter. The view does not take
// ownership of the model, so the caller has to keep it alive.
QWidget* listSection(const QString& header, const QString& listName, QStandardItemModel* model, QListView** list) {
    auto* section = new QWidget;
    auto* column = new QVBoxLayout(section);
    column->setContentsMargins(0, 8, 0, 0);
    column->addWidget(sectionHeader(header));
    *list = rowList(listName);
    (*list)->setModel(model);
    column->addWidget(*list);
    return section;
}

// Adds a scroll area that fills the rest of the page and returns the layout inside it, to which
// callers add their content.
QVBoxLayout* scrolledColumn(QVBoxLayout* page) {
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setSpacing(6);
    scroll->setWidget(body);
    page->addWidget(scroll, 1);
    return column;
}

// Gives the screen a stack whose first page has a title row. That page is at index 0, which
// CalendarFeedsView relies on to come back from a detail view. The title row is handed out through
// top, so callers can add buttons beside the title.
QWidget* stackedScreen(QWidget* screen, QStackedWidget** stack, const QString& title, QHBoxLayout** top) {
    auto* outer = new QVBoxLayout(screen);
    outer->setContentsMargins(0, 0, 0, 0);
    *stack = new QStackedWidget;
    outer->addWidget(*stack);
    auto* page = new QWidget;
    auto* pageLayout = new QVBoxLayout(page);
    *top = new QHBoxLayout;
    QLabel* label = ts::design::plainTextLabel(title, ts::design::TextStyle::title2, QFont::Bold);
    label->setObjectName(QStringLiteral("title"));
    (*top)->addWidget(label, 1);
    pageLayout->addLayout(*top);
    (*stack)->addWidget(page);
    return page;
}

QLabel* footerLabel(const QString& text, const QString& objectName) {
    QLabel* label = ts::design::plainTextLabel(text, ts::design::TextStyle::caption);
    label->setObjectName(objectName);
    label->setForegroundRole(QPalette::PlaceholderText);
    return label;
}

}  // namespace sources_ui
