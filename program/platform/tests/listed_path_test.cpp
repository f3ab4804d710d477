// A path spelled as its folders list it, on made-up file systems: one that finds a name in any letter
// case, and one that tells letter cases apart, over the same folders.
#include "platform/listed_path.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace murtesk::platform {
namespace {

// The folders of a made-up file system by their listed paths, and the names each lists. A path opens
// when each of its parts is listed, in the folder reached so far, in a spelling `same` takes for it;
// relative paths start at "/m". A folder of `unlistable` opens but cannot be listed.
class MadeUpFolders final : public FolderView {
public:
    using Same = std::function<bool(const std::string&, const std::string&)>;
    MadeUpFolders(std::map<std::string, std::vector<std::string>> listed, std::set<std::string> unlistable, Same same)
        : listed_(std::move(listed)), unlistable_(std::move(unlistable)), same_(std::move(same)) {}

    bool Opens(const std::string& path) const override { return Find(path).has_value(); }

    std::optional<std::vector<std::string>> Names(const std::string& folder) const override {
        const std::optional<std::string> found = Find(folder);
        if (!found || unlistable_.count(*found) != 0 || listed_.count(*found) == 0) return std::nullopt;
        return listed_.at(*found);
    }

private:
    // The listed path `path` reaches; none when it reaches nothing.
    std::optional<std::string> Find(const std::string& path) const {
        std::vector<std::string> at;
        if (path.empty() || path[0] != '/') at.push_back("m");
        std::size_t from = 0;
        while (from <= path.size()) {
            const std::size_t end = std::min(path.find('/', from), path.size());
            const std::string part = path.substr(from, end - from);
            from = end + 1;
            if (part.empty() || part == ".") continue;
            if (part == "..") {
                if (!at.empty()) at.pop_back();
                continue;
            }
            const auto folder = listed_.find(Join(at));
            if (folder == listed_.end()) return std::nullopt;
            bool found = false;
            for (const std::string& name : folder->second) {
                if (same_(name, part)) {
                    at.push_back(name);
                    found = true;
                    break;
                }
            }
            if (!found) return std::nullopt;
        }
        return Join(at);
    }

    static std::string Join(const std::vector<std::string>& parts) {
        std::string path;
        for (const std::string& part : parts) path += "/" + part;
        return path.empty() ? "/" : path;
    }

    std::map<std::string, std::vector<std::string>> listed_;
    std::set<std::string> unlistable_;
    Same same_;
};

// The letters of the names below in lower case: ASCII, and the few others the names use.
std::string Lower(std::string text) {
    for (const auto& [upper, lower] : std::vector<std::pair<std::string, std::string>>{
             {"Ä", "ä"}, {"Σ", "σ"}, {"ς", "σ"}, {"Ｑ", "ｑ"}}) {
        for (std::size_t at = text.find(upper); at != std::string::npos; at = text.find(upper, at)) {
            text.replace(at, upper.size(), lower);
        }
    }
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

const std::map<std::string, std::vector<std::string>> kFolders = {
    {"/", {".", "..", "m"}},
    {"/m", {".", "..", "Proj", "Dup", "Hidden", "a.qvd"}},
    {"/m/Proj", {".", "..", "a.qvd", "a.qvd.lock", "LCalc", "Ärger.qvd", "Σπίτιας.qvd", "Ｑ.qvd", "\xFF.qvd"}},
    {"/m/Proj/LCalc", {".", "..", "x.ldt"}},
    {"/m/Dup", {".", "..", "b.qvd", "B.qvd"}},  // two spellings: only a case-telling file system lists both
    {"/m/Hidden", {".", "..", "Sub", "c.qvd"}},
    {"/m/Hidden/Sub", {".", "..", "d.qvd"}},
};

struct Case {
    const char* given;
    const char* listed;
};

// A name that opens but is not listed takes its folder's spelling, in every part of the path.
TEST(ListedPath, AnyLetterCaseTakesTheFoldersSpelling) {
    const MadeUpFolders folders(kFolders, {"/m/Hidden"}, [](const std::string& a, const std::string& b) {
        return Lower(a) == Lower(b);
    });
    const Case cases[] = {
        {"/m/Proj/a.qvd", "/m/Proj/a.qvd"},
        {"/m/Proj/A.QVD", "/m/Proj/a.qvd"},
        {"/M/PROJ/A.qvd.LOCK", "/m/Proj/a.qvd.lock"},
        {"/m/proj/lcalc/X.LDT", "/m/Proj/LCalc/x.ldt"},
        {"/m/PROJ/new.csv", "/m/Proj/new.csv"},           // a new name stays as given, in the folder's spelling
        {"/m/PROJ/NEW/X.csv", "/m/Proj/NEW/X.csv"},       // nothing below it is looked for
        {"/m/Proj/ärger.QVD", "/m/Proj/Ärger.qvd"},       // letters beyond ASCII
        {"/m/Proj/σπίτιασ.qvd", "/m/Proj/Σπίτιας.qvd"},  // the final sigma
        {"/m/Proj/ｑ.qvd", "/m/Proj/Ｑ.qvd"},             // full-width letters
        {"/m/Proj/\xFF.QVD", "/m/Proj/\xFF.qvd"},         // a byte that is no UTF-8 stands for itself
        {"/m/Dup/B.QVD", "/m/Dup/B.QVD"},                 // two spellings listed: neither is taken
        {"/m/Hidden/C.QVD", "/m/Hidden/C.QVD"},           // a folder that cannot be listed keeps the name
        {"/m/Hidden/SUB/D.QVD", "/m/Hidden/SUB/d.qvd"},   // ... and the parts below it are still spelled
        {"//m//PROJ/./LCalc/../A.QVD/", "//m//Proj/./LCalc/../a.qvd/"},  // separators, "." and ".." stay
        {"proj/A.QVD", "Proj/a.qvd"},                     // relative to the working folder
        {"", ""},
        {"/", "/"},
    };
    // Asked alone, and together through a view that lists each folder once.
    const ListedOnce once(folders);
    for (const Case& c : cases) {
        EXPECT_EQ(ListedPath(c.given, folders), c.listed) << c.given;
        EXPECT_EQ(ListedPath(c.given, once), c.listed) << c.given;
    }
}

// Where letter cases are told apart, a name that does not open is never taken for another spelling.
TEST(ListedPath, AFileSystemThatTellsCasesApartKeepsEveryName) {
    const MadeUpFolders folders(kFolders, {}, [](const std::string& a, const std::string& b) { return a == b; });
    for (const char* given : {"/m/Proj/A.QVD", "/m/PROJ/a.qvd", "/m/Proj/a.qvd.LOCK", "/m/Proj/ärger.qvd",
                              "/m/Dup/B.qvd", "/m/Dup/b.qvd", "proj/a.qvd", "/m/Proj/LCalc/x.ldt"}) {
        EXPECT_EQ(ListedPath(given, folders), given);
    }
}

}  // namespace
}  // namespace murtesk::platform
