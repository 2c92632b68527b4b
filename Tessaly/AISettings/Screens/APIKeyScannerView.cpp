/*
 * Finds API keys in a camera view, a picture or pasted text and saves the chosen one through the
 * shared settings. All three sources end in processScannedText(), which fills m_scannedKeys.
 * redraw() then picks one of three pages from m_saved and m_scannedKeys and builds it anew, so
 * whatever must survive has to live in members and not in widgets. A save goes from a key card
 * through requestSave() to saveKey(), and on success to refreshAfterSave(). The picture steps and
 * saveKey() are coroutines that hold a QPointer to the view, because it can be closed while they
 * wait.
 */
#include "Tessaly/AISettings/Screens/APIKeyScannerView.h"

#include "System/Foundation/Text.h"
#include "System/Keychain/Keychain.h"
#include "System/TextRecognition/TextRecognizer.h"
#include "Tessaly/AI/CorvaneAISettings.h"
#include "Tessaly/AI/LLMSettingsManager.h"
#include "Tessaly/AISettings/LLMSettingsComponents.h"
#include "Tessaly/AISettings/LocalLLMDiscovery.h"
#include "Tessaly/AISettings/Screens/AISettingsWidgets.h"
#include "Tessaly/Design/DesignSystem.h"
#include "Tessaly/Design/Screens/DesignWidgets.h"
#include "Tessaly/Platform/ProtectedClipboard.h"

#include <QCoro/QCoroFuture>
#include <QDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QImageReader>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QVBoxLayout>

using namespace ts::design;
using ts::aisettings::captionLabel;
using ts::aisettings::plainText;
using ts::aisettings::tint;

namespace {

// Without a symbol the button gets text alone, and the colour argument has no effect.
QPushButton* namedButton(const QString& name, const QString& text, const QString& symbol = {},
                         const QColor& color = brandPrimary()) {
    auto* b = symbol.isEmpty() ? new QPushButton(text) : new QPushButton(symbolIcon(symbol, color, 16), text);
    b->setObjectName(name);
    return b;
}

// Returns the label it was given, so that naming fits inside an addWidget() call.
QLabel* named(QLabel* label, const QString& name) {
    label->setObjectName(name);
    return label;
}

}  // namespace

APIKeyScannerView::APIKeyScannerView(LLMSettingsView::Services services,
                                     std::function<void(const QString&)> onKeyScanned, QWidget* parent)
    : QWidget(parent), m_services(services), m_onKeyScanned(std::move(onKeyScanned)) {
    setObjectName(QStringLiteral("APIKeyScannerView"));
    setWindowTitle(QStringLiteral("Scan API Key"));
    // The question sits in a member function object that requestSave() calls. It gives true for
    // Save alone; Cancel, or closing the box, counts as no.
    m_confirm = [this](const QString& title, const QString& message) {
        return QMessageBox::question(this, title, message, QMessageBox::Save | QMessageBox::Cancel,
                                     QMessageBox::Save) == QMessageBox::Save;
    };
    m_layout = new QVBoxLayout(this);
    auto* bar = new QHBoxLayout;
    auto* cancel = namedButton(QStringLiteral("cancelButton"), QStringLiteral("Cancel"));
    cancel->setShortcut(QKeySequence::Cancel);
    connect(cancel, &QPushButton::clicked, this, &APIKeyScannerView::finished);
    bar->addWidget(cancel);
    bar->addStretch();
    bar->addWidget(plainText(QStringLiteral("Scan API Key"), 15, QFont::DemiBold));
    bar->addStretch();
    m_layout->addLayout(bar);
    // Changes made elsewhere, such as a key that was added or removed, can alter the replace
    // notice on a card. During a save they are not drawn, as saveKey() redraws by itself before
    // and after the write.
    connect(&m_services.settings, &LLMSettingsManager::changed, this, [this] {
        if (!m_busy) redraw();
    });
    // Has to come after the layout exists, because redraw() adds the page below the bar.
    redraw();
}

// Opens the scanner in a dialog of its own that blocks the parent's window. The dialog deletes
// itself on close and takes the view with it, so the returned pointer is good only while the
// dialog is open.
APIKeyScannerView* APIKeyScannerView::open(QWidget* parent, LLMSettingsView::Services services,
                                           std::function<void(const QString&)> onKeyScanned) {
    auto* window = new QDialog(parent ? parent->window() : nullptr);
    window->setObjectName(QStringLiteral("APIKeyScannerWindow"));
    window->setWindowTitle(QStringLiteral("Scan API Key"));
    window->setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* view = new APIKeyScannerView(services, std::move(onKeyScanned));
    layout->addWidget(view);
    connect(view, &APIKeyScannerView::finished, window, &QDialog::close);
    window->resize(520, 720);
    window->setWindowModality(Qt::WindowModal);
    window->show();
    return view;
}

