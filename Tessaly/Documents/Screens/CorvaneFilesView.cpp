#include "Tessaly/Documents/Screens/CorvaneFilesView.h"

#include "System/Foundation/WorkerPool.h"
#include "System/Pdf/PdfDocument.h"
#include "Tessaly/Design/DesignSystem.h"
#include "Tessaly/Design/Screens/DesignWidgets.h"
#include "Tessaly/Design/Screens/EmptyState.h"
#include "Tessaly/Design/Screens/ScreenWindow.h"
#include "Tessaly/Design/Screens/ShareDialog.h"
#include "Tessaly/Design/SymbolTable.h"
#include "Tessaly/Navigation/ScreenLinks.h"

#include <QCoroFuture>
#include <QCoroTask>
#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

using namespace ts::design;

namespace {

// A library row: the symbol in the brand colour, the title over its detail line, and a
// count at the trailing end when there is one.
class LibraryRowDelegate : public PaintedRowDelegate {
public:
    using PaintedRowDelegate::PaintedRowDelegate;

    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override {
        return {320, QFontMetrics(textStyleFont(TextStyle::body)).height() +
                         QFontMetrics(textStyleFont(TextStyle::caption)).height() + 20};
    }

    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        paintBackground(p, option, index);
        const RowInk inks = ink(option);
        p->save();
        const QRect r = option.rect.adjusted(12, 4, -12, -4);
        p->setFont(symbolFont(22));
        p->setPen(inks.accent(brandPrimary()));
        p->drawText(QRect(r.left(), r.top(), 28, r.height()), Qt::AlignCenter,
                    materialIconName(index.data(library::SymbolRole).toString()));
        const QString trailing = index.data(library::TrailingRole).toString();
        const QFont count = textStyleFont(TextStyle::subheadline);
        const int rightWidth = trailing.isEmpty() ? 0 : QFontMetrics(count).horizontalAdvance(trailing) + 8;
        const QRect text(r.left() + 40, r.top(), r.width() - 40 - rightWidth, r.height());
        const QFont title = textStyleFont(TextStyle::body), caption = textStyleFont(TextStyle::caption);
        const QFontMetrics tm(title), cm(caption);
        const int y = text.top() + (text.height() - tm.height() - 2 - cm.height()) / 2;
        p->setFont(title);
        p->setPen(inks.primary());
        p->drawText(QRect(text.left(), y, text.width(), tm.height()), Qt::AlignLeft | Qt::AlignVCenter,
                    tm.elidedText(index.data().toString(), Qt::ElideMiddle, text.width()));
        p->setFont(caption);
        p->setPen(inks.secondary());
        p->drawText(QRect(text.left(), y + tm.height() + 2, text.width(), cm.height()),
                    Qt::AlignLeft | Qt::AlignVCenter,
                    cm.elidedText(index.data(library::SubtitleRole).toString(), Qt::ElideRight, text.width()));
        if (!trailing.isEmpty()) {
            p->setFont(count);
            p->drawText(QRect(r.right() - rightWidth, r.top(), rightWidth, r.height()),
                        Qt::AlignRight | Qt::AlignVCenter, trailing);
        }
        p->restore();
    }
};

QListView* makeLibraryList(QWidget* parent, const QString& name) {
    auto* list = new QListView(parent);
    list->setObjectName(name);
    list->setItemDelegate(new LibraryRowDelegate(list));
    list->setUniformItemSizes(true);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    return list;
}

QPushButton* fileManagerButton(const QUrl& link, const QString& name, QWidget* parent) {
    auto* button =
        new QPushButton(symbolIcon(QStringLiteral("folder"), parent->palette().color(QPalette::ButtonText), 18),
                        QStringLiteral("Open in File Manager"), parent);
    button->setObjectName(name);
    button->setVisible(link.isValid());
    QObject::connect(button, &QPushButton::clicked, parent, [link] { QDesktopServices::openUrl(link); });
    return button;
}

}  // namespace

// ---- the folder screen ----

