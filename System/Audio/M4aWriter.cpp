/*
 * Encodes PCM buffers to AAC in a fragmented MPEG-4 file that stays readable up to its last synced
 * fragment if writing breaks off. write() converts a buffer to planar floats and queues it;
 * drain() takes encoder-sized frames from the queue, encode() passes the packets to the muxer, and
 * commit() syncs each finished fragment and notes the length reached. An error makes fail() cut
 * the file back to that length. After a crash, cutToWholeFragments() finds the same kind of
 * boundary from the boxes alone, and playableSeconds() measures what can be read.
 */
#include "System/Audio/M4aWriter.h"

#include "System/Foundation/LazyLibrary.h"

#include <QFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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
// The first argument names the accessor above whose library holds the function. create() and
// playableSeconds() ask available() of the libraries they use before calling into them.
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
TS_LAZY_FUNCTION(avutil, av_malloc)
TS_LAZY_FUNCTION(avutil, av_freep)
TS_LAZY_FUNCTION(avutil, av_dict_set)
TS_LAZY_FUNCTION(avutil, av_dict_free)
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
TS_LAZY_FUNCTION(avformat, av_write_frame)
TS_LAZY_FUNCTION(avformat, av_write_trailer)
TS_LAZY_FUNCTION(avformat, avio_alloc_context)
TS_LAZY_FUNCTION(avformat, avio_context_free)
TS_LAZY_FUNCTION(avformat, avio_flush)
TS_LAZY_FUNCTION(avformat, avformat_open_input)
TS_LAZY_FUNCTION(avformat, avformat_find_stream_info)
TS_LAZY_FUNCTION(avformat, avformat_close_input)
TS_LAZY_FUNCTION(avformat, av_find_best_stream)
TS_LAZY_FUNCTION(avformat, av_read_frame)
TS_LAZY_FUNCTION(avcodec, av_packet_unref)
TS_LAZY_FUNCTION(swresample, swr_alloc_set_opts2)
TS_LAZY_FUNCTION(swresample, swr_init)
TS_LAZY_FUNCTION(swresample, swr_convert)
TS_LAZY_FUNCTION(swresample, swr_free)

QString avError(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return QString::fromUtf8(text);
}

// These are the interleaved formats, as AudioBuffer holds its samples. AV_SAMPLE_FMT_NONE marks a
// format that create() refuses.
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

// Owns the FFmpeg objects and the file descriptor. The members start out null or -1 and the
// destructor copes with that, so create() can return at any step and leave the clean-up to it.
struct M4aWriter::State {
    AVFormatContext* container = nullptr;
    AVCodecContext* encoder = nullptr;
    AVStream* stream = nullptr;
    SwrContext* resampler = nullptr;
    AVAudioFifo* fifo = nullptr;
    AVFrame* frame = nullptr;
    AVPacket* packet = nullptr;
    AVIOContext* io = nullptr;
    QAudioFormat format;
    // Counted in samples per channel since the start, which is also the pts of the next frame, as
    // the encoder's time base is one sample.
    int64_t nextPts = 0;
    int64_t fragmentStart = 0;  // the first sample of the fragment being gathered
    int64_t fragmentFrames = 0;
    // Set by finish() and by fail(); from then on write() refuses buffers.
    bool finished = false;

    // The file, written through `io` by the muxer.
    int fd = -1;
    int64_t position = 0;   // where the next byte goes
    int64_t size = 0;       // the file's length
    int64_t committed = 0;  // the file up to here reads back: the header and whole fragments
    int ioErrno = 0;        // the last write's error
    std::optional<QString> failure;

    ~State() {
        av_packet_free(&packet);
        av_frame_free(&frame);
        if (fifo) av_audio_fifo_free(fifo);
        swr_free(&resampler);
        avcodec_free_context(&encoder);
        // The container goes before `io`, which it points to through pb; with custom I/O it does
        // not free that itself.
        if (container) avformat_free_context(container);
        if (io) {
            // Freed through io->buffer and not through the pointer create() allocated, because
            // FFmpeg may have replaced the buffer in the meantime.
            av_freep(&io->buffer);
            avio_context_free(&io);
        }
        if (fd >= 0) ::close(fd);
    }

