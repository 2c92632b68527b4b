/*
 * Builds the voice command dialog with its animated halo, its history and settings sheets, and the
 * hooks that open it from the dashboard and from links. The dialogs hold a reference to one
 * VoiceCommandManager, passed on from the main view to the sheets it opens, and keep next to no
 * state of their own. Buttons, fields and shortcuts call the manager; its signals come back to a
 * refresh method that reads the manager again and rewrites the widgets. Constructors build the
 * widgets first and refresh last, because refresh touches nearly all of them.
 */
#include "Tessaly/Capture/Screens/VoiceCommandViews.h"

#include "Tessaly/Capture/Screens/QuickCaptureViews.h"
#include "Tessaly/Capture/VoiceCommandHistoryModel.h"
#include "Tessaly/Capture/VoiceCommandManager.h"
#include "Tessaly/Design/DesignSystem.h"
#include "Tessaly/Design/Screens/DesignWidgets.h"
#include "Tessaly/Design/Screens/WindowUndo.h"
#include "Tessaly/Navigation/ScreenLinks.h"
#include "Tessaly/Secretary/Screens/SecretaryDashboardView.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QPushButton>
#include <QRadialGradient>
#include <QScrollArea>
#include <QShortcut>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariantAnimation>

using namespace ts::design;

namespace {

// A sheet on the grouped background with its top line: a leading and a trailing control
// around the title.
QVBoxLayout* sheetColumn(QDialog* sheet, const QString& title, QWidget* leading, QWidget* trailing) {
    sheet->setWindowTitle(title);
    sheet->setAutoFillBackground(true);
    // Only the Window role changes, on a copy of the sheet's own palette. The fill switched on
    // above paints with that role, so the two calls work as a pair.
    QPalette pal = sheet->palette();
    pal.setColor(QPalette::Window, groupedBackground(pal));
    sheet->setPalette(pal);
    // Passing the sheet installs this as its layout, so a sheet can go through here only once.
    // Widgets added to the column, or to layouts nested in it, become children of the sheet and
    // are deleted with it.
    auto* column = new QVBoxLayout(sheet);
    column->setContentsMargins(16, 12, 16, 12);
    column->setSpacing(12);
    auto* bar = new QGridLayout;
    // The title's column takes all the spare width, which pushes the two controls to the edges. A
    // null control leaves its cell empty and the title stays in column 1, as in the settings
    // sheet, which has no leading control.
    bar->setColumnStretch(1, 1);
    if (leading) bar->addWidget(leading, 0, 0, Qt::AlignLeft);
    QLabel* heading = plainTextLabel(title, TextStyle::headline, QFont::DemiBold);
    heading->setObjectName(QStringLiteral("sheetTitle"));
    heading->setAlignment(Qt::AlignCenter);
    bar->addWidget(heading, 0, 1);
    if (trailing) bar->addWidget(trailing, 0, 2, Qt::AlignRight);
    column->addLayout(bar);
    return column;
}

// Clears the command history from a sheet, with Edit › Undo to bring it back.
void clearHistory(const QWidget* from, VoiceCommandManager& voice) {
    // The copy has to be taken before the clear, since it is what the undo step puts back. An
    // empty history returns early, so no undo step is recorded that would change nothing.
    const QList<CommandHistoryEntry> before = voice.commandHistory();
    if (before.isEmpty()) return;
    voice.clearHistory();
    // The two steps get the manager as an argument and capture only the saved list, not the sheet.
    // They therefore stay usable after the sheet, which is deleted on close, has gone.
    recordStoreChange(
        from, QStringLiteral("Clear Command History"), voice,
        [before](VoiceCommandManager& v) { v.restoreHistory(before); },
        [](VoiceCommandManager& v) { v.clearHistory(); });
}

// Return belongs to the fields of these sheets: no button takes it as the default.
void noDefaultButtons(QDialog* sheet) {
    // Qt makes push buttons inside a dialog auto-default, so Return in a line edit could also
    // click one, such as Done, and close the sheet. The search sees only buttons that are already
    // in the sheet, so constructors call this after everything is laid out.
    for (QPushButton* button : sheet->findChildren<QPushButton*>()) button->setAutoDefault(false);
}

// The button starts without a parent; the layout it is later added to hands it to the sheet. The
// object name is how a lookup such as findChild reaches it.
QPushButton* flatButton(const QString& text, const QString& name) {
    auto* button = new QPushButton(literalText(text));
    button->setObjectName(name);
    button->setFlat(true);
    return button;
}

// Changes the one role a label draws its text with and leaves the rest of its palette alone. The
// colour is fixed at the time of the call, so text whose colour depends on state is set again on
// each refresh.
void setTextColor(QLabel* label, const QColor& color) {
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, color);
    label->setPalette(pal);
}

// A panel with rounded corners filled (and optionally stroked) in the colours it is given.
class CardPanel : public QWidget {
public:
    CardPanel(double radius, QWidget* parent = nullptr) : QWidget(parent), m_radius(radius) {}
    // Leaving out the stroke gives an invalid colour, which paintEvent takes as no outline. An
    // invalid fill falls back to the card background of the current palette, so panels that never
    // call this still get a face.
    void setColors(QColor fill, QColor stroke = {}) {
        m_fill = fill;
        m_stroke = stroke;
        update();
    }
    QColor fill() const { return m_fill.isValid() ? m_fill : cardBackground(palette()); }
    QColor stroke() const { return m_stroke; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        // The half-pixel inset puts the path on pixel centres, so the one-pixel outline covers
        // whole pixels and is not cut off at the widget's edge. A radius of 0 gives a plain
        // rectangle, as used for the status and control bars.
        path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), m_radius, m_radius);
        painter.fillPath(path, fill());
        if (m_stroke.isValid()) painter.strokePath(path, QPen(m_stroke, 1));
    }

private:
    double m_radius;
    QColor m_fill, m_stroke;
};

// The status dot: a circle in one colour.
class Dot : public QWidget {
public:
    Dot() { setFixedSize(8, 8); }
    // Written directly from outside, so whoever changes it must also call update(); refresh in
    // VoiceCommandView does both.
    QColor color;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
        painter.drawEllipse(rect());
    }
};

// A chip of a quick command, tinted in its colour.
class CommandChip : public QuickChip {
public:
    CommandChip(const voice_screen::Chip& chip, std::function<void()> action)
        : QuickChip(chip.label, chip.symbol, std::move(action)), m_color(chip.colorName) {
        // The 140 here is the same 140 that layOutChips counts with when it works out how many
        // columns fit. Change both together, or the chips will ask for more width than the grid
        // planned.
        setMinimumWidth(140);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The colour is kept as a name and looked up at each paint, so it follows the palette the
        // widget has at that moment.
        const QColor tint = namedColor(m_color, palette());
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), 8, 8);
        painter.fillPath(path, ts::design::withAlpha(tint, isDown() ? 0.2 : 0.1));
        const QFont font = textStyleFont(TextStyle::caption);
        const QFontMetrics metrics(font);
        // The icon box is as wide as a line of text is high and starts 12 from the left edge, so
        // the icon grows with the caption font.
        const QRectF iconBox(12, 0, metrics.height(), height());
        drawSymbol(painter, iconBox, icon(), metrics.height(), tint);
        painter.setFont(font);
        painter.setPen(primaryLabel(palette()));
        // The 18 taken off is the gap of 6 after the icon plus a right margin of 12. In a chip 140
        // wide with a text height of 16, the icon ends at 28 and the text runs from 34 for 94,
        // ending at 128. Longer labels are cut with an ellipsis.
        const QRectF textBox(iconBox.right() + 6, 0, width() - iconBox.right() - 18, height());
        painter.drawText(textBox, Qt::AlignLeft | Qt::AlignVCenter,
                         metrics.elidedText(text(), Qt::ElideRight, int(textBox.width())));
        if (hasFocus()) {
            painter.setPen(QPen(ts::design::withAlpha(tint, 0.6), 2));
            painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 8, 8);
        }
    }

