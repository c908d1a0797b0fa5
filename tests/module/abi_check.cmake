# tests/module/abi_check.cmake - compares a shared library's ABI with the baseline kept in the tree, or updates it.
#
# Run as `cmake -DMODE=check|update -DLIBRARY=... -DBASELINE=... -DABIDW=...
# -DABIDIFF=... -DSOURCE_DIR=... -DWORK=... [-DSUPPRESSIONS=...] [-DSANITIZERS=...
# -DSANITIZER_SUPPRESSIONS=...] -P abi_check.cmake`.
# It writes LIBRARY's ABI (its exported functions and variables with every type
# they reach, from the library's debug information) with abidw into WORK, in a
# form that holds no path of the machine and no source location, so that the
# same sources built on another machine of the same kind give the same file.
#
# MODE=check compares that ABI with BASELINE through abidiff and fails on any
# change (an added interface too), printing abidiff's report and what to do: a
# compatible change needs the baseline updated; an incompatible one (an
# interface removed, a changed type, layout or virtual table) needs the
# project's version raised as well, which renames the SONAME the baseline
# records. A baseline of another SONAME fails too.
#
# MODE=update writes the ABI to BASELINE, but refuses an incompatible change
# while the SONAME is the one the baseline has: raise the version first. It
# refuses an instrumented build (SANITIZERS), whose library exports more. A
# baseline that abidiff finds equal is left as it is: the order of the file's
# declarations follows the compiler's output, which another checkout or build
# type may give in another order.
#
# SUPPRESSIONS, when given, is what every comparison leaves out (the standard
# library's template instances a library happens to export).
# A build with SANITIZERS compares with SANITIZER_SUPPRESSIONS, which lets
# through the symbols the instrumentation adds.
#
# A library without debug information has no types to compare: the check then
# prints "abi_check: skipped" (the test's skip expression) and passes.
cmake_minimum_required(VERSION 3.25)

foreach(required IN ITEMS MODE LIBRARY BASELINE SOURCE_DIR WORK)
  if(NOT DEFINED ${required} OR "${${required}}" STREQUAL "")
    message(FATAL_ERROR "abi_check: ${required} is not set")
  endif()
endforeach()
foreach(tool IN ITEMS ABIDW ABIDIFF)
  if(NOT ${tool} OR NOT EXISTS "${${tool}}")
    message(FATAL_ERROR "abi_check: no ${tool} here (tools/ensure-deps installs abigail-tools)")
  endif()
endforeach()

# The baseline names the library by its SONAME: abidw reads the file behind
# the link.
file(REAL_PATH "${LIBRARY}" library_file)
file(MAKE_DIRECTORY "${WORK}")
set(current "${WORK}/current.abi")
execute_process(
  COMMAND "${ABIDW}" --no-corpus-path --no-comp-dir-path --no-show-locs --no-elf-needed
    --drop-undefined-syms --exported-interfaces-only --type-id-style hash
    --out-file "${current}" "${library_file}"
  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "abi_check: abidw failed (${status}):\n${out}")
endif()

# Translation units are named by their source path: keep it relative to the
# source tree.
file(READ "${current}" abi)
string(REPLACE "path='${SOURCE_DIR}/" "path='" abi "${abi}")
file(WRITE "${current}" "${abi}")
if(NOT abi MATCHES "<function-decl ")
  message(STATUS "abi_check: skipped: ${LIBRARY} has no debug information")
  return()
endif()

function(zyn_soname file out_var)
  file(STRINGS "${file}" corpus LIMIT_COUNT 1 REGEX "<abi-corpus ")
  string(REGEX MATCH "soname='([^']*)'" ignored "${corpus}")
  set(${out_var} "${CMAKE_MATCH_1}" PARENT_SCOPE)
endfunction()
zyn_soname("${current}" current_soname)

# abidiff's exit status is a bit set: 1 an error, 2 a usage error, 4 a change,
# 8 an incompatible change. Without added interfaces, any change left is one
# that a program built against the baseline may notice.
set(abidiff_options "")
if(SUPPRESSIONS)
  list(APPEND abidiff_options --suppressions "${SUPPRESSIONS}")
