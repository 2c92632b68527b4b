/*
 * Shows the hub's social data as one scrolled page: an error line, a 30-day summary, a list of
 * platforms with a menu for each, and suggested tasks. Free functions turn the digest and the
 * stored platform data into texts and rows, two list models carry those to painting delegates, and
 * the view ties them together. The hub owns the data: a menu action changes it or starts a task
 * there, and the hub's changed signal leads back to rebuild(), which sets the widgets anew. Each
 * delegate measures a row in sizeHint() and draws it in paint() with the same fonts, gaps and
 * widths, so the two must be changed together. The lists are made as tall as their rows, which is
 * why they are fitted again after new data and after a change of width.
 */
#include "Tessaly/Connections/Screens/SocialHubView.h"

#include "System/Foundation/Formatters.h"
#include "Tessaly/Connections/ConnectionsHub.h"
#include "Tessaly/Connections/Screens/LifeDataRows.h"
#include "Tessaly/Connections/Screens/SocialHandleDialog.h"

#include <QCoro/QCoroTask>
#include <QDesktopServices>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QVBoxLayout>
#include <memory>

using namespace ts::design;

namespace social_hub {

namespace {
// Upper limits for the names listed in one line; mid(0, n) gives the whole list when it has fewer.
constexpr qsizetype kShownInterests = 6;
constexpr qsizetype kShownPeople = 4;
}  // namespace

// Activity in either period is enough, so a quiet month after a busy one still shows its drop to
// 0. A platform entry is enough as well, even with all counts at zero.
bool showsStatistics(const SocialDigest& digest) {
    return digest.total30 + digest.previous30 > 0 || !digest.platforms.isEmpty();
}

// The division by 100.0 turns whole percent into a fraction, 25 into 0.25; dividing by an integer
// 100 would give 0. Without a change to report the tile gets no detail line.
std::optional<QString> changeText(const SocialDigest& digest) {
    const std::optional<int> change = digest.changePercent();
    if (!change) return std::nullopt;
    return formatPercent(*change / 100.0, true);
}

// The peak hour carries the line: without it nothing is returned, even if a busiest weekday is
// known. Hour 21 with Friday gives "Most active around 21:00 · busiest on Friday".
std::optional<QString> peakHourText(const SocialDigest& digest) {
    const std::optional<int> hour = digest.peakHour();
    if (!hour) return std::nullopt;
    QString text = QStringLiteral("Most active around ") + QString::number(*hour) + QStringLiteral(":00");
    if (digest.busiestWeekday) text += QStringLiteral(" · busiest on ") + *digest.busiestWeekday;
    return text;
}

// Builds the rows in a fixed order: the tiles row, which is there even when all counts are zero,
// then the lines that have something to say, then a row for each platform in the digest.
QList<StatRow> statisticsRows(const SocialDigest& digest) {
    QList<StatRow> rows;
    StatRow tiles;
    tiles.kind = StatRow::Kind::tiles;
    // Each tile is value, label and optional detail. The late nights are counted out of 14 and say
    // so in their detail, because the section's title speaks of 30 days.
    tiles.tiles = {
        {QString::number(digest.total30), QStringLiteral("Actions"), changeText(digest)},
        {QString::number(digest.created30), QStringLiteral("Created"), std::nullopt},
        {QString::number(digest.consumed30), QStringLiteral("Consumed"), std::nullopt},
        {QString::number(digest.lateNights14), QStringLiteral("Late nights"), QStringLiteral("of 14")},
    };
    rows << tiles;
    // Leaves the trailing text and the tiles empty, since the delegate reads those for the other
    // kinds of row only.
    const auto line = [&rows](const QString& symbol, const QString& text) {
        rows << StatRow{StatRow::Kind::line, symbol, text, {}, {}};
    };
    if (const std::optional<QString> peak = peakHourText(digest)) line(QStringLiteral("clock"), *peak);
    if (!digest.interests.isEmpty())
        line(QStringLiteral("sparkles"),
             QStringLiteral("Interests: ") + digest.interests.mid(0, kShownInterests).join(QStringLiteral(", ")));
    if (!digest.topPeople.isEmpty())
        line(QStringLiteral("person.2"),
             QStringLiteral("Talk most with: ") + digest.topPeople.mid(0, kShownPeople).join(QStringLiteral(", ")));
    // Tests whether an average exists, not its size, so an average of 0 still gives a line. 12.34
    // reads "Average engagement 12.3 per post".
    if (digest.averageEngagement)
        line(QStringLiteral("hand.thumbsup"), QStringLiteral("Average engagement ") +
                                                  QString::asprintf("%.1f", *digest.averageEngagement) +
                                                  QStringLiteral(" per post"));
    // The counts go into the trailing text, apart from the name, so that the delegate can align
    // them right: 12 in the last 30 days with 3 created gives "12 · 3 created".
    for (const SocialDigest::PlatformStat& stat : digest.platforms)
        rows << StatRow{StatRow::Kind::platform,
                        ts::symbolName(stat.platform),
                        displayName(stat.platform),
                        QStringLiteral("%1 · %2 created").arg(stat.last30).arg(stat.created),
                        {}};
    return rows;
}

// With the handle "@sam", 12 activities and the source "live" the line reads "@sam · 12 activities
// · synced", followed by the relative date. Any source but "live" counts as imported, and without
// a profile the line starts at the number. The time is passed in so that the view's clock decides
// what the date is relative to.
QString activityLine(const SocialPlatformData& data, const QDateTime& now) {
    QString line;
    if (data.profile) line += data.profile->handle + QStringLiteral(" · ");
    line += QString::number(data.activities.size()) + QStringLiteral(" activities · ");
    line += data.source == u"live" ? QStringLiteral("synced") : QStringLiteral("imported");
    line += u' ' + ts::Formatters::relativeDate(data.updatedAt, now);
    return line;
}

// Both the profile and its follower count may be missing. A known count of 0 is not missing and
// gives "0 followers".
std::optional<QString> followersLine(const SocialPlatformData& data) {
    if (!data.profile || !data.profile->followers) return std::nullopt;
    return QString::number(*data.profile->followers) + QStringLiteral(" followers");
}

// Platforms linked by handle have no download to ask for. For the others the address depends on
// the configured hosts, so it is returned only if it is valid, uses https and names a host;
// otherwise the caller gets nothing to open.
std::optional<QUrl> dataRequestPage(SocialPlatform platform, const SocialDataRequestHosts& hosts) {
    if (linksByHandle(platform)) return std::nullopt;
    const QUrl url = dataRequestURL(platform, hosts);
    if (!url.isValid() || url.scheme() != u"https" || url.host().isEmpty()) return std::nullopt;
    return url;
}

// The second argument tells the digest whether LinkedIn has an entry in the hub; its mere presence
// counts, not what it holds.
QList<WorkSignal> suggestions(const ConnectionsHub& hub) {
    return hub.socialDigest().suggestions(false, hub.social().contains(SocialPlatform::linkedin));
}

}  // namespace social_hub

