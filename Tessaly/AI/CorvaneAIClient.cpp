/*
 * Turns one AI request into an ordered list of routes and tries them until one answers. ask()
 * returns the host's demo answer if there is one, else takes its steps from planRoutes(), sends
 * provider steps through the transport, runs the others on the device and notes each failure
 * before moving on. The last plan and the last request head are kept under keys of what they were
 * made from, so a new input to either must join its key. Pauses set by noteBackoff() reach later
 * plans through volatileInputs(). This shared state has no lock, so calls belong on one thread.
 */
#include "Tessaly/AI/CorvaneAIClient.h"

#include "System/Foundation/Text.h"
#include "System/Preferences/Preferences.h"
#include "Tessaly/AI/CorvaneAIError.h"
#include "Tessaly/AI/CorvaneAISettings.h"
#include "Tessaly/AI/CorvaneAIUsage.h"
#include "Tessaly/AI/CorvaneConsent.h"
#include "Tessaly/AI/CorvaneModelCatalog.h"
#include "Tessaly/AI/CorvaneNetworkMonitor.h"
#include "Tessaly/AI/CorvaneRedactor.h"
#include "Tessaly/AI/CorvaneResponseParser.h"
#include "Tessaly/AI/CorvaneServerLocality.h"
#include "Tessaly/AI/CorvaneTSHost.h"
#include "Tessaly/AI/TSAppleIntelligence.h"

#include <QElapsedTimer>
#include <QStringDecoder>
#include <map>

namespace {

using Reply = std::pair<QString, std::optional<CorvaneTokenUsage>>;

qint64 elapsedMs(const QElapsedTimer& clock) { return clock.elapsed(); }

// Decides whether a failed send is worth a second try. The stored exception is thrown again
// because its type can only be told apart in a catch clause.
bool mayRetry(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const CorvaneAIError& e) {
        if (e.kind() == CorvaneAIError::Kind::notConfigured || e.kind() == CorvaneAIError::Kind::offline) return false;
        if (e.kind() == CorvaneAIError::Kind::http) {
            // Repeating the same request would not change these answers, so they go straight to
            // the next route; a 500 or 503 is not listed and gets its second try.
            static const QList<int> final{400, 401, 403, 404, 422, 429};
            return !final.contains(e.status());
        }
        return true;
    } catch (const CorvaneAIRequestError&) {
        return false;
    } catch (...) {
        // An exception of unknown type counts as a passing fault. A cancellation would land here
        // too, which is why ask() tests for it before calling this.
        return true;
    }
}

bool isModelNotFound(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const CorvaneAIError& e) {
        return e.kind() == CorvaneAIError::Kind::http && e.status() == 404;
    } catch (...) {
        return false;
    }
}

bool isCancellation(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const ts::CancelledError&) {
        return true;
    } catch (...) {
        return false;
    }
}

}  // namespace

// Counts a running request for isProcessing, whichever way it ends.
class CorvaneAIClient::Running {
public:
    explicit Running(CorvaneAIClient& client) : m_client(client) {
        // Listeners hear only the edges: with two overlapping requests the count goes 0, 1, 2, 1,
        // 0 and the signal fires once with true and once with false.
        if (m_client.m_running++ == 0) Q_EMIT m_client.isProcessingChanged(true);
    }
    ~Running() {
        if (--m_client.m_running == 0) Q_EMIT m_client.isProcessingChanged(false);
    }

private:
    // A plain reference, so the client must outlive its running requests.
    CorvaneAIClient& m_client;
};

CorvaneAIClient& CorvaneAIClient::shared() {
    // Created on first use and never deleted, so no destructor runs at exit while other static
    // objects are going away.
    static CorvaneAIClient* client =
        new CorvaneAIClient(CorvaneAISettings::shared(), CorvaneModelCatalog::shared(), CorvaneAIUsage::shared());
    return *client;
}

