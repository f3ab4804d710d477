// The first open of a large transport stream with the page cache cold, as a user opens a camera's file from a USB
// stick: MediaSource::Open, which every call of the video library on a file makes first, and which looks at the
// stream's times in places spread over it for a clock that restarts (video/time_line.h).
//
// Clip: five minutes of 1280 × 720 H.264 at 25 pictures a second and 20 Mbit/s with AC-3 sound in a transport
// stream (some 790 MB: 30 s of `testsrc2` with noise, coded by the ffmpeg program and copied ten times over), made
// once into $MURTESK_BENCH_CACHE (default /tmp/murtesk-bench-video).
//
// Each open runs in a child process of its own (a process keeps what it found in a file), after the file's pages
// were dropped from the page cache (POSIX_FADV_DONTNEED). Counters: the bytes the child asked for (`rchar` of
// /proc/self/io: every read call), those the disk delivered (`read_bytes`, the system's read-ahead included), and
// the time the disk's bytes alone take on a device read at 20 MB/s, as a USB stick is (`read_bytes` / 20 MB/s:
// derived, not measured; run the program in a block-I/O cgroup limited to 20 MB/s to measure it).
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "child_io.h"
#include "media_source.h"

namespace {

const std::string& LargeStream() {
    static const std::string path = [] {
        const char* cache = std::getenv("MURTESK_BENCH_CACHE");
        const std::filesystem::path dir = cache ? cache : "/tmp/murtesk-bench-video";
        std::filesystem::create_directories(dir);
        const std::string stream = (dir / "stream-720p.ts").string();
        const std::string part = (dir / "stream-720p-30s.ts").string();
        if (!std::filesystem::exists(stream)) {
            const std::string code =
                "ffmpeg -nostdin -v error -y -f lavfi -i testsrc2=size=1280x720:rate=25:duration=30,noise=alls=12:"
                "allf=t -f lavfi -i sine=d=30 -c:v libx264 -preset ultrafast -b:v 20M -maxrate 20M -bufsize 40M "
                "-c:a ac3 -f mpegts '" + part + "'";
            const std::string copy =
                "ffmpeg -nostdin -v error -y -stream_loop 9 -i '" + part + "' -map 0 -c copy -f mpegts '" + stream + "'";
            if (std::system(code.c_str()) != 0 || std::system(copy.c_str()) != 0) std::abort();
            std::filesystem::remove(part);
            ::sync();
        }
        return stream;
    }();
    return path;
}

// Drops the file's pages from the page cache (it is on the disk: nothing is lost).
bool DropFromCache(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool dropped = ::fdatasync(fd) == 0 && ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED) == 0;
    return ::close(fd) == 0 && dropped;
}

murtesk::bench::IoFigures FirstOpen(const std::string& path) {
    static const std::atomic<bool> kNeverInterrupted{false};
    return murtesk::bench::MeasuredIo(
        [&] { return murtesk::video::MediaSource::Open(path, kNeverInterrupted) != nullptr; });
}

void BM_FirstOpenOfLargeStream(benchmark::State& state) {
    const std::string& path = LargeStream();
    murtesk::bench::MeasureInChildren(
        state, [&] { return DropFromCache(path); }, [&] { return FirstOpen(path); }, "disk_at_20MBps_s");
}
BENCHMARK(BM_FirstOpenOfLargeStream)->UseManualTime()->Iterations(9)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