namespace social_row {
namespace {

// Left and right inset of a row's content. The size hints subtract it twice from the width, once
// for each side, just as paint() does.
constexpr int kPadding = 10;

// The width rows are laid out in: the list's viewport, or a default before it has one.
int rowWidth(const QStyleOptionViewItem& option) {
    // A size hint may be asked for before the row has a rectangle, and a wrapped row's height
    // can't be measured without a width. The cast gives null for a missing widget, so that case
    // falls through to the default.
    if (option.rect.width() > 0) return option.rect.width();
    if (const auto* view = qobject_cast<const QAbstractItemView*>(option.widget); view && view->viewport()->width() > 0)
        return view->viewport()->width();
    return 460;
}

// Measures the text wrapped at the given width. The 100000 is just a height that no row reaches,
// and the lower limit of 40 keeps a very narrow list from passing a zero or negative width once
// the insets are taken off.
int wrappedHeight(const QFont& font, const QString& text, int width) {
    return QFontMetrics(font).boundingRect(QRect(0, 0, std::max(width, 40), 100000), Qt::TextWordWrap, text).height();
}

// Figures of equal width: the desktop fonts' digits are tabular by default.
QFont digitsFont(QFont font) { return font; }

// Centres a square icon in the frame: a 20 pixel icon in a frame 24 wide that starts at 10 is
// drawn from 12.
void paintSymbol(QPainter* painter, const QString& symbol, const QColor& colour, const QRect& frame, int size) {
    symbolIcon(symbol, colour, size)
        .paint(painter,
               QRect(frame.left() + (frame.width() - size) / 2, frame.top() + (frame.height() - size) / 2, size, size));
}

}  // namespace
}  // namespace social_row

// ---- statistics ---------------------------------------------------------------------------

void SocialStatisticsModel::setRows(QList<social_hub::StatRow> rows) {
    // The view passes rows on each hub change, though often nothing here differs. Skipping equal
    // rows spares the list a model reset, which would make it lay out everything again.
    if (rows == m_rows) return;
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

// The list is flat: a valid parent is itself a row, and rows have no children.
int SocialStatisticsModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant SocialStatisticsModel::data(const QModelIndex& index, int role) const {
    // Rejects an index that is out of range, nested or from another model, which the unguarded
    // at() below relies on.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) return {};
    const social_hub::StatRow& row = m_rows.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        // The tiles row has no text of its own, so its tiles are read out in a row: "42 Actions, 3
        // Late nights of 14". The delegate doesn't draw this text; it takes the tiles from
        // TilesRole.
        if (row.kind == social_hub::StatRow::Kind::tiles) {
            QStringList parts;
            for (const social_hub::StatTile& tile : row.tiles)
                parts << QString(tile.value + u' ' + tile.label +
                                 (tile.detail ? QString(u' ' + *tile.detail) : QString()));
            return parts.join(QStringLiteral(", "));
        }
        return row.text;
    case Qt::AccessibleTextRole:
        // paint() draws a platform's name and counts as two texts, so they are joined here for
        // assistive tools. For the other kinds the display text already says everything.
        return row.kind == social_hub::StatRow::Kind::platform
                   ? QVariant(QString(row.text + QStringLiteral(", ") + row.trailing))
                   : data(index, Qt::DisplayRole);
    case KindRole: return int(row.kind);
    case SymbolRole: return row.symbol;
    case TrailingRole: return row.trailing;
    // Each tile travels as a string list in the order value, label, detail, and the delegate reads
    // it by these positions. A missing detail becomes an empty string, which takes no space when
    // drawn.
    case TilesRole: {
        QVariantList tiles;
        for (const social_hub::StatTile& tile : row.tiles)
            tiles << QStringList{tile.value, tile.label, tile.detail.value_or(QString())};
        return tiles;
    }
    default: return {};
    }
}

namespace social_row {
namespace {
// The fonts come from functions shared by paint() and sizeHint(); with different fonts in the two,
// text would be cut off or leave gaps.
QFont tileValueFont() { return digitsFont(textStyleFont(TextStyle::title3, QFont::Bold)); }
QFont tileLabelFont() { return textStyleFont(TextStyle::caption2); }
QFont lineFont() { return textStyleFont(TextStyle::caption); }
// Widths of the columns reserved for the symbols, not the icon sizes: the icons are drawn at 14
// and 16 pixels, centred in them.
constexpr int kLineSymbol = 16;
constexpr int kPlatformSymbolFrame = 20;
}  // namespace
}  // namespace social_row

