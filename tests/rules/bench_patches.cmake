# tests/rules/bench_patches.cmake - every kept patch of bench/machinery/ still applies to the tree.
#
#   cmake -DROOT=<source tree> [-DGIT=<program>] -P bench_patches.cmake
#
# Each patch there switches one piece of the host's performance machinery off
# for bench/compare_revisions --patch; one that no longer applies would only
# be found when somebody measures. Runs `git apply --check` of each against
# ROOT's files (nothing is written), names every patch that does not apply,
# and fails then, or when there is no patch at all.
cmake_minimum_required(VERSION 3.25)

if(NOT DEFINED ROOT)
  message(FATAL_ERROR "bench_patches: give the source tree with -DROOT=...")
endif()
if(NOT DEFINED GIT)
  find_program(GIT git REQUIRED)
endif()

file(GLOB _patches RELATIVE "${ROOT}" "${ROOT}/bench/machinery/*.patch")
list(SORT _patches)
list(LENGTH _patches _count)
if(_count EQUAL 0)
  message(FATAL_ERROR "bench_patches: no patch in ${ROOT}/bench/machinery")
endif()

# A ROOT that is no git work tree of its own (the fixture) is patched as plain
# files: the ceiling keeps git from taking the repository around it for it.
get_filename_component(_above "${ROOT}" DIRECTORY)
set(_stale "")
foreach(_patch IN LISTS _patches)
  execute_process(
    COMMAND "${CMAKE_COMMAND}" -E env "GIT_CEILING_DIRECTORIES=${_above}"
      "${GIT}" apply --check "${_patch}"
    WORKING_DIRECTORY "${ROOT}" RESULT_VARIABLE _result ERROR_VARIABLE _error)
  if(NOT _result EQUAL 0)
    string(STRIP "${_error}" _error)
    message("${_patch}: does not apply to the tree\n${_error}")
    list(APPEND _stale "${_patch}")
  endif()
endforeach()
list(LENGTH _stale _staleCount)
if(_staleCount GREATER 0)
  message(FATAL_ERROR "bench_patches: ${_staleCount} of ${_count} kept patch(es) no longer "
    "apply: write each again against the tree (its opening lines say what it switches off)")
endif()
message(STATUS "bench_patches: ${_count} kept patch(es) apply")
