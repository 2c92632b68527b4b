#include "System/Audio/M4aWriter.h"

#include "System/Foundation/LazyLibrary.h"

#include <QFile>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

namespace ts::audio {

namespace {

// The encoder's libraries load with the first recording saved.
ts::LazyLibrary& avutil() {
    static ts::LazyLibrary library(TS_SONAME_AVUTIL);
    return library;
}
ts::LazyLibrary& avcodec() {
    static ts::LazyLibrary library(TS_SONAME_AVCODEC);
    return library;
}
ts::LazyLibrary& avformat() {
    static ts::LazyLibrary library(TS_SONAME_AVFORMAT);
    return library;
}
ts::LazyLibrary& swresample() {
    static ts::LazyLibrary library(TS_SONAME_SWRESAMPLE);
    return library;
}
TS_LAZY_FUNCTION(avutil, av_strerror)
TS_LAZY_FUNCTION(avutil, av_log_get_level)
TS_LAZY_FUNCTION(avutil, av_log_set_level)
TS_LAZY_FUNCTION(avutil, av_channel_layout_default)
TS_LAZY_FUNCTION(avutil, av_channel_layout_copy)
TS_LAZY_FUNCTION(avutil, av_channel_layout_uninit)
TS_LAZY_FUNCTION(avutil, av_frame_alloc)
TS_LAZY_FUNCTION(avutil, av_frame_free)
TS_LAZY_FUNCTION(avutil, av_frame_unref)
TS_LAZY_FUNCTION(avutil, av_frame_get_buffer)
TS_LAZY_FUNCTION(avutil, av_audio_fifo_alloc)
TS_LAZY_FUNCTION(avutil, av_audio_fifo_free)
TS_LAZY_FUNCTION(avutil, av_audio_fifo_read)
TS_LAZY_FUNCTION(avutil, av_audio_fifo_write)
TS_LAZY_FUNCTION(avutil, av_audio_fifo_size)
TS_LAZY_FUNCTION(avcodec, avcodec_find_encoder)
TS_LAZY_FUNCTION(avcodec, avcodec_alloc_context3)
TS_LAZY_FUNCTION(avcodec, avcodec_open2)
TS_LAZY_FUNCTION(avcodec, avcodec_free_context)
TS_LAZY_FUNCTION(avcodec, avcodec_send_frame)
TS_LAZY_FUNCTION(avcodec, avcodec_receive_packet)
TS_LAZY_FUNCTION(avcodec, avcodec_parameters_from_context)
TS_LAZY_FUNCTION(avcodec, av_packet_alloc)
TS_LAZY_FUNCTION(avcodec, av_packet_free)
TS_LAZY_FUNCTION(avcodec, av_packet_rescale_ts)
TS_LAZY_FUNCTION(avformat, avformat_alloc_output_context2)
TS_LAZY_FUNCTION(avformat, avformat_new_stream)
TS_LAZY_FUNCTION(avformat, avformat_write_header)
TS_LAZY_FUNCTION(avformat, avformat_free_context)
TS_LAZY_FUNCTION(avformat, av_interleaved_write_frame)
TS_LAZY_FUNCTION(avformat, av_write_trailer)
TS_LAZY_FUNCTION(avformat, avio_open)
TS_LAZY_FUNCTION(avformat, avio_closep)
TS_LAZY_FUNCTION(swresample, swr_alloc_set_opts2)
TS_LAZY_FUNCTION(swresample, swr_init)
TS_LAZY_FUNCTION(swresample, swr_convert)
TS_LAZY_FUNCTION(swresample, swr_free)

QString avError(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return QString::fromUtf8(text);
}

AVSampleFormat avSampleFormat(QAudioFormat::SampleFormat format) {
    switch (format) {
    case QAudioFormat::UInt8: return AV_SAMPLE_FMT_U8;
    case QAudioFormat::Int16: return AV_SAMPLE_FMT_S16;
    case QAudioFormat::Int32: return AV_SAMPLE_FMT_S32;
    case QAudioFormat::Float: return AV_SAMPLE_FMT_FLT;
    default: return AV_SAMPLE_FMT_NONE;
    }
}

}  // namespace

struct M4aWriter::State {
    AVFormatContext* container = nullptr;
    AVCodecContext* encoder = nullptr;
    AVStream* stream = nullptr;
    SwrContext* resampler = nullptr;
    AVAudioFifo* fifo = nullptr;
    AVFrame* frame = nullptr;
    AVPacket* packet = nullptr;
    QAudioFormat format;
    int64_t nextPts = 0;
    bool headerWritten = false;
    bool finished = false;