    // The muxer's write callback. It goes on until all bytes are out, since pwrite() may take
    // fewer: of 65536 bytes with 40000 written, 25536 remain and `position` has moved on by 40000.
    // An interrupted call is repeated, and a write of nothing is treated as a full disk so that
    // the loop ends.
    static int writePacket(void* opaque, uint8_t* bytes, int count) {
        auto* s = static_cast<State*>(opaque);
        int left = count;
        while (left > 0) {
            const ssize_t written = ::pwrite(s->fd, bytes, size_t(left), s->position);
            if (written < 0 && errno == EINTR) continue;
            if (written <= 0) {
                s->ioErrno = written < 0 ? errno : ENOSPC;
                return AVERROR(s->ioErrno);
            }
            bytes += written;
            left -= int(written);
            s->position += written;
            // Grows only past the old end, because the muxer may seek back and overwrite earlier
            // bytes.
            s->size = std::max(s->size, s->position);
        }
        return count;
    }

    // Only moves `position`, which the next pwrite() uses; the descriptor's own offset plays no
    // part. AVSEEK_SIZE is a question for the length and moves nothing, and AVSEEK_FORCE is a mere
    // flag, masked out before the switch.
    static int64_t seek(void* opaque, int64_t offset, int whence) {
        auto* s = static_cast<State*>(opaque);
        if (whence & AVSEEK_SIZE) return s->size;
        switch (whence & ~AVSEEK_FORCE) {
        case SEEK_SET: s->position = offset; break;
        case SEEK_CUR: s->position += offset; break;
        case SEEK_END: s->position = s->size + offset; break;
        default: return AVERROR(EINVAL);
        }
        return s->position;
    }

    // Puts what the muxer wrote on the disk; from then on the file reads back up to its end.
    int commit() {
        // avio_flush() returns nothing, so a failed write shows only in io->error.
        avio_flush(io);
        if (io->error < 0) return io->error;
        // EINVAL means that this kind of file cannot be synced, which is no reason to give up the
        // recording.
        if (::fdatasync(fd) != 0 && errno != EINVAL) {
            ioErrno = errno;
            return AVERROR(errno);
        }
        // Moved on only after the sync, since fail() trusts everything before this point.
        committed = size;
        return 0;
    }

    // Ends writing after an error: the file is cut back to what reads back.
    void fail(int rc) {
        // The first error is the one kept; later ones tend to be its consequences.
        if (failure) return;
        // The system's error says more than the muxer's code, so it is preferred when a write or
        // sync has set it.
        failure = ioErrno ? QString::fromLocal8Bit(std::strerror(ioErrno)) : avError(rc);
        finished = true;
        if (fd >= 0) {
            // With 500000 bytes committed and a fragment broken off at 620000, the file ends at
            // 500000 again.
            if (::ftruncate(fd, committed) == 0) ::fdatasync(fd);
        }
    }

    // Sends one frame (or the end, with null) to the encoder and writes what comes out.
    int encode(AVFrame* input) {
        int rc = avcodec_send_frame(encoder, input);
        if (rc < 0) return rc;
        for (;;) {
            rc = avcodec_receive_packet(encoder, packet);
            // Neither is a failure: EAGAIN means that the encoder wants more input, EOF that it
            // has been emptied after the null frame. Taking out every packet here also leaves it
            // ready for the next avcodec_send_frame().
            if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF) return 0;
            if (rc < 0) return rc;
            // The muxer may have changed the stream's time base when it wrote the header, so the
            // encoder's timestamps cannot be passed on as they are.
            av_packet_rescale_ts(packet, encoder->time_base, stream->time_base);
            packet->stream_index = stream->index;
            rc = av_write_frame(container, packet);
            if (rc < 0) return rc;
        }
    }

    // Encodes whole frames from the queue; with `all`, the short last one as well. A
    // fragment that has gathered enough goes to the disk.
    int drain(bool all) {
        // Samples per channel that the encoder takes at a time. With a size of 1024 and 2500
        // queued, two frames are encoded and 452 samples stay for the next write(); with `all`
        // they go out as a short third frame, which an encoder accepts only as its last.
        const int size = encoder->frame_size;
        while (av_audio_fifo_size(fifo) >= size || (all && av_audio_fifo_size(fifo) > 0)) {
            const int count = std::min(size, av_audio_fifo_size(fifo));
            // Lets go of the previous buffer, which the encoder may still refer to, so that
            // av_frame_get_buffer() below allocates a new one. This also clears the fields, hence
            // they are set again for each frame.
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
            // A fragment ends with the first frame that reaches fragmentFrames: if that were
            // 48000, frames of 1024 would end it after 47 of them, at 48128. With `all` no cut is
            // made here, as the trailer written by finish() closes the last fragment.
            if (!all && nextPts - fragmentStart >= fragmentFrames) {
                // A null packet ends the fragment (custom fragmentation).
                rc = av_write_frame(container, nullptr);
                if (rc >= 0) rc = commit();
                if (rc < 0) return rc;
                // Counts from where the cut really fell, not from a multiple of fragmentFrames.
                fragmentStart = nextPts;
            }
        }
        return 0;
    }
};