// The background goes first because all else is drawn over it. The painter is shared by the rows
// of the list, so save() and restore() keep this row's fonts and pens from reaching the next.
void SocialStatisticsDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                     const QModelIndex& index) const {
    paintBackground(painter, option, index);
    const RowInk colours = ink(option);
    painter->save();
    // The 6 pixels cut off above and below are the 12 that sizeHint() adds to the content's
    // height.
    const QRect r = option.rect.adjusted(social_row::kPadding, 6, -social_row::kPadding, -6);
    const auto kind = social_hub::StatRow::Kind(index.data(SocialStatisticsModel::KindRole).toInt());
    if (kind == social_hub::StatRow::Kind::tiles) {
        const QVariantList tiles = index.data(SocialStatisticsModel::TilesRole).toList();
        // At least 1, so that a row without tiles doesn't divide by zero. Integer division may
        // leave a few pixels over at the right: 402 pixels for 4 tiles make cells of 100.
        const int count = int(std::max<qsizetype>(tiles.size(), 1));
        const int width = r.width() / count;
        for (int i = 0; i < tiles.size(); ++i) {
            const QStringList tile = tiles.at(i).toStringList();
            QRect cell(r.left() + i * width, r.top(), width, r.height());
            int y = cell.top();
            painter->setFont(social_row::tileValueFont());
            painter->setPen(colours.primary());
            const int valueHeight = QFontMetrics(social_row::tileValueFont()).height();
            painter->drawText(QRect(cell.left(), y, cell.width(), valueHeight), Qt::AlignCenter, tile.value(0));
            y += valueHeight + 2;
            painter->setFont(social_row::tileLabelFont());
            painter->setPen(colours.secondary());
            const int labelHeight = QFontMetrics(social_row::tileLabelFont()).height();
            // Part 1 is the label and part 2 the detail. An empty part is skipped without moving
            // y, and value() gives an empty string for a part that the list lacks.
            for (int part = 1; part <= 2; ++part) {
                if (tile.value(part).isEmpty()) continue;
                painter->drawText(QRect(cell.left(), y, cell.width(), labelHeight), Qt::AlignCenter, tile.value(part));
                y += labelHeight + 2;
            }
        }
    } else if (kind == social_hub::StatRow::Kind::line) {
        social_row::paintSymbol(
            painter, index.data(SocialStatisticsModel::SymbolRole).toString(), colours.secondary(),
            QRect(r.left(), r.top(), social_row::kLineSymbol, QFontMetrics(social_row::lineFont()).height()), 14);
        painter->setFont(social_row::lineFont());
        painter->setPen(colours.primary());
        // The text starts 22 pixels in, the 16 of the symbol column and a gap of 6. sizeHint()
        // takes off the same 22, so the text wraps here at the width it was measured for.
        painter->drawText(r.adjusted(social_row::kLineSymbol + 6, 0, 0, 0),
                          Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, index.data(Qt::DisplayRole).toString());
    } else {
        const int height = QFontMetrics(social_row::lineFont()).height();
        // At least 18 high, so that the 16 pixel symbol fits even beside a small font; sizeHint()
        // has the same lower limit.
        const QRect line(r.left(), r.top(), r.width(), std::max(height, 18));
        social_row::paintSymbol(painter, index.data(SocialStatisticsModel::SymbolRole).toString(),
                                colours.accent(brandPrimary()),
                                QRect(line.left(), line.top(), social_row::kPlatformSymbolFrame, line.height()), 16);
        const QString trailing = index.data(SocialStatisticsModel::TrailingRole).toString();
        painter->setFont(social_row::digitsFont(social_row::lineFont()));
        painter->setPen(colours.secondary());
        // The counts are measured first because the name gets what they leave. In a line of 300
        // with counts 80 wide, the name has 300 - 20 - 8 - 80 - 8 = 184 pixels.
        const int trailingWidth = QFontMetrics(painter->font()).horizontalAdvance(trailing);
        painter->drawText(QRect(line.right() - trailingWidth, line.top(), trailingWidth, line.height()),
                          Qt::AlignRight | Qt::AlignVCenter, trailing);
        painter->setFont(social_row::lineFont());
        painter->setPen(colours.primary());
        const QRect name(line.left() + social_row::kPlatformSymbolFrame + 8, line.top(),
                         line.width() - social_row::kPlatformSymbolFrame - 8 - trailingWidth - 8, line.height());
        // The row is measured as a single line, so a long name is shortened with an ellipsis and
        // never wraps.
        painter->drawText(name, Qt::AlignLeft | Qt::AlignVCenter,
                          QFontMetrics(social_row::lineFont())
                              .elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight, name.width()));
    }
    painter->restore();
}

QSize SocialStatisticsDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const int width = social_row::rowWidth(option);
    const auto kind = social_hub::StatRow::Kind(index.data(SocialStatisticsModel::KindRole).toInt());
    int height = 0;
    if (kind == social_hub::StatRow::Kind::tiles) {
        // One tile with a detail makes the whole row taller, since the tiles stand side by side in
        // the same height.
        bool detail = false;
        for (const QVariant& tile : index.data(SocialStatisticsModel::TilesRole).toList())
            detail = detail || !tile.toStringList().value(2).isEmpty();
        const int label = QFontMetrics(social_row::tileLabelFont()).height() + 2;
        // With a value font 24 high and a label font 13 high, a label line takes 15: the content
        // is 24 + 2 + 30 + 6 = 62 with a detail and 47 without, and the row 12 more.
        height = QFontMetrics(social_row::tileValueFont()).height() + 2 + label * (detail ? 2 : 1) + 6;
    } else if (kind == social_hub::StatRow::Kind::line) {
        height = social_row::wrappedHeight(social_row::lineFont(), index.data(Qt::DisplayRole).toString(),
                                           width - 2 * social_row::kPadding - social_row::kLineSymbol - 6);
    } else {
        height = std::max(QFontMetrics(social_row::lineFont()).height(), 18);
    }
    return {width, height + 12};
}