// The captured text after maskAPIKeys() has been given the found keys. Both the label and the Copy
// button use it, so the clipboard gets what is on the screen and not m_rawCapturedText itself.
QString APIKeyScannerView::shownRawText() const { return maskAPIKeys(m_rawCapturedText, m_scannedKeys); }

void APIKeyScannerView::redraw() {
    if (m_content) {
        m_layout->removeWidget(m_content);
        // Deletion is put off because redraw() often runs inside a click on a button of the old
        // page. Deleting that page at once would destroy the button while its signal is still
        // being delivered.
        m_content->deleteLater();
    }
    // The order matters: after a save m_scannedKeys is still filled, so m_saved has to be asked
    // first. Without a save, an empty list means the prompt and a filled one the results.
    QWidget* view = m_saved ? savedView() : m_scannedKeys.isEmpty() ? promptView() : resultsView();
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("scannerScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(view);
    m_content = scroll;
    m_layout->addWidget(m_content, 1);
}

// Reads m_errorMessage without a check, so callers have to make sure that it is set, as both pages
// do.
QWidget* APIKeyScannerView::errorBanner() {
    auto* banner = new QWidget;
    banner->setObjectName(QStringLiteral("errorBanner"));
    auto* row = new QHBoxLayout(banner);
    auto* symbol = new QLabel;
    symbol->setPixmap(symbolIcon(QStringLiteral("exclamationmark.triangle.fill"), systemOrange(), 16).pixmap(16, 16));
    row->addWidget(symbol);
    auto* text = named(captionLabel(*m_errorMessage), QStringLiteral("errorMessageLabel"));
    tint(text, systemOrange());
    row->addWidget(text, 1);
    auto* close =
        namedButton(QStringLiteral("dismissErrorButton"), QString(), QStringLiteral("xmark.circle.fill"), systemGray());
    close->setFlat(true);
    close->setToolTip(QStringLiteral("Dismiss"));
    // The message is cleared before the redraw, since the new page decides from m_errorMessage
    // whether it gets a banner.
    connect(close, &QPushButton::clicked, this, [this] {
        m_errorMessage.reset();
        redraw();
    });
    row->addWidget(close);
    return banner;
}

QWidget* APIKeyScannerView::promptView() {
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    column->setSpacing(24);
    if (m_errorMessage) column->addWidget(errorBanner());
    auto* header = new QVBoxLayout;
    auto* symbol = new QLabel;
    symbol->setPixmap(symbolIcon(QStringLiteral("camera.viewfinder"), systemBlue(), 60).pixmap(60, 60));
    symbol->setAlignment(Qt::AlignCenter);
    header->addWidget(symbol);
    auto* title = plainText(QStringLiteral("Scan Your API Key"), 22, QFont::Bold);
    title->setAlignment(Qt::AlignCenter);
    header->addWidget(title);
    auto* lead =
        captionLabel(QStringLiteral("Hold a printed or on-screen API key to the camera, open a picture of it, or "
                                    "paste its text. The provider is recognised from the key."));
    lead->setAlignment(Qt::AlignCenter);
    header->addWidget(lead);
    column->addLayout(header);

    auto* sources = new QHBoxLayout;
    auto* camera = namedButton(QStringLiteral("openCameraButton"), QStringLiteral("Open Camera Scanner"),
                               QStringLiteral("camera.fill"), systemBlue());
    connect(camera, &QPushButton::clicked, this, &APIKeyScannerView::openCamera);
    sources->addWidget(camera, 1);
    auto* image = namedButton(QStringLiteral("openImageButton"), QStringLiteral("Open Image…"), QStringLiteral("photo"),
                              systemBlue());
    image->setShortcut(QKeySequence::Open);
    connect(image, &QPushButton::clicked, this, [this] {
        const QString path = QFileDialog::getOpenFileName(this, QStringLiteral("Open Image"), QString(),
                                                          QStringLiteral("Images (*.png *.jpg *.jpeg)"));
        // Cancelling the file dialog gives an empty path, and the page stays as it is.
        if (!path.isEmpty()) processImageFile(path);
    });
    sources->addWidget(image, 1);
    column->addLayout(sources);

    auto* pasteTitle = captionLabel(QStringLiteral("Or paste key text manually"));
    column->addWidget(pasteTitle);
    auto* pasteRow = new QHBoxLayout;
    // Starts from m_manualText, so text typed so far is still there when a settings change or an
    // error rebuilds the page.
    auto* field = new QPlainTextEdit(m_manualText);
    field->setObjectName(QStringLiteral("manualTextField"));
    field->setPlaceholderText(QStringLiteral("Paste API key text here..."));
    field->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    field->setTabChangesFocus(true);
    // The field grows to about six lines of its font; the 12 pixels allow for its margins.
    field->setMaximumHeight(field->fontMetrics().lineSpacing() * 6 + 12);
    pasteRow->addWidget(field, 1);
    auto* go = namedButton(QStringLiteral("processTextButton"), QString(), QStringLiteral("arrow.right.circle.fill"),
                           systemBlue());
    go->setToolTip(QStringLiteral("Find keys in the text"));
    go->setEnabled(!m_manualText.trimmed().isEmpty());
    // Copies each edit into m_manualText, which the button's click reads and the next page starts
    // from. Text of blanks alone keeps the button off. The captured field and button belong to the
    // same page, so they go away together.
    connect(field, &QPlainTextEdit::textChanged, this, [this, field, go] {
        m_manualText = field->toPlainText();
        go->setEnabled(!m_manualText.trimmed().isEmpty());
    });
    connect(go, &QPushButton::clicked, this, [this] { processScannedText({m_manualText}); });
    // Ctrl+Return goes through the button's click(), which does nothing on a disabled button, so
    // the shortcut obeys the same rule as the mouse.
    auto* submit = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Return), field);
    connect(submit, &QShortcut::activated, go, &QPushButton::click);
    pasteRow->addWidget(go, 0, Qt::AlignTop);
    column->addLayout(pasteRow);

    column->addWidget(plainText(QStringLiteral("Supported Key Formats"), 13, QFont::Bold));
    auto* grid = new QGridLayout;
    grid->setVerticalSpacing(10);
    int i = 0;
    for (const APIKeyPattern& pattern : APIKeyPattern::patterns()) {
        auto* cell = new TSCard(8);
        auto* lines = new QVBoxLayout(cell);
        lines->addWidget(plainText(corvane::displayName(pattern.provider), 12, QFont::Bold));
        auto* prefix = captionLabel(pattern.prefix + QStringLiteral("..."));
        prefix->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
        lines->addWidget(prefix);
        // Fills two columns from left to right: patterns 0 and 1 take row 0, patterns 2 and 3 take
        // row 1.
        grid->addWidget(cell, i / 2, i % 2);
        ++i;
    }
    column->addLayout(grid);
    column->addWidget(captionLabel(
        QStringLiteral("Keys are stored securely in your desktop keyring. They never leave your computer.")));
    column->addStretch();
    return page;
}

