// How a file is known for a project file of this program: by its first bytes, the header every project
// file begins with (a 32-bit little-endian length, then the text). The project files of every version
// have it, and so do "Temp.tmp" and the temporary file of a save under way, whatever their names. The
// rest of the format belongs to the model (model/preserve.h); the header alone is here, so that the
// files a program keeps beside a project (its lock file, its leftover record) can refuse to take the
// place of a project file that a user gave their name.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace murtesk::platform {

// The text of a project file's header.
inline constexpr char kProjectHeader[] = "Murtesk";
// How many first bytes IsProjectFileStart looks at.
inline constexpr std::size_t kProjectFileStartSize = 4 + sizeof kProjectHeader - 1;

// Whether `bytes`, a file's first bytes, begin as every project file does, with the header.
bool IsProjectFileStart(std::string_view bytes);

// Whether the file open for reading as `fd` begins as a project file; its first bytes are read from
// its start (pread: the file's offset stays where it is). None when they cannot be read.
std::optional<bool> BeginsAsProjectFile(int fd);

// Whether the regular file at `path` (links followed) begins as a project file; false when there is
// none, it is no regular file, or it cannot be read.
bool BeginsAsProjectFile(const std::string& path);

}  // namespace murtesk::platform
