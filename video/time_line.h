// One time line for a file whose clock restarts: recordings joined end to end (cat, copy /b), as users join camera
// files, in a container whose times may jump (MPEG transport and program streams, AVFMT_TS_DISCONT). Each recording
// keeps its own clock (cameras and the ffmpeg program start theirs at 1.4 s), so times alone place no picture: the
// container's seek by time lands in whichever recording has that time, and its length is the span from the first
// time to the last whatever lies between.
//
// Such a file is shown on one time line in file order, as the ffmpeg program's decoding puts it when it finds a
// discontinuity; the video assignment's converter is given the same moves (Shifts, GetVideoClockRestarts):
//   - a stream's clock restarts where its time (the decoding time, else the presentation time) goes back from its
//     packet before in file order, or on by more than kRestartLeap (the ffmpeg program's threshold);
//   - the first picture a recording shows follows the last picture the one before showed by one picture period (by
//     the stream's frame rate), and its sound moves with its pictures, so the two keep their places against each
//     other (the sound has a gap or an overlap where one recording meets the next). A recording's sound is the
//     sound from where the sound's clock restarts next to the pictures' restart (before it, where the file puts
//     the recording's sound first, or after), or, where the sound's clock runs on across it (two recordings whose
//     clocks lie near each other), from the first sound packet after it; the two clocks lie within kRestartLeap
//     of each other there. So the sound of a recording after one without sound moves with its own pictures too.
//     Where the sound's clock restarts with no restart of the pictures', the sound follows the sound before
//     without a gap;
//   - a packet belongs to the recording of its place in the file: each stream's restarts are places in the file,
//     so the sound of a recording that its file interleaves with the pictures of the one before keeps its own.
// The converter reads each stream's own clock only: Shifts tells the moves where that clock restarts, not the
// sound's move where its clock runs on across a restart of the pictures' (the converter keeps such sound on its own
// times); SoundStart tells the move of the sound before its clock's first restart (that of a first recording's
// sound after pictures without it).
// The whole file is read once to find them (Scan), packet times only: no parsing, no decoding, some 2 GB a second
// from the page cache. What was found is kept for the kFilesKept files read last (by device, inode, size and
// time of the last change), so that the player and every conversion of the process read a file whole only once. A
// file whose clock runs on keeps its own times and the container's seek.
//
// A file larger than kWholeReadBytes (a camera's hour is some 10 GB, read at a USB stick's 20 MB/s in minutes) is
// first looked at in kSamples places spread over it, a few packets each, and its first and last kSampleBytes whole
// (MayRestart; a place only looked at is read with no read-ahead, which would bring in megabytes at each), and read
// whole only where those times do not rise steadily from place to place. Between two places
// the times rise by what the bytes between them play less how far the clock goes back there: a restart whose clock
// goes back by less than what lies between the two places around it plays (a recording that lies whole between two
// places, the next one's clock starting at or above where its own did), or leaps on by little more than the steps
// between places, is not seen, and the file keeps its own times, as before.
//
// What the sound's last packet lasts is not written in an unparsed packet: it is taken from the one before it, in
// proportion to their sizes (exact for sound of constant bit rate). Where some of a recording's video packets carry no
// time (pictures that share a packet, as small ones do in program streams), its last picture's time is found by
// decoding its last seconds (from kTailSeconds before the last time a packet carries), as a player reads them.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "ffmpeg_ptr.h"

namespace murtesk::video {

// Stream time jumps forward larger than this are restarts too (seconds).
inline constexpr std::int64_t kRestartLeap = 10;
// How much of a recording some of whose video packets carry no time is decoded to find its last picture (seconds).
inline constexpr std::int64_t kTailSeconds = 2;
inline constexpr std::size_t kFilesKept = 8;
// Files up to this size are read whole at once; larger ones only where samples of their times show a restart.
inline constexpr std::int64_t kWholeReadBytes = std::int64_t{32} << 20;
// How many places of a larger file are looked at, and how far from each a packet of the stream is looked for.
inline constexpr int kSamples = 64;
inline constexpr std::int64_t kSampleBytes = std::int64_t{4} << 20;

class TimeLine {
public:
    // Reads the times of the chosen streams of the container `opened` (video and sound: their indices, -1 for none)
    // from the file `url` ("file:" and its path) to its end, unless the same file was read for the same streams
    // lately. `framePeriod` is one picture's period by the video's frame rate ({0, 1} when it states none: then the
    // shortest step between two pictures of the recording). False when the file could not be read to its end or
    // `interrupt` was raised; the time line then knows no restart. Safe from several threads for different objects.
    bool Scan(const std::string& url, const std::atomic<bool>& interrupt, const AVFormatContext& opened, int video,
              int audio, AVRational framePeriod);

