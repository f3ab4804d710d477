#include "model/histogram_files.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "model/level_accumulator.h"
#include "model/project_files.h"
#include "platform/atomic_file.h"

namespace murtesk {

namespace {

// A histogram file holds at most this much; anything longer reads as no histogram, so is not copied.
constexpr std::uint64_t kMostHistogramBytes = sizeof(std::int32_t) * kHistogramBins;

std::size_t Digest(std::string_view bytes) { return std::hash<std::string_view>{}(bytes); }

// The whole of a histogram file, or none.
std::optional<std::string> ReadHistogram(const std::string& path) {
    platform::BinaryFile in;
    if (!in.OpenRead(path) || in.Size() > kMostHistogramBytes) return std::nullopt;
    std::string bytes(static_cast<std::size_t>(in.Size()), '\0');
    if (!in.Read(bytes.data(), bytes.size())) return std::nullopt;
    return bytes;
}

// Writes `bytes` over the blocks of the file `path`: emptying a file and writing it again makes the file
// system flush it at once, which would cost a disk write for every slot of a mark table. With `create`
// a missing file is made. Never through a symbolic link.
bool WriteOverBlocks(const std::string& path, std::string_view bytes, bool create) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC | (create ? O_CREAT : 0), 0644);
    if (fd < 0) return false;
    if (::ftruncate(fd, static_cast<off_t>(bytes.size())) != 0) {
        ::close(fd);
        return false;
    }
    platform::BinaryFile file;
    return file.AdoptForWriting(fd) && file.Write(bytes) && file.Close();
}

std::string ParentOf(const std::string& folder) {
    const std::filesystem::path parent = std::filesystem::path(folder).parent_path();
    return parent.empty() ? std::string(".") : parent.string();
}

}  // namespace

const HistogramFiles::Entry* HistogramFiles::Find(const std::string& name) const {
    const auto found = files_.find(name);
    return found == files_.end() ? nullptr : &found->second;
}

std::set<std::string> HistogramFiles::SavedNames() const {
    std::set<std::string> names;
    for (const auto& [name, entry] : files_) {
        if (entry.state == State::kSaved || entry.state == State::kRetired) names.insert(name);
    }
    return names;
}

std::set<std::string> HistogramFiles::SavedNamesAmong(const std::set<std::string>& candidates) const {
    std::set<std::string> names;
    for (const std::string& name : candidates) {
        const Entry* entry = Find(name);
        if (entry && (entry->state == State::kSaved || entry->state == State::kRetired)) names.insert(name);
    }
    return names;
}

void HistogramFiles::BeginProject(std::string folder, const std::vector<std::string>& names) {
    std::lock_guard lock(mutex_);
    EndLocked();
    open_ = true;
    projectFolder_ = ParentOf(folder);
    folder_ = std::move(folder);
    for (const std::string& name : names) files_[name] = Entry{State::kSaved};
}

void HistogramFiles::Hold(const std::string& project, const Progress& progress) {
    std::vector<std::string> doomed;
    {
        std::lock_guard lock(mutex_);
        if (!open_) return;
        const std::optional<platform::FileIdentity> identity = platform::IdentityOf(project);
        if (!identity || !record_.Open(LeftoverRecord::PathOf(project), *identity)) return;
        project_ = identity;
        // What killed writes of the files left beside them is this project's as the files are.
        platform::RemoveLeftoverTemporaries(folder_, record_.Names());
        std::set<std::string> listed;
        for (const std::string& name : record_.Names()) {
            const Entry* entry = Find(name);
            if (entry != nullptr && entry->state == State::kSaved) {
                record_.Forget(name);
            } else {
                listed.insert(name);
            }
        }
        const FolderProjects::Naming naming = projects_.Named(projectFolder_, listed, OpenProjectAmong(listed));
        for (const std::string& name : listed) {
            if (naming.named.contains(name)) {
                // Another project's statistics: not this run's to delete, now or later.
                record_.Forget(name);
                continue;
            }
            // Listed until it is gone; in doubt tried again at each save.
            files_[name] = Entry{State::kStale};
            if (!naming.doubtful.contains(name)) doomed.push_back(name);
        }
        // Noted only: the killed run died between making the file and listing it, before it wrote
        // anything, or the name was another's. Only the first kind is an empty file whose lock is free.
        std::set<std::string> noted;
        for (const std::string& name : record_.Intended()) {
            if (Find(name) == nullptr) noted.insert(name);
        }
        const FolderProjects::Naming notedNaming = projects_.Named(projectFolder_, noted, OpenProjectAmong(noted));
        for (const std::string& name : record_.Intended()) {
            // In doubt the note stays for the next holder.
            if (notedNaming.doubtful.contains(name)) continue;
            const auto path = PathInFolder(folder_, name);
            if (path && noted.contains(name) && !notedNaming.named.contains(name))
                platform::RemoveAbandonedNewFile(*path);
            record_.Forget(name);
        }
    }
    // Deleted a few hundred at a time, with the lock let go in between, so that the windows can say
    // how far it has come.
    constexpr std::size_t kStep = 256;
    for (std::size_t done = 0; done < doomed.size();) {
        {
            std::lock_guard lock(mutex_);
            const std::size_t end = std::min(doomed.size(), done + kStep);
            for (; done < end; ++done) {
                const std::string& name = doomed[done];
                const Entry* entry = Find(name);
                if (entry != nullptr && entry->state == State::kStale && DeleteListed(name)) files_.erase(name);
            }
        }
        if (progress) progress(done, doomed.size());
    }
    std::lock_guard lock(mutex_);
    if (open_) record_.Rewrite();
}

