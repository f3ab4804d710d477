/*
 * Writes one block of a band-level chain's levels to the per-slot files as raw float arrays. At
 * most one file is flushed per call, in rotation over the slots. errno carries the cause of a
 * failure back to the caller.
 */
#include "level_files.h"

#include <cerrno>
#include <cstddef>

#include "BandLevel.h"

namespace murtesk::analysis {

bool AppendLevels(dsp::CBandLevelChain& chain, int blockNo, std::FILE* const* files) {
    if (!chain.MakeLevels()) {
        errno = 0;
        return false;
    }
    const int slots = chain.slotCount();
    const auto steps = static_cast<std::size_t>(chain.stepsPerBlock());
    const int period = chain.bandMode() == dsp::kOctave ? 30 : 14;
    // With period 30 and 17 slots, block 60 flushes slot 2 (60/30 = 2, 2 % 17 = 2), and block 61
    // flushes no slot.
    const int flushSlot = blockNo % period == 0 ? (blockNo / period) % slots : -1;
    for (int s = 0; s < slots; ++s) {
        std::FILE* f = files[s];
        if (f == nullptr) {
            errno = 0;
            return false;
        }
        errno = 0;
        const std::size_t written = std::fwrite(chain.Levels(s), sizeof(float), steps, f);
        if (written != steps || std::ferror(f) || (s == flushSlot && std::fflush(f) != 0)) {
            // A short write need not set errno, so EIO stands in and a write failure never reports
            // 0.
            if (errno == 0) errno = EIO;
            return false;
        }
    }
    return true;
}

}  // namespace murtesk::analysis
