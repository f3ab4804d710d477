/*
 * Builds, reads, writes and lists the files of one analysed channel. The constructor and a read of
 * an old file both give the band graph its 30..100 axis. A read of a file from before 3.0.0 widens
 * the band list after it is read. Files gathers, from the project file's path, the level series of
 * each band slot, the recorded WAV files and two histogram files for each band.
 */
#include "model/ch_measure.h"

#include <memory>
#include <utility>
#include <vector>

#include "model/band_slots.h"
#include "model/project_files.h"
#include "model/shared_procedures.h"
#include "platform/dates.h"

namespace murtesk {

namespace {

constexpr double kHzAxisMax = 100.0;
constexpr double kHzAxisMin = 30.0;
constexpr std::int16_t kHzAxisUnit = 1;
constexpr std::int16_t kDateTimeUnit = 3;

}  // namespace

CChMeasure::CChMeasure(StatsContext& context) : BandLCalcInfos(context) {
    const Date now = platform::Now();
    CalcXYAxis.XAxisMin = Variant::FromDate(now);
    // 10 * 60 seconds puts the end of the axis ten minutes after the start.
    CalcXYAxis.XAxisMax = Variant::FromDate(platform::AddSeconds(now, 10 * 60));
    CalcXYAxis.XAxisUnit = kDateTimeUnit;
    HzYAxis.YAxisMax = kHzAxisMax;
    HzYAxis.YAxisMin = kHzAxisMin;
    HzYAxis.XAxisUnit = kHzAxisUnit;
}

bool CChMeasure::MeRead(BinaryFile& fileno) {
    RecordReader io(fileno);
    if (!io.Magic() || !io(ChMeasureCondition) || !io(LevelData) || !io(CalcXYAxis)) return false;
    if (FileVersionFrom({3, 2, 0})) {
        if (!io(HzYAxis)) return false;
    } else {
        HzYAxis.YAxisMax = kHzAxisMax;
        HzYAxis.YAxisMin = kHzAxisMin;
        HzYAxis.XAxisUnit = kHzAxisUnit;
    }
    if (!io(BandLCalcInfos)) return false;
    // This runs after the band list is read and before the WAV list, so the fresh slots are in
    // place by the time the rest of the record is read.
    if (!FileVersionFrom({3, 0, 0})) growOldBandList();
    return io(RecWaveFiles) && io(HorizontalLine);
}

bool CChMeasure::MeWrite(BinaryFile& fileno) const {
    RecordWriter io(fileno);
    return io.Magic() && io(ChMeasureCondition) && io(LevelData) && io(CalcXYAxis) && io(HzYAxis) &&
           io(BandLCalcInfos) && io(RecWaveFiles) && io(HorizontalLine);
}

// Files before 3.0.0 had no slots for the highest bands: 16 octave records lack the 16 kHz slot,
// 44 one-third-octave records the 20, 16 and 12.5 kHz slots. They are inserted fresh after F and W.
void CChMeasure::growOldBandList() {
    int fresh = 0;
    // Only these two counts are widened. Any other mode or count, including a file that already
    // has the slots, is left as read.
    if (ChMeasureCondition.oct1or3 == 1 && BandLCalcInfos.count() == 16) {
        fresh = 1;
    } else if (ChMeasureCondition.oct1or3 == 3 && BandLCalcInfos.count() == 44) {
        fresh = 3;
    } else {
        return;
    }
    // The shared pointers are copied first, so the records that were read outlive AllDelete.
    std::vector<std::shared_ptr<CBandLCalcInfo>> old(BandLCalcInfos.begin(), BandLCalcInfos.end());
    BandLCalcInfos.AllDelete();
    // For example, 16 octave records become 17: records 0 and 1, one fresh slot, then records 2 to
    // 15.
    BandLCalcInfos.Add(old[0]);
    BandLCalcInfos.Add(old[1]);
    for (int i = 0; i < fresh; ++i) BandLCalcInfos.AddNew();
    for (std::size_t i = 2; i < old.size(); ++i) BandLCalcInfos.Add(old[i]);
}

std::vector<FileInFolder> CChMeasure::Files(const std::string& FilePath) const {
    const std::int16_t mode = ChMeasureCondition.oct1or3;
    const int slots = SlotCount(mode);
    std::vector<FileInFolder> files;
    // A mode with no slots gives an empty list, with neither the WAV files nor the histogram files
    // in it.
    if (slots == 0) return files;
    // Slot numbers start at 1, so there is one band folder for each of 1 to slots.
    for (int k = 1; k <= slots; ++k) {
        files.push_back({GetBandFolder(FilePath, mode, static_cast<std::int16_t>(k)), LevelData.SaveFileName});
    }
    const std::string recWav = GetRecWavFolder(FilePath);
    for (const auto& wave : RecWaveFiles) files.push_back({recWav, wave->SaveFileName});
    const std::string lcalc = GetLCalcFolder(FilePath);
    for (const auto& band : BandLCalcInfos) {
        // Each band names two histogram files, one for AllLCalc and one for LCalc, both in the
        // LCalc folder.
        files.push_back({lcalc, band->AllLCalc.LxData.SaveFileName});
        files.push_back({lcalc, band->LCalc.LxData.SaveFileName});
    }
    return files;
}

}  // namespace murtesk
