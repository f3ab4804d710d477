// What the clean-up of a project's histograms costs at the size users have: eighty measurements of two
// one-third-octave channels (47 bands each) with eighty-three recordings of 4 MiB kept beside the project file.
//
// BM_FirstReturnWithRecordingsBeside: the first "戻る" after the project was opened, with the page cache of the
// project's folder cold: a range excluded on every band of channel 1 of measurement 1, then the save, whose
// bookkeeping asks which project files of the folder name the histograms it lets go. Each return runs in a
// child process opened afresh (what a run learned of the folder's files would make the next one warm); the
// folder's files are dropped from the page cache before it (POSIX_FADV_DONTNEED on files already on the disk).
// Counters: the bytes the child read (`rchar` of /proc/self/io: every read call), those the disk delivered
// (`read_bytes`), and the time the same bytes would take on a device read at 20 MB/s, as a USB stick is.
//
// BM_OpenAfterKilledRecalculation: the open after a recalculation of the whole project was killed near its end:
// the project file names 15,040 histograms, and the killed run left 15,040 new ones noted and listed in the
// leftover record, and the 15,040 old ones let go (45,120 lines), all in "LCalc". The open deletes the new ones;
// making them again between opens is not timed.
//
// Files stay in MURTESK_BENCH_DIR (the recordings are made once).
#include "project_screens.h"

#include "model/leftover_record.h"
#include "platform/file_identity.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace murtesk {
namespace {

namespace fs = std::filesystem;

constexpr int kMeasures = 80;
constexpr int kRecordings = 83;
constexpr std::size_t kRecordingBytes = std::size_t{4} << 20;

struct Bench : bench::ProjectScreens {
    std::vector<std::string> saved;  // the histograms the project file names

    Bench() : ProjectScreens("murtesk-bench-leftovers") {
        EmptyHistogramFolder();
        std::error_code ec;
        fs::remove(project + ".pending", ec);
        int n = 0;
        for (int i = 1; i <= kMeasures; ++i) {
            CMeasure& m = bench::AddLinkedDayMeasure(project, 2, series);
            for (const auto& ch : m.ChMeasures) {
                for (const auto& band : ch->BandLCalcInfos) {
                    for (CLCalc* stats : {&band->AllLCalc, &band->LCalc}) {
                        stats->LxData.SaveFileName = "24-6-1-0_0_0_" + std::to_string(++n) + ".ldt";
                        saved.push_back(stats->LxData.SaveFileName);
                        std::ofstream(fs::path(GetLCalcFolder(project)) / stats->LxData.SaveFileName) << "counts";
                    }
                }
            }
        }
        WriteRecordings();
        ShowSaved();
    }

    // The recordings beside the project, made once: bytes of no project file, on the disk.
    void WriteRecordings() const {
        std::mt19937_64 random(1);
        std::vector<std::uint64_t> block(kRecordingBytes / sizeof(std::uint64_t));
        for (int i = 1; i <= kRecordings; ++i) {
            const fs::path path = folder / ("rec" + std::to_string(i) + ".wav");
            std::error_code ec;
            if (fs::file_size(path, ec) == kRecordingBytes) continue;
            for (auto& word : block) word = random();
            std::ofstream(path, std::ios::binary)
                .write(reinterpret_cast<const char*>(block.data()), static_cast<std::streamsize>(kRecordingBytes));
        }
        ::sync();
    }

    // Drops the pages of the project's folder from the page cache (they are on the disk: nothing is lost).
    bool DropFolderFromCache() const {
        for (const auto& entry : fs::directory_iterator(folder)) {
            if (!entry.is_regular_file()) continue;
            const int fd = ::open(entry.path().c_str(), O_RDONLY | O_CLOEXEC);
            if (fd < 0) return false;
            const bool dropped = ::fdatasync(fd) == 0 && ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED) == 0;
            ::close(fd);
            if (!dropped) return false;
        }
        return true;
    }
};

Bench* g_bench = nullptr;

// The child's figures, through a pipe.
struct Figures {
    double seconds = -1;
    std::uint64_t rchar = 0;
    std::uint64_t readBytes = 0;
};

std::uint64_t IoCounter(const char* key) {
    std::ifstream in("/proc/self/io");
    std::string name;
    std::uint64_t value = 0;
    while (in >> name >> value) {
        if (name == key) return value;
    }
    return 0;
}

