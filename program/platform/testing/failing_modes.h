// A file system that keeps no file modes, for tests of what a save does there: while a FailingModes
// lives, fchmod of the files it chooses fails with the error it was given (ENOSYS from a FAT mount
// through FUSE, EPERM, EOPNOTSUPP, or any other). The call is defined in the test executable, whose
// definitions come before the C library's; every other fchmod goes on to the C library.
#pragma once

#include <functional>
#include <string>

namespace murtesk::platform::testing {

class FailingModes {
public:
    // `fails` is asked with the path of each file whose mode is set (as /proc/self/fd shows it).
    FailingModes(std::function<bool(const std::string& path)> fails, int error);
    ~FailingModes();
    FailingModes(const FailingModes&) = delete;
    FailingModes& operator=(const FailingModes&) = delete;

    // How many calls failed so far.
    int failed() const;
};

}  // namespace murtesk::platform::testing
