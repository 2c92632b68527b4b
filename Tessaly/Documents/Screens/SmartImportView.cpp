/*
 * Builds the smart import screen as a column of cards and keeps it in step with a
 * SmartImportModel. The build methods create the cards and wire their buttons to the model, whose
 * changes come back through scheduleRefresh; that merges a burst of them into one refresh. Refresh
 * then reads the model and its importer, decides which cards show and fills in their texts,
 * leaving newly arriving options to a second pass on a zero timer. Picking a file and sharing a
 * result go through two functions given to the constructor, so the view is not tied to particular
 * dialogs. At the end, openSmartImport keeps the view in a single window and
 * registerSmartImportLink opens that window from a screen link.
 */
#include "SmartImportView.h"

#include "SmartImportOptionViews.h"
#include "Tessaly/AI/CorvaneAIError.h"
#include "Tessaly/Design/Screens/DesignWidgets.h"
#include "Tessaly/Design/Screens/ScreenWindow.h"
#include "Tessaly/Documents/Screens/ExportShareSheet.h"
#include "Tessaly/Navigation/ScreenLinks.h"

#include <QAbstractTextDocumentLayout>
#include <QCoro/QCoroTask>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QStandardPaths>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>

using namespace ts::design;

namespace {

// A rounded card on the grey of grouped content.
class RoundedCard : public QFrame {
public:
    // The layout inside a card works within these margins and adds its own to them, so the padding
    // on screen is the sum of both.
    RoundedCard(const QString& name, double radius) : m_radius(radius) {
        setObjectName(name);
        setContentsMargins(16, 16, 16, 16);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        // A default QColor is invalid, so a card whose fill was never set takes its colour from
        // the palette at paint time.
        painter.setBrush(fill.isValid() ? fill : cardBackground(palette()));
        painter.drawRoundedRect(QRectF(rect()), m_radius, m_radius);
    }

public:
    // A plain field: assigning it does not repaint the card. Set it before the card is first
    // shown, as buildErrorBanner does, or call update() after a change.
    QColor fill;

private:
    double m_radius;
};

// palette() gives a copy, so the changed colour takes effect only through setPalette. Just the
// text role is changed.
QLabel* secondaryText(const QString& text, TextStyle style) {
    auto* label = plainTextLabel(text, style);
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, secondaryLabel(p));
    label->setPalette(p);
    return label;
}

// A small capsule with text on a tint.
QLabel* tintedBadge(const QString& name, const QColor& tint) {
    // The object name is also the selector in the style sheet below, which limits the tint to this
    // one label. Both have to come from the same string.
    auto* badge = new QLabel;
    badge->setObjectName(name);
    badge->setTextFormat(Qt::PlainText);
    badge->setFont(textStyleFont(TextStyle::caption));
    badge->setContentsMargins(8, 4, 8, 4);
    QColor fill = tint;
    // The alpha survives into the style sheet only because the colour is written as HexArgb: 0.2
    // becomes 51 of 255, so the name starts with #33. The plain name() would drop it and give a
    // solid badge.
    fill.setAlphaF(0.2);
    badge->setAutoFillBackground(false);
    badge->setStyleSheet(
        QStringLiteral("QLabel#%1 { background: %2; border-radius: 8px; }").arg(name, fill.name(QColor::HexArgb)));
    return badge;
}

// A read-only text on the background colour that wraps anywhere (a long run of letters
// must not widen the screen), as tall as its text up to `maxHeight`, scrolling beyond.
QTextEdit* previewBox(const QString& name, int maxHeight) {
    auto* box = new QTextEdit;
    box->setObjectName(name);
    box->setReadOnly(true);
    box->setAcceptRichText(false);
    box->setFrameShape(QFrame::NoFrame);
    box->setFont(textStyleFont(TextStyle::caption));
    box->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    box->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    box->document()->setDocumentMargin(12);
    // Following the layout's size, and not just setting the height with the text, also covers a
    // change of width: a narrower box wraps into more lines and has to grow. With a maxHeight of
    // 200, a document 57.3 high gives 58 + 2 = 60, and one 400 high stays at 200 and scrolls.
    QObject::connect(box->document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, box,
                     [box, maxHeight](const QSizeF& size) {
                         box->setFixedHeight(std::min(maxHeight, int(std::ceil(size.height())) + 2));
                     });
    return box;
}

