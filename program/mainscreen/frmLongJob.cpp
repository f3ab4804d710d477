/*
 * Runs one long job over all measurements inside a modal window, then reports how it ended. The
 * first activation looks up the job for g_JobNo and calls its member function on the main screen.
 * It then hides the progress and hands the outcome, with end notes and failure words, to EndJob.
 * The Cancel button and a close by the frame only set g_bJobCancel for the job to see. EndJob
 * clears g_frmLongJob and running_, shows the message chosen by outcome and end kind, and unloads.
 */
#include "frmLongJob.h"

#include "frmMeasure.h"
#include "globals.h"

#include <exception>

namespace murtesk {

using platform::MsgButtons;
using platform::MsgIcon;

namespace {

constexpr const char* kCancelled = "途中キャンセルしました．";
constexpr const char* kFailed = "処理中にエラーが発生しました．";
constexpr const char* kTextWritten = "テキストファイルを出力しました．";
constexpr const char* kTextFailed = "テキストファイル出力が失敗しました．";
constexpr const char* kCombinedAdded =
    "複数測定組合せ計算結果が、レベル波形の無い測定として追加されました.\r\n計算除外範囲などの変更はしないでください.";
constexpr const char* kNotSaved = "データ保存に失敗しました．";

// The first line of a failure, and on the lines after it what is known of the failure.
std::string WithFailure(const char* first, const std::string& failure) {
    // An empty failure gives the first line alone; otherwise the failure follows on the next line.
    return failure.empty() ? std::string(first) : first + ("\r\n" + failure);
}

}  // namespace

frmLongJob::frmLongJob(platform::UiServices& ui) : Form(ui, "frmLongJob") {
    Caption = "処理実行中";
    cmdCancel.Caption = "Cancel";
}

void frmLongJob::Form_Activate() {
    // Activation can come again while the window stays, so the job runs only on the first one.
    if (started_) {
        return;
    }
    started_ = true;
    // Clears any stop request left from an earlier job, so this one does not end at its first test
    // point.
    g_bJobCancel = false;
    // The caption and the button show before the job starts.
    ui_.Refresh(*this);
    ui_.DoEvents();

    const LongJob* job = FindLongJob(g_JobNo);
    auto* main = dynamic_cast<frmMeasure*>(g_frmMeasure);
    // Unloads without EndJob, so outcome_ stays empty and Outcome() tells that there was no job.
    if (job == nullptr || job->run == nullptr || main == nullptr) {
        g_frmLongJob = nullptr;
        ui_.Unload(*this);
        return;
    }
    running_ = true;
    JobOutcome outcome = JobOutcome::Failed;
    // Only a std::exception is turned into Failed; anything else leaves this method.
    try {
        outcome = (main->*job->run)();
    } catch (const std::exception&) {
        outcome = JobOutcome::Failed;
    }
    main->HideJobProgress();
    // End notes are asked for only when the job got as far as its save.
    const bool done = outcome == JobOutcome::Done || outcome == JobOutcome::NotSaved;
    EndJob(outcome, done ? main->JobEndNotes(*job) : std::string(), main->JobFailureWords(outcome));
}

void frmLongJob::Form_QueryUnload(bool& cancel, platform::UnloadMode) {
    if (running_) {
        g_bJobCancel = true;
        cancel = true;
    }
}

void frmLongJob::cmdCancel_Click() { g_bJobCancel = true; }

void frmLongJob::EndJob(JobOutcome outcome, const std::string& notes, const std::string& failure) {
    // running_ goes false before the unload below, so Form_QueryUnload does not refuse it.
    g_frmLongJob = nullptr;
    running_ = false;
    outcome_ = outcome;
    const LongJob* job = FindLongJob(g_JobNo);
    if (job != nullptr) {
        const bool text = job->end == JobEnd::TextFile;
        switch (outcome) {
        case JobOutcome::Cancelled: ui_.MsgBox(kCancelled); break;
        case JobOutcome::Reported: break;
        case JobOutcome::Failed:
            // A failed text output shows its fixed line, without the failure words.
            if (text) {
                ui_.MsgBox(kTextFailed);
            } else {
                ui_.MsgBox(WithFailure(kFailed, failure), MsgButtons::OK, MsgIcon::Critical);
            }
            break;
        case JobOutcome::Done: TellDone(*job, {}, notes); break;
        case JobOutcome::NotSaved: TellDone(*job, WithFailure(kNotSaved, failure), notes); break;
        }
    }
    ui_.Unload(*this);
}

void frmLongJob::TellDone(const LongJob& job, const std::string& notSaved, const std::string& notes) {
    std::string text = job.end == JobEnd::TextFile          ? kTextWritten
                       : job.end == JobEnd::CombinedMeasure ? kCombinedAdded
                                                            : job.doneMessage;
    // With nothing added, the combined measurement gets an information box with a title.
    if (notSaved.empty() && notes.empty()) {
        if (job.end == JobEnd::CombinedMeasure) {
            ui_.MsgBox(text, MsgButtons::OK, MsgIcon::Information, "お知らせ");
        } else {
            ui_.MsgBox(text);
        }
        return;
    }
    // What failed or was left out comes in the same box, after the end it qualifies: nothing reads
    // as done alone.
    if (!notSaved.empty()) {
        text += "\r\n\r\n" + notSaved;
    }
    if (!notes.empty()) {
        text += "\r\n\r\n" + notes;
    }
    // With anything added, the not-saved line comes first, then the notes, each after a blank
    // line.
    ui_.MsgBox(text, MsgButtons::OK, MsgIcon::Exclamation);
}

}  // namespace murtesk
