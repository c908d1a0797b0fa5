# tests/package/package_test.cmake - installs the build into a prefix and builds a consumer against it.
#
# Run by ctest as `cmake -D... -P package_test.cmake` with:
#   BUILD_DIR        the project's build folder, installed with `cmake --install`
#   PREFIX           the install prefix, emptied first
#   CONSUMER_SOURCE  tests/package/consumer
#   CONSUMER_BINARY  the consumer's build folder, emptied first
#   GENERATOR, MAKE_PROGRAM, CXX_COMPILER, BUILD_TYPE  as the project was configured
#   CONSUMER_OPTIONS the libraries' sanitizer flags, separated by `|`
# and, for a cross build, TOOLCHAIN_FILE (the consumer is configured with it
# too) and EMULATOR (what runs the consumer; the installed DLLs are found
# through WINEPATH, from the prefix's bin folder).
# It fails when the install, the consumer's configure or build, or the
# consumer's run fails, when the package was found anywhere but in PREFIX, or
# when a host-internal header was installed. It checks nothing of the
# libraries' behaviour beyond the few calls the consumer makes.
cmake_minimum_required(VERSION 3.25)

foreach(required IN ITEMS BUILD_DIR PREFIX CONSUMER_SOURCE CONSUMER_BINARY GENERATOR CXX_COMPILER)
  if(NOT DEFINED ${required} OR "${${required}}" STREQUAL "")
    message(FATAL_ERROR "package_test: ${required} is not set")
  endif()
endforeach()

function(zyn_run what)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "package_test: ${what} failed (${status}):\n${out}")
  endif()
  set(zyn_output "${out}" PARENT_SCOPE)
endfunction()

file(REMOVE_RECURSE "${PREFIX}" "${CONSUMER_BINARY}")
zyn_run("cmake --install" "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${PREFIX}")

# Only the host's public control headers may be installed from host/.
file(GLOB_RECURSE installed_host RELATIVE "${PREFIX}" "${PREFIX}/*/ZYNImmQXRBaseServices/host/*")
foreach(header IN LISTS installed_host)
  get_filename_component(name "${header}" NAME)
  if(NOT name MATCHES "^(control\\.h|host_export\\.h|.*_scene\\.h)$")
    message(FATAL_ERROR "package_test: a host-internal file was installed: ${header}")
  endif()
endforeach()

set(configure "${CMAKE_COMMAND}" -S "${CONSUMER_SOURCE}" -B "${CONSUMER_BINARY}"
  -G "${GENERATOR}"
  "-DCMAKE_CXX_COMPILER=${CXX_COMPILER}"
  "-DCMAKE_BUILD_TYPE=${BUILD_TYPE}"
  "-DCMAKE_PREFIX_PATH=${PREFIX}"
  -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF
  -DCMAKE_FIND_USE_SYSTEM_PACKAGE_REGISTRY=OFF
  "-DZYN_CONSUMER_OPTIONS=${CONSUMER_OPTIONS}")
if(MAKE_PROGRAM)
  list(APPEND configure "-DCMAKE_MAKE_PROGRAM=${MAKE_PROGRAM}")
endif()
if(TOOLCHAIN_FILE)
  # A cross toolchain finds packages under its root paths only: the prefix is one.
  list(APPEND configure "-DCMAKE_TOOLCHAIN_FILE=${TOOLCHAIN_FILE}" "-DCMAKE_FIND_ROOT_PATH=${PREFIX}")
endif()
zyn_run("configuring the consumer" ${configure})

# The package must come from the prefix, not from the build tree or the system.
file(STRINGS "${CONSUMER_BINARY}/CMakeCache.txt" found_dir
  REGEX "^ZYNImmQXRBaseServices_DIR:PATH=")
string(REGEX REPLACE "^[^=]*=" "" found_dir "${found_dir}")
file(REAL_PATH "${found_dir}" found_dir)
file(REAL_PATH "${PREFIX}" real_prefix)
string(FIND "${found_dir}/" "${real_prefix}/" at)
if(NOT at EQUAL 0)
  message(FATAL_ERROR "package_test: the package was found in ${found_dir}, not under ${PREFIX}")
endif()

zyn_run("building the consumer" "${CMAKE_COMMAND}" --build "${CONSUMER_BINARY}")

set(settings_dir "${CONSUMER_BINARY}/settings")
file(MAKE_DIRECTORY "${settings_dir}")
set(run_environment "")
if(EMULATOR)
  list(APPEND run_environment "WINEPATH=${PREFIX}/bin")
endif()
zyn_run("running the consumer" "${CMAKE_COMMAND}" -E env
  --unset=ZYNHOST_RECORD --unset=ZYNHOST_TRACE "ZYNHOST_SETTINGS_DIR=${settings_dir}"
  ${run_environment} ${EMULATOR} "${CONSUMER_BINARY}/package_consumer${EXECUTABLE_SUFFIX}")
message(STATUS "${zyn_output}")
