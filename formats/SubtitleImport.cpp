#include "formats/SubtitleImport.h"

#include "core/Errors.h"
#include "core/Export.h"
#include "core/FileDescriptor.h"
#include "core/Messages.h"
#include "core/SubtitleReader.h"
#include "core/TimingCheck.h"
#include "formats/AssText.h"
#include "formats/HtmlText.h"
#include "formats/ImportError.h"
#include "formats/InputSource.h"
#include "formats/TextFileDecoding.h"
#include "formats/WebVttText.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
#include <libavutil/error.h>
#include <libavutil/log.h>
}

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr std::size_t kSniffSize = 64 << 10;

// The demuxers that read subtitle files, and the containers whose tracks are looked at. Any
// other guess (a playlist, raw text, an image) counts as a file with nothing to import.
constexpr std::string_view kSubtitleFormats[] = {
    "aqtitle",    "ass",      "jacosub", "lrc", "microdvd", "mpl2", "mpsub",
    "pjs",        "realtext", "sami",    "scc", "srt",      "stl",  "subviewer",
    "subviewer1", "vplayer",  "webvtt",  "sup", "dvbsub"};
// The subtitle files whose every cue states its finish.
constexpr std::string_view kFormatsWithFinish[] = {"srt",  "webvtt",    "ass",
                                                   "mpl2", "subviewer", "pjs"};
// The subtitle files that state no finish at all: a line lasts until the next starts.
constexpr std::string_view kFormatsWithoutFinish[] = {"vplayer", "lrc"};
constexpr std::string_view kContainerFormats[] = {"matroska,webm", "mov,mp4,m4a,3gp,3g2,mj2", "avi",
                                                  "mpegts", "ogg"};

template <std::size_t N>
bool isOneOf(const AVInputFormat& format, const std::string_view (&names)[N]) {
    // The whole name must match, so a demuxer with several names is listed with its commas, as
    // "matroska,webm".
    return std::find(std::begin(names), std::end(names), std::string_view(format.name)) !=
           std::end(names);
}

std::string ffmpegErrorText(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

std::string withName(std::string_view message, std::string_view name) {
    std::string text(message);
    if (const auto at = text.find("%s"); at != std::string::npos)
        text.replace(at, 2, name);
    return text;
}

// FFmpeg's objects, freed whatever way the import ends.
struct Demuxer {
    AVIOContext* io = nullptr;
    AVFormatContext* format = nullptr;
    AVCodecContext* decoder = nullptr;
    AVPacket* packet = nullptr;

    ~Demuxer() {
        av_packet_free(&packet);
        avcodec_free_context(&decoder);
        avformat_close_input(&format);
        freeInput(io);
    }
};

// Whether a cue's raw text holds nothing but markup and blanks, as SAMI's "&nbsp;" that ends the
// line before it, which FFmpeg's decoder refuses.
bool showsNoText(const AVPacket& packet) {
    const std::string_view text(reinterpret_cast<const char*>(packet.data),
                                static_cast<std::size_t>(std::max(packet.size, 0)));
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // What ends the markup that starts here, or 0 for an ordinary character. "<P>&nbsp;" is
        // skipped as two pieces and shows nothing, while "a < b" fails at its first letter.
        const char close = c == '<' ? '>' : c == '&' ? ';' : c == '{' ? '}' : '\0';
        if (close) {
            const std::size_t end = text.find(close, i);
            // Markup that is never closed counts as text, so the cue is reported instead of
            // dropped silently.
            if (end == std::string_view::npos)
                return false;
            i = end;
        } else if (c != ' ' && c != '\t' && c != '\r' && c != '\n') {
            return false;
        }
    }
    return true;
}

// Lines shorter than this fit every demuxer's line buffer whole.
constexpr std::size_t kShortestCut = 256;
// A line's text may be followed in the file by a little syntax of its format (a closing quote or
// tag), never by this much.
constexpr std::size_t kMoreThanSyntax = 16;

