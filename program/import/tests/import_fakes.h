// Fakes for the import dialog's tests: a template measurement in memory, a scripted analysis
// library, and a scratch folder of files that exist.
#pragma once

#include "frmWavFileReadAD.h"
#include "wav_import_document.h"
#include "import_library.h"

#include "fake_ui.h"
#include "scratch_folder.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <utility>
#include <string>
#include <vector>

namespace murtesk::import::testing {

// A measurement under construction whose level files are a map from folder and file name to values.
class FakeMeasure : public ImportMeasure {
public:
    // Holds what the dialog stores for one channel. PrepareChannel sets the level file name and
    // slot count, SetCalcXYAxis sets the axes, and ComputeBandStatistics fills statisticsSlots.
    struct Channel {
        CChMeasureCondition condition;
        std::string levelFile;
        int slotCount = 0;
        double xMin = 0, xMax = 0, yMin = 0, yMax = 0;
        std::vector<int> statisticsSlots;  // in the order computed
    };
    // Callers count channels from 1, so channel k is entry k-1. at() throws std::out_of_range for
    // 0 or for a k past the count.
    std::vector<Channel> channels;
    double inHz = 48000.0;
    double start = 0.0;
    double end = 0.0;
    std::string account;
    // NewMeasureFromTemplate points this at FakeDocument::levelFiles, so levels a measure writes
    // can be read back through the document. It must be set before any level call.
    std::map<std::string, std::vector<float>>* files = nullptr;  // shared with the document
    // Points at FakeDocument::levelCount. This is the length used for any level file that is
    // neither on disk nor in the map.
    std::int64_t* defaultCount = nullptr;
    const std::set<std::string>* fullFolders = nullptr;  // where no statistics can be stored

    int ChannelCount() const override { return static_cast<int>(channels.size()); }
    CChMeasureCondition& ChannelCondition(int k) override { return channels.at(static_cast<std::size_t>(k) - 1).condition; }
    double InHz() const override { return inHz; }
    double StartTime() const override { return start; }
    void SetStartTime(double d) override { start = d; }
    void SetEndTime(double d) override { end = d; }
    void SetAccount(const std::string& text) override { account = text; }
    void PrepareChannel(int k, const std::string& name, int slotCount) override
    {
        Channel& c = channels.at(static_cast<std::size_t>(k) - 1);
        c.levelFile = name;
        c.slotCount = slotCount;
        c.statisticsSlots.clear();
    }
    // The key is the folder, a slash and the channel's level file name. For example, "/proj/F" and
    // "x.lvl" give "/proj/F/x.lvl". Reads and writes build the same key, so written levels are
    // found again.
    std::string Key(int k, const std::string& folder) const
    {
        return folder + "/" + channels.at(static_cast<std::size_t>(k) - 1).levelFile;
    }
    // A real file at the key wins and counts as 4 bytes per value, so a 400-byte file gives 100.
    // If there is no file, the count is the size of the map entry, and if there is no entry it is
    // *defaultCount. The error_code overload of file_size reports a missing file without throwing.
    std::int64_t LevelCount(int k, const std::string& folder) override
    {
        std::error_code error;
        const auto onDisk = std::filesystem::file_size(Key(k, folder), error);
        if (!error) {
            return static_cast<std::int64_t>(onDisk / 4);
        }
        auto it = files->find(Key(k, folder));
        return it == files->end() ? *defaultCount : static_cast<std::int64_t>(it->second.size());
    }
    // Unlike LevelCount, this never looks at the disk. A key missing from the map yields
    // *defaultCount values of 50.0. It always answers true.
    bool ReadLevels(int k, const std::string& folder, std::vector<float>& values) override
    {
        auto it = files->find(Key(k, folder));
        if (it == files->end()) {
            values.assign(static_cast<std::size_t>(*defaultCount), 50.0f);
        } else {
            values = it->second;
        }
        return true;
    }
    // Any folder containing "readonly" refuses the write, which is how a project of "/readonly"
    // makes saving fail. Other writes replace the shared map entry, so later reads and counts see
    // them.
    bool WriteLevels(int k, const std::string& folder, const std::vector<float>& values) override
    {
        if (folder.find("readonly") != std::string::npos) return false;
        (*files)[Key(k, folder)] = values;
        return true;
    }
    void SetCalcXYAxis(int k, double x0, double x1, double y0, double y1) override
    {
        Channel& c = channels.at(static_cast<std::size_t>(k) - 1);
        c.xMin = x0;
        c.xMax = x1;
        c.yMin = y0;
        c.yMax = y1;
    }
    // A folder listed in fullFolders fails without recording the slot. Otherwise the slot is
    // appended in call order, so the last entry is the slot computed last. The level count
    // argument is ignored.
    bool ComputeBandStatistics(int k, int slot, std::int64_t, const std::string& folder) override
    {
        if (fullFolders->count(folder) != 0) return false;
        channels.at(static_cast<std::size_t>(k) - 1).statisticsSlots.push_back(slot);
        return true;
    }
    // The new channel copies the condition; its other fields keep their defaults until
    // PrepareChannel runs.
    void AddChannel(const CChMeasureCondition& condition) override
    {
        channels.push_back(Channel{});
        channels.back().condition = condition;
    }
};

// Holds the template channels, the project's folder layout and the corrections that the dialog
// reads. It also collects every measurement the import adds.
class FakeDocument : public WavImportDocument {
public:
    // Owns each measurement passed to AddMeasure, in the order it was added.
    std::vector<std::unique_ptr<FakeMeasure>> measures;
    CChMeasureCondition condition1;
    std::map<std::string, std::vector<float>> levelFiles;
    std::int64_t levelCount = 100;  // values of a level file the test did not write
    std::set<std::string> fullFolders;  // band folders whose statistics cannot be stored
    // User characteristic k: correction and ceiling of every band.
    std::vector<std::pair<double, double>> userCurves;
    std::string project = "/proj";

