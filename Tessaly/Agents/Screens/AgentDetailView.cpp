/*
 * Draws the screen of one agent: a form, a run button, an error line and the result. build()
 * creates the widgets once from the agent's form fields, and the editors write each edit into the
 * model under the field's key. After that the model drives the display: its changed() signal calls
 * refresh(), which sets button, progress bar and error line from the model's state and lets
 * showResult() rebuild the result when a different one has arrived. A run started here therefore
 * reports back through that signal, not through a return value. The tool row that represents an
 * agent in a list is made here too.
 */
#include "Tessaly/Agents/Screens/AgentDetailView.h"
#include "Tessaly/Agents/Screens/AgentWidgets.h"

#include "Tessaly/Agents/AgentEngine.h"
#include "Tessaly/Agents/AgentHistory.h"
#include "Tessaly/Agents/AgentRunModel.h"
#include "Tessaly/Design/Screens/DesignWidgets.h"
#include "Tessaly/Design/SymbolTable.h"
#include "Tessaly/Platform/ProtectedClipboard.h"

#include <QCoro/QCoroTask>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QVBoxLayout>

using namespace ts::design;
using agent_ui::divider;
using agent_ui::plainLabel;

namespace {

QColor tint(AgentType type, const QPalette& palette) { return namedColor(agentColor(type), palette); }

// A rounded tile filled with the agent's gradient, its symbol in white.
class AgentTile : public QWidget {
public:
    AgentTile(AgentType type, int size, double radius, QWidget* parent = nullptr)
        : QWidget(parent), m_type(type), m_radius(radius) {
        setFixedSize(size, size);
    }

protected:
    // The tint is looked up at each paint, so the tile follows a change of palette. The gradient
    // runs from top to bottom, from a lighter shade to the tint itself.
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor c = tint(m_type, palette());
        QLinearGradient g(rect().topLeft(), rect().bottomLeft());
        g.setColorAt(0, c.lighter(120));
        g.setColorAt(1, c);
        p.setPen(Qt::NoPen);
        p.setBrush(g);
        p.drawRoundedRect(QRectF(rect()), m_radius, m_radius);
        p.setPen(Qt::white);
        // The symbol scales with the tile: a width of 60 gives a symbol size of 27.
        p.setFont(symbolFont(width() * 0.45));
        p.drawText(rect(), Qt::AlignCenter, materialIconName(agentIcon(m_type)));
    }

private:
    AgentType m_type;
    double m_radius;
};

QColor priorityColor(AgentActionPriority p) {
    switch (p) {
    case AgentActionPriority::high: return systemRed();
    case AgentActionPriority::medium: return systemOrange();
    case AgentActionPriority::low: return systemBlue();
    }
    // Only for a value outside the enumerators. As the switch has no default, a compiler can warn
    // when a new priority is left out.
    return systemGray();
}

}  // namespace

// Builds a flat button whose content is a layout of labels instead of its own text. The button has
// no parent yet, so the caller must place it in a layout or delete it. Its object name is "agent."
// followed by the title, for example "agent.Daily Planner".
QPushButton* agent_ui::agentToolRow(AgentType type) {
    auto* b = new QPushButton;
    b->setObjectName(QStringLiteral("agent.") + agentTitle(type));
    b->setFlat(true);
    b->setAccessibleName(agentTitle(type));
    b->setToolTip(agentTagline(type));
    b->setCursor(Qt::PointingHandCursor);
    auto* row = new QHBoxLayout(b);
    row->setContentsMargins(6, 6, 6, 6);
    row->setSpacing(10);
    auto* icon = new QLabel(materialIconName(agentIcon(type)));
    icon->setFont(symbolFont(20));
    icon->setStyleSheet(QStringLiteral("color: %1;").arg(tint(type, b->palette()).name()));
    icon->setFixedWidth(26);
    row->addWidget(icon, 0, Qt::AlignVCenter);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(plainLabel(agentTitle(type), TextStyle::body));
    QLabel* tagline = agent_ui::secondaryLabel(agentTagline(type), TextStyle::caption, b->palette());
    tagline->setWordWrap(true);
    // Room for two lines of the wrapped tagline and 2 pixels to spare; a longer one is cut off, so
    // that rows stay of similar height.
    tagline->setMaximumHeight(tagline->fontMetrics().lineSpacing() * 2 + 2);
    texts->addWidget(tagline);
    row->addLayout(texts, 1);
    // Mouse events pass through the labels to the button, so hovering and clicking work over the
    // whole row. This has to come after all labels are added, since it visits those that exist
    // now.
    for (QLabel* l : b->findChildren<QLabel*>()) l->setAttribute(Qt::WA_TransparentForMouseEvents);
    b->setMinimumHeight(52);
    return b;
}

