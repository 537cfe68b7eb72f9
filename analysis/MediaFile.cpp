#include "analysis/MediaFile.h"

#include "formats/InputSource.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <memory>

MediaFile::MediaFile(const std::string& fileName, const std::atomic<bool>& cancel) {
    // Opened without waiting, and read only once it is known to be a regular file: a FIFO or a
    // device could wait for ever, out of reach of `cancel`.
    m_file = Fd(::open(fileName.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat status {};
    if (!m_file.valid() || ::fstat(m_file.get(), &status) != 0 || !S_ISREG(status.st_mode))
        throw MediaError("not a regular file: " + fileName);
    m_source = std::make_unique<FileSource>(m_file.get(), &cancel);
    try {
        open(fileName, cancel);
    } catch (...) {
        avformat_close_input(&m_context);
        freeInput(m_io);
        throw;
    }
}

void MediaFile::open(const std::string& fileName, const std::atomic<bool>& cancel) {
    m_io = inputOver(*m_source);
    // Only the file itself is read: a playlist or a concatenation in it would have FFmpeg open
    // whatever it names, a FIFO that never answers or an address on the network among them.
    const AVInputFormat* format = nullptr;
    if (av_probe_input_buffer2(m_io, &format, fileName.c_str(), nullptr, 0, 0) < 0 || !format)
        throw MediaError("not a media file: " + fileName);
    if (opensOtherInputs(format->name))
        throw MediaError("a file that names other files: " + fileName);
    m_context = avformat_alloc_context();
    if (!m_context)
        throw MediaError("out of memory");
    readOnlyFrom(*m_context, m_io);
    m_context->interrupt_callback.callback = &MediaFile::interrupted;
    m_context->interrupt_callback.opaque = const_cast<std::atomic<bool>*>(&cancel);
    if (avformat_open_input(&m_context, fileName.c_str(), format, nullptr) < 0) // frees it
        throw MediaError("cannot open " + fileName);
    if (avformat_find_stream_info(m_context, nullptr) < 0)
        throw MediaError("no streams in " + fileName);
}

MediaFile::~MediaFile() {
    avformat_close_input(&m_context);
    freeInput(m_io);
}

int MediaFile::interrupted(void* cancel) {
    // A nonzero answer makes libavformat give up the operation under way. Relaxed order is enough,
    // as no other data is handed over through the flag.
    return static_cast<const std::atomic<bool>*>(cancel)->load(std::memory_order_relaxed) ? 1 : 0;
}

int MediaFile::bestStream(int mediaType) const {
    const int stream =
        av_find_best_stream(m_context, static_cast<AVMediaType>(mediaType), -1, -1, nullptr, 0);
    return stream < 0 ? -1 : stream;
}

// The timestamp counts in the stream's own time base, the container's start in microseconds. With
// a time base of 1/90000, timestamp 270000 is 3 s; less a start of 1400000, or 1.4 s, that makes
// 1.6 s.
double MediaFile::secondsOf(int stream, long long timestamp) const {
    const double start = m_context->start_time == AV_NOPTS_VALUE
                             ? 0
                             : static_cast<double>(m_context->start_time) / AV_TIME_BASE;
    return static_cast<double>(timestamp) * av_q2d(m_context->streams[stream]->time_base) - start;
}

double MediaFile::duration() const {
    // An unknown length becomes 0, so callers test for a value above 0 before dividing by it.
    if (m_context->duration == AV_NOPTS_VALUE || m_context->duration <= 0)
        return 0;
    return static_cast<double>(m_context->duration) / AV_TIME_BASE;
}

namespace {

// These deleters let the smart pointers in `decode` free the FFmpeg objects on every way out, also
// when a callback throws.
struct CodecFree {
    void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct PacketFree {
    void operator()(AVPacket* p) const { av_packet_free(&p); }
};
struct FrameFree {
    void operator()(AVFrame* f) const { av_frame_free(&f); }
};

} // namespace

// The flags are not set back, so once a stream is chosen the same object cannot go on to read
// another one.
void MediaFile::readOnly(int stream) {
    // The demuxer then skips the other streams' packets without reading them.
    for (unsigned i = 0; i < m_context->nb_streams; ++i)
        if (static_cast<int>(i) != stream)
            m_context->streams[i]->discard = AVDISCARD_ALL;
}

void MediaFile::seekToStart(int stream) {
    // A stream need not start at timestamp 0. The backward flag allows landing on a keyframe
    // before the wanted time, rather than only after it.
    const AVStream* s = m_context->streams[stream];
    av_seek_frame(m_context, stream, s->start_time == AV_NOPTS_VALUE ? 0 : s->start_time,
                  AVSEEK_FLAG_BACKWARD);
}

bool MediaFile::decode(int stream, const std::atomic<bool>& cancel,
                       const std::function<void(AVCodecContext&, const AVCodec&)>& tune,
                       const std::function<void(AVFrame&)>& take) {
    // Nothing seeks here: reading goes on from where the context stands, which is the start only
    // for a freshly opened file.
    readOnly(stream);
    const AVCodecParameters* parameters = m_context->streams[stream]->codecpar;
    const AVCodec* codec = avcodec_find_decoder(parameters->codec_id);
    if (!codec)
        throw MediaError("no decoder");
    const std::unique_ptr<AVCodecContext, CodecFree> decoder(avcodec_alloc_context3(codec));
    const std::unique_ptr<AVPacket, PacketFree> packet(av_packet_alloc());
    const std::unique_ptr<AVFrame, FrameFree> frame(av_frame_alloc());
    if (!decoder || !packet || !frame)
        throw MediaError("out of memory");
    if (avcodec_parameters_to_context(decoder.get(), parameters) < 0)
        throw MediaError("cannot set up the decoder");
    // Called after the stream's parameters are copied, so it can override them, and before
    // opening, since settings such as the thread count take effect only then.
    if (tune)
        tune(*decoder, *codec);
    if (avcodec_open2(decoder.get(), codec, nullptr) < 0)
        throw MediaError("cannot open the decoder");

    const auto receive = [&] {
        // One packet may give no frame, one or several, so the decoder is emptied after each
        // packet and has room for the next.
        while (avcodec_receive_frame(decoder.get(), frame.get()) == 0) {
            // The frame is only lent: it is released right afterwards and filled again, so `take`
            // must copy what it needs later.
            take(*frame);
            av_frame_unref(frame.get());
        }
    };
    while (!cancel.load(std::memory_order_relaxed) && av_read_frame(m_context, packet.get()) >= 0) {
        // A damaged packet is skipped, as a player skips it.
        if (packet->stream_index == stream && avcodec_send_packet(decoder.get(), packet.get()) == 0)
            receive();
        // Done for skipped packets too, otherwise their buffers would leak.
        av_packet_unref(packet.get());
    }
    // Asked again because an interrupted read ends the loop just as the end of the file does.
    if (cancel.load(std::memory_order_relaxed))
        return false;
    // A null packet starts draining: the decoder then gives out the frames it still holds back,
    // such as those delayed for reordering.
    avcodec_send_packet(decoder.get(), nullptr);
    receive();
    return true;
}

namespace {

// A demuxer without an index of its own keeps only the keyframes it met while probing: an index
// that ends long before the file does is no index of the file.
bool indexCoversTheFile(const MediaFacts& facts) {
    if (facts.keyframes.size() < 2)
        return false;
    // Without a length there is nothing to measure the index against, so it is taken as it is.
    if (facts.duration <= 0)
        return true;
    double largestGap = 0;
    for (std::size_t i = 1; i < facts.keyframes.size(); ++i)
        largestGap = std::max(largestGap, facts.keyframes[i] - facts.keyframes[i - 1]);
    // With keyframes every 2 s up to 58 s in a file of 60 s, the 2 s left are within 2 * 2 and the
    // index is accepted; one ending at 6 s leaves 54 s and is not. The floor of 0.5 s keeps very
    // dense keyframes from making the limit too strict.
    return facts.duration - facts.keyframes.back() <= std::max(0.5, 2 * largestGap);
}

} // namespace

MediaFacts MediaFile::facts() {
    MediaFacts facts;
    facts.duration = duration();
    facts.hasAudio = bestStream(AVMEDIA_TYPE_AUDIO) >= 0;
    const int video = bestStream(AVMEDIA_TYPE_VIDEO);
    facts.hasVideo = video >= 0;
    if (!facts.hasVideo)
        return facts;
    AVStream* stream = m_context->streams[video];
    // The average rate is preferred; `r_frame_rate` stands in when it is unknown. If neither is
    // usable, `frameRate` keeps its initial value.
    const AVRational rate =
        stream->avg_frame_rate.num > 0 ? stream->avg_frame_rate : stream->r_frame_rate;
    if (rate.num > 0 && rate.den > 0)
        facts.frameRate = av_q2d(rate);

    // Some demuxers read their index at the first seek only.
    if (m_context->pb && (m_context->pb->seekable & AVIO_SEEKABLE_NORMAL))
        seekToStart(video);
    const int entries = avformat_index_get_entries_count(stream);
    if (entries > 0) {
        // The index holds decoding times; the first keyframe is shown at the stream's start, and
        // the gap between the two stays the same for the others.
        const AVIndexEntry* first = avformat_index_get_entry(stream, 0);
        // In time base units: a stream starting at 2 whose first entry is 0 has a shift of 2, so
        // an entry at 100 is shown at 102.
        const long long shift =
            stream->start_time == AV_NOPTS_VALUE ? 0 : stream->start_time - first->timestamp;
        for (int i = 0; i < entries; ++i) {
            const AVIndexEntry* entry = avformat_index_get_entry(stream, i);
            if (entry->flags & AVINDEX_KEYFRAME)
                facts.keyframes.push_back(secondsOf(video, entry->timestamp + shift));
        }
    }
    if (!indexCoversTheFile(facts)) {
        // The partial index is dropped whole, since the scan finds its keyframes again. Packets
        // are read but not decoded, and a set cancel flag also ends the reading, through the
        // interrupt callback.
        facts.keyframes.clear();
        // Probing and the earlier seek may have moved the position, and the scan must begin at the
        // start.
        seekToStart(video);
        readOnly(video);
        AVPacket* packet = av_packet_alloc();
        if (!packet)
            throw MediaError("out of memory");
        while (av_read_frame(m_context, packet) >= 0) {
            if (packet->stream_index == video && (packet->flags & AV_PKT_FLAG_KEY) &&
                packet->pts != AV_NOPTS_VALUE)
                facts.keyframes.push_back(secondsOf(video, packet->pts));
            av_packet_unref(packet);
        }
        av_packet_free(&packet);
    }
    // Sorted first because `std::unique` removes only equal neighbours.
    std::sort(facts.keyframes.begin(), facts.keyframes.end());
    facts.keyframes.erase(std::unique(facts.keyframes.begin(), facts.keyframes.end()),
                          facts.keyframes.end());
    // A keyframe can lie before the container's start: -0.02 s becomes 0, and the order stays
    // ascending.
    for (double& keyframe : facts.keyframes)
        keyframe = std::max(keyframe, 0.0);
    return facts;
}
