// Whole runs of the program on project files of its own document in a scratch folder: the program-wide
// state such a run sets up and leaves, and measurements whose files are all there.
#pragma once

#include "MainSub.h"
#include "globals.h"
#include "preserve_document.h"

#include "fake_ui.h"
#include "scratch_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace murtesk::testing {

inline std::string FileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Measurement `i` (1, 2, ...) of `doc`, whose project file is `project`: one channel of octaves, starting
// i seconds after day 45000, its level file and histograms named "m<i>...". Each of its files is made,
// holding "m<i>". Their paths.
inline std::vector<std::filesystem::path> AddMeasureWithFiles(PreserveDocument& doc, int i,
                                                              const std::string& project) {
    namespace fs = std::filesystem;
    const std::string n = std::to_string(i);
    CMeasure& m = doc.Preserve().Measures.AddNew();
    m.StartTime = 45000.0 + i * (1.0 / 86400.0);
    CChMeasure& ch = m.ChMeasures.AddNew();
    ch.ChMeasureCondition.oct1or3 = 1;
    ch.LevelData.SaveFileName = "m" + n + ".lvl";
    CBandLCalcInfo& band = ch.BandLCalcInfos.AddNew();
    band.AllLCalc.LxData.SaveFileName = "m" + n + "-all.ldt";
    band.LCalc.LxData.SaveFileName = "m" + n + ".ldt";
    std::vector<fs::path> made;
    for (const FileInFolder& file : m.Files(project)) {
        fs::create_directories(file.folder);
        made.push_back(fs::path(file.folder) / file.name);
        std::ofstream(made.back()) << "m" << n;
    }
    return made;
}

// A run of the program on its own document, its program folder "home" in the scratch folder `root`.
template <class Param>
class ProjectRun : public ::testing::TestWithParam<Param> {
protected:
    explicit ProjectRun(const char* scratchName) : scratch_(scratchName) {
        std::filesystem::create_directories(root / "home");
        setenv("MURTESK_HOME", (root / "home").c_str(), 1);
        g_NewDocument = [] { return std::make_unique<PreserveDocument>(); };
        g_NewCalcScreen = {};
        g_Preserve.reset();
    }
    ~ProjectRun() override {
        g_Preserve.reset();
        g_frmMeasure = nullptr;
        g_CommandLine.clear();
        unsetenv("MURTESK_HOME");
    }

    const test_support::ScratchFolder scratch_;
    const std::filesystem::path root = std::filesystem::canonical(scratch_.path());
    platform::testing::FakeUi ui;
    ProgramForms forms;
};

}  // namespace murtesk::testing