private:
    QString m_color;
};

// The round microphone button: red with "stop.fill" while listening, blue with "mic.fill" otherwise.
class MicrophoneButton : public QToolButton {
public:
    MicrophoneButton() {
        setFixedSize(76, 76);
        setCursor(Qt::PointingHandCursor);
    }
    // A plain field that paintEvent reads for the colour and the symbol. Setting it repaints
    // nothing, so refresh calls update() afterwards.
    bool listening = false;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor fill = isEnabled() ? (listening ? systemRed() : systemBlue()) : systemGray();
        const QRectF circle(6, 6, 64, 64);
        // Four circles are drawn, 4, 3, 2 and 1 pixels larger than the button on each side. They
        // overlap, so the faint tint is densest next to the button and thins outwards. The largest
        // reaches 4 of the 6 pixels left around the circle in the 76-pixel widget, so nothing is
        // clipped.
        for (int i = 8; i > 0; i -= 2) {  // the soft shadow
            painter.setPen(Qt::NoPen);
            painter.setBrush(ts::design::withAlpha(fill, 0.4 / 5));
            painter.drawEllipse(circle.adjusted(-i / 2.0, -i / 2.0, i / 2.0, i / 2.0));
        }
        painter.setBrush(fill);
        painter.drawEllipse(circle);
        drawSymbol(painter, circle, listening ? u"stop.fill" : u"mic.fill", 24, Qt::white);
        if (hasFocus()) {
            painter.setBrush(Qt::NoBrush);
            painter.setPen(QPen(ts::design::withAlpha(fill, 0.7), 2));
            painter.drawEllipse(circle.adjusted(-3, -3, 3, 3));
        }
    }
};

}  // namespace

// ---- VoiceVisual ------------------------------------------------------------------------------

VoiceVisual::VoiceVisual(VoiceCommandManager& voice, QWidget* parent) : QWidget(parent), m_voice(voice) {
    setObjectName(QStringLiteral("voiceVisual"));
    // The 240-point halo stands out of the 160-point layer: the region leaves it room.
    setFixedHeight(240);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_animation = new QVariantAnimation(this);
    m_animation->setDuration(150);
    m_animation->setEasingCurve(QEasingCurve::InOutQuad);
    // Each animation step stores the scale that paintEvent uses. follow() reads the same field as
    // its starting point, so a new target continues from wherever the halo is at that moment.
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_scale = value.toDouble();
        update();
    });
    connect(&voice, &VoiceCommandManager::levelsChanged, this, &VoiceVisual::follow);
    connect(&voice, &VoiceCommandManager::listeningChanged, this, &VoiceVisual::follow);
    // Speaking changes the symbol and its colour but plays no part in the halo's scale, so a
    // repaint is enough. The overload without arguments has to be picked by hand because QWidget
    // has several update functions.
    connect(&voice, &VoiceCommandManager::speakingChanged, this, qOverload<>(&QWidget::update));
    // Set directly, so a view opened while the manager is already listening starts at the right
    // size instead of growing into it.
    m_scale = voice_screen::haloScale(voice.isListening(), voice.audioLevel());
}

// Runs on every level change, which may come faster than the 150 ms animation lasts. The running
// animation is stopped and a new one starts from the current scale, so the halo bends towards the
// latest level without jumping.
void VoiceVisual::follow() {
    const double target = voice_screen::haloScale(m_voice.isListening(), m_voice.audioLevel());
    m_animation->stop();
    // A hidden widget takes the target at once too, since there is nobody to watch the movement.
    if (!m_voice.isListening() || !isVisible()) {
        m_scale = target;  // a stop shows the halo at its own size at once
    } else {
        m_animation->setStartValue(m_scale);
        m_animation->setEndValue(target);
        m_animation->start();
    }
    update();
}

// Returns an empty list when not listening, whatever samples the manager still holds. paintEvent
// draws from this same list, so the heights reported here are the ones on screen.
QList<double> VoiceVisual::barHeights() const {
    QList<double> heights;
    if (!m_voice.isListening()) return heights;
    for (float sample : m_voice.waveformSamples()) heights << voice_screen::barHeight(sample);
    return heights;
}

QString VoiceVisual::idleSymbol() const {
    return m_voice.isSpeaking() ? QStringLiteral("waveform") : QStringLiteral("mic.fill");
}

void VoiceVisual::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPointF centre = QRectF(rect()).center();
    const bool listening = m_voice.isListening();
    // The halo: 240 points across, from the inner colour at 40 points to clear at 120.
    const QColor inner =
        listening ? ts::design::withAlpha(systemBlue(), 0.3) : ts::design::withAlpha(systemGray(), 0.1);
    // The scale stretches the gradient together with the circle, so the solid core and the faded
    // edge keep their proportions. At scale 1 the halo is 240 across and just fills the fixed
    // height; a larger scale would be cut at the top and bottom.
    QRadialGradient halo(centre, 120 * m_scale);
    halo.setColorAt(40.0 / 120.0, inner);
    // The same colour at 0 and at one third makes the centre solid up to that point, and the fade
    // runs over the outer two thirds. The last stop keeps the hue and drops only the alpha.
    halo.setColorAt(0, inner);
    halo.setColorAt(1, ts::design::withAlpha(inner, 0));
    painter.setPen(Qt::NoPen);
    painter.setBrush(halo);
    painter.drawEllipse(centre, 120 * m_scale, 120 * m_scale);

    if (listening) {
        const QList<double> heights = barHeights();
        // Bars are 4 wide with gaps of 3, one gap fewer than bars. Five bars give 20 + 12 = 32, so
        // the first starts 16 left of the centre and the last ends 16 right of it. With no bars
        // the width comes out as -3, which does no harm because the loop then draws nothing.
        const double width = heights.size() * 4 + (heights.size() - 1) * 3;
        double x = centre.x() - width / 2;
        for (double h : heights) {
            const QRectF bar(x, centre.y() - h / 2, 4, h);
            // The gradient is built per bar between that bar's own ends, so short and tall bars
            // both run through the full range from blue to indigo.
            QLinearGradient fill(bar.bottomLeft(), bar.topLeft());
            fill.setColorAt(0, systemBlue());
            fill.setColorAt(1, systemIndigo());
            painter.setBrush(fill);
            painter.drawRoundedRect(bar, 2, 2);
            // One bar plus one gap, 4 + 3. It has to change together with the width worked out
            // above, or the row will no longer be centred.
            x += 7;
        }
        return;
    }
    const QColor ink = m_voice.isSpeaking() ? systemBlue() : systemGray();
    // The symbol follows the platform's text size but stops at 1.4 times, so it stays within its
    // 80-point box: a factor of 1 gives 44, and a factor of 2 gives 61.6 rather than 88.
    drawSymbol(painter, QRectF(centre.x() - 40, centre.y() - 40, 80, 80), idleSymbol(),
               std::min(44.0 * 1.4, 44.0 * platformTextSizeFactor()), ink);
}

// ---- VoiceCommandView -------------------------------------------------------------------------

