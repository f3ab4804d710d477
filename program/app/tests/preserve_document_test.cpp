// The measurement list operations of the program's document over real measurements and files, and its saves.
#include "failing_flushes.h"
#include "failing_renames.h"
#include "globals.h"
#include "model/band_rows.h"
#include "model/shared_procedures.h"
#include "platform/binary_file.h"
#include "platform/dates.h"
#include "platform/own_folder.h"
#include "preserve_document.h"
#include "scratch_folder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

namespace murtesk {
namespace {

namespace fs = std::filesystem;

constexpr double kSecond = 1.0 / 86400.0;

class PreserveDocumentList : public ::testing::Test {
protected:
    PreserveDocumentList()
    {
        doc.SetSaveFilePath((dir / "p.qvd").string());
        fs::create_directories(GetFlatBandFolder(doc.SaveFilePath()));
    }
    // A measurement starting at day 45000 whose channel 1 has `values` flat levels at `rate` per second.
    CMeasure& AddMeasure(const std::string& name, int values, double rate)
    {
        CMeasure& m = doc.Preserve().Measures.AddNew();
        m.StartTime = 45000.0;
        m.EndTime = 45000.0;
        CChMeasure& ch = m.ChMeasures.AddNew();
        ch.ChMeasureCondition.LevelOutHz = rate;
        ch.LevelData.SaveFileName = name;
        if (values > 0) {
            const std::vector<float> levels(static_cast<std::size_t>(values), 60.0f);
            EXPECT_TRUE(ch.LevelData.SaveData(levels, GetFlatBandFolder(doc.SaveFilePath())));
        }
        return m;
    }

    // Makes the file `name` in `folder` (made too), and gives its path.
    static std::string Touch(const std::string& folder, const std::string& name)
    {
        fs::create_directories(folder);
        const std::string path = (fs::path(folder) / name).string();
        std::ofstream(path) << "x";
        return path;
    }
    static bool Exists(const std::string& path) { return fs::exists(fs::symlink_status(path)); }

    // Saves the project with a measurement whose band names "saved.ldt" of its statistics folder, made
    // holding "saved counts", and takes the project up until the test ends. `band`: that band.
    void TakeUpWithASavedHistogram(CBandLCalcInfo*& band)
    {
        const fs::path lcalc = GetLCalcFolder(doc.SaveFilePath());
        fs::create_directories(lcalc);
        band = &AddMeasure("a.lvl", 20, 10.0).ChMeasures.Item(1).BandLCalcInfos.AddNew();
        band->LCalc.LxData.SaveFileName = "saved.ldt";
        std::ofstream(lcalc / "saved.ldt") << "saved counts";
        ASSERT_TRUE(doc.FileWrite(doc.SaveFilePath()));
        doc.BeginProject();
        takenUp_ = true;
    }
    ~PreserveDocumentList() override
    {
        if (takenUp_) doc.EndProject();
    }

