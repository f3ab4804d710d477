// One project, however its path is spelled: given on the command line, dropped, or chosen in the open
// dialog as a bare name in its folder, relative, with doubled separators, "." or "..", or through a link
// to a folder elsewhere, the project opens under its one whole path, is locked there, and a deletion of
// measurements keeps exactly what a copy of the project beside it still names.
#include "frmFirstSelect.h"
#include "frmMeasure.h"
#include "platform/project_lock.h"
#include "project_run.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace murtesk::testing {
namespace {

namespace fs = std::filesystem;

struct Spelling {
    const char* name;
    const char* workingFolder;  // relative to the scratch folder
    const char* given;          // "{}" stands for the scratch folder
    const char* projectFolder;  // where the project the spelling leads to lies, relative to the scratch folder
};

void PrintTo(const Spelling& s, std::ostream* out) { *out << s.given << " in " << s.workingFolder; }

enum class Entry { kCommandLine, kDrop, kOpenDialog };

std::string NameOf(const ::testing::TestParamInfo<std::tuple<Spelling, Entry>>& info) {
    static const char* const kEntries[] = {"CommandLine", "Drop", "OpenDialog"};
    return std::string(std::get<0>(info.param).name) + kEntries[static_cast<int>(std::get<1>(info.param))];
}

// The files under `root`, by their paths relative to it.
std::set<std::string> FilesUnder(const fs::path& root) {
    std::set<std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        if (!entry.is_directory()) files.insert(fs::relative(entry.path(), root).string());
    }
    return files;
}

class ProjectSpellings : public ProjectRun<std::tuple<Spelling, Entry>> {
protected:
    ProjectSpellings() : ProjectRun("project-paths") {
        // Folders to go up from, and a link from the project's folder to a folder elsewhere.
        for (const char* folder : {"d/sub", "e/x"}) fs::create_directories(root / folder);
        fs::create_directory_symlink("../e/x", root / "d" / "lx");
    }
    ~ProjectSpellings() override {
        EXPECT_EQ(::chdir(working_.c_str()), 0);
    }

    // A project "p.qvd" in `folder` of two measurements, every file of which is there, and beside it a
    // copy made before measurement 2 was added, "p-before.qvd". The files only measurement 2 has.
    std::set<std::string> MakeProject(const fs::path& folder) {
        const std::string path = (folder / "p.qvd").string();
        PreserveDocument doc;
        doc.SetSaveFilePath(path);
        std::vector<std::set<std::string>> files(2);
        for (int i = 1; i <= 2; ++i) {
            for (const fs::path& file : AddMeasureWithFiles(doc, i, path)) {
                files[i - 1].insert(fs::relative(file, root).string());
            }
            if (i == 1) {
                EXPECT_TRUE(doc.FileWrite((folder / "p-before.qvd").string()));
            }
        }
        EXPECT_TRUE(doc.FileWrite(path));
        std::set<std::string> only;
        for (const std::string& file : files[1]) {
            if (!files[0].contains(file)) only.insert(file);
        }
        EXPECT_FALSE(only.empty());
        return only;
    }

    const fs::path working_ = fs::current_path();
};

TEST_P(ProjectSpellings, EverySpellingOpensLocksSavesAndDeletesAsThePlainPath) {
    const auto& [s, entry] = GetParam();
    const fs::path folder = root / s.projectFolder;
    const std::string plain = (folder / "p.qvd").string();
    const std::set<std::string> onlySecond = MakeProject(folder);
    const std::string copy = (folder / "p-before.qvd").string();
    const std::string copyBytes = FileBytes(copy);

    std::string given = s.given;
    if (const std::size_t at = given.find("{}"); at != std::string::npos) given.replace(at, 2, root.string());
    ASSERT_EQ(::chdir((root / s.workingFolder).c_str()), 0);
    if (entry == Entry::kCommandLine) {
        g_CommandLine = {given};
    } else {
        g_CommandLine.clear();
        ui.OnModal("frmFirstSelect", [&](platform::Form& f) {
            if (entry == Entry::kOpenDialog) {
                ui.ChooseNext(given);
                static_cast<frmFirstSelect&>(f).cmdOpen_Click();
            } else {
                f.Ui().Unload(f, platform::UnloadMode::FormControlMenu);
            }
        });
    }
    Main(ui, forms);
    ui.RunPendingActivations();
    if (entry == Entry::kDrop) forms.measure->txtSavePath_Drop({{given}, std::nullopt});

    // Opened under its one path, and locked there.
    ASSERT_FALSE(g_bStartSelect) << ::testing::PrintToString(ui.MessageTexts());
    EXPECT_TRUE(ui.Messages().empty()) << ::testing::PrintToString(ui.MessageTexts());
    EXPECT_EQ(g_PreserveDoc().SaveFilePath(), plain);
    EXPECT_EQ(forms.measure->txtSavePath.Text, plain);
    EXPECT_EQ(platform::ProjectLock(plain).state(), platform::ProjectLock::State::kTaken);
    EXPECT_TRUE(fs::is_regular_file(plain + ".lock"));

    // Both measurements deleted: the project file is saved without them, and of their files only those
    // the copy does not name go.
    const std::set<std::string> before = FilesUnder(root);
    for (platform::ListRow& row : forms.measure->ListView1.Rows) row.Checked = true;
    ui.AnswerNext(platform::MsgAnswer::OK);
    forms.measure->cmdDEL_Click();
    std::set<std::string> expected;
    for (const std::string& file : before) {
        if (!onlySecond.contains(file)) expected.insert(file);
    }
    EXPECT_EQ(FilesUnder(root), expected);
    PreserveDocument saved;
    ASSERT_TRUE(saved.FileRead(plain));
    EXPECT_EQ(saved.MeasureCount(), 0);
    EXPECT_EQ(FileBytes(copy), copyBytes);
}

INSTANTIATE_TEST_SUITE_P(
    Spellings, ProjectSpellings,
    ::testing::Combine(::testing::Values(Spelling{"Plain", "", "{}/d/p.qvd", "d"},
                                         Spelling{"BareNameInItsFolder", "d", "p.qvd", "d"},
                                         Spelling{"DotSlash", "d", "./p.qvd", "d"},
                                         Spelling{"UpFromASubfolder", "d/sub", "../p.qvd", "d"},
                                         Spelling{"DoubledSeparator", "", "{}/d//p.qvd", "d"},
                                         Spelling{"DotInside", "", "{}/d/./p.qvd", "d"},
                                         Spelling{"DownAndUpAgain", "", "{}//d/sub/..//p.qvd", "d"},
                                         // ".." after a link goes up from where the link leads, as the system goes.
                                         Spelling{"UpFromALinkedFolder", "", "{}/d/lx/../p.qvd", "e"},
                                         Spelling{"UpFromALinkedWorkingFolder", "d/lx", "../p.qvd", "e"}),
                       ::testing::Values(Entry::kCommandLine, Entry::kDrop, Entry::kOpenDialog)),
    NameOf);

}  // namespace
}  // namespace murtesk::testing
