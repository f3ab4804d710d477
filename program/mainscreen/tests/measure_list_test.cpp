// The measurement list of the main screen: its enabling, selection, check marks, moving,
// deleting, the hand-over to the calculation screen and opening a project by dropping it.
#include "mainscreen_fixture.h"

namespace murtesk::testing {
namespace {

using platform::MsgAnswer;
using platform::MsgButtons;
using platform::MsgIcon;

// kSelectRow is the one message that cmdUp, cmdDown and cmdOK show when no row is selected. The
// tests compare message texts exactly, so this string has to match the form's wording character
// for character.
constexpr const char* kSelectRow = "処理したいデータを一覧から選択（強調表示）してください．";
// After a failed project save this message comes second, between the save-failed message and the
// closing question, with the title "お詫び" and a critical icon.
constexpr const char* kCannotSave = "保存できなくなりました.終了します.";

// The fixture adds helpers to MainScreenTest for starting from a project written with n
// measurements and for reading the list as file names, both in memory and on disk.
class MeasureList : public MainScreenTest {
protected:
    // The project is written first and the screen is started with it. The transcript and
    // FakeDocument::log are cleared afterwards, so each test sees only the messages, writes and
    // deletes its own actions cause. The project path is returned so a test can read the saved
    // file later.
    std::string StartWith(const std::string& name, int n)
    {
        const std::string project = WriteProject(name, n);
        Start({project});
        // g_bStartSelect stays false once a project has opened. ImportAndRecoveryWaitForAProject
        // shows it set when no project was chosen.
        EXPECT_FALSE(g_bStartSelect);
        ui.ClearTranscript();
        FakeDocument::log.clear();
        return project;
    }

    // Returns the file names of the live document's measurements in list order. The const_cast
    // lets this const helper call Doc().
    std::vector<std::string> Files() const
    {
        std::vector<std::string> files;
        for (const auto& m : const_cast<MeasureList*>(this)->Doc().measures) {
            files.push_back(m.file);
        }
        return files;
    }

    // Reads the project file into a fresh FakeDocument, so the result shows what is on disk rather
    // than what is in memory. A failed read is recorded by EXPECT_TRUE without stopping the test,
    // and an empty list is returned.
    std::vector<std::string> SavedFiles(const std::string& project) const
    {
        FakeDocument d("");
        EXPECT_TRUE(d.FileRead(project));
        std::vector<std::string> files;
        for (const auto& m : d.measures) {
            files.push_back(m.file);
        }
        return files;
    }

    // Select and Check take 1-based row numbers, as the first column shows them, and convert to
    // 0-based indexes: Select(3) sets SelectedIndex 2. Check uses at(), so a row number past the
    // end throws instead of writing out of range.
    void Select(int row) { Main().ListView1.SelectedIndex = row - 1; }
    void Check(int row) { Main().ListView1.Rows.at(static_cast<std::size_t>(row - 1)).Checked = true; }

