#include "time_line.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <list>
#include <mutex>
#include <optional>
#include <string_view>

namespace murtesk::video {

namespace {

// The time a packet is read by: its decoding time, else its presentation time.
std::int64_t ReadTime(const AVPacket& packet) { return packet.dts != AV_NOPTS_VALUE ? packet.dts : packet.pts; }

// A file as it is now, and the streams asked about: a scan's result holds while all of it stays the same.
struct ScanKey {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    std::int64_t changed = 0;  // ns
    int video = -1, audio = -1;
    AVRational framePeriod{0, 1};
    bool operator==(const ScanKey& o) const {
        return device == o.device && inode == o.inode && size == o.size && changed == o.changed && video == o.video &&
               audio == o.audio && av_cmp_q(framePeriod, o.framePeriod) == 0;
    }
};

std::optional<ScanKey> KeyOf(const std::string& url, int video, int audio, AVRational framePeriod) {
    constexpr std::string_view kFile = "file:";
    if (url.compare(0, kFile.size(), kFile) != 0) return std::nullopt;
    struct stat status {};
    if (stat(url.c_str() + kFile.size(), &status) != 0) return std::nullopt;
    return ScanKey{status.st_dev,  status.st_ino,
                   status.st_size, std::int64_t{status.st_mtim.tv_sec} * 1'000'000'000 + status.st_mtim.tv_nsec,
                   video,          audio,
                   framePeriod};
}

// A container read through a descriptor of its own, so that what is asked of the system's read-ahead for its reads
// (posix_fadvise, which holds for one open file) is asked for them alone: FFmpeg's file protocol keeps its descriptor
// to itself. Only a regular file, by the file protocol's name ("file:" and its path).
class OwnReads {
public:
    OwnReads(const std::string& url, const std::atomic<bool>& interrupt) : interrupt_(interrupt) {
        constexpr std::string_view kFile = "file:";
        if (url.compare(0, kFile.size(), kFile) != 0) return;
        fd_ = ::open(url.c_str() + kFile.size(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
        struct stat status {};
        if (fd_ < 0 || ::fstat(fd_, &status) != 0 || !S_ISREG(status.st_mode)) return;
        constexpr int kBufferBytes = 32 << 10;  // as FFmpeg reads a file
        auto* buffer = static_cast<unsigned char*>(av_malloc(kBufferBytes));
        if (!buffer) return;
        io_ = avio_alloc_context(buffer, kBufferBytes, 0, this, Read, nullptr, Seek);
        if (!io_) {
            av_free(buffer);
            return;
        }
        format_ = OpenContainer(url, interrupt, AVFMT_FLAG_NOPARSE | AVFMT_FLAG_NOFILLIN, io_);
    }
    OwnReads(const OwnReads&) = delete;
    OwnReads& operator=(const OwnReads&) = delete;
    ~OwnReads() {
        format_.reset();
        if (io_) av_freep(&io_->buffer);  // FFmpeg may have replaced the one given
        avio_context_free(&io_);
        // Read only: nothing is lost when closing fails.
        if (fd_ >= 0) (void)::close(fd_);
    }

    // Null when the file cannot be opened as a container.
    AVFormatContext* format() const { return format_.get(); }
    // Asks for `advice` (POSIX_FADV_…) on the reads that follow; false when the system refused it.
    bool Advise(int advice) const { return ::posix_fadvise(fd_, 0, 0, advice) == 0; }

private:
    static int Read(void* opaque, std::uint8_t* buffer, int size) {
        const auto* self = static_cast<const OwnReads*>(opaque);
        for (;;) {
            if (self->interrupt_.load(std::memory_order_relaxed)) return AVERROR_EXIT;
            const ssize_t got = ::read(self->fd_, buffer, static_cast<std::size_t>(size));
            if (got > 0) return static_cast<int>(got);
            if (got == 0) return AVERROR_EOF;
            if (errno != EINTR) return AVERROR(errno);
        }
    }
    static std::int64_t Seek(void* opaque, std::int64_t offset, int whence) {
        const auto* self = static_cast<const OwnReads*>(opaque);
        if (whence & AVSEEK_SIZE) {
            struct stat status {};
            return ::fstat(self->fd_, &status) == 0 ? std::int64_t{status.st_size} : AVERROR(errno);
        }
        const off_t at = ::lseek(self->fd_, offset, whence & ~AVSEEK_FORCE);
        return at >= 0 ? std::int64_t{at} : AVERROR(errno);
    }

    int fd_ = -1;
    const std::atomic<bool>& interrupt_;
    AVIOContext* io_ = nullptr;
    FormatContextPtr format_;
};

}  // namespace

// The files scanned last, newest first, shared by every source of the process (a player's, each conversion's).
struct TimeLine::Scanned {
    std::mutex mutex;
    std::list<std::pair<ScanKey, TimeLine>> files;
};

TimeLine::Scanned& TimeLine::Memory() {
    static Scanned scanned;
    return scanned;
}

bool TimeLine::Scan(const std::string& url, const std::atomic<bool>& interrupt, const AVFormatContext& opened,
                    int video, int audio, AVRational framePeriod) {
    *this = TimeLine();
    const std::optional<ScanKey> key = KeyOf(url, video, audio, framePeriod);
    Scanned& memory = Memory();
    if (key) {
        const std::lock_guard lock(memory.mutex);
        for (auto it = memory.files.begin(); it != memory.files.end(); ++it) {
            if (!(it->first == *key)) continue;
            *this = it->second;
            memory.files.splice(memory.files.begin(), memory.files, it);
            return true;
        }
    }
    const bool large = key && key->size > kWholeReadBytes;
    if ((!large || MayRestart(url, interrupt, opened, video, audio)) &&
        !Read(url, interrupt, opened, video, audio, framePeriod))
        return false;
    // Kept only when the file did not change while it was read.
    if (key && KeyOf(url, video, audio, framePeriod) == key) {
        const std::lock_guard lock(memory.mutex);
        memory.files.emplace_front(*key, *this);
        if (memory.files.size() > kFilesKept) memory.files.pop_back();
    }
    return true;
}

bool TimeLine::Read(const std::string& url, const std::atomic<bool>& interrupt, const AVFormatContext& opened,
                    int video, int audio, AVRational framePeriod) {
    // Packets as the container holds them: a parser would only split and time what the scan does not look at.
    const FormatContextPtr format = OpenContainer(url, interrupt, AVFMT_FLAG_NOPARSE | AVFMT_FLAG_NOFILLIN);
    if (!format) return false;

    for (auto [track, index] : {std::pair{&video_, video}, std::pair{&audio_, audio}}) {
        if (index < 0) continue;
        const AVStream* stream = opened.streams[index];
        track->index = index;
        track->id = stream->id;
        track->timeBase = stream->time_base;
        track->video = track == &video_;
        if (track->video && framePeriod.num > 0) track->period = av_rescale_q(1, framePeriod, stream->time_base);
    }
    Track* seeks = video_.index >= 0 ? &video_ : &audio_;
    // A reading by place times the packets that carry no time of their own by counting on from the last one that
    // does; where pictures are shown out of their coded order only a reference picture's (which carries both of its
    // times) starts the count right, so only those are places to seek to.
    struct Seen {
        std::int64_t place, time;
        bool reference;
    };
    std::vector<Seen> places;
    bool reordered = false;
    const PacketPtr packet(av_packet_alloc());
    if (!packet) return false;
    int read = 0;
    while ((read = av_read_frame(format.get(), packet.get())) >= 0) {
        AVStream* stream = format->streams[packet->stream_index];
        Track* track = nullptr;
        for (Track* t : {&video_, &audio_})
            if (t->index >= 0 && t->id == stream->id) track = t;
        if (!track) {
            stream->discard = AVDISCARD_ALL;  // not read again
        } else if (av_cmp_q(stream->time_base, track->timeBase) != 0) {
            *this = TimeLine();
            return false;
        } else {
            Take(*track, *packet);
            if (track == seeks && ReadTime(*packet) != AV_NOPTS_VALUE) {
                const bool reference = packet->pts != AV_NOPTS_VALUE && packet->dts < packet->pts;
                reordered = reordered || reference;
                places.push_back({packet->pos, ReadTime(*packet), reference});
            }
        }
        av_packet_unref(packet.get());
    }
    if (read != AVERROR_EOF) {
        *this = TimeLine();
        return false;
    }
    if (restarts() == 0) return true;
    for (const Seen& seen : places)
        if (seen.reference || !reordered) places_.emplace_back(seen.place, seen.time);
    if (video_.period <= 0) video_.period = video_.shortestStep;
    for (std::size_t k = 0; k + 1 < video_.parts.size(); ++k) {
        Part& part = video_.parts[k];
        if (!part.untimed) continue;
        // From a place whose packet's time lies kTailSeconds before the last one the recording's packets carry.
        const std::int64_t next = video_.parts[k + 1].place;
        const std::int64_t back = part.last - av_rescale_q(kTailSeconds, {1, 1}, video_.timeBase);
        std::int64_t from = part.place;
        for (const auto& [place, time] : places_)
            if (place >= part.place && place < next && time <= back) from = place;
        const std::int64_t shown = LastShown(url, interrupt, opened, from, next);
        if (shown != AV_NOPTS_VALUE) part.last = std::max(part.last, shown);
    }
    Place(video_);
    Place(audio_);
    // The seeks' places by their times on the time line, made never to go back (a picture decoded after another is
    // not looked for before it).
    std::int64_t latest = AV_NOPTS_VALUE;
    for (auto& [place, time] : places_) {
        time += PartAt(*seeks, place).shift;
        latest = latest == AV_NOPTS_VALUE ? time : std::max(latest, time);
        time = latest;
    }
    return true;
}

bool TimeLine::MayRestart(const std::string& url, const std::atomic<bool>& interrupt, const AVFormatContext& opened,
                          int video, int audio, std::int64_t sampleBytes) {
    const int chosen = video >= 0 ? video : audio;
    if (chosen < 0) return false;
    const OwnReads file(url, interrupt);
    AVFormatContext* format = file.format();
    const PacketPtr packet(av_packet_alloc());
    if (!format || !packet || !format->pb) return true;
    const std::int64_t size = avio_size(format->pb);
    if (size <= 0) return true;
    int advised = POSIX_FADV_NORMAL;
    const int id = opened.streams[chosen]->id;
    const AVRational base = opened.streams[chosen]->time_base;
    const std::int64_t leap = av_rescale_q(kRestartLeap, {1, 1}, base);
    std::vector<std::int64_t> times;
    for (int k = 0; k < kSamples; ++k) {
        // The first timed packet after each place. The first `sampleBytes` and the last are read whole, so that a
        // short recording at either end is seen, which the places around it would not show: a recording that lies
        // whole between the file's start and the second place, the next one's clock starting where its own did,
        // leaves the times at the places rising.
        const bool first = k == 0, last = k + 1 == kSamples;
        const std::int64_t place = last ? std::max<std::int64_t>(0, size - sampleBytes) : size / kSamples * k;
        // No read-ahead where a place is only looked at: the system's would bring in megabytes (as much as the
        // device's read-ahead, 8 MiB on some disks) for the few kilobytes of a packet, at each place. The advice
        // changes only how much is read: where the system refuses it, the places are read as before.
        const int advice = first || last ? POSIX_FADV_NORMAL : POSIX_FADV_RANDOM;
        if (advice != advised && file.Advise(advice)) advised = advice;
        if (interrupt.load(std::memory_order_relaxed) || av_seek_frame(format, -1, place, AVSEEK_FLAG_BYTE) < 0)
            return true;
        std::int64_t time = AV_NOPTS_VALUE, start = AV_NOPTS_VALUE;
        while ((first || last || time == AV_NOPTS_VALUE) && av_read_frame(format, packet.get()) >= 0) {
            const AVStream* stream = format->streams[packet->stream_index];
            const std::int64_t read = ReadTime(*packet);
            const bool far = packet->pos >= 0 && packet->pos - place > sampleBytes;
            av_packet_unref(packet.get());
            if (stream->id == id && av_cmp_q(stream->time_base, base) == 0 && read != AV_NOPTS_VALUE) {
                if (time != AV_NOPTS_VALUE && (read < time || read - time > leap)) return true;
                if (start == AV_NOPTS_VALUE) start = read;
                time = read;
            }
            if (far && !last) break;
        }
        // A place whose packets near it carry no time of the stream tells nothing: the next one compares with
        // the one before. The file's start is compared by its first time: its stretch may reach past other places.
        if (time == AV_NOPTS_VALUE) continue;
        if (first) time = start;
        if (!times.empty() && time < times.back()) return true;
        times.push_back(time);
    }
    if (times.size() < 2) return true;
    std::vector<std::int64_t> steps;
    for (std::size_t k = 1; k < times.size(); ++k) steps.push_back(times[k] - times[k - 1]);
    std::vector<std::int64_t> sorted = steps;
    std::nth_element(sorted.begin(), sorted.begin() + static_cast<std::ptrdiff_t>(sorted.size() / 2), sorted.end());
    const std::int64_t longest = 2 * sorted[sorted.size() / 2] + leap;
    return std::any_of(steps.begin(), steps.end(), [&](std::int64_t step) { return step > longest; });
}

void TimeLine::Take(Track& track, const AVPacket& packet) {
    const std::int64_t time = ReadTime(packet);
    if (time == AV_NOPTS_VALUE) {
        if (!track.parts.empty()) track.parts.back().untimed = true;
        return;
    }
    const std::int64_t leap = av_rescale_q(kRestartLeap, {1, 1}, track.timeBase);
    const bool first = track.parts.empty();
    const bool restarts = !first && (time < track.previous || time - track.previous > leap);
    // A recording's sound keeps its place against its pictures: a sound part begun with the pictures' next
    // recording read last is that recording's, and where the pictures' clock restarted (not the first time) and the
    // sound's runs on, the sound from here on is the next recording's all the same.
    const int soundless = track.video ? -1 : Soundless(time);
    const bool begins = first || restarts || soundless > 0;
    if (begins) {
        Part begun{packet.pos};
        begun.ownClock = restarts;
        if (!track.video) {
            begun.recording = soundless;
            track.given = std::max(track.given, soundless);
        }
        track.parts.push_back(begun);
        if (first || restarts) {
            track.lastPts = AV_NOPTS_VALUE;
            track.lastStep = 0;
        }
    }
    track.previous = time;
    Part& part = track.parts.back();
    const std::int64_t shown = packet.pts != AV_NOPTS_VALUE ? packet.pts : time;
    part.first = part.first == AV_NOPTS_VALUE ? shown : std::min(part.first, shown);
    part.last = part.last == AV_NOPTS_VALUE ? shown : std::max(part.last, shown);
    if (track.lastPts != AV_NOPTS_VALUE && shown > track.lastPts) {
        track.lastStep = shown - track.lastPts;
        track.shortestStep = track.shortestStep > 0 ? std::min(track.shortestStep, track.lastStep) : track.lastStep;
    }
    track.lastPts = shown;
    track.sizeBefore = track.lastSize;
    track.lastSize = packet.size;
    if (track.video) {
        // A recording's sound that its file puts before its pictures: the sound part read last, begun after the
        // pictures' recording before, and given to none.
        if (begins && !audio_.parts.empty()) {
            Part& sound = audio_.parts.back();
            const std::int64_t after = track.parts.size() > 1 ? track.parts[track.parts.size() - 2].place : -1;
            const int recording = sound.recording < 0 && sound.place > after ? Soundless(sound.first) : -1;
            if (recording >= 0) {
                sound.recording = recording;
                audio_.given = recording;
            }
        }
        return;
    }
    // A sound packet lasts its duration, else what the one before it lasted in proportion to their sizes.
    std::int64_t lasts = packet.duration;
    if (lasts <= 0 && track.lastStep > 0)
        lasts = track.sizeBefore > 0 ? av_rescale(track.lastStep, packet.size, track.sizeBefore) : track.lastStep;
    part.end = shown + std::max<std::int64_t>(lasts, 0);
}

int TimeLine::Soundless(std::int64_t time) const {
    const int last = static_cast<int>(video_.parts.size()) - 1;
    if (last <= audio_.given || video_.parts[last].first == AV_NOPTS_VALUE || time == AV_NOPTS_VALUE) return -1;
    const std::int64_t at = av_rescale_q(time, audio_.timeBase, video_.timeBase);
    const std::int64_t near = av_rescale_q(kRestartLeap, {1, 1}, video_.timeBase);
    return std::abs(at - video_.parts[last].first) <= near ? last : -1;
}

std::int64_t TimeLine::LastShown(const std::string& url, const std::atomic<bool>& interrupt,
                                 const AVFormatContext& opened, std::int64_t from, std::int64_t to) const {
    const FormatContextPtr format = OpenContainer(url, interrupt);
    if (!format) return AV_NOPTS_VALUE;
    const AVCodecParameters* parameters = opened.streams[video_.index]->codecpar;
    const AVCodec* codec = avcodec_find_decoder(parameters->codec_id);
    CodecContextPtr decoder(codec ? avcodec_alloc_context3(codec) : nullptr);
    const PacketPtr packet(av_packet_alloc());
    const FramePtr picture(av_frame_alloc());
    if (!decoder || !packet || !picture || avcodec_parameters_to_context(decoder.get(), parameters) < 0)
        return AV_NOPTS_VALUE;
    decoder->pkt_timebase = video_.timeBase;
    decoder->thread_count = 1;
    if (avcodec_open2(decoder.get(), codec, nullptr) < 0 || av_seek_frame(format.get(), -1, from, AVSEEK_FLAG_BYTE) < 0)
        return AV_NOPTS_VALUE;
    std::int64_t last = AV_NOPTS_VALUE;
    auto receive = [&] {
        while (avcodec_receive_frame(decoder.get(), picture.get()) >= 0) {
            // A picture without a time follows the one before it, as the player shows it.
            const std::int64_t shown = picture->best_effort_timestamp;
            if (shown != AV_NOPTS_VALUE) {
                last = last == AV_NOPTS_VALUE ? shown : std::max(last, shown);
            } else if (last != AV_NOPTS_VALUE) {
                last += video_.period;
            }
            av_frame_unref(picture.get());
        }
    };
    while (av_read_frame(format.get(), packet.get()) >= 0) {
        const AVStream* stream = format->streams[packet->stream_index];
        const bool ours = stream->id == video_.id && av_cmp_q(stream->time_base, video_.timeBase) == 0;
        const bool within = packet->pos < 0 || packet->pos < to;
        if (ours && within && avcodec_send_packet(decoder.get(), packet.get()) >= 0) receive();
        av_packet_unref(packet.get());
        if (ours && !within) break;
    }
    if (avcodec_send_packet(decoder.get(), nullptr) >= 0) receive();
    return last;
}

void TimeLine::Place(Track& track) const {
    // A recording's sound keeps its place against the recording's pictures: it moves with them; sound of no
    // recording follows the sound before.
    for (std::size_t k = 0; k < track.parts.size(); ++k) {
        Part& part = track.parts[k];
        if (track.video) part.end = part.last + track.period;
        if (!track.video && part.recording >= 0) {
            part.shift = av_rescale_q(video_.parts[static_cast<std::size_t>(part.recording)].shift, video_.timeBase,
                                      track.timeBase);
            continue;
        }
        if (k == 0) continue;
        const Part& before = track.parts[k - 1];
        // The first picture one period after the last one before it; the sound from where the sound before ended.
        const std::int64_t follows = track.video ? before.last + track.period : before.end;
        part.shift = follows + before.shift - part.first;
    }
}

std::vector<std::int64_t> TimeLine::Shifts(bool sound, AVRational base) const {
    const Track& track = sound ? audio_ : video_;
    std::vector<std::int64_t> shifts;
    if (restarts() == 0) return shifts;
    for (const Part& part : track.parts)
        if (part.ownClock) shifts.push_back(av_rescale_q(part.shift, track.timeBase, base));
    return shifts;
}

std::int64_t TimeLine::SoundStart(AVRational base) const {
    if (restarts() == 0 || audio_.parts.empty()) return 0;
    return av_rescale_q(audio_.parts.front().shift, audio_.timeBase, base);
}

const TimeLine::Part& TimeLine::PartAt(const Track& track, std::int64_t place) const {
    const auto after = std::upper_bound(track.parts.begin() + 1, track.parts.end(), place,
                                        [](std::int64_t p, const Part& part) { return p < part.place; });
    return *(after - 1);
}

int TimeLine::restarts() const {
    int count = 0;
    for (const Track* track : {&video_, &audio_}) count = std::max(count, static_cast<int>(track->parts.size()) - 1);
    return count;
}

void TimeLine::Restamp(AVPacket& packet) {
    for (Track* track : {&video_, &audio_}) {
        if (track->index != packet.stream_index || track->parts.empty()) continue;
        if (packet.pos >= 0) track->shift = PartAt(*track, packet.pos).shift;
        if (packet.pts != AV_NOPTS_VALUE) packet.pts += track->shift;
        if (packet.dts != AV_NOPTS_VALUE) packet.dts += track->shift;
    }
}

void TimeLine::MovedTo(std::int64_t place) {
    for (Track* track : {&video_, &audio_})
        if (!track->parts.empty()) track->shift = PartAt(*track, place).shift;
}

std::int64_t TimeLine::PlaceBefore(std::int64_t stamp) const {
    if (places_.empty()) return 0;
    const auto after = std::upper_bound(places_.begin(), places_.end(), stamp,
                                        [](std::int64_t s, const auto& entry) { return s < entry.second; });
    return after == places_.begin() ? places_.front().first : (after - 1)->first;
}

std::int64_t TimeLine::End(AVRational base) const {
    std::int64_t end = AV_NOPTS_VALUE;
    for (const Track* track : {&video_, &audio_}) {
        if (track->parts.empty() || track->parts.back().end == AV_NOPTS_VALUE) continue;
        const Part& last = track->parts.back();
        const std::int64_t at = av_rescale_q(last.end + last.shift, track->timeBase, base);
        end = end == AV_NOPTS_VALUE ? at : std::max(end, at);
    }
    return end;
}

}  // namespace murtesk::video
