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

}  // namespace

std::set<std::string> FolderProjects::Named(const std::string& projectFolder, const std::set<std::string>& names,
                                            const std::optional<platform::FileIdentity>& known,
                                            const std::set<std::string>& knownNames) {
    if (names.empty()) return {};
    const std::unique_ptr<DIR, int (*)(DIR*)> folder(::opendir(projectFolder.c_str()), &::closedir);
    if (!folder) return names;
    const int dir = ::dirfd(folder.get());
    std::map<std::string, Scanned> seen;
    std::set<std::string> named;
    errno = 0;
    while (const dirent* entry = ::readdir(folder.get())) {
        if (entry->d_type != DT_REG && entry->d_type != DT_UNKNOWN) continue;
        const std::string name = entry->d_name;
        struct stat st {};
        if (::fstatat(dir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno == ENOENT) continue;  // gone since it was listed
            return names;
        }
        if (!S_ISREG(st.st_mode)) continue;
        const Stamp stamp{platform::IdentityOf(st), st.st_size,
                          st.st_mtim.tv_sec * 1'000'000'000LL + st.st_mtim.tv_nsec,
                          st.st_ctim.tv_sec * 1'000'000'000LL + st.st_ctim.tv_nsec};
        if (known && stamp.identity == *known) {
            for (const std::string& candidate : names) {
                if (knownNames.contains(candidate)) named.insert(candidate);
            }
            continue;
        }
        Scanned scan;
        if (const auto cached = scanned_.find(name); cached != scanned_.end() && cached->second.stamp == stamp) {
            scan = std::move(cached->second);
        } else {
            scan.stamp = stamp;
            Descriptor file{::openat(dir, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC)};
            if (file.fd < 0) {
                if (errno == ENOENT) continue;
                return names;
            }
            // Read in pieces that overlap by a name's length, so that no name is cut at a piece's edge.
            constexpr std::size_t kPiece = 1 << 20;
            std::string buffer;
            std::set<std::string> found;
            bool first = true;
            for (;;) {
                const std::size_t kept = buffer.size();
                buffer.resize(kept + kPiece);
                const ssize_t got = ::read(file.fd, buffer.data() + kept, kPiece);
                if (got < 0) {
                    if (errno == EINTR) {
                        buffer.resize(kept);
                        continue;
                    }
                    return names;
                }
                buffer.resize(kept + static_cast<std::size_t>(got));
                if (first) {
                    first = false;
                    if (!IsProjectFileStart(buffer)) break;
                    scan.project = true;
                }
                if (got == 0) break;
                CollectNames(buffer, kept, found);
                if (buffer.size() > kLongestName + kSuffix.size()) {
                    buffer.erase(0, buffer.size() - (kLongestName + kSuffix.size()));
                }
            }
            scan.reversed.assign(found.begin(), found.end());
        }
        if (scan.project) {
            for (const std::string& candidate : names) {
                std::string reversed(candidate.rbegin(), candidate.rend());
                const auto at = std::lower_bound(scan.reversed.begin(), scan.reversed.end(), reversed);
                // A name of other characters cannot be looked for this way: it is kept.
                if (!IsName(candidate) || (at != scan.reversed.end() && at->starts_with(reversed))) {
                    named.insert(candidate);
                }
            }
        }
        seen.emplace(name, std::move(scan));
        errno = 0;
    }
    if (errno != 0) return names;
    scanned_ = std::move(seen);
    return named;
}

}  // namespace murtesk
