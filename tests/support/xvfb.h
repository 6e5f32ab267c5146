#pragma once
// Runs this test program again inside a virtual X display, for the tests that need a real X
// server. Several such runs may start at once in a parallel test run, so each picks display
// numbers of its own and tries again when the server did not come up.

#include <string>
#include <vector>

namespace test_support {

// The full path of `program` found on PATH, or empty.
std::string FindInPath(const std::string& program);

struct XvfbRun {
    bool started = false;  // the server came up and the program ran
    int exitCode = -1;     // the program's exit code when it ran
};

// Runs this test program with `--gtest_filter=filter` in a fresh virtual display. `environment`
// entries (NAME=value) are added to this process's environment; LSAN_OPTIONS given there
// replaces this process's own.
XvfbRun RunSelfUnderXvfb(const std::string& filter, const std::vector<std::string>& environment);

}  // namespace test_support