// ---- platforms ----------------------------------------------------------------------------

void SocialPlatformsModel::setSocial(QMap<SocialPlatform, SocialPlatformData> social, QDateTime now) {
    // The data and the time are set together because data() works out the relative dates from
    // both. The time then stands still until the next call, so "synced" dates don't move by
    // themselves.
    m_social = std::move(social);
    m_now = std::move(now);
    // Always the nine platforms: the rows keep their selection as the data changes.
    Q_EMIT dataChanged(index(0), index(rowCount() - 1));
}

int SocialPlatformsModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(ts::allCases<SocialPlatform>().size());
}

// A platform's row is its position in allCases(), the same order that data() reads. If it isn't
// found, the position equals the row count and index() returns an invalid index.
QModelIndex SocialPlatformsModel::indexOf(SocialPlatform platform) const {
    const std::vector<SocialPlatform> cases = ts::allCases<SocialPlatform>();
    const auto it = std::find(cases.begin(), cases.end(), platform);
    return index(int(it - cases.begin()));
}

QVariant SocialPlatformsModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) return {};
    const SocialPlatform platform = ts::allCases<SocialPlatform>().at(size_t(index.row()));
    const auto stored = m_social.constFind(platform);
    // A platform without data keeps its row: it shows the help on getting the data in place of the
    // activity line, and no followers.
    const bool hasData = stored != m_social.constEnd();
    switch (role) {
    case Qt::DisplayRole: return displayName(platform);
    case Qt::AccessibleTextRole:
        return QString(displayName(platform) + QStringLiteral(", ") +
                       (hasData ? social_hub::activityLine(*stored, m_now) : downloadHelp(platform)));
    // Passed as an int to fit a QVariant; showMenu() casts it back to the platform.
    case PlatformRole: return int(platform);
    case SymbolRole: return ts::symbolName(platform);
    case DetailRole: return hasData ? social_hub::activityLine(*stored, m_now) : downloadHelp(platform);
    case FollowersRole: return hasData ? social_hub::followersLine(*stored).value_or(QString()) : QString();
    case HasDataRole: return hasData;
    default: return {};
    }
}

namespace social_row {
namespace {
constexpr int kPlatformSymbol = 24;
constexpr int kMenuSize = 26;
QFont platformNameFont() { return textStyleFont(TextStyle::subheadline, QFont::Medium); }
QFont platformDetailFont() { return textStyleFont(TextStyle::caption); }
QFont followersFont() { return textStyleFont(TextStyle::caption2); }
// What is left for the text between the symbol and the menu button. For a row of 460: 460 - 20 -
// 24 - 10 - 26 - 10 = 370.
int platformTextWidth(int rowWidth) { return rowWidth - 2 * kPadding - kPlatformSymbol - 10 - kMenuSize - 10; }
}  // namespace
}  // namespace social_row

// The one source for where the button is: drawing it, testing a click and placing the menu below
// it all ask here, so they can't drift apart. As QRect::right() is left + width - 1, a row 460
// wide at 0 has its button at 459 - 10 - 26 = 423.
QRect SocialPlatformDelegate::menuRect(const QRect& row) {
    return {row.right() - social_row::kPadding - social_row::kMenuSize, row.top() + 8, social_row::kMenuSize,
            social_row::kMenuSize};
}

void SocialPlatformDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                   const QModelIndex& index) const {
    paintBackground(painter, option, index);
    const RowInk colours = ink(option);
    painter->save();
    const QRect r = option.rect.adjusted(social_row::kPadding, 8, -social_row::kPadding, -8);
    const bool hasData = index.data(SocialPlatformsModel::HasDataRole).toBool();
    social_row::paintSymbol(painter, index.data(SocialPlatformsModel::SymbolRole).toString(),
                            colours.accent(brandPrimary()),
                            QRect(r.left(), r.top() + 2, social_row::kPlatformSymbol, social_row::kPlatformSymbol), 20);

    const int x = r.left() + social_row::kPlatformSymbol + 10;
    // Takes the full row width, not that of r: platformTextWidth() subtracts the padding itself,
    // and r has already lost it.
    const int width = social_row::platformTextWidth(option.rect.width());
    int y = r.top();
    painter->setFont(social_row::platformNameFont());
    painter->setPen(colours.primary());
    const int nameHeight = QFontMetrics(social_row::platformNameFont()).height();
    painter->drawText(QRect(x, y, width, nameHeight), Qt::AlignLeft | Qt::AlignVCenter,
                      index.data(Qt::DisplayRole).toString());
    y += nameHeight + 3;
    const QString detail = index.data(SocialPlatformsModel::DetailRole).toString();
    // Measured with the same call as in sizeHint(), so that the followers line starts right below
    // the last wrapped line and stays inside the row.
    const int detailHeight = social_row::wrappedHeight(social_row::platformDetailFont(), detail, width);
    painter->setFont(social_row::platformDetailFont());
    painter->setPen(colours.secondary());
    painter->drawText(QRect(x, y, width, detailHeight), Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, detail);
    y += detailHeight + 3;
    // The model gives an empty string when there is no count, and sizeHint() then reserves no line
    // for it.
    const QString followers = index.data(SocialPlatformsModel::FollowersRole).toString();
    if (!followers.isEmpty()) {
        painter->setFont(social_row::followersFont());
        painter->drawText(QRect(x, y, width, QFontMetrics(social_row::followersFont()).height()),
                          Qt::AlignLeft | Qt::AlignVCenter, followers);
    }

    const QRect menu = menuRect(option.rect);
    // The symbol is both state and button: a green tick for a platform with data, a plus without,
    // and a click on either opens the menu.
    social_row::paintSymbol(painter,
                            hasData ? QStringLiteral("checkmark.circle.fill") : QStringLiteral("plus.circle.fill"),
                            colours.accent(hasData ? systemGreen() : brandPrimary()), menu, 22);
    painter->restore();
}

