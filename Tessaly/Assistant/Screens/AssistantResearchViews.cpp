/*
 * Lets the user choose a search provider and its keys, ask a research question and read the cited
 * answer. The settings dialog, the chat's dialog and the page share one WebSearchSettings by
 * reference, so an edit made in the settings dialog is there for its opener when exec() returns.
 * The chat's dialog keeps the question and domain itself and passes both to a callback. The page
 * writes them into AIResearchModel instead, starts the research there and redraws from the model
 * in refresh(), which runs on its changed signal and on each edit of the question.
 */
#include "Tessaly/Assistant/Screens/AssistantResearchViews.h"

#include "Tessaly/Assistant/AssistantResearch.h"
#include "Tessaly/Assistant/AssistantScreenModels.h"
#include "Tessaly/Assistant/WebResearch.h"
#include "Tessaly/Design/Screens/DesignWidgets.h"
#include "Tessaly/Design/Screens/ShareDialog.h"
#include "Tessaly/Platform/ConfidentialExport.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDesktopServices>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

using namespace ts::design;
namespace ui = assistant::ui;

namespace {

// Plain text format shows characters such as "<" literally, which matters for the error message
// that the research page puts in one of these labels. Pass false for secondary to leave the
// palette alone when the caller sets a colour of its own.
QLabel* caption(const QString& text, bool secondary = true) {
    auto* l = new QLabel(text);
    l->setTextFormat(Qt::PlainText);
    l->setWordWrap(true);
    l->setFont(textStyleFont(TextStyle::caption));
    if (secondary) {
        QPalette p = l->palette();
        p.setColor(QPalette::WindowText, secondaryLabel(p));
        l->setPalette(p);
    }
    return l;
}

QLabel* heading(const QString& text) {
    auto* l = new QLabel(text);
    l->setFont(textStyleFont(TextStyle::subheadline, QFont::Bold));
    return l;
}

// The field can take between two and five lines of text plus 14 pixels: with a line spacing of 18
// that is 50 to 104 pixels, and longer questions scroll. The font is measured once, here, so a
// font set later would not move these limits. Tab goes to the next control instead of typing a tab
// character.
QPlainTextEdit* questionEditor(const QString& placeholder) {
    auto* field = new QPlainTextEdit;
    field->setObjectName(QStringLiteral("researchQuestion"));
    field->setPlaceholderText(placeholder);
    field->setTabChangesFocus(true);
    const int line = field->fontMetrics().lineSpacing();
    field->setMinimumHeight(2 * line + 14);
    field->setMaximumHeight(5 * line + 14);
    return field;
}

}  // namespace

// ---- search settings -------------------------------------------------------------------