VoiceCommandView::VoiceCommandView(VoiceCommandManager* voice, QWidget* parent)
    : QDialog(parent), m_voice(voice ? *voice : VoiceCommandManager::shared()) {
    // A null manager selects the shared one. The view keeps a reference and does not own it, so a
    // manager passed in must outlive the dialog.
    setObjectName(QStringLiteral("VoiceCommandView"));
    resize(560, 760);
    QPushButton* done = flatButton(QStringLiteral("Done"), QStringLiteral("done"));
    connect(done, &QPushButton::clicked, this, &QDialog::accept);
    auto* trailing = new QWidget;
    auto* trailingRow = new QHBoxLayout(trailing);
    trailingRow->setContentsMargins(0, 0, 0, 0);
    trailingRow->setSpacing(12);
    m_historyButton = iconButton(QStringLiteral("historyButton"), QStringLiteral("clock.arrow.circlepath"),
                                 systemBlue(), QStringLiteral("Command History (Ctrl+H)"), 20);
    m_settingsButton = iconButton(QStringLiteral("settingsButton"), QStringLiteral("gearshape"), systemBlue(),
                                  QStringLiteral("Voice Settings (Ctrl+,)"), 20);
    connect(m_historyButton, &QToolButton::clicked, this, &VoiceCommandView::openHistory);
    connect(m_settingsButton, &QToolButton::clicked, this, &VoiceCommandView::openSettings);
    trailingRow->addWidget(m_historyButton);
    trailingRow->addWidget(m_settingsButton);
    QVBoxLayout* column = sheetColumn(this, QStringLiteral("Voice Assistant"), done, trailing);
    // Replaces the margins set by sheetColumn so that the status and control bars run from edge to
    // edge. The scrolled content brings its own margin of 16, which layOutChips counts on.
    column->setContentsMargins(0, 12, 0, 0);

    // The status bar.
    auto* statusBar = new CardPanel(0);
    statusBar->setObjectName(QStringLiteral("statusBar"));
    auto* statusRow = new QHBoxLayout(statusBar);
    statusRow->setContentsMargins(16, 8, 16, 8);
    statusRow->setSpacing(8);
    auto* dot = new Dot;
    dot->setObjectName(QStringLiteral("statusDot"));
    // The member is declared with a wider type than the local Dot class, which other files cannot
    // name. refresh and statusDotColor cast it back, so nothing but a Dot may be stored here.
    m_dot = dot;
    statusRow->addWidget(m_dot);
    m_status = plainTextLabel(QString(), TextStyle::caption);
    m_status->setObjectName(QStringLiteral("statusText"));
    setTextColor(m_status, secondaryLabel(palette()));
    statusRow->addWidget(m_status, 1);
    m_mute = new QPushButton(symbolIcon(QStringLiteral("speaker.slash.fill"), primaryLabel(palette()), 14),
                             QStringLiteral("Mute"));
    m_mute->setObjectName(QStringLiteral("mute"));
    m_mute->setToolTip(QStringLiteral("Stop speaking (Ctrl+.)"));
    m_mute->setFont(textStyleFont(TextStyle::caption));
    connect(m_mute, &QPushButton::clicked, this, [this] { m_voice.stopSpeaking(); });
    statusRow->addWidget(m_mute);
    column->addWidget(statusBar);

    // The scrolling blocks.
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("voiceScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget;
    auto* blocks = new QVBoxLayout(content);
    blocks->setContentsMargins(16, 16, 16, 16);
    blocks->setSpacing(20);
    m_visual = new VoiceVisual(m_voice);
    blocks->addWidget(m_visual);

    // A card of the column: its header row, then its text.
    const auto card = [](const QString& name, QWidget** panel) {
        auto* face = new CardPanel(12);
        face->setObjectName(name);
        *panel = face;
        auto* inside = new QVBoxLayout(face);
        inside->setContentsMargins(16, 12, 16, 12);
        inside->setSpacing(8);
        return inside;
    };
    // The helper hands the panel back through its second argument and returns the layout inside
    // it. refresh needs the panel, to show or hide the whole card, while the code below needs only
    // the layout.
    QVBoxLayout* transcriptColumn = card(QStringLiteral("transcriptCard"), &m_transcript);
    auto* transcriptHeader = new QHBoxLayout;
    auto* quote = new SymbolLabel(QStringLiteral("text.quote"));
    quote->setColor(systemBlue());
    quote->setPointSize(14);
    transcriptHeader->addWidget(quote);
    QLabel* recognized = plainTextLabel(QStringLiteral("Recognized"), TextStyle::caption, QFont::Bold);
    setTextColor(recognized, secondaryLabel(palette()));
    transcriptHeader->addWidget(recognized, 1);
    m_spinner = new QProgressBar;
    m_spinner->setObjectName(QStringLiteral("listeningSpinner"));
    // Equal minimum and maximum turn a progress bar into a busy indicator that shows activity
    // without a percentage.
    m_spinner->setRange(0, 0);
    m_spinner->setTextVisible(false);
    m_spinner->setFixedSize(36, 4);
    transcriptHeader->addWidget(m_spinner);
    transcriptColumn->addLayout(transcriptHeader);
    m_transcriptText = plainTextLabel(QString(), TextStyle::body);
    m_transcriptText->setObjectName(QStringLiteral("transcriptText"));
    m_transcriptText->setWordWrap(true);
    transcriptColumn->addWidget(m_transcriptText);
    blocks->addWidget(m_transcript);

    QVBoxLayout* resultColumn = card(QStringLiteral("resultCard"), &m_result);
    auto* resultHeader = new QHBoxLayout;
    m_resultSymbol = new SymbolLabel;
    m_resultSymbol->setObjectName(QStringLiteral("resultSymbol"));
    m_resultSymbol->setPointSize(14);
    resultHeader->addWidget(m_resultSymbol);
    m_resultTitle = plainTextLabel(QString(), TextStyle::caption, QFont::Bold);
    m_resultTitle->setObjectName(QStringLiteral("resultTitle"));
    setTextColor(m_resultTitle, secondaryLabel(palette()));
    resultHeader->addWidget(m_resultTitle, 1);
    m_replay = iconButton(QStringLiteral("replay"), QStringLiteral("speaker.wave.2.fill"), systemBlue(),
                          QStringLiteral("Say it again"), 14);
    // The result is read at the time of the click, not when the card was filled, so the latest
    // answer is spoken. Both the result and its spoken text are optional, and both are checked
    // before the value is taken.
    connect(m_replay, &QToolButton::clicked, this, [this] {
        if (m_voice.lastCommandResult() && m_voice.lastCommandResult()->spokenResponse)
            m_voice.speak(*m_voice.lastCommandResult()->spokenResponse);
    });
    resultHeader->addWidget(m_replay);
    resultColumn->addLayout(resultHeader);
    m_resultMessage = plainTextLabel(QString(), TextStyle::body);
    m_resultMessage->setObjectName(QStringLiteral("resultMessage"));
    m_resultMessage->setWordWrap(true);
    m_resultMessage->setTextInteractionFlags(Qt::TextSelectableByMouse);
    resultColumn->addWidget(m_resultMessage);
    // A command heard with words that are not sure runs only when confirmed.
    m_confirmRow = new QWidget;
    auto* confirmRow = new QHBoxLayout(m_confirmRow);
    confirmRow->setContentsMargins(0, 0, 0, 0);
    confirmRow->addStretch(1);
    m_cancelPending = new QPushButton(QStringLiteral("Cancel"));
    m_cancelPending->setObjectName(QStringLiteral("cancelPending"));
    // Cancelling and confirming only tell the manager. The row disappears when
    // pendingCommandChanged brings refresh round again, so the widgets never decide for themselves
    // whether a command is still waiting.
    connect(m_cancelPending, &QPushButton::clicked, this, [this] { m_voice.cancelPendingCommand(); });
    confirmRow->addWidget(m_cancelPending);
    m_confirmPending = new QPushButton(QStringLiteral("Run as Heard"));
    m_confirmPending->setObjectName(QStringLiteral("confirmPending"));
    connect(m_confirmPending, &QPushButton::clicked, this, [this] { m_voice.confirmPendingCommand(); });
    confirmRow->addWidget(m_confirmPending);
    resultColumn->addWidget(m_confirmRow);
    blocks->addWidget(m_result);

    auto* quick = new QVBoxLayout;
    quick->setSpacing(10);
    QLabel* quickHeading = plainTextLabel(QStringLiteral("Quick Commands"), TextStyle::caption, QFont::Bold);
    setTextColor(quickHeading, secondaryLabel(palette()));
    quick->addWidget(quickHeading);
    // Only the spacing is set here. The chips are collected in m_chips and placed by layOutChips
    // once their number is known.
    m_chipGrid = new QGridLayout;
    m_chipGrid->setHorizontalSpacing(8);
    m_chipGrid->setVerticalSpacing(8);
    for (const voice_screen::Chip& chip : voice_screen::quickCommands()) {
        // The command is captured by value because the loop variable is gone by the time the chip
        // is clicked. Chips and typed text go through the same sendCommand.
        auto* button = new CommandChip(chip, [this, command = chip.command] { m_voice.sendCommand(command); });
        // The label is copied first because remove() edits the string in place. A label such as
        // "Next Week" would give the name "chipNextWeek".
        button->setObjectName(QStringLiteral("chip") + QString(chip.label).remove(u' '));
        m_chips << button;
    }
    quick->addLayout(m_chipGrid);
    blocks->addLayout(quick);

    auto* typed = new QHBoxLayout;
    typed->setSpacing(10);
    m_field = new QLineEdit;
    m_field->setObjectName(QStringLiteral("commandField"));
    m_field->setPlaceholderText(QStringLiteral("Type a command..."));
    m_field->setClearButtonEnabled(true);
    connect(m_field, &QLineEdit::returnPressed, this, &VoiceCommandView::sendTyped);
    // Every edit goes through refresh so that the send button is enabled only while there is
    // something to send.
    connect(m_field, &QLineEdit::textChanged, this, &VoiceCommandView::refresh);
    typed->addWidget(m_field, 1);
    m_send = iconButton(QStringLiteral("send"), QStringLiteral("arrow.up.circle.fill"), systemBlue(),
                        QStringLiteral("Send (Return)"), 26);
    connect(m_send, &QToolButton::clicked, this, &VoiceCommandView::sendTyped);
    typed->addWidget(m_send);
    blocks->addLayout(typed);
    blocks->addStretch();
    scroll->setWidget(content);
    scroll->viewport()->setAutoFillBackground(false);
    // QScrollArea::setWidget switches the content's background fill on, so this has to come after
    // it. Done earlier it would be undone, and the content would paint over the sheet's grouped
    // background.
    content->setAutoFillBackground(false);
    column->addWidget(scroll, 1);

    // The control bar.
    auto* controls = new CardPanel(0);
    controls->setObjectName(QStringLiteral("controlBar"));
    auto* controlColumn = new QVBoxLayout(controls);
    controlColumn->setContentsMargins(16, 0, 16, 8);
    controlColumn->setSpacing(8);
    auto* line = new QFrame;
    line->setObjectName(QStringLiteral("divider"));
    line->setFixedHeight(1);
    // The divider is an empty frame one pixel high, and what is seen of it is its background fill.
    // Its colour therefore goes into the Window role.
    line->setAutoFillBackground(true);
    QPalette linePalette = line->palette();
    linePalette.setColor(QPalette::Window, ts::design::withAlpha(secondaryLabel(linePalette), 0.25));
    line->setPalette(linePalette);
    controlColumn->addWidget(line);
    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 12, 0, 12);
    buttons->setSpacing(20);
    buttons->addStretch();
    m_continuous = new QToolButton;
    m_continuous->setObjectName(QStringLiteral("continuousListening"));
    m_continuous->setAutoRaise(true);
    m_continuous->setCheckable(true);
    m_continuous->setIconSize(QSize(26, 26));
    m_continuous->setAccessibleName(QStringLiteral("Continuous listening"));
    m_continuous->setToolTip(QStringLiteral("Continuous listening"));
    // The click flips the manager's value rather than copying the button's checked state, and
    // refresh then sets the button from the manager. Setting the check in code emits no clicked
    // signal, so this cannot loop.
    connect(m_continuous, &QToolButton::clicked, this,
            [this] { m_voice.setContinuousListening(!m_voice.continuousListening()); });
    buttons->addWidget(m_continuous);
    m_microphone = new MicrophoneButton;
    m_microphone->setObjectName(QStringLiteral("microphone"));
    connect(m_microphone, &QToolButton::clicked, this, &VoiceCommandView::toggleMicrophone);
    buttons->addWidget(m_microphone);
    m_help = iconButton(QStringLiteral("help"), QStringLiteral("questionmark.circle"), secondaryLabel(palette()),
                        QStringLiteral("What can I say?"), 26);
    // Help is an ordinary command sent to the manager, so its answer turns up in the result card
    // like any other.
    connect(m_help, &QToolButton::clicked, this, [this] { m_voice.sendCommand(QStringLiteral("help")); });
    buttons->addWidget(m_help);
    buttons->addStretch();
    controlColumn->addLayout(buttons);
    m_permission = new QWidget;
    m_permission->setObjectName(QStringLiteral("permissionPrompt"));
    auto* permissionColumn = new QVBoxLayout(m_permission);
    permissionColumn->setContentsMargins(0, 0, 0, 0);
    permissionColumn->setSpacing(4);
    QLabel* required = plainTextLabel(QStringLiteral("Microphone & Speech permission required"), TextStyle::caption2);
    required->setAlignment(Qt::AlignCenter);
    setTextColor(required, systemRed());
    permissionColumn->addWidget(required);
    // The desktop shows no prompt: what is missing and how to get it is said here.
    m_permissionHelp = plainTextLabel(QString(), TextStyle::caption2);
    m_permissionHelp->setObjectName(QStringLiteral("permissionHelp"));
    m_permissionHelp->setWordWrap(true);
    m_permissionHelp->setContentsMargins(24, 0, 24, 0);
    m_permissionHelp->setTextInteractionFlags(Qt::TextSelectableByMouse);
    setTextColor(m_permissionHelp, secondaryLabel(palette()));
    permissionColumn->addWidget(m_permissionHelp);
    m_grant = new QPushButton(QStringLiteral("Grant Permission"));
    m_grant->setObjectName(QStringLiteral("grantPermission"));
    m_grant->setToolTip(QStringLiteral("Look again for the speech model and a microphone"));
    m_grant->setFont(textStyleFont(TextStyle::caption));
    connect(m_grant, &QPushButton::clicked, this, [this] { m_voice.requestPermissions(); });
    permissionColumn->addWidget(m_grant, 0, Qt::AlignCenter);
    controlColumn->addWidget(m_permission);
    column->addWidget(controls);

    // Keyboard: Ctrl+Shift+Space toggles the microphone, Ctrl+. mutes, Ctrl+H and Ctrl+, open the sheets.
    auto* mic = new QShortcut(QKeySequence(QStringLiteral("Ctrl+Shift+Space")), this);
    connect(mic, &QShortcut::activated, this, &VoiceCommandView::toggleMicrophone);
    // Shortcuts belong to the dialog and work wherever the focus is in it, even while the matching
    // button is hidden or disabled. Their targets must therefore cope with being called in any
    // state.
    auto* mute = new QShortcut(QKeySequence(QStringLiteral("Ctrl+.")), this);
    connect(mute, &QShortcut::activated, this, [this] { m_voice.stopSpeaking(); });
    auto* history = new QShortcut(QKeySequence(QStringLiteral("Ctrl+H")), this);
    connect(history, &QShortcut::activated, this, &VoiceCommandView::openHistory);
    auto* settings = new QShortcut(QKeySequence(QStringLiteral("Ctrl+,")), this);
    connect(settings, &QShortcut::activated, this, &VoiceCommandView::openSettings);

    // A braced list needs a single element type, so the signals gathered here share one signature.
    // Qt drops arguments that a slot does not take, which lets all of them call refresh directly.
    for (auto signal : {&VoiceCommandManager::processingChanged, &VoiceCommandManager::speakingChanged,
                        &VoiceCommandManager::listeningChanged, &VoiceCommandManager::permissionChanged,
                        &VoiceCommandManager::continuousListeningChanged})
        connect(&m_voice, signal, this, &VoiceCommandView::refresh);
    connect(&m_voice, &VoiceCommandManager::readinessChanged, this, &VoiceCommandView::refresh);
    connect(&m_voice, &VoiceCommandManager::recognizedTextChanged, this, &VoiceCommandView::refresh);
    connect(&m_voice, &VoiceCommandManager::lastCommandResultChanged, this, &VoiceCommandView::refresh);
    connect(&m_voice, &VoiceCommandManager::pendingCommandChanged, this, &VoiceCommandView::refresh);
    // The order of these last steps matters: the chips must be in m_chips before they are placed,
    // the buttons must exist before their default state is cleared, and refresh needs every widget
    // it writes to.
    layOutChips();
    noDefaultButtons(this);
    refresh();
}

