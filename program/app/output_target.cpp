#include "output_target.h"

#include "globals.h"

#include "model/project_parts.h"
#include "model/shared_procedures.h"
#include "platform/listed_path.h"
#include "platform/project_file_start.h"
#include "platform/project_lock.h"

#include <string_view>

namespace murtesk {

namespace {

constexpr const char* kOtherName = "\r\n別のファイル名を指定して下さい．";
constexpr const char* kOtherFolder = "\r\n別のフォルダを指定して下さい．";
constexpr std::string_view kLockSuffix = ".lock";
constexpr std::string_view kRecordSuffix = ".pending";

// Whether `path` is "<x><suffix>", the suffix in any letter case, beside a file x that begins as a
// project file: where the file system finds a name in any letter case, "A.QVD.LOCK" is the lock file
// of "a.qvd"; where it does not, "A.QVD" opens only when it is there.
bool BesideAProjectFile(const std::string& path, std::string_view suffix) {
    if (path.size() <= suffix.size() || path[path.size() - suffix.size() - 1] == '/' ||
        !platform::SameNameInAnyCase(path.substr(path.size() - suffix.size()), std::string(suffix))) {
        return false;
    }
    return platform::BeginsAsProjectFile(path.substr(0, path.size() - suffix.size()));
}

// Why `target` cannot be an output of the open project, whose own file it is; empty when it is none.
std::string OpenProjectRefusal(const std::string& target) {
    if (!g_Preserve) return {};  // no document: no project is open
    switch (ProjectPartAt(g_Preserve->SaveFilePath(), target)) {
    case ProjectPart::kNone: return {};
    case ProjectPart::kProjectFile:
        return std::string("開いているプロジェクトファイルには出力できません．") + kOtherName;
    case ProjectPart::kLockFile:
        return std::string("開いているプロジェクトのロックファイルには出力できません．") + kOtherName;
    case ProjectPart::kLeftoverRecord:
        return std::string("開いているプロジェクトの控えファイル（.pending）には出力できません．") + kOtherName;
    case ProjectPart::kStatisticsFolder:
        return std::string("開いているプロジェクトのＬ値計算データ保存フォルダには出力できません．") + kOtherFolder;
    case ProjectPart::kLevelFolder:
        return std::string("開いているプロジェクトのレベル波形データ保存フォルダには出力できません．") + kOtherFolder;
    case ProjectPart::kRecordingFolder:
        return std::string("開いているプロジェクトの録音データ保存フォルダには出力できません．") + kOtherFolder;
    }
    return {};
}

// The file chosen, then the names `made` (when given) forms from it.
std::vector<std::string> OutputNames(const std::string& chosen, const MadeNames& made) {
    std::vector<std::string> names{chosen};
    if (made) {
        std::vector<std::string> formed = made(chosen);
        names.insert(names.end(), formed.begin(), formed.end());
    }
    return names;
}

}  // namespace

std::string AnotherProjectsOwnFile(const std::string& path) {
    if (BesideAProjectFile(path, kLockSuffix)) return "プロジェクトのロックファイル";
    if (BesideAProjectFile(path, kRecordSuffix)) return "プロジェクトの控えファイル（.pending）";
    return {};
}

std::string OutputRefusal(const std::string& target) {
    if (std::string refusal = OpenProjectRefusal(target); !refusal.empty()) return refusal;
    // Another project's lock file or record: its holder, or the next one, would read what the output wrote.
    if (const std::string file = AnotherProjectsOwnFile(target); !file.empty()) {
        return file + "には出力できません．" + kOtherName;
    }
    // A project another copy of the program holds: its holder would save over the output, or lose its
    // project when it ends without saving.
    if (platform::ProjectHeld(target)) {
        return std::string("別のMurteskが開いているプロジェクトファイルには出力できません．") + kOtherName;
    }
    return {};
}

std::string OutputRefusal(const std::string& chosen, const MadeNames& made) {
    for (const std::string& name : OutputNames(chosen, made)) {
        if (const std::string refusal = OutputRefusal(name); !refusal.empty()) {
            return GetFileName(name) + "\r\n" + refusal;
        }
    }
    return {};
}

std::string OutputQuestion(const std::string& chosen, const MadeNames& made) {
    for (const std::string& name : OutputNames(chosen, made)) {
        if (platform::BeginsAsProjectFile(name)) {
            return GetFileName(name) +
                   "\r\nこのファイルはMurteskのプロジェクトファイルです．\r\n"
                   "置き換えると、このプロジェクトは開けなくなります．\r\n\r\n置き換えますか？";
        }
    }
    return {};
}

void RefuseProjectFiles(platform::FileDialogRequest& request, MadeNames made) {
    request.Refusal = [made](const std::string& chosen) { return OutputRefusal(chosen, made); };
    request.OverwriteQuestion = [made = std::move(made)](const std::string& chosen) {
        return OutputQuestion(chosen, made);
    };
}

}  // namespace murtesk
