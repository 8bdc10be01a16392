// The few checks the Windows tests need, without a test framework for Windows in Debian.
// A failed check prints where and what, and the program ends with code 1 at the end.
#pragma once

#include <cstdio>
#include <string>

namespace check {
inline int failures = 0;
inline std::string scope; // the case being run, printed with a failure

inline void fail(const char* file, int line, const char* what) {
    ++failures;
    std::fprintf(stderr, "FAIL %s:%d: %s%s%s\n", file, line, what,
                 scope.empty() ? "" : "  [case: ", scope.empty() ? "" : (scope + "]").c_str());
}

inline int finish(const char* program) {
    if (failures) {
        std::fprintf(stderr, "%s: %d check(s) failed\n", program, failures);
        return 1;
    }
    std::printf("%s: all checks passed\n", program);
    return 0;
}
} // namespace check

#define CHECK(cond)                                                                                          \
    do {                                                                                                     \
        if (!(cond)) check::fail(__FILE__, __LINE__, #cond);                                                 \
    } while (0)
