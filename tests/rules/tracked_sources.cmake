# tests/rules/tracked_sources.cmake - the sources a rule looks at: the tracked files of a tree.
#
# zyn_tracked_sources(RESULT ROOT PATTERN...): the files under ROOT, relative
# to it, that git tracks and that match one of the git pathspecs PATTERN...
# (folders, or globs such as "*.cpp"), when ROOT is a git work tree; else
# every file under ROOT that matches, found by globbing (a folder pattern
# stands for everything under it). Sorted; fails when git cannot list them.
function(zyn_tracked_sources result root)
  set(_patterns ${ARGN})
  find_package(Git QUIET)
  if(GIT_FOUND AND EXISTS "${root}/.git")
    execute_process(COMMAND "${GIT_EXECUTABLE}" ls-files -- ${_patterns}
      WORKING_DIRECTORY "${root}" OUTPUT_VARIABLE _listed RESULT_VARIABLE _listing
      OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(NOT _listing EQUAL 0)
      message(FATAL_ERROR "git ls-files failed in ${root}")
    endif()
    string(REPLACE "\n" ";" _sources "${_listed}")
  else()
    set(_globs "")
    foreach(_pattern IN LISTS _patterns)
      if(_pattern MATCHES "\\*")
        list(APPEND _globs "${root}/${_pattern}")
      else()
        list(APPEND _globs "${root}/${_pattern}/*")
      endif()
    endforeach()
    file(GLOB_RECURSE _sources RELATIVE "${root}" ${_globs})
    list(FILTER _sources EXCLUDE REGEX "^build/")
  endif()
  list(SORT _sources)
  set(${result} "${_sources}" PARENT_SCOPE)
endfunction()
