// What "データ削除" costs at the size users have: a project of 480 measurements of two one-third-octave channels
// (47 bands each: a level file and two histograms per band, 90,240 histograms in all), with a copy of the project
// file beside it, made before a large change. The copy names every file of every measurement, so nothing is
// deleted: what is timed is the save of the project without the measurements and the telling of which of their
// files stay named, by the measurements left and by the copy.
//
// BM_DeleteMeasurements/n: the first n of the 480 measurements checked (n = 160, 320, 480), OK to the question,
// through frmMeasure::cmdDEL_Click up to the list shown again. The project is put back and opened again between
// runs (not timed).
//
// Files stay in MURTESK_BENCH_DIR.
#include "project_screens.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

namespace murtesk {
namespace {

namespace fs = std::filesystem;

constexpr int kMeasures = 480;

struct Bench : bench::ProjectScreens {
    std::string copy;  // the copy beside the project, which the project is put back from

    Bench() : ProjectScreens("murtesk-bench-deletion") {
        EmptyHistogramFolder();
        std::error_code ec;
        fs::remove(project + ".pending", ec);
        int n = 0;
        for (int i = 1; i <= kMeasures; ++i) {
            CMeasure& m = static_cast<PreserveDocument&>(g_PreserveDoc()).Preserve().Measures.AddNew();
            // Starts a minute apart: each measurement has its own video files.
            m.StartTime = platform::AddSeconds(bench::kDayStart, 60.0 * i);
            m.EndTime = platform::AddSeconds(m.StartTime, 3600.0);
            for (int c = 1; c <= 2; ++c) {
                CChMeasure& ch = m.ChMeasures.AddNew();
                ch.ChMeasureCondition.oct1or3 = 3;
                ch.ChMeasureCondition.LevelOutHz = 10.0;
                ch.LevelData.SaveFileName = "m" + std::to_string(i) + "c" + std::to_string(c) + ".lvl";
                for (std::int16_t s = 1; s <= 47; ++s) {
                    CBandLCalcInfo& band = ch.BandLCalcInfos.AddNew();
                    for (CLCalc* stats : {&band.AllLCalc, &band.LCalc}) {
                        stats->LxData.SaveFileName = "24-6-1-0_0_0_" + std::to_string(++n) + ".ldt";
                    }
                }
            }
        }
        ShowSaved();
        copy = (folder / "project-before.qvd").string();
        fs::copy_file(project, copy, fs::copy_options::overwrite_existing);
    }
};

Bench* g_bench = nullptr;

void BM_DeleteMeasurements(benchmark::State& state) {
    Bench& b = *g_bench;
    const auto count = static_cast<std::size_t>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        g_PreserveDoc().EndProject();
        fs::copy_file(b.copy, b.project, fs::copy_options::overwrite_existing);
        std::string path = b.project;
        if (!b.main->OpenProject(path) || b.main->ListView1.Rows.size() != static_cast<std::size_t>(kMeasures)) {
            state.SkipWithError("the project could not be opened");
            break;
        }
        for (std::size_t i = 0; i < b.main->ListView1.Rows.size(); ++i) b.main->ListView1.Rows[i].Checked = i < count;
        b.ui.ClearTranscript();
        b.ui.AnswerNext(platform::MsgAnswer::OK);
        state.ResumeTiming();
        b.main->cmdDEL_Click();
        state.PauseTiming();
        const bool deleted = g_PreserveDoc().MeasureCount() == kMeasures - static_cast<int>(count) &&
                             b.ui.Messages().size() == 1;
        state.ResumeTiming();
        if (!deleted) {
            state.SkipWithError("the deletion did not end as asked");
            break;
        }
    }
}

BENCHMARK(BM_DeleteMeasurements)->Arg(160)->Arg(320)->Arg(480)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);

}  // namespace
}  // namespace murtesk

int main(int argc, char** argv) { return murtesk::bench::RunBenchmarks(argc, argv, murtesk::g_bench); }
