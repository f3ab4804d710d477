/*
 * Drives the calculation screen for one measurement of the open project. The constructor sets
 * fixed captions and tips, and `Form_Load` fills the choice lists. `setForm` shows a measurement
 * and lists its channels, then calls `cmbCh_Click`, which fills the band list. Choosing a band
 * calls `cmbGraphBand_Click`, which redraws the graph and the range lists. Moving between
 * measurements or back to the main screen saves first through the main screen; a failed save
 * leaves everything as it was. Notices of missing data are queued per measurement and shown once
 * the screen is visible.
 */
#include "frmOctCalc.h"

#include "band_panel.h"
#include "globals.h"
#include "preserve_document.h"
#include "save_failure.h"
#include "chooser_order.h"

#include "model/band_layout.h"
#include "model/band_slots.h"
#include "model/missing_data.h"
#include "model/shared_procedures.h"
#include "platform/dates.h"

#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace murtesk {

namespace {

constexpr const char* kSaveFailed = "保存できなくなりました.終了します.";
constexpr const char* kSaveFailedTitle = "お詫び";
constexpr const char* kCaption = "Murtesk 演算画面";
// Placeholder put in every statistic label until values are shown.
constexpr const char* kNoStatistic = "---dB";
constexpr const char* kNoStatistics = "次の測定とバンドの統計データがありません．\r\nその統計値は表示されません．\r\n";
constexpr const char* kNoLevels =
    "次の測定とバンドのレベル波形データがありません．\r\nレベル波形データから求める値は表示されません．\r\n";

// The tip defaults to empty, so a caption set here also clears any earlier tip.
void Set(platform::CommandButton& button, const char* caption, const char* tip = "") {
    button.Caption = caption;
    button.ToolTipText = tip;
}

// A band slot chosen under one band mode, moved to the other: each one-third-octave band to the
// octave band holding it, each octave band to the one-third-octave band of its centre frequency.
std::int16_t TranslateBand(std::int16_t band, std::int16_t from, std::int16_t to) {
    // Slots 1 and 2, and any move within the same mode, pass through unchanged.
    if (band <= 2 || from == to) {
        return band;
    }
    if (from == 3 && to == 1) {
        // Third-octave to octave. Slots 9, 10 and 11 give 9/3+2, 10/3+2 and 11/3+2, which all
        // equal 5. Slots 3 to 5 give 3.
        return static_cast<std::int16_t>(band / 3 + 2);
    }
    if (from == 1 && to == 3) {
        // Octave to third-octave. Slot 5 gives 5*3-5 = 10, the middle of 9 to 11. Slot 3 gives 4.
        return static_cast<std::int16_t>(band * 3 - 5);
    }
    // Any other pair of modes keeps the slot as it is.
    return band;
}

}  // namespace