WebSearchSettingsView::WebSearchSettingsView(WebSearchSettings& settings, QWidget* parent)
    : QDialog(parent), m_settings(settings) {
    // The settings are held by reference and must outlive the dialog.
    setObjectName(QStringLiteral("WebSearchSettingsView"));
    setWindowTitle(QStringLiteral("Search Settings"));
    auto* column = new QVBoxLayout(this);
    column->addWidget(heading(QStringLiteral("Search provider")));
    m_provider = new QComboBox;
    m_provider->setObjectName(QStringLiteral("provider"));
    // Filling an empty combo box moves its current index from -1 to 0, so the items are added, and
    // the stored provider selected, before the change handler is connected. Otherwise building the
    // dialog would already call setProvider().
    for (WebSearchProvider p : ts::allCases<WebSearchProvider>())
        m_provider->addItem(ts::displayText(p), QVariant::fromValue(static_cast<int>(p)));
    // The enum's number is used as the row number here and in the handler below. This holds while
    // allCases() lists the providers in the order of their values, starting at 0 with no gaps; the
    // number stored with each item is not read here.
    m_provider->setCurrentIndex(static_cast<int>(settings.provider()));
    // A new choice goes into the settings at once, without waiting for Save keys, because
    // refresh() asks the settings which key fields this provider needs.
    connect(m_provider, &QComboBox::currentIndexChanged, this, [this](int index) {
        m_settings.setProvider(static_cast<WebSearchProvider>(index));
        refresh();
    });
    auto* providerRow = new QFormLayout;
    providerRow->addRow(QStringLiteral("Provider"), m_provider);
    column->addLayout(providerRow);
    m_hint = caption(QStringLiteral("Store your API key securely below. Keys are saved in the keychain."));
    column->addWidget(m_hint);

    // The key rows share one container, so refresh() can hide the whole form, including the "API
    // key" label that the form layout makes and that has no pointer here.
    m_keys = new QWidget;
    auto* keys = new QFormLayout(m_keys);
    keys->setContentsMargins(0, 8, 0, 0);
    m_apiKey = new QLineEdit(settings.apiKeyInput);
    m_apiKey->setObjectName(QStringLiteral("apiKey"));
    m_apiKey->setEchoMode(QLineEdit::Password);
    keys->addRow(QStringLiteral("API key"), m_apiKey);
    m_cx = new QLineEdit(settings.googleCXInput);
    m_cx->setObjectName(QStringLiteral("googleCX"));
    // This label and the NewsAPI one are kept as members because hiding a field in a form layout
    // does not hide a label made for it; refresh() must switch both.
    m_cxLabel = new QLabel(QStringLiteral("Search engine ID (cx)"));
    keys->addRow(m_cxLabel, m_cx);
    m_newsKey = new QLineEdit(settings.newsAPIKeyInput);
    m_newsKey->setObjectName(QStringLiteral("newsKey"));
    m_newsKey->setEchoMode(QLineEdit::Password);
    m_newsLabel = new QLabel(QStringLiteral("NewsAPI key"));
    keys->addRow(m_newsLabel, m_newsKey);
    column->addWidget(m_keys);
    // saveKeys() takes no arguments, so the typed text has to be in the settings before it runs;
    // these handlers copy it there at each keystroke. textEdited reports the user's typing and not
    // setText(), so a value set by code does not reach the settings this way.
    connect(m_apiKey, &QLineEdit::textEdited, this, [this](const QString& t) { m_settings.apiKeyInput = t; });
    connect(m_cx, &QLineEdit::textEdited, this, [this](const QString& t) { m_settings.googleCXInput = t; });
    connect(m_newsKey, &QLineEdit::textEdited, this, [this](const QString& t) { m_settings.newsAPIKeyInput = t; });

    column->addWidget(heading(QStringLiteral("Free academic sources")));
    column->addWidget(caption(QStringLiteral("arXiv and OpenAlex do not require an API key.")));
    column->addStretch();
    auto* buttons = new QHBoxLayout;
    auto* cancel = new QPushButton(QStringLiteral("Cancel"));
    cancel->setObjectName(QStringLiteral("cancel"));
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    m_save = new QPushButton(QStringLiteral("Save keys"));
    m_save->setObjectName(QStringLiteral("saveKeys"));
    // As the default button it also answers Enter pressed in one of the line edits.
    m_save->setDefault(true);
    connect(m_save, &QPushButton::clicked, this, [this] {
        m_settings.saveKeys();
        accept();
    });
    buttons->addWidget(cancel);
    buttons->addStretch();
    buttons->addWidget(m_save);
    column->addLayout(buttons);
    // Comes last because refresh() touches widgets created throughout the constructor.
    refresh();
}

// Shows the fields that the current provider needs. The cx and news rows lie inside m_keys, so
// they appear only if fields.apiKey is set too: with apiKey false and googleCX true, nothing of
// the form is seen. The widgets must already be in their layouts, since setVisible(true) on a
// widget without a parent opens it as a window.
void WebSearchSettingsView::refresh() {
    const ui::KeyFields fields = ui::keyFields(m_settings.provider());
    m_hint->setVisible(fields.apiKey);
    m_keys->setVisible(fields.apiKey);
    m_cx->setVisible(fields.googleCX);
    m_cxLabel->setVisible(fields.googleCX);
    m_newsKey->setVisible(fields.newsKey);
    m_newsLabel->setVisible(fields.newsKey);
}

// ---- domain picker ----------------------------------------------------------------------

