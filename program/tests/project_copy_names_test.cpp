// A copy of a project that a user put (with cp, in a terminal or a file manager) under the name of the
// project's leftover record "<project>.pending" or of its lock file "<project>.lock", which the program
// keeps beside the project as it is open: the project is opened, its measurements deleted, and the
// program ended, and the copy is there as it was, byte for byte, and so is every file it names. The names
// the program makes are spelled exactly so: the same suffixes in other letter cases are other files,
// which it never touches either.
#include "MainSub.h"
#include "frmMeasure.h"
#include "globals.h"
#include "preserve_document.h"

#include "fake_ui.h"
#include "scratch_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

namespace murtesk::testing {
namespace {

namespace fs = std::filesystem;

using platform::MsgAnswer;
using platform::MsgIcon;

constexpr double kSecond = 1.0 / 86400.0;

std::string Bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

struct CopyName {
    const char* suffix;
    bool lockInTheWay;  // the copy has the lock file's name: the project opens without saving
};

void PrintTo(const CopyName& c, std::ostream* out) { *out << "p.qvd" << c.suffix; }

class ProjectCopyNames : public ::testing::TestWithParam<CopyName> {
protected:
    ProjectCopyNames() {
        fs::create_directories(root / "home");
        setenv("MURTESK_HOME", (root / "home").c_str(), 1);
        g_NewDocument = [] { return std::make_unique<PreserveDocument>(); };
        g_NewCalcScreen = {};
        g_Preserve.reset();
    }
    ~ProjectCopyNames() override {
        g_Preserve.reset();
        g_frmMeasure = nullptr;
        g_CommandLine.clear();
        unsetenv("MURTESK_HOME");
    }

    // The project "p.qvd" of two measurements, every file of which is there. The files it names.
    std::set<fs::path> MakeProject(const std::string& path) {
        PreserveDocument doc;
        doc.SetSaveFilePath(path);
        std::set<fs::path> named;
        for (int i = 1; i <= 2; ++i) {
            const std::string n = std::to_string(i);
            CMeasure& m = doc.Preserve().Measures.AddNew();
            m.StartTime = 45000.0 + i * kSecond;
            CChMeasure& ch = m.ChMeasures.AddNew();
            ch.ChMeasureCondition.oct1or3 = 1;
            ch.LevelData.SaveFileName = "m" + n + ".lvl";
            CBandLCalcInfo& band = ch.BandLCalcInfos.AddNew();
            band.AllLCalc.LxData.SaveFileName = "m" + n + "-all.ldt";
            band.LCalc.LxData.SaveFileName = "m" + n + ".ldt";
            for (const FileInFolder& file : m.Files(path)) {
                fs::create_directories(file.folder);
                std::ofstream(fs::path(file.folder) / file.name) << "m" << n;
                named.insert(fs::path(file.folder) / file.name);
            }
        }
        EXPECT_TRUE(doc.FileWrite(path));
        return named;
    }

    const test_support::ScratchFolder scratch_{"project-copy-names"};
    const fs::path root = fs::canonical(scratch_.path());
    platform::testing::FakeUi ui;
    ProgramForms forms;
};

TEST_P(ProjectCopyNames, ACopyUnderTheNameOfTheRecordOrTheLockStaysAsItWas) {
    const CopyName& c = GetParam();
    const std::string project = (root / "p.qvd").string();
    const std::set<fs::path> named = MakeProject(project);
    const fs::path copy = project + c.suffix;
    fs::copy_file(project, copy);
    const std::string copyBytes = Bytes(copy);

    g_CommandLine = {project};
    Main(ui, forms);
    ui.RunPendingActivations();
    ASSERT_FALSE(g_bStartSelect) << ::testing::PrintToString(ui.MessageTexts());
    EXPECT_EQ(g_PreserveDoc().SaveFilePath(), project);
    if (c.lockInTheWay) {
        // Nobody can be kept out, as when no lock file can be made: the project opens without saving,
        // and the words name the file in the way.
        EXPECT_EQ(ui.MessageTexts(),
                  std::vector<std::string>{
                      "このファイルは保存しないで開きます（変更は保存されません）．\r\n" + project +
                      "\r\n\r\nプロジェクトファイルがロックファイルの名前になっているので、ロックファイルを作れません．\r\n" +
                      copy.string() + "\r\nこのファイルの名前を変えてから開き直すと保存できます．"});
        EXPECT_TRUE(!ui.Messages().empty() && ui.Messages()[0].Icon == MsgIcon::Information);
        EXPECT_TRUE(g_bProjectReadOnly);
        EXPECT_FALSE(forms.measure->cmdDEL.Enabled);
    } else {
        EXPECT_TRUE(ui.Messages().empty()) << ::testing::PrintToString(ui.MessageTexts());
        EXPECT_FALSE(g_bProjectReadOnly);
        // Both measurements deleted and the project saved without them: the copy names all their files.
        for (platform::ListRow& row : forms.measure->ListView1.Rows) row.Checked = true;
        ui.AnswerNext(MsgAnswer::OK);
        forms.measure->cmdDEL_Click();
        PreserveDocument saved;
        ASSERT_TRUE(saved.FileRead(project));
        EXPECT_EQ(saved.MeasureCount(), 0);
    }
    EXPECT_TRUE(Bytes(copy) == copyBytes) << "after the open: " << Bytes(copy).size() << " bytes";

    ui.AnswerNext(MsgAnswer::Yes);
    forms.measure->mnuFileExit_Click();
    ASSERT_EQ(g_frmMeasure, nullptr) << ::testing::PrintToString(ui.MessageTexts());
    EXPECT_TRUE(Bytes(copy) == copyBytes) << "after the exit: " << Bytes(copy).size() << " bytes";
    for (const fs::path& file : named) EXPECT_TRUE(fs::is_regular_file(file)) << file;
    // The copy opens as the project it was.
    PreserveDocument reopened;
    ASSERT_TRUE(reopened.FileRead(copy.string()));
    EXPECT_EQ(reopened.MeasureCount(), 2);
}

INSTANTIATE_TEST_SUITE_P(Names, ProjectCopyNames,
                         ::testing::Values(CopyName{".pending", false}, CopyName{".lock", true},
                                           CopyName{".PENDING", false}, CopyName{".Pending", false},
                                           CopyName{".LOCK", false}, CopyName{".Lock", false}),
                         [](const ::testing::TestParamInfo<CopyName>& info) {
                             std::string name = info.param.suffix + 1;
                             return name;
                         });

}  // namespace
}  // namespace murtesk::testing
