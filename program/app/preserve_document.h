// The project document of the program: CPreserve behind what start-up and the project file
// commands use of it, with the statistics context its measurements share.
#pragma once

#include "model/preserve.h"
#include "model/project_files.h"
#include "model/stats_context.h"
#include "project_document.h"

#include <memory>
#include <optional>
#include <unordered_set>
#include <vector>

namespace murtesk {

// The program's one statistics context: its project path is that of the open document.
StatsContext& ProgramStatsContext();

// The records of the open document; null when the document is not the program's own (a test's
// stand-in with no records).
CPreserve* OpenPreserve();

class PreserveDocument final : public ProjectDocument {
public:
    PreserveDocument() : preserve_(ProgramStatsContext()) {}

    CPreserve& Preserve() { return preserve_; }
    const CPreserve& Preserve() const { return preserve_; }

    bool FileRead(const std::string& path) override { return preserve_.FileRead(path); }
    bool FileWrite(const std::string& path) override { return preserve_.FileWrite(path); }
    void BeginProject() override;
    void HoldProject(const CleanUpProgress& progress) override;
    bool BeginProjectWithoutSaving() override;
    SaveResult SaveProject() override;
    void EndProject() override;
    std::string SaveFilePath() const override { return preserve_.SaveFilePath; }
    void SetSaveFilePath(const std::string& path) override { preserve_.SaveFilePath = path; }
    std::string Memo() const override { return preserve_.MeasureCondition.Account; }
    void SetMemo(const std::string& memo) override { preserve_.MeasureCondition.Account = memo; }
    std::int32_t MeasureCount() const override { return preserve_.Measures.count(); }
    void AllDeleteMeasures() override { preserve_.Measures.AllDelete(); }
    std::vector<std::string> MeasureListTexts(std::int32_t index) const override;
    std::vector<std::int32_t> MeasuresOfSameStart(std::int32_t index) const override;
    void AdoptLastMeasureCondition() override;
    void AdoptMeasureCondition(std::int32_t index) override;
    std::unique_ptr<RemovedMeasure> TakeMeasure(std::int32_t index) override;
    void SwapMeasures(std::int32_t a, std::int32_t b) override;
    std::unique_ptr<MeasureListCopy> CopyMeasureList() const override;
    void RestoreMeasureList(const MeasureListCopy& copy) override;
    void UpdateEndTimeFromLevels(std::int32_t index) override;
    void SetChannelCalibration(int index, double cal, std::int16_t calPattern) override;
    void AdoptChannelConditions(const ProjectDocument& from) override;

    // Adds a measurement this run made (an import) to the list. Its level files and recordings are this
    // run's own until a save puts a project file naming them in the project's place; those no such save
    // named go when the project is closed with nothing more saved (EndProject) or another is begun in its
    // place, where no project file of their folder names them (its histograms go by HistogramFiles).
    void AddMadeMeasure(std::shared_ptr<CMeasure> measure);

    // What stays named while the measurements of one deletion go: the files the other project files of
    // the folder name and those of the measurements left in the list, gathered once for all of them.
    struct FolderFiles {
        bool read = false;
        std::vector<std::shared_ptr<CMeasure>> left;  // the list as it was when they were gathered
        std::optional<std::unordered_set<FileInFolder>> named;  // none: in doubt
    };

private:
    // Deletes the files of made_ that no project file of their folder names; in doubt, none.
    void DeleteUnsavedMade();

    CPreserve preserve_;
    std::shared_ptr<FolderFiles> removing_;  // of the measurements taken since the last deletion
    // The level files and recordings of the measurements this run made that no save named yet, and the
    // folder of the project file they were made beside.
    std::set<FileInFolder> made_;
    std::string madeFolder_;
};

}  // namespace murtesk