// In a child: the project opened, a range excluded on every band of channel 1 of measurement 1, and "戻る"
// timed with the bytes it read.
Figures FirstReturn(Bench& b) {
    std::string path = b.project;
    if (!b.main->OpenProject(path)) return {};
    b.main->ListView1.SelectedIndex = 0;
    b.main->cmdOK_Click();
    if (!b.calc.Visible) return {};
    const auto rate = static_cast<std::int32_t>(b.calc.Shown().channel->ChMeasureCondition.LevelOutHz);
    b.calc.optMouseAction.Select(0);
    b.calc.optAreaBand.Select(0);
    b.calc.DoMouseAction(3600 * rate + 1, 3602 * rate);
    if (!b.ui.Messages().empty()) return {};
    if (!b.DropFolderFromCache()) return {};
    Figures figures;
    const std::uint64_t rchar = IoCounter("rchar:");
    const std::uint64_t readBytes = IoCounter("read_bytes:");
    const auto start = std::chrono::steady_clock::now();
    b.calc.cmdREC_Click();
    figures.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    figures.rchar = IoCounter("rchar:") - rchar;
    figures.readBytes = IoCounter("read_bytes:") - readBytes;
    if (b.calc.Visible || !b.ui.Messages().empty()) return {};
    return figures;
}

void BM_FirstReturnWithRecordingsBeside(benchmark::State& state) {
    Bench& b = *g_bench;
    Figures sum;
    for (auto _ : state) {
        int pipe[2];
        if (::pipe(pipe) != 0) {
            state.SkipWithError("no pipe");
            break;
        }
        const pid_t child = ::fork();
        if (child == 0) {
            ::close(pipe[0]);
            const Figures figures = FirstReturn(b);
            const bool written = ::write(pipe[1], &figures, sizeof figures) == sizeof figures;
            _exit(written ? 0 : 1);
        }
        ::close(pipe[1]);
        Figures figures;
        const bool read = child > 0 && ::read(pipe[0], &figures, sizeof figures) == sizeof figures;
        ::close(pipe[0]);
        int status = 0;
        if (child > 0) ::waitpid(child, &status, 0);
        if (!read || figures.seconds < 0) {
            state.SkipWithError("the return in the child failed");
            break;
        }
        state.SetIterationTime(figures.seconds);
        sum.rchar += figures.rchar;
        sum.readBytes += figures.readBytes;
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["read_calls_MB"] = static_cast<double>(sum.rchar) / n / 1e6;
    state.counters["disk_read_MB"] = static_cast<double>(sum.readBytes) / n / 1e6;
    state.counters["at_20MBps_s"] = static_cast<double>(sum.readBytes) / n / 20e6;
}

// What a recalculation killed near its end leaves: a new histogram for every one the project names, each noted
// and listed in the record, and the old ones let go.
bool LeaveKilledRecalculation(const Bench& b) {
    const fs::path lcalc = GetLCalcFolder(b.project);
    const auto identity = platform::IdentityOf(b.project);
    if (!identity) return false;
    std::string record = "=" + identity->Text() + "\n";
    for (std::size_t i = 0; i < b.saved.size(); ++i) {
        const std::string fresh = "24-6-2-0_0_0_" + std::to_string(i + 1) + ".ldt";
        std::ofstream(lcalc / fresh) << "new counts";
        record += "?" + fresh + "\n+" + fresh + "\n+" + b.saved[i] + "\n";
    }
    std::ofstream(LeftoverRecord::PathOf(b.project), std::ios::binary | std::ios::trunc) << record;
    return true;
}

void BM_OpenAfterKilledRecalculation(benchmark::State& state) {
    Bench& b = *g_bench;
    std::size_t left = 0;
    for (auto _ : state) {
        state.PauseTiming();
        g_PreserveDoc().EndProject();
        if (!LeaveKilledRecalculation(b)) {
            state.SkipWithError("the leftovers could not be made");
            break;
        }
        state.ResumeTiming();
        std::string path = b.project;
        if (!b.main->OpenProject(path)) {
            state.SkipWithError("the open failed");
            break;
        }
        state.PauseTiming();
        left = 0;
        for ([[maybe_unused]] const auto& entry : fs::directory_iterator(GetLCalcFolder(b.project))) ++left;
        state.ResumeTiming();
    }
    state.counters["histograms_after"] = static_cast<double>(left);
}

BENCHMARK(BM_FirstReturnWithRecordingsBeside)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_OpenAfterKilledRecalculation)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5);

}  // namespace
}  // namespace murtesk

int main(int argc, char** argv) { return murtesk::bench::RunBenchmarks(argc, argv, murtesk::g_bench); }
