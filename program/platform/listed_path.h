// A path spelled as its folders list it.
//
// A file system that finds a name in any letter case (FAT, and the FUSE layers that serve one) opens
// "A.qvd" when its folder lists "a.qvd", and some of them (fusefat) give each spelling an inode of its
// own: a lock taken through one spelling does not meet a lock taken through another, and two programs
// given two spellings of one project would both hold it. A program that names a file as its folder
// lists it meets one file, one inode and one lock whatever spelling it was given.
//
// ListedPath goes through the path part by part. A part its folder lists exactly stays, and so does
// one that opens where the same name with its ASCII letters in the other case does not (a file system
// that tells letter cases apart opens a name only as listed: its folder is not read). A part that
// opens (lstat) but is not listed exactly takes the spelling of the one entry of its folder equal to it
// in any letter case (simple Unicode case folding of UTF-8; bytes that are no UTF-8 are compared as
// they are). Anything else stays as given: a part of a folder that cannot be listed whole, with no
// entry or more than one equal to it; and a part that does not open, with every part after it (on a
// file system that tells letter cases apart the exact file is missing, and no other spelling is taken
// for it). "." and ".." stay, and so do the separators: the path is the same path, links included,
// only spelled as listed.
//
// WholePath gives a path as one spelling: absolute, with no empty or "." part and no "..". A path
// given relative (a bare name typed in a project's folder) is taken from the working folder, as the
// system takes it. A ".." goes lexically up from a folder that is no symbolic link; after a link it
// goes up from where the link leads (the folders so far resolved), as the system goes: a link to a
// folder elsewhere keeps its meaning. Links elsewhere in the path stay as given.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace murtesk::platform {

// What ListedPath asks of the file system.
class FolderView {
public:
    virtual ~FolderView() = default;
    // Whether a file (of any kind, a symbolic link not followed) opens at `path`.
    virtual bool Opens(const std::string& path) const = 0;
    // Every name `folder` lists ("." and ".." may be among them); none when it cannot be listed whole.
    virtual std::optional<std::vector<std::string>> Names(const std::string& folder) const = 0;
};

// The file system itself.
const FolderView& SystemFolders();

// A view that lists each folder once: for several paths asked about together (their folders are the
// same). Not thread-safe.
class ListedOnce final : public FolderView {
public:
    explicit ListedOnce(const FolderView& folders = SystemFolders()) : folders_(folders) {}
    bool Opens(const std::string& path) const override { return folders_.Opens(path); }
    std::optional<std::vector<std::string>> Names(const std::string& folder) const override;

private:
    const FolderView& folders_;
    mutable std::map<std::string, std::optional<std::vector<std::string>>> listed_;
};

// `path` (absolute, or relative to the working folder) spelled as its folders list it.
std::string ListedPath(const std::string& path, const FolderView& folders = SystemFolders());

// `path` made whole and plain (see above). A part that reaches nothing the system can go up from
// (a missing folder, a file, a link to nothing) before a "..", and every part after it, stay as given:
// such a path opens nothing, and is not made to open something. A path that ends in a separator, "."
// or ".." names a folder and keeps a final separator. The empty path, or one whose working folder
// cannot be read, is returned unchanged.
std::string WholePath(const std::string& path);

// Whether `a` and `b` are one name in any letter case (the comparison of ListedPath).
bool SameNameInAnyCase(const std::string& a, const std::string& b);

}  // namespace murtesk::platform
