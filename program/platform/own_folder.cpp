#include "own_folder.h"

#include "file_identity.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <string_view>
#include <system_error>
#include <vector>

namespace murtesk::platform {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kMaking = "murtesk-new-";
constexpr std::string_view kNamed = "murtesk-copy-";
constexpr std::size_t kTemplateSize = 6;  // the "XXXXXX" mkdtemp replaces
// The empty file the program puts into a folder as it makes it, before anything else goes there.
constexpr const char* kMark = ".murtesk-own-folder";
// Deeper than the program ever makes folders: what lies below stays.
constexpr int kMaxDepth = 16;

bool IsFolder(const char* path) {
    struct stat st {};
    return path != nullptr && *path != '\0' && ::stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

int OpenFolder(const std::string& path) {
    return ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

// Whether `name` is one mkdtemp gives for "murtesk-copy-XXXXXX": the prefix and six letters or digits.
bool IsOwnFolderName(std::string_view name) {
    if (name.size() != kNamed.size() + kTemplateSize || !name.starts_with(kNamed)) return false;
    name.remove_prefix(kNamed.size());
    return std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    });
}

// Puts the mark into the new folder `folder`; false, with nothing made, when it cannot.
bool Mark(int folder) {
    const int fd = ::openat(folder, kMark, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    if (::close(fd) == 0) return true;
    ::unlinkat(folder, kMark, 0);
    return false;
}

// Whether the folder `folder` holds the mark as Mark leaves it: a regular file of this user, no link.
bool Marked(int folder) {
    struct stat st {};
    return ::fstatat(folder, kMark, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode) &&
           st.st_uid == ::geteuid();
}

// Removes what the folder `folder` holds, through no link: a link goes as a name, never what it leads
// to, and a folder of another file system mounted there (`device` is the folder's own) stays with all
// it holds, as does what lies deeper than kMaxDepth. With `markLast` the mark goes after everything
// else, so a removal cut short leaves a folder the next run still knows for its own. False when
// anything stays.
bool RemoveContents(int folder, dev_t device, int depth, bool markLast) {
    if (depth > kMaxDepth) return false;
    // A descriptor of its own for the listing, which closedir closes.
    const int listFd = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listFd < 0) return false;
    DIR* list = ::fdopendir(listFd);
    if (list == nullptr) {
        ::close(listFd);
        return false;
    }
    std::vector<std::string> names;
    errno = 0;
    while (const dirent* entry = ::readdir(list)) {
        const std::string_view name(entry->d_name);
        if (name == "." || name == ".." || (markLast && name == kMark)) continue;
        names.emplace_back(name);
    }
    bool all = errno == 0;
    ::closedir(list);
    for (const std::string& name : names) {
        struct stat st {};
        if (::fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
            all = all && errno == ENOENT;
            continue;
        }
        if (!S_ISDIR(st.st_mode)) {
            if (::unlinkat(folder, name.c_str(), 0) != 0) all = false;
            continue;
        }
        if (st.st_dev != device) {
            all = false;
            continue;
        }
        const int inner = ::openat(folder, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (inner < 0) {
            all = false;
            continue;
        }
        struct stat opened {};
        const bool emptied =
            ::fstat(inner, &opened) == 0 && SameFile(opened, st) && RemoveContents(inner, device, depth + 1, false);
        if (::close(inner) != 0 || !emptied || ::unlinkat(folder, name.c_str(), AT_REMOVEDIR) != 0) all = false;
    }
    if (markLast && all && ::unlinkat(folder, kMark, 0) != 0 && errno != ENOENT) all = false;
    return all;
}

// Removes the folder `name` of `parent` with all it holds, when that name still leads to the folder
// `fd`, which the caller holds locked.
void RemoveFolder(int parent, const std::string& name, int fd) {
    struct stat named {};
    struct stat held {};
    if (::fstatat(parent, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0 || ::fstat(fd, &held) != 0 ||
        !SameFile(named, held) || !S_ISDIR(held.st_mode)) {
        return;
    }
    if (RemoveContents(fd, held.st_dev, 0, true)) ::unlinkat(parent, name.c_str(), AT_REMOVEDIR);
}

}  // namespace

std::vector<std::string> OwnFoldersParents() {
    std::vector<std::string> parents;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (IsFolder(runtime)) parents.emplace_back(runtime);
    std::error_code ec;
    const fs::path temporary = fs::temp_directory_path(ec);
    const std::string temp = ec ? std::string("/tmp") : temporary.string();
    if (parents.empty() || !fs::equivalent(parents.front(), temp, ec)) parents.push_back(temp);
    return parents;
}

void RemoveLeftoverOwnFolders(const std::string& parent) {
    DIR* dir = ::opendir(parent.c_str());
    if (dir == nullptr) return;
    const int parentFd = ::dirfd(dir);
    std::vector<std::string> names;
    while (const dirent* entry = ::readdir(dir)) {
        if (IsOwnFolderName(entry->d_name)) names.emplace_back(entry->d_name);
    }
    const uid_t user = ::geteuid();
    for (const std::string& name : names) {
        // A link is no folder of ours.
        const int fd = ::openat(parentFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) continue;
        struct stat st {};
        // The lock is taken only where its holder has ended: a running program keeps its own.
        if (::fstat(fd, &st) == 0 && st.st_uid == user && Marked(fd) && ::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            RemoveFolder(parentFd, name, fd);
        }
        ::close(fd);
    }
    ::closedir(dir);
}

std::unique_ptr<OwnFolder> OwnFolder::Make(const std::string& parentIn) {
    const std::string parent = parentIn.empty() ? OwnFoldersParents().front() : parentIn;
    RemoveLeftoverOwnFolders(parent);
    for (int attempt = 0; attempt < 10; ++attempt) {
        std::string making = parent + "/" + std::string(kMaking) + "XXXXXX";
        if (::mkdtemp(making.data()) == nullptr) return nullptr;
        const int fd = OpenFolder(making);
        if (fd < 0) {
            ::rmdir(making.c_str());
            return nullptr;
        }
        // Marked before anything else goes in: only a marked folder is ever taken for a leftover.
        if (!Mark(fd)) {
            ::close(fd);
            ::rmdir(making.c_str());
            return nullptr;
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            // Without a lock the folder could not tell a running program from one that ended: it keeps
            // the name no run removes.
            return std::unique_ptr<OwnFolder>(new OwnFolder(making, fd));
        }
        const std::string named = parent + "/" + std::string(kNamed) + making.substr(making.size() - kTemplateSize);
        if (::renameat2(AT_FDCWD, making.c_str(), AT_FDCWD, named.c_str(), RENAME_NOREPLACE) == 0) {
            return std::unique_ptr<OwnFolder>(new OwnFolder(named, fd));
        }
        if (errno != EEXIST) {
            // A file system that cannot rename so: as without a lock.
            return std::unique_ptr<OwnFolder>(new OwnFolder(making, fd));
        }
        const bool emptied = ::unlinkat(fd, kMark, 0) == 0;
        ::close(fd);
        if (emptied) ::rmdir(making.c_str());
    }
    return nullptr;
}

OwnFolder::~OwnFolder() {
    const std::size_t slash = path_.find_last_of('/');  // Make names it in its parent folder
    const std::string parent = slash == 0 ? "/" : path_.substr(0, slash);
    const int parentFd = ::open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (parentFd >= 0) {
        RemoveFolder(parentFd, path_.substr(slash + 1), fd_);
        ::close(parentFd);
    }
    ::close(fd_);
}

}  // namespace murtesk::platform