CorvaneAIClient::CorvaneAIClient(CorvaneAISettings& settings, CorvaneModelCatalog& catalog, CorvaneAIUsage& usage,
                                 QObject* parent)
    : QObject(parent),
      m_settings(settings),
      m_catalog(catalog),
      m_usage(usage),
      m_transport(std::make_shared<CorvaneNetworkTransport>()),
      m_conditions([] { return CorvaneDeviceConditions::current(); }) {}

void CorvaneAIClient::publish(CorvaneRouteReport report) {
    // Stored before the signal, so that a slot reading the last route finds the new report.
    m_lastRoute = std::move(report);
    Q_EMIT lastRouteChanged();
}

QString CorvaneAIClient::localBaseURL(CorvaneProvider provider) const {
    // Empty for a cloud provider and also when no host is attached; isOnPrivateNetwork() judges
    // the route with whatever comes back.
    if (!corvane::isLocal(provider)) return {};
    auto* host = m_settings.host();
    return host ? host->localServer(provider).baseURL : QString();
}

bool CorvaneAIClient::isOnPrivateNetwork(CorvaneProvider provider) const {
    return corvane::isLocalRoute(provider, localBaseURL(provider));
}

// Fills in what can change from one request to the next without a settings change: pauses, prompt
// size, on-device state, network and connections. planKey() reads these fields, so this must run
// before it.
void CorvaneAIClient::volatileInputs(CorvaneAIRouter::Inputs& in, const QString& prompt,
                                     const std::optional<QString>& system) {
    if (!m_backoff.isEmpty()) {
        const QDateTime now = QDateTime::currentDateTimeUtc();
        // Drops the pauses that have run out, then passes on the rest. erase() returns the next
        // entry, so the iterator is advanced by hand only when the entry stays.
        for (auto it = m_backoff.begin(); it != m_backoff.end();)
            it = it.value() <= now ? m_backoff.erase(it) : std::next(it);
        for (auto it = m_backoff.cbegin(); it != m_backoff.cend(); ++it) in.backedOff.insert(it.key());
    }
    const bool hasHost = m_settings.host() != nullptr;
    in.promptCharacters = ts::graphemeCount(prompt) + (system ? ts::graphemeCount(*system) : 0);
    // Without a host the on-device model is ruled out, and its checks are not even called.
    in.appleAvailable = hasHost && !TSAppleIntelligence::unavailableReason();
    in.appleFits = hasHost && TSAppleIntelligence::fits(prompt, system, false);
    in.conditions = m_conditions();
    for (CorvaneProvider p : m_settings.connectedProviders()) {
        in.connected.insert(p);
        // A provider of the local kind may be set to an address elsewhere; it is marked here so
        // that the planner can tell it from a server on the private network.
        if (corvane::isLocal(p) && !isOnPrivateNetwork(p)) in.remoteLocalServers.insert(p);
    }
}

// Fills in what follows from settings and catalogs. planRoutes() skips this when its key matches,
// so each value read here needs a counterpart in planKey().
void CorvaneAIClient::settledInputs(CorvaneAIRouter::Inputs& in) {
    // The model of a provider and tier, looked up when the planner asks (once each).
    auto models = std::make_shared<std::map<std::pair<CorvaneProvider, CorvaneProviderTier>, QString>>();
    // The table is held by a shared pointer, so copies of this lambda use the same lookups and it
    // outlives this function.
    auto resolve = [this, models](CorvaneProvider p, CorvaneProviderTier tier) {
        const auto found = models->find({p, tier});
        if (found != models->end()) return found->second;
        QString id = m_settings.storedModel(p);
        // The standard tier and local servers keep the stored model. Other tiers pick from the
        // catalog; a pick that a non-empty catalog does not list gives way to the stored model,
        // except for openRouter. With an empty catalog there is nothing to check against and the
        // pick stands.
        if (tier != CorvaneProviderTier::standard && !corvane::isLocal(p)) {
            const QStringList cached = m_catalog.cachedModels(p);
            const QString stored = id;
            id = corvane::model(p, tier, cached);
            if (!cached.isEmpty() && !cached.contains(id) && p != CorvaneProvider::openRouter) id = stored;
        }
        models->emplace(std::pair{p, tier}, id);
        return id;
    };
    in.engine = m_settings.engine();
    in.priority = m_settings.priority();
    in.privateOnly = m_settings.privateOnly();
    in.selected = m_settings.selectedProvider();
    in.cloudConsent = CorvaneRedactor::cloudConsent(m_settings.preferences());
    for (CorvaneProvider p : m_settings.optedIn()) in.optedIn.insert(p);
    in.resolveModel = std::move(resolve);
}

