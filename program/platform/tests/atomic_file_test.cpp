/*
 * Tests the platform layer's saving and folder rules. ReplaceFile and ReplaceFileByPath must put a
 * new file in place only when it was written whole, and leave just the target in its folder;
 * SyncToDisk must report whether each named file and the folder reached the disk. FailingFlushes
 * and FailingModes make chosen flushes and mode changes fail, a forked child with a file-size
 * limit makes real writes fail, and a named pipe takes part in the flush cases. Table tests check
 * how the program folder, the first project and the documents folder are chosen.
 */
#include "failing_flushes.h"
#include "failing_modes.h"
#include "named_pipe.h"
#include "platform/atomic_file.h"
#include "platform/program_folder.h"
#include "scratch_folder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace murtesk::platform {
namespace {

namespace fs = std::filesystem;

class ScratchFolder : public ::testing::Test {
protected:
    // Lifts any write limit a test set, so the limit cannot leak into the next test.
    void TearDown() override { SetWriteLimitForTests(-1); }
    std::string Path(const char* name) const { return (folder_ / name).string(); }
    static std::string Contents(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream out;
        out << in.rdbuf();
        return out.str();
    }
    static void Put(const std::string& path, const std::string& bytes) {
        std::ofstream(path, std::ios::binary) << bytes;
    }
    // A writer for ReplaceFile that succeeds just when the Write of all the bytes does.
    static auto Writing(std::string bytes) {
        return [bytes](BinaryFile& file) { return file.Write(bytes.data(), bytes.size()); };
    }
    std::size_t FilesInFolder() const {
        // Counts every entry, hidden temporary files and subfolders included, so 1 means only the
        // target is left.
        return static_cast<std::size_t>(std::distance(fs::directory_iterator(folder_), fs::directory_iterator()));
    }

