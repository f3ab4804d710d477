// The level histogram files of the open project between its saves.
//
// A project keeps its statistics in two places: the numbers in the project file and the counts in
// the histogram files it names in its "LCalc" folder. On disk the two must belong together after a
// crash at any moment, so a change of the statistics between two saves never touches a file the
// saved project names: the new counts go to a new file, which the statistics object names from then
// on, and the file it replaces is deleted only once a save of the project no longer names it. The
// rename of the project file is the one moment the project moves from the old files to the new
// ones; the new files are flushed to the disk just before it, so a power loss cannot leave the
// project naming counts that never reached the disk. When that flush fails the save fails, and so
// does every later one until the files it could not flush are written again: the system reports a
// failed write-back once and may then take the lost data for written.
//
// A file is rewritten in place only when this run made it and no save names it yet. Any other
// write creates its file only where no file of that name exists, so that a histogram of another run
// (a second program on the same project, or a project beside this one in the folder) is never
// overwritten; a name that is taken gives way to a fresh one.
//
// A new file is made under its own name by an exclusive create, so it is never another's, and is
// named by no project file until a save has flushed it whole: a half-written one is only a leftover.
// The program that holds the project's lock keeps the leftover record beside the project file
// (leftover_record.h): the files it made that no save has named yet (each noted before it is made) and
// those a save let go that are not deleted yet. What a killed run left listed in the record kept for
// this very project file, the next holder deletes when it takes the project (Hold), and of what it left
// noted only the empty files no live program holds; nothing else in the folder is touched.
//
// Whatever the bookkeeping says, a file is deleted only while no project file of the folder names it
// (folder_projects.h): a copy of the project, a project renamed in a file manager, the project file on
// disk after a save that failed only after its rename. When in doubt the file stays: a leftover costs
// disk space, a deletion costs a measurement. It stays listed, though, and is looked at again at each
// save, at the close and by the next holder: the folder that could not be read whole may be readable
// then, and the replaced project file that a file system kept while it was open is gone.
//
// Each name the open project's bookkeeping knows is in one state (State below), and each entry point is
// a transition between states. After any save the states follow what the disk holds: the identity of
// the project file tells whether the new file took the name (Saved), also when the save reported a
// failure after its rename.
//
// The counts of every file written since the last save are remembered by a digest. A flush that fails
// leaves those files to be written again: the next save reads each back, and where it still holds the
// counts written writes it again as a new file (the system may have dropped the failed data while it
// keeps the pages it read), so a passing fault heals at the next save. One that reads back otherwise
// is lost: every save fails until its statistics are computed again (Lost).
//
// Until a project is begun (tests of the statistics alone, documents other than the open project)
// files are written and deleted in place by their names, as they always were. In the open project's
// folder a name this run did not write is never deleted through Drop. Scratch histograms (the
// statistics of a mark range, which no project names) are made under a name no file has and
// rewritten over their own blocks (WriteScratch); they go with Drop.
//
// A project opened without saving belongs to the program that holds it, which deletes the histograms
// its saves no longer name. Such a project's histograms are copied when it is opened into a folder of
// this run's own (platform/own_folder.h), where its statistics are read, written and deleted from then
// on; nothing is written or deleted in the project's folder.
//
// Thread-safe: statistics are computed on several threads at once.
#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "model/folder_projects.h"
#include "model/leftover_record.h"
#include "platform/binary_file.h"
#include "platform/file_identity.h"
#include "platform/own_folder.h"

namespace murtesk {

class HistogramFiles {
public:
    // `fresh` gives a histogram file name not given before.
    explicit HistogramFiles(std::function<std::string()> fresh) : fresh_(std::move(fresh)) {}

    // The project whose histograms lie in `folder` (the "LCalc" folder beside its project file) and
    // whose project file, as just read or written, names `names` is open from now on. What the project
    // open before left unsaved goes first, as in EndProject.
    void BeginProject(std::string folder, const std::vector<std::string>& names);
    // How far the clean-up of Hold has come: `done` of `total` names. Called on Hold's thread with
    // nothing locked, so it may let the windows repaint.
    using Progress = std::function<void(std::size_t done, std::size_t total)>;
    // This program holds the lock of the open project, whose file is `project`: it keeps the project's
    // leftover record from now on, and deletes now what the record lists, when it was kept for this
    // project file, and no project file of the folder names, with what killed writes of those files left
    // beside them, and the empty files of what it notes only (platform::RemoveAbandonedNewFile). A
    // record that cannot be read or kept (no regular file, too large, a project file under its name,
    // another file's that cannot be replaced) is passed over: nothing is deleted, and nothing is listed. The time is linear in the
    // record and the folder (a killed recalculation of a large project leaves tens of thousands of
    // lines); `progress` is told every few hundred deletions.
    void Hold(const std::string& project, const Progress& progress = {});
    // The same for a project opened without saving: the files `names` of `folder` (the regular files
    // among them) are copied into `own` first, and the statistics are kept there (OwnFolder) until the
    // project is closed, when the folder goes with all it holds. Without `own` (none could be made)
    // they are read where they lie and none can be written. False when a histogram of `folder` could
    // not be copied (`own`'s file system is full): the copies stop there, and the caller begins again
    // with another folder or none.
    bool BeginProjectWithoutSaving(const std::string& folder, const std::vector<std::string>& names,
                                   std::unique_ptr<platform::OwnFolder> own);
    // The folder of the open project's statistics when it is not the project's own "LCalc" folder.
    std::optional<std::string> OwnFolder() const;
    // The open project is closed (or another could not be opened in its place): the files written
    // since its last save, which no project file names, are deleted, and its record is let go.
    void EndProject();