// Creates its own model on the shared engine and history, and hands it to the other constructor.
// The profile is fetched through the lambda at each run, not once here.
AgentDetailView::AgentDetailView(AgentType agentType, QWidget* parent)
    : AgentDetailView(*new AgentRunModel(agentType, AgentEngine::shared(), AgentHistory::shared(),
                                         [] { return ProfileManager::shared().profile(); }),
                      parent) {
    // The view takes ownership, so the model is deleted with it. A run still waiting then finds
    // its model gone and ends without touching it.
    m_model.setParent(this);
}

// Shows a model owned by the caller, which must outlive the view. build() has to come first,
// because refresh() uses the widgets it creates; the direct call to refresh() shows a state the
// model already has, such as an earlier result.
AgentDetailView::AgentDetailView(AgentRunModel& model, QWidget* parent) : QWidget(parent), m_model(model) {
    setObjectName(QStringLiteral("AgentDetailView"));
    build();
    connect(&m_model, &AgentRunModel::changed, this, &AgentDetailView::refresh);
    refresh();
}

void AgentDetailView::build() {
    const AgentType type = m_model.agentType();
    const QColor color = tint(type, palette());
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* top = new QHBoxLayout;
    top->setContentsMargins(12, 6, 12, 0);
    auto* back = agent_ui::backButton(QStringLiteral("Tools"));
    connect(back, &QPushButton::clicked, this, &AgentDetailView::backRequested);
    top->addWidget(back);
    top->addStretch();
    outer->addLayout(top);

    QVBoxLayout* column = agent_ui::scrollColumn(outer, 20);

    auto* header = new QHBoxLayout;
    header->setSpacing(14);
    header->addWidget(new AgentTile(type, 60, 16));
    auto* names = new QVBoxLayout;
    names->setSpacing(4);
    names->addWidget(plainLabel(agentTitle(type), TextStyle::title3, QFont::Bold));
    QLabel* tagline = agent_ui::secondaryLabel(agentTagline(type), TextStyle::caption, palette());
    tagline->setWordWrap(true);
    names->addWidget(tagline);
    header->addLayout(names, 1);
    header->setAlignment(names, Qt::AlignVCenter);
    column->addLayout(header);
    column->addWidget(divider());

    auto* form = new QVBoxLayout;
    form->setSpacing(14);
    // One label and editor per field, in the order formFields() gives them, which is also the
    // order on screen.
    for (const AgentFormField& f : AgentRunModel::formFields(type)) {
        auto* box = new QVBoxLayout;
        box->setSpacing(4);
        QLabel* label = agent_ui::secondaryLabel(f.label, TextStyle::caption, palette());
        box->addWidget(label);
        QWidget* editor;
        if (f.multiline) {
            auto* text = new QPlainTextEdit;
            text->setMinimumHeight(80);
            text->setMaximumHeight(140);
            // Tab moves on to the next field instead of inserting a tab character, so the form can
            // be walked through by keyboard.
            text->setTabChangesFocus(true);
            text->setStyleSheet(
                QStringLiteral("QPlainTextEdit { padding: 4px; border: 1px solid rgba(128,128,128,51);"
                               " border-radius: 8px; }"));
            // The signal carries no text, so the lambda asks the editor for it. The key is copied
            // into the lambda, since f ends with the loop step.
            connect(text, &QPlainTextEdit::textChanged, this,
                    [this, text, key = f.key] { m_model.setField(key, text->toPlainText()); });
            editor = text;
        } else {
            auto* line = new QLineEdit;
            line->setPlaceholderText(f.placeholder);
            line->setClearButtonEnabled(true);
            // textEdited reports only edits by the user, not a text set by code, so filling the
            // line from code would not write to the model.
            connect(line, &QLineEdit::textEdited, this,
                    [this, key = f.key](const QString& text) { m_model.setField(key, text); });
            editor = line;
        }
        // The key doubles as the object name, so an editor can be found by the key its value is
        // stored under.
        editor->setObjectName(f.key);
        editor->setAccessibleName(f.label);
        label->setBuddy(editor);
        box->addWidget(editor);
        m_fields.insert(f.key, editor);
        form->addLayout(box);
    }
    column->addLayout(form);

    m_errorLine = new QFrame;
    m_errorLine->setObjectName(QStringLiteral("errorLine"));
    // The selector limits background and rounding to the frame itself; without it the labels
    // inside would inherit them. The alpha of 20 out of 255 gives a tint of about 8 percent.
    m_errorLine->setStyleSheet(QStringLiteral("#errorLine { background: rgba(%1,%2,%3,20); border-radius: 10px; }")
                                   .arg(systemRed().red())
                                   .arg(systemRed().green())
                                   .arg(systemRed().blue()));
    auto* errorRow = new QHBoxLayout(m_errorLine);
    errorRow->setContentsMargins(10, 10, 10, 10);
    auto* warning = new QLabel(materialIconName(u"exclamationmark.triangle"));
    warning->setFont(symbolFont(14));
    warning->setStyleSheet(QStringLiteral("color: %1;").arg(systemRed().name()));
    errorRow->addWidget(warning, 0, Qt::AlignTop);
    // Created empty; refresh() fills it and shows the frame around it only while the model holds
    // an error.
    m_errorText = plainLabel({}, TextStyle::caption);
    m_errorText->setObjectName(QStringLiteral("errorText"));
    m_errorText->setWordWrap(true);
    m_errorText->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_errorText->setStyleSheet(QStringLiteral("color: %1;").arg(systemRed().name()));
    errorRow->addWidget(m_errorText, 1);
    column->addWidget(m_errorLine);

    m_run = new QPushButton;
    m_run->setObjectName(QStringLiteral("runAgent"));
    m_run->setCursor(Qt::PointingHandCursor);
    m_run->setMinimumHeight(44);
    m_run->setToolTip(QStringLiteral("Run Agent (Ctrl+Return)"));
    m_run->setStyleSheet(QStringLiteral("QPushButton { color: white; background: %1; border-radius: 14px;"
                                        " font-weight: 600; padding: 10px; }"
                                        "QPushButton:disabled { background: %2; color: white; }")
                             .arg(color.name(), systemGray().name()));
    connect(m_run, &QPushButton::clicked, this, &AgentDetailView::run);
    auto* shortcut = new QShortcut(QKeySequence(QStringLiteral("Ctrl+Return")), this);
    // The shortcut does not go through the button, so it checks the button's state itself and does
    // nothing while a run is in progress.
    connect(shortcut, &QShortcut::activated, this, [this] {
        if (m_run->isEnabled()) run();
    });
    auto* runBox = new QVBoxLayout;
    runBox->setSpacing(6);
    runBox->addWidget(m_run);
    m_busy = new QProgressBar;
    m_busy->setObjectName(QStringLiteral("busy"));
    m_busy->setRange(0, 0);  // moves until the agent answers
    m_busy->setTextVisible(false);
    m_busy->setMaximumHeight(4);
    m_busy->setAccessibleName(QStringLiteral("Processing"));
    runBox->addWidget(m_busy);
    column->addLayout(runBox);

    // The whole block, divider included, is one widget, so showResult() can hide or show it in one
    // step.
    m_result = new QWidget;
    m_result->setObjectName(QStringLiteral("resultBlock"));
    auto* resultOuter = new QVBoxLayout(m_result);
    resultOuter->setContentsMargins(0, 0, 0, 0);
    resultOuter->setSpacing(20);
    resultOuter->addWidget(divider());
    auto* block = new QVBoxLayout;
    block->setSpacing(12);
    auto* resultHead = new QHBoxLayout;
    resultHead->addWidget(plainLabel(QStringLiteral("Result"), TextStyle::headline));
    resultHead->addStretch();
    m_copy = new QPushButton(symbolIcon(QStringLiteral("doc.on.doc"), brandPrimary(), 14), QStringLiteral("Copy"));
    m_copy->setObjectName(QStringLiteral("copyResult"));
    m_copy->setFlat(true);
    m_copy->setFont(textStyleFont(TextStyle::caption));
    m_copy->setToolTip(QStringLiteral("Copy the whole result"));
    connect(m_copy, &QPushButton::clicked, this, [this] {
        // Copies the reply as received, not the text of the sections drawn from it. The check
        // covers a click when there is no result.
        if (m_model.result()) copyToPasteboard(m_model.result()->content);
    });
    resultHead->addWidget(m_copy);
    block->addLayout(resultHead);
    // Only this inner column is emptied and refilled for each result; the heading and the copy
    // button above it stay.
    m_resultColumn = new QVBoxLayout;
    m_resultColumn->setSpacing(12);
    block->addLayout(m_resultColumn);
    resultOuter->addLayout(block);
    column->addWidget(m_result);
    // Takes up the spare height, so the content stays at the top of a tall window.
    column->addStretch();
}

