#include "Tessaly/AISettings/Screens/APIKeyScannerView.h"
#include "Tessaly/AISettings/Screens/LLMSettingsSection.h"
#include "tests/AISettings/ScreenFixture.h"
#include "tests/Support/TestSupport.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

namespace ai_settings_view_tests {

const QString anthropicKey = QStringLiteral("sk-ant-api03-Fh7Kd9Wq2TzX5cVb8NmRs3EgHj6YpUaQw4ZeTr7Kd");
const QString groqKey = QStringLiteral("gsk_Xy7Kq2WdRf8NbTz3VcHm5JpGs9AeUa4YkBn6EwQr");

struct ScannerTest : Screen {
    QStringList scanned;
    QList<std::pair<QString, QString>> asked;
    bool answer = true;
    std::unique_ptr<APIKeyScannerView> view;
    void SetUp() override {
        Screen::SetUp();
        view = std::make_unique<APIKeyScannerView>(services(), [this](const QString& key) { scanned << key; });
        view->setConfirm([this](const QString& title, const QString& message) {
            asked.append({title, message});
            return answer;
        });
        view->resize(520, 720);
    }
    template <typename T = QPushButton>
    T* control(const QString& name) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);  // the views replaced
        return view->findChild<T*>(name);
    }
    void paste(const QString& text) {
        auto* field = control<QPlainTextEdit>(QStringLiteral("manualTextField"));
        ASSERT_NE(field, nullptr);
        field->setPlainText(text);
        ASSERT_TRUE(control(QStringLiteral("processTextButton"))->isEnabled());
        control(QStringLiteral("processTextButton"))->click();
    }
    QString stored(CorvaneProvider p) { return core.keys().key(p); }
};

TEST_F(ScannerTest, PastedKeysAreShownMaskedAndAConfirmedKeyIsStoredAndSelected) {
    ts::test::saveScreenshot(*view, QStringLiteral("key-scanner-prompt"));
    control<QPlainTextEdit>(QStringLiteral("manualTextField"))->setPlainText(QStringLiteral("  \n\t\n"));
    EXPECT_FALSE(control(QStringLiteral("processTextButton"))->isEnabled());  // blank text
    paste(QStringLiteral("\nANTHROPIC_API_KEY=\"%1\"\nGROQ=%2,\n").arg(anthropicKey, groqKey));

    ASSERT_EQ(view->scannedKeys().size(), 2);
    EXPECT_EQ(control<QLabel>(QStringLiteral("detectedCountLabel"))->text(), QStringLiteral("2 API Keys Detected"));
    EXPECT_EQ(control<QLabel>(QStringLiteral("maskedKey_Anthropic"))->text(),
              anthropicKey.left(6) + QString(20, QChar(0x2022)) + anthropicKey.right(4));
    // The raw text keeps its lines as pasted, but shows and copies no key in full.
    const QString raw = control<QLabel>(QStringLiteral("rawTextLabel"))->text();
    EXPECT_TRUE(raw.startsWith(QStringLiteral("\nANTHROPIC_API_KEY=")));
    EXPECT_FALSE(raw.contains(anthropicKey));
    EXPECT_FALSE(raw.contains(groqKey));
    control(QStringLiteral("copyRawTextButton"))->click();
    EXPECT_EQ(QApplication::clipboard()->text(), raw);
    EXPECT_EQ(control<QLabel>(QStringLiteral("replaceNotice_Anthropic")), nullptr);
    ts::test::saveScreenshot(*view, QStringLiteral("key-scanner-results"));

    const int revision = core.revision();
    control(QStringLiteral("saveKey_Anthropic"))->click();
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].second, QStringLiteral("Save Anthropic API key to your settings? This will replace any existing "
                                              "key for this provider."));
    ASSERT_TRUE(ts::test::waitUntil([&] { return view->savedSuccessfully(); }));
    EXPECT_EQ(stored(CorvaneProvider::anthropic), anthropicKey);
    EXPECT_EQ(settings.selectedProvider(), CorvaneProvider::anthropic);
    EXPECT_GT(core.revision(), revision);
    EXPECT_EQ(scanned, QStringList{anthropicKey});
    EXPECT_EQ(control<QLabel>(QStringLiteral("savedTitleLabel"))->text(), QStringLiteral("Anthropic Key Saved!"));
    ts::test::saveScreenshot(*view, QStringLiteral("key-scanner-saved"));

    // A new scan of a key for the same provider says it replaces the stored one.
    control(QStringLiteral("scanAnotherButton"))->click();
    paste(anthropicKey);
    ASSERT_EQ(view->scannedKeys().size(), 1);
    EXPECT_FALSE(stored(CorvaneProvider::anthropic).isEmpty());
    EXPECT_NE(view->findChild<QLabel*>(QStringLiteral("replaceNotice_Anthropic")), nullptr);
}

TEST_F(ScannerTest, CancelStoresNothingAndAFailedKeyringWriteIsShown) {
    settings.setSelectedProvider(CorvaneProvider::openAI);
    paste(groqKey);
    answer = false;
    control(QStringLiteral("saveKey_GroqFree"))->click();
    EXPECT_FALSE(view->savedSuccessfully());
    EXPECT_TRUE(stored(CorvaneProvider::groq).isEmpty());
    EXPECT_EQ(view->scannedKeys().size(), 1);

    answer = true;
    backend->setFailing(true);
    control(QStringLiteral("saveKey_GroqFree"))->click();
    ASSERT_TRUE(ts::test::waitUntil([&] { return control<QLabel>(QStringLiteral("errorMessageLabel")) != nullptr; }));
    EXPECT_FALSE(view->savedSuccessfully());
    EXPECT_NE(control(QStringLiteral("saveKey_GroqFree")), nullptr);  // still on the results
    EXPECT_TRUE(scanned.isEmpty());
    EXPECT_EQ(settings.selectedProvider(), CorvaneProvider::openAI);
}