// Whether a line of the cue's raw text stops short of its line in `source`, the text FFmpeg read:
// a demuxer keeps a line only up to its buffer and drops the rest, or makes a line of it.
bool cutShort(std::string_view source, const AVPacket& packet) {
    if (source.empty() || packet.pos < 0 || static_cast<std::uint64_t>(packet.pos) >= source.size())
        return false;
    std::string_view raw(reinterpret_cast<const char*>(packet.data),
                         static_cast<std::size_t>(std::max(packet.size, 0)));
    // Where the cue's text lies in the file, looked for from the cue's start on.
    auto cursor = static_cast<std::size_t>(packet.pos);
    const std::size_t window = raw.size() + (64 << 10);
    while (!raw.empty()) {
        const std::size_t end = raw.find('\n');
        std::string_view line = raw.substr(0, end);
        raw = end == std::string_view::npos ? std::string_view() : raw.substr(end + 1);
        if (line.ends_with('\r'))
            line.remove_suffix(1);
        if (line.size() < kShortestCut)
            continue;
        // A line the demuxer rewrote is not in the file as it stands: nothing is said of it.
        const std::size_t found = source.substr(cursor, window).find(line);
        if (found == std::string_view::npos)
            continue;
        cursor += found + line.size();
        const std::string_view after = source.substr(cursor, kMoreThanSyntax);
        if (after.size() == kMoreThanSyntax &&
            after.find_first_of("\r\n") == std::string_view::npos)
            return true;
    }
    return false;
}

// Whether a decoded line stops short of its text in the cue's raw text: some decoders, too, keep a
// line only up to a buffer. Markup or a line end right after it is no sign of that.
bool decodedShort(const std::vector<std::string>& lines, const AVPacket& packet) {
    const std::string_view raw(reinterpret_cast<const char*>(packet.data),
                               static_cast<std::size_t>(std::max(packet.size, 0)));
    std::size_t cursor = 0;
    for (const std::string& line : lines) {
        if (line.size() < kShortestCut)
            continue;
        const std::size_t found = raw.find(line, cursor);
        if (found == std::string_view::npos)
            continue;
        cursor = found + line.size();
        const std::string_view after = raw.substr(cursor, kMoreThanSyntax);
        if (after.size() == kMoreThanSyntax &&
            after.find_first_of("\r\n<{\\") == std::string_view::npos)
            return true;
    }
    return false;
}

// A cue as the demuxer gave it, and the entry made of it, if any.
struct Cue {
    std::int64_t pos = -1;
    std::int64_t start = 0;  // milliseconds
    std::int64_t finish = 0; // milliseconds
    int entry = -1;
    bool joined = false;
    bool cut = false;
};

// How the cues of a format are read.
struct CueRules {
    // Every cue states its finish, so that a negative duration can only be a finish before the
    // start.
    bool finishRequired = false;
    // No cue states its finish: FFmpeg lets each last until the next starts, however late.
    bool noFinishes = false;
    // Tags such as <i> are markup, not text: the format has no other way to write them.
    bool stripTags = false;
    // The text is HTML, whose character references FFmpeg's decoder leaves as they stand.
    bool decodeEntities = false;
};

// The characters a reader reads of the lines.
std::size_t charactersOf(const std::vector<std::string>& lines) {
    std::size_t count = 0;
    for (const std::string& line : lines)
        count += static_cast<std::size_t>(std::count_if(line.begin(), line.end(), [](char c) {
            return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
        }));
    return count;
}

// Milliseconds the lines need at the default reading speed.
std::int64_t readingMilliseconds(const std::vector<std::string>& lines) {
    return std::llround(readingTime(charactersOf(lines)) * 1000);
}

class SubtitleDecoding {
public:
    // `source` is the text FFmpeg reads, when it reads text.
    SubtitleDecoding(ImportedSubtitles& out, std::string_view source, CueRules rules)
        : m_out(out), m_source(source), m_rules(rules) {}

