#include "model/folder_projects.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <string_view>

#include "model/preserve.h"

namespace murtesk {
namespace {

// The characters of a histogram file name, as the leftover record takes them.
bool IsNameCharacter(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-' || c == '_' ||
           c == '.';
}

bool IsName(std::string_view name) {
    return name.size() > 4 && name.ends_with(".ldt") && std::all_of(name.begin(), name.end(), IsNameCharacter);
}

constexpr std::string_view kSuffix = ".ldt";
constexpr std::size_t kLongestName = 255;

// Adds to `found`, reversed, every run of name characters ending in ".ldt" whose end lies at or after
// `from` in `bytes`.
void CollectNames(std::string_view bytes, std::size_t from, std::set<std::string>& found) {
    for (std::size_t at = bytes.find(kSuffix, from >= kSuffix.size() ? from - kSuffix.size() + 1 : 0);
         at != std::string_view::npos; at = bytes.find(kSuffix, at + 1)) {
        const std::size_t end = at + kSuffix.size();
        if (end <= from) continue;
        std::size_t begin = at;
        while (begin > 0 && at - begin < kLongestName && IsNameCharacter(bytes[begin - 1])) --begin;
        std::string reversed(bytes.substr(begin, end - begin));
        std::reverse(reversed.begin(), reversed.end());
        found.insert(std::move(reversed));
    }
}

struct Descriptor {
    int fd = -1;
    ~Descriptor() {
        if (fd >= 0) ::close(fd);
    }
};

// Reads up to `size` bytes at `offset` into `bytes` (appended); false on a read error. Fewer bytes
// only at the file's end.
bool ReadAt(int fd, std::string& bytes, std::size_t size, off_t offset) {
    const std::size_t kept = bytes.size();
    bytes.resize(kept + size);
    std::size_t got = 0;
    while (got < size) {
        const ssize_t n = ::pread(fd, bytes.data() + kept + got, size - got, offset + static_cast<off_t>(got));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            bytes.resize(kept);
            return false;
        }
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    bytes.resize(kept + got);
    return true;
}

// Calls `visit(folder, name, st)` for each regular file directly in `folder`, looked at without following
// a link. False when the folder could not be listed whole: it could not be opened, the listing broke off, or a
// file in it could not be looked at (which `visit` does not see); the other files are visited all the same.
template <class Visit>
bool ForEachRegularFile(const std::string& folder, Visit visit) {
    const std::unique_ptr<DIR, int (*)(DIR*)> listing(::opendir(folder.c_str()), &::closedir);
    if (!listing) return false;
    const int dir = ::dirfd(listing.get());
    bool whole = true;
    errno = 0;
    while (const dirent* entry = ::readdir(listing.get())) {
        if (entry->d_type != DT_REG && entry->d_type != DT_UNKNOWN) continue;
        struct stat st {};
        if (::fstatat(dir, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
            // Gone since it was listed, or it cannot be looked at: then it may be a project file.
            if (errno != ENOENT) whole = false;
        } else if (S_ISREG(st.st_mode)) {
            visit(dir, entry->d_name, st);
        }
        errno = 0;
    }
    // A listing that broke off leaves the files it did not reach unknown.
    return whole && errno == 0;
}

// Opens the file `name` of the folder `dir` and tells from its first bytes alone whether it begins as a
// project file; nullopt when it cannot be opened or read (one that is gone counts as
// no project file). Only the first bytes decide, and only they are read: read-ahead would bring in
// megabytes of a recording for nothing. The advice is only that; where the system ignores it the answer
// is the same.
std::optional<bool> OpenProjectFile(int dir, const char* name, Descriptor& file) {
    file.fd = ::openat(dir, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (file.fd < 0) {
        if (errno == ENOENT) return false;
        return std::nullopt;
    }
    (void)::posix_fadvise(file.fd, 0, 0, POSIX_FADV_RANDOM);
    std::string start;
    if (!ReadAt(file.fd, start, kProjectFileStartSize, 0)) return std::nullopt;
    return IsProjectFileStart(start);
}

// Adds every name the project file `fd` holds to `found`, reversed. False on a read error.
bool ScanFile(int fd, std::set<std::string>& found) {
    (void)::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    // Read in pieces that overlap by a name's length, so that no name is cut at a piece's edge.
    constexpr std::size_t kPiece = 1 << 20;
    std::string buffer;
    off_t offset = 0;
    std::size_t from = 0;
    for (;;) {
        const std::size_t kept = buffer.size();
        if (!ReadAt(fd, buffer, kPiece, offset)) return false;
        const std::size_t got = buffer.size() - kept;
        offset += static_cast<off_t>(got);
        CollectNames(buffer, from, found);
        if (got < kPiece) return true;
        const std::size_t keep = std::min(buffer.size(), kLongestName + kSuffix.size());
        buffer.erase(0, buffer.size() - keep);
        from = buffer.size();
    }
}

}  // namespace

FolderProjects::Naming FolderProjects::Named(const std::string& projectFolder, const std::set<std::string>& names,
                                             const std::optional<Known>& open,
                                             const std::set<platform::FileIdentity>& replaced) {
    Naming naming;
    if (names.empty()) return naming;
    bool read = true;
    std::map<std::string, Scanned> seen;
    const bool listed = ForEachRegularFile(projectFolder, [&](int dir, const char* name, const struct stat& st) {
        const platform::FileIdentity identity = platform::IdentityOf(st);
        if (open && identity == open->identity) {
            for (const std::string& candidate : names) {
                if (open->names.contains(candidate)) naming.named.insert(candidate);
            }
            return;
        }
        const Stamp stamp{identity, st.st_size, st.st_mtim.tv_sec * 1'000'000'000LL + st.st_mtim.tv_nsec,
                          st.st_ctim.tv_sec * 1'000'000'000LL + st.st_ctim.tv_nsec};
        Scanned scan;
        if (const auto cached = scanned_.find(name); cached != scanned_.end() && cached->second.stamp == stamp) {
            scan = std::move(cached->second);
        } else {
            scan.stamp = stamp;
            Descriptor file;
            const std::optional<bool> project = OpenProjectFile(dir, name, file);
            std::set<std::string> found;
            if (!project || (*project && !ScanFile(file.fd, found))) {
                read = false;
                return;
            }
            scan.project = *project;
            scan.reversed.assign(found.begin(), found.end());
        }
        if (scan.project) {
            std::set<std::string>& into = replaced.contains(identity) ? naming.doubtful : naming.named;
            for (const std::string& candidate : names) {
                std::string reversed(candidate.rbegin(), candidate.rend());
                const auto at = std::lower_bound(scan.reversed.begin(), scan.reversed.end(), reversed);
                // A name of other characters cannot be looked for this way: it is kept.
                if (!IsName(candidate) || (at != scan.reversed.end() && at->starts_with(reversed))) {
                    into.insert(candidate);
                }
            }
        }
        seen.emplace(name, std::move(scan));
    });
    if (listed && read) {
        scanned_ = std::move(seen);
    } else {
        for (auto& [name, scan] : seen) scanned_.insert_or_assign(name, std::move(scan));
        for (const std::string& candidate : names) naming.doubtful.insert(candidate);
    }
    for (const std::string& name : naming.named) naming.doubtful.erase(name);
    return naming;
}

std::optional<std::unordered_set<FileInFolder>> FilesNamedInFolder(const std::string& projectFolder,
                                                         const std::optional<platform::FileIdentity>& skip) {
    std::unordered_set<FileInFolder> files;
    bool read = true;
    const std::string listing = projectFolder.empty() ? std::string("/") : projectFolder;
    const bool listed = ForEachRegularFile(listing, [&](int dir, const char* name, const struct stat& st) {
        if (!read || (skip && platform::IdentityOf(st) == *skip)) return;
        Descriptor file;
        const std::optional<bool> project = OpenProjectFile(dir, name, file);
        if (!project) read = false;
        if (!project || !*project) return;
        const std::string path = projectFolder + "/" + name;
        StatsContext context([&] { return path; }, [] { return 0.0; });
        CPreserve document(context);
        if (!document.FileRead(path)) {
            read = false;
            return;
        }
        const auto add = [&](const CMeasure& m) {
            for (const FileInFolder& named : m.Files(path)) files.insert(named);
        };
        for (const auto& m : document.Measures) add(*m);
        add(document.CSVMeasure);
        add(document.WAVMeasure);
    });
    if (!listed || !read) return std::nullopt;
    return files;
}

}  // namespace murtesk