QPushButton* filledButton(const QString& name, const QString& symbol, const QString& text, const QColor& color) {
    // QPushButton reads a single & in its text as the mark of a mnemonic, which matters for
    // "Export & Share", one of the texts passed here.
    auto* button = new QPushButton(literalText(text));
    button->setObjectName(name);
    button->setIcon(symbolIcon(symbol, Qt::white, 20));
    button->setFont(textStyleFont(TextStyle::headline));
    button->setCursor(Qt::PointingHandCursor);
    button->setMinimumHeight(44);
    // %1 stands twice in the sheet and is replaced in both places by the one name argument, so the
    // normal and the focus rule select the same button. The focus border is a lighter shade of the
    // fill, since the sheet removes the usual border.
    button->setStyleSheet(QStringLiteral("QPushButton#%1 { background: %2; color: white; border: none; border-radius: "
                                         "12px; padding: 10px 16px; } QPushButton#%1:focus { border: 2px solid %3; }")
                              .arg(name, color.name(), color.lighter(150).name()));
    return button;
}

// Returns a layout without a parent; the caller has to add it to a card's layout, which then takes
// it over and gives the symbol, heading and badge their parent widget. The stretch between heading
// and badge pushes the badge to the right edge.
QHBoxLayout* headingRow(const QString& symbol, const QColor& color, const QString& title, QLabel* badge) {
    auto* row = new QHBoxLayout;
    auto* check = new SymbolLabel(symbol);
    check->setColor(color);
    row->addWidget(check);
    auto* heading = plainTextLabel(title, TextStyle::headline);
    heading->setWordWrap(false);
    row->addWidget(heading);
    row->addStretch(1);
    row->addWidget(badge);
    return row;
}

}  // namespace

// Views made this way work on the one shared importer, so a new view can open on a document that
// is already being read or formatted. The other constructor takes an importer, picker and share
// function of the caller's choice.
SmartImportView::SmartImportView(QWidget* parent)
    : SmartImportView(SmartDocumentImporter::shared(), dialogFilePicker(), shareSheet(), parent) {}

// The view keeps reading the importer through the model, so the importer has to outlive the view.
// The model is a child of the view and goes with it. Either function may be empty: the select
// button and the share request then do nothing.
SmartImportView::SmartImportView(SmartDocumentImporter& importer, FilePicker picker, SharePresenter share,
                                 QWidget* parent)
    : QWidget(parent),
      m_model(new SmartImportModel(importer, this)),
      m_picker(std::move(picker)),
      m_share(std::move(share)) {
    setObjectName(QStringLiteral("SmartImportView"));
    setWindowTitle(QStringLiteral("Smart Import"));

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(24, 16, 24, 0);
    auto* title = plainTextLabel(QStringLiteral("Smart Import"), TextStyle::title, QFont::Bold);
    title->setObjectName(QStringLiteral("navigationTitle"));
    bar->addWidget(title);
    bar->addStretch(1);
    m_reset = new QPushButton(QStringLiteral("Reset"));
    m_reset->setObjectName(QStringLiteral("resetButton"));
    m_reset->setToolTip(QStringLiteral("Start again with another document"));
    bar->addWidget(m_reset);
    outer->addLayout(bar);

    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    outer->addWidget(scroll, 1);
    auto* content = new QWidget(scroll);
    scroll->setWidget(content);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(24, 12, 24, 24);
    column->setSpacing(24);
    m_column = column;
    // The order here is the order on screen. Refresh later moves the error banner within this
    // column, finding its place by the index of a neighbouring card, so the cards have to stay
    // direct items of m_column.
    column->addWidget(buildHeader());
    column->addWidget(m_pickerCard = buildPickerCard());
    column->addWidget(m_progressCard = buildProgressCard());
    column->addWidget(m_extractedCard = buildExtractedCard());
    column->addWidget(m_optionsCard = buildOptionsCard());
    column->addWidget(m_errorBanner = buildErrorBanner());
    column->addWidget(m_formattedCard = buildFormattedCard());
    column->addStretch(1);

    // Fires once, as soon as the event loop is free again, and runs refresh a second time to bring
    // in the options card that the first pass held back.
    m_optionsStage = new QTimer(this);
    m_optionsStage->setSingleShot(true);
    m_optionsStage->setInterval(0);
    connect(m_optionsStage, &QTimer::timeout, this, &SmartImportView::refresh);
    // While a document is read, the hidden cards measure their texts, one card an event, so
    // that the fonts they use are loaded before the event that shows them.
    m_measured = {m_formattedCard, m_optionsCard, m_extractedCard};
    // Repeats with no delay until m_measured is empty, then stops itself. Cards are taken from the
    // back, so the extracted card, the next to be shown, is measured first and the formatted card
    // last. The list is not filled again, so this happens once in the life of a view.
    m_measuring = new QTimer(this);
    m_measuring->setInterval(0);
    connect(m_measuring, &QTimer::timeout, this, [this] {
        if (m_measured.empty()) return m_measuring->stop();
        // The size itself is not used; asking for it makes the card's layout measure its texts,
        // which is the work to get done early.
        m_measured.back()->sizeHint();
        m_measured.pop_back();
    });
    // Reset goes straight to the model. The screen follows when the model reports the change, so
    // the button needs no code here to hide or clear cards.
    connect(m_reset, &QPushButton::clicked, m_model, &SmartImportModel::reset);
    connect(m_model, &SmartImportModel::changed, this, &SmartImportView::scheduleRefresh);
    // The title shown for sharing is that of the formatted output. Without an output it falls back
    // on the file name less its last suffix, so "report.v2.pdf" gives "report.v2".
    connect(m_model, &SmartImportModel::shareRequested, this, [this](const QString& path) {
        const auto& output = m_model->importer().formattedOutput();
        if (m_share) m_share(this, output ? output->title : QFileInfo(path).completeBaseName(), path);
    });
    auto* open = new QShortcut(QKeySequence::Open, this);
    // The shortcut belongs to the view and stays active when the picker card is hidden, hence the
    // test. Clicking the button, instead of calling the picker, keeps one path for mouse and
    // keyboard; the button exists by now because buildPickerCard ran above.
    connect(open, &QShortcut::activated, this, [this] {
        if (m_model->showsPicker()) findChild<QPushButton*>(QStringLiteral("selectDocumentButton"))->click();
    });
    // Called directly and last: it touches widgets from nearly every build method, and it gives
    // the cards their right visibility before the view is first shown.
    refresh();
}

