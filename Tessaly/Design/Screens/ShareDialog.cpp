/*
 * Shows shared text or file names in a dialog and offers to copy them, save a copy or start an
 * e-mail. The constructor moves the content into the dialog and builds the widgets, and each
 * button then works from that stored content. Files take precedence over text for display,
 * clipboard and saving, while the mail body carries both. Links and save locations pass through
 * replaceable functions held for the whole process, and outcomes are reported in one status line.
 */
#include "Tessaly/Design/Screens/ShareDialog.h"

#include "Tessaly/Design/DesignSystem.h"
#include "Tessaly/Design/Screens/DesignWidgets.h"

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTextEdit>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace ts::design {

namespace {

// Function-local statics hold the replacements, so they exist from first use and are shared by all
// dialogs. An empty function means the desktop's own behaviour, and setting an empty one brings
// that back.
ShareDialog::LinkOpener& linkOpener() {
    static ShareDialog::LinkOpener opener;
    return opener;
}

ShareDialog::SaveLocationChooser& saveLocationChooser() {
    static ShareDialog::SaveLocationChooser chooser;
    return chooser;
}

bool openLink(const QUrl& url) { return linkOpener() ? linkOpener()(url) : QDesktopServices::openUrl(url); }

// An empty result means that the user cancelled. The desktop's dialog starts in the documents
// folder with the suggested name filled in.
QString chooseSaveLocation(QWidget* parent, const QString& name) {
    if (saveLocationChooser()) return saveLocationChooser()(parent, name);
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return QFileDialog::getSaveFileName(parent, QStringLiteral("Save As"), QDir(folder).filePath(name));
}

// What is shared, read-only and selectable, wrapped anywhere so that a link longer than a
// line wraps instead of running past the edge; as tall as its text, up to eight lines.
class SharedText : public QTextEdit {
public:
    explicit SharedText(const QString& text) {
        setReadOnly(true);
        setAcceptRichText(false);
        setPlainText(text);
        setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setFrameShape(QFrame::NoFrame);
        // Lets the dialog's background show through, so the text reads as a label rather than an
        // input field.
        viewport()->setAutoFillBackground(false);
        document()->setDocumentMargin(0);
        setFont(textStyleFont(TextStyle::subheadline));
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // Comes last because the height depends on the font, margin and wrapping set above.
        fitHeight();
    }

protected:
    // A new width wraps the text differently, so the height is worked out again after the base
    // class has laid out the viewport.
    void resizeEvent(QResizeEvent* event) override {
        QTextEdit::resizeEvent(event);
        fitHeight();
    }

private:
    // The wrap width must be set before the document is measured. With a line spacing of 18, three
    // lines take about 54 pixels, while twelve would need about 216 and are held to 144, the rest
    // being reached by scrolling.
    void fitHeight() {
        document()->setTextWidth(viewport()->width());
        const int most = fontMetrics().lineSpacing() * 8;
        setFixedHeight(std::min(int(std::ceil(document()->size().height())), most) + 2 * frameWidth());
    }
};

QPushButton* actionButton(const QString& name, const QString& text, const QString& symbol, const QString& tip) {
    auto* button = new QPushButton(symbolIcon(symbol, brandPrimary(), 20), text);
    button->setObjectName(name);
    button->setToolTip(tip);
    button->setIconSize(QSize(20, 20));
    button->setMinimumHeight(36);
    return button;
}

}  // namespace

// Affects dialogs already open as well, since the function is looked up at each click.
void ShareDialog::setLinkOpener(LinkOpener opener) { linkOpener() = std::move(opener); }
void ShareDialog::setSaveLocationChooser(SaveLocationChooser chooser) { saveLocationChooser() = std::move(chooser); }

ShareDialog::ShareDialog(ShareContent content, QWidget* parent) : QDialog(parent), m_content(std::move(content)) {
    setObjectName(QStringLiteral("ShareDialog"));
    setWindowTitle(QStringLiteral("Share"));
    // The dialog deletes itself when closed, so it must be created with new, and callers must not
    // use a plain pointer to it afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 18, 20, 16);
    layout->setSpacing(10);

    auto* heading = new QLabel(m_content.title.isEmpty() ? QStringLiteral("Share") : m_content.title);
    // Plain text keeps a title that contains markup characters from being rendered as rich text.
    heading->setTextFormat(Qt::PlainText);
    heading->setFont(textStyleFont(TextStyle::headline));
    layout->addWidget(heading);
    QStringList names;
    for (const QString& file : std::as_const(m_content.files)) names << QFileInfo(file).fileName();
    // File names without their folders are shown when there are files; the text appears here only
    // when there are none.
    auto* what = new SharedText(names.isEmpty() ? m_content.text : names.join(QStringLiteral(", ")));
    what->setObjectName(QStringLiteral("shareSubject"));
    layout->addWidget(what);

    auto* copy = actionButton(QStringLiteral("shareCopy"), QStringLiteral("Copy"), QStringLiteral("doc.on.doc"),
                              QStringLiteral("Copy to the clipboard"));
    auto* save = actionButton(QStringLiteral("shareSaveAs"), QStringLiteral("Save As…"),
                              QStringLiteral("square.and.arrow.down"), QStringLiteral("Save a copy"));
    auto* mail = actionButton(QStringLiteral("shareEmail"), QStringLiteral("E-mail"), QStringLiteral("envelope"),
                              QStringLiteral("Write an e-mail in your mail program"));
    // Saving writes a single file, so the button needs exactly one shared file, or no files and
    // some text. Two files disable it even when text is present.
    save->setEnabled(m_content.files.size() == 1 || (m_content.files.isEmpty() && !m_content.text.isEmpty()));
    connect(copy, &QPushButton::clicked, this, &ShareDialog::copyToClipboard);
    connect(save, &QPushButton::clicked, this, &ShareDialog::saveAs);
    connect(mail, &QPushButton::clicked, this, &ShareDialog::email);
    auto* actions = new QHBoxLayout;
    actions->addWidget(copy);
    actions->addWidget(save);
    actions->addWidget(mail);
    layout->addLayout(actions);

    m_status = new QLabel;
    m_status->setObjectName(QStringLiteral("shareStatus"));
    m_status->setTextFormat(Qt::PlainText);
    m_status->setWordWrap(true);
    m_status->setFont(textStyleFont(TextStyle::caption));
    layout->addWidget(m_status);

    auto* close = new QPushButton(QStringLiteral("Done"));
    close->setObjectName(QStringLiteral("shareDone"));
    // Return presses Done unless focus has moved to another button that takes over as default.
    close->setDefault(true);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(close);
    layout->addLayout(bottom);
    setMinimumWidth(420);
}

// The body is the text followed by one line for each file path. Subject and body are
// percent-encoded separately, so that characters in them cannot be taken for the link's own
// separators: the title "A & B" becomes "A%20%26%20B". An empty body is left out altogether.
QUrl ShareDialog::mailLink() const {
    QString body = m_content.text;
    for (const QString& file : m_content.files) {
        if (!body.isEmpty()) body += u'\n';
        body += QStringLiteral("Attach the file: ") + file;
    }
    QByteArray link = "mailto:?subject=" + QUrl::toPercentEncoding(m_content.title);
    if (!body.isEmpty()) link += "&body=" + QUrl::toPercentEncoding(body);
    return QUrl::fromEncoded(link);
}

void ShareDialog::copyToClipboard() {
    // The clipboard takes ownership of this object, so it is not deleted here.
    auto* mime = new QMimeData;
    if (m_content.files.isEmpty()) {
        mime->setText(m_content.text);
    } else {
        QList<QUrl> urls;
        for (const QString& file : std::as_const(m_content.files)) urls << QUrl::fromLocalFile(file);
        // Both forms are offered: file managers can paste the files themselves, while text fields
        // receive the paths, one to a line.
        mime->setUrls(urls);
        mime->setText(m_content.files.join(u'\n'));
    }
    QApplication::clipboard()->setMimeData(mime);
    showStatus(QStringLiteral("Copied."), false);
}

// The source is read completely before the target is opened, so a file can be saved over itself.
// When files are shared the text is not written.
bool ShareDialog::saveTo(const QString& path) {
    QByteArray bytes = m_content.text.toUtf8();
    if (!m_content.files.isEmpty()) {
        QFile source(m_content.files.first());
        if (!source.open(QIODevice::ReadOnly)) {
            showStatus(QStringLiteral("The file to share could not be read."), true);
            return false;
        }
        bytes = source.readAll();
    }
    // QSaveFile writes to a temporary file and replaces the target on commit. A failed open, a
    // short write or a failed commit therefore leaves an existing file as it was; the order of the
    // checks keeps an incomplete write from being committed.
    QSaveFile target(path);
    if (!target.open(QIODevice::WriteOnly) || target.write(bytes) != bytes.size() || !target.commit()) {
        showStatus(QStringLiteral("Could not save: %1").arg(target.errorString()), true);
        return false;
    }
    showStatus(QStringLiteral("Saved to %1").arg(QDir::toNativeSeparators(path)), false);
    return true;
}

// Text is offered under its title, so "Trip notes" suggests "Trip notes.txt"; a file keeps its own
// name. Cancelling leaves the status line unchanged.
void ShareDialog::saveAs() {
    const QString name = m_content.files.isEmpty() ? m_content.title + QStringLiteral(".txt")
                                                   : QFileInfo(m_content.files.first()).fileName();
    const QString path = chooseSaveLocation(this, name);
    if (!path.isEmpty()) saveTo(path);
}

// A successful hand-over shows no message, as the mail program then comes up itself.
void ShareDialog::email() {
    if (!openLink(mailLink())) showStatus(QStringLiteral("No mail program is set up to write e-mail."), true);
}

void ShareDialog::showStatus(const QString& text, bool error) {
    m_status->setText(text);
    QPalette pal = m_status->palette();
    // The normal colour comes from the dialog's palette, not the label's, which an earlier error
    // may have turned red.
    pal.setColor(QPalette::WindowText, error ? systemRed() : secondaryLabel(palette()));
    m_status->setPalette(pal);
}

}  // namespace ts::design

#include "moc_ShareDialog.cpp"
