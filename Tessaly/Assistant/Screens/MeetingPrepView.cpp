/*
 * Shows one meeting's preparation and follows the model through three states: loading, failed and
 * prepared. The first show starts the load, Try Again starts it again, and each changed signal
 * runs refresh(), which swaps the status page for the scrolling brief or back. The brief is never
 * patched: refresh() throws the old one away and builds a new one from the model's dossier and
 * prep. The constructor borrows its model, while create() builds one over the shared services and
 * makes the dialog its owner.
 */
#include "Tessaly/Assistant/Screens/MeetingPrepView.h"

#include "Tessaly/AI/CorvaneAIClient.h"
#include "Tessaly/Agents/PersonalCRM.h"
#include "Tessaly/Assistant/MeetingPrep.h"
#include "Tessaly/Assistant/Screens/AISettingsOffer.h"
#include "Tessaly/Career/CareerManager.h"
#include "Tessaly/Career/Screens/GeneratedTextActions.h"
#include "Tessaly/Connections/ConnectionsHub.h"
#include "Tessaly/Design/Screens/DesignWidgets.h"
#include "Tessaly/Meetings/MeetingRecordStore.h"
#include "Tessaly/Secretary/SecretaryManager.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QVBoxLayout>

using namespace ts::design;

namespace {

// Recolours the label it is given and returns that same label, so it can wrap the call that
// creates one.
QLabel* secondary(QLabel* label) {
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, secondaryLabel(p));
    label->setPalette(p);
    return label;
}

// A symbol before a text, the symbol in its tint.
QWidget* labelRow(const QString& symbol, const QColor& tint, const QString& value, TextStyle style) {
    // The symbol is aligned to the top so that it stays beside the first line of a longer text;
    // the text takes the remaining width.
    auto* row = new QWidget;
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 1, 0, 1);
    line->setSpacing(8);
    auto* icon = new SymbolLabel(symbol);
    icon->setPointSize(15);
    icon->setColor(tint);
    line->addWidget(icon, 0, Qt::AlignTop);
    line->addWidget(plainTextLabel(value, style), 1);
    return row;
}

// Appends to a layout it does not own. That layout must already be set on a widget, because
// bullets() takes the palette from column->parentWidget().
struct BriefList {
    QVBoxLayout* column;
    void section(const QString& title) {
        auto* header = secondary(plainTextLabel(title.toUpper(), TextStyle::caption, QFont::DemiBold));
        header->setObjectName(QStringLiteral("sectionHeader"));
        // The label shows the title in capitals, so the original is kept as a property:
        // "Objective" is displayed as "OBJECTIVE", and sectionTitles() still returns "Objective".
        header->setProperty("sectionTitle", title);
        // The gap separates a section from what precedes it. Whichever section comes first finds
        // an empty column and starts at the top without one.
        if (column->count() > 0) column->addSpacing(12);
        column->addWidget(header);
    }
    // An empty list adds no rows, and a header added before it stays, so the caller decides
    // whether to leave the section out.
    void bullets(const QStringList& items, const QString& symbol, const QString& tint) {
        for (const QString& item : items)
            column->addWidget(
                labelRow(symbol, namedColor(tint, column->parentWidget()->palette()), item, TextStyle::body));
    }
};

}  // namespace

MeetingPrepView::MeetingPrepView(MeetingPrepModel& model, QWidget* parent) : QDialog(parent), m_model(model) {
    setObjectName(QStringLiteral("MeetingPrepView"));
    setWindowTitle(model.meeting().title);
    resize(560, 700);
    auto* column = new QVBoxLayout(this);

    // One page serves both loading and failure; refresh() chooses which of its parts are visible,
    // and the stretches at both ends keep them centred.
    m_status = new QWidget;
    auto* status = new QVBoxLayout(m_status);
    status->addStretch();
    m_progress = new QProgressBar;
    // A range of 0 to 0 turns the bar into a busy indicator, as no progress figure is available.
    m_progress->setRange(0, 0);
    m_progress->setTextVisible(false);
    m_progress->setMaximumWidth(160);
    status->addWidget(m_progress, 0, Qt::AlignHCenter);
    auto* failure = new SymbolLabel(QStringLiteral("exclamationmark.triangle"));
    failure->setPointSize(40);
    failure->setColor(secondaryLabel(palette()));
    // The member is a plain QWidget pointer, enough for refresh() to show or hide it; size and
    // colour are set through the typed local pointer.
    m_failureSymbol = failure;
    status->addWidget(failure, 0, Qt::AlignHCenter);
    m_statusTitle = plainTextLabel(QString(), TextStyle::title3, QFont::Bold);
    m_statusTitle->setObjectName(QStringLiteral("statusTitle"));
    m_statusTitle->setAlignment(Qt::AlignCenter);
    m_statusText = secondary(plainTextLabel(QString(), TextStyle::subheadline));
    m_statusText->setObjectName(QStringLiteral("statusText"));
    m_statusText->setAlignment(Qt::AlignCenter);
    m_tryAgain = new QPushButton(QStringLiteral("Try Again"));
    m_tryAgain->setObjectName(QStringLiteral("tryAgain"));
    connect(m_tryAgain, &QPushButton::clicked, this, &MeetingPrepView::load);
    status->addWidget(m_statusTitle);
    status->addWidget(m_statusText);
    status->addWidget(m_tryAgain, 0, Qt::AlignHCenter);
    m_openSettings = openAISettingsButton(this);
    status->addWidget(m_openSettings, 0, Qt::AlignHCenter);
    status->addStretch();
    column->addWidget(m_status, 1);

    m_scroll = new QScrollArea;
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    // The status page and the scroll area have the same stretch, but refresh() shows at most one
    // of them, and that one takes the height.
    column->addWidget(m_scroll, 1);

    auto* done = new QPushButton(QStringLiteral("Done"));
    done->setObjectName(QStringLiteral("done"));
    // Push buttons in a dialog are auto-default, so Enter could otherwise close the dialog through
    // this one.
    done->setAutoDefault(false);
    connect(done, &QPushButton::clicked, this, &QDialog::accept);
    column->addWidget(done, 0, Qt::AlignRight);

    auto* copy = new QShortcut(QKeySequence::Copy, this);
    connect(copy, &QShortcut::activated, this, [this] { m_model.copyBrief(); });

    connect(&model, &MeetingPrepModel::changed, this, &MeetingPrepView::refresh);
    refresh();
}

