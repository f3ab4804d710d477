/*
 * Formats and parses a file identity as "device:inode" and takes it from stat or fstat results.
 * Parse accepts exactly the text that Text produces, so an identity can be stored as text and
 * compared later with IdentityOf of a path or descriptor.
 */
#include "platform/file_identity.h"

#include <sys/stat.h>

#include <charconv>

namespace murtesk::platform {
namespace {

// A whole decimal number of `text`, nothing before or after it.
std::optional<std::uint64_t> Number(std::string_view text) {
    std::uint64_t value = 0;
    // Requiring a leading digit rejects signs and spaces before from_chars is called.
    if (text.empty() || text.front() < '0' || text.front() > '9') return std::nullopt;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Trailing characters and values past 64 bits (out of range) both give none.
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

}  // namespace

std::string FileIdentity::Text() const { return std::to_string(device) + ":" + std::to_string(inode); }

std::optional<FileIdentity> FileIdentity::Parse(std::string_view text) {
    // Only the first colon splits, so "1:2:3" fails because "2:3" is not a number.
    const std::size_t colon = text.find(':');
    if (colon == std::string_view::npos) return std::nullopt;
    const std::optional<std::uint64_t> device = Number(text.substr(0, colon));
    const std::optional<std::uint64_t> inode = Number(text.substr(colon + 1));
    if (!device || !inode) return std::nullopt;
    return FileIdentity{*device, *inode};
}

FileIdentity IdentityOf(const struct stat& st) {
    return FileIdentity{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

bool SameFile(const struct stat& a, const struct stat& b) { return IdentityOf(a) == IdentityOf(b); }

std::optional<FileIdentity> IdentityOf(const std::string& path) {
    struct stat st {};
    // stat follows symbolic links, so a link yields the identity of its target.
    if (path.empty() || ::stat(path.c_str(), &st) != 0) return std::nullopt;
    return IdentityOf(st);
}

std::optional<FileIdentity> IdentityOf(int fd) {
    struct stat st {};
    if (fd < 0 || ::fstat(fd, &st) != 0) return std::nullopt;
    return IdentityOf(st);
}

}  // namespace murtesk::platform