// Shows the error banner, if there is one, above the found keys, so a failed save leaves the cards
// in place for another try.
QWidget* APIKeyScannerView::resultsView() {
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    column->setSpacing(16);
    if (m_errorMessage) column->addWidget(errorBanner());
    const qsizetype n = m_scannedKeys.size();
    column->addWidget(named(plainText(QString::number(n) + QStringLiteral(" API Key") +
                                          (n == 1 ? QString() : QStringLiteral("s")) + QStringLiteral(" Detected"),
                                      15, QFont::DemiBold),
                            QStringLiteral("detectedCountLabel")));
    if (!m_rawCapturedText.isEmpty()) {
        auto* box = new TSCard(10);
        auto* lines = new QVBoxLayout(box);
        auto* head = new QHBoxLayout;
        head->addWidget(plainText(QStringLiteral("Raw Captured Text"), 11, QFont::Bold));
        head->addStretch();
        auto* copy = namedButton(QStringLiteral("copyRawTextButton"), QStringLiteral("Copy"),
                                 QStringLiteral("doc.on.doc"), systemBlue());
        connect(copy, &QPushButton::clicked, this, [this] { copyToPasteboard(shownRawText()); });
        head->addWidget(copy);
        lines->addLayout(head);
        auto* raw = named(captionLabel(shownRawText()), QStringLiteral("rawTextLabel"));
        raw->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
        // Limits the text to about four lines, so a long capture can't push the key cards far down
        // the page.
        raw->setMaximumHeight(raw->fontMetrics().lineSpacing() * 4 + 4);
        lines->addWidget(raw);
        column->addWidget(box);
    }
    for (const DetectedAPIKey& key : m_scannedKeys) column->addWidget(keyCard(key));
    auto* again = namedButton(QStringLiteral("scanAgainButton"), QStringLiteral("Scan Again"),
                              QStringLiteral("camera.fill"), systemBlue());
    connect(again, &QPushButton::clicked, this, &APIKeyScannerView::scanAgain);
    column->addWidget(again);
    column->addStretch();
    return page;
}

