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

// Reads the file `fd` and adds every name it holds to `found`, reversed, when it begins as a project
// file. Nullopt on a read error; else whether it is a project file.
std::optional<bool> ScanFile(int fd, std::set<std::string>& found) {
    // Only the first bytes decide, and only they are read: read-ahead would bring in megabytes of a
    // recording for nothing. The advice is only that; where the system ignores it the answer is the same.
    (void)::posix_fadvise(fd, 0, 0, POSIX_FADV_RANDOM);
    std::string buffer;
    if (!ReadAt(fd, buffer, kProjectFileStartSize, 0)) return std::nullopt;
    if (!IsProjectFileStart(buffer)) return false;
    (void)::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    // Read in pieces that overlap by a name's length, so that no name is cut at a piece's edge.
    constexpr std::size_t kPiece = 1 << 20;
    off_t offset = static_cast<off_t>(buffer.size());
    std::size_t from = 0;
    for (;;) {
        const std::size_t kept = buffer.size();
        if (!ReadAt(fd, buffer, kPiece, offset)) return std::nullopt;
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
    bool whole = true;
    std::map<std::string, Scanned> seen;
    const std::unique_ptr<DIR, int (*)(DIR*)> folder(::opendir(projectFolder.c_str()), &::closedir);
    if (folder) {
        const int dir = ::dirfd(folder.get());
        errno = 0;
        while (const dirent* entry = ::readdir(folder.get())) {
            if (entry->d_type != DT_REG && entry->d_type != DT_UNKNOWN) continue;
            const std::string name = entry->d_name;
            struct stat st {};
            if (::fstatat(dir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
                // Gone since it was listed, or it cannot be looked at: then it may be a project file.
                if (errno != ENOENT) whole = false;
                errno = 0;
                continue;
            }
            if (!S_ISREG(st.st_mode)) continue;
            const platform::FileIdentity identity = platform::IdentityOf(st);
            if (open && identity == open->identity) {
                for (const std::string& candidate : names) {
                    if (open->names.contains(candidate)) naming.named.insert(candidate);
                }
                continue;
            }
            const Stamp stamp{identity, st.st_size, st.st_mtim.tv_sec * 1'000'000'000LL + st.st_mtim.tv_nsec,
                              st.st_ctim.tv_sec * 1'000'000'000LL + st.st_ctim.tv_nsec};
            Scanned scan;
            if (const auto cached = scanned_.find(name); cached != scanned_.end() && cached->second.stamp == stamp) {
                scan = std::move(cached->second);
            } else {
                scan.stamp = stamp;
                Descriptor file{::openat(dir, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC)};
                std::set<std::string> found;
                const std::optional<bool> project = file.fd >= 0 ? ScanFile(file.fd, found) : std::nullopt;
                if (!project) {
                    if (file.fd >= 0 || errno != ENOENT) whole = false;
                    errno = 0;
                    continue;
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
            errno = 0;
        }
        // A listing that broke off leaves the files it did not reach unknown.
        if (errno != 0) whole = false;
    } else {
        whole = false;
    }
    if (whole) {
        scanned_ = std::move(seen);
    } else {
        for (auto& [name, scan] : seen) scanned_.insert_or_assign(name, std::move(scan));
        for (const std::string& candidate : names) naming.doubtful.insert(candidate);
    }
    for (const std::string& name : naming.named) naming.doubtful.erase(name);
    return naming;
}

std::optional<std::set<FileInFolder>> FilesNamedInFolder(const std::string& projectFolder,
                                                         const std::optional<platform::FileIdentity>& skip) {
    const std::unique_ptr<DIR, int (*)(DIR*)> folder(::opendir(projectFolder.c_str()), &::closedir);
    if (!folder) return std::nullopt;
    const int dir = ::dirfd(folder.get());
    std::set<FileInFolder> files;
    errno = 0;
    while (const dirent* entry = ::readdir(folder.get())) {
        if (entry->d_type != DT_REG && entry->d_type != DT_UNKNOWN) continue;
        const std::string name = entry->d_name;
        struct stat st {};
        if (::fstatat(dir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno != ENOENT) return std::nullopt;
            errno = 0;
            continue;
        }
        if (!S_ISREG(st.st_mode) || (skip && platform::IdentityOf(st) == *skip)) continue;
        Descriptor file{::openat(dir, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC)};
        if (file.fd < 0) {
            if (errno != ENOENT) return std::nullopt;
            errno = 0;
            continue;
        }
        (void)::posix_fadvise(file.fd, 0, 0, POSIX_FADV_RANDOM);
        std::string start;
        if (!ReadAt(file.fd, start, kProjectFileStartSize, 0)) return std::nullopt;
        if (!IsProjectFileStart(start)) continue;
        const std::string path = projectFolder + "/" + name;
        StatsContext context([&] { return path; }, [] { return 0.0; });
        CPreserve project(context);
        if (!project.FileRead(path)) return std::nullopt;
        const auto add = [&](const CMeasure& m) {
            for (const FileInFolder& named : m.Files(path)) files.insert(named);
        };
        for (const auto& m : project.Measures) add(*m);
        add(project.CSVMeasure);
        add(project.WAVMeasure);
        errno = 0;
    }
    if (errno != 0) return std::nullopt;
    return files;
}

}  // namespace murtesk