frmOctCalc::frmOctCalc(platform::UiServices& ui) : CalcScreen(ui, "frmOctCalc") {
    Caption = kCaption;
    lblDisplayMeas.Caption = "<<演算測定データ>>";
    Set(cmdFirst, "Fir&st", "最初のﾃﾞｰﾀ表示");
    Set(cmdBack, "&Back", "前のﾃﾞｰﾀ表示");
    Set(cmdNext, "&Next", "次のﾃﾞｰﾀ表示");
    Set(cmdEnd, "&End", "最後のﾃﾞｰﾀ表示");
    Set(cmdREC, "戻る", "メイン画面...");

    cmdSetLevelWave.ToolTipText = "グラフ設定...";
    Set(cmbLeftScroll, "←", "左スクロール");
    Set(cmbRightScroll, "→", "右スクロール");
    cmbScrollSec.ToolTipText = "スクロール秒数";
    scrGraph.Max = 1000;

    // Five buttons. Each tuple gives caption, foreground colour and background colour, in the
    // order of the `optMouseAction` indices.
    optMouseAction.Buttons.resize(5);
    constexpr platform::ControlColor kLightGrey{192, 192, 192};
    constexpr platform::ControlColor kGrey{128, 128, 128};
    const std::tuple<const char*, platform::ControlColor, platform::ControlColor> actions[] = {
        {"計算除外範囲", {0, 0, 255}, kLightGrey},
        {"計算対象範囲", {255, 255, 255}, kGrey},
        {"ＬE計算範囲", {0, 255, 0}, kGrey},
        {"マーク範囲", {255, 255, 0}, kGrey},
        {"マーク範囲消去", {255, 255, 255}, kGrey}};
    // `std::tie` assigns all three properties of button i from one tuple.
    for (int i = 0; i < 5; ++i) {
        std::tie(optMouseAction[i].Caption, optMouseAction[i].ForeColor, optMouseAction[i].BackColor) = actions[i];
    }
    optAreaBand.Buttons.resize(2);
    optAreaBand[0].Caption = "全バンド共通";
    optAreaBand[1].Caption = "表示バンド固有";

    PlaceBandGrid(gridCursor);
    PlaceBandGrid(gridCalc);
    cmdBarOrList.ToolTipText = "リスト";
    cmdBarOrList.Picture = platform::kIconList;
    vsElasticList.Visible = false;
    cmdACursor.Caption = "W特性";
    cmdCopyCursor.ToolTipText = "カーソルレベルコピー";
    cmdSearchLmax.ToolTipText = "Lmax位置検索";
    cmdCalcBarOrList.ToolTipText = "リスト";
    cmdCalcBarOrList.Picture = platform::kIconList;
    vsElasticCalcList.Visible = false;
    cmdACalc.Caption = "W特性";
    cmdCopyCalc.ToolTipText = "計算値コピー";

    for (platform::Label* label :
         {&lblLeq, &lblLmax, &lblL5, &lblL10, &lblL25, &lblL50, &lblL75, &lblL90, &lblL95, &lblLE, &lblLx}) {
        label->Caption = kNoStatistic;
    }

    Set(cmdAddDel, "除外範囲追加...");
    Set(cmdAddCalc, "対象範囲追加...");
    Set(cmdDelCalc, "全範囲除外");
    Set(cmdAllCalc, "全範囲対象");
    Set(cmdReverse, "削除", "表示バンド選択計算除外範囲削除");
    Set(cmdSearchDelCalc, "", "除外範囲位置検索");
    Set(cmdDelSave, "Save...", "上記一覧の計算除外範囲を保存します");
    Set(cmdDelOpen, "Open...", "保存した計算除外範囲を追加します");
    Set(cmdLinkChDelArea, "全ch", "計算除外範囲を他ｃｈに追加する");
    Set(cmdLevelOverDelete, "ｵﾚﾝｼﾞ範囲", "指定ﾚﾍﾞﾙ以上ｵﾚﾝｼﾞ範囲を計算除外範囲に変更");

    lblLEStart.Caption = "----/--/-- --:--:--";
    lblLEEnd.Caption = "----/--/-- --:--:--";
    Set(cmdChangeLEArea, "変更...");
    Set(cmdDelLE, "削除");
    Set(cmdSearchLE, "", "LE範囲位置検索");
    Set(cmdLinkCh, "全ch", "全chのﾚﾍﾞﾙ波形時間軸とＬE範囲を同じにする");
    Set(cmdWavePlay, "ＬE範囲&Wave再生...");
    Set(cmdVideoPlay, "ＬE範囲&Video再生...");
    Set(cmdVideoExtract, "ＬE範囲Video抽出...");
    Set(cmdLEWaveOut, "ＬE範囲Waveﾌｧｲﾙ作成...");
    Set(cmdLETextOut, "&ＬE範囲ﾃｷｽﾄOut...");
    Set(cmdRchMemoPlay, "ＬE範囲Rchメモ録再生...");
    // Hidden from the start, although `SetChannelCommandsEnabled` still enables and disables it
    // with the rest.
    cmdRchMemoPlay.Visible = false;

    Set(cmdAddMark, "追加...");
    Set(cmdClearAllMark, "全消去");
    Set(cmdSearchMark, "", "選択マーク範囲位置検索");
    Set(cmdLinkChMark, "全ch", "ﾏｰｸ範囲を他chに追加する");
    Set(cmdMarkSave, "Save...", "上記一覧のﾏｰｸ範囲を保存します");
    Set(cmdMarkOpen, "Open...", "保存したﾏｰｸ範囲を追加します");
    Set(cmdOrangeMark, "ｵﾚﾝｼﾞ範囲", "指定ﾚﾍﾞﾙ以上ｵﾚﾝｼﾞ範囲をマーク範囲に変更");
    Set(cmdShowMarkCalc, "選択マーク計算値表示...");
    chkCalcAreaInfluence.Caption = "計算除外範囲を有効とする";
    chkAllBandMarkCalc.Caption = "全Band";
    Set(cmdMarkTextOut, "TextOut...", "表示ﾁｬﾝﾈﾙのﾏｰｸ範囲情報をﾃｷｽﾄ出力します");
    Set(cmdAllChMarkTextOut, "全chTextOut...", "全ﾁｬﾝﾈﾙのﾏｰｸ範囲情報をﾃｷｽﾄ出力します");
    Set(cmdMarkWaveOut, "WaveOut...", "ﾏｰｸ範囲のWaveﾌｧｲﾙを出力します");

    Set(cmdAxisSame, "グラフ軸共通...", "グラフの軸を同じにする");

    mnuFile.Caption = "ファイル(&F)";
    mnuCalcTextFile.Caption = "計算値テキストファイル出力(&O)...";
    mnuFilePartitionAreaCSVOut.Caption = "分割計算値テキストファイル出力(&S)...";
    mnuTextFile.Caption = "レベルデータテキストファイル出力(&T)...";
    mnuLETextFile.Caption = "&ＬE範囲テキストファイル出力...";
    mnuTool.Caption = "ツール";
    mnuChangeDate.Caption = "実測開始日時の変更...";
    mnuHorizontalLine.Caption = "指定レベル水平線表示...";
    mnuLevelOverArea.Caption = "指定レベル以上ｵﾚﾝｼﾞ範囲表示...";
    mnuVideoFile.Caption = "動画ファイルの割り当て...";
    mnuToolVideo.Caption = "ビデオ観測...";
    mnuToolArea.Caption = "保存時間①②で範囲ドラッグ";

    tabAreas.Captions = {"計算除外範囲", "ＬE計算範囲", "マーク範囲"};
}

