#include "failing_modes.h"

#include "failing_calls.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>

namespace murtesk::platform::testing {
namespace {

FailingChoice g_modes;

// True (errno set to the chosen error) when setting the mode of `fd` is to fail.
bool ModeFails(int fd) {
    char buffer[PATH_MAX];
    const std::string link = "/proc/self/fd/" + std::to_string(fd);
    const ssize_t n = ::readlink(link.c_str(), buffer, sizeof buffer);
    const std::string path = n > 0 ? std::string(buffer, static_cast<std::size_t>(n)) : std::string();
    return g_modes.Fails(path.c_str());
}

}  // namespace

FailingModes::FailingModes(std::function<bool(const std::string& path)> fails, int error) {
    g_modes.Choose(std::move(fails), error);
}

FailingModes::~FailingModes() { g_modes.Choose(nullptr, 0); }

int FailingModes::failed() const { return g_modes.failed(); }

}  // namespace murtesk::platform::testing

using murtesk::platform::testing::ModeFails;
using murtesk::platform::testing::NextCall;

extern "C" {
int fchmod(int fd, mode_t mode) {
    if (ModeFails(fd)) return -1;
    const auto next = NextCall<int (*)(int, mode_t)>("fchmod");
    return next != nullptr ? next(fd, mode) : (errno = ENOSYS, -1);
}
}