    // Decodes the packet's cue and takes it with the packet's times. A cue that shows nothing only
    // clears the screen (MP4 has one in every gap, SAMI one after each line), and so does one
    // without a finish time that cannot be decoded. A cue of a format whose finishes may be left
    // out, and that has none, lasts as long as its text takes to read; where the format states no
    // finish at all, it also ends there if the next one starts later.
    void take(AVCodecContext& decoder, AVPacket& packet, AVRational timeBase) {
        ImportReport& report = m_out.report;
        m_positions.push_back(packet.pos);
        const bool noFinish =
            packet.pts != AV_NOPTS_VALUE && packet.duration == -1 && !m_rules.finishRequired;
        const bool timed = packet.pts != AV_NOPTS_VALUE && (packet.duration >= 0 || noFinish);
        if (packet.pts != AV_NOPTS_VALUE)
            m_starts.push_back(av_rescale_q(packet.pts, timeBase, AVRational{1, 1000}));
        AVSubtitle subtitle{};
        int got = 0;
        const bool decoded = avcodec_decode_subtitle2(&decoder, &subtitle, &got, &packet) >= 0;
        std::vector<std::string> lines;
        bool drawn = false;
        for (unsigned i = 0; decoded && got && i < subtitle.num_rects; ++i) {
            const AVSubtitleRect& rect = *subtitle.rects[i];
            std::vector<std::string> more;
            if (rect.type == SUBTITLE_ASS && rect.ass)
                more = linesOfAssText(textOfAssEvent(rect.ass), &drawn);
            else if (rect.type == SUBTITLE_TEXT && rect.text)
                more = linesOfAssText(rect.text, &drawn);
            for (std::string& line : more) {
                if (m_rules.stripTags)
                    line = withoutHtmlTags(line);
                if (m_rules.decodeEntities)
                    line = decodedHtmlEntities(line);
                // A reference may stand for a line end, which breaks the line there.
                for (std::size_t from = 0; from <= line.size();) {
                    const std::size_t end = std::min(line.find_first_of("\r\n", from), line.size());
                    if (const std::string_view kept =
                            trimmed(std::string_view(line).substr(from, end - from));
                        !kept.empty())
                        lines.emplace_back(kept);
                    from = end + 1;
                }
            }
        }
        const auto offset = static_cast<std::int64_t>(got ? subtitle.start_display_time : 0);
        avsubtitle_free(&subtitle);
        if (!timed) {
            // FFmpeg marks a missing finish with -1; any other negative duration, and any at all
            // where the format always states the finish, is a finish before the start.
            const bool endsBeforeStart = packet.pts != AV_NOPTS_VALUE && packet.duration < 0 &&
                                         (packet.duration != -1 || m_rules.finishRequired);
            if (decoded && !lines.empty())
                ++(endsBeforeStart ? report.endsBeforeStart : report.withoutTime);
            return;
        }
        if (!decoded) {
            if (!showsNoText(packet))
                ++report.unreadable;
            return;
        }
        if (lines.empty()) {
            // A picture drawn with vector commands, and no text beside it.
            report.drawings += drawn;
            return;
        }
        const AVRational milliseconds{1, 1000};
        const std::int64_t start = av_rescale_q(packet.pts, timeBase, milliseconds) + offset;
        std::int64_t finish =
            noFinish ? start + readingMilliseconds(lines)
                     : av_rescale_q(packet.pts + packet.duration, timeBase, milliseconds);
        if (m_rules.noFinishes)
            finish = std::min(finish, start + readingMilliseconds(lines));
        if (start < 0 || finish < 0 || start > kLastMillisecond || finish > kLastMillisecond) {
            ++report.outOfRange;
            return;
        }
        const bool cut = cutShort(m_source, packet) || decodedShort(lines, packet);
        SubtitleEntry entry;
        entry.setTimes(digitsFromMilliseconds(start), digitsFromMilliseconds(finish));
        entry.firstLine = m_out.texts->store(lines[0]);
        if (lines.size() > 2) {
            std::string joined = std::move(lines[1]);
            for (std::size_t i = 2; i < lines.size(); ++i)
                joined += ' ' + lines[i];
            lines[1] = std::move(joined);
            ++report.joined;
        }
        if (lines.size() > 1)
            entry.secondLine = m_out.texts->store(lines[1]);
        m_cues.push_back({packet.pos, start, finish, static_cast<int>(m_out.entries.size()),
                          lines.size() > 2, cut});
        m_out.entries.push_back(std::move(entry));
        ++report.read;
    }