frmOctCalc::~frmOctCalc() = default;

CPreserve* frmOctCalc::Records() const {
    // Null when the document is not a `PreserveDocument`, and callers check for that. `setForm`
    // needs the records to find the measurement.
    auto* document = dynamic_cast<PreserveDocument*>(&g_PreserveDoc());
    return document == nullptr ? nullptr : &document->Preserve();
}

void frmOctCalc::Form_Load() {
    m_TextFilePeriod = 1;
    m_TextFileArea = 0;

    cmbScrollSec.Clear();
    // Items "1秒" to "100秒" carry 1 to 100 as data. Index 0 selects 1 second.
    for (int s = 1; s <= 100; ++s) {
        cmbScrollSec.AddItem(std::to_string(s) + "秒", s);
    }
    cmbScrollSec.ListIndex = 0;

    optMouseAction.Select(0);
    optAreaBand.Select(0);

    cmbCalcL.Clear();
    for (const std::int32_t code : CalcStatisticCodes()) {
        cmbCalcL.AddItem(StatisticName(code), code);
    }

    cmbLx.Clear();
    for (int n = 1; n <= 99; ++n) {
        cmbLx.AddItem(std::to_string(n), n);
    }
    // After 1 to 99, the last item "min" carries 100.
    cmbLx.AddItem("min", 100);
}