    // Each new measure gets the template's rate and one channel per template channel, whose
    // condition is filled by MeMove from that template condition. The three pointers tie the
    // measure to this document's level map, default count and full folders.
    std::unique_ptr<ImportMeasure> NewMeasureFromTemplate() override
    {
        auto m = std::make_unique<FakeMeasure>();
        m->inHz = inHz;
        for (const CChMeasureCondition& c : channels) {
            m->channels.push_back(FakeMeasure::Channel{});
            c.MeMove(m->channels.back().condition);
        }
        m->files = &levelFiles;
        m->defaultCount = &levelCount;
        m->fullFolders = &fullFolders;
        return m;
    }
    // The cast requires the measure to be a FakeMeasure, as NewMeasureFromTemplate makes them.
    void AddMeasure(std::unique_ptr<ImportMeasure> m) override
    {
        measures.emplace_back(static_cast<FakeMeasure*>(m.release()));
    }
    CChMeasureCondition ChannelCondition1() const override { return condition1; }
    // Gives oct1or3*100 + index, so that tests can recognise each correction. For example, octave
    // index 1 gives 101 and third-octave index 45 gives 345.
    double MeasureRevise(int oct1or3, int index) const override { return oct1or3 * 100 + index; }
    // The number counts from 1 into userCurves. Zero, a negative number or one past the end
    // answers false and leaves both outputs untouched. The band arguments are ignored, so every
    // band gets the same pair.
    bool UserCorrection(int number, int, int, double& revise, double& ceiling) const override
    {
        if (number < 1 || number > static_cast<int>(userCurves.size())) return false;
        revise = userCurves[static_cast<std::size_t>(number) - 1].first;
        ceiling = userCurves[static_cast<std::size_t>(number) - 1].second;
        return true;
    }
    // Slot 1 is the flat folder "/proj/F" and slot 2 is "/proj/W". Any other slot is "t" for third
    // octaves, or "o" for anything else, followed by the slot number. For example, an octave at
    // slot 5 gives "/proj/o5".
    std::string BandFolder(int oct1or3, int slot) const override
    {
        if (slot == 1) return FlatBandFolder();
        if (slot == 2) return project + "/W";
        return project + "/" + (oct1or3 == 3 ? "t" : "o") + std::to_string(slot);
    }
    std::string FlatBandFolder() const override { return project + "/F"; }
    std::string RecWavFolder() const override { return project + "/RecWav"; }