QWidget* SmartImportView::buildHeader() {
    auto* header = new QWidget;
    auto* column = new QVBoxLayout(header);
    column->setSpacing(8);
    auto* symbol = new SymbolLabel(QStringLiteral("doc.text.magnifyingglass"));
    // pixelSize() is -1 for a font whose size was set in points; the symbol then gets a size of
    // 50.
    symbol->setPointSize(scaledFont(50).pixelSize() > 0 ? scaledFont(50).pixelSize() : 50);
    symbol->setGradient([](const QRectF& r) {
        QLinearGradient gradient(r.topLeft(), r.bottomRight());
        gradient.setColorAt(0, systemBlue());
        gradient.setColorAt(1, systemPurple());
        return gradient;
    });
    column->addWidget(symbol, 0, Qt::AlignHCenter);
    auto* caption = secondaryText(QStringLiteral("AI-Powered Document Formatter"), TextStyle::headline);
    caption->setAlignment(Qt::AlignHCenter);
    column->addWidget(caption);
    return header;
}

// The select button is an empty QPushButton with a layout of its own inside, to hold a symbol, two
// lines of text and a chevron. As it has no text, its accessible name is set by hand.
QWidget* SmartImportView::buildPickerCard() {
    auto* card = new RoundedCard(QStringLiteral("pickerCard"), 16);
    auto* column = new QVBoxLayout(card);
    column->setSpacing(16);
    auto* intro =
        secondaryText(QStringLiteral("Import a document to extract and format its content"), TextStyle::subheadline);
    intro->setAlignment(Qt::AlignHCenter);
    column->addWidget(intro);

    auto* select = new QPushButton;
    select->setObjectName(QStringLiteral("selectDocumentButton"));
    select->setAccessibleName(QStringLiteral("Select Document"));
    select->setToolTip(QStringLiteral("Choose a PDF, Word, PowerPoint, Excel, picture or text file (Ctrl+O)"));
    select->setCursor(Qt::PointingHandCursor);
    select->setStyleSheet(
        QStringLiteral("QPushButton#selectDocumentButton { border: none; border-radius: 12px; "
                       "background: qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 %1, stop:1 %2); } "
                       "QPushButton#selectDocumentButton:focus { border: 2px solid %3; }")
            .arg(systemBlue().name(), systemBlue().lighter(120).name(), systemBlue().darker(130).name()));
    auto* label = new QHBoxLayout(select);
    label->setContentsMargins(16, 12, 16, 12);
    label->setSpacing(12);
    auto* arrow = new SymbolLabel(QStringLiteral("square.and.arrow.down"));
    arrow->setColor(Qt::white);
    arrow->setPointSize(24);
    label->addWidget(arrow);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* selectTitle = plainTextLabel(QStringLiteral("Select Document"), TextStyle::headline);
    auto* selectCaption = plainTextLabel(QStringLiteral("PDF, Word, Images, Text files"), TextStyle::caption);
    for (QLabel* l : {selectTitle, selectCaption}) {
        // The button's style sheet reaches its children: their colour is set the same way.
        l->setStyleSheet(l == selectTitle
                             ? QStringLiteral("color: white; background: transparent;")
                             : QStringLiteral("color: rgba(255, 255, 255, 204); background: transparent;"));
        l->setWordWrap(false);
        // Lets the mouse pass through the labels, so that the whole surface acts as one button,
        // with its cursor and tooltip.
        l->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    texts->addWidget(selectTitle);
    texts->addWidget(selectCaption);
    label->addLayout(texts);
    label->addStretch(1);
    auto* chevron = new SymbolLabel(QStringLiteral("chevron.right"));
    chevron->setColor(Qt::white);
    label->addWidget(chevron);
    // A QPushButton takes its size from its own text and icon, both empty here, and not from the
    // layout inside it. Without this minimum the two lines of text could be squeezed or cut off.
    select->setMinimumHeight(64);
    column->addWidget(select);

    const struct {
        const char* icon;
        const char* label;
        QColor color;
    } badges[] = {
        {"doc.fill", "PDF", systemRed()},
        {"doc.text.fill", "Word", systemBlue()},
        {"photo.fill", "Images", systemGreen()},
        {"doc.plaintext", "Text", systemGray()},
        {"rectangle.stack.fill", "PowerPoint", systemOrange()},
        {"tablecells.fill", "Excel", systemGreen()},
    };
    auto* grid = new QGridLayout;
    grid->setVerticalSpacing(12);
    // Three badges a row: index 4, PowerPoint, lands in row 1, column 1. The bound has to match
    // the length of the table above.
    for (int i = 0; i < 6; ++i)
        grid->addWidget(
            new FormatBadge(QString::fromLatin1(badges[i].icon), QString::fromLatin1(badges[i].label), badges[i].color),
            i / 3, i % 3);
    column->addLayout(grid);

    // The picker may answer long after this click, when the view could be gone, so its callback
    // holds a QPointer and checks it. An empty path counts as no choice. The reading runs as a
    // coroutine and its results reach the screen by the model's changed signal, which is why the
    // final callback is empty.
    connect(select, &QPushButton::clicked, this, [this] {
        if (!m_picker) return;
        QPointer<SmartImportView> self(this);
        m_picker(this, [self](const QString& path) {
            if (self && !path.isEmpty()) QCoro::connect(self->m_model->handleFileSelection(path), self.data(), [] {});
        });
    });
    return card;
}

QWidget* SmartImportView::buildProgressCard() {
    auto* card = new RoundedCard(QStringLiteral("progressCard"), 12);
    auto* column = new QVBoxLayout(card);
    column->setSpacing(16);
    m_progress = new QProgressBar;
    m_progress->setObjectName(QStringLiteral("importProgress"));
    // Refresh scales the importer's fraction to this range, so a progress of 0.375 becomes 375. A
    // range of 100 would move in coarser steps.
    m_progress->setRange(0, 1000);
    m_progress->setTextVisible(false);
    column->addWidget(m_progress);
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    auto* busy = new QProgressBar;
    // Equal minimum and maximum make Qt show a busy bar without a value. It signals that work goes
    // on even while the bar above stands still.
    busy->setRange(0, 0);
    busy->setMaximumWidth(48);
    busy->setMaximumHeight(8);
    busy->setTextVisible(false);
    row->addWidget(busy);
    m_step = secondaryText(QString(), TextStyle::subheadline);
    m_step->setObjectName(QStringLiteral("currentStepLabel"));
    row->addWidget(m_step, 1);
    column->addLayout(row);
    return card;
}

QWidget* SmartImportView::buildExtractedCard() {
    auto* card = new RoundedCard(QStringLiteral("extractedCard"), 16);
    auto* column = new QVBoxLayout(card);
    column->setSpacing(16);
    m_sourceBadge = tintedBadge(QStringLiteral("sourceTypeBadge"), systemBlue());
    column->addLayout(headingRow(QStringLiteral("checkmark.circle.fill"), systemGreen(),
                                 QStringLiteral("Content Extracted"), m_sourceBadge));
    auto* stats = new QHBoxLayout;
    stats->setSpacing(20);
    m_words = new StatItem(QStringLiteral("0"), QStringLiteral("Words"));
    m_words->setObjectName(QStringLiteral("statWords"));
    m_characters = new StatItem(QStringLiteral("0"), QStringLiteral("Characters"));
    m_characters->setObjectName(QStringLiteral("statCharacters"));
    m_pages = new StatItem(QStringLiteral("0"), QStringLiteral("Pages"));
    m_pages->setObjectName(QStringLiteral("statPages"));
    stats->addWidget(m_words);
    stats->addWidget(m_characters);
    stats->addWidget(m_pages);
    stats->addStretch(1);
    column->addLayout(stats);
    column->addWidget(secondaryText(QStringLiteral("Preview"), TextStyle::subheadline));
    // With a limit this high the box normally grows to the full length of its text and the screen
    // around it scrolls. The formatted preview is instead held to 200 and scrolls on its own.
    m_extractedPreview = previewBox(QStringLiteral("extractedPreview"), 100000);
    column->addWidget(m_extractedPreview);
    return card;
}

QWidget* SmartImportView::buildOptionsCard() {
    auto* card = new RoundedCard(QStringLiteral("optionsCard"), 16);
    auto* column = new QVBoxLayout(card);
    column->setSpacing(20);
    column->addWidget(plainTextLabel(QStringLiteral("Format Options"), TextStyle::headline));

    column->addWidget(secondaryText(QStringLiteral("Output Format"), TextStyle::subheadline));
    auto* chips = new QHBoxLayout;
    chips->setSpacing(10);
    // One chip for each format in the enum, kept in m_chips under its format so that refresh can
    // mark the selected one. A new enum case gets its chip here without further code.
    for (const SmartImportOutputFormat format : ts::allCases<SmartImportOutputFormat>()) {
        auto* chip = new FormatOptionChip(ts::symbolName(format), ts::rawValue(format));
        chip->setObjectName(QStringLiteral("formatChip.") + fileExtension(format));
        // The click changes only the model; the chip does not select itself. Refresh marks the
        // chosen chip and unmarks the others, so the two cannot disagree after a pass.
        connect(chip, &QAbstractButton::clicked, m_model, [this, format] { m_model->setSelectedFormat(format); });
        chips->addWidget(chip);
        m_chips[format] = chip;
    }
    chips->addStretch(1);
    column->addLayout(chips);

    column->addWidget(secondaryText(QStringLiteral("Document Style"), TextStyle::subheadline));
    auto* styles = new QGridLayout;
    styles->setSpacing(10);
    int index = 0;
    for (const SmartImportDocumentStyle style : ts::allCases<SmartImportDocumentStyle>()) {
        auto* styleCard = new StyleOptionCard(ts::symbolName(style), ts::rawValue(style), styleDescription(style));
        styleCard->setObjectName(QStringLiteral("styleCard.") + ts::rawValue(style).toLower());
        connect(styleCard, &QAbstractButton::clicked, m_model, [this, style] { m_model->setSelectedStyle(style); });
        // Two cards a row: index 3 goes to row 1, column 1.
        styles->addWidget(styleCard, index / 2, index % 2);
        m_styles[style] = styleCard;
        ++index;
    }
    column->addLayout(styles);

    column->addWidget(secondaryText(QStringLiteral("Custom Instructions (Optional)"), TextStyle::subheadline));
    m_instructions = new QPlainTextEdit;
    m_instructions->setObjectName(QStringLiteral("customInstructions"));
    m_instructions->setPlaceholderText(QStringLiteral("e.g., Focus on key points, add summary..."));
    // Tab moves on to the next control instead of being typed, so the keyboard can leave the
    // field.
    m_instructions->setTabChangesFocus(true);
    // Keeps the field between about three and five lines of its font. With a line spacing of 17,
    // that is 3 * 17 + 16 = 67 up to 5 * 17 + 16 = 101 pixels. The font is read once, here, so it
    // would have to be set before this line.
    const int line = QFontMetrics(m_instructions->font()).lineSpacing();
    m_instructions->setMinimumHeight(3 * line + 16);
    m_instructions->setMaximumHeight(5 * line + 16);
    // The model gets the whole text after each edit, so the format button need not collect it
    // first.
    connect(m_instructions, &QPlainTextEdit::textChanged, m_model,
            [this] { m_model->setCustomInstructions(m_instructions->toPlainText()); });
    column->addWidget(m_instructions);

    auto* format = filledButton(QStringLiteral("formatWithAIButton"), QStringLiteral("wand.and.stars"),
                                QStringLiteral("Format with AI"), systemPurple());
    // Set after the text, because setting a button's text replaces its shortcut. The shortcut
    // obeys the button's state: while refresh keeps the button disabled, Ctrl+Return starts
    // nothing either.
    format->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Return));
    format->setToolTip(QStringLiteral("Format with AI (Ctrl+Return)"));
    // The view is the context of the coroutine's callback. Nothing is left to do at its end, as
    // progress, result and error are all read from the model in refresh.
    connect(format, &QPushButton::clicked, this, [this] { QCoro::connect(m_model->formatDocument(), this, [] {}); });
    column->addWidget(format);
    m_format = format;
    // While the AI works, its progress shows here, under the button that started it.
    m_formatStatus = new QWidget;
    m_formatStatus->setObjectName(QStringLiteral("formatStatus"));
    auto* status = new QHBoxLayout(m_formatStatus);
    status->setContentsMargins(0, 0, 0, 0);
    status->setSpacing(8);
    auto* busy = new QProgressBar;
    busy->setRange(0, 0);
    busy->setMaximumWidth(48);
    busy->setMaximumHeight(8);
    busy->setTextVisible(false);
    status->addWidget(busy);
    m_formatStep = secondaryText(QString(), TextStyle::subheadline);
    m_formatStep->setObjectName(QStringLiteral("formatStepLabel"));
    status->addWidget(m_formatStep, 1);
    m_formatStatus->hide();
    column->addWidget(m_formatStatus);
    return card;
}