void frmOctCalc::setForm(std::int32_t& MeasureIndex) {
    // Reset before the range check, so even an index that is refused clears the save times.
    g_SaveTime = {-1, -1};
    const ProjectDocument& document = g_PreserveDoc();
    const std::int32_t count = document.MeasureCount();
    // An index outside 1 to `count` leaves the whole screen as it was.
    if (MeasureIndex < 1 || MeasureIndex > count) {
        return;
    }
    Caption = std::string(kCaption) + " " + document.SaveFilePath() + " 測定番号:" + std::to_string(MeasureIndex);
    shown_.measureIndex = MeasureIndex;
    CPreserve* records = Records();
    // Without records no measurement can be found, and the screen shows no channel.
    shown_.measure = records != nullptr ? records->Measures.ItemShared(MeasureIndex) : nullptr;

    // The channel position carries over between measurements. For example, with ch3 shown (index
    // 2), a measurement with only two channels falls back to index 0.
    const int keptChannel = cmbCh.ListIndex < 0 ? 0 : cmbCh.ListIndex;
    cmdFirst.Enabled = cmdBack.Enabled = MeasureIndex != 1;
    cmdNext.Enabled = cmdEnd.Enabled = MeasureIndex != count;
    lblDisplayMeas.Caption = "<<データ " + std::to_string(MeasureIndex) + "/" + std::to_string(count) + " >>";
    // Stays true until `cmbGraphBand_Click` has shown a band.
    scrollGuard_ = true;
    cmbCh.Clear();
    shown_.channelNumber = 0;
    shown_.listedChannels = 0;
    if (!shown_.measure) {
        ShowNoChannel();
        return;
    }
    lblStartymdhms.Caption = platform::FormatDisplayDate(shown_.measure->StartTime);
    lblEndymdhms.Caption = platform::FormatDisplayDate(shown_.measure->EndTime);
    for (std::int32_t i = 1; i <= shown_.measure->ChMeasures.count(); ++i) {
        const std::int16_t mode = shown_.measure->ChMeasures.Item(i).ChMeasureCondition.oct1or3;
        // Listing stops at the first channel whose band mode is neither 1 nor 3, so later channels
        // are not offered even if their mode is valid.
        if (mode != 1 && mode != 3) {
            break;
        }
        cmbCh.AddItem("ch" + std::to_string(i), i);
    }
    shown_.listedChannels = cmbCh.ListCount();
    const bool several = cmbCh.ListCount() > 1;
    // The link buttons need at least two listed channels. The shared-axis button also appears for
    // two or more measurements.
    cmdLinkCh.Visible = cmdLinkChMark.Visible = cmdLinkChDelArea.Visible = several;
    cmdAxisSame.Visible = several || count >= 2;

    cmbCh.ListIndex = -1;
    if (cmbCh.ListCount() == 0) {
        ShowNoChannel();
        return;
    }
    SetChannelCommandsEnabled(true);
    cmbCh.ListIndex = keptChannel < cmbCh.ListCount() ? keptChannel : 0;
    // Called directly to show the channel just chosen and its bands.
    cmbCh_Click();
    // `toldOf_` remembers the measurement object already told of. Showing the same object again
    // neither rebuilds nor repeats the notice until `cmdREC_Click` clears it.
    if (toldOf_.lock() != shown_.measure) {
        toldOf_ = shown_.measure;
        missingToTell_.clear();
        for (const MissingData what : {MissingData::kStatistics, MissingData::kLevels}) {
            // `records` is non-null here, because `shown_.measure` can only have come from it.
            const std::string bands = MissingBandsText(*shown_.measure, records->SaveFilePath, what);
            if (bands.empty()) {
                continue;
            }
            // A blank line separates the two notices when both apply.
            missingToTell_ += std::string(missingToTell_.empty() ? "" : "\r\n\r\n") +
                              (what == MissingData::kStatistics ? kNoStatistics : kNoLevels) + "\r\n" +
                              MissingMeasureLine(MeasureIndex, *shown_.measure, bands);
        }
        // A hidden screen keeps the text until `Form_Activate` tells it.
        if (Visible) {
            TellMissingData();
        }
    }
}

void frmOctCalc::Form_Activate() { TellMissingData(); }

void frmOctCalc::TellMissingData() {
    if (!missingToTell_.empty()) {
        // The text is emptied as the box is shown, so each notice appears only once.
        ui_.MsgBox(std::exchange(missingToTell_, {}), platform::MsgButtons::OK, platform::MsgIcon::Exclamation);
    }
}