QColor VoiceCommandView::statusDotColor() const { return static_cast<Dot*>(m_dot)->color; }

// Places the chips in as many equal columns as fit. A dialog 560 wide leaves 528 after the two
// margins of 16; adding one gap makes up for the last column having none, and 536 / 148 gives 3
// columns. There must be at least one chip, because std::clamp requires its upper bound not to be
// below the lower.
void VoiceCommandView::layOutChips() {
    const int available = std::max(140, width() - 32);
    const int columns = std::clamp((available + 8) / (140 + 8), 1, int(m_chips.size()));
    // Resize events come in quick succession while the user drags, and most leave the column count
    // as it is, so the grid is rebuilt only when the count changes.
    if (columns == m_chipColumns) return;
    m_chipColumns = columns;
    // Removing a widget from a layout does not delete it. The chips keep their parent and are
    // placed again below: with 3 columns, chip 4 goes to row 1, column 1.
    for (QuickChip* chip : m_chips) m_chipGrid->removeWidget(chip);
    for (int i = 0; i < m_chips.size(); ++i) m_chipGrid->addWidget(m_chips[i], i / columns, i % columns);
    // Columns that are no longer used must go back to stretch 0. After a change from 3 columns to
    // 2, the empty third would otherwise still claim a share of the width.
    for (int c = 0; c < int(m_chips.size()); ++c) m_chipGrid->setColumnStretch(c, c < columns ? 1 : 0);
}

