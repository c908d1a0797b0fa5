# tests/rules/include_layering.cmake - the include direction between the library, the host and
# the platform declarations, checked over the sources.
#
#   cmake -DROOT=<source tree> -P include_layering.cmake
#
# The library (public/, internal/, settings/, navigation/, crosshighlight/,
# filteredopen/, module/) includes nothing from host/; the host includes
# nothing of the library; platform/ includes only platform/ (and the system's
# headers). Every quoted or bracketed include of a project folder in the C++
# sources of those folders is checked; each one that breaks a rule is named
# with its file and line, and any such include fails the check. The sources are
# the tracked files when ROOT is a git work tree, else every file found there.
cmake_minimum_required(VERSION 3.25)

if(NOT DEFINED ROOT)
  message(FATAL_ERROR "include_layering: give the source tree with -DROOT=...")
endif()

set(_library_folders public internal settings navigation crosshighlight filteredopen module)
set(_project_folders ${_library_folders} platform host)

include("${CMAKE_CURRENT_LIST_DIR}/tracked_sources.cmake")
zyn_tracked_sources(_sources "${ROOT}" ${_project_folders})
list(FILTER _sources INCLUDE REGEX "\\.(h|cpp)$")
list(LENGTH _sources _count)
if(_count EQUAL 0)
  message(FATAL_ERROR "include_layering: no sources found under ${ROOT}")
endif()

# Whether a file of layer `from` may include a header of folder `to`.
function(_zyn_allowed from to result)
  set(_allowed TRUE)
  list(FIND _library_folders "${to}" _to_library)
  if(from STREQUAL "platform")
    if(NOT to STREQUAL "platform")
      set(_allowed FALSE)
    endif()
  elseif(from STREQUAL "host")
    if(NOT _to_library EQUAL -1)
      set(_allowed FALSE)
    endif()
  elseif(to STREQUAL "host")
    set(_allowed FALSE)
  endif()
  set(${result} ${_allowed} PARENT_SCOPE)
endfunction()

list(JOIN _project_folders "|" _folder_pattern)
set(_faults 0)
foreach(_source IN LISTS _sources)
  string(REGEX MATCH "^[^/]+" _from "${_source}")
  file(STRINGS "${ROOT}/${_source}" _lines)
  set(_number 0)
  foreach(_line IN LISTS _lines)
    math(EXPR _number "${_number} + 1")
    if(NOT _line MATCHES "^[ \t]*#[ \t]*include[ \t]*[\"<](${_folder_pattern})/([^\">]*)[\">]")
      continue()
    endif()
    set(_to "${CMAKE_MATCH_1}")
    _zyn_allowed("${_from}" "${_to}" _allowed)
    if(NOT _allowed)
      message("${_source}:${_number}: ${_from}/ includes ${_to}/${CMAKE_MATCH_2}")
      math(EXPR _faults "${_faults} + 1")
    endif()
  endforeach()
endforeach()

if(_faults GREATER 0)
  message(FATAL_ERROR "include_layering: ${_faults} include(s) against the layering")
endif()
message(STATUS "include_layering: ${_count} sources keep the layering")