std::unique_ptr<M4aWriter> M4aWriter::create(const QString& path, const QAudioFormat& format, QString* error) {
    // Returns the empty pointer that means failure; `error` may be null when the caller does not
    // want the reason.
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
        // The level applies to the whole process, so it is only made quieter, never more
        // talkative, and is touched once.
        if (av_log_get_level() > AV_LOG_WARNING) av_log_set_level(AV_LOG_WARNING);
        return true;
    }();
    Q_UNUSED(quiet);
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_AAC);
    if (!codec) return fail(QStringLiteral("No AAC encoder is installed."));

    auto state = std::make_unique<State>();
    state->format = format;
    const QByteArray file = QFile::encodeName(path);
    // Takes the muxer by its name and not from the file's extension. The path is only noted in the
    // context; the file is opened further down.
    int rc = avformat_alloc_output_context2(&state->container, nullptr, "ipod", file.constData());
    if (rc < 0 || !state->container) return fail(avError(rc));

    state->encoder = avcodec_alloc_context3(codec);
    AVCodecContext* enc = state->encoder;
    // Planar floats are what FFmpeg's own AAC encoder takes. The bit rate below is 64000 a channel
    // from about 10.7 kHz up, so 48000 Hz stereo gives 128000, while 8000 Hz mono gives 8000 * 6 =
    // 48000.
    enc->sample_fmt = AV_SAMPLE_FMT_FLTP;
    enc->sample_rate = format.sampleRate();
    av_channel_layout_default(&enc->ch_layout, format.channelCount());
    // A high quality: 64 kbit/s a channel, within what the encoder allows at low rates.
    enc->bit_rate = std::min<int64_t>(64000, int64_t(format.sampleRate()) * 6) * format.channelCount();
    enc->time_base = AVRational{1, format.sampleRate()};
    // The container keeps the codec's configuration in its header, so the encoder must supply it
    // apart from the packets. The flag has an effect only if set before avcodec_open2().
    if (state->container->oformat->flags & AVFMT_GLOBALHEADER) enc->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    rc = avcodec_open2(enc, codec, nullptr);
    if (rc < 0) return fail(avError(rc));

    state->stream = avformat_new_stream(state->container, nullptr);
    if (!state->stream) return fail(avError(AVERROR(ENOMEM)));
    state->stream->time_base = enc->time_base;
    // Has to follow avcodec_open2(), which fills in the configuration that is copied here.
    rc = avcodec_parameters_from_context(state->stream->codecpar, enc);
    if (rc < 0) return fail(avError(rc));

    AVChannelLayout inputLayout;
    av_channel_layout_default(&inputLayout, format.channelCount());
    // Rate and channels are the same on both sides and only the sample format changes, so as many
    // frames come out as go in and none are held back.
    rc = swr_alloc_set_opts2(&state->resampler, &enc->ch_layout, enc->sample_fmt, enc->sample_rate, &inputLayout,
                             inputFormat, format.sampleRate(), 0, nullptr);
    av_channel_layout_uninit(&inputLayout);
    if (rc < 0 || (rc = swr_init(state->resampler)) < 0) return fail(avError(rc));

    // Only the starting capacity, four frames; av_audio_fifo_write() enlarges the queue when a
    // buffer does not fit.
    state->fifo = av_audio_fifo_alloc(enc->sample_fmt, format.channelCount(), std::max(enc->frame_size, 1024) * 4);
    state->frame = av_frame_alloc();
    state->packet = av_packet_alloc();
    if (!state->fifo || !state->frame || !state->packet) return fail(avError(AVERROR(ENOMEM)));

    // Opened only once the encoder is set up, because O_TRUNC empties an existing file and an
    // unsupported format should not cost its contents.
    state->fd = ::open(file.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (state->fd < 0) return fail(QString::fromLocal8Bit(std::strerror(errno)));
    // The mode given to open() counts only for a new file; this gives an existing one the same
    // owner-only permissions.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    constexpr int kBufferBytes = 64 * 1024;
    // Must come from av_malloc(), since FFmpeg may free or replace the buffer itself.
    auto* buffer = static_cast<unsigned char*>(av_malloc(kBufferBytes));
    state->io =
        buffer ? avio_alloc_context(buffer, kBufferBytes, 1, state.get(), nullptr, &State::writePacket, &State::seek)
               : nullptr;
    if (!state->io) {
        av_freep(&buffer);
        return fail(avError(AVERROR(ENOMEM)));
    }
    // Needed before avformat_write_header(), which already writes through it. The flag tells
    // FFmpeg that the I/O context belongs to the caller.
    state->container->pb = state->io;
    state->container->flags |= AVFMT_FLAG_CUSTOM_IO;
    state->fragmentFrames = int64_t(format.sampleRate()) * kFragmentSeconds;
    // Fragments of our own length, each readable on its own; the header holds no samples.
    AVDictionary* options = nullptr;
    // frag_custom leaves it to drain() to end a fragment, and empty_moov puts the header first
    // instead of at the end, without which a recording that broke off could not be read.
    av_dict_set(&options, "movflags", "frag_custom+empty_moov+default_base_moof", 0);
    rc = avformat_write_header(state->container, &options);
    av_dict_free(&options);
    // Synced at once, so `committed` covers the header before the first samples arrive.
    if (rc >= 0) rc = state->commit();
    if (rc < 0) {
        // Read before reset() destroys the state; reset() in turn closes the descriptor before the
        // file is removed.
        const QString why = state->ioErrno ? QString::fromLocal8Bit(std::strerror(state->ioErrno)) : avError(rc);
        state.reset();
        QFile::remove(path);
        return fail(why);
    }
    return std::unique_ptr<M4aWriter>(new M4aWriter(std::move(state)));
}

