/*
 * Builds the chat page: skill chips on top, then either the welcome page or the message list with
 * its stage line and cards, then the composer. The engine holds the state: the widgets pass edits
 * and clicks to it and redraw when it signals a change. Each refresh reads the current state
 * afresh, so it can run at any moment and more than once. Links in the message rows come back
 * through the delegate as short action strings, which activateLink decodes; the row menu takes the
 * same path to copy or share an answer.
 */
#include "Tessaly/Assistant/Screens/AssistantChatView.h"

#include "System/LanguageModel/LanguageModel.h"
#include "System/Preferences/Preferences.h"
#include "Tessaly/AI/CorvaneAISettings.h"
#include "Tessaly/AI/LLMSettingsManager.h"
#include "Tessaly/AI/TSAppleIntelligence.h"
#include "Tessaly/Assistant/AssistantEngine.h"
#include "Tessaly/Assistant/AssistantScreenModels.h"
#include "Tessaly/Assistant/AssistantSpeaker.h"
#include "Tessaly/Assistant/AssistantText.h"
#include "Tessaly/Assistant/Screens/AssistantMessageDelegate.h"
#include "Tessaly/Design/Screens/DesignWidgets.h"
#include "Tessaly/Design/Screens/FlowLayout.h"
#include "Tessaly/Design/Screens/FocusTargets.h"
#include "Tessaly/Design/Screens/ShareDialog.h"
#include "Tessaly/Design/UserProfile.h"
#include "Tessaly/Platform/ConfidentialExport.h"
#include "Tessaly/Platform/ProtectedClipboard.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

using namespace ts::design;
namespace ui = assistant::ui;

namespace {

// Plain text is forced because callers pass plan steps, review issues and file names; QLabel would
// otherwise guess the format and could render tags in them as markup. The label has no parent
// until a layout takes it.
QLabel* label(const QString& text, TextStyle style, QFont::Weight weight = QFont::Normal, bool secondary = false) {
    auto* l = new QLabel(text);
    l->setTextFormat(Qt::PlainText);
    l->setWordWrap(true);
    l->setFont(textStyleFont(style, weight));
    if (secondary) {
        QPalette p = l->palette();
        p.setColor(QPalette::WindowText, secondaryLabel(p));
        l->setPalette(p);
    }
    return l;
}

// The one accessible text also serves as tooltip, since the button shows only a symbol. A caller
// that changes the symbol's meaning later must change both texts, as the composer does for Stop.
QToolButton* iconButton(const QString& name, const QString& symbol, const QString& accessible, int size = 22) {
    auto* b = new QToolButton;
    b->setObjectName(name);
    b->setAutoRaise(true);
    b->setIcon(symbolIcon(symbol, brandPrimary(), size));
    b->setIconSize(QSize(size, size));
    b->setAccessibleName(accessible);
    b->setToolTip(accessible);
    b->setCursor(Qt::PointingHandCursor);
    return b;
}

// The style is bound to the frame's object name, so the name must be set before this call. The
// selector also keeps the background and radius from spreading to labels and buttons inside the
// card.
void setCardLook(QFrame* frame, const QColor& background, double radius = 16) {
    frame->setAutoFillBackground(false);
    // HexArgb writes the alpha channel into the colour; the plain name would drop it and turn a
    // faint tint into a solid block.
    frame->setStyleSheet(QStringLiteral("#%1 { background: %2; border-radius: %3px; }")
                             .arg(frame->objectName(), background.name(QColor::HexArgb))
                             .arg(radius));
}

}  // namespace

// ---- input field -------------------------------------------------------------------------

QSize AssistantInputField::sizeHint() const {
    // One to six lines of text (the document of a plain text field counts in lines).
    const int line = fontMetrics().lineSpacing();
    // An empty field counts as one line, and text of nine lines as six; from there on the field
    // scrolls instead of growing.
    const int lines = std::clamp(int(document()->size().height()), 1, 6);
    // With a line spacing of 17 and a document margin of 4, one line gives 17 + 8 + 14 = 39 pixels
    // and six or more give 102 + 8 + 14 = 124.
    return QSize(QPlainTextEdit::sizeHint().width(), lines * line + 2 * int(document()->documentMargin()) + 14);
}

// Return and the keypad's Enter submit, and the event stops here so that no line break enters the
// text. With Shift held the key goes on to the base class, which inserts the break. Other
// modifiers are not looked at, so Ctrl+Return submits too.
void AssistantInputField::keyPressEvent(QKeyEvent* event) {
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        !(event->modifiers() & Qt::ShiftModifier)) {
        Q_EMIT submitted();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
    // The size hint depends on the text, so the layout is told only after the base class has
    // applied the key.
    updateGeometry();
}

// ---- composer --------------------------------------------------------------------------

