#include "Tessaly/Meetings/Screens/MeetingRecordingView.h"

#include "System/FileProtection/FileProtection.h"
#include "System/Foundation/Text.h"
#include "Tessaly/Design/DesignSystem.h"
#include "Tessaly/Design/Screens/DesignWidgets.h"
#include "Tessaly/Design/Screens/WindowFitting.h"
#include "Tessaly/Meetings/MeetingDraftFile.h"
#include "Tessaly/Meetings/MeetingRecordStore.h"
#include "Tessaly/Meetings/MeetingTranscriptModel.h"
#include "Tessaly/Meetings/Screens/LevelMeter.h"
#include "Tessaly/Navigation/ScreenLinks.h"
#include "Tessaly/Secretary/SecretaryManager.h"

#include <QAbstractButton>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSessionManager>
#include <QStyledItemDelegate>
#include <QUrlQuery>
#include <QVBoxLayout>

using namespace ts::design;

namespace {

const QString kSaveFailedText =
    QStringLiteral("The recording couldn't be saved. Click Stop and save to try again, or Discard to delete it.");

QFrame* divider() {
    auto* line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

// A round control button: a filled circle with a white symbol, or the stop square.
class RoundButton : public QAbstractButton {
public:
    RoundButton(const QString& name, int diameter, QColor fill, QWidget* parent = nullptr)
        : QAbstractButton(parent), m_diameter(diameter), m_fill(std::move(fill)) {
        setObjectName(name);
        setFixedSize(diameter, diameter);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
    }
    void setSymbol(const QString& symbol, const QColor& color, int size) {
        m_symbol = symbol;
        m_symbolColor = color;
        m_symbolSize = size;
        m_square = false;
        update();
    }
    void setStopSquare() {
        m_square = true;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setOpacity(isEnabled() ? (isDown() ? 0.7 : 1.0) : 0.4);
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_fill);
        painter.drawEllipse(QRectF(0, 0, m_diameter, m_diameter).adjusted(1, 1, -1, -1));
        if (hasFocus()) {
            painter.setBrush(Qt::NoBrush);
            painter.setPen(QPen(palette().color(QPalette::Highlight), 2));
            painter.drawEllipse(QRectF(0, 0, m_diameter, m_diameter).adjusted(2, 2, -2, -2));
        }
        if (m_square) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(Qt::white);
            const QRectF square(m_diameter / 2.0 - 12, m_diameter / 2.0 - 12, 24, 24);
            painter.drawRoundedRect(square, 6, 6);
            return;
        }
        const QPixmap symbol = symbolIcon(m_symbol, m_symbolColor, m_symbolSize).pixmap(m_symbolSize, m_symbolSize);
        painter.drawPixmap((m_diameter - m_symbolSize) / 2, (m_diameter - m_symbolSize) / 2, symbol);
    }

private:
    int m_diameter;
    QColor m_fill;
    QString m_symbol;
    QColor m_symbolColor;
    int m_symbolSize = 24;
    bool m_square = false;
};

