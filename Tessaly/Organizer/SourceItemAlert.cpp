/*
 * Tries up to three passes over the new items and returns from the first that finds something, so
 * one call yields one alert at most. The hub is asked just for a source's kind; the recall pass
 * reads the items' text alone.
 */
#include "Tessaly/Organizer/SourceItemAlert.h"

#include "Tessaly/Sources/SourceHub.h"

namespace {

QString firstTitles(const QList<SourceItem>& items) {
    QStringList titles;
    for (const SourceItem& item : items.mid(0, 3)) titles << item.title;
    return titles.join(u'\n');
}

// A source the hub no longer has gives no kind and so false, which keeps its items out of the page
// and news passes.
bool isOfKind(const SourceItem& item, const SourceHub& hub, SourceKind kind) {
    const std::optional<DataSource> source = hub.source(item.sourceID);
    return source && source->kind == kind;
}

}  // namespace

std::optional<SourceItemAlert> recallAlert(const QList<SourceItem>& items, const SourceHub& hub) {
    QList<SourceItem> recalls;
    for (const SourceItem& item : items)
        if (QString(item.title + item.summary).contains(QStringLiteral("recall"), Qt::CaseInsensitive)) recalls << item;
    if (!recalls.isEmpty())
        return SourceItemAlert{QString::number(recalls.size()) + QStringLiteral(" new product recall") +
                                   (recalls.size() == 1 ? QString() : QStringLiteral("s")),
                               firstTitles(recalls)};
    for (const SourceItem& item : items)
        if (isOfKind(item, hub, SourceKind::webPage)) return SourceItemAlert{item.title, item.summary};
    QList<SourceItem> news;
    for (const SourceItem& item : items)
        if (isOfKind(item, hub, SourceKind::news)) news << item;
    // Two headlines give no alert; five give "5 new local headlines" with the first three titles
    // as the body.
    if (news.size() >= 3)
        return SourceItemAlert{QString::number(news.size()) + QStringLiteral(" new local headlines"),
                               firstTitles(news)};
    return std::nullopt;
}