    // Writes `bytes` as the counts of the statistics object whose file is `name` in `folder`; `name`
    // then names the file written, which may be a new one (above). False when nothing could be written:
    // the object's file and name stay as they were.
    bool Write(const std::string& folder, std::string& name, std::string_view bytes);
    // Writes `bytes` as the scratch histogram `name` in `folder`: over the file's own blocks when this
    // run made it, else as a new file under `name` or, where that is taken, a fresh name (`name` then
    // names it). False when nothing could be written.
    bool WriteScratch(const std::string& folder, std::string& name, std::string_view bytes);
    // The object whose file is `name` has no counts any more: a file this run wrote goes at once; one
    // the saved project names, once a save no longer does. With `rename`, an object whose file the
    // saved project names takes a fresh name (with no file) at once.
    void Drop(const std::string& folder, std::string& name, bool rename = true);

    // The files `names` of the open project's folder, which the project file on disk no longer names (a
    // measurement deleted from the list), go where no project file of the folder names them; in doubt
    // they stay, listed, and are tried again at each save and by the next holder.
    void LetGo(const std::set<std::string>& names);

    // Before a save of the open project: the files written since the last save reach the disk, those
    // whose flush failed at an earlier save written again first. False when any of them could not be
    // flushed or written again: the save must not name them, and fails; errno then says why (what the call
    // that failed said, EIO for counts the disk lost).
    bool BeforeSave();
    // The files whose flush failed and which no longer read back as they were written: only their
    // statistics computed again (Write) let a save name them.
    std::set<std::string> Lost() const;
    // The project file is about to be replaced by the file `next`, written aside: the leftover record
    // holds for it too from now on.
    void Saving(const platform::FileIdentity& next);
    // The project file on disk names `names`: a save put it there, or, with `project`, the file of that
    // identity took the project's name (the save may have failed after its rename). The files the
    // project file named before and this one no longer names are deleted.
    void Saved(const std::vector<std::string>& names, std::optional<platform::FileIdentity> project = std::nullopt);

private:
    enum class State {
        kSaved,      // named by the project file on disk and by the document
        kRetired,    // named by the project file on disk, no longer by the document: goes once a save no longer names it
        kWritten,    // made by this run since the last save, named by no project file
        kUnflushed,  // kWritten whose flush failed: written again before a save may name it
        kLost,       // kUnflushed that no longer reads back as written: computed again before a save may name it
        kStale,      // listed, named by no save of this project, not deleted yet (the deletion failed, or the
                     // folder could not be read whole): tried again at each save
        kScratch,    // a scratch histogram this run made (WriteScratch)
    };
    struct Entry {
        State state = State::kSaved;
        std::size_t digest = 0;  // of the counts written (kWritten, kUnflushed)
    };

    bool Tracks(const std::string& folder) const { return open_ && folder == folder_; }
    // Nothing may be written or deleted in `folder`: another program's project, outside this run's folder.
    bool Refuses(const std::string& folder) const { return withoutSaving_ && (!own_ || !Tracks(folder)); }
    const Entry* Find(const std::string& name) const;
    void EndLocked();
    // Makes the file `name` in `folder` by an exclusive create, noted and listed in the record, and writes
    // `bytes` there; a name that is taken gives way to fresh ones. The name made, or none.
    std::optional<std::string> CreateListed(const std::string& folder, std::string name, std::string_view bytes);
    // Writes every kUnflushed file again where it still holds what was written, and takes any other for
    // lost; false, errno saying why, when any file is lost or could not be written again.
    bool RewriteUnflushed();
    // The names of `names` that no project file of the folder names are deleted (DeleteListed) and
    // forgotten; those a project file names are forgotten and stay. The names that could not be
    // deleted, and those that may be named by a file of the folder that could not be read: these stay
    // listed, to be tried again.
    std::set<std::string> DeleteUnnamed(const std::set<std::string>& names);
    // The project file on disk, as the bookkeeping knows it, with those of `names` it names.
    std::optional<FolderProjects::Known> OpenProjectAmong(const std::set<std::string>& names) const;
    // Deletes `name` in the project's folder, then lists it no more; true when it is gone. What cannot
    // be deleted stays, listed.
    bool DeleteListed(const std::string& name);
    // The names the project file on disk names, as the bookkeeping knows them.
    std::set<std::string> SavedNames() const;
    // Those of `candidates` the project file on disk names, as the bookkeeping knows them.
    std::set<std::string> SavedNamesAmong(const std::set<std::string>& candidates) const;

    std::function<std::string()> fresh_;
    mutable std::mutex mutex_;
    bool open_ = false;
    std::string folder_;         // of the histograms
    std::string projectFolder_;  // of the project file, whose other project files FolderProjects reads
    std::map<std::string, Entry> files_;
    std::optional<platform::FileIdentity> project_;  // the project file on disk, once known
    // The project files this run's saves replaced: a file system may keep one in the folder while it is
    // open, and it names what the saves let go.
    std::set<platform::FileIdentity> replaced_;
    FolderProjects projects_;
    LeftoverRecord record_;            // kept while this program holds the project (Hold)
    bool withoutSaving_ = false;     // the open project is another program's
    std::unique_ptr<platform::OwnFolder> own_;  // where its statistics are kept then
};

}  // namespace murtesk