void VoiceCommandView::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    layOutChips();
}

void VoiceCommandView::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    m_field->setFocus();
    // The platform shows no prompt: asking again is how a newly plugged microphone is found.
    if (!m_voice.checkPermissions()) m_voice.requestPermissions();
    // A recording standing in for the microphone is played at once (capture mode).
    if (!VoiceCommandManager::standInRecording().isEmpty() && !m_voice.isListening()) {
        if (m_voice.permissionGranted()) return m_voice.startListening();
        // This object is the connection's context, so deleting it also ends the connection. The
        // first answer removes it whether permission was granted or not, and later permission
        // changes do not start listening from here. deleteLater is used because the deletion is
        // asked for from inside the connected function.
        auto* once = new QObject(this);
        connect(&m_voice, &VoiceCommandManager::permissionChanged, once, [this, once](bool granted) {
            if (granted) m_voice.startListening();
            once->deleteLater();
        });
    }
}

// Rewrites the whole dialog from the manager's current state, whichever signal called it. It reads
// the manager and changes only widgets, so it can run at any time and any number of times.
void VoiceCommandView::refresh() {
    const bool listening = m_voice.isListening();
    const bool speaking = m_voice.isSpeaking();
    m_status->setText(voice_screen::statusText(listening, speaking, m_voice.isProcessing()));
    auto* dot = static_cast<Dot*>(m_dot);
    switch (voice_screen::statusDot(listening, speaking)) {
    case voice_screen::DotColor::green: dot->color = systemGreen(); break;
    case voice_screen::DotColor::blue: dot->color = systemBlue(); break;
    case voice_screen::DotColor::gray: dot->color = ts::design::withAlpha(systemGray(), 0.4); break;
    }
    dot->update();
    m_mute->setVisible(speaking);

    const QString heard = m_voice.recognizedText();
    // The card stays up after listening stops as long as some text was heard. With no text and no
    // listening it is hidden, so the "Listening..." placeholder is seen only while the microphone
    // is on.
    m_transcript->setVisible(listening || !heard.isEmpty());
    m_transcriptText->setText(heard.isEmpty() ? QStringLiteral("Listening...") : heard);
    setTextColor(m_transcriptText, heard.isEmpty() ? secondaryLabel(palette()) : primaryLabel(palette()));
    m_spinner->setVisible(listening);

    const std::optional<CommandResult>& result = m_voice.lastCommandResult();
    m_result->setVisible(result.has_value());
    // Without a result the card is hidden and its old contents are left in place, to be
    // overwritten when the next result arrives.
    if (result) {
        const QColor outcome = result->success ? systemGreen() : systemOrange();
        static_cast<CardPanel*>(m_result)->setColors(ts::design::withAlpha(outcome, 0.08),
                                                     ts::design::withAlpha(outcome, 0.2));
        m_resultSymbol->setSymbol(result->success ? QStringLiteral("checkmark.circle.fill")
                                                  : QStringLiteral("exclamationmark.circle.fill"));
        m_resultSymbol->setColor(outcome);
        const bool pending = m_voice.pendingCommand().has_value();
        // A waiting command takes precedence over the outcome in the title. A result with success
        // false that still awaits an answer is headed "Confirm", not "Issue", though its colour
        // and symbol follow the success flag.
        m_resultTitle->setText(pending           ? QStringLiteral("Confirm")
                               : result->success ? QStringLiteral("Done")
                                                 : QStringLiteral("Issue"));
        m_resultMessage->setText(result->message);
        m_replay->setVisible(result->spokenResponse.has_value());
    }

    // The row sits inside the result card, so it can be seen only when there is a result as well
    // as a waiting command.
    m_confirmRow->setVisible(m_voice.pendingCommand().has_value());

    // Uses the same typedCommand that sendTyped applies, so the button is enabled in exactly the
    // cases where sending does something.
    m_send->setEnabled(!voice_screen::typedCommand(m_field->text()).isEmpty());
    const bool continuous = m_voice.continuousListening();
    m_continuous->setChecked(continuous);
    m_continuous->setIcon(
        symbolIcon(continuous ? QStringLiteral("infinity.circle.fill") : QStringLiteral("infinity.circle"),
                   continuous ? systemGreen() : secondaryLabel(palette()), 26));
    auto* mic = static_cast<MicrophoneButton*>(m_microphone);
    mic->listening = listening;
    // The button also paints itself grey while it is disabled, so missing permission shows in its
    // colour as well as in the prompt below.
    m_microphone->setEnabled(m_voice.permissionGranted());
    const QString micLabel = listening ? QStringLiteral("Stop listening") : QStringLiteral("Start listening");
    m_microphone->setAccessibleName(micLabel);
    m_microphone->setToolTip(micLabel + QStringLiteral(" (Ctrl+Shift+Space)"));
    m_microphone->update();
    m_permission->setVisible(!m_voice.permissionGranted());
    const std::optional<VoiceReadiness>& readiness = m_voice.readiness();
    // Until a readiness report exists there is no advice to give. The empty text then hides the
    // label, so it leaves no gap above the button.
    m_permissionHelp->setText(readiness ? VoiceCommandManager::setupAdvice(*readiness) : QString());
    m_permissionHelp->setVisible(!m_permissionHelp->text().isEmpty());
    const bool checking = m_voice.isCheckingPermissions();
    // Blocks a second request from this button while a check is running, and the label changes to
    // tell the user why.
    m_grant->setEnabled(!checking);
    m_grant->setText(checking ? QStringLiteral("Checking\u2026") : QStringLiteral("Grant Permission"));
}