// Paints the transcript rows: the placeholder, a segment (its time in a narrow column,
// then its text) and a flagged moment (a star, its time and note).
class TranscriptDelegate : public QStyledItemDelegate {
public:
    explicit TranscriptDelegate(QListView* view) : QStyledItemDelegate(view), m_view(view) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        painter->save();
        const QRect r = option.rect.adjusted(kPadding, 5, -kPadding, -5);
        const QPalette& pal = option.palette;
        const QString text = index.data(MeetingTranscriptModel::TextRole).toString();
        const QString time = formatDuration(index.data(MeetingTranscriptModel::TimeRole).toDouble());
        switch (kind(index)) {
        case MeetingTranscriptModel::Kind::placeholder:
            painter->setFont(textStyleFont(TextStyle::body));
            painter->setPen(secondaryLabel(pal));
            painter->drawText(r.adjusted(0, 30, 0, 0), Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, text);
            break;
        case MeetingTranscriptModel::Kind::segment:
            painter->setFont(timeFont());
            painter->setPen(secondaryLabel(pal));
            painter->drawText(QRect(r.left(), r.top() + 2, kTimeColumn, r.height()), Qt::AlignLeft | Qt::AlignTop,
                              time);
            painter->setFont(textStyleFont(TextStyle::body));
            painter->setPen(primaryLabel(pal));
            painter->drawText(r.adjusted(kTimeColumn + 8, 0, 0, 0), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
                              text);
            break;
        case MeetingTranscriptModel::Kind::highlight: {
            const QPixmap star = symbolIcon(QStringLiteral("star.fill"), systemYellow(), 14).pixmap(14, 14);
            painter->drawPixmap(r.left(), r.top() + 1, star);
            painter->setFont(textStyleFont(TextStyle::caption));
            painter->setPen(primaryLabel(pal));
            painter->drawText(r.adjusted(20, 0, 0, 0), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
                              time + QStringLiteral(" · ") + text);
            break;
        }
        }
        painter->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const override {
        const int width = std::max(120, m_view->viewport()->width() - 2 * kPadding);
        const QString text = index.data(MeetingTranscriptModel::TextRole).toString();
        switch (kind(index)) {
        case MeetingTranscriptModel::Kind::placeholder:
            return {width, 30 + 10 + textHeight(TextStyle::body, text, width)};
        case MeetingTranscriptModel::Kind::segment:
            return {width, 10 + textHeight(TextStyle::body, text, width - kTimeColumn - 8)};
        case MeetingTranscriptModel::Kind::highlight:
            return {width,
                    10 + std::max(16, textHeight(TextStyle::caption, text + QStringLiteral("00:00 · "), width - 20))};
        }
        return {width, 20};
    }

private:
    static constexpr int kPadding = 16;
    static constexpr int kTimeColumn = 48;
    static MeetingTranscriptModel::Kind kind(const QModelIndex& index) {
        return MeetingTranscriptModel::Kind(index.data(MeetingTranscriptModel::KindRole).toInt());
    }
    static QFont timeFont() {
        QFont font = textStyleFont(TextStyle::caption);
        font.setStyleHint(QFont::Monospace);
        return font;
    }
    static int textHeight(TextStyle style, const QString& text, int width) {
        return QFontMetrics(textStyleFont(style))
            .boundingRect(QRect(0, 0, width, 100000), Qt::TextWordWrap, text)
            .height();
    }
    QListView* m_view;
};

}  // namespace

// ---- environment -----------------------------------------------------------------------------

MeetingRecordingView::Environment MeetingRecordingView::defaultEnvironment() {
    Environment environment;
    MeetingRecordStore& store = MeetingRecordStore::shared();
    environment.makeRecorder = [] { return std::make_unique<MeetingRecorder>(); };
    environment.save = [&store](const MeetingRecord& record) { return store.upsert(record); };
    environment.audioFolder = store.audioFolder();
    environment.languages = MeetingLanguage::supported();
    environment.now = [] { return QDateTime::currentDateTimeUtc(); };
    environment.draftFolder = store.draftFolder();
    environment.protection = &ts::FileProtection::standard();
    environment.quit = [] { QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection); };
    return environment;
}

// ---- construction ----------------------------------------------------------------------------

MeetingRecordingView::MeetingRecordingView(std::optional<Meeting> prefill, OnFinish onFinish, QWidget* parent)
    : MeetingRecordingView(std::move(prefill), std::move(onFinish), defaultEnvironment(), parent) {}

