# The API reference: HTML made by doxygen from the headers a consumer compiles
# against (the library's public/, the host's control side, the test fixture
# and its helpers), from docs/Doxyfile.in.
#
# Built with everything else when doxygen is installed (tools/ensure-deps
# installs it), or alone with the target api-reference; every doxygen warning,
# an undocumented public member among them, fails the build. The install puts
# it into the Development component, under share/doc/ZYNImmQXRBaseServices/api.
# Without doxygen there is no reference, and a note says so; ZYN_BUILD_API_REFERENCE
# OFF leaves it out on purpose.
option(ZYN_BUILD_API_REFERENCE "Build the API reference (when doxygen is installed)" ${ZYN_TOP_LEVEL})
if(NOT ZYN_BUILD_API_REFERENCE)
  return()
endif()
find_program(ZYN_DOXYGEN doxygen)
if(NOT ZYN_DOXYGEN)
  message(STATUS "No doxygen: the API reference is not built (tools/ensure-deps installs it)")
  return()
endif()

# The headers the package installs, but the platform's declarations (the
# platform's own, documented where it is) and the export macros.
file(GLOB ZYN_API_REFERENCE_HEADERS CONFIGURE_DEPENDS
  "${PROJECT_SOURCE_DIR}/public/*.h"
  "${PROJECT_SOURCE_DIR}/host/control/control.h"
  "${PROJECT_SOURCE_DIR}/host/*/*_scene.h")
list(FILTER ZYN_API_REFERENCE_HEADERS EXCLUDE REGEX "/export\\.h$")
list(APPEND ZYN_API_REFERENCE_HEADERS
  "${PROJECT_SOURCE_DIR}/tests/support/host_test.h"
  "${PROJECT_SOURCE_DIR}/tests/support/highlight.h"
  "${PROJECT_SOURCE_DIR}/tests/support/seed_repository.h")
set(ZYN_API_REFERENCE_DIR "${PROJECT_BINARY_DIR}/api-reference")
string(REPLACE ";" " " ZYN_API_REFERENCE_INPUT "${ZYN_API_REFERENCE_HEADERS}")
configure_file("${PROJECT_SOURCE_DIR}/docs/Doxyfile.in" "${PROJECT_BINARY_DIR}/Doxyfile" @ONLY)

add_custom_command(
  OUTPUT "${ZYN_API_REFERENCE_DIR}/html/index.html"
  COMMAND "${CMAKE_COMMAND}" -E rm -rf "${ZYN_API_REFERENCE_DIR}"
  COMMAND "${ZYN_DOXYGEN}" "${PROJECT_BINARY_DIR}/Doxyfile"
  DEPENDS ${ZYN_API_REFERENCE_HEADERS} "${PROJECT_BINARY_DIR}/Doxyfile"
    "${PROJECT_SOURCE_DIR}/docs/doxygen-filter.sed"
  COMMENT "Writing the API reference to ${ZYN_API_REFERENCE_DIR}/html"
  VERBATIM)
add_custom_target(api-reference ALL DEPENDS "${ZYN_API_REFERENCE_DIR}/html/index.html")

install(DIRECTORY "${ZYN_API_REFERENCE_DIR}/html/"
  DESTINATION "${CMAKE_INSTALL_DOCDIR}/api" COMPONENT Development)