    // Whether the clock of the stream the seeks go by (the video, else the sound) may restart in the file `url`, by
    // its times at kSamples places spread over it (its first `sampleBytes` and its last read whole): false when they
    // rise from place to place with no step longer than twice the middle step and kRestartLeap; true otherwise, or
    // when fewer than two places show a time within `sampleBytes` (kSampleBytes; less in tests of small files), the
    // file cannot be read, or `interrupt` was raised.
    static bool MayRestart(const std::string& url, const std::atomic<bool>& interrupt, const AVFormatContext& opened,
                           int video, int audio, std::int64_t sampleBytes = kSampleBytes);

    // How many times a chosen stream's clock restarts in the file; 0 for a file whose clock runs on.
    int restarts() const;
    // Moves a packet of a chosen stream read from the file onto the time line by its place in the file; a packet
    // whose place the reader does not tell (a picture that starts within another's packet) belongs to the recording
    // of the stream's packet before it.
    void Restamp(AVPacket& packet);
    // The reading goes on from `place` (a seek by place, or the file's start).
    void MovedTo(std::int64_t place);
    // The place in the file from which the stream the seeks go by (the video, else the sound) is read to reach the
    // time `stamp` on the time line (in its time base): that of its last packet at or before it, else its first.
    std::int64_t PlaceBefore(std::int64_t stamp) const;
    // Where the chosen streams end on the time line (the latest end of either), in `base`; AV_NOPTS_VALUE when
    // neither has a time.
    std::int64_t End(AVRational base) const;
    // For each restart of the video's (or the sound's) own clock in file order, in `base`: what moves the times of
    // the recording that starts there onto the time line (its times there are its own plus this). Empty for a file
    // whose clock runs on.
    std::vector<std::int64_t> Shifts(bool sound, AVRational base) const;
    // What moves the sound's first recording onto the time line, in `base`: not 0 where it keeps its place against
    // pictures that were moved (a first recording without sound). 0 for a file whose clock runs on, or without sound.
    std::int64_t SoundStart(AVRational base) const;

private:
    // One recording of a stream: where its first packet lies in the file, and what moves its times onto the time line.
    struct Part {
        std::int64_t place = 0;
        std::int64_t shift = 0;
        std::int64_t first = AV_NOPTS_VALUE;  // its first shown time (the earliest presentation time), own clock
        std::int64_t last = AV_NOPTS_VALUE;   // its last shown time, own clock
        std::int64_t end = AV_NOPTS_VALUE;    // where it ends, own clock
        bool untimed = false;                 // some of its video packets carry no time
        // Sound: the recording (the part of the video) whose pictures it keeps its place against, -1 for none (it
        // follows the sound before).
        int recording = -1;
        // It starts where the stream's own clock restarts (what a converter that reads that clock alone sees): not
        // the first, nor sound whose clock runs on where the pictures' restarts.
        bool ownClock = true;
    };
    struct Track {
        int index = -1;
        int id = 0;
        AVRational timeBase{1, 1};
        bool video = false;
        std::vector<Part> parts;
        // While scanning: the time of the packet before, the last packet's size and the step to it from the one
        // before (sound), the shortest step between two pictures (video without a frame rate).
        std::int64_t previous = AV_NOPTS_VALUE;
        std::int64_t lastPts = AV_NOPTS_VALUE;
        std::int64_t lastStep = 0;
        int lastSize = 0;
        int sizeBefore = 0;
        std::int64_t shortestStep = 0;
        std::int64_t period = 0;  // one picture in the time base (video)
        std::int64_t shift = 0;   // of the packet read last
        int given = -1;           // (sound) the last recording given a part of the sound
    };
    struct Scanned;
    static Scanned& Memory();
    bool Read(const std::string& url, const std::atomic<bool>& interrupt, const AVFormatContext& opened, int video,
              int audio, AVRational framePeriod);
    void Take(Track& track, const AVPacket& packet);
    // The recording of the pictures read last (its index in the video's parts) when it has no sound yet and its
    // first picture lies within kRestartLeap of the sound's time `time` on its own clock; -1 otherwise.
    int Soundless(std::int64_t time) const;
    // The latest time a picture decoded from the packets of video_ at places from `from` to before `to` is shown
    // at; AV_NOPTS_VALUE when none is.
    std::int64_t LastShown(const std::string& url, const std::atomic<bool>& interrupt, const AVFormatContext& opened,
                           std::int64_t from, std::int64_t to) const;
    void Place(Track& track) const;
    const Part& PartAt(const Track& track, std::int64_t place) const;

    Track video_;
    Track audio_;
    // Of the stream the seeks go by, when its clock restarts: the place and the time (on the time line, never going
    // back) of each packet a seek may land on.
    std::vector<std::pair<std::int64_t, std::int64_t>> places_;
};

}  // namespace murtesk::video
