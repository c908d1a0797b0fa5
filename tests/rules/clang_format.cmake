# tests/rules/clang_format.cmake - every C++ source of the project formatted as the root
# .clang-format says.
#
#   cmake -DROOT=<source tree> [-DCLANG_FORMAT=<program>] -P clang_format.cmake
#
# Runs `clang-format --dry-run --Werror` over the tracked .cpp and .h files
# (every such file under ROOT outside build/ when ROOT is no git work tree):
# each drifted line is reported by clang-format itself, and any drift fails.
cmake_minimum_required(VERSION 3.25)

if(NOT DEFINED ROOT)
  message(FATAL_ERROR "clang_format: give the source tree with -DROOT=...")
endif()
if(NOT DEFINED CLANG_FORMAT)
  find_program(CLANG_FORMAT clang-format REQUIRED)
endif()

include("${CMAKE_CURRENT_LIST_DIR}/tracked_sources.cmake")
zyn_tracked_sources(_sources "${ROOT}" "*.cpp" "*.h")
list(LENGTH _sources _count)
if(_count EQUAL 0)
  message(FATAL_ERROR "clang_format: no sources found under ${ROOT}")
endif()

execute_process(COMMAND "${CLANG_FORMAT}" --dry-run --Werror ${_sources}
  WORKING_DIRECTORY "${ROOT}" RESULT_VARIABLE _result)
if(NOT _result EQUAL 0)
  message(FATAL_ERROR "clang_format: sources differ from the project's format "
    "(clang-format -i FILE formats one)")
endif()
message(STATUS "clang_format: ${_count} sources formatted")
