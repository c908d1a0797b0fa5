# tests/docs/api_reference.cmake - shows that the API reference's build refuses an undocumented public member.
#
# Run as `cmake -DDOXYGEN=... -DDOXYFILE=... -DHEADER=... -DWORK=... -P api_reference.cmake`.
# It copies HEADER (one of the reference's headers) into WORK, adds an
# undocumented public static member to the first class's public section there,
# and runs doxygen with the reference's own configuration (DOXYFILE) on that
# copy alone. Doxygen must fail and name the member; the tree is not touched.
cmake_minimum_required(VERSION 3.25)

foreach(required IN ITEMS DOXYGEN DOXYFILE HEADER WORK)
  if(NOT DEFINED ${required} OR "${${required}}" STREQUAL "")
    message(FATAL_ERROR "api_reference: ${required} is not set")
  endif()
endforeach()

file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
get_filename_component(name "${HEADER}" NAME)
file(READ "${HEADER}" text)
string(FIND "${text}" "\n public:\n" at)
if(at LESS 0)
  message(FATAL_ERROR "api_reference: ${HEADER} has no public section")
endif()
string(REPLACE "\n public:\n" "\n public:\n  static int PlantedUndocumented();\n" text "${text}")
file(WRITE "${WORK}/${name}" "${text}")
file(WRITE "${WORK}/Doxyfile" "@INCLUDE = ${DOXYFILE}\nINPUT = ${WORK}/${name}\n"
  "OUTPUT_DIRECTORY = ${WORK}/out\nSTRIP_FROM_PATH = ${WORK}\n")
execute_process(COMMAND "${DOXYGEN}" "${WORK}/Doxyfile" WORKING_DIRECTORY "${WORK}"
  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(status EQUAL 0 OR NOT out MATCHES "PlantedUndocumented[^\n]*is not documented")
  message(FATAL_ERROR "api_reference: doxygen let an undocumented member pass (${status}):\n${out}")
endif()
file(REMOVE_RECURSE "${WORK}")
message(STATUS "api_reference: doxygen refuses an undocumented member")
