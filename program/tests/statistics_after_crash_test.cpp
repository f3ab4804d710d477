// Two range edits on the calculation screen and the save at "戻る", ended as a crash would end them at
// every change they make to the file system: a forked child runs them and dies (_exit) just before
// its k-th rename, link or deletion, or just after its k-th exclusive creation of a file, for k = 1, 2, …
// until a child gets to the end. After each, the
// project opened again shows for every band the statistics of the ranges its project file holds,
// computed here from the level files; a run that got to the end leaves no histogram file its project
// does not name, and after any run the next program that takes the project leaves none either.
// The same checks follow saves at "戻る" that the disk fails: the user goes on, or ends the run.
#include "frmMeasure.h"
#include "frmOctCalc.h"
#include "import_recordings.h"
#include "mainscreen_fixture.h"

#include "failing_flushes.h"
#include "model/shared_procedures.h"
#include "model/testing/level_oracle.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <set>

namespace {

// The change the child dies before (0: none) and the changes counted so far.
std::atomic<int> g_dieAt{0};
std::atomic<int> g_changes{0};
constexpr int kDied = 86;
void BeforeChange() {
    if (g_dieAt.load() > 0 && ++g_changes == g_dieAt.load()) _exit(kDied);
}

// Just after a file was made by an exclusive create: the moment before its maker can note it anywhere.
void AfterCreation(int fd, int flags) {
    if (fd >= 0 && (flags & O_CREAT) != 0 && (flags & O_EXCL) != 0 && g_dieAt.load() > 0 &&
        ++g_changes == g_dieAt.load())
        _exit(kDied);
}

template <class F>
F Next(const char* name) {
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

}  // namespace

// Every way the program and the C++ library rename, link, delete or exclusively create a file.
extern "C" {
int open(const char* path, int flags, ...) {
    mode_t mode = 0;
    if ((flags & O_CREAT) != 0) {
        va_list args;
        va_start(args, flags);
        mode = static_cast<mode_t>(va_arg(args, int));
        va_end(args);
    }
    const int fd = Next<int (*)(const char*, int, ...)>("open")(path, flags, mode);
    AfterCreation(fd, flags);
    return fd;
}
int rename(const char* from, const char* to) {
    BeforeChange();
    return Next<int (*)(const char*, const char*)>("rename")(from, to);
}
int renameat(int fromDir, const char* from, int toDir, const char* to) {
    BeforeChange();
    return Next<int (*)(int, const char*, int, const char*)>("renameat")(fromDir, from, toDir, to);
}
int renameat2(int fromDir, const char* from, int toDir, const char* to, unsigned flags) {
    BeforeChange();
    return Next<int (*)(int, const char*, int, const char*, unsigned)>("renameat2")(fromDir, from, toDir, to, flags);
}
int link(const char* from, const char* to) {
    BeforeChange();
    return Next<int (*)(const char*, const char*)>("link")(from, to);
}
int unlink(const char* path) {
    BeforeChange();
    return Next<int (*)(const char*)>("unlink")(path);
}
int unlinkat(int dir, const char* path, int flags) {
    BeforeChange();
    return Next<int (*)(int, const char*, int)>("unlinkat")(dir, path, flags);
}
int remove(const char* path) {
    BeforeChange();
    return Next<int (*)(const char*)>("remove")(path);
}
}

namespace murtesk::testing {
namespace {

class StatisticsAfterCrash : public MainScreenTest {
protected:
    StatisticsAfterCrash() {
        g_NewDocument = [] { return std::make_unique<PreserveDocument>(); };
        g_NewCalcScreen = [](platform::UiServices& u) { return std::make_unique<frmOctCalc>(u); };
    }
    frmOctCalc& Calc() { return static_cast<frmOctCalc&>(*forms.octCalc); }

    // Start-up straight into `project`, made an empty project of the program's document, with the empty
    // folder "recordings" in the program's folder for recordings to import.
    void StartOnAnEmptyProject(const std::string& project) {
        PreserveDocument empty;
        empty.SetSaveFilePath(project);
        ASSERT_TRUE(empty.FileWrite(project));
        Start({project});
        fs::create_directories(home / "recordings");
    }

