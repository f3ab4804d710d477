// Which histograms the project files of a folder name, against a plain search of their bytes.
#include "model/folder_projects.h"
#include "model/preserve.h"
#include "scratch_folder.h"

#include <gtest/gtest.h>
#include <sys/fsuid.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace murtesk {
namespace {

namespace fs = std::filesystem;

// Names are looked for in pieces of a mebibyte that overlap: a file of several pieces with names laid
// across their edges, among bytes that look like names, finds exactly the names a search of its whole
// bytes finds. A file that does not begin as a project file names nothing; the open project's file is
// taken as naming what the caller knows, unread; a file that changed is read again.
TEST(FolderProjects, FindsWhatASearchOfTheWholeFileFinds) {
    test_support::ScratchFolder scratch{"folder-projects"};
    std::mt19937 random(7);
    const std::string alphabet = "0123456789-_.abcXYZ\x07 /\\";
    std::string bytes("\x07\0\0\0Murtesk", 11);
    ASSERT_TRUE(IsProjectFileStart(bytes));
    while (bytes.size() < (3u << 20)) bytes += alphabet[random() % alphabet.size()];
    std::set<std::string> candidates;
    for (int i = 0; i < 400; ++i) {
        std::string name = std::to_string(random() % 1000) + "-" + std::to_string(i) + "_" + (i % 3 ? "x" : "") + ".ldt";
        candidates.insert(name);
        if (i % 2 == 0) continue;  // half of them nowhere
        // Across the edges of the pieces, and anywhere.
        const std::size_t piece = std::size_t{1} << 20;
        const std::size_t at = i < 60 ? (1 + i % 2) * piece - name.size() / 2 - i % 5 : 11 + random() % (bytes.size() - 300);
        bytes.replace(at, name.size(), name);
    }
    for (const std::string name : {"1.ldt", "x.ldt", "5-1_.ldt"}) candidates.insert(name);  // inside longer ones
    std::ofstream(scratch / "a.qvd", std::ios::binary) << bytes;
    std::ofstream(scratch / "notes.txt", std::ios::binary) << bytes.substr(11);
    std::ofstream(scratch / "open.qvd", std::ios::binary) << bytes;

    std::set<std::string> expected;
    for (const std::string& name : candidates) {
        if (bytes.find(name) != std::string::npos) expected.insert(name);
    }
    ASSERT_GT(expected.size(), 150u);
    ASSERT_LT(expected.size(), candidates.size());
    FolderProjects projects;
    const FolderProjects::Known open{*platform::IdentityOf((scratch / "open.qvd").string()), {"known.ldt"}};
    EXPECT_EQ(projects.Named(scratch.path().string(), candidates, open).named, expected);
    // Read again once changed; the open project unread while it is the file the caller knows.
    std::ofstream(scratch / "a.qvd", std::ios::binary | std::ios::trunc) << bytes.substr(0, 11);
    candidates.insert("known.ldt");
    EXPECT_EQ(projects.Named(scratch.path().string(), candidates, open).named, std::set<std::string>{"known.ldt"});
    EXPECT_EQ(projects.Named(scratch.path().string(), candidates, std::nullopt).named, expected);
}

// Bytes this process has read through read calls so far.
std::uint64_t BytesRead() {
    std::ifstream in("/proc/self/io");
    std::string key;
    std::uint64_t value = 0;
    while (in >> key >> value) {
        if (key == "rchar:") return value;
    }
    ADD_FAILURE() << "no rchar in /proc/self/io";
    return 0;
}

// Former bugs: a save read a mebibyte of every recording beside the project (and the system as much again
// ahead) before it asked whether the file began as a project file; a file of the folder that could not be read
// (another user's) made every name named, and so did the project file a save had just replaced, kept in the
// folder under a hidden name while held open: what was let go was then forgotten and stayed for ever. A file
// is judged by its first bytes; what only a file that cannot be read or the replaced file may name is in
// doubt, neither named nor free.
TEST(FolderProjects, RecordingsAreJudgedByTheirStartAndWhatCannotBeToldIsInDoubt) {
    test_support::ScratchFolder scratch{"folder-doubt"};
    fs::permissions(scratch.path(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                        fs::perms::others_read | fs::perms::others_exec);
    const std::string header("\x07\0\0\0Murtesk", 11);
    std::ofstream(scratch / "a.qvd", std::ios::binary) << header << " a1.ldt ";
    std::ofstream(scratch / ".fuse_hidden0000000100000002", std::ios::binary) << header << " r1.ldt ";
    std::mt19937 random(3);
    std::string recording(4 << 20, '\0');
    for (char& c : recording) c = static_cast<char>(random());
    for (int i = 0; i < 6; ++i)
        std::ofstream(scratch / ("rec-" + std::to_string(i) + ".wav"), std::ios::binary) << recording;
    const std::set<std::string> candidates{"a1.ldt", "r1.ldt", "free.ldt"};
    const std::set<platform::FileIdentity> replaced{
        *platform::IdentityOf(scratch.file(".fuse_hidden0000000100000002"))};

    FolderProjects projects;
    const std::uint64_t before = BytesRead();
    FolderProjects::Naming naming = projects.Named(scratch.path().string(), candidates, std::nullopt, replaced);
    // The project files whole, a few bytes of each recording: far below one recording's size.
    EXPECT_LT(BytesRead() - before, 64u << 10);
    EXPECT_EQ(naming.named, std::set<std::string>{"a1.ldt"});
    EXPECT_EQ(naming.doubtful, std::set<std::string>{"r1.ldt"});

    // A colleague's private file: it may be a project naming any of them.
    std::ofstream(scratch / "private.bin", std::ios::binary) << "not for others";
    fs::permissions(scratch / "private.bin", fs::perms::owner_read | fs::perms::owner_write);
    // A test run as root gives up its right to read every file for the call, as another user.
    const int ownFsuid = ::geteuid() == 0 ? ::setfsuid(65534) : -1;
    naming = projects.Named(scratch.path().string(), candidates, std::nullopt, replaced);
    if (ownFsuid >= 0) ::setfsuid(static_cast<uid_t>(ownFsuid));
    EXPECT_EQ(naming.named, std::set<std::string>{"a1.ldt"});
    EXPECT_EQ(naming.doubtful, (std::set<std::string>{"r1.ldt", "free.ldt"}));

    fs::remove(scratch / "private.bin");
    naming = projects.Named(scratch.path().string(), candidates, std::nullopt);
    EXPECT_EQ(naming.named, (std::set<std::string>{"a1.ldt", "r1.ldt"}));
    EXPECT_TRUE(naming.doubtful.empty());
}

}  // namespace
}  // namespace murtesk
