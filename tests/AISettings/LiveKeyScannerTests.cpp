#include "System/Foundation/Cancellation.h"
#include "Tessaly/AISettings/Screens/APIKeyScannerView.h"
#include "Tessaly/AISettings/Screens/LiveKeyScannerView.h"
#include "tests/AISettings/ScreenFixture.h"
#include "tests/Support/TestSupport.h"

#include <QLabel>
#include <QPushButton>
#include <gtest/gtest.h>

namespace live_key_scanner_tests {

// Frames pushed by the test; a torch when asked for.
class StandInSource : public KeyFrameSource {
public:
    bool available = true;
    bool torch = false;
    bool torchOn = false;
    bool running = false;
    bool isAvailable() const override { return available; }
    bool hasTorch() const override { return torch; }
    void setTorch(bool on) override { torchOn = on; }
    QWidget* makeViewfinder(QWidget*) override { return nullptr; }
    void start() override { running = true; }
    void stop() override { running = false; }
    void push(int frames) {
        for (int i = 0; i < frames; ++i) Q_EMIT frame(QImage(4, 4, QImage::Format_RGB32));
    }
};

const QString key51 = QStringLiteral("sk-ant-api03-Fh7Kd9Wq2TzX5cVb8NmRs3EgHj6YpUaQw4ZeT");  // 51 characters

struct Scanner : testing::Test {
    QList<QStringList> answers;  // what each recognition reads, in order
    int recognitions = 0;
    StandInSource* source = nullptr;
    std::unique_ptr<LiveKeyScannerView> make(bool available = true, bool torch = false) {
        auto s = std::make_unique<StandInSource>();
        s->available = available;
        s->torch = torch;
        source = s.get();
        return std::make_unique<LiveKeyScannerView>(std::move(s), [this](QImage) -> QCoro::Task<QStringList> {
            ++recognitions;
            co_return answers.isEmpty() ? QStringList() : answers.takeFirst();
        });
    }
};

TEST_F(Scanner, OnlyEveryEighthFrameIsReadAndAFoundKeyFadesStepByStep) {
    auto view = make();
    answers = {{QStringLiteral("key:"), key51}, {QStringLiteral("just words")}, {}, {QStringLiteral("more words")}};
    source->push(7);
    EXPECT_EQ(recognitions, 0);
    source->push(1);  // frame 8
    ASSERT_TRUE(ts::test::waitUntil([&] { return !view->scanner().isProcessing(); }));
    EXPECT_EQ(recognitions, 1);
    EXPECT_EQ(view->countText(), QStringLiteral("1 API key detected"));
    EXPECT_EQ(view->keyText(),
              QStringLiteral("Anthropic: ") + key51.left(6) + QString(20, QChar(0x2022)) + key51.right(4));
    EXPECT_EQ(view->scanner().consecutiveDetections(), 1);

    source->push(8);  // text without a key: one step off, down to 0
    ASSERT_TRUE(ts::test::waitUntil([&] { return recognitions == 2 && !view->scanner().isProcessing(); }));
    EXPECT_EQ(view->scanner().consecutiveDetections(), 0);
    EXPECT_EQ(view->countText(), QStringLiteral("Scanning for API keys..."));
    EXPECT_FALSE(view->keyText().isEmpty());  // the earlier key's label stays
    source->push(8);                          // no text at all: nothing changes
    ASSERT_TRUE(ts::test::waitUntil([&] { return recognitions == 3 && !view->scanner().isProcessing(); }));
    EXPECT_EQ(view->recognizedTexts(), QStringList{QStringLiteral("just words")});
    source->push(8);
    ASSERT_TRUE(ts::test::waitUntil([&] { return recognitions == 4 && !view->scanner().isProcessing(); }));
    EXPECT_EQ(view->scanner().consecutiveDetections(), 0);  // never below 0
}

TEST_F(Scanner, OneFrameAtATime) {
    // A recognition that waits: frames meanwhile are dropped.
    bool release = false;
    auto s = std::make_unique<StandInSource>();
    source = s.get();
    LiveKeyScannerView slow(std::move(s), [&](QImage) -> QCoro::Task<QStringList> {
        ++recognitions;
        while (!release) co_await ts::sleepFor(5);
        co_return QStringList{QStringLiteral("words")};
    });
    source->push(8);
    EXPECT_TRUE(slow.scanner().isProcessing());
    source->push(16);
    EXPECT_EQ(recognitions, 1);
    release = true;
    ASSERT_TRUE(ts::test::waitUntil([&] { return !slow.scanner().isProcessing(); }));
    source->push(8);
    ASSERT_TRUE(ts::test::waitUntil([&] { return recognitions == 2; }));
}

TEST_F(Scanner, CaptureHandsTheLinesOverOnceAndCancelNever) {
    auto view = make(true, true);
    answers = {{key51}};
    int captured = 0, cancelled = 0;
    QStringList lines;
    QObject::connect(view.get(), &LiveKeyScannerView::recognized, [&](const QStringList& l) {
        ++captured;
        lines = l;
    });
    QObject::connect(view.get(), &LiveKeyScannerView::cancelled, [&] { ++cancelled; });
    source->push(8);
    ASSERT_TRUE(ts::test::waitUntil([&] { return !view->scanner().isProcessing() && recognitions == 1; }));
    auto* torch = view->findChild<QPushButton*>(QStringLiteral("torchButton"));
    ASSERT_NE(torch, nullptr);
    torch->click();
    EXPECT_TRUE(source->torchOn);
    view->resize(480, 320);
    ts::test::saveScreenshot(*view, QStringLiteral("camera-overlay"));
    auto* capture = view->findChild<QPushButton*>(QStringLiteral("captureButton"));
    EXPECT_EQ(capture->text(), QStringLiteral("Save Detected Key"));
    capture->click();
    capture->click();
    EXPECT_EQ(captured, 1);
    EXPECT_EQ(lines, QStringList{key51});
    EXPECT_FALSE(source->running);
    EXPECT_EQ(cancelled, 0);

    auto other = make();
    int otherCaptured = 0;
    QObject::connect(other.get(), &LiveKeyScannerView::recognized, [&] { ++otherCaptured; });
    other->findChild<QPushButton*>(QStringLiteral("cancelButton"))->click();
    EXPECT_EQ(otherCaptured, 0);
    EXPECT_FALSE(source->running);
}

TEST_F(Scanner, WithoutACameraItSaysSo) {
    auto view = make(false);
    auto* label = view->findChild<QLabel*>(QStringLiteral("cameraUnavailableLabel"));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), QStringLiteral("Camera Unavailable"));
    EXPECT_EQ(view->findChild<QPushButton*>(QStringLiteral("captureButton")), nullptr);
    int cancelled = 0;
    QObject::connect(view.get(), &LiveKeyScannerView::cancelled, [&] { ++cancelled; });
    view->findChild<QPushButton*>(QStringLiteral("closeButton"))->click();
    EXPECT_EQ(cancelled, 1);
}

}  // namespace live_key_scanner_tests
