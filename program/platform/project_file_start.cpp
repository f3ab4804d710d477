/*
 * Recognizes a project file by its first bytes: the header's length as four little-endian bytes,
 * then the header text. The descriptor form reads those bytes with pread, and the path form opens
 * a regular file and maps a failed read to false.
 */
#include "project_file_start.h"

#include "binary_file.h"

#include <unistd.h>

#include <cerrno>

namespace murtesk::platform {

bool IsProjectFileStart(std::string_view bytes) {
    constexpr std::string_view header = kProjectHeader;
    // For "Murtesk" the expected start is bytes 7, 0, 0, 0, then the seven letters: eleven bytes
    // in all.
    constexpr char length[4] = {static_cast<char>(header.size()), 0, 0, 0};
    return bytes.size() >= sizeof length + header.size() &&
           bytes.substr(0, sizeof length) == std::string_view(length, 4) &&
           bytes.substr(sizeof length, header.size()) == header;
}

std::optional<bool> BeginsAsProjectFile(int fd) {
    char start[kProjectFileStartSize];
    std::size_t got = 0;
    while (got < sizeof start) {
        const ssize_t n = ::pread(fd, start + got, sizeof start - got, static_cast<off_t>(got));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return std::nullopt;
        // A file shorter than eleven bytes ends the loop early, and IsProjectFileStart then
        // answers false.
        if (n == 0) break;  // shorter than a header
        got += static_cast<std::size_t>(n);
    }
    return IsProjectFileStart(std::string_view(start, got));
}

bool BeginsAsProjectFile(const std::string& path) {
    const int fd = OpenRegularFile(path);
    if (fd < 0) return false;
    const std::optional<bool> begins = BeginsAsProjectFile(fd);
    ::close(fd);
    return begins.value_or(false);
}

}  // namespace murtesk::platform