// Adds up the lines and gaps that paint() draws: a name of 16, a detail of 28 and followers of 13
// make 16 + 3 + 28 + 3 + 13 = 63, and 79 with the 8 above and below. The row is never less than 26
// + 16 = 42 high, so that the button fits.
QSize SocialPlatformDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const int width = social_row::rowWidth(option);
    int height = QFontMetrics(social_row::platformNameFont()).height() + 3 +
                 social_row::wrappedHeight(social_row::platformDetailFont(),
                                           index.data(SocialPlatformsModel::DetailRole).toString(),
                                           social_row::platformTextWidth(width));
    if (!index.data(SocialPlatformsModel::FollowersRole).toString().isEmpty())
        height += 3 + QFontMetrics(social_row::followersFont()).height();
    return {width, std::max(height, social_row::kMenuSize) + 16};
}

// Takes only the release of the left button inside the button's rectangle, and returns true so
// that the view treats the event as handled. The delegate just reports the row; the screen opens
// the menu. Other events go on to the base class.
bool SocialPlatformDelegate::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                                         const QModelIndex& index) {
    if (event->type() == QEvent::MouseButtonRelease) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton && menuRect(option.rect).contains(mouse->position().toPoint())) {
            Q_EMIT menuClicked(index.row());
            return true;
        }
    }
    return PaintedRowDelegate::editorEvent(event, model, option, index);
}

// ---- file picker ----------------------------------------------------------------------------

DataDownloadDialog::DataDownloadDialog(QWidget* parent) : QFileDialog(parent) {
    setObjectName(QStringLiteral("DataDownloadDialog"));
    setWindowTitle(QStringLiteral("Import Data Download"));
    // Our own dialog, so that a selected folder can be the choice.
    setOption(QFileDialog::DontUseNativeDialog);
    // Lets several files be picked at once, as a download may come in parts. This mode doesn't
    // return folders, hence the separate path in accept().
    setFileMode(QFileDialog::ExistingFiles);
    setAcceptMode(QFileDialog::AcceptOpen);
    setNameFilters({QStringLiteral("Data downloads (*.zip *.json *.csv *.js *.txt)"), QStringLiteral("All files (*)")});
    setLabelText(QFileDialog::Accept, QStringLiteral("Import"));
    // QFileDialog::accept() reports the chosen files through this signal. The folder path in
    // accept() goes round it and sets m_locations itself.
    connect(this, &QFileDialog::filesSelected, this, [this](const QStringList& files) { m_locations = files; });
}

// Only a single selected folder is handled here; several choices, or a file, go through the base
// class with its own checks.
void DataDownloadDialog::accept() {
    const QStringList chosen = selectedFiles();
    if (chosen.size() == 1 && QFileInfo(chosen.first()).isDir()) {
        // A selected folder is taken whole instead of being opened.
        m_locations = chosen;
        // Calls QDialog's version on purpose: QFileDialog's would enter the folder and keep the
        // dialog open.
        QDialog::accept();
        return;
    }
    QFileDialog::accept();
}

// ---- busy panel -----------------------------------------------------------------------------

