/*
 * Shows the entries of an AuditLogModel in a window-modal dialog and lets the user clear them. The
 * model feeds a list whose rows are painted by a delegate, and refresh() switches between that
 * list and an empty page by the row count, once at construction and then on each model reset.
 * Clearing runs from the button or the Delete key through askToClear() to a confirmation, whose
 * callback empties the log in the security manager. The view does not update itself after that; it
 * follows the model's reset.
 */
#include "Tessaly/Settings/Screens/TSAuditLogView.h"

#include "Tessaly/Design/Screens/Confirmation.h"
#include "Tessaly/Design/Screens/DesignWidgets.h"
#include "Tessaly/Design/Screens/DisplayScaler.h"
#include "Tessaly/Platform/TSSecurityManager.h"
#include "Tessaly/Settings/AuditLogModel.h"
#include "Tessaly/Settings/Screens/SettingsControls.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QListView>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QShortcut>
#include <QStackedWidget>
#include <QVBoxLayout>

using namespace ts::design;

namespace {

// A row: the action (medium weight) with the date at the trailing edge, over the detail.
class AuditEntryDelegate : public PaintedRowDelegate {
public:
    using PaintedRowDelegate::PaintedRowDelegate;

    // sizeHint and paint both measure with these fonts, so a changed style moves the row height
    // and the text together.
    static QFont actionFont() { return textStyleFont(TextStyle::subheadline, QFont::Medium); }
    static QFont dateFont() { return textStyleFont(TextStyle::caption2); }
    static QFont detailFont() { return textStyleFont(TextStyle::caption); }

    // The height ignores the index, which the list's uniform item sizes depend on. With line
    // heights of 18 and 14 a row is 18 + 4 + 14 + 16 = 52 pixels.
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override {
        const int height = QFontMetrics(actionFont()).height() + 4 + QFontMetrics(detailFont()).height() + 2 * 8;
        return {320, height};
    }

    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        paintBackground(p, option, index);
        const RowInk ink = PaintedRowDelegate::ink(option);
        // The 8 above and below are the 2 * 8 counted in sizeHint.
        const QRect r = option.rect.adjusted(12, 8, -12, -8);
        const QString date = index.data(AuditLogModel::dateTextRole).toString();
        const QFontMetrics dateMetrics(dateFont());
        // The date is measured first because it is drawn whole; the action gets what is left. In a
        // band 400 wide a date of 90 leaves 400 - 90 - 8 = 302, and a longer action ends in an
        // ellipsis.
        const int dateWidth = dateMetrics.horizontalAdvance(date);
        const QFontMetrics actionMetrics(actionFont());
        const QRect top(r.left(), r.top(), r.width(), actionMetrics.height());
        // The view paints its rows with one painter, so font and pen are put back at the end.
        p->save();
        p->setFont(dateFont());
        p->setPen(ink.secondary());
        p->drawText(top, Qt::AlignRight | Qt::AlignVCenter, date);
        p->setFont(actionFont());
        p->setPen(ink.primary());
        p->drawText(top.adjusted(0, 0, -dateWidth - 8, 0), Qt::AlignLeft | Qt::AlignVCenter,
                    actionMetrics.elidedText(index.data(AuditLogModel::actionRole).toString(), Qt::ElideRight,
                                             top.width() - dateWidth - 8));
        p->setFont(detailFont());
        p->setPen(ink.secondary());
        const QFontMetrics detailMetrics(detailFont());
        // QRect::bottom() is the last pixel row inside the band, so the detail starts three pixels
        // below it, within the four that sizeHint allows.
        p->drawText(
            QRect(r.left(), top.bottom() + 4, r.width(), detailMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
            detailMetrics.elidedText(index.data(AuditLogModel::detailRole).toString(), Qt::ElideRight, r.width()));
        p->restore();
    }
};

// Returned without a parent; the stacked widget takes ownership when the page is added. The
// stretches at both ends keep the content in the middle.
QWidget* emptyState() {
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("auditEmptyState"));
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(20, 40, 20, 40);
    column->setSpacing(12);
    column->addStretch();
    auto* symbol = new SymbolLabel(QStringLiteral("list.clipboard"));
    // Scales the symbol with the title style: a title of 20 pixels gives a size of 28.
    symbol->setPointSize(textStyleFont(TextStyle::title).pixelSize() * 1.4);
    symbol->setColor(secondaryLabel(page->palette()));
    column->addWidget(symbol, 0, Qt::AlignHCenter);
    auto* title = plainTextLabel(QStringLiteral("No Audit Entries"), TextStyle::headline);
    title->setAlignment(Qt::AlignHCenter);
    column->addWidget(title);
    auto* note =
        plainTextLabel(QStringLiteral("Activity will appear here when audit logging is enabled."), TextStyle::caption);
    note->setAlignment(Qt::AlignHCenter);
    ts::settings::setSecondaryText(note);
    column->addWidget(note);
    column->addStretch();
    return page;
}

}  // namespace

