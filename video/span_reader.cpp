#include "span_reader.h"

#include <algorithm>
#include <vector>

namespace murtesk::video {

namespace {

// A conversion is never cut short from outside: its source's interrupt stays down.
const std::atomic<bool> kNeverInterrupted{false};

// The pictures the container holds in [start, end) against those given out of it (SpanReader::spanWhole).
class SpanTally {
public:
    SpanTally(Ticks start, Ticks end, Ticks period) : start_(start), end_(end), period_(period) {}

    // A video packet's picture shows at `time` (kNoTime: the file does not say, and nothing is expected of it).
    void Packet(Ticks time) {
        if (time == kNoTime || time >= end_) return;
        if (time > start_) {
            expected_.push_back(time);
        } else if (lastAtStart_ == kNoTime || time > lastAtStart_) {
            lastAtStart_ = time;
        }
    }
    void Picture(Ticks time) { given_.push_back(time); }

    // Each expected picture was given out at its time: no earlier than a picture period before it (the first field
    // of a pair stands for the second), no later than half of one after (rounding).
    bool PicturesWhole() {
        std::sort(given_.begin(), given_.end());
        if (lastAtStart_ != kNoTime) expected_.push_back(lastAtStart_);
        return std::all_of(expected_.begin(), expected_.end(), [&](Ticks t) {
            const auto after = std::upper_bound(given_.begin(), given_.end(), t + period_ / 2);
            return after != given_.begin() && *std::prev(after) > t - period_;
        });
    }

private:
    Ticks start_, end_, period_;
    Ticks lastAtStart_ = kNoTime;
    std::vector<Ticks> expected_, given_;
};

}  // namespace

std::unique_ptr<SpanReader> SpanReader::Open(const std::string& path) {
    std::unique_ptr<MediaSource> source = MediaSource::Open(path, kNeverInterrupted);
    if (!source) return nullptr;
    return std::unique_ptr<SpanReader>(new SpanReader(std::move(source)));
}

SpanReader::SpanReader(std::unique_ptr<MediaSource> source)
    : source_(std::move(source)), video_(source_->TakeVideoDecoder()), audio_(source_->TakeAudioDecoder()) {}

bool SpanReader::Read(Ticks start, Ticks end, const FrameCallback& onPicture, const FrameCallback& onSound) {
    const bool wantVideo = onPicture && video_;
    const bool wantAudio = onSound && audio_;
    source_->TakeProbedPackets();
    if (!source_->SeekBefore(start)) return false;
    if (video_) avcodec_flush_buffers(video_.get());
    if (audio_) avcodec_flush_buffers(audio_.get());

    const AVRational videoBase = source_->videoTimeBase();
    const AVRational audioBase = source_->audioTimeBase();
    spanWhole_ = false;
    SpanTally tally(start, end, source_->frameDuration());
    Ticks reach = kNoTime;  // where the packets read end, on any stream
    bool videoDone = !wantVideo, audioDone = !wantAudio;
    bool declined = false;  // the picture callback wanted no more
    bool started = false;  // the picture at the start was passed on
    FramePtr held;         // the latest picture at or before the start so far
    bool gaveOut = false;  // the video decoder gave out a picture since it was flushed
    Ticks heldTime = 0, nextPicture = 0;
    std::int64_t fedDts = AV_NOPTS_VALUE;  // of the last packet sent to the video decoder

    auto passPicture = [&](const AVFrame& frame, Ticks time) {
        tally.Picture(time);
        if (!onPicture(frame, time)) videoDone = declined = true;
    };
    auto takePicture = [&](FramePtr frame) {
        gaveOut = true;
        Ticks t = source_->PictureTime(*frame, *video_, fedDts);
        if (t == kNoTime) t = nextPicture;
        nextPicture = t + source_->frameDuration();
        if (!started) {
            if (t <= start) {
                held = std::move(frame);
                heldTime = t;
                return;
            }
            started = true;
            if (!held) return passPicture(*frame, t);  // the span starts before every picture
            passPicture(*held, heldTime);
            held.reset();
            if (videoDone) return;
        }
        if (t >= end) {
            videoDone = true;
            return;
        }
        passPicture(*frame, t);
    };
    auto takeSound = [&](const AVFrame& frame) {
        const Ticks t = source_->ToTicks(frame.best_effort_timestamp, audioBase);
        if (t != kNoTime && frame.sample_rate > 0) {
            if (t >= end) {
                audioDone = true;
                return;
            }
            if (t + av_rescale(frame.nb_samples, kTicksPerSecond, frame.sample_rate) <= start) return;
        }
        if (!onSound(frame, t)) audioDone = true;
    };
    // Takes what a decoder has ready; `flush` first tells it that no more packets come.
    auto receive = [&](AVCodecContext* decoder, bool isVideo, bool flush) {
        if (flush) avcodec_send_packet(decoder, nullptr);
        FramePtr frame;
        while (!(isVideo ? videoDone : audioDone)) {
            if (!frame) frame.reset(av_frame_alloc());
            if (!frame || avcodec_receive_frame(decoder, frame.get()) < 0) break;
            if (isVideo) {
                takePicture(std::move(frame));
            } else {
                takeSound(*frame);
                av_frame_unref(frame.get());
            }
        }
    };

    PacketPtr packet(av_packet_alloc());
    if (!packet) return false;
    bool fileEnded = false;
    while (!(videoDone && audioDone)) {
        if (source_->ReadPacket(packet.get()) < 0) {  // the end of the file, or a read error
            fileEnded = true;
            break;
        }
        const int index = packet->stream_index;
        reach = std::max(reach, PacketEnd(*packet));
        if (index == source_->videoIndex() && !videoDone) {
            // A picture that ends before the start and that no other refers to need not be decoded, once the decoder
            // has given out a picture (see VideoDecoder::Decode).
            const Ticks pts = source_->ToTicks(packet->pts, videoBase);
            // A file of decoding times only shows its pictures at those times, in another order.
            const Ticks shown = pts == kNoTime && source_->decodingTimesOnly() ? source_->ToTicks(packet->dts, videoBase)
                                                                               : pts;
            if (!(packet->flags & AV_PKT_FLAG_DISCARD)) tally.Packet(shown);
            const bool passing = !started && gaveOut && pts != kNoTime && pts + source_->frameDuration() <= start;
            video_->skip_frame = passing ? AVDISCARD_NONREF : AVDISCARD_DEFAULT;
            if (avcodec_send_packet(video_.get(), packet.get()) >= 0) {
                if (packet->dts != AV_NOPTS_VALUE) fedDts = packet->dts;
                receive(video_.get(), true, false);
            }
        } else if (index == source_->audioIndex() && !audioDone) {
            if (avcodec_send_packet(audio_.get(), packet.get()) >= 0) receive(audio_.get(), false, false);
        }
        av_packet_unref(packet.get());
    }
    if (!videoDone) {
        receive(video_.get(), true, true);
        if (!started && held && !videoDone) passPicture(*held, heldTime);  // the start lies at or past the last picture
    }
    if (!audioDone) receive(audio_.get(), false, true);
    // A file that ended before the span did must end where its container says it does.
    const Ticks stated = std::min(end, source_->duration());
    const bool reachedEnd = !fileEnded || source_->duration() <= 0 ||
                            (reach != kNoTime && reach >= stated - source_->frameDuration());
    spanWhole_ = reachedEnd && (!wantVideo || declined || tally.PicturesWhole());
    return true;
}

Ticks SpanReader::PacketEnd(const AVPacket& packet) const {
    const AVStream* stream = source_->format()->streams[packet.stream_index];
    const Ticks time = source_->ToTicks(packet.pts != AV_NOPTS_VALUE ? packet.pts : packet.dts, stream->time_base);
    if (time == kNoTime) return kNoTime;
    if (packet.duration > 0) return time + av_rescale_q(packet.duration, stream->time_base, kTicksBase);
    return packet.stream_index == source_->videoIndex() ? time + source_->frameDuration() : time;
}

}  // namespace murtesk::video