// Builds the card of one found key. It shows the key masked, with its full length beside it, and
// warns if the settings already hold a key for the same provider. The card is not updated in
// place; a change of state makes redraw() build a new one.
QWidget* APIKeyScannerView::keyCard(const DetectedAPIKey& key) {
    const QString name = corvane::displayName(key.provider);
    // The provider's name without spaces or signs ("LMStudio") names the card's controls.
    QString id;
    for (QChar c : name)
        if (c.isLetterOrNumber()) id += c;
    auto* card = new TSCard(16);
    card->setObjectName(QStringLiteral("keyCard_") + id);
    auto* column = new QVBoxLayout(card);
    column->setSpacing(12);
    auto* head = new QHBoxLayout;
    auto* titles = new QVBoxLayout;
    titles->addWidget(plainText(name, 13, QFont::Bold));
    titles->addWidget(captionLabel(QStringLiteral("Recognised from the key's prefix")));
    head->addLayout(titles, 1);
    auto* badge = captionLabel(key.validation.isValid ? QStringLiteral("Valid") : QStringLiteral("Check"));
    badge->setObjectName(QStringLiteral("validationBadge_") + id);
    tint(badge, key.validation.isValid ? systemGreen() : systemOrange());
    head->addWidget(badge);
    column->addLayout(head);

    auto* keyLine = new QHBoxLayout;
    auto* masked = named(captionLabel(maskedAPIKey(key.rawKey)), QStringLiteral("maskedKey_") + id);
    masked->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    keyLine->addWidget(masked, 1);
    // Counts graphemes, so a character made of several code units counts as one.
    keyLine->addWidget(captionLabel(QString::number(ts::graphemeCount(key.rawKey)) + QStringLiteral(" chars")));
    column->addLayout(keyLine);
    if (key.validation.message) {
        auto* message = captionLabel(*key.validation.message);
        tint(message, systemOrange());
        column->addWidget(message);
    }
    if (!m_services.settings.core().keys().key(key.provider).isEmpty())
        column->addWidget(
            named(captionLabel(QStringLiteral("This will replace your existing ") + name + QStringLiteral(" key")),
                  QStringLiteral("replaceNotice_") + id));
    auto* save = namedButton(QStringLiteral("saveKey_") + id, QStringLiteral("Save ") + name + QStringLiteral(" Key"),
                             QStringLiteral("square.and.arrow.down.fill"), brandPrimary());
    // saveKey() sets m_busy and redraws, which turns off the save buttons of all cards until the
    // write has finished.
    save->setEnabled(!m_busy);
    // The lambda holds its own copy of the key, because the reference passed to keyCard() points
    // into m_scannedKeys, which a later scan replaces.
    connect(save, &QPushButton::clicked, this, [this, key] { requestSave(key); });
    column->addWidget(save);
    return card;
}

QWidget* APIKeyScannerView::savedView() {
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    column->setSpacing(24);
    column->addStretch();
    auto* symbol = new QLabel;
    symbol->setPixmap(symbolIcon(QStringLiteral("checkmark.circle.fill"), systemGreen(), 70).pixmap(70, 70));
    symbol->setAlignment(Qt::AlignCenter);
    column->addWidget(symbol);
    // requestSave() sets m_selectedKey before any save begins, and that is where the provider's
    // name in the title comes from.
    if (m_selectedKey) {
        auto* title = named(
            plainText(corvane::displayName(m_selectedKey->provider) + QStringLiteral(" Key Saved!"), 22, QFont::Bold),
            QStringLiteral("savedTitleLabel"));
        title->setAlignment(Qt::AlignCenter);
        column->addWidget(title);
        auto* lead = captionLabel(
            QStringLiteral("Your API key has been securely saved to the keyring. The LLM provider is now active."));
        lead->setAlignment(Qt::AlignCenter);
        column->addWidget(lead);
    }
    column->addStretch();
    auto* done = namedButton(QStringLiteral("doneButton"), QStringLiteral("Done"));
    done->setDefault(true);
    connect(done, &QPushButton::clicked, this, &APIKeyScannerView::finished);
    column->addWidget(done);
    auto* another = namedButton(QStringLiteral("scanAnotherButton"), QStringLiteral("Scan Another Key"));
    another->setFlat(true);
    connect(another, &QPushButton::clicked, this, &APIKeyScannerView::scanAnotherKey);
    column->addWidget(another);
    return page;
}