CorvaneFolderView::CorvaneFolderView(CorvaneFolder folder, QWidget* parent) : QWidget(parent), m_model(folder, this) {
    setObjectName(QStringLiteral("CorvaneFolderView"));
    auto* column = new QVBoxLayout(this);
    m_back = addTitleBar(column, ts::rawValue(folder), literalText(QStringLiteral("Files & Storage")));

    auto* bar = new QHBoxLayout;
    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("searchField"));
    m_search->setPlaceholderText(QStringLiteral("Search ") + ts::rawValue(folder));
    m_search->setClearButtonEnabled(true);
    bar->addWidget(m_search, 1);
    auto* add = new QPushButton(symbolIcon(QStringLiteral("plus"), palette().color(QPalette::ButtonText), 18),
                                QStringLiteral("Add Files…"), this);
    add->setObjectName(QStringLiteral("addFilesButton"));
    add->setAccessibleName(QStringLiteral("Add files"));
    add->setShortcut(QKeySequence::Open);
    add->setToolTip(
        QStringLiteral("Add files (%1)").arg(QKeySequence(QKeySequence::Open).toString(QKeySequence::NativeText)));
    bar->addWidget(add);
    bar->addWidget(fileManagerButton(filesAppURL(folder), QStringLiteral("openInFilesButton"), this));
    column->addLayout(bar);

    m_list = makeLibraryList(this, QStringLiteral("fileList"));
    m_list->setModel(&m_model);
    column->addWidget(m_list, 1);
    m_empty = new EmptyStateLabel(m_list, [this]() -> QString {
        // A search without matches shows an empty list, not the empty folder's words.
        if (!m_model.hasLoaded() || !m_model.files().isEmpty()) return {};
        return QStringLiteral("Nothing Here Yet\n%1.").arg(folderSubtitle(m_model.folder()));
    });
    m_empty->setObjectName(QStringLiteral("emptyState"));

    connect(m_search, &QLineEdit::textChanged, this, [this](const QString& text) { m_model.setQuery(text); });
    connect(add, &QPushButton::clicked, this, &CorvaneFolderView::addFiles);
    connect(m_list, &QListView::activated, this, [this](const QModelIndex& index) { preview(index.row()); });
    connect(&m_model, &LibraryFolderModel::refreshed, m_empty, &EmptyStateLabel::refresh);
    connect(&m_model, &QAbstractItemModel::modelReset, m_empty, &EmptyStateLabel::refresh);
    addRowActions();

    confirmPermanentDelete = [this](const StoredFile& file) {
        return QMessageBox::question(this, QStringLiteral("Delete “%1”?").arg(QFileInfo(file.url).fileName()),
                                     QStringLiteral("There is no trash to move it to, so it will be deleted for "
                                                    "good. You can't undo this."),
                                     QMessageBox::Yes | QMessageBox::Cancel, QMessageBox::Cancel) == QMessageBox::Yes;
    };
    showError = [this](const QString& message) {
        auto* box = new QMessageBox(QMessageBox::Warning, QStringLiteral("Couldn't complete that"), message,
                                    QMessageBox::Ok, this);
        box->setObjectName(QStringLiteral("errorAlert"));
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->open();
    };
    connect(&m_model, &LibraryFolderModel::errorOccurred, this, [this](const QString& message) {
        m_model.clearError();
        if (showError) showError(message);
    });
}

void CorvaneFolderView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    m_model.reload();
}

void CorvaneFolderView::keyPressEvent(QKeyEvent* event) {
    if (event->matches(QKeySequence::Find)) {
        m_search->setFocus();
        m_search->selectAll();
        return;
    }
    QWidget::keyPressEvent(event);
}

void CorvaneFolderView::deleteFile(const StoredFile& file) { m_model.remove(file, confirmPermanentDelete); }