// Creates the result card with empty values; refresh fills them once the importer has an output.
// Save and Export & Share live on this card, so their shortcuts work only while it is visible.
QWidget* SmartImportView::buildFormattedCard() {
    auto* card = new RoundedCard(QStringLiteral("formattedCard"), 16);
    auto* column = new QVBoxLayout(card);
    column->setSpacing(16);
    m_formatBadge = tintedBadge(QStringLiteral("formatBadge"), systemPurple());
    column->addLayout(headingRow(QStringLiteral("checkmark.seal.fill"), systemGreen(),
                                 QStringLiteral("Document Formatted"), m_formatBadge));
    auto* details = new QGridLayout;
    details->setHorizontalSpacing(8);
    details->setVerticalSpacing(8);
    // Adds one row, caption in column 0 and value in column 1, and returns the value label for
    // refresh to fill. It captures the local grid by reference, so it must not be kept beyond this
    // method.
    const auto detail = [&](int row, const QString& caption, const QString& name, QFont::Weight weight) {
        details->addWidget(secondaryText(caption, TextStyle::subheadline), row, 0);
        auto* value = plainTextLabel(QString(), TextStyle::subheadline, weight);
        value->setObjectName(name);
        details->addWidget(value, row, 1);
        return value;
    };
    m_formattedTitle = detail(0, QStringLiteral("Title:"), QStringLiteral("formattedTitle"), QFont::Medium);
    m_formattedWords = detail(1, QStringLiteral("Words:"), QStringLiteral("formattedWords"), QFont::Normal);
    m_formattedStyle = detail(2, QStringLiteral("Style:"), QStringLiteral("formattedStyle"), QFont::Normal);
    details->setColumnStretch(1, 1);
    column->addLayout(details);

    column->addWidget(secondaryText(QStringLiteral("Formatted Preview"), TextStyle::subheadline));
    m_formattedPreview = previewBox(QStringLiteral("formattedPreview"), 200);
    column->addWidget(m_formattedPreview);

    auto* actions = new QHBoxLayout;
    actions->setSpacing(12);
    auto* exportShare = filledButton(QStringLiteral("exportShareButton"), QStringLiteral("square.and.arrow.up"),
                                     QStringLiteral("Export & Share"), systemBlue());
    exportShare->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_E));
    exportShare->setToolTip(QStringLiteral("Export the document and share it (Ctrl+E)"));
    auto* save = filledButton(QStringLiteral("saveButton"), QStringLiteral("folder.badge.plus"), QStringLiteral("Save"),
                              systemGreen());
    save->setShortcut(QKeySequence::Save);
    save->setToolTip(QStringLiteral("Save into the library's Generated folder (Ctrl+S)"));
    connect(exportShare, &QPushButton::clicked, this,
            [this] { QCoro::connect(m_model->exportAndShare(), this, [] {}); });
    connect(save, &QPushButton::clicked, this, [this] { QCoro::connect(m_model->saveToLibrary(), this, [] {}); });
    actions->addWidget(exportShare, 1);
    actions->addWidget(save, 1);
    column->addLayout(actions);
    m_savedStatus = secondaryText(QString(), TextStyle::caption);
    m_savedStatus->setObjectName(QStringLiteral("savedStatus"));
    column->addWidget(m_savedStatus);
    return card;
}

