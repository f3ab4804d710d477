// Which histograms the project files of a folder name, against a plain search of their bytes.
#include "model/folder_projects.h"
#include "model/preserve.h"
#include "scratch_folder.h"

#include <gtest/gtest.h>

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
    const auto open = platform::IdentityOf((scratch / "open.qvd").string());
    EXPECT_EQ(projects.Named(scratch.path().string(), candidates, open, {"known.ldt"}), expected);
    // Read again once changed; the open project unread while it is the file the caller knows.
    std::ofstream(scratch / "a.qvd", std::ios::binary | std::ios::trunc) << bytes.substr(0, 11);
    candidates.insert("known.ldt");
    EXPECT_EQ(projects.Named(scratch.path().string(), candidates, open, {"known.ldt"}), std::set<std::string>{"known.ldt"});
    EXPECT_EQ(projects.Named(scratch.path().string(), candidates, std::nullopt, {}), expected);
}

}  // namespace
}  // namespace murtesk