    const std::vector<Cue>& cues() const { return m_cues; }
    // Where each packet lay in the file, in the order they came.
    const std::vector<std::int64_t>& positions() const { return m_positions; }
    // The start of every timed packet, in milliseconds.
    const std::vector<std::int64_t>& starts() const { return m_starts; }

private:
    ImportedSubtitles& m_out;
    std::string_view m_source;
    CueRules m_rules;
    std::vector<Cue> m_cues;
    std::vector<std::int64_t> m_positions;
    std::vector<std::int64_t> m_starts;
};

std::string metadata(const AVStream& stream, const char* key) {
    const AVDictionaryEntry* entry = av_dict_get(stream.metadata, key, nullptr, 0);
    return entry && entry->value ? entry->value : "";
}

struct Track {
    SubtitleTrack about;
    int stream = -1;
};

// The text subtitle tracks, numbered as players number subtitle tracks; `picture` learns the kind
// of the first picture track, if any.
std::vector<Track> textTracks(const AVFormatContext& format, const AVCodecDescriptor*& picture) {
    std::vector<Track> tracks;
    picture = nullptr;
    int number = 0;
    for (unsigned i = 0; i < format.nb_streams; ++i) {
        const AVStream& stream = *format.streams[i];
        if (stream.codecpar->codec_type != AVMEDIA_TYPE_SUBTITLE)
            continue;
        ++number;
        const AVCodecDescriptor* descriptor = avcodec_descriptor_get(stream.codecpar->codec_id);
        if (descriptor && (descriptor->props & AV_CODEC_PROP_TEXT_SUB)) {
            tracks.push_back({{number, metadata(stream, "language"), metadata(stream, "title"),
                               (stream.disposition & AV_DISPOSITION_DEFAULT) != 0},
                              static_cast<int>(i)});
        } else if (descriptor && (descriptor->props & AV_CODEC_PROP_BITMAP_SUB) && !picture) {
            picture = descriptor;
        }
    }
    return tracks;
}

// The track to read: the text track numbered `requested`, or for 0 the one marked as the default,
// else the first. Raises ImportError when there is none. Of several, `report` learns which was
// taken and which were not.
int textTrack(const AVFormatContext& format, int requested, ImportReport* report) {
    const AVCodecDescriptor* picture = nullptr;
    const std::vector<Track> tracks = textTracks(format, picture);
    if (tracks.empty()) {
        if (picture)
            throw ImportError(withName(messages::kImportPictureSubtitles, picture->long_name));
        throw ImportError(std::string(messages::kImportNoTextSubtitles));
    }
    auto chosen = tracks.begin();
    if (requested > 0) {
        chosen = std::find_if(tracks.begin(), tracks.end(),
                              [&](const Track& t) { return t.about.number == requested; });
        if (chosen == tracks.end())
            throw ImportError(withName(messages::kImportNoSuchTrack, std::to_string(requested)));
    } else if (const auto marked = std::find_if(tracks.begin(), tracks.end(),
                                                [](const Track& t) { return t.about.isDefault; });
               marked != tracks.end()) {
        chosen = marked;
    }
    if (report && tracks.size() > 1) {
        report->trackTaken = chosen->about;
        for (auto t = tracks.begin(); t != tracks.end(); ++t) {
            if (t != chosen)
                report->otherTracks.push_back(t->about);
        }
    }
    return chosen->stream;
}

// Reads from `source` through FFmpeg's buffer.
void openIo(Demuxer& d, InputSource& source) {
    d.io = inputOver(source);
}

// Opens the input as `format`, its streams told apart.
void openInput(Demuxer& d, const std::string& fileName, const AVInputFormat* format) {
    d.format = avformat_alloc_context();
    d.packet = av_packet_alloc();
    if (!d.format || !d.packet)
        throw std::bad_alloc();
    readOnlyFrom(*d.format, d.io);
    if (const int failed = avformat_open_input(&d.format, fileName.c_str(), format, nullptr);
        failed < 0) {
        // avformat_open_input frees the context when it fails.
        throw ImportError(withName(messages::kImportDamaged, ffmpegErrorText(failed)));
    }
    // A container may say what its tracks hold only in their packets.
    if (isOneOf(*format, kContainerFormats))
        avformat_find_stream_info(d.format, nullptr);
}