// The banner holds one error text and a button to the AI settings. Refresh sets the text, shows
// the button just for errors that need those settings, and moves the banner beside the card
// concerned.
QWidget* SmartImportView::buildErrorBanner() {
    auto* banner = new RoundedCard(QStringLiteral("errorBanner"), 12);
    QColor tint = systemOrange();
    tint.setAlphaF(0.1);
    banner->fill = tint;
    auto* row = new QHBoxLayout(banner);
    auto* warning = new SymbolLabel(QStringLiteral("exclamationmark.triangle.fill"));
    warning->setColor(systemOrange());
    row->addWidget(warning, 0, Qt::AlignTop);
    m_errorText = plainTextLabel(QString(), TextStyle::subheadline);
    m_errorText->setObjectName(QStringLiteral("errorText"));
    // Lets the user select the message with the mouse and copy it.
    m_errorText->setTextInteractionFlags(Qt::TextSelectableByMouse);
    row->addWidget(m_errorText, 1);
    m_openAISettings = new QPushButton(QStringLiteral("Open AI Settings"));
    m_openAISettings->setObjectName(QStringLiteral("openAISettingsButton"));
    connect(m_openAISettings, &QPushButton::clicked, this,
            [] { ts::app::openScreenLink(QUrl(QString::fromLatin1(corvane::kAISettingsLink))); });
    row->addWidget(m_openAISettings, 0, Qt::AlignVCenter);
    return banner;
}

