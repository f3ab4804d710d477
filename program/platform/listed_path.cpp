#include "platform/listed_path.h"

#include <dirent.h>
#include <locale.h>
#include <sys/stat.h>
#include <unistd.h>
#include <wctype.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string_view>

namespace murtesk::platform {

namespace {

class SystemFolderView final : public FolderView {
public:
    bool Opens(const std::string& path) const override {
        struct stat st {};
        return ::lstat(path.c_str(), &st) == 0;
    }

    std::optional<std::vector<std::string>> Names(const std::string& folder) const override {
        DIR* dir = ::opendir(folder.c_str());
        if (dir == nullptr) return std::nullopt;
        std::vector<std::string> names;
        for (;;) {
            errno = 0;
            const dirent* entry = ::readdir(dir);
            if (entry == nullptr) break;
            names.emplace_back(entry->d_name);
        }
        const bool whole = errno == 0;
        ::closedir(dir);
        if (!whole) return std::nullopt;
        return names;
    }
};

// The case mappings of Unicode, whatever the program's own locale; none where the system lacks them
// (then only ASCII letters fold).
locale_t UnicodeCase() {
    static const locale_t locale = ::newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
    return locale;
}

// The next character of `text` from `at`, folded, and moves `at` past it. A byte that begins no
// UTF-8 character stands for itself, above every code point.
std::uint32_t NextFolded(std::string_view text, std::size_t& at) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    std::size_t length = 1;
    std::uint32_t code = lead;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        code = lead & 0x1Fu;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        code = lead & 0x0Fu;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        code = lead & 0x07u;
    } else if (lead >= 0x80) {
        ++at;
        return 0x110000u + lead;
    }
    if (length > 1) {
        if (at + length > text.size()) {
            ++at;
            return 0x110000u + lead;
        }
        for (std::size_t i = 1; i < length; ++i) {
            if ((byte(at + i) & 0xC0u) != 0x80u) {
                ++at;
                return 0x110000u + lead;
            }
            code = (code << 6) | (byte(at + i) & 0x3Fu);
        }
        // Overlong forms and surrogates are no characters: their lead byte stands for itself.
        const std::uint32_t least = length == 3 ? 0x800u : length == 4 ? 0x10000u : 0x80u;
        if (code < least || code > 0x10FFFFu || (code >= 0xD800u && code <= 0xDFFFu)) {
            ++at;
            return 0x110000u + lead;
        }
    }
    at += length;
    if (code < 0x80u) return code >= 'A' && code <= 'Z' ? code + ('a' - 'A') : code;
    const locale_t locale = UnicodeCase();
    if (locale == static_cast<locale_t>(nullptr)) return code;
    // Lower case of the upper case: the two lower-case sigmas, and other letters with two lower forms,
    // fold together.
    const wint_t upper = ::towupper_l(static_cast<wint_t>(code), locale);
    return static_cast<std::uint32_t>(::towlower_l(upper, locale));
}

// `name` with its ASCII letters in the other case.
std::string SwappedCase(std::string name) {
    for (char& c : name) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        } else if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return name;
}

// The listed entry `name` stands for in `folder`: `name` itself when listed, else the one entry equal
// to it in any letter case; none when it cannot be told.
std::optional<std::string> ListedName(const FolderView& folders, const std::string& folder, const std::string& name) {
    const std::optional<std::vector<std::string>> names = folders.Names(folder);
    if (!names) return std::nullopt;
    std::optional<std::string> found;
    for (const std::string& entry : *names) {
        if (entry == name) return name;
        if (SameNameInAnyCase(entry, name)) {
            if (found) return std::nullopt;  // two spellings listed: a file system that tells them apart
            found = entry;
        }
    }
    return found;
}

}  // namespace

const FolderView& SystemFolders() {
    static const SystemFolderView view;
    return view;
}

std::optional<std::vector<std::string>> ListedOnce::Names(const std::string& folder) const {
    const auto known = listed_.find(folder);
    if (known != listed_.end()) return known->second;
    return listed_.emplace(folder, folders_.Names(folder)).first->second;
}

bool SameNameInAnyCase(const std::string& a, const std::string& b) {
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < a.size() && j < b.size()) {
        if (NextFolded(a, i) != NextFolded(b, j)) return false;
    }
    return i == a.size() && j == b.size();
}

std::string ListedPath(const std::string& path, const FolderView& folders) {
    std::string listed;
    listed.reserve(path.size());
    std::size_t at = 0;
    bool mapping = true;
    while (at < path.size()) {
        if (path[at] == '/') {
            listed += '/';
            ++at;
            continue;
        }
        const std::size_t end = std::min(path.find('/', at), path.size());
        const std::string name = path.substr(at, end - at);
        at = end;
        if (!mapping || name == "." || name == "..") {
            listed += name;
            continue;
        }
        // The folder as listed so far: the path up to here, without the separators before the name.
        const std::size_t kept = listed.find_last_not_of('/');
        const std::string folder = kept == std::string::npos ? (listed.empty() ? "." : "/") : listed.substr(0, kept + 1);
        const std::string given = listed + name;
        if (!folders.Opens(given)) {
            // Nothing opens below a name that does not: the rest stays as given.
            mapping = false;
            listed += name;
            continue;
        }
        // Where the name in other letters does not open, letter cases are told apart: a name opens there
        // only as listed, and the folder need not be read.
        if (const std::string swapped = SwappedCase(name); swapped != name && !folders.Opens(listed + swapped)) {
            listed += name;
            continue;
        }
        const std::optional<std::string> spelled = ListedName(folders, folder, name);
        listed += spelled ? *spelled : name;
    }
    return listed;
}

std::string WholePath(const std::string& path) {
    if (path.empty()) return path;
    // The folders reached so far, each after a separator; empty for the root.
    std::string whole;
    if (path.front() != '/') {
        const std::unique_ptr<char, decltype(&std::free)> working(::getcwd(nullptr, 0), &std::free);
        if (!working || working.get()[0] != '/') return path;
        whole = working.get();
        if (whole == "/") whole.clear();
    }
    std::size_t at = 0;
    std::string_view last;
    while (at < path.size()) {
        const std::size_t end = std::min(path.find('/', at), path.size());
        const std::string_view part(path.data() + at, end - at);
        if (!part.empty()) last = part;
        const std::size_t next = end < path.size() ? end + 1 : end;
        if (part.empty() || part == ".") {
            at = next;
            continue;
        }
        if (part != "..") {
            whole += '/';
            whole += part;
            at = next;
            continue;
        }
        if (!whole.empty()) {
            struct stat st {};
            if (::lstat(whole.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
                const std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(whole.c_str(), nullptr),
                                                                           &std::free);
                if (!resolved || ::stat(resolved.get(), &st) != 0 || !S_ISDIR(st.st_mode)) {
                    return whole + "/" + path.substr(at);
                }
                whole = resolved.get();
                if (whole == "/") whole.clear();
            } else if (::lstat(whole.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
                return whole + "/" + path.substr(at);
            }
            whole.erase(whole.find_last_of('/'));
        }
        at = next;
    }
    if (path.back() == '/' || last == "." || last == ".." || whole.empty()) whole += '/';
    return whole;
}

}  // namespace murtesk::platform