TEST_F(ScannerTest, AScanWithoutKeysSaysSoOnThePromptUntilKeysAreFound) {
    paste(QStringLiteral("no key in here"));
    ASSERT_NE(control<QLabel>(QStringLiteral("errorMessageLabel")), nullptr);
    EXPECT_EQ(control<QLabel>(QStringLiteral("errorMessageLabel"))->text(), APIKeyScannerView::noKeyMessage());
    EXPECT_NE(control<QPlainTextEdit>(QStringLiteral("manualTextField")), nullptr);  // the prompt stays
    control<QPlainTextEdit>(QStringLiteral("manualTextField"))->clear();
    paste(groqKey);
    EXPECT_FALSE(view->errorMessage().has_value());
    EXPECT_EQ(control<QLabel>(QStringLiteral("errorMessageLabel")), nullptr);
}

TEST_F(ScannerTest, ThePictureFileIsReadLikeACameraFrame) {
    QTemporaryDir dir;
    QFont font(QStringLiteral("DejaVu Sans Mono"));
    font.setPixelSize(32);
    const QFontMetrics metrics(font);
    const QString line = QStringLiteral("GROQ_API_KEY=") + groqKey;
    QImage image(metrics.horizontalAdvance(line) + 80, metrics.lineSpacing() + 80, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        painter.setFont(font);
        painter.setPen(Qt::black);
        painter.drawText(40, 40 + metrics.ascent(), line);
    }
    const QString png = dir.filePath(QStringLiteral("key.png"));
    ASSERT_TRUE(image.save(png));
    ts::test::run(view->processImageFile(png));
    ASSERT_EQ(view->scannedKeys().size(), 1);
    EXPECT_EQ(view->scannedKeys()[0].rawKey.toStdString(), groqKey.toStdString());

    const QString text = dir.filePath(QStringLiteral("notes.png"));
    QFile f(text);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not a picture");
    f.close();
    control(QStringLiteral("scanAgainButton"))->click();
    ts::test::run(view->processImageFile(text));
    EXPECT_TRUE(view->scannedKeys().isEmpty());
    EXPECT_TRUE(view->errorMessage().has_value());
}

TEST_F(ScannerTest, TheCompactKeyFormOpensTheScanner) {
    LLMSettingsSection form(services());
    form.show();
    auto* scan = form.findChild<QPushButton*>(QStringLiteral("scanKeyButton"));
    ASSERT_NE(scan, nullptr);
    scan->click();
    ASSERT_NE(form.keyScanner(), nullptr);
    QPointer<QWidget> window = form.keyScanner()->window();
    form.keyScanner()->findChild<QPushButton*>(QStringLiteral("cancelButton"))->click();
    ASSERT_TRUE(ts::test::waitUntil([&] { return window.isNull(); }));
}

}  // namespace ai_settings_view_tests

namespace ai_settings_view_tests {

class StillSource : public KeyFrameSource {
public:
    bool isAvailable() const override { return true; }
    bool hasTorch() const override { return false; }
    void setTorch(bool) override {}
    QWidget* makeViewfinder(QWidget*) override { return nullptr; }
    void start() override {}
    void stop() override {}
};

TEST_F(ScannerTest, ACapturedCameraFrameIsProcessedLikePastedText) {
    view->setFrameSourceFactory([] { return std::make_unique<StillSource>(); });
    control(QStringLiteral("openCameraButton"))->click();
    ASSERT_NE(view->cameraScanner(), nullptr);
    QPointer<QWidget> window = view->cameraScanner()->window();
    view->cameraScanner()->updateDetectionOverlay({QStringLiteral("GROQ"), groqKey}, 1, {});
    view->cameraScanner()->finishCapture();
    ASSERT_EQ(view->scannedKeys().size(), 1);
    EXPECT_EQ(view->scannedKeys()[0].provider, CorvaneProvider::groq);
    ASSERT_TRUE(ts::test::waitUntil([&] { return window.isNull(); }));
}

}  // namespace ai_settings_view_tests

namespace ai_settings_view_tests {

TEST_F(ScannerTest, AnLMStudioTokenConnectsItsRemoteServerFirst) {
    FakeProviderServer lm;
    lm.setRoute("/api/v0/models", {404, {}});
    lm.setRoute("/v1/models", {200, QByteArray(R"({"data":[{"id":"phi-3"}]})")});
    discovery.setCloudConfig(CorvaneProvider::lmStudio,
                             CloudServerConfig{lm.baseURL(), {}, corvane::displayName(CorvaneProvider::lmStudio)});
    discovery.setMode(CorvaneProvider::lmStudio, LocalLLMConnectionMode::cloud);
    const QString token = QStringLiteral("sk-lm-Fh7Kd9Wq2TzX5cVb8NmRs3Eg");
    paste(token);
    ASSERT_EQ(view->scannedKeys().size(), 1);
    control(QStringLiteral("saveKey_LMStudioLocal"))->click();
    ASSERT_TRUE(ts::test::waitUntil([&] { return discovery.lmStudioHealthy(); }, connectionWaitMs()));
    EXPECT_TRUE(view->savedSuccessfully());
    EXPECT_EQ(settings.selectedProvider(), CorvaneProvider::lmStudio);
    ASSERT_FALSE(lm.requests().isEmpty());
    EXPECT_TRUE(lm.requests().first().path.endsWith("/models"));
}

}  // namespace ai_settings_view_tests
