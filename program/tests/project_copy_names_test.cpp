// A copy of a project that a user put (with cp, in a terminal or a file manager) under the name of the
// project's leftover record "<project>.pending" or of its lock file "<project>.lock", which the program
// keeps beside the project as it is open: the project is opened, its measurements deleted, and the
// program ended, and the copy is there as it was, byte for byte, and so is every file it names. The names
// the program makes are spelled exactly so: the same suffixes in other letter cases are other files,
// which it never touches either.
#include "frmMeasure.h"
#include "project_run.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace murtesk::testing {
namespace {

namespace fs = std::filesystem;

using platform::MsgAnswer;
using platform::MsgIcon;

struct CopyName {
    const char* suffix;
    bool lockInTheWay;  // the copy has the lock file's name: the project opens without saving
};

void PrintTo(const CopyName& c, std::ostream* out) { *out << "p.qvd" << c.suffix; }

class ProjectCopyNames : public ProjectRun<CopyName> {
protected:
    ProjectCopyNames() : ProjectRun("project-copy-names") {}

    // The project "p.qvd" of two measurements, every file of which is there. The files it names.
    std::set<fs::path> MakeProject(const std::string& path) {
        PreserveDocument doc;
        doc.SetSaveFilePath(path);
        std::set<fs::path> named;
        for (int i = 1; i <= 2; ++i) {
            for (const fs::path& file : AddMeasureWithFiles(doc, i, path)) named.insert(file);
        }
        EXPECT_TRUE(doc.FileWrite(path));
        return named;
    }
};

TEST_P(ProjectCopyNames, ACopyUnderTheNameOfTheRecordOrTheLockStaysAsItWas) {
    const CopyName& c = GetParam();
    const std::string project = (root / "p.qvd").string();
    const std::set<fs::path> named = MakeProject(project);
    const fs::path copy = project + c.suffix;
    fs::copy_file(project, copy);
    const std::string copyBytes = FileBytes(copy);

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
    EXPECT_TRUE(FileBytes(copy) == copyBytes) << "after the open: " << FileBytes(copy).size() << " bytes";

    ui.AnswerNext(MsgAnswer::Yes);
    forms.measure->mnuFileExit_Click();
    ASSERT_EQ(g_frmMeasure, nullptr) << ::testing::PrintToString(ui.MessageTexts());
    EXPECT_TRUE(FileBytes(copy) == copyBytes) << "after the exit: " << FileBytes(copy).size() << " bytes";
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
