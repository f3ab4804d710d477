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

#include "child_io.h"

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

// In a child: the project opened, a range excluded on every band of channel 1 of measurement 1, and "戻る"
// timed with the bytes it read.
murtesk::bench::IoFigures FirstReturn(Bench& b) {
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
    return murtesk::bench::MeasuredIo([&] {
        b.calc.cmdREC_Click();
        return !b.calc.Visible && b.ui.Messages().empty();
    });
}

void BM_FirstReturnWithRecordingsBeside(benchmark::State& state) {
    Bench& b = *g_bench;
    murtesk::bench::MeasureInChildren(
        state, [] { return true; }, [&] { return FirstReturn(b); }, "at_20MBps_s");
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