M4aWriter::M4aWriter(std::unique_ptr<State> state) : m_state(std::move(state)) {}

// A writer dropped without finish() still gets its last samples and trailer; after an explicit
// finish() this does nothing.
M4aWriter::~M4aWriter() { finish(); }

bool M4aWriter::write(const AudioBuffer& buffer) {
    State& s = *m_state;
    // A refused buffer leaves failure() as it was. The format has to equal the one given to
    // create(), as the converter was set up for it.
    if (s.finished || buffer.format != s.format) return false;
    const int frames = buffer.frameCount();
    if (frames <= 0) return true;
    // Same rate and layout: the converter only splits the channels into planes.
    AVFrame* planes = av_frame_alloc();
    // This frame serves only as storage for the planes on their way to the queue; timestamps are
    // given in drain().
    planes->nb_samples = frames;
    planes->format = s.encoder->sample_fmt;
    av_channel_layout_copy(&planes->ch_layout, &s.encoder->ch_layout);
    int rc = av_frame_get_buffer(planes, 0);
    if (rc >= 0) {
        const auto* input = reinterpret_cast<const uint8_t*>(buffer.samples.constData());
        rc = swr_convert(s.resampler, planes->data, frames, &input, frames);
    }
    // On success `rc` is the number of frames converted, which is the count to queue.
    if (rc >= 0) rc = av_audio_fifo_write(s.fifo, reinterpret_cast<void**>(planes->data), rc);
    av_frame_free(&planes);
    // An error up to here has not touched the file, so the writer stays open. One from drain() may
    // have left a partial fragment, so fail() ends the writing.
    if (rc < 0) return false;
    rc = s.drain(false);
    if (rc < 0) {
        s.fail(rc);
        return false;
    }
    return true;
}

std::optional<QString> M4aWriter::failure() const { return m_state->failure; }

bool M4aWriter::finish() {
    State& s = *m_state;
    // A repeated call reports the first outcome again, also when fail() ended the writing.
    if (s.finished) return !s.failure;
    s.finished = true;
    // The order matters: the queue's short last frame, then the null frame that draws out what the
    // encoder still holds, then the trailer, which needs all packets, and the sync last.
    int rc = s.drain(true);
    if (rc >= 0) rc = s.encode(nullptr);
    if (rc >= 0) rc = av_write_trailer(s.container);
    if (rc >= 0) rc = s.commit();
    if (rc < 0) {
        // Cuts off the unfinished end, so the fragments committed earlier remain.
        s.fail(rc);
        return false;
    }
    return true;
}