namespace social_row {
namespace {

// "Analysing…" over the list on a rounded panel.
class BusyPanel : public QWidget {
public:
    BusyPanel(QWidget* parent) : QWidget(parent) {
        setObjectName(QStringLiteral("busyOverlay"));
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(20, 16, 20, 16);
        auto* progress = new QProgressBar;
        // A range from 0 to 0 makes the bar run without showing a share done, as the progress is
        // not known.
        progress->setRange(0, 0);
        progress->setTextVisible(false);
        progress->setFixedWidth(160);
        progress->setAccessibleName(QStringLiteral("Analysing…"));
        column->addWidget(progress, 0, Qt::AlignHCenter);
        QLabel* label = plainTextLabel(QStringLiteral("Analysing…"), TextStyle::caption);
        label->setAlignment(Qt::AlignHCenter);
        column->addWidget(label);
        // The panel is in no layout of its parent, so nothing else would give it the size of its
        // content.
        adjustSize();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The colours come from the palette, so the panel follows a light or dark theme; the
        // slight transparency lets the list show through.
        QColor fill = palette().color(QPalette::Window);
        fill.setAlphaF(0.94);
        QColor border = palette().color(QPalette::WindowText);
        border.setAlphaF(0.08);
        painter.setPen(QPen(border, 1));
        painter.setBrush(fill);
        // A pen 1 pixel wide is centred on the outline. Moving the outline in by half a pixel
        // keeps the whole border inside the widget, where it would otherwise be cut in half.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    }
};

// The view's default way to pick files. It blocks in exec() until the dialog closes; cancelling
// and an empty choice both give no value.
std::optional<QStringList> pickDataDownload(QWidget* parent) {
    DataDownloadDialog dialog(parent);
    if (dialog.exec() != QDialog::Accepted || dialog.locations().isEmpty()) return std::nullopt;
    return dialog.locations();
}

}  // namespace
}  // namespace social_row

// ---- view -----------------------------------------------------------------------------------

SocialHubView::SocialHubView(QWidget* parent) : SocialHubView(ConnectionsHub::shared(), parent) {}

// The hub is kept by reference and has to outlive the view. Picking files and opening a page are
// stored as functions, so they can be replaced, and both are tested before use: an empty one makes
// its action do nothing.
SocialHubView::SocialHubView(ConnectionsHub& hub, QWidget* parent)
    : QWidget(parent),
      m_hub(hub),
      m_pickFiles(social_row::pickDataDownload),
      m_open([](const QUrl& url) { QDesktopServices::openUrl(url); }) {
    setObjectName(QStringLiteral("SocialHubView"));
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(16, 12, 16, 0);
    auto* top = new QHBoxLayout;
    top->addWidget(life_data_ui::screenTitle(QStringLiteral("Social & Digital Life")), 1);
    m_refresh = new QPushButton(symbolIcon(QStringLiteral("arrow.clockwise"), brandPrimary(), 18),
                                literalText(QStringLiteral("Refresh")));
    m_refresh->setObjectName(QStringLiteral("refresh"));
    m_refresh->setToolTip(QStringLiteral("Fetch linked handles again (F5)"));
    auto* refreshing = new QProgressBar;
    refreshing->setObjectName(QStringLiteral("refreshing"));
    refreshing->setRange(0, 0);
    refreshing->setTextVisible(false);
    refreshing->setFixedWidth(60);
    refreshing->setAccessibleName(QStringLiteral("Refreshing"));
    refreshing->hide();
    m_refreshIndicator = refreshing;
    top->addWidget(m_refreshIndicator);
    top->addWidget(m_refresh);
    page->addLayout(top);
    QVBoxLayout* column = life_data_ui::scrolledColumn(page);
    // scrolledColumn() returns only the inner column, so the scroll area is found by its object
    // name. placeBusyOverlay() uses the pointer unchecked, so the name here must stay the one
    // given there.
    m_scroll = findChild<QScrollArea*>(QStringLiteral("scroll"));

    // The hub's last failure.
    m_errorSection = new QWidget;
    m_errorSection->setObjectName(QStringLiteral("errorSection"));
    auto* errorRow = new QHBoxLayout(m_errorSection);
    errorRow->setContentsMargins(0, 4, 0, 4);
    auto* warning = new SymbolLabel(QStringLiteral("exclamationmark.triangle.fill"));
    warning->setColor(systemOrange());
    warning->setPointSize(14);
    errorRow->addWidget(warning, 0, Qt::AlignTop);
    m_errorLabel = plainTextLabel(QString(), TextStyle::caption);
    m_errorLabel->setObjectName(QStringLiteral("errorLine"));
    // Changes only the text colour in a copy of the label's palette and leaves its other colours
    // as they are.
    QPalette orange = m_errorLabel->palette();
    orange.setColor(QPalette::WindowText, systemOrange());
    m_errorLabel->setPalette(orange);
    errorRow->addWidget(m_errorLabel, 1);
    column->addWidget(m_errorSection);

    // "Your last 30 days".
    m_statisticsSection = new QWidget;
    m_statisticsSection->setObjectName(QStringLiteral("statistics"));
    auto* statistics = new QVBoxLayout(m_statisticsSection);
    statistics->setContentsMargins(0, 0, 0, 0);
    statistics->setSpacing(6);
    statistics->addWidget(life_data_ui::sectionHeader(QStringLiteral("Your last 30 days")));
    m_statistics = new SocialStatisticsModel(this);
    m_statisticsList = life_data_ui::rowList(QStringLiteral("statisticsList"));
    // A view takes ownership of neither its delegate nor its model, so each gets a parent that
    // deletes it: the delegate the list, the model this screen.
    m_statisticsList->setItemDelegate(new SocialStatisticsDelegate(m_statisticsList));
    m_statisticsList->setModel(m_statistics);
    // Lays the rows out again when the list is resized, which they need because their wrapping
    // depends on the width.
    m_statisticsList->setResizeMode(QListView::Adjust);
    m_statisticsList->setSelectionMode(QAbstractItemView::NoSelection);  // nothing here to act on
    m_statisticsList->setAccessibleName(QStringLiteral("Your last 30 days"));
    statistics->addWidget(m_statisticsList);
    column->addWidget(m_statisticsSection);

    // "Platforms".
    column->addWidget(life_data_ui::sectionHeader(QStringLiteral("Platforms")));
    m_platforms = new SocialPlatformsModel(this);
    m_platformsList = life_data_ui::rowList(QStringLiteral("platforms"));
    auto* platformDelegate = new SocialPlatformDelegate(m_platformsList);
    m_platformsList->setItemDelegate(platformDelegate);
    m_platformsList->setModel(m_platforms);
    m_platformsList->setResizeMode(QListView::Adjust);
    m_platformsList->setAccessibleName(QStringLiteral("Platforms"));
    column->addWidget(m_platformsList);
    column->addWidget(connections_ui::footerLabel(
        QStringLiteral("Most platforms don't let apps read your account directly, so Tessaly uses the official "
                       "“Download your data” file each one provides. It's analysed on this device, only activity "
                       "dates, types and short text are kept, and you can remove it any time."),
        QStringLiteral("platformsFooter")));

    // "Make it work for you".
    m_suggestionsSection = new QWidget;
    m_suggestionsSection->setObjectName(QStringLiteral("suggestions"));
    // Fixed in height, so that the section keeps to its rows and the stretch at the end of the
    // column takes the free space.
    m_suggestionsSection->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto* suggestions = new QVBoxLayout(m_suggestionsSection);
    suggestions->setContentsMargins(0, 0, 0, 0);
    suggestions->setSpacing(6);
    suggestions->addWidget(life_data_ui::sectionHeader(QStringLiteral("Make it work for you")));
    m_signalRows = new SignalList;
    suggestions->addWidget(m_signalRows);
    column->addWidget(m_suggestionsSection);
    column->addStretch();

    // A direct child of the view that no layout manages, so it can float over the scroll area;
    // placeBusyOverlay() gives it its place.
    m_busy = new social_row::BusyPanel(this);
    m_busy->hide();

    // Opens the menu at the lower left corner of the button. visualRect() is in the viewport's
    // coordinates, so the viewport has to do the mapping to the screen; the list itself would be
    // off by its frame.
    connect(platformDelegate, &SocialPlatformDelegate::menuClicked, this, [this](int row) {
        const QRect at = SocialPlatformDelegate::menuRect(m_platformsList->visualRect(m_platforms->index(row)));
        showMenu(row, m_platformsList->viewport()->mapToGlobal(at.bottomLeft()));
    });
    // A list reports this position in its viewport's coordinates too. A click below the last row
    // has no valid index and opens nothing.
    connect(m_platformsList, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        const QModelIndex index = m_platformsList->indexAt(at);
        if (index.isValid()) showMenu(index.row(), m_platformsList->viewport()->mapToGlobal(at));
    });
    // Both lists are watched for changes of width, and the platforms list for the keys that open
    // its menu as well.
    m_platformsList->installEventFilter(this);
    m_statisticsList->installEventFilter(this);
    connect(m_refresh, &QPushButton::clicked, this, &SocialHubView::refresh);
    // The shortcut calls refresh() without going through the button, so a disabled button doesn't
    // stop it; refresh() has its own guard for that.
    auto* refreshKey = new QShortcut(QKeySequence::Refresh, this);
    connect(refreshKey, &QShortcut::activated, this, &SocialHubView::refresh);
    connect(&m_hub, &ConnectionsHub::changed, this, &SocialHubView::rebuild);
    // The signal tells only of later changes, so the first fill has to be done here, after all the
    // widgets exist.
    rebuild();
}

