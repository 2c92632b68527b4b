/*
 * Runs the dialog in which a source is typed in and connected to the hub. Edits go straight into
 * m_draft, and two refreshers derive the widgets from the state: updateForKind() sets the texts
 * that depend on the kind, updateControls() the button, progress bar and error. Connecting hands
 * copies of the draft's fields to runAdd(), whose outcome reaches finish(), which closes the
 * dialog or shows the error and leaves it open for another try. A source that was added but failed
 * its first refresh is kept in m_failedSource, so that a retry or a cancel takes it out of the hub
 * again.
 */
#include "System/Foundation/Errors.h"
#include "Tessaly/Design/Screens/SheetKeys.h"
#include "Tessaly/Sources/Screens/SourceRows.h"
#include "Tessaly/Sources/Screens/SourceScreens.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <utility>

using namespace sources_ui;
using namespace ts::design;

namespace {

// Carries the result of one add attempt as a value: thrown holds the message when the add failed
// with an exception, source holds what the hub returned otherwise. A returned source can still
// carry a lastError, which connectSource() treats as a third case.
struct AddOutcome {
    std::optional<QString> thrown;
    std::optional<DataSource> source;
};

// Turns exceptions into data, so the callback in connectSource() has one value to look at. Name
// and input are taken by value because the coroutine can outlive the caller's arguments; the hub
// is only pointed to and must live until the task ends.
QCoro::Task<AddOutcome> runAdd(SourceHub* hub, SourceKind kind, QString name, QString input) {
    AddOutcome outcome;
    try {
        QCoro::Task<DataSource> adding = hub->add(kind, std::move(name), std::move(input));
        DataSource added = co_await std::move(adding);
        outcome.source = std::move(added);
    } catch (const ts::UserFacingError& e) {
        // Handlers are tried in order, so the message meant for users is taken here before the
        // general handler below can fall back to what().
        outcome.thrown = e.message();
    } catch (const std::exception& e) {
        outcome.thrown = QString::fromUtf8(e.what());
    }
    co_return outcome;
}

}  // namespace

QString AddSourceSheet::placeholder(SourceKind kind) {
    switch (kind) {
    case SourceKind::feed: return QStringLiteral("https://example.com/feed.xml");
    case SourceKind::calendar: return QStringLiteral("webcal://… or https://…/calendar.ics");
    case SourceKind::jobBoard:
        return QStringLiteral("boards.greenhouse.io/example · jobs.lever.co/example · jobs.ashbyhq.com/example");
    case SourceKind::news: return QStringLiteral("Company, topic or person");
    case SourceKind::webPage: return QStringLiteral("https://example.com/careers");
    case SourceKind::appLink: return QStringLiteral("slack:// · https://…");
    }
    // Reached only by a value outside the enumerators above. Without a default label, a compiler
    // that checks switches can point out a newly added kind here and in hint().
    return {};
}

QString AddSourceSheet::hint(SourceKind kind) {
    switch (kind) {
    case SourceKind::feed:
        return QStringLiteral("Most blogs, news sites, podcasts and job sites publish an RSS or Atom feed.");
    case SourceKind::calendar:
        return QStringLiteral(
            "School, team, holiday, waste-collection and work calendars often offer a subscription link.");
    case SourceKind::jobBoard:
        return QStringLiteral(
            "Paste a company's careers link from Greenhouse, Lever or Ashby to see every open role as it's posted.");
    case SourceKind::news: return QStringLiteral("Recent headlines from Google News for your search.");
    case SourceKind::webPage: return QStringLiteral("Checks the page's text on refresh and tells you what changed.");
    case SourceKind::appLink:
        return QStringLiteral("A one-click launcher. Use an app's link (e.g. zoomus://) or any website.");
    }
    return {};
}

