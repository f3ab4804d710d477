// Where an output may not be written: over the open project's own files (model/project_parts.h), a
// project file another copy of the program holds (its lock, platform/project_lock.h), or the lock file
// "<x>.lock" or leftover record "<x>.pending" of any project file x beside it, the suffix in any letter
// case. Where an output replaces another file that is a project file of this program (known by how it
// begins), the user is asked in words that say so. Every save dialog of an output asks through
// RefuseProjectFiles, so the dialog says why (or asks) and stays open for another name; an output that
// forms further names from the chosen one (the mark ranges' WAV files) gives the dialog those names too,
// so that a name it would write is refused while the user can still choose another.
#pragma once

#include "ui_services.h"

#include <functional>
#include <string>
#include <vector>

namespace murtesk {

// Why `target` cannot be an output (of the open project, the document's project file, or beside
// another project): the text to show, empty when it can.
std::string OutputRefusal(const std::string& target);

// What `path` is when it is the lock file "<x>.lock" or the leftover record "<x>.pending" of a project
// file x beside it (the suffix in any letter case), in the words the refusals of outputs use: x's holder
// writes over the one and the next one to open x deletes the other, so no output and no project may be
// there. Empty when it is neither.
std::string AnotherProjectsOwnFile(const std::string& path);

// The names an output forms from the file chosen and writes as well.
using MadeNames = std::function<std::vector<std::string>(const std::string& chosen)>;

// The first refusal of `chosen` and of the names `made` (when given) forms from it, after the file
// name of the one refused (the dialog shows it as it is, so the user sees which file the project
// keeps); empty when every one will do.
std::string OutputRefusal(const std::string& chosen, const MadeNames& made);

// The question to ask before the output replaces a project file of this program among `chosen` and
// the names `made` (when given) forms from it, naming the first such file; empty when none is one.
std::string OutputQuestion(const std::string& chosen, const MadeNames& made);

// The request's dialog refuses what OutputRefusal(chosen, made) refuses, with its text, and asks
// OutputQuestion(chosen, made), when there is one, in place of its own question to overwrite.
void RefuseProjectFiles(platform::FileDialogRequest& request, MadeNames made = {});

}  // namespace murtesk