    ~State() {
        av_packet_free(&packet);
        av_frame_free(&frame);
        if (fifo) av_audio_fifo_free(fifo);
        swr_free(&resampler);
        avcodec_free_context(&encoder);
        if (container) {
            if (container->pb) avio_closep(&container->pb);
            avformat_free_context(container);
        }
    }

    // Sends one frame (or the end, with null) to the encoder and writes what comes out.
    int encode(AVFrame* input) {
        int rc = avcodec_send_frame(encoder, input);
        if (rc < 0) return rc;
        for (;;) {
            rc = avcodec_receive_packet(encoder, packet);
            if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF) return 0;
            if (rc < 0) return rc;
            av_packet_rescale_ts(packet, encoder->time_base, stream->time_base);
            packet->stream_index = stream->index;
            rc = av_interleaved_write_frame(container, packet);
            if (rc < 0) return rc;
        }
    }

    // Encodes whole frames from the queue; with `all`, the short last one as well.
    int drain(bool all) {
        const int size = encoder->frame_size;
        while (av_audio_fifo_size(fifo) >= size || (all && av_audio_fifo_size(fifo) > 0)) {
            const int count = std::min(size, av_audio_fifo_size(fifo));
            av_frame_unref(frame);
            frame->nb_samples = count;
            frame->format = encoder->sample_fmt;
            frame->sample_rate = encoder->sample_rate;
            av_channel_layout_copy(&frame->ch_layout, &encoder->ch_layout);
            int rc = av_frame_get_buffer(frame, 0);
            if (rc < 0) return rc;
            if (av_audio_fifo_read(fifo, reinterpret_cast<void**>(frame->data), count) < count) return AVERROR(EIO);
            frame->pts = nextPts;
            nextPts += count;
            rc = encode(frame);
            if (rc < 0) return rc;
        }
        return 0;
    }
};

