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
// A file is judged by its first bytes alone, read without asking the system to read ahead: the
// recordings users keep beside their projects are hundreds of megabytes each, and only a project file
// is read on.
//
// Not thread-safe: the caller serialises.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <unordered_set>
#include <vector>

#include "model/project_files.h"
#include "platform/file_identity.h"

namespace murtesk {

class FolderProjects {
public:
    // A project file the caller knows without reading it, and which of the names in question it names.
    struct Known {
        platform::FileIdentity identity;
        std::set<std::string> names;
    };
    struct Naming {
        std::set<std::string> named;  // named by a project file of the folder
        // Not known to be named by none: named only by the project file the caller has just replaced, or
        // the folder could not be listed or a regular file in it could not be read (one of another
        // user's, a failing disk), which may name them. Such a name stays, and is looked at again.
        std::set<std::string> doubtful;
    };

    // Which of `names` the project files directly in `projectFolder` name. The file `open` (the open
    // project as this program last wrote or read it) names exactly its `names` and is not read. The files
    // whose identities are in `replaced` are project files the caller's saves replaced: a file system may
    // keep one in the folder under a hidden name while it is held open (FUSE, NFS), and a hard link may
    // still name one; what they name is in doubt, not named. (A new file the system gave such an
    // identity since can only keep more.)
    Naming Named(const std::string& projectFolder, const std::set<std::string>& names,
                 const std::optional<Known>& open, const std::set<platform::FileIdentity>& replaced = {});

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

// The files the project files directly in `projectFolder` name: what a measurement's files are
// (CMeasure::Files, video included) for every measurement of each, read whole by the project file
// reader. The file of identity `skip` (the open project, which the caller knows) is not read. None when
// the folder cannot be listed, a regular file in it cannot be read, or one that begins as a project
// file does not read as one (damaged, or of a later version): in doubt, any file may be named. For
// deletions of whole measurements, which are rare: every project file is read each time.
// `projectFolder` is the folder as GetParentPath gives it from a project file's path (the empty text for
// the root): each file found is named as its folder followed by "/" and its name, so the files it names
// are spelled as those of that project file.
std::optional<std::unordered_set<FileInFolder>> FilesNamedInFolder(const std::string& projectFolder,
                                                         const std::optional<platform::FileIdentity>& skip);

}  // namespace murtesk
