# Install rules and the exported CMake package ZYNImmQXRBaseServices.
#
# `cmake --install` puts both shared libraries under the library folder (DLLs
# under bin/), navhost under bin/, and the headers a consumer compiles against
# under include/ZYNImmQXRBaseServices/, keeping their folder names: public/ and
# platform/ whole, of host/ only its public control headers (control/control.h,
# object_model/host_export.h and the three scene builders' headers), never the host's internal ones, and the test
# fixture's headers (tests/support/host_test.h and the helpers beside it,
# highlight.h and seed_repository.h). Every installed file belongs to
# one component, so that each can be installed or packaged alone
# (`cmake --install BUILD --component NAME`):
#   Runtime      the two shared libraries (with their versioned names)
#   Development  headers, the CMake package, the pkg-config files, import
#                libraries and link names, and the test fixture's static library
#   Tools        navhost and its imported target
# These are install components, for `cmake --install`; the package's own
# components, for find_package(... COMPONENTS ...), are another set: only
# TestSupport.
# The package gives the imported targets ZYNImmQXRBaseServices::ZYNImmQXRBaseServices
# and ZYNImmQXRBaseServices::ZYNHost, the imported executable
# ZYNImmQXRBaseServices::navhost with zyn_add_navhost_scenarios (which
# registers a folder of scenarios as ctest tests; it needs the Tools
# component), and, as the component TestSupport, the
# leak-checking fixture ZYNImmQXRBaseServices::TestSupport (installed when the
# tests are built). Warning, sanitizer and code-generation targets stay inside
# the build: the libraries link them privately or through $<BUILD_INTERFACE:...>,
# so the export sets never name them.
include(CMakePackageConfigHelpers)

set(ZYN_INSTALL_CMAKEDIR "${CMAKE_INSTALL_LIBDIR}/cmake/ZYNImmQXRBaseServices"
  CACHE STRING "Where the package configuration of ZYNImmQXRBaseServices is installed")
set(_zyn_include_root "${CMAKE_INSTALL_INCLUDEDIR}/ZYNImmQXRBaseServices")

install(TARGETS ZYNImmQXRBaseServices ZYNHost
  EXPORT ZYNImmQXRBaseServicesTargets
  LIBRARY DESTINATION "${CMAKE_INSTALL_LIBDIR}"
    COMPONENT Runtime NAMELINK_COMPONENT Development
  ARCHIVE DESTINATION "${CMAKE_INSTALL_LIBDIR}" COMPONENT Development
  RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}" COMPONENT Runtime)