endif()
if(NOT "${SANITIZERS}" STREQUAL "" AND SANITIZER_SUPPRESSIONS)
  list(APPEND abidiff_options --suppressions "${SANITIZER_SUPPRESSIONS}")
endif()
function(zyn_abidiff out_status out_report)
  execute_process(COMMAND "${ABIDIFF}" ${abidiff_options} ${ARGN} "${BASELINE}" "${current}"
    RESULT_VARIABLE status OUTPUT_VARIABLE report ERROR_VARIABLE report)
  math(EXPR failed "${status} & 3")
  if(NOT failed EQUAL 0)
    message(FATAL_ERROR "abi_check: abidiff failed (${status}):\n${report}")
  endif()
  set(${out_status} ${status} PARENT_SCOPE)
  set(${out_report} "${report}" PARENT_SCOPE)
endfunction()

# The kind of change from BASELINE to the current ABI: "none", "added" (only
# added interfaces, which is compatible) or "incompatible", with abidiff's
# report of every change.
function(zyn_abi_change out_kind out_report)
  zyn_abidiff(any_change report)
  set(kind "none")
  if(NOT any_change EQUAL 0)
    zyn_abidiff(beyond_added ignored --no-added-syms)
    if(beyond_added EQUAL 0)
      set(kind "added")
    else()
      set(kind "incompatible")
    endif()
  endif()
  set(${out_kind} ${kind} PARENT_SCOPE)
  set(${out_report} "${report}" PARENT_SCOPE)
endfunction()

set(update_hint "cmake --build <build folder of the default preset> --target abi-baseline")

if(MODE STREQUAL "check")
  if(NOT EXISTS "${BASELINE}")
    message(FATAL_ERROR "abi_check: no baseline at ${BASELINE}; write it with `${update_hint}`")
  endif()
  zyn_soname("${BASELINE}" baseline_soname)
  if(NOT baseline_soname STREQUAL current_soname)
    message(FATAL_ERROR "abi_check: the baseline is of ${baseline_soname}, the library is "
      "${current_soname}: after raising the version, update the baseline with `${update_hint}`")
  endif()
  zyn_abi_change(change report)
  if(change STREQUAL "none")
    message(STATUS "abi_check: ${current_soname} matches the baseline")
    return()
  endif()
  if(change STREQUAL "added")
    set(advice "only added interfaces, which is compatible: update the baseline with `${update_hint}` "
      "in the same commit")
  else()
    set(advice "an incompatible change: raise the project's version (project() in "
      "CMakeLists.txt: while it is 0.x, the minor version) and update the baseline with "
      "`${update_hint}`, both in the same commit")
  endif()
  string(CONCAT advice ${advice})
  message(FATAL_ERROR "abi_check: the ABI of ${current_soname} differs from the baseline "
    "(${BASELINE}): ${advice}\n${report}")
elseif(MODE STREQUAL "update")
  if(NOT "${SANITIZERS}" STREQUAL "")
    message(FATAL_ERROR "abi_check: an instrumented library exports more; update the baseline "
      "from a build without sanitizers (the default preset)")
  endif()
  if(EXISTS "${BASELINE}")
    zyn_soname("${BASELINE}" baseline_soname)
    if(baseline_soname STREQUAL current_soname)
      zyn_abi_change(change report)
      if(change STREQUAL "none")
        message(STATUS "abi_check: ${BASELINE} already holds the ABI of ${current_soname}")
        return()
      endif()
      if(change STREQUAL "incompatible")
        message(FATAL_ERROR "abi_check: an incompatible change at the baseline's version "
          "(${current_soname}): raise the project's version first\n${report}")
      endif()
    endif()
  endif()
  file(COPY_FILE "${current}" "${BASELINE}" ONLY_IF_DIFFERENT)
  message(STATUS "abi_check: ${BASELINE} holds the ABI of ${current_soname}")
else()
  message(FATAL_ERROR "abi_check: MODE is check or update, not ${MODE}")
endif()
