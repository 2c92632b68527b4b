/*
 * Builds two pages: a read-only account of one run, and a workflow's own page, from which it can
 * be run. Typed or sample values gather in m_inputs; run() starts runTask(), which hands them to
 * the engine with a cancellation token and waits without blocking the window. A returned execution
 * is kept in m_result and shown in a dialog that holds the first page, while a failure goes to the
 * error box. m_running and m_cancel tie the Run and Stop buttons to the run in progress. The page
 * can be deleted while a run is still awaited, so the coroutine checks for that before it touches
 * a member again.
 */
#include "Tessaly/Agents/Screens/AgentWidgets.h"
#include "Tessaly/Agents/Screens/WorkflowViews.h"
#include "Tessaly/Agents/Screens/WorkflowWidgets.h"
#include "Tessaly/Design/Screens/DesignWidgets.h"

#include "System/Foundation/Cancellation.h"
#include "Tessaly/Agents/WorkflowEngine.h"
#include "Tessaly/Agents/WorkflowModels.h"
#include "Tessaly/Design/DesignSystem.h"
#include "Tessaly/Design/Screens/ScreenWindow.h"
#include "Tessaly/Design/Screens/WindowUndo.h"
#include "Tessaly/Platform/ProtectedClipboard.h"

#include <QAction>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

using namespace ts::design;
using agent_ui::plainLabel;
using agent_ui::secondaryLabel;
using workflow_ui::colouredLabel;

