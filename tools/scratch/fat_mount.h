// A FAT file system for a test, served through FUSE by fusefat: a file system that finds a name in any
// letter case and gives each spelling of a name an inode of its own, as users meet on USB sticks.
// Made from an image of 16 MiB (mkfs.vfat) in a scratch folder, mounted at "<scratch>/fat" and
// unmounted when the object goes, before the scratch folder removes the image. Where none can be
// mounted (fusefat or mkfs.vfat missing, no /dev/fuse, no right to mount) mounted() is false and why()
// says what failed, for the test's skip message.
#pragma once

#include "scratch_folder.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

extern char** environ;

namespace murtesk::test_support {

class FatMount {
public:
    explicit FatMount(const ScratchFolder& scratch) : path_(scratch / "fat") {
        const std::string image = scratch.file("fat.img");
        std::error_code ec;
        std::filesystem::create_directory(path_, ec);
        if (ec) {
            why_ = "cannot make the mount point " + path_.string();
            return;
        }
        if (Run({"mkfs.vfat", "-C", image, "16384"}) != 0) {
            why_ = "mkfs.vfat (Debian package dosfstools) cannot make a FAT image";
            return;
        }
        if (Run({"fusefat", "-o", "rw+", image, path_.string()}) != 0) {
            why_ = "fusefat (Debian package fusefat) cannot mount a FAT image here (is /dev/fuse there?)";
            return;
        }
        struct stat inside {};
        struct stat outside {};
        mounted_ = ::stat(path_.c_str(), &inside) == 0 && ::stat(scratch.path().c_str(), &outside) == 0 &&
                   inside.st_dev != outside.st_dev;
        if (!mounted_) why_ = "fusefat ran but mounted nothing at " + path_.string();
    }

    ~FatMount() {
        if (!mounted_) return;
        // A file a failed test left open keeps the mount busy: then it goes lazily.
        if (Run({"fusermount", "-u", path_.string()}) != 0) Run({"fusermount", "-u", "-z", path_.string()});
    }

    FatMount(const FatMount&) = delete;
    FatMount& operator=(const FatMount&) = delete;

    bool mounted() const { return mounted_; }
    const std::string& why() const { return why_; }
    const std::filesystem::path& path() const { return path_; }
    std::string file(std::string_view name) const { return (path_ / name).string(); }

private:
    // Runs `argv` (looked up on PATH and in the system's folders), its output discarded; its exit
    // status, or -1 when it could not be started or did not end normally.
    static int Run(const std::vector<std::string>& argv) {
        const std::string program = Find(argv.front());
        if (program.empty()) return -1;
        std::vector<char*> args;
        for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
        args.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        if (posix_spawn_file_actions_init(&actions) != 0) return -1;
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        pid_t pid = -1;
        const int started = posix_spawn(&pid, program.c_str(), &actions, nullptr, args.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        if (started != 0) return -1;
        int status = 0;
        while (waitpid(pid, &status, 0) < 0) {
            if (errno != EINTR) return -1;
        }
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    static std::string Find(const std::string& name) {
        const char* path = getenv("PATH");
        std::string folders = std::string(path != nullptr ? path : "") + ":/usr/sbin:/sbin:/usr/bin:/bin";
        std::size_t at = 0;
        while (at <= folders.size()) {
            const std::size_t end = std::min(folders.find(':', at), folders.size());
            const std::string candidate = folders.substr(at, end - at) + "/" + name;
            if (end > at && ::access(candidate.c_str(), X_OK) == 0) return candidate;
            at = end + 1;
        }
        return {};
    }

    std::filesystem::path path_;
    bool mounted_ = false;
    std::string why_;
};

}  // namespace murtesk::test_support
