/*
 * Imports a bank statement, shows the recurring charges found in it and turns chosen ones into
 * subscriptions. The model holds the results and the import state; its changed() signal leads to
 * refresh(), which redraws the page from the model. The ways of tracking a charge all end in
 * track(), which has the model create the subscriptions and then records one undo step covering
 * both the subscription store and the model's tracked marks.
 */
#include "Tessaly/Organizer/Screens/RecurringChargesView.h"

#include "Tessaly/Design/Screens/DesignWidgets.h"
#include "Tessaly/Design/Screens/WindowUndo.h"
#include "Tessaly/Life/LifeAdminAgent.h"
#include "Tessaly/Organizer/RecurringChargesModel.h"
#include "Tessaly/Organizer/Screens/MoneyRows.h"

#include <QFileDialog>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QStandardPaths>
#include <QVBoxLayout>

using namespace ts::design;

namespace {

// Cancelling the dialog gives an empty string, which pickStatement() takes as no choice.
QString pickStatementFile(QWidget* parent) {
    return QFileDialog::getOpenFileName(parent, QStringLiteral("Import a Statement"),
                                        QStandardPaths::writableLocation(QStandardPaths::DownloadLocation),
                                        QStringLiteral("Statements (*.csv *.txt *.text *.tsv *.tab);;All files (*)"));
}

// The text stays empty until refresh() fills it from the model.
QLabel* valueLabel(const QString& objectName, bool bold = false) {
    auto* label = new QLabel;
    label->setObjectName(objectName);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    if (bold) label->setFont(textStyleFont(TextStyle::body, QFont::Bold));
    return label;
}

QLabel* nameLabel(const QString& text, bool bold = false) {
    auto* label = new QLabel(text);
    if (bold) label->setFont(textStyleFont(TextStyle::body, QFont::Bold));
    return label;
}

}  // namespace

RecurringChargesView::RecurringChargesView(QWidget* parent) : RecurringChargesView(LifeAdminAgent::shared(), parent) {}