// Handles both Return in the field and the send button. Blank input is left in the field
// untouched. Otherwise the text is held in a local variable before the field is cleared, and
// clearing it triggers refresh, which disables the send button before the command is sent.
void VoiceCommandView::sendTyped() {
    const QString text = voice_screen::typedCommand(m_field->text());
    if (text.isEmpty()) return;
    m_field->clear();
    m_voice.sendCommand(text);
}

void VoiceCommandView::toggleMicrophone() {
    // The microphone button is disabled without permission, but Ctrl+Shift+Space arrives here all
    // the same, so the check has to be repeated.
    if (!m_voice.permissionGranted()) return;
    if (m_voice.isListening())
        m_voice.stopListening();
    else
        m_voice.startListening();
}

// Keeps at most one history sheet: a second call brings the open one to the front. The sheet
// deletes itself on close, so m_historySheet must read as null from then on for the test to hold.
// open() returns at once and blocks only the parent window.
void VoiceCommandView::openHistory() {
    if (m_historySheet) return m_historySheet->raise();
    auto* sheet = new VoiceHistoryView(&m_voice, this);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    m_historySheet = sheet;
    sheet->open();
}

// Works like openHistory with a pointer of its own. The sheet gets this view's manager, so a
// change made there is reported back to both dialogs.
void VoiceCommandView::openSettings() {
    if (m_settingsSheet) return m_settingsSheet->raise();
    auto* sheet = new VoiceSettingsView(&m_voice, this);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    m_settingsSheet = sheet;
    sheet->open();
}

// ---- history ----------------------------------------------------------------------------------

QSize VoiceHistoryDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    // Wrapped text needs a width before its height is known. The option's rectangle may still be
    // empty when the view asks, in which case 400 is assumed; the result is never below 200.
    const int width = std::max(200, option.rect.width() > 0 ? option.rect.width() : 400);
    const QFontMetrics command(textStyleFont(TextStyle::subheadline, QFont::Bold));
    const QFontMetrics caption(textStyleFont(TextStyle::caption));
    const QFontMetrics time(textStyleFont(TextStyle::caption2));
    // Mirrors the command's box in paint: 16 for the inner margins, 28 for the symbol and its gap,
    // 24 for the outcome mark and its gap. A row 400 wide leaves 332. If the two differ, the text
    // wraps differently from what was measured.
    const int textWidth = width - 16 - 28 - 24;
    // boundingRect reports the full wrapped height even when it exceeds the given rectangle, so
    // the sum below caps it. With a line spacing of 18, a command of three lines measures 54 but
    // counts as 36.
    const QRect commandBox = command.boundingRect(QRect(0, 0, textWidth, command.lineSpacing() * 2), Qt::TextWordWrap,
                                                  index.data(VoiceCommandHistoryModel::CommandRole).toString());
    const QRect responseBox = caption.boundingRect(QRect(0, 0, width - 16, caption.lineSpacing() * 3), Qt::TextWordWrap,
                                                   index.data(VoiceCommandHistoryModel::ResponseRole).toString());
    return {width, 4 + 8 + std::min(commandBox.height(), command.lineSpacing() * 2) + 6 +
                       std::min(responseBox.height(), caption.lineSpacing() * 3) + 6 + time.lineSpacing() + 8 + 4};
}

void VoiceHistoryDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const {
    // The view uses one painter for all rows, so the font, pen and render hint set here must be
    // undone by the restore() at the end.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // The inset of 2 at the top and bottom leaves a gap of 4 between the cards of neighbouring
    // rows.
    const QRect row = option.rect.adjusted(0, 2, 0, -2);
    QPainterPath face;
    face.addRoundedRect(QRectF(row), 10, 10);
    painter->fillPath(face, cardBackground(option.palette));
    // The selection is a thin tint over the card's face, so it has to be painted after the face
    // and before the text.
    if (option.state & QStyle::State_Selected) painter->fillPath(face, ts::design::withAlpha(systemBlue(), 0.12));
    const QRect inner = row.adjusted(8, 8, -8, -8);
    const QFont commandFont = textStyleFont(TextStyle::subheadline, QFont::Bold);
    const QFontMetrics command(commandFont);
    drawSymbol(*painter, QRectF(inner.left(), inner.top(), 20, command.lineSpacing()),
               index.data(VoiceCommandHistoryModel::SymbolRole).toString(), 16, systemBlue());
    const bool success = index.data(VoiceCommandHistoryModel::SuccessRole).toBool();
    drawSymbol(*painter, QRectF(inner.right() - 16, inner.top(), 16, command.lineSpacing()),
               success ? u"checkmark.circle.fill" : u"xmark.circle.fill", 12, success ? systemGreen() : systemRed());
    // The text starts after the symbol's 20 plus a gap of 8, and stops 24 short of the right edge
    // to clear the outcome mark. The height holds two lines, and longer text is clipped there.
    const QRect commandBox(inner.left() + 28, inner.top(), inner.width() - 28 - 24, command.lineSpacing() * 2);
    painter->setFont(commandFont);
    painter->setPen(primaryLabel(option.palette));
    // drawText reports the space the whole text needs, which can be more than the box. Taking the
    // smaller of the two lets the response follow closely: with a line spacing of 18 it starts 24
    // below the top for one line, and 42 below for two or more.
    QRect used;
    painter->drawText(commandBox, Qt::TextWordWrap, index.data(VoiceCommandHistoryModel::CommandRole).toString(),
                      &used);
    int y = inner.top() + std::min(used.height(), commandBox.height()) + 6;
    const QFont captionFont = textStyleFont(TextStyle::caption);
    const QFontMetrics caption(captionFont);
    painter->setFont(captionFont);
    painter->setPen(secondaryLabel(option.palette));
    const QRect responseBox(inner.left(), y, inner.width(), caption.lineSpacing() * 3);
    painter->drawText(responseBox, Qt::TextWordWrap, index.data(VoiceCommandHistoryModel::ResponseRole).toString(),
                      &used);
    y += std::min(used.height(), responseBox.height()) + 6;
    painter->setFont(textStyleFont(TextStyle::caption2));
    painter->setPen(ts::design::withAlpha(secondaryLabel(option.palette), 0.6));
    // The time takes what is left of the card. With the height from sizeHint that is one line and
    // a few spare pixels; if sizeHint were to count less than is drawn above, this line would be
    // the first to be cut.
    painter->drawText(QRect(inner.left(), y, inner.width(), inner.bottom() - y), Qt::AlignLeft | Qt::AlignTop,
                      index.data(VoiceCommandHistoryModel::TimeTextRole).toString());
    painter->restore();
}

