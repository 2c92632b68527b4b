/*
 * Shows a CaptureSession as one scrolling screen and turns clicks and typing into calls on it. The
 * widgets are built once; from then on the session's changed() signal runs refresh(), which shows,
 * hides and fills them from the session's state. Input handlers listen to signals that Qt sends
 * for the user's own edits, or compare with the session first, so filling a widget does not count
 * as input. Adding an expense, contact or tasks goes through the session and is then recorded as
 * an undo step. The end of the code keeps the screen in a single window and registers a link that
 * opens it.
 */
#include "Tessaly/Documents/Screens/CaptureView.h"

#include "System/DocumentCamera/DocumentCamera.h"
#include "Tessaly/Design/DesignSystem.h"
#include "Tessaly/Design/Screens/DesignWidgets.h"
#include "Tessaly/Design/Screens/ScreenWindow.h"
#include "Tessaly/Design/Screens/WindowUndo.h"
#include "Tessaly/Documents/Screens/ExportShareSheet.h"
#include "Tessaly/Navigation/ScreenLinks.h"
#include "Tessaly/Platform/Screens/ParchlyPDFHandoffCard.h"
#include "Tessaly/Secretary/ExpenseTracker.h"
#include "Tessaly/Secretary/SecretaryManager.h"

#include <QComboBox>
#include <QDialog>
#include <QFileDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QLocale>
#include <QMessageBox>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QStandardItemModel>
#include <QUrl>
#include <QVBoxLayout>
#include <cmath>

using ts::design::TextStyle;

namespace {

// The tint is a function, not a colour, so it is asked for when the widgets are built and not
// during static initialisation.
struct KindLook {
    CaptureKind kind;
    const char* symbol;
    QColor (*tint)();
    const char* line;
    const char* name;
};
// Feeds both the picker's buttons and the type box, in this order. A kind without an entry here
// could not be picked, and the type box would show no choice for it.
const KindLook kKinds[] = {
    {CaptureKind::receipt, "receipt", &ts::design::systemGreen, "Becomes an expense", "kindReceipt"},
    {CaptureKind::businessCard, "person.text.rectangle", &ts::design::systemBlue, "Becomes a contact",
     "kindBusinessCard"},
    {CaptureKind::contract, "signature", &ts::design::systemIndigo, "Becomes obligations and deadlines",
     "kindContract"},
    {CaptureKind::document, "doc.text", &ts::design::systemOrange, "Becomes tasks and follow-ups", "kindDocument"},
};

// A function-local static exists from its first use, so the screens can be set before or after the
// first view is built. Until then its callables are empty and have to be tested before a call.
CaptureView::MedicationScreens& medicationScreens() {
    static CaptureView::MedicationScreens screens;
    return screens;
}

QLabel* captureText(const QString& text, TextStyle style, const char* name = nullptr) {
    QLabel* label = ts::design::plainTextLabel(text, style);
    if (name) label->setObjectName(QString::fromLatin1(name));
    label->setWordWrap(true);
    return label;
}

QLabel* captureSecondaryText(const QString& text, TextStyle style, const char* name = nullptr) {
    QLabel* label = captureText(text, style, name);
    label->setStyleSheet(QStringLiteral("color: %1").arg(ts::design::secondaryLabel(label->palette()).name()));
    return label;
}

// Gives a button with no place and no handler yet: the caller adds it to a layout and connects it.
QPushButton* captureAction(const QString& symbol, const QString& text, const char* name) {
    auto* button = new QPushButton(ts::design::symbolIcon(symbol, ts::design::brandPrimary(), 18), text);
    button->setObjectName(QString::fromLatin1(name));
    button->setStyleSheet(QStringLiteral("text-align: left; padding: 6px;"));
    return button;
}

// Overwrites the caller's rows pointer. build() passes the same variable for section after
// section, so a section's widgets must be added before the next one is made.
QGroupBox* captureSection(QVBoxLayout* column, const QString& title, const char* name, QVBoxLayout** rows) {
    auto* box = new QGroupBox(ts::design::literalText(title));
    box->setObjectName(QString::fromLatin1(name));
    *rows = new QVBoxLayout(box);
    column->addWidget(box);
    return box;
}

// Each typed character comes back here through the session and refresh(). Setting the same text
// again would move the cursor to the end, so equal text is left alone.
void setCaptureText(QLineEdit* field, const QString& text) {
    if (field->text() != text) field->setText(text);
}

// The amount as typed in the locale's form; nothing for empty, unreadable or non-finite text.
std::optional<double> readCaptureAmount(const QString& text, bool* readable) {
    const QString trimmed = text.trimmed();
    *readable = true;
    // Empty text counts as readable, so clearing the field is a valid edit; readable turns false
    // only for text that is no finite number.
    if (trimmed.isEmpty()) return std::nullopt;
    bool ok = false;
    // Reads by the default locale: "12,50" is 12.5 in a German one, and "12.50" is 12.5 in an
    // English one.
    const double value = QLocale().toDouble(trimmed, &ok);
    if (!ok || !std::isfinite(value)) {
        *readable = false;
        return std::nullopt;
    }
    return value;
}

}  // namespace

