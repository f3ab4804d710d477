#include "model/leftover_record.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <string_view>
#include <system_error>
#include <vector>

#include "platform/atomic_file.h"
#include "platform/binary_file.h"
#include "platform/project_file_start.h"

namespace murtesk {
namespace {

bool IsHistogramName(std::string_view name) {
    return name.size() > 4 && name.size() <= 255 && name.front() != '.' && name.ends_with(".ldt") &&
           std::all_of(name.begin(), name.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-' ||
                      c == '_' || c == '.';
           });
}

// What a record says: the project files it was kept for, the names it lists and those it notes only.
struct Folded {
    std::set<platform::FileIdentity> projects;
    std::set<std::string> names;
    std::set<std::string> intended;
};

Folded Fold(std::string_view text) {
    Folded record;
    for (std::size_t end = text.find('\n'); end != std::string_view::npos; end = text.find('\n')) {
        const std::string_view line = text.substr(0, end);
        text.remove_prefix(end + 1);
        if (line.size() < 2) continue;
        if (line.front() == '=') {
            if (const auto project = platform::FileIdentity::Parse(line.substr(1))) record.projects.insert(*project);
            continue;
        }
        if (!IsHistogramName(line.substr(1))) continue;
        const std::string name(line.substr(1));
        if (line.front() == '+') {
            record.names.insert(name);
            record.intended.erase(name);
        } else if (line.front() == '?') {
            if (!record.names.contains(name)) record.intended.insert(name);
        } else if (line.front() == '-') {
            record.names.erase(name);
            record.intended.erase(name);
        }
    }
    return record;
}

}  // namespace

std::string LeftoverRecord::PathOf(const std::string& projectPath) { return projectPath + ".pending"; }

bool LeftoverRecord::Open(const std::string& path, const platform::FileIdentity& project) {
    std::lock_guard lock(mutex_);
    path_.clear();
    file_.Close();
    names_.clear();
    intended_.clear();
    // A project file a user gave the record's name is no record: it is not read, replaced or cleaned
    // up after.
    if (platform::BeginsAsProjectFile(path)) return false;
    // A rewrite of the record that was killed left its temporary file beside it (Rewrite removes it only
    // when it has something to write).
    platform::RemoveLeftoverTemporaries(path);
    std::error_code ec;
    const std::filesystem::file_status status = std::filesystem::symlink_status(path, ec);
    if (ec && ec != std::errc::no_such_file_or_directory) return false;
    bool another = false;
    if (std::filesystem::exists(status)) {
        platform::BinaryFile in;
        if (!std::filesystem::is_regular_file(status) || !in.OpenRead(path) || in.Size() > kMostRecordBytes) {
            return false;
        }
        std::string text(static_cast<std::size_t>(in.Size()), '\0');
        if (!in.Read(text.data(), text.size())) return false;
        Folded record = Fold(text);
        another = !record.projects.contains(project);
        if (!another) {
            names_ = std::move(record.names);
            intended_ = std::move(record.intended);
        }
    }
    path_ = path;
    project_ = project;
    // Lines appended to another file's record would be taken for that file's.
    if (another && !RewriteLocked()) {
        path_.clear();
        return false;
    }
    return true;
}

bool LeftoverRecord::is_open() const {
    std::lock_guard lock(mutex_);
    return !path_.empty();
}

bool LeftoverRecord::Intend(const std::string& name) {
    std::lock_guard lock(mutex_);
    if (path_.empty() || names_.contains(name) || intended_.contains(name)) return false;
    if (!IsHistogramName(name) || !Appending() || !file_.Append("?" + name)) return false;
    intended_.insert(name);
    return true;
}

void LeftoverRecord::Withdraw(const std::string& name) {
    std::lock_guard lock(mutex_);
    if (path_.empty() || !intended_.contains(name)) return;
    // Where the line cannot be written the note stays, and the next holder finds a file with content there.
    if (Appending() && file_.Append("-" + name)) intended_.erase(name);
}

bool LeftoverRecord::Add(const std::string& name) {
    std::lock_guard lock(mutex_);
    if (path_.empty()) return true;
    if (!IsHistogramName(name) || !Appending() || !file_.Append("+" + name)) return false;
    names_.insert(name);
    intended_.erase(name);
    return true;
}

bool LeftoverRecord::Remove(const std::string& name) {
    std::lock_guard lock(mutex_);
    if (path_.empty() || (!names_.contains(name) && !intended_.contains(name))) return true;
    const bool written = Appending() && file_.Append("-" + name);
    if (written) intended_.erase(name);
    // A note alone lets no file with content go, nor one a live writer holds: the file may go though the
    // line could not be written (a full disk).
    if (!names_.contains(name)) return true;
    if (written) names_.erase(name);
    return written;
}

void LeftoverRecord::Forget(const std::string& name) {
    std::lock_guard lock(mutex_);
    names_.erase(name);
    intended_.erase(name);
}

std::set<std::string> LeftoverRecord::Names() const {
    std::lock_guard lock(mutex_);
    return names_;
}

std::set<std::string> LeftoverRecord::Intended() const {
    std::lock_guard lock(mutex_);
    return intended_;
}

bool LeftoverRecord::AlsoFor(const platform::FileIdentity& next) {
    std::lock_guard lock(mutex_);
    if (path_.empty()) return true;
    return Appending() && file_.Append("=" + next.Text());
}

void LeftoverRecord::KeptFor(const platform::FileIdentity& project) {
    std::lock_guard lock(mutex_);
    project_ = project;
}

bool LeftoverRecord::Appending() {
    if (file_.is_open()) return true;
    // A project file put under the record's name since it was kept takes no lines.
    if (platform::BeginsAsProjectFile(path_) || !file_.Open(path_)) return false;
    if (file_.Empty() && !file_.Append("=" + project_.Text())) {
        file_.Close();
        return false;
    }
    return true;
}

bool LeftoverRecord::Rewrite() {
    std::lock_guard lock(mutex_);
    return RewriteLocked();
}

bool LeftoverRecord::RewriteLocked() {
    if (path_.empty()) return true;
    // Lines appended from now on go to the file written here.
    file_.Close();
    // A project file put under the record's name since it was kept stays as it is.
    if (platform::BeginsAsProjectFile(path_)) return false;
    if (names_.empty() && intended_.empty()) {
        std::error_code ec;
        const std::filesystem::file_status status = std::filesystem::symlink_status(path_, ec);
        if (!std::filesystem::is_regular_file(status)) return !std::filesystem::exists(status);
        return std::filesystem::remove(path_, ec) || !ec;
    }
    std::string text = "=" + project_.Text() + "\n";
    for (const std::string& name : names_) text += "+" + name + "\n";
    for (const std::string& name : intended_) text += "?" + name + "\n";
    // The record can be made again from what the program does next: the rename suffices.
    return platform::ReplaceFile(path_, [&](platform::BinaryFile& file) { return file.Write(text); },
                                 platform::Durability::kRenamed);
}

void LeftoverRecord::Close() {
    std::lock_guard lock(mutex_);
    // A record that could not be written again still lists what it listed: the next holder deletes
    // those of them its project file does not name.
    RewriteLocked();
    path_.clear();
    names_.clear();
    intended_.clear();
}

}  // namespace murtesk