    std::string targets;
    std::string calibration;
    // Stays 0 until SetInHz; NewMeasureFromTemplate copies it into each new measure.
    double inHz = 0.0;
    // Template conditions, counted from 1 by ChannelCondition. SetChannelCount keeps the existing
    // entries and default-constructs any added ones.
    std::vector<CChMeasureCondition> channels;
    std::vector<std::string> userNames;

    std::string TargetPaths() const override { return targets; }
    std::string CalibrationPath() const override { return calibration; }
    void SetPaths(const std::string& t, const std::string& c) override
    {
        targets = t;
        calibration = c;
    }
    void SetInHz(double hz) override { inHz = hz; }
    int ChannelCount() const override { return static_cast<int>(channels.size()); }
    void SetChannelCount(int count) override { channels.resize(static_cast<std::size_t>(count)); }
    CChMeasureCondition& ChannelCondition(int channel) override { return channels.at(static_cast<std::size_t>(channel) - 1); }
    std::vector<std::string> UserCharacteristicNames() const override { return userNames; }
    // Uses the same letters as BandFolder without the project, so (3, 9) gives "t9".
    std::string BandName(int oct1or3, int slot) const override
    {
        return (oct1or3 == 3 ? "t" : "o") + std::to_string(slot);
    }
};

// Answers CALReadOfWAV from a table of paths and remembers which paths were read.
class FakeLibrary : public WavLibrary {
public:
    // Gives the answer and probe that CALReadOfWAV returns for one path. A result of 0 makes the
    // header unreadable.
    struct File {
        std::int32_t result = 1;
        WavProbe probe;
    };
    // Keyed by the exact path string, so the same file under another spelling is unknown.
    std::map<std::string, File> files;
    // Every path asked for is listed, known or not, in the order of the calls.
    std::vector<std::string> calReads;

    // A readable file of this format whose channels all swing between +amplitude and -amplitude.
    File& Add(const std::string& path, int channels, int rate = 48000, int bits = 16, int format = 1,
              double amplitude = 16000.0)
    {
        // operator[] creates the entry or overwrites one added before. frames is rate*10, so every
        // added recording lasts 10 s: 48000 Hz gives 480000 frames.
        File& f = files[path];
        f.probe.channels = channels;
        f.probe.rate = rate;
        f.probe.bits = bits;
        f.probe.format = format;
        f.probe.frames = static_cast<std::uint32_t>(rate) * 10;
        for (int c = 0; c < channels; ++c) {
            f.probe.maxima[c] = amplitude;
            f.probe.minima[c] = -amplitude;
        }
        return f;
    }

    // An unknown path answers 0 and leaves the probe untouched. A known one copies its probe and
    // answers its result, which is 1 unless a test changed it.
    std::int32_t CALReadOfWAV(const std::string& path, WavProbe& probe) override
    {
        calReads.push_back(path);
        auto it = files.find(path);
        if (it == files.end()) {
            return 0;
        }
        probe = it->second.probe;
        return it->second.result;
    }
    // Every call after CALReadOfWAV, as text: "pre 9 48000", "cond 0 w3 m1", "path 0 0 /proj/F/x.lvl",
    // "start file", "stop", "split ...".
    std::vector<std::string> calls;
    // One entry per ReadPreOfWAV call, holding that call's first `channels` offsets.
    std::vector<std::vector<double>> preOffsets;
    std::vector<std::vector<double>> corrections;  // of every analysed channel's condition
    // All start at 1. A test sets one of them to 0 to make that step of the set-up fail.
    std::int32_t preResult = 1, condResult = 1, pathResult = 1, startResult = 1, splitResult = 1;
    std::int16_t lastStatus = 0;
    std::int32_t writeError = 0;  // what GetWriteErrorOfWAV answers
    std::int32_t secondsDone = 0;