AddSourceSheet::AddSourceSheet(SourceHub& hub, AddSourceDraft draft, QSet<SourceKind> kinds, QWidget* parent)
    : QDialog(parent), m_hub(hub), m_draft(std::move(draft)) {
    setObjectName(QStringLiteral("AddSourceSheet"));
    setWindowTitle(QStringLiteral("Connect"));
    resize(520, 380);
    // A QSet has no dependable order, so the offered kinds are picked from this fixed list. The
    // picker is filled from m_kinds, which makes a picker row and an m_kinds index the same
    // number.
    for (SourceKind kind : {SourceKind::feed, SourceKind::calendar, SourceKind::jobBoard, SourceKind::news,
                            SourceKind::webPage, SourceKind::appLink})
        if (kinds.contains(kind)) m_kinds << kind;

    auto* column = new QVBoxLayout(this);
    auto* typeRow = new QHBoxLayout;
    typeRow->addWidget(new QLabel(QStringLiteral("Type")));
    m_picker = new QComboBox;
    m_picker->setObjectName(QStringLiteral("kindPicker"));
    for (SourceKind kind : m_kinds)
        m_picker->addItem(symbolIcon(sourceKindSymbol(kind), systemBlue()), sourceKindTitle(kind),
                          QVariant::fromValue(int(kind)));
    typeRow->addWidget(m_picker, 1);
    column->addLayout(typeRow);
    m_hint = plainTextLabel({}, TextStyle::caption);
    m_hint->setObjectName(QStringLiteral("kindHint"));
    m_hint->setForegroundRole(QPalette::PlaceholderText);
    column->addWidget(m_hint);

    m_header = sectionHeader(QString());
    m_header->setObjectName(QStringLiteral("addressHeader"));
    column->addWidget(m_header);
    m_input = new QPlainTextEdit;
    m_input->setObjectName(QStringLiteral("addressField"));
    m_input->setPlainText(m_draft.input);
    m_input->setTabChangesFocus(true);
    // Room for five lines of text plus 12 pixels for the frame and margins; longer input scrolls.
    m_input->setMaximumHeight(5 * fontMetrics().lineSpacing() + 12);
    column->addWidget(m_input);
    m_name = new QLineEdit(m_draft.name);
    m_name->setObjectName(QStringLiteral("nameField"));
    m_name->setPlaceholderText(QStringLiteral("Name (optional)"));
    column->addWidget(m_name);

    m_errorLabel = plainTextLabel({}, TextStyle::body);
    m_errorLabel->setObjectName(QStringLiteral("errorText"));
    m_errorLabel->setStyleSheet(QStringLiteral("color: %1").arg(systemRed().name()));
    m_errorLabel->hide();
    column->addWidget(m_errorLabel);
    column->addStretch(1);

    auto* buttons = new QHBoxLayout;
    auto* cancel = new QPushButton(QStringLiteral("Cancel"));
    cancel->setObjectName(QStringLiteral("cancelButton"));
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(cancel);
    buttons->addStretch(1);
    m_progress = new QProgressBar;
    m_progress->setObjectName(QStringLiteral("connectingIndicator"));
    // A range from 0 to 0 makes Qt show a busy indicator instead of a percentage, as the length of
    // an add is not known.
    m_progress->setRange(0, 0);
    m_progress->setMaximumWidth(80);
    m_progress->setTextVisible(false);
    buttons->addWidget(m_progress);
    m_connect = new QPushButton(QStringLiteral("Connect"));
    m_connect->setObjectName(QStringLiteral("connectButton"));
    m_connect->setDefault(true);
    connect(m_connect, &QPushButton::clicked, this, &AddSourceSheet::connectSource);
    buttons->addWidget(m_connect);
    column->addLayout(buttons);

    // A draft kind that is not offered gives -1. For example, a news draft with only calendar
    // offered selects row 0, and the draft's kind is changed to calendar so that it agrees with
    // the picker.
    const int index = int(m_kinds.indexOf(m_draft.kind));
    m_picker->setCurrentIndex(std::max(index, 0));
    if (index < 0 && !m_kinds.isEmpty()) m_draft.kind = m_kinds.first();
    // Connected after the initial selection, so the handler answers later changes only; the first
    // texts come from the explicit updateForKind() call below.
    connect(m_picker, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (i >= 0 && i < m_kinds.size()) m_draft.kind = m_kinds[i];
        updateForKind();
    });
    connect(m_input, &QPlainTextEdit::textChanged, this, [this] {
        m_draft.input = m_input->toPlainText();
        updateControls();
    });
    connect(m_name, &QLineEdit::textChanged, this, [this](const QString& t) { m_draft.name = t; });
    updateForKind();
    updateControls();
    // The address is what the user types first; Return connects.
    returnClicks(m_input, m_connect);
    m_input->setFocus();
}

// Cancel, Escape and closing the visible dialog arrive here, so the source left by a failed
// refresh is removed on each of these ways out. accept() does not pass through here.
void AddSourceSheet::reject() {
    removeFailedSource();
    QDialog::reject();
}

// The exchange empties m_failedSource before the hub is called, so a source is removed once at
// most, and calling this with nothing remembered does nothing.
void AddSourceSheet::removeFailedSource() {
    if (const std::optional<QUuid> id = std::exchange(m_failedSource, std::nullopt)) m_hub.remove(*id);
}

void AddSourceSheet::updateForKind() {
    m_hint->setText(hint(m_draft.kind));
    m_header->setText(m_draft.kind == SourceKind::news ? QStringLiteral("Search") : QStringLiteral("Address"));
    m_input->setPlaceholderText(placeholder(m_draft.kind));
}

// Derives the controls from m_draft, m_working and m_error, so it has to be called after any of
// them changes.
void AddSourceSheet::updateControls() {
    // Only spaces and tabs count as blank; a line break is text the store will judge.
    const QString input = m_draft.input;
    // all_of is true for an empty range, so an empty field counts as blank and disables Connect.
    const bool blank = std::all_of(input.begin(), input.end(), [](QChar c) { return c == u' ' || c == u'\t'; });
    m_connect->setEnabled(!blank);
    m_connect->setVisible(!m_working);
    m_progress->setVisible(m_working);
    m_errorLabel->setVisible(m_error.has_value());
    m_errorLabel->setText(QStringLiteral("⚠ ") + m_error.value_or(QString()));
}

void AddSourceSheet::connectSource() {
    // One add runs at a time: m_working stays set until finish() clears it.
    if (m_working || !m_connect->isEnabled()) return;
    // A source whose first refresh failed is tried again as a new one.
    removeFailedSource();
    m_working = true;
    updateControls();
    // The add may finish after the dialog is gone, so the callback goes through a guarded pointer
    // and stops when it is null.
    QPointer<AddSourceSheet> self(this);
    QCoro::connect(runAdd(&m_hub, m_draft.kind, m_draft.name, m_draft.input), this, [self](AddOutcome outcome) {
        if (!self) return;
        if (outcome.thrown) {
            self->finish(outcome.thrown);
        } else if (outcome.source && outcome.source->lastError) {
            // The hub already holds this source although its refresh failed. Keeping the id lets
            // the next attempt or a cancel remove it, where otherwise a retry would leave two.
            self->m_failedSource = outcome.source->id;
            self->finish(QStringLiteral("Connected, but the first refresh failed: ") + *outcome.source->lastError);
        } else {
            self->finish(std::nullopt);
        }
    });
}

// No error means success and closes the dialog. With an error the dialog stays open, and
// updateControls() runs last because it reads both m_error and m_working.
void AddSourceSheet::finish(std::optional<QString> error) {
    if (!error) {
        accept();
        m_working = false;
        return;
    }
    m_error = std::move(error);
    m_working = false;
    updateControls();
}