// Opens the input as `format` with only the text subtitle track chosen by `requested` read (see
// textTrack), and returns that track. Raises ImportError.
int openTrack(Demuxer& d, const std::string& fileName, const AVInputFormat* format, int requested,
              ImportReport* report) {
    openInput(d, fileName, format);
    const int track = textTrack(*d.format, requested, report);
    for (unsigned i = 0; i < d.format->nb_streams; ++i)
        d.format->streams[i]->discard =
            static_cast<int>(i) == track ? AVDISCARD_DEFAULT : AVDISCARD_ALL;
    return track;
}

// The start in milliseconds and the duration of each packet of the text track of `text`, read as
// `format`.
std::vector<std::pair<std::int64_t, std::int64_t>>
packetsOf(std::string_view text, const std::string& fileName, const AVInputFormat* format) {
    MemorySource source(text);
    Demuxer d;
    openIo(d, source);
    const int track = openTrack(d, fileName, format, 0, nullptr);
    const AVRational timeBase = d.format->streams[track]->time_base;
    std::vector<std::pair<std::int64_t, std::int64_t>> packets;
    while (av_read_frame(d.format, d.packet) >= 0) {
        if (d.packet->stream_index == track && d.packet->pts != AV_NOPTS_VALUE)
            packets.emplace_back(av_rescale_q(d.packet->pts, timeBase, AVRational{1, 1000}),
                                 d.packet->duration);
        av_packet_unref(d.packet);
    }
    return packets;
}

// FFmpeg gives a cue whose finish comes before its start the next cue's start as its finish, so
// a cue that ends where another starts may be one. Read once more with the text between any two
// cues' places twice in a row, such a cue ends where its copy starts, at its own start, which a
// cue of its own finish never does. Returns the entries of the cues found so; none where the text
// cannot tell, as for a cue that starts with another.
std::vector<int> cuesEndingBeforeStart(const std::vector<Cue>& cues,
                                       std::vector<std::int64_t> starts,
                                       std::vector<std::int64_t> positions, std::string_view text,
                                       const std::string& fileName, const AVInputFormat* format) {
    std::sort(starts.begin(), starts.end());
    const auto startsAlone = [&](std::int64_t start) {
        const auto [first, last] = std::equal_range(starts.begin(), starts.end(), start);
        return last - first == 1;
    };
    const auto suspect = [&](const Cue& cue) {
        return cue.finish > cue.start &&
               std::binary_search(starts.begin(), starts.end(), cue.finish) &&
               startsAlone(cue.start);
    };
    if (std::none_of(cues.begin(), cues.end(), suspect))
        return {};
    // A demuxer notes the place where a cue starts or where it ends; either way the text between
    // two places holds one cue.
    std::sort(positions.begin(), positions.end());
    positions.erase(std::unique(positions.begin(), positions.end()), positions.end());
    if (positions.empty() || positions.front() < 0 ||
        static_cast<std::uint64_t>(positions.back()) > text.size())
        return {};
    positions.push_back(static_cast<std::int64_t>(text.size()));
    std::string twice;
    twice.reserve(2 * text.size());
    std::size_t from = 0;
    for (const std::int64_t position : positions) {
        const std::string_view part = text.substr(from, static_cast<std::size_t>(position) - from);
        twice.append(part);
        twice.append(part);
        from = static_cast<std::size_t>(position);
    }
    std::vector<std::int64_t> endingAtStart;
    try {
        for (const auto& [start, duration] : packetsOf(twice, fileName, format)) {
            if (duration == 0)
                endingAtStart.push_back(start);
        }
    } catch (const ImportError&) {
        return {};
    }
    std::sort(endingAtStart.begin(), endingAtStart.end());
    std::vector<int> found;
    for (const Cue& cue : cues) {
        if (suspect(cue) &&
            std::binary_search(endingAtStart.begin(), endingAtStart.end(), cue.start))
            found.push_back(cue.entry);
    }
    return found;
}