    test_support::ScratchFolder scratch_{"atomic"};
    // Initialised after scratch_ because members are initialised in declaration order.
    fs::path folder_ = scratch_.path();
};

TEST_F(ScratchFolder, ReplacesTheOldFileWhole) {
    const std::string path = Path("project.qvd");
    Put(path, "old content");
    ASSERT_TRUE(ReplaceFile(path, Writing("new")));
    EXPECT_EQ(Contents(path), "new");
    EXPECT_EQ(FilesInFolder(), 1u);  // no temporary file left behind
    ASSERT_TRUE(ReplaceFile(Path("fresh.csv"), Writing("a,b\r\n")));
    EXPECT_EQ(Contents(Path("fresh.csv")), "a,b\r\n");
}

TEST_F(ScratchFolder, KeepsTheOldFileWhenAWriteFails) {
    const std::string path = Path("project.qvd");
    Put(path, "old content");
    // Writes past 10 bytes fail inside BinaryFile.
    SetWriteLimitForTests(10);
    EXPECT_FALSE(ReplaceFile(path, [](BinaryFile& file) {
        const std::string big(100000, 'x');
        file.Write(big.data(), big.size());
        return true;  // even a writer that ignores its own failure cannot commit a short file
    }));
    EXPECT_EQ(Contents(path), "old content");
    EXPECT_EQ(FilesInFolder(), 1u);
}

TEST_F(ScratchFolder, KeepsTheOldFileWhenTheWriterGivesUp) {
    const std::string path = Path("ranges.mrk");
    Put(path, "old");
    // The write itself succeeds, but the writer returns false.
    EXPECT_FALSE(ReplaceFile(path, [](BinaryFile& file) { return file.Write("partial", 7) && false; }));
    EXPECT_EQ(Contents(path), "old");
    EXPECT_EQ(FilesInFolder(), 1u);
}

// A writer that writes the file by its path (as a library does): replaced whole on success; on a
// failure its partial file goes and the old file stays.
TEST_F(ScratchFolder, AWriterByPathReplacesTheFileOnlyWhenItSucceeds) {
    const std::string path = Path("out.wav");
    Put(path, "old");
    EXPECT_FALSE(ReplaceFileByPath(path, [&](const std::string& temporary) {
        EXPECT_NE(temporary, path);
        Put(temporary, "part");
        return false;
    }));
    EXPECT_EQ(Contents(path), "old");
    EXPECT_EQ(FilesInFolder(), 1u);
    ASSERT_TRUE(ReplaceFileByPath(path, [](const std::string& temporary) {
        Put(temporary, "whole new");
        return true;
    }));
    EXPECT_EQ(Contents(path), "whole new");
    EXPECT_EQ(FilesInFolder(), 1u);
}

// What writers of a target that were killed left beside it goes with the next replacement of that target:
// their temporary files, and those a library wrote beside one of them. A live writer's stay, in this
// program or another (it holds the lock), and so do the temporary files of other targets.
TEST_F(ScratchFolder, AReplacementRemovesWhatKilledWritersOfItsTargetLeft) {
    const std::string path = Path("out.csv");
    // The dead temporary files: twelve lower-case hex digits after '.~', and a library's file that
    // carries its own '.~' suffix after such a name. None of them is locked.
    const std::vector<std::string> dead{"out.csv.~0123456789ab", "out.csv.~0123456789ab.~00000000000c",
                                        "out.csv.~ffffffffffff.~00000000000d"};
    // The kept files: the locked writer's file and the file beside it, another target's temporary
    // file, and names with too few digits or with upper-case hex.
    const std::vector<std::string> kept{"out.csv.~aaaaaaaaaaaa", "out.csv.~aaaaaaaaaaaa.~00000000000e",
                                        "other.csv.~0123456789ab", "out.csv.~0123456789", "out.csv.~0123456789AB"};
    for (const std::string& name : dead) Put(Path(name.c_str()), "part");
    for (const std::string& name : kept) Put(Path(name.c_str()), "part");
    // A flock held through another open file stands for a live writer, whose files must survive
    // the replacement.
    const int live = ::open(Path("out.csv.~aaaaaaaaaaaa").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(live, 0);
    ASSERT_EQ(::flock(live, LOCK_EX | LOCK_NB), 0);
    ASSERT_TRUE(ReplaceFile(path, Writing("new")));
    ::close(live);
    for (const std::string& name : dead) EXPECT_FALSE(fs::exists(folder_ / name)) << name;
    for (const std::string& name : kept) EXPECT_TRUE(fs::exists(folder_ / name)) << name;
    EXPECT_EQ(Contents(path), "new");
}

TEST_F(ScratchFolder, FailsWhenTheFolderIsMissingOrTheTargetIsAFolder) {
    // A missing parent folder fails the replacement without creating anything.
    EXPECT_FALSE(ReplaceFile(Path("missing/file.csv"), Writing("x")));
    fs::create_directories(folder_ / "taken" / "inside");
    // A folder as the target stays untouched with no temporary file beside it; FilesInFolder
    // counts 'taken' itself.
    EXPECT_FALSE(ReplaceFile(Path("taken"), Writing("x")));
    EXPECT_TRUE(fs::is_directory(folder_ / "taken" / "inside"));
    EXPECT_EQ(FilesInFolder(), 1u);
}

TEST_F(ScratchFolder, KeepsTheOldFileWhenTheFileSizeLimitIsReached) {
    // A real write failure from the operating system: a child process with a file-size limit. Without
    // the flush to the disk the failure must still be seen at the flush to the operating system.
    const std::string path = Path("project.qvd");
    Put(path, "old content");
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Ignoring SIGXFSZ makes writes past the limit fail with an error instead of killing the
        // child.
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{4096, 4096};
        setrlimit(RLIMIT_FSIZE, &limit);
        // Writes 1 MiB against a 4096-byte limit, once with each durability.
        const bool synced = ReplaceFile(path, Writing(std::string(1 << 20, 'x')), Durability::kSynced);
        const bool renamed = ReplaceFile(path, Writing(std::string(1 << 20, 'x')), Durability::kRenamed);
        // Exit status 0 means both replacements failed. _exit skips the atexit handlers and stdio
        // flushing inherited from the parent.
        _exit(synced || renamed ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the replacement reported success";
    EXPECT_EQ(Contents(path), "old content");
    EXPECT_EQ(FilesInFolder(), 1u);
}

TEST_F(ScratchFolder, KeepsTheModeOfTheReplacedFile) {
    const std::string path = Path("kept.csv");
    Put(path, "x");
    // Mode rw-r-----, so the test can see whether the replaced file kept the old mode.
    fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    ASSERT_TRUE(ReplaceFile(path, Writing("y")));
    EXPECT_EQ(fs::status(path).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

// The old file's mode is kept as far as the file system can: where it sets no modes the save goes on
// (the new file never more open than the old one), and any other failure to set the mode fails the
// save with the old file kept.
TEST_F(ScratchFolder, ASaveGoesOnWhereTheFileSystemSetsNoModes) {
    const std::string path = Path("kept.qvd");
    const fs::perms old = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read;
    struct Case {
        int error;
        bool saved;
    };
    // ENOSYS, EPERM and EOPNOTSUPP stand for a file system that keeps no modes, so the save goes
    // on; EIO must fail it.
    for (const Case c : {Case{ENOSYS, true}, Case{EPERM, true}, Case{EOPNOTSUPP, true}, Case{EIO, false}}) {
        Put(path, "old");
        fs::permissions(path, old);
        // Under(folder_) chooses every file in the scratch folder, so the new file's fchmod fails;
        // exactly one such call is expected per save.
        testing::FailingModes modes(testing::FailingFlushes::Under(folder_.string()), c.error);
        EXPECT_EQ(ReplaceFile(path, Writing("new")), c.saved) << std::strerror(c.error);
        EXPECT_EQ(modes.failed(), 1) << std::strerror(c.error);
        EXPECT_EQ(Contents(path), c.saved ? "new" : "old") << std::strerror(c.error);
        // Whatever the outcome, the file may have no permission bit that the old one lacked.
        EXPECT_EQ(fs::status(path).permissions() & fs::perms::all & ~old, fs::perms::none) << std::strerror(c.error);
        EXPECT_EQ(FilesInFolder(), 1u) << std::strerror(c.error);
    }
}

// What a flush of a save's own files must report: every file and the folder reached the disk, or not.
struct SyncCase {
    const char* name;
    const char* failing;  // the file (or "." for the folder) whose flush fails; none when empty
    const char* odd;      // a name of the list that is no file: "missing", "pipe" or "link"
    bool synced;
};

void PrintTo(const SyncCase& c, std::ostream* os) { *os << c.name; }

class SyncToDiskOutcome : public ::testing::TestWithParam<SyncCase> {
protected:
    test_support::ScratchFolder scratch_{"sync"};
};

TEST_P(SyncToDiskOutcome, SaysWhetherEveryFileAndTheFolderReachedTheDisk) {
    const SyncCase& c = GetParam();
    const fs::path folder = scratch_.path();
    std::vector<std::string> names{"a.ldt", "b.ldt"};
    // Each file holds its own name, so neither is empty.
    for (const std::string& name : names) std::ofstream(folder / name) << name;
    const std::string odd = c.odd;
    // The pipe and the link always exist in the folder; they are flushed only when odd names one
    // of them.
    testing::NamedPipe pipe((folder / "pipe").string());
    ASSERT_TRUE(pipe.made());
    fs::create_symlink(folder / "a.ldt", folder / "link");
    // The odd name goes between the two real files.
    if (!odd.empty()) names.insert(names.begin() + 1, odd);
    // '.' chooses the folder itself, whose flush SyncToDisk also makes.
    const std::string failing = std::string(c.failing) == "." ? folder.string() : (folder / c.failing).string();
    testing::FailingFlushes flushes([&](const std::string& path) {
        // Compared in canonical form, as PathOf names open files.
        return *c.failing != '\0' && path == fs::weakly_canonical(failing).string();
    });
    // Starts as the opposite of the expected result, so a call that never assigns cannot pass.
    bool synced = !c.synced;
    EXPECT_TRUE(testing::ReturnsWithoutAWriter({&pipe}, [&] { synced = SyncToDisk(folder.string(), names); }));
    EXPECT_EQ(synced, c.synced);
    // Exactly one flush fails when one is chosen; the odd names make SyncToDisk report failure
    // without any flush failing.
    EXPECT_EQ(flushes.failed(), *c.failing != '\0' ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, SyncToDiskOutcome,
                         ::testing::Values(SyncCase{"AllFlushed", "", "", true},
                                           SyncCase{"AFileFails", "b.ldt", "", false},
                                           SyncCase{"TheFolderFails", ".", "", false},
                                           SyncCase{"AFileIsMissing", "", "missing", false},
                                           SyncCase{"AFileIsANamedPipe", "", "pipe", false},
                                           SyncCase{"AFileIsALink", "", "link", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// A recalculation of every measurement flushes thousands of histograms in one save, more than the
// descriptors a desktop session allows a process (1024 by default).
TEST_F(ScratchFolder, FlushesMoreFilesThanTheProcessMayHaveOpen) {
    std::vector<std::string> names;
    // 300 files under a 200-descriptor limit: SyncToDisk must not keep every file open at once.
    for (int i = 0; i < 300; ++i) {
        names.push_back(std::to_string(i) + ".ldt");
        Put(Path(names.back().c_str()), names.back());
    }
    rlimit saved {};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
    rlimit low = saved;
    low.rlim_cur = 200;
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &low), 0);
    const bool synced = SyncToDisk(folder_.string(), names);
    // The limit is restored before the result is checked, so a failed check does not leave it low
    // for later tests.
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &saved), 0);
    EXPECT_TRUE(synced);
}

// A replacement whose folder cannot be flushed after the rename may not survive a power loss: it fails,
// while its file has the target's name.
TEST_F(ScratchFolder, AReplacementWhoseFolderCannotBeFlushedFails) {
    const std::string path = Path("project.qvd");
    Put(path, "old");
    {
        // Only the folder's flush fails, so the file's own flush passes and the folder flush after
        // the rename is the failing one.
        testing::FailingFlushes flushes([&](const std::string& flushed) { return flushed == fs::canonical(folder_); });
        EXPECT_FALSE(ReplaceFile(path, Writing("new")));
        EXPECT_EQ(flushes.failed(), 1);
        // With kRenamed, the same failing folder flush does not fail the replacement.
        EXPECT_TRUE(ReplaceFile(path, Writing("newer"), Durability::kRenamed));
    }
    EXPECT_EQ(Contents(path), "newer");
    EXPECT_EQ(FilesInFolder(), 1u);
}

TEST(ProgramFolder, ComesFromTheEnvironmentElseTheExecutable) {
    const std::string executable = ExecutableFolder();
    EXPECT_TRUE(fs::exists(fs::path(executable) / "platform_text_tests"));
    // The trailing slash is dropped and the space is kept.
    setenv("MURTESK_HOME", "/tmp/murtesk home/", 1);
    EXPECT_EQ(ProgramFolder(), "/tmp/murtesk home");
    EXPECT_EQ(ProgramFilePath("Temp.tmp"), "/tmp/murtesk home/Temp.tmp");
    // An empty variable counts as unset.
    setenv("MURTESK_HOME", "", 1);
    EXPECT_EQ(ProgramFolder(), executable);
    unsetenv("MURTESK_HOME");
    EXPECT_EQ(ProgramFolder(), executable);
    EXPECT_EQ(ExecutableFolder(), executable);  // never from the environment
}

struct FolderCase {
    const char* name;
    ProgramFolderInputs inputs;
    const char* folder;
};

void PrintTo(const FolderCase& c, std::ostream* os) { *os << c.name; }

class ProgramFolderRule : public ::testing::TestWithParam<FolderCase> {};

TEST_P(ProgramFolderRule, ChoosesWhereTheUsersFilesLive) {
    // Each row gives the inputs in ProgramFolderInputs order and the folder expected from them.
    EXPECT_EQ(ChooseProgramFolder(GetParam().inputs), GetParam().folder);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ProgramFolderRule,
    ::testing::Values(FolderCase{"HomeVariableWinsOverAll",
                                 {"/data/m/", "/x", "/home/u", "/opt/p/bin", true, false, "/home/u/Docs"},
                                 "/data/m"},
                      FolderCase{"BuildTreeWritable",
                                 {"", "/x", "/home/u", "/src/build/bin", false, true, "/home/u/Docs"},
                                 "/src/build/bin"},
                      FolderCase{"CopyNotWritable",
                                 {"", "", "/home/u", "/media/cd", false, false, "/home/u/Docs"},
                                 "/home/u/.local/share/murtesk"},
                      FolderCase{"InstalledEvenWhenWritable",
                                 {"", "", "/home/u/", "/usr/bin", true, true, "/home/u/Docs"},
                                 "/home/u/.local/share/murtesk"},
                      FolderCase{"InstalledWithDataHome",
                                 {"", "/home/u/data/", "/home/u", "/usr/bin", true, false, "/home/u/Docs"},
                                 "/home/u/data/murtesk"},
                      FolderCase{"RelativeDataHomeIgnored",
                                 {"", "data", "/home/u", "/usr/bin", true, false, "/home/u/Docs"},
                                 "/home/u/.local/share/murtesk"},
                      FolderCase{"NoHomeAtAll", {"", "", "", "/usr/bin", true, false, ""}, "/usr/bin"}),
    [](const auto& info) { return std::string(info.param.name); });

// The first project proposed: visible, in a folder of its own, only for an installed program.
class DefaultProjectRule : public ::testing::TestWithParam<FolderCase> {};

TEST_P(DefaultProjectRule, ProposesTheFirstProjectWhereTheUserFindsIt) {
    EXPECT_EQ(ChooseDefaultProject(GetParam().inputs), GetParam().folder);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DefaultProjectRule,
    ::testing::Values(
        FolderCase{"Installed",
                   {"", "", "/home/u", "/usr/bin", true, false, "/home/u/文書"},
                   "/home/u/文書/Murtesk/DefaultQVD.qvd"},
        FolderCase{"InstalledWithHomeVariable",
                   {"/data/m/", "", "/home/u", "/usr/bin", true, false, "/home/u/Docs"},
                   "/data/m/DefaultQVD.qvd"},
        FolderCase{"BuildTree",
                   {"", "", "/home/u", "/src/build/bin", false, true, "/home/u/Docs"},
                   "/src/build/bin/DefaultQVD.qvd"},
        FolderCase{"CopyNotWritable",
                   {"", "", "/home/u", "/media/cd", false, false, "/home/u/Docs"},
                   "/home/u/.local/share/murtesk/DefaultQVD.qvd"},
        FolderCase{"InstalledWithoutHome", {"", "", "", "/usr/bin", true, false, ""}, "/usr/bin/DefaultQVD.qvd"}),
    [](const auto& info) { return std::string(info.param.name); });

struct UserDirsCase {
    const char* name;
    const char* text;
    const char* documents;
};

void PrintTo(const UserDirsCase& c, std::ostream* os) { *os << c.name; }

class DocumentsFolderLine : public ::testing::TestWithParam<UserDirsCase> {};

TEST_P(DocumentsFolderLine, ReadsWhatTheUserDirsFileNames) {
    // Reads XDG_DOCUMENTS_DIR from user-dirs text. $HOME is expanded, a trailing slash is dropped,
    // escaped quotes are unescaped and the last assignment wins. A relative value, a commented-out
    // line, a similar-named variable or empty text all give the home passed in. An unquoted value
    // keeps its '#' but loses what follows the space.
    EXPECT_EQ(DocumentsFolderIn(GetParam().text, "/home/u"), GetParam().documents);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DocumentsFolderLine,
    ::testing::Values(
        UserDirsCase{"UnderHome",
                     "# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
                     "XDG_DOCUMENTS_DIR=\"$HOME/ドキュメント\"\n",
                     "/home/u/ドキュメント"},
        UserDirsCase{"Absolute", "XDG_DOCUMENTS_DIR=\"/data/docs/\"\n", "/data/docs"},
        UserDirsCase{"SpacesAndEscapes", "  XDG_DOCUMENTS_DIR=\"$HOME/My \\\"Docs\\\"\"\r\n", "/home/u/My \"Docs\""},
        UserDirsCase{"TheHomeItself", "XDG_DOCUMENTS_DIR=\"$HOME/\"", "/home/u"},
        UserDirsCase{"LastLineCounts", "XDG_DOCUMENTS_DIR=\"$HOME/a\"\nXDG_DOCUMENTS_DIR=\"$HOME/b\"\n", "/home/u/b"},
        UserDirsCase{"Relative", "XDG_DOCUMENTS_DIR=\"docs\"\n", "/home/u"},
        UserDirsCase{"OtherVariable", "XDG_DOCUMENTS_DIRS=\"/x\"\nMY_XDG_DOCUMENTS_DIR=\"/y\"\n", "/home/u"},
        UserDirsCase{"CommentedOut", "# XDG_DOCUMENTS_DIR=\"/x\"\n", "/home/u"},
        UserDirsCase{"CommentAfterTheValue", "XDG_DOCUMENTS_DIR=$HOME/a#b # not this\n", "/home/u/a#b"},
        UserDirsCase{"NoFile", "", "/home/u"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace murtesk::platform