void AgentDetailView::run() {
    if (m_model.isProcessing()) return;
    // A QCoro task starts at once, so the model has set its processing flag and emitted changed()
    // by the time this returns, and a second click cannot start another run. The callback is empty
    // because refresh() hears of the end through changed().
    QCoro::connect(m_model.runAgent(), this, [] {});
}

// Sets everything from the model's current state and remembers nothing of the previous one, so it
// may be called at any time after build(), and repeatedly.
void AgentDetailView::refresh() {
    const bool busy = m_model.isProcessing();
    m_run->setEnabled(!busy);
    m_busy->setVisible(busy);
    m_run->setText(busy ? QStringLiteral("Processing...") : QStringLiteral("Run Agent"));
    m_run->setIcon(busy ? QIcon() : symbolIcon(QStringLiteral("play.fill"), Qt::white, 16));
    m_errorLine->setVisible(m_model.errorMessage().has_value());
    m_errorText->setText(m_model.errorMessage().value_or(QString()));
    showResult();
}

void AgentDetailView::showResult() {
    const auto& result = m_model.result();
    m_result->setVisible(result.has_value());
    if (!result) {
        // Forgetting the id together with the widgets keeps the two in step: a null id means the
        // column is empty. This happens at the start of each run, when the model drops its last
        // result.
        m_shown = {};
        ts::design::clearLayout(m_resultColumn);
        return;
    }
    // The model emits changed() for each edited field too, so this is reached while the user
    // types. Without the check each keystroke would rebuild the result and lose a text selection
    // in it.
    if (result->id == m_shown) return;
    m_shown = result->id;
    // Removes the widgets of the previous result; otherwise the new sections would be added below
    // the old ones.
    ts::design::clearLayout(m_resultColumn);
    const QColor color = tint(m_model.agentType(), palette());
    for (const AgentResultSection& s : result->sections) {
        auto* section = new QVBoxLayout;
        section->setSpacing(6);
        auto* head = new QHBoxLayout;
        head->setSpacing(6);
        // A section without a symbol gets no icon label, so its heading starts at the left edge
        // without a gap.
        if (!s.icon.isEmpty()) {
            auto* icon = new QLabel(materialIconName(s.icon));
            icon->setFont(symbolFont(14));
            icon->setStyleSheet(QStringLiteral("color: %1;").arg(color.name()));
            head->addWidget(icon);
        }
        head->addWidget(plainLabel(s.heading, TextStyle::subheadline, QFont::Bold), 1);
        section->addLayout(head);
        QLabel* body = agent_ui::markdownLabel(s.body, TextStyle::caption);
        body->setObjectName(QStringLiteral("sectionBody"));
        body->setMargin(10);
        body->setStyleSheet(
            QStringLiteral("QLabel { background: %1; border-radius: 10px; }").arg(cardBackground(palette()).name()));
        section->addWidget(body);
        m_resultColumn->addLayout(section);
    }
    // Without action items the heading is left out as well. The block comes after the sections,
    // and its rows keep the order of the list.
    if (!result->actionItems.isEmpty()) {
        auto* items = new QVBoxLayout;
        items->setSpacing(8);
        auto* heading = plainLabel(QStringLiteral("Action Items"), TextStyle::subheadline, QFont::Bold);
        heading->setObjectName(QStringLiteral("actionItemsHeading"));
        items->addWidget(heading);
        for (const AgentActionItem& a : result->actionItems) {
            auto* row = new QHBoxLayout;
            row->setSpacing(8);
            auto* dot = new QLabel(materialIconName(u"circle"));
            dot->setFont(symbolFont(10));
            // The priority shows only as the colour of the dot: red for high, orange for medium,
            // blue for low.
            dot->setStyleSheet(QStringLiteral("color: %1;").arg(priorityColor(a.priority).name()));
            row->addWidget(dot, 0, Qt::AlignTop);
            auto* title = plainLabel(a.title, TextStyle::caption);
            title->setObjectName(QStringLiteral("actionItem"));
            title->setWordWrap(true);
            row->addWidget(title, 1);
            items->addLayout(row);
        }
        m_resultColumn->addLayout(items);
    }
}

#include "moc_AgentDetailView.cpp"
