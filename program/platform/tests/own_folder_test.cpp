// The folder a run keeps outside every project: made with a name of its own, removed with all it
// holds when it goes, and removed by a later run when the run that made it was killed, never while
// its run lives and never when it is anything but such a folder.
#include "platform/own_folder.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "scratch_folder.h"

namespace murtesk::platform {
namespace {

namespace fs = std::filesystem;

TEST(OwnFolder, GoesWithItsRunAndWhatKilledRunsLeftGoesWithTheNext) {
    test_support::ScratchFolder scratch("own");
    const fs::path parent = scratch.path();
    // What a killed run leaves: a folder it made, with a file in it (made by a child that ends
    // without letting go of anything).
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
        const std::unique_ptr<OwnFolder> made = OwnFolder::Make(parent.string());
        if (!made) ::_exit(2);
        std::ofstream(fs::path(made->path()) / "a.ldt") << "counts";
        ::_exit(0);  // no destructor runs, as after kill -9
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    std::vector<fs::path> left;
    for (const auto& entry : fs::directory_iterator(parent)) left.push_back(entry.path());
    ASSERT_EQ(left.size(), 1u);
    EXPECT_TRUE(left[0].filename().string().starts_with("murtesk-copy-"));
    // What is no folder of a run stays: a link of that name to a folder, and a folder of another name.
    fs::create_directory(parent / "target");
    std::ofstream(parent / "target" / "keep") << "keep";
    fs::create_directory_symlink(parent / "target", parent / "murtesk-copy-link");
    fs::create_directory(parent / "murtesk-other");

    std::unique_ptr<OwnFolder> first = OwnFolder::Make(parent.string());
    ASSERT_NE(first, nullptr);
    EXPECT_FALSE(fs::exists(left[0]));
    EXPECT_TRUE(fs::exists(parent / "target" / "keep"));
    EXPECT_TRUE(fs::is_symlink(parent / "murtesk-copy-link"));
    EXPECT_TRUE(fs::is_directory(parent / "murtesk-other"));
    EXPECT_EQ(fs::path(first->path()).parent_path(), parent);
    EXPECT_EQ(fs::status(first->path()).permissions() & fs::perms::all, fs::perms::owner_all);

    // A running program's folder stays when another run makes its own; each goes with its object.
    std::ofstream(fs::path(first->path()) / "b.ldt") << "counts";
    std::unique_ptr<OwnFolder> second = OwnFolder::Make(parent.string());
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second->path(), first->path());
    EXPECT_TRUE(fs::exists(fs::path(first->path()) / "b.ldt"));
    const std::string firstPath = first->path();
    first.reset();
    EXPECT_FALSE(fs::exists(firstPath));
    EXPECT_TRUE(fs::exists(second->path()));
    second.reset();

    // No folder where none can be made.
    EXPECT_EQ(OwnFolder::Make((parent / "missing").string()), nullptr);
}

// Only a folder a run made and left goes: the name mkdtemp gave it, the mark the run put in it first,
// no running program holding it. Anything else named like one stays with all it holds, and the
// removal of a leftover goes through none of its links.
TEST(OwnFolder, OnlyAFolderARunMadeAndLeftIsRemoved) {
    test_support::ScratchFolder scratch("own");
    const fs::path parent = scratch.path();
    fs::create_directory(parent / "outside");
    std::ofstream(parent / "outside" / "keep") << "keep";

    // A running program's folder; the one file it holds before use is its mark.
    const std::unique_ptr<OwnFolder> live = OwnFolder::Make(parent.string());
    ASSERT_NE(live, nullptr);
    std::vector<fs::path> marks;
    for (const auto& entry : fs::directory_iterator(live->path())) marks.push_back(entry.path());
    ASSERT_EQ(marks.size(), 1u);
    ASSERT_TRUE(fs::is_regular_file(fs::symlink_status(marks[0])));
    EXPECT_EQ(fs::file_size(marks[0]), 0u);
    const fs::path mark = marks[0].filename();
    std::ofstream(fs::path(live->path()) / "b.ldt") << "counts";

    // What a killed run left, with a folder and a link to a folder outside in it.
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
        const std::unique_ptr<OwnFolder> made = OwnFolder::Make(parent.string());
        if (!made) ::_exit(2);
        const fs::path folder = made->path();
        std::error_code ec;
        fs::create_directory(folder / "sub", ec);
        std::ofstream(folder / "sub" / "a.ldt") << "counts";
        fs::create_directory_symlink(parent / "outside", folder / "sub" / "link", ec);
        ::_exit(ec ? 3 : 0);  // no destructor runs, as after kill -9
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    fs::path leftover;
    for (const auto& entry : fs::directory_iterator(parent)) {
        if (entry.path() != live->path() && entry.path().filename().string().starts_with("murtesk-copy-"))
            leftover = entry.path();
    }
    ASSERT_FALSE(leftover.empty());

    // A look-alike of a leftover that a link leads to.
    fs::create_directory(parent / "look-alike");
    std::ofstream(parent / "look-alike" / mark);
    enum class Kind { kMarked, kUnmarked, kMarkIsALink, kLink };
    struct Case {
        const char* name;
        Kind kind;
    };
    const std::vector<Case> cases = {
        {"murtesk-copy-of-road-project", Kind::kMarked},  // the user's, whatever it holds
        {"murtesk-copy-2025", Kind::kMarked},
        {"murtesk-copy-Ab12cdE", Kind::kMarked},  // one character more than mkdtemp gives
        {"murtesk-copy-Ab-12c", Kind::kMarked},   // a character mkdtemp never gives
        {"murtesk-copy-Ab12cd", Kind::kUnmarked},
        {"murtesk-copy-Ab12ce", Kind::kMarkIsALink},
        {"murtesk-copy-Ab12cf", Kind::kLink},
    };
    for (const Case& c : cases) {
        const fs::path path = parent / c.name;
        if (c.kind == Kind::kLink) {
            fs::create_directory_symlink(parent / "look-alike", path);
        } else {
            fs::create_directory(path);
        }
        if (c.kind == Kind::kMarked) std::ofstream(path / mark);
        if (c.kind == Kind::kMarkIsALink) fs::create_symlink(parent / "outside" / "keep", path / mark);
        std::ofstream(path / "user.txt") << c.name;
    }

    RemoveLeftoverOwnFolders(parent.string());

    EXPECT_FALSE(fs::exists(fs::symlink_status(leftover)));
    for (const Case& c : cases) {
        const fs::path path = parent / c.name;
        EXPECT_EQ(fs::is_symlink(path), c.kind == Kind::kLink) << c.name;
        std::string text;
        EXPECT_TRUE(std::getline(std::ifstream(path / "user.txt"), text) && text == c.name) << c.name;
    }
    EXPECT_TRUE(fs::exists(parent / "look-alike" / mark));
    EXPECT_TRUE(fs::exists(fs::path(live->path()) / "b.ldt"));
    std::string kept;
    EXPECT_TRUE(std::getline(std::ifstream(parent / "outside" / "keep"), kept) && kept == "keep");
}

}  // namespace
}  // namespace murtesk::platform