// Opens the camera in a dialog of its own. While m_camera is set, a further call just raises that
// dialog, so two views don't ask for the camera at once.
void APIKeyScannerView::openCamera() {
    if (m_camera) {
        m_camera->window()->raise();
        return;
    }
    // A factory in m_sourceFactory takes the place of the real camera; without one,
    // makeCameraFrameSource() supplies the frames.
    std::unique_ptr<KeyFrameSource> source = m_sourceFactory ? m_sourceFactory() : makeCameraFrameSource();
    auto* window = new QDialog(this);
    window->setObjectName(QStringLiteral("CameraScannerWindow"));
    window->setWindowTitle(QStringLiteral("Camera Scanner"));
    window->setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    m_camera = new LiveKeyScannerView(std::move(source));
    layout->addWidget(m_camera);
    connect(m_camera, &LiveKeyScannerView::cancelled, window, &QDialog::close);
    // The first recognised text closes the camera dialog and then goes the same way as pasted
    // text. The dialog's deletion on close is deferred, so closing it from its own child's signal
    // is possible.
    connect(m_camera, &LiveKeyScannerView::recognized, this, [this, window](const QStringList& lines) {
        window->close();
        processScannedText(lines);
    });
    window->resize(640, 560);
    window->show();
}

// Takes the lines from any source and joins them with spaces, so {"ab", "cd"} is searched as "ab
// cd". Found keys replace the earlier list. If none are found, the message appears only when no
// earlier keys are on show; otherwise those stay and no error is set.
void APIKeyScannerView::processScannedText(const QStringList& lines) {
    m_rawCapturedText = lines.join(u' ');
    const QList<DetectedAPIKey> keys = extractAPIKeys(m_rawCapturedText);
    if (!keys.isEmpty()) {
        m_scannedKeys = keys;
        m_errorMessage.reset();  // a processing that finds keys clears an earlier miss
    } else if (m_scannedKeys.isEmpty()) {
        m_errorMessage = noKeyMessage();
    }
    redraw();
}

// Takes the image by value, so the coroutine owns it however long the recognition lasts.
QCoro::Task<void> APIKeyScannerView::processImage(QImage image) {
    QPointer<APIKeyScannerView> self(this);
    QString text;
    QString failure;
    try {
        text = co_await ts::recognizeTextAsync(image);
    } catch (const std::exception& e) {
        // An exception is kept as text and handled after the check below, because m_errorMessage
        // may not be touched once the view is gone.
        failure = QString::fromUtf8(e.what());
    }
    if (!self) co_return;
    if (!failure.isEmpty()) {
        m_errorMessage = QStringLiteral("The picture could not be read: ") + failure;
        redraw();
        co_return;
    }
    // Empty lines are dropped: "ab\n\ncd" becomes two lines, not three.
    processScannedText(text.split(u'\n', Qt::SkipEmptyParts));
}

// Checks the file step by step before decoding it, and the first problem found is the one shown.
// Format and dimensions are asked from the reader before read() is called, so a picture with too
// many pixels is turned away without being decoded into memory.
QCoro::Task<void> APIKeyScannerView::processImageFile(QString path) {
    QPointer<APIKeyScannerView> self(this);
    const QFileInfo info(path);
    QImageReader reader(path);
    const QByteArray format = reader.format().toLower();
    const QSize size = reader.size();
    QString problem;
    if (!info.isFile() || info.size() > maxImageBytes)
        problem = QStringLiteral("The picture is missing or too large.");
    else if (format != "png" && format != "jpeg" && format != "jpg")
        problem = QStringLiteral("Only PNG and JPEG pictures can be read.");
    else if (!size.isValid() || qint64(size.width()) * size.height() > maxImagePixels)
        problem = QStringLiteral("The picture is too large.");
    QImage image;
    if (problem.isEmpty()) {
        image = reader.read();
        // A file can pass the checks above and still fail to decode; read() then returns a null
        // image.
        if (image.isNull()) problem = QStringLiteral("The picture is damaged.");
    }
    if (!problem.isEmpty()) {
        m_errorMessage = problem;
        redraw();
        co_return;
    }
    // From here processImage() shows the result or the error itself.
    co_await processImage(image);
    if (!self) co_return;
}

