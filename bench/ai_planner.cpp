// The route planner's cost per request, beside building one provider request for the
// same request (the work every cloud attempt does anyway). Prints both and the ratio.
#include "Tessaly/AI/CorvaneRequestBuilder.h"
#include "Tessaly/AI/CorvaneRoutePlanner.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>

namespace {

// Fixed inputs, built once before any timing, so each timed call plans the same request: six
// connected providers, one backed-off entry and a heavy task.
CorvaneAIRouter::Inputs typicalInputs() {
    CorvaneAIRouter::Inputs in;
    in.appleAvailable = true;
    in.appleFits = true;
    in.cloudConsent = true;
    in.conditions.isOnline = true;
    in.conditions.availableMemoryMB = 4096;
    in.task = CorvaneAITask::heavy;
    in.promptCharacters = 8000;
    in.selected = CorvaneProvider::groq;
    in.connected = {CorvaneProvider::openAI, CorvaneProvider::anthropic, CorvaneProvider::googleGemini,
                    CorvaneProvider::groq,   CorvaneProvider::mistral,   CorvaneProvider::ollamaLocal};
    in.backedOff = {QStringLiteral("Mistral AI|mistral-medium-latest")};
    in.resolveModel = [](CorvaneProvider p, CorvaneProviderTier tier) -> QString { return corvane::model(p, tier); };
    return in;
}

// Gives the mean, loop overhead included: 200,000 calls taking 100 ms in all come to 500 ns each.
// `iterations` must be above zero, as it is the divisor.
template <typename F>
double nanosPerCall(int iterations, F&& work) {
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < iterations; ++i) work();
    return static_cast<double>(clock.nsecsElapsed()) / iterations;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const auto inputs = typicalInputs();
    CorvaneRequestSpec spec;
    spec.provider = CorvaneProvider::groq;
    spec.model = corvane::defaultModel(CorvaneProvider::groq);
    spec.prompt = QString(8000, u'x');
    spec.system = QStringLiteral("You are a helpful assistant.");
    spec.maxOutputTokens = 8192;

    const int iterations = 200000;
    // Summing the result sizes gives each call a visible effect, so the optimiser cannot drop the
    // work being timed.
    qsizetype sink = 0;
    // The returned time is thrown away; the run only lets first-call costs fall outside the
    // figures below.
    nanosPerCall(iterations / 10, [&] { sink += CorvaneAIRouter::plan(inputs).size(); });  // warm-up
    const double plan = nanosPerCall(iterations, [&] { sink += CorvaneAIRouter::plan(inputs).size(); });
    // A tenth of the planner's rounds, 20,000. Each time is divided by its own count, so the two
    // stay comparable.
    const double build = nanosPerCall(iterations / 10, [&] {
        sink += corvane::makeProviderRequest(spec, QStringLiteral("k"), std::nullopt).body.size();
    });
    // Nanoseconds become microseconds here; the step count comes from one more, untimed plan.
    std::printf("route planner: %.2f us per request (%lld steps)\n", plan / 1000,
                static_cast<long long>(CorvaneAIRouter::plan(inputs).size()));
    std::printf("peer, building one provider request: %.2f us\n", build / 1000);
    std::printf("ratio planner / request building: %.2f\n", plan / build);
    return sink > 0 ? 0 : 1;
}
