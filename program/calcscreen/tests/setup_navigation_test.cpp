// The calculation screen's set-up, channel and band choice, return and navigation, on real
// project folders with the fake services.
#include "calc_fixture.h"

#include "model/preserve.h"

namespace murtesk::testing {
namespace {

using ScreenSetUp = CalcScreenTest;

// Checks the choosers right after load, before any measurement is shown: 100 scroll entries whose
// item data equals the second count, L and Lx lists filled with no L entry chosen, and the mouse
// and area options at their first choice.
TEST_F(ScreenSetUp, LoadFillsTheChoosers) {
    EXPECT_EQ(calc.m_TextFilePeriod, 1);
    EXPECT_EQ(calc.m_TextFileArea, 0);
    ASSERT_EQ(calc.cmbScrollSec.ListCount(), 100);
    EXPECT_EQ(calc.cmbScrollSec.Items[0], "1秒");
    EXPECT_EQ(calc.cmbScrollSec.Items[99], "100秒");
    EXPECT_EQ(calc.cmbScrollSec.ItemData[99], 100);
    EXPECT_EQ(calc.cmbScrollSec.ListIndex, 0);
    EXPECT_EQ(calc.optMouseAction.Selected(), 0);
    EXPECT_EQ(calc.optAreaBand.Selected(), 0);
    ASSERT_EQ(calc.cmbCalcL.ListCount(), 105);
    // Pairs of list position and expected text and item data. The data does not follow position at
    // the tail: positions 102 to 104 carry 103, 104 and 101, and Leq at position 0 carries -1.
    const std::vector<std::pair<int, std::pair<std::string, int>>> calcL = {
        {0, {"Ｌeq", -1}},     {1, {"Ｌmax", 0}},      {2, {"Ｌ1", 1}},        {100, {"Ｌ99", 99}},
        {101, {"Ｌmin", 100}}, {102, {"ＬFmax", 103}}, {103, {"ＬWmax", 104}}, {104, {"ＬE", 101}}};
    for (const auto& [index, entry] : calcL) {
        EXPECT_EQ(calc.cmbCalcL.Items[static_cast<std::size_t>(index)], entry.first);
        EXPECT_EQ(calc.cmbCalcL.ItemData[static_cast<std::size_t>(index)], entry.second);
    }
    EXPECT_EQ(calc.cmbCalcL.ListIndex, -1);
    ASSERT_EQ(calc.cmbLx.ListCount(), 100);
    EXPECT_EQ(calc.cmbLx.Items[99], "min");
    EXPECT_EQ(calc.cmbLx.ItemData[99], 100);
}

// Two measurements of 3600 seconds, the first with two default channels and the second with one.
// Showing measurement 1 should report 1 of 2 and list both of its channels.
TEST_F(ScreenSetUp, CascadeRunsInOrderAndShowsTheMeasurement) {
    AddMeasure(3600, {{}, {}});
    AddMeasure(3600, {{}});
    Show(1);
    // After the show, both entries of g_SaveTime are expected at -1.
    EXPECT_EQ(g_SaveTime, (std::array<std::int32_t, 2>{-1, -1}));
    EXPECT_EQ(calc.Caption, "Murtesk 演算画面 " + ProjectPath() + " 測定番号:1");
    EXPECT_EQ(calc.lblDisplayMeas.Caption, "<<データ 1/2 >>");
    EXPECT_EQ(calc.lblStartymdhms.Caption, "2023/03/15 09:00:00");
    EXPECT_EQ(calc.lblEndymdhms.Caption, "2023/03/15 10:00:00");
    EXPECT_EQ(calc.cmbCh.Items, (std::vector<std::string>{"ch1", "ch2"}));
    // The log records set-up calls in the order the screen makes them. The expected sequence pins
    // that order, including the repeated setGraphOfCSFFT and setFormOfCSFFTLabel pair and both
    // click handlers run with index 0.
    EXPECT_EQ(calc.log,
              (std::vector<std::string>{"setGraphOfCSFFT", "setFormOfCSFFTLabel", "setGraphOfCalcFFT",
                                        "setFormOfCalcFFTLabel", "setGraphAxisAndScroll", "setGraphOfForm",
                                        "setGraphOfCSFFT", "setFormOfCSFFTLabel", "setFormOfCalcArea",
                                        "cmbCalcL_Click 0", "cmbLx_Click 0", "setFormOfLE", "setFormOfMarkArea"}));
    // The first set-up of the run shows W; the band names follow the channel's condition.
    EXPECT_EQ(calc.Shown().band, 2);
    // Shown().band counts from 1 while the list index counts from 0, so band 2 sits at list
    // position 1. The default condition gives 47 band names.
    EXPECT_EQ(calc.cmbGraphBand.ListIndex, 1);
    ASSERT_EQ(calc.cmbGraphBand.ListCount(), 47);
    EXPECT_EQ(calc.cmbGraphBand.Items[0], "Ｆ特性");
    EXPECT_EQ(calc.cmbGraphBand.Items[1], "Ａ特性");
    EXPECT_EQ(calc.cmbGraphBand.Items[2], "20kHz帯域");
    EXPECT_EQ(calc.cmbGraphBand.Items[46], "0.8Hz帯域");
    EXPECT_EQ(calc.lblOct1or3.Caption, "１／３オクターブバンド");
    EXPECT_EQ(calc.lblTimeWeighting.Caption, "ＦＡＳＴ");
    EXPECT_EQ(calc.txtMEMO.Text, "memo 1-1");
    EXPECT_TRUE(calc.cmdACursor.Visible);
}

TEST_F(ScreenSetUp, NavigationButtonsAndChannelCommandsFollowTheMeasurements) {
    AddMeasure(60, {{}, {}});
    AddMeasure(60, {{}});
    AddMeasure(60, {{}});
    // Reads the enabled state of First, Back, Next and End, in that order, so each expectation
    // lists them the same way.
    const auto buttons = [&] {
        return std::vector<bool>{calc.cmdFirst.Enabled, calc.cmdBack.Enabled, calc.cmdNext.Enabled,
                                 calc.cmdEnd.Enabled};
    };
    Show(1);
    // On the first of three measurements only Next and End are enabled; on the last, only First
    // and Back.
    EXPECT_EQ(buttons(), (std::vector<bool>{false, false, true, true}));
    // The channel link commands show on measurement 1, which has two channels, and hide on
    // measurement 2, which has one.
    EXPECT_TRUE(calc.cmdLinkCh.Visible && calc.cmdLinkChMark.Visible && calc.cmdLinkChDelArea.Visible);
    Show(2);
    EXPECT_EQ(buttons(), (std::vector<bool>{true, true, true, true}));
    EXPECT_FALSE(calc.cmdLinkCh.Visible || calc.cmdLinkChMark.Visible || calc.cmdLinkChDelArea.Visible);
    EXPECT_TRUE(calc.cmdAxisSame.Visible);  // one channel, three measurements
    Show(3);
    EXPECT_EQ(buttons(), (std::vector<bool>{true, true, false, false}));

    // A project of one measurement with one channel.
    Records().Measures.Delete(3);
    Records().Measures.Delete(2);
    Records().Measures.Item(1).ChMeasures.Delete(2);
    Show(1);
    EXPECT_EQ(buttons(), (std::vector<bool>{false, false, false, false}));
    EXPECT_FALSE(calc.cmdAxisSame.Visible);
}

// A channel chosen on one measurement carries over by list position. Choosing position 1 on
// measurement 1 later shows channel 2 of measurement 3. Measurement 2's second channel has oct1or3
// 0, so its list ends at ch1 even though its third channel is analysed, and the shown channel
// falls back to channel 1.
TEST_F(ScreenSetUp, ChannelPositionCarriesOverAndTheListStopsAtAChannelNotAnalysed) {
    ChannelSpec none;
    none.oct1or3 = 0;
    AddMeasure(60, {{}, {}, {}});
    AddMeasure(60, {{}, none, {}});
    AddMeasure(60, {{}, {}});
    Show(1);
    ChooseChannel(1);
    EXPECT_EQ(calc.Shown().channel.get(), &Channel(1, 2));
    Show(3);
    EXPECT_EQ(calc.cmbCh.ListIndex, 1);
    EXPECT_EQ(calc.Shown().channel.get(), &Channel(3, 2));
    Show(2);
    EXPECT_EQ(calc.cmbCh.Items, (std::vector<std::string>{"ch1"}));
    EXPECT_EQ(calc.Shown().channel.get(), &Channel(2, 1));
}

// One case: the band mode of the first channel, the 1-based band slot chosen there, the band mode
// of the second channel, and the band expected after switching to it.
struct BandCase {
    std::int16_t fromMode;
    std::int16_t slot;
    std::int16_t toMode;
    std::int16_t expected;
};

class BandTranslation : public CalcScreenTest, public ::testing::WithParamInterface<BandCase> {};

// Chooses c.slot on channel 1, then switches to channel 2, which uses the other mode. The
// translated band must show both in Shown().band and as list index expected - 1.
TEST_P(BandTranslation, KeepsTheBandAcrossBandModes) {
    const BandCase c = GetParam();
    ChannelSpec from;
    from.oct1or3 = c.fromMode;
    ChannelSpec to;
    to.oct1or3 = c.toMode;
    AddMeasure(60, {from, to});
    Show(1);
    ChooseBand(c.slot);
    ChooseChannel(1);
    EXPECT_EQ(calc.Shown().band, c.expected);
    EXPECT_EQ(calc.cmbGraphBand.ListIndex, c.expected - 1);
}

// The case comments name each band before and after. For example, slot 5 in mode 3 (12.5 kHz)
// becomes slot 3 in mode 1 (16 kHz), and slot 17 in mode 1 (1 Hz) becomes slot 46 in mode 3. The
// last two cases keep their slot, and the lambda names the cases Case0 to Case8.
INSTANTIATE_TEST_SUITE_P(Cases, BandTranslation,
                         ::testing::Values(BandCase{3, 5, 1, 3},    // 12.5 kHz to 16 kHz
                                           BandCase{3, 3, 1, 3},    // 20 kHz to 16 kHz
                                           BandCase{3, 47, 1, 17},  // 0.8 Hz to 1 Hz
                                           BandCase{3, 9, 1, 5},    // 5 kHz to 4 kHz
                                           BandCase{1, 17, 3, 46},  // 1 Hz to 1 Hz
                                           BandCase{1, 3, 3, 4},    // 16 kHz to 16 kHz
                                           BandCase{1, 1, 3, 1},    // F and W stay
                                           BandCase{3, 2, 1, 2}, BandCase{1, 8, 1, 8}),
                         [](const auto& info) { return "Case" + std::to_string(info.index); });

// Measurement 2's first channel is not analysed, so every panel empties: no channels, no bands, no
// levels, scroll max 0, and the memo and editing commands are disabled. The memo typed on
// measurement 1 was stored into its channel when that measurement was left.
TEST_F(ScreenSetUp, AMeasurementWhoseFirstChannelIsNotAnalysedShowsEmptyPanels) {
    ChannelSpec none;
    none.oct1or3 = 0;
    ChannelSpec analysed;
    analysed.values = 1000;
    AddMeasure(60, {analysed});
    AddMeasure(60, {none, analysed});
    Show(1);
    calc.txtMEMO.Text = "typed on 1";
    Show(2);
    EXPECT_EQ(calc.cmbCh.ListCount(), 0);
    EXPECT_EQ(calc.cmbGraphBand.ListCount(), 0);
    EXPECT_EQ(calc.Chart2DLevelWave.LevelCount(), 0);
    EXPECT_EQ(calc.scrGraph.Max, 0);
    EXPECT_FALSE(calc.txtMEMO.Enabled);
    EXPECT_FALSE(calc.cmdAddDel.Enabled || calc.cmdAddMark.Enabled || calc.cmdChangeLEArea.Enabled ||
                 calc.mnuToolArea.Enabled || calc.optMouseAction.Enabled || calc.mnuHorizontalLine.Enabled);
    EXPECT_EQ(Channel(1, 1).ChMeasureCondition.Account, "typed on 1");
    // What is typed now belongs to no channel; the next measurement shows its own again.
    calc.txtMEMO.Text = "typed on 2";
    calc.cmdNext_Click();  // disabled here, but harmless
    Show(1);
    EXPECT_EQ(Channel(1, 1).ChMeasureCondition.Account, "typed on 1");
    EXPECT_TRUE(calc.cmdAddDel.Enabled);
    EXPECT_TRUE(calc.txtMEMO.Enabled);
    // Back on measurement 1, the analysed channel's levels are drawn again: 601 for this 60-second
    // channel of 1000 values.
    EXPECT_EQ(calc.Chart2DLevelWave.LevelCount(), 601);
}

// Closing by the frame takes the return path. The main screen shows and saves once, and the memo
// typed on the second channel is stored into it before the save.
TEST_F(ScreenSetUp, CloseBoxReturnsLikeTheReturnCommand) {
    AddMeasure(60, {{}, {}});
    ui.Show(calc);
    Show(1);
    calc.txtMEMO.Text = "first channel";
    ChooseChannel(1);
    EXPECT_EQ(Channel(1, 1).ChMeasureCondition.Account, "first channel");
    calc.txtMEMO.Text = "second channel";
    EXPECT_FALSE(ui.CloseByFrame(calc));  // the unload is cancelled: the screen lives on
    EXPECT_TRUE(ui.IsLoaded(calc));
    EXPECT_FALSE(calc.Visible);
    EXPECT_TRUE(main.Visible);
    EXPECT_EQ(main.saves, 1);
    EXPECT_EQ(Channel(1, 2).ChMeasureCondition.Account, "second channel");
}

// Return stores the memo, saves once, clears the shown measurement but keeps the shown channel,
// and refills the main list. Row checks survive the refill by position.
TEST_F(ScreenSetUp, ReturnSavesAProjectThatReadsBackWithTheMemo) {
    AddMeasure(60, {{}, {}});
    AddMeasure(60, {{}});
    main.EditForm();
    main.list.Rows[1].Checked = true;
    Show(1);
    ChooseChannel(1);
    calc.txtMEMO.Text = "second channel";
    calc.cmdREC_Click();
    EXPECT_EQ(main.saves, 1);
    EXPECT_FALSE(calc.Shown().measure);
    EXPECT_TRUE(calc.Shown().channel);
    EXPECT_FALSE(main.list.Rows[0].Checked);
    EXPECT_TRUE(main.list.Rows[1].Checked);  // kept by position over the refill
    EXPECT_TRUE(main.Visible);
    EXPECT_FALSE(calc.Visible);

    // Reading the saved file into a separate PreserveDocument checks that the memo reached the
    // file and that the whole measurement list matches the records.
    PreserveDocument reread;
    ASSERT_TRUE(reread.FileRead(ProjectPath()));
    EXPECT_EQ(reread.Preserve().Measures.Item(1).ChMeasures.Item(2).ChMeasureCondition.Account, "second channel");
    EXPECT_TRUE(reread.Preserve().Measures.IsMeEqualTo(Records().Measures));
}

// A memo typed with characters the files cannot keep is told once, when the user leaves the box or
// else when the screen saves; the box keeps what was typed. A memo shown as the record holds it (an
// import's recording path) is not told about.
TEST_F(ScreenSetUp, AMemoTheFilesCannotKeepIsToldOnceBeforeTheSave) {
    AddMeasure(60, {{}, {}});
    // The recorded path holds a character the files cannot keep. Because it is shown just as the
    // record holds it, showing and saving raise no message.
    Channel(1, 1).ChMeasureCondition.Account = "/rec/mono_é.wav";
    Show(1);
    calc.cmdREC_Click();
    Show(1);
    EXPECT_TRUE(ui.Messages().empty());
    calc.txtMEMO.Text = "1〜2 Café";
    calc.txtMEMO_Change();
    calc.txtMEMO_LostFocus();
    // Two lost-focus events after one change give a single message, which lists each character
    // that will be replaced.
    calc.txtMEMO_LostFocus();
    const std::string told =
        "メモに保存できない文字があります．\r\n保存すると次のように置き換わります．\r\n\r\n"
        "「〜」→「～」\r\n「é」→「?」";
    EXPECT_EQ(ui.MessageTexts(), std::vector<std::string>{told});
    ChooseChannel(1);
    calc.txtMEMO.Text = "e\xCC\x81";  // e and a combining acute accent
    calc.txtMEMO_Change();
    // This memo changed but never left the box, so the save gives the message instead. A combining
    // mark is named by its code point, U+0301, rather than quoted.
    calc.cmdREC_Click();
    EXPECT_EQ(ui.MessageTexts(),
              (std::vector<std::string>{told,
                                        "メモに保存できない文字があります．\r\n"
                                        "保存すると次のように置き換わります．\r\n\r\nU+0301→「?」"}));
    // The box keeps the typed text unchanged; only the saved file carries the replacements, as the
    // reread below shows for both channels.
    EXPECT_EQ(calc.txtMEMO.Text, "e\xCC\x81");
    PreserveDocument reread;
    ASSERT_TRUE(reread.FileRead(ProjectPath()));
    EXPECT_EQ(reread.Preserve().Measures.Item(1).ChMeasures.Item(1).ChMeasureCondition.Account, "1～2 Caf?");
    EXPECT_EQ(reread.Preserve().Measures.Item(1).ChMeasures.Item(2).ChMeasureCondition.Account, "e?");
}

// Each navigation stores the memo into the current channel, adopts the target's measurement
// condition into Records(), saves and shows the target. Four clicks give four saves and no
// messages.
TEST_F(ScreenSetUp, NavigationAdoptsTheConditionSavesAndShowsTheTarget) {
    AddMeasure(60, {{}});
    AddMeasure(60, {{}});
    AddMeasure(60, {{}});
    Show(2);
    calc.txtMEMO.Text = "edited";
    calc.cmdNext_Click();
    EXPECT_EQ(main.m_MeasureIndex, 3);
    EXPECT_EQ(calc.Shown().measureIndex, 3);
    // The main records now hold measurement 3's condition, while measurement 2's channel keeps the
    // edited memo.
    EXPECT_EQ(Records().MeasureCondition.Account, "measure 3");
    EXPECT_EQ(Channel(2, 1).ChMeasureCondition.Account, "edited");
    calc.cmdFirst_Click();
    EXPECT_EQ(calc.Shown().measureIndex, 1);
    calc.cmdEnd_Click();
    EXPECT_EQ(calc.Shown().measureIndex, 3);
    calc.cmdBack_Click();
    EXPECT_EQ(calc.Shown().measureIndex, 2);
    EXPECT_EQ(main.saves, 4);
    EXPECT_TRUE(ui.Messages().empty());

    PreserveDocument reread;
    ASSERT_TRUE(reread.FileRead(ProjectPath()));
    EXPECT_TRUE(reread.Preserve().Measures.IsMeEqualTo(Records().Measures));
}

TEST_F(ScreenSetUp, ASaveThatFailsEndsTheRun) {
    AddMeasure(60, {{}});
    AddMeasure(60, {{}});
    Show(1);
    // A write limit of 0 makes the next save fail. The run then shows two messages, unloads the
    // main screen and leaves no project file on disk, while the index stays on the measurement
    // shown before.
    platform::SetWriteLimitForTests(0);
    calc.cmdNext_Click();
    EXPECT_EQ(main.m_MeasureIndex, 1);  // the measurement shown, as before the failed save
    EXPECT_EQ(calc.Shown().measureIndex, 1);
    ASSERT_EQ(ui.Messages().size(), 2u);
    EXPECT_EQ(ui.Messages()[0].Text, "データ保存に失敗しました．");
    EXPECT_EQ(ui.Messages()[1].Text, "保存できなくなりました.終了します.");
    EXPECT_EQ(ui.Messages()[1].Title, "お詫び");
    EXPECT_EQ(ui.Messages()[1].Icon, platform::MsgIcon::Critical);
    EXPECT_FALSE(ui.IsLoaded(main));
    EXPECT_FALSE(fs::exists(ProjectPath()));
}

// The screen holds the shown channel by shared_ptr. After the main screen deletes the measurement
// and opens another project, the next show writes the pending memo into that old channel object,
// not into the new project's channel 1.
TEST_F(ScreenSetUp, TheShownChannelOutlivesItsMeasurement) {
    AddMeasure(60, {{}, {}});
    AddMeasure(60, {{}});
    Show(1);
    calc.cmdREC_Click();
    // This copy of the pointer keeps the old channel alive for the check after the show.
    const std::shared_ptr<CChMeasure> shown = calc.Shown().channel;
    Records().Measures.Delete(1);  // the main screen deletes the measurement
    g_ResetPreserve();             // and then opens another project
    g_PreserveDoc().SetSaveFilePath(ProjectPath());
    AddMeasure(60, {{}, {}});
    calc.txtMEMO.Text = "into the old channel";
    Show(1);
    // The memo typed before the show went to the previous channel, while the new project's first
    // channel keeps "memo 1-1" and becomes the shown one.
    EXPECT_EQ(shown->ChMeasureCondition.Account, "into the old channel");
    EXPECT_EQ(Channel(1, 1).ChMeasureCondition.Account, "memo 1-1");
    EXPECT_EQ(calc.Shown().channel.get(), &Channel(1, 1));
}

}  // namespace
}  // namespace murtesk::testing
