#include "preserve_document.h"

#include "globals.h"
#include "model/folder_projects.h"
#include "model/shared_procedures.h"
#include "platform/dates.h"
#include "platform/atomic_file.h"
#include "platform/file_identity.h"
#include "platform/own_folder.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace murtesk {

StatsContext& ProgramStatsContext()
{
    static StatsContext context([] { return g_Preserve ? g_Preserve->SaveFilePath() : std::string(); },
                                [] { return platform::Now(); });
    return context;
}

CPreserve* OpenPreserve()
{
    auto* document = dynamic_cast<PreserveDocument*>(&g_PreserveDoc());
    return document == nullptr ? nullptr : &document->Preserve();
}

void PreserveDocument::BeginProject()
{
    DeleteUnsavedMade();
    preserve_.context().Histograms().BeginProject(preserve_.LCalcFolder(), preserve_.HistogramFileNames());
}

void PreserveDocument::HoldProject(const CleanUpProgress& progress)
{
    preserve_.context().Histograms().Hold(preserve_.SaveFilePath, progress);
}

bool PreserveDocument::BeginProjectWithoutSaving()
{
    DeleteUnsavedMade();
    HistogramFiles& histograms = preserve_.context().Histograms();
    const std::string folder = preserve_.LCalcFolder();
    const std::vector<std::string> names = preserve_.HistogramFileNames();
    // The first folder of the run's own that holds every copy; where none does, the statistics are read
    // where they lie, rather than shown as missing beside the project's files.
    for (const std::string& parent : platform::OwnFoldersParents()) {
        std::unique_ptr<platform::OwnFolder> own = platform::OwnFolder::Make(parent);
        if (own && histograms.BeginProjectWithoutSaving(folder, names, std::move(own))) {
            return true;
        }
    }
    histograms.BeginProjectWithoutSaving(folder, names, nullptr);
    return false;
}

SaveResult PreserveDocument::SaveProject()
{
    using Kind = SaveResult::Kind;
    HistogramFiles& histograms = preserve_.context().Histograms();
    const std::string path = preserve_.SaveFilePath;
    // A project file naming counts that may not be on the disk is no save. Counts the disk lost after a
    // failed flush are computed again from their level files first.
    // The cause is what the disk said (a file system that turned itself read-only, one that is full).
    const auto notReplaced = [](int cause) { return SaveResult{Kind::kNotReplaced, cause != 0 ? cause : EIO}; };
    if (!histograms.BeforeSave()) {
        const int cause = errno;
        const std::set<std::string> lost = histograms.Lost();
        if (lost.empty()) return notReplaced(cause);
        if (!preserve_.RecomputeHistograms(lost)) return notReplaced(EIO);
        if (!histograms.BeforeSave()) return notReplaced(errno);
    }
    platform::AtomicFileWriter writer(path);
    errno = 0;
    if (!writer.Open()) {
        return {Kind::kNotReplaced, errno != 0 ? errno : EIO};
    }
    const std::optional<platform::FileIdentity> written = writer.identity();
    if (!preserve_.MeWrite(writer.file()) || !written) {
        const int cause = writer.file().error();
        writer.Discard();
        return {Kind::kNotReplaced, cause != 0 ? cause : EIO};
    }
    histograms.Saving(*written);
    const bool committed = writer.Commit();
    const int cause = errno != 0 ? errno : EIO;
    // What the disk holds decides: a save that failed after its rename (the folder's flush) left the new
    // file in the project's place, and the files it names must stay.
    const bool replaced = committed || platform::IdentityOf(path) == written;
    if (replaced) {
        histograms.Saved(preserve_.HistogramFileNames(), written);
        made_.clear();
    }
    if (committed) {
        return {};
    }
    return {replaced ? Kind::kNotFlushed : Kind::kNotReplaced, cause};
}

void PreserveDocument::EndProject()
{
    DeleteUnsavedMade();
    preserve_.context().Histograms().EndProject();
}