// Replaces the screens for the whole process, including views that already exist, since these look
// them up on each click.
void CaptureView::setMedicationScreens(MedicationScreens screens) { medicationScreens() = std::move(screens); }

// The empty chooser makes chooseImages() use the system's file dialog.
CaptureView::CaptureView(QWidget* parent) : CaptureView(CaptureSession::Services::application(), {}, parent) {}

// The session is made first because build() connects widgets to it, and as a child of the view it
// is destroyed with it. The widgets must all exist before the first refresh(), which uses them
// without null checks.
CaptureView::CaptureView(CaptureSession::Services services, FileChooser chooser, QWidget* parent)
    : QWidget(parent), m_session(new CaptureSession(std::move(services), this)), m_chooser(std::move(chooser)) {
    setObjectName(QStringLiteral("CaptureView"));
    m_cameraSupported = ts::DocumentCamera::isSupported();
    build();
    connect(m_session, &CaptureSession::changed, this, &CaptureView::refresh);
    refresh();
}

// Ties a line edit to one text member of the extraction, in both directions: typing writes the
// member through setText(), and the pair stored in m_fields lets refresh() write the member back
// into the edit.
QLineEdit* CaptureView::field(QVBoxLayout* rows, const QString& label, const char* name,
                              QString CaptureExtraction::*member) {
    auto* edit = new QLineEdit;
    edit->setObjectName(QString::fromLatin1(name));
    edit->setPlaceholderText(label);
    edit->setAccessibleName(label);
    rows->addWidget(edit);
    // textEdited comes only from the user's edits, not from setText(), so refresh() can fill the
    // field without starting another round.
    connect(edit, &QLineEdit::textEdited, this,
            [this, member](const QString& text) { m_session->setText(member, text); });
    m_fields.append({edit, member});
    return edit;
}