// Gathers what a plan depends on. An input left out here would let planRoutes() hand back a plan
// made for other circumstances. Preferences are represented by generation numbers, which makes
// comparing cheap.
CorvaneAIClient::PlanKey CorvaneAIClient::planKey(const CorvaneAIRouter::Inputs& in) const {
    PlanKey key;
    key.keys = m_settings.keyStamp();
    key.settingsPreferences = CorvaneAIUsage::settingsGeneration(m_settings.preferences());
    key.catalogPreferences = CorvaneAIUsage::settingsGeneration(m_catalog.preferences());
    key.revision = m_settings.revision();
    key.host = m_settings.host();
    key.engine = m_settings.engine();
    key.priority = m_settings.priority();
    key.selected = m_settings.selectedProvider();
    key.optedIn = m_settings.optedIn();
    key.connected = in.connected;
    key.remoteLocalServers = in.remoteLocalServers;
    key.appleAvailable = in.appleAvailable;
    key.appleFits = in.appleFits;
    // Only the side of the limit counts, not the length: two prompts of different size that are
    // both short can share a plan, while one crossing the limit gets a new one.
    key.shortPrompt = in.promptCharacters <= CorvaneAIRouter::kShortPromptCharacters;
    key.conditions = in.conditions;
    // The pauses still running are part of the key, so a plan made around a paused model stops
    // matching once that pause ends.
    key.backedOff = in.backedOff;
    key.task = in.task;
    key.forced = in.forced;
    key.forcedModel = in.forcedModel;
    key.allowFailover = in.allowFailover;
    return key;
}

// Builds the complete planner inputs without looking at the kept plan, settled part included.
CorvaneAIRouter::Inputs CorvaneAIClient::routerInputs(const QString& prompt, const std::optional<QString>& system,
                                                      CorvaneAITask task, std::optional<CorvaneProvider> provider,
                                                      std::optional<QString> model, bool allowFailover) {
    CorvaneAIRouter::Inputs in;
    volatileInputs(in, prompt, system);
    settledInputs(in);
    in.task = task;
    in.forced = provider;
    in.forcedModel = std::move(model);
    in.allowFailover = allowFailover;
    return in;
}

QList<CorvaneRouteStep> CorvaneAIClient::planRoutes(const QString& prompt, const std::optional<QString>& system,
                                                    CorvaneAITask task, std::optional<CorvaneProvider> provider,
                                                    std::optional<QString> model, bool allowFailover) {
    // The same inputs give the same plan: while nothing it stands on changed, the last one
    // is reused.
    CorvaneAIRouter::Inputs in;
    volatileInputs(in, prompt, system);
    in.task = task;
    in.forced = provider;
    in.forcedModel = std::move(model);
    in.allowFailover = allowFailover;
    // The key needs only the volatile part and the request's own fields, so a match saves the
    // settled lookups and the planning.
    PlanKey key = planKey(in);
    if (m_planMemo && m_planMemo->first == key) return m_planMemo->second;
    settledInputs(in);
    QList<CorvaneRouteStep> steps = CorvaneAIRouter::plan(in);
    // Replaces the previous plan, as only one is kept: requests that alternate between two tasks
    // are planned afresh each time.
    m_planMemo.emplace(std::move(key), steps);
    return steps;
}

std::vector<CorvaneProvider> CorvaneAIClient::providersAwaitingConsent() const {
    // Consent has three states. Unanswered and refused both get past this test and list the
    // providers; emptyPlanError() tells the two apart.
    if (CorvaneRedactor::cloudConsent(m_settings.preferences()) == true) return {};
    std::vector<CorvaneProvider> out;
    for (CorvaneProvider p : m_settings.connectedProviders())
        if (!isOnPrivateNetwork(p)) out.push_back(p);
    return out;
}