namespace {

// QColor::name() drops the alpha by default, so the translucent tints in the style sheets below
// are written through this function, with the alpha as a fraction of 1.
QString rgba(const QColor& c) {
    return QStringLiteral("rgba(%1,%2,%3,%4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alphaF());
}

// A row of a symbol and a text in one colour.
QWidget* symbolText(const QString& symbol, const QString& text, TextStyle style, const QColor& color) {
    // The widget is returned without a parent; it gets one, and with it an owner, when the caller
    // adds it to a layout.
    auto* box = new QWidget;
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    auto* icon = new SymbolLabel(symbol);
    icon->setPointSize(13);
    icon->setColor(color);
    row->addWidget(icon);
    row->addWidget(colouredLabel(text, style, color));
    return box;
}

// The status circle of a step: a cross, a check mark, or its number.
class StepBadge : public QWidget {
public:
    // The status is fixed for the badge's lifetime, so the accessible name is set once here. The
    // number is the one shown to the reader and counts from 1.
    StepBadge(ExecutionStatus status, int number) : m_status(status), m_number(number) {
        setObjectName(QStringLiteral("stepBadge"));
        setFixedSize(28, 28);
        setAccessibleName(mark());
    }
    // What the circle holds: a cross, a check mark or the step's number.
    QString mark() const {
        // The two end states give symbol names, not text to print. Any other status falls through
        // to the number, so a third step that has neither failed nor completed yields "3".
        if (m_status == ExecutionStatus::failed) return QStringLiteral("xmark");
        if (m_status == ExecutionStatus::completed) return QStringLiteral("checkmark");
        return QString::number(m_number);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        const QColor fill = ts::design::withAlpha(statusColor(m_status), 0.15);
        // This must stay true for just those statuses in which mark() returns a symbol name. If
        // the two drift apart, the flag passed to paintBadge no longer tells what the mark is.
        const bool symbol = m_status == ExecutionStatus::failed || m_status == ExecutionStatus::completed;
        const QColor ink = m_status == ExecutionStatus::failed      ? systemRed()
                           : m_status == ExecutionStatus::completed ? systemGreen()
                                                                    : systemBlue();
        workflow_ui::paintBadge(p, rect(), fill, mark(), ink, symbol);
    }

private:
    ExecutionStatus m_status;
    int m_number;
};

// Shared look of the large buttons at the foot of the workflow page. The caller adds the tooltip,
// the style sheet and the click handler, and its layout gives the button a parent.
QPushButton* wideButton(const QString& name, const QString& symbol, const QString& text, const QColor& ink) {
    auto* b = new QPushButton(symbolIcon(symbol, ink, 18), text);
    b->setObjectName(name);
    b->setMinimumHeight(44);
    QFont font = b->font();
    font.setWeight(QFont::DemiBold);
    b->setFont(font);
    return b;
}

}  // namespace

// ---- icon tile --------------------------------------------------------------------------------

WorkflowIconTile::WorkflowIconTile(const Workflow& workflow, int size, int radius, double glyph, QWidget* parent)
    : QWidget(parent),
      m_color(workflow.displayColor()),
      m_icon(workflow.icon),
      m_size(size),
      m_radius(radius),
      m_glyph(glyph) {
    // paintEvent fills the whole of rect(), so this fixed size is also the size of the painted
    // tile; the workflow header asks for 60 with a corner radius of 16.
    setFixedSize(size, size);
}

void WorkflowIconTile::paintEvent(QPaintEvent*) {
    QPainter p(this);
    workflow_ui::paintIconTile(p, rect(), m_radius, m_color, m_icon, m_glyph);
}

// ---- one run ----------------------------------------------------------------------------------

ExecutionDetailView::ExecutionDetailView(WorkflowExecution execution, const QString& back, QWidget* parent)
    : QWidget(parent), m_execution(std::move(execution)) {
    setObjectName(QStringLiteral("ExecutionDetailView"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* top = new QHBoxLayout;
    top->setContentsMargins(12, 6, 12, 0);
    QPushButton* backButton = nullptr;
    // Without a back text there is no back button. The button itself just emits backRequested, and
    // the owner of the page decides what leaving means.
    if (!back.isEmpty()) {
        backButton = agent_ui::backButton(back);
        connect(backButton, &QPushButton::clicked, this, &ExecutionDetailView::backRequested);
        top->addWidget(backButton);
    }
    // One stretch on either side keeps the title between the back button and Copy All, whatever
    // the width.
    top->addStretch();
    top->addWidget(plainLabel(QStringLiteral("Execution Results"), TextStyle::headline));
    top->addStretch();
    m_copyAll =
        new QPushButton(symbolIcon(QStringLiteral("doc.on.doc"), brandPrimary(), 16), QStringLiteral("Copy All"));
    m_copyAll->setObjectName(QStringLiteral("copyAll"));
    m_copyAll->setFlat(true);
    m_copyAll->setToolTip(QStringLiteral("Copy every step's output as Markdown"));
    m_copyAll->setShortcut(QKeySequence(QStringLiteral("Ctrl+Shift+C")));
    connect(m_copyAll, &QPushButton::clicked, this, &ExecutionDetailView::copyAll);
    top->addWidget(m_copyAll);
    outer->addLayout(top);

    QVBoxLayout* column = agent_ui::scrollColumn(outer, 16);
    QLabel* name = plainLabel(m_execution.workflowName, TextStyle::title3, QFont::Bold);
    name->setObjectName(QStringLiteral("workflowName"));
    name->setWordWrap(true);
    column->addWidget(name);
    auto* meta = new QHBoxLayout;
    meta->setSpacing(8);
    // One colour serves both the text of the badge, at full strength, and its background at 15
    // percent, so the two cannot disagree about the status.
    const QColor runColour = statusColor(m_execution.status);
    QLabel* badge = colouredLabel(ts::rawValue(m_execution.status), TextStyle::caption, runColour, QFont::Bold);
    badge->setObjectName(QStringLiteral("runStatus"));
    badge->setStyleSheet(QStringLiteral("color: %1; background: %2; border-radius: 9px; padding: 4px 8px;")
                             .arg(runColour.name(), rgba(ts::design::withAlpha(runColour, 0.15))));
    meta->addWidget(badge);
    // A run without an end time gets no total. Dividing by 1000.0 keeps the fraction: 1500 ms
    // between start and end become 1.5 seconds, where whole-number division would give 1.
    if (m_execution.completedAt) {
        const double seconds = double(m_execution.startedAt.msecsTo(*m_execution.completedAt)) / 1000.0;
        QLabel* total = secondaryLabel(workflow_text::secondsText(seconds), TextStyle::caption, palette());
        total->setObjectName(QStringLiteral("totalTime"));
        meta->addWidget(total);
    }
    meta->addStretch();
    column->addLayout(meta);
    column->addWidget(agent_ui::divider());

    // The object names count from 0 and the badges from 1, so the first step is stepResult_0 and
    // shows the number 1 unless its status calls for a symbol. Dividers go before each block but
    // the first, which already has the one under the header.
    for (qsizetype i = 0; i < m_execution.stepResults.size(); ++i) {
        const StepResult& r = m_execution.stepResults[i];
        if (i > 0) column->addWidget(agent_ui::divider());
        auto* block = new QWidget;
        block->setObjectName(QStringLiteral("stepResult_%1").arg(i));
        auto* blockColumn = new QVBoxLayout(block);
        blockColumn->setContentsMargins(0, 0, 0, 0);
        blockColumn->setSpacing(8);
        auto* row = new QHBoxLayout;
        row->setSpacing(10);
        row->addWidget(new StepBadge(r.status, int(i) + 1));
        auto* names = new QVBoxLayout;
        names->setSpacing(2);
        names->addWidget(plainLabel(r.stepName, TextStyle::subheadline, QFont::Bold));
        names->addWidget(secondaryLabel(workflow_text::secondsText(r.duration), TextStyle::caption, palette()));
        row->addLayout(names, 1);
        QLabel* status = colouredLabel(ts::rawValue(r.status), TextStyle::caption2, statusColor(r.status));
        status->setObjectName(QStringLiteral("stepStatus"));
        row->addWidget(status);
        blockColumn->addLayout(row);
        // Output and error are tested apart, so a step that wrote something before failing shows
        // both. An empty output is left out.
        if (r.output && !r.output->isEmpty()) {
            // AI text: inline Markdown, and only http, https and mailto links open.
            QLabel* output = agent_ui::markdownLabel(*r.output, TextStyle::caption);
            output->setObjectName(QStringLiteral("stepOutput"));
            output->setStyleSheet(QStringLiteral("QLabel { background: %1; border-radius: 10px; padding: 10px; }")
                                      .arg(rgba(secondaryBackground(palette()))));
            blockColumn->addWidget(output);
        }
        // The mere presence of an error brings up the box, even if its text is empty.
        if (r.error) {
            auto* box = new QFrame;
            box->setObjectName(QStringLiteral("stepError"));
            // The rule names the object because QLabel derives from QFrame: a plain QFrame rule
            // would also paint its background and rounding on the labels inside the box.
            box->setStyleSheet(QStringLiteral("QFrame#stepError { background: %1; border-radius: 8px; }")
                                   .arg(rgba(ts::design::withAlpha(systemRed(), 0.08))));
            auto* line = new QHBoxLayout(box);
            line->setContentsMargins(8, 8, 8, 8);
            auto* icon = new SymbolLabel(QStringLiteral("exclamationmark.triangle"));
            icon->setPointSize(13);
            icon->setColor(systemRed());
            line->addWidget(icon, 0, Qt::AlignTop);
            QLabel* text = colouredLabel(*r.error, TextStyle::caption, systemRed());
            text->setObjectName(QStringLiteral("stepErrorText"));
            text->setWordWrap(true);
            line->addWidget(text, 1);
            blockColumn->addWidget(box);
        }
        column->addWidget(block);
    }
    // Takes up the spare height, so a run with few steps stays at the top of the page.
    column->addStretch();
}

// The text is made from the stored execution, not read back from the labels, so it does not depend
// on how the page lays out or formats the results.
void ExecutionDetailView::copyAll() { copyToPasteboard(workflow_forms::copyAllText(m_execution)); }

// ---- detail and run ---------------------------------------------------------------------------

WorkflowDetailView::WorkflowDetailView(Workflow workflow, WorkflowEngine& engine, QWidget* parent)
    : QWidget(parent),
      m_workflow(std::move(workflow)),
      m_engine(engine),
      m_keys(m_workflow.steps.isEmpty() ? QStringList() : workflow_text::inputKeys(m_workflow)) {
    // m_keys is computed from m_workflow, since the parameter has been moved from by then;
    // m_workflow must therefore be declared before m_keys. A workflow without steps gets no keys
    // at all. The engine is held by reference and has to outlive the page.
    setObjectName(QStringLiteral("WorkflowDetailView"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* top = new QHBoxLayout;
    top->setContentsMargins(12, 6, 12, 0);
    auto* back = agent_ui::backButton(QStringLiteral("Workflows"));
    connect(back, &QPushButton::clicked, this, &WorkflowDetailView::backRequested);
    top->addWidget(back);
    top->addStretch();
    outer->addLayout(top);

    QVBoxLayout* column = agent_ui::scrollColumn(outer, 20);
    auto* header = new QHBoxLayout;
    header->setSpacing(14);
    header->addWidget(new WorkflowIconTile(m_workflow, 60, 16, 28));
    auto* titles = new QVBoxLayout;
    titles->setSpacing(4);
    QLabel* name = plainLabel(m_workflow.name, TextStyle::title3, QFont::Bold);
    name->setObjectName(QStringLiteral("workflowName"));
    name->setWordWrap(true);
    titles->addWidget(name);
    QLabel* description = secondaryLabel(m_workflow.description, TextStyle::subheadline, palette());
    description->setWordWrap(true);
    description->setVisible(!m_workflow.description.isEmpty());
    titles->addWidget(description);
    auto* facts = new QHBoxLayout;
    facts->setSpacing(8);
    facts->addWidget(symbolText(ts::symbolName(m_workflow.category), ts::rawValue(m_workflow.category),
                                TextStyle::caption, secondaryLabel(palette())));
    QWidget* steps = symbolText(QStringLiteral("arrow.right.circle"), workflow_text::stepsText(m_workflow.steps.size()),
                                TextStyle::caption, secondaryLabel(palette()));
    steps->setObjectName(QStringLiteral("stepsText"));
    facts->addWidget(steps);
    facts->addStretch();
    titles->addLayout(facts);
    header->addLayout(titles, 1);
    column->addLayout(header);
    column->addWidget(agent_ui::divider());

    // With no keys there is no inputs section and m_fields stays empty, so m_inputsSection may be
    // used only after a check that there are keys.
    if (!m_keys.isEmpty()) {
        m_inputsSection = new QWidget;
        m_inputsSection->setObjectName(QStringLiteral("inputsSection"));
        auto* inputs = new QVBoxLayout(m_inputsSection);
        inputs->setContentsMargins(0, 0, 0, 0);
        inputs->setSpacing(12);
        auto* head = new QHBoxLayout;
        head->addWidget(plainLabel(QStringLiteral("Inputs"), TextStyle::headline));
        head->addStretch();
        auto* sample = new QPushButton(symbolIcon(QStringLiteral("text.badge.plus"), brandPrimary(), 14),
                                       QStringLiteral("Use Sample Inputs"));
        sample->setObjectName(QStringLiteral("useSampleInputs"));
        sample->setFlat(true);
        sample->setFont(textStyleFont(TextStyle::caption));
        connect(sample, &QPushButton::clicked, this, &WorkflowDetailView::useSampleInputs);
        head->addWidget(sample);
        inputs->addLayout(head);
        // The key itself is part of both object names, so a key "topic" gives label_topic and
        // input_topic. The visible text is derived from the key separately.
        for (const QString& key : m_keys) {
            auto* group = new QVBoxLayout;
            group->setSpacing(4);
            QLabel* label = secondaryLabel(workflow_text::inputLabel(key), TextStyle::caption, palette());
            label->setObjectName(QStringLiteral("label_") + key);
            group->addWidget(label);
            auto* field = new QLineEdit;
            field->setObjectName(QStringLiteral("input_") + key);
            field->setPlaceholderText(QStringLiteral("Enter ") + workflow_text::spacedKey(key) + QStringLiteral("..."));
            // Ties the caption to its field, so that assistive tools can announce the field by
            // that caption.
            label->setBuddy(field);
            // textEdited fires for typing but not for setText, so useSampleInputs() can fill the
            // fields without each one writing back into m_inputs. A field that was never edited or
            // filled has no entry in the map.
            connect(field, &QLineEdit::textEdited, this,
                    [this, key](const QString& text) { m_inputs.insert(key, text); });
            m_fields.insert(key, field);
            group->addWidget(field);
            inputs->addLayout(group);
        }
        column->addWidget(m_inputsSection);
        column->addWidget(agent_ui::divider());
    }

    column->addWidget(plainLabel(QStringLiteral("Steps"), TextStyle::headline));
    auto* list = new QListView;
    list->setObjectName(QStringLiteral("steps"));
    // A view does not take ownership of its model or delegate, so both get the list as parent and
    // go away with it.
    list->setModel(new WorkflowStepListModel(m_workflow.steps, false, list));
    list->setItemDelegate(new workflow_ui::StepRowDelegate(true, list));
    list->setFrameShape(QFrame::NoFrame);
    // The list is for display alone: no selection, no focus and no vertical scroll bar of its own.
    // It is fitted to its rows further down, once the model and the delegate are in place.
    list->setSelectionMode(QAbstractItemView::NoSelection);
    list->setFocusPolicy(Qt::NoFocus);
    list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->viewport()->setAutoFillBackground(false);
    workflow_ui::fitToRows(list);
    column->addWidget(list);

    m_errorBox = new QFrame;
    m_errorBox->setObjectName(QStringLiteral("errorBox"));
    m_errorBox->setStyleSheet(QStringLiteral("QFrame#errorBox { background: %1; border-radius: 10px; }")
                                  .arg(rgba(ts::design::withAlpha(systemRed(), 0.08))));
    auto* errorLine = new QHBoxLayout(m_errorBox);
    errorLine->setContentsMargins(10, 10, 10, 10);
    auto* errorIcon = new SymbolLabel(QStringLiteral("exclamationmark.triangle"));
    errorIcon->setPointSize(14);
    errorIcon->setColor(systemRed());
    errorLine->addWidget(errorIcon, 0, Qt::AlignTop);
    m_error = colouredLabel(QString(), TextStyle::caption, systemRed());
    m_error->setObjectName(QStringLiteral("errorMessage"));
    m_error->setWordWrap(true);
    errorLine->addWidget(m_error, 1);
    // Hidden explicitly, so the box stays out of sight when the page is first shown. showError()
    // is the one place that brings it up again.
    m_errorBox->hide();
    column->addWidget(m_errorBox);

    // The workflow's own colour is the fill of Run and, for a template, the outline and text of
    // the copy button.
    const QColor colour = m_workflow.displayColor();
    m_run = wideButton(QStringLiteral("runWorkflow"), QStringLiteral("play.fill"), QStringLiteral("Run Workflow"),
                       Qt::white);
    // Removing the border also removes the platform's focus mark, so a darker shade of the fill
    // draws one for keyboard users.
    m_run->setStyleSheet(QStringLiteral("QPushButton { color: white; background: %1; border: none; border-radius: "
                                        "14px; } QPushButton:focus { border: 2px solid %2; }")
                             .arg(colour.name(), colour.darker(150).name()));
    m_run->setShortcut(QKeySequence(QStringLiteral("Ctrl+Return")));
    m_run->setToolTip(QStringLiteral("Run the workflow (Ctrl+Return)"));
    connect(m_run, &QPushButton::clicked, this, &WorkflowDetailView::run);
    column->addWidget(m_run);
    m_stop = wideButton(QStringLiteral("stopWorkflow"), QStringLiteral("stop.fill"), QStringLiteral("Stop Workflow"),
                        systemRed());
    m_stop->setStyleSheet(QStringLiteral("QPushButton { color: %1; }").arg(systemRed().name()));
    m_stop->setShortcut(QKeySequence(QStringLiteral("Ctrl+.")));
    m_stop->setToolTip(QStringLiteral("Stop the run (Ctrl+.)"));
    connect(m_stop, &QPushButton::clicked, this, &WorkflowDetailView::stop);
    // A hidden button's shortcut does not fire, so Ctrl+. has no effect until setRunning(true)
    // swaps the two buttons, and Ctrl+Return has none until the run is over.
    m_stop->hide();
    column->addWidget(m_stop);

    // Other workflows get no such button, so m_useAsTemplate has to be tested before use.
    if (m_workflow.isTemplate) {
        m_useAsTemplate = wideButton(QStringLiteral("useAsTemplate"), QStringLiteral("doc.on.doc"),
                                     QStringLiteral("Use as Template"), colour);
        m_useAsTemplate->setStyleSheet(
            QStringLiteral("QPushButton { color: %1; background: transparent; border: 1.5px solid %1; "
                           "border-radius: 14px; }")
                .arg(colour.name()));
        m_useAsTemplate->setToolTip(QStringLiteral("Copy this template into My Workflows"));
        connect(m_useAsTemplate, &QPushButton::clicked, this, &WorkflowDetailView::useAsTemplate);
        column->addWidget(m_useAsTemplate);
    }
    column->addStretch();
}

WorkflowDetailView::~WorkflowDetailView() = default;

void WorkflowDetailView::useSampleInputs() {
    // The map is replaced first and the fields are then filled from it, because setText does not
    // feed m_inputs. The present values are passed in along with the keys, and a key missing from
    // the result leaves its field empty.
    m_inputs = workflow_forms::withSampleInputs(m_keys, m_inputs);
    for (auto it = m_fields.cbegin(); it != m_fields.cend(); ++it) (*it)->setText(m_inputs.value(it.key()));
}

// The flag and both buttons change here together, so that exactly one of Run and Stop is on offer
// and it matches m_running.
void WorkflowDetailView::setRunning(bool running) {
    m_running = running;
    m_run->setVisible(!running);
    m_stop->setVisible(running);
}

// No value hides the box and clears the old text. A message that is present but empty still shows
// the box, since visibility follows has_value().
void WorkflowDetailView::showError(const std::optional<QString>& message) {
    m_error->setText(message.value_or(QString()));
    m_errorBox->setVisible(message.has_value());
}

void WorkflowDetailView::run() {
    // Keeps a second run from starting on top of the first. runTask() sets the flag before its
    // first co_await, so it is already up when this method returns.
    if (m_running) return;
    // The callback is empty because runTask() itself deals with both the result and the errors.
    QCoro::connect(runTask(), this, [] {});
}

void WorkflowDetailView::stop() {
    // This merely asks for the end of the run. The buttons change back in runTask() once the
    // engine has returned or thrown; without a run m_cancel is empty and nothing happens.
    if (m_cancel) m_cancel->cancel();
}

QCoro::Task<void> WorkflowDetailView::runTask() {
    // Locals live in the coroutine's frame and survive the page, while members do not. The
    // QPointer turns null if the page is deleted during the wait.
    const QPointer<WorkflowDetailView> self(this);
    WorkflowEngine* engine = &m_engine;
    // The frame and m_cancel share the source: stop() reaches it through the member, and the local
    // copy keeps it alive for the engine's token if the page goes first.
    auto cancel = std::make_shared<ts::CancellationSource>();
    m_cancel = cancel;
    setRunning(true);
    // Clears the message of an earlier attempt, so an old failure is not on show beside a new run.
    showError(std::nullopt);
    // A normal return fills result and a caught exception fills error, so after the try block one
    // of them tells how the run ended.
    std::optional<WorkflowExecution> result;
    std::optional<QString> error;
    try {
        QCoro::Task<WorkflowExecution> running = engine->runWorkflow(m_workflow, m_inputs, cancel->token());
        result = co_await std::move(running);
    } catch (const ts::CancelledError&) {
        // The handlers run from the particular to the general. With std::exception first, any of
        // these types derived from it would lose its own message and show the what() text.
        error = stoppedMessage;
    } catch (const ts::UserFacingError& e) {
        error = e.message();
    } catch (const std::exception& e) {
        error = QString::fromUtf8(e.what());
    }
    // This has to stand before any use of a member after the wait, for failed runs as well as good
    // ones. Leaving the hub's detail page, for example, deletes it through pop().
    if (!self) co_return;
    if (result) {
        m_result = result;
        // The dialog is opened without blocking, so the lines below still run at once and the page
        // behind it is ready for another run.
        showResult();
    } else {
        showError(error);
    }
    setRunning(false);
    // Clears the member only if it still holds this run's source, so that a later run would keep
    // its own.
    if (m_cancel == cancel) m_cancel.reset();
    // Comes last, so that listeners find the page idle, with its result or error already on show.
    Q_EMIT runEnded();
}

void WorkflowDetailView::showResult() {
    // Needs m_result to be set, which runTask() does just before the call. Closing an earlier
    // sheet first leaves one result on show at a time.
    if (m_sheet) m_sheet->close();
    auto* sheet = new QDialog(this);
    sheet->setObjectName(QStringLiteral("resultSheet"));
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->setWindowTitle(m_result->workflowName);
    sheet->resize(560, 680);
    auto* layout = new QVBoxLayout(sheet);
    layout->setContentsMargins(0, 0, 0, 8);
    // The view takes the execution by value, so a later run that replaces m_result does not change
    // what an open sheet shows or copies.
    layout->addWidget(new ExecutionDetailView(*m_result), 1);
    auto* done = new QPushButton(QStringLiteral("Done"));
    done->setObjectName(QStringLiteral("done"));
    done->setDefault(true);
    connect(done, &QPushButton::clicked, sheet, &QDialog::accept);
    layout->addWidget(done, 0, Qt::AlignRight);
    layout->setContentsMargins(0, 0, 12, 12);
    closeWithKeys(sheet);
    m_sheet = sheet;
    // open() makes the sheet modal to its window and returns at once; exec() would hold up
    // runTask() until the sheet was closed.
    sheet->open();
}

void WorkflowDetailView::useAsTemplate() {
    // The copy is made once and kept for both directions: undo deletes it by its id, and redo
    // inserts that same copy again. A fresh copy on redo could carry another id, which the next
    // undo would not find.
    const Workflow copy = workflow_forms::templateCopy(m_workflow, QDateTime::currentDateTimeUtc());
    m_engine.insertWorkflow(copy);
    recordStoreChange(
        this, QStringLiteral("Use as Template"), m_engine,
        [id = copy.id](WorkflowEngine& engine) { engine.deleteWorkflows(id); },
        [copy](WorkflowEngine& engine) { engine.insertWorkflow(copy); });
}
