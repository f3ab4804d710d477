// Opening a file for playing: the container, the best video and audio streams, a decoder for each, and the proof
// that each chosen stream decodes (its first frame). What a file must hold to be played:
//   - at least one of a video stream (cover pictures do not count) and an audio stream;
//   - for each chosen stream a decoder that opens, and a first frame that decodes from the first packets
//     (damaged packets are skipped on the way; at most kProbeBytes of the file are read for it).
// The packets read while proving it are kept and decoded again by the playing threads, so the file is read from
// its start only once. A container whose times may jump (transport and program streams) is first read whole for the
// places where its clock restarts (time_line.h): a file of recordings joined end to end is played on one time line in
// file order, every packet read moved onto it.
//
// Only the file protocol is allowed, also for files a container refers to; the name is used whole, prefixed
// with "file:" so that no part of it is taken for a protocol.
#pragma once

#include <atomic>
#include <deque>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "ffmpeg_ptr.h"
#include "time_line.h"

namespace murtesk::video {

// Container seeks a SeekBefore makes at most: in a container without an index each goes twice as far back as the one
// before, from one picture period to 2^14 (9 minutes at 30 pictures a second).
inline constexpr int kSeekAttempts = 16;
// Pictures a decoder holds back at most (H.264's bound), and a keyframe's leading pictures (coders put no more B
// pictures in a row).
inline constexpr int kMaxReorderDelay = 16;
inline constexpr int kEndReach = 2 * kMaxReorderDelay;  // video packets: more than a decoder delays

class MediaSource {
public:
    // Null when the file cannot be played as described above. `interrupt` ends a blocking read when raised; it
    // must outlive the source.
    static std::unique_ptr<MediaSource> Open(const std::string& path, const std::atomic<bool>& interrupt);

    // The container; null once a reopening failed (Reopen). Only for the thread that reads.
    AVFormatContext* format() const { return format_.get(); }
    // Opens the file again at its start (for a file that cannot seek); false when it can no longer be read as the
    // same streams (the same count, and the chosen ones of the same codecs and time bases): the container is then
    // closed, ReadPacket fails and the next SeekBefore tries to open it again.
    bool Reopen();
    // Moves the file to a keyframe from which the picture at `position` (media time) decodes, or opens it again at
    // its start when it cannot seek; false when neither worked. Packets read while probing are not read again.
    //
    // A container seeks to the last keyframe at or before a time, but some count that time in decoding order (MP4
    // with B pictures): for a target just before a keyframe of an open group they choose that keyframe, whose
    // leading pictures (shown before it, decoded after it) refer to the group before and cannot be decoded from it.
    // And a decoder that starts at such a keyframe counts the pictures it decodes before it has shown the keyframe as
    // not yet sound (FFmpeg's H.264), and drops those it still holds when the file ends: the last pictures of a file
    // go missing when its last keyframe lies within a few pictures of the end.
    // A container without an index (MPEG transport and program streams) seeks by time and lands anywhere in a group:
    // the first video packet after it is not a keyframe, and a decoder started there drops every picture up to the
    // next keyframe, which is mostly shown after the target.
    // So the video packets after the seek are read up to the first keyframe (ReadToKeyframe): a landing from which no
    // keyframe is reached before the target or within kProbeBytes (a group larger than that), or a keyframe shown
    // after the target, or one that the file's end follows within kEndReach video packets, sends the seek back before
    // the landing (not from the file's first keyframe), at most kSeekAttempts times; a landing that was no keyframe
    // sends the next one twice as far back. The decoding starts at the keyframe reached: the video packets before it,
    // which it cannot decode, are dropped. A keyframe is judged by the first picture a decoder started there gives out
    // (KeyframeShown): a whole picture's is itself, at its time, but a recovery point of periodic intra refresh is
    // flagged as a keyframe too, and its first picture comes once the refresh has swept the picture, and a keyframe
    // without a presentation time (decoding times only, as AVI, or a program stream's) is shown after its leading
    // pictures, if any: those are decoded to tell. The packets read for this come first from ReadPacket.
    bool SeekBefore(Ticks position);
    // The next packet of the file (as av_read_frame), those read by SeekBefore first.
    int ReadPacket(AVPacket* packet);