void frmOctCalc::cmbCh_Click() {
    if (cmbCh.ListIndex < 0 || !shown_.measure) {
        return;
    }
    // With no channel shown yet, the band in the list is taken as a third-octave slot.
    std::int16_t previousMode = 3;
    if (shown_.channel) {
        previousMode = shown_.channel->ChMeasureCondition.oct1or3;
        // Runs before `shown_.channel` changes, so the edited memo reaches the channel it was
        // typed for.
        StoreMemo();
    }
    std::int16_t band = static_cast<std::int16_t>(cmbGraphBand.SelectedData(2));

    const std::int32_t number = cmbCh.SelectedData();
    // A bad channel number returns after the memo has been stored and before anything is shown.
    if (number < 1 || number > shown_.measure->ChMeasures.count()) {
        return;
    }
    shown_.channel = shown_.measure->ChMeasures.ItemShared(number);
    shown_.channelNumber = number;
    const CChMeasureCondition& condition = shown_.channel->ChMeasureCondition;
    // For example, octave slot 5 chosen on a channel in mode 1, then a channel in mode 3,
    // reselects slot 10.
    band = TranslateBand(band, previousMode, condition.oct1or3);

    lblOct1or3.Caption = condition.oct1or3 == 1   ? "１／１オクターブバンド"
                         : condition.oct1or3 == 3 ? "１／３オクターブバンド"
                                                  : "-----";
    lblTimeWeighting.Caption = condition.getTREName(true);
    txtMEMO.Text = condition.Account;
    txtMEMO.Enabled = true;
    // `KeepMemo` and `txtMEMO_LostFocus` act only while this is true. `memoCheck_` is told the
    // text as shown, for its later checks.
    memoShown_ = true;
    memoCheck_.Shown(txtMEMO.Text);
    chart_.ClearReadOut();
    ShowReadOut();

    setGraphOfCSFFT();
    setFormOfCSFFTLabel();
    setGraphOfCalcFFT();
    setFormOfCalcFFTLabel();

    cmbGraphBand.Clear();
    const std::int16_t slots = SlotCount(condition.oct1or3);
    for (std::int16_t slot = 1; slot <= slots; ++slot) {
        cmbGraphBand.AddItem(BandCaption(condition, slot), slot);
    }
    // The W buttons appear only when the channel has a weighting name other than "---".
    const bool weighted = condition.getWName(false, g_OriginalWs) != "---";
    cmdACursor.Visible = cmdACalc.Visible = weighted;

    cmbGraphBand.ListIndex = -1;
    // A slot beyond the new channel's list leaves no band selected, and the graph is not redrawn.
    if (band >= 1 && band <= slots) {
        cmbGraphBand.ListIndex = band - 1;
        cmbGraphBand_Click();
    }
}

void frmOctCalc::cmbGraphBand_Click() {
    // Set even when no band is selected, in which case it stays true.
    scrollGuard_ = true;
    if (cmbGraphBand.ListIndex < 0) {
        return;
    }
    shown_.band = static_cast<std::int16_t>(cmbGraphBand.SelectedData());
    // The repaint is held until `hold` leaves scope at the end of the method.
    platform::ChartRedrawHold hold(Chart2DLevelWave);  // axes, levels and overlay: one repaint
    setGraphAxisAndScroll();
    setGraphOfForm();
    setFormOfCalcArea();
    setFormOfLE();
    setFormOfMarkArea();
    scrollGuard_ = false;
}

void frmOctCalc::txtMEMO_Change() {
    txtMEMO.Text = platform::MemoEntry(std::move(txtMEMO.Text));
    // Each change is written straight into the shown channel's condition, not only when the memo
    // box loses focus.
    KeepMemo();
}

void frmOctCalc::txtMEMO_LostFocus() {
    // Nothing is checked for a memo box that is not showing a channel's memo.
    if (shown_.channel && memoShown_) {
        memoCheck_.Tell(ui_, txtMEMO.Text);
    }
}

void frmOctCalc::StoreMemo() {
    // The memo is checked before it is kept.
    txtMEMO_LostFocus();
    KeepMemo();
}

void frmOctCalc::KeepMemo() {
    if (shown_.channel && memoShown_) {
        shown_.channel->ChMeasureCondition.Account = txtMEMO.Text;
    }
}

void frmOctCalc::ShowNoChannel() {
    // Runs while `memoShown_` is still true, so the last edit reaches the channel before the box
    // is emptied.
    StoreMemo();
    memoShown_ = false;
    txtMEMO.Text.clear();
    txtMEMO.Enabled = false;
    lblOct1or3.Caption = "-----";
    lblTimeWeighting.Caption.clear();
    chart_.ClearReadOut();
    ShowReadOut();
    cmbGraphBand.Clear();
    cmdACursor.Visible = cmdACalc.Visible = false;
    // No values of another measurement stay in the band panels.
    setFormOfCSFFTLabel();
    setFormOfCalcFFTLabel();
    for (platform::BandBarChartModel* chart : {&chartCSFFT, &chartCalcFFT}) {
        chart->SetBars(chart->BarCount());
    }
    {
        platform::ChartRedrawHold hold(Chart2DLevelWave);
        chart_.Empty();
        Chart2DLevelWave.SetLine({});
        Chart2DLevelWave.SetLevelMarker(std::nullopt);
    }
    // A maximum of 0 leaves the scroll bar with nothing to scroll.
    scrGraph.SetMax(0);
    scrGraph.Value = 0;
    lstCalcDelArea.Clear();
    lstMarkArea.Clear();
    SetChannelCommandsEnabled(false);
}

