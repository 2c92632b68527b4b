#include "System/Speech/SpeechDecoder.h"

#include "System/Foundation/LazyLibrary.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <cmath>

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/samplefmt.h>
#include <libswresample/swresample.h>
#include <pocketsphinx.h>
#include <sphinxbase/err.h>
}

namespace ts::speech_detail {

namespace {

constexpr int kDecoderRate = 16000;
// A command is matched over at most its first 30 s, with at most 60 words of free text.
constexpr size_t kCommandSamples = size_t(30) * kDecoderRate;
constexpr qsizetype kDictationWords = 60;
// The key words of a command count as spotted when they stand out from every other
// sound by at least this likelihood ratio for each of their phones.
constexpr double kSpottingRatioPerPhone = 1e-6;
// And the command counts when the best match of every other command scores lower by at
// least this much for each frame of audio (the decoder's scaled log scores).
constexpr double kRivalMarginPerFrame = 1.0;
// A fixed phrase heard word for word by the general model needs less: only a rival that
// is as good a match (a command that sounds the same) keeps it from counting.
constexpr double kHeardAsIsMarginPerFrame = 0.1;
// The searches of a command decoder keep paths this much less likely than the best, wide
// enough that a match of the other commands still reaches the end of the audio when it
// fits it badly (with the usual beams it is dropped on the way, and no rival is found).
constexpr double kCommandBeam = 1e-80;

// The recogniser and the converter load with the first decoder.
ts::LazyLibrary& pocketsphinx() {
    static ts::LazyLibrary library(TS_SONAME_POCKETSPHINX);
    return library;
}
ts::LazyLibrary& sphinxbase() {
    static ts::LazyLibrary library(TS_SONAME_SPHINXBASE);
    return library;
}
ts::LazyLibrary& swresample() {
    static ts::LazyLibrary library(TS_SONAME_SWRESAMPLE);
    return library;
}
ts::LazyLibrary& avutil() {
    static ts::LazyLibrary library(TS_SONAME_AVUTIL);
    return library;
}
TS_LAZY_FUNCTION(sphinxbase, err_set_logfp)
TS_LAZY_FUNCTION(sphinxbase, cmd_ln_init)
TS_LAZY_FUNCTION(sphinxbase, cmd_ln_free_r)
TS_LAZY_FUNCTION(sphinxbase, cmd_ln_set_float_r)
TS_LAZY_FUNCTION(sphinxbase, ckd_free)
TS_LAZY_FUNCTION(pocketsphinx, ps_args)
TS_LAZY_FUNCTION(pocketsphinx, ps_init)
TS_LAZY_FUNCTION(pocketsphinx, ps_free)
TS_LAZY_FUNCTION(pocketsphinx, ps_start_utt)
TS_LAZY_FUNCTION(pocketsphinx, ps_end_utt)
TS_LAZY_FUNCTION(pocketsphinx, ps_process_raw)
TS_LAZY_FUNCTION(pocketsphinx, ps_get_in_speech)
TS_LAZY_FUNCTION(pocketsphinx, ps_get_hyp)
TS_LAZY_FUNCTION(pocketsphinx, ps_get_config)
TS_LAZY_FUNCTION(pocketsphinx, ps_get_search)
TS_LAZY_FUNCTION(pocketsphinx, ps_set_search)
TS_LAZY_FUNCTION(pocketsphinx, ps_set_jsgf_string)
TS_LAZY_FUNCTION(pocketsphinx, ps_set_keyphrase)
TS_LAZY_FUNCTION(pocketsphinx, ps_lookup_word)
TS_LAZY_FUNCTION(pocketsphinx, ps_get_n_frames)
TS_LAZY_FUNCTION(swresample, swr_alloc_set_opts2)
TS_LAZY_FUNCTION(swresample, swr_init)
TS_LAZY_FUNCTION(swresample, swr_convert)
TS_LAZY_FUNCTION(swresample, swr_free)
TS_LAZY_FUNCTION(swresample, swr_get_out_samples)
TS_LAZY_FUNCTION(avutil, av_channel_layout_default)
TS_LAZY_FUNCTION(avutil, av_channel_layout_uninit)

AVSampleFormat avSampleFormat(SpeechAudioFormat::Sample sample) {
    switch (sample) {
    case SpeechAudioFormat::Sample::uint8: return AV_SAMPLE_FMT_U8;
    case SpeechAudioFormat::Sample::int16: return AV_SAMPLE_FMT_S16;
    case SpeechAudioFormat::Sample::int32: return AV_SAMPLE_FMT_S32;
    case SpeechAudioFormat::Sample::float32: return AV_SAMPLE_FMT_FLT;
    }
    return AV_SAMPLE_FMT_NONE;
}

}  // namespace

ps_decoder_s* Model::acquire(Use use, QString* error) {
    {
        std::lock_guard lock(m_mutex);
        std::vector<ps_decoder_s*>& idle = m_idle[int(use)];
        if (!idle.empty()) {
            ps_decoder_s* decoder = idle.back();
            idle.pop_back();
            return decoder;
        }
    }
    for (ts::LazyLibrary* library : {&sphinxbase(), &pocketsphinx(), &avutil(), &swresample()})
        if (!library->available()) {
            if (error) *error = QStringLiteral("speech recognition is not installed (%1)").arg(library->error());
            return nullptr;
        }
    static std::once_flag quiet;
    std::call_once(quiet, [] { err_set_logfp(nullptr); });
    const QByteArray hmm = QFile::encodeName(files.acousticModel);
    const QByteArray lm = QFile::encodeName(files.languageModel);
    const QByteArray dict = QFile::encodeName(files.dictionary);
    // A command decoder keeps no estimate of the noise from earlier speech, so the same
    // words are matched the same way whatever was said before.
    cmd_ln_t* config =
        cmd_ln_init(nullptr, ps_args(), TRUE, "-hmm", hmm.constData(), "-lm", lm.constData(), "-dict", dict.constData(),
                    "-samprate", "16000", "-remove_noise", use == Use::commands ? "no" : "yes", nullptr);
    if (!config) {
        if (error) *error = QStringLiteral("the speech model in %1 could not be read").arg(files.folder);
        return nullptr;
    }
    ps_decoder_s* decoder = ps_init(config);
    cmd_ln_free_r(config);  // the decoder keeps its own reference
    if (decoder && use == Use::commands) {
        // The general model's search is made: the beams are for the searches made later.
        for (const char* beam : {"-beam", "-pbeam", "-wbeam"})
            cmd_ln_set_float_r(ps_get_config(decoder), beam, kCommandBeam);
    }
    if (decoder) {
        std::lock_guard lock(m_mutex);
        if (m_generalSearch.isEmpty()) m_generalSearch = QByteArray(ps_get_search(decoder));
    }
    if (!decoder && error) *error = QStringLiteral("the speech model in %1 could not be loaded").arg(files.folder);
    return decoder;
}

QByteArray Model::generalSearch() {
    std::lock_guard lock(m_mutex);
    return m_generalSearch;
}

void Model::release(Use use, ps_decoder_s* decoder) {
    if (!decoder) return;
    std::lock_guard lock(m_mutex);
    // Two spare decoders cover a run that overlaps the next one.
    std::vector<ps_decoder_s*>& idle = m_idle[int(use)];
    if (idle.size() < 2)
        idle.push_back(decoder);
    else
        ps_free(decoder);
}

Model::~Model() {
    for (const std::vector<ps_decoder_s*>& idle : m_idle)
        for (ps_decoder_s* decoder : idle) ps_free(decoder);
}

Decoder::Decoder(std::shared_ptr<Model> model, std::shared_ptr<std::atomic_bool> cancelled)
    : m_model(std::move(model)), m_cancelled(std::move(cancelled)) {}

Decoder::~Decoder() { stop(); }

void Decoder::stop() {
    m_over = true;
    if (m_ps) {
        ps_end_utt(m_ps);
        m_model->release(m_use, m_ps);
        m_ps = nullptr;
    }
    if (m_swr) swr_free(&m_swr);
}

bool Decoder::begin() {
    if (m_ps) return true;
    QString error;
    m_use = m_commands ? Model::Use::commands : Model::Use::general;
    m_ps = m_model->acquire(m_use, &error);
    if (!m_ps || ps_start_utt(m_ps) < 0) {
        fail(error.isEmpty() ? QStringLiteral("speech recognition could not start") : error);
        return false;
    }
    return true;
}

void Decoder::fail(const QString& message) {
    stop();
    if (!m_cancelled->load()) Q_EMIT failed(message);
}

bool Decoder::convert(const QByteArray& samples, const SpeechAudioFormat& format, std::vector<short>& out) {
    const AVSampleFormat inFormat = avSampleFormat(format.sample);
    if (inFormat == AV_SAMPLE_FMT_NONE || !format.isValid()) {
        fail(QStringLiteral("the audio format is not supported"));
        return false;
    }
    if (!m_swr || format != m_swrFormat) {
        flushConverter(out);
        if (m_swr) swr_free(&m_swr);
        AVChannelLayout inLayout;
        av_channel_layout_default(&inLayout, format.channelCount);
        AVChannelLayout mono = AV_CHANNEL_LAYOUT_MONO;
        if (swr_alloc_set_opts2(&m_swr, &mono, AV_SAMPLE_FMT_S16, kDecoderRate, &inLayout, inFormat, format.sampleRate,
                                0, nullptr) < 0 ||
            swr_init(m_swr) < 0) {
            av_channel_layout_uninit(&inLayout);
            fail(QStringLiteral("the audio cannot be converted for recognition"));
            return false;
        }
        av_channel_layout_uninit(&inLayout);
        m_swrFormat = format;
    }
    const int frames = int(samples.size() / format.bytesPerFrame());
    if (frames <= 0) return true;
    const size_t start = out.size();
    out.resize(start + size_t(swr_get_out_samples(m_swr, frames)));
    auto* target = reinterpret_cast<uint8_t*>(out.data() + start);
    const auto* source = reinterpret_cast<const uint8_t*>(samples.constData());
    const int made = swr_convert(m_swr, &target, int(out.size() - start), &source, frames);
    if (made < 0) {
        fail(QStringLiteral("the audio cannot be converted for recognition"));
        return false;
    }
    out.resize(start + size_t(made));
    return true;
}

void Decoder::flushConverter(std::vector<short>& out) {
    if (!m_swr) return;
    const int pending = swr_get_out_samples(m_swr, 0);
    if (pending <= 0) return;
    const size_t start = out.size();
    out.resize(start + size_t(pending));
    auto* target = reinterpret_cast<uint8_t*>(out.data() + start);
    const int made = swr_convert(m_swr, &target, pending, nullptr, 0);
    out.resize(start + size_t(std::max(made, 0)));
}

bool Decoder::process(const std::vector<short>& samples) {
    if (samples.empty()) return false;
    bool endedWithWords = false;
    ps_process_raw(m_ps, samples.data(), samples.size(), FALSE, FALSE);
    const bool inSpeech = ps_get_in_speech(m_ps);
    if (m_inSpeech && !inSpeech) {
        // A pause ends the utterance; its words are kept and a new one begins.
        ps_end_utt(m_ps);
        const char* hyp = ps_get_hyp(m_ps, nullptr);
        const QString words = QString::fromUtf8(hyp ? hyp : "").simplified();
        if (!words.isEmpty()) m_committed.append(words);
        endedWithWords = !words.isEmpty();
        m_current.clear();
        ps_start_utt(m_ps);
    } else {
        const char* hyp = ps_get_hyp(m_ps, nullptr);
        m_current = QString::fromUtf8(hyp ? hyp : "").simplified();
    }
    m_inSpeech = inSpeech;
    return endedWithWords;
}

QString Decoder::text() const {
    QStringList parts = m_committed;
    if (!m_current.isEmpty()) parts.append(m_current);
    return parts.join(u' ');
}

void Decoder::feed(const QByteArray& samples, const SpeechAudioFormat& format, bool reportPartials, bool endsAtPause,
                   const std::shared_ptr<const SpeechCommandGrammar>& commands) {
    if (m_over) return;
    if (m_cancelled->load()) return stop();
    if (commands) m_commands = commands;
    if (!begin()) return;
    std::vector<short> converted;
    if (!convert(samples, format, converted)) return;
    hear(converted);
    if (process(converted) && endsAtPause) return finish(commands);
    const QString now = text();
    if (reportPartials && !now.isEmpty() && now != m_lastReported) {
        m_lastReported = now;
        Q_EMIT result(SpeechRecognitionResult{now, false});
    }
}

void Decoder::finish(const std::shared_ptr<const SpeechCommandGrammar>& commands) {
    if (m_over) return;
    if (m_cancelled->load()) return stop();
    if (commands) m_commands = commands;
    if (!begin()) return;
    std::vector<short> rest;
    flushConverter(rest);
    hear(rest);
    process(rest);
    ps_end_utt(m_ps);
    const char* hyp = ps_get_hyp(m_ps, nullptr);
    m_current = QString::fromUtf8(hyp ? hyp : "").simplified();
    const QString heard = text();
    const SpeechRecognitionResult final =
        m_commands && !heard.isEmpty() ? commandResult(heard) : SpeechRecognitionResult{heard, true};
    m_model->release(m_use, m_ps);
    m_ps = nullptr;
    stop();
    if (!m_cancelled->load()) Q_EMIT result(final);
}

void Decoder::hear(const std::vector<short>& samples) {
    if (!m_commands || m_heard.size() >= kCommandSamples) return;
    const size_t taken = std::min(samples.size(), kCommandSamples - m_heard.size());
    m_heard.insert(m_heard.end(), samples.begin(), samples.begin() + qsizetype(taken));
}

SpeechRecognitionResult Decoder::commandResult(const QString& heard) {
    const SpeechRecognitionResult outside{heard, true, true};
    // The free text: the words the general model heard that the grammar can hold.
    static const QRegularExpression plainWord(QStringLiteral("^[a-z0-9'._-]+$"));
    QString dictation;
    QStringList heardWords;
    qsizetype words = 0;
    for (QString word : heard.split(u' ', Qt::SkipEmptyParts)) {
        if (const qsizetype alternate = word.indexOf(u'('); alternate > 0) word.truncate(alternate);
        heardWords << word;
        if (words == kDictationWords || !plainWord.match(word).hasMatch()) continue;
        dictation += u" [" + word + u']';
        ++words;
    }
    const QString rules = m_commands->rules + QStringLiteral("\n<dictation> =") +
                          (dictation.isEmpty() ? QStringLiteral(" <NULL>") : dictation) + u";\n";
    const QByteArray general = m_model->generalSearch();
    const Match best = match(m_commands->commands, rules);
    SpokenCommandReading reading;
    if (!best.sentence.isEmpty()) reading = m_commands->read(best.sentence);
    // The command's key words are spotted; or it is a fixed phrase that the general model
    // heard word for word, with nothing else: two searches agree on every word.
    const bool keysSpotted = !reading.command.isEmpty() && spotted(reading.keyWords);
    const bool heardAsIs =
        !reading.command.isEmpty() && reading.freeText.isEmpty() && heardWords.join(u' ') == best.sentence;
    bool counts = false;
    if (keysSpotted || heardAsIs) {
        // And every other command matches clearly worse; one that sounds the same as the
        // words heard (as good a match) is never outdone. A search of them that finds no
        // match at all tells nothing.
        QStringList others = m_commands->commands;
        others.removeAll(reading.command);
        const Match rival = match(others, rules);
        const auto beats = [&](double perFrame) {
            return !rival.sentence.isEmpty() && best.score - rival.score >= perFrame * best.frames;
        };
        counts = (keysSpotted && beats(kRivalMarginPerFrame)) || (heardAsIs && beats(kHeardAsIsMarginPerFrame));
    }
    // The free text is the general model's words, which no score here tells right from
    // wrong ("finished my round" for "run" is as sure as the right words): it is always
    // confirmed.
    const bool freeTextUnsure = counts && !reading.freeText.isEmpty();
    ps_set_search(m_ps, general.constData());
    if (!counts) return outside;
    SpeechRecognitionResult result{best.sentence, true, false};
    result.freeTextUnsure = freeTextUnsure;
    return result;
}

Decoder::Match Decoder::match(const QStringList& commands, const QString& rules) {
    Match found;
    if (commands.isEmpty()) return found;
    QStringList alternatives;
    for (const QString& command : commands) alternatives << u'<' + command + u'>';
    const QByteArray jsgf = (QStringLiteral("#JSGF V1.0;\ngrammar commands;\npublic <spokenCommand> = ") +
                             alternatives.join(QStringLiteral(" | ")) + QStringLiteral(";\n") + rules)
                                .toUtf8();
    if (ps_set_jsgf_string(m_ps, "commands", jsgf.constData()) < 0 || ps_set_search(m_ps, "commands") < 0 ||
        ps_start_utt(m_ps) < 0)
        return found;
    ps_process_raw(m_ps, m_heard.data(), m_heard.size(), FALSE, TRUE);
    ps_end_utt(m_ps);
    const char* hyp = ps_get_hyp(m_ps, &found.score);
    static const QRegularExpression alternates(QStringLiteral("\\(\\d+\\)"));
    found.sentence = QString::fromUtf8(hyp ? hyp : "").remove(alternates).simplified();
    found.frames = ps_get_n_frames(m_ps);
    return found;
}

bool Decoder::spotted(const QString& words) {
    if (words.isEmpty()) return false;
    int phones = 0;
    for (const QString& word : words.split(u' ', Qt::SkipEmptyParts)) {
        char* pronunciation = ps_lookup_word(m_ps, word.toUtf8().constData());
        if (!pronunciation) return false;
        phones += int(QString::fromLatin1(pronunciation).split(u' ', Qt::SkipEmptyParts).size());
        ckd_free(pronunciation);
    }
    // The spotting search takes its threshold from the configuration when it is made.
    cmd_ln_set_float_r(ps_get_config(m_ps), "-kws_threshold", std::pow(kSpottingRatioPerPhone, phones));
    if (ps_set_keyphrase(m_ps, "key words", words.toUtf8().constData()) < 0 || ps_set_search(m_ps, "key words") < 0 ||
        ps_start_utt(m_ps) < 0)
        return false;
    ps_process_raw(m_ps, m_heard.data(), m_heard.size(), FALSE, TRUE);
    ps_end_utt(m_ps);
    const char* hyp = ps_get_hyp(m_ps, nullptr);
    return hyp && *hyp;
}

}  // namespace ts::speech_detail

#include "moc_SpeechDecoder.cpp"
