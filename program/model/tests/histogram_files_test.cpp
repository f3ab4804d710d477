// The leftover record of the histogram files: what the next holder of a project deletes, and what stays.
#include "failing_deletions.h"
#include "model/histogram_files.h"
#include "model/preserve.h"
#include "scratch_folder.h"

#include <gtest/gtest.h>
#include <sys/file.h>
#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace murtesk {
namespace {

namespace fs = std::filesystem;

class LeftoverHistograms : public ::testing::Test {
protected:
    LeftoverHistograms() {
        fs::create_directories(lcalc);
        Put(project, "the project");
    }

    void Put(const fs::path& path, const std::string& bytes = "counts") { std::ofstream(path, std::ios::binary) << bytes; }
    std::set<std::string> Files() const {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(lcalc)) names.insert(entry.path().filename().string());
        return names;
    }
    static std::string_view Counts() { return "new counts"; }
    // The first line of a record kept for the project file.
    std::string KeptForProject() const { return "=" + platform::IdentityOf(project)->Text() + "\n"; }

    test_support::ScratchFolder scratch{"leftovers"};
    fs::path lcalc = scratch / "LCalc";
    std::string project = scratch.file("p.qvd");
    std::string record = scratch.file("p.qvd.pending");
    int fresh = 0;
    HistogramFiles files{[this] { return "26-1-1-0_0_0_" + std::to_string(++fresh) + ".ldt"; }};
};

// Listed and named by no project file: deleted with what killed writes of it left; noted only: deleted
// when it is an empty file no live writer holds; what a killed rewrite of the record left goes too. Everything else stays, a temporary file a live writer
// holds too, and so does whatever a line that is no histogram's name says.
TEST_F(LeftoverHistograms, TheNextHolderDeletesOnlyWhatItsRecordListsAndItsProjectDoesNotName) {
    for (const char* name : {"listed.ldt", "listed.ldt.~0123456789ab", "named.ldt", "named.ldt.~0123456789ab",
                             "unlisted.ldt", "unlisted.ldt.~0123456789ab", "unlisted-again.ldt", "busy.ldt",
                             "busy.ldt.~aaaaaaaaaaaa", "other.txt", "unended.ldt", "noted-full.ldt",
                             "noted-then-listed.ldt"})
        Put(lcalc / name);
    for (const char* name : {"noted-empty.ldt", "noted-held.ldt", "noted-withdrawn.ldt"}) Put(lcalc / name, "");
    Put(scratch / "outside.ldt", "not in the folder");
    Put(scratch / "empty-outside.ldt", "");
    Put(record + ".~0123456789ab", "+listed.ldt\n");  // a rewrite of the record that was killed
    fs::create_symlink(scratch / "outside.ldt", lcalc / "link.ldt");
    fs::create_symlink(scratch / "empty-outside.ldt", lcalc / "noted-link.ldt");
    const int live = ::open((lcalc / "busy.ldt.~aaaaaaaaaaaa").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(live, 0);
    ASSERT_EQ(::flock(live, LOCK_EX | LOCK_NB), 0);
    const int writer = ::open((lcalc / "noted-held.ldt").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(writer, 0);
    ASSERT_EQ(::flock(writer, LOCK_EX | LOCK_NB), 0);
    Put(record, KeptForProject() +
        "+listed.ldt\n+named.ldt\n+unlisted-again.ldt\n-unlisted-again.ldt\n+busy.ldt\n+link.ldt\n+../p.qvd\n"
        "+../outside.ldt\n+other.txt\n-\n\n?noted-empty.ldt\n?noted-full.ldt\n?noted-held.ldt\n?noted-link.ldt\n"
        "?noted-withdrawn.ldt\n-noted-withdrawn.ldt\n?noted-then-listed.ldt\n+noted-then-listed.ldt\n+unended.ldt");

    files.BeginProject(lcalc.string(), {"named.ldt"});
    files.Hold(project);
    ::close(live);
    ::close(writer);

    EXPECT_EQ(Files(), (std::set<std::string>{"named.ldt", "unlisted.ldt", "unlisted.ldt.~0123456789ab",
                                              "unlisted-again.ldt", "busy.ldt.~aaaaaaaaaaaa", "link.ldt",
                                              "other.txt", "unended.ldt", "noted-full.ldt", "noted-held.ldt",
                                              "noted-link.ldt", "noted-withdrawn.ldt"}));
    EXPECT_TRUE(fs::exists(scratch / "empty-outside.ldt"));
    EXPECT_FALSE(fs::exists(record + ".~0123456789ab"));
    EXPECT_TRUE(fs::exists(scratch / "p.qvd"));
    EXPECT_TRUE(fs::exists(scratch / "outside.ldt"));
    EXPECT_FALSE(fs::exists(record));  // nothing is left to list
    files.EndProject();
}

// A record that is a link, a folder or a named pipe is no record: nothing is deleted through it, and
// nothing is listed in what it leads to.
TEST_F(LeftoverHistograms, ARecordThatIsNoRegularFileIsNeitherReadNorWritten) {
    Put(lcalc / "listed.ldt");
    const fs::path decoy = scratch / "decoy";
    Put(decoy, KeptForProject() + "+listed.ldt\n");
    fs::create_symlink(decoy, record);
    files.BeginProject(lcalc.string(), {});
    files.Hold(project);
    std::string name = "26-1-1-0_0_0_0.ldt";
    ASSERT_TRUE(files.Write(lcalc.string(), name, Counts()));
    files.EndProject();
    EXPECT_TRUE(fs::exists(lcalc / "listed.ldt"));
    EXPECT_TRUE(fs::is_symlink(record));
    std::ifstream in(decoy);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), KeptForProject() + "+listed.ldt\n");
}