void CorvaneFolderView::beginRename(const StoredFile& file) {
    auto* dialog = new QDialog(this);
    dialog->setObjectName(QStringLiteral("renameAlert"));
    dialog->setWindowTitle(QStringLiteral("Rename"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    auto* column = new QVBoxLayout(dialog);
    auto* field = new QLineEdit(file.name, dialog);
    field->setObjectName(QStringLiteral("renameField"));
    field->setPlaceholderText(QStringLiteral("Name"));
    field->selectAll();
    column->addWidget(field);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Save | QDialogButtonBox::Cancel, dialog);
    column->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    connect(buttons, &QDialogButtonBox::accepted, dialog, [this, dialog, field, file] {
        m_model.rename(file, field->text());
        dialog->accept();
    });
    dialog->open();
}

void CorvaneFolderView::addFiles() {
    auto* dialog = new QFileDialog(this, QStringLiteral("Add Files to %1").arg(ts::rawValue(m_model.folder())));
    dialog->setObjectName(QStringLiteral("addFilesDialog"));
    dialog->setFileMode(QFileDialog::ExistingFiles);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QFileDialog::filesSelected, this,
            [this](const QStringList& files) { m_model.importPicked(files); });
    dialog->open();
}

void CorvaneFolderView::preview(int row) {
    QStringList paths;
    for (const StoredFile& file : m_model.filteredFiles()) paths.append(file.url);
    if (row < 0 || row >= paths.size()) return;
    auto* window = new FilePreviewWindow(paths, row, this);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
}