    test_support::ScratchFolder scratch{"preserve-doc"};
    fs::path dir = scratch.path();
    PreserveDocument doc;
    bool takenUp_ = false;
};

TEST_F(PreserveDocumentList, EndTimeFollowsTheLevelFileInWholeSeconds)
{
    CMeasure& exact = AddMeasure("a.lvl", 20, 10.0);
    CMeasure& rounded = AddMeasure("b.lvl", 10, 3.0);  // 3.33 s
    CMeasure& tooShort = AddMeasure("c.lvl", 4, 10.0);
    doc.UpdateEndTimeFromLevels(1);
    doc.UpdateEndTimeFromLevels(2);
    doc.UpdateEndTimeFromLevels(3);
    EXPECT_NEAR(exact.EndTime, 45000.0 + 2 * kSecond, 1e-9);
    EXPECT_NEAR(rounded.EndTime, 45000.0 + 3 * kSecond, 1e-9);
    EXPECT_EQ(tooShort.EndTime, 45000.0);
}

TEST_F(PreserveDocumentList, EndTimeStaysWithoutChannelsRateOrFile)
{
    CMeasure& noChannels = doc.Preserve().Measures.AddNew();
    noChannels.EndTime = 45001.0;
    CMeasure& zeroRate = AddMeasure("z.lvl", 50, 0.0);
    CMeasure& missing = AddMeasure("missing.lvl", 0, 10.0);
    for (std::int32_t i = 1; i <= 3; ++i) {
        doc.UpdateEndTimeFromLevels(i);
    }
    EXPECT_EQ(noChannels.EndTime, 45001.0);
    EXPECT_EQ(zeroRate.EndTime, 45000.0);
    EXPECT_EQ(missing.EndTime, 45000.0);
}

TEST_F(PreserveDocumentList, ATakenMeasurementKeepsItsFilesUntilAsked)
{
    AddMeasure("a.lvl", 10, 10.0);
    AddMeasure("b.lvl", 10, 10.0);
    const fs::path file = fs::path(GetFlatBandFolder(doc.SaveFilePath())) / "a.lvl";
    ASSERT_TRUE(fs::exists(file));
    std::unique_ptr<RemovedMeasure> removed = doc.TakeMeasure(1);
    EXPECT_EQ(doc.MeasureCount(), 1);
    EXPECT_EQ(doc.Preserve().Measures.Item(1).ChMeasures.Item(1).LevelData.SaveFileName, "b.lvl");
    EXPECT_TRUE(fs::exists(file));
    removed->DeleteFiles(doc.SaveFilePath());
    EXPECT_FALSE(fs::exists(file));
    EXPECT_TRUE(fs::exists(fs::path(GetFlatBandFolder(doc.SaveFilePath())) / "b.lvl"));
}

TEST_F(PreserveDocumentList, AVideoStaysWhileAnotherMeasurementOfItsStartIsLeft) {
    AddMeasure("a.lvl", 0, 10.0);  // the same recording imported twice: both start at 2023-03-15 00:00:00
    AddMeasure("b.lvl", 0, 10.0);
    const fs::path recWav = GetRecWavFolder(doc.SaveFilePath());
    fs::create_directories(recWav);
    std::vector<fs::path> video;
    for (const char* e : {".avi", ".car", ".kmh"}) {
        video.push_back(recWav / (std::string("23-3-15-0_0_0") + e));
        std::ofstream(video.back()) << e;
    }
    doc.TakeMeasure(1)->DeleteFiles(doc.SaveFilePath());
    for (const fs::path& f : video) EXPECT_TRUE(fs::exists(f)) << f;
    doc.TakeMeasure(1)->DeleteFiles(doc.SaveFilePath());
    for (const fs::path& f : video) EXPECT_FALSE(fs::exists(f)) << f;
}

// What a deleted measurement takes: its level file in every band slot, its recordings and whole recording, its
// histograms and its video; nothing else, and a file already gone does not stop the rest.
TEST_F(PreserveDocumentList, ADeletedMeasurementTakesItsFilesAndNothingElse)
{
    const std::string project = doc.SaveFilePath();
    CMeasure& m = doc.Preserve().Measures.AddNew();
    m.StartTime = platform::DateFromParts(2024, 3, 5, 7, 8, 9);
    CChMeasure& ch = m.ChMeasures.AddNew();
    ch.ChMeasureCondition.oct1or3 = 1;
    ch.LevelData.SaveFileName = "a.lvl";
    CWaveFile wave;
    wave.SaveFileName = "a1.wav";
    ch.RecWaveFiles.Add(wave);
    CBandLCalcInfo& band = ch.BandLCalcInfos.AddNew();
    band.AllLCalc.LxData.SaveFileName = "a-all.ldt";
    band.LCalc.LxData.SaveFileName = "a.ldt";
    const std::string recWav = GetRecWavFolder(project);
    std::vector<std::string> gone;
    for (std::int16_t k = 1; k <= 17; ++k) gone.push_back(Touch(GetBandFolder(project, 1, k), "a.lvl"));
    for (const char* name : {"a1.wav", "ALLa.Wav", "24-3-5-7_8_9.avi", "24-3-5-7_8_9.kmh", "24-3-5-7_8_9.car"})
        gone.push_back(Touch(recWav, name));
    for (const char* name : {"a-all.ldt", "a.ldt"}) gone.push_back(Touch(GetLCalcFolder(project), name));
    const std::string other = Touch(recWav, "b1.wav");
    fs::remove(gone[3]);

    std::unique_ptr<RemovedMeasure> removed = doc.TakeMeasure(1);
    removed->DeleteFiles(project);
    for (const std::string& path : gone) EXPECT_FALSE(Exists(path)) << path;
    EXPECT_TRUE(Exists(other));
    removed->DeleteFiles(project);  // nothing left: no error
}

// Names from a project file never reach outside their folder (a parent, a separator, a link, a folder, a whole
// path), and a channel of a band mode other than 1 or 3 names nothing.
TEST_F(PreserveDocumentList, NamesOfADeletedMeasurementNeverReachOutside)
{
    const std::string root = dir.string();
    const std::string outside = Touch(root + "/elsewhere", "keep.wav");
    const std::string inBand = Touch(GetFlatBandFolder(doc.SaveFilePath()), "keep.lvl");
    const std::string recWav = GetRecWavFolder(doc.SaveFilePath());
    const std::string kept = Touch(recWav, "keep.wav");
    fs::create_symlink(outside, fs::path(recWav) / "link.wav");
    fs::create_directories(fs::path(recWav) / "dir.wav");

    CMeasure& m = doc.Preserve().Measures.AddNew();
    CChMeasure& ch = m.ChMeasures.AddNew();
    ch.ChMeasureCondition.oct1or3 = 1;
    ch.LevelData.SaveFileName = "";
    for (const std::string& name : {std::string("../elsewhere/keep.wav"), std::string(".."), std::string(),
                                    std::string("sub/../../elsewhere/keep.wav"), std::string("link.wav"),
                                    std::string("dir.wav"), outside}) {
        CWaveFile wave;
        wave.SaveFileName = name;
        ch.RecWaveFiles.Add(wave);
    }
    CChMeasure& odd = m.ChMeasures.AddNew();
    odd.ChMeasureCondition.oct1or3 = 2;
    odd.LevelData.SaveFileName = "keep.lvl";
    CWaveFile wave;
    wave.SaveFileName = "keep.wav";
    odd.RecWaveFiles.Add(wave);

    doc.TakeMeasure(1)->DeleteFiles(doc.SaveFilePath());
    for (const std::string& path : {outside, inBand, kept, recWav + "/link.wav", recWav + "/dir.wav"})
        EXPECT_TRUE(Exists(path)) << path;
}

// Former bug: deleting a measurement deleted its histograms, level files, recording and video although a
// copy of the project in the same folder (made before a large change) names them. Nothing another project
// file of the folder names goes; where a file that begins as a project file cannot be read as one, only
// the histograms whose names are nowhere in its bytes; with no copy, everything goes.
TEST_F(PreserveDocumentList, ADeletionKeepsWhatAnotherProjectFileOfTheFolderNames) {
    const fs::path lcalc = GetLCalcFolder(doc.SaveFilePath());
    const fs::path recWav = GetRecWavFolder(doc.SaveFilePath());
    fs::create_directories(lcalc);
    fs::create_directories(recWav);
    // The files of measurement `i`: its level file, its whole recording, its two histograms, its video.
    const auto filesOf = [&](int i) {
        const std::string n = std::to_string(i);
        return std::vector<fs::path>{fs::path(GetFlatBandFolder(doc.SaveFilePath())) / ("m" + n + ".lvl"),
                                     recWav / ("ALLm" + n + ".Wav"), lcalc / ("m" + n + "-all.ldt"),
                                     lcalc / ("m" + n + ".ldt"), recWav / ("23-3-15-0_0_" + n + ".avi")};
    };
    for (int i = 1; i <= 3; ++i) {
        CMeasure& m = AddMeasure("m" + std::to_string(i) + ".lvl", 10, 10.0);
        m.StartTime = 45000.0 + i * kSecond;
        CBandLCalcInfo& band = m.ChMeasures.Item(1).BandLCalcInfos.AddNew();
        band.AllLCalc.LxData.SaveFileName = "m" + std::to_string(i) + "-all.ldt";
        band.LCalc.LxData.SaveFileName = "m" + std::to_string(i) + ".ldt";
        for (const fs::path& file : filesOf(i)) std::ofstream(file, std::ios::app) << "x";
    }
    ASSERT_TRUE(doc.FileWrite(doc.SaveFilePath()));
    doc.BeginProject();
    doc.HoldProject({});
    const auto deleteFirst = [&] {
        std::unique_ptr<RemovedMeasure> removed = doc.TakeMeasure(1);
        ASSERT_TRUE(doc.SaveProject());
        removed->DeleteFiles(doc.SaveFilePath());
    };
    const auto existing = [](const std::vector<fs::path>& files) {
        std::vector<bool> there;
        for (const fs::path& file : files) there.push_back(fs::exists(file));
        return there;
    };
    const std::vector<bool> all(5, true);
    const std::vector<bool> none(5, false);

    fs::copy_file(doc.SaveFilePath(), dir / "p-before.qvd");
    deleteFirst();
    EXPECT_EQ(existing(filesOf(1)), all);

    fs::remove(dir / "p-before.qvd");
    std::ofstream(dir / "damaged.qvd", std::ios::binary) << std::string("\x07\0\0\0Murtesk", 11) << "m3.ldt";
    deleteFirst();
    EXPECT_EQ(existing(filesOf(2)), (std::vector<bool>{true, true, false, false, true}));
    EXPECT_EQ(existing(filesOf(3)), all);

    fs::remove(dir / "damaged.qvd");
    deleteFirst();
    EXPECT_EQ(existing(filesOf(3)), none);
    doc.EndProject();
}

TEST_F(PreserveDocumentList, SwappingAndRestoringMoveTheMeasurementsThemselves) {
    CMeasure& first = AddMeasure("a.lvl", 0, 10.0);
    CMeasure& second = AddMeasure("b.lvl", 0, 10.0);
    CMeasure& third = AddMeasure("c.lvl", 0, 10.0);
    const std::unique_ptr<MeasureListCopy> before = doc.CopyMeasureList();
    doc.SwapMeasures(2, 3);
    EXPECT_EQ(&doc.Preserve().Measures.Item(1), &first);
    EXPECT_EQ(&doc.Preserve().Measures.Item(2), &third);
    EXPECT_EQ(&doc.Preserve().Measures.Item(3), &second);
    doc.TakeMeasure(1);
    doc.RestoreMeasureList(*before);
    ASSERT_EQ(doc.MeasureCount(), 3);
    EXPECT_EQ(&doc.Preserve().Measures.Item(1), &first);
    EXPECT_EQ(&doc.Preserve().Measures.Item(2), &second);
    EXPECT_EQ(&doc.Preserve().Measures.Item(3), &third);
}

TEST_F(PreserveDocumentList, AdoptingAConditionKeepsTheMemo)
{
    AddMeasure("a.lvl", 0, 10.0).MeasureCondition.Account = "/rec/a.wav";
    AddMeasure("b.lvl", 0, 10.0).MeasureCondition.Account = "/rec/b.wav";
    doc.SetMemo("memo");
    doc.Preserve().Measures.Item(1).MeasureCondition.InHz = 12345.0;
    doc.AdoptMeasureCondition(1);
    EXPECT_EQ(doc.Memo(), "memo");
    EXPECT_EQ(doc.Preserve().MeasureCondition.InHz, 12345.0);
}

std::string Bytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// A save whose new histograms could not be flushed to the disk is a failed save: the project file and the
// histograms it names stay as they were. The system reports a lost write-back once, so the next save writes
// those counts again as new files before it flushes them; counts that no longer read back as written (the
// system dropped them) are computed again from the band's level file.
TEST_F(PreserveDocumentList, ASaveWhoseHistogramsCannotBeFlushedWritesThemAgainAtTheNextSave)
{
    const fs::path lcalc = GetLCalcFolder(doc.SaveFilePath());
    CBandLCalcInfo* taken = nullptr;
    ASSERT_NO_FATAL_FAILURE(TakeUpWithASavedHistogram(taken));
    CBandLCalcInfo& band = *taken;
    std::string& name = band.LCalc.LxData.SaveFileName;
    const std::string saved = Bytes(doc.SaveFilePath());
    HistogramFiles& histograms = doc.Preserve().context().Histograms();
    const auto failedSave = [&] {
        platform::testing::FailingFlushes failing(platform::testing::FailingFlushes::Under(lcalc.string()));
        EXPECT_FALSE(doc.SaveProject());
        EXPECT_GT(failing.failed(), 0);
    };

    ASSERT_TRUE(histograms.Write(lcalc.string(), name, "new counts"));
    ASSERT_NE(name, "saved.ldt");
    failedSave();
    EXPECT_EQ(Bytes(doc.SaveFilePath()), saved);
    EXPECT_TRUE(fs::exists(lcalc / "saved.ldt"));
    EXPECT_TRUE(doc.SaveProject());
    EXPECT_NE(Bytes(doc.SaveFilePath()), saved);
    EXPECT_FALSE(fs::exists(lcalc / "saved.ldt"));
    EXPECT_EQ(Bytes((lcalc / name).string()), "new counts");

    // Pages dropped after the failure read back as whatever the disk held.
    const std::string before = name;
    ASSERT_TRUE(histograms.Write(lcalc.string(), name, "more counts"));
    failedSave();
    std::ofstream(lcalc / name, std::ios::trunc) << "stale";
    EXPECT_TRUE(doc.SaveProject());
    EXPECT_FALSE(fs::exists(lcalc / before));
    const std::optional<LevelHistogram> counts = band.LCalc.LxData.ReadData(lcalc.string());
    ASSERT_TRUE(counts.has_value());
    EXPECT_EQ((*counts)[static_cast<std::size_t>(HistogramBin(60.0))], 20);
    EXPECT_DOUBLE_EQ(band.LCalc.Lmax, 60.0);
}

struct DiskFault {
    const char* name;
    int error;
    enum Where { kHistogramFlush, kHistogramRewrite, kFolderFlush } where;
    SaveResult::Kind kind;
};

class SaveFailureCause : public PreserveDocumentList, public ::testing::WithParamInterface<DiskFault> {};

// Former bug: a file system that turned itself read-only, or ran out of space before its write-back, failed
// the save in the words of a write error, whatever the disk had said. A failed save says what the call that
// failed said, at each of the save's calls that may fail on a disk that took its files.
TEST_P(SaveFailureCause, AFailedSaveSaysWhatTheDiskSaid)
{
    const DiskFault fault = GetParam();
    const fs::path lcalc = GetLCalcFolder(doc.SaveFilePath());
    CBandLCalcInfo* band = nullptr;
    ASSERT_NO_FATAL_FAILURE(TakeUpWithASavedHistogram(band));
    std::string& name = band->LCalc.LxData.SaveFileName;
    ASSERT_TRUE(doc.Preserve().context().Histograms().Write(lcalc.string(), name, "new counts"));
    SaveResult result;
    if (fault.where == DiskFault::kHistogramRewrite) {
        // An earlier flush failed: the next save writes the counts again, as a new file renamed into place.
        {
            platform::testing::FailingFlushes failing(platform::testing::FailingFlushes::Under(lcalc.string()));
            ASSERT_FALSE(doc.SaveProject());
        }
        platform::testing::FailingRenames failing(
            [&](const std::string& from) { return from.starts_with(lcalc.string()); }, fault.error);
        result = doc.SaveProject();
        EXPECT_GT(failing.failed(), 0);
    } else {
        // The project's folder alone, after the rename, or the histograms' folder before it.
        const std::string folder = fs::weakly_canonical(dir).string();
        platform::testing::FailingFlushes failing(
            fault.where == DiskFault::kFolderFlush
                ? std::function<bool(const std::string&)>([&](const std::string& path) { return path == folder; })
                : platform::testing::FailingFlushes::Under(lcalc.string()),
            fault.error);
        result = doc.SaveProject();
        EXPECT_GT(failing.failed(), 0);
    }
    EXPECT_EQ(result.kind, fault.kind);
    EXPECT_EQ(result.error, fault.error) << std::strerror(result.error);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, SaveFailureCause,
    ::testing::Values(DiskFault{"ReadOnlyAtTheHistogramsFlush", EROFS, DiskFault::kHistogramFlush, SaveResult::Kind::kNotReplaced},
                      DiskFault{"FullAtTheHistogramsFlush", ENOSPC, DiskFault::kHistogramFlush, SaveResult::Kind::kNotReplaced},
                      DiskFault{"ReadOnlyAtTheHistogramsRewrite", EROFS, DiskFault::kHistogramRewrite, SaveResult::Kind::kNotReplaced},
                      DiskFault{"ReadOnlyAtTheFolderFlush", EROFS, DiskFault::kFolderFlush, SaveResult::Kind::kNotFlushed},
                      DiskFault{"WriteErrorAtTheHistogramsFlush", EIO, DiskFault::kHistogramFlush, SaveResult::Kind::kNotReplaced}),
    [](const auto& info) { return std::string(info.param.name); });

// Former bug: a copy opened without saving whose folder of its own could not hold the statistics
// (a small, full runtime folder) showed every band it could not copy as having lost its statistics,
// although the project held them. Such a copy reads them where they lie, and keeps no folder.
TEST_F(PreserveDocumentList, ACopyWhoseFoldersCannotHoldTheStatisticsReadsThemWhereTheyLie)
{
    // The program's document, whose path the statistics context follows.
    g_Preserve = std::make_unique<PreserveDocument>();
    struct Reset {
        ~Reset() { g_Preserve.reset(); }
    } reset;
    auto& held = static_cast<PreserveDocument&>(*g_Preserve);
    held.SetSaveFilePath((dir / "held.qvd").string());
    CChMeasure& ch = held.Preserve().Measures.AddNew().ChMeasures.AddNew();
    ch.ChMeasureCondition.LevelOutHz = 10.0;
    ch.LevelData.SaveFileName = "a.lvl";
    const std::string levels = GetFlatBandFolder(held.SaveFilePath());
    ASSERT_TRUE(ch.LevelData.SaveData(std::vector<float>(20, 60.0f), levels));
    CBandLCalcInfo& band = ch.BandLCalcInfos.AddNew();
    CScopes whole;
    whole.Add(CScope(std::int32_t{1}, std::int32_t{20}));
    ASSERT_TRUE(band.LCalc.resetNew(whole, ch.LevelData, levels));
    ASSERT_TRUE(fs::exists(fs::path(GetLCalcFolder(held.SaveFilePath())) / band.LCalc.LxData.SaveFileName));
    ASSERT_TRUE(held.FileWrite(held.SaveFilePath()));
    const auto copies = [] {
        int n = 0;
        for (const std::string& parent : platform::OwnFoldersParents()) {
            for (const auto& entry : fs::directory_iterator(parent)) {
                n += entry.path().filename().string().starts_with("murtesk-copy-") ? 1 : 0;
            }
        }
        return n;
    };
    const int before = copies();
    platform::SetDiskSpaceForTests(100);  // less than one histogram, in every folder
    held.BeginProjectWithoutSaving();
    platform::SetDiskSpaceForTests(-1);
    EXPECT_FALSE(held.Preserve().context().Histograms().OwnFolder());
    EXPECT_EQ(copies(), before);
    const BandRowStatistics s = StoredStatistics(band.LCalc);
    EXPECT_FALSE(s.missing);
    EXPECT_EQ(s.num, 20);
    EXPECT_NEAR(s.leq, 60.0, 1e-6);
    held.EndProject();
}

}  // namespace
}  // namespace murtesk