QCoro::Task<void> CorvaneAIClient::refreshStaleCatalogs() {
    for (CorvaneProvider p : m_settings.connectedProviders()) {
        const auto updated = m_catalog.updatedAt(p);
        // Catalogs never fetched, or fetched a day (86400 seconds) or more ago, are refreshed one
        // after another; one from 23 hours ago is left alone.
        if (!updated || updated->secsTo(QDateTime::currentDateTimeUtc()) >= 86400)
            co_await m_catalog.refresh(p, &m_settings);
    }
}

// Picks the error that explains why no route was found. The order of the tests matters, since
// several can hold at once and the first is the one the user sees.
std::exception_ptr CorvaneAIClient::emptyPlanError(const std::vector<CorvaneProvider>& awaiting) {
    const bool privateOnly = m_settings.privateOnly();
    const std::optional<bool> consent = CorvaneRedactor::cloudConsent(m_settings.preferences());
    // The question goes out only while consent was never answered; a refusal is reported further
    // down without asking again. With private processing on, consent would not help, so it is not
    // asked for.
    if (!awaiting.empty() && !consent && !privateOnly) {
        CorvaneConsentCenter::shared().ask(awaiting);
        return std::make_exception_ptr(CorvaneAIError::cloudConsentRequired());
    }
    const std::vector<CorvaneProvider> connected = m_settings.connectedProviders();
    const bool onDeviceSupported = TSAppleIntelligence::isSupported();
    // When the on-device model is the only way left, its own reason is more useful than a general
    // "not configured".
    if (m_settings.host() && onDeviceSupported && (privateOnly || connected.empty()))
        if (const auto reason = TSAppleIntelligence::unavailableReason())
            return std::make_exception_ptr(CorvaneAIError::appleUnavailable(*reason));
    // What stops the request, first match: nothing connected, private processing without
    // a local server, cloud AI refused, no network, else every provider paused.
    if (connected.empty())
        return std::make_exception_ptr(onDeviceSupported
                                           ? CorvaneAIError::notConfigured()
                                           : CorvaneAIError::notConfigured(corvane::blocked::noProvider()));
    if (privateOnly) return std::make_exception_ptr(CorvaneAIError::notConfigured(corvane::blocked::privateOnly()));
    if (!awaiting.empty() && consent == false) return std::make_exception_ptr(CorvaneAIError::cloudConsentRequired());
    if (!m_conditions().isOnline) return std::make_exception_ptr(CorvaneAIError::offline());
    return std::make_exception_ptr(CorvaneAIError::notConfigured(corvane::blocked::noUsableProvider()));
}

// Words a 404 from a local server so that the user can act on it. Nothing comes back when the
// provider is not local, the installed models cannot be had, or the model is in fact installed;
// ask() then uses its ordinary failure line.
std::optional<QString> CorvaneAIClient::missingModelLine(CorvaneProvider provider, const QString& model) const {
    if (!m_installedModels || !corvane::isLocal(provider)) return {};
    const std::optional<InstalledModels> installed = m_installedModels(provider);
    if (!installed || installed->models.contains(model)) return {};
    const QString has = installed->models.isEmpty()
                            ? QStringLiteral("it has no models")
                            : QStringLiteral("it has ") + installed->models.join(QStringLiteral(", "));
    // All four values are filled in by one arg() call, so a "%2" inside a model name stays text
    // and is not replaced in a later pass.
    return QStringLiteral("%1 is not installed on %2 at %3; %4. Choose a model in AI Settings, or pull %1")
        .arg(model, CorvaneRoute::provider(provider).name(), installed->server, has);
}

QString CorvaneAIResponse::answeredBy() const {
    // A demo answer carries the on-device route, so the flag has to be asked before the route's
    // name.
    return fromDemo ? QStringLiteral("Demo Mode (sample answer)") : route.name();
}