MeetingRecordingView::MeetingRecordingView(std::optional<Meeting> prefill, OnFinish onFinish, Environment environment,
                                           QWidget* parent)
    : QDialog(parent),
      m_prefill(std::move(prefill)),
      m_onFinish(std::move(onFinish)),
      m_environment(std::move(environment)),
      m_recorder(m_environment.makeRecorder()),
      m_transcript(new MeetingTranscriptModel(this)) {
    setObjectName(QStringLiteral("MeetingRecordingView"));
    if (!m_environment.languages.isEmpty()) m_draft.localeID = m_environment.languages.first().localeID;
    if (m_environment.protection)
        m_draftFile = new MeetingDraftFile(m_environment.draftFolder, *m_environment.protection,
                                           m_environment.draftIntervalMsecs, this);
    if (m_prefill) {
        m_draft.linkedMeetingID = m_prefill->id;
        m_draft.attendees = m_prefill->attendees;
    }
    build();
    MeetingRecorder* r = m_recorder.get();
    connect(r, &MeetingRecorder::stateChanged, this, &MeetingRecordingView::refresh);
    connect(r, &MeetingRecorder::isOnDeviceChanged, this, &MeetingRecordingView::refresh);
    connect(r, &MeetingRecorder::elapsedChanged, this, &MeetingRecordingView::refresh);
    connect(r, &MeetingRecorder::elapsedChanged, this, &MeetingRecordingView::keepDraft);
    connect(r, &MeetingRecorder::levelChanged, this, [this] {
        m_meter->setLevel(m_recorder->state() == MeetingRecorder::State::recording ? m_recorder->level() : 0);
    });
    connect(r, &MeetingRecorder::segmentsChanged, this, [this] {
        m_transcript->setSegments(m_recorder->segments());
        const QString last = m_recorder->segments().isEmpty() ? QString() : m_recorder->segments().last().text;
        if (last != m_lastSegmentText && !last.isEmpty())
            m_list->scrollTo(m_transcript->index(m_transcript->lastSegmentRow()), QAbstractItemView::PositionAtBottom);
        m_lastSegmentText = last;
        keepDraft();
    });
    connect(r, &MeetingRecorder::errorChanged, this, &MeetingRecordingView::refreshAlert);
    // Quitting asks first while a recording runs; the session's end saves it.
    qApp->installEventFilter(this);
    connect(qApp, &QCoreApplication::aboutToQuit, this, &MeetingRecordingView::saveAtSessionEnd, Qt::DirectConnection);
    if (auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        connect(gui, &QGuiApplication::commitDataRequest, this, &MeetingRecordingView::saveAtSessionEnd,
                Qt::DirectConnection);
    refresh();
    resize(560, 760);
}

MeetingRecordingView::~MeetingRecordingView() = default;

void MeetingRecordingView::build() {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // Navigation bar: the cancellation button leading, the title centred.
    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(12, 10, 12, 6);
    m_closeOrDiscard = new QPushButton;
    m_closeOrDiscard->setObjectName(QStringLiteral("closeOrDiscard"));
    m_closeOrDiscard->setFlat(true);
    {
        QPalette pal = m_closeOrDiscard->palette();
        pal.setColor(QPalette::ButtonText, systemRed());
        m_closeOrDiscard->setPalette(pal);
    }
    connect(m_closeOrDiscard, &QPushButton::clicked, this, &MeetingRecordingView::closeOrDiscard);
    bar->addWidget(m_closeOrDiscard);
    bar->addStretch();
    m_navigationTitle = new QLabel;
    m_navigationTitle->setObjectName(QStringLiteral("navigationTitle"));
    m_navigationTitle->setFont(textStyleFont(TextStyle::headline));
    bar->addWidget(m_navigationTitle);
    bar->addStretch();
    bar->addSpacing(m_closeOrDiscard->sizeHint().width());
    column->addLayout(bar);

    // Header.
    auto* header = new QVBoxLayout;
    header->setContentsMargins(16, 8, 16, 16);
    header->setSpacing(10);
    m_title = new QLineEdit;
    m_title->setObjectName(QStringLiteral("meetingTitle"));
    m_title->setPlaceholderText(QStringLiteral("Meeting title"));
    m_title->setFont(textStyleFont(TextStyle::headline));
    m_title->setAlignment(Qt::AlignCenter);
    connect(m_title, &QLineEdit::textChanged, this, [this](const QString& text) {
        m_draft.title = text;
        keepDraft();
    });
    header->addWidget(m_title);

    auto* languageRow = new QHBoxLayout;
    auto* languageLabel = new QLabel(QStringLiteral("Language"));
    m_language = new QComboBox;
    m_language->setObjectName(QStringLiteral("language"));
    languageLabel->setBuddy(m_language);
    for (const MeetingLanguage& language : std::as_const(m_environment.languages))
        m_language->addItem(language.name, language.localeID);
    connect(m_language, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index >= 0) m_draft.localeID = m_language->itemData(index).toString();
    });
    languageRow->addWidget(languageLabel);
    languageRow->addWidget(m_language, 1);
    m_route = new QWidget;
    m_route->setObjectName(QStringLiteral("route"));
    auto* routeRow = new QHBoxLayout(m_route);
    routeRow->setContentsMargins(0, 0, 0, 0);
    routeRow->setSpacing(4);
    auto* shield = new QLabel;
    shield->setPixmap(symbolIcon(QStringLiteral("lock.shield"), secondaryLabel(palette()), 12).pixmap(12, 12));
    routeRow->addWidget(shield);
    // Recognition always runs on this computer.
    m_routeText = new QLabel(QStringLiteral("On-device"));
    m_routeText->setObjectName(QStringLiteral("routeText"));
    m_routeText->setFont(textStyleFont(TextStyle::caption));
    {
        QPalette pal = m_routeText->palette();
        pal.setColor(QPalette::WindowText, secondaryLabel(pal));
        m_routeText->setPalette(pal);
    }
    routeRow->addWidget(m_routeText);
    languageRow->addWidget(m_route);
    header->addLayout(languageRow);

    m_clock = new QLabel;
    m_clock->setObjectName(QStringLiteral("clock"));
    m_clock->setAlignment(Qt::AlignCenter);
    QFont clockFont = designFont(44, QFont::Light, FontDesign::rounded);
    clockFont.setStyleHint(QFont::Monospace);
    m_clock->setFont(clockFont);
    header->addWidget(m_clock);
    m_meter = new LevelMeter;
    header->addWidget(m_meter);
    column->addLayout(header);
    column->addWidget(divider());

    // Transcript.
    m_list = new QListView;
    m_list->setObjectName(QStringLiteral("transcript"));
    m_list->setModel(m_transcript);
    m_list->setItemDelegate(new TranscriptDelegate(m_list));
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setResizeMode(QListView::Adjust);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    column->addWidget(m_list, 1);
    column->addWidget(divider());

    // Notes.
    auto* notesRow = new QHBoxLayout;
    notesRow->setContentsMargins(16, 8, 16, 8);
    m_notes = new QPlainTextEdit;
    m_notes->setObjectName(QStringLiteral("notes"));
    m_notes->setPlaceholderText(QStringLiteral("Type notes during the meeting…"));
    m_notes->setTabChangesFocus(true);
    m_notes->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    const int line = m_notes->fontMetrics().lineSpacing();
    const int frame = 2 * (m_notes->frameWidth() + int(m_notes->document()->documentMargin()));
    m_notes->setFixedHeight(line + frame);
    connect(m_notes, &QPlainTextEdit::textChanged, this, [this, line, frame] {
        m_draft.notes = m_notes->toPlainText();
        keepDraft();
        const int lines = std::clamp(int(m_notes->document()->size().height()), 1, 4);
        if (m_notes->height() != lines * line + frame) m_notes->setFixedHeight(lines * line + frame);
    });
    notesRow->addWidget(m_notes, 1);
    m_flag = new QPushButton(symbolIcon(QStringLiteral("star.fill"), systemYellow(), 16), QStringLiteral("Flag"));
    m_flag->setObjectName(QStringLiteral("flag"));
    m_flag->setToolTip(QStringLiteral("Flags this moment as important for the minutes (Ctrl+M)"));
    m_flag->setAccessibleDescription(QStringLiteral("Flags this moment as important for the minutes"));
    m_flag->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_M));
    connect(m_flag, &QPushButton::clicked, this, &MeetingRecordingView::flag);
    notesRow->addWidget(m_flag, 0, Qt::AlignTop);
    column->addLayout(notesRow);

    // Controls.
    auto* controls = new QWidget;
    controls->setObjectName(QStringLiteral("controls"));
    controls->setAutoFillBackground(true);
    {
        QPalette pal = controls->palette();
        pal.setColor(QPalette::Window, secondaryBackground(pal));
        controls->setPalette(pal);
    }
    auto* controlsRow = new QHBoxLayout(controls);
    controlsRow->setContentsMargins(16, 16, 16, 16);
    controlsRow->setSpacing(30);
    controlsRow->addStretch();
    auto* startButton = new RoundButton(QStringLiteral("startRecording"), 74, systemRed());
    startButton->setSymbol(QStringLiteral("mic.fill"), Qt::white, 30);
    startButton->setAccessibleName(QStringLiteral("Start recording"));
    startButton->setToolTip(QStringLiteral("Start recording (Ctrl+R)"));
    startButton->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_R));
    m_start = startButton;
    auto* pauseButton = new RoundButton(QStringLiteral("pauseResume"), 60, palette().color(QPalette::Button));
    m_pauseResume = pauseButton;
    auto* stopButton = new RoundButton(QStringLiteral("stopAndSave"), 74, systemRed());
    stopButton->setStopSquare();
    stopButton->setAccessibleName(QStringLiteral("Stop and save"));
    stopButton->setToolTip(QStringLiteral("Stop and save (Ctrl+S)"));
    stopButton->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    m_stop = stopButton;
    connect(m_start, &QAbstractButton::clicked, this, &MeetingRecordingView::start);
    connect(m_pauseResume, &QAbstractButton::clicked, this, &MeetingRecordingView::pauseOrResume);
    connect(m_stop, &QAbstractButton::clicked, this, [this] { stopAndSave(); });
    controlsRow->addWidget(m_start);
    controlsRow->addWidget(m_pauseResume);
    controlsRow->addWidget(m_stop);
    controlsRow->addStretch();
    column->addWidget(controls);
}

