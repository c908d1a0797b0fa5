// tests/navhost/standard_headers_check.cpp - navhost's folder on the include path leaves the
// standard headers whole.
//
// Built with tools/navhost as an include folder, as a consumer's build or an
// editor's index may put it: a header of navhost's named like one of the C
// or C++ standard library (limits.h, say) would be found in place of the
// system's by the standard headers that include it, and this file would not
// build.
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

static_assert(CHAR_BIT == 8 && INT_MAX > 0 && EXIT_FAILURE != 0 && EOF < 0 && ENOENT != 0 &&
                  INT32_MAX > 0 && CLOCKS_PER_SEC > 0,
              "a header of tools/navhost stands in for a standard one");