QCoro::Task<CorvaneAIResponse> CorvaneAIClient::ask(Request request, ts::CancellationToken cancel) {
    // Lives in the coroutine's frame, so the request stays counted across every suspension and is
    // released on return and on an exception alike.
    Running running(*this);
    const std::optional<QString> system =
        CorvaneTSHost::systemWithLanguage(request.system, request.writing, m_settings.preferences());

    if (auto* host = m_settings.host()) {
        // A demo answer leaves before planning: no route report is published and no usage
        // recorded.
        if (auto demo = host->demoResponse(request.prompt, system)) {
            CorvaneAIResponse response;
            response.text = *demo;
            response.route = CorvaneRoute::apple();
            response.model = QStringLiteral("demo");
            response.fromDemo = true;
            co_return response;
        }
    }

    const QList<CorvaneRouteStep> steps =
        planRoutes(request.prompt, system, request.task, request.provider, request.model, request.allowFailover);
    if (steps.isEmpty()) {
        // The empty report replaces that of the previous request, which would otherwise still show
        // as the last route.
        publish(CorvaneRouteReport{});
        std::rethrow_exception(emptyPlanError(providersAwaitingConsent()));
    }

    QStringList failures;
    for (const CorvaneRouteStep& step : steps) {
        // Outside the try block, so a cancellation between two steps goes straight to the caller
        // and is not noted as a failed route.
        cancel.check();
        QElapsedTimer clock;
        // One clock per step: the latency of a provider step includes both tries and the pause
        // between them.
        clock.start();
        std::exception_ptr failure;
        try {
            AttemptResult result;
            if (const auto provider = step.route.asProvider(); provider && step.model) {
                // A provider step is sent from here, not through a coroutine of its own: this
                // is every request's path. Up to two tries: the second follows a passing fault
                // after the pause; a missing key, offline, HTTP 400/401/403/404/422/429, a
                // wire-layer error and a cancellation end it at once.
                ProviderAttempt prepared = prepareAttempt(*provider, step, request, system);
                Reply reply;
                for (int tries = 1;; ++tries) {
                    std::exception_ptr sendFailure;
                    try {
                        QCoro::Task<CorvaneHTTPResponse> sending = m_transport->send(prepared.request, cancel);
                        const CorvaneHTTPResponse received = co_await std::move(sending);
                        reply = readReply(received, *provider);
                        break;
                    } catch (...) {
                        // co_await is not allowed inside a catch handler, so the error is carried
                        // out of it and the pause happens below.
                        sendFailure = std::current_exception();
                    }
                    if (isCancellation(sendFailure)) throw ts::CancelledError();
                    // Two 503 answers, for example: the first passes this test and waits, the
                    // second arrives with tries at 2 and is thrown on to the step's own handler.
                    if (!mayRetry(sendFailure) || tries >= 2) std::rethrow_exception(sendFailure);
                    co_await ts::sleepFor(m_retryDelayMs, cancel);
                }
                // The placeholders are turned back before the text is recorded or returned, so the
                // caller sees the real details.
                if (!prepared.mapping.isEmpty()) reply.first = CorvaneRedactor::unmask(reply.first, prepared.mapping);
                result =
                    AttemptResult{std::move(reply.first), static_cast<qint64>(prepared.mapping.size()), reply.second};
            } else {
                QCoro::Task<AttemptResult> onDevice = onDeviceAttempt(request, system, cancel);
                result = co_await std::move(onDevice);
            }
            const qint64 latency = elapsedMs(clock);
            const QString routeName = step.route.name();
            CorvaneRouteReport report;
            report.answeredBy = routeName;
            report.model = step.model.value_or(QStringLiteral("on-device"));
            report.reason = step.reason;
            report.failures = failures;
            report.maskedDetails = result.maskedCount;
            report.latencyMs = latency;
            publish(report);
            m_usage.recordSuccess(step.route, step.model, latency, request.prompt, result.text, result.usage);

            CorvaneAIResponse response;
            response.text = result.text;
            response.route = step.route;
            response.model = step.model;
            response.latencyMs = latency;
            response.maskedDetails = result.maskedCount;
            response.usage = result.usage;
            co_return response;
        } catch (...) {
            failure = std::current_exception();
        }
        // A token cancelled in the meantime counts as well, even if the step failed for another
        // reason. The request then ends without noting a failure or trying the next route.
        if (isCancellation(failure) || cancel.isCancelled()) throw ts::CancelledError();

        const qint64 latency = elapsedMs(clock);
        // The steps of this request are already fixed, so a pause set here affects later plans,
        // not the rest of this loop.
        noteBackoff(step, failure);
        const QString reason = corvane::failureReason(failure);
        m_usage.recordFailure(step.route, step.model, latency, reason);
        std::optional<QString> missing;
        if (const auto provider = step.route.asProvider(); provider && step.model && isModelNotFound(failure))
            missing = missingModelLine(*provider, *step.model);
        failures << missing.value_or(step.route.name() + QStringLiteral(": ") + reason);
    }

    CorvaneRouteReport report;
    report.failures = failures;
    // Names no answering route, but lists the failures in the order in which they were tried.
    publish(report);
    throw CorvaneAIError::allFailed(failures);
}

