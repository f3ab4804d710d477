/*
 * Lists a measurement's files, finds the measurements whose start gives the same file-name stem,
 * derives an end time from a level count, and reads or writes one measurement on its own. A read
 * goes into a fresh measurement, which replaces this one only on success. A write goes through
 * platform::ReplaceFile.
 */
#include "model/measure.h"

#include <cmath>
#include <utility>

#include "model/project_files.h"
#include "model/shared_procedures.h"
#include "platform/atomic_file.h"
#include "platform/dates.h"
#include "platform/numbers.h"

namespace murtesk {

CMeasure::CMeasure(StatsContext& context)
    : StartTime(platform::Now()), EndTime(StartTime), ChMeasures(context) {}

std::vector<FileInFolder> CMeasure::Files(const std::string& FilePath) const {
    const std::string recWav = GetRecWavFolder(FilePath);
    std::vector<FileInFolder> files;
    for (const auto& channel : ChMeasures) {
        const std::vector<FileInFolder> own = channel->Files(FilePath);
        files.insert(files.end(), own.begin(), own.end());
        // The whole-recording WAV: "ALL", the level file's name without its extension, ".Wav".
        const std::string& level = channel->LevelData.SaveFileName;
        // A name of four characters or fewer adds no entry, so an empty level file name gives no
        // whole-recording WAV.
        if (level.size() > 4) files.push_back({recWav, "ALL" + level.substr(0, level.size() - 4) + ".Wav"});
    }
    const std::string stem = platform::FormatFileNameDate(StartTime);
    for (const char* extension : {".avi", ".kmh", ".car"}) files.push_back({recWav, stem + extension});
    return files;
}

std::vector<std::int32_t> MeasuresOfSameStart(const CMeasures& list, Date start, const CMeasure* except) {
    const std::string name = platform::FormatFileNameDate(start);
    std::vector<std::int32_t> same;
    for (std::int32_t i = 1; i <= list.count(); ++i) {
        const CMeasure& other = list.Item(i);
        // Starts are matched by their formatted names, not by Date equality. `except` is matched
        // by address, so an equal copy held elsewhere still counts.
        if (&other != except && platform::FormatFileNameDate(other.StartTime) == name) same.push_back(i);
    }
    return same;
}

Date EndTimeOfLevels(Date start, std::int64_t count, double rate) {
    // The negated test also turns away NaN, and an infinite rate returns the start as well.
    if (!(rate > 0.0) || !std::isfinite(rate)) return start;
    // 25 values at 10 per second give 2.5, which rounds to 2 s; 35 values give 3.5, which rounds
    // to 4 s.
    return platform::AddSeconds(start, platform::RoundHalfToEven(static_cast<double>(count) / rate));
}

bool CMeasure::FileRead(const std::string& path) {
    CMeasure fresh(ChMeasures.context());
    if (!ReadRecordFile(path, fresh)) return false;
    *this = std::move(fresh);
    return true;
}

bool CMeasure::FileWrite(const std::string& path) const {
    return platform::ReplaceFile(path, [this](BinaryFile& file) { return MeWrite(file); });
}

}  // namespace murtesk