// ---- state -----------------------------------------------------------------------------------

bool MeetingRecordingView::isBusy() const { return m_recorder->state() != MeetingRecorder::State::idle || m_unsaved; }

void MeetingRecordingView::refresh() {
    using State = MeetingRecorder::State;
    const State state = m_recorder->state();
    const bool idle = state == State::idle;
    const QString title = state == State::recording ? QStringLiteral("Recording")
                          : state == State::paused  ? QStringLiteral("Paused")
                                                    : QStringLiteral("New Recording");
    m_navigationTitle->setText(title);
    setWindowTitle(title);
    m_closeOrDiscard->setText(isBusy() ? QStringLiteral("Discard") : QStringLiteral("Close"));
    m_language->setEnabled(idle && !m_unsaved);
    m_route->setVisible(!idle);
    const QString time = formatDuration(m_recorder->elapsed());
    m_clock->setText(time);
    m_clock->setAccessibleName(QStringLiteral("Elapsed ") + time);
    {
        QPalette pal = m_clock->palette();
        pal.setColor(QPalette::WindowText, state == State::recording ? systemRed() : palette().color(QPalette::Text));
        m_clock->setPalette(pal);
    }
    m_meter->setLevel(state == State::recording ? m_recorder->level() : 0);
    m_transcript->setPlaceholder(idle ? QStringLiteral("The live transcript will appear here.")
                                      : QStringLiteral("Listening…"));
    m_flag->setEnabled(state == State::recording);
    const bool showStart = idle && !m_unsaved;
    m_start->setVisible(showStart);
    m_pauseResume->setVisible(!idle);
    m_stop->setVisible(!showStart);
    m_stop->setEnabled(!m_isSaving);
    auto* pause = static_cast<RoundButton*>(m_pauseResume);
    const bool recording = state == State::recording;
    pause->setSymbol(recording ? QStringLiteral("pause.fill") : QStringLiteral("play.fill"),
                     palette().color(QPalette::ButtonText), 26);
    pause->setAccessibleName(recording ? QStringLiteral("Pause") : QStringLiteral("Resume"));
    pause->setToolTip(pause->accessibleName());
}