    int videoIndex() const { return videoIndex_; }  // -1 without video
    int audioIndex() const { return audioIndex_; }  // -1 without sound
    // The chosen streams of the container (null without one, and once a reopening failed): only for the thread
    // that reads.
    AVStream* videoStream() const;
    AVStream* audioStream() const;
    // The chosen streams' time bases, as the file was opened: the same for every thread whatever the reader does.
    AVRational videoTimeBase() const { return videoTimeBase_; }
    AVRational audioTimeBase() const { return audioTimeBase_; }
    // The decoders, taken over by the threads that decode.
    CodecContextPtr TakeVideoDecoder() { return std::move(videoDecoder_); }
    CodecContextPtr TakeAudioDecoder() { return std::move(audioDecoder_); }
    // The packets read while probing, in file order, to be decoded first.
    std::deque<PacketPtr> TakeProbedPackets() { return std::move(probed_); }

    int width() const { return width_; }
    int height() const { return height_; }
    // The duration (to the end of the time line of a file whose clock restarts), or -1 when the file does not say.
    Ticks duration() const { return duration_; }
    bool seekable() const { return seekable_; }
    // One frame's duration by the stream's frame rate (40 ms when it says none).
    Ticks frameDuration() const { return frameDuration_; }
    // Media times at which the video's keyframes are shown, from the container's index, ascending (empty when it
    // has none). An index of decoding times (MP4 with B pictures) is moved by the first keyframe's reordering delay.
    const std::vector<Ticks>& keyframes() const { return keyframes_; }

    // A stream timestamp as media time from the file's start (AV_NOPTS_VALUE gives kNoTime).
    Ticks ToTicks(std::int64_t pts, AVRational timeBase) const;
    // The media time at which a picture `decoder` gave out is shown; kNoTime when it has none (such a picture
    // follows the one before). A container that keeps only decoding times (AVI) gives a picture the time of the
    // packet the decoder was sent when it let the picture out, and a decoder that shows pictures out of their coded
    // order (B pictures) lets each out only once it holds as many pictures more as its reordering delay
    // (`has_b_frames`), a packet each: that many picture periods come off. The leading pictures of an open group,
    // which a decoder started at its keyframe drops, change nothing: the decoder lets the keyframe out as late as
    // ever. The delay is read as it is when the picture comes out (it may grow within a stream).
    // `lastDts` is the decoding time of the last packet the decoder was sent since it was flushed (AV_NOPTS_VALUE
    // before any): a picture it gives out while draining stands for one packet more, a picture period later, and
    // moves `lastDts` on by that.
    // It and PictureDuration, ToTicks and ToStreamTimestamp read only what was copied when the file was opened: the
    // decoding threads call them while the reader seeks and opens the file again.
    Ticks PictureTime(const AVFrame& picture, const AVCodecContext& decoder, std::int64_t& lastDts) const;
    // How long a decoded picture is shown by its packet's duration; 0 when the file does not say. A file of
    // decoding times only counts each packet one step of its time base, which may be finer than its pictures with
    // no packet for the steps between (H.264 copied from MP4 into AVI: steps of half a picture): there a picture
    // lasts at least one picture period by the stream's frame rate (rounded down, so it never reaches into the
    // next picture's).
    Ticks PictureDuration(const AVFrame& picture) const;
    // Where the clock of the file's pictures (or sound) restarts: what moves the times of each recording after the
    // first onto the time line, in microseconds (TimeLine::Shifts); empty for a file whose clock runs on.
    std::vector<std::int64_t> clockShifts(bool sound) const { return timeLine_.Shifts(sound, AV_TIME_BASE_Q); }
    std::int64_t soundStart() const { return timeLine_.SoundStart(AV_TIME_BASE_Q); }
    // The video stream's packets carry decoding times and no presentation times.
    bool decodingTimesOnly() const { return decodingTimesOnly_; }
    // A media time as a timestamp of a stream's time base, rounded down.
    std::int64_t ToStreamTimestamp(Ticks t, AVRational timeBase) const;

private:
    MediaSource(std::string url, const std::atomic<bool>& interrupt) : url_(std::move(url)), interrupt_(interrupt) {}
    bool OpenFormat();
    bool ChooseStreams();
    CodecContextPtr OpenDecoder(int index, int threads = kVideoCodecThreads) const;
    bool Probe();
    // A container whose times may jump is read once whole for the places where its clock restarts; a file with
    // such places is played on one time line (time_line.h): its packets' times moved onto it, its duration its
    // end there, and its seeks made by place. A file that cannot be read to its end keeps its own times. False when
    // the interrupt was raised.
    bool FollowClock();
    // The next packet of the file, on the time line.
    int ReadFromFile(AVPacket* packet);
    void KeyframesAsShown();
    enum class Moved { Failed, ToKeyframe, ToStart };
    Moved SeekTo(Ticks position);
    // Reads on until `videoPackets` more video packets are kept (with the sound's between them); 0, or the error
    // that ended the reading.
    int ReadAhead(int videoPackets);
    // Where a seek landed: the Order of the first video packet read after it (kNoTime when none could be read or it
    // has no time), whether that was a keyframe, and the place in pending_ of the first keyframe read.
    struct Landing {
        static constexpr std::size_t kNone = static_cast<std::size_t>(-1);
        Ticks order = kNoTime;
        bool atKeyframe = false;
        std::size_t key = kNone;
        // No keyframe comes before a packet decoded after the target, nor before the end or the probe's end.
        bool unfit = false;
    };
    // Reads the video packets (with the sound's between them) up to the first keyframe, or up to the first packet
    // decoded after `position` (a keyframe after it is shown after it), or the end; at most kProbeBytes: a landing
    // from which no keyframe comes within them is unfit too (a group larger than the probe), but in a file whose
    // opening found no keyframe. A packet the reader gives no time (after a seek by place, until a packet with its
    // times restarts its count) is passed over, and a keyframe of no time after a landing with one is unfit: nothing
    // tells when it is shown.
    Landing ReadToKeyframe(Ticks position);
    // Lets go of the video packets read before pending_[key].
    void DropVideoBefore(std::size_t key);
    // A packet's place in the file: its decoding time, else its presentation time (media time).
    Ticks Order(const AVPacket& packet) const;
    // When the first picture a decoder started at the keyframe pending_[key] gives out is shown, or kNoTime when that
    // cannot be told. A whole picture (any keyframe but an H.264 one that may start a periodic intra refresh,
    // refresh_point.h) is shown at its presentation time, after its leading pictures, if any, which refer to the
    // group before and are dropped; without one (decoding times only) at its decoding time when no picture is shown
    // out of its coded order, or when a target `position` at least kMaxReorderDelay picture periods after it cannot
    // be one of its leading pictures. A recovery point of intra refresh, flagged as a keyframe like any other, gives
    // out no picture until the refresh has swept the whole picture, and none before its own time. Else a decoder of
    // the source's own is started there, on the packets read after it (more are read as needed, at most
    // kProbeBytes); when kMaxReorderDelay video packets decoded after `position` give no picture, the answer is a
    // time after `position` (the last one's); when the first picture has no time, or none comes before the end,
    // kNoStop. What the decoding found is kept for the keyframe (by its place in the file), so a step back into the
    // same group decodes nothing for it again.
    Ticks KeyframeShown(std::size_t key, Ticks position);

