// Clips the ffmpeg program codes from numbered clips with pictures out of their shown order, in containers without
// an index or with periodic intra refresh, for the tests of seeking and capturing (open groups in MP4, B pictures in
// AVI, transport and program streams, recovery points flagged as keyframes), and looks at their structure.
#pragma once

#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include "clip_folder.h"
#include "ffmpeg_ptr.h"

namespace murtesk::video::testing {

// H.264 in MP4 of open groups, as field cameras record: a keyframe every 12 pictures exactly, three B pictures between
// the others, the last three before each keyframe after it in the file (they refer to the group before it too),
// coded by the ffmpeg program from the numbered clip `source`. Empty when the ffmpeg program is not available.
inline std::string OpenGroupClip(ClipFolder& clips, const std::string& name, const std::string& source) {
    const std::string clip = clips.file(name);
    const std::string command = "ffmpeg -nostdin -v error -y -i '" + source +
                                "' -c:v libx264 -preset fast -g 12 -bf 3 -x264-params open-gop=1:b-adapt=0:scenecut=0 -c:a copy '" +
                                clip + "' 2>/dev/null";
    return std::system(command.c_str()) == 0 ? clip : std::string();
}

// H.264 in AVI, which keeps no presentation times, with B pictures: groups of 12 pictures, three B pictures between
// the others (the middle one referred to), coded by the ffmpeg program from the numbered clip `source`, with
// `groups` among the coder's parameters ("" for closed groups). Empty when the ffmpeg program is not available.
inline std::string BPictureAviClip(ClipFolder& clips, const std::string& name, const std::string& source,
                                   const std::string& groups) {
    const std::string clip = clips.file(name);
    const std::string command = "ffmpeg -nostdin -v error -y -i '" + source +
                                "' -c:v libx264 -preset fast -g 12 -bf 3 -x264-params " + groups +
                                "b-adapt=0:scenecut=0 -c:a copy '" + clip + "' 2>/dev/null";
    return std::system(command.c_str()) == 0 ? clip : std::string();
}

// The numbered clip `source` coded again by the ffmpeg program with `options` (its container by the name's
// extension, or by the options), the sound 0.1 s after the pictures: a sound that starts before them (a coder's
// delay) would start the file before the first picture, away from the frame times the tests go by. Empty when the
// ffmpeg program is not available.
inline std::string CodedClip(ClipFolder& clips, const std::string& name, const std::string& source,
                             const std::string& options) {
    const std::string clip = clips.file(name);
    const std::string command = "ffmpeg -nostdin -v error -y -i '" + source + "' -itsoffset 0.1 -i '" + source +
                                "' -map 0:v -map 1:a " + options + " '" + clip + "' 2>/dev/null";
    return std::system(command.c_str()) == 0 ? clip : std::string();
}

// The video packets of a file, in file order (empty when it cannot be read).
inline std::vector<PacketPtr> VideoPackets(const std::string& path, int& video, FormatContextPtr& format) {
    std::vector<PacketPtr> packets;
    AVFormatContext* raw = nullptr;
    if (avformat_open_input(&raw, path.c_str(), nullptr, nullptr) < 0) return packets;
    format.reset(raw);
    if (avformat_find_stream_info(raw, nullptr) < 0) return packets;
    video = av_find_best_stream(raw, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    for (PacketPtr packet(av_packet_alloc()); video >= 0 && packet && av_read_frame(raw, packet.get()) >= 0;
         packet.reset(av_packet_alloc())) {
        if (packet->stream_index == video) packets.push_back(std::move(packet));
        else av_packet_unref(packet.get());
    }
    return packets;
}

// A decoder of one thread opened for `stream`; null when it cannot be.
inline CodecContextPtr OpenDecoder(const AVStream& stream) {
    const AVCodec* codec = avcodec_find_decoder(stream.codecpar->codec_id);
    CodecContextPtr decoder(avcodec_alloc_context3(codec));
    if (!decoder || avcodec_parameters_to_context(decoder.get(), stream.codecpar) < 0) return nullptr;
    decoder->thread_count = 1;
    if (avcodec_open2(decoder.get(), codec, nullptr) < 0) return nullptr;
    return decoder;
}

// How many video keyframes the file holds.
inline int Keyframes(const std::string& path) {
    int video = -1;
    FormatContextPtr format;
    int keyframes = 0;
    for (const PacketPtr& p : VideoPackets(path, video, format)) keyframes += (p->flags & AV_PKT_FLAG_KEY) != 0;
    return keyframes;
}

// How many pictures of the whole groups after the first (a later keyframe ends each) a decoder started at their
// keyframe does not give out: the leading pictures of open groups (shown before their keyframe, coded after it,
// referring to the group before), told by decoding whatever times the container keeps (a program stream leaves a
// keyframe without one). The last group is left out: at the file's end an H.264 decoder drops more.
inline int DroppedLeadingPictures(const std::string& path) {
    int video = -1;
    FormatContextPtr format;
    const std::vector<PacketPtr> packets = VideoPackets(path, video, format);
    if (packets.empty()) return -1;
    FramePtr frame(av_frame_alloc());
    auto isKey = [&](std::size_t i) { return (packets[i]->flags & AV_PKT_FLAG_KEY) != 0; };
    int dropped = 0;
    std::size_t key = 0;
    while (key < packets.size() && !isKey(key)) ++key;
    if (key == packets.size()) return -1;
    for (std::size_t next = key + 1, group = 0;; key = next++, ++group) {
        while (next < packets.size() && !isKey(next)) ++next;
        if (next == packets.size()) return dropped;
        if (group == 0) continue;
        const CodecContextPtr decoder = OpenDecoder(*format->streams[video]);
        if (!decoder || !frame) return -1;
        int out = 0;
        for (std::size_t i = key; i < next; ++i) {
            if (avcodec_send_packet(decoder.get(), packets[i].get()) < 0) return -1;
            while (avcodec_receive_frame(decoder.get(), frame.get()) >= 0) ++out;
        }
        avcodec_send_packet(decoder.get(), nullptr);
        while (avcodec_receive_frame(decoder.get(), frame.get()) >= 0) ++out;
        dropped += static_cast<int>(next - key) - out;
    }
}

// The decoder's reordering delay (in pictures) of a file whose first video packet has a decoding time and no
// presentation time, -1 for any other file.
inline int DelayWithoutPresentationTimes(const std::string& path) {
    AVFormatContext* raw = nullptr;
    if (avformat_open_input(&raw, path.c_str(), nullptr, nullptr) < 0) return -1;
    FormatContextPtr format(raw);
    if (avformat_find_stream_info(raw, nullptr) < 0) return -1;
    const int video = av_find_best_stream(raw, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    PacketPtr packet(av_packet_alloc());
    while (video >= 0 && packet && av_read_frame(raw, packet.get()) >= 0) {
        if (packet->stream_index == video)
            return packet->dts != AV_NOPTS_VALUE && packet->pts == AV_NOPTS_VALUE
                       ? raw->streams[video]->codecpar->video_delay
                       : -1;
        av_packet_unref(packet.get());
    }
    return -1;
}

// How many video packets of the file come after a keyframe other than the first but are shown before it.
inline int LeadingPictures(const std::string& path) {
    AVFormatContext* raw = nullptr;
    if (avformat_open_input(&raw, path.c_str(), nullptr, nullptr) < 0) return -1;
    FormatContextPtr format(raw);
    const int video = av_find_best_stream(raw, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    PacketPtr packet(av_packet_alloc());
    int leading = 0, keyframes = 0;
    std::int64_t keyPts = AV_NOPTS_VALUE;
    while (packet && av_read_frame(raw, packet.get()) >= 0) {
        if (packet->stream_index == video) {
            if (packet->flags & AV_PKT_FLAG_KEY) {
                if (keyframes++ > 0) keyPts = packet->pts;
            } else if (keyPts != AV_NOPTS_VALUE && packet->pts < keyPts) {
                ++leading;
            }
        }
        av_packet_unref(packet.get());
    }
    return leading;
}

// How many keyframes after the first a decoder started at gives out its first picture from only after more than two
// packets, or not at all: a recovery point of periodic intra refresh, which the demuxer flags as a keyframe, yields
// no picture until the refresh has swept the whole picture.
inline int LateKeyframes(const std::string& path) {
    int video = -1;
    FormatContextPtr format;
    const std::vector<PacketPtr> packets = VideoPackets(path, video, format);
    if (packets.empty()) return -1;
    FramePtr frame(av_frame_alloc());
    int late = 0;
    bool first = true;
    for (std::size_t key = 0; key < packets.size(); ++key) {
        if (!(packets[key]->flags & AV_PKT_FLAG_KEY)) continue;
        if (first) {
            first = false;
            continue;
        }
        const CodecContextPtr decoder = OpenDecoder(*format->streams[video]);
        if (!decoder || !frame) return -1;
        std::size_t sent = 0;
        bool shown = false;
        for (std::size_t i = key; i < packets.size() && !shown && sent <= 2; ++i, ++sent) {
            if (avcodec_send_packet(decoder.get(), packets[i].get()) < 0) return -1;
            shown = avcodec_receive_frame(decoder.get(), frame.get()) >= 0;
        }
        late += !shown;
    }
    return late;
}

// How many times the video's decoding times go back in file order: a clock that restarts.
inline int ClockRestarts(const std::string& path) {
    int video = -1;
    FormatContextPtr format;
    std::int64_t last = AV_NOPTS_VALUE;
    int restarts = 0;
    for (const PacketPtr& p : VideoPackets(path, video, format)) {
        const std::int64_t t = p->dts != AV_NOPTS_VALUE ? p->dts : p->pts;
        if (t == AV_NOPTS_VALUE) continue;
        restarts += last != AV_NOPTS_VALUE && t < last;
        last = t;
    }
    return restarts;
}

// Clips of 50 numbered pictures (30 a second) coded out of their shown order or in a container without an index, the
// last keyframe (48) two pictures before the end, each with a look at the structure that makes it one.
struct ReorderedClip {
    const char* label;
    std::string (*make)(ClipFolder& clips, const std::string& name);  // empty without the ffmpeg program
    int (*look)(const std::string& path);
    int expected;
};

inline void PrintTo(const ReorderedClip& c, std::ostream* out) { *out << c.label; }

inline std::string FiftyNumbered(ClipFolder& clips, samples::VideoContainer container) {
    return clips.clip(container == samples::VideoContainer::H264AacMp4 ? "fifty.mp4" : "fifty.avi",
                      SmallClip(container, 50.0 / 30));
}

// H.264 in open groups: three leading pictures before each of the keyframes 12, 24, 36 and 48.
inline const ReorderedClip kOpenGroupsMp4{
    "OpenGroupsMp4",
    [](ClipFolder& clips, const std::string& name) {
        return OpenGroupClip(clips, name + ".mp4", FiftyNumbered(clips, samples::VideoContainer::H264AacMp4));
    },
    LeadingPictures, 12};

// H.264 with B pictures in AVI, in closed groups: a decoder that holds two pictures back, in a file of decoding
// times only.
inline const ReorderedClip kBPicturesAvi{
    "BPicturesAvi",
    [](ClipFolder& clips, const std::string& name) {
        return BPictureAviClip(clips, name + ".avi", FiftyNumbered(clips, samples::VideoContainer::Mpeg4Mp3Avi), "");
    },
    DelayWithoutPresentationTimes, 2};

// The same in open groups: three leading pictures before each of the keyframes 12, 24, 36 and 48, which no time
// in the file tells.
inline const ReorderedClip kOpenGroupsAvi{
    "OpenGroupsAvi",
    [](ClipFolder& clips, const std::string& name) {
        return BPictureAviClip(clips, name + ".avi", FiftyNumbered(clips, samples::VideoContainer::Mpeg4Mp3Avi),
                               "open-gop=1:");
    },
    DelayWithoutPresentationTimes, 2};

// Containers without an index, whose seeks land by time anywhere in a group. A transport stream of H.264 in closed
// groups of 12 without B pictures (keyframes 0, 12, 24, 36 and 48).
inline const ReorderedClip kClosedGroupsTs{
    "ClosedGroupsTs",
    [](ClipFolder& clips, const std::string& name) {
        return CodedClip(clips, name + ".ts", FiftyNumbered(clips, samples::VideoContainer::H264AacMp4),
                         "-c:v libx264 -preset fast -g 12 -bf 0 -x264-params scenecut=0 -c:a aac");
    },
    Keyframes, 5};

// H.264 in open groups as camcorders write it: an M2TS stream (packets of 192 bytes), three leading pictures before
// each of the keyframes 12, 24, 36 and 48 (nine in the groups of 12, 24 and 36).
inline const ReorderedClip kOpenGroupsM2ts{
    "OpenGroupsM2ts",
    [](ClipFolder& clips, const std::string& name) {
        return CodedClip(clips, name + ".m2ts", FiftyNumbered(clips, samples::VideoContainer::H264AacMp4),
                         "-c:v libx264 -preset fast -g 12 -bf 3 -x264-params open-gop=1:b-adapt=0:scenecut=0 "
                         "-c:a aac -f mpegts -mpegts_m2ts_mode 1");
    },
    DroppedLeadingPictures, 9};

// MPEG-2 with two B pictures between the others in a program stream, in the coder's open groups: two leading
// pictures before each of the keyframes 12, 24, 36 and 48 (six in the groups of 12, 24 and 36), whose packets carry
// no presentation time. In packs of 256 bytes, so that each picture starts a packet of the stream with its times,
// as pictures of a camera's size do: the times of a picture that starts within another's packet are the reader's
// guess, which differs after a seek.
inline const ReorderedClip kMpeg2ProgramStream{
    "Mpeg2ProgramStream",
    [](ClipFolder& clips, const std::string& name) {
        return CodedClip(clips, name + ".mpg", FiftyNumbered(clips, samples::VideoContainer::H264AacMp4),
                         "-c:v mpeg2video -g 12 -bf 2 -c:a mp2 -packetsize 256");
    },
    DroppedLeadingPictures, 6};

// H.264 with periodic intra refresh, as low-latency coders and cameras write it: one IDR picture, then a recovery point
// every 12 pictures (12, 24, 36, 48), flagged as a keyframe, from which the refresh sweeps the picture over the next
// 12. Coded by the ffmpeg program into a transport stream, and copied from it into `extension`'s container.
inline std::string IntraRefreshClip(ClipFolder& clips, const std::string& name, const std::string& extension) {
    const std::string ts =
        CodedClip(clips, name + "-refresh.ts", FiftyNumbered(clips, samples::VideoContainer::H264AacMp4),
                  "-c:v libx264 -preset fast -x264-params intra-refresh=1:keyint=12:bframes=0:scenecut=0 -c:a aac "
                  "-f mpegts");
    if (ts.empty() || extension == ".ts") return ts;
    const std::string clip = clips.file(name + extension);
    const std::string command =
        "ffmpeg -nostdin -v error -y -i '" + ts + "' -map 0 -c copy '" + clip + "' 2>/dev/null";
    return std::system(command.c_str()) == 0 ? clip : std::string();
}

inline const ReorderedClip kIntraRefreshTs{
    "IntraRefreshTs", [](ClipFolder& clips, const std::string& name) { return IntraRefreshClip(clips, name, ".ts"); },
    LateKeyframes, 4};
inline const ReorderedClip kIntraRefreshMp4{
    "IntraRefreshMp4", [](ClipFolder& clips, const std::string& name) { return IntraRefreshClip(clips, name, ".mp4"); },
    LateKeyframes, 4};
inline const ReorderedClip kIntraRefreshMov{
    "IntraRefreshMov", [](ClipFolder& clips, const std::string& name) { return IntraRefreshClip(clips, name, ".mov"); },
    LateKeyframes, 4};
inline const ReorderedClip kIntraRefreshMkv{
    "IntraRefreshMkv", [](ClipFolder& clips, const std::string& name) { return IntraRefreshClip(clips, name, ".mkv"); },
    LateKeyframes, 4};
// In AVI, which keeps decoding times only.
inline const ReorderedClip kIntraRefreshAvi{
    "IntraRefreshAvi", [](ClipFolder& clips, const std::string& name) { return IntraRefreshClip(clips, name, ".avi"); },
    LateKeyframes, 4};

// How many of the file's pictures are B pictures (-1 when it cannot be read).
inline int BPictures(const std::string& path) {
    int video = -1;
    FormatContextPtr format;
    const std::vector<PacketPtr> packets = VideoPackets(path, video, format);
    if (packets.empty()) return -1;
    const CodecContextPtr decoder = OpenDecoder(*format->streams[video]);
    FramePtr frame(av_frame_alloc());
    if (!decoder || !frame) return -1;
    int b = 0;
    for (std::size_t i = 0; i <= packets.size(); ++i) {
        if (avcodec_send_packet(decoder.get(), i < packets.size() ? packets[i].get() : nullptr) < 0) return -1;
        while (avcodec_receive_frame(decoder.get(), frame.get()) >= 0) b += frame->pict_type == AV_PICTURE_TYPE_B;
    }
    return b;
}

// Periodic intra refresh with B pictures, as cameras that refresh and reorder write it: H.264 of 150 numbered
// pictures, 320 × 240 at 25 a second, a recovery point every 25 pictures flagged as a keyframe, and B pictures (up to
// three in a row, most referred to by none) where the coder finds them worth it: below the numbers of the road scene
// a test pattern moves slowly, over which it chooses 80 of them. Coded by the ffmpeg program into a transport
// stream, without sound, and copied from it into `extension`'s container. Empty without the ffmpeg program.
inline constexpr int kRefreshBPictures = 150;
inline constexpr int kRefreshBRate = 25;
inline std::string IntraRefreshBClip(ClipFolder& clips, const std::string& extension) {
    samples::VideoClipOptions o;
    o.scene = samples::VideoScene::Road;
    o.width = 320;
    o.height = 240;
    o.fps = kRefreshBRate;
    o.seconds = double(kRefreshBPictures) / kRefreshBRate;
    const std::string source = clips.clip("refresh-b-source.avi", o);
    const std::string ts = clips.file("refresh-b.ts");
    const std::string code = "ffmpeg -nostdin -v error -y -i '" + source +
                             "' -f lavfi -i testsrc2=s=320x160:r=25 -filter_complex "
                             "'[0:v][1:v]overlay=0:H/3:shortest=1' -an -c:v libx264 -preset veryfast "
                             "-pix_fmt yuv420p -x264-params intra-refresh=1:keyint=25:bframes=3 '" +
                             ts + "' 2>/dev/null";
    if (!std::filesystem::exists(ts) && std::system(code.c_str()) != 0) return {};
    if (extension == ".ts") return ts;
    const std::string clip = clips.file("refresh-b" + extension);
    const std::string copy = "ffmpeg -nostdin -v error -y -i '" + ts + "' -c copy '" + clip + "' 2>/dev/null";
    return std::system(copy.c_str()) == 0 ? clip : std::string();
}

// Recordings joined end to end (JoinedClip): pictures 0 to 24 and 25 to 49 of the fifty. H.264 (a keyframe every 12
// pictures, no B pictures) with AC-3 sound in transport streams.
inline const ReorderedClip kJoinedTs{
    "JoinedTs",
    [](ClipFolder& clips, const std::string& name) {
        return JoinedClip(clips, name + ".ts", FiftyNumbered(clips, samples::VideoContainer::H264AacMp4), 25,
                          "-c:v libx264 -preset fast -g 12 -bf 0 -x264-params scenecut=0 -c:a ac3 -f mpegts");
    },
    ClockRestarts, 1};

// MPEG-2 with B pictures and MPEG audio in program streams, in packs of 256 bytes (see kMpeg2ProgramStream).
inline const ReorderedClip kJoinedProgramStream{
    "JoinedProgramStream",
    [](ClipFolder& clips, const std::string& name) {
        return JoinedClip(clips, name + ".mpg", FiftyNumbered(clips, samples::VideoContainer::H264AacMp4), 25,
                          "-c:v mpeg2video -g 12 -bf 2 -c:a mp2 -f mpeg -packetsize 256");
    },
    ClockRestarts, 1};

}  // namespace murtesk::video::testing
