# Install rules and the exported CMake package ZYNImmQXRBaseServices.
#
# `cmake --install` puts both shared libraries under the library folder and the
# headers a consumer compiles against under include/ZYNImmQXRBaseServices/,
# keeping their folder names: public/ and platform/ whole, and of host/ only
# its public control headers (control.h, host_export.h, *_scene.h), never the
# host's internal ones. The package gives the imported targets
# ZYNImmQXRBaseServices::ZYNImmQXRBaseServices and ZYNImmQXRBaseServices::ZYNHost.
# Warning, sanitizer and code-generation targets stay inside the build: the
# libraries link them privately or through $<BUILD_INTERFACE:...>, so the
# export set never names them.
include(CMakePackageConfigHelpers)

set(ZYN_INSTALL_CMAKEDIR "${CMAKE_INSTALL_LIBDIR}/cmake/ZYNImmQXRBaseServices"
  CACHE STRING "Where the package configuration of ZYNImmQXRBaseServices is installed")
set(_zyn_include_root "${CMAKE_INSTALL_INCLUDEDIR}/ZYNImmQXRBaseServices")

install(TARGETS ZYNImmQXRBaseServices ZYNHost
  EXPORT ZYNImmQXRBaseServicesTargets
  LIBRARY DESTINATION "${CMAKE_INSTALL_LIBDIR}"
  ARCHIVE DESTINATION "${CMAKE_INSTALL_LIBDIR}"
  RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}")

# Headers: each folder keeps its name, so that `#include "public/..."`,
# `#include "platform/..."` and `#include "host/control.h"` work as in the tree.
foreach(_zyn_folder IN ITEMS public platform)
  file(GLOB _zyn_headers CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/${_zyn_folder}/*.h")
  install(FILES ${_zyn_headers} DESTINATION "${_zyn_include_root}/${_zyn_folder}")
endforeach()
file(GLOB _zyn_host_headers CONFIGURE_DEPENDS
  "${PROJECT_SOURCE_DIR}/host/control.h"
  "${PROJECT_SOURCE_DIR}/host/host_export.h"
  "${PROJECT_SOURCE_DIR}/host/*_scene.h")
install(FILES ${_zyn_host_headers} DESTINATION "${_zyn_include_root}/host")

install(EXPORT ZYNImmQXRBaseServicesTargets
  NAMESPACE ZYNImmQXRBaseServices::
  DESTINATION "${ZYN_INSTALL_CMAKEDIR}")

configure_package_config_file(
  "${CMAKE_CURRENT_LIST_DIR}/ZYNImmQXRBaseServicesConfig.cmake.in"
  "${PROJECT_BINARY_DIR}/ZYNImmQXRBaseServicesConfig.cmake"
  INSTALL_DESTINATION "${ZYN_INSTALL_CMAKEDIR}")
write_basic_package_version_file(
  "${PROJECT_BINARY_DIR}/ZYNImmQXRBaseServicesConfigVersion.cmake"
  COMPATIBILITY SameMajorVersion)
install(FILES
  "${PROJECT_BINARY_DIR}/ZYNImmQXRBaseServicesConfig.cmake"
  "${PROJECT_BINARY_DIR}/ZYNImmQXRBaseServicesConfigVersion.cmake"
  DESTINATION "${ZYN_INSTALL_CMAKEDIR}")