void MeetingRecordingView::refreshAlert() {
    const std::optional<QString> text = m_recorder->error() ? m_recorder->error() : m_saveError;
    if (!text) {
        if (m_alert) m_alert->close();
        return;
    }
    if (!m_alert) {
        m_alert = new QMessageBox(QMessageBox::Warning, QStringLiteral("Recording"), *text, QMessageBox::Ok, this);
        m_alert->setObjectName(QStringLiteral("recordingAlert"));
        m_alert->setTextFormat(Qt::PlainText);
        m_alert->setAttribute(Qt::WA_DeleteOnClose);
        // However it is dismissed, the error goes.
        connect(m_alert, &QMessageBox::finished, this, [this] {
            m_saveError.reset();
            m_recorder->setError(std::nullopt);
        });
        m_alert->open();
    }
    m_alert->setText(*text);
}

// ---- actions ---------------------------------------------------------------------------------

void MeetingRecordingView::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (m_appeared) return;
    m_appeared = true;
    // Within the screen's work area, however it was opened.
    ts::design::fitToScreen(this);
    if (m_prefill && m_title->text().isEmpty()) m_title->setText(m_prefill->title);
}

void MeetingRecordingView::closeOrDiscard() {
    if (isBusy())
        confirmDiscard();
    else
        finish(std::nullopt);
}