    // In a child: opens the project, excludes seconds 1 to 3 of every band of channel 1 as a drag does,
    // twice (the second writes again the histograms the first wrote), and returns to the main screen,
    // dying at change `dieAt`. How the child ended.
    int EditInChild(const std::string& project, int dieAt) {
        std::fflush(nullptr);
        const pid_t pid = fork();
        if (pid == 0) {
            std::string path = project;
            if (!Main().OpenProject(path)) _exit(2);
            Main().ListView1.SelectedIndex = 0;
            Main().cmdOK_Click();
            if (!Calc().Visible) _exit(3);
            const double rate = Calc().Shown().channel->ChMeasureCondition.LevelOutHz;
            Calc().optMouseAction.Select(0);
            Calc().optAreaBand.Select(0);
            g_dieAt = dieAt;
            Calc().DoMouseAction(static_cast<std::int32_t>(rate) + 1, static_cast<std::int32_t>(3 * rate));
            Calc().DoMouseAction(static_cast<std::int32_t>(rate) + 1, static_cast<std::int32_t>(3 * rate));
            Calc().cmdREC_Click();
            g_dieAt = 0;
            _exit(Main().Visible && ui.Messages().empty() ? 0 : 4);
        }
        int status = 0;
        EXPECT_EQ(waitpid(pid, &status, 0), pid);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
};

using platform::MsgAnswer;
using platform::testing::FailingFlushes;

// The files of the statistics folder of `project` that its project file does not name.
std::vector<std::string> Unnamed(const std::string& project) {
    StatsContext context([&] { return project; }, [] { return 45400.0; });
    CPreserve saved(context);
    if (!saved.FileRead(project)) return {"(the project file cannot be read)"};
    const std::vector<std::string> names = saved.HistogramFileNames();
    const std::set<std::string> named(names.begin(), names.end());
    std::vector<std::string> unnamed;
    for (const auto& entry : fs::directory_iterator(GetLCalcFolder(project))) {
        if (!named.contains(entry.path().filename())) unnamed.push_back(entry.path().filename());
    }
    return unnamed;
}

// The statistics a band shows against those of its level file over the gaps of its saved excluded ranges.
void ExpectStatisticsOfSavedRanges(const std::string& project, int k) {
    StatsContext context([&] { return project; }, [] { return 45400.0; });
    CPreserve saved(context);
    ASSERT_TRUE(saved.FileRead(project)) << k;
    const CChMeasure& ch = saved.Measures.Item(1).ChMeasures.Item(1);
    for (std::int16_t slot = 1; slot <= ch.BandLCalcInfos.count(); ++slot) {
        const std::vector<float> levels =
            ReadFloats(*ch.LevelData.PathIn(GetBandFolder(project, ch.ChMeasureCondition.oct1or3, slot)));
        const CBandLCalcInfo& band = ch.BandLCalcInfos.Item(slot);
        std::vector<bool> excluded(levels.size() + 1, false);
        for (const auto& range : band.Scopes) {
            const auto last =
                std::min<std::int64_t>(*ScopePosition(range->E), static_cast<std::int64_t>(levels.size()));
            for (std::int64_t p = std::max<std::int64_t>(*ScopePosition(range->S), 1); p <= last; ++p) {
                excluded[static_cast<std::size_t>(p)] = true;
            }
        }
        std::vector<std::pair<std::int64_t, float>> kept;
        for (std::size_t p = 1; p <= levels.size(); ++p) {
            if (!excluded[p]) kept.emplace_back(static_cast<std::int64_t>(p), levels[p - 1]);
        }
        const OracleStats expected = Oracle(kept, ch.ChMeasureCondition.LevelOutHz);
        const CLCalc& shown = band.LCalc;
        SCOPED_TRACE("died at change " + std::to_string(k) + ", slot " + std::to_string(slot));
        EXPECT_EQ(shown.getNum(), expected.count);
        // 1e-6 dB: the engine sums the energy in another order.
        EXPECT_NEAR(shown.getLeq(), expected.leq, 1e-6);
        for (const int x : {5, 10, 50, 90, 95}) EXPECT_DOUBLE_EQ(shown.getLx(x), expected.Lx(x)) << "L" << x;
    }
}

TEST_F(StatisticsAfterCrash, EveryBandShowsTheStatisticsOfItsSavedRangesWhereverTheEditDied) {
    const std::string pristine = Data("road.qvd");
    PreserveDocument empty;
    empty.SetSaveFilePath(pristine);
    ASSERT_TRUE(empty.FileWrite(pristine));
    Start({pristine});
    ImportRecordings(ui, (home / "data").string(), {4.0});
    ASSERT_EQ(OpenPreserve()->Measures.count(), 1);
    ASSERT_TRUE(Main().SaveData());

    bool ended = false;
    for (int k = 1; k <= 200 && !ended; ++k) {
        const fs::path run = home / ("run" + std::to_string(k));
        fs::copy(home / "data", run, fs::copy_options::recursive);
        const std::string project = (run / "road.qvd").string();
        const int end = EditInChild(project, k);
        ASSERT_TRUE(end == 0 || end == kDied) << "child ended with " << end << " at change " << k;
        ended = end == 0;
        ExpectStatisticsOfSavedRanges(project, k);
        if (ended) {
            StatsContext context([&] { return project; }, [] { return 45400.0; });
            CPreserve saved(context);
            ASSERT_TRUE(saved.FileRead(project));
            EXPECT_EQ(saved.Measures.Item(1).ChMeasures.Item(1).BandLCalcInfos.Item(1).Scopes.count(), 1);
            // No histogram file is left that the project does not name (the statistics over whole
            // series name files that are never written), nor a record of any.
            EXPECT_EQ(Unnamed(project), std::vector<std::string>{});
            EXPECT_FALSE(fs::exists(project + ".pending"));
            EXPECT_GT(k, 34);  // a change per band at the second edit and per file let go at the save
        }
        // The next program to take the project deletes what the dead one left of its own, the file it
        // was deleting when it died too, and only that.
        const std::string other = "99-1-1-0_0_0_1.ldt";
        std::ofstream(run / "LCalc" / other) << "another project's";
        const std::set<std::string> left{other};
        std::string path = project;
        ASSERT_TRUE(Main().OpenProject(path)) << k;
        const std::vector<std::string> unnamed = Unnamed(project);
        EXPECT_EQ(std::set<std::string>(unnamed.begin(), unnamed.end()), left) << "died at change " << k;
        EXPECT_FALSE(fs::exists(project + ".pending")) << k;
        fs::remove_all(run);
    }
    EXPECT_TRUE(ended);
}

class FailedSave : public StatisticsAfterCrash {
protected:
    // Starts on a recording of 4 s, shows it on the calculation screen and excludes second 1 to 2 of
    // every band of channel 1 as a drag does. The project file.
    std::string ShowAndExclude() {
        const std::string project = Data("road.qvd");
        PreserveDocument empty;
        empty.SetSaveFilePath(project);
        EXPECT_TRUE(empty.FileWrite(project));
        Start({project});
        ImportRecordings(ui, (home / "data").string(), {4.0});
        EXPECT_TRUE(Main().SaveData());
        Main().ShowLastMeasure();
        Main().ListView1.SelectedIndex = 0;
        Main().cmdOK_Click();
        EXPECT_TRUE(Calc().Visible) << ::testing::PrintToString(ui.MessageTexts());
        Calc().optMouseAction.Select(0);
        Calc().optAreaBand.Select(0);
        Exclude(1, 2);
        return project;
    }
    void Exclude(int fromSecond, int toSecond) {
        const double rate = Calc().Shown().channel->ChMeasureCondition.LevelOutHz;
        Calc().DoMouseAction(static_cast<std::int32_t>(fromSecond * rate) + 1,
                             static_cast<std::int32_t>(toSecond * rate));
    }
};

// Former bug: after a save on the calculation screen failed and the user chose not to end, the screen
// had dropped what it showed (a drag drew only its outline, the read-outs were blank) and every later
// save failed until the histograms whose flush had failed were written again, which nothing the
// screen still took could do. Now the screen stays as it was, says what the user can do, and the next
// save writes those histograms again by itself.
TEST_F(FailedSave, TheScreenStaysAsItWasAndTheNextSaveWritesWhatTheDiskLost) {
    const std::string project = ShowAndExclude();
    {
        FailingFlushes failing(FailingFlushes::Under(GetLCalcFolder(project)));
        for (const MsgAnswer answer : {MsgAnswer::OK, MsgAnswer::OK, MsgAnswer::No, MsgAnswer::OK}) {
            ui.AnswerNext(answer);
        }
        Calc().cmdREC_Click();
        EXPECT_GT(failing.failed(), 0);
    }
    EXPECT_EQ(ui.MessageTexts(),
              (std::vector<std::string>{"データ保存に失敗しました．", "保存できなくなりました.終了します.",
                                        "終了しますか？",
                                        "変更はまだ保存されていません．\r\nディスクに書き込めませんでした．"
                                        "ディスクを確かめてから「戻る」を押すと，もう一度保存します．"}));
    ASSERT_TRUE(Calc().Visible);
    ASSERT_NE(Calc().Shown().channel, nullptr);
    EXPECT_EQ(Calc().lstCalcDelArea.ListCount(), 1);

    ui.ClearTranscript();
    Exclude(3, 4);
    EXPECT_EQ(Calc().lstCalcDelArea.ListCount(), 2);
    Calc().cmdREC_Click();
    EXPECT_TRUE(Main().Visible);
    EXPECT_TRUE(ui.Messages().empty()) << ::testing::PrintToString(ui.MessageTexts());
    ExpectStatisticsOfSavedRanges(project, 0);
    StatsContext context([&] { return project; }, [] { return 45400.0; });
    CPreserve saved(context);
    ASSERT_TRUE(saved.FileRead(project));
    EXPECT_EQ(saved.Measures.Item(1).ChMeasures.Item(1).BandLCalcInfos.Item(1).Scopes.count(), 2);
    EXPECT_EQ(Unnamed(project), std::vector<std::string>{});
}

// Former bug: a save whose rename of the project file succeeded and whose flush of its folder then
// failed counted as failed for the histograms; the run then ended ("終了しますか？" → はい), saved
// again, failed again, and deleted the histograms the project file on disk named. Whatever a save
// reports, what the project file on disk names stays.
TEST_F(FailedSave, AFailedFlushAfterTheRenameKeepsWhatTheProjectFileNames) {
    const std::string project = ShowAndExclude();
    const std::string folder = fs::weakly_canonical(fs::path(project).parent_path()).string();
    {
        FailingFlushes failing([&](const std::string& path) { return path == folder; });
        for (int i = 0; i < 5; ++i) ui.AnswerNext(i == 2 ? MsgAnswer::Yes : MsgAnswer::OK);
        Calc().cmdREC_Click();
        EXPECT_GT(failing.failed(), 0);
    }
    EXPECT_TRUE(ui.Ended());
    EXPECT_EQ(ui.MessageTexts().at(2), "終了しますか？");
    ExpectStatisticsOfSavedRanges(project, 0);
    EXPECT_EQ(Unnamed(project), std::vector<std::string>{});
    EXPECT_FALSE(fs::exists(project + ".pending"));
}

// Former bug: the same save told the user that the change was not saved, while the project file held it.
// The words say what is true, and "戻る" writes it again.
TEST_F(FailedSave, AFailedFlushAfterTheRenameSaysTheChangeMayNotBeOnTheDiskYet) {
    const std::string project = ShowAndExclude();
    const std::string folder = fs::weakly_canonical(fs::path(project).parent_path()).string();
    {
        FailingFlushes failing([&](const std::string& path) { return path == folder; });
        for (const MsgAnswer answer : {MsgAnswer::OK, MsgAnswer::OK, MsgAnswer::No, MsgAnswer::OK}) {
            ui.AnswerNext(answer);
        }
        Calc().cmdREC_Click();
        EXPECT_GT(failing.failed(), 0);
    }
    EXPECT_EQ(ui.MessageTexts().back(),
              "変更はプロジェクトファイルに入りましたが，まだディスクに届いていないかもしれません．\r\n"
              "ディスクに書き込めませんでした．ディスクを確かめてから「戻る」を押すと，もう一度書き込みます．");
    ASSERT_TRUE(Calc().Visible);
    ui.ClearTranscript();
    Calc().cmdREC_Click();
    EXPECT_TRUE(Main().Visible);
    EXPECT_TRUE(ui.Messages().empty()) << ::testing::PrintToString(ui.MessageTexts());
    ExpectStatisticsOfSavedRanges(project, 0);
    EXPECT_EQ(Unnamed(project), std::vector<std::string>{});
}

// The regular files below `folder`, by their paths relative to it; the lock file, which goes with the
// program, left out.
std::set<std::string> FilesBelow(const fs::path& folder) {
    std::set<std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (entry.is_regular_file() && entry.path().extension() != ".lock")
            files.insert(fs::relative(entry.path(), folder).string());
    }
    return files;
}

// Former bug: a deletion whose save failed only at the flush of the folder, after the rename, showed the
// measurement again, still checked, while the project file on disk no longer had it; the next save wrote it
// back, and a run killed before that left its files named by nothing. The screen follows the file on disk:
// the measurement and its files are gone, and the words say the deletion may not be on the disk yet.
TEST_F(FailedSave, ADeletionWhoseFlushFailedAfterTheRenameFollowsTheDisk) {
    const std::string project = Data("road.qvd");
    ASSERT_NO_FATAL_FAILURE(StartOnAnEmptyProject(project));
    const fs::path recordings = home / "recordings";
    ImportRecordings(ui, recordings.string(), {3.0, 4.0});
    ASSERT_TRUE(Main().SaveData());
    Main().ShowLastMeasure();
    ASSERT_EQ(Main().ListView1.Rows.size(), 2u);
    const std::set<std::string> imported = FilesBelow(home / "data");
    ui.ClearTranscript();
    Main().ListView1.Rows[0].Checked = true;
    const std::string folder = fs::weakly_canonical(fs::path(project).parent_path()).string();
    {
        FailingFlushes failing([&](const std::string& path) { return path == folder; });
        for (const MsgAnswer answer : {MsgAnswer::OK, MsgAnswer::OK, MsgAnswer::OK, MsgAnswer::No, MsgAnswer::OK}) {
            ui.AnswerNext(answer);
        }
        Main().cmdDEL_Click();
        EXPECT_GT(failing.failed(), 0);
    }
    ASSERT_FALSE(ui.Ended());
    EXPECT_EQ(ui.MessageTexts().back(),
              "変更はプロジェクトファイルに入りましたが，まだディスクに届いていないかもしれません．\r\n"
              "ディスクに書き込めませんでした．ディスクを確かめてから演算画面で「戻る」を押すと，もう一度書き込みます．");
    ASSERT_EQ(Main().ListView1.Rows.size(), 1u);
    EXPECT_FALSE(Main().ListView1.Rows[0].Checked);
    // Every file below the project's folders is one the project file on disk names; the second
    // measurement's are all there.
    const auto onDisk = [&] {
        StatsContext context([&] { return project; }, [] { return 45400.0; });
        CPreserve saved(context);
        EXPECT_TRUE(saved.FileRead(project));
        std::set<std::string> named;
        for (const auto& m : saved.Measures) {
            for (const FileInFolder& file : m->Files(project)) {
                named.insert(fs::relative(fs::path(file.folder) / file.name, home / "data").lexically_normal().string());
            }
        }
        return std::pair{saved.Measures.count(), named};
    };
    const auto [count, named] = onDisk();
    EXPECT_EQ(count, 1);
    const std::set<std::string> left = FilesBelow(home / "data");
    std::vector<std::string> unnamed;
    for (const std::string& file : left) {
        if (file.find('/') != std::string::npos && !named.contains(file)) unnamed.push_back(file);
    }
    EXPECT_EQ(unnamed, std::vector<std::string>{});
    for (const std::string& file : named) {
        if (imported.contains(file)) {
            EXPECT_TRUE(left.contains(file)) << file;
        }
    }
    // The next save keeps the project as the disk has it.
    ui.ClearTranscript();
    ASSERT_TRUE(Main().SaveData());
    EXPECT_EQ(onDisk().first, 1);
}


struct ImportSaveFault {
    const char* name;
    bool afterRename;  // only the flush of the project's folder fails, after the new file took its name
};

class ImportThenExit : public StatisticsAfterCrash, public ::testing::WithParamInterface<ImportSaveFault> {};

// Former bug: an import whose save failed on a full disk, and then "はい" at "終了しますか？", whose save
// failed again: the run ended, and the imported measurement's level files stayed in the band folders,
// named by no project file. What the run made and no save named goes with the run; what the project file
// on disk names stays, whatever the save reported.
TEST_P(ImportThenExit, WhatNoSaveNamedGoesWithTheRun) {
    const std::string project = Data("road.qvd");
    ASSERT_NO_FATAL_FAILURE(StartOnAnEmptyProject(project));
    const fs::path recordings = home / "recordings";
    // The project as it was before the import, with its folders.
    const std::set<std::string> before = FilesBelow(home / "data");

    const std::string folder = fs::weakly_canonical(home / "data").string();
    std::set<std::string> made;  // what the folder holds once the import has made its files
    g_ShowWavImport = [&](platform::UiServices&, const std::function<void()>& saveAdded) {
        ImportRecordings(ui, recordings.string(), {3.0}, true);
        made = FilesBelow(home / "data");
        // The import's save, and the one at the end of the run, as on a full disk.
        if (!GetParam().afterRename) FailWrites(true);
        FailingFlushes failing([&](const std::string& path) { return GetParam().afterRename && path == folder; });
        for (const MsgAnswer answer : {MsgAnswer::OK, MsgAnswer::OK, MsgAnswer::Yes, MsgAnswer::OK}) {
            ui.AnswerNext(answer);
        }
        saveAdded();
        FailWrites(false);
    };
    Main().mnuFileWaveOpen_Click();
    g_ShowWavImport = {};
    ASSERT_TRUE(ui.Ended());
    EXPECT_EQ(ui.MessageTexts().at(2), "終了しますか？");

    StatsContext context([&] { return project; }, [] { return 45400.0; });
    CPreserve saved(context);
    ASSERT_TRUE(saved.FileRead(project));
    ASSERT_EQ(saved.Measures.count(), GetParam().afterRename ? 1 : 0);
    // Where the project file names the measurement, every file the import made stays; the record of what
    // no save named goes.
    std::set<std::string> expected = GetParam().afterRename ? made : before;
    expected.erase("road.qvd.pending");
    // Two channels of octaves: 17 level files and 17 histograms each, a recording each, the record.
    EXPECT_EQ(made.size(), before.size() + 71);
    const std::set<std::string> left = FilesBelow(home / "data");
    std::vector<std::string> unexpected;
    std::vector<std::string> missing;
    std::ranges::set_difference(left, expected, std::back_inserter(unexpected));
    std::ranges::set_difference(expected, left, std::back_inserter(missing));
    EXPECT_EQ(unexpected, std::vector<std::string>{});
    EXPECT_EQ(missing, std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Faults, ImportThenExit,
                         ::testing::Values(ImportSaveFault{"DiskFull", false},
                                           ImportSaveFault{"FolderNotFlushedAfterTheRename", true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace murtesk::testing