void frmOctCalc::SetChannelCommandsEnabled(bool enabled) {
    for (platform::ControlState* control : std::initializer_list<platform::ControlState*>{&cmbGraphBand,
                                                                                          &scrGraph,
                                                                                          &cmdSetLevelWave,
                                                                                          &cmbLeftScroll,
                                                                                          &cmbRightScroll,
                                                                                          &cmbScrollSec,
                                                                                          &optMouseAction,
                                                                                          &optAreaBand,
                                                                                          &cmdBarOrList,
                                                                                          &cmdACursor,
                                                                                          &cmdCopyCursor,
                                                                                          &cmdSearchLmax,
                                                                                          &cmbCalcL,
                                                                                          &cmdCalcBarOrList,
                                                                                          &cmdACalc,
                                                                                          &cmdCopyCalc,
                                                                                          &cmbLx,
                                                                                          &lstCalcDelArea,
                                                                                          &cmdAddDel,
                                                                                          &cmdAddCalc,
                                                                                          &cmdDelCalc,
                                                                                          &cmdAllCalc,
                                                                                          &cmdReverse,
                                                                                          &cmdSearchDelCalc,
                                                                                          &cmdDelSave,
                                                                                          &cmdDelOpen,
                                                                                          &cmdLinkChDelArea,
                                                                                          &cmdLevelOverDelete,
                                                                                          &cmdChangeLEArea,
                                                                                          &cmdDelLE,
                                                                                          &cmdSearchLE,
                                                                                          &cmdLinkCh,
                                                                                          &cmdWavePlay,
                                                                                          &cmdVideoPlay,
                                                                                          &cmdVideoExtract,
                                                                                          &cmdLEWaveOut,
                                                                                          &cmdLETextOut,
                                                                                          &cmdRchMemoPlay,
                                                                                          &lstMarkArea,
                                                                                          &cmdAddMark,
                                                                                          &cmdClearAllMark,
                                                                                          &cmdSearchMark,
                                                                                          &cmdLinkChMark,
                                                                                          &cmdMarkSave,
                                                                                          &cmdMarkOpen,
                                                                                          &cmdOrangeMark,
                                                                                          &cmdShowMarkCalc,
                                                                                          &chkCalcAreaInfluence,
                                                                                          &chkAllBandMarkCalc,
                                                                                          &cmdMarkTextOut,
                                                                                          &cmdAllChMarkTextOut,
                                                                                          &cmdMarkWaveOut,
                                                                                          &cmdAxisSame,
                                                                                          &mnuCalcTextFile,
                                                                                          &mnuFilePartitionAreaCSVOut,
                                                                                          &mnuTextFile,
                                                                                          &mnuLETextFile,
                                                                                          &mnuChangeDate,
                                                                                          &mnuHorizontalLine,
                                                                                          &mnuLevelOverArea,
                                                                                          &mnuVideoFile,
                                                                                          &mnuToolVideo,
                                                                                          &mnuToolArea}) {
        // Every listed control follows `enabled`, including the hidden Rch memo button.
        control->Enabled = enabled;
    }
    // A project opened without saving belongs to the program that holds it: its videos and their
    // side files are neither assigned, renamed nor counted into.
    if (g_bProjectReadOnly) {
        // Applied after the general setting, so these stay disabled even when the others are
        // enabled.
        for (platform::ControlState* control : std::initializer_list<platform::ControlState*>{
                 &mnuChangeDate, &mnuVideoFile, &mnuToolVideo, &cmdVideoPlay}) {
            control->Enabled = false;
        }
    }
}