AssistantComposer::AssistantComposer(AssistantEngine& engine, QWidget* parent) : QFrame(parent), m_engine(engine) {
    setObjectName(QStringLiteral("AssistantComposer"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 10, 16, 10);
    column->setSpacing(8);

    // The chip is built once with empty labels; refresh fills them and shows the chip only while
    // the conversation has an attachment.
    m_chip = new QFrame;
    m_chip->setObjectName(QStringLiteral("attachmentChip"));
    setCardLook(static_cast<QFrame*>(m_chip), cardBackground(palette()), 10);
    auto* chipRow = new QHBoxLayout(m_chip);
    chipRow->setContentsMargins(8, 8, 8, 8);
    auto* doc = new SymbolLabel(QStringLiteral("doc.fill"));
    doc->setColor(brandPrimary());
    chipRow->addWidget(doc);
    auto* chipText = new QVBoxLayout;
    chipText->setSpacing(1);
    m_chipName = label(QString(), TextStyle::caption, QFont::Bold);
    m_chipSize = label(QString(), TextStyle::caption2, QFont::Normal, true);
    chipText->addWidget(m_chipName);
    chipText->addWidget(m_chipSize);
    chipRow->addLayout(chipText, 1);
    auto* remove = new QToolButton;
    remove->setObjectName(QStringLiteral("removeAttachment"));
    remove->setAutoRaise(true);
    remove->setIcon(symbolIcon(QStringLiteral("xmark.circle.fill"), secondaryLabel(palette()), 18));
    remove->setAccessibleName(QStringLiteral("Remove attachment"));
    remove->setToolTip(QStringLiteral("Remove attachment"));
    // The handler leaves the chip alone: refresh hides it when the engine signals a changed
    // conversation.
    connect(remove, &QToolButton::clicked, this, [this] {
        m_engine.setAttachment(std::nullopt);
        m_engine.touchConversation();
    });
    chipRow->addWidget(remove);
    column->addWidget(m_chip);

    // The error line sits between chip and field and follows the engine's attachment error, so it
    // disappears when the engine clears that error.
    m_error = label(QString(), TextStyle::caption);
    m_error->setObjectName(QStringLiteral("attachmentError"));
    {
        QPalette p = m_error->palette();
        p.setColor(QPalette::WindowText, systemOrange());
        m_error->setPalette(p);
    }
    column->addWidget(m_error);

    auto* row = new QHBoxLayout;
    row->setSpacing(10);
    m_menu = iconButton(QStringLiteral("moreWaysToAsk"), QStringLiteral("plus.circle.fill"),
                        QStringLiteral("More ways to ask"), 26);
    // A click opens the menu at once; the button has no action of its own.
    m_menu->setPopupMode(QToolButton::InstantPopup);
    auto* menu = new QMenu(m_menu);
    // This helper runs only inside the constructor, so capturing the local menu by reference
    // holds. Each action gets its own copy of the handler, with the composer as context, so the
    // connection ends with the composer.
    const auto item = [&](const QString& text, const QString& symbol, const QString& name, auto action) {
        QAction* a = menu->addAction(symbolIcon(symbol, brandPrimary(), 16), literalText(text));
        a->setObjectName(name);
        connect(a, &QAction::triggered, this, action);
    };
    // The composer only signals here: the chat view owns the file dialog and passes the research
    // request on to its own host.
    item(QStringLiteral("Attach Document or Photo"), QStringLiteral("paperclip"), QStringLiteral("attach"),
         [this] { Q_EMIT attachRequested(); });
    item(QStringLiteral("Research the Web"), QStringLiteral("globe"), QStringLiteral("research"),
         [this] { Q_EMIT researchRequested(); });
    item(QStringLiteral("Make an Executable Plan"), QStringLiteral("calendar.badge.checkmark"), QStringLiteral("plan"),
         [this] {
             // The draft is the request for the plan, so it must be handed over before the next
             // call empties it.
             m_engine.makePlan(m_engine.draft());
             m_engine.setDraft(QString());
         });
    menu->addSeparator();
    item(QStringLiteral("Score My Tasks"), QStringLiteral("list.number"), QStringLiteral("score"),
         [this] { m_engine.scoreTasks(); });
    item(QStringLiteral("Check My Week for Conflicts"), QStringLiteral("arrow.triangle.2.circlepath"),
         QStringLiteral("conflicts"), [this] { m_engine.checkConflicts(); });
    item(QStringLiteral("Double-Check Last Answer"), QStringLiteral("checkmark.shield"), QStringLiteral("doubleCheck"),
         [this] { m_engine.doubleCheck(); });
    m_menu->setMenu(menu);
    row->addWidget(m_menu, 0, Qt::AlignBottom);

    m_field = new AssistantInputField;
    m_field->setObjectName(QStringLiteral("composerField"));
    ts::design::markSectionFocus(m_field);  // Ctrl+5 lands here
    // Tab moves on to the next control instead of typing a tab, so keyboard users can leave the
    // field.
    m_field->setTabChangesFocus(true);
    m_field->setFont(textStyleFont(TextStyle::body));
    m_field->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_field->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_field->setStyleSheet(QStringLiteral("QPlainTextEdit { background: %1; border-radius: 18px; padding: 4px 10px; }")
                               .arg(cardBackground(palette()).name()));
    // Runs for typing and for text set by refresh alike. The comparison ends the round trip:
    // refresh copies the draft into the field, the field then equals the draft, and no second
    // setDraft follows.
    connect(m_field, &QPlainTextEdit::textChanged, this, [this] {
        if (m_field->toPlainText() != m_engine.draft()) m_engine.setDraft(m_field->toPlainText());
        // The vertical size policy is Fixed, so the height has to be set again whenever the number
        // of lines may have changed.
        m_field->setFixedHeight(m_field->sizeHint().height());
    });
    // Return always means send. Only the button switches to stopping while an answer is running.
    connect(m_field, &AssistantInputField::submitted, this, [this] { m_engine.send(); });
    // Sets the height for the empty field, before any textChanged has been emitted.
    m_field->setFixedHeight(m_field->sizeHint().height());
    row->addWidget(m_field, 1);

    m_send =
        iconButton(QStringLiteral("sendButton"), QStringLiteral("arrow.up.circle.fill"), QStringLiteral("Send"), 30);
    // The state is read at the moment of the click, so the button acts on what the engine is doing
    // then, not on what it did when the icon was last drawn.
    connect(m_send, &QToolButton::clicked, this, [this] {
        if (m_engine.isProcessing())
            m_engine.stop();
        else
            m_engine.send();
    });
    row->addWidget(m_send, 0, Qt::AlignBottom);
    column->addLayout(row);

    // Four signals lead to the same refresh, which needs no knowledge of what changed. A new piece
    // of engine state shown in the composer needs its signal connected here as well.
    connect(&engine, &AssistantEngine::draftChanged, this, &AssistantComposer::refresh);
    connect(&engine, &AssistantEngine::processingChanged, this, &AssistantComposer::refresh);
    connect(&engine, &AssistantEngine::conversationChanged, this, &AssistantComposer::refresh);
    connect(&engine, &AssistantEngine::attachmentErrorChanged, this, &AssistantComposer::refresh);
    refresh();
}

// Brings the field, chip, error line and buttons in line with the engine. It also runs after each
// keystroke, because typing changes the draft.
void AssistantComposer::refresh() {
    // Text is replaced only when it differs. setPlainText resets the cursor and the undo history,
    // so replacing equal text would disturb anyone typing in the middle of a sentence.
    if (m_field->toPlainText() != m_engine.draft()) {
        m_field->setPlainText(m_engine.draft());
        // A draft that came from elsewhere, such as a starter or a message to edit, leaves the
        // cursor behind its last character, ready for more typing.
        m_field->moveCursor(QTextCursor::End);
    }
    const auto& conversation = m_engine.conversation();
    m_field->setPlaceholderText(ui::composerPlaceholder(conversation));
    m_chip->setVisible(conversation.attachment.has_value());
    if (conversation.attachment) {
        m_chipName->setText(conversation.attachment->name);
        m_chipSize->setText(ui::attachmentSizeLine(*conversation.attachment));
    }
    m_error->setVisible(m_engine.attachmentError().has_value());
    m_error->setText(m_engine.attachmentError() ? QStringLiteral("⚠ ") + *m_engine.attachmentError() : QString());
    const bool processing = m_engine.isProcessing();
    const bool canSend = ui::canSend(m_engine.draft());
    m_menu->setEnabled(!processing);
    // While an answer runs the button must stay enabled even with an empty draft, because it is
    // then the Stop button. When idle it needs a draft that canSend accepts.
    m_send->setEnabled(processing || canSend);
    const QString symbol = processing ? QStringLiteral("stop.circle.fill") : QStringLiteral("arrow.up.circle.fill");
    // The condition covers both operands of the "or": the brand colour shows while processing or
    // with a sendable draft, the faded one otherwise, matching the enabled state above.
    const QColor color = processing || canSend ? brandPrimary() : ts::design::withAlpha(secondaryLabel(palette()), 0.5);
    m_send->setIcon(symbolIcon(symbol, color, 30));
    // The spoken name changes with the function, so a screen reader announces Stop while an answer
    // runs; the tooltip copies it.
    m_send->setAccessibleName(processing ? QStringLiteral("Stop") : QStringLiteral("Send"));
    m_send->setToolTip(m_send->accessibleName());
}

// ---- skill bar ------------------------------------------------------------------------------

// The chips wrap onto further rows in a narrow window, so every one stays whole and visible.
AssistantSkillBar::AssistantSkillBar(AssistantEngine& engine, QWidget* parent) : QWidget(parent), m_engine(engine) {
    setObjectName(QStringLiteral("AssistantSkillBar"));
    auto* row = new FlowLayout(this, 8);
    row->setContentsMargins(16, 8, 16, 8);
    // The automatic skill is fetched on its own and placed ahead of the built-in ones, so its chip
    // comes first in the row.
    QList<AssistantSkill> skills{AssistantSkill::skillForID(QStringLiteral("auto"))};
    skills += AssistantSkill::builtIns();
    for (const AssistantSkill& skill : skills) {
        auto* chip = new QToolButton;
        // The object name carries the skill's id, for example "skill_auto". Both chip() and
        // refresh() rely on this form, so the prefix must stay the same in all three places.
        chip->setObjectName(QStringLiteral("skill_") + skill.id);
        // A click toggles the check mark by itself; refresh then sets it again from the
        // conversation's skill, so the marking follows the engine and not the click.
        chip->setCheckable(true);
        chip->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        chip->setText(literalText(skill.title));
        chip->setToolTip(skill.summary);
        chip->setAccessibleDescription(skill.summary);
        chip->setFont(textStyleFont(TextStyle::caption, QFont::Medium));
        // The symbol's name is kept on the chip because refresh draws the icon anew in white or in
        // the label colour, depending on selection.
        chip->setProperty("skillIcon", skill.icon);
        chip->setCursor(Qt::PointingHandCursor);
        // The id is copied into the handler, since the list it comes from is gone once the
        // constructor returns.
        connect(chip, &QToolButton::clicked, this, [this, id = skill.id] {
            m_engine.setSkillID(id);
            m_engine.touchConversation();
        });
        row->addWidget(chip);
        m_chips << chip;
    }
    connect(&engine, &AssistantEngine::conversationChanged, this, &AssistantSkillBar::refresh);
    refresh();
}

// Finds the chip by its object name; an id without a chip gives null, which the caller has to
// check.
QToolButton* AssistantSkillBar::chip(const QString& skillID) const {
    return findChild<QToolButton*>(QStringLiteral("skill_") + skillID);
}

// Compares each chip's name with the conversation's skill id and recolours it. If the id belongs
// to none of the chips, none is checked.
void AssistantSkillBar::refresh() {
    for (QToolButton* chip : std::as_const(m_chips)) {
        const bool selected = chip->objectName() == QStringLiteral("skill_") + m_engine.conversation().skillID;
        chip->setChecked(selected);
        const QColor fg = selected ? QColor(Qt::white) : primaryLabel(palette());
        chip->setIcon(symbolIcon(chip->property("skillIcon").toString(), fg, 14));
        chip->setStyleSheet(
            QStringLiteral("QToolButton { border-radius: 13px; padding: 5px 12px; color: %1; background: %2; }")
                .arg(fg.name(), selected
                                    ? brandPrimary().name()
                                    : ts::design::withAlpha(secondaryLabel(palette()), 0.12).name(QColor::HexArgb)));
    }
}

// ---- welcome ------------------------------------------------------------------------------

AssistantWelcomeView::AssistantWelcomeView(AssistantEngine& engine, std::function<void()> openAISettings,
                                           QWidget* parent)
    : QWidget(parent), m_engine(engine) {
    setObjectName(QStringLiteral("AssistantWelcomeView"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 16, 20, 16);
    column->setSpacing(20);
    auto* header = new QVBoxLayout;
    header->setSpacing(6);
    m_greeting = label(QString(), TextStyle::title2, QFont::Bold);
    m_greeting->setObjectName(QStringLiteral("greeting"));
    m_subtitle = label(QString(), TextStyle::subheadline, QFont::Normal, true);
    header->addWidget(m_greeting);
    header->addWidget(m_subtitle);
    column->addLayout(header);

    auto* card = new QFrame;
    card->setObjectName(QStringLiteral("readinessCard"));
    setCardLook(card, ts::design::withAlpha(systemOrange(), 0.1), 14);
    auto* cardRow = new QHBoxLayout(card);
    auto* warning = new SymbolLabel(QStringLiteral("exclamationmark.triangle.fill"));
    warning->setColor(systemOrange());
    cardRow->addWidget(warning, 0, Qt::AlignTop);
    auto* cardText = new QVBoxLayout;
    cardText->setSpacing(4);
    cardText->addWidget(label(QStringLiteral("AI isn't set up yet"), TextStyle::subheadline, QFont::Bold));
    m_readinessText = label(QString(), TextStyle::caption, QFont::Normal, true);
    cardText->addWidget(m_readinessText);
    auto* open = new QPushButton(QStringLiteral("Open AI Settings"));
    open->setObjectName(QStringLiteral("openAISettings"));
    open->setFlat(true);
    open->setFont(textStyleFont(TextStyle::caption, QFont::Bold));
    // The callback may be empty; the button then does nothing. Calling an empty std::function
    // would throw.
    connect(open, &QPushButton::clicked, this, [openAISettings] {
        if (openAISettings) openAISettings();
    });
    cardText->addWidget(open, 0, Qt::AlignLeft);
    cardRow->addLayout(cardText, 1);
    m_readiness = card;
    column->addWidget(card);

    // The card starts without rows; refresh fills it and hides it when there is nothing to report.
    m_attention = new QFrame;
    m_attention->setObjectName(QStringLiteral("attentionCard"));
    setCardLook(static_cast<QFrame*>(m_attention), cardBackground(palette()));
    m_attentionRows = new QVBoxLayout(m_attention);
    m_attentionRows->setSpacing(10);
    column->addWidget(m_attention);

    m_attachmentNote = label(QStringLiteral("Ask anything about the attached document."), TextStyle::caption);
    column->addWidget(m_attachmentNote);

    // Starts empty. The heading and the starter buttons are added by refresh as soon as a skill
    // with starters is shown.
    m_starterBox = new QVBoxLayout;
    m_starterBox->setSpacing(8);
    column->addLayout(m_starterBox);
    column->addWidget(label(QString::fromUtf8(ui::kPrivacyNote), TextStyle::caption2, QFont::Normal, true));
    column->addStretch();

    connect(&engine, &AssistantEngine::conversationChanged, this, &AssistantWelcomeView::refresh);
    refresh();
}

// The source arrives after construction, when the first refresh has already run without it, so the
// view refreshes again here. It is asked anew at each refresh under the automatic skill and its
// answer is not kept, so it should be quick.
void AssistantWelcomeView::setAttentionSource(std::function<QList<AttentionItem>()> source) {
    m_attentionSource = std::move(source);
    refresh();
}

// The attention rows are rebuilt on each call, while the starter buttons are replaced only when
// the skill's starters differ from those shown.
void AssistantWelcomeView::refresh() {
    const AssistantSkill skill = AssistantSkill::skillForID(m_engine.conversation().skillID);
    // Items are asked for only under the automatic skill and only if a source is set; with any
    // other skill the list is empty and the card hides.
    const QList<AttentionItem> items =
        skill.id == u"auto" && m_attentionSource ? m_attentionSource() : QList<AttentionItem>{};
    ts::design::clearLayout(m_attentionRows);
    m_attention->setVisible(!items.isEmpty());
    if (!items.isEmpty()) {
        m_attentionRows->addWidget(label(QStringLiteral("Needs your attention"), TextStyle::subheadline, QFont::Bold));
        // At most the first three items appear, in the order the source gave them: five items show
        // three, two show both. Nothing is sorted here, so the source has to put the most pressing
        // first.
        for (const AttentionItem& item : items.mid(0, 3)) {
            const QColor dot = item.severity == WorkSignal::Severity::urgent ? systemRed() : systemOrange();
            // Title and detail share one button on two lines, so the whole row can be clicked.
            auto* row = new QPushButton(symbolIcon(QStringLiteral("circle.fill"), dot, 10),
                                        literalText(item.title + QStringLiteral("\n") + item.detail));
            row->setObjectName(QStringLiteral("attentionItem"));
            row->setFlat(true);
            row->setStyleSheet(QStringLiteral("QPushButton { text-align: left; padding: 4px; }"));
            // The item is copied into the handler because the list is local to this call. A click
            // sends the question at once, without a stop in the composer.
            connect(row, &QPushButton::clicked, this,
                    [this, item] { m_engine.send(ui::attentionPrompt(item.title, item.detail)); });
            m_attentionRows->addWidget(row);
        }
    }
    // The greeting is worked out at refresh and no timer updates it, so it can lag behind the
    // clock while the page stays open.
    m_greeting->setText(ui::greeting(QDateTime::currentDateTimeUtc(), ProfileManager::shared().profile().firstName));
    m_subtitle->setText(ui::welcomeSubtitle(skill));
    const bool demo = ts::Preferences::standard().boolValue(QStringLiteral("tessaly_demo_mode_enabled"), false);
    // The card's visibility rests on three facts: whether the system's language model is
    // available, whether at least one provider is connected, and whether demo mode is on. An unset
    // demo preference counts as off.
    const bool shown = ui::readinessCardShown(ts::SystemLanguageModel::defaultModel().isAvailable(),
                                              !LLMSettingsManager::shared().core().connectedProviders().empty(), demo);
    m_readiness->setVisible(shown);
    if (shown)
        m_readinessText->setText(
            ui::readinessText(TSAppleIntelligence::unavailableReason(), TSAppleIntelligence::isSupported()));
    m_attachmentNote->setVisible(m_engine.conversation().attachment.has_value());

    QStringList current;
    // The starters are compared through the property, not the button text, because the text went
    // through literalText and may differ from the original string.
    for (auto* b : std::as_const(m_starters)) current << b->property("starter").toString();
    // Conversations change often while the skill stays the same. Leaving here keeps the buttons
    // alive, and with them the keyboard focus and hover state.
    if (current == skill.starters) return;
    // Deleting a button also takes it out of the layout. The list must be emptied right after, or
    // the next refresh would read deleted buttons.
    qDeleteAll(m_starters);
    m_starters.clear();
    // The heading is looked up by name so that it is created once. It enters the box before the
    // first button and later buttons are appended, so it stays on top.
    auto* title = findChild<QLabel*>(QStringLiteral("tryAsking"));
    if (!title) {
        title = label(QStringLiteral("Try asking"), TextStyle::caption, QFont::Normal, true);
        title->setObjectName(QStringLiteral("tryAsking"));
        m_starterBox->addWidget(title);
    }
    for (const QString& starter : skill.starters) {
        auto* b = new QPushButton(symbolIcon(QStringLiteral("sparkles"), brandPrimary(), 14), literalText(starter));
        b->setObjectName(QStringLiteral("starter"));
        b->setProperty("starter", starter);
        b->setCursor(Qt::PointingHandCursor);
        b->setStyleSheet(
            QStringLiteral("QPushButton { text-align: left; padding: 10px; border-radius: 12px; border: 1px "
                           "solid %1; }")
                .arg(ts::design::withAlpha(brandPrimary(), 0.2).name(QColor::HexArgb)));
        // starterFillsDraft decides whether a starter goes into the composer for the user to
        // finish or is sent as it stands.
        connect(b, &QPushButton::clicked, this, [this, starter] {
            if (ui::starterFillsDraft(starter))
                m_engine.setDraft(starter);
            else
                m_engine.send(starter);
        });
        m_starterBox->addWidget(b);
        m_starters << b;
    }
}

// ---- cards ------------------------------------------------------------------------------------

namespace {

// A short text on a faint tint of its colour, with 0.15 as alpha. The palette is passed in because
// a free function has no widget to take it from.
QLabel* badge(const QString& text, const QString& tint, const QPalette& palette) {
    auto* b = label(text, TextStyle::caption, QFont::Bold);
    const QColor c = namedColor(tint, palette);
    b->setStyleSheet(QStringLiteral("QLabel { background: %1; border-radius: 9px; padding: 2px 8px; }")
                         .arg(ts::design::withAlpha(c, 0.15).name(QColor::HexArgb)));
    // Undoes the wrapping that label() switches on, so a text like "85/100" stays on one line.
    b->setWordWrap(false);
    return b;
}

// Lays out the row that both cards share. The title takes the spare width and so pushes the badge
// and the dismiss button to the right. The returned layout has no owner until the caller adds it
// to a card.
QHBoxLayout* cardHeader(const QString& symbol, const QString& title, QLabel* badgeLabel, QToolButton* dismiss) {
    auto* row = new QHBoxLayout;
    auto* icon = new SymbolLabel(symbol);
    icon->setColor(brandPrimary());
    row->addWidget(icon);
    row->addWidget(label(title, TextStyle::subheadline, QFont::Bold), 1);
    row->addWidget(badgeLabel);
    row->addWidget(dismiss);
    return row;
}

}  // namespace

// Gives the plan and review cards their frame and an empty body; the subclasses fill that body and
// empty it again for new content.
AssistantCard::AssistantCard(const QString& name, int spacing, AssistantEngine& engine, QWidget* parent)
    : QFrame(parent), m_engine(engine) {
    // Must come before setCardLook, which builds its selector from the name.
    setObjectName(name);
    setCardLook(this, cardBackground(palette()));
    m_body = new QVBoxLayout(this);
    m_body->setSpacing(spacing);
}

// Rebuilds the whole card from the plan. The chat view calls this on each of its refreshes while a
// plan is set, so nothing kept only in these widgets would last.
void AssistantPlanCard::setPlan(const ActionPlan& plan) {
    ts::design::clearLayout(m_body);
    auto* dismiss =
        iconButton(QStringLiteral("dismissPlan"), QStringLiteral("xmark"), QStringLiteral("Dismiss plan"), 14);
    // Dismissing clears the plan in the engine. The chat view then hides the card without calling
    // setPlan, so the old rows remain, unseen, until the next plan.
    connect(dismiss, &QToolButton::clicked, this, [this] { m_engine.setCurrentPlan(std::nullopt); });
    // A confidence of 72 reads "72/100", and the tint is chosen from the same number.
    m_body->addLayout(cardHeader(
        QStringLiteral("calendar.badge.checkmark"), plan.title,
        badge(QStringLiteral("%1/100").arg(plan.confidence), ui::confidenceTint(plan.confidence), palette()), dismiss));
    // A phase without steps still shows its name, and a plan without phases leaves just the header
    // and the button.
    for (const PlanPhase& phase : plan.phases) {
        m_body->addWidget(label(phase.name, TextStyle::caption, QFont::Bold, true));
        for (const PlanStep& step : phase.steps) {
            auto* row = new QHBoxLayout;
            auto* icon = new SymbolLabel(ui::stepSymbol(step));
            icon->setColor(brandPrimary());
            icon->setPointSize(13);
            row->addWidget(icon, 0, Qt::AlignTop);
            auto* texts = new QVBoxLayout;
            texts->setSpacing(2);
            texts->addWidget(label(step.title, TextStyle::caption));
            texts->addWidget(label(ui::stepDueLine(step), TextStyle::caption2, QFont::Normal, true));
            row->addLayout(texts, 1);
            m_body->addLayout(row);
        }
    }
    auto* execute =
        new QPushButton(symbolIcon(QStringLiteral("play.fill"), Qt::white, 14), QStringLiteral("Execute Plan"));
    execute->setObjectName(QStringLiteral("executePlan"));
    execute->setStyleSheet(
        QStringLiteral("QPushButton { background: %1; color: white; border-radius: 8px; padding: 8px; "
                       "font-weight: bold; }")
            .arg(brandPrimary().name()));
    // No plan is passed along: the engine executes the one it currently holds, which is where this
    // card's content came from.
    connect(execute, &QPushButton::clicked, this, [this] { m_engine.executePlan(); });
    m_body->addWidget(execute);
}

// Rebuilds the review card in the same way as the plan card, again on each refresh of the chat
// view while a verdict is set.
void AssistantJudgeCard::setVerdict(const JudgeVerdict& verdict) {
    ts::design::clearLayout(m_body);
    auto* dismiss =
        iconButton(QStringLiteral("dismissReview"), QStringLiteral("xmark"), QStringLiteral("Dismiss review"), 14);
    connect(dismiss, &QToolButton::clicked, this, [this] { m_engine.setCurrentJudge(std::nullopt); });
    m_body->addLayout(cardHeader(
        QStringLiteral("checkmark.shield.fill"), QStringLiteral("Second opinion"),
        badge(QStringLiteral("%1/100").arg(verdict.score), ui::scoreTint(verdict.score), palette()), dismiss));
    // The reviewer's line is left out when the verdict names no provider.
    if (verdict.judgeProvider)
        m_body->addWidget(
            label(QStringLiteral("Reviewed by ") + *verdict.judgeProvider, TextStyle::caption2, QFont::Normal, true));
    // Without issues a single green line appears, even if the verdict carries an improved text.
    if (verdict.issues.isEmpty()) {
        auto* ok = label(QStringLiteral("✓ No major issues found."), TextStyle::caption);
        ok->setObjectName(QStringLiteral("noIssues"));
        QPalette p = ok->palette();
        p.setColor(QPalette::WindowText, systemGreen());
        ok->setPalette(p);
        m_body->addWidget(ok);
    }
    for (const QString& issue : verdict.issues)
        m_body->addWidget(label(QStringLiteral("⚠ ") + issue, TextStyle::caption));
    // The button needs both an issue and an improved text. Two issues with an empty improvement
    // give two warning lines and no button.
    if (!verdict.issues.isEmpty() && !verdict.improved.isEmpty()) {
        auto* use = new QPushButton(symbolIcon(QStringLiteral("wand.and.stars"), brandPrimary(), 14),
                                    QStringLiteral("Use Improved Answer"));
        use->setObjectName(QStringLiteral("useImproved"));
        connect(use, &QPushButton::clicked, this, [this] { m_engine.applyImprovedAnswer(); });
        m_body->addWidget(use, 0, Qt::AlignLeft);
    }
}

// ---- chat ---------------------------------------------------------------------------------------

AssistantChatView::AssistantChatView(AssistantEngine& engine, AssistantSpeaker& speaker,
                                     std::function<void()> openAISettings, QWidget* parent)
    : QWidget(parent), m_engine(engine), m_speaker(speaker), m_openAISettings(std::move(openAISettings)) {
    setObjectName(QStringLiteral("AssistantChatView"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_skills = new AssistantSkillBar(engine);
    column->addWidget(m_skills);
    auto* divider = new QFrame;
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Plain);
    column->addWidget(divider);

    // The order of the pages matters: refresh selects the welcome page as 0 and the conversation
    // as 1.
    m_pages = new QStackedWidget;
    auto* welcomeScroll = new QScrollArea;
    welcomeScroll->setFrameShape(QFrame::NoFrame);
    // The welcome page takes the width of the scroll area, so its labels wrap and it scrolls only
    // vertically when there is room for its minimum width.
    welcomeScroll->setWidgetResizable(true);
    // The constructor's parameter was moved into the member, so the member is passed on; the
    // parameter's content can no longer be relied on.
    m_welcome = new AssistantWelcomeView(engine, m_openAISettings);
    welcomeScroll->setWidget(m_welcome);
    m_pages->addWidget(welcomeScroll);

    auto* conversation = new QWidget;
    auto* conversationColumn = new QVBoxLayout(conversation);
    conversationColumn->setContentsMargins(0, 0, 0, 0);
    conversationColumn->setSpacing(6);
    m_model = new AssistantMessageListModel(engine, this);
    // The delegate asks for a row's state when it needs it: whether the row is the last, whether
    // an answer is running, and whether this message is being read aloud. The last two come from
    // the engine and the speaker, so a change there needs a repaint from outside the model.
    m_delegate = new AssistantMessageDelegate(
        [this](const QModelIndex& index) {
            const auto id = index.data(AssistantMessageListModel::IdRole).toUuid();
            return AssistantRowState{index.data(AssistantMessageListModel::IsLastRole).toBool(),
                                     m_engine.isProcessing(), m_speaker.speakingID() == id};
        },
        this);
    m_list = new QListView;
    m_list->setObjectName(QStringLiteral("messageList"));
    m_list->setModel(m_model);
    m_list->setItemDelegate(m_delegate);
    m_list->setFrameShape(QFrame::NoFrame);
    // Rows cannot be selected; clicks on them serve the links.
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    // A long answer can be taller than the window. Scrolling by whole rows would jump over parts
    // of it.
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Lays the rows out again when the view is resized, since wrapped text changes its height with
    // the width.
    m_list->setResizeMode(QListView::Adjust);
    // Message rows differ in height, so the view must not take one row's size for all.
    m_list->setUniformItemSizes(false);
    m_list->setMouseTracking(true);
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    m_list->setAccessibleName(QStringLiteral("Conversation"));
    connect(m_list, &QWidget::customContextMenuRequested, this, &AssistantChatView::showRowMenu);
    connect(m_delegate, &AssistantMessageDelegate::linkActivated, this,
            [this](const QModelIndex& index, const QString& link, const QPoint& at) {
                activateLink(index.row(), link, at);
            });
    conversationColumn->addWidget(m_list, 1);

    m_stage = new QWidget;
    m_stage->setObjectName(QStringLiteral("AssistantStageView"));
    auto* stageRow = new QHBoxLayout(m_stage);
    stageRow->setContentsMargins(52, 0, 16, 0);
    stageRow->setSpacing(10);
    auto* spinner = new QProgressBar;
    // An empty range turns the bar into a busy indicator, as there is no measure of progress to
    // show.
    spinner->setRange(0, 0);
    spinner->setFixedSize(60, 6);
    spinner->setTextVisible(false);
    stageRow->addWidget(spinner);
    m_stageText = label(QString(), TextStyle::caption, QFont::Normal, true);
    m_stageText->setObjectName(QStringLiteral("stageText"));
    stageRow->addWidget(m_stageText, 1);
    conversationColumn->addWidget(m_stage);

    // The cards stand below the list, not in it, so they stay in sight while the messages scroll.
    auto* cards = new QVBoxLayout;
    cards->setContentsMargins(16, 0, 16, 8);
    cards->setSpacing(10);
    m_plan = new AssistantPlanCard(engine);
    m_judge = new AssistantJudgeCard(engine);
    cards->addWidget(m_plan);
    cards->addWidget(m_judge);
    conversationColumn->addLayout(cards);
    m_pages->addWidget(conversation);
    column->addWidget(m_pages, 1);

    m_composer = new AssistantComposer(engine);
    // Cancelling the file dialog returns an empty path, and then nothing is attached.
    connect(m_composer, &AssistantComposer::attachRequested, this, [this] {
        const QString path = QFileDialog::getOpenFileName(
            this, QStringLiteral("Attach Document"), QString(),
            QStringLiteral("Documents and pictures (*.pdf *.txt *.text *.rtf *.docx *.doc *.xlsx *.xls *.pptx *.ppt "
                           "*.md *.jpg *.jpeg *.png *.heic *.heif *.tif *.tiff);;All files (*)"));
        if (!path.isEmpty()) attachFile(path);
    });
    connect(m_composer, &AssistantComposer::researchRequested, this, &AssistantChatView::researchRequested);
    column->addWidget(m_composer);

    connect(&engine, &AssistantEngine::conversationChanged, this, &AssistantChatView::refresh);
    connect(&engine, &AssistantEngine::processingChanged, this, &AssistantChatView::refresh);
    connect(&engine, &AssistantEngine::currentPlanChanged, this, &AssistantChatView::refresh);
    connect(&engine, &AssistantEngine::currentJudgeChanged, this, &AssistantChatView::refresh);
    // Only the painting depends on which message is being spoken, so a repaint of the viewport is
    // enough. qOverload picks the update() without arguments.
    connect(&speaker, &AssistantSpeaker::speakingIDChanged, m_list->viewport(), qOverload<>(&QWidget::update));
    // The scroll waits for the next pass of the event loop, so that the view has handled the new
    // row first; scrolling at once could stop at the old end. With the list as context, the call
    // is dropped if the list is gone.
    connect(m_model, &QAbstractItemModel::rowsInserted, this,
            [this] { QTimer::singleShot(0, m_list, &QListView::scrollToBottom); });
    connect(m_model, &QAbstractItemModel::modelReset, this,
            [this] { QTimer::singleShot(0, m_list, &QListView::scrollToBottom); });
    refresh();
}

// Chooses the page and brings the stage line, cards and list up to date. The skill bar, welcome
// page and composer listen to the engine themselves and are not touched here.
void AssistantChatView::refresh() {
    m_pages->setCurrentIndex(m_engine.conversation().messages.isEmpty() ? 0 : 1);
    // The stage line and the cards exist only on the conversation page, so running work, a plan or
    // a review brings that page up even without messages.
    if (m_engine.conversation().messages.isEmpty()) {
        // The stage and the cards still show below the welcome content when they are set.
        m_pages->setCurrentIndex(m_engine.isProcessing() || m_engine.currentPlan() || m_engine.currentJudge() ? 1 : 0);
    }
    m_stage->setVisible(m_engine.isProcessing());
    // The fallback covers the time in which the engine is working but has named no stage.
    m_stageText->setText(m_engine.stage().value_or(QStringLiteral("Thinking…")));
    m_plan->setVisible(m_engine.currentPlan().has_value());
    // The optional is read only when it holds a value; otherwise the hidden card keeps its old
    // content.
    if (m_engine.currentPlan()) m_plan->setPlan(*m_engine.currentPlan());
    m_judge->setVisible(m_engine.currentJudge().has_value());
    if (m_engine.currentJudge()) m_judge->setVerdict(*m_engine.currentJudge());
    // Part of a row's state comes from the engine and not from the model, so the rows are laid out
    // again here.
    m_list->doItemsLayout();
}

void AssistantChatView::attachFile(const QString& path) {
    QPointer<AssistantChatView> self(this);
    // The attachment loads asynchronously and the empty callback ignores its end: the composer
    // picks up the attachment or the error from the engine's signals.
    QCoro::connect(m_engine.attachDocument(path), this, [] {});
}

// Carries out a link from a message row. "assistant:followup/2" splits into the action "followup"
// and the argument "2"; "assistant:copy" has an empty argument. An unknown action falls through
// and does nothing.
void AssistantChatView::activateLink(int row, const QString& link, const QPoint& globalPosition) {
    // The row number may be out of date, for example when the conversation changed while a menu
    // was open, so it is checked before use.
    if (row < 0 || row >= m_engine.conversation().messages.size()) return;
    // A copy, because several branches call the engine while looping over the message's lists, and
    // the engine may change its own messages meanwhile.
    const AssistantMessage message = m_engine.conversation().messages[row];
    const QString action = link.section(u':', 1).section(u'/', 0, 0);
    const QString argument = link.section(u'/', 1);
    if (action == u"undo") {
        // The record is found by its id, so a link whose record no longer exists has no effect.
        for (const auto& r : message.actions)
            if (r.id == QUuid(argument)) m_engine.undo(r, message);
    } else if (action == u"add") {
        for (const auto& s : message.suggestions)
            if (s.id == QUuid(argument)) m_engine.acceptSuggestion(s, message);
    } else if (action == u"addall") {
        // Suggestions already created are skipped. The loop runs over the copy, but each call
        // receives the message as it stands by then, including what earlier rounds changed in it.
        for (const auto& s : message.suggestions)
            if (!s.created) m_engine.acceptSuggestion(s, m_engine.conversation().messages[row]);
    } else if (action == u"copy") {
        // The content can hold action lines meant for the app, so they are stripped before the
        // text leaves the chat. Sharing does the same and adds the export footer.
        copyToPasteboard(AssistantActionParser::stripActionLines(message.content));
    } else if (action == u"share") {
        ShareDialog dialog(ShareContent{QStringLiteral("Assistant answer"),
                                        appendExportFooter(AssistantActionParser::stripActionLines(message.content)),
                                        {}},
                           this);
        dialog.exec();
    } else if (action == u"speak") {
        m_speaker.toggle(message);
    } else if (action == u"regenerate") {
        // Ignored while an answer is running, as is the "more" menu below.
        if (!m_engine.isProcessing()) m_engine.regenerate(message);
    } else if (action == u"more") {
        if (m_engine.isProcessing()) return;
        QMenu menu(this);
        menu.addSection(QStringLiteral("Rewrite"));
        // The entries come from the enum's cases. Choosing one sends its prompt as a new turn; the
        // answer shown is not edited here.
        for (AssistantRewrite r : ts::allCases<AssistantRewrite>())
            menu.addAction(symbolIcon(ui::rewriteSymbol(r), brandPrimary(), 16), literalText(ui::rewriteTitle(r)), this,
                           [this, r] { m_engine.send(ui::rewritePrompt(r)); });
        menu.addSeparator();
        menu.addAction(symbolIcon(QStringLiteral("checklist"), brandPrimary(), 16), QStringLiteral("Save as Task"),
                       this, [this, message] { m_engine.saveAsTask(message); });
        menu.addAction(symbolIcon(QStringLiteral("checkmark.shield"), brandPrimary(), 16),
                       QStringLiteral("Double-Check This Answer"), this, [this] { m_engine.doubleCheck(); });
        // A null point means that the caller gave no position, and the menu then opens at the
        // mouse pointer.
        menu.exec(globalPosition.isNull() ? QCursor::pos() : globalPosition);
    } else if (action == u"followup") {
        // With three follow-ups, 0 to 2 are accepted and 3 is ignored. Text that is not a number
        // converts to 0 and so picks the first.
        const int n = argument.toInt();
        if (n >= 0 && n < message.followUps.size()) m_engine.send(message.followUps[n]);
    } else if (action == u"settings") {
        if (m_openAISettings) m_openAISettings();
    } else if (action == u"source") {
        // The number counts within visibleSources, so whoever writes the links must number that
        // same list.
        const auto sources = ui::visibleSources(message);
        const int n = argument.toInt();
        // The address must pass isOpenableLink before it goes to the desktop, which would
        // otherwise start whatever program is registered for its scheme.
        if (n >= 0 && n < sources.size() && ui::isOpenableLink(sources[n].url))
            QDesktopServices::openUrl(sources[n].url);
    }
}

void AssistantChatView::showRowMenu(const QPoint& position) {
    // The list reports the position in viewport coordinates, which indexAt expects; the same holds
    // for the mapping to the screen at the end.
    const QModelIndex index = m_list->indexAt(position);
    // A click on the empty area below the messages hits no row and opens no menu.
    if (!index.isValid()) return;
    // Kept as a copy because the menu runs its own event loop, during which the conversation can
    // change.
    const AssistantMessage message = m_model->message(index.row());
    QMenu menu(this);
    if (message.role == AssistantMessage::Role::user) {
        menu.addAction(symbolIcon(QStringLiteral("doc.on.doc"), brandPrimary(), 16), QStringLiteral("Copy"), this,
                       [message] { copyToPasteboard(message.content); });
        // Puts the text back into the composer and sends nothing; the message in the conversation
        // stays as it is. The doubled ampersand shows as a single one in a menu.
        menu.addAction(symbolIcon(QStringLiteral("pencil"), brandPrimary(), 16), QStringLiteral("Edit && Resend"), this,
                       [this, message] { m_engine.setDraft(message.content); });
    } else {
        // Answers go through activateLink, so stripping and footer are handled in one place. The
        // row number is checked there again, after the menu has closed.
        menu.addAction(QStringLiteral("Copy"), this,
                       [this, row = index.row()] { activateLink(row, QStringLiteral("assistant:copy")); });
        menu.addAction(QStringLiteral("Share…"), this,
                       [this, row = index.row()] { activateLink(row, QStringLiteral("assistant:share")); });
    }
    menu.exec(m_list->viewport()->mapToGlobal(position));
}

#include "moc_AssistantChatView.cpp"