// Creates each section once, whatever the session's state, and leaves it to refresh() to decide
// which are visible. A section added here needs its own visibility rule there, or it shows at all
// times.
void CaptureView::build() {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(12, 8, 12, 0);
    bar->addWidget(captureText(QStringLiteral("Capture"), TextStyle::headline), 1);
    m_clear = new QPushButton(QStringLiteral("Clear"));
    m_clear->setObjectName(QStringLiteral("clearButton"));
    m_clear->setToolTip(QStringLiteral("Start a new capture (Ctrl+Shift+Backspace)"));
    // Qt does not fire a button's shortcut while the button is hidden, so the keys do nothing
    // until there are pages to clear.
    m_clear->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backspace));
    m_clear->setStyleSheet(QStringLiteral("color: %1").arg(ts::design::systemRed().name()));
    bar->addWidget(m_clear);
    outer->addLayout(bar);
    connect(m_clear, &QPushButton::clicked, m_session, &CaptureSession::clear);
    m_refused = captureText({}, TextStyle::subheadline, "refusedImagesNote");
    m_refused->setWordWrap(true);
    m_refused->setContentsMargins(12, 4, 12, 0);
    m_refused->setStyleSheet(QStringLiteral("color: %1").arg(ts::design::systemOrange().name()));
    outer->addWidget(m_refused);

    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    outer->addWidget(scroll, 1);
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    scroll->setWidget(content);
    QVBoxLayout* rows = nullptr;

    // The empty state: the medication entry, the header and the kind picker.
    m_empty = new QWidget;
    m_empty->setObjectName(QStringLiteral("emptyState"));
    auto* empty = new QVBoxLayout(m_empty);
    empty->setContentsMargins(0, 0, 0, 0);
    auto* medicationEntry = captureAction(QStringLiteral("pills.circle.fill"),
                                          QStringLiteral("Medication — label, box or bottle"), "medicationEntry");
    empty->addWidget(medicationEntry);
    empty->addWidget(captureSecondaryText(
        QStringLiteral("Reads the medicine, dose, how often, how long and when to refill, then sets reminders."),
        TextStyle::caption));
    connect(medicationEntry, &QPushButton::clicked, this, [this] {
        // Looked up at the click and tested, because calling an empty std::function throws.
        if (medicationScreens().openLabelCapture) medicationScreens().openLabelCapture(this);
    });
    empty->addSpacing(12);
    auto* header = new QHBoxLayout;
    auto* viewfinder = new ts::design::SymbolLabel(QStringLiteral("viewfinder"));
    header->addWidget(viewfinder);
    header->addWidget(captureText(QStringLiteral("Capture it, Tessaly handles it"), TextStyle::headline), 1);
    empty->addLayout(header);
    empty->addWidget(
        captureSecondaryText(QStringLiteral("Scan paperwork and Tessaly files it where it belongs — privately, "
                                            "on this device when possible."),
                             TextStyle::subheadline));
    auto* picker = new QGroupBox(QStringLiteral("What are you capturing?"));
    auto* pickerRows = new QVBoxLayout(picker);
    for (const KindLook& look : kKinds) {
        auto* row = new QPushButton(ts::design::symbolIcon(QString::fromLatin1(look.symbol), look.tint(), 24),
                                    ts::rawValue(look.kind) + u'\n' + QString::fromUtf8(look.line));
        row->setObjectName(QString::fromLatin1(look.name));
        row->setIconSize(QSize(24, 24));
        row->setStyleSheet(QStringLiteral("text-align: left; padding: 6px;"));
        const CaptureKind kind = look.kind;
        connect(row, &QPushButton::clicked, this, [this, kind] { openCamera(kind); });
        pickerRows->addWidget(row);
        // Kept so that refresh() can disable the rows where there is no camera.
        m_kindRows << row;
    }
    m_decide = captureAction(QStringLiteral("wand.and.stars"), QStringLiteral("Not sure — let Tessaly decide"),
                             "decideButton");
    m_decide->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_K));
    // No hint leaves the kind to the extraction; if no text is found, the session falls back to a
    // document.
    connect(m_decide, &QPushButton::clicked, this, [this] { openCamera(std::nullopt); });
    pickerRows->addWidget(m_decide);
    auto* importImages =
        captureAction(QStringLiteral("photo.on.rectangle"), QStringLiteral("Import Images…"), "importImagesButton");
    importImages->setToolTip(QStringLiteral("Up to 10 images (Ctrl+O)"));
    connect(importImages, &QPushButton::clicked, this, &CaptureView::chooseImages);
    pickerRows->addWidget(importImages);
    empty->addWidget(picker);
    column->addWidget(m_empty);
    // Belongs to the view, not to the import button, so the keys also work once the empty state is
    // hidden and then add images to the current pages.
    auto* open = new QShortcut(QKeySequence::Open, this);
    connect(open, &QShortcut::activated, this, &CaptureView::chooseImages);

    // The page strip.
    m_strip = captureSection(column, QString(), "pageStrip", &rows);
    auto* stripRow = new QHBoxLayout;
    m_pagesModel = new QStandardItemModel(this);
    m_pagesList = new QListView;
    m_pagesList->setObjectName(QStringLiteral("pagesList"));
    m_pagesList->setModel(m_pagesModel);
    m_pagesList->setViewMode(QListView::IconMode);
    m_pagesList->setFlow(QListView::LeftToRight);
    m_pagesList->setWrapping(false);
    m_pagesList->setMovement(QListView::Static);
    m_pagesList->setIconSize(QSize(90, 120));
    m_pagesList->setGridSize(QSize(100, 128));
    m_pagesList->setUniformItemSizes(true);
    m_pagesList->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_pagesList->setFixedHeight(150);
    m_pagesList->setFrameShape(QFrame::NoFrame);
    m_pagesList->viewport()->setAutoFillBackground(false);
    m_pagesList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    stripRow->addWidget(m_pagesList, 1);
    auto* addPage = new QPushButton(ts::design::symbolIcon(QStringLiteral("plus"), ts::design::brandPrimary(), 28), {});
    addPage->setObjectName(QStringLiteral("addPageButton"));
    // The button has only an icon, so a screen reader needs this name.
    addPage->setAccessibleName(QStringLiteral("Add page"));
    addPage->setToolTip(QStringLiteral("Add page"));
    addPage->setFixedSize(80, 120);
    stripRow->addWidget(addPage);
    rows->addLayout(stripRow);
    connect(addPage, &QPushButton::clicked, this, [this] { openCamera(m_session->hint()); });

    m_reading = new QWidget;
    m_reading->setObjectName(QStringLiteral("readingRow"));
    auto* reading = new QHBoxLayout(m_reading);
    auto* progress = new QProgressBar;
    // A range from 0 to 0 makes Qt show a busy bar without a percentage, as the length of a run is
    // not known.
    progress->setRange(0, 0);
    progress->setMaximumWidth(80);
    reading->addWidget(progress);
    reading->addWidget(captureSecondaryText(QStringLiteral("Reading and understanding…"), TextStyle::body), 1);
    column->addWidget(m_reading);

    // The medication offer.
    m_medication = captureSection(column, QString(), "medicationOffer", &rows);
    m_medicationButton = captureAction(QStringLiteral("pills.fill"), {}, "medicationOfferButton");
    rows->addWidget(m_medicationButton);
    rows->addWidget(
        captureSecondaryText(QStringLiteral("Reads the medicine, dose, how often, course length and refill "
                                            "timing from this scan. You check everything before it's saved."),
                             TextStyle::caption));
    connect(m_medicationButton, &QPushButton::clicked, this, &CaptureView::openMedicationReview);

    // What was found.
    m_found = captureSection(column, QStringLiteral("Tessaly found"), "foundSection", &rows);
    m_kind = new QComboBox;
    m_kind->setObjectName(QStringLiteral("kindPicker"));
    m_kind->setAccessibleName(QStringLiteral("Type"));
    // Each entry carries its kind as data, so choosing and showing a kind does not depend on the
    // entry's position.
    for (const KindLook& look : kKinds)
        m_kind->addItem(ts::design::symbolIcon(QString::fromLatin1(look.symbol), look.tint(), 18),
                        ts::rawValue(look.kind), int(look.kind));
    rows->addWidget(m_kind);
    // activated is sent for the user's choice only. With currentIndexChanged, the
    // setCurrentIndex() in refresh() would also write to the session.
    connect(m_kind, &QComboBox::activated, this,
            [this](int index) { m_session->setKind(CaptureKind(m_kind->itemData(index).toInt())); });
    m_title = field(rows, QStringLiteral("Title"), "titleField", &CaptureExtraction::title);
    m_summary = captureSecondaryText({}, TextStyle::subheadline, "summaryLabel");
    rows->addWidget(m_summary);

    m_expense = captureSection(column, QStringLiteral("Expense"), "expenseSection", &rows);
    field(rows, QStringLiteral("Merchant"), "merchantField", &CaptureExtraction::merchant);
    m_amount = new QLineEdit;
    m_amount->setObjectName(QStringLiteral("amountField"));
    m_amount->setPlaceholderText(QStringLiteral("Amount"));
    m_amount->setAccessibleName(QStringLiteral("Amount"));
    rows->addWidget(m_amount);
    connect(m_amount, &QLineEdit::textEdited, this, [this](const QString& text) {
        bool readable = true;
        const std::optional<double> amount = readCaptureAmount(text, &readable);
        // Unreadable text clears the amount instead of keeping the last good one. Typing "12abc"
        // therefore switches Add Expense off, and no expense of 12 can be added by accident.
        m_session->setAmount(readable ? amount : std::nullopt);
    });
    // refresh() leaves the amount alone while the field has focus, so this call puts it into its
    // shown form when the user leaves: in an English locale "12.5" becomes "12.50", and unreadable
    // text, which stored no amount, is emptied.
    connect(m_amount, &QLineEdit::editingFinished, this, &CaptureView::refresh);
    m_category = new QComboBox;
    m_category->setObjectName(QStringLiteral("categoryPicker"));
    m_category->setAccessibleName(QStringLiteral("Category"));
    // The entries are the raw values of the enum, so the text of a chosen entry is one that
    // addExpense() can turn back into a category.
    for (const auto& c : ts::EnumTable<ExpenseCategory>::cases) m_category->addItem(QString::fromUtf8(c.raw));
    rows->addWidget(m_category);
    connect(m_category, &QComboBox::activated, this, [this](int index) {
        m_session->setText(&CaptureExtraction::expenseCategory, m_category->itemText(index));
    });
    m_addExpense =
        captureAction(QStringLiteral("dollarsign.circle.fill"), QStringLiteral("Add Expense"), "addExpenseButton");
    rows->addWidget(m_addExpense);
    connect(m_addExpense, &QPushButton::clicked, this, &CaptureView::addExpense);

    m_contact = captureSection(column, QStringLiteral("Contact"), "contactSection", &rows);
    field(rows, QStringLiteral("Name"), "nameField", &CaptureExtraction::name);
    field(rows, QStringLiteral("Job title"), "jobTitleField", &CaptureExtraction::jobTitle);
    field(rows, QStringLiteral("Company"), "companyField", &CaptureExtraction::company);
    field(rows, QStringLiteral("Email"), "emailField", &CaptureExtraction::email);
    field(rows, QStringLiteral("Phone"), "phoneField", &CaptureExtraction::phone);
    field(rows, QStringLiteral("Website"), "websiteField", &CaptureExtraction::website);
    m_addContact = captureAction(QStringLiteral("person.crop.circle.badge.plus"), QStringLiteral("Add to Contacts"),
                                 "addContactButton");
    rows->addWidget(m_addContact);
    connect(m_addContact, &QPushButton::clicked, this, &CaptureView::addContact);

    m_tasks = captureSection(column, QString(), "tasksSection", &rows);
    m_tasksModel = new QStandardItemModel(this);
    m_tasksList = new QListView;
    m_tasksList->setObjectName(QStringLiteral("tasksList"));
    m_tasksList->setModel(m_tasksModel);
    m_tasksList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_tasksList->setMaximumHeight(160);
    rows->addWidget(m_tasksList);
    // itemChanged reports changes of text as well as ticks. Only a tick that differs from the
    // session's selection is passed on, because toggleTask() flips the state and a needless call
    // would undo the user's choice.
    connect(m_tasksModel, &QStandardItemModel::itemChanged, this, [this](QStandardItem* item) {
        const bool ticked = item->checkState() == Qt::Checked;
        if (ticked != m_session->selectedTasks().contains(item->text())) m_session->toggleTask(item->text());
    });
    m_addTasks = captureAction(QStringLiteral("checklist"), {}, "addTasksButton");
    rows->addWidget(m_addTasks);
    connect(m_addTasks, &QPushButton::clicked, this, &CaptureView::addTasks);

    m_keep = captureSection(column, QStringLiteral("Keep the original"), "keepSection", &rows);
    auto* savePDF =
        captureAction(QStringLiteral("tray.and.arrow.down"), QStringLiteral("Save PDF to Tessaly"), "savePDFButton");
    savePDF->setShortcut(QKeySequence::Save);
    auto* openPDF = captureAction(QStringLiteral("doc.text.magnifyingglass"), QStringLiteral("Open in ParchlyPDF"),
                                  "openPDFButton");
    m_copyText = captureAction(QStringLiteral("doc.on.doc"), QStringLiteral("Copy Text"), "copyTextButton");
    rows->addWidget(savePDF);
    rows->addWidget(openPDF);
    rows->addWidget(m_copyText);
    // Goes straight to the session: success and failure both come back as a confirmation, which
    // refresh() shows.
    connect(savePDF, &QPushButton::clicked, m_session, &CaptureSession::savePDFToLibrary);
    connect(openPDF, &QPushButton::clicked, this, &CaptureView::openInPDFApp);
    connect(m_copyText, &QPushButton::clicked, m_session, &CaptureSession::copyRecognizedText);

    // Not kept in a member, so refresh() does not touch it and the card stays visible with and
    // without pages.
    auto* handoff = new QGroupBox;
    auto* handoffRows = new QVBoxLayout(handoff);
    handoffRows->addWidget(
        new ParchlyPDFHandoffCard(QStringLiteral("Need to read, annotate, translate, or edit a document in depth?")));
    column->addWidget(handoff);
    // Takes up the spare height, so the few visible sections stay at the top.
    column->addStretch(1);
}

