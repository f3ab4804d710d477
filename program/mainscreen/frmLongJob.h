// The long-job window: shown modally over the main screen while a job over all measurements runs.
// Its first activation runs the main screen's job for g_JobNo; its one button asks the job to
// stop; EndJob reports the job's end and closes it. The progress is shown on the main screen.
#pragma once

#include "controls.h"
#include "form.h"
#include "long_job.h"

#include <optional>
#include <string>

namespace murtesk {

class frmLongJob : public platform::Form {
public:
    explicit frmLongJob(platform::UiServices& ui);

    platform::CommandButton cmdCancel;

    void Form_Activate() override;
    // While the job runs the window stays: a close by its frame asks the job to stop, as Cancel.
    void Form_QueryUnload(bool& cancel, platform::UnloadMode mode) override;
    void cmdCancel_Click();
    // Tells the user how the job ended (by its outcome and g_JobNo), then unloads the window. `notes`
    // (a job done: what it left out, such as missing files) come in the end message after its text;
    // `failure` (a job that failed, or whose project file was not saved: why, and what to do) after the
    // line that says so.
    void EndJob(JobOutcome outcome, const std::string& notes = {}, const std::string& failure = {});
    // How the job ended; nothing while it has not, or when the code had no job.
    std::optional<JobOutcome> Outcome() const { return outcome_; }

private:
    // The end message of a job done; `notSaved` (when not empty) says that its project file was not saved.
    void TellDone(const LongJob& job, const std::string& notSaved, const std::string& notes);

    std::optional<JobOutcome> outcome_;
    bool started_ = false;
    bool running_ = false;
};

}  // namespace murtesk
