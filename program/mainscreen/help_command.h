// The Help menu's manual: "Murtesk.pdf", else "ReadMe.txt", opened with the desktop's program for it
// through xdg-open. The outcome is reported as a shell result code:
// above 32 the file was opened, 2 the file is missing, 31 no program opens such files.
#pragma once

#include "platform/process_runner.h"
#include "ui_services.h"

#include <cstdint>
#include <string>
#include <vector>

namespace murtesk {

using platform::ProcessOutcome;
using platform::ProcessRunner;
using platform::SystemProcessRunner;

inline constexpr std::int32_t kShellOk = 33;
inline constexpr std::int32_t kShellFileNotFound = 2;
inline constexpr std::int32_t kShellNoAssociation = 31;
inline constexpr std::int32_t kShellUnknownFailure = 0;

// Opens `path` with the desktop's program for it and returns the shell result code.
std::int32_t ShellOpenFile(ProcessRunner& runner, const std::string& path);

// The message for a shell result code of 32 or less.
std::string ShellErrorText(std::int32_t code);

// Where the manual is looked for, first first: the program folder (a manual of the user's own), then the
// folder of the program's own files: the install's data folder (share/murtesk), or the executable's folder
// in the build tree or a copy of it.
std::vector<std::string> ManualFolders();

// The manual command: opens the manual, or the read-me file when there is no manual, from the first of
// `folders` that holds either. A failure is reported in one message box: the manual's by its shell result
// code, the read-me file's naming the file, and when no folder holds either, the folders looked in.
void OpenManual(platform::UiServices& ui, ProcessRunner& runner, const std::vector<std::string>& folders);
// The same in ManualFolders().
void OpenManual(platform::UiServices& ui, ProcessRunner& runner);

}  // namespace murtesk