VoiceHistoryView::VoiceHistoryView(VoiceCommandManager* voice, QWidget* parent)
    : QDialog(parent), m_voice(voice ? *voice : VoiceCommandManager::shared()) {
    // As in the main view, a null manager means the shared one, and the reference must stay valid
    // for as long as the sheet lives.
    setObjectName(QStringLiteral("VoiceHistoryView"));
    resize(480, 600);
    m_done = flatButton(QStringLiteral("Done"), QStringLiteral("done"));
    connect(m_done, &QPushButton::clicked, this, &QDialog::accept);
    m_clear = flatButton(QStringLiteral("Clear"), QStringLiteral("clearHistory"));
    m_clear->setToolTip(QStringLiteral("Clear the history (Ctrl+Shift+Delete)"));
    QPalette clearPalette = m_clear->palette();
    clearPalette.setColor(QPalette::ButtonText, systemRed());
    m_clear->setPalette(clearPalette);
    connect(m_clear, &QPushButton::clicked, this, &VoiceHistoryView::clear);
    QVBoxLayout* column = sheetColumn(this, QStringLiteral("Command History"), m_done, m_clear);

    m_model = new VoiceCommandHistoryModel(m_voice, this);
    m_list = new QListView;
    m_list->setObjectName(QStringLiteral("historyList"));
    m_list->setModel(m_model);
    // A view does not take ownership of its delegate, so the list is also given as its parent to
    // have it deleted in time.
    m_list->setItemDelegate(new VoiceHistoryDelegate(m_list));
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Row heights depend on the width because the text wraps, so the list has to lay its rows out
    // again when it is resized. For the same reason the rows must not be treated as uniform in
    // size below.
    m_list->setResizeMode(QListView::Adjust);
    m_list->setUniformItemSizes(false);
    m_list->setWordWrap(true);
    m_list->viewport()->setAutoFillBackground(false);
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_list, &QListView::customContextMenuRequested, this, [this](const QPoint& at) {
        QMenu menu(this);
        QAction* clearAction = menu.addAction(QStringLiteral("Clear History"));
        clearAction->setObjectName(QStringLiteral("clearHistoryAction"));
        connect(clearAction, &QAction::triggered, this, &VoiceHistoryView::clear);
        // exec() blocks until the menu closes, which is why the menu can live on the stack. The
        // position arrives in the viewport's coordinates, not the list's, and is mapped from
        // there.
        menu.exec(m_list->viewport()->mapToGlobal(at));
    });
    column->addWidget(m_list, 1);

    m_empty = new QWidget;
    m_empty->setObjectName(QStringLiteral("emptyState"));
    auto* empty = new QVBoxLayout(m_empty);
    empty->setSpacing(8);
    empty->addStretch();
    auto* symbol = new SymbolLabel(QStringLiteral("clock.arrow.circlepath"));
    symbol->setPointSize(44);
    symbol->setColor(secondaryLabel(palette()));
    empty->addWidget(symbol, 0, Qt::AlignHCenter);
    QLabel* title = plainTextLabel(QStringLiteral("No History"), TextStyle::title3, QFont::Bold);
    title->setAlignment(Qt::AlignCenter);
    empty->addWidget(title);
    QLabel* description = plainTextLabel(QStringLiteral("Voice commands you use will appear here."), TextStyle::body);
    description->setAlignment(Qt::AlignCenter);
    setTextColor(description, secondaryLabel(palette()));
    empty->addWidget(description);
    empty->addStretch();
    // The list and this placeholder share the column with the same stretch. refresh shows exactly
    // one of them, and that one fills the space.
    column->addWidget(m_empty, 1);

    auto* clearShortcut = new QShortcut(QKeySequence(QStringLiteral("Ctrl+Shift+Delete")), this);
    // The shortcut works even while the Clear button is hidden. On an empty history clearHistory
    // returns without doing anything.
    connect(clearShortcut, &QShortcut::activated, this, &VoiceHistoryView::clear);
    // This is the only model signal the sheet listens to. A model that reported changes row by row
    // instead of resetting would leave the placeholder and the Clear button out of date.
    connect(m_model, &QAbstractItemModel::modelReset, this, &VoiceHistoryView::refresh);
    noDefaultButtons(this);
    refresh();
}

void VoiceHistoryView::refresh() {
    const bool empty = m_model->rowCount() == 0;
    m_list->setVisible(!empty);
    m_empty->setVisible(empty);
    m_clear->setVisible(!empty);
}

// Touches no widget: the list and the placeholder change once the model reports the emptied
// history.
void VoiceHistoryView::clear() { clearHistory(this, m_voice); }

// ---- settings ---------------------------------------------------------------------------------

namespace {

// A "Label  [slider]  0.52" row on whole steps of `step`.
QSlider* addSliderRow(QVBoxLayout* section, const QString& label, const QString& name, double low, double high,
                      double step, QLabel** value) {
    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    QLabel* caption = plainTextLabel(label, TextStyle::body);
    caption->setFixedWidth(56);
    row->addWidget(caption);
    auto* slider = new QSlider(Qt::Horizontal);
    slider->setObjectName(name);
    // QSlider works in whole numbers, so both ends are turned into step counts. refresh and the
    // valueChanged handlers must use the same step as this row, or the handle and the stored value
    // will disagree.
    slider->setRange(voice_screen::sliderSteps(float(low), step), voice_screen::sliderSteps(float(high), step));
    slider->setSingleStep(1);
    slider->setPageStep(1);
    slider->setAccessibleName(label);
    row->addWidget(slider, 1);
    *value = plainTextLabel(QString(), TextStyle::caption);
    (*value)->setObjectName(name + QStringLiteral("Value"));
    (*value)->setWordWrap(false);
    (*value)->setMinimumWidth(36);
    row->addWidget(*value);
    section->addLayout(row);
    return slider;
}

// Adds a heading and a card to the column and returns the layout inside the card. Callers put
// their rows into that layout, not into the column.
QVBoxLayout* addSection(QVBoxLayout* column, const QString& title) {
    QLabel* heading = plainTextLabel(title.toUpper(), TextStyle::caption);
    setTextColor(heading, secondaryLabel(heading->palette()));
    column->addWidget(heading);
    auto* card = new CardPanel(10);
    auto* section = new QVBoxLayout(card);
    section->setContentsMargins(14, 10, 14, 10);
    section->setSpacing(10);
    column->addWidget(card);
    return section;
}

QCheckBox* addToggle(QVBoxLayout* section, const QString& label, const QString& name) {
    auto* toggle = new QCheckBox(label);
    toggle->setObjectName(name);
    section->addWidget(toggle);
    return toggle;
}

}  // namespace

