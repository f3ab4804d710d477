/*
 * Splits a WAV file into one 16-bit mono file per channel. While findData walks the chunks, one
 * output is created per channel as soon as the format is known. Whole-second blocks are then read,
 * and each channel is decoded and appended to its file. Every exit path goes through finishAll,
 * which finishes each file created so far and records how the split ended. The error kept is the
 * first errno from any channel file.
 */
#include "wave_separation.h"

#include <cerrno>

#include <new>
#include <vector>

#include "cal_read.h"
#include "sample_decoder.h"
#include "wav_output.h"
#include "wav_reader.h"

namespace murtesk::analysis {

namespace {

struct NameParts {
    std::string folder;  // up to and with the last '/'
    std::string stem;
    std::string extension;  // from the last '.' of the file name, with it
};

NameParts split(const std::string& path)
{
    // Only '/' separates folders, and the dot is searched in the file name alone: "a.b/rec.v1.wav"
    // gives folder "a.b/", stem "rec.v1" and extension ".wav".
    const size_t slash = path.find_last_of('/');
    NameParts p;
    p.folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    const std::string file = slash == std::string::npos ? path : path.substr(slash + 1);
    const size_t dot = file.find_last_of('.');
    p.stem = dot == std::string::npos ? file : file.substr(0, dot);
    p.extension = dot == std::string::npos ? std::string() : file.substr(dot);
    return p;
}

std::string channelSuffix(int channel)
{
    return "_" + std::to_string(channel) + "ch";
}

}  // namespace

std::string SeparatedFileName(const std::string& folder, const std::string& name, int channel)
{
    // folder and name are joined as given, so folder needs its trailing '/': ("dir/", "take.wav",
    // 2) gives "dir/take_2ch.wav".
    const NameParts p = split(folder + name);
    return p.folder + p.stem + channelSuffix(channel) + p.extension;
}

std::string PrefixedSeparatedFileName(const std::string& source, const std::string& prefix, int channel)
{
    const NameParts p = split(source);
    // The source's folder is dropped and prefix put in its place: ("in/take.wav", "out/", 0) gives
    // "out/take_0ch.wav".
    return prefix + p.stem + channelSuffix(channel) + p.extension;
}

SeparationResult SeparateChannels(const std::string& source, const std::function<std::string(int)>& fileOf,
                                  const std::function<bool()>& keepGoing)
{
    SeparationResult result;
    std::vector<WavOutputFile> outputs;
    bool outputsFailed = false;
    // The first failure of a channel file, as the system gave it.
    const auto noteError = [&] {
        // A failure that leaves errno at 0 is still reported, as EIO; later failures never
        // overwrite the first.
        if (result.error == 0) result.error = errno != 0 ? errno : EIO;
    };
    const auto finishAll = [&](SeparationEnd end) {
        for (WavOutputFile& f : outputs) {
            // Cleared so that a stale errno is not taken for this file's failure.
            errno = 0;
            if (!f.finish()) {
                noteError();
                // A failed finish turns only Done into Failed; Stopped and NoData are kept.
                if (end == SeparationEnd::Done) end = SeparationEnd::Failed;
            }
        }
        result.end = end;
        return result;
    };

    WavReader reader;
    if (!reader.open(source))
        return finishAll(SeparationEnd::Failed);
    try {
        // The walk stops as soon as creating a file fails, which is why outputsFailed is checked
        // before the walk's result.
        const WavError walk = reader.findData(
            [&] { return !outputsFailed && (!keepGoing || keepGoing()); },
            [&](const WavFormat& f) {
                if (!outputs.empty())
                    return;  // a second 'fmt ' chunk changes nothing already created
                if (f.channels > kMaxChannels) {
                    outputsFailed = true;
                    return;
                }
                outputs.reserve(f.channels);
                // Files created before a failure stay in outputs, so finishAll still finishes
                // them.
                for (int c = 0; c < f.channels && !outputsFailed; ++c) {
                    outputs.emplace_back();
                    errno = 0;
                    outputsFailed = !outputs.back().create(fileOf(c), 1, f.sampleRate, 16);
                    if (outputsFailed) noteError();
                }
            });
        if (outputsFailed)
            return finishAll(SeparationEnd::Failed);
        if (walk == WavError::Stopped)
            return finishAll(SeparationEnd::Stopped);
        if (walk == WavError::NoData)
            return finishAll(SeparationEnd::NoData);
        if (walk != WavError::None || outputs.empty())
            return finishAll(SeparationEnd::Failed);

        const WavFormat& f = reader.format();
        // A later 'fmt ' chunk may give a channel count that differs from the files created.
        if (f.channels != outputs.size())
            return finishAll(SeparationEnd::Failed);
        const SampleDecoder decoder(f);
        // One second of frames: 48000 Hz with a blockAlign of 6 gives 288000 bytes.
        const uint64_t blockBytes = static_cast<uint64_t>(f.sampleRate) * f.blockAlign;
        // The buffers are taken once a whole block is known to be there.
        std::vector<uint8_t> block;
        std::vector<int16_t> mono;
        while (reader.remainingBytes() >= blockBytes) {
            if (keepGoing && !keepGoing())
                return finishAll(SeparationEnd::Stopped);
            block.resize(static_cast<size_t>(blockBytes));
            mono.resize(f.sampleRate);
            if (!reader.read(block.data(), block.size()))
                return finishAll(SeparationEnd::Failed);
            for (unsigned c = 0; c < f.channels; ++c) {
                decoder.decode16(block.data(), f.sampleRate, c, mono.data());
                errno = 0;
                if (!outputs[c].write(mono.data(), mono.size() * sizeof(int16_t))) {
                    noteError();
                    return finishAll(SeparationEnd::Failed);
                }
            }
            ++result.blocks;
        }
    } catch (const std::bad_alloc&) {
        return finishAll(SeparationEnd::Failed);
    }
    // Without a whole second the result is NoData, and the empty files are still finished.
    return finishAll(result.blocks > 0 ? SeparationEnd::Done : SeparationEnd::NoData);
}

}  // namespace murtesk::analysis