// True when no refresh is queued and no options card is waiting for its second pass, so the
// widgets reflect the last reported change. Both parts are needed: after the first pass the flag
// is already clear while the timer may still run.
bool SmartImportView::isUpToDate() const { return !m_refreshPending && !m_optionsStage->isActive(); }

void SmartImportView::scheduleRefresh() {
    // The importer publishes several changes at once (an import's end makes five): the
    // screen follows them in one pass, in an event of its own.
    if (m_refreshPending) return;
    // Further changes return early until the queued call runs. That call clears the flag before
    // refresh, so a change reported during the refresh queues another pass and is not lost. With
    // the view as context, Qt drops the call if the view is destroyed first.
    m_refreshPending = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_refreshPending = false;
            refresh();
        },
        Qt::QueuedConnection);
}

// Brings all widgets in line with the model and importer, whatever they showed before, so it can
// be run again at no harm. It must run after all cards are built. The order matters in places:
// what was visible is read before it is changed, and the banner is placed after the formatted
// card's visibility is settled.
void SmartImportView::refresh() {
    const SmartDocumentImporter& importer = m_model->importer();
    m_reset->setVisible(m_model->showsReset());
    m_pickerCard->setVisible(m_model->showsPicker());
    // Formatting keeps the document and its options in place, the progress under the button.
    const bool formatting =
        importer.isProcessing() && importer.extractedContent().has_value() && !importer.formattedOutput();
    m_progressCard->setVisible(m_model->showsProgress() && !formatting);
    // Reading a document is the time in which the hidden cards can be measured unnoticed. Once the
    // list is empty the timer is not started again.
    if (m_model->showsProgress() && !m_measured.empty()) m_measuring->start();
    m_progress->setValue(int(std::lround(importer.progress() * 1000)));
    m_step->setText(importer.currentStep());
    m_formatStatus->setVisible(formatting);
    m_formatStep->setText(importer.currentStep());
    m_format->setEnabled(!formatting);

    const bool extracted = m_model->showsExtracted() || formatting;
    // Has to be read before the next line shows the card. isVisibleTo asks about the card within
    // this view, where isVisible would also depend on the window around it.
    const bool extractedArrives = extracted && !m_extractedCard->isVisibleTo(this);
    m_extractedCard->setVisible(extracted);
    if (const auto& content = importer.extractedContent()) {
        m_sourceBadge->setText(ts::rawValue(content->sourceType));
        m_words->setValue(QString::number(content->wordCount));
        m_characters->setValue(QString::number(content->characterCount));
        m_pages->setValue(QString::number(content->metadata.pageCount));
        // Refresh runs at each step of progress. Setting the same text again would lay it out anew
        // and lose the reader's scroll position and selection, so it is set only when it differs.
        if (m_extractedPreview->toPlainText() != m_model->extractedPreview())
            m_extractedPreview->setPlainText(m_model->extractedPreview());
    }

    // The options come in a pass after the extracted text's, so that each is laid out and
    // painted in events of their own.
    const bool options = m_model->showsOptions() || formatting;
    // First pass: the extracted card has just appeared, so the options wait and the timer starts.
    // Second pass: extractedArrives is now false, and the other branch shows them. If some other
    // change refreshes in between, it shows the options at once and stops the timer. The same stop
    // cancels a pending pass when the options are no longer wanted.
    if (options && !m_optionsCard->isVisibleTo(this) && extractedArrives) {
        m_optionsStage->start();
    } else {
        m_optionsStage->stop();
        m_optionsCard->setVisible(options);
    }
    for (const auto& [format, chip] : m_chips) chip->setSelected(format == m_model->selectedFormat());
    for (const auto& [style, card] : m_styles) card->setSelected(style == m_model->selectedStyle());

    m_formattedCard->setVisible(m_model->showsFormatted());
    if (const auto& output = importer.formattedOutput()) {
        m_formatBadge->setText(ts::rawValue(output->format));
        m_formattedTitle->setText(output->title);
        m_formattedWords->setText(QString::number(output->wordCount));
        m_formattedStyle->setText(ts::rawValue(output->style));
        if (m_formattedPreview->toPlainText() != m_model->formattedPreview())
            m_formattedPreview->setPlainText(m_model->formattedPreview());
    }
    m_savedStatus->setText(m_model->savedMessage());
    // An empty label would still take up a line and its spacing in the card, so it is hidden.
    m_savedStatus->setVisible(!m_model->savedMessage().isEmpty());

    // The error shows next to the button that met it: under Format with AI, or under the
    // result's Save and Export.
    m_errorBanner->setVisible(m_model->showsError());
    m_errorText->setText(importer.errorText());
    m_openAISettings->setVisible(importer.errorNeedsAISettings());
    QWidget* anchor = m_formattedCard->isVisibleTo(this) ? m_formattedCard : m_optionsCard;
    // Moves the banner only if it is not already right below its anchor. At first the options card
    // is at 4, the banner at 5 and the formatted card at 6. When the formatted card shows, the
    // banner belongs at 7: taking it out shifts the formatted card to 5, and the banner goes in at
    // 6. The anchor's index must therefore be asked again after the removal.
    if (m_column->indexOf(m_errorBanner) != m_column->indexOf(anchor) + 1) {
        m_column->removeWidget(m_errorBanner);
        m_column->insertWidget(m_column->indexOf(anchor) + 1, m_errorBanner);
    }
}