// What FFmpeg makes of the input, opened for reading in `d`: a subtitle file's format or a
// container's. Raises ImportError for anything else.
const AVInputFormat* probe(Demuxer& d, const std::string& fileName, bool text,
                           bool& guessedSubRip) {
    const AVInputFormat* guess = nullptr;
    guessedSubRip = false;
    if (av_probe_input_buffer2(d.io, &guess, fileName.c_str(), nullptr, 0, 0) < 0 || !guess) {
        // FFmpeg only recognises SubRip by its numbers; its reader takes cues without them.
        if (!text)
            throw ImportError(std::string(messages::kImportUnknownFormat));
        guess = av_find_input_format("srt");
        guessedSubRip = true;
    }
    if (std::string_view(guess->name) == "vobsub")
        throw ImportError(withName(messages::kImportPictureSubtitles, "VobSub"));
    if (!isOneOf(*guess, kSubtitleFormats) && !isOneOf(*guess, kContainerFormats))
        throw ImportError(std::string(messages::kImportUnknownFormat));
    return guess;
}

// `textRead` is what FFmpeg reads when the file is a text file, empty otherwise; `requested` the
// text track to read (see textTrack).
ImportedSubtitles demux(InputSource& source, const std::string& fileName, bool text,
                        std::string_view textRead, int requested) {
    Demuxer d;
    openIo(d, source);
    bool guessedSubRip = false;
    const AVInputFormat* guess = probe(d, fileName, text, guessedSubRip);

    ImportedSubtitles out;
    const int track = openTrack(d, fileName, guess, requested, &out.report);
    AVStream& stream = *d.format->streams[track];
    const AVCodec* codec = avcodec_find_decoder(stream.codecpar->codec_id);
    if (!codec)
        throw ImportError(std::string(messages::kImportNoTextSubtitles));
    d.decoder = avcodec_alloc_context3(codec);
    if (!d.decoder)
        throw std::bad_alloc();
    if (avcodec_parameters_to_context(d.decoder, stream.codecpar) < 0)
        throw std::bad_alloc();
    d.decoder->pkt_timebase = stream.time_base;
    if (const int failed = avcodec_open2(d.decoder, codec, nullptr); failed < 0)
        throw ImportError(withName(messages::kImportDamaged, ffmpegErrorText(failed)));

    const AVCodecID codecId = stream.codecpar->codec_id;
    CueRules rules;
    rules.finishRequired = isOneOf(*guess, kFormatsWithFinish);
    rules.noFinishes = isOneOf(*guess, kFormatsWithoutFinish);
    // ASS writes a tag's text as text, and FFmpeg's WebVTT decoder has taken the tags already and
    // turned &lt; into a `<` that is text.
    rules.stripTags =
        codecId != AV_CODEC_ID_ASS && codecId != AV_CODEC_ID_SSA && codecId != AV_CODEC_ID_WEBVTT;
    rules.decodeEntities = codecId == AV_CODEC_ID_SAMI || codecId == AV_CODEC_ID_REALTEXT;
    const bool finishRequired = rules.finishRequired;
    SubtitleDecoding decoding(out, textRead, rules);
    for (;;) {
        const int status = av_read_frame(d.format, d.packet);
        if (status == AVERROR_EOF)
            break;
        if (status < 0)
            throw ImportError(withName(messages::kImportDamaged, ffmpegErrorText(status)));
        if (d.packet->stream_index == track)
            decoding.take(*d.decoder, *d.packet, stream.time_base);
        av_packet_unref(d.packet);
    }
    if (out.report.read + out.report.notTaken() == 0)
        throw ImportError(std::string(guessedSubRip ? messages::kImportUnknownFormat
                                                    : messages::kImportNoTextSubtitles));

    std::vector<bool> dropped(out.entries.size(), false);
    if (finishRequired && !textRead.empty()) {
        for (const int entry :
             cuesEndingBeforeStart(decoding.cues(), decoding.starts(), decoding.positions(),
                                   textRead, fileName, guess))
            dropped[static_cast<std::size_t>(entry)] = true;
    }
    std::vector<SubtitleEntry> kept;
    kept.reserve(out.entries.size());
    for (const Cue& cue : decoding.cues()) {
        if (dropped[static_cast<std::size_t>(cue.entry)]) {
            --out.report.read;
            out.report.joined -= cue.joined;
            ++out.report.endsBeforeStart;
            continue;
        }
        out.report.cut += cue.cut;
        kept.push_back(std::move(out.entries[static_cast<std::size_t>(cue.entry)]));
    }
    out.entries = std::move(kept);
    std::stable_sort(out.entries.begin(), out.entries.end(),
                     [](const SubtitleEntry& a, const SubtitleEntry& b) {
                         return a.startSeconds < b.startSeconds;
                     });
    return out;
}

