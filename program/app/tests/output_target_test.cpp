// Where an output may go beside other projects: a project file another copy of the program holds, and
// any project's lock file or leftover record, are refused; another project file is asked about in
// words that say so; any other file is the dialog's own business.
#include "globals.h"
#include "model/shared_procedures.h"
#include "output_target.h"
#include "platform/project_lock.h"
#include "preserve_document.h"
#include "fat_mount.h"
#include "scratch_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace murtesk {
namespace {

namespace fs = std::filesystem;

void WriteText(const fs::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

// Former bug: an output chosen over another project's file replaced it after the dialog's generic
// question; a project held by a running copy was lost when that copy ended without saving.
TEST(OutputTarget, OtherProjectsFilesAreRefusedOrAskedAbout) {
    const test_support::ScratchFolder folder("outputs");
    g_Preserve.reset();  // no project open here: only the other projects count
    for (const char* name : {"held.qvd", "free.qvd"}) {
        PreserveDocument project;
        project.SetSaveFilePath(folder.file(name));
        ASSERT_TRUE(project.FileWrite(folder.file(name)));
    }
    // A running copy holds held.qvd (a lock is the holder's whatever the process).
    const platform::ProjectLock running(folder.file("held.qvd"));
    ASSERT_TRUE(running.Held());
    fs::create_hard_link(folder / "held.qvd", folder / "alias.csv");
    // What a killed copy left beside free.qvd, and files beside one that is no project.
    WriteText(folder / "free.qvd.lock", "pid 1\nhost elsewhere\n");
    WriteText(folder / "free.qvd.pending", "");
    WriteText(folder / "notes.txt", "Murtesk\n");
    WriteText(folder / "notes.txt.lock", "");
    WriteText(folder / "notes.txt.pending", "");

    const std::string again = "\r\n別のファイル名を指定して下さい．";
    const std::string held = "\r\n別のMurteskが開いているプロジェクトファイルには出力できません．" + again;
    const std::string lock = "\r\nプロジェクトのロックファイルには出力できません．" + again;
    const std::string record = "\r\nプロジェクトの控えファイル（.pending）には出力できません．" + again;
    const std::string asked =
        "\r\nこのファイルはMurteskのプロジェクトファイルです．\r\n"
        "置き換えると、このプロジェクトは開けなくなります．\r\n\r\n置き換えますか？";
    struct Case {
        const char* name;
        std::string refusal;
        std::string question;
    };
    const Case cases[] = {
        {"held.qvd", "held.qvd" + held, ""},
        {"alias.csv", "alias.csv" + held, ""},  // another name of the held file
        {"held.qvd.lock", "held.qvd.lock" + lock, ""},
        {"free.qvd.lock", "free.qvd.lock" + lock, ""},
        {"free.qvd.pending", "free.qvd.pending" + record, ""},
        {"free.qvd.LOCK", "free.qvd.LOCK" + lock, ""},  // any letter case of the suffix
        {"free.qvd.Pending", "free.qvd.Pending" + record, ""},
        {"HELD.QVD", "", ""},  // where letter cases are told apart, no file of that name
        {"free.qvd", "", "free.qvd" + asked},
        {"notes.txt", "", ""},
        {"notes.txt.lock", "", ""},
        {"notes.txt.pending", "", ""},
        {"new.csv", "", ""},
    };
    platform::FileDialogRequest request;
    RefuseProjectFiles(request);
    ASSERT_TRUE(request.Refusal && request.OverwriteQuestion);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = folder.file(c.name);
        const std::string refusal = request.Refusal(path);
        EXPECT_EQ(refusal, c.refusal);
        if (refusal.empty()) {
            EXPECT_EQ(request.OverwriteQuestion(path), c.question);
        }
    }
    // The mark ranges' outputs: a name formed from the chosen one is refused and asked about the same way.
    const MadeNames made = [&](const std::string&) { return std::vector<std::string>{folder.file("free.qvd")}; };
    EXPECT_EQ(OutputQuestion(folder.file("new.wav"), made), "free.qvd" + asked);
    EXPECT_EQ(OutputRefusal(folder.file("new.wav"),
                            [&](const std::string&) { return std::vector<std::string>{folder.file("held.qvd")}; }),
              "held.qvd" + held);
    // Looking left the files as they were: the stale lock file is neither taken nor removed.
    EXPECT_FALSE(fs::exists(folder / "free.qvd.lock.lock"));
    EXPECT_FALSE(fs::exists(folder / "new.csv.lock"));
    EXPECT_EQ(fs::file_size(folder / "free.qvd.lock"), 21u);
}

// Former bug: on a FAT file system served through FUSE, which finds a name in any letter case and gives
// each spelling an inode of its own, "A.QVD" was asked about as a free project while another copy held
// "a.qvd", and "A.QVD.LOCK" got only the dialog's own question. The open project's files and another
// copy's are refused in any letter case of their names and folders.
TEST(OutputTarget, ProjectsFilesInAnyLetterCaseOnAFatFileSystem) {
    const test_support::ScratchFolder scratch("outputs");
    const test_support::FatMount fat(scratch);
    if (!fat.mounted()) GTEST_SKIP() << "no FAT file system can be mounted here: " << fat.why();
    fs::create_directories(fat.path() / "Data" / "LCalc");
    for (const char* name : {"a.qvd", "b.qvd"}) {
        PreserveDocument project;
        project.SetSaveFilePath(fat.file(std::string("Data/") + name));
        ASSERT_TRUE(project.FileWrite(fat.file(std::string("Data/") + name)));
    }
    WriteText(fat.path() / "Data" / "b.qvd.pending", "");  // its holder's record
    // Another copy holds a.qvd; b.qvd is open here.
    const platform::ProjectLock other(fat.file("Data/a.qvd"));
    const platform::ProjectLock own(fat.file("Data/b.qvd"));
    ASSERT_TRUE(other.Held() && own.Held());
    g_Preserve = std::make_unique<PreserveDocument>();
    struct Reset {
        ~Reset() { g_Preserve.reset(); }
    } reset;
    g_Preserve->SetSaveFilePath(fat.file("Data/b.qvd"));

    const std::string again = "\r\n別のファイル名を指定して下さい．";
    const struct {
        const char* name;
        std::string refusal;
    } cases[] = {
        {"Data/A.QVD", "\r\n別のMurteskが開いているプロジェクトファイルには出力できません．" + again},
        {"DATA/a.Qvd", "\r\n別のMurteskが開いているプロジェクトファイルには出力できません．" + again},
        {"Data/A.QVD.LOCK", "\r\nプロジェクトのロックファイルには出力できません．" + again},
        {"Data/A.QVD.PENDING", "\r\nプロジェクトの控えファイル（.pending）には出力できません．" + again},
        {"data/B.QVD", "\r\n開いているプロジェクトファイルには出力できません．" + again},
        {"Data/B.qvd.Lock", "\r\n開いているプロジェクトのロックファイルには出力できません．" + again},
        {"DATA/b.qvd.PENDING", "\r\n開いているプロジェクトの控えファイル（.pending）には出力できません．" + again},
        {"data/lcalc/X.CSV",
         "\r\n開いているプロジェクトのＬ値計算データ保存フォルダには出力できません．\r\n別のフォルダを指定して下さい．"},
        {"DATA/new.csv", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = fat.file(c.name);
        EXPECT_EQ(OutputRefusal(path, {}), c.refusal.empty() ? "" : GetFileName(path) + c.refusal);
    }
}

}  // namespace
}  // namespace murtesk
