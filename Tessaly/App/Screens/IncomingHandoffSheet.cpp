/*
 * Lists what a hand-off brought and passes it to a secretary once Add is clicked. The constructor
 * wraps the hand-off in a model that supplies the title, header, rows and footer, and a delegate
 * paints each row from the model's title and date roles. The same model later gives the hand-off
 * to addIncomingHandoff, so the list and the adding work from one object. The delegate's measuring
 * and painting use the same fonts and margins and have to change together.
 */
#include "Tessaly/App/Screens/IncomingHandoffSheet.h"

#include "Tessaly/App/IncomingHandoffAdding.h"
#include "Tessaly/Design/DesignSystem.h"
#include "Tessaly/Design/Screens/DesignWidgets.h"
#include "Tessaly/Design/SymbolTable.h"
#include "Tessaly/Secretary/SecretaryManager.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace {

QLabel* textLabel(const QString& text, const QFont& font, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);  // the sender's texts are shown as written
    label->setWordWrap(true);
    label->setFont(font);
    return label;
}

// A row: the title, and below it the calendar symbol with the date in caption size.
class HandoffRowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // The height has to cover what paint() draws: margins of 8 above and below, the title and, for
    // a dated row, a gap and the caption. With a title 18 high and a caption 15 high, a dated row
    // takes 16 + 18 + 4 + 15 = 53 and an undated one 34.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const bool dated = !index.data(IncomingHandoffModel::DateTextRole).toString().isEmpty();
        const int title = QFontMetrics(ts::design::designFont(14)).height();
        const int caption = QFontMetrics(ts::design::designFont(12)).height();
        return {option.rect.width(), 16 + title + (dated ? 4 + caption : 0)};
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QStyleOptionViewItem plain(option);
        initStyleOption(&plain, index);
        // The style draws the row from this copy; text left in it would show beneath the title
        // painted below.
        plain.text.clear();
        option.widget->style()->drawControl(QStyle::CE_ItemViewItem, &plain, painter, option.widget);
        painter->save();
        const QRect area = option.rect.adjusted(12, 8, -12, -8);
        const QFont titleFont = ts::design::designFont(14);
        painter->setFont(titleFont);
        painter->setPen(option.palette.color(QPalette::Text));
        const QFontMetrics titleMetrics(titleFont);
        const QRect titleRect(area.left(), area.top(), area.width(), titleMetrics.height());
        painter->drawText(titleRect, Qt::AlignLeft | Qt::AlignVCenter,
                          titleMetrics.elidedText(index.data(IncomingHandoffModel::TitleRole).toString(),
                                                  Qt::ElideRight, area.width()));
        const QString date = index.data(IncomingHandoffModel::DateTextRole).toString();
        if (!date.isEmpty()) {
            const QFont caption = ts::design::designFont(12);
            const int height = QFontMetrics(caption).height();
            // QRect::bottom() is top + height - 1: a title at 8 with height 18 ends at 25, so the
            // caption starts at 29.
            const QRect line(area.left(), titleRect.bottom() + 4, area.width(), height);
            const QColor secondary = ts::design::secondaryLabel(option.palette);
            painter->setFont(ts::design::symbolFont(height));
            painter->setPen(secondary);
            painter->drawText(QRect(line.left(), line.top(), height, height), Qt::AlignCenter,
                              ts::design::materialIconName(u"calendar"));
            painter->setFont(caption);
            painter->drawText(line.adjusted(height + 6, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, date);
        }
        painter->restore();
    }
};

}  // namespace

// The base class is built before m_model exists, so its title comes from a temporary model of the
// same hand-off.
IncomingHandoffSheet::IncomingHandoffSheet(const IncomingHandoff& handoff, SecretaryManager* secretary, QWidget* parent)
    : SheetDialog(QStringLiteral("IncomingHandoffSheet"), IncomingHandoffModel(handoff).title(), parent),
      m_secretary(secretary),
      m_model(new IncomingHandoffModel(handoff, this)) {
    auto* header = textLabel(m_model->header(), ts::design::designFont(12, QFont::DemiBold), this);
    header->setObjectName(QStringLiteral("handoffSource"));
    body()->addWidget(header);
    m_list = new QListView(this);
    m_list->setObjectName(QStringLiteral("handoffItems"));
    m_list->setModel(m_model);
    // The view does not own its delegate; the list as parent deletes it.
    m_list->setItemDelegate(new HandoffRowDelegate(m_list));
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    // Dated rows are taller than undated ones, so one row's size cannot stand for the rest.
    m_list->setUniformItemSizes(false);
    m_list->setAccessibleName(m_model->title());
    body()->addWidget(m_list, 1);
    auto* footer = textLabel(IncomingHandoffModel::footer(), ts::design::designFont(12), this);
    footer->setObjectName(QStringLiteral("handoffFooter"));
    QPalette palette = footer->palette();
    palette.setColor(QPalette::WindowText, ts::design::secondaryLabel(palette));
    footer->setPalette(palette);
    body()->addWidget(footer);

    // "Cancel" only closes; "Add" writes every item, then closes.
    closeButton()->setText(QStringLiteral("Cancel"));
    closeButton()->setObjectName(QStringLiteral("handoffCancel"));
    closeButton()->setDefault(false);
    closeButton()->setAutoDefault(false);
    // Drops whatever connections the button already has to this sheet, so that a click runs
    // reject() alone.
    disconnect(closeButton(), nullptr, this, nullptr);
    connect(closeButton(), &QPushButton::clicked, this, &QDialog::reject);
    m_add = new QPushButton(QStringLiteral("Add"), this);
    m_add->setObjectName(QStringLiteral("handoffAdd"));
    m_add->setDefault(true);
    buttonRow()->addWidget(m_add);
    // The secretary is chosen at the click, not at construction; one passed in is not owned and
    // must still exist then.
    connect(m_add, &QPushButton::clicked, this, [this] {
        addIncomingHandoff(m_model->handoff(), m_secretary ? *m_secretary : SecretaryManager::shared());
        accept();
    });
    resize(480, 420);
}

#include "moc_IncomingHandoffSheet.cpp"