// The model is a child of this view and goes away with it, which is why the undo steps made in
// track() hold it through a QPointer.
RecurringChargesView::RecurringChargesView(LifeAdminAgent& admin, QWidget* parent)
    : QWidget(parent), m_admin(&admin), m_picker(pickStatementFile) {
    setObjectName(QStringLiteral("RecurringChargesView"));
    m_model = new RecurringChargesModel(admin, this);
    QVBoxLayout* column = money_ui::scrollingPage(this, QStringLiteral("Recurring Charges"), 10);

    // Import.
    m_import = new QPushButton(symbolIcon(QStringLiteral("square.and.arrow.down"), brandPrimary()), {});
    m_import->setObjectName(QStringLiteral("importStatementButton"));
    m_import->setShortcut(QKeySequence::Open);
    m_import->setToolTip(QStringLiteral("Choose a statement file (Ctrl+O)"));
    column->addWidget(m_import, 0, Qt::AlignLeft);
    m_progress = new QProgressBar;
    m_progress->setObjectName(QStringLiteral("importProgress"));
    // A range of 0 to 0 makes Qt draw a busy indicator without a percentage; refresh() shows it
    // only while an import is running.
    m_progress->setRange(0, 0);
    m_progress->setMaximumHeight(6);
    m_progress->setTextVisible(false);
    column->addWidget(m_progress);
    m_error = plainTextLabel({}, TextStyle::caption);
    m_error->setObjectName(QStringLiteral("importError"));
    QPalette red = m_error->palette();
    red.setColor(QPalette::WindowText, readableText(systemRed(), red));
    m_error->setPalette(red);
    column->addWidget(m_error);
    m_notices = plainTextLabel({}, TextStyle::caption);
    m_notices->setObjectName(QStringLiteral("importNotices"));
    m_notices->setWordWrap(true);
    column->addWidget(m_notices);
    column->addWidget(money_ui::captionLabel(
        QStringLiteral("Download 3–12 months of transactions as CSV from your bank or card website or app, then "
                       "choose the file here. Columns are detected automatically."),
        QStringLiteral("importFooter")));

    // Summary.
    m_summary = new QWidget;
    m_summary->setObjectName(QStringLiteral("summarySection"));
    auto* grid = new QGridLayout(m_summary);
    grid->setContentsMargins(0, 8, 0, 0);
    m_transactions = valueLabel(QStringLiteral("transactionsAnalysed"));
    m_count = valueLabel(QStringLiteral("recurringChargeCount"));
    m_yearly = valueLabel(QStringLiteral("yearlyCost"), true);
    grid->addWidget(nameLabel(QStringLiteral("Transactions analysed")), 0, 0);
    grid->addWidget(m_transactions, 0, 1);
    grid->addWidget(nameLabel(QStringLiteral("Recurring charges")), 1, 0);
    grid->addWidget(m_count, 1, 1);
    grid->addWidget(nameLabel(QStringLiteral("Yearly cost"), true), 2, 0);
    grid->addWidget(m_yearly, 2, 1);
    m_trackAll = new QPushButton(symbolIcon(QStringLiteral("plus.circle.fill"), brandPrimary()), {});
    m_trackAll->setObjectName(QStringLiteral("trackAllButton"));
    grid->addWidget(m_trackAll, 3, 0, 1, 2, Qt::AlignLeft);
    column->addWidget(m_summary);

    // Price increases.
    m_increases = new QWidget;
    m_increases->setObjectName(QStringLiteral("priceIncreasesSection"));
    m_increaseRows = new QVBoxLayout(m_increases);
    m_increaseRows->setContentsMargins(0, 8, 0, 0);
    // The header must stay the first item: refresh() clears this layout from index 1 on before
    // adding the current rows.
    m_increaseRows->addWidget(money_ui::headerLabel(QStringLiteral("Price increases")));
    column->addWidget(m_increases);

    // Found.
    m_found = new QWidget;
    m_found->setObjectName(QStringLiteral("foundSection"));
    auto* found = new QVBoxLayout(m_found);
    found->setContentsMargins(0, 8, 0, 0);
    found->addWidget(money_ui::headerLabel(QStringLiteral("Found")));
    m_noCharges = money_ui::captionLabel(QStringLiteral("No regular charges found. Try a longer date range."),
                                         QStringLiteral("noChargesText"));
    found->addWidget(m_noCharges);
    auto* delegate = new money_ui::MoneyRowDelegate(
        {-1, RecurringChargesModel::DetailRole, -1, -1, -1, RecurringChargesModel::TrackedRole});
    m_list = money_ui::rowList(QStringLiteral("chargesList"), m_model, delegate);
    found->addWidget(m_list);
    column->addWidget(m_found);
    column->addStretch();

    connect(m_import, &QPushButton::clicked, this, &RecurringChargesView::pickStatement);
    connect(m_trackAll, &QPushButton::clicked, this, [this] { track(m_model->untracked()); });
    // Row n of the list is taken to be charges()[n], here and in trackRow, so the model has to
    // keep its rows in the order of charges().
    connect(delegate, &money_ui::MoneyRowDelegate::trackClicked, this,
            [this](const QModelIndex& index) { track({m_model->charges().value(index.row())}); });
    // Shared by activation (double click or Enter, depending on the platform) and the context
    // menu. Activation can hit a charge that is already tracked, so that case is turned away here
    // and not only by the disabled menu action.
    const auto trackRow = [this](const QModelIndex& index) {
        if (!index.isValid() || index.data(RecurringChargesModel::TrackedRole).toBool()) return;
        track({m_model->charges().value(index.row())});
    };
    connect(m_list, &QListView::activated, this, trackRow);
    // The position is in viewport coordinates, as indexAt() expects, so it is also mapped to the
    // screen through the viewport and not through the list itself. A click below the last row
    // opens no menu.
    connect(m_list, &QWidget::customContextMenuRequested, this, [this, trackRow](const QPoint& at) {
        const QModelIndex index = m_list->indexAt(at);
        if (!index.isValid()) return;
        QMenu menu(this);
        QAction* action = menu.addAction(QStringLiteral("Track"));
        action->setEnabled(!index.data(RecurringChargesModel::TrackedRole).toBool());
        connect(action, &QAction::triggered, this, [trackRow, index] { trackRow(index); });
        menu.exec(m_list->viewport()->mapToGlobal(at));
    });
    connect(m_model, &RecurringChargesModel::changed, this, &RecurringChargesView::refresh);
    // Needed once by hand, since nothing has changed in the model yet: it gives the two buttons
    // their text and hides the sections that have nothing to show.
    refresh();
}

// With no picker set, the path is empty and nothing is imported.
void RecurringChargesView::pickStatement() {
    const QString path = m_picker ? m_picker(this) : QString();
    if (!path.isEmpty()) importFile(path);
}

// Refreshes straight after the call, so the busy state or an error the model already reports shows
// without waiting for changed().
void RecurringChargesView::importFile(const QString& path) {
    m_model->importStatement(path);
    refresh();
}