void frmOctCalc::cmdREC_Click() {
    StoreMemo();
    MainScreen* main = g_frmMeasure;
    if (main == nullptr) {
        return;
    }
    // A save that fails leaves the screen as it was, every edit possible, for another try.
    if (!main->SaveData()) {
        SaveFailed();
        return;
    }
    // Clears the shown measurement and the told-of one, so a later visit builds and tells its
    // notices afresh.
    shown_.measure.reset();
    toldOf_.reset();
    missingToTell_.clear();
    bandFiles_.Forget();
    // The list is rebuilt from the document; its check marks stay by position.
    std::vector<bool> checks;
    // A check is kept by row position only. Rows beyond the old count keep what `EditForm` gave
    // them.
    for (const platform::ListRow& row : main->MeasureList().Rows) {
        checks.push_back(row.Checked);
    }
    main->EditForm();
    std::vector<platform::ListRow>& rows = main->MeasureList().Rows;
    for (std::size_t i = 0; i < checks.size() && i < rows.size(); ++i) {
        rows[i].Checked = checks[i];
    }
    // The main screen is shown before this one is hidden.
    ui_.Show(*main);
    ui_.Hide(*this);
}

void frmOctCalc::SaveFailed() {
    ui_.MsgBox(kSaveFailed, platform::MsgButtons::OK, platform::MsgIcon::Critical, kSaveFailedTitle);
    MainScreen* main = g_frmMeasure;
    if (main == nullptr) {
        return;
    }
    // Read before `Unload`, while the main screen still holds the result.
    const SaveResult result = main->LastSave();
    // The user chose not to end: what was not saved is still here, and a new try needs the cause gone.
    if (!ui_.Unload(*main)) {
        ui_.MsgBox(NotSavedText(result, "「戻る」を押す"), platform::MsgButtons::OK, platform::MsgIcon::Exclamation);
    }
}

void frmOctCalc::Form_QueryUnload(bool& cancel, platform::UnloadMode mode) {
    // The close box returns to the main screen; the end of the program closes for good.
    if (mode == platform::UnloadMode::FormControlMenu) {
        // Cancelling the close and taking the return path means the close box also saves first.
        cancel = true;
        cmdREC_Click();
    }
}

void frmOctCalc::cmdFirst_Click() { NavigateTo(1); }

void frmOctCalc::cmdBack_Click() {
    if (g_frmMeasure != nullptr) {
        // No bound check is needed here: `NavigateTo` ignores 0 and any index past the last.
        NavigateTo(g_frmMeasure->m_MeasureIndex - 1);
    }
}

void frmOctCalc::cmdNext_Click() {
    if (g_frmMeasure != nullptr) {
        NavigateTo(g_frmMeasure->m_MeasureIndex + 1);
    }
}

void frmOctCalc::cmdEnd_Click() {
    if (CPreserve* records = Records()) {
        NavigateTo(records->Measures.count());
    }
}

void frmOctCalc::NavigateTo(std::int32_t index) {
    CPreserve* records = Records();
    if (g_frmMeasure == nullptr || records == nullptr || index < 1 || index > records->Measures.count()) {
        return;
    }
    const std::int32_t shownIndex = g_frmMeasure->m_MeasureIndex;
    // A copy of the document-level condition, kept so that a failed save can put it back.
    const CMeasureCondition shownCondition = records->MeasureCondition.MeCopy();
    g_frmMeasure->m_MeasureIndex = index;
    // The chosen measurement's condition goes into the document-level condition before the save
    // runs with the new index.
    records->Measures.Item(index).MeasureCondition.MeMove(records->MeasureCondition);
    if (!saveAndShowMeasure()) {
        // The measurement shown stays the one the main screen and the document name.
        g_frmMeasure->m_MeasureIndex = shownIndex;
        shownCondition.MeMove(records->MeasureCondition);
    }
}

bool frmOctCalc::saveAndShowMeasure() {
    StoreMemo();
    // Needs `g_frmMeasure` non-null, which `NavigateTo` checks before calling.
    if (!g_frmMeasure->SaveData()) {
        SaveFailed();
        return false;
    }
    // Reset so that `setForm` picks up the measurement anew from the records.
    shown_.measure.reset();
    setForm(g_frmMeasure->m_MeasureIndex);
    return true;
}

CBandLCalcInfo* frmOctCalc::ShownBandInfo() const { return shown_.BandInfo(); }

std::string frmOctCalc::BandFolder(std::int16_t slot) const {
    const CPreserve* records = Records();
    // Empty when there are no records.
    return records != nullptr ? shown_.BandFolder(records->SaveFilePath, slot) : std::string();
}

}  // namespace murtesk