QWidget* researchDomainPicker(ResearchDomain initial, std::function<void(ResearchDomain)> changed) {
    // The caller takes ownership of the returned widget, normally by adding it to a layout. The
    // callback must not be empty, as it is called without a test.
    auto* box = new QWidget;
    box->setObjectName(QStringLiteral("domainPicker"));
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(new QLabel(QStringLiteral("Sources  ")));
    // A button group is exclusive by default, so checking one domain unchecks the one before. The
    // box owns the group, and the group leaves the buttons to the box.
    auto* group = new QButtonGroup(box);
    for (ResearchDomain d : ts::allCases<ResearchDomain>()) {
        auto* b = new QToolButton;
        b->setObjectName(QStringLiteral("domain_") + ts::rawValue(d));
        b->setText(ui::domainLabel(d));
        b->setCheckable(true);
        b->setChecked(d == initial);
        // The domain's number serves as the button id and is cast back to a ResearchDomain in the
        // click handler.
        group->addButton(b, static_cast<int>(d));
        row->addWidget(b);
    }
    // idClicked follows clicks and not setChecked(), so the initial selection is not reported. A
    // click on the button already checked is reported again, so the callback should bear repeated
    // values.
    QObject::connect(group, &QButtonGroup::idClicked, box,
                     [changed = std::move(changed)](int id) { changed(static_cast<ResearchDomain>(id)); });
    row->addStretch();
    return box;
}

// ---- research sheet -------------------------------------------------------------------------

AssistantResearchSheet::AssistantResearchSheet(WebSearchSettings& settings, SearchCallback onSearch, QWidget* parent)
    : QDialog(parent), m_settings(settings), m_onSearch(std::move(onSearch)) {
    setObjectName(QStringLiteral("AssistantResearchSheet"));
    setWindowTitle(QStringLiteral("Web Research"));
    resize(480, 360);
    auto* column = new QVBoxLayout(this);
    column->addWidget(heading(QStringLiteral("Question")));
    m_question = questionEditor(QStringLiteral("What do you want to research?"));
    column->addWidget(m_question);
    // m_domain has its initial value from the class before this body runs, so the picker starts on
    // general. The lambda may hold this because the picker is a child of the sheet.
    column->addWidget(researchDomainPicker(m_domain, [this](ResearchDomain d) { m_domain = d; }));
    m_research = new QPushButton(symbolIcon(QStringLiteral("magnifyingglass"), brandPrimary(), 16),
                                 QStringLiteral("Research and Answer in Chat"));
    m_research->setObjectName(QStringLiteral("researchInChat"));
    m_research->setDefault(true);
    connect(m_research, &QPushButton::clicked, this, [this] {
        // Repeats the test that enables the button, so a question of spaces alone neither reaches
        // the callback nor closes the sheet.
        if (m_question->toPlainText().trimmed().isEmpty()) return;
        // The text is trimmed for the test only: " tea " is handed over with its spaces. The
        // callback runs while the sheet is still open, and the sheet is accepted even when no
        // callback was given.
        if (m_onSearch) m_onSearch(m_question->toPlainText(), m_domain);
        accept();
    });
    auto* settingsButton =
        new QPushButton(symbolIcon(QStringLiteral("gearshape"), brandPrimary(), 16), QStringLiteral("Search Settings"));
    settingsButton->setObjectName(QStringLiteral("searchSettings"));
    connect(settingsButton, &QPushButton::clicked, this, [this] {
        WebSearchSettingsView view(m_settings, this);
        view.exec();
    });
    column->addWidget(m_research);
    column->addWidget(settingsButton);
    column->addWidget(caption(QStringLiteral(
        "Searches the web with your search provider, reads the top pages and answers with numbered citations.")));
    auto* cancel = new QPushButton(QStringLiteral("Cancel"));
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    column->addWidget(cancel, 0, Qt::AlignLeft);
    // Tested on each edit: "a" enables the button, three spaces disable it again. The direct call
    // sets the first state, since an untouched field sends no textChanged.
    const auto update = [this] { m_research->setEnabled(!m_question->toPlainText().trimmed().isEmpty()); };
    connect(m_question, &QPlainTextEdit::textChanged, this, update);
    update();
}

// ---- research page ------------------------------------------------------------------------------