// The Documents location can be empty or name a folder that does not exist; isDir() is false for
// both, and the picker starts in the home folder.
QString SmartImportView::pickerStartFolder() {
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return QFileInfo(documents).isDir() ? documents : QDir::homePath();
}

QString SmartImportView::fileFilter() {
    QStringList patterns;
    for (const QString& e : SmartImportModel::pickerExtensions()) patterns << QStringLiteral("*.") + e;
    return QStringLiteral("Documents and pictures (%1)").arg(patterns.join(u' '));
}

// The returned function does not wait: open() shows the dialog and returns at once, and the path
// comes later by fileSelected. If the user cancels, picked is not called at all. The dialog
// deletes itself on closing, and the connection goes with it.
SmartImportView::FilePicker SmartImportView::dialogFilePicker() {
    return [](QWidget* parent, std::function<void(const QString&)> picked) {
        // The user's Documents folder, the usual home of what they import.
        auto* dialog = new QFileDialog(parent, QStringLiteral("Select Document"), pickerStartFolder(), fileFilter());
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->setFileMode(QFileDialog::ExistingFile);
        dialog->setAcceptMode(QFileDialog::AcceptOpen);
        QObject::connect(dialog, &QFileDialog::fileSelected, dialog, std::move(picked));
        dialog->open();
    };
}