void APIKeyScannerView::requestSave(const DetectedAPIKey& key) {
    // Set before the question and kept after a Cancel. That has no effect on the page, since
    // savedView() is shown only once m_saved is true.
    m_selectedKey = key;
    const QString name = corvane::displayName(key.provider);
    if (!m_confirm(QStringLiteral("Save API Key"), QStringLiteral("Save ") + name +
                                                       QStringLiteral(" API key to your settings? This will replace "
                                                                      "any existing key for this provider.")))
        return;
    // The returned task is not awaited. It runs up to its first wait right here and is then
    // continued by the event loop.
    saveKey(key);
}

// Writes the key and, if that worked, makes its provider the selected one. The key comes by value
// because the redraw below discards the card whose button holds the caller's copy.
QCoro::Task<void> APIKeyScannerView::saveKey(DetectedAPIKey key) {
    QPointer<APIKeyScannerView> self(this);
    LLMSettingsManager* settings = &m_services.settings;
    // Set before the redraw, so the new cards come up with their buttons off, and kept until the
    // write returns, so changed signals in between don't rebuild the page.
    m_busy = true;
    redraw();
    const CorvaneAIKeys keys = settings->core().keys();
    QFuture<ts::KeychainResult> write = keys.setKeyConfirmed(key.rawKey, key.provider);
    const ts::KeychainResult result = co_await write;
    // If the view was closed during the write, the result of the write stands, but none of the
    // steps below run.
    if (!self) co_return;
    m_busy = false;
    if (!result.ok()) {
        // m_scannedKeys is left alone, so the results page returns with this message and working
        // save buttons.
        m_errorMessage = QStringLiteral("The key could not be saved to the keyring. Unlock the keyring and try again.");
        redraw();
        co_return;
    }
    // The revision goes up before changed is emitted, so listeners that react to the signal
    // already see the new one.
    settings->core().bumpRevision();
    Q_EMIT settings->changed();
    settings->setSelectedProvider(key.provider);
    if (m_onKeyScanned) m_onKeyScanned(key.rawKey);
    // Not awaited, so the saved page does not have to wait for connecting to a server or fetching
    // models.
    refreshAfterSave(key);
    m_saved = true;
    m_errorMessage.reset();
    redraw();
}

QCoro::Task<void> APIKeyScannerView::refreshAfterSave(DetectedAPIKey key) {
    // Runs to its end even when the sheet closes: what it changes lives in the shared models.
    LLMSettingsManager* settings = &m_services.settings;
    // Both pointers are taken from m_services before the first wait; after it the code uses them
    // and its own copy of the key, and no longer the view.
    LocalLLMDiscovery* discovery = &m_services.discovery;
    // Two providers need a connection first, and it is awaited so that fetchModels() starts after
    // the attempt has ended. For the others the models are fetched straight away.
    if (key.provider == CorvaneProvider::ollamaLocal) {
        QCoro::Task<void> connecting = discovery->connectOllamaCloud();
        co_await std::move(connecting);
    } else if (key.provider == CorvaneProvider::lmStudio) {
        QCoro::Task<void> connecting = discovery->connectRemoteLMStudio();
        co_await std::move(connecting);
    }
    QCoro::Task<void> fetching = settings->fetchModels();
    co_await std::move(fetching);
}

// Goes back from the results to the prompt: with m_scannedKeys empty and m_saved false, redraw()
// picks that page. The pasted text is cleared as well, so the field starts empty.
void APIKeyScannerView::scanAgain() {
    m_scannedKeys.clear();
    m_selectedKey.reset();
    m_errorMessage.reset();
    m_manualText.clear();
    redraw();
}

void APIKeyScannerView::scanAnotherKey() {
    // Without this redraw() would show the saved page again, because it asks for m_saved before it
    // looks at the keys.
    m_saved = false;
    m_scannedKeys.clear();
    m_selectedKey.reset();
    m_manualText.clear();
    redraw();
}

#include "moc_APIKeyScannerView.cpp"
