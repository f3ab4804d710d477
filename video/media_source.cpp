#include "media_source.h"

extern "C" {
#include <libavutil/avutil.h>
}

#include <sys/stat.h>

#include <algorithm>

#include "refresh_point.h"

namespace murtesk::video {

namespace {

constexpr std::int64_t kProbeBytes = 64 << 20;

bool IsCoverPicture(const AVStream* stream) { return (stream->disposition & AV_DISPOSITION_ATTACHED_PIC) != 0; }

}  // namespace

std::unique_ptr<MediaSource> MediaSource::Open(const std::string& path, const std::atomic<bool>& interrupt) {
    // Only regular files: opening a named pipe or a device could wait for ever for its other end.
    struct stat status {};
    if (stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return nullptr;
    std::unique_ptr<MediaSource> source(new MediaSource("file:" + path, interrupt));
    if (!source->OpenFormat() || !source->ChooseStreams() || !source->FollowClock() || !source->Probe()) return nullptr;
    return source;
}

bool MediaSource::FollowClock() {
    if (!(format_->iformat->flags & AVFMT_TS_DISCONT)) return true;
    // A file that cannot be read to its end plays on its own times, as far as it can be read.
    if (!timeLine_.Scan(url_, interrupt_, *format_, videoIndex_, audioIndex_, framePeriod_))
        return !interrupt_.load(std::memory_order_relaxed);
    if (timeLine_.restarts() == 0) return true;
    const std::int64_t end = timeLine_.End(kTicksBase);
    if (end != AV_NOPTS_VALUE) duration_ = end - av_rescale_q(origin_, originBase_, kTicksBase);
    seekable_ = duration_ > 0;
    return true;
}

int MediaSource::ReadFromFile(AVPacket* packet) {
    const int read = av_read_frame(format_.get(), packet);
    if (read >= 0) timeLine_.Restamp(*packet);
    return read;
}

bool MediaSource::OpenFormat() {
    format_ = OpenContainer(url_, interrupt_);
    return format_ && avformat_find_stream_info(format_.get(), nullptr) >= 0;
}

bool MediaSource::ChooseStreams() {
    AVFormatContext* f = format_.get();
    videoIndex_ = av_find_best_stream(f, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (videoIndex_ >= 0 && IsCoverPicture(f->streams[videoIndex_])) videoIndex_ = -1;
    audioIndex_ = av_find_best_stream(f, AVMEDIA_TYPE_AUDIO, -1, videoIndex_, nullptr, 0);
    if (videoIndex_ < 0 && audioIndex_ < 0) return false;
    if (videoIndex_ >= 0) {
        videoDecoder_ = OpenDecoder(videoIndex_);
        if (!videoDecoder_ || videoDecoder_->width <= 0 || videoDecoder_->height <= 0) return false;
        width_ = videoDecoder_->width;
        height_ = videoDecoder_->height;
        AVStream* stream = f->streams[videoIndex_];
        const AVRational rate = av_guess_frame_rate(f, stream, nullptr);
        if (rate.num > 0 && rate.den > 0) {
            framePeriod_ = av_inv_q(rate);
            frameDuration_ = std::max<Ticks>(1, av_rescale_q(1, framePeriod_, kTicksBase));
        }
    }
    if (audioIndex_ >= 0) {
        audioDecoder_ = OpenDecoder(audioIndex_);
        if (!audioDecoder_) return false;
    }
    streamCount_ = f->nb_streams;
    if (videoIndex_ >= 0) {
        const AVStream* stream = f->streams[videoIndex_];
        videoCodec_ = stream->codecpar->codec_id;
        videoTimeBase_ = stream->time_base;
        videoDelay_ = stream->codecpar->video_delay;
        const AVCodecParameters* parameters = stream->codecpar;
        if (parameters->extradata && parameters->extradata_size > 0)
            videoExtradata_.assign(parameters->extradata, parameters->extradata + parameters->extradata_size);
    }
    if (audioIndex_ >= 0) {
        audioCodec_ = f->streams[audioIndex_]->codecpar->codec_id;
        audioTimeBase_ = f->streams[audioIndex_]->time_base;
    }
    // The file's start as the chosen stream that starts it counts it, when one does: in microseconds a start of
    // 48000 / 90000 s is 533333, and every picture of that stream would come a fraction of a microsecond after
    // its time (after a target at its very start).
    origin_ = f->start_time != AV_NOPTS_VALUE ? f->start_time : 0;
    originBase_ = AV_TIME_BASE_Q;
    for (const int index : {videoIndex_, audioIndex_}) {
        const AVStream* stream = index >= 0 ? f->streams[index] : nullptr;
        if (stream && stream->start_time != AV_NOPTS_VALUE &&
            av_rescale_q(stream->start_time, stream->time_base, AV_TIME_BASE_Q) == origin_) {
            origin_ = stream->start_time;
            originBase_ = stream->time_base;
            break;
        }
    }
    if (f->duration != AV_NOPTS_VALUE && f->duration > 0)
        duration_ = av_rescale_q(f->duration, AV_TIME_BASE_Q, kTicksBase);
    seekable_ = f->pb && (f->pb->seekable & AVIO_SEEKABLE_NORMAL) && duration_ > 0;
    if (videoIndex_ >= 0) {
        AVStream* stream = f->streams[videoIndex_];
        const int entries = avformat_index_get_entries_count(stream);
        for (int i = 0; i < entries; ++i) {
            const AVIndexEntry* entry = avformat_index_get_entry(stream, i);
            if (entry && (entry->flags & AVINDEX_KEYFRAME) && entry->timestamp != AV_NOPTS_VALUE) {
                if (keyframes_.empty()) firstKeyframeStamp_ = entry->timestamp;
                keyframes_.push_back(ToTicks(entry->timestamp, stream->time_base));
            }
        }
        std::sort(keyframes_.begin(), keyframes_.end());
    }
    return true;
}

CodecContextPtr MediaSource::OpenDecoder(int index, int threads) const {
    if (!format_) return nullptr;
    AVStream* stream = format_->streams[index];
    const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
    if (!codec) return nullptr;
    CodecContextPtr decoder(avcodec_alloc_context3(codec));
    if (!decoder || avcodec_parameters_to_context(decoder.get(), stream->codecpar) < 0) return nullptr;
    decoder->pkt_timebase = stream->time_base;
    if (codec->type == AVMEDIA_TYPE_VIDEO) {
        decoder->thread_count = threads;
        decoder->thread_type = FF_THREAD_FRAME | FF_THREAD_SLICE;
    }
    if (avcodec_open2(decoder.get(), codec, nullptr) < 0) return nullptr;
    return decoder;
}

bool MediaSource::Probe() {
    bool needVideo = videoIndex_ >= 0, needAudio = audioIndex_ >= 0;
    PacketPtr packet(av_packet_alloc());
    FramePtr frame(av_frame_alloc());
    if (!packet || !frame) return false;
    auto decodes = [&](AVCodecContext* decoder, const AVPacket* p) {
        if (avcodec_send_packet(decoder, p) < 0 && p) return false;  // a damaged packet: skipped
        bool got = false;
        while (avcodec_receive_frame(decoder, frame.get()) >= 0) {
            got = true;
            av_frame_unref(frame.get());
        }
        return got;
    };
    std::int64_t bytes = 0;
    while ((needVideo || needAudio) && bytes < kProbeBytes) {
        if (ReadFromFile(packet.get()) < 0) {
            // The end of a short file: what the decoders still hold comes out when they drain.
            if (needVideo && decodes(videoDecoder_.get(), nullptr)) needVideo = false;
            if (needAudio && decodes(audioDecoder_.get(), nullptr)) needAudio = false;
            break;
        }
        const int index = packet->stream_index;
        if (index != videoIndex_ && index != audioIndex_) {
            av_packet_unref(packet.get());
            continue;
        }
        bytes += packet->size;
        if (index == videoIndex_ && needVideo && decodes(videoDecoder_.get(), packet.get()))
            needVideo = false;
        else if (index == audioIndex_ && needAudio && decodes(audioDecoder_.get(), packet.get()))
            needAudio = false;
        if (index == videoIndex_ && (packet->flags & AV_PKT_FLAG_KEY) && firstKeyOrder_ == kNoTime) {
            firstKeyOrder_ = Order(*packet);
            decodingTimesOnly_ = packet->dts != AV_NOPTS_VALUE && packet->pts == AV_NOPTS_VALUE;
        }
        PacketPtr kept(av_packet_alloc());
        if (!kept) return false;
        av_packet_move_ref(kept.get(), packet.get());
        probed_.push_back(std::move(kept));
    }
    if (needVideo || needAudio) return false;
    KeyframesAsShown();
    if (videoDecoder_) avcodec_flush_buffers(videoDecoder_.get());
    if (audioDecoder_) avcodec_flush_buffers(audioDecoder_.get());
    return true;
}

void MediaSource::KeyframesAsShown() {
    if (keyframes_.empty()) return;
    for (const PacketPtr& p : probed_) {
        if (p->stream_index != videoIndex_ || !(p->flags & AV_PKT_FLAG_KEY)) continue;
        if (p->dts != firstKeyframeStamp_ || p->pts == AV_NOPTS_VALUE || p->pts <= p->dts) return;
        const Ticks delay = av_rescale_q(p->pts - p->dts, videoTimeBase_, kTicksBase);
        for (Ticks& t : keyframes_) t += delay;
        return;
    }
}

bool MediaSource::Reopen() {
    format_.reset();
    timeLine_.MovedTo(0);
    if (OpenFormat()) {
        const AVFormatContext* f = format_.get();
        auto same = [&](int index, AVCodecID codec, AVRational timeBase) {
            return index < 0 || (f->streams[index]->codecpar->codec_id == codec &&
                                 av_cmp_q(f->streams[index]->time_base, timeBase) == 0);
        };
        if (f->nb_streams == streamCount_ && same(videoIndex_, videoCodec_, videoTimeBase_) &&
            same(audioIndex_, audioCodec_, audioTimeBase_))
            return true;
    }
    // Closed: the next packet is an error, and the next seek tries again.
    format_.reset();
    return false;
}

MediaSource::Moved MediaSource::SeekTo(Ticks position) {
    // In the time base of the stream the seek goes by, rounded down: rounded to the nearest, a target just
    // before a keyframe would land on that keyframe, after the target.
    const int index = videoIndex_ >= 0 ? videoIndex_ : audioIndex_;
    const std::int64_t ts = ToStreamTimestamp(position, videoIndex_ >= 0 ? videoTimeBase_ : audioTimeBase_);
    if (timeLine_.restarts() > 0) {
        // The container's seek by time would land in whichever recording has that time: by place on the time line.
        const std::int64_t place = timeLine_.PlaceBefore(ts);
        if (av_seek_frame(format_.get(), -1, place, AVSEEK_FLAG_BYTE) >= 0) {
            timeLine_.MovedTo(place);
            return Moved::ToKeyframe;
        }
        return Reopen() ? Moved::ToStart : Moved::Failed;
    }
    if (avformat_seek_file(format_.get(), index, INT64_MIN, ts, ts, 0) >= 0) return Moved::ToKeyframe;
    if (av_seek_frame(format_.get(), index, ts, AVSEEK_FLAG_BACKWARD) >= 0) return Moved::ToKeyframe;
    return Reopen() ? Moved::ToStart : Moved::Failed;
}

int MediaSource::ReadAhead(int videoPackets) {
    std::int64_t bytes = 0;
    while (videoPackets > 0) {
        PacketPtr packet(bytes < kProbeBytes ? av_packet_alloc() : nullptr);
        if (!packet) return AVERROR(ENOMEM);
        if (const int read = ReadFromFile(packet.get()); read < 0) return read;
        const int index = packet->stream_index;
        if (index != videoIndex_ && index != audioIndex_) continue;
        bytes += packet->size;
        pending_.push_back(std::move(packet));
        if (index == videoIndex_) --videoPackets;
    }
    return 0;
}

Ticks MediaSource::Order(const AVPacket& packet) const {
    return ToTicks(packet.dts != AV_NOPTS_VALUE ? packet.dts : packet.pts, videoTimeBase_);
}

MediaSource::Landing MediaSource::ReadToKeyframe(Ticks position) {
    Landing landing;
    std::int64_t bytes = 0;
    for (;;) {
        if (bytes >= kProbeBytes) {
            // A group larger than the probe: a decoding started here gives nothing before the next keyframe, which may
            // be shown long after the target. The seek goes back, as from a landing that reaches no keyframe before
            // the target; in a file that flagged no keyframe as it opened it is taken as it comes.
            landing.unfit = landing.order != kNoTime && firstKeyOrder_ != kNoTime;
            return landing;
        }
        const int read = ReadAhead(1);
        if (read == AVERROR_EOF) {
            landing.unfit = landing.order != kNoTime;
            return landing;
        }
        if (read < 0) return landing;
        // ReadAhead(1) ends with the video packet it read.
        const std::size_t at = pending_.size() - 1;
        const AVPacket& packet = *pending_[at];
        bytes += packet.size;
        const Ticks order = Order(packet);
        if (order == kNoTime) {
            // A packet the reader could not time (after a seek by place, those before the first one whose time it
            // counts on from) is passed over; a keyframe of no time can be judged by nothing: the seek goes back.
            if (!(packet.flags & AV_PKT_FLAG_KEY)) continue;
            landing.unfit = landing.order != kNoTime;
            return landing;
        }
        if (landing.order == kNoTime) {
            landing.order = order;
            landing.atKeyframe = (packet.flags & AV_PKT_FLAG_KEY) != 0;
        }
        if (packet.flags & AV_PKT_FLAG_KEY) {
            landing.key = at;
            return landing;
        }
        // Whatever is decoded before a keyframe is shown before it: a keyframe after this packet is shown after the
        // target.
        if (order > position) {
            landing.unfit = true;
            return landing;
        }
    }
}

void MediaSource::DropVideoBefore(std::size_t key) {
    std::deque<PacketPtr> kept;
    for (std::size_t i = 0; i < pending_.size(); ++i)
        if (i >= key || pending_[i]->stream_index != videoIndex_) kept.push_back(std::move(pending_[i]));
    pending_ = std::move(kept);
}

bool MediaSource::SeekBefore(Ticks position) {
    pending_.clear();
    if (!format_)  // an earlier reopening failed
        return Reopen();
    Ticks at = position;
    Ticks back = frameDuration_;
    Ticks limit = kNoTime;    // the landing found unfit: the decoding must start before it
    Ticks unfitKey = kNoTime;  // the keyframe found unfit: so is every one from it on
    bool endLooked = false;
    for (int attempt = 1;; ++attempt) {
        const Moved moved = SeekTo(at);
        if (moved != Moved::ToKeyframe) return moved == Moved::ToStart;
        if (videoIndex_ < 0 || attempt == kSeekAttempts) return true;
        const Landing landing = ReadToKeyframe(position);
        // A landing whose time cannot be told, or a read that failed, is taken as it comes; so is a landing at or
        // before the file's first keyframe, before which nothing decodes.
        if (landing.order == kNoTime) return true;
        const bool atStart = firstKeyOrder_ != kNoTime && landing.order <= firstKeyOrder_;
        bool unfit = landing.unfit;
        if (!unfit && landing.key == Landing::kNone) return true;
        if (!unfit && !atStart) {
            const Ticks keyOrder = Order(*pending_[landing.key]);
            if (unfitKey != kNoTime && keyOrder >= unfitKey) {
                unfit = true;
            } else if (const Ticks shown = KeyframeShown(landing.key, position);
                       shown != kNoTime && (shown > position || (!endLooked && (endLooked = true) &&
                                                                 ReadAhead(kEndReach) == AVERROR_EOF))) {
                unfit = true;
                unfitKey = keyOrder;
            }
        }
        if (!unfit || atStart) {
            if (landing.key != Landing::kNone) DropVideoBefore(landing.key);
            return true;
        }
        if (limit != kNoTime && landing.order >= limit) {
            back *= 2;  // the container's seek stayed there: further back
        } else {
            limit = landing.order;
        }
        at = std::min(at, limit) - back;
        // A seek that lands by time anywhere in a group (a container without an index) goes further back each time.
        if (!landing.atKeyframe) back *= 2;
        pending_.clear();
    }
}

Ticks MediaSource::KeyframeShown(std::size_t key, Ticks position) {
    const AVPacket& keyframe = *pending_[key];
    const Ticks own = keyframe.pts != AV_NOPTS_VALUE ? ToTicks(keyframe.pts, videoTimeBase_) : kNoTime;
    if (videoCodec_ != AV_CODEC_ID_H264 || !MayStartRefresh(keyframe.data, static_cast<std::size_t>(keyframe.size),
                                                            videoExtradata_.data(), videoExtradata_.size())) {
        // A whole picture: shown at its own time, after its leading pictures, if any (they are dropped).
        if (own != kNoTime) return own;
        const Ticks order = Order(keyframe);
        if (videoDelay_ <= 0 || position - order >= kMaxReorderDelay * frameDuration_) return order;
    } else if (own != kNoTime && own > position) {
        return own;  // a refresh shows nothing before its keyframe
    }
    const std::int64_t place = keyframe.pos;
    if (const auto known = keyframesShown_.find(place); place >= 0 && known != keyframesShown_.end()) {
        if (known->second.exact || position < known->second.time) return known->second.time;
    }
    // One thread: a decoder of frame threads lets its first picture out only once each thread has a packet.
    if (!keyDecoder_ && !(keyDecoder_ = OpenDecoder(videoIndex_, 1))) return kNoTime;
    FramePtr picture(av_frame_alloc());
    if (!picture) return kNoTime;
    AVCodecContext* decoder = keyDecoder_.get();
    std::int64_t lastDts = AV_NOPTS_VALUE;
    KeyframeTime found;
    // A first picture of no time places no target: it is taken to be shown after any.
    auto shown = [&] {
        const Ticks time = PictureTime(*picture, *decoder, lastDts);
        return KeyframeTime{time != kNoTime ? time : kNoStop, true};
    };
    auto firstShown = [&]() -> bool {
        int past = 0;  // packets sent that are decoded after the target
        std::int64_t bytes = 0;
        for (std::size_t i = key; bytes < kProbeBytes; ++i) {
            if (i == pending_.size()) {
                const int read = ReadAhead(1);
                if (read == AVERROR_EOF) break;
                if (read < 0) return false;
            }
            const AVPacket& packet = *pending_[i];
            if (packet.stream_index != videoIndex_) continue;
            bytes += packet.size;
            if (avcodec_send_packet(decoder, &packet) < 0) continue;  // a damaged packet is skipped
            if (packet.dts != AV_NOPTS_VALUE) lastDts = packet.dts;
            if (avcodec_receive_frame(decoder, picture.get()) >= 0) {
                found = shown();
                return true;
            }
            // A picture is shown no earlier than it is decoded, and one the decoder holds back to reorder comes out
            // within kMaxReorderDelay packets: when that many more after the target give none, the decoder drops what
            // it holds (a refresh not yet complete) and its first picture is shown after the target.
            const Ticks order = Order(packet);
            if (order != kNoTime && order > position && ++past > kMaxReorderDelay) {
                found = {order, false};
                return true;
            }
        }
        // The end of the file: what the decoder holds comes out as it drains; when nothing does, no target can be
        // shown from this keyframe.
        if (bytes >= kProbeBytes || avcodec_send_packet(decoder, nullptr) < 0) return false;
        found = avcodec_receive_frame(decoder, picture.get()) >= 0 ? shown() : KeyframeTime{kNoStop, true};
        return true;
    };
    const bool told = firstShown();
    avcodec_flush_buffers(decoder);  // lets its pictures go until the next seek
    if (!told) return kNoTime;
    if (place >= 0) {
        if (keyframesShown_.size() >= kKeyframesKept) keyframesShown_.clear();
        keyframesShown_[place] = found;
    }
    return found.time;
}

int MediaSource::ReadPacket(AVPacket* packet) {
    if (!pending_.empty()) {
        av_packet_move_ref(packet, pending_.front().get());
        pending_.pop_front();
        return 0;
    }
    if (!format_) return AVERROR(EINVAL);
    return ReadFromFile(packet);
}

AVStream* MediaSource::videoStream() const {
    return videoIndex_ >= 0 && format_ ? format_->streams[videoIndex_] : nullptr;
}

AVStream* MediaSource::audioStream() const {
    return audioIndex_ >= 0 && format_ ? format_->streams[audioIndex_] : nullptr;
}

Ticks MediaSource::ToTicks(std::int64_t pts, AVRational timeBase) const {
    if (pts == AV_NOPTS_VALUE) return kNoTime;
    std::int64_t fromOrigin = 0;
    if (av_cmp_q(timeBase, originBase_) == 0 && !__builtin_sub_overflow(pts, origin_, &fromOrigin))
        return av_rescale_q(fromOrigin, timeBase, kTicksBase);
    return av_rescale_q(pts, timeBase, kTicksBase) - av_rescale_q(origin_, originBase_, kTicksBase);
}

Ticks MediaSource::PictureTime(const AVFrame& picture, const AVCodecContext& decoder, std::int64_t& lastDts) const {
    const AVRational base = videoTimeBase_;
    if (!decodingTimesOnly_) return ToTicks(picture.best_effort_timestamp, base);
    // One picture period by the stream's frame rate, in its time base: an AVI stream's time base may be finer than
    // its pictures, with no packet for the periods between.
    auto periods = [&](std::int64_t count) {
        return framePeriod_.num > 0 ? av_rescale_q(count, framePeriod_, base)
                                    : av_rescale_q(count * frameDuration_, kTicksBase, base);
    };
    std::int64_t dts = picture.pkt_dts;
    if (dts == AV_NOPTS_VALUE) {
        if (lastDts == AV_NOPTS_VALUE || __builtin_add_overflow(lastDts, periods(1), &dts)) return kNoTime;
        lastDts = dts;
    }
    const std::int64_t delay = periods(std::clamp(decoder.has_b_frames, 0, kMaxReorderDelay));
    std::int64_t shown = 0;
    if (delay < 0 || __builtin_sub_overflow(dts, delay, &shown)) return kNoTime;
    return ToTicks(shown, base);
}

Ticks MediaSource::PictureDuration(const AVFrame& picture) const {
    if (picture.pkt_duration <= 0) return 0;
    const Ticks own = av_rescale_q(picture.pkt_duration, videoTimeBase_, kTicksBase);
    if (!decodingTimesOnly_ || framePeriod_.num <= 0) return own;
    return std::max(own, av_rescale_q_rnd(1, framePeriod_, kTicksBase, AV_ROUND_DOWN));
}

std::int64_t MediaSource::ToStreamTimestamp(Ticks t, AVRational timeBase) const {
    constexpr auto kDown = static_cast<AVRounding>(AV_ROUND_DOWN);
    std::int64_t stamp = 0;
    if (av_cmp_q(timeBase, originBase_) == 0 &&
        !__builtin_add_overflow(av_rescale_q_rnd(t, kTicksBase, timeBase, kDown), origin_, &stamp))
        return stamp;
    const Ticks fromOrigin = t + av_rescale_q(origin_, originBase_, kTicksBase);
    return av_rescale_q_rnd(fromOrigin, kTicksBase, timeBase, kDown);
}

}  // namespace murtesk::video