void CorvaneFolderView::share(const StoredFile& file) {
    auto* dialog = new ShareDialog(ShareContent{QFileInfo(file.url).fileName(), QString(), {file.url}}, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
}

// The row's menu and keys: they act on the current file.
void CorvaneFolderView::addRowActions() {
    const QColor ink = palette().color(QPalette::WindowText);
    const auto onFile = [this, ink](const QString& symbol, const QString& text, std::function<void(int row)> run) {
        auto* action = new QAction(symbolIcon(symbol, ink, 16), text, m_list);
        connect(action, &QAction::triggered, this, [this, run] {
            if (m_list->currentIndex().isValid()) run(m_list->currentIndex().row());
        });
        m_list->addAction(action);
        return action;
    };
    onFile(QStringLiteral("eye"), QStringLiteral("Preview"), [this](int row) { preview(row); });
    onFile(QStringLiteral("square.and.arrow.up"), QStringLiteral("Share…"),
           [this](int row) { share(m_model.fileAt(row)); });
    onFile(QStringLiteral("pencil"), QStringLiteral("Rename…"), [this](int row) { beginRename(m_model.fileAt(row)); });
    auto* moveMenu = new QMenu(QStringLiteral("Move to"), m_list);
    moveMenu->setObjectName(QStringLiteral("moveMenu"));
    moveMenu->setIcon(symbolIcon(QStringLiteral("folder"), ink, 16));
    connect(moveMenu, &QMenu::aboutToShow, this, [this, moveMenu] {
        moveMenu->clear();
        if (!m_list->currentIndex().isValid()) return;
        const StoredFile file = m_model.fileAt(m_list->currentIndex().row());
        for (CorvaneFolder target : library::moveTargets(m_model.folder()))
            moveMenu->addAction(literalText(ts::rawValue(target)), this,
                                [this, file, target] { m_model.move(file, target); });
    });
    m_list->addAction(moveMenu->menuAction());
    auto* separator = new QAction(m_list);
    separator->setSeparator(true);
    m_list->addAction(separator);
    addDeleteAction(
        m_list, [this](const QList<int>& rows) { deleteFile(m_model.fileAt(rows.first())); },
        QStringLiteral("Move to Trash"));
}

// ---- Files & Storage ----

CorvaneFilesView::CorvaneFilesView(QWidget* parent) : QWidget(parent), m_model(this) {
    setObjectName(QStringLiteral("CorvaneFilesView"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_stack = new QStackedWidget(this);
    outer->addWidget(m_stack);

    auto* overview = new QWidget(m_stack);
    auto* column = new QVBoxLayout(overview);
    addTitleBar(column, QStringLiteral("Files & Storage"), QString());
    column->addWidget(plainTextLabel(QStringLiteral("Your files"), TextStyle::headline));
    m_list = makeLibraryList(overview, QStringLiteral("folderList"));
    m_list->setModel(&m_model);
    m_list->setMinimumHeight(5 * m_list->sizeHintForRow(0) + 2 * m_list->frameWidth());
    m_list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    column->addWidget(m_list);
    m_footer = plainTextLabel(QString(), TextStyle::caption);
    m_footer->setObjectName(QStringLiteral("usedSpaceFooter"));
    m_footer->setForegroundRole(QPalette::PlaceholderText);
    column->addWidget(m_footer);
    auto* open = fileManagerButton(filesAppURL(), QStringLiteral("openLibraryButton"), overview);
    column->addWidget(open, 0, Qt::AlignLeft);
    column->addStretch(1);
    m_stack->addWidget(overview);

    connect(m_list, &QListView::activated, this,
            [this](const QModelIndex& index) { openFolder(m_model.folderAt(index.row())); });
    connect(&m_model, &LibraryOverviewModel::refreshed, this, [this] {
        if (const auto used = m_model.usedBytes()) m_footer->setText(library::usedSpaceFooter(*used));
    });
}

void CorvaneFilesView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (m_stack->currentIndex() == 0) m_model.refresh();
}

CorvaneFolderView* CorvaneFilesView::currentFolder() const {
    return qobject_cast<CorvaneFolderView*>(m_stack->currentWidget());
}

CorvaneFolderView* CorvaneFilesView::openFolder(CorvaneFolder folder) {
    if (CorvaneFolderView* open = currentFolder()) {
        if (open->model().folder() == folder) return open;
        showOverview();
    }
    auto* view = new CorvaneFolderView(folder, m_stack);
    m_stack->addWidget(view);
    m_stack->setCurrentWidget(view);
    connect(view->backButton(), &QPushButton::clicked, this, &CorvaneFilesView::showOverview);
    return view;
}

void CorvaneFilesView::showOverview() {
    QWidget* folder = m_stack->currentIndex() == 0 ? nullptr : m_stack->currentWidget();
    m_stack->setCurrentIndex(0);
    if (folder) folder->deleteLater();
    m_model.refresh();
    m_list->setFocus();
}

// ---- preview ----

namespace {

struct PreviewContent {
    QImage image;
    QString text;
    QString failure;
};

PreviewContent readPreview(const QString& path, QSize bounds) {
    const QString extension = QFileInfo(path).suffix().toLower();
    if (extension == u"pdf") {
        if (const auto pdf = ts::PdfDocument::open(path); pdf && pdf->pageCount() > 0)
            return {pdf->renderPage(0, bounds), {}, {}};
        return {{}, {}, QStringLiteral("This PDF can't be shown.")};
    }
    QImageReader reader(path);
    reader.setAutoTransform(true);
    if (reader.canRead()) {
        QImage image = reader.read();
        if (!image.isNull()) return {image.scaled(bounds, Qt::KeepAspectRatio, Qt::SmoothTransformation), {}, {}};
    }
    QFile file(path);
    if (file.open(QIODevice::ReadOnly)) {
        const QByteArray head = file.read(256 * 1024);
        if (!head.contains('\0')) return {{}, QString::fromUtf8(head), {}};
    }
    return {{}, {}, QStringLiteral("No preview for this kind of file.")};
}

}  // namespace

FilePreviewWindow::FilePreviewWindow(QStringList paths, int current, QWidget* parent)
    : QDialog(parent), m_paths(std::move(paths)) {
    setObjectName(QStringLiteral("FilePreviewWindow"));
    auto* column = new QVBoxLayout(this);
    m_title = plainTextLabel(QString(), TextStyle::headline);
    m_title->setObjectName(QStringLiteral("previewTitle"));
    column->addWidget(m_title);
    m_pages = new QStackedWidget(this);
    m_image = new QLabel(m_pages);
    m_image->setObjectName(QStringLiteral("previewImage"));
    m_image->setAlignment(Qt::AlignCenter);
    m_image->setTextFormat(Qt::PlainText);
    // The picture follows the window's size rather than holding the window at its own.
    m_image->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    m_image->setMinimumSize(1, 1);
    m_text = new QPlainTextEdit(m_pages);
    m_text->setObjectName(QStringLiteral("previewText"));
    m_text->setReadOnly(true);
    m_text->setFocusPolicy(Qt::NoFocus);
    m_pages->addWidget(m_image);
    m_pages->addWidget(m_text);
    column->addWidget(m_pages, 1);
    column->addWidget(
        plainTextLabel(QStringLiteral("← → to page through the files, Esc to close."), TextStyle::caption));
    resize(760, 860);
    showFile(current);
}

void FilePreviewWindow::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Right || event->key() == Qt::Key_Down) {
        showFile(m_current + 1);
        return;
    }
    if (event->key() == Qt::Key_Left || event->key() == Qt::Key_Up) {
        showFile(m_current - 1);
        return;
    }
    QDialog::keyPressEvent(event);
}