// Reads through the packets, because the header of a fragmented file holds no samples to take a
// length from. Gives nothing when the file cannot be opened or has no audio packet with a
// timestamp.
std::optional<double> M4aWriter::playableSeconds(const QString& path) {
    for (ts::LazyLibrary* library : {&avutil(), &avcodec(), &avformat()})
        if (!library->available()) return std::nullopt;
    const QByteArray file = QFile::encodeName(path);
    AVFormatContext* input = nullptr;
    if (avformat_open_input(&input, file.constData(), nullptr, nullptr) < 0) return std::nullopt;
    std::optional<double> seconds;
    const int index = avformat_find_stream_info(input, nullptr) >= 0
                          ? av_find_best_stream(input, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0)
                          : -1;
    AVPacket* packet = index >= 0 ? av_packet_alloc() : nullptr;
    if (packet) {
        const AVRational base = input->streams[index]->time_base;
        int64_t end = 0;
        bool any = false;
        // Ends at a read error just as at the end of the file, so a damaged tail leaves the length
        // of what came before it.
        while (av_read_frame(input, packet) >= 0) {
            if (packet->stream_index == index && packet->pts != AV_NOPTS_VALUE) {
                // The furthest end counts, not the last packet's. With a time base of 1/48000, a
                // packet at 95232 lasting 1024 ends at 96256, which is about 2.005 seconds.
                end = std::max(end, packet->pts + packet->duration);
                any = true;
            }
            av_packet_unref(packet);
        }
        if (any) seconds = double(end) * base.num / base.den;
        av_packet_free(&packet);
    }
    avformat_close_input(&input);
    return seconds;
}

namespace {

// Where a file of top-level MPEG-4 boxes stops reading back whole: after its header
// (ftyp, moov) and its whole fragments (a moof with the mdat after it) and trailer boxes.
// Nothing when it is whole, is not such a file, or has no whole header.
std::optional<int64_t> endOfWholeFragments(int fd, int64_t size, bool* readFailed) {
    // Steps from box to box by their sizes without reading the contents. Say ftyp ends at 28, moov
    // at 800, a moof at 1400, its mdat at 90000 and a second moof at 90600, with the mdat after it
    // cut short: `whole` goes from -1 to 800 and then 90000, which is returned.
    int64_t offset = 0;
    int64_t whole = -1;  // past the last whole box; -1 until the header is whole
    bool fragmented = false;
    bool awaitingData = false;  // a moof read, its mdat not yet
    for (int index = 0; offset < size; ++index) {
        unsigned char head[16];
        // Up to 16 bytes, enough for the long form of a box header; fewer are left near the end of
        // the file.
        const int64_t want = std::min<int64_t>(sizeof head, size - offset);
        if (::pread(fd, head, size_t(want), offset) != want) {
            *readFailed = true;
            return std::nullopt;
        }
        // Too few bytes for a size and a type, so no box can start here.
        if (want < 8) return whole >= 0 ? std::optional(whole) : std::nullopt;
        const QByteArray type(reinterpret_cast<const char*>(head + 4), 4);
        if (index == 0 && type != "ftyp") return std::nullopt;
        fragmented = fragmented || type == "moof";
        int64_t boxSize = (int64_t(head[0]) << 24) | (head[1] << 16) | (head[2] << 8) | head[3];
        int64_t headerSize = 8;
        // A size of 1 means that the real size follows the type as a 64-bit number, which makes
        // the box header 16 bytes long.
        if (boxSize == 1 && want == 16) {
            boxSize = 0;
            for (int i = 8; i < 16; ++i) boxSize = (boxSize << 8) | head[i];
            headerSize = 16;
        }
        // Compared with what is left instead of adding to `offset`, which a huge size could
        // overflow. A 64-bit size with its top bit set turns out negative and is caught by the
        // first test.
        if (boxSize < headerSize || boxSize > size - offset) {
            // Cut short or damaged. A file that is not fragmented may hold samples for
            // its index anywhere, so only a fragmented one is cut here.
            return whole >= 0 && fragmented ? std::optional(whole) : std::nullopt;
        }
        offset += boxSize;
        awaitingData = type == "moof";
        // A moof alone does not move the boundary, since its samples are still to come; the box
        // after it does. Before the moov nothing counts as whole.
        if (type == "moov" || (whole >= 0 && !awaitingData)) whole = offset;
    }
    // The file ends right after a moof, which describes samples that are not there, so it is cut
    // off too.
    return awaitingData && whole >= 0 ? std::optional(whole) : std::nullopt;
}

}  // namespace

// True also when there was nothing to cut or the file is of another kind; false when it cannot be
// opened, is no regular file, or reading, cutting or syncing fails.
bool M4aWriter::cutToWholeFragments(const QString& path) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat info {};
    bool failed = ::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode);
    // A read error comes back through `failed` with no end, so nothing is cut on the strength of a
    // partial scan.
    const std::optional<int64_t> end = failed ? std::nullopt : endOfWholeFragments(fd, info.st_size, &failed);
    if (end) failed = ::ftruncate(fd, *end) != 0 || ::fdatasync(fd) != 0;
    ::close(fd);
    return !failed;
}

}  // namespace ts::audio
