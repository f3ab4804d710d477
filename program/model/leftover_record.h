// The record the holder of a project keeps beside its project file, "<project file>.pending", of the
// histogram files no project file may name: those this program wrote that no save has named yet, and
// those a save no longer names until they are deleted. A program killed before it could delete them
// leaves them listed, and the next program that takes the project's lock deletes those no project file
// of the folder names (HistogramFiles::Hold). The projects of one folder share its statistics folder: a
// file is listed only in the record of the project whose program made it or let it go, and a file no
// record lists is never deleted through one.
//
// A record is kept for one project file, not for a name: its first line, "=device:inode", is the
// identity of the project file it was kept for (platform/file_identity.h). A save writes the project
// aside and renames it over the old file, which gives the name a new identity: the line of the new file
// is appended before the rename ("=" again: the record then holds for either file, and what it lists is
// right for both, as the next holder deletes only what the project file does not name), and the record
// is written again with the new file's line alone after it. A record whose lines name another file (the
// project renamed or replaced by a copy in a file manager, and a new project made under the old name),
// or none (written by an older run), is not applied: its files stay, and the new holder's record takes
// its place.
//
// "+name" is appended when a file is made or let go and "-name" once it is deleted, so that a program
// killed at any moment leaves every file it listed listed. Killed between a deletion and its line, it
// leaves listed a name whose file is gone, and the next holder finds nothing there. A name is fresh (the
// second it was made in and a running number) and a file is made only where no file has its name, so
// only a file made in that very second can have taken it since; and the next holder deletes nothing a
// project file names. A new file is
// noted as "?name" before it is made (platform::CreateNewFile) and listed once it is, so that a program
// killed in between leaves it noted: such a note alone proves nothing of a file with content, and the
// next holder deletes on it only an empty file whose lock is free, which no live program is writing
// and no program wrote. At a save and when the project is closed the record is written again with what
// it still lists and notes, and removed when that is nothing. A line that is not a histogram file's
// name (letters, digits, "-", "_" and ".", ending in ".ldt") is passed over, and so is a last line
// without its line feed. A record is read only up to kMostRecordBytes: a longer one is no record this
// program wrote, and is neither read nor written. Nor is a file that begins as a project file
// (platform/project_file_start.h): a copy of a project a user gave the record's name, at the open or
// since, is never read as a record, appended to, replaced or removed.
//
// Thread-safe.
#pragma once

#include <cstdint>
#include <mutex>
#include <set>
#include <string>

#include "platform/append_file.h"
#include "platform/file_identity.h"

namespace murtesk {

// More than a record of every histogram of a large project listed a few times over between two saves.
inline constexpr std::uint64_t kMostRecordBytes = 64ull << 20;

class LeftoverRecord {
public:
    // The record of project file `projectPath`.
    static std::string PathOf(const std::string& projectPath);

    // Reads the record at `path` and keeps it from now on for the project file `project`; what killed
    // rewrites of it left beside it goes first. Names() then lists what it lists when it was kept for
    // that file, and nothing when there is none or it was kept for another file or for none, whose
    // record this one replaces at once. False, with no record kept and nothing changed on disk, when
    // something that is no regular file (a symbolic link, a folder, a named pipe), a file of more
    // than kMostRecordBytes or a project file has its name, or it cannot be read or replaced.
    bool Open(const std::string& path, const platform::FileIdentity& project);
    bool is_open() const;
    // Notes `name` before its file is made. True when it was noted now; false when it is listed or noted
    // already, no record is kept, or the line could not be written.
    bool Intend(const std::string& name);
    // Withdraws a note of Intend: the file of that name is not this program's. Nothing when `name` is
    // listed, or not noted.
    void Withdraw(const std::string& name);
    // Lists `name`. True also when no record is kept; false when the line could not be written: the
    // file is then in no record.
    bool Add(const std::string& name);
    // Lists (or notes) `name` no more, once its file is deleted. True also when no record is kept, it
    // was neither, or it was noted only; false when the line could not be written for a listed name: it
    // is still listed, here and on disk.
    bool Remove(const std::string& name);
    // Lists (or notes) `name` no more from the next Rewrite on (a file a saved project file names).
    void Forget(const std::string& name);
    // The project file is about to be replaced by the file `next` (written aside, not yet renamed): the
    // record holds for that file too from now on. False when the line could not be written.
    bool AlsoFor(const platform::FileIdentity& next);
    // The project file is `project` from now on: the next Rewrite names it alone.
    void KeptFor(const platform::FileIdentity& project);
    std::set<std::string> Names() const;
    // The names noted and never listed.
    std::set<std::string> Intended() const;
    // Writes the record again with what it lists, or removes it when that is nothing. False when that
    // failed, or a project file has taken the record's name: the file on disk is as it was.
    bool Rewrite();
    // Rewrite, and no record is kept from then on.
    void Close();

private:
    // Opens the file for appending; a record made new begins with the identity of its project file.
    bool Appending();
    bool RewriteLocked();

    mutable std::mutex mutex_;
    std::string path_;  // empty while no record is kept
    platform::FileIdentity project_;
    platform::AppendFile file_;
    std::set<std::string> names_;
    std::set<std::string> intended_;  // noted, not listed
};

}  // namespace murtesk