// The model reports the subscriptions it made through a signal, not a return value, so a temporary
// connection collects them. That works only if the signal is emitted during m_model->track(), and
// the connection must be cut before returning because the lambda refers to the local `added`. When
// nothing was added, no undo step is recorded.
void RecurringChargesView::track(const QList<RecurringCharge>& charges) {
    if (!m_admin || charges.isEmpty()) return;
    QList<Subscription> added;
    auto connection = connect(m_model, &RecurringChargesModel::subscriptionsAdded, this,
                              [&added](const QList<Subscription>& subscriptions) { added = subscriptions; });
    m_model->track(charges);
    disconnect(connection);
    if (added.isEmpty()) return;
    QStringList merchants;
    // Merchants are paired with subscriptions by position, so the first added.size() charges must
    // be the ones that were added. The second bound keeps the index inside `charges`.
    for (qsizetype i = 0; i < added.size() && i < charges.size(); ++i) merchants << charges[i].merchant;
    // An undo step can outlive this page. If the model is gone by then, the subscriptions are
    // still removed or restored and only the tracked marks are skipped.
    const QPointer<RecurringChargesModel> model(m_model);
    ts::design::recordStoreChange(
        this, added.size() == 1 ? QStringLiteral("Track Charge") : QStringLiteral("Track Charges"), *m_admin,
        [added, merchants, model](LifeAdminAgent& admin) {
            for (const Subscription& s : added) admin.removeSubscription(s.id);
            if (model)
                for (const QString& m : merchants) model->untrack(m);
        },
        [added, merchants, model](LifeAdminAgent& admin) {
            // The same subscriptions come back, so a later undo finds them.
            for (const Subscription& s : added) (void)admin.addSubscription(s);
            if (model)
                for (const QString& m : merchants) model->markTracked(m);
        });
}

// Sets everything from the model's current state and keeps none of its own, so it can be called at
// any time and repeatedly.
void RecurringChargesView::refresh() {
    const RecurringChargesModel& m = *m_model;
    m_import->setText(m.charges().isEmpty() ? QStringLiteral("Import a Statement (CSV)")
                                            : QStringLiteral("Import Another Statement"));
    m_import->setEnabled(!m.isImporting());
    m_progress->setVisible(m.isImporting());
    m_error->setText(m.error());
    m_error->setVisible(!m.error().isEmpty());
    m_notices->setText(m.notices().join(u'\n'));
    m_notices->setVisible(!m.notices().isEmpty());
    // Results depend on transactions read, not on charges found. A statement with 40 transactions
    // and no regular charge therefore still shows the summary, along with the "No regular charges
    // found" hint; with no transactions both sections stay hidden.
    const bool results = m.transactionCount() > 0;
    m_summary->setVisible(results);
    m_found->setVisible(results);
    m_transactions->setText(QLocale().toString(m.transactionCount()));
    m_count->setText(QLocale().toString(qsizetype(m.charges().size())));
    m_yearly->setText(RecurringChargesModel::money(m.yearlyTotal()));
    const qsizetype untracked = m.untracked().size();
    // With three untracked charges the button reads "Track All 3 New"; once all are tracked it
    // disappears.
    m_trackAll->setVisible(untracked > 0);
    m_trackAll->setText(QStringLiteral("Track All %1 New").arg(untracked));
    // Price increases, rebuilt.
    ts::design::clearLayout(m_increaseRows, 1);
    const QList<RecurringCharge> increased = m.increased();
    // priceIncrease() is dereferenced without a check, so increased() may only return charges that
    // have one. The text gives the rise first and then the new amount: a charge going from 10 to
    // 12 reads as "went up 2 to 12", with both figures formatted by money().
    for (const RecurringCharge& charge : increased) {
        auto* row = plainTextLabel(charge.displayName + QStringLiteral(" went up ") +
                                       RecurringChargesModel::money(*RecurringChargesModel::priceIncrease(charge)) +
                                       QStringLiteral(" to ") + RecurringChargesModel::money(charge.lastAmount),
                                   TextStyle::subheadline);
        row->setObjectName(QStringLiteral("priceIncrease"));
        QPalette orange = row->palette();
        orange.setColor(QPalette::WindowText, readableText(systemOrange(), orange));
        row->setPalette(orange);
        auto* line = new QWidget;
        auto* lineRow = new QHBoxLayout(line);
        lineRow->setContentsMargins(0, 0, 0, 0);
        auto* symbol = new SymbolLabel(QStringLiteral("arrow.up.right.circle.fill"));
        symbol->setColor(systemOrange());
        lineRow->addWidget(symbol);
        lineRow->addWidget(row, 1);
        m_increaseRows->addWidget(line);
    }
    m_increases->setVisible(results && !increased.isEmpty());
    m_noCharges->setVisible(m.charges().isEmpty());
    // Comes with each refresh because an import can change the number of rows.
    money_ui::fitHeight(m_list);
}
