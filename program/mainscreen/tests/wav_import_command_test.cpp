// The main screen's WAV import command: the dialog, then the save and the list.
#include "mainscreen_fixture.h"

#include "failing_flushes.h"

namespace murtesk::testing {
namespace {

class WavImportCommand : public MainScreenTest {
protected:
    ~WavImportCommand() override { g_ShowWavImport = {}; }

    std::string StartWith(const std::string& name, int n)
    {
        const std::string project = WriteProject(name, n);
        Start({project});
        ui.ClearTranscript();
        return project;
    }
    // The import adds these measurements.
    void ImportAdds(int n)
    {
        g_ShowWavImport = [this, n](platform::UiServices&, const std::function<void()>&) {
            ++shown;
            for (int i = 0; i < n; ++i) {
                Doc().measures.push_back(
                    {"new.wav", "2024/06/01 09:00:0" + std::to_string(i), "imported", "new condition"});
            }
        };
    }
    int shown = 0;
};

TEST_F(WavImportCommand, NewMeasurementsAreSavedAndListed)
{
    const std::string project = StartWith("p.qvd", 1);
    ImportAdds(2);
    Main().txtMEMO.Text = "memo at import";
    Main().mnuFileWaveOpen_Click();
    EXPECT_EQ(shown, 1);
    ASSERT_EQ(Main().ListView1.Rows.size(), 3u);
    FakeDocument saved("");
    ASSERT_TRUE(saved.FileRead(project));
    EXPECT_EQ(saved.measures.size(), 3u);
    EXPECT_EQ(saved.memo, "memo at import");
    EXPECT_TRUE(ui.Messages().empty());
}

// The video and its counts are named after the start: a new measurement of a start already listed is told,
// with the measurements it shares them with; one of a start of its own is not.
TEST_F(WavImportCommand, AMeasurementStartingInTheSameSecondAsAnotherIsNamed)
{
    StartWith("p.qvd", 2);
    g_ShowWavImport = [this](platform::UiServices&, const std::function<void()>&) {
        Doc().measures.push_back({"rec2.wav", "2024/05/02 10:00:00", "again", "c"});
        Doc().measures.push_back({"other.wav", "2024/05/02 10:00:01", "a second later", "c"});
        Doc().measures.push_back({"rec2.wav", "2024/05/02 10:00:00", "once more", "c"});
    };
    Main().mnuFileWaveOpen_Click();
    ASSERT_EQ(Main().ListView1.Rows.size(), 5u);
    ASSERT_EQ(ui.Messages().size(), 1u);
    EXPECT_EQ(ui.Messages()[0].Text,
              "読み込んだ測定に,開始日時が他の測定と同じものがあります.\r\n"
              "No.3 rec2.wav 2024/05/02 10:00:00 : No.2, No.5と同じ開始日時\r\n"
              "No.5 rec2.wav 2024/05/02 10:00:00 : No.2, No.3と同じ開始日時\r\n"
              "開始日時が同じ測定は動画ファイルとそのカウント情報・速度情報を共有するので,"
              "動画の割り当てとカウント情報・速度情報の変更はできません.\r\n"
              "別々に使うときは,演算画面の「実測開始日時の変更」で1つの測定を残して他の測定の開始日時を変えて下さい"
              "(動画ファイルとカウント情報・速度情報は変えなかった測定に残ります).");
    EXPECT_EQ(ui.Messages()[0].Icon, platform::MsgIcon::Exclamation);
}

// Another program changed the project file since it was read: the import asks before it starts;
// "いいえ" imports nothing and keeps that file, "はい" imports and saves without asking again.
TEST_F(WavImportCommand, AProjectChangedElsewhereIsAskedAboutBeforeTheImport) {
    const std::string project = StartWith("p.qvd", 2);
    WriteProject("p.qvd", 1, "written elsewhere");
    const std::string changed = Bytes(project);
    ImportAdds(1);
    ui.AnswerNext(platform::MsgAnswer::No);
    Main().mnuFileWaveOpen_Click();
    EXPECT_EQ(
        ui.MessageTexts(),
        std::vector<std::string>{"保存先ファイルが、読み込んだ後に別のプログラムで変更されています．\r\n" + project +
                                 "\r\n\r\nWaveファイルを読み込んで上書き保存しますか？\r\n"
                                 "「いいえ」：読み込まない"});
    EXPECT_EQ(ui.Messages()[0].Default, platform::MsgAnswer::No);
    EXPECT_EQ(shown, 0);
    EXPECT_EQ(Main().ListView1.Rows.size(), 2u);
    EXPECT_EQ(Bytes(project), changed);

    // "はい" and an import that adds nothing: a later save still asks.
    ImportAdds(0);
    ui.ClearTranscript();
    ui.AnswerNext(platform::MsgAnswer::Yes);
    Main().mnuFileWaveOpen_Click();
    ui.AnswerNext(platform::MsgAnswer::No);
    EXPECT_TRUE(Main().SaveData());
    EXPECT_EQ(ui.Messages().size(), 2u);
    EXPECT_EQ(Bytes(project), changed);

    ImportAdds(1);
    shown = 0;
    ui.ClearTranscript();
    ui.AnswerNext(platform::MsgAnswer::Yes);
    Main().mnuFileWaveOpen_Click();
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(ui.Messages().size(), 1u);
    FakeDocument saved("");
    ASSERT_TRUE(saved.FileRead(project));
    EXPECT_EQ(saved.measures.size(), 3u);
}

TEST_F(WavImportCommand, NothingImportedWritesNothing)
{
    const std::string project = StartWith("p.qvd", 1);
    const std::string before = Bytes(project);
    ImportAdds(0);
    Main().txtMEMO.Text = "changed";
    Main().mnuFileWaveOpen_Click();
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(Bytes(project), before);
}

TEST_F(WavImportCommand, ASaveThatFailsEndsTheMainScreen)
{
    const std::string project = StartWith("p.qvd", 1);
    ImportAdds(1);
    FailWrites(true);
    ui.AnswerNext(platform::MsgAnswer::OK);
    ui.AnswerNext(platform::MsgAnswer::OK);
    ui.AnswerNext(platform::MsgAnswer::Yes);
    Main().mnuFileWaveOpen_Click();
    FailWrites(false);
    ASSERT_GE(ui.Messages().size(), 3u);
    EXPECT_EQ(ui.Messages()[0].Text, "データ保存に失敗しました．");
    EXPECT_EQ(ui.Messages()[1].Text, "保存できなくなりました.終了します.");
    EXPECT_EQ(ui.Messages()[1].Title, "お詫び");
    EXPECT_EQ(ui.Messages()[1].Icon, platform::MsgIcon::Critical);
    EXPECT_EQ(ui.Messages()[2].Text, "終了しますか？");
    EXPECT_TRUE(ui.Ended());
    FakeDocument old("");
    ASSERT_TRUE(old.FileRead(project));
    EXPECT_EQ(old.measures.size(), 1u) << "the old project file stays whole";
}

struct ImportSaveFailure {
    const char* name;
    bool afterRename;  // only the flush of the project's folder fails, after the new file took its name
    const char* words;
};

class ImportSaveFails : public WavImportCommand, public ::testing::WithParamInterface<ImportSaveFailure> {};

// Former bug: the import said "終了しました." before its save failed, and after "いいえ" nothing said what had
// become of the new measurements or what to do. The failure now comes first, in the calculation screen's words.
TEST_P(ImportSaveFails, TheFailureIsToldBeforeTheEndOfTheRunWithWhatToDo)
{
    const std::string project = StartWith("p.qvd", 1);
    // The dialog's run: the measurement, its save, then the end of the run.
    g_ShowWavImport = [this](platform::UiServices& u, const std::function<void()>& saveAdded) {
        Doc().measures.push_back({"new.wav", "2024/06/01 09:00:00", "imported", "new condition"});
        saveAdded();
        u.MsgBox("終了しました.");
    };
    const std::string folder = fs::weakly_canonical(fs::path(project).parent_path()).string();
    for (const auto answer : {platform::MsgAnswer::OK, platform::MsgAnswer::OK, platform::MsgAnswer::No,
                              platform::MsgAnswer::OK, platform::MsgAnswer::OK}) {
        ui.AnswerNext(answer);
    }
    {
        platform::testing::FailingFlushes failing(
            [&](const std::string& path) { return GetParam().afterRename && path == folder; });
        FailWrites(!GetParam().afterRename);
        Main().mnuFileWaveOpen_Click();
        FailWrites(false);
    }
    EXPECT_EQ(ui.MessageTexts(),
              (std::vector<std::string>{"データ保存に失敗しました．", "保存できなくなりました.終了します.", "終了しますか？",
                                        GetParam().words, "終了しました."}));
    EXPECT_FALSE(ui.Ended());
    ASSERT_EQ(Main().ListView1.Rows.size(), 2u);
    FakeDocument saved("");
    ASSERT_TRUE(saved.FileRead(project));
    EXPECT_EQ(saved.measures.size(), GetParam().afterRename ? 2u : 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Failures, ImportSaveFails,
    ::testing::Values(ImportSaveFailure{"DiskFull", false,
                                        "変更はまだ保存されていません．\r\nディスクの空き容量が足りません．"
                                        "空きを作ってから演算画面で「戻る」を押すと，もう一度保存します．"},
                      ImportSaveFailure{"FolderNotFlushed", true,
                                        "変更はプロジェクトファイルに入りましたが，まだディスクに届いていないかもしれません．"
                                        "\r\nディスクに書き込めませんでした．"
                                        "ディスクを確かめてから演算画面で「戻る」を押すと，もう一度書き込みます．"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace murtesk::testing
