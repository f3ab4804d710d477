// Which file a name leads to: the device and the inode, the same for every name of one file (a hard
// link, or a symbolic link followed) and different for a file that took the name's place. A rename
// keeps a file's identity; writing a file aside and renaming it over the old one gives the name a
// new identity. The project's leftover record names the project file it was kept for this way.
#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

struct stat;  // <sys/stat.h>

namespace murtesk::platform {

struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    auto operator<=>(const FileIdentity&) const = default;

    // "device:inode" in decimal.
    std::string Text() const;
    // The identity of Text(); none for anything else (signs, spaces, numbers past 64 bits).
    static std::optional<FileIdentity> Parse(std::string_view text);
};

// The identity of the file `path` leads to (links followed); none when there is none.
std::optional<FileIdentity> IdentityOf(const std::string& path);
// The identity of the open file `fd`; none when fstat fails.
std::optional<FileIdentity> IdentityOf(int fd);
// The identity of the file `st` describes.
FileIdentity IdentityOf(const struct stat& st);
// Whether `a` and `b` describe one file.
bool SameFile(const struct stat& a, const struct stat& b);

}  // namespace murtesk::platform