std::unique_ptr<M4aWriter> M4aWriter::create(const QString& path, const QAudioFormat& format, QString* error) {
    auto fail = [error](const QString& why) {
        if (error) *error = why;
        return std::unique_ptr<M4aWriter>();
    };
    for (ts::LazyLibrary* library : {&avutil(), &avcodec(), &avformat(), &swresample()})
        if (!library->available())
            return fail(QStringLiteral("No audio encoder is installed (%1).").arg(library->error()));
    const AVSampleFormat inputFormat = avSampleFormat(format.sampleFormat());
    if (format.sampleRate() <= 0 || format.channelCount() <= 0 || inputFormat == AV_SAMPLE_FMT_NONE)
        return fail(QStringLiteral("The audio format is not supported."));
    // The encoder's statistics at info level would land on stderr with every recording.
    static const bool quiet = [] {
        if (av_log_get_level() > AV_LOG_WARNING) av_log_set_level(AV_LOG_WARNING);
        return true;
    }();
    Q_UNUSED(quiet);
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_AAC);
    if (!codec) return fail(QStringLiteral("No AAC encoder is installed."));

    auto state = std::make_unique<State>();
    state->format = format;
    const QByteArray file = QFile::encodeName(path);
    int rc = avformat_alloc_output_context2(&state->container, nullptr, "ipod", file.constData());
    if (rc < 0 || !state->container) return fail(avError(rc));

    state->encoder = avcodec_alloc_context3(codec);
    AVCodecContext* enc = state->encoder;
    enc->sample_fmt = AV_SAMPLE_FMT_FLTP;
    enc->sample_rate = format.sampleRate();
    av_channel_layout_default(&enc->ch_layout, format.channelCount());
    // A high quality: 64 kbit/s a channel, within what the encoder allows at low rates.
    enc->bit_rate = std::min<int64_t>(64000, int64_t(format.sampleRate()) * 6) * format.channelCount();
    enc->time_base = AVRational{1, format.sampleRate()};
    if (state->container->oformat->flags & AVFMT_GLOBALHEADER) enc->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    rc = avcodec_open2(enc, codec, nullptr);
    if (rc < 0) return fail(avError(rc));

    state->stream = avformat_new_stream(state->container, nullptr);
    if (!state->stream) return fail(avError(AVERROR(ENOMEM)));
    state->stream->time_base = enc->time_base;
    rc = avcodec_parameters_from_context(state->stream->codecpar, enc);
    if (rc < 0) return fail(avError(rc));

    AVChannelLayout inputLayout;
    av_channel_layout_default(&inputLayout, format.channelCount());
    rc = swr_alloc_set_opts2(&state->resampler, &enc->ch_layout, enc->sample_fmt, enc->sample_rate, &inputLayout,
                             inputFormat, format.sampleRate(), 0, nullptr);
    av_channel_layout_uninit(&inputLayout);
    if (rc < 0 || (rc = swr_init(state->resampler)) < 0) return fail(avError(rc));

    state->fifo = av_audio_fifo_alloc(enc->sample_fmt, format.channelCount(), std::max(enc->frame_size, 1024) * 4);
    state->frame = av_frame_alloc();
    state->packet = av_packet_alloc();
    if (!state->fifo || !state->frame || !state->packet) return fail(avError(AVERROR(ENOMEM)));

    rc = avio_open(&state->container->pb, file.constData(), AVIO_FLAG_WRITE);
    if (rc < 0) return fail(avError(rc));
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    rc = avformat_write_header(state->container, nullptr);
    if (rc < 0) return fail(avError(rc));
    state->headerWritten = true;
    return std::unique_ptr<M4aWriter>(new M4aWriter(std::move(state)));
}

M4aWriter::M4aWriter(std::unique_ptr<State> state) : m_state(std::move(state)) {}

M4aWriter::~M4aWriter() { finish(); }

bool M4aWriter::write(const AudioBuffer& buffer) {
    State& s = *m_state;
    if (s.finished || buffer.format != s.format) return false;
    const int frames = buffer.frameCount();
    if (frames <= 0) return true;
    // Same rate and layout: the converter only splits the channels into planes.
    AVFrame* planes = av_frame_alloc();
    planes->nb_samples = frames;
    planes->format = s.encoder->sample_fmt;
    av_channel_layout_copy(&planes->ch_layout, &s.encoder->ch_layout);
    int rc = av_frame_get_buffer(planes, 0);
    if (rc >= 0) {
        const auto* input = reinterpret_cast<const uint8_t*>(buffer.samples.constData());
        rc = swr_convert(s.resampler, planes->data, frames, &input, frames);
    }
    if (rc >= 0) rc = av_audio_fifo_write(s.fifo, reinterpret_cast<void**>(planes->data), rc);
    av_frame_free(&planes);
    if (rc < 0) return false;
    return s.drain(false) >= 0;
}

bool M4aWriter::finish() {
    State& s = *m_state;
    if (s.finished) return true;
    s.finished = true;
    bool ok = s.drain(true) >= 0;
    ok = s.encode(nullptr) >= 0 && ok;
    ok = av_write_trailer(s.container) >= 0 && ok;
    if (s.container->pb) avio_closep(&s.container->pb);
    return ok;
}

}  // namespace ts::audio