// Draws the whole screen from the session's state and can run any number of times, since it runs
// after each edit. It must not change the session, whose changed() signal would call it again.
void CaptureView::refresh() {
    const CaptureSession& s = *m_session;
    const bool hasPages = !s.pages().isEmpty();
    m_clear->setVisible(hasPages);
    m_refused->setText(s.refusedImages());
    m_refused->setVisible(!s.refusedImages().isEmpty());
    m_empty->setVisible(!hasPages);
    // Without a camera, importing images is still possible, so only the scanning buttons are
    // disabled.
    for (QPushButton* row : m_kindRows) row->setEnabled(m_cameraSupported);
    m_decide->setEnabled(m_cameraSupported);

    m_strip->setVisible(hasPages);
    const qsizetype n = s.pages().size();
    m_strip->setTitle(QString::number(n) + QStringLiteral(" page") + (n == 1 ? QString() : QStringLiteral("s")));
    // Scaling the pages on each keystroke would be slow, so the strip is rebuilt only when the
    // count changes. That is enough because the session only appends pages or clears them all, and
    // clear() signals the empty state before new pages can come.
    if (m_pagesModel->rowCount() != n) {
        m_pagesModel->clear();
        for (qsizetype i = 0; i < n; ++i) {
            // Fits the page into the box without distorting it: 3000 by 4000 becomes 90 by 120,
            // and 2000 by 1000 becomes 90 by 45. The result is a new image, so the frame is not
            // drawn on the page itself.
            QImage thumb = s.pages().at(i).scaled(QSize(90, 120), Qt::KeepAspectRatio, Qt::SmoothTransformation);
            {
                // The inner block ends the painter before the image is turned into a pixmap; an
                // image should not be read while a painter is still active on it.
                QPainter frame(&thumb);
                frame.setPen(ts::design::systemGray());
                // An outline drawn with a one-pixel pen reaches one pixel past the rectangle's
                // width and height, so 90 by 120 is drawn as 89 by 119 to keep the right and
                // bottom edges inside.
                frame.drawRect(thumb.rect().adjusted(0, 0, -1, -1));
            }
            auto* item = new QStandardItem(QIcon(QPixmap::fromImage(thumb)), QString());
            const QString label = QStringLiteral("Captured page ") + QString::number(i + 1);
            // The item has no visible text, so its page number is given to screen readers here and
            // shown as a tool tip below.
            item->setData(label, Qt::AccessibleTextRole);
            item->setToolTip(label);
            m_pagesModel->appendRow(item);
        }
    }
    m_reading->setVisible(hasPages && s.isProcessing());

    // The session keeps the old extraction while it reads again. Testing isProcessing() as well
    // hides the old result until the new one is there.
    const bool result = hasPages && !s.isProcessing() && s.extraction();
    m_medication->setVisible(result && s.offersMedication());
    if (s.medicationAdded())
        m_medicationButton->setText(QStringLiteral("Added: ") + *s.medicationAdded());
    else
        m_medicationButton->setText(QStringLiteral("This looks like a medication — create reminders"));
    // Once a medication was added the button only reports it, so one scan does not create its
    // reminders twice. clear() makes the offer available again.
    m_medicationButton->setEnabled(!s.medicationAdded());

    m_found->setVisible(result);
    m_keep->setVisible(result);
    // An empty record stands in when there is no extraction, so the lines below can read its
    // members without a test; whether something is shown still depends on result.
    const CaptureExtraction e = s.extraction().value_or(CaptureExtraction{});
    m_expense->setVisible(result && e.kind == CaptureKind::receipt);
    m_contact->setVisible(result && e.kind == CaptureKind::businessCard);
    // Depends on the tasks and not on the kind, so a receipt with action items shows this section
    // too.
    m_tasks->setVisible(result && !e.tasks.isEmpty());
    if (result) {
        m_kind->setCurrentIndex(m_kind->findData(int(e.kind)));
        for (const auto& [edit, member] : m_fields) setCaptureText(edit, e.*member);
        m_summary->setText(e.summary);
        m_summary->setVisible(!e.summary.isEmpty());
        // The amount is rewritten in a fixed form, which would get in the way of typing: after the
        // 5 of "50" the field would already read "5.00".
        if (!m_amount->hasFocus())
            setCaptureText(m_amount, e.amount ? CaptureSession::amountText(*e.amount) : QString());
        // A category that is not in the list gives -1, which leaves the box without a choice
        // rather than showing a wrong one.
        m_category->setCurrentIndex(m_category->findText(e.expenseCategory, Qt::MatchExactly | Qt::MatchCaseSensitive));
        m_tasks->setTitle(e.kind == CaptureKind::contract ? QStringLiteral("Obligations & deadlines")
                                                          : QStringLiteral("Action items"));
        refreshTasks();
    }
    m_addExpense->setEnabled(s.canAddExpense());
    m_addContact->setEnabled(s.canAddContact());
    m_addTasks->setText(QStringLiteral("Add ") + QString::number(s.selectedTasks().size()) +
                        QStringLiteral(" to Tasks"));
    m_addTasks->setEnabled(!s.selectedTasks().isEmpty());
    m_copyText->setVisible(!s.recognizedText().isEmpty());
    showConfirmation();
}