bool HistogramFiles::BeginProjectWithoutSaving(const std::string& folder, const std::vector<std::string>& names,
                                               std::unique_ptr<platform::OwnFolder> own) {
    std::lock_guard lock(mutex_);
    EndLocked();
    open_ = true;
    withoutSaving_ = true;
    own_ = std::move(own);
    folder_ = own_ ? own_->path() : folder;
    for (const std::string& name : names) files_[name] = Entry{State::kSaved};
    if (!own_) return true;
    for (const std::string& name : names) {
        const auto from = PathInFolder(folder, name);
        const auto to = PathInFolder(folder_, name);
        // What is missing or no histogram there is missing here too.
        if (!from || !to) continue;
        const std::optional<std::string> bytes = ReadHistogram(*from);
        if (!bytes) continue;
        platform::BinaryFile out;
        // A copy that could not be written whole is no copy: it would read as missing statistics.
        if (!out.OpenWrite(*to) || !out.Write(*bytes) || !out.Close()) {
            DeleteFileIn(folder_, name);
            return false;
        }
    }
    return true;
}

std::optional<std::string> HistogramFiles::OwnFolder() const {
    std::lock_guard lock(mutex_);
    if (!own_) return std::nullopt;
    return own_->path();
}

void HistogramFiles::EndProject() {
    std::lock_guard lock(mutex_);
    EndLocked();
}

void HistogramFiles::EndLocked() {
    // A project opened without saving: its folder of this run's own goes below with all it holds.
    if (open_ && !withoutSaving_) {
        std::set<std::string> unsaved;
        for (const auto& [name, entry] : files_) {
            // What an earlier deletion left is tried once more.
            if (entry.state == State::kWritten || entry.state == State::kUnflushed || entry.state == State::kLost ||
                entry.state == State::kScratch || entry.state == State::kStale)
                unsaved.insert(name);
        }
        DeleteUnnamed(unsaved);
    }
    // Those let go stay while the saved project file names them.
    for (const std::string& name : SavedNames()) record_.Forget(name);
    files_.clear();
    // What could not be deleted stays listed for the next holder.
    record_.Close();
    open_ = false;
    folder_.clear();
    projectFolder_.clear();
    project_.reset();
    replaced_.clear();
    withoutSaving_ = false;
    own_.reset();
}

std::optional<FolderProjects::Known> HistogramFiles::OpenProjectAmong(const std::set<std::string>& names) const {
    if (!project_) return std::nullopt;
    return FolderProjects::Known{*project_, SavedNamesAmong(names)};
}

std::set<std::string> HistogramFiles::DeleteUnnamed(const std::set<std::string>& names) {
    // A folder of this run's own holds no project file.
    const FolderProjects::Naming naming =
        withoutSaving_ ? FolderProjects::Naming{}
                       : projects_.Named(projectFolder_, names, OpenProjectAmong(names), replaced_);
    std::set<std::string> kept;
    for (const std::string& name : names) {
        files_.erase(name);
        if (naming.named.contains(name)) {
            // Another project's statistics: not this run's to delete, now or later.
            record_.Forget(name);
        } else if (naming.doubtful.contains(name) || !DeleteListed(name)) {
            // In doubt it stays, listed, and is looked at again.
            kept.insert(name);
        }
    }
    return kept;
}

bool HistogramFiles::DeleteListed(const std::string& name) {
    // Deleted while still listed: a run killed before the line leaves the next holder a name whose
    // file is gone, which costs nothing, rather than a file no record lists.
    if (!DeleteFileIn(folder_, name)) return false;
    // A line that could not be written lists the name on disk until the next rewrite of the record.
    if (!record_.Remove(name)) record_.Forget(name);
    return true;
}