AIResearchView::AIResearchView(AIResearchModel& model, WebSearchSettings& settings, QWidget* parent)
    : QWidget(parent), m_model(model), m_settings(settings) {
    // Both the model and the settings are borrowed and must outlive the page.
    setObjectName(QStringLiteral("AIResearchView"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    // Makes the page follow the width of the scroll area, so long answers and source titles wrap
    // instead of running off to the side.
    scroll->setWidgetResizable(true);
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(20, 12, 20, 12);
    column->setSpacing(10);
    auto* top = new QHBoxLayout;
    auto* back =
        new QPushButton(symbolIcon(QStringLiteral("chevron.left"), brandPrimary(), 16), QStringLiteral("Tools"));
    back->setFlat(true);
    connect(back, &QPushButton::clicked, this, &AIResearchView::backRequested);
    top->addWidget(back);
    top->addStretch();
    auto* title = new QLabel(QStringLiteral("Web Research"));
    title->setFont(textStyleFont(TextStyle::headline));
    top->addWidget(title);
    top->addStretch();
    auto* gear = new QToolButton;
    gear->setObjectName(QStringLiteral("searchSettings"));
    gear->setIcon(symbolIcon(QStringLiteral("gearshape"), brandPrimary(), 20));
    gear->setAutoRaise(true);
    gear->setAccessibleName(QStringLiteral("Search settings"));
    gear->setToolTip(QStringLiteral("Search settings"));
    connect(gear, &QToolButton::clicked, this, [this] {
        WebSearchSettingsView view(m_settings, this);
        view.exec();
    });
    top->addWidget(gear);
    column->addLayout(top);

    column->addWidget(heading(QStringLiteral("Question")));
    m_question = questionEditor(QStringLiteral("What do you want to find out?"));
    // Assigning the query sends no signal, so refresh() is called directly to have canResearch()
    // judged again. refresh() never writes to the question field, so this cannot loop or move the
    // cursor.
    connect(m_question, &QPlainTextEdit::textChanged, this, [this] {
        m_model.query = m_question->toPlainText();
        refresh();
    });
    column->addWidget(m_question);
    // Starts from the domain the model already holds, unlike the sheet, which begins with its own
    // default.
    column->addWidget(researchDomainPicker(model.domain, [this](ResearchDomain d) { m_model.domain = d; }));
    m_research = new QPushButton;
    m_research->setObjectName(QStringLiteral("research"));
    // The continuation is empty because the outcome arrives through the model's changed signal.
    // Passing this as the context ties the continuation to the life of the page.
    connect(m_research, &QPushButton::clicked, this, [this] { QCoro::connect(m_model.research(), this, [] {}); });
    column->addWidget(m_research);
    // Made without the secondary colour because the block below paints it orange.
    m_error = caption(QString(), false);
    m_error->setObjectName(QStringLiteral("researchError"));
    {
        QPalette p = m_error->palette();
        p.setColor(QPalette::WindowText, systemOrange());
        m_error->setPalette(p);
    }
    column->addWidget(m_error);

    m_answerBox = new QWidget;
    auto* answer = new QVBoxLayout(m_answerBox);
    answer->setContentsMargins(0, 0, 0, 0);
    answer->addWidget(heading(QStringLiteral("Answer")));
    m_answer = new QLabel;
    m_answer->setObjectName(QStringLiteral("answer"));
    m_answer->setWordWrap(true);
    m_answer->setTextFormat(Qt::RichText);
    m_answer->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::LinksAccessibleByMouse);
    // With external links on, QLabel would open them itself and send no linkActivated. Off, each
    // click passes through the handler below, which opens only what isOpenableLink() accepts.
    m_answer->setOpenExternalLinks(false);
    connect(m_answer, &QLabel::linkActivated, this, [](const QString& link) {
        if (ui::isOpenableLink(QUrl(link))) QDesktopServices::openUrl(QUrl(link));
    });
    answer->addWidget(m_answer);
    auto* actions = new QHBoxLayout;
    auto* chat = new QPushButton(symbolIcon(QStringLiteral("bubble.left.and.text.bubble.right"), brandPrimary(), 16),
                                 QStringLiteral("Continue in Chat"));
    chat->setObjectName(QStringLiteral("continueInChat"));
    connect(chat, &QPushButton::clicked, this, [this] { m_model.continueInChat(); });
    auto* share =
        new QPushButton(symbolIcon(QStringLiteral("square.and.arrow.up"), brandPrimary(), 16), QStringLiteral("Share"));
    connect(share, &QPushButton::clicked, this, [this] {
        // Query and answer are read at the click. The answer is shared as the model's Markdown
        // with the export footer added, not as the HTML shown in the label.
        ShareDialog dialog(
            ShareContent{
                QStringLiteral("Research: ") + m_model.query.trimmed(), appendExportFooter(m_model.answer()), {}},
            this);
        dialog.exec();
    });
    actions->addWidget(chat);
    actions->addWidget(share);
    actions->addStretch();
    answer->addLayout(actions);
    column->addWidget(m_answerBox);

    m_sourcesBox = new QWidget;
    // Kept as a member because refresh() empties and refills this layout, while the box around it
    // stays.
    m_sourceRows = new QVBoxLayout(m_sourcesBox);
    m_sourceRows->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_sourcesBox);
    column->addStretch();
    scroll->setWidget(page);
    outer->addWidget(scroll);
    connect(&model, &AIResearchModel::changed, this, &AIResearchView::refresh);
    refresh();
}