// The model is made first because the constructor needs a reference to it, and is given its parent
// afterwards. Deleting the dialog then deletes the model; the dialog itself belongs to the parent
// or, without one, to the caller.
MeetingPrepView* MeetingPrepView::create(const Meeting& meeting, QWidget* parent) {
    auto* model = new MeetingPrepModel(
        meeting, CorvaneAIClient::shared(),
        MeetingPrepSources::of(SecretaryManager::shared(), &CareerManager::shared(), &PersonalCRM::shared(),
                               &MeetingRecordStore::shared(), &ConnectionsHub::shared()));
    auto* view = new MeetingPrepView(*model, parent);
    model->setParent(view);
    return view;
}

void MeetingPrepView::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // A dialog gets a show event each time it is shown, not just the first time. The flag is set
    // before load() so that later events do not fetch the brief again.
    if (m_started) return;
    m_started = true;
    load();
}

// Starts the model's coroutine and returns at once. The continuation is empty because refresh()
// picks up the result from the changed signal. Try Again comes here directly, past the m_started
// test.
void MeetingPrepView::load() {
    QCoro::connect(m_model.load(), this, [] {});
}

QStringList MeetingPrepView::sectionTitles() const {
    QStringList titles;
    // isHidden() is true only for a widget that was itself hidden, so the titles can be read even
    // before the dialog is on screen; isVisible() would be false then.
    if (!m_brief || m_scroll->isHidden()) return titles;
    // The headers become children of m_brief in the order they are added, and findChildren()
    // returns them in that order.
    for (const QLabel* header : m_brief->findChildren<QLabel*>(QStringLiteral("sectionHeader")))
        titles.append(header->property("sectionTitle").toString());
    return titles;
}

void MeetingPrepView::clearBrief() {
    // takeWidget() passes ownership back, so the old brief has to be deleted here. Deletion is
    // deferred because the Delete button that led to this refresh may sit inside that brief, with
    // its handler still running.
    if (QWidget* old = m_scroll->takeWidget()) old->deleteLater();
    m_brief = nullptr;
}