void PreserveDocument::AddMadeMeasure(std::shared_ptr<CMeasure> measure)
{
    const std::string path = preserve_.SaveFilePath;
    const std::string folder = GetParentPath(path);
    if (folder != madeFolder_) {
        DeleteUnsavedMade();
        madeFolder_ = folder;
    }
    // Its histograms are HistogramFiles' to keep; a video, named after the start, no import makes.
    const std::string lcalc = GetLCalcFolder(path);
    const std::string recWav = GetRecWavFolder(path);
    const std::string stem = platform::FormatFileNameDate(measure->StartTime);
    const std::set<std::string> video = {stem + ".avi", stem + ".kmh", stem + ".car"};
    for (const FileInFolder& file : measure->Files(path)) {
        if (file.folder != lcalc && !(file.folder == recWav && video.contains(file.name))) made_.insert(file);
    }
    preserve_.Measures.Add(std::move(measure));
}

void PreserveDocument::DeleteUnsavedMade()
{
    if (made_.empty()) return;
    // Every project file of the folder is read, the open project's on disk too: what any of them names
    // stays, and so does everything where one cannot be read.
    const auto named = FilesNamedInFolder(madeFolder_, std::nullopt);
    if (named) {
        for (const FileInFolder& file : made_) {
            if (!named->contains(file)) DeleteFileIn(file.folder, file.name);
        }
    }
    made_.clear();
}

std::vector<std::string> PreserveDocument::MeasureListTexts(std::int32_t index) const
{
    const CMeasure& m = preserve_.Measures.Item(index);
    std::string comment;
    if (m.ChMeasures.count() >= 1) {
        comment = m.ChMeasures.Item(1).ChMeasureCondition.Account;
    }
    return {GetFileName(m.MeasureCondition.Account), platform::FormatDisplayDate(m.StartTime), comment};
}

std::vector<std::int32_t> PreserveDocument::MeasuresOfSameStart(std::int32_t index) const
{
    const CMeasure& m = preserve_.Measures.Item(index);
    return murtesk::MeasuresOfSameStart(preserve_.Measures, m.StartTime, &m);
}

void PreserveDocument::AdoptLastMeasureCondition()
{
    const std::string memo = preserve_.MeasureCondition.Account;
    preserve_.Measures.Item(preserve_.Measures.count()).MeasureCondition.MeMove(preserve_.MeasureCondition);
    preserve_.MeasureCondition.Account = memo;
}

void PreserveDocument::AdoptMeasureCondition(std::int32_t index)
{
    const std::string memo = preserve_.MeasureCondition.Account;
    preserve_.Measures.Item(index).MeasureCondition.MeMove(preserve_.MeasureCondition);
    preserve_.MeasureCondition.Account = memo;
}

namespace {

// Nothing is deleted that another measurement of the list or another project file of the folder names
// (a copy made before a large change); where that cannot be told, nothing, and the histograms stay
// listed to be looked at again. The video files are named after the start: a measurement left in the
// list with a start of the same name (the same recording imported twice) names them too.
//
// What stays named is gathered once for the measurements of one deletion, at the first of them, and
// each looks its own files up there: the time is linear in the files, however many measurements go.
// It is gathered again only when the list changed in between.
class RemovedCMeasure final : public RemovedMeasure {
public:
    RemovedCMeasure(std::shared_ptr<CMeasure> measure, const CPreserve& left,
                    std::shared_ptr<PreserveDocument::FolderFiles> folder, HistogramFiles& histograms)
        : measure_(std::move(measure)), left_(left), folder_(std::move(folder)), histograms_(histograms) {}
    void DeleteFiles(const std::string& projectPath) override {
        PreserveDocument::FolderFiles& folder = *folder_;
        const CMeasures& list = left_.Measures;
        if (!folder.read || !std::equal(folder.left.begin(), folder.left.end(), list.begin(), list.end())) {
            folder.left.assign(list.begin(), list.end());
            // The folder as the measurements' own files are formed from the path, so that the files the
            // other project files name are spelled as this one's.
            folder.named = FilesNamedInFolder(GetParentPath(projectPath), platform::IdentityOf(projectPath));
            if (folder.named) {
                for (const auto& m : folder.left) {
                    for (FileInFolder& file : m->Files(projectPath)) folder.named->insert(std::move(file));
                }
            }
            folder.read = true;
        }
        if (!folder.named) {
            const std::string lcalc = GetLCalcFolder(projectPath);
            std::set<std::string> names;
            for (const FileInFolder& file : measure_->Files(projectPath)) {
                if (file.folder == lcalc) names.insert(file.name);
            }
            histograms_.LetGo(names);
            return;
        }
        for (const FileInFolder& file : measure_->Files(projectPath)) {
            if (!folder.named->contains(file)) DeleteFileIn(file.folder, file.name);
        }
    }

private:
    std::shared_ptr<CMeasure> measure_;
    const CPreserve& left_;
    std::shared_ptr<PreserveDocument::FolderFiles> folder_;
    HistogramFiles& histograms_;
};

}  // namespace