// Brings the whole page in line with the model. It also runs at each keystroke in the question, so
// it should stay cheap and must not change the model.
void AIResearchView::refresh() {
    const bool busy = m_model.isResearching();
    m_research->setText(busy ? QStringLiteral("Researching…") : QStringLiteral("Research and Answer"));
    m_research->setIcon(symbolIcon(QStringLiteral("magnifyingglass"), brandPrimary(), 16));
    m_research->setEnabled(m_model.canResearch());
    m_error->setVisible(m_model.errorMessage().has_value());
    // The message is optional and is dereferenced only when present; otherwise the hidden label is
    // emptied, leaving no old error behind.
    m_error->setText(m_model.errorMessage() ? QStringLiteral("⚠ ") + *m_model.errorMessage() : QString());
    m_answerBox->setVisible(!m_model.answer().isEmpty());
    // The HTML cannot refer to the palette, so the accent and card colours are passed as names of
    // the form "#rrggbb", read afresh at each refresh.
    m_answer->setText(ui::markdownHtml(m_model.answer(), brandPrimary().name(), cardBackground(palette()).name()));

    // Clearing comes before the early return so that old rows also go when the list becomes empty.
    // After a result with three sources, for instance, an empty list removes the heading and all
    // three rows and hides the box.
    ts::design::clearLayout(m_sourceRows);
    m_sourcesBox->setVisible(!m_model.sources().isEmpty());
    if (m_model.sources().isEmpty()) return;
    m_sourceRows->addWidget(heading(QStringLiteral("Sources")));
    int n = 0;
    for (const ResearchSource& s : m_model.sources()) {
        auto* row = new QLabel;
        // Needed for the link and the small second line. Title and host are therefore escaped: a
        // title such as "A < B" would otherwise be read as markup.
        row->setTextFormat(Qt::RichText);
        row->setWordWrap(true);
        // A source whose address is not openable gets an empty link target but stays in the list,
        // so the sources after it keep their numbers.
        const QString href = ui::isOpenableLink(s.url) ? s.url.toString(QUrl::FullyEncoded) : QString();
        row->setText(QStringLiteral("<a style=\"text-decoration:none\" href=\"%1\"><b>[%2] %3</b></a><br/>"
                                    "<span style=\"font-size:small\">%4</span>")
                         .arg(href.toHtmlEscaped())
                         .arg(++n)
                         .arg(s.title.toHtmlEscaped(), ui::sourceHost(s.url).toHtmlEscaped()));
        // The row is its own context, so the connection ends when the row is deleted.
        connect(row, &QLabel::linkActivated, row, [](const QString& link) {
            if (ui::isOpenableLink(QUrl(link))) QDesktopServices::openUrl(QUrl(link));
        });
        m_sourceRows->addWidget(row);
    }
}

#include "moc_AssistantResearchViews.cpp"
