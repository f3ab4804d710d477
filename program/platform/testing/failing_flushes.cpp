/*
 * Makes the test executable's own fsync, fdatasync and syncfs fail on chosen paths. Each call
 * first asks the predicate set by the live FailingFlushes, passing the path /proc/self/fd shows
 * for the descriptor. When the predicate says yes, the call fails with the chosen errno; otherwise
 * it goes on to the next definition that dlsym(RTLD_NEXT) finds. A second FailingFlushes replaces
 * the first one's choice, and the destructor of either clears it.
 */
#include "failing_flushes.h"

#include "failing_calls.h"

#include <dlfcn.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <filesystem>
#include <mutex>

namespace murtesk::platform::testing {
namespace {

// Shared by the three flush calls and FailingFlushes and guarded by g_mutex; g_failed is atomic so
// failed() can read it without taking the lock.
std::mutex g_mutex;
std::function<bool(const std::string&)> g_fails;
int g_error = EIO;
std::atomic<int> g_failed{0};

// True (errno set to the chosen error) when the flush of `fd` is to fail.
bool Fails(int fd) {
    std::lock_guard lock(g_mutex);
    // An empty predicate (before any FailingFlushes, or after its destructor) lets every flush
    // through.
    if (!g_fails || !g_fails(PathOf(fd))) return false;
    ++g_failed;
    errno = g_error;
    return true;
}

int Next(const char* name, int fd) {
    // Looked up on every call; RTLD_NEXT skips this executable's own definition, so the C
    // library's is found.
    auto* next = reinterpret_cast<int (*)(int)>(::dlsym(RTLD_NEXT, name));
    if (next == nullptr) {
        errno = ENOSYS;
        return -1;
    }
    return next(fd);
}

}  // namespace

FailingFlushes::FailingFlushes(std::function<bool(const std::string& path)> fails, int error) {
    std::lock_guard lock(g_mutex);
    g_fails = std::move(fails);
    g_error = error;
    g_failed = 0;
}

FailingFlushes::~FailingFlushes() {
    std::lock_guard lock(g_mutex);
    g_fails = nullptr;
}

int FailingFlushes::failed() const { return g_failed; }

std::function<bool(const std::string&)> FailingFlushes::Under(const std::string& folder) {
    // As the system names open files: through no link.
    std::error_code ec;
    const std::filesystem::path canonical = std::filesystem::weakly_canonical(folder, ec);
    // When the folder cannot be canonicalised, it is compared as given.
    const std::string path = ec ? folder : canonical.string();
    // Matches the folder itself or a path that continues with '/': for /a/b it chooses /a/b/c but
    // not /a/bc.
    return [path](const std::string& flushed) {
        return flushed == path || (flushed.size() > path.size() && flushed.compare(0, path.size(), path) == 0 &&
                                   flushed[path.size()] == '/');
    };
}

}  // namespace murtesk::platform::testing

using murtesk::platform::testing::Fails;
using murtesk::platform::testing::Next;

extern "C" {
int fsync(int fd) { return Fails(fd) ? -1 : Next("fsync", fd); }
int fdatasync(int fd) { return Fails(fd) ? -1 : Next("fdatasync", fd); }
int syncfs(int fd) { return Fails(fd) ? -1 : Next("syncfs", fd); }
}
