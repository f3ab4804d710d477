/*
 * Forwards the calculation screen's video calls to the program's one Kinemo binding.
 * `BoundVideoLibrary` turns `std::string` paths into C strings and reference outputs into
 * pointers. `ClockShifts` and `SoundStartShift` wrap the library's single restart query.
 * `g_VideoLibrary` returns whatever `SetVideoLibrary` last put in place, or else a function-local
 * `BoundVideoLibrary` that is built on the first call that finds no library set.
 */
#include "video_library.h"

#include "kinemo_binding.h"

namespace murtesk {

namespace {

// The calculation screen's calls on the program's one binding of the library.
class BoundVideoLibrary final : public VideoLibrary {
public:
    std::int32_t OpenAvi(const KinemoHost* host, const std::string& name) override {
        return Kinemo().OpenAvi(host, name.c_str());
    }
    std::int32_t CloseAvi() override { return Kinemo().CloseAvi(); }
    std::int32_t GetAviTime() override { return Kinemo().GetAviTime(); }
    std::int32_t GetVideoWithHeight(const std::string& name, std::int32_t& width, std::int32_t& height) override {
        return Kinemo().GetVideoWithHeight(name.c_str(), &width, &height);
    }
    std::int32_t GetVideoPictureCount(const std::string& name, std::int32_t most) override {
        return Kinemo().GetVideoPictureCount(name.c_str(), most);
    }
    std::vector<std::int64_t> ClockShifts(const std::string& name, bool sound) override {
        // One call for the usual few restarts, a second for more (the library keeps what it found in the file).
        std::vector<std::int64_t> shifts(64);
        // Trace: with 3 restarts the first call returns 3, which fits in 64, so the vector is cut
        // to 3 and returned. With 70 restarts the first call returns 70, the vector grows to 70,
        // and the second call fills all 70.
        for (int call = 0; call < 2; ++call) {
            const std::int32_t count = Kinemo().GetVideoClockRestarts(name.c_str(), sound ? 1 : 0, shifts.data(),
                                                                      static_cast<std::int32_t>(shifts.size()));
            if (count <= 0) return {};
            // Decided before the resize, because after it the size always equals `count`.
            const bool whole = static_cast<std::size_t>(count) <= shifts.size();
            shifts.resize(static_cast<std::size_t>(count));
            if (whole) return shifts;
        }
        return {};  // the file changed between the calls
    }
    std::int64_t SoundStartShift(const std::string& name) override {
        std::int64_t shift = 0;
        // Passes 2 in the sound argument, where `ClockShifts` passes 0 or 1, with room for one
        // value. Any answer other than exactly 1 gives 0.
        return Kinemo().GetVideoClockRestarts(name.c_str(), 2, &shift, 1) == 1 ? shift : 0;
    }
    std::int32_t ExtractAvi(const std::string& source, const std::string& target, std::int32_t startMs,
                            std::int32_t endMs) override {
        return Kinemo().ExtractAvi(source.c_str(), target.c_str(), startMs, endMs);
    }
};

VideoLibrary*& Chosen() {
    // A function-local static, so it is null from its first use regardless of static
    // initialisation order. Null selects the binding.
    static VideoLibrary* chosen = nullptr;
    return chosen;
}

}  // namespace

VideoLibrary::~VideoLibrary() = default;

VideoLibrary& g_VideoLibrary() {
    // Checked on every call, so a library set or cleared by `SetVideoLibrary` takes effect at the
    // next call.
    if (Chosen() != nullptr) {
        return *Chosen();
    }
    static BoundVideoLibrary bound;
    return bound;
}

// Only the pointer is kept. The caller keeps the library alive for as long as it stays set.
void SetVideoLibrary(VideoLibrary* library) { Chosen() = library; }

}  // namespace murtesk