void MeetingRecordingView::reject() {
    if (m_finished)
        QDialog::reject();
    else
        closeOrDiscard();
}

void MeetingRecordingView::closeEvent(QCloseEvent* event) {
    if (!m_finished && isBusy()) {
        event->ignore();
        confirmDiscard();
        return;
    }
    if (!m_finished) {
        // Closed while idle: the same as Close.
        m_finished = true;
        if (m_onFinish) m_onFinish(std::nullopt);
    }
    QDialog::closeEvent(event);
}

void MeetingRecordingView::confirmDiscard() {
    if (m_confirmation) {
        m_confirmation->raise();
        return;
    }
    m_confirmation = new QMessageBox(QMessageBox::Warning, QStringLiteral("Discard this recording?"),
                                     QStringLiteral("Discard this recording?"), QMessageBox::Cancel, this);
    m_confirmation->setObjectName(QStringLiteral("discardConfirmation"));
    m_confirmation->setInformativeText(QStringLiteral("The audio and transcript will be deleted."));
    m_confirmation->setAttribute(Qt::WA_DeleteOnClose);
    QPushButton* discardButton =
        m_confirmation->addButton(QStringLiteral("Discard Recording"), QMessageBox::DestructiveRole);
    discardButton->setObjectName(QStringLiteral("discardRecording"));
    m_confirmation->setDefaultButton(QMessageBox::Cancel);
    connect(discardButton, &QPushButton::clicked, this, &MeetingRecordingView::discard);
    m_confirmation->open();
}