void FilePreviewWindow::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    if (!m_picture.isNull()) showPicture();
}

void FilePreviewWindow::showPicture() {
    const QSize space = m_image->size().boundedTo(m_picture.size());
    m_image->setPixmap(QPixmap::fromImage(m_picture.scaled(space, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

void FilePreviewWindow::showFile(int index) {
    if (index < 0 || index >= m_paths.size()) return;
    m_current = index;
    const QString path = m_paths.at(index);
    const QString name = QFileInfo(path).fileName();
    setWindowTitle(name);
    m_title->setText(QStringLiteral("%1  (%2 of %3)").arg(name).arg(index + 1).arg(m_paths.size()));
    m_picture = QImage();
    m_image->setText(QStringLiteral("Loading…"));
    m_pages->setCurrentWidget(m_image);
    const quint64 generation = ++m_generation;
    const QSize bounds = QSize(720, 760);
    QPointer<FilePreviewWindow> self(this);
    [](QPointer<FilePreviewWindow> self, QString path, QSize bounds, quint64 generation) -> QCoro::Task<void> {
        QFuture<PreviewContent> reading =
            QtConcurrent::run(&ts::workerPool(), [path, bounds] { return readPreview(path, bounds); });
        const PreviewContent content = co_await reading;
        if (!self || generation != self->m_generation) co_return;
        if (!content.image.isNull()) {
            self->m_picture = content.image;
            self->showPicture();
        } else if (!content.failure.isEmpty()) {
            self->m_image->setText(content.failure);
        } else {
            self->m_text->setPlainText(content.text);
            self->m_pages->setCurrentWidget(self->m_text);
        }
        Q_EMIT self->loaded();
    }(self, path, bounds, generation);
}

// ---- window and links ----

CorvaneFilesView* openFilesAndStorage(QWidget* parent, std::optional<CorvaneFolder> folder) {
    static QPointer<QDialog> window;
    if (!window) {
        window = new QDialog(parent ? parent->window() : nullptr);
        window->setObjectName(QStringLiteral("FilesAndStorageWindow"));
        window->setWindowTitle(QStringLiteral("Files & Storage"));
        window->setAttribute(Qt::WA_DeleteOnClose);
        auto* layout = new QVBoxLayout(window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(new CorvaneFilesView);
        window->resize(640, 720);
        ts::design::closeWithKeys(window);
    }
    auto* view = window->findChild<CorvaneFilesView*>();
    if (folder) view->openFolder(*folder);
    window->show();
    window->raise();
    window->activateWindow();
    return view;
}

void registerFilesLinks(QWidget* parent) {
    QPointer<QWidget> guard(parent);
    ts::app::registerScreenLink(QStringLiteral("files"), [guard](const QUrl& url) {
        const QString name = url.path().section(u'/', 1, 1);
        openFilesAndStorage(guard, name.isEmpty() ? std::nullopt : folderFromLinkName(name));
    });
}

#include "moc_CorvaneFilesView.cpp"
