# Coverage instrumentation of the library, chosen by ZYN_COVERAGE (gcc's
# --coverage: each object writes its .gcda counts beside itself when the
# process that ran it exits). Only the library is instrumented: the report
# (tools/coverage-summary) is about the library's folders. The instrumented
# library exports gcov's own symbols, so the coverage test preset leaves out
# the checks of the shipped binary's surface and ABI.
option(ZYN_COVERAGE "Instrument the library for gcc line and branch coverage" OFF)
add_library(project_coverage INTERFACE)
if(ZYN_COVERAGE)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    message(FATAL_ERROR "ZYN_COVERAGE needs gcc (--coverage and gcov)")
  endif()
  # Atomic counters: the race tests call the library from many threads at once.
  target_compile_options(project_coverage INTERFACE --coverage -fprofile-update=atomic -O0)
  target_link_options(project_coverage INTERFACE --coverage)
endif()