TSAuditLogView::TSAuditLogView(TSSecurityManager& security, QWidget* parent)
    : QDialog(parent), m_security(security), m_model(new AuditLogModel(security, this)) {
    setObjectName(QStringLiteral("TSAuditLogView"));
    setWindowTitle(QStringLiteral("Audit Log"));
    // Done deletes the dialog too, since accept() honours this attribute, so callers must not keep
    // a plain pointer past closing. The model goes with it as a child, while the security manager
    // has to outlive both.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowModality(Qt::WindowModal);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 12, 16, 16);

    auto* bar = new QHBoxLayout;
    m_clear = new QPushButton(QStringLiteral("Clear"));
    m_clear->setObjectName(QStringLiteral("clearAuditLog"));
    m_clear->setToolTip(QStringLiteral("Delete every entry of the audit log"));
    setTextColor(m_clear, systemRed());
    connect(m_clear, &QPushButton::clicked, this, &TSAuditLogView::askToClear);
    bar->addWidget(m_clear);
    bar->addStretch();
    auto* title = plainTextLabel(QStringLiteral("Audit Log"), TextStyle::headline);
    bar->addWidget(title);
    bar->addStretch();
    m_done = new QPushButton(QStringLiteral("Done"));
    m_done->setObjectName(QStringLiteral("auditLogDone"));
    // Return in the dialog closes it and does not start a clear.
    m_done->setDefault(true);
    connect(m_done, &QPushButton::clicked, this, &QDialog::accept);
    bar->addWidget(m_done);
    column->addLayout(bar);

    m_pages = new QStackedWidget;
    // The order fixes the page numbers: 0 is the empty state and 1 the list, as refresh() and
    // showsEmptyState() expect.
    m_pages->addWidget(emptyState());
    m_list = new QListView;
    m_list->setObjectName(QStringLiteral("auditLogList"));
    m_list->setModel(m_model);
    // A view does not own its delegate, so the list is given as parent to delete it.
    m_list->setItemDelegate(new AuditEntryDelegate(m_list));
    m_list->setUniformItemSizes(true);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setAccessibleName(QStringLiteral("Audit entries"));
    m_pages->addWidget(m_list);
    column->addWidget(m_pages, 1);

    // Delete asks to clear, as the button does.
    auto* clearKey = new QShortcut(QKeySequence::Delete, m_list);
    // The key acts only while the list itself has the focus.
    clearKey->setContext(Qt::WidgetShortcut);
    connect(clearKey, &QShortcut::activated, this, [this] {
        // refresh() hides Clear when there are no entries, and the key obeys the same condition.
        if (m_clear->isVisible()) askToClear();
    });

    connect(m_model, &QAbstractItemModel::modelReset, this, &TSAuditLogView::refresh);
    // Picks the first page for entries the model already holds, for which no reset reaches this
    // view.
    refresh();
    resize(520, 560);
}

bool TSAuditLogView::showsEmptyState() const { return m_pages->currentIndex() == 0; }

void TSAuditLogView::refresh() {
    const bool empty = m_model->rowCount() == 0;
    m_pages->setCurrentIndex(empty ? 0 : 1);
    m_clear->setVisible(!empty);
}

void TSAuditLogView::askToClear() {
    // One question at a time: a second click or key press does nothing while the box exists. The
    // QPointer turns null once the box is destroyed.
    if (m_confirm) return;
    // Asking deletes nothing by itself; the log is emptied only inside the callback passed here.
    m_confirm =
        ts::design::confirmDestructive(QStringLiteral("clearAuditLogConfirm"), QStringLiteral("Clear Audit Log?"), {},
                                       QStringLiteral("Clear"), this, [this] { m_security.clearAuditLog(); });
}

#include "moc_TSAuditLogView.cpp"