// Brings the rows in line with the extraction's tasks and the ticks in line with the session's
// selection. The item's text is the key between the two, so it must stay the exact task text.
void CaptureView::refreshTasks() {
    const QStringList tasks = m_session->extraction() ? m_session->extraction()->tasks : QStringList();
    // Setting texts and ticks below would send itemChanged, and its handler would compare rows
    // that are only half updated and toggle tasks the user never touched.
    const QSignalBlocker block(m_tasksModel);
    // Equal texts are one row: they are one selection.
    QStringList rows;
    for (const QString& task : tasks)
        if (!rows.contains(task)) rows << task;
    // With an equal number of rows the items are kept and just rewritten; otherwise the model is
    // emptied and the loop below creates them anew.
    if (m_tasksModel->rowCount() != rows.size()) m_tasksModel->clear();
    for (int i = 0; i < rows.size(); ++i) {
        QStandardItem* item = m_tasksModel->item(i);
        // item() gives null for a row that does not exist yet, which is the case for each row
        // after the model was emptied.
        if (!item) {
            item = new QStandardItem;
            item->setCheckable(true);
            m_tasksModel->appendRow(item);
        }
        item->setText(rows.at(i));
        item->setCheckState(m_session->selectedTasks().contains(rows.at(i)) ? Qt::Checked : Qt::Unchecked);
    }
    m_tasksList->viewport()->update();
}

