// Generated clips for the player's tests: made once per test program in a temporary folder, each picture
// showing its frame number as blocks (tools/samples), read back from what the player presents.
#pragma once

#include <dirent.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <thread>

#include "scratch_folder.h"
#include "video_clips.h"

namespace murtesk::video::testing {

class ClipFolder {
public:
    std::string file(const std::string& name) const { return dir_.file(name); }

    // The clip `name` written with `options` (once).
    const std::string& clip(const std::string& name, const samples::VideoClipOptions& options) {
        auto it = clips_.find(name);
        if (it == clips_.end()) {
            const std::string path = file(name);
            std::string error;
            if (!samples::writeVideoClip(path, options, &error))
                throw std::runtime_error("cannot write " + path + ": " + error);
            it = clips_.emplace(name, path).first;
        }
        return it->second;
    }

private:
    test_support::ScratchFolder dir_{"video"};
    std::map<std::string, std::string> clips_;
};

// The small clips most tests use: 160 × 120 at 30 frames a second.
inline samples::VideoClipOptions SmallClip(samples::VideoContainer container, double seconds = 2.0) {
    samples::VideoClipOptions o;
    o.container = container;
    o.width = 160;
    o.height = 120;
    o.fps = 30;
    o.seconds = seconds;
    o.x264Preset = "fast";
    return o;
}

// Two recordings joined end to end, as users join camera files (cat, or copy /b): the first `split` pictures of the
// numbered clip `source` and the rest, each coded by the ffmpeg program with `options` into a file of its own whose
// clock starts anew (at 1.4 s in a transport stream, as cameras and the ffmpeg program write them), with a sound of its
// own 0.1 s after its pictures. On one time line in file order every picture shows at its number's time. Empty when
// the ffmpeg program is not available.
inline std::string JoinedClip(ClipFolder& clips, const std::string& name, const std::string& source, int split,
                              const std::string& options) {
    const std::string clip = clips.file(name);
    std::string joined;
    for (const std::string& pictures :
         {"trim=end_frame=" + std::to_string(split), "trim=start_frame=" + std::to_string(split)}) {
        const std::string part = clips.file(name + "-" + std::to_string(joined.empty() ? 1 : 2));
        const std::string command = "ffmpeg -nostdin -v error -y -i '" + source +
                                    "' -itsoffset 0.1 -f lavfi -i sine=d=0.8 -map 0:v -map 1:a -vf " + pictures +
                                    ",setpts=PTS-STARTPTS " + options + " '" + part + "' 2>/dev/null";
        if (std::system(command.c_str()) != 0) return {};
        std::ifstream in(part, std::ios::binary);
        joined.append(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    std::ofstream(clip, std::ios::binary).write(joined.data(), static_cast<std::streamsize>(joined.size()));
    return clip;
}

// Threads of this process now (the player's and its decoders' included). A thread is started and joined first
// so that a sanitizer's own helper thread, started with the first thread, is there before any count.
inline int ThreadCount() {
    static const bool warmedUp = (std::thread([] {}).join(), true);
    (void)warmedUp;
    int count = 0;
    if (DIR* tasks = opendir("/proc/self/task")) {
        while (const dirent* entry = readdir(tasks))
            if (entry->d_name[0] != '.') ++count;
        closedir(tasks);
    }
    return count;
}

// Whether the threads of this process come back to `count`. A joined thread has ended, but the system lists it
// until it has reaped it, a moment after the join returned: the count is looked at again for up to 10 s, so a
// thread left running still fails.
inline bool ThreadCountComesBackTo(int count) {
    for (int look = 0; look < 1000 && ThreadCount() != count; ++look) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return ThreadCount() == count;
}

}  // namespace murtesk::video::testing