// The request and system text are taken by value, because the coroutine suspends and must own what
// it reads afterwards.
QCoro::Task<CorvaneAIClient::AttemptResult> CorvaneAIClient::onDeviceAttempt(Request request,
                                                                             std::optional<QString> system,
                                                                             ts::CancellationToken cancel) {
    if (!m_settings.host()) throw CorvaneAIError::notConfigured();
    const QString answer = co_await TSAppleIntelligence::generate(request.prompt, system);
    // generate() is not given the token, so a cancel during generation takes effect only here,
    // once the answer is in.
    cancel.check();
    // An answer of nothing but white space counts as a failure, which lets ask() go on to the next
    // step.
    if (answer.trimmed().isEmpty()) throw CorvaneAIError::unreadable();
    co_return AttemptResult{answer, 0, std::nullopt};
}

// Builds what is sent for one provider step, together with the table that undoes the masking. It
// runs inside the step's try block, so an error thrown here fails that step before a send and the
// next step still gets its turn.
CorvaneAIClient::ProviderAttempt CorvaneAIClient::prepareAttempt(CorvaneProvider p, const CorvaneRouteStep& step,
                                                                 const Request& request,
                                                                 const std::optional<QString>& system) {
    const bool privateNetwork = isOnPrivateNetwork(p);
    // A server on the private network can be reached without internet access, so being offline
    // stops only the other providers.
    if (!privateNetwork && !m_conditions().isOnline) throw CorvaneAIError::offline();

    QString prompt = request.prompt;
    std::optional<QString> maskedSystem = system;
    CorvaneRedactor::Mapping mapping;
    if (!privateNetwork && CorvaneRedactor::isMaskingEnabled(m_settings.preferences())) {
        auto masked = CorvaneRedactor::mask(prompt, mapping);
        prompt = masked.text;
        mapping = masked.mapping;
        if (maskedSystem) {
            // Continues with the mapping from the prompt, so that one table covers both texts when
            // the reply is unmasked.
            masked = CorvaneRedactor::mask(*maskedSystem, mapping);
            maskedSystem = masked.text;
            mapping = masked.mapping;
        }
    }

    CorvaneRequestSpec spec;
    spec.provider = p;
    spec.model = *step.model;
    spec.system = maskedSystem;
    spec.prompt = prompt;
    // An effort set on the request wins over the one the plan chose.
    spec.effort = request.effort ? request.effort : step.effort;
    spec.maxOutputTokens = request.maxOutputTokens;
    spec.stream = false;
    spec.temperature = request.temperature;
    spec.appName = m_settings.host() ? CorvaneTSHost::appName() : TSAppleIntelligence::fallbackAppName();
    spec.attachments = request.attachments;
    return ProviderAttempt{providerRequest(spec), std::move(mapping)};
}