    // Logs the channel count and block size but not the rate. For example, 8 channels with a block
    // of 48000 log "pre 8 48000".
    std::int32_t ReadPreOfWAV(std::int32_t channels, double rate, std::int32_t block, const double* offsets) override
    {
        calls.push_back("pre " + std::to_string(channels) + " " + std::to_string(block));
        preOffsets.emplace_back(offsets, offsets + channels);
        (void)rate;
        return preResult;
    }
    std::int32_t SetCalcConditionOfWAV(std::int32_t c, MurteskWindow* window, std::int32_t w, std::int32_t mode,
                                       double, double, const double* values, double, double, double low,
                                       double high) override
    {
        // The text is "cond <c> w<w> m<mode>", plus " nowindow" when no window is passed and "
        // bands" when the low band limit is above 0. An example is "cond 7 w3 m1 bands".
        calls.push_back("cond " + std::to_string(c) + " w" + std::to_string(w) + " m" + std::to_string(mode) +
                        (window != nullptr ? "" : " nowindow") + (low > 0 ? " bands" : ""));
        (void)high;
        // Mode 1 passes 15 correction values and mode 3 passes 45. Mode -1 always answers 1, so
        // condResult can only fail a channel that is analysed.
        if (mode == 1 || mode == 3) corrections.emplace_back(values, values + (mode == 1 ? 15 : 45));
        return mode == -1 ? 1 : condResult;
    }
    std::int32_t SetFileOutPathOfWAV(std::int32_t c, std::int32_t output, const std::string& path) override
    {
        calls.push_back("path " + std::to_string(c) + " " + std::to_string(output) + " " + path);
        return pathResult;
    }
    std::int32_t ReadStartOfWAV(const std::string& path) override
    {
        calls.push_back("start " + path);
        return startResult;
    }
    std::int32_t DoStopOfWAV() override
    {
        calls.push_back("stop");
        return 1;
    }
    std::int16_t GethStatusOfWAV() override { return lastStatus; }
    std::int32_t GetWriteErrorOfWAV() override { return writeError; }
    std::int32_t GetFileOutOrderOfWAV(std::int32_t) override { return secondsDone; }
    std::int32_t StartSeparateChWaveFile(MurteskWindow*, const std::string& source, const std::string& name,
                                         const std::string& folder) override
    {
        calls.push_back("split " + source + " " + name + " " + folder);
        return splitResult;
    }
    // rfind at position 0 tests for a prefix and keeps the order of the calls. A prefix such as
    // "cond 1" therefore also matches "cond 10 ...".
    std::vector<std::string> CallsStartingWith(const std::string& prefix) const
    {
        std::vector<std::string> out;
        for (const std::string& c : calls) {
            if (c.rfind(prefix, 0) == 0) out.push_back(c);
        }
        return out;
    }
};

// A fresh folder for one test, removed afterwards; Touch makes an empty file in it.
class ScratchFolder : public test_support::ScratchFolder {
public:
    // Every fixture's files go into a folder made under the name "import".
    ScratchFolder() : test_support::ScratchFolder("import") {}
    std::string Path(const std::string& name) const { return file(name); }
    // Writes the single byte "x" through a temporary stream. The stream closes at the end of the
    // statement, so the file is complete before its path is returned.
    std::string Touch(const std::string& name) const
    {
        std::ofstream(path() / name) << "x";
        return Path(name);
    }
    std::string Folder() const { return path().string(); }
};

// The dialog loaded on fake services over a fake document and library.
struct DialogFixture {
    // Members are destroyed in reverse order, so the form, declared last, goes before the ui,
    // document, library and folder it was built on.
    platform::testing::FakeUi ui;
    FakeDocument document;
    FakeLibrary library;
    ScratchFolder folder;
    std::unique_ptr<frmWavFileReadAD> form;

    // Any earlier form is destroyed when the new one replaces it. The new form is then loaded
    // through the ui.
    frmWavFileReadAD& Open()
    {
        form = std::make_unique<frmWavFileReadAD>(ui, document, library);
        ui.Load(*form);
        return *form;
    }
    std::vector<std::string> Entries() const { return form->lstWaveFile.Items; }
    // Gives the 0-based indices of the selected rows, in list order.
    std::vector<int> SelectedEntries() const
    {
        std::vector<int> selected;
        for (int i = 0; i < form->lstWaveFile.ListCount(); ++i) {
            if (form->lstWaveFile.IsSelected(i)) selected.push_back(i);
        }
        return selected;
    }
};

}  // namespace murtesk::import::testing
