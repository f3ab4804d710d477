#include "failing_modes.h"

#include "failing_calls.h"

#include <sys/stat.h>

namespace murtesk::platform::testing {
namespace {

FailingChoice g_modes;

// True (errno set to the chosen error) when setting the mode of `fd` is to fail.
bool ModeFails(int fd) { return g_modes.Fails(PathOf(fd).c_str()); }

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
