# tests/rules/include_layering.cmake - the include direction between the library, the host and
# the platform declarations and between the host's parts, checked over the sources.
#
#   cmake -DROOT=<source tree> -P include_layering.cmake
#
# The library (public/, internal/, settings/, navigation/, crosshighlight/,
# filteredopen/, module/) includes nothing from host/; the host includes
# nothing of the library; platform/ includes only platform/ (and the system's
# headers). Inside the host, its lower parts (host/object_model, host/text,
# host/control, host/system, host/settings_store, host/os) include nothing of
# its upper parts (host/frame, host/structure, host/session): the object
# model, the control side and the services under them stand without the
# frame, the product structure and the PLM session; every host source lies in
# one of those parts. Every quoted or bracketed include of a project folder in
# the C++ sources of those folders is checked; each one that breaks a rule is named
# with its file and line, and any such include fails the check. The sources are
# the tracked files when ROOT is a git work tree, else every file found there.
cmake_minimum_required(VERSION 3.25)

if(NOT DEFINED ROOT)
  message(FATAL_ERROR "include_layering: give the source tree with -DROOT=...")
endif()

set(_library_folders public internal settings navigation crosshighlight filteredopen module)
set(_project_folders ${_library_folders} platform host)
set(_host_lower_parts object_model text control system settings_store os)
set(_host_upper_parts frame structure session)

include("${CMAKE_CURRENT_LIST_DIR}/tracked_sources.cmake")
zyn_tracked_sources(_sources "${ROOT}" ${_project_folders})
list(FILTER _sources INCLUDE REGEX "\\.(h|cpp)$")
list(LENGTH _sources _count)
if(_count EQUAL 0)
  message(FATAL_ERROR "include_layering: no sources found under ${ROOT}")
endif()

# Whether a file of layer `from` (in host part `from_part`, empty outside the
# host) may include a header of folder `to` (host part `to_part`).
function(_zyn_allowed from from_part to to_part result)
  set(_allowed TRUE)
  list(FIND _library_folders "${to}" _to_library)
  if(from STREQUAL "platform")
    if(NOT to STREQUAL "platform")
      set(_allowed FALSE)
    endif()
  elseif(from STREQUAL "host")
    list(FIND _host_lower_parts "${from_part}" _from_lower)
    list(FIND _host_upper_parts "${to_part}" _to_upper)
    if(NOT _to_library EQUAL -1)
      set(_allowed FALSE)
    elseif(to STREQUAL "host" AND NOT _from_lower EQUAL -1 AND NOT _to_upper EQUAL -1)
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
  set(_from_part "")
  if(_source MATCHES "^host/([^/]+)/")
    set(_from_part "${CMAKE_MATCH_1}")
  endif()
  if(_from STREQUAL "host")
    list(FIND _host_lower_parts "${_from_part}" _lower)
    list(FIND _host_upper_parts "${_from_part}" _upper)
    if(_lower EQUAL -1 AND _upper EQUAL -1)
      message("${_source}: host/ source outside the host's parts (${_host_lower_parts};${_host_upper_parts})")
      math(EXPR _faults "${_faults} + 1")
    endif()
  endif()
  file(STRINGS "${ROOT}/${_source}" _lines)
  set(_number 0)
  foreach(_line IN LISTS _lines)
    math(EXPR _number "${_number} + 1")
    if(NOT _line MATCHES "^[ \t]*#[ \t]*include[ \t]*[\"<](${_folder_pattern})/([^\">]*)[\">]")
      continue()
    endif()
    set(_to "${CMAKE_MATCH_1}")
    set(_header "${CMAKE_MATCH_2}")
    set(_to_part "")
    if(_to STREQUAL "host" AND _header MATCHES "^([^/]+)/")
      set(_to_part "${CMAKE_MATCH_1}")
    endif()
    _zyn_allowed("${_from}" "${_from_part}" "${_to}" "${_to_part}" _allowed)
    if(NOT _allowed)
      set(_layer "${_from}/")
      if(NOT _from_part STREQUAL "")
        set(_layer "host/${_from_part}/")
      endif()
      message("${_source}:${_number}: ${_layer} includes ${_to}/${_header}")
      math(EXPR _faults "${_faults} + 1")
    endif()
  endforeach()
endforeach()

if(_faults GREATER 0)
  message(FATAL_ERROR "include_layering: ${_faults} include(s) against the layering")
endif()
message(STATUS "include_layering: ${_count} sources keep the layering")