std::optional<std::string> HistogramFiles::CreateListed(const std::string& folder, std::string name,
                                                        std::string_view bytes) {
    // Names come from the clock and a running number: a few taken ones are all another run can hold.
    for (int attempt = 0; attempt < 1000; ++attempt, name = fresh_()) {
        const auto path = PathInFolder(folder, name);
        if (!path) continue;
        // Noted before the file exists and listed before anything is in it: a run killed at any moment
        // leaves the file noted or listed (leftover_record.h). Where the record cannot take the lines the
        // file is in none, and a killed run leaves it for good rather than guess.
        const bool noted = record_.Intend(name);
        platform::BinaryFile file;
        const platform::NewFileResult result = platform::CreateNewFile(*path, file);
        if (result != platform::NewFileResult::kCreated) {
            if (noted) record_.Withdraw(name);
            if (result == platform::NewFileResult::kFailed) return std::nullopt;
            continue;
        }
        record_.Add(name);
        if (!file.Write(bytes) || !file.Close()) {
            file.Close();
            std::lock_guard lock(mutex_);
            if (!DeleteListed(name)) files_[name] = Entry{State::kStale};
            return std::nullopt;
        }
        return name;
    }
    return std::nullopt;
}

bool HistogramFiles::Write(const std::string& folder, std::string& name, std::string_view bytes) {
    bool inPlace = false;
    bool replacesSaved = false;
    {
        std::lock_guard lock(mutex_);
        if (Refuses(folder)) return false;
        const Entry* entry = Tracks(folder) ? Find(name) : nullptr;
        inPlace = !Tracks(folder) || (entry != nullptr && (entry->state == State::kWritten ||
                                                           entry->state == State::kUnflushed ||
                                                           entry->state == State::kLost));
        replacesSaved = entry != nullptr && (entry->state == State::kSaved || entry->state == State::kRetired);
    }
    if (inPlace) {
        const auto path = PathInFolder(folder, name);
        // A histogram can be computed again from its level file: the rename suffices.
        if (!path || !platform::ReplaceFile(*path, [&](platform::BinaryFile& file) { return file.Write(bytes); },
                                            platform::Durability::kRenamed))
            return false;
        std::lock_guard lock(mutex_);
        if (Tracks(folder)) files_[name] = Entry{State::kWritten, Digest(bytes)};
        return true;
    }
    const std::optional<std::string> made = CreateListed(folder, replacesSaved ? fresh_() : name, bytes);
    if (!made) return false;
    std::lock_guard lock(mutex_);
    files_[*made] = Entry{State::kWritten, Digest(bytes)};
    if (replacesSaved) {
        files_[name].state = State::kRetired;
        record_.Add(name);
    }
    name = *made;
    return true;
}

bool HistogramFiles::WriteScratch(const std::string& folder, std::string& name, std::string_view bytes) {
    bool own = false;
    {
        std::lock_guard lock(mutex_);
        if (Refuses(folder)) return false;
        const Entry* entry = Tracks(folder) ? Find(name) : nullptr;
        if (!Tracks(folder)) {
            const auto path = PathInFolder(folder, name);
            return path && WriteOverBlocks(*path, bytes, true);
        }
        own = entry != nullptr && entry->state == State::kScratch;
    }
    if (own) {
        const auto path = PathInFolder(folder, name);
        if (path && WriteOverBlocks(*path, bytes, false)) return true;
        // Gone since (or no longer writable): made again, under a name of its own.
        std::lock_guard lock(mutex_);
        if (!DeleteListed(name)) files_[name] = Entry{State::kStale};
        else files_.erase(name);
    }
    const std::optional<std::string> made = CreateListed(folder, own ? fresh_() : name, bytes);
    if (!made) return false;
    std::lock_guard lock(mutex_);
    files_[*made] = Entry{State::kScratch};
    name = *made;
    return true;
}

void HistogramFiles::Drop(const std::string& folder, std::string& name, bool rename) {
    std::unique_lock lock(mutex_);
    if (Refuses(folder)) return;
    if (!Tracks(folder)) {
        DeleteFileIn(folder, name);
        return;
    }
    const Entry* entry = Find(name);
    // A name this run wrote nothing under: whatever has that name is not its own.
    if (entry == nullptr) return;
    switch (entry->state) {
    case State::kSaved:
    case State::kRetired:
        files_[name].state = State::kRetired;
        record_.Add(name);
        if (rename) {
            lock.unlock();
            name = fresh_();
        }
        return;
    case State::kScratch:
        // Made here under a name no file had, and named by no project: the run's own without a doubt.
        files_.erase(name);
        if (!DeleteListed(name)) files_[name] = Entry{State::kStale};
        return;
    case State::kWritten:
    case State::kUnflushed:
    case State::kLost:
        for (const std::string& failed : DeleteUnnamed({name})) files_[failed] = Entry{State::kStale};
        return;
    case State::kStale:
        return;
    }
}