CorvaneProviderRequest CorvaneAIClient::providerRequest(const CorvaneRequestSpec& spec) const {
    QString key;
    std::optional<QString> baseURL;
    if (corvane::isLocal(spec.provider) && m_settings.host()) {
        const auto server = m_settings.host()->localServer(spec.provider);
        baseURL = server.baseURL;
        key = server.key;
    }
    // The key given with the local server comes first; the stored key fills in only when that is
    // empty or the provider is not local.
    if (key.isEmpty()) key = m_settings.apiKey(spec.provider);
    if (corvane::needsKey(spec.provider) && key.isEmpty()) throw CorvaneAIError::notConfigured();
    // The URL and headers depend on the provider, model, key, address and the endpoint
    // preferences only: made again when one of them changed, else only the body is new.
    const quint64 settingsPreferences = CorvaneAIUsage::settingsGeneration(m_settings.preferences());
    const quint64 standardPreferences = CorvaneAIUsage::settingsGeneration(ts::Preferences::standard());
    const std::optional<RequestHead>& head = m_requestHead;  // main thread only, as the plan
    if (head && head->provider == spec.provider && head->model == spec.model && head->stream == spec.stream &&
        head->key == key && head->baseURL == baseURL && head->appName == spec.appName &&
        head->settingsPreferences == settingsPreferences && head->standardPreferences == standardPreferences) {
        CorvaneProviderRequest request = head->request;
        request.body = corvane::requestBodyBytes(spec);
        return request;
    }
    CorvaneProviderRequest request = corvane::makeProviderRequest(spec, key, baseURL);
    CorvaneProviderRequest bodiless = request;
    // The kept head is stored without its body, so a prompt does not stay in memory with it and a
    // reuse must set its own body, as above.
    bodiless.body.clear();
    m_requestHead =
        RequestHead{spec.provider,       spec.model,          spec.stream,        key, baseURL, spec.appName,
                    settingsPreferences, standardPreferences, std::move(bodiless)};
    return request;
}

Reply CorvaneAIClient::readReply(const CorvaneHTTPResponse& response, CorvaneProvider provider) {
    // Only 200 is read as an answer; other statuses, 201 and 204 included, become an HTTP error
    // that carries the status for mayRetry() and noteBackoff().
    if (response.statusCode == 200) {
        corvane::ParsedReply parsed = corvane::parseReply(response.body, provider);
        return Reply{std::move(parsed.text), parsed.usage};
    }
    std::optional<QString> body;
    auto decoder = QStringDecoder(QStringDecoder::Utf8);
    // The decoding happens in this conversion to a QString, so hasError() has to be asked after
    // it. A body that is not valid UTF-8 is left out of the error.
    const QString decoded = decoder(response.body);
    if (!decoder.hasError()) body = decoded;
    throw CorvaneAIError::http(response.statusCode, body);
}

// Pauses one model of one provider after errors that are likely to last. Errors other than HTTP
// ones, and on-device steps, set no pause.
void CorvaneAIClient::noteBackoff(const CorvaneRouteStep& step, std::exception_ptr error) {
    const auto provider = step.route.asProvider();
    if (!provider || !step.model) return;
    try {
        std::rethrow_exception(error);
    } catch (const CorvaneAIError& e) {
        if (e.kind() != CorvaneAIError::Kind::http) return;
        // A 404 is enough by itself. A 429 pauses only when its body speaks of a used-up quota:
        // "Quota exceeded" does, in upper or lower case, while a plain "slow down" does not.
        bool backOff = e.status() == 404;
        if (e.status() == 429 && e.body())
            backOff = e.body()->contains(QStringLiteral("quota"), Qt::CaseInsensitive) ||
                      e.body()->contains(QStringLiteral("RESOURCE_EXHAUSTED"));
        // The entry is keyed by provider name and model, so other models of the provider stay
        // usable; a repeated failure overwrites the entry and starts the pause again.
        if (backOff)
            m_backoff.insert(corvane::displayName(*provider) + u'|' + *step.model,
                             QDateTime::currentDateTimeUtc().addSecs(kBackoffSeconds));
    } catch (...) {}
}

#include "moc_CorvaneAIClient.cpp"