// Shows the session's message in one alert at a time. Since refresh() ends here after each change,
// an alert that is already open is given the current text instead of a second one being stacked on
// it.
void CaptureView::showConfirmation() {
    if (!m_session->confirmation()) return;
    if (m_alert) {
        m_alert->setText(*m_session->confirmation());
        return;
    }
    m_alert =
        new QMessageBox(QMessageBox::NoIcon, QStringLiteral("Done"), *m_session->confirmation(), QMessageBox::Ok, this);
    m_alert->setObjectName(QStringLiteral("confirmationAlert"));
    // The message can hold text read from the paper, such as a contact's name, and Qt would
    // otherwise guess whether to show it as rich text.
    m_alert->setTextFormat(Qt::PlainText);
    m_alert->setAttribute(Qt::WA_DeleteOnClose);
    connect(m_alert, &QMessageBox::finished, this, [this] {
        // Let go before dismissConfirmation(), whose changed() signal runs refresh() at once: a
        // message set from here on gets a new alert and not the one that is closing.
        m_alert = nullptr;
        m_session->dismissConfirmation();
    });
    // open() returns at once, unlike exec(), so refresh() is not held up inside a nested event
    // loop.
    m_alert->open();
}

void CaptureView::chooseImages() {
    QStringList paths;
    // A chooser given to the constructor takes the place of the system's dialog.
    if (m_chooser) {
        paths = m_chooser(this);
    } else {
        paths = QFileDialog::getOpenFileNames(this, QStringLiteral("Import Images"), QString(),
                                              QStringLiteral("Images (*.png *.jpg *.jpeg *.heic *.heif *.tif *.tiff "
                                                             "*.webp *.bmp)"));
    }
    // An empty list means the user cancelled. The returned task is not awaited: a QCoro task
    // starts at once and runs on by itself, and its progress arrives through changed().
    if (!paths.isEmpty()) m_session->importImages(paths);
}