void HistogramFiles::LetGo(const std::set<std::string>& names) {
    std::lock_guard lock(mutex_);
    if (!open_ || withoutSaving_) return;
    std::set<std::string> letGo;
    for (const std::string& name : names) {
        // Still named by the project file on disk, or another's: not this run's to let go.
        if (Find(name) != nullptr || !IsPlainFileName(name)) continue;
        // Listed before it may go: a killed run leaves it to the next holder.
        if (!record_.Add(name)) continue;
        letGo.insert(name);
    }
    for (const std::string& name : DeleteUnnamed(letGo)) files_[name] = Entry{State::kStale};
    record_.Rewrite();
}

bool HistogramFiles::RewriteUnflushed() {
    int cause = 0;  // of the first file not healed; EIO for counts the disk lost
    for (auto& [name, entry] : files_) {
        if (entry.state == State::kLost && cause == 0) cause = EIO;
        if (entry.state != State::kUnflushed) continue;
        const auto path = PathInFolder(folder_, name);
        const std::optional<std::string> bytes = path ? ReadHistogram(*path) : std::nullopt;
        // Only counts that read back as they were written are written again: pages the system dropped
        // would read back as whatever the disk holds.
        if (!bytes || Digest(*bytes) != entry.digest) {
            entry.state = State::kLost;
            if (cause == 0) cause = EIO;
            continue;
        }
        // Still unflushed where the new file cannot be made: tried again at the next save.
        errno = 0;
        if (!platform::ReplaceFile(*path, [&](platform::BinaryFile& file) { return file.Write(*bytes); },
                                   platform::Durability::kRenamed)) {
            if (cause == 0) cause = errno != 0 ? errno : EIO;
            continue;
        }
        entry.state = State::kWritten;
    }
    errno = cause;
    return cause == 0;
}

std::set<std::string> HistogramFiles::Lost() const {
    std::lock_guard lock(mutex_);
    std::set<std::string> names;
    for (const auto& [name, entry] : files_) {
        if (entry.state == State::kLost) names.insert(name);
    }
    return names;
}

bool HistogramFiles::BeforeSave() {
    std::vector<std::string> names;
    std::string folder;
    {
        std::lock_guard lock(mutex_);
        if (!open_) return true;
        if (!RewriteUnflushed()) return false;
        for (const auto& [name, entry] : files_) {
            if (entry.state == State::kWritten) names.push_back(name);
        }
        if (names.empty()) return true;
        folder = folder_;
    }
    if (platform::SyncToDisk(folder, names)) return true;
    const int cause = errno;
    std::lock_guard lock(mutex_);
    for (const std::string& name : names) {
        if (const auto found = files_.find(name); found != files_.end() && found->second.state == State::kWritten)
            found->second.state = State::kUnflushed;
    }
    errno = cause;
    return false;
}

void HistogramFiles::Saving(const platform::FileIdentity& next) {
    std::lock_guard lock(mutex_);
    if (open_) record_.AlsoFor(next);
}

void HistogramFiles::Saved(const std::vector<std::string>& names, std::optional<platform::FileIdentity> project) {
    std::lock_guard lock(mutex_);
    if (!open_) return;
    if (project && project_ && project != project_) replaced_.insert(*project_);
    if (project) {
        project_ = project;
        record_.KeptFor(*project);
    }
    const std::set<std::string> named(names.begin(), names.end());
    std::set<std::string> letGo;
    for (auto it = files_.begin(); it != files_.end();) {
        auto& [name, entry] = *it;
        if (named.contains(name)) {
            // The record lists only what no save named yet.
            if (entry.state != State::kSaved) record_.Forget(name);
            entry.state = State::kSaved;
        } else if (entry.state == State::kRetired || entry.state == State::kStale) {
            // What an earlier deletion left is tried again; what fails stays listed for the next holder.
            entry.state = State::kStale;
            letGo.insert(name);
        } else if (entry.state == State::kSaved) {
            // Named before and no longer, without a Drop (a measurement deleted from the list, whose files
            // the list's command deletes itself): forgotten here.
            it = files_.erase(it);
            continue;
        }
        ++it;
    }
    for (const std::string& name : named) files_.try_emplace(name, Entry{State::kSaved});
    for (const std::string& name : DeleteUnnamed(letGo)) files_[name] = Entry{State::kStale};
    record_.Rewrite();
}

}  // namespace murtesk