// Rebuilds at once, because the relative dates on display belong to the old clock. An empty
// function goes back to the system's time in UTC.
void SocialHubView::setClock(std::function<QDateTime()> clock) {
    m_clock = std::move(clock);
    rebuild();
}

QDateTime SocialHubView::now() const { return m_clock ? m_clock() : QDateTime::currentDateTimeUtc(); }

// The way by which the hub's state reaches the widgets: it runs after a hub change, a new clock
// and a finished refresh. It sets everything from the present state instead of tracking what
// changed, so it may be called at any time once the widgets exist. Each list gets its data before
// it is fitted, as its height comes from its rows.
void SocialHubView::rebuild() {
    m_errorSection->setVisible(m_hub.lastError().has_value());
    m_errorLabel->setText(m_hub.lastError().value_or(QString()));

    const SocialDigest& digest = m_hub.socialDigest();
    m_statisticsSection->setVisible(social_hub::showsStatistics(digest));
    m_statistics->setRows(social_hub::statisticsRows(digest));
    connections_ui::fitHeight(m_statisticsList);

    m_platforms->setSocial(m_hub.social(), now());
    m_platformsList->doItemsLayout();  // a row's lines change with its data
    connections_ui::fitHeight(m_platformsList);

    // Worked out from the digest and the stored platforms on each rebuild; with none left, the
    // whole section disappears together with its header.
    m_suggestions = social_hub::suggestions(m_hub);
    m_signalRows->setSignals(m_suggestions);
    connections_ui::showSection(m_suggestionsSection, !m_suggestions.isEmpty());

    // Shown before it is placed, because placeBusyOverlay() leaves a hidden panel alone.
    m_busy->setVisible(m_hub.isBusy());
    placeBusyOverlay();
    // m_refreshing covers only a refresh started from this screen, while the busy panel follows
    // the hub.
    m_refresh->setEnabled(!m_refreshing);
    m_refreshIndicator->setVisible(m_refreshing);
}

void SocialHubView::placeBusyOverlay() {
    // isHidden() asks whether the panel itself was hidden. isVisible() would also be false while
    // the screen is not shown yet, as during construction, and the panel would then miss its
    // placing.
    if (m_busy->isHidden()) return;
    m_busy->adjustSize();
    const QRect area = m_scroll->geometry();
    // Subtracts half the panel's size from the centre of the area: with a centre at x = 215 and a
    // panel 200 wide, its left edge is at 115. raise() then keeps it above its siblings.
    m_busy->move(area.center() - QPoint(m_busy->width() / 2, m_busy->height() / 2));
    m_busy->raise();
}

void SocialHubView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeBusyOverlay();
}