    std::string url_;
    const std::atomic<bool>& interrupt_;
    FormatContextPtr format_;
    int videoIndex_ = -1;
    int audioIndex_ = -1;
    CodecContextPtr videoDecoder_;
    CodecContextPtr audioDecoder_;
    CodecContextPtr keyDecoder_;  // KeyframeShown's, opened at its first need
    struct KeyframeTime {
        Ticks time = kNoTime;
        bool exact = false;  // else: its first picture is shown after `time`
    };
    static constexpr std::size_t kKeyframesKept = 4096;
    std::unordered_map<std::int64_t, KeyframeTime> keyframesShown_;  // by the keyframe's place in the file
    std::deque<PacketPtr> probed_;
    std::deque<PacketPtr> pending_;  // read by SeekBefore, not yet passed on
    Ticks firstKeyOrder_ = kNoTime;  // Order of the file's first video keyframe
    bool decodingTimesOnly_ = false;  // the file's first video keyframe has a decoding time and no presentation time
    int width_ = 0;
    int height_ = 0;
    Ticks duration_ = -1;
    bool seekable_ = false;
    Ticks frameDuration_ = 400'000;
    AVRational framePeriod_{0, 1};  // one picture's period by the stream's frame rate; 0 when it states none
    // Of the container as opened: what a reopening must find again, and the times of the chosen streams.
    unsigned streamCount_ = 0;
    AVCodecID videoCodec_ = AV_CODEC_ID_NONE;
    AVCodecID audioCodec_ = AV_CODEC_ID_NONE;
    AVRational videoTimeBase_{1, 1};
    AVRational audioTimeBase_{1, 1};
    int videoDelay_ = 0;  // the video stream's reordering delay in pictures, as the container states it
    std::int64_t origin_ = 0;  // the file's start time, in originBase_
    AVRational originBase_{1, AV_TIME_BASE};
    TimeLine timeLine_;
    std::vector<std::uint8_t> videoExtradata_;  // the video stream's, as opened (an H.264 stream's avcC record)
    std::vector<Ticks> keyframes_;
    std::int64_t firstKeyframeStamp_ = AV_NOPTS_VALUE;  // the index's first keyframe, in the stream's time base
};

}  // namespace murtesk::video
