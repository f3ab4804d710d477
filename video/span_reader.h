// Decoding a span of a file for the conversions, on the calling thread: the file is opened as the player opens it
// (MediaSource: the best video and audio streams, each proven to decode), moved to a keyframe from which the picture
// at the span's start decodes (MediaSource::SeekBefore) and decoded in file order until both streams have passed the span's end or the file ends, so a
// reading always ends.
//
// Pictures: the one showing at the start (the last at or before it; the first picture of the file when the span
// starts before every picture), then each later one that starts before the end. Sound: each decoded frame that
// reaches into the span; the caller cuts it to the span's samples. Times are media times from the file's start.
//
// A reading also tells whether it gave out the whole span, judged against what the container says rather than what
// the decoder made of it: every video packet whose picture shows in the span (and the last one at or before its
// start) must have given out a picture at its time, within a picture period (the second field of a pair, a time
// rounded to the container's step), and the file must have held packets up to the span's end or its stated
// duration, whichever comes first (within a picture period: streams of one file end apart by that much). So a decoder that gives out nothing for a stretch, or a file cut short while its
// header still tells its whole length, reads as a reading that fell short.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "media_source.h"

namespace murtesk::video {

class SpanReader {
public:
    // A callback answers false when it wants no more of its stream.
    using FrameCallback = std::function<bool(const AVFrame& frame, Ticks time)>;

    // Null when the file cannot be played (see MediaSource).
    static std::unique_ptr<SpanReader> Open(const std::string& path);

    const MediaSource& source() const { return *source_; }
    const AVCodecContext* videoDecoder() const { return video_.get(); }
    const AVCodecContext* audioDecoder() const { return audio_.get(); }

    // Reads [start, end) once. A null callback leaves its stream undecoded. False when the file could not be read
    // from the start on (a failed seek); a damaged packet is skipped.
    bool Read(Ticks start, Ticks end, const FrameCallback& onPicture, const FrameCallback& onSound);
    // After a Read that answered true: whether it gave out the span whole (above). The pictures are judged only when
    // they were asked for; a callback that declined more ends nothing short. True for a file that states no duration
    // and read to its end.
    bool spanWhole() const { return spanWhole_; }

private:
    explicit SpanReader(std::unique_ptr<MediaSource> source);
    // Where a packet read ends (its time and duration), kNoTime when it has no time.
    Ticks PacketEnd(const AVPacket& packet) const;

    std::unique_ptr<MediaSource> source_;
    CodecContextPtr video_;
    CodecContextPtr audio_;
    bool spanWhole_ = false;
};

}  // namespace murtesk::video