bool SocialHubView::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Resize && (watched == m_platformsList || watched == m_statisticsList)) {
        // Only a new width matters. fitHeight() changes the height itself, so reacting to that as
        // well would set off one fit after another.
        auto* resize = static_cast<QResizeEvent*>(event);
        // Wrapped rows grow or shrink with the width.
        if (resize->size().width() != resize->oldSize().width()) {
            auto* list = static_cast<QListView*>(watched);
            // Queued, so that the fit runs after the present resize has been dealt with and not in
            // the middle of it. With the list as context, the call is dropped if the list is gone
            // by then.
            QMetaObject::invokeMethod(
                list, [list] { connections_ui::fitHeight(list); }, Qt::QueuedConnection);
        }
    }
    // Gives the keyboard the same menu at the same place as a click on the button. Returning true
    // keeps the list from handling the key too; without a current row the key takes its usual way.
    if (watched == m_platformsList && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        const QModelIndex current = m_platformsList->currentIndex();
        if ((key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Menu) && current.isValid()) {
            const QRect at = SocialPlatformDelegate::menuRect(m_platformsList->visualRect(current));
            showMenu(current.row(), m_platformsList->viewport()->mapToGlobal(at.bottomLeft()));
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void SocialHubView::showMenu(int row, const QPoint& globalPos) {
    const QModelIndex index = m_platforms->index(row);
    if (!index.isValid()) return;
    const auto platform = SocialPlatform(index.data(SocialPlatformsModel::PlatformRole).toInt());
    // The menu has a parent but is needed only for this call, so the pointer deletes it at the end
    // and menus don't pile up on the screen. exec() blocks, and the chosen action runs before it
    // returns.
    const std::unique_ptr<QMenu> menu(platformMenu(platform, this));
    menu->exec(globalPos);
}

// Builds the menu without showing it. It holds either the handle action or the two download
// actions, never both, and "Remove Data" only if the hub has an entry for the platform.
QMenu* SocialHubView::platformMenu(SocialPlatform platform, QWidget* parent) {
    auto* menu = new QMenu(parent);
    menu->setObjectName(QStringLiteral("platformMenu"));
    const bool hasData = m_hub.social().contains(platform);
    // `slot` is one of the view's member functions that take a platform. The inner lambda copies
    // it and the platform, because an action is triggered after this method has returned; the
    // outer one may capture by reference, as it is used only here.
    const auto add = [&](const QString& name, const QString& symbol, const QString& text, auto slot) {
        QAction* action =
            menu->addAction(symbolIcon(symbol, palette().color(QPalette::WindowText), 18), literalText(text));
        action->setObjectName(name);
        connect(action, &QAction::triggered, this, [this, platform, slot] { (this->*slot)(platform); });
        return action;
    };
    if (linksByHandle(platform)) {
        add(QStringLiteral("connectHandle"), QStringLiteral("link"),
            hasData ? QStringLiteral("Change Handle") : QStringLiteral("Connect with Handle"),
            &SocialHubView::connectWithHandle);
    } else {
        add(QStringLiteral("importDataDownload"), QStringLiteral("square.and.arrow.down"),
            QStringLiteral("Import Data Download"), &SocialHubView::importDataDownload);
        add(QStringLiteral("requestMyData"), QStringLiteral("arrow.up.right.square"), QStringLiteral("Request My Data"),
            &SocialHubView::requestMyData);
    }
    if (hasData) {
        // add() gives each action an icon in the text colour; this one is replaced with a red icon
        // because it deletes data.
        QAction* remove = add(QStringLiteral("removeData"), QStringLiteral("trash"), QStringLiteral("Remove Data"),
                              &SocialHubView::removeData);
        remove->setIcon(symbolIcon(QStringLiteral("trash"), systemRed(), 18));
    }
    return menu;
}

// m_importing is set only while the picker is open and is cleared before the import starts, so it
// says nothing about the import's progress. A cancelled or empty choice leaves the hub untouched.
void SocialHubView::importDataDownload(SocialPlatform platform) {
    m_importing = platform;
    const std::optional<QStringList> picked = m_pickFiles ? m_pickFiles(this) : std::nullopt;
    m_importing.reset();
    if (!picked || picked->isEmpty()) return;
    // The import belongs to the hub: it runs on when this screen closes.
    QCoro::connect(m_hub.importSocial(*picked, platform), &m_hub, [] {});
}

// Does nothing for a platform that is linked by handle or whose page address was refused.
void SocialHubView::requestMyData(SocialPlatform platform) {
    const std::optional<QUrl> page = social_hub::dataRequestPage(platform, m_settings.pages);
    if (page && m_open) m_open(*page);
}

SocialHandleDialog* SocialHubView::connectWithHandle(SocialPlatform platform) {
    // Only one prompt is open at a time. Rejecting the former one runs its finished handler at
    // once, which clears m_linking, so this has to come before m_linking is set for the new
    // prompt.
    if (m_prompt) m_prompt->reject();
    const auto stored = m_hub.social().constFind(platform);
    // Offers the stored handle for editing; without an entry or a profile the field starts empty.
    m_handle = stored != m_hub.social().constEnd() && stored->profile ? stored->profile->handle : QString();
    m_linking = platform;
    const QString placeholder = platform == SocialPlatform::bluesky
                                    ? QStringLiteral("you.") + m_settings.blueskyHandleDomain
                                    : QStringLiteral("@you@") + m_settings.mastodonServer;
    auto* dialog = new SocialHandleDialog(QStringLiteral("Connect ") + displayName(platform), downloadHelp(platform),
                                          placeholder, m_handle, this);
    // The dialog deletes itself when closed, so the returned pointer is good only until then.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // m_handle follows the typing and already holds the prefilled text, so the handler for
    // accepted() doesn't need the dialog. Accepting without an edit links the stored handle again.
    connect(dialog->field(), &QLineEdit::textChanged, this, [this](const QString& text) { m_handle = text; });
    // finished() comes before accepted(): the platform is kept here, not read from m_linking.
    connect(dialog, &QDialog::finished, this, [this] { m_linking.reset(); });
    // The hub is the context of the running task, so linking goes on if this screen is closed in
    // the meantime.
    connect(dialog, &QDialog::accepted, this,
            [this, platform] { QCoro::connect(m_hub.linkSocialHandle(m_handle, platform), &m_hub, [] {}); });
    m_prompt = dialog;
    // open() returns at once, unlike exec(), so the caller gets the dialog while it is still on
    // show and the result arrives through the signals above.
    dialog->open();
    return dialog;
}

void SocialHubView::removeData(SocialPlatform platform) {
    // Works on a copy, as the hub's data is replaced only through setSocial(). remove() returns
    // how many entries it took out, so a platform without data ends here and nothing is saved.
    QMap<SocialPlatform, SocialPlatformData> social = m_hub.social();
    if (!social.remove(platform)) return;
    m_hub.setSocial(std::move(social));
    // Saving takes no data of its own, so the hub must already hold the new map when it is called.
    m_hub.saveSocial();
}

void SocialHubView::refresh() {
    // A second request while one is running is ignored; this is what stops repeated use of the
    // shortcut.
    if (m_refreshing) return;
    m_refreshing = true;
    m_refresh->setEnabled(false);
    m_refreshIndicator->show();
    // Here the view is the context, not the hub as with importing and linking, because the handler
    // touches the view's own members and must not run once the view is gone. The flag is cleared
    // before rebuild(), which reads it to enable the button and hide the indicator.
    QCoro::connect(m_hub.refreshLiveSocial(), this, [this] {
        m_refreshing = false;
        rebuild();
    });
}

#include "moc_SocialHubView.cpp"