ImportedSubtitles importText(std::string bytes, const std::string& fileName,
                             const CharsetFallback& fallback) {
    std::string text = utf8TextOf(std::move(bytes), fallback);
    if (looksLikeWebVtt(text))
        text = readableWebVtt(text);
    MemorySource source(text);
    return demux(source, fileName, true, text, 0);
}

// Reads until `bytes` holds `limit` bytes or the file ends; false when it ended first.
bool readUpTo(int fd, std::string& bytes, std::size_t limit, const std::string& fileName) {
    // New bytes go behind those already there. `limit` must not be below the present size, or the
    // resize would cut them off.
    std::size_t size = bytes.size();
    bytes.resize(limit);
    while (size < limit) {
        const ssize_t n = ::read(fd, bytes.data() + size, limit - size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            throw IoError::fromErrno(errno, fileName);
        if (n == 0)
            break;
        size += static_cast<std::size_t>(n);
    }
    bytes.resize(size);
    // True means only that the limit was reached; the file may end right there, which the next
    // call finds out.
    return size == limit;
}

// FFmpeg's own messages would go to the terminal; what matters reaches the user as an error.
void quietFfmpeg() {
    // The level holds for the whole process, not just for this import.
    av_log_set_level(AV_LOG_QUIET);
}

// A file that is no text file, read from `fd` by `work`; a failed read of the file is told as
// the IoError it is rather than as what FFmpeg made of it.
template <class Work>
auto readingContainer(int fd, const std::string& fileName, Work work) {
    if (::lseek(fd, 0, SEEK_SET) < 0)
        throw IoError::fromErrno(errno, fileName);
    FileSource source(fd);
    try {
        return work(source);
    } catch (const ImportError&) {
        if (source.error())
            throw IoError::fromErrno(source.error(), fileName);
        throw;
    }
}

} // namespace

ImportedSubtitles importSubtitleBytes(std::string bytes, const std::string& fileName,
                                      const CharsetFallback& fallback) {
    quietFfmpeg();
    if (looksLikeText(std::string_view(bytes).substr(0, kSniffSize)))
        return importText(std::move(bytes), fileName, fallback);
    MemorySource source(bytes);
    return demux(source, fileName, false, {}, 0);
}

std::vector<SubtitleTrack> subtitleTracks(const std::string& fileName) {
    quietFfmpeg();
    const Fd file = openRegularFile(fileName);
    std::string bytes;
    readUpTo(file.get(), bytes, kSniffSize, fileName);
    if (looksLikeText(bytes))
        return {};
    return readingContainer(file.get(), fileName, [&](InputSource& source) {
        Demuxer d;
        openIo(d, source);
        bool guessedSubRip = false;
        openInput(d, fileName, probe(d, fileName, false, guessedSubRip));
        const AVCodecDescriptor* picture = nullptr;
        std::vector<SubtitleTrack> tracks;
        for (Track& track : textTracks(*d.format, picture))
            tracks.push_back(std::move(track.about));
        return tracks;
    });
}

ImportedSubtitles importSubtitles(const std::string& fileName, const CharsetFallback& fallback,
                                  int track) {
    quietFfmpeg();
    const Fd file = openRegularFile(fileName);
    const int fd = file.get();

    std::string bytes;
    const bool more = readUpTo(fd, bytes, kSniffSize, fileName);
    if (!looksLikeText(bytes)) {
        return readingContainer(fd, fileName, [&](InputSource& source) {
            return demux(source, fileName, false, {}, track);
        });
    }
    // A text file is read whole, however its size changes meanwhile.
    struct stat st {};
    const std::size_t size = ::fstat(fd, &st) == 0 ? static_cast<std::size_t>(st.st_size) : 0;
    std::size_t limit = std::max(size + 1, 2 * kSniffSize);
    while (more && readUpTo(fd, bytes, limit, fileName))
        limit *= 2;
    return importText(std::move(bytes), fileName, fallback);
}