// At most one of the three flags is true. Loading wins over an old prep, and a prep wins over an
// error. With none of them, as before the first load, both the status page and the brief are
// hidden.
void MeetingPrepView::refresh() {
    const bool loading = m_model.isLoading();
    const bool prepared = !loading && m_model.prep();
    const bool failed = !loading && !prepared && m_model.error();
    m_status->setVisible(loading || failed);
    m_progress->setVisible(loading);
    m_failureSymbol->setVisible(failed);
    m_tryAgain->setVisible(failed);
    m_openSettings->setVisible(failed && m_model.errorNeedsAISettings());
    if (loading) {
        m_statusTitle->setText(QStringLiteral("Preparing you…"));
        m_statusText->setText(m_model.meeting().title);
    } else if (failed) {
        m_statusTitle->setText(QStringLiteral("Couldn't Prepare Meeting"));
        // Safe to dereference because failed is true only when an error is set.
        m_statusText->setText(*m_model.error());
    }
    // Runs in every state, so an earlier brief does not linger behind a new load or a failure.
    clearBrief();
    m_scroll->setVisible(prepared);
    if (!prepared) return;

    // These references point into the model and serve only while the brief is built; the button
    // handlers below go through m_model instead.
    const AIMeetingPrep& prep = *m_model.prep();
    const MeetingDossier& dossier = m_model.dossier();
    m_brief = new QWidget;
    m_brief->setObjectName(QStringLiteral("briefList"));
    // The layout is set on m_brief before anything is added, which BriefList relies on for its
    // palette and sectionTitles() for its order.
    auto* rows = new QVBoxLayout(m_brief);
    rows->setContentsMargins(16, 8, 16, 16);
    rows->setSpacing(4);
    BriefList list{rows};

    // What is known about the meeting comes before the generated brief, and each of these sections
    // appears only when its part of the dossier calls for it.
    if (meeting_prep::showsAttendees(dossier)) {
        list.section(QStringLiteral("Who's Coming"));
        for (const MeetingDossier::Attendee& attendee : dossier.attendees) {
            auto* row = new QWidget;
            row->setObjectName(QStringLiteral("attendee"));
            auto* lines = new QVBoxLayout(row);
            lines->setContentsMargins(0, 2, 0, 2);
            lines->setSpacing(2);
            // A matched person's name takes precedence over the name in the attendee entry, and
            // only a match brings a detail line, reckoned from the model's clock.
            lines->addWidget(plainTextLabel(attendee.person ? attendee.person->name : attendee.name,
                                            TextStyle::subheadline, QFont::Medium));
            if (attendee.person) {
                auto* detail = secondary(
                    plainTextLabel(meeting_prep::detailLine(*attendee.person, m_model.now()), TextStyle::caption));
                detail->setObjectName(QStringLiteral("attendeeDetail"));
                lines->addWidget(detail);
            }
            rows->addWidget(row);
        }
    }
    if (!dossier.recentEmails.isEmpty()) {
        list.section(QStringLiteral("Recent Emails"));
        for (const EmailMessage& message : dossier.recentEmails)
            rows->addWidget(labelRow(QStringLiteral("envelope"), brandPrimary(), meeting_prep::emailLine(message),
                                     TextStyle::caption));
    }
    // Decisions come before action items, each with its own symbol. The header appears even if
    // both lists are empty.
    if (dossier.lastTime) {
        list.section(meeting_prep::lastTimeHeader(*dossier.lastTime));
        for (const QString& decision : dossier.lastTime->decisions)
            rows->addWidget(labelRow(QStringLiteral("checkmark.seal"), brandPrimary(), decision, TextStyle::caption));
        for (const QString& item : dossier.lastTime->actionItems)
            rows->addWidget(labelRow(QStringLiteral("arrow.right.circle"), brandPrimary(), item, TextStyle::caption));
    }
    if (!dossier.openTasks.isEmpty()) {
        list.section(QStringLiteral("Open Tasks"));
        for (const SecretaryTask& task : dossier.openTasks)
            rows->addWidget(labelRow(QStringLiteral("circle"), brandPrimary(), task.title, TextStyle::caption));
    }

    // Objective, Context, Talking Points and Questions keep their headers even when empty; Risks
    // is left out if there are none.
    list.section(QStringLiteral("Objective"));
    rows->addWidget(plainTextLabel(prep.objective, TextStyle::body));
    list.section(QStringLiteral("Context"));
    list.bullets(prep.context, QStringLiteral("info.circle.fill"), QStringLiteral("blue"));
    list.section(QStringLiteral("Talking Points"));
    list.bullets(prep.talkingPoints, QStringLiteral("quote.bubble.fill"), QStringLiteral("indigo"));
    list.section(QStringLiteral("Questions"));
    list.bullets(prep.questions, QStringLiteral("questionmark.bubble.fill"), QStringLiteral("purple"));
    if (!prep.risks.isEmpty()) {
        list.section(QStringLiteral("Risks"));
        list.bullets(prep.risks, QStringLiteral("exclamationmark.shield.fill"), QStringLiteral("orange"));
    }

    rows->addSpacing(16);
    auto* copy =
        new QPushButton(symbolIcon(QStringLiteral("doc.on.doc"), brandPrimary(), 16), QStringLiteral("Copy Brief"));
    copy->setObjectName(QStringLiteral("copyBrief"));
    copy->setAutoDefault(false);
    // Shows the copy shortcut in the platform's own notation, for example Ctrl+C on Windows.
    copy->setToolTip(QKeySequence(QKeySequence::Copy).toString(QKeySequence::NativeText));
    connect(copy, &QPushButton::clicked, this, [this] { m_model.copyBrief(); });
    rows->addWidget(copy, 0, Qt::AlignLeft);
    // The text is produced now and handed to the bar, which stays in step with the prep because a
    // change rebuilds both.
    rows->addWidget(new GeneratedTextActions(prep.plainText(),
                                             QStringLiteral("Meeting Prep — ") + m_model.meeting().title,
                                             [this] { m_model.deletePrep(); }));
    rows->addStretch();
    // The scroll area owns the brief from here until clearBrief() takes it back.
    m_scroll->setWidget(m_brief);
}

#include "moc_MeetingPrepView.cpp"