# Headers: each folder keeps its name, so that `#include "public/..."`,
# `#include "platform/..."` and `#include "host/control/control.h"` work as in the tree.
foreach(_zyn_folder IN ITEMS public platform)
  file(GLOB _zyn_headers CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/${_zyn_folder}/*.h")
  install(FILES ${_zyn_headers} DESTINATION "${_zyn_include_root}/${_zyn_folder}"
    COMPONENT Development)
endforeach()
# The host's public headers keep their part's folder, as in the tree.
foreach(_zyn_header IN ITEMS control/control.h object_model/host_export.h
    frame/frame_scene.h structure/structure_scene.h session/session_scene.h)
  get_filename_component(_zyn_header_folder "${_zyn_header}" DIRECTORY)
  install(FILES "${PROJECT_SOURCE_DIR}/host/${_zyn_header}"
    DESTINATION "${_zyn_include_root}/host/${_zyn_header_folder}" COMPONENT Development)
endforeach()

install(EXPORT ZYNImmQXRBaseServicesTargets
  NAMESPACE ZYNImmQXRBaseServices::
  DESTINATION "${ZYN_INSTALL_CMAKEDIR}"
  COMPONENT Development)

# The test fixture, in an export set of its own: only a consumer that asks for
# the TestSupport component needs GoogleTest.
if(TARGET zyn_test_support)
  install(TARGETS zyn_test_support
    EXPORT ZYNImmQXRBaseServicesTestSupportTargets
    ARCHIVE DESTINATION "${CMAKE_INSTALL_LIBDIR}" COMPONENT Development)
  install(FILES "${PROJECT_SOURCE_DIR}/tests/support/host_test.h"
    "${PROJECT_SOURCE_DIR}/tests/support/highlight.h"
    "${PROJECT_SOURCE_DIR}/tests/support/seed_repository.h"
    DESTINATION "${_zyn_include_root}/tests/support" COMPONENT Development)
  install(EXPORT ZYNImmQXRBaseServicesTestSupportTargets
    NAMESPACE ZYNImmQXRBaseServices::
    DESTINATION "${ZYN_INSTALL_CMAKEDIR}"
    COMPONENT Development)
endif()

# navhost finds the installed libraries beside itself on Windows, and through
# a run path relative to its own folder elsewhere.
if(TARGET navhost)
  if(NOT WIN32)
    file(RELATIVE_PATH _zyn_bin_to_lib "/${CMAKE_INSTALL_BINDIR}" "/${CMAKE_INSTALL_LIBDIR}")
    set_target_properties(navhost PROPERTIES INSTALL_RPATH "$ORIGIN/${_zyn_bin_to_lib}")
  endif()
  # Exported as the imported executable ZYNImmQXRBaseServices::navhost, in a
  # set of its own that comes with the Tools component: a package installed
  # without navhost has no target that names a missing file.
  install(TARGETS navhost EXPORT ZYNImmQXRBaseServicesToolsTargets
    RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}" COMPONENT Tools)
  install(EXPORT ZYNImmQXRBaseServicesToolsTargets
    NAMESPACE ZYNImmQXRBaseServices::
    DESTINATION "${ZYN_INSTALL_CMAKEDIR}"
    COMPONENT Tools)
endif()

configure_package_config_file(
  "${CMAKE_CURRENT_LIST_DIR}/ZYNImmQXRBaseServicesConfig.cmake.in"
  "${PROJECT_BINARY_DIR}/ZYNImmQXRBaseServicesConfig.cmake"
  INSTALL_DESTINATION "${ZYN_INSTALL_CMAKEDIR}")
# While the version is 0.x, a minor version may break what the one before it
# offered: a consumer asking for 0.2 accepts 0.2.z only.
write_basic_package_version_file(
  "${PROJECT_BINARY_DIR}/ZYNImmQXRBaseServicesConfigVersion.cmake"
  COMPATIBILITY SameMinorVersion)
install(FILES
  "${PROJECT_BINARY_DIR}/ZYNImmQXRBaseServicesConfig.cmake"
  "${PROJECT_BINARY_DIR}/ZYNImmQXRBaseServicesConfigVersion.cmake"
  "${CMAKE_CURRENT_LIST_DIR}/ZYNImmQXRBaseServicesScenarios.cmake"
  DESTINATION "${ZYN_INSTALL_CMAKEDIR}"
  COMPONENT Development)

# pkg-config files for builds that do not use CMake: ZYNImmQXRBaseServices
# requires ZYNHost, as the CMake target links it. The headers need C++17 or
# later; pkg-config users choose their standard themselves.
file(RELATIVE_PATH _zyn_pc_to_prefix "/${CMAKE_INSTALL_LIBDIR}/pkgconfig" "/")
string(REGEX REPLACE "/$" "" _zyn_pc_to_prefix "${_zyn_pc_to_prefix}")
foreach(_zyn_pc_name IN ITEMS ZYNHost ZYNImmQXRBaseServices)
  if(_zyn_pc_name STREQUAL "ZYNHost")
    set(_zyn_pc_description "The stand-in platform the base services are built and tested against")
    set(_zyn_pc_requires "")
    set(_zyn_pc_private "-pthread")
  else()
    set(_zyn_pc_description "Base services of the immersive product-structure navigator")
    set(_zyn_pc_requires "ZYNHost = ${PROJECT_VERSION}")
    set(_zyn_pc_private "")
  endif()
  configure_file("${CMAKE_CURRENT_LIST_DIR}/pkgconfig.pc.in"
    "${PROJECT_BINARY_DIR}/pkgconfig/${_zyn_pc_name}.pc" @ONLY)
  install(FILES "${PROJECT_BINARY_DIR}/pkgconfig/${_zyn_pc_name}.pc"
    DESTINATION "${CMAKE_INSTALL_LIBDIR}/pkgconfig" COMPONENT Development)
endforeach()