bool MeetingRecordingView::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Quit && watched == QCoreApplication::instance() && !m_finished && isBusy()) {
        confirmQuit();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void MeetingRecordingView::confirmQuit() {
    if (m_quitConfirmation) {
        m_quitConfirmation->raise();
        return;
    }
    m_quitConfirmation = new QMessageBox(QMessageBox::Warning, QStringLiteral("Quit while recording?"),
                                         QStringLiteral("A meeting is being recorded."), QMessageBox::NoButton, this);
    m_quitConfirmation->setObjectName(QStringLiteral("quitConfirmation"));
    m_quitConfirmation->setInformativeText(
        QStringLiteral("Stop and save the recording before quitting, or discard its audio and transcript."));
    m_quitConfirmation->setAttribute(Qt::WA_DeleteOnClose);
    QPushButton* save = m_quitConfirmation->addButton(QStringLiteral("Stop and save"), QMessageBox::AcceptRole);
    save->setObjectName(QStringLiteral("quitStopAndSave"));
    QPushButton* discardButton = m_quitConfirmation->addButton(QStringLiteral("Discard"), QMessageBox::DestructiveRole);
    discardButton->setObjectName(QStringLiteral("quitDiscard"));
    QPushButton* cancel = m_quitConfirmation->addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
    cancel->setObjectName(QStringLiteral("quitCancel"));
    m_quitConfirmation->setDefaultButton(save);
    m_quitConfirmation->setEscapeButton(cancel);
    connect(save, &QPushButton::clicked, this, [this] { saveThenQuit(); });
    connect(discardButton, &QPushButton::clicked, this, [this] {
        const std::function<void()> quit = m_environment.quit;
        discard();
        if (quit) quit();
    });
    m_quitConfirmation->open();
}

QCoro::Task<void> MeetingRecordingView::saveThenQuit() {
    const std::function<void()> quit = m_environment.quit;
    QPointer<MeetingRecordingView> self(this);
    auto saving = stopAndSave();
    co_await std::move(saving);
    // Saved, the screen has finished (and may be gone); otherwise it stays with its alert.
    if (self && !m_finished) co_return;
    if (quit) quit();
}

void MeetingRecordingView::saveAtSessionEnd() {
    if (m_finished || !isBusy()) return;
    if (!m_unsaved) m_unsaved = m_draft.makeRecord(m_recorder->stopNow(), m_environment.now());
    const MeetingRecord record = *m_unsaved;
    if (m_environment.save(record)) {
        if (m_draftFile) m_draftFile->end();
        m_unsaved.reset();
        finish(record.id);
        return;
    }
    // Not saved: the draft keeps it for the next start.
    if (m_draftFile) {
        m_draftFile->update(record);
        m_draftFile->flush(true);
    }
}

void MeetingRecordingView::keepDraft() {
    if (!m_draftFile || !m_draftFile->isActive() || m_unsaved || m_recorder->state() == MeetingRecorder::State::idle)
        return;
    MeetingRecorder::Recording now{m_audioPath, m_recorder->segments(), m_recorder->recordedTime()};
    m_draftFile->update(m_draft.makeRecord(now, m_environment.now()));
}

void MeetingRecordingView::discard() {
    m_recorder->discardRecording();
    if (m_draftFile) m_draftFile->end();
    if (m_unsaved && m_unsaved->audioFileName)
        QFile::remove(QDir(m_environment.audioFolder).filePath(*m_unsaved->audioFileName));
    m_unsaved.reset();
    finish(std::nullopt);
}

void MeetingRecordingView::finish(std::optional<QUuid> id) {
    if (m_finished) return;
    m_finished = true;
    QPointer<MeetingRecordingView> self(this);
    if (m_onFinish) m_onFinish(id);
    if (self) close();
}

// Stop closes the window: a note outside it says what was saved and where its audio is.
void MeetingRecordingView::announceSaved(const MeetingRecord& record) {
    QString text = QStringLiteral("\u201C") + record.title +
                   QStringLiteral("\u201D is saved with your meeting recordings (") + formatDuration(record.duration) +
                   QStringLiteral(").");
    if (record.audioFileName)
        text += QStringLiteral("\n\nIts audio is the file ") +
                QDir::toNativeSeparators(QDir(m_environment.audioFolder).filePath(*record.audioFileName)) + u'.';
    auto* note = new QMessageBox(QMessageBox::Information, QStringLiteral("Recording Saved"), text, QMessageBox::Ok,
                                 parentWidget());
    note->setObjectName(QStringLiteral("recordingSaved"));
    note->setTextFormat(Qt::PlainText);
    note->setTextInteractionFlags(Qt::TextSelectableByMouse);
    note->setAttribute(Qt::WA_DeleteOnClose);
    note->open();
}

void MeetingRecordingView::start() {
    if (m_recorder->state() != MeetingRecorder::State::idle || m_unsaved) return;
    const QString path =
        QDir(m_environment.audioFolder)
            .filePath(QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper() + QStringLiteral(".m4a"));
    startRecording(path);
}

QCoro::Task<void> MeetingRecordingView::startRecording(QString path) {
    m_audioPath = path;
    // Known as running before its file exists, so the store's recovery never takes it.
    if (m_draftFile) m_draftFile->begin(path);
    QPointer<MeetingRecordingView> self(this);
    auto starting = m_recorder->startRecording(m_draft.localeID, path);
    co_await std::move(starting);
    if (!self) co_return;
    if (m_recorder->state() == MeetingRecorder::State::idle && m_draftFile && !m_unsaved) m_draftFile->end();
    keepDraft();
}

void MeetingRecordingView::pauseOrResume() {
    if (m_recorder->state() == MeetingRecorder::State::recording)
        m_recorder->pauseRecording();
    else
        m_recorder->resumeRecording();
}

void MeetingRecordingView::flag() {
    if (m_recorder->state() != MeetingRecorder::State::recording) return;
    m_draft.flag(m_recorder->elapsed(), m_recorder->segments());
    m_transcript->setHighlights(m_draft.highlights);
    keepDraft();
}

QCoro::Task<void> MeetingRecordingView::stopAndSave() {
    if (m_isSaving || !isBusy()) co_return;
    m_isSaving = true;
    refresh();
    QPointer<MeetingRecordingView> self(this);
    if (!m_unsaved) {
        const MeetingRecorder::Recording recording = co_await m_recorder->stopRecording();
        // Saved meanwhile as the session ended.
        if (!self || m_finished) co_return;
        m_unsaved = m_draft.makeRecord(recording, m_environment.now());
    }
    const MeetingRecord record = *m_unsaved;
    const bool saved = m_environment.save(record);
    m_isSaving = false;
    if (saved) {
        if (m_draftFile) m_draftFile->end();
        m_unsaved.reset();
        announceSaved(record);
        finish(record.id);
        co_return;
    }
    // The draft keeps the record that could not be saved, should the application end now.
    if (m_draftFile) {
        m_draftFile->update(record);
        m_draftFile->flush();
    }
    // Kept on screen: the recording is not lost and can be saved again.
    refresh();
    m_saveError = kSaveFailedText;
    refreshAlert();
}

// ---- opening ---------------------------------------------------------------------------------

MeetingRecordingView* MeetingRecordingView::open(std::optional<Meeting> prefill, QWidget* parent) {
    auto* view = new MeetingRecordingView(std::move(prefill), {}, parent ? parent->window() : nullptr);
    view->setWindowFlag(Qt::Window);
    view->setAttribute(Qt::WA_DeleteOnClose);
    view->show();
    view->raise();
    view->activateWindow();
    return view;
}

void registerMeetingRecordingLink(QWidget* root) {
    QPointer<QWidget> guard(root);
    ts::app::registerScreenLink(QStringLiteral("record-meeting"), [guard](const QUrl& url) {
        const QUuid id(QUrlQuery(url).queryItemValue(QStringLiteral("meeting")));
        std::optional<Meeting> prefill;
        if (!id.isNull())
            for (const Meeting& meeting : SecretaryManager::shared().meetings())
                if (meeting.id == id) prefill = meeting;
        MeetingRecordingView::open(std::move(prefill), guard);
    });
}

#include "moc_MeetingRecordingView.cpp"