VoiceSettingsView::VoiceSettingsView(VoiceCommandManager* voice, QWidget* parent)
    : QDialog(parent), m_voice(voice ? *voice : VoiceCommandManager::shared()) {
    setObjectName(QStringLiteral("VoiceSettingsView"));
    resize(480, 680);
    m_done = flatButton(QStringLiteral("Done"), QStringLiteral("done"));
    m_done->setToolTip(QStringLiteral("Keep these settings (Ctrl+Return)"));
    // The controls have already handed their values to the manager by now; this asks it to save
    // them before the sheet closes.
    connect(m_done, &QPushButton::clicked, this, [this] {
        m_voice.saveSettings();
        accept();
    });
    auto* keep = new QShortcut(QKeySequence(QStringLiteral("Ctrl+Return")), this);
    // The shortcut clicks the button instead of repeating its steps, so the keyboard and the mouse
    // take the same path.
    connect(keep, &QShortcut::activated, m_done, &QPushButton::click);
    QVBoxLayout* outer = sheetColumn(this, QStringLiteral("Voice Settings"), nullptr, m_done);
    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget;
    content->setAutoFillBackground(false);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    QVBoxLayout* output = addSection(column, QStringLiteral("Voice Output"));
    m_speed = addSliderRow(output, QStringLiteral("Speed"), QStringLiteral("speed"), 0.3, 0.7, voice_screen::speedStep,
                           &m_speedValue);
    m_pitch = addSliderRow(output, QStringLiteral("Pitch"), QStringLiteral("pitch"), 0.8, 1.3, voice_screen::pitchStep,
                           &m_pitchValue);
    m_autoSpeak = addToggle(output, QStringLiteral("Auto-speak results"), QStringLiteral("autoSpeak"));
    m_test = new QPushButton(QStringLiteral("Test Voice"));
    m_test->setObjectName(QStringLiteral("testVoice"));
    m_test->setFlat(true);
    output->addWidget(m_test, 0, Qt::AlignLeft);

    QVBoxLayout* input = addSection(column, QStringLiteral("Input"));
    m_haptic = addToggle(input, QStringLiteral("Haptic Feedback"), QStringLiteral("hapticFeedback"));
    m_haptic->setToolTip(QStringLiteral("Kept for devices that can vibrate; this computer has none"));
    m_continuous = addToggle(input, QStringLiteral("Continuous Listening"), QStringLiteral("continuousListening"));

    QVBoxLayout* data = addSection(column, QStringLiteral("Data"));
    m_clear = new QPushButton(QStringLiteral("Clear Command History"));
    m_clear->setObjectName(QStringLiteral("clearHistory"));
    m_clear->setFlat(true);
    QPalette clearPalette = m_clear->palette();
    clearPalette.setColor(QPalette::ButtonText, systemRed());
    m_clear->setPalette(clearPalette);
    data->addWidget(m_clear, 0, Qt::AlignLeft);

    QVBoxLayout* commands = addSection(column, QStringLiteral("Available Commands"));
    for (const voice_screen::CommandHelp& help : voice_screen::availableCommands()) {
        auto* entry = new QVBoxLayout;
        entry->setSpacing(2);
        entry->addWidget(plainTextLabel(help.pattern, TextStyle::subheadline, QFont::Bold));
        QLabel* description = plainTextLabel(help.description, TextStyle::caption);
        setTextColor(description, secondaryLabel(palette()));
        entry->addWidget(description);
        commands->addLayout(entry);
    }
    column->addStretch();
    scroll->setWidget(content);
    scroll->viewport()->setAutoFillBackground(false);
    outer->addWidget(scroll, 1);

    // Each control writes to the manager as soon as it moves, so Test Voice speaks with the values
    // just chosen. The slider's step count is turned back into a value with the step its row was
    // built with.
    connect(m_speed, &QSlider::valueChanged, this,
            [this](int steps) { m_voice.setVoiceSpeed(voice_screen::sliderValue(steps, voice_screen::speedStep)); });
    connect(m_pitch, &QSlider::valueChanged, this,
            [this](int steps) { m_voice.setVoicePitch(voice_screen::sliderValue(steps, voice_screen::pitchStep)); });
    connect(m_autoSpeak, &QCheckBox::toggled, this, [this](bool on) { m_voice.setAutoSpeak(on); });
    connect(m_haptic, &QCheckBox::toggled, this, [this](bool on) { m_voice.setHapticFeedback(on); });
    connect(m_continuous, &QCheckBox::toggled, this, [this](bool on) { m_voice.setContinuousListening(on); });
    connect(m_test, &QPushButton::clicked, this, [this] { m_voice.speak(voice_screen::testGreeting); });
    connect(m_clear, &QPushButton::clicked, this, [this] { clearHistory(this, m_voice); });
    connect(&m_voice, &VoiceCommandManager::settingsChanged, this, &VoiceSettingsView::refresh);
    // Continuous listening can also be switched from the main dialog, so its own signal is
    // followed to keep this checkbox in line.
    connect(&m_voice, &VoiceCommandManager::continuousListeningChanged, this, &VoiceSettingsView::refresh);
    noDefaultButtons(this);
    refresh();
}

void VoiceSettingsView::refresh() {
    // Setting a control in code emits the same signals as a user's change. Without the blockers a
    // stored value lying between two slider steps would be written back rounded to a step, and the
    // manager could call refresh again. They hold until the method returns.
    const QSignalBlocker speed(m_speed), pitch(m_pitch), autoSpeak(m_autoSpeak), haptic(m_haptic),
        continuous(m_continuous);
    m_speed->setValue(voice_screen::sliderSteps(m_voice.voiceSpeed(), voice_screen::speedStep));
    m_pitch->setValue(voice_screen::sliderSteps(m_voice.voicePitch(), voice_screen::pitchStep));
    // The label shows the stored value with two decimals, 0.5 as "0.50", and not the slider's
    // position. The two can differ slightly when the value lies between steps.
    m_speedValue->setText(QString::asprintf("%.2f", double(m_voice.voiceSpeed())));
    m_pitchValue->setText(QString::asprintf("%.2f", double(m_voice.voicePitch())));
    m_autoSpeak->setChecked(m_voice.autoSpeak());
    m_haptic->setChecked(m_voice.hapticFeedback());
    m_continuous->setChecked(m_voice.continuousListening());
}

// ---- wiring -----------------------------------------------------------------------------------

void registerVoiceCommandView() {
    // The factory uses neither the meeting nor the callback it is offered. The view is made
    // without a parent and with the shared manager, so whoever calls the factory has to take
    // charge of it.
    SecretaryDashboardView::setViewFactory(
        QStringLiteral("VoiceCommandView"),
        [](const Meeting*, std::function<void()>) -> QWidget* { return new VoiceCommandView; });
}

// Lets a link open the voice dialog over the window that holds root. The handler can outlive root,
// so it keeps a guarded pointer that turns null when root is destroyed, and links arriving after
// that are ignored. Each link makes a new dialog, which deletes itself on close.
void registerVoiceLinks(QWidget* root) {
    QPointer<QWidget> guard(root);
    ts::app::registerScreenLink(QString::fromLatin1(VoiceCommandView::kLinkHost), [guard](const QUrl& url) {
        if (!guard) return;
        auto* view = new VoiceCommandView(nullptr, guard->window());
        view->setAttribute(Qt::WA_DeleteOnClose);
        view->open();
        // The path starts with a slash, so section 0 is empty and section 1 is the first name:
        // "/history" gives "history". An empty or unknown name opens just the main dialog. That
        // dialog is opened first so that the sheet has a visible parent to sit on.
        const QString sheet = url.path().section(u'/', 1, 1);
        if (sheet == u"history") view->openHistory();
        if (sheet == u"settings") view->openSettings();
    });
}

#include "moc_VoiceCommandViews.cpp"