void CaptureView::openCamera(std::optional<CaptureKind> hint) {
    // The strip's add-page tile keeps the kind; the picker's rows set it.
    if (m_session->pages().isEmpty()) m_session->setHint(hint);
    // One camera dialog at a time: a second request brings the open one to the front.
    if (m_camera) {
        m_camera->raise();
        return;
    }
    m_camera = new QDialog(this);
    m_camera->setObjectName(QStringLiteral("documentCamera"));
    m_camera->setWindowTitle(QStringLiteral("Scan Pages"));
    m_camera->setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(m_camera);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* view = new ts::DocumentCameraView;
    layout->addWidget(view);
    m_camera->resize(640, 720);
    // The scanned pages are added to those already there, and the reading that follows runs on
    // without being awaited here.
    connect(view, &ts::DocumentCameraView::scanned, this,
            [this](const QList<QImage>& pages) { m_session->addPages(pages); });
    connect(view, &ts::DocumentCameraView::closed, m_camera, &QDialog::close);
    m_camera->open();
}

void CaptureView::openMedicationReview() {
    // Does nothing while a review is open or when no review screen was set.
    if (m_review || !medicationScreens().makeReview) return;
    m_review = new QDialog(this);
    m_review->setObjectName(QStringLiteral("medicationReviewSheet"));
    m_review->setWindowTitle(QStringLiteral("Check & Confirm"));
    m_review->setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(m_review);
    auto* bar = new QHBoxLayout;
    auto* cancel = new QPushButton(QStringLiteral("Cancel"));
    cancel->setObjectName(QStringLiteral("cancelReviewButton"));
    cancel->setShortcut(QKeySequence(Qt::Key_Escape));
    bar->addWidget(cancel);
    bar->addWidget(captureText(QStringLiteral("Check & Confirm"), TextStyle::headline), 1);
    layout->addLayout(bar);
    // The review keeps the callback and may call it when the view or the sheet is already gone, so
    // both are held by guarded pointers and tested separately.
    QPointer<CaptureView> self(this);
    QPointer<QDialog> sheet(m_review);
    QWidget* review = medicationScreens().makeReview(m_session->recognizedText(), [self, sheet](QString summary) {
        // Stores the summary, which turns the offer into a disabled "Added" button, before the
        // sheet is closed.
        if (self) self->m_session->setMedicationAdded(summary);
        if (sheet) sheet->close();
    });
    layout->addWidget(review, 1);
    connect(cancel, &QPushButton::clicked, m_review, &QDialog::close);
    m_review->resize(560, 760);
    m_review->open();
}