    // The commands that need a measurement, with their enabled state.
    std::vector<bool> ListCommands()
    {
        frmMeasure& f = Main();
        return {f.cmdDEL.Enabled, f.cmdUp.Enabled, f.cmdDown.Enabled, f.cmdOK.Enabled, f.cmdAllON.Enabled,
                f.cmdAllOFF.Enabled, f.mnuFileCalcValueTextOut.Enabled, f.mnuFilePartitionAreaTextOut.Enabled,
                f.mnuFileLmaxTextOut.Enabled, f.mnuToolCalcPlural.Enabled, f.mnuToolTestCommand.Enabled};
    }
};

// ---- Enabling and the list

TEST_F(MeasureList, EnablingFollowsTheNumberOfMeasurements)
{
    StartWith("p.qvd", 3);
    EXPECT_EQ(ListCommands(), std::vector<bool>(11, true));
    ASSERT_EQ(Main().ListView1.Rows.size(), 3u);
    // Rows[1] is the second measurement. Its columns are its 1-based number, file name, start
    // date-time and a further text, all as WriteProject wrote them.
    EXPECT_EQ(Main().ListView1.Rows[1].Texts, (std::vector<std::string>{"2", "rec2.wav", "2024/05/02 10:00:00", "ch1 note 2"}));
    EXPECT_EQ(Main().ListView1.SelectedIndex, 2);  // the last one is current after opening
    EXPECT_TRUE(Main().cmdStart.Enabled);
    EXPECT_TRUE(Main().mnuFileWaveOpen.Enabled);
}

// Moving needs at least two measurements. With none, every one of the 11 list commands is off,
// while importing stays possible.
TEST_F(MeasureList, OneMeasurementCannotMoveAndNoneDisablesTheListCommands)
{
    StartWith("one.qvd", 1);
    EXPECT_EQ(ListCommands(), (std::vector<bool>{true, false, false, true, true, true, true, true, true, true, true}));

    // The second StartWith clears the transcript and log again, so the checks on the empty project
    // do not depend on the first start.
    StartWith("none.qvd", 0);
    EXPECT_EQ(ListCommands(), std::vector<bool>(11, false));
    EXPECT_TRUE(Main().ListView1.Rows.empty());
    // An empty project can still take imports.
    EXPECT_TRUE(Main().cmdStart.Enabled);
}

TEST_F(MeasureList, ImportAndRecoveryWaitForAProject)
{
    // Writing the recovery file here means only the lack of a project keeps mnuToolRestore off.
    // RecoveryNeedsItsFile covers the reverse case.
    std::ofstream(AppFile("CMeasure.tmp")) << "x";
    Choose(-1);  // the first-run window closed without a choice
    Start();
    EXPECT_TRUE(g_bStartSelect);
    EXPECT_FALSE(Main().cmdStart.Enabled);
    EXPECT_FALSE(Main().mnuFileWaveOpen.Enabled);
    EXPECT_FALSE(Main().mnuToolRestore.Enabled);

    const std::string project = WriteProject("p.qvd", 2);
    // ChooseNext queues the path that the open dialog will return to mnuFileOpen_Click.
    ui.ChooseNext(project);
    Main().mnuFileOpen_Click();
    EXPECT_FALSE(g_bStartSelect);
    EXPECT_TRUE(Main().cmdStart.Enabled);
    EXPECT_TRUE(Main().mnuFileWaveOpen.Enabled);
    EXPECT_TRUE(Main().mnuToolRestore.Enabled);
}

// No CMeasure.tmp was written in this test, so recovery stays off even with a project open.
TEST_F(MeasureList, RecoveryNeedsItsFile)
{
    StartWith("p.qvd", 2);
    EXPECT_FALSE(Main().mnuToolRestore.Enabled);
}

TEST_F(MeasureList, CheckAllAndUncheckAll)
{
    StartWith("p.qvd", 3);
    Main().cmdAllON_Click();
    for (const auto& row : Main().ListView1.Rows) {
        EXPECT_TRUE(row.Checked);
    }
    Main().cmdAllOFF_Click();
    for (const auto& row : Main().ListView1.Rows) {
        EXPECT_FALSE(row.Checked);
    }
}

// ---- Moving

TEST_F(MeasureList, MovingExchangesNeighboursAndSavesAtOnce)
{
    // Select(3) followed by down swaps the third and fourth measurements and writes the project at
    // once. m_MeasureIndex is 1-based and follows the moved row to 4, while SelectedIndex is
    // 0-based and becomes 3.
    const std::string project = StartWith("p.qvd", 5);
    Select(3);
    Main().cmdDown_Click();
    const std::vector<std::string> moved{"rec1.wav", "rec2.wav", "rec4.wav", "rec3.wav", "rec5.wav"};
    EXPECT_EQ(Files(), moved);
    EXPECT_EQ(SavedFiles(project), moved);
    EXPECT_EQ(Main().m_MeasureIndex, 4);
    EXPECT_EQ(Main().ListView1.SelectedIndex, 3);
    EXPECT_EQ(Main().ListView1.Rows[3].Texts[1], "rec3.wav");

    // After the first move the order is rec1, rec2, rec4, rec3, rec5. Row 2 (rec2) moves to the
    // top, and m_MeasureIndex follows it to 1.
    Select(2);
    Main().cmdUp_Click();
    EXPECT_EQ(Files()[0], "rec2.wav");
    EXPECT_EQ(Main().m_MeasureIndex, 1);
    // The document's condition stays that of the measurement made current on opening.
    EXPECT_EQ(Doc().condition, "condition 5");
}

// Moving the bottom row down or the top row up neither writes nor shows a message. The empty log
// proves that no save was attempted.
TEST_F(MeasureList, MovingPastEitherEndDoesNothing)
{
    StartWith("p.qvd", 3);
    Select(3);
    Main().cmdDown_Click();
    Select(1);
    Main().cmdUp_Click();
    EXPECT_EQ(Files(), (std::vector<std::string>{"rec1.wav", "rec2.wav", "rec3.wav"}));
    EXPECT_TRUE(FakeDocument::log.empty());
    EXPECT_TRUE(ui.Messages().empty());
}

// With SelectedIndex -1, each of up, down and OK shows kSelectRow once. Nothing is written, and
// the calculation screen is never shown.
TEST_F(MeasureList, CommandsNeedingARowAskForOne)
{
    StartWith("p.qvd", 3);
    Main().ListView1.SelectedIndex = -1;
    Main().cmdUp_Click();
    Main().cmdDown_Click();
    Main().cmdOK_Click();
    EXPECT_EQ(ui.MessageTexts(), std::vector<std::string>(3, kSelectRow));
    EXPECT_TRUE(FakeDocument::log.empty());
    EXPECT_EQ(Count("show frmOctCalc"), 0);
}

// The three answers are consumed in order: OK for the save-failed message, OK for kCannotSave, and
// No for the closing question, so the run does not end. The list then goes back to the order on
// disk. The first row stays selected, and m_MeasureIndex keeps the 3 it had since opening.
TEST_F(MeasureList, AFailedSaveAfterMovingEndsTheRun)
{
    StartWith("p.qvd", 3);
    Select(1);
    // From here on, writes of the project file fail.
    FailWrites(true);
    ui.AnswerNext(MsgAnswer::OK);
    ui.AnswerNext(MsgAnswer::OK);
    ui.AnswerNext(MsgAnswer::No);  // the closing question
    Main().cmdDown_Click();
    const auto texts = ui.MessageTexts();
    // PrintToString puts the actual messages into the failure output when the count differs.
    ASSERT_EQ(texts.size(), 3u) << ::testing::PrintToString(texts);
    EXPECT_EQ(texts[0], "データ保存に失敗しました．");
    EXPECT_EQ(texts[1], kCannotSave);
    EXPECT_EQ(ui.Messages()[1].Title, "お詫び");
    EXPECT_EQ(ui.Messages()[1].Icon, MsgIcon::Critical);
    EXPECT_EQ(texts[2], "終了しますか？");
    EXPECT_FALSE(ui.Ended());
    // The screen carries on with the list as the project file holds it.
    EXPECT_EQ(Files(), (std::vector<std::string>{"rec1.wav", "rec2.wav", "rec3.wav"}));
    EXPECT_EQ(Main().ListView1.Rows[0].Texts[1], "rec1.wav");
    EXPECT_EQ(Main().ListView1.SelectedIndex, 0);
    EXPECT_EQ(Main().m_MeasureIndex, 3);
}

// ---- Deleting

TEST_F(MeasureList, DeleteNeedsACheckedRowAndConfirmation)
{
    // With nothing checked, delete only asks for a checked row. Cancel on the OK/Cancel question
    // then keeps all three measurements and writes nothing.
    StartWith("p.qvd", 3);
    Main().cmdDEL_Click();
    EXPECT_EQ(ui.MessageTexts(), std::vector<std::string>{"削除したいデータのチェックボックスをオンにしてください."});

    ui.ClearTranscript();
    Check(2);
    ui.AnswerNext(MsgAnswer::Cancel);
    Main().cmdDEL_Click();
    ASSERT_EQ(ui.Messages().size(), 1u);
    EXPECT_EQ(ui.Messages()[0].Text, "削除するとデータは復元出来ません.削除してよろしいですか？");
    EXPECT_EQ(ui.Messages()[0].Title, "選択データ削除指示");
    EXPECT_EQ(ui.Messages()[0].Buttons, MsgButtons::OKCancel);
    EXPECT_EQ(ui.Messages()[0].Icon, MsgIcon::Question);
    EXPECT_EQ(Files().size(), 3u);
    EXPECT_TRUE(FakeDocument::log.empty());
}

// The memo typed before deleting goes into the saved project. Rows 2 and 4 are removed, leaving
// rec1 and rec3 on disk.
TEST_F(MeasureList, DeleteSavesTheProjectBeforeDeletingTheFiles)
{
    const std::string project = StartWith("p.qvd", 4);
    Main().txtMEMO.Text = "new memo";
    Check(2);
    Check(4);
    ui.AnswerNext(MsgAnswer::OK);
    Main().cmdDEL_Click();
    // The write comes before any delete, so the measurement files are removed only after a project
    // without them is on disk. The deletes run from the higher row down: rec4, then rec2.
    EXPECT_EQ(FakeDocument::log, (std::vector<std::string>{"write " + project, "delete rec4.wav", "delete rec2.wav"}));
    EXPECT_EQ(SavedFiles(project), (std::vector<std::string>{"rec1.wav", "rec3.wav"}));
    // The current measurement was the last: it becomes the new last one, with its condition.
    EXPECT_EQ(Main().m_MeasureIndex, 2);
    EXPECT_EQ(Main().ListView1.SelectedIndex, 1);
    EXPECT_EQ(Doc().condition, "condition 3");
    EXPECT_EQ(Doc().memo, "new memo");
    EXPECT_EQ(Main().txtMEMO.Text, "new memo");
    EXPECT_TRUE(Main().cmdUp.Enabled);
    // No busy state is left on once the deletion finishes.
    EXPECT_FALSE(ui.Busy());
}

// Once every row is deleted, m_MeasureIndex 0 means no measurement is current. All 11 list
// commands are off, just as with an empty project.
TEST_F(MeasureList, DeletingEveryRowEmptiesTheList)
{
    StartWith("p.qvd", 2);
    Main().cmdAllON_Click();
    ui.AnswerNext(MsgAnswer::OK);
    Main().cmdDEL_Click();
    EXPECT_TRUE(Doc().measures.empty());
    EXPECT_EQ(Main().m_MeasureIndex, 0);
    EXPECT_TRUE(Main().ListView1.Rows.empty());
    EXPECT_EQ(ListCommands(), std::vector<bool>(11, false));
}

// A failed save puts the measurements back: the screen that carries on lists what the document
// holds, and a later save keeps them.
TEST_F(MeasureList, AFailedSaveKeepsTheMeasurementsAndTheFilesTheOldProjectNeeds) {
    // Rows 1 and 3 are checked. The four answers are OK to delete, OK and OK to the two failure
    // messages, and No to the closing question.
    const std::string project = StartWith("p.qvd", 3);
    Check(1);
    Check(3);
    FailWrites(true);
    ui.AnswerNext(MsgAnswer::OK);  // delete
    ui.AnswerNext(MsgAnswer::OK);
    ui.AnswerNext(MsgAnswer::OK);
    ui.AnswerNext(MsgAnswer::No);  // the closing question
    Main().cmdDEL_Click();
    for (const std::string& entry : FakeDocument::log) {
        // rfind(…, 0) tests for a "delete" prefix. Any such entry would mean a measurement file
        // was removed even though the save failed.
        EXPECT_EQ(entry.rfind("delete", 0), std::string::npos) << entry;
    }
    // Writes work again from here, so the later move can save and prove that the restored
    // measurements are kept.
    FailWrites(false);
    EXPECT_EQ(SavedFiles(project).size(), 3u);
    const auto texts = ui.MessageTexts();
    ASSERT_EQ(texts.size(), 4u);
    EXPECT_EQ(texts[2], kCannotSave);
    EXPECT_EQ(texts[3], "終了しますか？");
    EXPECT_FALSE(ui.Ended());

    const std::vector<std::string> all{"rec1.wav", "rec2.wav", "rec3.wav"};
    EXPECT_EQ(Files(), all);
    ASSERT_EQ(Main().ListView1.Rows.size(), 3u);
    EXPECT_EQ(Main().ListView1.Rows[2].Texts[1], "rec3.wav");
    EXPECT_TRUE(Main().ListView1.Rows[0].Checked);
    EXPECT_FALSE(Main().ListView1.Rows[1].Checked);
    Select(3);
    Main().cmdOK_Click();
    // The calculation screen receives the 1-based number of the selected row, 3.
    EXPECT_EQ(static_cast<FakeCalcScreen&>(*forms.octCalc).ShownMeasureIndex(), 3);
    Select(1);
    Main().cmdDown_Click();
    EXPECT_EQ(SavedFiles(project), (std::vector<std::string>{"rec2.wav", "rec1.wav", "rec3.wav"}));
}

// The import dialog's save fails, but the appended measurement is listed, becomes current as
// number 2, and is written by a later SaveData.
TEST_F(MeasureList, AnImportWhoseSaveFailsStillListsItsMeasurements) {
    const std::string project = StartWith("p.qvd", 1);
    // g_ShowWavImport stands in for the import dialog. It receives the UI and a callback, which
    // this test leaves unused, and appends to the document directly.
    g_ShowWavImport = [this](platform::UiServices&, const std::function<void()>&) {
        Doc().measures.push_back({"new.wav", "", "", "condition n"});
    };
    FailWrites(true);
    ui.AnswerNext(MsgAnswer::OK);
    ui.AnswerNext(MsgAnswer::OK);
    ui.AnswerNext(MsgAnswer::No);  // the closing question
    Main().mnuFileWaveOpen_Click();
    // The hook is reset so later code in this test does not run the fake dialog again.
    g_ShowWavImport = {};
    FailWrites(false);
    ASSERT_EQ(Main().ListView1.Rows.size(), 2u);
    EXPECT_EQ(Main().ListView1.Rows[1].Texts[1], "new.wav");
    EXPECT_EQ(Main().m_MeasureIndex, 2);
    EXPECT_TRUE(Main().SaveData());
    EXPECT_EQ(SavedFiles(project), (std::vector<std::string>{"rec1.wav", "new.wav"}));
}

// ---- The calculation screen

TEST_F(MeasureList, CalculationOpensTheSelectedMeasurement)
{
    StartWith("p.qvd", 3);
    Select(2);
    Main().cmdOK_Click();
    EXPECT_EQ(Main().m_MeasureIndex, 2);
    // endTimeUpdates holds the measurement numbers passed to the end-time update; here that is
    // only the selected one, 2.
    EXPECT_EQ(Doc().endTimeUpdates, std::vector<std::int32_t>{2});
    EXPECT_EQ(static_cast<FakeCalcScreen&>(*forms.octCalc).ShownMeasureIndex(), 2);
    EXPECT_EQ(Count("show frmOctCalc"), 1);
    EXPECT_EQ(Count("hide frmMeasure"), 1);
}

// ---- After an import

TEST_F(MeasureList, AnImportIntoAnEmptyProjectListsItAndMakesTheLastCurrent)
{
    // Two measurements are imported into an empty project. The last becomes current
    // (m_MeasureIndex 2, SelectedIndex 1) and brings its condition with it. The memo typed
    // beforehand is kept.
    StartWith("p.qvd", 0);
    g_ShowWavImport = [this](platform::UiServices&, const std::function<void()>&) {
        Doc().measures.push_back({"a.wav", "2024/06/01 09:00:00", "", "condition a"});
        Doc().measures.push_back({"b.wav", "2024/06/01 10:00:00", "", "condition b"});
    };
    Main().txtMEMO.Text = "memo";
    Main().mnuFileWaveOpen_Click();
    g_ShowWavImport = {};
    EXPECT_EQ(Main().m_MeasureIndex, 2);
    EXPECT_EQ(Main().ListView1.Rows.size(), 2u);
    EXPECT_EQ(Main().ListView1.SelectedIndex, 1);
    EXPECT_EQ(Doc().condition, "condition b");
    EXPECT_EQ(Doc().memo, "memo");
    EXPECT_EQ(FakeDocument::log.size(), 1u);  // saved once
    EXPECT_TRUE(Main().cmdOK.Enabled);
}

// ---- Dropping on the path box

class DropOnPath : public MeasureList {};

// Dropping another project first saves the open one with the typed memo, then opens the dropped
// one. The memo, the path box and the current measurement (its last, 3) all come from the dropped
// project.
TEST_F(DropOnPath, AProjectFileOpensAfterTheOpenOneIsSaved)
{
    const std::string old = StartWith("old.qvd", 2);
    const std::string other = WriteProject("other.qvd", 3, "other memo");
    Main().txtMEMO.Text = "typed memo";
    // The first part of the drop data is the list of dropped files; the second is optional dropped
    // text.
    Main().txtSavePath_Drop({{other}, std::nullopt});
    FakeDocument saved("");
    ASSERT_TRUE(saved.FileRead(old));
    EXPECT_EQ(saved.memo, "typed memo");
    EXPECT_EQ(Doc().SaveFilePath(), other);
    EXPECT_EQ(Main().txtMEMO.Text, "other memo");
    EXPECT_EQ(Main().m_MeasureIndex, 3);
    EXPECT_EQ(Main().txtSavePath.Text, other);
}

// When text and files are dropped together, the text is used. A file address has each "%20" turned
// back into a space and a trailing CR LF removed, and a path in double quotes loses the quotes.
TEST_F(DropOnPath, TextWinsOverFilesAndFileAddressesBecomePaths)
{
    StartWith("old.qvd", 1);
    const std::string other = WriteProject("with space.qvd", 2);
    std::string address = "file://";
    // Each space becomes "%20"; for example, "…/with space.qvd" becomes "…/with%20space.qvd".
    for (const char c : other) {
        address += c == ' ' ? std::string("%20") : std::string(1, c);
    }
    // nothing.qvd is never written. If the file list were used instead of the text, opening it
    // would fail, and the empty message list shows that it was not used.
    Main().txtSavePath_Drop({{Data("nothing.qvd")}, address + "\r\n"});
    EXPECT_EQ(Doc().SaveFilePath(), other);
    EXPECT_TRUE(ui.Messages().empty());

    const std::string third = WriteProject("third.qvd", 1);
    Main().txtSavePath_Drop({{}, "\"" + third + "\""});
    EXPECT_EQ(Doc().SaveFilePath(), third);
}

// A file of another type, a missing path, and empty or absent text are each ignored silently.
// There is no message and no write, and the open project stays.
TEST_F(DropOnPath, OtherFilesAndMissingFilesDoNothing)
{
    const std::string old = StartWith("old.qvd", 2);
    std::ofstream(Data("notes.txt")) << "x";
    Main().txtSavePath_Drop({{Data("notes.txt")}, std::nullopt});
    Main().txtSavePath_Drop({{}, Data("missing.qvd")});
    Main().txtSavePath_Drop({{}, std::nullopt});
    Main().txtSavePath_Drop({{}, std::string()});
    EXPECT_TRUE(ui.Messages().empty());
    EXPECT_TRUE(FakeDocument::log.empty());
    EXPECT_EQ(Doc().SaveFilePath(), old);
}

// A quote inside the text, a file address with a host name, a bad percent escape, or a line break
// each give the invalid-string message exactly once.
TEST_F(DropOnPath, UnusableTextIsRefused)
{
    const std::string old = StartWith("old.qvd", 2);
    for (const std::string& text : {std::string("a\"b.qvd"), std::string("file://otherhost/x.qvd"),
                                   std::string("file:///bad%zz.qvd"), std::string("two\nlines.qvd")}) {
        // The transcript is cleared before each drop so that every text's messages are checked on
        // their own.
        ui.ClearTranscript();
        Main().txtSavePath_Drop({{}, text});
        EXPECT_EQ(ui.MessageTexts(), std::vector<std::string>{"ドロップされた文字列は無効です."}) << text;
    }
    EXPECT_EQ(Doc().SaveFilePath(), old);
}

// An unreadable dropped file ends with the could-not-open message. The document, rows, current
// number, path box and start flag all stay as they were.
TEST_F(DropOnPath, AnUnreadableProjectLeavesThePreviousOneOpen)
{
    const std::string old = StartWith("old.qvd", 2);
    std::ofstream(Data("broken.qvd")) << "not a project";
    Main().txtSavePath_Drop({{Data("broken.qvd")}, std::nullopt});
    const auto texts = ui.MessageTexts();
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts.back(), "指定のファイルは開けませんでした.");
    EXPECT_EQ(Doc().SaveFilePath(), old);
    EXPECT_EQ(Doc().measures.size(), 2u);
    EXPECT_EQ(Main().m_MeasureIndex, 2);
    EXPECT_EQ(Main().ListView1.Rows.size(), 2u);
    EXPECT_EQ(Main().txtSavePath.Text, old);
    EXPECT_FALSE(g_bStartSelect);
}

// If saving the open project fails, the dropped project is not opened. Only the save-failed
// message appears, with no closing question.
TEST_F(DropOnPath, AFailedSaveOpensNothing)
{
    const std::string old = StartWith("old.qvd", 2);
    const std::string other = WriteProject("other.qvd", 3);
    FailWrites(true);
    Main().txtSavePath_Drop({{other}, std::nullopt});
    FailWrites(false);
    EXPECT_EQ(ui.MessageTexts(), std::vector<std::string>{"データ保存に失敗しました．"});
    EXPECT_EQ(Doc().SaveFilePath(), old);
}

}  // namespace
}  // namespace murtesk::testing