SmartImportView::SharePresenter SmartImportView::shareSheet() {
    return [](QWidget* parent, const QString& title, const QString& path) {
        // The sheet takes a list of URLs; fromLocalFile also handles paths with characters that
        // mean something in a URL, such as # or %.
        showExportShareSheet(parent, title, {QUrl::fromLocalFile(path)});
    };
}

// Opens the window, or brings the existing one to the front with its view as it was, and returns
// that view. The parent counts only when the window is created; on later calls it is ignored.
SmartImportView* openSmartImport(QWidget* parent) {
    // The window deletes itself on closing, and is deleted with its parent. The QPointer turns
    // null in both cases, so the next call builds a new window instead of using a dead one.
    static QPointer<QDialog> window;
    if (!window) {
        window = new QDialog(parent ? parent->window() : nullptr);
        window->setObjectName(QStringLiteral("SmartImportWindow"));
        window->setWindowTitle(QStringLiteral("Smart Import"));
        window->setAttribute(Qt::WA_DeleteOnClose);
        auto* layout = new QVBoxLayout(window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(new SmartImportView);
        window->resize(720, 860);
        ts::design::closeWithKeys(window);
    }
    window->show();
    window->raise();
    window->activateWindow();
    return window->findChild<SmartImportView*>();
}

void registerSmartImportLink(QWidget* parent) {
    // The registered handler can be called after the parent is gone. The guard is then null, and
    // openSmartImport creates a window without a parent.
    QPointer<QWidget> guard(parent);
    ts::app::registerScreenLink(QStringLiteral("smart-import"), [guard](const QUrl&) { openSmartImport(guard); });
}

#include "moc_SmartImportView.cpp"