std::unique_ptr<RemovedMeasure> PreserveDocument::TakeMeasure(std::int32_t index)
{
    std::shared_ptr<CMeasure> measure = preserve_.Measures.ItemShared(index);
    preserve_.Measures.Delete(index);
    // The measurements taken for one deletion read the folder once, after the save that lets them go.
    if (!removing_ || removing_->read) {
        removing_ = std::make_shared<FolderFiles>();
    }
    return std::make_unique<RemovedCMeasure>(std::move(measure), preserve_, removing_,
                                             preserve_.context().Histograms());
}

namespace {

struct CMeasureListCopy final : MeasureListCopy {
    std::vector<std::shared_ptr<CMeasure>> order;
};

void SetOrder(CMeasures& list, const std::vector<std::shared_ptr<CMeasure>>& order) {
    list.AllDelete();
    for (const std::shared_ptr<CMeasure>& m : order) {
        list.Add(m);
    }
}

}  // namespace

void PreserveDocument::SwapMeasures(std::int32_t a, std::int32_t b)
{
    CMeasures& list = preserve_.Measures;
    std::vector<std::shared_ptr<CMeasure>> order(list.begin(), list.end());
    std::swap(order.at(static_cast<std::size_t>(a - 1)), order.at(static_cast<std::size_t>(b - 1)));
    SetOrder(list, order);
}

std::unique_ptr<MeasureListCopy> PreserveDocument::CopyMeasureList() const {
    auto copy = std::make_unique<CMeasureListCopy>();
    copy->order.assign(preserve_.Measures.begin(), preserve_.Measures.end());
    return copy;
}

void PreserveDocument::RestoreMeasureList(const MeasureListCopy& copy) {
    SetOrder(preserve_.Measures, static_cast<const CMeasureListCopy&>(copy).order);
}

void PreserveDocument::UpdateEndTimeFromLevels(std::int32_t index)
{
    CMeasure& m = preserve_.Measures.Item(index);
    if (m.ChMeasures.count() < 1) {
        return;
    }
    const CChMeasure& ch1 = m.ChMeasures.Item(1);
    const double rate = ch1.ChMeasureCondition.LevelOutHz;
    // A rate of 0 (or a damaged one) gives no duration: the end stays as recorded.
    if (!(rate > 0.0) || !std::isfinite(rate)) {
        return;
    }
    const std::int32_t n = ch1.LevelData.getDataNumNoWait(GetFlatBandFolder(preserve_.SaveFilePath));
    if (n > 4) {
        // The end lies on a whole second, as the start does.
        const double seconds = std::round(static_cast<double>(n) / rate);
        m.EndTime = m.StartTime + seconds / 86400.0;
    }
}

void PreserveDocument::SetChannelCalibration(int index, double cal, std::int16_t calPattern)
{
    CChMeasureCondition& condition = preserve_.ChMeasureCondition(index);
    condition.CAL = cal;
    condition.CALPattern = calPattern;
}

void PreserveDocument::AdoptChannelConditions(const ProjectDocument& from)
{
    const CPreserve& other = static_cast<const PreserveDocument&>(from).Preserve();
    for (int i = 0; i < 2; ++i) {
        other.ChMeasureCondition(i).MeCopy().MeMove(preserve_.ChMeasureCondition(i));
    }
}

}  // namespace murtesk