// A project closed without a save deletes what it wrote, keeps what its project file names, and leaves
// no record.
TEST_F(LeftoverHistograms, AProjectClosedWithoutASaveLeavesOnlyWhatItsFileNames) {
    Put(lcalc / "saved.ldt");
    files.BeginProject(lcalc.string(), {"saved.ldt"});
    files.Hold(project);
    std::string name = "saved.ldt";
    ASSERT_TRUE(files.Write(lcalc.string(), name, Counts()));
    ASSERT_TRUE(fs::exists(record));
    files.EndProject();
    EXPECT_EQ(Files(), std::set<std::string>{"saved.ldt"});
    EXPECT_FALSE(fs::exists(record));
}

// Former bug: the record said a file was gone before it was deleted, and a run killed in between left it
// for ever, listed nowhere. A run killed just before any deletion of a histogram, or just after it, leaves
// the next holder nothing it does not delete.
TEST_F(LeftoverHistograms, ARunKilledAtAnyDeletionLeavesNothingForEver) {
    struct Disk {
        std::map<std::string, std::string> lcalc;  // name, bytes
        std::optional<std::string> record;
        std::string deleting;
    };
    const auto read = [](const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    struct Case {
        const char* what;
        std::function<void()> run;  // with the folder holding "named.ldt", which the project names
    };
    const auto open = [&] {
        files.BeginProject(lcalc.string(), {"named.ldt"});
        files.Hold(project);
    };
    const std::vector<Case> cases{
        {"the clean-up of a killed run",
         [&] {
             Put(lcalc / "a.ldt");
             Put(lcalc / "b.ldt");
             Put(record, KeptForProject() + "+a.ldt\n+b.ldt\n");
             open();
             files.EndProject();
         }},
        {"the close of a project never saved",
         [&] {
             open();
             for (std::string name : {"a.ldt", "b.ldt"}) ASSERT_TRUE(files.Write(lcalc.string(), name, Counts()));
             files.EndProject();
         }},
        {"a scratch histogram dropped",
         [&] {
             open();
             std::string name = "scratch.ldt";
             ASSERT_TRUE(files.WriteScratch(lcalc.string(), name, Counts()));
             files.Drop(lcalc.string(), name);
             files.EndProject();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(lcalc);
        fs::create_directories(lcalc);
        fs::remove(record);
        Put(lcalc / "named.ldt");
        std::vector<Disk> kills;  // the disk as a kill just before each deletion leaves it
        {
            platform::testing::FailingDeletions deletions([&](const std::string& path) {
                if (fs::path(path).extension() != ".ldt") return false;
                Disk disk{{}, std::nullopt, fs::path(path).filename().string()};
                for (const auto& entry : fs::directory_iterator(lcalc))
                    disk.lcalc[entry.path().filename().string()] = read(entry.path());
                if (fs::exists(record)) disk.record = read(record);
                kills.push_back(std::move(disk));
                return false;
            });
            c.run();
        }
        EXPECT_EQ(Files(), std::set<std::string>{"named.ldt"});
        ASSERT_FALSE(kills.empty());
        for (const Disk& disk : kills) {
            for (const bool deleted : {false, true}) {
                SCOPED_TRACE(disk.deleting + (deleted ? ": killed after its deletion" : ": killed before it"));
                fs::remove_all(lcalc);
                fs::create_directories(lcalc);
                for (const auto& [name, bytes] : disk.lcalc) {
                    if (!deleted || name != disk.deleting) Put(lcalc / name, bytes);
                }
                fs::remove(record);
                if (disk.record) Put(record, *disk.record);
                HistogramFiles next{[] { return std::string("27-1-1-0_0_0_1.ldt"); }};
                next.BeginProject(lcalc.string(), {"named.ldt"});
                next.Hold(project);
                next.EndProject();
                EXPECT_EQ(Files(), std::set<std::string>{"named.ldt"});
                EXPECT_FALSE(fs::exists(record));
            }
        }
    }
}

// A histogram a save let go that could not be deleted then is deleted at a later save, or else by the
// next program that holds the project; one a program wrote and was killed before it saved, by that one.
TEST_F(LeftoverHistograms, WhatCouldNotBeDeletedAfterASaveIsDeletedLater) {
    Put(lcalc / "a.ldt");
    Put(lcalc / "b.ldt");
    files.BeginProject(lcalc.string(), {"a.ldt", "b.ldt"});
    files.Hold(project);
    std::string a = "a.ldt";
    std::string b = "b.ldt";
    ASSERT_TRUE(files.Write(lcalc.string(), a, Counts()));
    ASSERT_TRUE(files.Write(lcalc.string(), b, Counts()));
    std::set<std::string> failing{"a.ldt", "b.ldt"};
    {
        platform::testing::FailingDeletions deletions(
            [&](const std::string& path) { return failing.contains(fs::path(path).filename().string()); });
        ASSERT_TRUE(files.BeforeSave());
        files.Saved({a, b});
        EXPECT_EQ(Files(), (std::set<std::string>{"a.ldt", "b.ldt", a, b}));
        failing.erase("b.ldt");
        std::string unsaved = "26-1-1-0_0_0_0.ldt";
        ASSERT_TRUE(files.Write(lcalc.string(), unsaved, Counts()));
        ASSERT_TRUE(files.BeforeSave());
        files.Saved({a, b});
        EXPECT_EQ(Files(), (std::set<std::string>{"a.ldt", a, b, unsaved}));
        EXPECT_GT(deletions.failed(), 0);
    }
    // Killed here: the next program that takes the project deletes the rest.
    HistogramFiles next{[] { return std::string("27-1-1-0_0_0_1.ldt"); }};
    next.BeginProject(lcalc.string(), {a, b});
    next.Hold(project);
    EXPECT_EQ(Files(), (std::set<std::string>{a, b}));
    EXPECT_FALSE(fs::exists(record));
    next.EndProject();
}

// A project file as the program writes it, whose one band names `names` (whole-series and target statistics).
void WriteProject(const fs::path& path, const std::string& first, const std::string& second) {
    StatsContext context([&] { return path.string(); }, [] { return 45400.0; });
    CPreserve document(context);
    CBandLCalcInfo& band = document.Measures.AddNew().ChMeasures.AddNew().BandLCalcInfos.AddNew();
    band.AllLCalc.LxData.SaveFileName = first;
    band.LCalc.LxData.SaveFileName = second;
    ASSERT_TRUE(document.FileWrite(path.string()));
}

// Former bugs: a record applied by its name alone (the project renamed and a new one made under the old
// name), a listed file another project of the folder names, a record too large to read. What the next
// holder deletes is only what the record kept for this very project file lists and no project file of
// the folder names; in doubt, everything stays.
TEST_F(LeftoverHistograms, NothingIsDeletedThatIsNotTheProgramsOwn) {
    struct Case {
        const char* what;
        std::function<std::string()> record;      // the record's bytes, once the folder is set up
        std::set<std::string> left;               // of "own.ldt", "renamed.ldt", "b.ldt", "copied.ldt"
    };
    const fs::path renamed = scratch / "site1.qvd";
    const std::vector<Case> cases{
        {"kept for this project", [&] { return KeptForProject() + "+own.ldt\n+renamed.ldt\n+b.ldt\n+copied.ldt\n"; },
         {"b.ldt", "copied.ldt"}},
        {"kept for the project renamed away",
         [&] { return "=" + platform::IdentityOf(renamed.string())->Text() + "\n+own.ldt\n+renamed.ldt\n"; },
         {"own.ldt", "renamed.ldt", "b.ldt", "copied.ldt"}},
        {"kept by an older run, for no file", [] { return std::string("+own.ldt\n+renamed.ldt\n"); },
         {"own.ldt", "renamed.ldt", "b.ldt", "copied.ldt"}},
        {"kept for either file of a save under way",
         [&] { return KeptForProject() + "=1:2\n+own.ldt\n"; }, {"renamed.ldt", "b.ldt", "copied.ldt"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(lcalc);
        fs::create_directories(lcalc);
        for (const char* name : {"own.ldt", "renamed.ldt", "b.ldt", "copied.ldt"}) Put(lcalc / name);
        // The project renamed in a file manager (its record stays behind under the old name), another
        // project of the folder, and a copy of one under a name of no project.
        Put(renamed, "renamed project");
        WriteProject(scratch / "b.qvd", "a-whole.ldt", "b.ldt");
        WriteProject(scratch / "backup.bin", "copied.ldt", "x-copied.ldt");
        Put(record, c.record());
        files.BeginProject(lcalc.string(), {});
        files.Hold(project);
        EXPECT_EQ(Files(), c.left);
        std::string name = "26-1-1-0_0_0_0.ldt";
        ASSERT_TRUE(files.Write(lcalc.string(), name, Counts()));
        std::ifstream in(record);
        std::string first;
        std::getline(in, first);
        EXPECT_EQ(first + "\n", KeptForProject());  // the record is this project's from now on
        files.EndProject();
        EXPECT_EQ(Files(), c.left);
    }
}

// Former bug: on FUSE and NFS the project file a save replaces stays in the folder under a hidden name while
// the program holds it open; it was read as another project naming what the save let go, and those
// histograms stayed for ever, listed nowhere. What only the replaced file names stays listed, and goes once
// that file is gone: at the next save, or else with the next holder.
TEST_F(LeftoverHistograms, WhatOnlyTheReplacedProjectFileNamesGoesOnceItIsGone) {
    const fs::path hidden = scratch / ".fuse_hidden0000000a00000001";
    const auto listed = [&] {
        std::ifstream in(record);
        return std::string(std::istreambuf_iterator<char>(in), {}).find("+a.ldt\n") != std::string::npos;
    };
    for (const bool byTheNextHolder : {false, true}) {
        SCOPED_TRACE(byTheNextHolder ? "the next holder" : "the next save");
        fs::remove_all(lcalc);
        fs::create_directories(lcalc);
        WriteProject(project, "a.ldt", "b.ldt");
        Put(lcalc / "a.ldt");
        Put(lcalc / "b.ldt");
        HistogramFiles histograms{[&] { return "26-1-1-0_0_0_" + std::to_string(++fresh) + ".ldt"; }};
        histograms.BeginProject(lcalc.string(), {"a.ldt", "b.ldt"});
        histograms.Hold(project);
        std::string a = "a.ldt";
        ASSERT_TRUE(histograms.Write(lcalc.string(), a, Counts()));
        // A save, while the file system keeps the file it replaces under a hidden name.
        const auto save = [&](bool keepsReplaced) {
            const fs::path next = scratch / "p.qvd.~000000000001";
            WriteProject(next, a, "b.ldt");
            const platform::FileIdentity identity = *platform::IdentityOf(next.string());
            ASSERT_TRUE(histograms.BeforeSave());
            histograms.Saving(identity);
            if (keepsReplaced) fs::create_hard_link(project, hidden);
            fs::rename(next, project);
            histograms.Saved({a, "b.ldt"}, identity);
        };
        save(true);
        EXPECT_TRUE(fs::exists(lcalc / "a.ldt"));
        EXPECT_TRUE(listed());
        if (byTheNextHolder) {
            histograms.EndProject();
            EXPECT_TRUE(fs::exists(lcalc / "a.ldt"));
            EXPECT_TRUE(listed());
            fs::remove(hidden);
            HistogramFiles next{[] { return std::string("27-1-1-0_0_0_1.ldt"); }};
            next.BeginProject(lcalc.string(), {a, "b.ldt"});
            next.Hold(project);
            next.EndProject();
        } else {
            fs::remove(hidden);
            save(false);
            histograms.EndProject();
        }
        EXPECT_EQ(Files(), (std::set<std::string>{a, "b.ldt"}));
        EXPECT_FALSE(fs::exists(record));
    }
}

// Former bug: a record of 40 GB (truncate -s) stopped the program at every open (it was read whole). A
// record too large to be one is neither read nor written, and the project opens.
TEST_F(LeftoverHistograms, ARecordTooLargeToBeOneIsPassedOver) {
    Put(lcalc / "listed.ldt");
    Put(record, KeptForProject() + "+listed.ldt\n");
    fs::resize_file(record, 40ull << 30);
    files.BeginProject(lcalc.string(), {});
    files.Hold(project);
    std::string name = "26-1-1-0_0_0_0.ldt";
    ASSERT_TRUE(files.Write(lcalc.string(), name, Counts()));
    files.EndProject();
    EXPECT_EQ(Files(), std::set<std::string>{"listed.ldt"});
    EXPECT_EQ(fs::file_size(record), 40ull << 30);
}

}  // namespace
}  // namespace murtesk