// The session writes the expense and this method only records how to take it back and put it in
// again. If the session refused, there is no undo step.
void CaptureView::addExpense() {
    const std::optional<Expense> expense = m_session->addExpense();
    if (!expense) return;
    // Copied into both functions, because an undo may come long after the session's extraction was
    // cleared. Putting back the same record keeps its id, so a further undo finds it again.
    const Expense made = *expense;
    ts::design::recordStoreChange(
        this, QStringLiteral("Add Expense"), *m_session->services().expenses,
        [made](ExpenseTracker& store) { store.deleteExpense(made.id); },
        [made](ExpenseTracker& store) { store.addExpense(made); });
}

void CaptureView::addContact() {
    const std::optional<CRMContact> contact = m_session->addContact();
    if (!contact) return;
    const CRMContact made = *contact;
    ts::design::recordStoreChange(
        this, QStringLiteral("Add Contact"), *m_session->services().crm,
        [made](PersonalCRM& crm) {
            QList<CRMContact> contacts = crm.contacts();
            // Removes just this contact from the list as it is now. Restoring the list from before
            // the add would lose contacts added or edited since.
            contacts.removeIf([&](const CRMContact& c) { return c.id == made.id; });
            crm.setContacts(std::move(contacts));
            crm.save();
        },
        [made](PersonalCRM& crm) {
            QList<CRMContact> contacts = crm.contacts();
            // Goes to the front, where the session put it the first time.
            contacts.prepend(made);
            crm.setContacts(std::move(contacts));
            crm.save();
        });
}

void CaptureView::addTasks() {
    const QList<SecretaryTask> tasks = m_session->addSelectedTasks();
    if (tasks.isEmpty()) return;
    // The whole batch is one undo step: three tasks added together disappear with a single undo
    // and come back with a single redo.
    ts::design::recordStoreChange(
        this, tasks.size() == 1 ? QStringLiteral("Add Task") : QStringLiteral("Add Tasks"),
        *m_session->services().secretary,
        [tasks](SecretaryManager& secretary) {
            for (const SecretaryTask& task : tasks) secretary.deleteTask(task.id);
        },
        [tasks](SecretaryManager& secretary) { secretary.addTasks(tasks); });
}

void CaptureView::openInPDFApp() {
    // Reuses the PDF saved last, if there is one, so opening it does not write another file each
    // time. If none can be written, the method ends without a message.
    const std::optional<QString> path = m_session->pdfForSharing();
    if (!path) return;
    const QString title = m_session->extraction() ? m_session->extraction()->title : QString();
    showExportShareSheet(this, title.isEmpty() ? QStringLiteral("Capture") : title, {QUrl::fromLocalFile(*path)});
}

// ---- the window and the link ----------------------------------------------------------------------------

CaptureView* openCaptureWindow(QWidget* parent) {
    // Shared by all calls, so there is one capture window. It turns null when the closed window is
    // deleted, and the next call then builds a new one with an empty session.
    static QPointer<QDialog> window;
    if (!window) {
        // Attached to the caller's top-level window, not to the widget inside it; without a parent
        // the window stands alone.
        window = new QDialog(parent ? parent->window() : nullptr);
        window->setObjectName(QStringLiteral("CaptureWindow"));
        window->setWindowTitle(QStringLiteral("Capture"));
        window->setAttribute(Qt::WA_DeleteOnClose);
        auto* layout = new QVBoxLayout(window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(new CaptureView);
        window->resize(620, 820);
        // Gives the window an undo stack of its own, next to the view whose add actions record
        // undo steps.
        ts::design::makeUndoStack(window);
        ts::design::closeWithKeys(window);
    }
    // Also runs for a window that already exists, so opening it again brings it to the front with
    // its capture intact.
    window->show();
    window->raise();
    window->activateWindow();
    return window->findChild<CaptureView*>();
}

void registerPaperworkCaptureLink(QWidget* root) {
    // The registered callback can outlive the root widget. The guard is null by then, and
    // openCaptureWindow() takes null as no parent.
    QPointer<QWidget> guard(root);
    ts::app::registerScreenLink(QStringLiteral("paperwork-capture"),
                                [guard](const QUrl&) { openCaptureWindow(guard); });
}
