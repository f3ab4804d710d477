// Which histogram files the project files of a folder name. The projects of one folder share its
// "LCalc" folder, and a project file copied or renamed in a file manager names the same files as the
// project it was copied from: a histogram this program would delete as its own open project's may be
// another project's statistics. So nothing in "LCalc" is deleted while any project file of the folder
// may name it.
//
// A project file is known by how it begins (the header every project file has), whatever its name:
// one renamed to another extension, a copy, and the temporary file of a save under way in another
// program all count. Its names are not parsed out of its records: every run of histogram-name
// characters that ends in ".ldt" anywhere in its bytes counts as a name, and a name counts as named
// when it ends such a run. A damaged or foreign project file can only keep more files than it needs.
// What each file names is kept for as long as the file is unchanged (the same identity, size and
// times), so a save reads only the files that changed since the last one.
//
// Not thread-safe: the caller serialises.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/file_identity.h"

namespace murtesk {

class FolderProjects {
public:
    // Of `names`, those that a project file directly in `projectFolder` may name. A file whose
    // identity is `known` names, of `names`, exactly those in `knownNames` (the open project as this
    // program last wrote or read it) and is not read. When the folder cannot be listed or a regular file in it cannot be
    // read, all of `names`: in doubt, nothing is deleted.
    std::set<std::string> Named(const std::string& projectFolder, const std::set<std::string>& names,
                                const std::optional<platform::FileIdentity>& known,
                                const std::set<std::string>& knownNames);

private:
    struct Stamp {
        platform::FileIdentity identity;
        std::int64_t size = 0;
        std::int64_t modified = 0;  // nanoseconds
        std::int64_t changed = 0;
        bool operator==(const Stamp&) const = default;
    };
    struct Scanned {
        Stamp stamp;
        bool project = false;
        std::vector<std::string> reversed;  // every name it holds, each reversed, sorted
    };

    std::map<std::string, Scanned> scanned_;  // by file name
};

}  // namespace murtesk
